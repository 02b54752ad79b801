// The MPE output as a receiver sees it: configuration first, controllers one sample ahead of their
// note-on, voice stealing, bends that follow the pitch curve, releases and transport changes.
#include "EngineTestSupport.h"

using namespace MidiEvents;
using EngineTestSupport::makeNote;

namespace
{
    class MpeEngine : public EngineTestSupport::EngineFixture
    {
    };

    // The four per-note controllers of a default note (no drawn expression) and its note-on.
    std::vector<Event> defaultVoiceStart (int channel, int note, int setupSample, int noteOnSample, int bendValue = 8192,
                                          int velocity = 100)
    {
        return { bend (setupSample, channel, bendValue), press (setupSample, channel, 127), cc (setupSample, channel, 74, 63),
                 cc (setupSample, channel, 10, 63), on (noteOnSample, channel, note, velocity) };
    }
}

TEST_F (MpeEngine, TheFirstPlayingBlockStartsWithTheConfigurationAndBendRangesOnChannelsOneToFifteen)
{
    const std::vector<NoteData> notes { makeNote (1, 60, 0.0, 1.0) };
    const auto events = render (notes, 0.0, 0.5, 512);

    const auto configuration = fullMpeConfiguration (0, 48);
    ASSERT_GE (events.size(), configuration.size());
    EXPECT_EQ (std::vector<Event> (events.begin(), events.begin() + (long) configuration.size()), configuration);
    EXPECT_EQ (engine.mpeConfigSendCount.load(), 1);

    // Playback starting on the note's start chases it; the note-on pass does not start it twice.
    const std::vector<Event> rest (events.begin() + (long) configuration.size(), events.end());
    EXPECT_EQ (rest, defaultVoiceStart (2, 60, 0, 1));

    const auto next = render (notes, 0.5, 1.0, 512);
    EXPECT_TRUE (ofKind (next, controller).empty()) << "the configuration is sent once";
    EXPECT_EQ (engine.mpeConfigSendCount.load(), 1);
}

TEST_F (MpeEngine, AManagerWheelAnnouncesItsOwnRangeOnChannelOne)
{
    engine.setManagerWheelEnabled (true);
    engine.setManagerBendRange (7);
    const auto events = render ({}, 0.0, 0.5, 512);
    EXPECT_EQ (events, fullMpeConfiguration (7, 48));
}

TEST_F (MpeEngine, ABendRangeChangedWhileStoppedIsSentWhenPlaybackStarts)
{
    render ({}, 0.0, 0.5, 512);
    render ({}, 0.5, 1.0, 512, false);

    EXPECT_EQ (engine.setMpeBendRange (24), 24.0);
    EXPECT_TRUE (render ({}, 1.0, 1.5, 512, false).empty());

    EXPECT_EQ (render ({}, 1.0, 1.5, 512), fullMpeConfiguration (0, 24));
    EXPECT_EQ (engine.mpeConfigSendCount.load(), 2);
}

TEST_F (MpeEngine, EveryStartAfterAStopCarriesTheWholeSetUpWithoutCountingAsReprogramming)
{
    // Each pass of the host's transport is a take of its own: the receiver or recording that starts
    // with it learns the zone and the bend ranges again.
    const std::vector<NoteData> notes { makeNote (1, 60, 0.0, 4.0) };
    render (notes, 0.0, 0.5, 512);
    render (notes, 0.5, 1.0, 512, false);

    const auto again = render (notes, 0.0, 0.5, 512);
    const auto configuration = fullMpeConfiguration (0, 48);
    ASSERT_GE (again.size(), configuration.size());
    EXPECT_EQ (std::vector<Event> (again.begin(), again.begin() + (long) configuration.size()), configuration);
    EXPECT_EQ (ofKind (again, noteOn), std::vector<Event> { on (1, 3, 60, 100) });

    EXPECT_EQ (engine.mpeConfigSendCount.load(), 1) << "the same ranges again do not re-program the receiver";
    EXPECT_TRUE (ofKind (render (notes, 0.5, 1.0, 512), controller).empty()) << "once per start";
}

TEST_F (MpeEngine, AResetResendsTheWholeSetUpAtTheNextStartWithoutCountingAsReprogramming)
{
    render ({}, 0.0, 0.5, 512);
    juce::MidiBuffer panic;
    engine.reset (panic);

    EXPECT_EQ (render ({}, 0.5, 1.0, 512), fullMpeConfiguration (0, 48));
    EXPECT_EQ (engine.mpeConfigSendCount.load(), 1);
}

