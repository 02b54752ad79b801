// The bytes a host keeps in its project: stored by getStateInformation, handed back on reopening,
// and sometimes damaged on the way (old projects, truncated files, other plug-ins' chunks).
#include "BareVst3Host.h"
#include "HostedPluginSuite.h"
#include "SynthBindingValues.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

using glimmerode::hosting::HostedPluginSuite;
using glimmerode::hosting::hostedStateCarrying;
using glimmerode::hosting::processorBytesFromHostedState;
using glimmerode::hosting::runBlocksWithMidi;
using glimmerode::hosting::storeHostedState;
using glimmerode::hosting::kOneStep;
using glimmerode::hosting::synthBindings;

namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!" in file order

std::unique_ptr<juce::XmlElement> documentIn (const juce::MemoryBlock& processorBytes)
{
    return juce::AudioProcessor::getXmlFromBinary (processorBytes.getData(), (int) processorBytes.getSize());
}

// Text that does not parse leaves the block empty, so a typing error in a literal would turn that
// case into the empty one.
juce::MemoryBlock binaryXml (const juce::String& xmlText)
{
    juce::MemoryBlock bytes;

    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, bytes);

    return bytes;
}

// The seed is fixed, so a failing case gets the same bytes on each run.
juce::MemoryBlock randomBytes (int size, juce::int64 seed)
{
    juce::Random random (seed);
    juce::MemoryBlock bytes ((size_t) size);

    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = (char) random.nextInt (256);

    return bytes;
}

// A correct magic, then a length of 2147483632, still positive as a signed int, then only 26 bytes
// of text. A reader that believed the length would run far past the end of the block.
juce::MemoryBlock headerClaimingMoreThanFollows()
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) binaryXmlMagic);
    out.writeInt (0x7ffffff0);
    out << "<?xml version=\"1.0\"?><Glim";
    return out.getMemoryBlock();
}

// The count is capped at the block's size, so asking for 20 bytes of a 12-byte block gives 12 and
// reads nothing beyond it.
juce::MemoryBlock firstBytes (const juce::MemoryBlock& bytes, size_t count)
{
    return juce::MemoryBlock (bytes.getData(), juce::jmin (count, bytes.getSize()));
}

::testing::AssertionResult isCurrentStateDocument (const juce::MemoryBlock& processorBytes)
{
    // Nine bytes are the frame alone: 4 of magic, 4 of length and the closing zero. Checking this
    // first also makes the 4-byte copy below stay inside the block.
    if (processorBytes.getSize() < 9)
        return ::testing::AssertionFailure() << "only " << processorBytes.getSize() << " state bytes";

    juce::uint32 magic = 0;
    std::memcpy (&magic, processorBytes.getData(), sizeof (magic));

    // The magic is stored low byte first, so it is swapped on a big-endian machine before the
    // comparison.
    if (juce::ByteOrder::swapIfBigEndian (magic) != binaryXmlMagic)
        return ::testing::AssertionFailure() << "state bytes do not start with the binary XML magic";

    auto doc = documentIn (processorBytes);

    if (doc == nullptr)
        return ::testing::AssertionFailure() << "state bytes hold no readable XML";

    if (! doc->hasTagName ("Glimmerode"))
        return ::testing::AssertionFailure() << "root is " << doc->getTagName();

    if (! doc->hasAttribute ("version"))
        return ::testing::AssertionFailure() << "root has no version";

    return ::testing::AssertionSuccess();
}

