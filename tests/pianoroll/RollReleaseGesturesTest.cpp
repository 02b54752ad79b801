// Release steps that create or remove on the way up: a quick right-click deletes a note or a point
// while a longer press opens its menu, a ruler range selects the notes overlapping it, and a Perform
// take becomes one note with its pitch curve, even when the play position wrapped at the loop end.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/view/RollMenuRequests.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollGesture.h"

using namespace RollTestSupport;

namespace
{
/** Counts the menus it is asked to show instead of opening windows. */
class MenuCountingRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    // Points at the fixture's counter. It has to be set before a menu can be asked for, because
    // showRollMenu counts through it.
    int* shown = nullptr;

protected:
    // The callback is dropped, so no menu item is ever chosen and a test sees only that a menu was
    // asked for.
    void showRollMenu (juce::PopupMenu, juce::Point<int>, int, std::function<void (int)>) override { ++*shown; }
};

class ReleaseGestures : public Gestures
{
protected:
    void SetUp() override
    {
        Gestures::SetUp();
        // The roll made by the base fixture is replaced by one over the same sequence, so the size
        // and the clocks have to be set again on the new one. The local pointer keeps the derived
        // type until the counter is set.
        auto counting = std::make_unique<MenuCountingRoll> (ownSequence);
        counting->shown = &menusShown;
        roll = std::move (counting);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        // The roll reads the time from the fixture's variable, so a press can be given an exact
        // age without waiting.
        roll->setTickClocks ({ {}, [this] { return nowMs; }, {} });
        // Menus can also be reported through this hook. Both ways add to one counter, so a test
        // expecting 1 also fails if a menu is reported twice.
        roll->rollMenuShown = [this] (const juce::PopupMenu&) { ++menusShown; };
    }

    // The press and the release share one position, so the gesture is a click and not a drag.
    void releaseAt (juce::Point<float> at) { release (at, at); }

    std::int64_t nowMs = 10000;
    int menusShown = 0;
};
} // namespace

TEST_F (ReleaseGestures, aRightClickShorterThanAQuarterSecondDeletesItsNoteLongerOpensTheMenu)
{
    struct Case
    {
        std::int64_t heldMs;
        bool deleted;
    };

    // The limit itself counts as long: 249 ms deletes the note, 250 ms opens its menu.
    for (const auto& c : { Case { 249, true }, Case { 250, false } })
    {
        SCOPED_TRACE (c.heldMs);
        // Both cases run in one fixture, so the notes, the undo steps and the counter of the first
        // must not leak into the second.
        store().clearNotes();
        store().clearUndoHistory();
        menusShown = 0;
        const int id = add (makeNote (60, 1.0, 2.0));
        const int other = add (makeNote (64, 1.0, 2.0));
        // Both notes are selected to show that the quick click deletes only the one under the
        // mouse, not the whole selection.
        roll->noteSelection.selectedNoteIds = { id, other };
        roll->noteSelection.primaryNoteId = id;
        // These fields stand in for the right press. With the clock at 10000, a hold of 249 ms
        // means a press at 9751.
        roll->menuRequests->deferredNoteMenu = true;
        roll->menuRequests->deferredNoteMenuId = id;
        roll->menuRequests->deferredNoteMenuMs = nowMs - c.heldMs;

        releaseAt ({ xOfBeat (1.5), yOfPitch (60) });

        EXPECT_EQ (store().findNote (id) == nullptr, c.deleted);
        EXPECT_EQ (store().getUndoCount(), c.deleted ? 1u : 0u);
        EXPECT_EQ (menusShown, c.deleted ? 0 : 1);
        EXPECT_FALSE (roll->menuRequests->deferredNoteMenu);
        const std::set<int> kept = c.deleted ? std::set<int> { other } : std::set<int> { id, other };
        EXPECT_EQ (roll->noteSelection.selectedNoteIds, kept);
        // The primary note is cleared with its deletion; the other note stays selected but does
        // not take its place.
        EXPECT_EQ (roll->noteSelection.primaryNoteId, c.deleted ? -1 : id);
    }
}

TEST_F (ReleaseGestures, aQuickRightClickOnAPitchPointRemovesItInOneStep)
{
    const int id = add (makeNote (60, 1.0, 2.0, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }));
    roll->noteSelection.selectedPoints = { { id, 1 } };
    auto& requests = *roll->menuRequests;
    // Arms the request as a press on the middle point would. The stored position equals the
    // release position, so the mouse has not moved in between.
    const auto armPointMenu = [&] (std::int64_t pressedMs)
    {
        requests.deferredPointMenu = true;
        requests.deferredPointMenuNoteId = id;
        requests.deferredPointMenuIndex = 1;
        requests.deferredPointMenuX = requests.deferredPointMenuY = 100.0f;
        requests.deferredPointMenuMs = pressedMs;
    };
    armPointMenu (nowMs - 100);

    releaseAt ({ 100.0f, 100.0f });

    EXPECT_EQ (stored (id).pitchPoints.size(), 2u);
    // Selected points are kept by index. After the removal, index 1 names the former last point,
    // so a kept entry would select the wrong one.
    EXPECT_TRUE (roll->noteSelection.selectedPoints.empty());
    EXPECT_FALSE (requests.deferredPointMenu);
    EXPECT_EQ (requests.deferredPointMenuNoteId, -1);
    EXPECT_EQ (store().getUndoCount(), 1u);

    // Held longer, the point stays and its menu is asked for instead.
    armPointMenu (nowMs - 400);
    releaseAt ({ 100.0f, 100.0f });
    EXPECT_EQ (stored (id).pitchPoints.size(), 2u);
    EXPECT_FALSE (roll->gesture->pendingPointMenu.active) << "the menu was opened and its request taken";
    // Asking for the menu adds no undo step; the one counted is still the removal.
    EXPECT_EQ (store().getUndoCount(), 1u);
}

