// The effects chain with the test effects the build makes, loaded through the same format manager
// the hosted instrument uses: mix and gains, block limits, load order, and the saved chain.
#include "fx/FxChain.h"
#include "fx/MidiGenerator.h"
#include "hosting/HostingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace HostingTestSupport;

namespace
{
    // The chain is prepared for this many samples; a longer block makes it pass over its slots.
    constexpr int kChainBlock = 64;
    constexpr float kInput = 0.4f;
    constexpr float kEffectGain = 0.5f;   // the gain effect's default

    // A prepared chain with empty slots, plus the helpers that load a test effect into a slot and
    // send a constant signal through the chain.
    struct Chain : public ::testing::Test
    {
        // The manager takes ownership of the format, so nothing here deletes it.
        Chain() { formats.addFormat (new juce::VST3PluginFormat()); }

        void SetUp() override { chain.prepareToPlay (kSampleRate, kChainBlock); }

        // Starts a load and runs messages until it answers. The return value says only that an
        // answer came, and result.success says whether the load worked, so tests check both. Pass
        // a new LoadResult each time: with calls already above 0 the wait would end at once.
        bool load (int slot, TestVariantIndex variant, LoadResult& result)
        {
            chain.loadSlotFromFile (slot, juce::File (pluginPath (variant)), formats,
                                    [&result] (bool ok, juce::String error) { ++result.calls; result.success = ok; result.message = error; });
            return runUntil ([&] { return result.calls > 0; });
        }

        // Fills every channel with one value, so an expected output is simply that value times the
        // gains. Returns the block as the chain left it.
        juce::AudioBuffer<float> run (int channels, int samples, float value = kInput)
        {
            juce::AudioBuffer<float> block (channels, samples);
            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), value, samples);
            chain.processBlock (block, nullptr, nullptr);
            return block;
        }

        // Declared before chain, so chain is destroyed first, while the format manager still
        // exists.
        juce::AudioPluginFormatManager formats;
        FxChain chain;
    };
}

TEST_F (Chain, theSlotBlendsWetAndDryByItsMixThenAppliesItsGain)
{
    LoadResult result;
    ASSERT_TRUE (load (1, kGainEffectVariant, result));
    ASSERT_TRUE (result.success) << result.message;
    EXPECT_EQ (chain.getSlot (1).name, "Glimmerode Test Gain");

    // With mix 0.25 the sum is 0.4 x (0.125 + 0.75) = 0.35, and slot gain 2 doubles the blended
    // result to 0.7. Mix 0.999 already counts as fully wet: it gives 0.2, where a blend would give
    // 0.2002, a difference well above the tolerance. At 0.998 the blend still applies and gives
    // 0.2004.
    const struct { float mix, gain, expected; } cases[] = {
        { 1.0f,   1.0f, kInput * kEffectGain },
        { 0.25f,  1.0f, kInput * (0.25f * kEffectGain + 0.75f) },
        { 0.999f, 1.0f, kInput * kEffectGain },
        { 0.998f, 1.0f, kInput * (0.998f * kEffectGain + 0.002f) },
        { 0.25f,  2.0f, 2.0f * kInput * (0.25f * kEffectGain + 0.75f) },
    };
    for (const auto& c : cases)
    {
        chain.getSlot (1).mix = c.mix;
        chain.getSlot (1).gain = c.gain;
        const auto block = run (2, kChainBlock);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (block.getSample (channel, kChainBlock - 1), c.expected, 1.0e-5f) << "mix " << c.mix << " gain " << c.gain;
    }
}