// One line without the XML header, so that comparing two strings compares tags, attributes, their
// order and all children at once.
juce::String documentText (const juce::XmlElement& doc)
{
    return doc.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace

// Fixture for one hosted instance, prepared at 48 kHz with 256-sample blocks. Its helpers work on
// the processor's bytes, while setStateInformation takes the host's chunk, so a test that edits a
// document has to wrap it with hostedStateCarrying first.
class HostedState : public HostedPluginSuite
{
protected:
    void SetUp() override
    {
        HostedPluginSuite::SetUp();
        instance().prepareToPlay (48000.0, 256);
    }

    // GoogleTest runs this even when SetUp failed fatally, so there may be no instance to release.
    void TearDown() override
    {
        if (plugin != nullptr && plugin->instance != nullptr)
            instance().releaseResources();
    }

    juce::MemoryBlock storedProcessorBytes() { return processorBytesFromHostedState (storeHostedState (instance())); }

    // Plays 24 blocks, 6144 samples or 128 ms, then stores. It asks for finite output, MIDI events
    // inside their block and a current document, but not for particular values; tests that care
    // about those compare documents themselves.
    void expectStillWorking()
    {
        const auto report = runBlocksWithMidi (instance(), 256, 24);
        EXPECT_TRUE (report.allSamplesFinite);
        EXPECT_EQ (report.midiEventsOutsideBlock, 0);
        EXPECT_TRUE (isCurrentStateDocument (storedProcessorBytes()));
    }
};

TEST_F (HostedState, StoredStateIsABinaryXmlDocumentRootedAtGlimmerode)
{
    const auto bytes = storedProcessorBytes();
    ASSERT_TRUE (isCurrentStateDocument (bytes));

    auto doc = documentIn (bytes);
    // The version is written out here, so raising the plug-in's version means changing this line
    // too.
    EXPECT_EQ (doc->getStringAttribute ("version"), "0.9.9.4");

    // The length field counts the XML text only; one zero byte closes the block.
    juce::uint32 length = 0;
    // The length sits at offset 4, right after the magic. For a block of 1009 bytes it must say
    // 1000: the 8 header bytes and the closing zero are not counted.
    std::memcpy (&length, static_cast<const char*> (bytes.getData()) + 4, sizeof (length));
    EXPECT_EQ ((size_t) juce::ByteOrder::swapIfBigEndian (length), bytes.getSize() - 9);
    EXPECT_EQ (bytes[bytes.getSize() - 1], 0);
}

TEST_F (HostedState, StoringTwiceGivesTheSameDocument)
{
    // Nothing is played or changed between the two stores, so anything that differs from one save
    // to the next, such as a time or an unstable order, would show here.
    auto first = documentIn (storedProcessorBytes());
    auto second = documentIn (storedProcessorBytes());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (documentText (*first), documentText (*second));
}

TEST_F (HostedState, RestoringItsOwnStateKeepsTheDocumentAndTheInstanceWorking)
{
    const auto stored = storeHostedState (instance());
    auto before = documentIn (processorBytesFromHostedState (stored));
    ASSERT_NE (before, nullptr);

    // The instance plays both before the restore and after it, in expectStillWorking, so the
    // comparison at the end also fails if playing leaves a trace in the document.
    runBlocksWithMidi (instance(), 256, 8);
    instance().setStateInformation (stored.getData(), (int) stored.getSize());
    expectStillWorking();

    auto after = documentIn (storedProcessorBytes());
    ASSERT_NE (after, nullptr);
    EXPECT_EQ (documentText (*after), documentText (*before));
}

TEST_F (HostedState, ReopeningAProjectInAFreshInstanceGivesTheSameDocument)
{
    const auto stored = storeHostedState (instance());
    auto original = documentIn (processorBytesFromHostedState (stored));
    ASSERT_NE (original, nullptr);

    // The first instance stays alive meanwhile, so state shared between two instances could show
    // as a difference as well.
    auto reopened = plugin->createAnotherInstance (48000.0, 256);
    ASSERT_NE (reopened, nullptr) << plugin->error.toStdString();
    // The state goes in before prepareToPlay, so the restored values must survive being prepared.
    reopened->setStateInformation (stored.getData(), (int) stored.getSize());
    reopened->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (runBlocksWithMidi (*reopened, 256, 24).allSamplesFinite);

    auto restored = documentIn (processorBytesFromHostedState (storeHostedState (*reopened)));
    reopened->releaseResources();
    reopened.reset();

    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (documentText (*restored), documentText (*original));
}

TEST_F (HostedState, OlderRootIsReadAndStoredUnderTheCurrentRoot)
{
    const auto older = hostedStateCarrying (binaryXml ("<Brevallo version=\"0.9.8\"/>"));
    // The root's name is checked inside expectStillWorking, whose stored document must be rooted
    // at Glimmerode, not at the older tag that went in.
    instance().setStateInformation (older.getData(), (int) older.getSize());
    expectStillWorking();
}

TEST_F (HostedState, RestoringWhileTheAudioThreadRunsKeepsOutputFinite)
{
    // Hosts restore on the message thread while their audio thread keeps calling processBlock.
    const auto stored = storeHostedState (instance());
    std::atomic<bool> restoring { true };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        // Both conditions matter: the thread plays for as long as restores go on, and for at least
        // 50 blocks even if all 25 restores finish before it has got going.
        while (restoring.load() || blocks.load() < 50)
        {
            // One block per call keeps the loop checking its flag often. The result can only go
            // from true to false, so one bad block is remembered.
            if (! runBlocksWithMidi (instance(), 256, 1).allSamplesFinite)
                finite = false;

            ++blocks;
        }
    });

    for (int i = 0; i < 25; ++i)
        instance().setStateInformation (stored.getData(), (int) stored.getSize());

    // The flag must be cleared before the join, or the audio thread would never leave its loop.
    // The join must come before expectStillWorking, which plays blocks from this thread.
    restoring = false;
    audio.join();

    EXPECT_TRUE (finite.load());
    expectStillWorking();
}