TEST_F (ReleaseGestures, aRulerRangeSelectsTheNotesOverlappingItButNotOneEndingAtItsStart)
{
    // Against the range from 4 to 8, this note spans 7.5 to 8.5 and the next one 2 to 4.1, so both
    // overlap it. The third ends exactly at 4 and the fourth starts exactly at 8; neither is
    // selected.
    const int late = add (makeNote (60, 7.5, 1.0));
    const int early = add (makeNote (62, 2.0, 2.1));
    add (makeNote (64, 2.0, 2.0));
    add (makeNote (65, 8.0, 1.0));
    roll->gesture->timeRangeSelecting = true;
    roll->toolbarState->timeRangeShown = true;
    roll->toolbarState->timeRangeStart = 4.0;
    roll->toolbarState->timeRangeEnd = 8.0;

    releaseAt ({ xOfBeat (8.0), 90.0f });

    EXPECT_EQ (roll->noteSelection.selectedNoteIds, (std::set<int> { late, early }));
    EXPECT_EQ (roll->noteSelection.primaryNoteId, late) << "the first in the roll's order";
    // The playhead marker goes to the start of the range, while the range itself stays shown.
    EXPECT_DOUBLE_EQ (roll->playbackState.playheadMarkerBeat, 4.0);
    EXPECT_TRUE (roll->toolbarState->timeRangeShown);
    EXPECT_FALSE (roll->gesture->timeRangeSelecting);
    EXPECT_FALSE (store().canUndo());
}

TEST_F (ReleaseGestures, aPerformTakeBecomesOneNoteWithItsCurveEndingAtTheLoopEndWhenItWrapped)
{
    roll->tool = PianoRollTool::perform;
    roll->playbackState.loopMarkerGhosted = false;
    roll->playbackState.loopEndManual = true;
    roll->playbackState.loopEndBeat = 16.0;
    // The cases are built from the loop end the roll reports, not from the 16 set above, so they
    // follow whatever the roll makes of it.
    const double loopEnd = roll->getLoopEndBeat();

    struct Case
    {
        const char* what;
        std::vector<PitchPaintPoint> trail;
        double releaseBeat;
        double start, length;
        int pitch;
    };

    // The plain take runs from 1 to 3. The other is released at 0.5, before its own start, so its
    // length runs to the loop end: 2 beats. Its points at 60 and 62 lie either side of 61, and the
    // 70 played after the wrap must not pull the pitch up.
    const Case cases[] = {
        { "a plain take", { { 1.0, 60.2, 0.3 }, { 2.0, 61.0, 0.5 } }, 3.0, 1.0, 2.0, 61 },
        { "across the loop end", { { loopEnd - 2.0, 60.0, 0.3 }, { loopEnd - 1.0, 62.0, 0.5 }, { 0.25, 70.0, 0.9 } },
          0.5, loopEnd - 2.0, 2.0, 61 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        store().clearNotes();
        store().clearUndoHistory();
        roll->performTake->pitchPainting = true;
        roll->performTake->pitchPaintTrail = c.trail;
        roll->performTake->performExpressionTarget = 1;
        // The take ends at the play position, not at the mouse: the release is at x 300 in both
        // cases, yet the ends differ.
        roll->playheadBeat = c.releaseBeat;

        // The release pitch lies on row 61 (before the wrap it never counts).
        releaseAt ({ 300.0f, yOfPitch (61) });

        const auto notes = store().getNotes();
        ASSERT_EQ (notes.size(), 1u);
        const auto& note = notes.front();
        EXPECT_DOUBLE_EQ (note.startBeat, c.start);
        EXPECT_DOUBLE_EQ (note.lengthBeats, c.length);
        EXPECT_EQ (note.noteNumber, c.pitch);
        EXPECT_EQ (note.velocity, 100);
        ASSERT_FALSE (note.pitchPoints.empty());

        // Times are fractions of the note's length, and values are semitones from its pitch. The
        // 62 gives about 1 on a note at 61, while the 70 from after the wrap would give 9.
        for (const auto& p : note.pitchPoints)
        {
            EXPECT_GE (p.time, 0.0);
            EXPECT_LE (p.time, 1.0);
            EXPECT_LT (std::abs (p.value), 3.0) << "nothing after the wrap piles up at time 0";
        }

        // With expression target 1, the take also fills the note's pressure curve.
        EXPECT_FALSE (note.pressurePoints.empty());
        EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { note.id });
        EXPECT_TRUE (roll->performTake->pitchPaintTrail.empty());
        EXPECT_FALSE (roll->performTake->pitchPainting);
        // The note and its curves are made in one undo step.
        EXPECT_EQ (store().getUndoCount(), 1u);
    }

    // A take of 0.05 beats or less makes nothing, and still empties the trail.
    store().clearNotes();
    roll->performTake->pitchPainting = true;
    roll->performTake->pitchPaintTrail = { { 1.0, 60.0, 0.5 } };
    // The take lasts from 1.0 to 1.04, which is 0.04 beats and so under the limit.
    roll->playheadBeat = 1.04;
    releaseAt ({ 300.0f, yOfPitch (60) });
    EXPECT_TRUE (store().getNotes().empty());
    EXPECT_TRUE (roll->performTake->pitchPaintTrail.empty());
}