TEST_F (Chain, blocksTheSlotsCannotTakeKeepOnlyTheInstrumentAndMasterGains)
{
    LoadResult result;
    ASSERT_TRUE (load (0, kGainEffectVariant, result));
    // Together the two gains make 0.25, so a block that passes over the slots comes out at 0.4 x
    // 0.25 = 0.1, and one that runs through the effect at 0.05.
    chain.generatorGain = 0.5f;
    chain.masterGain = 0.5f;

    EXPECT_NEAR (run (2, kChainBlock * 2).getSample (0, 5), kInput * 0.25f, 1.0e-6f) << "longer than the prepared block";
    EXPECT_NEAR (run (2, kChainBlock).getSample (0, 5), kInput * 0.25f * kEffectGain, 1.0e-6f);

    {
        // Held on the very thread that then processes the block: a chain that waited for the lock
        // would never return. It has to give up and apply the gains alone.
        const SpinLock::ScopedAcquire busy (chain.getSlotLock());
        EXPECT_NEAR (run (2, kChainBlock).getSample (1, 5), kInput * 0.25f, 1.0e-6f) << "slot lock busy";
    }

    // Channels from 2 on pass the slots and take only the gains; a mono block runs its one channel.
    const auto wide = run (3, kChainBlock);
    EXPECT_NEAR (wide.getSample (0, 5), kInput * 0.25f * kEffectGain, 1.0e-6f);
    EXPECT_NEAR (wide.getSample (2, 5), kInput * 0.25f, 1.0e-6f);
    // A mono block is blended as well: 0.1 x (0.125 + 0.75) = 0.0875.
    chain.getSlot (0).mix = 0.25f;
    EXPECT_NEAR (run (1, kChainBlock).getSample (0, 5), kInput * 0.25f * (0.25f * kEffectGain + 0.75f), 1.0e-6f);
}

// A newer request for the same slot replaces the one still pending, whose callback is then never
// called.
TEST_F (Chain, ofTwoLoadsInARowOnlyTheSecondInstallsAndAnswers)
{
    LoadResult first, second;
    // Not waited for, so this load is still open when the next line asks for the same slot.
    chain.loadSlotFromFile (2, juce::File (pluginPath (kGainEffectVariant)), formats,
                            [&first] (bool ok, juce::String) { ++first.calls; first.success = ok; });
    ASSERT_TRUE (load (2, kLatencyEffectVariant, second));
    // Runs whatever is still queued, so that a late answer to the first load would be counted
    // before the checks.
    drainMessages();

    EXPECT_EQ (first.calls, 0);
    EXPECT_EQ (second.calls, 1);
    EXPECT_EQ (chain.getSlot (2).name, "Glimmerode Test Latency");
    EXPECT_EQ (chain.computeLatencySamples(), 64);
    // A bypassed slot keeps its effect but adds nothing to the latency, so the total must be
    // worked out again when bypass changes.
    chain.getSlot (2).bypass = true;
    EXPECT_EQ (chain.computeLatencySamples(), 0);
}

TEST_F (Chain, loadFailuresAnswerAtOnceAndChangeNothing)
{
    const auto notAPlugin = juce::File::createTempFile (".txt");
    notAPlugin.replaceWithText ("no plug-in");

    // 4 and -1 lie just outside the slots 0 to 3 and come with a loadable file, so the index alone
    // causes the refusal. The last case has a valid slot and fails on its file.
    const struct { int slot; juce::File file; juce::String message; } cases[] = {
        { 4, juce::File (pluginPath (kGainEffectVariant)), "bad slot" },
        { -1, juce::File (pluginPath (kGainEffectVariant)), "bad slot" },
        { 0, notAPlugin, "No plugin found in " + notAPlugin.getFileName() },
    };
    for (const auto& c : cases)
    {
        int calls = 0;
        juce::String message;
        chain.loadSlotFromFile (c.slot, c.file, formats, [&] (bool ok, juce::String error) { ++calls; message = error; EXPECT_FALSE (ok); });
        EXPECT_EQ (calls, 1) << "answered before the call returns";
        EXPECT_EQ (message, c.message);
    }
    // A refused load must not count as a change of the chain.
    EXPECT_EQ (chain.getVersion(), 0);
    notAPlugin.deleteFile();
}

