// The ".mpe" file: a one-line JSON form of the sketch's notes with their pitch curves (Bezier
// handles included), pressure, slide and pan curves, and the playback loop values. Written by the
// Export MPE File command, read by Import and Merge.
#pragma once

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The processor's loop values that the file carries (written, never restored). */
struct MpeLoopValues
{
    double loopEndBeat = -1.0;      // -1: none set
    bool loopEndManual = false;
    double loopCount = 0.0;
};

/** What a ".mpe" file gave: the notes, and how many entries of its note list were refused. */
struct MpeFileReadResult
{
    std::vector<NoteData> notes;
    int skippedNotes = 0;

    /** "" when nothing was skipped, else e.g. "2 note(s) skipped - not readable, or a start or
        length that is no number". */
    juce::String describeSkippedNotes() const;
};

namespace MpeSketchFormat
{
    const char* const kFormatName = "Glimmerode-MPE";
    constexpr int kVersion = 2;
    constexpr int kMaxDecimalPlaces = 15;
}

/** The file's JSON object for these notes and loop values, keys in the file's order. */
juce::var makeMpeSketchObject (const std::vector<NoteData>& notes, const MpeLoopValues& loop);

/** The file's whole text: the object on a single line. */
juce::String makeMpeSketchText (const std::vector<NoteData>& notes, const MpeLoopValues& loop);

/** Writes the text as the file's whole content (UTF-8, no byte-order mark) through a temporary
    sibling; false when the file could not be written. */
bool writeMpeSketchText (const juce::File& target, const juce::String& text);

/** Reads the notes of a ".mpe" file. Unreadable text, a root that is no object or no "notes" array
    give no notes. Note numbers are clamped to 0..127 and velocities to their MIDI ranges; a
    missing, zero or negative length becomes NoteData::minLengthBeats; notes whose start or length
    is no number (or infinite), and entries that are no objects, are skipped and counted;
    point times are kept in 0..1 and sorted, and points whose time or value is no number dropped. */
MpeFileReadResult readMpeSketchFile (const juce::File& file);

/** The same for text already loaded. */
MpeFileReadResult readMpeSketchText (const juce::String& text);

/** Appends the expression points under `key` of a note object ("t", "v", optional handles and
    "broken") to `points`; nothing when the key is missing or not an array. */
void readMpePointList (const juce::var& noteObject, const juce::Identifier& key, std::vector<PitchPoint>& points);

/** Appends the pitch points under "pitchPoints" of a note object ("time", "pitchOffset", handles,
    "handlesBroken"), dropping points that are no numbers and keeping the times in 0..1 in order. */
void readMpePitchCurve (const juce::var& noteObject, std::vector<PitchPoint>& points);
