// Writes registered-parameter messages into a block's MIDI at one sample offset.
#pragma once

#include "engine/OrderedMidiWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

class RpnWriter
{
public:
    RpnWriter (OrderedMidiWriter& writer, juce::MidiBuffer& destination, int sampleOffset) noexcept
        : midiOut (writer), out (destination), sample (sampleOffset) {}

    /** RPN 0 (pitch-bend sensitivity) on a channel (clamped to 1..16), closed with the null RPN so
        that a later data entry cannot change it by accident. */
    void sendBendRange (int channel, int semitones) noexcept;

    /** One control change on a channel (1..16) at the writer's offset; data bytes masked to 7 bits. */
    void sendController (int channel, int controller, int value) noexcept;

private:
    OrderedMidiWriter& midiOut;
    juce::MidiBuffer& out;
    int sample;
};
