// Reads an exported MIDI file back through python3-mido, a parser that shares no code with the
// writer, and hands the events over as plain records.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

struct ReadMidiEvent
{
    int track = 0;
    int tick = 0;
    juce::String type;      // mido's names: "note_on", "note_off", "pitchwheel", "control_change", "aftertouch", "set_tempo", ...
    int channel = -1;       // 1..16 (mido counts from 0; converted here)
    int note = -1, velocity = -1;
    int pitch = 0;          // -8192..8191 as mido gives it
    int control = -1, value = -1;
    int tempo = 0;          // microseconds per quarter note
    int numerator = 0, denominator = 0, clocksPerClick = 0, notated32nds = 0;

    bool is (const char* name) const { return type == name; }
    /** The 14-bit wheel value 0..16383. */
    int bend14() const { return pitch + 8192; }
};

struct ReadMidiFile
{
    int type = -1;
    int ticksPerBeat = 0;
    int tracks = 0;
    std::vector<ReadMidiEvent> events;

    std::vector<ReadMidiEvent> ofType (const char* name) const;
    std::vector<ReadMidiEvent> onChannel (int channel) const;
};

class IndependentMidiReader
{
public:
    /** An interpreter that has mido, or an empty string (the reason in skipReason). */
    static juce::String findInterpreter();
    static juce::String skipReason();

    /** The file as mido reads it; nothing when the reader failed. */
    static std::optional<ReadMidiFile> read (const juce::File& midiFile);
};

/** In a test: skips with the reason when no python3 with mido is available. */
#define SKIP_WITHOUT_MIDO()                                                  \
    if (IndependentMidiReader::findInterpreter().isEmpty())                  \
        GTEST_SKIP() << IndependentMidiReader::skipReason().toStdString();
