// Where the sketch plays: placement at the start bar, loops and loop counts, the internal transport
// with its "play_trigger" edges, the own play head's tail, and what the host's play head publishes.
#include "PlaybackTestSupport.h"

#include <cmath>

using namespace MidiEvents;
using PlaybackTestSupport::makeNote;

namespace
{
    class Transport : public PlaybackTestSupport::HostLoop
    {
    protected:
        double ownPosition() { return processor.getOwnPlayHead().ppqPosition.load(); }
        bool ownPlaying() { return processor.getOwnPlayHead().playing.load(); }

        // Sets the parameter through the host notification path, as automation would. The
        // processor looks at the value while processing, so a block has to run before the effect
        // can be checked.
        void setPlayTrigger (float value)
        {
            processor.getPlayTriggerParameter()->setValueNotifyingHost (value);
        }
    };

    // One host position and the sketch position it must turn into under the given signature, start
    // bar and loop settings. In these rows a loopEnd of 0 means no loop, and a loopCount of 0
    // means looping without end.
    struct PlacementCase
    {
        const char* name;
        int numerator, denominator;
        double startBar;
        double loopEnd, wrapStart, loopCount;
        LoopRegion region;
        double hostPpq;
        double expected;
    };

    // GoogleTest finds this overload by the argument's type and prints the case's name instead of
    // the bytes of the struct.
    void PrintTo (const PlacementCase& c, std::ostream* os) { *os << c.name; }

    class Placement : public PlaybackTestSupport::HostLoop, public ::testing::WithParamInterface<PlacementCase>
    {
    };

    const LoopRegion noRegion {};
}

