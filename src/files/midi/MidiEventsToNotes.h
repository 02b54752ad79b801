// The events of a Standard MIDI File (plain or MPE) turned into notes of the sketch: each note-on
// with its note-off becomes a note whose pitch curve follows the bends of its channel, whose
// pressure curve follows channel pressure and polyphonic aftertouch, and whose slide curve follows
// controller 74. Dense controller streams are thinned so that a recorded performance gives curves
// with few points. Pure: no state between calls, no shared object touched.
#pragma once

#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace MidiImportFormat
{
    constexpr double kBendStep = 1.0 / 8192.0;              // one step of the 14-bit wheel, normalised
    constexpr double kFlatBendThreshold = 0.0001;           // a start bend below this gives no pitch curve
    constexpr double kMinPointSpacing = 0.004;              // of the note's length
    constexpr double kMinPitchChange = 0.02;                // semitones: a closer point is kept when it moves this much
    constexpr double kMinExpressionChange = 0.015;          // 0..1: the same for pressure and slide
    constexpr double kMinNoteBeats = 0.01;
    constexpr double kShortNoteBeats = 0.25;                // the length a note below the minimum gets
    constexpr double kMpeBendRange = 48.0;                  // semitones, assumed without RPN 0 in an MPE file
    constexpr double kGeneralMidiBendRange = 2.0;           // semitones, assumed without RPN 0 otherwise
    constexpr double kSevenBitScale = 127.0;
    constexpr int kSlideController = 74;
}

/** What the conversion gave. */
struct MidiImportResult
{
    /** The notes in the order of their note-offs (not sorted by start). */
    std::vector<NoteData> notes;
    /** How many notes received a pitch curve. */
    int notesWithPitchCurve = 0;
    /** Semitones: the bend range used for the last converted note; 0 when none was converted. */
    double pitchBendRange = 0.0;
};

/** Converts every complete note of the file. The events' time stamps must already be beats
    (see readMidiFileInBeats). A channel without RPN 0 bends over 48 semitones in an MPE file (one
    that carries an MPE Configuration Message, or whose notes use several channels but never
    channel 1, the manager channel of the lower zone) and over the General MIDI 2 otherwise. */
MidiImportResult midiEventsToNotes (const juce::MidiFile& fileInBeats);

/** The same for a file the caller no longer needs: once its events are paired it is cleared (when
    they gave a note), so that its events and the notes are never held at once. */
MidiImportResult midiEventsToNotes (juce::MidiFile&& fileInBeats);

/** Appends (time, value), each clamped to 0..1, without handles. */
void addClampedCurvePoint (std::vector<PitchPoint>& curve, double time, double value);