// One way of damaging a state. The function receives the bytes the instance has just stored; a
// case may cut or alter them, or ignore them and make its own.
struct DamagedState
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits.
    const char* name;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& stored)> processorBytes;
};

// GoogleTest finds this by its name and prints the case with it, instead of dumping the struct's
// raw bytes.
void PrintTo (const DamagedState& d, std::ostream* os) { *os << d.name; }

class DamagedStateRestore : public HostedState, public ::testing::WithParamInterface<DamagedState>
{
};

TEST_P (DamagedStateRestore, LeavesTheInstanceWorking)
{
    // The good state is taken before the damage, so it can serve both as raw material and as the
    // project restored at the end. The damaged bytes travel in an intact host wrapper, so that
    // they get as far as the processor.
    const auto stored = storedProcessorBytes();
    const auto damaged = GetParam().processorBytes (stored);
    const auto hostChunk = hostedStateCarrying (damaged);

    instance().setStateInformation (hostChunk.getData(), (int) hostChunk.getSize());
    expectStillWorking();

    // A real project restored afterwards still takes effect.
    const auto good = hostedStateCarrying (stored);
    instance().setStateInformation (good.getData(), (int) good.getSize());
    expectStillWorking();
}

// The cuts fall on the borders of the format: inside the magic, after it, after the length, early
// in the text, in its middle and just before the closing zero. The other cases replace the content
// or put unusable values into a readable document.
const DamagedState damagedStates[] = {
    { "Empty", [] (const auto&) { return juce::MemoryBlock(); } },
    { "OneByte", [] (const auto& s) { return firstBytes (s, 1); } },
    { "MagicOnly", [] (const auto& s) { return firstBytes (s, 4); } },
    { "HeaderOnly", [] (const auto& s) { return firstBytes (s, 8); } },
    { "CutInTheHeaderOfTheXml", [] (const auto& s) { return firstBytes (s, 20); } },
    { "CutInHalf", [] (const auto& s) { return firstBytes (s, s.getSize() / 2); } },
    { "LastByteMissing", [] (const auto& s) { return firstBytes (s, s.getSize() > 0 ? s.getSize() - 1 : 0); } },
    { "LengthClaimsMoreThanFollows", [] (const auto&) { return headerClaimingMoreThanFollows(); } },
    { "RandomBytes", [] (const auto&) { return randomBytes (4096, 1234); } },
    { "RandomBytesAfterTheMagic",
      [] (const auto&)
      {
          auto bytes = randomBytes (512, 99);
          // Swapped back to file order, so the four bytes read "VC2!" on any machine. The length
          // after them stays random.
          const auto magic = juce::ByteOrder::swapIfBigEndian (binaryXmlMagic);
          bytes.copyFrom (&magic, 0, sizeof (magic));
          return bytes;
      } },
    { "PlainXmlTextInsteadOfBinary",
      [] (const auto&) { return juce::MemoryBlock ("<Glimmerode version=\"0.9.9.4\"/>", 32); } },
    { "ForeignRoot", [] (const auto&) { return binaryXml ("<SomeOtherSynth version=\"3\"><Notes/></SomeOtherSynth>"); } },
    { "CurrentRootWithoutAnyKey", [] (const auto&) { return binaryXml ("<Glimmerode/>"); } },
    { "CurrentRootWithNonsenseValues",
      [] (const auto&)
      {
          // This document parses, so the values themselves reach the code that reads them:
          // negative and huge sizes, words and infinities where numbers belong, a note without
          // attributes, and slots whose index or target is far out of range.
          return binaryXml ("<Glimmerode version=\"x\" voiceBus=\"-99\" editorW=\"-5\" editorH=\"1e30\" timeSigNum=\"0\""
                            " timeSigDen=\"7\" loopStartBar=\"nan\" loopEndBeat=\"-1e308\" loopWrapStart=\"inf\""
                            " grooveSwing=\"abc\" grooveAmount=\"1e40\"><Notes><Note/></Notes><ParamMappings>"
                            "<Slot index=\"500\" hostedParam=\"3\"/><Slot index=\"-1\" hostedParam=\"2\"/>"
                            "<Slot index=\"3\" hostedParam=\"999999\" fxSlot=\"77\" value=\"9\"/></ParamMappings>"
                            "</Glimmerode>");
      } },
    { "StoredStateWithEveryTenthByteFlipped",
      [] (const auto& s)
      {
          juce::MemoryBlock bytes (s);

          // Starting at 8 leaves magic and length intact, so the damage lies in the text. The XOR
          // changes each byte it touches: the opening "<" (0x3c) becomes "f" (0x66), and a "Z"
          // (0x5a) would become a zero that ends the text early.
          for (size_t i = 8; i < bytes.getSize(); i += 10)
              bytes[i] = (char) (bytes[i] ^ 0x5a);

          return bytes;
      } },
};

