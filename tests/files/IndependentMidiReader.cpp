/*
 * Runs a Python script as a child process to turn a MIDI file into JSON, then copies that JSON
 * into plain event records for the tests. The interpreter is found by a trial run of the script
 * without a file argument, and the choice is kept for the rest of the process. Reading gives
 * nothing when no interpreter is found, the script fails or its output is no JSON object, while a
 * single missing field takes a default.
 */
#include "IndependentMidiReader.h"


namespace
{
    constexpr int kTimeoutMs = 60000;
    constexpr int kMidoMissingExitCode = 3;

    juce::File readerScript()
    {
        return juce::File (GLIMMERODE_SOURCE_DIR).getChildFile ("tests/files/read_midi.py");
    }

    // Reads the output to its end before waiting, because a child blocked on a full pipe would
    // never exit. The exit code is written only when the result is true, so callers start it at 1
    // and check both.
    bool runs (const juce::StringArray& command, juce::String& output, juce::uint32& exitCode)
    {
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut))
            return false;
        output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (kTimeoutMs))
            return false;
        exitCode = process.getExitCode();
        return true;
    }

    int intOf (const juce::var& object, const char* key, int fallback)
    {
        return object.hasProperty (key) ? (int) object[key] : fallback;
    }
}

std::vector<ReadMidiEvent> ReadMidiFile::ofType (const char* name) const
{
    std::vector<ReadMidiEvent> found;
    for (const auto& e : events)
        if (e.is (name))
            found.push_back (e);
    return found;
}

std::vector<ReadMidiEvent> ReadMidiFile::onChannel (int channel) const
{
    std::vector<ReadMidiEvent> found;
    for (const auto& e : events)
        if (e.channel == channel)
            found.push_back (e);
    return found;
}

juce::String IndependentMidiReader::findInterpreter()
{
    // Filled on the first call only. An empty result is kept too, so a machine without a usable
    // interpreter pays for the search once.
    static const juce::String found = []
    {
        for (const auto* candidate : { "/usr/bin/python3", "python3" })
        {
            juce::String output;
            juce::uint32 exitCode = 1;
            if (runs ({ candidate, readerScript().getFullPathName() }, output, exitCode) && exitCode == 0)
                return juce::String (candidate);
        }
        return juce::String();
    }();
    return found;
}

juce::String IndependentMidiReader::skipReason()
{
    return "python3 with mido (python3-mido) is not available, or " + readerScript().getFullPathName()
           + " is missing; the exported files cannot be read back independently";
}

std::optional<ReadMidiFile> IndependentMidiReader::read (const juce::File& midiFile)
{
    const auto interpreter = findInterpreter();
    if (interpreter.isEmpty())
        return std::nullopt;

    juce::String output;
    juce::uint32 exitCode = 1;
    if (! runs ({ interpreter, readerScript().getFullPathName(), midiFile.getFullPathName() }, output, exitCode)
        || exitCode != 0)
        return std::nullopt;

    const auto root = juce::JSON::parse (output);
    if (! root.isObject())
        return std::nullopt;

    ReadMidiFile file;
    file.type = intOf (root, "type", -1);
    file.ticksPerBeat = intOf (root, "ticks_per_beat", 0);
    file.tracks = intOf (root, "tracks", 0);
    // A missing list still returns a file, only without events; that differs from the empty
    // optional of a failed run.
    if (const auto* events = root["events"].getArray())
    {
        for (const auto& e : *events)
        {
            ReadMidiEvent event;
            event.track = intOf (e, "track", 0);
            event.tick = intOf (e, "tick", 0);
            event.type = e["type"].toString();
            // Channel 0 in the JSON becomes 1 and 15 becomes 16; -1 marks events that carry no
            // channel, such as a tempo.
            event.channel = e.hasProperty ("channel") ? (int) e["channel"] + 1 : -1;
            event.note = intOf (e, "note", -1);
            event.velocity = intOf (e, "velocity", -1);
            event.pitch = intOf (e, "pitch", 0);
            event.control = intOf (e, "control", -1);
            event.value = intOf (e, "value", -1);
            event.tempo = intOf (e, "tempo", 0);
            event.numerator = intOf (e, "numerator", 0);
            event.denominator = intOf (e, "denominator", 0);
            event.clocksPerClick = intOf (e, "clocks_per_click", 0);
            event.notated32nds = intOf (e, "notated_32nd_notes_per_beat", 0);
            file.events.push_back (event);
        }
    }
    return file;
}
