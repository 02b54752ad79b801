// Shared fixtures of the hosting tests: the test instruments the build makes, a redirected
// product folder, and waiting on the message loop without timed assertions.
#pragma once

#include "fixtures/TestInstrumentVariants.h"
#include "hosting/PluginLoadLog.h"
#include "hosting/SynthHost.h"
#include "platform/PlatformFolders.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace HostingTestSupport
{
    /** Long enough for any load on a loaded CI machine; only guards against hangs. */
    constexpr int kHangTimeoutMs = 60000;
    constexpr double kSampleRate = 8000.0;   // keeps the two-second post-load mute short to run through
    constexpr int kBlockSize = 256;

    inline juce::String pluginPath (TestVariantIndex variant)
    {
        static const char* const bundleNames[kNumTestVariants] = {
            "GlimmerodeTestSine", "GlimmerodeTestEightOut", "GlimmerodeTestMono",
            "GlimmerodeTestVitalSigns", "GlimmerodeTestLearn", "GlimmerodeTestCrash", "GlimmerodeTestEditor",
            "GlimmerodeTestGain", "GlimmerodeTestLatency", "GlimmerodeTestTransposer", "GlimmerodeTestRenamer"
        };
        return juce::File (GLIMMERODE_TEST_PLUGIN_DIR).getChildFile (juce::String (bundleNames[variant]) + ".vst3").getFullPathName();
    }

    /** Runs the message loop until the condition holds; false when the hang guard ran out. */
    inline bool runUntil (const std::function<bool()>& condition, int timeoutMs = kHangTimeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }

    /** Lets every message already posted run (and whatever those post in turn). */
    inline void drainMessages()
    {
        for (int i = 0; i < 20; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    /** The outcome of one load callback. */
    struct LoadResult
    {
        int calls = 0;
        bool success = false;
        juce::String message;

        SynthHost::LoadCallback callback()
        {
            return [this] (bool ok, const juce::String& text)
            {
                ++calls;
                success = ok;
                message = text;
            };
        }
    };

    /** Loads a file and waits for its callback; false when it never came. */
    inline bool loadAndWait (SynthHost& host, const juce::String& path, LoadResult& result)
    {
        host.loadPluginFromFile (path, result.callback());
        return runUntil ([&] { return result.calls > 0; });
    }

    /** Renders empty blocks through the post-load mute; the next block is the first the
        instrument hears. */
    inline void renderThroughMute (SynthHost& host, int numChannels = 2, int blockSize = kBlockSize)
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer none;
        const int blocks = (int) (SynthHost::kPostLoadSilenceSeconds * kSampleRate) / blockSize + 1;
        for (int i = 0; i < blocks; ++i)
            host.processBlock (buffer, none);
    }

    /** A hosted instrument's component state as the test instruments write it: their parameter
        values, then (MIDI report variant) the logged MIDI. */
    struct InstrumentState
    {
        std::vector<float> parameters;
        struct Midi { int block, offset, status, data1, data2; };
        std::vector<Midi> midi;
    };

    /** Reads the state the host dumps with writePluginStateToFile. */
    inline bool readInstrumentState (SynthHost& host, TestVariantIndex variant, InstrumentState& state)
    {
        const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_state_" + juce::Uuid().toString() + ".bin");
        if (! host.writePluginStateToFile (file))
            return false;

        juce::MemoryBlock raw;
        file.loadFileAsData (raw);
        file.deleteFile();

        const auto xml = juce::AudioProcessor::getXmlFromBinary (raw.getData(), (int) raw.getSize());
        const auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        juce::MemoryBlock bytes;
        if (component == nullptr || ! bytes.fromBase64Encoding (component->getAllSubText()))
            return false;

        juce::MemoryInputStream in (bytes, false);
        state = {};
        for (int i = 0; i < kTestVariants[variant].numParameters; ++i)
            state.parameters.push_back (in.readFloat());
        if (kTestVariants[variant].reportsMidi)
        {
            const int count = in.readInt();
            for (int i = 0; i < count; ++i)
            {
                InstrumentState::Midi m {};
                m.block = in.readInt();
                m.offset = in.readInt();
                m.status = (juce::uint8) in.readByte();
                m.data1 = (juce::uint8) in.readByte();
                m.data2 = (juce::uint8) in.readByte();
                in.readByte();
                state.midi.push_back (m);
            }
        }
        return true;
    }

    inline juce::StringArray readLogLines()
    {
        juce::StringArray lines;
        lines.addLines (getLoadLogFile().loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    /** The text of a log line after its time stamp and the two spaces. */
    inline juce::String messageOf (const juce::String& line)
    {
        return line.substring (14);
    }

    /** Points the product folders at a fresh temporary tree, so that logs, markers and caches
        never touch the real ~/.config. */
    class HostingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("glimmerode_hosting_test_" + juce::String::toHexString (juce::Random().nextInt64()) + juce::String ("_") + juce::Uuid().toString());
            ASSERT_TRUE (root.createDirectory().wasOk());
            PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, root.getChildFile ("config"));
            PlatformFolders::setOverride (PlatformFolders::Kind::documents, root.getChildFile ("Documents"));
            PlatformFolders::setOverride (PlatformFolders::Kind::desktop, root.getChildFile ("Desktop"));
        }

        void TearDown() override
        {
            drainMessages();
            PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, {});
            PlatformFolders::setOverride (PlatformFolders::Kind::documents, {});
            PlatformFolders::setOverride (PlatformFolders::Kind::desktop, {});
            root.deleteRecursively();
        }

        juce::File productFolder() const { return PlatformFolders::productFolder(); }

        juce::File root;
    };
}
