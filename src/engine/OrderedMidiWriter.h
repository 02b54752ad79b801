// Writes the engine's events into a block's MIDI buffer as the framework's addEvent would place
// them (by sample, and in the order written among events on one sample), without its cost.
// addEvent finds each event's place by scanning the buffer from its start, so a block whose events
// are written out of time order (voices stolen and started note by note, then every held voice
// updated from sample 0 on) grows quadratic in its event count. Here the events of one engine call
// are held back, put in order, and merged into the buffer in one pass when the call ends.
//
// Threads: the audio thread (or an offline render's thread); nothing here allocates or locks
// except the buffer's own growth, which addEvent would need as well.
#pragma once

#include "engine/EngineMidi.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

class OrderedMidiWriter
{
public:
    OrderedMidiWriter() noexcept = default;

    /** Held from the first write of an engine call until the outermost call ends; inner calls
        join the outer one. Everything written is in the buffer once the outermost scope closes. */
    class Scope
    {
    public:
        explicit Scope (OrderedMidiWriter& w) noexcept : writer (w) { ++writer.depth; }
        ~Scope()
        {
            if (--writer.depth == 0)
                writer.flush();
        }

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        OrderedMidiWriter& writer;
    };

    /** One short channel message (up to three bytes) at a sample offset. */
    void add (juce::MidiBuffer& out, const juce::uint8* bytes, int numBytes, int sample, bool first = false) noexcept;
    void add (juce::MidiBuffer& out, const EngineMidi::ShortMessage& message, int sample) noexcept;

    void controller (juce::MidiBuffer& out, int channel, int number, int value, int sample) noexcept;
    void pitchBend (juce::MidiBuffer& out, int channel, int value, int sample) noexcept;
    void pressure (juce::MidiBuffer& out, int channel, int value, int sample) noexcept;
    void noteOn (juce::MidiBuffer& out, int channel, int note, int velocity, int sample) noexcept;
    void noteOff (juce::MidiBuffer& out, int channel, int note, int velocity, int sample) noexcept;
    /** A note-off that goes before the events written on its sample without this mark (among the
        events still held), so that a note ending where another starts is off before the other's
        note-on, whichever of the two was written first. */
    void noteOffFirst (juce::MidiBuffer& out, int channel, int note, int velocity, int sample) noexcept;

    /** Merges what is held into its buffer. */
    void flush() noexcept;

private:
    static constexpr int kCapacity = 2048;

    struct Event
    {
        std::int32_t sample;
        juce::uint8 size;
        juce::uint8 bytes[3];
        bool first;
    };

    void sortHeld() noexcept;
    void mergeInto (juce::MidiBuffer& out) noexcept;

    std::array<Event, kCapacity> held {};
    std::array<std::uint16_t, kCapacity> order {};
    int count = 0;
    int heldBytes = 0;
    bool inOrder = true;
    juce::MidiBuffer* target = nullptr;
    int depth = 0;

    JUCE_DECLARE_NON_COPYABLE (OrderedMidiWriter)
};