// The start bar is taken off first: bar 3 in 4/4 begins at host beat 8, which becomes 0, and in
// 6/8 it begins at beat 6, so 7 becomes 1. A position at or past the loop end then returns to the
// wrap start. With an end of 8 and a wrap start of 2, host beat 13 is 5 past the end and becomes
// 7.
TEST_P (Placement, TheHostPositionBecomesASketchPosition)
{
    const auto c = GetParam();
    processor.timeSignaturePacked = packTimeSignature (c.numerator, c.denominator);
    processor.loopStartBar = c.startBar;
    processor.effectiveLoopEnd = c.loopEnd;
    processor.loopWrapStart = c.wrapStart;
    processor.loopCount = c.loopCount;
    processor.loopRegion.store (c.region);

    head.set (c.hostPpq, true);
    runBlock();
    EXPECT_NEAR (processor.getOwnPlayHead().ppqPosition.load(), c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P (
    HostPositions, Placement,
    ::testing::Values (PlacementCase { "startBar3AtItsFirstBeat", 4, 4, 3.0, 0, 0, 0, noRegion, 8.0, 0.0 },
                       PlacementCase { "beforeTheStartBarNothingWraps", 4, 4, 3.0, 8, 2, 0, noRegion, 4.0, -4.0 },
                       PlacementCase { "threeFourBars", 3, 4, 2.0, 0, 0, 0, noRegion, 4.5, 1.5 },
                       PlacementCase { "sixEightBars", 6, 8, 3.0, 0, 0, 0, noRegion, 7.0, 1.0 },
                       PlacementCase { "firstWrap", 4, 4, 1.0, 8, 2, 3, noRegion, 8.0, 2.0 },
                       PlacementCase { "secondPassEnd", 4, 4, 1.0, 8, 2, 3, noRegion, 13.0, 7.0 },
                       PlacementCase { "thirdPassEnd", 4, 4, 1.0, 8, 2, 3, noRegion, 19.5, 7.5 },
                       PlacementCase { "afterTheLastPass", 4, 4, 1.0, 8, 2, 3, noRegion, 20.0, 20.0 },
                       PlacementCase { "endlessLoop", 4, 4, 1.0, 8, 2, 0, noRegion, 50.0, 2.0 },
                       PlacementCase { "countBelowOneNeverWraps", 4, 4, 1.0, 8, 2, 0.5, noRegion, 9.0, 9.0 },
                       PlacementCase { "countOnePlaysOnce", 4, 4, 1.0, 8, 2, 1, noRegion, 9.0, 9.0 },
                       PlacementCase { "regionWinsOverLoopEnd", 4, 4, 1.0, 8, 2, 0, LoopRegion { true, 4.0, 6.0 }, 9.0, 5.0 },
                       PlacementCase { "disabledRegionIsIgnored", 4, 4, 1.0, 0, 0, 0, LoopRegion { false, 4.0, 6.0 }, 9.0, 9.0 },
                       PlacementCase { "wrapStartKeptBeforeTheEnd", 4, 4, 1.0, 8, 20, 0, noRegion, 8.0, 7.999 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (Transport, ANoteAtBeatZeroSoundsWhenTheHostReachesTheStartBar)
{
    processor.loopStartBar = 3.0;
    // Bar 3 starts at host beat 8, and the run begins 2400 samples before it, so the note is due
    // at 2400 + 100.5 and sounds at 2500. The half sample keeps a tiny error in the beat
    // arithmetic from moving the result to a neighbouring sample.
    addNote (makeNote (60, 100.5 / kSamplesPerBeat, 1.0));
    head.set (8.0 - 2400.0 / kSamplesPerBeat, true);
    EXPECT_EQ (ofKind (runBlocks (10), noteOn), std::vector<Event> { on (2500, 2, 60, 100) });
}

TEST_F (Transport, PlayTriggerEdgesStartAndStopTheInternalTransport)
{
    setPlayTrigger (0.3f);
    runBlock();
    EXPECT_FALSE (processor.internalPlaying.load());

    setPlayTrigger (0.7f);
    runBlock();
    EXPECT_TRUE (processor.internalPlaying.load());
    EXPECT_EQ (ownPosition(), 0.0);
    EXPECT_TRUE (ownPlaying());

    // Moves the position by hand. A second start would put it back to 0, so reading 3.0 afterwards
    // shows that the held trigger did not fire again.
    processor.internalPosition = 3.0;
    runBlock();
    EXPECT_TRUE (processor.internalPlaying.load()) << "staying above the threshold does nothing";
    EXPECT_EQ (ownPosition(), 3.0);

    // Falling back below the threshold ends the transport and raises a stop request, which is
    // still pending when this block is over.
    setPlayTrigger (0.2f);
    runBlock();
    EXPECT_FALSE (processor.internalPlaying.load());
    EXPECT_TRUE (processor.stopRequested.load());
    runBlock();
    EXPECT_FALSE (processor.stopRequested.load()) << "the next block acts on the stop";
}

TEST_F (Transport, TheInternalTransportAdvancesByTheBlockAndLoopsForEverIgnoringTheLoopCount)
{
    processor.effectiveLoopEnd = 8.0;
    processor.loopWrapStart = 2.0;
    processor.loopCount = 2.0;
    // Starts just before the loop end, so that the first wrap comes early in the run.
    processor.internalPosition = 7.9;
    processor.internalPlaying = true;

    const double blockBeats = kBlock / kSamplesPerBeat;
    int wraps = 0;
    double previous = 7.9;
    for (int i = 0; i < 1000; ++i)
    {
        runBlock();
        const double now = processor.internalPosition.load();
        ASSERT_GE (now, 2.0);
        ASSERT_LT (now, 8.0);
        // A step backwards can only be a wrap. Any other block must advance the position by
        // exactly its own length in beats.
        if (now < previous)
            ++wraps;
        else
        {
            EXPECT_NEAR (now - previous, blockBeats, 1e-9);
        }
        previous = now;
    }
    // A loop count of 2 would allow a single wrap, so three or more show that it is ignored here.
    EXPECT_GE (wraps, 3);
}

TEST_F (Transport, TheHostStartingToPlayStopsTheInternalTransport)
{
    processor.internalPlaying = true;
    runBlock();
    // The internal transport is already running when the host starts, so the position must jump to
    // the host's beat 16 rather than carry on from its own.
    head.set (16.0, true);
    runBlock();
    EXPECT_FALSE (processor.internalPlaying.load());
    EXPECT_EQ (ownPosition(), 16.0);
}

TEST_F (Transport, TheFirstBlockOfARunRemembersWhereItStarted)
{
    head.set (4.25, true);
    runBlocks (3);
    // Three blocks have run, yet the value is still the start of the first one, as later blocks of
    // the same run must not overwrite it.
    EXPECT_EQ (processor.firstPlayBeat.load(), 4.25);
    EXPECT_TRUE (processor.effectivePlaying.load());
}

TEST_F (Transport, HostTransportValuesArePublishedForTheEditor)
{
    head.set (5.5, true, 97.0);
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 7, 8 });
    runBlock();
    EXPECT_EQ (processor.hostPpq.load(), 5.5);
    EXPECT_TRUE (processor.hostPpqSeen.load());
    EXPECT_EQ (processor.hostBpm.load(), 97.0);
    EXPECT_TRUE (processor.hostPlaying.load());
    EXPECT_EQ (processor.hostTimeSignaturePacked.load(), 0x00070008u);
    EXPECT_EQ (processor.getOwnPlayHead().tempo.load(), 97.0);

    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 3 });
    runBlock();
    EXPECT_EQ (processor.hostTimeSignaturePacked.load(), 0u) << "an invalid signature is not published";

    // Publishes a valid signature first, so that the 0 expected below cannot be left over from the
    // invalid one.
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 7, 8 });
    runBlock();
    head.info.setTimeSignature (juce::nullopt);
    runBlock();
    EXPECT_EQ (processor.hostTimeSignaturePacked.load(), 0u) << "a position without a signature publishes none";

    // Sets a valid signature once more, so that the checks below can tell a value left alone from
    // one that was cleared.
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 7, 8 });
    // Read before the block runs, because this is the position that block is given, and the last
    // one before the play head stops giving any.
    const double lastGiven = *head.info.getPpqPosition();
    runBlock();
    head.givesPosition = false;
    runBlock();
    EXPECT_EQ (processor.hostTimeSignaturePacked.load(), 0x00070008u) << "no position leaves it as it was";
    // Without a position the current beat falls back to 0, while lastHostPpq keeps the last beat
    // that the host really gave.
    EXPECT_EQ (processor.hostPpq.load(), 0.0);
    EXPECT_EQ (processor.lastHostPpq.load(), lastGiven);
    EXPECT_FALSE (processor.hostPlaying.load());
}

