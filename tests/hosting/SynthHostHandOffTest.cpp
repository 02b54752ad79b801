// The audio-thread hand-off under load: one thread renders blocks without pause while the message
// thread loads, unloads, prepares and saves, and another leaves parameter values for the blocks. Built into the ordinary test program; a
// ThreadSanitizer build of the hosting sources runs the same test to check for data races.
#include "HostingTestSupport.h"

#include <cmath>
#include <thread>

using namespace HostingTestSupport;

namespace
{
    constexpr int kRounds = 6;
}

class SynthHostHandOffTest : public HostingTest {};

TEST_F (SynthHostHandOffTest, renderingNeverStopsWhileInstrumentsComeAndGo)
{
    SynthHost host;
    host.prepareToPlay (kSampleRate, kBlockSize);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 90), 0);
        while (running.load())
        {
            host.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                if (! std::isfinite (buffer.getSample (channel, kBlockSize - 1)))
                    finite = false;
            ++blocks;
        }
    });

    // A host's automation thread leaves parameter values for the blocks the whole time.
    std::thread automation ([&]
    {
        for (int i = 0; running.load(); ++i)
        {
            host.setParameterInNextBlock (i % SynthHost::kParameterSlots, i % 2, (float) (i % 100) / 100.0f);
            if (i % 64 == 0)
                std::this_thread::yield();
        }
    });

    const TestVariantIndex variants[] = { kSineVariant, kEightOutVariant, kMonoVariant };
    for (int round = 0; round < kRounds; ++round)
    {
        LoadResult result;
        ASSERT_TRUE (loadAndWait (host, pluginPath (variants[round % 3]), result));
        ASSERT_TRUE (result.success) << result.message;

        const int seen = blocks.load();
        ASSERT_TRUE (runUntil ([&] { return blocks.load() > seen + 10; }));

        if (round % 2 == 0)
            host.prepareToPlay (kSampleRate, kBlockSize);
        host.createStateXml();

        // A load that is cancelled while the audio thread runs.
        LoadResult cancelled;
        host.loadPluginFromFile (pluginPath (variants[(round + 1) % 3]), cancelled.callback());
        host.unloadPlugin();
        EXPECT_FALSE (host.isPluginLoaded());
        EXPECT_EQ (cancelled.calls, 0);
    }

    running = false;
    audio.join();
    automation.join();
    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), kRounds * 10);
}
