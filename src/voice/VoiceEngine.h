// Turns the recorder's analysis frames into notes, bends, pressure and controller routes.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

class VoiceEngine
{
public:
    using MidiCallback = std::function<void (const juce::MidiMessage&)>;

    VoiceEngine() = default;

    /** Receives the MIDI that the voice produces; empty until the processor installs one. Set and
        cleared only while the analysis thread is not running. */
    MidiCallback midiCallback;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceEngine)
};
