// Two instances in one host, each with its editor: every editor watches its own processor's
// counters, so neither acts on the other's changes.
#include "EditorTestSupport.h"
#include "pianoroll/core/PianoRollEditor.h"

using namespace editortest;
using Access = GlimmerodeAudioProcessorEditorTestAccess;

namespace
{
struct Instance
{
    Instance (const juce::uint32& clock)
    {
        shell.reset (dynamic_cast<GlimmerodeAudioProcessorEditor*> (processor.createEditor()));
        Access::useClock (*shell, clock);
        Access::tick (*shell);
    }

    ~Instance() { shell.reset(); }

    juce::String status()
    {
        const juce::Image* icon = nullptr;
        return shell->getPianoRoll()->getStatusHint (icon);
    }

    juce::String toast() { return shell->getPianoRoll()->getToastTitle(); }

    GlimmerodeAudioProcessor processor;
    std::unique_ptr<GlimmerodeAudioProcessorEditor> shell;
};
} // namespace

class TwoEditors : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        a = std::make_unique<Instance> (now);
        b = std::make_unique<Instance> (now);
    }

    void TearDown() override
    {
        a.reset();
        b.reset();
        RedirectedFolders::TearDown();
    }

    /** One tick of each editor: the one whose processor changed goes first. */
    void tickBoth()
    {
        Access::tick (*a->shell);
        Access::tick (*b->shell);
    }

    juce::uint32 now = 5000;
    std::unique_ptr<Instance> a, b;
};

TEST_F (TwoEditors, anMpeReconfigurationIsReportedOnlyByItsOwnInstance)
{
    auto& counter = a->processor.getPlaybackEngine().mpeConfigSendCount;
    counter.store (1);
    tickBoth();
    EXPECT_TRUE (a->toast().isEmpty()) << "the first value seen is not news";

    counter.store (2);
    tickBoth();
    EXPECT_TRUE (a->toast().startsWith ("MPE re-configured"));
    EXPECT_TRUE (b->toast().isEmpty());

    b->processor.getPlaybackEngine().mpeConfigSendCount.store (1);
    tickBoth();
    EXPECT_TRUE (b->toast().isEmpty()) << "the other instance's count is not this one's last value";
}

TEST_F (TwoEditors, aRecordingStartIsAnnouncedOnlyByItsOwnInstanceAndNeitherMissesIt)
{
    for (auto* started : { a.get(), b.get() })
    {
        auto& other = started == a.get() ? *b : *a;
        other.shell->getPianoRoll()->showStatusText ({}, 0);
        started->processor.midiRecorder.lastPickedUpKey.store (64 + 1 * 256);
        started->processor.midiRecorder.recordingStarts.fetch_add (1);
        tickBoth();
        EXPECT_EQ (started->status(), "Recording started with E4 held (ch 1)");
        EXPECT_FALSE (other.status().startsWith ("Recording started"));
    }
}

TEST_F (TwoEditors, oneInstancesRecordingNeverTripsTheOthersRunawayGuard)
{
    tickBoth();   // both windows start
    for (int i = 0; i < 200; ++i)
        a->processor.pushRecordedNote ({});
    for (int i = 0; i < 10; ++i)
        b->processor.pushRecordedNote ({});

    now += 1000;
    tickBoth();
    EXPECT_TRUE (a->status().startsWith ("Recorder emitted 200 notes/s"));
    EXPECT_FALSE (b->status().contains ("runaway"));
}