INSTANTIATE_TEST_SUITE_P (ProjectChunks, DamagedStateRestore, ::testing::ValuesIn (damagedStates),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (HostedState, ChunksThatAreNotHostStateAreIgnored)
{
    // Damage at the host's own level never reaches the processor; the instance must not notice.
    const auto before = storedProcessorBytes();

    // These go to the instance as they are, without hostedStateCarrying: nothing, noise, a wrapper
    // without a component, and one whose component is not base64.
    const juce::MemoryBlock chunks[] = { {}, randomBytes (1, 7), randomBytes (300, 8), binaryXml ("<VST3PluginState/>"),
                                         binaryXml ("<VST3PluginState><IComponent>not base64 at all</IComponent></VST3PluginState>") };

    for (const auto& chunk : chunks)
    {
        instance().setStateInformation (chunk.getData(), (int) chunk.getSize());
        expectStillWorking();
    }

    // The comparison comes after all five chunks and the 120 blocks played between them, so a
    // change made by any one of them would show.
    auto docBefore = documentIn (before);
    auto docAfter = documentIn (storedProcessorBytes());
    ASSERT_NE (docBefore, nullptr);
    ASSERT_NE (docAfter, nullptr);
    EXPECT_EQ (documentText (*docAfter), documentText (*docBefore));
}

//==================================================================================================
// A host restoring a state (a preset, a project) may hold a lock of its own meanwhile, so the
// plug-in must not call it back from inside that restore; and what the host reads of the bound
// parameters afterwards is the value each one's target holds.
namespace
{
using glimmerode::hosting::bare::BareVst3Host;
namespace Vst = Steinberg::Vst;

// Delivers JUCE messages queued for this thread for 400 ms. That also gives the plug-in's own
// message thread time to do its deferred work, so checks on late calls must come after it.
void letTheMessageThreadRun()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
}

} // namespace

