// The Pitch Wheel output: every note on channel 1, one wheel that follows the lead note, glides into
// large jumps, and note-offs on their exact sample.
#include "EngineTestSupport.h"

using namespace MidiEvents;
using EngineTestSupport::makeNote;

namespace
{
    class PitchWheelEngine : public EngineTestSupport::EngineFixture
    {
    protected:
        // Every test starts in Pitch Wheel mode with 12 semitones to each side of the centre, so
        // one semitone is 8192 / 12 wheel units in the expected values below.
        void SetUp() override
        {
            engine.setOutputMode (PlaybackEngine::kOutputModePitchWheel);
            engine.setMonoBendRange (12);
        }

        // A note whose start falls exactly on a sample of the block [1.0, 1.5) at 512 samples.
        static double startAtSample (int sample) { return 1.0 + sample / 512.0 * 0.5; }
    };
}

// With no notes the block holds the set-up alone. The first controller 123 comes from the mode
// change and the last from the start of playback; controller 6 carries the range of 12 from SetUp.
TEST_F (PitchWheelEngine, TheFirstPlayingBlockSendsAnOpenRpnZeroAndCentresTheWheel)
{
    const auto events = render ({}, 0.0, 0.5, 512);
    // The mode change silences channel 1 first; RPN 0 stays selected (no null RPN) for synths that need it.
    EXPECT_EQ (events, (std::vector<Event> { cc (0, 1, 123, 0), cc (0, 1, 101, 0), cc (0, 1, 100, 0), cc (0, 1, 6, 12),
                                             cc (0, 1, 38, 0), bend (0, 1, 8192), cc (0, 1, 123, 0) }));
    // This counter belongs to the MPE configuration, so the set-up sent in this mode leaves it at
    // zero.
    EXPECT_EQ (engine.mpeConfigSendCount.load(), 0);
}

// The note-on's sample within the block [1.0, 1.5), and everything that block should send.
struct GlideCase
{
    const char* name;
    int noteSample;
    std::vector<Event> expected;
};

class PitchWheelGlide : public PitchWheelEngine, public ::testing::WithParamInterface<GlideCase>
{
};

TEST_P (PitchWheelGlide, ALargeJumpIsRampedOverTheSamplesBeforeTheNote)
{
    auto note = makeNote (1, 60, startAtSample (GetParam().noteSample), 1.0);
    // The sum 8192 + 8192 would be 16384, one more than 14 bits hold, so the expected target is
    // 16383.
    note.microPitch = 12.0;   // a full range above the centred wheel
    const std::vector<NoteData> notes { note };

    // This block takes the set-up messages, which leaves only the glide and the note-on in the
    // next one.
    render (notes, 0.5, 1.0, 512);
    EXPECT_EQ (render (notes, 1.0, 1.5, 512), GetParam().expected);
}

namespace
{
    // Eight steps on samples 91 to 98, each a ninth of the 8191 units further, then the target on
    // 99, one sample before the note-on. The first step is 8192 + 910 = 9102.
    std::vector<Event> rampTo16383At100()
    {
        std::vector<Event> e;
        for (int k = 0; k < 8; ++k)
            e.push_back (bend (91 + k, 1, 8192 + (int) ((k + 1) / 9.0 * 8191.0)));
        e.push_back (bend (99, 1, 16383));
        e.push_back (on (100, 1, 60, 100));
        return e;
    }
}

