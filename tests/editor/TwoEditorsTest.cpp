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
        EXPECT_EQ (started->status(), "Recording started with E5 held (ch 1)");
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

namespace
{
/** A host transport held at one playing position: the notes under it keep sounding. */
struct PlayingHost : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setPpqPosition (1.0);
        info.setIsPlaying (true);
        info.setBpm (120.0);
        return info;
    }
};

/** Fifteen overlapping notes played until fifteen voices sound. MPE has fourteen member channels,
    so only Pitch Wheel mode (sixteen voices on one channel) can reach the warning's count. */
void soundFifteenVoices (GlimmerodeAudioProcessor& processor, PlayingHost& host)
{
    processor.useBuiltInSynth = false;
    processor.midiOutputMode.store (1);
    for (int key = 48; key < 63; ++key)
    {
        NoteData note;
        note.noteNumber = key;
        note.startBeat = 0.0;
        note.lengthBeats = 8.0;
        processor.getNoteSequence().addNote (note);
    }
    processor.setPlayHead (&host);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
    }
}
} // namespace

TEST_F (TwoEditors, thePolyphonyWarningsCoolDownIsSharedByEveryOpenWindow)
{
    PlayingHost host;
    soundFifteenVoices (a->processor, host);
    soundFifteenVoices (b->processor, host);
    ASSERT_EQ (a->processor.getPlaybackEngine().getActiveVoiceCount(), 15);
    ASSERT_EQ (b->processor.getPlaybackEngine().getActiveVoiceCount(), 15);
    const juce::String warning ("Max polyphony reached (15 voices)");

    // Both windows' ticks count one cool-down of 180 ticks down: the first tick warns, the next
    // 179 ticks (a's and b's alternately) stay quiet, the 181st warns again.
    Access::tick (*a->shell);
    EXPECT_EQ (a->toast(), warning);
    a->shell->getPianoRoll()->showToast ("seen", {});

    for (int round = 0; round < 90; ++round)
    {
        Access::tick (*b->shell);
        EXPECT_NE (b->toast(), warning) << "b's tick " << round + 1;
        if (round < 89)
        {
            Access::tick (*a->shell);
            EXPECT_NE (a->toast(), warning) << "a's tick " << round + 2;
        }
    }

    Access::tick (*a->shell);
    EXPECT_EQ (a->toast(), warning) << "the 181st tick of the two windows";

    a->processor.releaseResources();
    b->processor.releaseResources();
    a->processor.setPlayHead (nullptr);
    b->processor.setPlayHead (nullptr);
}
