// The roll's copy of the note store follows the store's versions, copying once per version.
#include "RollTestSupport.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollNoteEditSteps.h"

using namespace RollTestSupport;

namespace
{
struct RollModelCopy : ::testing::Test, RollFixture<>
{
};
} // namespace

TEST_F (RollModelCopy, AFreshRollCopiesEvenAnEmptyStoreOnItsFirstSync)
{
    // No copy has been made yet, and -1 differs from the version the store reports. That makes the
    // first sync take even an empty store and record its version.
    EXPECT_EQ (roll->localNotesVersion, -1);

    roll->syncNotesFromModel();

    EXPECT_EQ (roll->localNotesVersion, static_cast<std::int64_t> (sequence.getNotesVersion()));
    EXPECT_TRUE (roll->getLocalNotes().empty());
}

TEST_F (RollModelCopy, SyncWithoutAnEditKeepsTheCopyItHas)
{
    sequence.addNoteAt (60, 0.0, 1.0);
    sequence.addNoteAt (64, 1.0, 1.0);
    roll->syncNotesFromModel();
    // The buffer's address stands for the copy itself: the second sync must leave the same buffer
    // in place, not merely equal notes.
    const auto* firstCopy = roll->getLocalNotes().data();

    roll->syncNotesFromModel();

    EXPECT_EQ (roll->getLocalNotes().data(), firstCopy);
    ASSERT_EQ (roll->getLocalNotes().size(), 2u);
}

TEST_F (RollModelCopy, EveryEditIsPickedUpByTheNextSync)
{
    roll->syncNotesFromModel();
    const int id = sequence.addNoteAt (67, 2.0, 0.5);
    roll->syncNotesFromModel();
    ASSERT_EQ (roll->getLocalNotes().size(), 1u);
    EXPECT_EQ (roll->getLocalNotes().front().id, id);

    // A new velocity leaves the number of notes and their ids alone, so the sync has to notice it
    // by the version.
    sequence.setNoteVelocity (id, 12);
    roll->syncNotesFromModel();

    EXPECT_EQ (roll->getLocalNotes().front().velocity, 12);
    EXPECT_EQ (roll->localNotesVersion, static_cast<std::int64_t> (sequence.getNotesVersion()));
}

TEST_F (RollModelCopy, ALaneChangeAloneIsPickedUpByTheLaneRefreshNotByTheNoteSync)
{
    roll->syncNotesFromModel();
    std::vector<CCLane> lanes (1);
    lanes.front().cc = 74;
    sequence.setCCLanes (lanes);

    // Lanes carry a version of their own, so the note sync sees nothing new here and the local
    // lanes stay empty until the refresh below.
    roll->syncNotesFromModel();
    EXPECT_TRUE (roll->getLocalLanes().empty());

    RollNoteEditSteps { *roll }.refreshLocalCCLanes();
    ASSERT_EQ (roll->getLocalLanes().size(), 1u);
    EXPECT_EQ (roll->getLocalLanes().front().cc, 74);
    EXPECT_EQ (roll->localLanesVersion, sequence.getCCLanesVersion());
}

TEST_F (RollModelCopy, EveryPaintBringsTheCopyUpToDate)
{
    sequence.addNoteAt (48, 0.0, 4.0);

    // No sync is called by hand; painting alone has to fetch the note.
    paintFrame();

    ASSERT_EQ (roll->getLocalNotes().size(), 1u);
    EXPECT_EQ (roll->getLocalNotes().front().noteNumber, 48);
}

TEST (RollDestruction, ClosingTheRollDuringAPreviewPutsTheSavedNotesBack)
{
    PinnedSettings pinned;
    NoteSequence sequence;
    const int id = sequence.addNoteAt (60, 1.0, 1.0);
    // The note is copied by value, because the move below changes the stored one.
    const NoteData before = *sequence.findNote (id);

    // The using declarations inherit the constructors and make toolPreviews reachable from the
    // test.
    struct PreviewingRoll : ProbeRoll
    {
        using ProbeRoll::ProbeRoll;
    using PianoRollEditor::toolPreviews;
    };

    // Each pass fills just one of the two snapshots, so each must restore the note by itself. The
    // first pass ends with the note back at pitch 60 and beat 1, ready for the second.
    for (const bool quantize : { true, false })
    {
        {
            // The roll lives only in this inner block. Its destruction at the closing brace does
            // the restoring, and the sequence, declared earlier, outlives it.
            PreviewingRoll roll (sequence);
            (quantize ? roll.toolPreviews->quantizeSnapshot : roll.toolPreviews->grooveNotesAtOpen).push_back (before);
            sequence.moveNote (id, 72, 3.25);   // the preview's change
        }

        const auto* restored = sequence.findNote (id);
        ASSERT_NE (restored, nullptr);
        EXPECT_EQ (restored->noteNumber, 60) << quantize;
        EXPECT_DOUBLE_EQ (restored->startBeat, 1.0) << quantize;
    }
}