TEST_F (Chain, clearingKeepsTheSlotSettingsAndSwappingLeavesMidiWithItsIndex)
{
    LoadResult gainLoad, latencyLoad, reload;
    ASSERT_TRUE (load (1, kGainEffectVariant, gainLoad));
    ASSERT_TRUE (load (2, kLatencyEffectVariant, latencyLoad));
    // One setting for each behaviour: recvMidi belongs to the index and stays at 1, while mix
    // belongs to the effect and moves with it to 2.
    chain.getSlot (1).recvMidi = true;
    chain.getSlot (1).mix = 0.5f;

    chain.swapSlots (1, 2);
    EXPECT_EQ (chain.getSlot (1).name, "Glimmerode Test Latency");
    EXPECT_TRUE (chain.getSlot (1).recvMidi.load());
    EXPECT_FLOAT_EQ (chain.getSlot (2).mix.load(), 0.5f);

    int changed = -1;
    // Set only after the swap, so the recorded index can come from clearSlot alone.
    chain.onSlotWillChange = [&changed] (int slot) { changed = slot; };
    chain.getSlot (2).gain = 2.0f;
    chain.clearSlot (2);
    EXPECT_EQ (changed, 2);
    EXPECT_EQ (chain.getSlot (2).plugin, nullptr);
    EXPECT_TRUE (chain.getSlot (2).name.isEmpty());
    EXPECT_FLOAT_EQ (chain.getSlot (2).gain.load(), 2.0f);

    // Loading resets what clearing kept: the gain of 2 and the mix of 0.5 both return to 1, so an
    // effect does not inherit its predecessor's levels.
    ASSERT_TRUE (load (2, kGainEffectVariant, reload));
    EXPECT_FLOAT_EQ (chain.getSlot (2).gain.load(), 1.0f) << "a load starts from unity";
    EXPECT_FLOAT_EQ (chain.getSlot (2).mix.load(), 1.0f);
}

// No effect is loaded anywhere in this test, so the answer follows from the recvMidi and bypass
// flags alone.
TEST_F (Chain, midiGoesToTheChainWhenAnUnbypassedSlotTakesItLoadedOrNot)
{
    EXPECT_FALSE (chain.hasMidiReceivingSlot());
    chain.getSlot (3).recvMidi = true;
    EXPECT_TRUE (chain.hasMidiReceivingSlot());
    chain.getSlot (3).bypass = true;
    EXPECT_FALSE (chain.hasMidiReceivingSlot());
}

TEST_F (Chain, aSavedChainRestoresItsEffectWithStateAndSettings)
{
    LoadResult result;
    ASSERT_TRUE (load (0, kGainEffectVariant, result));
    // Moves the parameter off the 0.5 the effect starts with, so that the restored value must come
    // from the saved state.
    chain.getSlot (0).plugin->getParameters()[0]->setValueNotifyingHost (0.25f);
    run (2, kChainBlock);   // the effect hears the new value with its next block
    chain.getSlot (0).mix = 0.75f;
    chain.getSlot (0).recvMidi = true;
    chain.masterGain = 0.5f;
    const auto saved = chain.createStateXml();

    FxChain restored;
    restored.prepareToPlay (kSampleRate, kChainBlock);
    int restoredCalls = 0;
    // The callback reports the end of the restore. The effect is loaded through the message queue,
    // so the slot may be read only after that.
    restored.restoreFromStateXml (*saved, formats, [&] { ++restoredCalls; });
    ASSERT_TRUE (runUntil ([&] { return restoredCalls > 0; }));

    EXPECT_EQ (restored.getSlot (0).name, "Glimmerode Test Gain");
    EXPECT_FLOAT_EQ (restored.getSlot (0).mix.load(), 0.75f);
    EXPECT_TRUE (restored.getSlot (0).recvMidi.load());
    EXPECT_FLOAT_EQ (restored.masterGain.load(), 0.5f);
    EXPECT_NEAR (restored.getSlot (0).plugin->getParameters()[0]->getValue(), 0.25f, 1.0e-6f);
}

