// The sketch as a plain Standard MIDI File (format 1, one track, 480 ticks per quarter note): the
// notes on channel 1, one tempo, one time signature and the controller lanes. In Pitch Wheel mode
// the pitch curves travel as channel-1 bend; in MPE mode, where one channel cannot carry per-note
// bends, a note with a pitch curve becomes a chain of plain notes that follow it in semitones.
//
// The pieces shared with the MPE export (time stamps, meta events, lanes, the temporary file and
// the writer) live here too. Everything works on copies, on the message thread.
#pragma once

#include "files/midi/MidiExportSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace MidiExportFormat
{
    constexpr int kTicksPerQuarterNote = 480;
    constexpr int kMidiFileType = 1;
    constexpr double kMinTempo = 20.0;
    constexpr double kMaxTempo = 999.0;
    constexpr double kMicrosecondsPerMinute = 60000000.0;
    constexpr int kCentreBend = 8192;
    constexpr int kMaxBend = 16383;
    constexpr int kMinBendRange = 1;
    constexpr int kMaxBendRange = 96;
    /** Temporary exports older than this are removed by the next export. */
    constexpr juce::int64 kTempExportMaxAgeMs = 604800000;   // 7 days
    const char* const kTempExportPattern = "Glimmerode_*export*.mid";
    const char* const kPlainExportStem = "Glimmerode_export";
    const char* const kMpeExportStem = "Glimmerode_mpe_export";

    /** Ticks of a beat, cut toward zero: the stamp of every event built from notes. */
    double tickOf (double beat) noexcept;

    /** 8192 - truncate(offset / range x -8192), clamped to 0..16383. */
    int bendValueFor (double offsetSemitones, int rangeSemitones) noexcept;

    /** A note's bend offset in semitones at a beat: its pitch curve (or the LFO span standing for
        it) plus microPitch. */
    double bendOffsetAt (const NoteData& note, double beat) noexcept;
}

/** One sample of the semitone split of a note with a pitch curve (MPE mode of the plain export). */
struct MidiExportSample
{
    double beat = 0.0;
    int note = 0;
};

/** The tempo event (the source's tempo clamped to 20..999, 120 without a processor) and the time
    signature event, both at tick 0. */
void addTempoAndTimeSignature (juce::MidiMessageSequence& sequence, const MidiExportSource& source);

/** The events of every controller lane, stamped at their unrounded ticks. */
void appendCCLanesToMidi (const std::vector<CCLane>& lanes, juce::MidiMessageSequence& sequence);

/** Sorts the sequence stably, pairs note-ons with note-offs and makes it the only track of a file
    with 480 ticks per quarter note. */
juce::MidiFile finishMidiExport (juce::MidiMessageSequence& sequence);

/** The whole plain export as a MIDI file (also for a sketch without notes). */
juce::MidiFile buildStandardMidiFile (const MidiExportSource& source);

/** Writes the plain export into the temporary folder and returns it; an empty juce::File when the
    sketch has no note or the file could not be written. */
juce::File exportMidiFile (const MidiExportSource& source);

/** A fresh file name in the temporary folder: the stem, "_", 32 hexadecimal digits, ".mid". First
    deletes the earlier exports of either kind there that are older than 7 days. Not created. */
juce::File makeMidiExportTempFile (const juce::String& stem);

/** Writes the file as type 1; on any failure deletes what was written and returns false. */
bool saveMidiFile (const juce::MidiFile& midiFile, const juce::File& target);
