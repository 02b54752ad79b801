// Voice bookkeeping of both output modes: the Pitch Wheel chase, cue-group releases and what a
// released MPE slot remembers.
#include "EngineTestSupport.h"
using namespace EngineTestSupport;
using namespace MidiEvents;

class VoiceBookkeeping : public EngineFixture {};

TEST_F (VoiceBookkeeping, MonoChaseBendsForTheLeadThenNotesOnAtSampleOne)
{
    engine.setOutputMode (1);
    auto a = makeNote (1, 60, 0.0, 4.0);
    auto b = makeNote (2, 64, 0.5, 4.0);
    b.pitchPoints = { PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) };
    render ({}, 0.0, 0.0, 0, false);
    // Both notes started before beat 1.0, so the block has to pick them up midway. Controllers 101
    // and 100 select the bend range and 6 and 38 set it to 12 semitones; all that and the lead's
    // bend come at sample 0, so the notes at sample 1 start in tune.
    const auto ev = render ({ a, b }, 1.0, 1.1, 100);
    // The later-started note with a pitch curve leads: 1 semitone of 12 is 8192 + 682.67, truncated.
    const std::vector<Event> expected { cc (0, 1, 101, 0), cc (0, 1, 100, 0), cc (0, 1, 6, 12), cc (0, 1, 38, 0),
                                        bend (0, 1, 8192), cc (0, 1, 123, 0), bend (0, 1, 8874),
                                        on (1, 1, 60, 100), on (1, 1, 64, 100) };
    EXPECT_EQ (ev, expected);
}

TEST_F (VoiceBookkeeping, GroupReleaseEndsOnlyThatGroupsVoices)
{
    // The group sits in the id from bit 20 up: this note belongs to group 3, note 6 to group 0.
    auto a = makeNote ((3 << 20) | 5, 60, 0.0, 4.0);
    auto b = makeNote (6, 62, 0.0, 4.0);
    render ({ a, b }, 0.0, 0.1, 100);
    out.clear();
    engine.releaseGroupVoices (out, 7, 3);
    const auto ev = decode (out);
    ASSERT_EQ (ev.size(), 1u);
    EXPECT_EQ (ev[0], off (7, 2, 60, 0));
    EXPECT_EQ (engine.getActiveVoiceCount(), 1);
}

TEST_F (VoiceBookkeeping, ReleaseKeepsLastBendAndZeroesTheRest)
{
    auto a = makeNote (1, 60, 0.0, 1.0);
    a.pitchPoints = { PitchPoint (0.0, 2.0), PitchPoint (1.0, 2.0) };
    render ({ a }, 0.0, 0.5, 100);
    render ({ a }, 0.5, 1.0, 100);
    const auto bendBefore = engine.getMpeVoice (0).lastBend;
    // The note ends exactly at 1.0, outside the block before, so its release falls on sample 0
    // here. No bend is sent, so a fading tail keeps its pitch.
    const auto ev = render ({ a }, 1.0, 1.5, 100);
    const std::vector<Event> expected { press (0, 2, 0), off (0, 2, 60, 64) };
    EXPECT_EQ (ev, expected);
    EXPECT_EQ (engine.getMpeVoice (0).lastBend, bendBefore);
    EXPECT_EQ (engine.getMpeVoice (0).lastPressure, 0);
    EXPECT_EQ (engine.getMpeVoice (0).lastSlide, 0);
    EXPECT_EQ (engine.getMpeVoice (0).lastPan, 0);
}