// Uses a bare VST3 host instead of JUCE's, because these tests need to know which call the plug-in
// made and during which step of the host's work. The host's handler records that, and the tests
// ask it by the name of the step.
class PluginRestoreCallbacks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<BareVst3Host>();
        // A fatal failure here skips the test body, so the tests may use the host without checking
        // it again.
        ASSERT_TRUE (host->ready()) << host->error;
        letTheMessageThreadRun();
    }

    void TearDown() override { host.reset(); }

    // Takes the target values from the document and works out where each bound parameter should
    // stand, then compares that with what the host reads. A fatal failure in here leaves only this
    // helper, not the test that called it.
    void expectParametersShowTheSynthesizerOf (const juce::XmlElement& document, const char* when)
    {
        for (const auto& b : synthBindings())
        {
            // A missing attribute would read as 0.0 and give an expected value that looks real, so
            // its presence is checked first.
            ASSERT_TRUE (document.hasAttribute (b.stateKey)) << b.stateKey;
            // A target may lie outside the span its parameter can show; the parameter then stands
            // at the nearer end.
            const auto expected = juce::jlimit (0.0, 1.0, b.valueShowing (document.getDoubleAttribute (b.stateKey)));
            EXPECT_NEAR (host->hostValue (b.parameter), expected, kOneStep) << b.stateKey << " " << when;
        }
    }

    std::unique_ptr<BareVst3Host> host;
};

TEST_F (PluginRestoreCallbacks, AFreshInstanceShowsTheHostTheSynthesizersValues)
{
    const auto document = documentIn (host->componentState());
    ASSERT_NE (document, nullptr);
    expectParametersShowTheSynthesizerOf (*document, "after loading");
    // These figures are written out by hand, so they also check the conversion that the helper
    // above relies on. For the level, 52 / 66 is (-8 + 60) / 66, about 0.788.
    EXPECT_NEAR (host->hostValue (0), 1.0, kOneStep) << "cutoff 20 kHz";
    EXPECT_NEAR (host->hostValue (7), 52.0 / 66.0, kOneStep) << "level -8 dB";
    EXPECT_NEAR (host->hostValue (4), 0.7, kOneStep) << "sustain 0.7";
    EXPECT_DOUBLE_EQ (host->hostValue (15), 0.0) << "an unbound parameter";
}

TEST_F (PluginRestoreCallbacks, AFreshInstanceLeftAloneNeverCallsTheHostBack)
{
    // The plug-in's own message thread has run its regular look at the bound targets several times
    // by now. Nothing moved, so a host that may still be setting the instance up, or already taking
    // it down, on its own thread hears nothing from that thread; the values it shows come from the
    // parameters themselves.
    letTheMessageThreadRun();
    for (const auto& c : host->handler.callsOutside ({ "load" }, "load"))
        ADD_FAILURE() << "the plug-in called " << c.what << " (parameter " << c.id << ", value " << c.value
                      << (c.onHostThread ? ") on the host's thread" : ") on a thread of its own") << " unasked";

    for (const auto& b : synthBindings())
    {
        // The IDs are built from the parameter's index, as in "mappedParam7".
        const auto id = host->idOf ("mappedParam" + juce::String (b.parameter));
        EXPECT_NEAR (host->defaultValue (id), host->hostValue (b.parameter), kOneStep)
            << b.stateKey << ": a host resetting the parameter gives the target the value it starts with";
    }
}

