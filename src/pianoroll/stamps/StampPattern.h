// A saved note pattern that the Stamp tool places back into the roll, and its ".glkstamp" file form:
// one JSON object on one line, keys in a fixed order, carrying a "version".
#pragma once

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** One note of a pattern, relative to the pattern's earliest start and lowest note. */
struct StampNote
{
    double beatOffset = 0.0;
    int pitchOffset = 0;
    double microPitch = 0.0;
    double lengthBeats = 1.0;
    int velocity = 100;
    std::vector<PitchPoint> pitchPoints;      // time 0..1 of the note, semitones from the note
    std::vector<PitchPoint> pressurePoints;   // values 0..1
    std::vector<PitchPoint> slidePoints;
    std::vector<PitchPoint> panPoints;
};

struct StampPattern
{
    juce::String name;
    std::vector<juce::String> tags;           // as stored: no sorting, no de-duplication
    std::vector<StampNote> notes;
    double totalBeats = 0.0;                  // derived: see updateExtents
    int pitchSpan = 0;                        // derived
    int noteCount = 0;                        // derived
    juce::String createdDate;                 // ISO 8601
    juce::Image previewImage;                 // the thumbnail, shared between copies
    bool previewDirty = true;
    juce::File file;
    bool isFactory = false;                   // read-only to the program

    /** noteCount, the largest end (from beat 0) and the pitch span; marks the thumbnail stale. */
    void updateExtents();

    /** A pattern of the notes: offsets from the earliest start and lowest note, LFO spans baked
        into their curves; no name, tags or file. */
    static StampPattern fromNotes (const std::vector<NoteData>& notes);

    /** Redraws the thumbnail at that size in the theme's accent; no notes releases it. The segment
        counts never exceed the pixel width, however long a note claims to be. */
    void renderPreview (int width, int height);
};

/** An expression curve as an array of {"t", "v"[, handles]} objects. */
juce::var stampCurveToJson (const std::vector<PitchPoint>& points);
/** Reads such an array: finite values only, times within 0..1, sorted by time with their handles. */
std::vector<PitchPoint> stampCurveFromJson (const juce::var& json);

/** The one-line JSON text of a pattern file. */
juce::String stampPatternToJson (const StampPattern& pattern);

/** A pattern from parsed file content; the caller sets `file` and `isFactory`. Reads finite values
    only: offsets at least 0 (pitch offsets at most 127), lengths above 0, velocity 1..127, point
    times within 0..1 sorted together with their handles. A void value gives an empty pattern. */
StampPattern stampPatternFromJson (const juce::var& json, const juce::String& fallbackName);
