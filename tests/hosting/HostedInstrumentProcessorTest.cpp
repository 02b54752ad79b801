// The hosted instrument inside a running processor: an audio thread renders blocks the whole time
// while the message thread loads the instrument, and automation of a bound parameter reaches the
// instrument in the block, with no editor open.
#include "processor/AllocationCounter.h"
#include "HostingTestSupport.h"

#include "fx/MappableParameter.h"
#include "model/NoteSequence.h"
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

namespace
{
    /** Runs blocks of the processor on a thread of its own, as a host's audio thread would, and
        waits for them: the message thread is not the one that renders. */
    void renderOnAudioThread (GlimmerodeAudioProcessor& processor, int blocks)
    {
        std::thread audio ([&processor, blocks]
        {
            juce::AudioBuffer<float> buffer (2, kBlockSize);
            juce::MidiBuffer midi;
            for (int i = 0; i < blocks; ++i)
            {
                midi.clear();
                processor.processBlock (buffer, midi);
            }
        });
        audio.join();
    }

    /** A value set on a thread of its own, as a host's automation thread would. */
    void automateFromHostThread (GlimmerodeAudioProcessor& processor, int index, float value)
    {
        std::thread automation ([&processor, index, value]
        {
            static_cast<juce::AudioProcessorParameter&> (*processor.getMappableParameter (index)).setValue (value);
        });
        automation.join();
    }

    /** More blocks than the post-load mute lasts, so that the instrument has rendered since. */
    constexpr int kBlocksPastTheMute = (int) (SynthHost::kPostLoadSilenceSeconds * kSampleRate) / kBlockSize + 4;

    float instrumentCutoff (SynthHost& host)
    {
        InstrumentState state;
        EXPECT_TRUE (readInstrumentState (host, kMidiReportVariant, state));
        return state.parameters.empty() ? -1.0f : state.parameters[0];
    }
}

class HostedParameterAutomationTest : public HostingTest
{
protected:
    void SetUp() override
    {
        HostingTest::SetUp();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        processor->prepareToPlay (kSampleRate, kBlockSize);
        LoadResult result;
        ASSERT_TRUE (loadAndWait (processor->getSynthHost(), pluginPath (kMidiReportVariant), result));
        ASSERT_TRUE (result.success) << result.message;
        // No editor is open: nothing on the message thread helps the values along.
        processor->setParameterMapping (kBound, 0, "Cutoff", MappableParameter::kSourceInstrument);
        renderOnAudioThread (*processor, kBlocksPastTheMute);
        ASSERT_FLOAT_EQ (instrumentCutoff (processor->getSynthHost()), kTestVariants[kMidiReportVariant].parameterDefaults[0]);
    }

    void TearDown() override
    {
        processor->releaseResources();
        processor.reset();
        HostingTest::TearDown();
    }

    static constexpr int kBound = 3;
    std::unique_ptr<GlimmerodeAudioProcessor> processor;
};

TEST_F (HostedParameterAutomationTest, hostAutomationReachesTheInstrumentInTheNextBlockWithNoEditorOpen)
{
    automateFromHostThread (*processor, kBound, 0.25f);
    renderOnAudioThread (*processor, 1);
    EXPECT_FLOAT_EQ (instrumentCutoff (processor->getSynthHost()), 0.25f);

    // The newest of several values before a block is the one that arrives.
    automateFromHostThread (*processor, kBound, 0.6f);
    automateFromHostThread (*processor, kBound, 0.8f);
    renderOnAudioThread (*processor, 1);
    EXPECT_FLOAT_EQ (instrumentCutoff (processor->getSynthHost()), 0.8f);
}

