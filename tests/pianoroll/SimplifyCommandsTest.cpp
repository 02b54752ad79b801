// The simplify commands on a real note store: what opens, the dialog's numbers and place, the
// previews, Apply and Cancel, and the single undo step.
#include "RollTestSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/curves/RollCurveSteps.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include <gtest/gtest.h>

#include <cmath>
#include "pianoroll/curves/RollCurveCommands.h"

using namespace RollTestSupport;

namespace
{
// Spreads `count` points evenly from time 0 to 1 on three sine cycles with a faster, smaller
// ripple on top, so that a small budget cannot reproduce the curve exactly. The step divides by
// count - 1, so `count` must be at least 2.
std::vector<PitchPoint> wavyCurve (int count)
{
    std::vector<PitchPoint> points;

    for (int i = 0; i < count; ++i)
    {
        const double t = (double) i / (count - 1);
        PitchPoint p (t, 2.0 * std::sin (6.283185307179586 * 3.0 * t) + 0.3 * std::sin (t * 71.0));
        // Some points carry a tiny handle or the broken flag, so a restore that kept only times
        // and values would fail samePoints. Points 0 and 35 have both.
        p.handleOutX = i % 7 == 0 ? 0.001 : 0.0;
        p.handlesBroken = i % 5 == 0;
        points.push_back (p);
    }

    return points;
}

// The values swing between 0.2 and 0.8, about nine points to a cycle. As in wavyCurve, `count`
// must be at least 2.
std::vector<PitchPoint> flatExpression (int count)
{
    std::vector<PitchPoint> points;

    for (int i = 0; i < count; ++i)
        points.emplace_back ((double) i / (count - 1), 0.5 + 0.3 * std::sin (i * 0.7));

    return points;
}

// Compares with no tolerance on purpose: Cancel and undo have to put back the stored numbers
// themselves, not a refit that comes close.
bool samePoints (const std::vector<PitchPoint>& a, const std::vector<PitchPoint>& b)
{
    if (a.size() != b.size())
        return false;

    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].time != b[i].time || a[i].value != b[i].value || a[i].handleOutX != b[i].handleOutX
            || a[i].handlesBroken != b[i].handlesBroken || a[i].origin != b[i].origin)
            return false;

    return true;
}

struct SimplifyCommands : ::testing::Test, RollFixture<>
{
    int addNote (std::vector<PitchPoint> pitch)
    {
        const int id = sequence.addNoteAt (60, 0.0, 4.0);
        sequence.setPitchPoints (id, pitch);
        // The roll works on its own copy of the notes, so a change made directly in the store has
        // to be synced before a command runs on it.
        roll->syncNotesFromModel();
        return id;
    }

    // Sets the selected set as well as the primary note, because a pitch simplify counts the set
    // and leaves out a primary note that is not in it.
    void select (int id)
    {
        roll->noteSelection.selectedNoteIds = { id };
        roll->noteSelection.primaryNoteId = id;
    }

    /** Lets the message loop delete a dialog that a callback closed. */
    static void settle()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
};
} // namespace

