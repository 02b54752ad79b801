// Decoding of the short channel messages that the built-in instruments react to, read straight
// from a MidiBuffer's bytes so that the audio thread never builds a MidiMessage (a long system
// message would allocate).
#pragma once

#include <cstdint>

namespace InstrumentMidi
{
enum Kind
{
    ignored,
    noteOff,
    noteOn,
    controller,
    channelPressure,
    pitchBend
};

struct Event
{
    Kind kind = ignored;
    int channel = 0; // 1..16
    int data1 = 0;
    int data2 = 0;
};

constexpr int ccDataEntry = 6;
constexpr int ccPan = 10;
constexpr int ccSlide = 74;
constexpr int ccRpnLsb = 100;
constexpr int ccRpnMsb = 101;
constexpr int ccAllSoundOff = 120;
constexpr int ccAllNotesOff = 123;
constexpr int pitchBendCentre = 8192;

/** A note-on with velocity 0 is reported as a note-off; system messages are ignored. */
inline Event decode (const std::uint8_t* data, int numBytes) noexcept
{
    Event e;
    if (data == nullptr || numBytes < 1 || data[0] < 0x80 || data[0] >= 0xF0)
        return e;

    const auto status = data[0] & 0xF0;
    e.channel = (data[0] & 0x0F) + 1;
    const auto byte1 = numBytes > 1 ? (int) (data[1] & 0x7F) : 0;
    const auto byte2 = numBytes > 2 ? (int) (data[2] & 0x7F) : 0;

    switch (status)
    {
        case 0x80: if (numBytes >= 3) { e.kind = noteOff; e.data1 = byte1; e.data2 = byte2; } break;
        case 0x90: if (numBytes >= 3) { e.kind = byte2 > 0 ? noteOn : noteOff; e.data1 = byte1; e.data2 = byte2; } break;
        case 0xB0: if (numBytes >= 3) { e.kind = controller; e.data1 = byte1; e.data2 = byte2; } break;
        case 0xD0: if (numBytes >= 2) { e.kind = channelPressure; e.data1 = byte1; } break;
        case 0xE0: if (numBytes >= 3) { e.kind = pitchBend; e.data1 = byte2 * 128 + byte1; } break;
        default: break;
    }
    return e;
}

/** Full-scale bend in semitones for a 14-bit wheel value. */
inline double bendSemitones (int wheelValue, double range) noexcept
{
    return (double) (wheelValue - pitchBendCentre) / (double) pitchBendCentre * range;
}

/** Renders a block in pieces between the MIDI events, so that each event takes effect on its own
    sample: render (leftOffset, rightOffset, count) for each stretch, handle (data, size) for each
    event. Events before the block start count as at its start, events past its end at its end. */
template <typename MidiEvents, typename Render, typename Handle>
void renderBetweenEvents (float* left, float* right, int numSamples, const MidiEvents& midi, Render&& render,
                          Handle&& handle) noexcept
{
    int rendered = 0;
    for (const auto metadata : midi)
    {
        const auto position = metadata.samplePosition < rendered ? rendered
                            : (metadata.samplePosition > numSamples ? numSamples : metadata.samplePosition);
        if (position > rendered)
        {
            render (left + rendered, right + rendered, position - rendered);
            rendered = position;
        }
        handle (metadata.data, metadata.numBytes);
    }

    if (rendered < numSamples)
        render (left + rendered, right + rendered, numSamples - rendered);
}
}
