// A MIDI input port of the test's own in the ALSA sequencer: a client with one port that others
// can send to, as a synth's input shows on a desktop. The app under test finds it among its MIDI
// outputs by the port's name. Needs the kernel's sequencer (/dev/snd/seq) and the Debian package
// libasound2-dev to build.
#pragma once

#include <alsa/asoundlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace glimmerode::testing
{
class AlsaMidiInPort
{
public:
    explicit AlsaMidiInPort (const std::string& portName) : name (portName)
    {
        if (snd_seq_open (&sequencer, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
        {
            sequencer = nullptr;
            failure = "the ALSA sequencer cannot be opened";
            return;
        }

        snd_seq_set_client_name (sequencer, "Glimmerode end-to-end test");
        port = snd_seq_create_simple_port (sequencer, name.c_str(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                           SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0)
            failure = "no port can be made in the ALSA sequencer";
    }

    ~AlsaMidiInPort()
    {
        if (sequencer != nullptr)
            snd_seq_close (sequencer);
    }

    AlsaMidiInPort (const AlsaMidiInPort&) = delete;
    AlsaMidiInPort& operator= (const AlsaMidiInPort&) = delete;

    /** The note number of the first note-on (velocity above 0) that arrives within the time, or
        nothing. Events before it are read and dropped. */
    std::optional<int> waitForNoteOn (std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;

        while (sequencer != nullptr && std::chrono::steady_clock::now() < deadline)
        {
            snd_seq_event_t* event = nullptr;

            if (snd_seq_event_input (sequencer, &event) >= 0 && event != nullptr)
            {
                if (event->type == SND_SEQ_EVENT_NOTEON && event->data.note.velocity > 0)
                    return (int) event->data.note.note;

                continue;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        return std::nullopt;
    }

    const std::string name;
    std::string failure;

private:
    snd_seq_t* sequencer = nullptr;
    int port = -1;
};
} // namespace glimmerode::testing
