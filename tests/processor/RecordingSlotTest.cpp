// Recording slots, the hand-off rings, held trigger keys, trigger note ids and the learn handshake.
#include "processor/HeldTriggerKeys.h"
#include "processor/RecordedNoteRing.h"
#include "processor/RecordingSlot.h"
#include "processor/TriggerLearnHandshake.h"
#include "processor/TriggerNoteId.h"

#include <gtest/gtest.h>

namespace
{
    std::vector<RecordedPoint> points (std::initializer_list<RecordedPoint> list) { return list; }
}

TEST (RecordingSlot, ThinningReplacesNearPointsAndDropsSmallMoves)
{
    struct Case
    {
        const char* name;
        std::vector<RecordedPoint> before;
        RecordedPoint added;
        std::vector<RecordedPoint> expected;
    };

    // The pairs sit on both sides of the limits passed below, 0.015 in beat and 0.01 in value. A
    // point at 0.101 is 0.001 beat after 0.1, so it takes that point's place although the value
    // jumps. A list with one point never loses it: a near point is either dropped (move 0.005) or
    // added (move 0.05), which keeps the curve's start.
    const Case cases[] = {
        { "near point replaces the last of two", points ({ { 0.0, 0.0 }, { 0.1, 0.2 } }), { 0.101, 0.9 },
          points ({ { 0.0, 0.0 }, { 0.101, 0.9 } }) },
        { "near point to a single point with a small move is dropped", points ({ { 0.0, 0.0 } }), { 0.001, 0.005 },
          points ({ { 0.0, 0.0 } }) },
        { "near point to a single point with a big move is appended", points ({ { 0.0, 0.0 } }), { 0.001, 0.05 },
          points ({ { 0.0, 0.0 }, { 0.001, 0.05 } }) },
        { "far enough in time is appended", points ({ { 0.0, 0.0 } }), { 0.02, 0.0 },
          points ({ { 0.0, 0.0 }, { 0.02, 0.0 } }) },
        { "first point is always appended", {}, { 1.0, 0.3 }, points ({ { 1.0, 0.3 } }) },
    };

    for (const auto& c : cases)
    {
        auto list = c.before;
        RecordingSlotTable::appendRecordedPoint (list, c.added.beat, c.added.value, 0.015, 0.01);
        // The loop below indexes the expected points by the list's own size, so a wrong size must
        // stop the test here.
        ASSERT_EQ (list.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < list.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (list[i].beat, c.expected[i].beat) << c.name;
            EXPECT_DOUBLE_EQ (list[i].value, c.expected[i].value) << c.name;
        }
    }
}

TEST (RecordingSlot, AFullListIsHalvedBeforeTheNextPoint)
{
    std::vector<RecordedPoint> list;
    // Each value equals its index, so the points that survive show which ones were removed.
    for (int i = 0; i < 24000; ++i)
        list.push_back ({ i * 0.1, (double) i });

    RecordingSlotTable::appendRecordedPoint (list, 24000 * 0.1, 1.0, 0.015, 0.01);

    // Halving leaves 12000 points and the new one follows at index 12000. Every second point
    // stays: index 1 now holds old point 2, and index 11999 holds old point 23998.
    ASSERT_EQ (list.size(), 12001u);
    EXPECT_DOUBLE_EQ (list[1].value, 2.0);
    EXPECT_DOUBLE_EQ (list[11999].value, 23998.0);
}