TEST_F (Chain, missingEntriesWriteBackUnchangedAndOutliveARestoreThatDoesNotNameTheirSlot)
{
    // Slot 1 names a file that does not exist and has no name, so it is reported by its file name.
    // Slot 2 has a name but no file: reported, yet not written back. Index 4 and the entry without
    // an index are skipped without a report.
    const auto xml = juce::parseXML (
        "<FxChain masterGain=\"1.0\" generatorGain=\"1.0\">"
        "<Slot index=\"1\" file=\"C:\\Plugins\\Gone Verb.vst3\" name=\"\" bypass=\"1\" recvMidi=\"0\" mix=\"0.5\" gain=\"2.0\" state=\"AAEC\"/>"
        "<Slot index=\"2\" file=\"\" name=\"Nameless\" bypass=\"0\" recvMidi=\"0\" mix=\"1.0\" gain=\"1.0\" state=\"\"/>"
        "<Slot index=\"4\" file=\"/nowhere.vst3\" name=\"Out of range\"/>"
        "<Slot file=\"/nowhere.vst3\" name=\"No index\"/>"
        "</FxChain>");
    ASSERT_NE (xml, nullptr);

    std::vector<std::pair<int, juce::String>> reported;
    chain.onPluginMissing = [&reported] (int slot, const juce::String& name) { reported.emplace_back (slot, name); };
    // The missing effects are reported before this returns, as no messages are run between the
    // call and the check.
    chain.restoreFromStateXml (*xml, formats, {});

    const std::vector<std::pair<int, juce::String>> expected { { 1, "Gone Verb" }, { 2, "Nameless" } };
    EXPECT_EQ (reported, expected);
    EXPECT_TRUE (chain.getSlot (1).bypass.load());

    const auto saved = chain.createStateXml();
    ASSERT_EQ (saved->getNumChildElements(), 1) << "an entry without a file is not written";
    // The false makes the order of attributes count as well. The entry has to come back as it was
    // read, with its empty name and its state text intact, so that the project still works where
    // the effect is installed.
    EXPECT_TRUE (saved->getChildElement (0)->isEquivalentTo (xml->getChildElement (0), false))
        << saved->getChildElement (0)->toString();

    // A restore removes loaded effects only: the missing entry and its settings stay in slot 1.
    reported.clear();
    // An element that names no slot at all, the barest state a restore can be given.
    chain.restoreFromStateXml (juce::XmlElement ("FxChain"), formats, {});
    EXPECT_TRUE (reported.empty());
    EXPECT_TRUE (chain.getSlot (1).missing);
    const auto again = chain.createStateXml();
    ASSERT_EQ (again->getNumChildElements(), 1);
    EXPECT_TRUE (again->getChildElement (0)->isEquivalentTo (xml->getChildElement (0), false))
        << again->getChildElement (0)->toString();
}

// Infinity falls back to 1, a negative gain becomes 0, a mix of 7 is held at 1 and a huge slot
// gain is brought below 16. The slot's effect is missing, yet its settings are still read.
TEST_F (Chain, damagedGainsInAStateReadAsPlayableValues)
{
    const auto xml = juce::parseXML ("<FxChain masterGain=\"inf\" generatorGain=\"-3\">"
                                     "<Slot index=\"0\" file=\"/gone.vst3\" mix=\"7\" gain=\"1e30\"/></FxChain>");
    ASSERT_NE (xml, nullptr);
    chain.restoreFromStateXml (*xml, formats, {});
    EXPECT_FLOAT_EQ (chain.masterGain.load(), 1.0f);
    EXPECT_FLOAT_EQ (chain.generatorGain.load(), 0.0f);
    EXPECT_FLOAT_EQ (chain.getSlot (0).mix.load(), 1.0f);
    EXPECT_LT (chain.getSlot (0).gain.load(), 16.0f);
}

