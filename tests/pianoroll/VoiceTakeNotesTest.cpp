// Voice frames printed as notes: velocity from level, one undo step per call, renote splits,
// the bounded pitch curve, and calls that change nothing.
#include "RollTestSupport.h"

#include "settings/UserSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// At 120 beats a minute one frame of 128 samples at 48 kHz lasts 2.67 ms, or 0.00533 beats, so 200
// frames make about 1.07 beats.
constexpr double kTempo = 120.0;
constexpr double kFrameSeconds = 128.0 / 48000.0;
constexpr double kFrameBeats = kFrameSeconds * kTempo / 60.0;

/** A clear, loud voiced frame (peak above the default gates) at frame index i. */
VoiceFrameIn sung (int i, float pitch, float levelDb = -8.0f)
{
    VoiceFrameIn f;
    f.beat = 1.0 + i * kFrameBeats;
    f.pitch = pitch;
    f.confidence = 0.9f;
    // Decibels to linear gain: -8 gives about 0.40 and -30 about 0.032. Peak and confidence do not
    // follow levelDb, so a test that lowers it changes the level alone.
    f.level = std::pow (10.0f, levelDb / 20.0f);
    f.peak = 0.6f;
    f.brightness = 0.4f;
    return f;
}

VoiceFrameIn silent (int i)
{
    VoiceFrameIn f;
    f.beat = 1.0 + i * kFrameBeats;
    return f;
}

struct VoiceTakeNotes : public ::testing::Test
{
    void SetUp() override { roll.tempoSource = &tempo; }

    // Fixes the arguments the tests share. The last one, -8 dB, equals sung()'s default level, and
    // a steady take at that level comes out at velocity 127.
    int place (const std::vector<VoiceFrameIn>& frames, float autoTune = 0.0f, bool flat = false)
    {
        return roll.placeVoiceTakeNotes (frames, 0.126f, 0.05f, autoTune, 10.0f, flat, 0, 15.0f, 0x0FFF, 0, {}, {}, {}, -34.0f, -8.0f);
    }

    std::vector<NoteData> notes() const { return sequence.getNotes(); }

    // The editor keeps a pointer to tempo and is built on sequence, so both are declared ahead of
    // it and outlive it.
    std::atomic<double> tempo { kTempo };
    NoteSequence sequence;
    PianoRollEditor roll { sequence };
};
} // namespace

TEST_F (VoiceTakeNotes, tooFewFramesOrBeatsThatNeverRiseChangeNothing)
{
    std::vector<VoiceFrameIn> three { sung (0, 60), sung (1, 60), sung (2, 60) };
    EXPECT_EQ (place (three), 0);

    std::vector<VoiceFrameIn> still;
    for (int i = 0; i < 100; ++i)
    {
        // The same index each time, so a hundred frames share beat 1.0 and span no time.
        still.push_back (sung (0, 60));
    }
    EXPECT_EQ (place (still), 0);
    EXPECT_EQ (sequence.getNoteCount(), 0);
    EXPECT_FALSE (sequence.canUndo());
}

TEST_F (VoiceTakeNotes, aSteadyNoteAtMinusEightDecibelsIsVelocity127AndOneUndoStep)
{
    std::vector<VoiceFrameIn> frames;
    for (int i = 0; i < 20; ++i)
        frames.push_back (silent (i));
    for (int i = 20; i < 220; ++i)
        frames.push_back (sung (i, 60.0f));
    for (int i = 220; i < 300; ++i)
        frames.push_back (silent (i));

    ASSERT_EQ (place (frames), 1);
    const auto placed = notes();
    ASSERT_EQ (placed.size(), 1u);
    EXPECT_EQ (placed[0].noteNumber, 60);
    EXPECT_EQ (placed[0].velocity, 127);
    EXPECT_NEAR (placed[0].startBeat, frames[20].beat, 1e-9);
    // The note lasts up to the first silent frame: from frame 20 to frame 220 is 200 frame steps,
    // not 199.
    EXPECT_NEAR (placed[0].lengthBeats, 200 * kFrameBeats, 1e-9);
    // Without a pan route the pan curve keeps its default.
    for (const auto& p : placed[0].panPoints)
        EXPECT_DOUBLE_EQ (p.value, 0.5);

    sequence.undo();
    EXPECT_EQ (sequence.getNoteCount(), 0);
}

