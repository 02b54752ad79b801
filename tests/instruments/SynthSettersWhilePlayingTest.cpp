// Parameter and route changes from another thread while the synthesizer renders. Depends only on
// the engine, so that it can also be built with ThreadSanitizer.
#include "instruments/BuiltInSynth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

// The test thread changes settings for 300 rounds while a second thread renders without pause.
// That thread checks each sample for a finite value within -1 to 1 and can only lower the clean
// flag.
TEST (SynthSettersWhilePlaying, settersRoutesAndMacrosReachAPlayingSynthWithoutTearingItsOutput)
{
    auto synth = std::make_unique<BuiltInSynth>();
    synth->prepare (48000.0);

    std::atomic<bool> running { true };
    std::atomic<bool> clean { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer notes, empty;
        for (int ch = 1; ch <= 16; ++ch)
            notes.addEvent (juce::MidiMessage::noteOn (ch, 40 + ch, (juce::uint8) 100), ch);
        int n = 0;
        while (running.load())
        {
            // Blocks 0, 40, 80 and so on strike sixteen notes, one per channel, and no note-off is
            // ever sent.
            synth->renderBlock (buffer, n++ % 40 == 0 ? notes : empty);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)) || std::abs (buffer.getSample (c, i)) > 1.0f)
                        clean = false;
            for (int k = 0; k < 128; ++k)
                synth->keyHeld[(size_t) k].load();
            ++blocks;
        }
    });

    for (int round = 0; round < 300; ++round)
    {
        synth->setUnison (1 + round % 7);
        synth->setWaveform (round % 5);
        synth->setFilterCutoff (100.0 + 50.0 * round);
        synth->setFilterResonance ((round % 10) / 10.0);
        synth->setLevelDb ((float) (round % 12));
        synth->setMacro (round % 4, (round % 7) / 7.0);
        // At most 20 addModRoute calls fall between two clears, so routes are both added and
        // removed during rendering.
        if (round % 20 == 0)
            synth->clearModRoutes();
        synth->addModRoute (round % 8, (round / 8) % 8, 0.5, round % 2 == 0);
        double values[16];
        synth->getModSourceValues (round % 8, values);
        synth->getDisplayEnvelopeStage();
        if (round % 10 == 0)
            std::this_thread::yield();
    }

    // The first of these three blocks may have begun before the last setter, but the later ones
    // render with the final settings. The wait also guarantees some output to check if the rounds
    // finish before the thread starts.
    const auto before = blocks.load();
    while (blocks.load() < before + 3)
        std::this_thread::yield();
    running = false;
    audio.join();
    EXPECT_TRUE (clean.load());
}