namespace
{
    /** Attempts a loader made on a lock that another holder keeps for three back-offs: the count
        at each back-off, and whether it then holds the lock. */
    std::vector<int> attemptsAtEachBackOff (SpinLock& lock, bool& tookIt)
    {
        constexpr int kBackOffsWhileHeld = 3;
        std::vector<int> seen;
        // This first acquisition plays the other holder, on the same thread, so the attempts that
        // follow fail until the callback releases the lock.
        EXPECT_TRUE (lock.tryAcquire()) << "the lock starts free";
        lock.acquireYielding ([&] (int attemptsSoFar)
        {
            // Recorded before the release, so the third back-off is in the list too. The next
            // attempt then succeeds and there is no fourth: a lock with 21 attempts in a row gives
            // 21, 22, 23.
            seen.push_back (attemptsSoFar);
            if ((int) seen.size() == kBackOffsWhileHeld)
                lock.release();   // the other holder lets go during this back-off
        });
        // Read before the release below, which hands the lock back free for the caller's own
        // check.
        tookIt = lock.isHeld();
        lock.release();
        return seen;
    }
}

TEST (PluginSlotLock, aLoaderMakesTwentyOneAttemptsInARowThenYieldsBeforeEachFurtherOne)
{
    FxChain chain;
    MidiGenerator generator;
    SpinLock padSamples;   // the drum pads' sample lock keeps twenty
    // The locks are held by reference, so the real locks of the chain and the generator are
    // tested, each with the number of attempts its owner gave it.
    const struct { const char* owner; SpinLock& lock; int inARow; } cases[] {
        { "effects chain", chain.getSlotLock(), 21 },
        { "MIDI generator", generator.getSlotLock(), 21 },
        { "pad samples", padSamples, 20 },
    };

    for (const auto& c : cases)
    {
        bool tookIt = false;
        const auto backOffs = attemptsAtEachBackOff (c.lock, tookIt);
        EXPECT_EQ (backOffs, (std::vector<int> { c.inARow, c.inARow + 1, c.inARow + 2 })) << c.owner;
        EXPECT_TRUE (tookIt) << c.owner << ": the attempt after the holder let go takes the lock";
        EXPECT_FALSE (c.lock.isHeld()) << c.owner;
    }
}

// The same rule with a real second thread, where the moment of release is not fixed and only the
// pattern of the counts can be checked.
TEST (PluginSlotLock, aLoaderWaitingOnAnotherThreadsHoldYieldsFromItsTwentySecondAttemptOnAndTakesTheLockWhenFreed)
{
    FxChain chain;
    auto& lock = chain.getSlotLock();
    ASSERT_TRUE (lock.tryAcquire());
    // Releases the lock that the main thread took above; this lock may be let go by a thread other
    // than the one that acquired it.
    std::atomic<bool> letGo { false };
    std::thread holder ([&] {
        while (! letGo.load())
            std::this_thread::yield();
        lock.release();
    });

    constexpr size_t kBackOffsBeforeLettingGo = 50;
    std::vector<int> backOffs;
    lock.acquireYielding ([&] (int attemptsSoFar) {
        backOffs.push_back (attemptsSoFar);
        // Allows the release only after 50 back-offs. The holder may react some turns later, so
        // the final count is at least 50 and not exactly 50.
        if (backOffs.size() == kBackOffsBeforeLettingGo)
            letGo = true;
        std::this_thread::yield();
    });
    holder.join();

    EXPECT_TRUE (lock.isHeld());
    ASSERT_GE (backOffs.size(), kBackOffsBeforeLettingGo);
    EXPECT_EQ (backOffs.front(), 21) << "twenty-one attempts in a row before the first yield";
    // Counts of 21, 22, 23 and so on show that no attempt was skipped or doubled between two
    // yields.
    for (size_t i = 1; i < backOffs.size(); ++i)
        ASSERT_EQ (backOffs[i], backOffs[i - 1] + 1) << "one attempt after each yield";
    EXPECT_FALSE (lock.tryAcquire()) << "the audio thread's single try fails while the loader holds it";
    lock.release();
}