// Follows one edit through its whole life: open, preview twice, cancel, reopen, apply, undo. The
// undo step is taken on opening, and previews then rewrite the store without adding more.
TEST_F (SimplifyCommands, APitchSimplifyOpensWithABudgetAndOneUndoStepAndCancelRestoresExactly)
{
    const auto original = wavyCurve (300);
    const int id = addNote (original);
    select (id);
    const auto undoBefore = sequence.getUndoCount();

    RollCurveCommands { *roll }.openPitchSimplify();

    auto* dialog = RollCoreSteps { *roll }.getSimplifyDialog();
    ASSERT_NE (dialog, nullptr);
    // The budget is capped at 64 although the curve has 300 points, and it starts at three
    // quarters of the cap: 0.75 x 64 = 48.
    EXPECT_EQ (dialog->maxPoints, 64);
    EXPECT_EQ (dialog->targetPoints, 48);
    EXPECT_EQ (dialog->curveCount, 1);
    EXPECT_EQ (dialog->totalPoints, 300);
    EXPECT_EQ (dialog->getParentComponent(), roll.get());
    EXPECT_EQ (sequence.getUndoCount(), undoBefore + 1);

    // The first preview is in the store as soon as the dialog shows.
    EXPECT_LE (sequence.findNote (id)->pitchPoints.size(), 48u);

    // Going down to 10 and back up to 30 stands for a drag of the control. Both previews reach the
    // store, yet the undo count stays one above where it began.
    dialog->onPointsChanged (10);
    dialog->onPointsChanged (30);
    EXPECT_LE (sequence.findNote (id)->pitchPoints.size(), 30u);
    EXPECT_EQ (sequence.getUndoCount(), undoBefore + 1);

    // The roll lets go of the dialog at once, but its deletion waits for the message loop, so
    // `dialog` must not be used after settle().
    dialog->onCancel();
    EXPECT_EQ (RollCoreSteps { *roll }.getSimplifyDialog(), nullptr);
    EXPECT_TRUE (samePoints (sequence.findNote (id)->pitchPoints, original));
    settle();

    // The remembered budget starts the next dialog; undo returns to the state before opening.
    RollCurveCommands { *roll }.openPitchSimplify();
    ASSERT_NE (RollCoreSteps { *roll }.getSimplifyDialog(), nullptr);
    // The 30 comes from the last preview of the cancelled dialog: Cancel restores the curve but
    // not the budget.
    EXPECT_EQ (RollCoreSteps { *roll }.getSimplifyDialog()->targetPoints, 30);
    RollCoreSteps { *roll }.getSimplifyDialog()->onApply();
    settle();
    EXPECT_LE (sequence.findNote (id)->pitchPoints.size(), 30u);
    // One undo leads from the applied refit straight to the 300 original points, with no preview
    // in between.
    sequence.undo();
    EXPECT_TRUE (samePoints (sequence.findNote (id)->pitchPoints, original));
}

// With three points and a budget of three there is nothing to refit, so any change seen here comes
// from the toggles alone.
TEST_F (SimplifyCommands, TheTogglesApplyEvenWhenTheBudgetKeepsEveryPoint)
{
    const int id = addNote ({ PitchPoint (0.0, 0.2), PitchPoint (0.4, 1.6), PitchPoint (1.0, 3.4) });
    // Handles on the middle point give removeBeziers something to remove.
    sequence.setPitchPointHandles (id, 1, -0.1, 0.0, 0.1, 0.2);
    roll->syncNotesFromModel();
    select (id);
    RollCurveCommands { *roll }.openPitchSimplify();

    auto* dialog = RollCoreSteps { *roll }.getSimplifyDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->maxPoints, 3);
    EXPECT_EQ (dialog->targetPoints, 2);   // 0.75 x 3 = 2.25 rounds to 2

    // Setting the flags changes nothing by itself; the next onPointsChanged applies them. Of the
    // values, 1.6 then rounds up to 2 and 3.4 down to 3.
    dialog->removeBeziers = true;
    dialog->roundToSemitone = true;
    dialog->onPointsChanged (3);

    const auto& points = sequence.findNote (id)->pitchPoints;
    ASSERT_EQ (points.size(), 3u);
    EXPECT_EQ (points[1].value, 2.0);
    EXPECT_FALSE (points[1].hasHandles());
    EXPECT_EQ (points[2].value, 3.0);
}

// A remembered budget of -1 means none. Three quarters of 6 is 4.5 and goes to 4, while 7.5 from
// 10 goes to 8. A remembered 80 is cut to the maximum of 64, a remembered 1 is ignored in favour
// of 48, and 5 out of 12 is used as it is.
TEST_F (SimplifyCommands, StartingBudgetsRoundHalvesToEven)
{
    struct Case { int maxPoints, remembered, expected; };
    const Case cases[] = { { 6, -1, 4 }, { 10, -1, 8 }, { 3, -1, 2 }, { 64, -1, 48 }, { 64, 80, 64 }, { 64, 1, 48 }, { 12, 5, 5 } };

    for (const auto& c : cases)
        EXPECT_EQ (RollCurveSteps::initialSimplifyBudget (c.maxPoints, c.remembered), c.expected) << c.maxPoints << " " << c.remembered;
}

