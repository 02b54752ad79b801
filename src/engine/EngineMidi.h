// Small helpers that the engine's MPE and Pitch Wheel renderers share: raw MIDI writes into a block
// buffer (no message objects, no allocation beyond the buffer's reserved space) and the note
// readings both modes use.
#pragma once

#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace EngineMidi
{
    inline juce::uint8 statusByte (int status, int channel) noexcept
    {
        return (juce::uint8) (status | ((juce::jlimit (1, 16, channel) - 1) & 0x0F));
    }

    inline void controller (juce::MidiBuffer& out, int channel, int number, int value, int sample) noexcept
    {
        const juce::uint8 bytes[] = { statusByte (0xB0, channel), (juce::uint8) (number & 0x7F), (juce::uint8) (value & 0x7F) };
        out.addEvent (bytes, 3, sample);
    }

    inline void pitchBend (juce::MidiBuffer& out, int channel, int value, int sample) noexcept
    {
        const int v = juce::jlimit (0, 16383, value);
        const juce::uint8 bytes[] = { statusByte (0xE0, channel), (juce::uint8) (v & 0x7F), (juce::uint8) ((v >> 7) & 0x7F) };
        out.addEvent (bytes, 3, sample);
    }

    inline void pressure (juce::MidiBuffer& out, int channel, int value, int sample) noexcept
    {
        const juce::uint8 bytes[] = { statusByte (0xD0, channel), (juce::uint8) (value & 0x7F) };
        out.addEvent (bytes, 2, sample);
    }

    inline void noteOn (juce::MidiBuffer& out, int channel, int note, int velocity, int sample) noexcept
    {
        const juce::uint8 bytes[] = { statusByte (0x90, channel), (juce::uint8) (note & 0x7F), (juce::uint8) (velocity & 0x7F) };
        out.addEvent (bytes, 3, sample);
    }

    inline void noteOff (juce::MidiBuffer& out, int channel, int note, int velocity, int sample) noexcept
    {
        const juce::uint8 bytes[] = { statusByte (0x80, channel), (juce::uint8) (note & 0x7F), (juce::uint8) (velocity & 0x7F) };
        out.addEvent (bytes, 3, sample);
    }

    /** Writes events into a block's MIDI in the buffer's own layout. The framework's addEvent finds
        each event's place by scanning the buffer from its start, which makes a block of a few
        hundred controller events quadratic; events at or after the buffer's last sample (nearly all
        of the engine's, which it writes in time order) are appended directly instead, which gives
        the same order as addEvent. Anything else goes through addEvent. */
    class MidiAppender
    {
    public:
        /** Forget what is known about the buffer: call before writing into a buffer that others
            may have changed since. */
        void invalidate() noexcept { buffer = nullptr; }

        void add (juce::MidiBuffer& out, const juce::uint8* bytes, int numBytes, int sample) noexcept
        {
            if (buffer != &out || knownSize != out.data.size())
            {
                buffer = &out;
                lastSample = out.isEmpty() ? std::numeric_limits<int>::min() : out.getLastEventTime();
            }

            if (sample >= lastSample)
            {
                const int offset = out.data.size();
                constexpr int header = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
                out.data.insertMultiple (offset, 0, header + numBytes);
                auto* d = out.data.begin() + offset;
                juce::writeUnaligned<juce::int32> (d, sample);
                juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), (juce::uint16) numBytes);
                std::memcpy (d + header, bytes, (size_t) numBytes);
                lastSample = sample;
            }
            else
            {
                out.addEvent (bytes, numBytes, sample);
            }
            knownSize = out.data.size();
        }

        void controller (juce::MidiBuffer& out, int channel, int number, int value, int sample) noexcept
        {
            const juce::uint8 bytes[] = { statusByte (0xB0, channel), (juce::uint8) (number & 0x7F), (juce::uint8) (value & 0x7F) };
            add (out, bytes, 3, sample);
        }

        void pitchBend (juce::MidiBuffer& out, int channel, int value, int sample) noexcept
        {
            const int v = juce::jlimit (0, 16383, value);
            const juce::uint8 bytes[] = { statusByte (0xE0, channel), (juce::uint8) (v & 0x7F), (juce::uint8) ((v >> 7) & 0x7F) };
            add (out, bytes, 3, sample);
        }

        void pressure (juce::MidiBuffer& out, int channel, int value, int sample) noexcept
        {
            const juce::uint8 bytes[] = { statusByte (0xD0, channel), (juce::uint8) (value & 0x7F) };
            add (out, bytes, 2, sample);
        }

        void noteOn (juce::MidiBuffer& out, int channel, int note, int velocity, int sample) noexcept
        {
            const juce::uint8 bytes[] = { statusByte (0x90, channel), (juce::uint8) (note & 0x7F), (juce::uint8) (velocity & 0x7F) };
            add (out, bytes, 3, sample);
        }

        void noteOff (juce::MidiBuffer& out, int channel, int note, int velocity, int sample) noexcept
        {
            const juce::uint8 bytes[] = { statusByte (0x80, channel), (juce::uint8) (note & 0x7F), (juce::uint8) (velocity & 0x7F) };
            add (out, bytes, 3, sample);
        }

    private:
        const juce::MidiBuffer* buffer = nullptr;
        int knownSize = 0;
        int lastSample = 0;
    };

    /** playEndBeat when it is set (above 0), else start + length. */
    inline double noteEndBeat (const NoteData& note) noexcept
    {
        return note.playEndBeat > 0.0 ? note.playEndBeat : note.startBeat + note.lengthBeats;
    }

    /** Pitch offset from the note number in semitones, fine pitch included. */
    inline double pitchAt (const NoteData& note, double beat) noexcept
    {
        return note.pitchAtBeat (beat) + note.microPitch;
    }

    /** A 0..1 value as a 7-bit controller value: x 127, truncated, clamped (0.5 gives 63). */
    inline int toSevenBits (double value) noexcept
    {
        const double scaled = value * 127.0;
        if (! (scaled > 0.0))
            return 0;
        return scaled >= 127.0 ? 127 : (int) scaled;
    }

    /** The trigger-cue group of a note id (bits 20 to 22). */
    inline int triggerGroupOf (std::int32_t id) noexcept
    {
        return (int) ((id >> 20) & 7);
    }

    /** Sample offset of a beat inside a block: truncated, kept inside the block; 0 for a block
        shorter than minBlockBeats. */
    inline int sampleOffsetOf (double beat, double blockStartBeat, double blockEndBeat, int numSamples,
                               double minBlockBeats) noexcept
    {
        const double span = blockEndBeat - blockStartBeat;
        if (! (span > minBlockBeats))
            return juce::jmin (0, numSamples - 1);
        const double position = (beat - blockStartBeat) / span * (double) numSamples;
        if (! (position > 0.0))
            return 0;
        const double last = (double) juce::jmax (0, numSamples - 1);
        return position >= last ? (int) last : (int) position;
    }

    /** Clamps a velocity to what a note-on can carry without becoming a note-off. */
    inline int noteOnVelocity (int velocity) noexcept { return juce::jlimit (1, 127, velocity); }
}