TEST_F (HostedParameterAutomationTest, aParameterLaneDrivesTheInstrumentAndAMoveFromOutsideIsCounted)
{
    CCLane lane;
    lane.cc = -1000 - kBound;
    lane.points = { PitchPoint { 0.0, 0.75 } };
    lane.defaultValue = 0.75;
    std::vector<CCLane> lanes { lane };
    processor->getNoteSequence().setCCLanes (lanes);
    processor->internalPosition = 0.0;
    processor->internalPlaying = true;

    renderOnAudioThread (*processor, 2);
    EXPECT_FLOAT_EQ (instrumentCutoff (processor->getSynthHost()), 0.75f);
    EXPECT_EQ (processor->laneDrivenParameters[0].load(), std::uint64_t { 1 } << kBound);
    EXPECT_EQ (processor->lastLaneParameterMovedFromOutside.load(), -1);
    EXPECT_EQ (processor->laneParameterOutsideMoves.load(), 0u);

    // The host moves the lane's parameter, twice; an unbound parameter that no lane drives is not counted.
    automateFromHostThread (*processor, kBound, 0.1f);
    automateFromHostThread (*processor, kBound, 0.2f);
    automateFromHostThread (*processor, kBound + 1, 0.2f);
    EXPECT_EQ (processor->lastLaneParameterMovedFromOutside.load(), kBound);
    EXPECT_EQ (processor->laneParameterOutsideMoves.load(), 2u);

    // A stop empties the set: later moves from outside are nobody's concern.
    processor->internalPlaying = false;
    processor->stopRequested = true;
    renderOnAudioThread (*processor, 1);
    EXPECT_EQ (processor->laneDrivenParameters[0].load(), 0u);
    automateFromHostThread (*processor, kBound, 0.3f);
    EXPECT_EQ (processor->laneParameterOutsideMoves.load(), 2u);
}

TEST_F (HostedParameterAutomationTest, aValueLeftForAnInstrumentThatWasSwappedSinceDoesNotReachTheNewOne)
{
    automateFromHostThread (*processor, kBound, 0.25f);

    // The message thread swaps the instrument before any block ran.
    auto& host = processor->getSynthHost();
    host.unloadPlugin();
    LoadResult result;
    ASSERT_TRUE (loadAndWait (host, pluginPath (kMidiReportVariant), result));
    ASSERT_TRUE (result.success) << result.message;

    renderOnAudioThread (*processor, kBlocksPastTheMute);
    EXPECT_FLOAT_EQ (instrumentCutoff (host), kTestVariants[kMidiReportVariant].parameterDefaults[0]);
}

TEST_F (HostedParameterAutomationTest, aValueLeftForTheInstrumentCostsTheAudioThreadNoAllocation)
{
    // The host's automation arrives on the audio thread, right before the block it belongs to:
    // taking it in and handing it to the instrument allocates nothing, as a block without it does not.
    std::size_t plainBlock = 0, blockWithValue = 0;
    std::thread audio ([this, &plainBlock, &blockWithValue]
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        {
            const AllocationCounter::ScopedCount count;
            processor->processBlock (buffer, midi);
            plainBlock = count.allocations();
        }
        {
            const AllocationCounter::ScopedCount count;
            static_cast<juce::AudioProcessorParameter&> (*processor->getMappableParameter (kBound)).setValue (0.4f);
            processor->processBlock (buffer, midi);
            blockWithValue = count.allocations();
        }
    });
    audio.join();

    EXPECT_EQ (plainBlock, 0u);
    EXPECT_EQ (blockWithValue, 0u);
    EXPECT_FLOAT_EQ (instrumentCutoff (processor->getSynthHost()), 0.4f);
}

TEST_F (HostedParameterAutomationTest, theLookAtTheTargetsLeavesTheHostsAutomationAloneWhileItIsOnItsWay)
{
    // What the host hears from the plug-in about the bound parameter.
    struct HostEar : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (index == kBound)
                heard.push_back (value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { touches += index == kBound ? 1 : 0; }
        std::vector<float> heard;
        int touches = 0;
    } host;

    processor->reportBoundTargetValues();   // the first look, as the timer makes it
    processor->addListener (&host);

    // Automation moves the parameter in every block; the instrument takes each value with the
    // block, and the look at the targets may come between a value and its block.
    const float automation[] = { 0.25f, 0.6f, 0.8f, 0.1f };
    for (const float value : automation)
    {
        automateFromHostThread (*processor, kBound, value);
        processor->reportBoundTargetValues();
        EXPECT_FLOAT_EQ (processor->getParameters()[kBound]->getValue(), value) << "the host's value stands";
        renderOnAudioThread (*processor, 1);
        EXPECT_FLOAT_EQ (instrumentCutoff (processor->getSynthHost()), value);
    }
    processor->reportBoundTargetValues();
    EXPECT_FLOAT_EQ (processor->getParameters()[kBound]->getValue(), automation[3]);
    processor->removeListener (&host);

    EXPECT_EQ (host.touches, 0) << "the plug-in touched the automated control";
    EXPECT_TRUE (host.heard.empty()) << host.heard.size() << " values sent against the automation, the first " << host.heard.front();
}