// The dialog is 340 x 196 before scaling, so 150% gives 510 x 294, centred at (1200 - 510) / 2 =
// 345. A roll that is too small moves the dialog but does not shrink it.
TEST_F (SimplifyCommands, TheDialogSitsLowInTheMiddleOfTheRollAtTheUiScale)
{
    pinned.settings.uiScale = 150;
    roll->setSize (1200, 800);
    EXPECT_EQ (RollCurveSteps { *roll }.simplifyDialogBounds(), juce::Rectangle<int> (345, 429, 510, 294));

    pinned.settings.uiScale = 200;
    roll->setSize (500, 300);   // larger than the roll: pinned to the top-left corner
    EXPECT_EQ (RollCurveSteps { *roll }.simplifyDialogBounds(), juce::Rectangle<int> (0, 0, 680, 392));
}

TEST_F (SimplifyCommands, NothingToSimplifyIsSaidWithoutAnUndoStep)
{
    const int id = addNote ({ PitchPoint (0.0, 0.0), PitchPoint (1.0, 2.0) });
    select (id);
    const auto undoBefore = sequence.getUndoCount();
    // Read before the command runs, so the 50 ms tolerance only has to cover the time the command
    // takes.
    const auto now = juce::Time::getMillisecondCounter();

    RollCurveCommands { *roll }.openPitchSimplify();

    EXPECT_EQ (RollCoreSteps { *roll }.getSimplifyDialog(), nullptr);
    EXPECT_EQ (roll->hoverHints->statusText, "Nothing to simplify: selection has fewer than 3 pitch points");
    EXPECT_NEAR ((double) (roll->hoverHints->statusUntilMs - now), 4000.0, 50.0);
    EXPECT_EQ (sequence.getUndoCount(), undoBefore);
}

// Two pitch points leave nothing to refit, so the same command moves on to the 40 slide points.
// Cancel then has to restore the slide curve, not the pitch curve.
TEST_F (SimplifyCommands, SimplePitchOpensTheFirstBusyExpressionCurveWhileTheNotesAreEdited)
{
    const int id = addNote ({ PitchPoint (0.0, 0.0), PitchPoint (1.0, 2.0) });
    const auto slide = flatExpression (40);
    sequence.setSlidePoints (id, slide);
    roll->syncNotesFromModel();
    select (id);

    RollCurveCommands { *roll }.openPitchSimplify();

    EXPECT_EQ (roll->hoverHints->statusText, "Pitch is already simple - opening Expression Simplify");
    auto* dialog = RollCoreSteps { *roll }.getSimplifyDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->totalPoints, 40);
    EXPECT_LT (sequence.findNote (id)->slidePoints.size(), 40u);

    dialog->onCancel();
    EXPECT_TRUE (samePoints (sequence.findNote (id)->slidePoints, slide));
    EXPECT_TRUE (sequence.findNote (id)->slideEdited);
    settle();
}