TEST (RecordingSlot, CurvesAreTakenOnlyWhenTheyMoved)
{
    RecordingSlot slot;
    slot.startBeat = 2.0;
    slot.bendPoints = points ({ { 2.0, 0.004 } });
    slot.pressurePoints = points ({ { 2.0, 0.0 }, { 3.0, 0.5 } });
    slot.slidePoints = points ({ { 2.0, 0.5 }, { 3.0, 0.505 } });
    slot.panPoints = points ({ { 2.0, 0.5 }, { 6.0, 0.9 } });

    NoteData note;
    // With a length of 2 beats, times become fractions of the note: pressure at beat 3 gives (3 -
    // 2) / 2 = 0.5, and pan at beat 6 gives 2.0 before the clamp. The lone bend point and the
    // slide's move of 0.005 are too small to count as a curve.
    RecordingSlotTable::applyRecordedCurves (slot, note, 2.0, {});

    EXPECT_TRUE (note.pitchPoints.empty());
    EXPECT_FALSE (note.slideEdited);
    EXPECT_TRUE (note.pressureEdited);
    ASSERT_EQ (note.pressurePoints.size(), 2u);
    EXPECT_DOUBLE_EQ (note.pressurePoints[1].time, 0.5);
    ASSERT_EQ (note.panPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (note.panPoints[1].time, 1.0);   // clamped to the note's end
    EXPECT_TRUE (note.hasRecordedCurves);
}

TEST (RecordingSlot, LatestSlotOnAChannelIsTheLatestStarted)
{
    RecordingSlotTable table;
    const double starts[] = { 1.0, 3.0, 3.0, 2.0 };
    for (int i = 0; i < 4; ++i)
    {
        table[i].active = true;
        table[i].channel = 2;
        table[i].noteNumber = 60 + i;
        table[i].startBeat = starts[i];
    }

    // Slots 1 and 2 tie at beat 3.0 and the lower index wins. Slot 3 has the highest index but
    // started earlier, at 2.0.
    EXPECT_EQ (table.findLatestRecordingSlot (2), 1);
    EXPECT_EQ (table.findRecordingSlot (2, 63), 3);
    EXPECT_EQ (table.findFreeRecordingSlot(), 4);
    EXPECT_EQ (table.findLatestRecordingSlot (5), RecordingSlotTable::kNone);
}

TEST (RecordedNoteRing, HoldsTwoHundredFiftyFiveNotesInItsTwoHundredFiftySixSlotsAndCountsDroppedOnes)
{
    RecordedNoteRing ring;
    NoteData note;
    // The numbers stay within the MIDI range of 0 to 127, and the oldest note is number 0, which
    // the pop at the end looks for.
    for (int i = 0; i < 255; ++i)
    {
        note.noteNumber = i % 128;
        EXPECT_TRUE (ring.push (note)) << i;
    }

    EXPECT_FALSE (ring.push (note));
    // The count includes the refused push: 255 stored and 1 dropped.
    EXPECT_EQ (ring.getPushCount(), 256);
    EXPECT_EQ (ring.getNumWaiting(), 255);

    NoteData out;
    ASSERT_TRUE (ring.pop (out));
    // The oldest note is still first, so the refused push overwrote nothing.
    EXPECT_EQ (out.noteNumber, 0);
}

TEST (HeldTriggerKeys, ReleasingAKeyThatIsNotHeldChangesNothing)
{
    HeldTriggerKeys keys;
    keys.setHeldTriggerKey (60, 2);
    keys.setHeldTriggerKey (60, 3);
    keys.setHeldTriggerKey (200, 1);

    // Setting key 60 twice counts once, and key 200, outside the 128 MIDI keys, is not taken.
    EXPECT_EQ (keys.getCount(), 1);
    EXPECT_FALSE (keys.releaseHeldTriggerKey (61));
    EXPECT_EQ (keys.getCount(), 1);
    EXPECT_TRUE (keys.releaseHeldTriggerKey (60));
    EXPECT_FALSE (keys.anyTriggerKeyHeld());
}

TEST (TriggerNoteId, PacksGroupAndPassAndStaysPositiveForLongHolds)
{
    // 1048576 is 2 to the power 20: the first argument fills the low 20 bits and the group sits
    // above them, here 123 + 5242880 = 5243003.
    EXPECT_EQ (makeTriggerNoteId (123, 5, 0), 123 + 5 * 1048576);
    EXPECT_EQ (triggerGroupOfId (makeTriggerNoteId (123, 5, 0)), 5);

    for (int pass : { 1, 255, 256, 257, 100000 })
    {
        // All 20 low bits are set, so a pass that spilled into them or into the group would show
        // in the checks below.
        const auto id = makeTriggerNoteId (0xFFFFF, 7, pass);
        EXPECT_GT (id, 0) << pass;
        EXPECT_EQ (triggerGroupOfId (id), 7) << pass;
        EXPECT_EQ (id & 0xFFFFF, 0xFFFFF) << pass;
    }
    // The pass wraps at 256, so ids repeat after that many passes instead of growing into the sign
    // bit.
    EXPECT_EQ (makeTriggerNoteId (5, 1, 256), makeTriggerNoteId (5, 1, 0));
}

TEST (TriggerLearnHandshake, AResultPostedBeforeACancelChangesNoCue)
{
    TriggerLearnHandshake learn;
    learn.armTriggerLearn (2);
    // The generation is read after arming, because a result is matched to the request by this
    // number.
    const auto token = learn.learnGeneration.load();
    ASSERT_TRUE (learn.postLearnedTriggerNote (2, 64, 1, token));
    EXPECT_FALSE (learn.postLearnedTriggerNote (2, 65, 1, token));   // the first result is kept

    EXPECT_EQ (learn.cancelTriggerLearn(), 2);

    int cue = -1, note = -1;
    EXPECT_FALSE (learn.takeLearnedTriggerNote (8, cue, note));
    EXPECT_FALSE (learn.isPending());
}

TEST (TriggerLearnHandshake, AMatchingResultIsAppliedOnceAndDisarms)
{
    TriggerLearnHandshake learn;
    learn.armTriggerLearn (1);
    learn.postLearnedTriggerNote (1, 70, 3, learn.learnGeneration.load());

    int cue = -1, note = -1;
    ASSERT_TRUE (learn.takeLearnedTriggerNote (4, cue, note));
    EXPECT_EQ (cue, 1);
    EXPECT_EQ (note, 70);
    // -1 means that no cue is armed.
    EXPECT_EQ (learn.armedLearnCue.load(), -1);
    EXPECT_FALSE (learn.takeLearnedTriggerNote (4, cue, note));
}