TEST_F (PluginRestoreCallbacks, ARestoreCallsTheHostBackOnlyAfterItHasReturned)
{
    // A preset whose synthesizer differs, whose stored parameter values are all 0 (as an older
    // preset's are) and which names parameter 0 otherwise.
    auto document = documentIn (host->componentState());
    ASSERT_NE (document, nullptr);
    document->setAttribute ("bisFiltCut", 1000.0);
    document->setAttribute ("bisSus", 0.3);
    document->setAttribute ("bisLevel", -27.0);
    auto* mappings = document->getChildByName ("ParamMappings");
    ASSERT_NE (mappings, nullptr);
    // With each stored value at 0, a restore that trusted them would show 0 everywhere, and one
    // that let them drive the targets would pull the cutoff down to the bottom of its range. The
    // checks below tell both from a correct restore.
    for (auto* slot : mappings->getChildIterator())
    {
        slot->setAttribute ("value", 0.0);
        if (slot->getIntAttribute ("index") == 0)
            slot->setAttribute ("name", "Brightness");
    }
    juce::MemoryBlock preset;
    juce::AudioProcessor::copyXmlToBinary (*document, preset);

    host->restore (preset);

    // Calls are looked up by the step they arrived in. Each one found here is reported on its own,
    // with its flags and parameter, so a failure names the culprit.
    const auto inside = host->handler.callsIn ("component setState");
    for (const auto& c : inside)
        ADD_FAILURE() << "the plug-in called " << c.what << " (flags " << c.flags << ", parameter " << c.id
                      << ") while the host was restoring its state";

    // The VST3 wrapper itself asks the host to re-read every value from inside the controller's
    // restore, whatever the plug-in does; this is the call a host that holds a lock meets (noted
    // for hosts in the README). Nothing else may come from there.
    const auto wrapperCalls = host->handler.callsIn ("controller setComponentState");
    // Fatal, because front() on an empty list would be undefined.
    ASSERT_EQ (wrapperCalls.size(), 1u);
    EXPECT_EQ (wrapperCalls.front().what, "restartComponent");
    // The flags are compared whole, so a title change folded into the same call would fail here.
    // It is expected later, once the restore has returned.
    EXPECT_EQ (wrapperCalls.front().flags, Vst::kParamValuesChanged);

    // The deferred announcements need this time; collecting the calls any earlier could miss them.
    letTheMessageThreadRun();

    bool titlesChanged = false;
    std::map<Vst::ParamID, double> edits;
    for (const auto& c : host->handler.callsOutside ({ "component setState", "controller setComponentState" }, "after the restore"))
    {
        // Only the titles bit is tested, since one restart call may carry several flags together.
        titlesChanged = titlesChanged || (c.what == "restartComponent" && (c.flags & Vst::kParamTitlesChanged) != 0);
        // A parameter may be edited more than once; the map keeps its last value, which is the one
        // the host ends up with.
        if (c.what == "performEdit")
            edits[c.id] = c.value;
    }
    EXPECT_TRUE (titlesChanged) << "the host hears of the new names once the restore has returned";
    EXPECT_EQ (host->title (0), "Brightness");

    // The host hears of the restored values afterwards: as an edit, or, when the plug-in's own message
    // thread (a host without a run loop) announced it while the wrapper was still inside its set-state
    // call, which drops edits there, through the values the wrapper's re-read request hands it.
    const std::pair<int, double> heard[] = { { 0, std::log (50.0) / std::log (1000.0) }, { 7, 0.5 } };
    // Cutoff 1000 Hz on a scale from 20 Hz to 20 kHz is log(1000 / 20) / log(1000), about 0.566.
    // Level -27 dB is (-27 + 60) / 66 = 0.5.
    for (const auto& [index, value] : heard)
    {
        const auto id = host->idOf ("mappedParam" + juce::String (index));
        // The edit itself is optional, but if one came, its last value must be right. What the
        // host reads is checked either way.
        if (edits.count (id) != 0)
        {
            EXPECT_NEAR (edits[id], value, kOneStep) << "mapped parameter " << index;
        }
        EXPECT_NEAR (host->hostValue (index), value, kOneStep) << "mapped parameter " << index << " as the host reads it after the restore";
    }

    const auto restored = documentIn (host->componentState());
    ASSERT_NE (restored, nullptr);
    // Had the stored 0 or the shown position been written back to the target, the cutoff would no
    // longer be exactly 1000.
    EXPECT_DOUBLE_EQ (restored->getDoubleAttribute ("bisFiltCut"), 1000.0) << "showing the value did not drive the synthesizer";
    // Covers all the bindings, so values the preset left alone must still match their targets too.
    expectParametersShowTheSynthesizerOf (*restored, "after the restore");
}