struct NoteOnCase
{
    const char* name;
    double noteStart;
    double blockEnd;
    int numSamples;
    int setupSample;
    int noteOnSample;
};

class MpeNoteOnPlacement : public EngineTestSupport::EngineFixture, public ::testing::WithParamInterface<NoteOnCase>
{
};

TEST_P (MpeNoteOnPlacement, ControllersLandOneSampleBeforeTheNoteOn)
{
    const auto c = GetParam();
    const std::vector<NoteData> notes { makeNote (1, 64, c.noteStart, 1.0) };

    render (notes, 0.5, 1.0, 512); // the chase block, before the note
    const auto events = render (notes, 1.0, c.blockEnd, c.numSamples);

    EXPECT_EQ (events, defaultVoiceStart (2, 64, c.setupSample, c.noteOnSample));
}

INSTANTIATE_TEST_SUITE_P (Offsets, MpeNoteOnPlacement,
                          ::testing::Values (NoteOnCase { "middle", 1.25, 1.5, 512, 255, 256 },
                                             NoteOnCase { "blockStart", 1.0, 1.5, 512, 0, 1 },
                                             NoteOnCase { "lastSample", 1.4995, 1.5, 512, 510, 511 },
                                             NoteOnCase { "oneSampleBlock", 1.0, 1.0 + 0.5 / 512.0, 1, 0, 0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (MpeEngine, TheFifteenthSimultaneousNoteStealsTheEarliestStartedVoice)
{
    std::vector<NoteData> notes;
    for (int i = 0; i < 15; ++i)
        notes.push_back (makeNote (i + 1, 60 + i, 0.25 * i, 10.0));

    for (double beat = 0.0; beat < 3.5; beat += 0.5)
        render (notes, beat, beat + 0.5, 512);
    ASSERT_EQ (engine.getActiveVoiceCount(), 14);

    const auto events = render (notes, 3.5, 4.0, 512);
    const auto channelTwo = onChannel (events, 2);

    // Note 1 (started first, slot 0) makes room: centred, quietened, ended; then note 15 starts there.
    std::vector<Event> expected { bend (0, 2, 8192), press (0, 2, 0), off (0, 2, 60, 0) };
    for (const auto& e : defaultVoiceStart (2, 74, 0, 1))
        expected.push_back (e);
    EXPECT_EQ (channelTwo, expected);
    EXPECT_EQ (engine.getMpeVoice (0).noteId, 15);
    EXPECT_EQ (engine.getActiveVoiceCount(), 14);
}

TEST_F (MpeEngine, AllocationRoundRobinsOverFreeSlots)
{
    // After note 1 ends its slot is free again, but the next note goes to the slot after the last one taken.
    const std::vector<NoteData> notes { makeNote (1, 60, 0.0, 0.5), makeNote (2, 62, 0.75, 1.0), makeNote (3, 64, 1.25, 1.0) };
    for (double beat = 0.0; beat < 1.5; beat += 0.5)
        render (notes, beat, beat + 0.5, 512);

    EXPECT_EQ (engine.getMpeVoice (1).noteId, 2);
    EXPECT_EQ (engine.getMpeVoice (2).noteId, 3);
    EXPECT_FALSE (engine.getMpeVoice (0).active);
}

struct RoundingCase
{
    double bendUnits;   // pitch as a fraction of one 14-bit step of the 48-semitone range
    int expected;
};

class MpeBendRounding : public EngineTestSupport::EngineFixture, public ::testing::WithParamInterface<RoundingCase>
{
};

TEST_P (MpeBendRounding, HalfStepsRoundToEven)
{
    auto note = makeNote (1, 60, 0.0, 1.0);
    note.microPitch = GetParam().bendUnits * 48.0 / 8192.0;
    const auto bends = ofKind (onChannel (render ({ note }, 0.0, 0.5, 512), 2), pitchBend);
    ASSERT_FALSE (bends.empty());
    EXPECT_EQ (bends.front().value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Halves, MpeBendRounding,
                          ::testing::Values (RoundingCase { 0.5, 8192 }, RoundingCase { 1.5, 8194 }, RoundingCase { 2.5, 8194 },
                                             RoundingCase { -0.5, 8192 }, RoundingCase { -1.5, 8190 },
                                             RoundingCase { 0.49, 8192 }, RoundingCase { 0.51, 8193 },
                                             RoundingCase { 9000.0, 16383 }, RoundingCase { -9000.0, 0 }));

TEST_F (MpeEngine, HeldVoicesFollowThePitchCurveAtSixteenPointsPerBlock)
{
    // A straight rise of 12 semitones over a 4-beat note: 3 semitones per beat.
    auto note = makeNote (1, 60, 0.0, 4.0);
    note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 12.0) };
    const auto bends = ofKind (onChannel (render ({ note }, 0.0, 0.5, 512), 2), pitchBend);

    std::vector<Event> expected { bend (0, 2, 8192) };   // the chase at the start
    for (int p = 32; p < 512; p += 32)                    // points after the note-on at sample 1
    {
        const double beat = p / 512.0 * 0.5;
        expected.push_back (bend (p, 2, (int) std::nearbyint (3.0 * beat / 48.0 * 8192.0) + 8192));
    }
    EXPECT_EQ (bends, expected);
}

TEST_F (MpeEngine, EditedExpressionCurvesSendPressureSlideAndPanOnlyWhenTheyChange)
{
    auto note = makeNote (1, 60, 0.0, 4.0);
    note.pressurePoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 1.0) };
    note.pressureEdited = true;
    note.slidePoints = { PitchPoint (0.0, 0.2), PitchPoint (1.0, 0.2) };
    note.slideEdited = true;

    const auto events = onChannel (render ({ note }, 0.0, 0.5, 512), 2);
    const auto pressures = ofKind (events, pressure);
    const auto slides = filter (events, [] (const Event& e) { return e.kind == controller && e.number == 74; });

    // Pressure rises by 1/4 of full scale per beat: the voice starts with it truncated to 7 bits and
    // every later point (rounded) moves it. The flat slide is sent once, when the voice starts.
    ASSERT_EQ (pressures.size(), 16u);
    EXPECT_EQ (pressures.front(), press (0, 2, 0));
    for (size_t i = 1; i < pressures.size(); ++i)
        EXPECT_EQ (pressures[i], press ((int) i * 32, 2, (int) std::nearbyint ((i * 32.0 / 512.0 * 0.5) / 4.0 * 127.0)));
    EXPECT_EQ (slides, std::vector<Event> { cc (0, 2, 74, 25) });
}