TEST_F (VoiceTakeNotes, aRenoteFromSixtyToSixtyTwoGivesTwoNotesInOneUndoStep)
{
    // The jump of two semitones is 200 cents, well over the 60 set here as the limit.
    roll.takePrint.takeRenote.enabled = true;
    roll.takePrint.takeRenote.renoteCents = 60.0f;
    roll.takePrint.takeRenote.renoteLegato = false;

    std::vector<VoiceFrameIn> frames;
    for (int i = 0; i < 40; ++i)
        frames.push_back (sung (i, 60.0f));
    for (int i = 40; i < 60; ++i)
        frames.push_back (sung (i, 62.0f));

    ASSERT_EQ (place (frames), 1);   // the split piece is not counted
    auto placed = notes();
    ASSERT_EQ (placed.size(), 2u);
    std::sort (placed.begin(), placed.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
    EXPECT_EQ (placed[0].noteNumber, 60);
    EXPECT_EQ (placed[1].noteNumber, 62);
    EXPECT_NEAR (placed[1].startBeat, frames[40].beat, 1e-9);
    EXPECT_NEAR (placed[0].lengthBeats, 40 * kFrameBeats, 1e-9);
    EXPECT_TRUE (placed[1].pitchPoints.empty());

    sequence.undo();
    EXPECT_EQ (sequence.getNoteCount(), 0);
}

TEST_F (VoiceTakeNotes, aPitchCurveOfHundredsOfKeptPointsIsStoredAsSixtyFourWithBothEnds)
{
    // The printer's own cap, before the polish pass reduces the curve further.
    auto& settings = UserSettings::instance();
    const bool polish = settings.voicePolishPass;
    settings.voicePolishPass = false;
    // UserSettings is one shared instance; the guard puts the flag back even when an ASSERT leaves
    // the test early.
    const auto restorePolish = juce::ScopeGuard { [&settings, polish] { settings.voicePolishPass = polish; } };

    // The wobble below repeats every 9 frames and stays within 0.4 of a semitone, so the pitch
    // still rounds to 60. Its bends are far larger than this tolerance, so thinning alone leaves
    // more than 64 points and the cap has to act.
    roll.takePrint.pitchCurveTolerance = 0.005;
    std::vector<VoiceFrameIn> frames;
    for (int i = 0; i < 400; ++i)
        frames.push_back (sung (i, 60.0f + 0.4f * (float) std::sin (i * 2.0 * 3.14159265 / 9.0)));

    ASSERT_EQ (place (frames), 1);
    const auto placed = notes();
    ASSERT_EQ (placed.size(), 1u);
    const auto& curve = placed[0].pitchPoints;
    ASSERT_EQ (curve.size(), 64u);
    EXPECT_DOUBLE_EQ (curve.front().time, 0.0);
    EXPECT_DOUBLE_EQ (curve.back().time, 1.0);

    // Flat notes keep no curve.
    sequence.clearNotes();
    ASSERT_EQ (place (frames, 0.0f, true), 1);
    EXPECT_TRUE (notes()[0].pitchPoints.empty());
}

TEST_F (VoiceTakeNotes, aDipAndReattackSplitsTheNoteAndAShortBlipMakesNone)
{
    // Frames 50 to 54, about 13 ms, drop by 22 dB and come back. The pitch does not change, so the
    // level alone makes the split, and here both notes are counted.
    std::vector<VoiceFrameIn> frames;
    for (int i = 0; i < 100; ++i)
        frames.push_back (sung (i, 64.0f, i >= 50 && i < 55 ? -30.0f : -8.0f));
    ASSERT_EQ (place (frames), 2);

    sequence.clearNotes();
    // Ten sung frames last about 27 ms, too short to become a note.
    std::vector<VoiceFrameIn> blip;
    for (int i = 0; i < 200; ++i)
        blip.push_back (i >= 100 && i < 110 ? sung (i, 64.0f) : silent (i));
    EXPECT_EQ (place (blip), 0);
    EXPECT_EQ (sequence.getNoteCount(), 0);
}
