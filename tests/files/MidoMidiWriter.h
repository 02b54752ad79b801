// Writes MIDI fixtures through python3-mido, a writer that shares no code with the reader under
// test. Events are tables of absolute ticks; channels count from 1.
#pragma once

#include "support/IndependentMidiReader.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace Mido
{
    /** One event: the mido message type and its fields. */
    struct Event
    {
        // Counted from the start of the track, not from the previous event; nothing in this header
        // sorts events or turns ticks into deltas.
        int tick = 0;
        juce::String type;
        juce::NamedValueSet fields;
    };

    // Field names go into the set exactly as passed, and a name given twice keeps the last value.
    inline Event make (int tick, const char* type, std::initializer_list<std::pair<const char*, int>> fields)
    {
        Event e { tick, type, {} };
        for (const auto& [name, value] : fields)
            e.fields.set (name, value);
        return e;
    }

    inline Event noteOn (int tick, int channel, int note, int velocity = 100)
    {
        return make (tick, "note_on", { { "channel", channel }, { "note", note }, { "velocity", velocity } });
    }
    // Sets no velocity, unlike noteOn; it ends a note by matching its channel and note number.
    inline Event noteOff (int tick, int channel, int note) { return make (tick, "note_off", { { "channel", channel }, { "note", note } }); }
    /** value14: 0..16383, 8192 centre. */
    inline Event bend (int tick, int channel, int value14) { return make (tick, "pitchwheel", { { "channel", channel }, { "pitch", value14 - 8192 } }); }
    inline Event cc (int tick, int channel, int number, int value)
    {
        return make (tick, "control_change", { { "channel", channel }, { "control", number }, { "value", value } });
    }
    inline Event pressure (int tick, int channel, int value) { return make (tick, "aftertouch", { { "channel", channel }, { "value", value } }); }
    inline Event polyPressure (int tick, int channel, int note, int value)
    {
        return make (tick, "polytouch", { { "channel", channel }, { "note", note }, { "value", value } });
    }
    // The value is a duration, so a larger number is slower: 500000 is 120 quarter notes a minute.
    inline Event tempo (int tick, int microsecondsPerQuarter) { return make (tick, "set_tempo", { { "tempo", microsecondsPerQuarter } }); }

    /** RPN 0 (pitch-bend sensitivity) on a channel. */
    inline std::vector<Event> bendRange (int tick, int channel, int semitones)
    {
        // The order matters although all three share one tick: controllers 101 and 100 select RPN
        // 0, then controller 6 sets its value, here whole semitones.
        return { cc (tick, channel, 101, 0), cc (tick, channel, 100, 0), cc (tick, channel, 6, semitones) };
    }

    using Track = std::vector<Event>;

    /** Writes the file; false when python3 with mido is missing or failed. */
    inline bool write (const juce::File& file, const std::vector<Track>& tracks, int type = 1, int ticksPerBeat = 480)
    {
        const auto interpreter = IndependentMidiReader::findInterpreter();
        // Returns without recording a test failure, so a caller can tell a missing interpreter
        // from a failed script run.
        if (interpreter.isEmpty())
            return false;

        juce::Array<juce::var> trackArray;
        for (const auto& track : tracks)
        {
            juce::Array<juce::var> events;
            for (const auto& e : track)
            {
                auto* object = new juce::DynamicObject();
                object->setProperty ("tick", e.tick);
                object->setProperty ("type", e.type);
                // Fields sit beside tick and type in one flat object, so a field with either of
                // those names would overwrite it.
                for (const auto& field : e.fields)
                    object->setProperty (field.name, field.value);
                // The var takes a counted reference to the object and frees it with the last one,
                // so no delete is needed.
                events.add (juce::var (object));
            }
            trackArray.add (events);
        }

        auto* root = new juce::DynamicObject();
        root->setProperty ("path", file.getFullPathName());
        root->setProperty ("type", type);
        root->setProperty ("ticks_per_beat", ticksPerBeat);
        root->setProperty ("tracks", trackArray);
        // The spec lies beside the target with the suffix added: a.mid gives a.mid.json.
        const auto spec = file.getSiblingFile (file.getFileName() + ".json");
        if (! spec.replaceWithText (juce::JSON::toString (juce::var (root))))
            return false;

        juce::ChildProcess process;
        const auto script = juce::File (GLIMMERODE_SOURCE_DIR).getChildFile ("tests/files/write_midi.py");
        if (! process.start (juce::StringArray { interpreter, script.getFullPathName(), spec.getFullPathName() }))
            return false;
        // Reads until the output ends, before the wait, so the script can't stall on a full pipe;
        // the text also explains a failure below.
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        // Deleted only after the wait, since the script gets its input from this file.
        spec.deleteFile();
        EXPECT_EQ (process.getExitCode(), 0u) << output;
        return process.getExitCode() == 0 && file.existsAsFile();
    }
}