TEST_F (Transport, TheProcessorsOwnTempoHoldsWhereNoHostPlayHeadGivesOne)
{
    // The stand-alone application's play head gives a time but no tempo; other hosts give none.
    struct Case { const char* name; bool hasPlayHead; bool givesPosition; bool givesBpm; };
    const Case cases[] = {
        { "a position without a tempo (the stand-alone)", true, true, false },
        { "a play head without a position", true, false, false },
        { "no play head", false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Drops the tempo left from an earlier row or from the fixture, then gives a time in
        // samples without beats or tempo.
        head.info = {};
        head.info.setTimeInSamples (0);
        if (c.givesBpm)
            head.info.setBpm (kBpm);
        head.givesPosition = c.givesPosition;
        // With nullptr the processor has no play head to ask at all, which is a different case
        // from one that answers without a position.
        processor.setPlayHead (c.hasPlayHead ? &head : nullptr);

        // A typed or tapped tempo goes into the processor's tempo; the internal transport plays.
        processor.getOwnPlayHead().tempo = 90.0;
        processor.internalPosition = 0.0;
        processor.internalPlaying = true;
        runBlocks (4);

        EXPECT_EQ (processor.getOwnPlayHead().tempo.load(), 90.0);
        EXPECT_EQ (processor.getCurrentBpm(), 90.0);
        // Each block lasts kBlock / kRate seconds, and 90 beats a minute are 1.5 beats a second.
        // The position therefore shows the tempo that was really used, not just the one that was
        // stored.
        EXPECT_NEAR (processor.internalPosition.load(), 4.0 * kBlock / kRate * 90.0 / 60.0, 1e-9) << "the clock runs at 90";
        // Stops the transport and runs one block, so that the next row starts from a stopped
        // state.
        processor.internalPlaying = false;
        runBlock();
    }

    // A host that gives a tempo sets it.
    processor.setPlayHead (&head);
    head.givesPosition = true;
    // The host is stopped here, so its tempo must replace the 90 even when it is not playing.
    head.set (0.0, false, 97.0);
    runBlock();
    EXPECT_EQ (processor.getOwnPlayHead().tempo.load(), 97.0);
    EXPECT_EQ (processor.hostBpm.load(), 97.0);
}

TEST (OwnPlayHeadTail, ReportsPlayingForFourSecondsAfterTheHostStops)
{
    GlimmerodeAudioProcessor processor;
    PlaybackTestSupport::TestPlayHead head;
    processor.useBuiltInSynth = false;
    processor.setPlayHead (&head);
    processor.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    head.set (0.0, true);
    // One block with the host playing, so that the stop which follows has a run to end and the
    // tail begins.
    processor.processBlock (buffer, midi);
    head.set (0.0, false);

    int playingBlocks = 0;
    // The limit of 400 lies above the expected count of 345, so a tail that never ended would fail
    // the comparison below instead of hanging the test.
    for (int i = 0; i < 400; ++i)
    {
        processor.processBlock (buffer, midi);
        if (! processor.getOwnPlayHead().playing.load())
            break;
        ++playingBlocks;
    }
    // 176400 samples of tail, counted down 512 per block: 344 full blocks and one partly covered.
    EXPECT_EQ (playingBlocks, (176400 + 511) / 512);

    // In trigger mode the own play head always runs, so hosted instruments keep their clocks.
    processor.playbackMode = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
    // The tail has run out and the host is still stopped, so only the mode can make the play head
    // run now.
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (processor.getOwnPlayHead().playing.load());

    processor.releaseResources();
    // head is declared after processor and is destroyed first, so the processor must let go of the
    // pointer before that.
    processor.setPlayHead (nullptr);
}
