// Reads an exported MIDI file back through python3-mido, a parser that shares no code with the
// writer, and hands the events over as plain records. Header-only, so that every test program can
// read the files its code writes.
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Runs a Python script on a MIDI file as a child process, parses the JSON it prints and copies
// each event into a flat record. A probe first picks an interpreter that can run the script, and
// its answer is kept for the whole process, so reading and the skip check agree. Reading then
// starts the script again with the file's path and gives nothing if the process fails or its
// output is not a JSON object. Fields an event lacks keep fallback values, so a test should look
// at the type before trusting the numbers.
struct ReadMidiEvent
{
    int track = 0;
    int tick = 0;
    juce::String type;      // mido's names: "note_on", "note_off", "pitchwheel", "control_change", "aftertouch", "set_tempo", ...
    int channel = -1;       // 1..16 (mido counts from 0; converted here)
    // -1 marks an event without the field; 0 stays a real note or velocity.
    int note = -1, velocity = -1;
    // An event without a pitch also reads 0, the same as a centred wheel, so check the type first.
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

    // Both filters return copies in the order of `events`, and an empty vector when nothing
    // matches.
    std::vector<ReadMidiEvent> ofType (const char* name) const;
    std::vector<ReadMidiEvent> onChannel (int channel) const;
};

class IndependentMidiReader
{
public:
    /** An interpreter that has mido, or an empty string (the reason in skipReason). */
    static juce::String findInterpreter();
    // Only builds the text; it does not probe, so it reads the same whether or not an interpreter
    // was found.
    static juce::String skipReason();

    /** The file as mido reads it; nothing when the reader failed. */
    static std::optional<ReadMidiFile> read (const juce::File& midiFile);
};

namespace IndependentMidiReaderDetail
{
    constexpr int kTimeoutMs = 60000;
    constexpr int kMidoMissingExitCode = 3;

    inline juce::File readerScript()
    {
        return juce::File (GLIMMERODE_SOURCE_DIR).getChildFile ("tests/files/read_midi.py");
    }

    // True means the process started and ended in time, not that it succeeded: callers must also
    // check exitCode, which is left untouched on failure.
    inline bool runs (const juce::StringArray& command, juce::String& output, juce::uint32& exitCode)
    {
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut))
            return false;
        // Drained before the wait, because a child blocked on a full pipe would never exit.
        output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (kTimeoutMs))
            return false;
        exitCode = process.getExitCode();
        return true;
    }

    // The fallback stands in only for a missing key; a value that is present is converted to int
    // whatever its JSON type.
    inline int intOf (const juce::var& object, const char* key, int fallback)
    {
        return object.hasProperty (key) ? (int) object[key] : fallback;
    }
}

inline std::vector<ReadMidiEvent> ReadMidiFile::ofType (const char* name) const
{
    std::vector<ReadMidiEvent> found;
    for (const auto& e : events)
        if (e.is (name))
            found.push_back (e);
    return found;
}

inline std::vector<ReadMidiEvent> ReadMidiFile::onChannel (int channel) const
{
    std::vector<ReadMidiEvent> found;
    for (const auto& e : events)
        if (e.channel == channel)
            found.push_back (e);
    return found;
}

inline juce::String IndependentMidiReader::findInterpreter()
{
    // A function-local static, so the probe runs once per process; a failed search is remembered
    // too.
    static const juce::String found = []
    {
        for (const auto* candidate : { "/usr/bin/python3", "python3" })
        {
            juce::String output;
            juce::uint32 exitCode = 1;
            // Run without a MIDI file, the script serves as the probe: exit code 0 accepts the
            // candidate, anything else moves on to the next.
            if (IndependentMidiReaderDetail::runs ({ candidate, IndependentMidiReaderDetail::readerScript().getFullPathName() }, output, exitCode) && exitCode == 0)
                return juce::String (candidate);
        }
        return juce::String();
    }();
    return found;
}

inline juce::String IndependentMidiReader::skipReason()
{
    return "python3 with mido (python3-mido) is not available, or " + IndependentMidiReaderDetail::readerScript().getFullPathName()
           + " is missing; the exported files cannot be read back independently";
}

inline std::optional<ReadMidiFile> IndependentMidiReader::read (const juce::File& midiFile)
{
    const auto interpreter = findInterpreter();
    if (interpreter.isEmpty())
        return std::nullopt;

    juce::String output;
    juce::uint32 exitCode = 1;
    if (! IndependentMidiReaderDetail::runs ({ interpreter, IndependentMidiReaderDetail::readerScript().getFullPathName(), midiFile.getFullPathName() }, output, exitCode)
        || exitCode != 0)
        return std::nullopt;

    const auto root = juce::JSON::parse (output);
    if (! root.isObject())
        return std::nullopt;

    ReadMidiFile file;
    file.type = IndependentMidiReaderDetail::intOf (root, "type", -1);
    file.ticksPerBeat = IndependentMidiReaderDetail::intOf (root, "ticks_per_beat", 0);
    file.tracks = IndependentMidiReaderDetail::intOf (root, "tracks", 0);
    // Without an "events" array the result is still a file, with no events, rather than a failure.
    if (const auto* events = root["events"].getArray())
    {
        for (const auto& e : *events)
        {
            ReadMidiEvent event;
            event.track = IndependentMidiReaderDetail::intOf (e, "track", 0);
            event.tick = IndependentMidiReaderDetail::intOf (e, "tick", 0);
            event.type = e["type"].toString();
            // Channel 0 becomes 1 and 15 becomes 16. The key is tested here because adding 1 to a
            // fallback of -1 would give 0 instead of -1.
            event.channel = e.hasProperty ("channel") ? (int) e["channel"] + 1 : -1;
            event.note = IndependentMidiReaderDetail::intOf (e, "note", -1);
            event.velocity = IndependentMidiReaderDetail::intOf (e, "velocity", -1);
            // Kept signed; bend14() shifts it, so -8192 becomes 0 and 0 becomes 8192.
            event.pitch = IndependentMidiReaderDetail::intOf (e, "pitch", 0);
            event.control = IndependentMidiReaderDetail::intOf (e, "control", -1);
            event.value = IndependentMidiReaderDetail::intOf (e, "value", -1);
            event.tempo = IndependentMidiReaderDetail::intOf (e, "tempo", 0);
            event.numerator = IndependentMidiReaderDetail::intOf (e, "numerator", 0);
            event.denominator = IndependentMidiReaderDetail::intOf (e, "denominator", 0);
            event.clocksPerClick = IndependentMidiReaderDetail::intOf (e, "clocks_per_click", 0);
            event.notated32nds = IndependentMidiReaderDetail::intOf (e, "notated_32nd_notes_per_beat", 0);
            file.events.push_back (event);
        }
    }
    return file;
}

/** In a test: skips with the reason when no python3 with mido is available. */
#define SKIP_WITHOUT_MIDO()                                                  \
    if (IndependentMidiReader::findInterpreter().isEmpty())                  \
        GTEST_SKIP() << IndependentMidiReader::skipReason().toStdString();
