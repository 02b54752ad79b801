// The hosted instrument inside a running processor: an audio thread renders blocks the whole time
// while the message thread loads the instrument.
#include "HostingTestSupport.h"

#include "processor/GlimmerodeAudioProcessor.h"

#include <thread>

using namespace HostingTestSupport;

namespace
{
    constexpr int kPlayedNote = 67;

    /** Renders blocks with a held note on an audio thread of its own until stopped, and notes
        which block after the instrument arrived was the first audible one. */
    class AudioThread
    {
    public:
        explicit AudioThread (GlimmerodeAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

        ~AudioThread() { stop(); }

        void stop()
        {
            running = false;
            if (thread.joinable())
                thread.join();
        }

        std::atomic<int> blocksWithInstrument { 0 };
        std::atomic<int> firstAudibleBlock { -1 };

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, kBlockSize);
            juce::MidiBuffer midi;
            while (running)
            {
                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (2, kPlayedNote, (juce::uint8) 100), 0);
                const bool hosted = processor.getSynthHost().isPluginLoaded();
                processor.processBlock (buffer, midi);

                if (! hosted)
                    continue;
                const int block = blocksWithInstrument++;
                if (firstAudibleBlock < 0 && buffer.getMagnitude (0, 0, kBlockSize) > 0.0f)
                    firstAudibleBlock = block;
                if (firstAudibleBlock >= 0 && block > firstAudibleBlock + 4)
                    juce::Thread::sleep (1);
            }
        }

        GlimmerodeAudioProcessor& processor;
        std::atomic<bool> running { true };
        std::thread thread;
    };
}

class HostedInstrumentProcessorTest : public HostingTest {};

TEST_F (HostedInstrumentProcessorTest, anInstrumentLoadedIntoARunningProcessorSoundsAfterTheMuteAndHearsTheMpeSetup)
{
    GlimmerodeAudioProcessor processor;
    processor.prepareToPlay (kSampleRate, kBlockSize);
    auto& host = processor.getSynthHost();

    AudioThread audio (processor);
    LoadResult result;
    host.loadPluginFromFile (pluginPath (kMidiReportVariant), result.callback());
    ASSERT_TRUE (runUntil ([&] { return result.calls > 0; }));
    ASSERT_TRUE (result.success) << result.message;
    ASSERT_TRUE (runUntil ([&] { return audio.firstAudibleBlock >= 0; }));
    audio.stop();

    // The instrument is published by the loader while the audio thread runs, so the block in which
    // it appears may or may not be counted here: the mute ends on the specified block or one
    // earlier in this count, never later and never before the silence has run out.
    const int mutedBlocks = (int) (SynthHost::kPostLoadSilenceSeconds * kSampleRate) / kBlockSize + 1;
    EXPECT_GE (audio.firstAudibleBlock.load(), mutedBlocks - 1);
    EXPECT_LE (audio.firstAudibleBlock.load(), mutedBlocks);

    InstrumentState state;
    ASSERT_TRUE (readInstrumentState (host, kMidiReportVariant, state));
    ASSERT_FALSE (state.midi.empty());
    const int firstBlock = state.midi.front().block;
    std::map<int, int> controllers;
    bool heardNote = false;
    for (const auto& m : state.midi)
    {
        if (m.block != firstBlock)
            continue;
        if (m.status == 0xB0)
            controllers[m.data1] = m.data2;
        heardNote = heardNote || (m.status == 0x91 && m.data1 == kPlayedNote);
    }
    EXPECT_EQ (controllers[6], SynthHost::kMpeMemberChannels);
    EXPECT_EQ (controllers[100], 127);
    EXPECT_TRUE (heardNote);

    processor.releaseResources();
}