// The 40 points split into 10 before the span, 21 selected (10 to 30 inclusive) and 9 after it.
TEST_F (SimplifyCommands, ASegmentSimplifyRefitsOnlyBetweenTheSelectedPoints)
{
    const auto original = wavyCurve (40);
    const int id = addNote (original);
    std::set<std::pair<int, int>> points;

    for (int i = 10; i <= 30; ++i)
        points.insert ({ id, i });

    RollCurveCommands { *roll }.openSegmentSimplify (id, points);
    auto* dialog = RollCoreSteps { *roll }.getSimplifyDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->totalPoints, 21);
    dialog->onPointsChanged (4);

    // The ten points before the span and the nine after it stay; the span holds 2 to 4 new ones
    // from its first selected point to its last.
    const auto& now = sequence.findNote (id)->pitchPoints;
    // Nineteen points lie outside the span, so a store of 23 means 4 new ones. The subtraction is
    // unsigned: fewer than 19 would wrap to a huge number and fail the upper check.
    const auto refitted = now.size() - 19u;
    ASSERT_GE (refitted, 2u);
    ASSERT_LE (refitted, 4u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ (now[i].time, original[i].time);
    // Old point 31 is the first after the span. With 4 new points it now sits at index 14.
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ (now[10 + refitted + i].time, original[31 + i].time);
    // The refit works out the span's ends anew, so they get a tolerance, while the untouched
    // points above must match exactly.
    EXPECT_NEAR (now[10].time, original[10].time, 1.0e-12);
    EXPECT_NEAR (now[9 + refitted].time, original[30].time, 1.0e-12);

    dialog->onApply();
    EXPECT_EQ (RollCoreSteps { *roll }.getSimplifyDialog(), nullptr);
    // Selected points are held by index, and after a refit the old indices would name other
    // points.
    EXPECT_TRUE (roll->noteSelection.selectedPoints.empty());
    settle();

    // Two selected points are not enough.
    RollCurveCommands { *roll }.openSegmentSimplify (id, { { id, 1 }, { id, 2 } });
    EXPECT_EQ (RollCoreSteps { *roll }.getSimplifyDialog(), nullptr);
}

// An LFO span refers to lane points by index, so a preview that leaves two points has to drop a
// span on points 3 and 4. Cancel must bring back the spans along with the points.
TEST_F (SimplifyCommands, ALaneCancelBringsBackTheSpansAPreviewDropped)
{
    const int laneId = sequence.addCCLane (74, "Slide");
    std::vector<PitchPoint> points;
    for (int i = 0; i < 30; ++i)
        points.emplace_back (i * 0.5, 0.5 + 0.4 * std::sin (i * 0.9));
    sequence.addCCLanePoints (laneId, points);

    {
        auto* lane = sequence.editCCLane (laneId);
        LfoSpan span;
        span.t0 = lane->points[3].time;
        span.t1 = lane->points[4].time;
        span.ai0 = 3;
        span.ai1 = 4;
        lane->lfoSpans.push_back (span);
        sequence.housekeep();
    }

    // The lane command takes no argument; it finds its lane through the state of the expression
    // panel.
    roll->expressionPanel.expressionPanelOpen = true;
    roll->expressionPanel.expressionTab = 4;
    roll->expressionPanel.expressionLaneId = laneId;
    RollCurveCommands { *roll }.openCCLaneSimplify();

    auto* dialog = RollCoreSteps { *roll }.getSimplifyDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->onPointsChanged (2);
    EXPECT_EQ (sequence.getCCLanes().front().points.size(), 2u);
    EXPECT_TRUE (sequence.getCCLanes().front().lfoSpans.empty());

    dialog->onCancel();
    const auto lane = sequence.getCCLanes().front();
    EXPECT_TRUE (samePoints (lane.points, points));
    ASSERT_EQ (lane.lfoSpans.size(), 1u);
    EXPECT_EQ (lane.lfoSpans[0].ai0, 3);
    // The roll's local copy of the lane must regain the span as well, not just the store.
    EXPECT_EQ (roll->getLocalLanes().front().lfoSpans.size(), 1u);
    settle();
}

// The totals tell the notes apart: 20 means the selected note alone, 50 would mean both. The
// maximum is 20 here because the curve is shorter than the cap of 64.
TEST_F (SimplifyCommands, APitchSimplifyCountsTheSelectedNotesButNotAPrimaryNoteOutsideThem)
{
    const int selected = addNote (wavyCurve (20));
    const int primary = addNote (wavyCurve (30));
    roll->noteSelection.selectedNoteIds = { selected };
    roll->noteSelection.primaryNoteId = primary;

    RollCurveCommands { *roll }.openPitchSimplify();
    auto* dialog = RollCoreSteps { *roll }.getSimplifyDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->curveCount, 1);
    EXPECT_EQ (dialog->totalPoints, 20);
    EXPECT_EQ (dialog->maxPoints, 20);
    EXPECT_EQ (sequence.findNote (primary)->pitchPoints.size(), 30u) << "the primary note is left alone";
    dialog->onCancel();
    settle();
}
