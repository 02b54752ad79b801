// A host state naming a sample whose header claims what no sound holds: the restore returns, the
// sampler keeps the sample it played while the state's other sampler settings apply, and a state
// naming a good sample after it loads that sample - on the message thread and from a host's thread.
#include "StateTestSupport.h"

#include "support/HostileAudioHeaders.h"

#include <thread>

using namespace StateTestSupport;

namespace
{
    class RefusedSampleState : public StateTest
    {
    protected:
        juce::File place (const juce::MemoryBlock& bytes, const juce::String& name) const
        {
            return HostileAudioHeaders::place (documents, bytes, name);
        }

        /** 1000 silent mono frames at 44100 Hz. */
        juce::File goodSample (const juce::String& name) const
        {
            return place (HostileAudioHeaders::wav ({ 1, 16, 44100, 2000, 1000 }), name);
        }

        static juce::String stateNaming (const juce::File& sample, int octave, const juce::String& more = {})
        {
            return "<Glimmerode bisSmpLevel=\"-3\" bisSmpOct=\"" + juce::String (octave) + "\" bisSmpFile=\""
                   + sample.getFullPathName() + "\" " + more + "/>";
        }

        static void restoreFromAHostThread (GlimmerodeAudioProcessor& p, const juce::String& xml)
        {
            const auto bytes = binaryOf (xml);
            std::thread host ([&p, &bytes] { p.setStateInformation (bytes.getData(), (int) bytes.getSize()); });
            host.join();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }
    };
}

TEST_F (RefusedSampleState, aStateNamingARefusedSampleKeepsThePlayingSampleAndAGoodStateAfterItLoads)
{
    using Restore = void (*) (GlimmerodeAudioProcessor&, const juce::String&);
    const std::pair<const char*, Restore> ways[] = {
        { "on the message thread", [] (GlimmerodeAudioProcessor& p, const juce::String& xml) { restore (p, xml); } },
        { "from a host's thread", &RefusedSampleState::restoreFromAHostThread },
    };
    for (const auto& [how, restoreState] : ways)
    {
        SCOPED_TRACE (how);
        GlimmerodeAudioProcessor processor;
        auto& sampler = processor.getBuiltInSampler();
        const auto first = goodSample ("first.wav");
        ASSERT_TRUE (sampler.loadSampleFile (first.getFullPathName()).wasOk());
        sampler.setRootNote (64);

        const HostileAudioHeaders::Case hostile[] = {
            { "5761 channels", HostileAudioHeaders::wav ({ 5761, 8, 44100, 5761 * 100, 0 }), "channels.wav", {} },
            { "a list chunk past the end", HostileAudioHeaders::wavWithChunk ("LIST", 1000, "adtl", 4), "list.wav", {} },
            { "an AIFF of 5761 channels", HostileAudioHeaders::aiff ({ 5761, 8, 1, 0x400e, 0xac440000u, true }), "channels.aif", {} },
        };
        for (const auto& h : hostile)
        {
            SCOPED_TRACE (h.what);
            restoreState (processor, stateNaming (place (h.bytes, h.name), 2));
            EXPECT_EQ (sampler.getOctave(), 2) << "the state's other settings apply";
            EXPECT_FLOAT_EQ (sampler.getLevelDb(), -3.0f);
            EXPECT_EQ (sampler.getSampleName(), "first") << "the playing sample stays";
            EXPECT_EQ (sampler.getRootNote(), 64);
            sampler.setOctave (0);
        }

        // A good state after the refused ones loads its sample with its root and loop.
        const auto second = goodSample ("second.wav");
        restoreState (processor, stateNaming (second, -1, "bisSmpRoot=\"50\" bisSmpLoopMode=\"1\" bisSmpLoopStart=\"10\" bisSmpLoopEnd=\"500\""));
        EXPECT_EQ (sampler.getSampleName(), "second");
        EXPECT_EQ (sampler.getSampleFile(), second.getFullPathName());
        EXPECT_EQ (sampler.getRootNote(), 50);
        EXPECT_EQ (sampler.getLoopMode(), 1);
        EXPECT_EQ (sampler.getLoopStart(), 10);
        EXPECT_EQ (sampler.getLoopEnd(), 500);
        EXPECT_EQ (sampler.getOctave(), -1);
    }
}
