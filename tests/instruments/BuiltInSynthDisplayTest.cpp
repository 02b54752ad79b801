// What the synthesizer tells its page about the sounding voices: the note's own velocity and pan
// input, the envelope level and release progress, and the moving cutoff.
#include "InstrumentTestSupport.h"

#include "instruments/BuiltInSynth.h"

#include <gtest/gtest.h>

using namespace InstrumentTest;

TEST (BuiltInSynthDisplay, reportsEachSoundingVoiceAndTheEnvelopeOfTheNewestPolyVoice)
{
    BuiltInSynth synth;
    synth.setVelocityCurve (2.0);
    synth.setSustain (0.5);
    synth.setRelease (1.0);
    synth.setFilterCutoff (1000.0);
    // Both notes share one base cutoff, so full-depth pressure is what sets their filters apart in
    // the comparison below.
    synth.setPressureToCutoff (1.0);
    synth.prepare (48000.0);

    BuiltInSynth::VoiceDisplayState voices[BuiltInSynth::numVoices];
    EXPECT_EQ (synth.getDisplayVoices (voices), 0);

    // Events at the same sample keep the order in which they were added, so pan and pressure reach
    // the synth before the note-on of their channel.
    juce::MidiBuffer on;
    addController (on, 2, 10, 127);
    addNoteOn (on, 2, 60, 127);
    on.addEvent (juce::MidiMessage::channelPressureChange (3, 127), 0);
    addNoteOn (on, 3, 64, 64);
    // 9600 samples are 0.2 s at 48 kHz, enough for the envelope to settle on the 0.5 sustain
    // checked below.
    render (synth, 9600, on);

    ASSERT_EQ (synth.getDisplayVoices (voices), 2);
    EXPECT_DOUBLE_EQ (voices[0].velocity, 1.0);
    // The curve is set to 2.0, so a velocity reported after shaping would miss 64 / 127 = 0.504.
    EXPECT_NEAR (voices[1].velocity, 64.0 / 127.0, 1.0e-6) << "the note's velocity, before the curve";
    EXPECT_DOUBLE_EQ (voices[0].panInput, 1.0);
    EXPECT_DOUBLE_EQ (voices[1].panInput, 0.5) << "no pan controller yet";
    EXPECT_GT (voices[1].cutoff, 2.0 * voices[0].cutoff) << "full pressure opens the second voice's filter";

    BuiltInSynth::VoiceDisplayState envelope;
    ASSERT_TRUE (synth.getDisplayEnvelopeVoice (envelope));
    EXPECT_EQ (envelope.stage, synth.getDisplayEnvelopeStage());
    EXPECT_NEAR (envelope.amplitude, 0.5, 1.0e-3) << "sustaining";

    juce::MidiBuffer off;
    addNoteOff (off, 2, 60);
    addNoteOff (off, 3, 64);
    // 24000 samples are 0.5 s of the 1.0 s release, so the voice is still reported and its
    // progress reads one half.
    render (synth, 24000, off);
    ASSERT_TRUE (synth.getDisplayEnvelopeVoice (envelope));
    EXPECT_EQ (envelope.stage, 5);
    EXPECT_NEAR (envelope.releaseProgress, 0.5, 0.02) << "half a second into a one-second release";
}
