// Small helpers that the engine's MPE and Pitch Wheel renderers share: raw MIDI writes into a block
// buffer (no message objects, no allocation beyond the buffer's reserved space) and the note
// readings both modes use.
#pragma once

#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

namespace EngineMidi
{
    inline juce::uint8 statusByte (int status, int channel) noexcept
    {
        return (juce::uint8) (status | ((juce::jlimit (1, 16, channel) - 1) & 0x0F));
    }

    /** One short channel message as raw bytes: what every writer below puts into a buffer. */
    struct ShortMessage
    {
        juce::uint8 bytes[3];
        int size;
    };

    inline ShortMessage controllerMessage (int channel, int number, int value) noexcept
    {
        return { { statusByte (0xB0, channel), (juce::uint8) (number & 0x7F), (juce::uint8) (value & 0x7F) }, 3 };
    }

    inline ShortMessage pitchBendMessage (int channel, int value) noexcept
    {
        const int v = juce::jlimit (0, 16383, value);
        return { { statusByte (0xE0, channel), (juce::uint8) (v & 0x7F), (juce::uint8) ((v >> 7) & 0x7F) }, 3 };
    }

    inline ShortMessage pressureMessage (int channel, int value) noexcept
    {
        return { { statusByte (0xD0, channel), (juce::uint8) (value & 0x7F), 0 }, 2 };
    }

    inline ShortMessage noteOnMessage (int channel, int note, int velocity) noexcept
    {
        return { { statusByte (0x90, channel), (juce::uint8) (note & 0x7F), (juce::uint8) (velocity & 0x7F) }, 3 };
    }

    inline ShortMessage noteOffMessage (int channel, int note, int velocity) noexcept
    {
        return { { statusByte (0x80, channel), (juce::uint8) (note & 0x7F), (juce::uint8) (velocity & 0x7F) }, 3 };
    }

    inline void add (juce::MidiBuffer& out, const ShortMessage& m, int sample) noexcept
    {
        out.addEvent (m.bytes, m.size, sample);
    }

    inline void controller (juce::MidiBuffer& out, int channel, int number, int value, int sample) noexcept
    {
        add (out, controllerMessage (channel, number, value), sample);
    }

    inline void pitchBend (juce::MidiBuffer& out, int channel, int value, int sample) noexcept
    {
        add (out, pitchBendMessage (channel, value), sample);
    }

    inline void pressure (juce::MidiBuffer& out, int channel, int value, int sample) noexcept
    {
        add (out, pressureMessage (channel, value), sample);
    }

    inline void noteOn (juce::MidiBuffer& out, int channel, int note, int velocity, int sample) noexcept
    {
        add (out, noteOnMessage (channel, note, velocity), sample);
    }

    inline void noteOff (juce::MidiBuffer& out, int channel, int note, int velocity, int sample) noexcept
    {
        add (out, noteOffMessage (channel, note, velocity), sample);
    }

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
