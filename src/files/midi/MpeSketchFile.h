// The ".mpe" file: a one-line JSON form of the sketch's notes with their pitch curves (Bezier
// handles included), pressure, slide and pan curves, and the playback loop values. Written by the
// Export MPE File command, read by Import and Merge.
#pragma once

#include "model/NoteTimeline.h"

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
    /** Entries of the note list that gave no note, those starting too early or ending too late
        among them. */
    int skippedNotes = 0;
    int notesStartingTooEarly = 0;
    int notesEndingTooLate = 0;
    /** Why the file as a whole gave nothing (unreadable, not JSON, no "notes" list); "" when its
        note list was read. */
    juce::String refusal;

    /** The skipped entries that were no note or held a value that is no number. */
    int notesUnreadable() const;

    /** "" when nothing was skipped, else e.g. "4 note(s) skipped - 2 not readable (a start,
        length or other value that is no number); 1 starting before beat 0; 1 ending past beat
        1000000". */
    juce::String describeSkippedNotes() const;
};

namespace MpeSketchFormat
{
    const char* const kFormatName = "Glimmerode-MPE";
    constexpr int kVersion = 2;
    constexpr int kMaxDecimalPlaces = 15;
    /** A note that ends later than this (in beats) is refused by every reader of the file. */
    constexpr double kLatestNoteEndBeats = NoteTimeline::kLatestEndBeat;
}

/** The file's JSON object for these notes and loop values, keys in the file's order. */
juce::var makeMpeSketchObject (const std::vector<NoteData>& notes, const MpeLoopValues& loop);

/** The file's whole text: the object on a single line. */
juce::String makeMpeSketchText (const std::vector<NoteData>& notes, const MpeLoopValues& loop);

/** Writes the text as the file's whole content (UTF-8, no byte-order mark) through a temporary
    sibling; false when the file could not be written, `whyFailed` (when given) then saying why. */
bool writeMpeSketchText (const juce::File& target, const juce::String& text, juce::String* whyFailed = nullptr);

/** Reads the notes of a ".mpe" file. Unreadable text, a root that is no object or no "notes" array
    give no notes, and the refusal says which. Note numbers are clamped to 0..127 and velocities
    to their MIDI ranges; a missing length, or one below NoteData::minLengthBeats, becomes that
    minimum; notes with a number field that holds no number (text among them) or a start or length
    that is not finite, notes starting before beat 0 or ending past kLatestNoteEndBeats, and
    entries that are no objects are skipped and counted; point times are kept in 0..1 and sorted,
    and points with a field that is no number dropped. */
MpeFileReadResult readMpeSketchFile (const juce::File& file);

/** The same for text already loaded. */
MpeFileReadResult readMpeSketchText (const juce::String& text);

/** Appends the expression points under `key` of a note object ("t", "v", optional handles and
    "broken") to `points`; nothing when the key is missing or not an array. */
void readMpePointList (const juce::var& noteObject, const juce::Identifier& key, std::vector<PitchPoint>& points);

/** Appends the pitch points under "pitchPoints" of a note object ("time", "pitchOffset", handles,
    "handlesBroken"), dropping points that are no numbers and keeping the times in 0..1 in order. */
void readMpePitchCurve (const juce::var& noteObject, std::vector<PitchPoint>& points);