TEST_F (MpeEngine, ANoteEndsOnTheSampleOfItsEndWithItsReleaseVelocity)
{
    auto note = makeNote (1, 60, 0.0, 1.2);
    note.releaseVelocity = 30;
    const std::vector<NoteData> notes { note };

    render (notes, 0.0, 0.5, 512);
    render (notes, 0.5, 1.0, 512);
    // 0.2 of the block's 0.5 beat: sample 204.8, truncated as a note-on's sample is.
    EXPECT_EQ (render (notes, 1.0, 1.5, 512), (std::vector<Event> { press (204, 2, 0), off (204, 2, 60, 30) }));
    EXPECT_TRUE (render (notes, 1.5, 2.0, 512).empty());
}

TEST_F (MpeEngine, ADeletedNoteEndsWithVelocityZeroAtTheNextBlock)
{
    render ({ makeNote (1, 60, 0.0, 4.0) }, 0.0, 0.5, 512);
    EXPECT_EQ (render ({}, 0.5, 1.0, 512), (std::vector<Event> { press (0, 2, 0), off (0, 2, 60, 0) }));
}

TEST_F (MpeEngine, AMovedNoteIsReleasedAtOnceUnlessTheRollIsDragging)
{
    render ({ makeNote (1, 60, 0.0, 4.0) }, 0.0, 0.5, 512);

    engine.noteDragActive = true;
    EXPECT_TRUE (ofKind (render ({ makeNote (1, 60, 2.0, 4.0) }, 0.5, 1.0, 512), noteOff).empty());
    EXPECT_EQ (engine.getMpeVoice (0).startBeat, 2.0);

    engine.noteDragActive = false;
    EXPECT_EQ (ofKind (render ({ makeNote (1, 60, 3.0, 4.0) }, 1.0, 1.5, 512), noteOff).size(), 1u);
}

TEST_F (MpeEngine, AJumpBackChasesWhatSoundsAtTheNewPosition)
{
    const std::vector<NoteData> notes { makeNote (1, 60, 0.0, 1.0), makeNote (2, 67, 4.0, 1.0) };
    render (notes, 0.0, 0.5, 512);
    const auto events = render (notes, 4.25, 4.75, 512);

    // Note 1 is stopped, note 2 (covering 4.25) starts with controllers at 0 and its note-on at 1.
    EXPECT_EQ (ofKind (events, noteOff), std::vector<Event> { off (0, 2, 60, 0) });
    EXPECT_EQ (ofKind (events, noteOn), std::vector<Event> { on (1, 3, 67, 100) });
}