// The ramp gets the samples before the target's own, at most eight in these cases. A note on
// sample 1 leaves none, so the wheel goes straight to the target; a note on sample 3 leaves two,
// with values 10922 and 13652.
INSTANTIATE_TEST_SUITE_P (Offsets, PitchWheelGlide,
                          ::testing::Values (GlideCase { "ramped", 100, rampTo16383At100() },
                                             GlideCase { "tooEarlyToRamp", 1, { bend (0, 1, 16383), on (1, 1, 60, 100) } },
                                             GlideCase { "twoSamplesOfRoom", 3, { bend (0, 1, 8192 + 8191 / 3), bend (1, 1, 8192 + (int) (2 / 3.0 * 8191)),
                                                                                   bend (2, 1, 16383), on (3, 1, 60, 100) } }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The offset is 0.1 / 12 * 8192 = 68.27, truncated to 68. There is room for a ramp before sample
// 100, yet a single bend on sample 99 is expected.
TEST_F (PitchWheelEngine, SmallJumpsAreNotRamped)
{
    auto note = makeNote (1, 60, startAtSample (100), 1.0);
    note.microPitch = 0.1;   // 68 of 16383
    const std::vector<NoteData> notes { note };
    render (notes, 0.5, 1.0, 512);
    EXPECT_EQ (render (notes, 1.0, 1.5, 512), (std::vector<Event> { bend (99, 1, 8192 + 68), on (100, 1, 60, 100) }));
}

// An offset of 0.99 units becomes 0, where rounding would give 1. An offset of -1.99 becomes -1,
// where rounding or flooring would give -2.
TEST_F (PitchWheelEngine, BendsAreTruncatedTowardZero)
{
    auto up = makeNote (1, 60, 0.0, 4.0);
    up.microPitch = 0.99 * 12.0 / 8192.0;
    EXPECT_EQ (engine.getMonoLastBend(), 8192);
    render ({ up }, 0.0, 0.5, 512);
    EXPECT_EQ (engine.getMonoLastBend(), 8192);

    auto down = makeNote (1, 60, 5.0, 4.0);
    down.microPitch = -1.99 * 12.0 / 8192.0;
    render ({ down }, 5.0, 5.5, 512);   // a jump: chased afresh
    EXPECT_EQ (engine.getMonoLastBend(), 8191);
}

// The note ends at beat 1.25, halfway through the block, hence sample 256. The whole output is
// compared, so a repeated bend for the unchanged wheel would fail too.
TEST_F (PitchWheelEngine, ANoteEndingInsideABlockIsReleasedOnItsExactSample)
{
    auto note = makeNote (1, 60, 0.5, 0.75);
    note.releaseVelocity = 40;
    const std::vector<NoteData> notes { note };

    render (notes, 0.0, 0.5, 512);
    render (notes, 0.5, 1.0, 512);
    EXPECT_EQ (render (notes, 1.0, 1.5, 512), std::vector<Event> { off (256, 1, 60, 40) });
}

// Note 2 starts on the block's first sample, where there is no earlier sample to glide over, so
// the jump to 12288 is one bend. While its pitch stays level no further bend is sent.
TEST_F (PitchWheelEngine, TheLaterStartedNoteOwnsTheWheelUntilItEnds)
{
    auto low = makeNote (1, 60, 0.0, 4.0);
    auto high = makeNote (2, 64, 1.0, 1.0);
    high.microPitch = 6.0;   // half the range: 8192 + 4096
    const std::vector<NoteData> notes { low, high };

    for (double beat = 0.0; beat < 1.0; beat += 0.5)
        render (notes, beat, beat + 0.5, 512);

    const auto starting = render (notes, 1.0, 1.5, 512);
    EXPECT_EQ (ofKind (starting, pitchBend), std::vector<Event> { bend (0, 1, 12288) });
    EXPECT_TRUE (ofKind (render (notes, 1.5, 2.0, 512), pitchBend).empty());

    // The block where it ends frees its slot first, so every update already follows the held note.
    EXPECT_EQ (render (notes, 2.0, 2.5, 512), (std::vector<Event> { off (0, 1, 64, 64), bend (0, 1, 8192) }));
}

// The plain note starts later and would otherwise lead. The curve is flat at 2 semitones, so
// having pitch points is enough to lead; the wheel then rests at 8192 + 1365 = 9557.
TEST_F (PitchWheelEngine, ANoteWithAPitchCurveLeadsOverLaterPlainNotes)
{
    auto curved = makeNote (1, 60, 0.0, 4.0);
    curved.pitchPoints = { PitchPoint (0.0, 2.0), PitchPoint (1.0, 2.0) };
    const auto plain = makeNote (2, 64, 0.25, 1.0);
    render ({ curved, plain }, 0.0, 0.5, 512);

    // The answer is a note id, not an index into the list. It is asked while both notes still
    // sound.
    EXPECT_EQ (engine.pickMonoLeadNote ({ curved, plain }), 1);
    EXPECT_EQ (engine.getMonoLastBend(), 8192 + (int) (2.0 / 12.0 * 8192.0));
}

// Each held note gets its own note-off with velocity 0 before controller 123, and the wheel is not
// moved.
TEST_F (PitchWheelEngine, StoppingEndsTheSoundingNotesAndSendsAllNotesOff)
{
    const std::vector<NoteData> notes { makeNote (1, 60, 0.0, 4.0), makeNote (2, 67, 0.0, 4.0) };
    render (notes, 0.0, 0.5, 512);
    EXPECT_EQ (render (notes, 0.5, 1.0, 512, false),
               (std::vector<Event> { off (0, 1, 60, 0), off (0, 1, 67, 0), cc (0, 1, 123, 0) }));
    EXPECT_EQ (engine.getActiveVoiceCount(), 0);
}

// The starts are an eighth of a beat apart and each note lasts 8 beats, so sixteen are held when
// the last one arrives at beat 2.0.
TEST_F (PitchWheelEngine, TheSeventeenthNoteEndsTheEarliestStartedOneFirst)
{
    std::vector<NoteData> notes;
    for (int i = 0; i < 17; ++i)
        notes.push_back (makeNote (i + 1, 40 + i, 0.125 * i, 8.0));

    std::vector<Event> last;
    // Only the final block, [2.0, 2.5), stays in last.
    for (double beat = 0.0; beat < 2.5; beat += 0.5)
        last = render (notes, beat, beat + 0.5, 512);

    // Note 17 starts at beat 2.0 (sample 0 of the last block): note 1 gives up its slot there.
    EXPECT_EQ (ofKind (last, noteOff), std::vector<Event> { off (0, 1, 40, 0) });
    // The new note reuses the slot of the note it displaced, so the count stays at sixteen.
    EXPECT_EQ (engine.getMonoVoice (0).noteId, 17);
    EXPECT_EQ (engine.getActiveVoiceCount(), 16);
}

// Playback begins inside the note, so it is chased. A chased note-on otherwise lands on sample 1,
// which a block of one sample does not have.
TEST_F (PitchWheelEngine, AChaseInAOneSampleBlockKeepsTheNoteOnInsideTheBlock)
{
    const auto events = render ({ makeNote (1, 60, 0.0, 1.0) }, 0.25, 0.25 + 0.5 / 512.0, 1);
    EXPECT_EQ (ofKind (events, noteOn), std::vector<Event> { on (0, 1, 60, 100) });
}

// Both notes start at beat 0, so only the id can decide between them. A wheel at 12288 shows that
// note 7 leads; note 3 would leave it at 8192.
TEST_F (PitchWheelEngine, AtEqualStartsTheHigherIdLeadsWhateverTheListOrder)
{
    const auto first = makeNote (3, 60, 0.0, 2.0);
    auto second = makeNote (7, 64, 0.0, 2.0);
    second.microPitch = 6.0;   // half the range: 8192 + 4096

    for (const auto& notes : { std::vector<NoteData> { first, second }, std::vector<NoteData> { second, first } })
    {
        // A new engine for each list order keeps voices and wheel position from the first pass out
        // of the second. It has not been through SetUp, so mode and range are set again.
        PlaybackEngine fresh;
        fresh.setOutputMode (PlaybackEngine::kOutputModePitchWheel);
        fresh.setMonoBendRange (12);
        out.clear();
        fresh.renderBlock (out, notes, 0.0, 0.5, 512, true);
        EXPECT_EQ (fresh.pickMonoLeadNote (notes), 7);
        EXPECT_EQ (fresh.getMonoLastBend(), 12288);
    }
}
