// Reading notes from a file for Import, Merge and the roll's file drop: the ".mpe" JSON form by its
// extension, any other file as a Standard MIDI File. Pure: no state changed, no message shown.
#pragma once

#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace MidiImportFormat
{
    constexpr double kDefaultTempo = 120.0;   // beats per minute when the first track names none
}

/** A Standard MIDI File read for import, its time stamps in beats. */
struct MidiFileInBeats
{
    juce::MidiFile file;
    /** The first tempo event of the first track, else 120; what the file "reads at". */
    double tempoBpm = MidiImportFormat::kDefaultTempo;
};

/** The tempo of the first tempo event of the first track in beats per minute; 120 when that track
    has none or the file has no track. Later tempo events and those of other tracks do not count. */
double findFirstTrackTempo (const juce::MidiFile& file);

/** Reads a Standard MIDI File (note-ons repeated before their note-off are closed at the
    repetition) and sets every time stamp to its beat: its time in seconds through the file's tempo
    map (tempo events of every track, or the SMPTE base) times the first track's tempo / 60. Without
    tempo changes that is the position in quarter notes. Nothing when the file cannot be opened or
    is no Standard MIDI File. */
std::optional<MidiFileInBeats> readMidiFileInBeats (const juce::File& file);

/** The notes of a ".mpe" file (any letter case) or of a Standard MIDI File (any other name); empty
    when nothing could be read. */
std::vector<NoteData> readMpeOrMidiFile (const juce::File& file);
