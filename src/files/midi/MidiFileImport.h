// Reading notes from a file for Import, Merge and the roll's file drop: the ".mpe" JSON form by its
// extension, any other file as a Standard MIDI File. Pure: no state changed, no message shown.
#pragma once

#include "files/midi/MpeSketchFile.h"
#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace MidiImportFormat
{
    constexpr double kDefaultTempo = 120.0;   // beats per minute when the first track names none

    /** An hour of dense MPE playing (every note with its bends, pressure and slide at the
        controllers' full rate) stays below both; beyond them a file is refused unread. */
    constexpr juce::int64 kMaxFileBytes = 8 * 1024 * 1024;
    constexpr int kMaxEvents = 1000000;

    /** Each note brought in takes about a kilobyte in the sketch with its curves, and the import
        holds it twice for a moment; a file of more note-ons is refused before its notes are made. */
    constexpr int kMaxNotes = 250000;
}

/** Reads a Standard MIDI File as the framework reads it, without made-up note-offs (every note-on
    stays as the file has it), within the budgets above. False when the file cannot be opened, is
    larger than kMaxFileBytes, is no Standard MIDI File, holds more than kMaxEvents events or more
    than kMaxNotes note-ons. */
bool readMidiFileWithinBudget (const juce::File& file, juce::MidiFile& into);

/** The same, with why the file was refused in `refusal`: over a budget (its size or event count),
    cut short at a byte, a track whose length runs past the end, no Standard MIDI File at all. */
bool readMidiFileWithinBudget (const juce::File& file, juce::MidiFile& into, juce::String& refusal);

/** A Standard MIDI File read for import, its time stamps in beats. */
struct MidiFileInBeats
{
    juce::MidiFile file;
    /** The first tempo of the first track (findFirstTrackTempo), else 120; what the file "reads at". */
    double tempoBpm = MidiImportFormat::kDefaultTempo;
};

/** The tempo of the first tempo event of the first track in beats per minute; 120 when that track
    has none or the file has no track. When several tempo events share that tick, the last of them
    (tracks in order) counts, as it does for the time stamps. Tempo events at later ticks do not
    count. */
double findFirstTrackTempo (const juce::MidiFile& file);

/** Reads a Standard MIDI File within the reader's budget (readMidiFileWithinBudget), closes inside
    each track a note whose key sounds again at the repetition (a note-off goes in just before the
    repeated note-on; notes overlapping across tracks are paired by the importers), and sets every
    time stamp to its beat:
    its time in seconds through the file's tempo map (tempo events of every track, or the SMPTE
    base) times the first track's tempo / 60. Without tempo changes that is the position in quarter
    notes. Nothing when the file cannot be opened, is no Standard MIDI File or is over budget. */
std::optional<MidiFileInBeats> readMidiFileInBeats (const juce::File& file);

/** The same, with why nothing was read in `refusal` (see readMidiFileWithinBudget). */
std::optional<MidiFileInBeats> readMidiFileInBeats (const juce::File& file, juce::String& refusal);

/** The notes of a ".mpe" file (any letter case) or of a Standard MIDI File (any other name); empty
    when nothing could be read. */
std::vector<NoteData> readMpeOrMidiFile (const juce::File& file);

/** The same, with the count of the file's notes that were refused (notes of a ".mpe" file whose
    start or length is no number) in `skippedNotes`. */
std::vector<NoteData> readMpeOrMidiFile (const juce::File& file, int& skippedNotes);

/** Why a Standard MIDI File that the reader took (`read`, from `file`) gave no complete note: where
    a track stops early (a time or length longer than four bytes, an event running past its
    track's end, data without a status byte), else that it holds no note-on or no note-off. */
juce::String describeWhyNoNotes (const juce::File& file, const juce::MidiFile& read);

/** What Import and Merge read from a file: its notes, the notes refused one by one (of a ".mpe"
    file, and those of any file ending past NoteTimeline::kLatestEndBeat), and why a file as a whole
    gave nothing (a Standard MIDI File over the reader's budget or damaged,
    a ".mpe" file that is no such JSON object). */
MpeFileReadResult readNotesFile (const juce::File& file);