TEST_F (MpeEngine, StoppingTheTransportEndsEveryVoiceOnceAndThenStaysSilent)
{
    const std::vector<NoteData> notes { makeNote (1, 60, 0.0, 4.0), makeNote (2, 64, 0.0, 4.0) };
    render (notes, 0.0, 0.5, 512);

    EXPECT_EQ (render (notes, 0.5, 1.0, 512, false), (std::vector<Event> { off (0, 2, 60, 0), off (0, 3, 64, 0) }));
    EXPECT_TRUE (render (notes, 0.5, 1.0, 512, false).empty());
    EXPECT_EQ (engine.getActiveVoiceCount(), 0);
}

TEST_F (MpeEngine, GhostedNotesAreNeverPlayed)
{
    auto ghost = makeNote (1, 60, 0.0, 1.0);
    ghost.ghosted = true;
    auto later = makeNote (2, 62, 0.25, 1.0);
    later.ghosted = true;
    render ({ ghost, later }, 0.0, 0.5, 512);
    EXPECT_EQ (engine.getActiveVoiceCount(), 0);
}

TEST_F (MpeEngine, SwitchingToPitchWheelSilencesBothModesThenChasesOnChannelOne)
{
    const std::vector<NoteData> notes { makeNote (1, 60, 0.0, 4.0) };
    render (notes, 0.0, 0.5, 512);

    engine.setOutputMode (PlaybackEngine::kOutputModePitchWheel);
    const auto events = render (notes, 0.5, 1.0, 512);

    const std::vector<Event> head (events.begin(), events.begin() + 8);
    EXPECT_EQ (head, (std::vector<Event> { cc (0, 1, 123, 0), off (0, 2, 60, 0), cc (0, 1, 101, 0), cc (0, 1, 100, 0),
                                           cc (0, 1, 6, 12), cc (0, 1, 38, 0), bend (0, 1, 8192), cc (0, 1, 123, 0) }));
    EXPECT_EQ (ofKind (events, noteOn), std::vector<Event> { on (1, 1, 60, 100) });
}

TEST_F (MpeEngine, VelocitiesOutOfRangeAreSentAsOneAnd127)
{
    auto soft = makeNote (1, 60, 0.25, 1.0);
    soft.velocity = 0;
    auto loud = makeNote (2, 62, 0.25, 1.0);
    loud.velocity = 300;
    const auto ons = ofKind (render ({ soft, loud }, 0.0, 0.5, 512), noteOn);
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].value, 1);
    EXPECT_EQ (ons[1].value, 127);
}

TEST_F (MpeEngine, AChaseInAOneSampleBlockKeepsTheNoteOnInsideTheBlock)
{
    // The note-on normally follows its controllers by one sample; a block of one sample has no
    // second sample, so both land on sample 0 in their order.
    const auto events = render ({ makeNote (1, 60, 0.0, 1.0) }, 0.25, 0.25 + 0.5 / 512.0, 1);
    const auto member = onChannel (events, 2);
    ASSERT_FALSE (member.empty());
    EXPECT_EQ (member.back(), on (0, 2, 60, 100));
    for (const auto& e : events)
        EXPECT_EQ (e.sample, 0) << e;
}

TEST_F (MpeEngine, AVoiceStartedInABlockTooShortForUpdatesIsFirstUpdatedAfterItsNoteOnSample)
{
    // The pitch leaps to +12 right after the start; the block that starts the note spans less than
    // 0.0001 beat, so it sends no updates and its note-on sample (0) still holds in the next block.
    auto note = makeNote (1, 60, 0.5, 1.0);
    note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.00001, 12.0), PitchPoint (1.0, 12.0) };
    const std::vector<NoteData> notes { note };

    render (notes, 0.0, 0.5, 512);
    const auto starting = onChannel (render (notes, 0.5, 0.50005, 1), 2);
    ASSERT_FALSE (ofKind (starting, noteOn).empty());
    EXPECT_EQ (ofKind (starting, pitchBend), std::vector<Event> { bend (0, 2, 8192) });

    const auto next = ofKind (onChannel (render (notes, 0.50005, 1.0, 512), 2), pitchBend);
    ASSERT_FALSE (next.empty());
    EXPECT_EQ (next.front(), bend (32, 2, 8192 + 12 * 8192 / 48));
}
