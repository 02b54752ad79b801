// The expression editor under the grid, pressed, dragged and released as a musician would after a
// paint: its value mappings and body grid, velocity strokes, point, group, handle and segment drags,
// the ruler's range, the resize edge, the slide, and the controller lane menus with learn. The roll
// is 1046 x 600 with the body at the bottom.
#include "PaintRecorder.h"
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/view/RollViewSteps.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/view/RollExpressionGeometry.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"

#include <set>

using namespace RollTestSupport;

namespace
{
// Inherits the constructors of HeldMenuRoll and makes three inherited members public, so that the
// tests can set the panel's state and read the editor's and the gesture's flags directly instead
// of reaching them through the mouse.
class EditorRoll : public HeldMenuRoll
{
public:
    using HeldMenuRoll::HeldMenuRoll;
    using PianoRollEditor::expressionPanel;
    using PianoRollEditor::expressionEditor;
    using PianoRollEditor::gesture;
};

/** Every item of a menu and its submenus, in order, by id. */
void collectItems (const juce::PopupMenu& menu, std::vector<const juce::PopupMenu::Item*>& out)
{
    // The iterator walks one menu level, so submenus are entered by recursion. An item that opens
    // a submenu is replaced by that submenu's items and is not listed itself, and separators are
    // left out.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            collectItems (*item.subMenu, out);
        else if (! item.isSeparator)
            out.push_back (&item);
    }
}

// Gives the first item with the id in depth-first order, or nullptr. The pointer leads into the
// menu itself, so it is good only while that menu exists and is not rebuilt; the tests look an
// item up again for each check.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
{
    std::vector<const juce::PopupMenu::Item*> items;
    collectItems (menu, items);
    for (const auto* item : items)
        if (item->itemID == id)
            return item;
    return nullptr;
}

// Fixture that writes the panel's state straight into the roll and then plays mouse events on it.
// Points in a note's curve have times from 0 to 1 of the note's length, while controller lane
// points have times in beats, so the same drag is checked in different units on the two.
class ExpressionEditor : public ProcessorRollTest<EditorRoll>
{
protected:
    // Opens the editor without its animation: a slide of 1 is fully open. Tab 0 holds the
    // velocities, 1 pressure, 2 slide, 3 pan and 4 the controller lane. The y helpers compute from
    // body, which is refreshed here and nowhere else, so call this again after the roll or the
    // panel changes size.
    void open (int tab, int bodyHeight = 150)
    {
        roll->expressionPanel.expressionPanelHeight = bodyHeight;
        roll->expressionPanel.expressionPanelOpen = true;
        roll->expressionPanel.expressionPanelSlide = 1.0f;
        roll->expressionPanel.expressionTab = tab;
        paint();
        body = RollExpressionGeometry { *roll }.getExpressionPanelBounds();
    }

    // Paints into a throwaway image for the effect on the roll's own state. Use RecordedPaint
    // instead where the drawing itself is checked.
    void paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
    }

    // Screen y of a curve value. The body spans -0.1 to 1.0, so zero lies one eleventh of the
    // height above the bottom: in a 150 px body 0 is 13.6 px up, 0.5 is 81.8 px up and 1.0 is the
    // top edge.
    float yOfValue (double v) const { return body.getBottom() - (float) ((v + 0.1) / 1.1) * body.getHeight(); }
    // Screen y of a velocity. The 126 steps from 1 to 127 fill the whole body, with no band below
    // as the curves have: 1 is the bottom edge, 64 the middle and 127 the top edge.
    float yOfVelocity (int v) const { return body.getBottom() - (float) (v - 1) / 126.0f * body.getHeight(); }

    // Builds a JUCE event whose mouse-down position is pressedAt, so distances measured from the
    // press are right during a drag. The event and press times are both now, and the was-dragged
    // flag stays false even for drags.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, pressedAt, now, clicks, false };
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Stored before the event is built, because event() reads it as the mouse-down position.
        // It then holds for the drags and the release that follow.
        pressedAt = at;
        roll->mouseDown (event (at, mods));
    }
    void drag (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { roll->mouseDrag (event (at, mods)); }
    // The release carries no button or key flags, whichever button made the stroke, so
    // right-button strokes end through the same call.
    void release (juce::Point<float> at) { roll->mouseUp (event (at, juce::ModifierKeys())); }
    /** A right-button stroke along the editor's ruler from one beat to another (no drag when they meet). */
    void markRulerRange (double fromBeat, double toBeat)
    {
        // The ruler's y is asked for at each stroke, since the header moves with the panel's
        // height.
        const float rulerY = RollExpressionGeometry { *roll }.getExpressionPanelHeaderBounds().getCentreY();
        press ({ xOfBeat (fromBeat), rulerY }, juce::ModifierKeys::rightButtonModifier);
        if (toBeat != fromBeat)
            drag ({ xOfBeat (toBeat), rulerY }, juce::ModifierKeys::rightButtonModifier);
        release ({ xOfBeat (toBeat), rulerY });
    }

    // Adds a note of pitch 60 straight to the sequence and returns its id. The roll does not learn
    // of such a change by itself here, so it is synced by hand. Pressure times are fractions of
    // the length: 0.25 in an 8-beat note is 2 beats after its start.
    int addNote (double start, double length, std::vector<PitchPoint> pressure = {})
    {
        auto note = makeNote (60, start, length);
        note.pressurePoints = std::move (pressure);
        const int id = sequence().addNote (note);
        roll->syncNotesFromModel();
        return id;
    }

    // The curve tabs edit the primary note, so the tests set it before they open one. The
    // selection is replaced by the same single note, which keeps the two in agreement.
    void selectPrimary (int id)
    {
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = { id };
    }

    // Adds a lane for controller 1 with its points at the given beats, and makes it the lane shown
    // on tab 4. The points go into the sequence, so the roll's local lanes are refreshed
    // afterwards.
    int addLane (std::vector<std::pair<double, double>> points)
    {
        const int id = sequence().addCCLane (1, "Mod");
        for (const auto& [beat, value] : points)
            sequence().insertCCLanePoint (id, beat, value);
        RollNoteEditSteps { *roll }.refreshLocalCCLanes();
        roll->expressionPanel.expressionLaneId = id;
        return id;
    }

    // The id must belong to a stored note, as there is no null check. The result is a reference to
    // the curve rather than a copy, so call this again after an edit instead of holding on to it.
    const std::vector<PitchPoint>& pressure (int id) { return sequence().findNote (id)->pressurePoints; }

    /** An 8-beat note, primary, whose flat pressure curve carries one LFO span anchored on its
        points 1 and 2 (times 0.25 and 0.75); the editor is open on the pressure tab. */
    int addNoteWithPressureLfo()
    {
        const int id = addNote (0.0, 8.0, { { 0.0, 0.5 }, { 0.25, 0.5 }, { 0.75, 0.5 }, { 1.0, 0.5 } });
        NoteData note = *sequence().findNote (id);
        ExpressionLfoSpan span;
        span.type = (int) ExpressionKind::pressure;
        // The span's ends repeat the times of the points that ai0 and ai1 index. In the 8-beat
        // note the anchors stand at beats 2 and 6, which is where the tests press.
        span.t0 = 0.25;
        span.t1 = 0.75;
        span.ai0 = 1;
        span.ai1 = 2;
        span.cycles = 2.0;
        span.depth = 1.0;
        span.shape = { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.75, -1.0 }, { 1.0, 0.0 } };
        note.expressionLfoSpans = { span };
        sequence().replaceNote (id, note);
        // The span has to be in the stored note before this runs, since only the id is passed. The
        // sync comes last so that the roll sees the rendered note.
        RollNoteEditSteps { *roll }.renderExpressionLfos (id);
        roll->syncNotesFromModel();
        selectPrimary (id);
        open (1, 150);
        roll->expressionEditor->expressionSnap = false;   // the drags land where the mouse is
        return id;
    }

    // The editor's body in roll coordinates, as of the last open().
    juce::Rectangle<float> body;
    // Where the current stroke was pressed, in roll coordinates.
    juce::Point<float> pressedAt;
};
} // namespace

TEST_F (ExpressionEditor, aNewRollStartsClosedOnStrikeVelocityWithSnapOnAndPressureAndSlideArmed)
{
    EXPECT_FALSE (roll->expressionPanel.expressionPanelOpen);
    EXPECT_EQ (roll->expressionPanel.expressionPanelSlide, 0.0f);
    EXPECT_EQ (roll->expressionPanel.expressionTab, 0);
    // Lane and note ids use -1 for none. Deleting the lane on show brings this field back to -1
    // and the tab back to 0.
    EXPECT_EQ (roll->expressionPanel.expressionLaneId, -1);
    EXPECT_EQ (roll->expressionEditor->velocityEditMode, 0) << "Strike";
    EXPECT_TRUE (roll->expressionEditor->expressionSnap) << "Snap on";
    EXPECT_FALSE (roll->gesture->laneLock) << "Lock off";
    EXPECT_TRUE (roll->recordArms.recordSwitches.pressureRecordArmed);
    EXPECT_TRUE (roll->recordArms.recordSwitches.slideRecordArmed);
    EXPECT_FALSE (roll->expressionEditor->panRecordArmed);
    EXPECT_FALSE (roll->expressionEditor->velocityRecordArmed);
}

TEST_F (ExpressionEditor, valueMappingsSpanTheBodyAndTheSnapStepFollowsItsHeight)
{
    // A body written out by hand, with y from 400 to 550, so the mappings are checked apart from
    // the roll's layout. One velocity step is 150 / 126 = 1.19 px, which is enough for whole
    // velocities to survive the trip to y and back.
    const juce::Rectangle<float> b (46.0f, 400.0f, 1000.0f, 150.0f);
    EXPECT_EQ (RollExpressionGeometry::yToVelocity (b.getBottom(), b), 1);
    EXPECT_EQ (RollExpressionGeometry::yToVelocity (b.getY(), b), 127);
    EXPECT_EQ (RollExpressionGeometry::yToVelocity (b.getY() - 50.0f, b), 127);
    for (const int v : { 1, 37, 64, 127 })
        EXPECT_EQ (RollExpressionGeometry::yToVelocity (RollViewSteps::velocityToY (v, b), b), v);
    // Zero lies at 550 - 150 / 11 = 536.36. Half a pixel lower the bare formula gives about
    // -0.004, and the expected answer is exactly 0: the band below zero gives room to grab points
    // at zero, not negative values.
    EXPECT_DOUBLE_EQ (RollExpressionGeometry { *roll }.yToExpressionValue (b.getBottom() - b.getHeight() / 11.0f + 0.5f, b), 0.0) << "the band below zero reads 0";
    // A distance converts without the 0.1 offset that a position has: 15 / 150 * 1.1 = 0.11. A
    // body without height must give 0 rather than divide by zero.
    EXPECT_NEAR (RollExpressionGeometry::expressionPixelsToValue (15.0f, b), 0.11, 1e-6);
    EXPECT_EQ (RollExpressionGeometry::expressionPixelsToValue (15.0f, b.withHeight (0.0f)), 0.0);

    // Both sides of each threshold are listed: the step becomes 0.1 at 180 px and 0.05 at 300 px,
    // and one pixel less still gives the coarser step.
    const std::pair<float, double> steps[] = { { 150.0f, 0.25 }, { 179.0f, 0.25 }, { 180.0f, 0.1 }, { 299.0f, 0.1 }, { 300.0f, 0.05 } };
    for (const auto& [height, step] : steps)
        EXPECT_EQ (RollExpressionGeometry::expressionValueSnapStep (height), step) << height;
}

TEST_F (ExpressionEditor, curveBodyValueGridThinsWithTheBodysHeight)
{
    const int id = addNote (0.0, 4.0, { { 0.0, 0.5 }, { 1.0, 0.5 } });
    selectPrimary (id);
    roll->setSize (kDefaultRollWidth, 800);
    struct Case { int height; bool tenPercent, twentyFive; int faintLines; };
    // The labels and lines change at the same heights as the snap step. The faint counts fit the
    // steps strictly between 0 and 1 without the quarters: 0.1 to 0.9 is nine lines less the half
    // line, so 8, and 0.05 to 0.95 is nineteen less three, so 16.
    const Case cases[] = { { 150, false, true, 0 }, { 180, true, false, 8 }, { 300, true, false, 16 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        // Reopened for each case, because both the label area and the line filter below are taken
        // from body.
        open (1, c.height);
        RecordedPaint painted (*roll);
        // The labels stand in the key column. The 8 px above and below take in the text of labels
        // centred on the body's edges.
        const juce::Rectangle<float> labels (0.0f, body.getY() - 8.0f, (float) roll->viewModel.keyColumnWidth, body.getHeight() + 16.0f);
        EXPECT_EQ (painted.recorder->wrote ("10%", labels), c.tenPercent);
        EXPECT_EQ (painted.recorder->wrote ("25%", labels), c.twentyFive);
        int faint = 0;
        const auto border = ThemeManager::instance().getBorderColour().withAlpha (0.2f);
        for (const auto& f : painted.recorder->fillsWithin (body))
            if (f.area.getHeight() == 1.0f && f.area.getWidth() == body.getWidth() && f.colour == border)
                ++faint;
        EXPECT_EQ (faint, c.faintLines);
    }
}

TEST_F (ExpressionEditor, aVelocityStrokeAcrossThreeBarsSetsEachInOneUndoStep)
{
    // None of the three is selected or primary. A stroke finds notes by how near their start is to
    // the mouse, unlike findVelocityBarAt, which needs a selected or primary note.
    const int a = addNote (1.0, 1.0), b = addNote (3.0, 1.0), c = addNote (5.0, 1.0);
    open (0);
    const auto before = sequence().getUndoCount();
    press ({ xOfBeat (1.0), yOfVelocity (30) });
    // No note starts near beat 2, so this step paints nothing. The first note must keep its 30
    // although the mouse is at 60 above its far end, because the start counts and not the length.
    drag ({ xOfBeat (2.0), yOfVelocity (60) });
    drag ({ xOfBeat (3.0) + 6.0f, yOfVelocity (60) });
    drag ({ xOfBeat (5.0) - 9.0f, yOfVelocity (90) });
    release ({ xOfBeat (5.0), yOfVelocity (90) });
    EXPECT_EQ (sequence().findNote (a)->velocity, 30);
    EXPECT_EQ (sequence().findNote (b)->velocity, 60) << "a start 6 px away is painted";
    EXPECT_EQ (sequence().findNote (c)->velocity, 90) << "a start 9 px away is painted";
    EXPECT_EQ (sequence().getUndoCount(), before + 1);
    EXPECT_FALSE (roll->expressionEditor->velocityPaintActive);

    // Mode 1 edits the release velocity. A press without a drag is enough to paint, and the strike
    // velocity of 60 from the stroke above must stay.
    roll->expressionEditor->velocityEditMode = 1;
    press ({ xOfBeat (3.0), yOfVelocity (10) });
    release ({ xOfBeat (3.0), yOfVelocity (10) });
    EXPECT_EQ (sequence().findNote (b)->releaseVelocity, 10) << "Release mode paints the release velocity";
    EXPECT_EQ (sequence().findNote (b)->velocity, 60);
}

TEST_F (ExpressionEditor, velocityBarsArePickedOnlyForThePrimaryOrASelectedNote)
{
    // Both notes start at beat 2 with the same pitch, so their bars lie on top of each other and
    // the selection or the primary note decides which one is picked.
    const int first = addNote (2.0, 1.0), second = addNote (2.0, 2.0);
    const int ghost = addNote (6.0, 1.0);
    sequence().setNoteGhosted (ghost, true);
    roll->syncNotesFromModel();
    open (0);
    // The picks below expect the knobs at velocity 100, the velocity these notes are taken to
    // have. The offsets they use, 10 and 14 px, then 11 and 15 px, lie just inside the reach of 12
    // by 16.
    const float knobY = yOfVelocity (100);
    EXPECT_EQ (RollExpressionGeometry { *roll }.findVelocityBarAt (xOfBeat (2.0), knobY), -1) << "no note is primary or selected";
    roll->noteSelection.selectedNoteIds = { ghost };
    EXPECT_EQ (RollExpressionGeometry { *roll }.findVelocityBarAt (xOfBeat (6.0), knobY), -1) << "ghosted notes are never picked";
    roll->noteSelection.selectedNoteIds = { second };
    EXPECT_EQ (RollExpressionGeometry { *roll }.findVelocityBarAt (xOfBeat (2.0) + 10.0f, knobY + 14.0f), second) << "selected bars reach 12 x 16 px";
    roll->noteSelection.primaryNoteId = first;
    roll->noteSelection.selectedNoteIds.clear();
    EXPECT_EQ (RollExpressionGeometry { *roll }.findVelocityBarAt (xOfBeat (2.0) - 11.0f, knobY - 15.0f), first) << "so does the primary note's";
    // Closing the panel must switch off both searches, even though the primary note's bar would
    // still be under the given position.
    roll->expressionPanel.expressionPanelOpen = false;
    EXPECT_EQ (RollExpressionGeometry { *roll }.findVelocityBarAt (xOfBeat (2.0), knobY), -1);
    EXPECT_EQ (RollExpressionGeometry { *roll }.findNoteStartNearX (xOfBeat (2.0)), -1) << "nothing is picked while closed";
}

TEST_F (ExpressionEditor, snappedPointsLandOnTheValueStepAndStayBetweenTheirNeighbours)
{
    const int id = addNote (0.0, 8.0, { { 0.0, 0.5 }, { 1.0, 0.5 } });
    selectPrimary (id);
    open (1, 150);
    roll->expressionEditor->expressionSnap = true;
    const auto before = sequence().getUndoCount();

    // The press lands on no existing point, so it inserts one, which becomes index 1 between the
    // two ends. The snap step of a 150 px body is 0.25, and neither 0.62 nor the later 0.33 is a
    // multiple of it.
    press ({ xOfBeat (3.1), yOfValue (0.62) });
    ASSERT_EQ (pressure (id).size(), 3u);
    // An exact zero from fmod can be asked for because quarters have exact binary values. The same
    // check with the 0.1 step of a taller body would meet rounding errors.
    EXPECT_EQ (std::fmod (pressure (id)[1].value, 0.25), 0.0) << pressure (id)[1].value;
    drag ({ xOfBeat (5.2), yOfValue (0.33) });
    EXPECT_EQ (std::fmod (pressure (id)[1].value, 0.25), 0.0) << pressure (id)[1].value;
    // Beat 20 is far past the end of the 8-beat note. The point stops at 0.999 instead of passing
    // the last one, which keeps the curve's points in time order.
    drag ({ xOfBeat (20.0), yOfValue (0.9) });
    EXPECT_NEAR (pressure (id)[1].time, 1.0 - 0.001, 1e-12) << "kept 0.001 before the last point";
    release ({ xOfBeat (20.0), yOfValue (0.9) });
    EXPECT_EQ (sequence().getUndoCount(), before + 1) << "the insertion and its drag are one step";
}

TEST_F (ExpressionEditor, aGroupDragMovesEverySelectedPointByTheSameOffset)
{
    const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, { 0.25, 0.3 }, { 0.5, 0.4 }, { 1.0, 0.5 } });
    selectPrimary (id);
    open (1, 220);
    // The selection holds indices into one curve, so it goes together with the id of the note they
    // belong to. Both have to be set for the drag to move the group.
    roll->expressionEditor->selectedExpressionPoints = { 1, 2 };
    roll->expressionEditor->selectedExpressionPointsNoteId = id;

    press ({ xOfBeat (2.0), yOfValue (0.3) });
    // One beat to the right is 1 / 8 = 0.125 of the note and the value rises by 0.2, so the points
    // go from 0.25 and 0.5 to 0.375 and 0.625. Snap is still on; at 220 px its step is 0.1, and
    // the new values of 0.5 and 0.6 lie on it.
    drag ({ xOfBeat (3.0), yOfValue (0.5) });
    release ({ xOfBeat (3.0), yOfValue (0.5) });
    const auto& points = pressure (id);
    EXPECT_NEAR (points[1].time, 0.375, 0.002);
    EXPECT_NEAR (points[2].time, 0.625, 0.002);
    EXPECT_NEAR (points[1].value, 0.5, 0.01);
    EXPECT_NEAR (points[2].value, 0.6, 0.01);
    EXPECT_DOUBLE_EQ (points[0].value, 0.2) << "unselected points stay";
}

TEST_F (ExpressionEditor, handlesPulledFromABarePointWaitEightPixelsAndSegmentBendsStayInside)
{
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, { 0.5, 0.8 }, { 1.0, 0.2 } });
    selectPrimary (id);
    open (1, 220);

    const juce::Point<float> point (xOfBeat (4.0), yOfValue (0.8));
    // An Alt press on a point without handles pulls a new pair out of it. The 8 px wait keeps a
    // slightly shaky click from leaving tiny handles behind.
    press (point, alt);
    drag (point.translated (5.0f, 0.0f), alt);
    EXPECT_FALSE (pressure (id)[1].hasHandles()) << "under 8 px nothing happens";
    drag (point.translated (-20.0f, 0.0f), alt);
    // Handles are offsets from their point, measured in x as a fraction of the note's length.
    // Twenty pixels are therefore divided by the width of the whole note, 8 beats.
    EXPECT_NEAR (pressure (id)[1].handleInX, -20.0 / (8.0 * kPixelsPerBeat), 1e-6) << "left of the press: the in-handle";
    EXPECT_NEAR (pressure (id)[1].handleOutX, 20.0 / (8.0 * kPixelsPerBeat), 1e-6) << "a new pair is mirrored, Alt or not";
    EXPECT_FALSE (pressure (id)[1].handlesBroken);
    release (point);

    sequence().setPressurePoints (id, { { 0.0, 0.2 }, { 1.0, 0.6 } });
    roll->syncNotesFromModel();
    // Here the Alt press is on the line between two points, half way from 0.2 to 0.6, so it bends
    // the segment instead of pulling handles from a point.
    press ({ xOfBeat (4.0), yOfValue (0.4) }, alt);
    drag ({ xOfBeat (0.1), yOfValue (0.9) }, alt);
    const auto& bent = pressure (id);
    // Beat 0.1 asks for 0.0125 of the segment and is held at 0.05. Both inner handles end at that
    // meeting point, so the first is 0.05 after its point and the second 0.05 - 1.0 = -0.95 from
    // its own.
    EXPECT_NEAR (bent[0].handleOutX, 0.05, 1e-9) << "the bend's meeting point stays 5 % inside the segment";
    EXPECT_NEAR (bent[1].handleInX, 0.05 - 1.0, 1e-9);
    // A bend sets just the inner handle of each end point. Both points are marked broken, so the
    // handles on their two sides no longer count as a mirrored pair.
    EXPECT_TRUE (bent[0].handlesBroken && bent[1].handlesBroken);
    release ({ xOfBeat (0.1), yOfValue (0.9) });
}

TEST_F (ExpressionEditor, rulerRangesSelectTheirPointsOrVanishWhenTooShort)
{
    const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, { 0.3, 0.3 }, { 0.6, 0.4 }, { 1.0, 0.5 } });
    selectPrimary (id);
    open (1);
    // Time snap would move the ends of the ranges to the grid, and the first range, 0.02 beats
    // long, depends on staying where it is drawn.
    roll->gridState.timeSnap = false;

    markRulerRange (2.0, 2.02);
    EXPECT_FALSE (roll->expressionEditor->noteRangeShown) << "0.0025 of the note is too short";

    // Beats 2 to 5 are 0.25 to 0.625 of the note, which takes in the points at 0.3 and 0.6 and
    // leaves out both ends.
    markRulerRange (2.0, 5.0);
    EXPECT_TRUE (roll->expressionEditor->noteRangeShown);
    EXPECT_EQ (roll->expressionEditor->selectedExpressionPoints, (std::set<int> { 1, 2 }));
    EXPECT_EQ (roll->expressionEditor->selectedExpressionPointsNoteId, id);
}

TEST_F (ExpressionEditor, laneDragsMoveOnePointOrTheBoxedOnes)
{
    open (4, 220);
    roll->expressionEditor->expressionSnap = false;
    const int lane = addLane ({ { 1.0, 0.2 }, { 3.0, 0.4 }, { 5.0, 0.6 } });
    paint();
    press ({ xOfBeat (3.0), yOfValue (0.4) });
    // The drag asks for beat 9, beyond the neighbour at beat 5. The gap that is kept is again
    // 0.001, but in beats here, so the point stops at 4.999.
    drag ({ xOfBeat (9.0), yOfValue (0.7) });
    release ({ xOfBeat (9.0), yOfValue (0.7) });
    auto points = sequence().editCCLane (lane)->points;
    EXPECT_NEAR (points[1].time, 5.0 - 0.001, 1e-9) << "a lane point stays before its neighbour";
    EXPECT_NEAR (points[1].value, 0.7, 0.01);

    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    // Ctrl and a drag from an empty place draw a selection box. It runs from beat 0.5 to 5.5 over
    // almost the full height, so it also takes in the point left at 4.999 by the drag before.
    press ({ xOfBeat (0.5), body.getY() + 2.0f }, ctrl);
    drag ({ xOfBeat (5.5), body.getBottom() - 2.0f }, ctrl);
    release ({ xOfBeat (5.5), body.getBottom() - 2.0f });
    EXPECT_EQ (roll->expressionEditor->selectedLanePoints, (std::set<int> { 0, 1, 2 }));
    EXPECT_EQ (roll->expressionEditor->selectedLanePointsLaneId, lane);
}

TEST_F (ExpressionEditor, theResizeEdgeKeepsTheBodyBetween60And400Pixels)
{
    open (0, 150);
    // The edge is measured once, with the body at 150 px. That holds for the whole loop because
    // each round puts the height back to 150 and paints again.
    const float edge = (float) RollCoordinateSteps { *roll }.getGridArea().getBottom();
    // Upward drags are negative and enlarge the body: 150 + 30 = 180. The other two ask for -50
    // and 1050 px and are held at 60 and 400.
    const std::pair<float, int> moves[] = { { -30.0f, 180 }, { 200.0f, 60 }, { -900.0f, 400 } };
    for (const auto& [dy, height] : moves)
    {
        press ({ 500.0f, edge + 1.0f });
        drag ({ 500.0f, edge + 1.0f + dy });
        release ({ 500.0f, edge + 1.0f + dy });
        EXPECT_EQ (roll->expressionPanel.expressionPanelHeight, height) << dy;
        roll->expressionPanel.expressionPanelHeight = 150;
        paint();
    }
}

// The roll of the window's smallest size (588 x 306: header 100, strip 40, ruler 18) keeps 80 px of
// the note grid in sight below its header with the panel open: the body shows 68 of its 150 px
// (never fewer than 60), and the strip's tabs, chips and buttons keep apart on every tab. A roll
// with room shows the body at its set height and the tabs at their full 86 px.
TEST_F (ExpressionEditor, onAShortNarrowRollTheOpenPanelLeavesSomeGridAndItsStripControlsApart)
{
    struct Case
    {
        int width, height, bodyHeight, shownBody;
    };

    // The shown body is the roll's height less 158 px of header, strip and ruler and 80 px of
    // grid, at most the set height and at least 60. A roll 306 px high gives 68, one of 250 gives
    // 12 and so shows 60, and one of 600 limits a set height of 400 to 362.
    for (const auto& c : { Case { 588, 306, 150, 68 }, Case { 588, 250, 150, 60 }, Case { kDefaultRollWidth, kDefaultRollHeight, 150, 150 },
                           Case { kDefaultRollWidth, kDefaultRollHeight, 400, 362 } })
    {
        roll->setSize (c.width, c.height);

        for (int tab = 0; tab < 4; ++tab)
        {
            SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", tab " + juce::String (tab));
            open (tab, c.bodyHeight);
            EXPECT_EQ ((int) body.getHeight(), c.shownBody);
            EXPECT_EQ (roll->expressionPanel.expressionPanelHeight, c.bodyHeight) << "the set height is kept for a taller roll";
            // The grid gets what the fixed parts and the shown body leave over. At 306 px that is
            // the promised 80, but at 250 px the body's minimum of 60 wins and the grid keeps 32.
            EXPECT_EQ (RollCoordinateSteps { *roll }.getGridArea().getHeight(), c.height - 100 - 40 - 18 - c.shownBody);

            const auto bar = RollExpressionGeometry { *roll }.layoutExpressionBar();
            std::vector<juce::Rectangle<float>> controls (bar.tabs.begin(), bar.tabs.end());
            controls.insert (controls.end(), bar.chips.begin(), bar.chips.end());
            // Controls with an empty rectangle take no room on the strip, so they are dropped
            // before the overlap check.
            for (const auto& r : { bar.addChip, bar.strike, bar.release, bar.record, bar.snap, bar.lock, bar.simplify })
                if (! r.isEmpty())
                    controls.push_back (r);

            // Each pair is compared once. JUCE counts rectangles that merely share an edge as not
            // intersecting, so controls may touch but not overlap.
            for (size_t i = 0; i < controls.size(); ++i)
            {
                EXPECT_LE (controls[i].getRight(), (float) c.width) << controls[i].toString();
                for (size_t j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE (controls[i].intersects (controls[j])) << controls[i].toString() << " and " << controls[j].toString();
            }

            if (c.width == kDefaultRollWidth)
            {
                EXPECT_FLOAT_EQ (bar.tabs[3].getWidth(), 86.0f);
            }
        }
    }
}

TEST_F (ExpressionEditor, theSlideStepsAtMostATenthOfASecondAndReversesFromWhereItIs)
{
    std::uint32_t now = 1000;
    // The clock lambda reads the local variable, so the test decides how much time passes between
    // two animation steps.
    roll->setTickClocks ({ [&now] { return now; }, {}, {} });
    RollExpressionGeometry { *roll }.toggleExpressionPanel();
    EXPECT_TRUE (roll->expressionPanel.expressionPanelOpen);
    now += 500;
    // The step is limited to 0.1 s although 0.5 s have passed, and the whole slide takes 0.17 s,
    // so the panel is 0.1 / 0.17 = 0.588 open. Without the limit a single late frame would finish
    // the slide in one jump.
    RollExpressionGeometry { *roll }.animateExpressionPanel (now);
    EXPECT_NEAR (roll->expressionPanel.expressionPanelSlide, 0.1 / 0.17, 1e-6) << "a long gap moves at most 0.1 s worth";
    RollExpressionGeometry { *roll }.toggleExpressionPanel();
    // Closing starts from 0.588 and not from 1. The 17 ms are a tenth of the 0.17 s slide, which
    // gives 0.488.
    now += 17;
    RollExpressionGeometry { *roll }.animateExpressionPanel (now);
    EXPECT_NEAR (roll->expressionPanel.expressionPanelSlide, 0.1 / 0.17 - 0.1, 1e-5) << "closing runs back from the current place";
    // About 83 ms of closing are left, which three steps of 33 ms cover. The remaining steps check
    // that the slide stays at exactly 0 and does not run below it.
    for (int i = 0; i < 20; ++i)
        RollExpressionGeometry { *roll }.animateExpressionPanel (now += 33);
    EXPECT_EQ (roll->expressionPanel.expressionPanelSlide, 0.0f);
    EXPECT_FALSE (RollExpressionGeometry { *roll }.animateExpressionPanel (now += 33)) << "settled";
    EXPECT_EQ (RollViewSteps { *roll }.getExpressionVisibleHeight(), roll->getHeight() - RollCoordinateSteps { *roll }.getGridArea().getBottom()) << "only the strip shows";
}

//==================================================================================================
TEST_F (ExpressionEditor, theAddLaneMenuMakesControllerParameterAndLearningLanes)
{
    // The ids of this menu: 1 and 2 are pitch bend and channel pressure, 3 starts a learn, 4 is
    // the disabled placeholder, 100 plus a number is that controller, and 5000 plus an index is a
    // plugin parameter.
    RollExpressionGeometry { *roll }.showAddLaneMenu ({ 10, 10 });
    ASSERT_EQ (roll->opened, 1);
    // The placeholder is looked for but not required. If it is in the menu, it has to be disabled
    // and carry this text.
    if (const auto* placeholder = findItem (roll->shown, 4))
    {
        EXPECT_EQ (placeholder->text, "Plugin Parameters (learn one first)");
        EXPECT_FALSE (placeholder->isEnabled);
    }
    ASSERT_NE (findItem (roll->shown, 100 + 7), nullptr);
    EXPECT_EQ (findItem (roll->shown, 100 + 7)->text, "7: Volume");
    EXPECT_EQ (findItem (roll->shown, 100 + 3)->text, "3: -");
    EXPECT_EQ (findItem (roll->shown, 100 + 127)->text, "127: -");
    EXPECT_EQ (findItem (roll->shown, 2)->text, "Channel Pressure (Aftertouch)");

    struct Case { int result; int cc; juce::String name; };
    const auto parameter4 = RollViewSteps { *roll }.mappedParameterName (3);
    // Lanes that are not plain controllers have negative numbers: -1 for pitch bend, -2 for
    // channel pressure and -1000 less the index for a parameter. Result 5003 is index 3, so cc is
    // -1003, and a parameter without a name is called "Param 4", counted from one.
    const Case cases[] = { { 5003, -1003, parameter4.isNotEmpty() ? parameter4 : juce::String ("Param 4") },
                           { 107, 7, "Volume" }, { 1, -1, "CC-1" }, { 2, -2, "CC-2" } };
    for (const auto& c : cases)
    {
        // The menu opened at the top is answered again for each case without being reopened, and
        // each answer adds one lane at the end of the list.
        roll->answer (c.result);
        const auto lanes = sequence().getCCLanes();
        ASSERT_FALSE (lanes.empty());
        EXPECT_EQ (lanes.back().cc, c.cc) << c.result;
        EXPECT_EQ (lanes.back().name, c.name) << c.result;
        EXPECT_EQ (roll->expressionPanel.expressionTab, 4);
        EXPECT_EQ (roll->expressionPanel.expressionLaneId, lanes.back().id);
    }
    const auto count = sequence().getCCLanes().size();
    // The parameter's lane was the first one made in the loop, so it is at the front. Choosing the
    // parameter again moves the view to that lane and makes no second one.
    roll->answer (5003);
    EXPECT_EQ (sequence().getCCLanes().size(), count) << "a parameter that has a lane selects it";
    EXPECT_EQ (roll->expressionPanel.expressionLaneId, sequence().getCCLanes().front().id);
    roll->answer (4);
    EXPECT_EQ (sequence().getCCLanes().size(), count) << "the disabled entry adds nothing";

    // The chips still read the wheel and the pressure by what they are.
    open (4);
    RecordedPaint painted (*roll);
    // Read after the paint that draws the chips for the four lanes. The chips are in lane order,
    // so index 2 is the pitch bend lane and index 3 the pressure lane, whose stored names are
    // still "CC-1" and "CC-2".
    const auto& chips = roll->expressionEditor->laneChipBounds;
    ASSERT_EQ (chips.size(), 4u);
    EXPECT_TRUE (painted.recorder->wrote ("Pitch Bend", chips[2]));
    EXPECT_TRUE (painted.recorder->wrote ("Aftertouch", chips[3]));
}

TEST_F (ExpressionEditor, theStripStaysFortyPixelsHighAtEveryUiScale)
{
    for (const int percent : { 100, 150, 200 })
    {
        SCOPED_TRACE (percent);
        UserSettings::instance().uiScale = percent;
        // The timer tick is run by hand so that the roll can take up the new scale before it
        // paints. The panel is closed in this test, so its visible height is the strip alone.
        roll->timerCallback();
        paint();
        EXPECT_EQ (roll->expressionPanel.expressionStripHeight, 40.0f);
        EXPECT_EQ (RollViewSteps { *roll }.getExpressionVisibleHeight(), 40);
        EXPECT_EQ (RollCoordinateSteps { *roll }.getGridArea().getBottom(), roll->getHeight() - 40) << "closed, the grid reaches the strip";
    }
}

TEST_F (ExpressionEditor, theLaneBodyDrawsItsHalfLineOnceFaintThenAgainStronger)
{
    addLane ({ { 0.0, 0.2 }, { 4.0, 0.8 } });
    open (4);
    RecordedPaint painted (*roll);
    // The line's y is rounded down to a whole pixel here, so that it can be compared exactly with
    // the recorded rectangles.
    const float half = std::floor (RollExpressionGeometry { *roll }.expressionValueToY (0.5, body));
    std::vector<juce::Colour> lines;
    // Fills are recorded in the order they are painted, so the two colours below also check which
    // line lies on top. Path fills are skipped, as the half line is a plain rectangle.
    for (const auto& f : painted.recorder->fills)
        if (! f.path && f.area.getY() == half && f.area.getHeight() == 1.0f && f.area.getWidth() == body.getWidth())
            lines.push_back (f.colour);
    const auto border = ThemeManager::instance().getBorderColour();
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0], border.withAlpha (0.4f));
    EXPECT_EQ (lines[1], border.withAlpha (0.6f));
}

TEST_F (ExpressionEditor, aLaneBodyNarrowerThanEightPixelsDrawsOnlyTheFirstPointOfItsWindow)
{
    // m = int(width / 4) is below 2 here, so it counts as 1: every k-th point of the k in view.
    roll->setSize (roll->viewModel.keyColumnWidth + 6, kDefaultRollHeight);
    const int lane = addLane ({ { 0.1, 0.2 }, { 0.2, 0.4 }, { 0.3, 0.6 }, { 0.4, 0.8 } });
    open (4);
    ASSERT_EQ (body.getWidth(), 6.0f);
    RecordedPaint painted (*roll);
    // Lane points are recognised by the lane's colour at this alpha. The cast picks JUCE's 8-bit
    // withAlpha; a plain int would be ambiguous between that one and the float version.
    const auto fill = juce::Colour (RollExpressionGeometry { *roll }.findLocalLane (lane)->colour).withAlpha ((juce::uint8) 0xE6);
    int points = 0;
    for (const auto& f : painted.recorder->fills)
        points += f.path && f.colour == fill && body.expanded (10.0f).contains (f.area) ? 1 : 0;
    EXPECT_EQ (points, 1);
}

TEST_F (ExpressionEditor, aLearningLaneTakesThePitchWheelThatArrivesAndItsMenuCancelsOrDeletes)
{
    RollExpressionGeometry { *roll }.showAddLaneMenu ({ 10, 10 });
    // Result 3 makes a lane at once, with controller 1 and a temporary name, and notes its id as
    // the one that is learning.
    roll->answer (3);
    auto lanes = sequence().getCCLanes();
    ASSERT_EQ (lanes.size(), 1u);
    const int lane = lanes[0].id;
    EXPECT_EQ (lanes[0].cc, 1);
    EXPECT_EQ (lanes[0].name, "Learning...");
    EXPECT_EQ (roll->recordArms.learnLaneId, lane);

    // A real block carrying a pitch wheel on channel 3 moves the processor's controller record.
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::pitchWheel (3, 9000), 10);
    processor->processBlock (audio, midi);
    auto& moved = processor->lastControllerMoved;
    // The counter tells a new movement from one made before the learn began, since the roll kept
    // its value at that moment. In this record controller -1 means the pitch wheel, the same
    // number that pitch bend lanes use.
    ASSERT_NE (moved.counter.load(), roll->recordArms.learnCounterSnapshot);
    EXPECT_EQ (moved.controller.load(), -1);
    EXPECT_EQ (moved.channel.load(), 3);

    // No tick of the roll runs after the block, so the lane is still learning and entry 3 reads
    // "Cancel Learn". In this menu 100 plus a number is a MIDI channel, not a controller: 101 is
    // channel 1, ticked for the new lane, and 116 is channel 16.
    RollExpressionGeometry { *roll }.showCCLaneMenu (lane, { 10, 10 });
    EXPECT_EQ (findItem (roll->shown, 3)->text, "Cancel Learn");
    EXPECT_TRUE (findItem (roll->shown, 101)->isTicked);
    roll->answer (116);
    EXPECT_EQ (sequence().getCCLanes()[0].channel, 16);
    roll->answer (3);
    EXPECT_EQ (roll->recordArms.learnLaneId, -1);
    EXPECT_EQ (sequence().getCCLanes()[0].name, "Learning...") << "a cancel leaves the lane as it was";

    // Entry 3 switches by the state at the time of the answer: it has just cancelled the learn,
    // and from the same menu it now starts one again.
    roll->answer (3);
    EXPECT_EQ (roll->recordArms.learnLaneId, lane);
    // Entry 2 deletes the lane while it is learning. The learn has to end with it, and the view
    // goes back to the velocity tab, or both would keep the id of a lane that is gone.
    roll->answer (2);
    EXPECT_TRUE (sequence().getCCLanes().empty());
    EXPECT_EQ (roll->recordArms.learnLaneId, -1);
    EXPECT_EQ (roll->expressionPanel.expressionTab, 0);
    EXPECT_EQ (roll->expressionPanel.expressionLaneId, -1);

    const int before = roll->opened;
    RollExpressionGeometry { *roll }.showCCLaneMenu (lane, { 10, 10 });
    EXPECT_EQ (roll->opened, before) << "no menu for a lane that is gone";
}

TEST_F (ExpressionEditor, anExpressionLfoFollowsItsCurveWhileAPointIsDragged)
{
    const int id = addNoteWithPressureLfo();

    // Returns a copy of the rendered points, so before keeps the old curve while the drag replaces
    // the stored one.
    const auto rendered = [this, id] { return sequence().findNote (id)->expressionLfoSpans.front().renderedPoints; };
    const auto before = rendered();
    ASSERT_FALSE (before.empty());

    // The span's end anchor is dragged to the right: the span follows it within the same step.
    press ({ xOfBeat (6.0), yOfValue (0.5) });
    // Beat 7.2 is 0.9 of the note, still short of the last point at 1.0, so the neighbour limit
    // does not affect the result.
    drag ({ xOfBeat (7.2), yOfValue (0.5) });
    const auto* stored = sequence().findNote (id);
    EXPECT_NEAR (stored->pressurePoints[2].time, 0.9, 0.01);
    EXPECT_NEAR (stored->expressionLfoSpans.front().t1, stored->pressurePoints[2].time, 1e-9) << "the span ends on its anchor";
    EXPECT_NE (rendered().back().time, before.back().time) << "re-rendered over the moved curve";
    release ({ xOfBeat (7.2), yOfValue (0.5) });
}

TEST_F (ExpressionEditor, aPointDragReRendersExpressionLfosAtMostOncePer16MsAndOnceMoreAtTheRelease)
{
    juce::uint32 clockMs = 1000;
    // The clock is replaced so that the gaps between the drag steps are exact. On a real clock the
    // 15 ms and 16 ms steps could not be told apart reliably.
    roll->setTickClocks ({ [&clockMs] { return clockMs; }, {}, {} });
    const int id = addNoteWithPressureLfo();
    const auto spanEnd = [this, id] { return sequence().findNote (id)->expressionLfoSpans.front().t1; };
    const auto anchorTime = [this, id] { return pressure (id)[2].time; };

    // The anchor at 0.75 (beat 6) moves to beats 7.25, 6.75, 6.5 and 7.5: 0.90625, 0.84375, 0.8125
    // and 0.9375 of the note.
    struct Step { double beat; juce::uint32 atMs; bool renders; };
    const Step steps[] = {
        { 7.25, 1000, true },    // the first step renders at once
        { 6.75, 1008, false },   // 8 ms later
        { 6.5, 1015, false },   // 15 ms after the last render
        { 7.5, 1016, true },    // 16 ms after it
    };
    press ({ xOfBeat (6.0), yOfValue (0.5) });
    double lastRenderedEnd = spanEnd();
    for (const auto& step : steps)
    {
        clockMs = step.atMs;
        const auto versionBefore = sequence().getNotesVersion();
        drag ({ xOfBeat (step.beat), yOfValue (0.5) });
        EXPECT_NEAR (anchorTime(), step.beat / 8.0, 0.01) << step.atMs;
        // The curve is published with every step, the one span only when it is rendered.
        EXPECT_EQ (sequence().getNotesVersion(), versionBefore + (step.renders ? 2 : 1)) << step.atMs;
        if (step.renders)
        {
            EXPECT_NEAR (spanEnd(), anchorTime(), 1e-9) << "rendered at " << step.atMs;
            lastRenderedEnd = spanEnd();
        }
        else
        {
            EXPECT_DOUBLE_EQ (spanEnd(), lastRenderedEnd) << "not rendered at " << step.atMs;
        }
    }

    // A last step inside the 16 ms leaves the span behind until the release catches it up.
    clockMs = 1020;
    // This is 4 ms after the last render, so the curve moves to 0.875 while the span still ends at
    // 0.9375. The release has to close that gap whatever the clock says.
    drag ({ xOfBeat (7.0), yOfValue (0.5) });
    EXPECT_NEAR (spanEnd(), 0.9375, 0.01) << "still where the render at 1016 put it";
    release ({ xOfBeat (7.0), yOfValue (0.5) });
    EXPECT_NEAR (anchorTime(), 0.875, 0.01);
    EXPECT_NEAR (spanEnd(), anchorTime(), 1e-9) << "the release renders what the last steps skipped";
}

TEST_F (ExpressionEditor, aDraggedCurvePointMovesAloneBetweenItsNeighboursInOneUndoStep)
{
    // The member pointers let one test body cover the three note curves. Each case names its tab,
    // the points it edits and the flag that marks the curve as edited.
    struct Case { int tab; std::vector<PitchPoint> NoteData::*curve; bool NoteData::*edited; };
    const Case cases[] = {
        { 1, &NoteData::pressurePoints, &NoteData::pressureEdited },
        { 2, &NoteData::slidePoints, &NoteData::slideEdited },
        { 3, &NoteData::panPoints, &NoteData::panEdited },
    };

    for (const auto& c : cases)
    {
        sequence().clearNotes();
        auto note = makeNote (60, 0.0, 8.0);
        // Close neighbours at 0.2 and 0.3 surround the point at 0.25, so that a short drag is
        // already stopped by the one on its left.
        note.*(c.curve) = { { 0.0, 0.5 }, { 0.2, 0.5 }, { 0.25, 0.5 }, { 0.3, 0.5 }, { 1.0, 0.5 } };
        const int id = sequence().addNote (note);
        roll->syncNotesFromModel();
        selectPrimary (id);
        open (c.tab, 220);
        roll->expressionEditor->expressionSnap = false;
        const auto undoBefore = sequence().getUndoCount();

        press ({ xOfBeat (2.0), yOfValue (0.5) });   // the point at 0.25 of the note
        // A point the curve gains elsewhere during the drag is not the drag's to rewrite.
        {
            auto changed = *sequence().findNote (id);
            auto& curve = changed.*(c.curve);
            // The new point goes in before the last one, as index 4. That is behind the dragged
            // point, whose index 2 stays valid. The roll is not synced, so the drag has to work
            // from the stored curve and not write back the one it saw at the press.
            curve.insert (curve.end() - 1, PitchPoint { 0.9, 0.1 });
            sequence().replaceNote (id, changed);
        }
        drag ({ xOfBeat (0.8), yOfValue (0.7) });    // asks for time 0.1, left of its neighbour at 0.2

        const auto& points = sequence().findNote (id)->*(c.curve);
        ASSERT_EQ (points.size(), 6u) << c.tab;
        // The limit is the left neighbour plus 0.001. The point stops there, while its value still
        // follows the mouse freely.
        EXPECT_NEAR (points[2].time, 0.201, 1.0e-12) << c.tab;
        EXPECT_NEAR (points[2].value, 0.7, 0.01) << c.tab;
        EXPECT_DOUBLE_EQ (points[1].time, 0.2) << c.tab;
        EXPECT_DOUBLE_EQ (points[4].time, 0.9) << c.tab;
        EXPECT_DOUBLE_EQ (points[4].value, 0.1) << c.tab;
        EXPECT_TRUE (sequence().findNote (id)->*(c.edited)) << c.tab;

        release ({ xOfBeat (0.8), yOfValue (0.7) });
        EXPECT_EQ (sequence().getUndoCount(), undoBefore + 1) << c.tab << ": the press and its drag are one step";
    }
}

// Mouse positions are whole pixels: a beat's x is met within one pixel, in beats and in fractions
// of an 8-beat note.
constexpr double kOnePixel = 1.0 / kPixelsPerBeat, kOnePixelOfNote = kOnePixel / 8.0;

TEST_F (ExpressionEditor, altOnAHandleDragBreaksThePointAndShiftKeepsTheLargerAxisOnCurvesAndLanes)
{
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto alt = left.withFlags (juce::ModifierKeys::altModifier);
    const auto shift = left.withFlags (juce::ModifierKeys::shiftModifier);
    // Pixels for a value change of 1.0 in the 220 px body: 200, as the height covers a range of
    // 1.1.
    const float valueScale = 220.0f / 1.1f;

    {
        SCOPED_TRACE ("curve");
        PitchPoint middle (0.5, 0.5);
        middle.handleOutX = 0.125;   // one beat of the eight-beat note
        middle.handleOutY = 0.2;
        middle.handleInX = -0.125;
        middle.handleInY = -0.2;
        const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, middle, { 1.0, 0.2 } });
        selectPrimary (id);
        open (1, 220);
        // The drags below take hold of a handle's end, and the handles on show are those of the
        // selected points, so the middle point is selected first.
        roll->expressionEditor->selectedExpressionPoints = { 1 };
        roll->expressionEditor->selectedExpressionPointsNoteId = id;

        // The point stands at beat 4 with value 0.5, so its out-handle ends at beat 5 and value
        // 0.7. Dragged to beat 6 and 0.6, it becomes 2 / 8 = 0.25 and 0.1.
        press ({ xOfBeat (5.0), yOfValue (0.7) }, alt);
        drag ({ xOfBeat (6.0), yOfValue (0.6) }, alt);
        release ({ xOfBeat (6.0), yOfValue (0.6) });
        auto point = pressure (id)[1];
        EXPECT_TRUE (point.handlesBroken);
        EXPECT_NEAR (point.handleOutX, 0.25, kOnePixelOfNote);
        EXPECT_NEAR (point.handleOutY, 0.1, 1e-4);
        EXPECT_NEAR (point.handleInX, -0.125, 1e-9) << "a broken point moves only the dragged side";
        EXPECT_NEAR (point.handleInY, -0.2, 1e-9);

        middle.handlesBroken = false;
        sequence().setPressurePoints (id, { { 0.0, 0.2 }, middle, { 1.0, 0.2 } });
        roll->syncNotesFromModel();
        press ({ xOfBeat (5.0), yOfValue (0.7) }, shift);
        // The target is 40 px to the right of the point and 10 px below it. Shift compares the two
        // offsets in pixels and drops the smaller, so the handle lies flat at exactly 0.
        drag ({ xOfBeat (4.0) + 40.0f, yOfValue (0.5) + 10.0f }, shift);
        release ({ xOfBeat (4.0) + 40.0f, yOfValue (0.5) + 10.0f });
        point = pressure (id)[1];
        EXPECT_FALSE (point.handlesBroken);
        EXPECT_NEAR (point.handleOutX, 40.0 / (8.0 * kPixelsPerBeat), 1e-6);
        EXPECT_NEAR (point.handleOutY, 0.0, 1e-9) << "Shift keeps the larger, horizontal offset";
        EXPECT_NEAR (point.handleInX, -40.0 / (8.0 * kPixelsPerBeat), 1e-6) << "an unbroken point mirrors";
        EXPECT_NEAR (point.handleInY, 0.0, 1e-9);
    }
    {
        SCOPED_TRACE ("lane");
        open (4, 220);
        roll->expressionEditor->expressionSnap = false;
        const int lane = addLane ({ { 0.0, 0.2 }, { 4.0, 0.5 }, { 8.0, 0.2 } });
        // The lane is changed in the sequence through a reference, so the refresh below is needed
        // before the roll shows the handles. Their x offsets are in beats: 1.0 from the point at
        // beat 4 ends at beat 5.
        auto& stored = sequence().editCCLane (lane)->points[1];
        stored.handleOutX = 1.0;
        stored.handleOutY = 0.2;
        stored.handleInX = -1.0;
        stored.handleInY = -0.2;
        RollNoteEditSteps { *roll }.refreshLocalCCLanes();
        roll->expressionEditor->selectedLanePoints = { 1 };
        roll->expressionEditor->selectedLanePointsLaneId = lane;
        paint();

        press ({ xOfBeat (5.0), yOfValue (0.7) }, alt);
        drag ({ xOfBeat (6.0), yOfValue (0.6) }, alt);
        release ({ xOfBeat (6.0), yOfValue (0.6) });
        auto point = sequence().editCCLane (lane)->points[1];
        EXPECT_TRUE (point.handlesBroken);
        EXPECT_NEAR (point.handleOutX, 2.0, kOnePixel);
        EXPECT_NEAR (point.handleOutY, 0.1, 1e-4);
        EXPECT_NEAR (point.handleInX, -1.0, 1e-9);
        EXPECT_NEAR (point.handleInY, -0.2, 1e-9);

        // The Alt drag left the out-handle at 2 beats and 0.1. The in-handle is set to its mirror
        // image and the broken flag cleared, so that the next drag starts from a matching pair,
        // with the out-handle's end at beat 6 and 0.6.
        auto& again = sequence().editCCLane (lane)->points[1];
        again.handlesBroken = false;
        again.handleInX = -2.0;
        again.handleInY = -0.1;
        RollNoteEditSteps { *roll }.refreshLocalCCLanes();
        press ({ xOfBeat (6.0), yOfValue (0.6) }, shift);
        // This time the upward offset of 0.3 * 200 = 60 px outweighs the 5 px to the side, so the
        // horizontal part is dropped and both handles stand upright.
        drag ({ xOfBeat (4.0) + 5.0f, yOfValue (0.5) - 0.3f * valueScale }, shift);
        release ({ xOfBeat (4.0) + 5.0f, yOfValue (0.5) - 0.3f * valueScale });
        point = sequence().editCCLane (lane)->points[1];
        EXPECT_NEAR (point.handleOutX, 0.0, 1e-9) << "Shift keeps the larger, vertical offset";
        EXPECT_NEAR (point.handleOutY, 0.3, 1e-4);
        EXPECT_NEAR (point.handleInY, -0.3, 1e-4);
    }
}

TEST_F (ExpressionEditor, aLaneHandlePulledFromABarePointWaitsEightPixelsTakesTheMousesSideAndStaysMirrored)
{
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    open (4, 220);
    roll->expressionEditor->expressionSnap = false;
    const int lane = addLane ({ { 0.0, 0.2 }, { 4.0, 0.5 }, { 8.0, 0.2 } });
    paint();
    // Reads the stored point again at each call, so every check sees the result of the latest drag
    // step.
    const auto point = [&] { return sequence().editCCLane (lane)->points[1]; };

    const juce::Point<float> at (xOfBeat (4.0), yOfValue (0.5));
    press (at, alt);
    drag (at.translated (5.0f, 0.0f), alt);
    EXPECT_FALSE (point().hasHandles()) << "under 8 px nothing happens";
    drag (at.translated (-20.0f, 0.0f), alt);
    EXPECT_NEAR (point().handleInX, -20.0 / kPixelsPerBeat, 1e-6) << "left of the press: the in-handle";
    EXPECT_NEAR (point().handleOutX, 20.0 / kPixelsPerBeat, 1e-6);
    // Crossing to the right of the press makes the out-handle the dragged one. The earlier
    // in-handle of -20 px must not stay behind; it becomes the mirror of the new one at -30 px.
    drag (at.translated (30.0f, 0.0f), alt);
    EXPECT_NEAR (point().handleOutX, 30.0 / kPixelsPerBeat, 1e-6) << "the side follows the mouse";
    EXPECT_NEAR (point().handleInX, -30.0 / kPixelsPerBeat, 1e-6);
    EXPECT_FALSE (point().handlesBroken) << "a new pair is mirrored, Alt or not";
    release (at.translated (30.0f, 0.0f));
}

TEST_F (ExpressionEditor, aLaneRangeWithoutWidthVanishesAndAPasteLandsAtTheCurvesMarker)
{
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    open (4, 220);
    roll->gridState.timeSnap = false;
    const int lane = addLane ({ { 1.0, 0.2 }, { 2.1, 0.4 }, { 5.0, 0.6 } });
    paint();
    const float rulerY = RollExpressionGeometry { *roll }.getExpressionPanelHeaderBounds().getCentreY();

    markRulerRange (2.0, 2.0);
    EXPECT_FALSE (roll->expressionEditor->laneRangeShown) << "a range without width is removed";

    // Half a beat is wide enough to stay, and it holds the point at beat 2.1 alone.
    markRulerRange (2.0, 2.5);
    EXPECT_TRUE (roll->expressionEditor->laneRangeShown);
    EXPECT_EQ (roll->expressionEditor->selectedLanePoints, (std::set<int> { 1 }));
    EXPECT_EQ (roll->expressionEditor->selectedLanePointsLaneId, lane);

    // A section of a note's curve, copied from a range and pasted at a marker placed in the ruler.
    const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, { 0.375, 0.8 }, { 1.0, 0.2 } });
    selectPrimary (id);
    open (1, 220);
    // Beats 2 to 4 are 0.25 to 0.5 of the note. The peak at 0.375 lies 0.125 after the start of
    // the range, and the paste has to keep that distance.
    markRulerRange (2.0, 4.0);
    ASSERT_TRUE (roll->expressionEditor->noteRangeShown);
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0)));

    // A left click in the ruler sets the marker where the paste will start, at 5 / 8 = 0.625. The
    // copy has to come first, because this click takes the range away.
    press ({ xOfBeat (5.0), rulerY }, left);
    release ({ xOfBeat (5.0), rulerY });
    EXPECT_FALSE (roll->expressionEditor->noteRangeShown) << "the marker removes the range";
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 0)));
    bool pastedPeak = false;
    // The time is compared within one pixel, as the marker was set with the mouse. The value is
    // copied, not drawn, so it must match closely.
    for (const auto& p : pressure (id))
        pastedPeak = pastedPeak || (std::abs (p.time - 0.75) < kOnePixelOfNote && std::abs (p.value - 0.8) < 1e-6);
    EXPECT_TRUE (pastedPeak) << "the copied peak, half way into its quarter-note section, lands at 0.625 + 0.125";
}

TEST_F (ExpressionEditor, aSecondGroupDragFromTheSamePlaceMovesEveryPointNowSelected)
{
    open (4, 220);
    roll->expressionEditor->expressionSnap = false;
    const int lane = addLane ({ { 1.0, 0.2 }, { 3.0, 0.4 }, { 5.0, 0.6 }, { 7.0, 0.3 } });
    paint();
    const juce::Point<float> grab (xOfBeat (3.0), yOfValue (0.4));

    roll->expressionEditor->selectedLanePoints = { 1, 2 };
    roll->expressionEditor->selectedLanePointsLaneId = lane;
    press (grab);
    drag ({ xOfBeat (3.5), yOfValue (0.5) });
    // Back to where it began, so the first drag leaves the points in place and the second press
    // comes at exactly the same spot.
    drag (grab);
    release (grab);
    EXPECT_NEAR (sequence().editCCLane (lane)->points[2].time, 5.0, kOnePixel);

    // Point 3 joins between the drags. The second drag has to take its starting positions from the
    // selection as it is now; with those kept from the first drag, point 3 would stay at beat 7.
    roll->expressionEditor->selectedLanePoints = { 1, 2, 3 };
    press (grab);
    drag ({ xOfBeat (3.5), yOfValue (0.4) });
    release ({ xOfBeat (3.5), yOfValue (0.4) });
    const auto points = sequence().editCCLane (lane)->points;
    EXPECT_NEAR (points[1].time, 3.5, kOnePixel);
    EXPECT_NEAR (points[2].time, 5.5, kOnePixel);
    EXPECT_NEAR (points[3].time, 7.5, kOnePixel) << "the point added to the selection moves with the others";
}

namespace
{
/** Whether the last paint drew the note's pressure points as the editor's note (a marker centred
    on each point) and the handles of its selected points (a diamond at each handle's end). */
::testing::AssertionResult drawsPointsAndHandles (EditorRoll& roll, int noteId, NoteSequence& store,
                                                   const std::set<int>& selected)
{
    // The roll is painted here, so the check sees the state at the time of the call and needs no
    // paint() before it. The pressure tab has to be open.
    const RecordedPaint painted (roll);
    const auto body = RollExpressionGeometry { roll }.getExpressionPanelBounds();
    const auto* note = store.findNote (noteId);
    if (note == nullptr)
        return ::testing::AssertionFailure() << "the note is gone";

    const float x0 = xOfBeat (note->startBeat), width = xOfBeat (note->startBeat + note->lengthBeats) - x0;
    // Looks for a filled path centred within 1 px of the place and with a width in the given
    // range. The width tells the shapes apart: markers are 8 to 13 px wide, handle diamonds 6 to 8
    // px.
    const auto drawnAround = [&painted] (juce::Point<float> centre, float smallest, float largest)
    {
        for (const auto& fill : painted.recorder->fills)
            if (fill.path && fill.area.getCentre().getDistanceFrom (centre) < 1.0f && fill.area.getWidth() >= smallest
                && fill.area.getWidth() <= largest)
                return true;
        return false;
    };

    for (size_t i = 0; i < note->pressurePoints.size(); ++i)
    {
        const auto& point = note->pressurePoints[i];
        const juce::Point<float> at (x0 + width * (float) point.time,
                                     body.getBottom() - (float) ((point.value + 0.1) / 1.1) * body.getHeight());
        if (! drawnAround (at, 8.0f, 13.0f))
            return ::testing::AssertionFailure() << "no marker on point " << i;
        // Handles are checked for the selected indices alone, and a handle with both offsets at
        // zero has no diamond. Extra drawings do not fail the check, so an empty set simply skips
        // the handles, and a note without points passes.
        if (selected.count ((int) i) != 0)
            for (const auto& [hx, hy] : { std::pair { point.handleInX, point.handleInY }, std::pair { point.handleOutX, point.handleOutY } })
                if ((hx != 0.0 || hy != 0.0)
                    && ! drawnAround ({ at.x + (float) hx * width, at.y - body.getHeight() * (float) hy / 1.1f }, 6.0f, 8.0f))
                    return ::testing::AssertionFailure() << "no handle diamond on point " << i;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F (ExpressionEditor, afterUndoAndRedoTheEditorKeepsEditingItsNoteWithItsPointsAndHandles)
{
    PitchPoint middle { 0.5, 0.5 };
    middle.handleInX = -0.1;
    middle.handleOutX = 0.1;
    const int id = addNote (2.0, 8.0, { { 0.0, 0.2 }, middle, { 1.0, 0.2 } });
    const int other = addNote (12.0, 2.0, { { 0.0, 0.3 }, { 1.0, 0.3 } });
    open (1, 150);
    roll->expressionEditor->expressionSnap = false;

    // The note is picked in the grid, then its middle point dragged up in the Pressure body.
    const juce::Point<float> onNote { xOfBeat (3.0), yOfPitch (60) };
    press (onNote);
    release (onNote);
    ASSERT_EQ (roll->noteSelection.primaryNoteId, id);
    paint();
    // The note starts at beat 2, so its middle point lies at 2 + 8 * 0.5 = beat 6. The drag of 30
    // px adds 30 / 150 * 1.1 = 0.22, which takes the value to about 0.72.
    const juce::Point<float> onPoint { xOfBeat (6.0), yOfValue (0.5) };
    press (onPoint);
    drag (onPoint.translated (0.0f, -30.0f));
    release (onPoint.translated (0.0f, -30.0f));
    ASSERT_GT (pressure (id)[1].value, 0.6);
    ASSERT_TRUE (drawsPointsAndHandles (*roll, id, sequence(), { 1 }));

    const juce::KeyPress undo ('z', juce::ModifierKeys::ctrlModifier, 'z');
    const juce::KeyPress redo ('y', juce::ModifierKeys::ctrlModifier, 'y');
    const juce::KeyPress redoShifted ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'Z');
    EXPECT_TRUE (roll->keyPressed (undo));
    EXPECT_DOUBLE_EQ (pressure (id)[1].value, 0.5);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, id) << "the restored note keeps its id and stays the edited note";
    EXPECT_TRUE (drawsPointsAndHandles (*roll, id, sequence(), { 1 })) << "after the undo";

    // The order matters: redo brings the drag back, undo removes it, and Ctrl+Shift+Z brings it
    // back again, so the loop ends with the dragged value in place.
    for (const auto& key : { redo, undo, redoShifted })
    {
        EXPECT_TRUE (roll->keyPressed (key));
        EXPECT_EQ (roll->noteSelection.primaryNoteId, id);
        EXPECT_TRUE (drawsPointsAndHandles (*roll, id, sequence(), { 1 })) << key.getTextDescription();
    }
    EXPECT_GT (pressure (id)[1].value, 0.6) << "the redo brought the drag back";

    // A click on the note, still selected, with either tool keeps it the edited note (a Select
    // tool press on a selected note moves the selection and leaves the edited note as it was).
    for (const auto tool : { PianoRollTool::select, PianoRollTool::pencil })
    {
        roll->tool = tool;
        press (onNote);
        release (onNote);
        EXPECT_EQ (roll->noteSelection.primaryNoteId, id) << (int) tool;
        EXPECT_TRUE (drawsPointsAndHandles (*roll, id, sequence(), {})) << "after clicking the note again, tool " << (int) tool;
    }

    // An undo that takes the edited note away leaves no edited note; the others are kept.
    roll->noteSelection.primaryNoteId = other;
    roll->noteSelection.selectedNoteIds = { other };
    // The snapshot is taken before the removal, so the undo returns to a sequence that still holds
    // the note, and the redo takes it away again.
    sequence().pushUndoSnapshot();
    sequence().removeNote (other);
    roll->syncNotesFromModel();
    ASSERT_TRUE (roll->keyPressed (undo));
    EXPECT_EQ (roll->noteSelection.primaryNoteId, other) << "the note the undo brought back";
    ASSERT_TRUE (roll->keyPressed (redo));
    // With its note gone, the primary id has to fall back to -1; an old id would leave the editor
    // pointing at nothing.
    EXPECT_EQ (roll->noteSelection.primaryNoteId, -1) << "the note is gone again";
}

TEST_F (ExpressionEditor, twoUndosInARowKeepTheEditedNoteAndASecondNotePickedAfterwardsIsTheOneEdited)
{
    const int id = addNote (2.0, 8.0, { { 0.0, 0.2 }, { 0.5, 0.5 }, { 1.0, 0.2 } });
    const int other = addNote (12.0, 2.0, { { 0.0, 0.3 }, { 1.0, 0.3 } });
    open (1, 150);
    roll->expressionEditor->expressionSnap = false;
    const juce::KeyPress undo ('z', juce::ModifierKeys::ctrlModifier, 'z');
    const juce::KeyPress redo ('y', juce::ModifierKeys::ctrlModifier, 'y');

    const juce::Point<float> onNote { xOfBeat (3.0), yOfPitch (60) };
    press (onNote);
    release (onNote);
    ASSERT_EQ (roll->noteSelection.primaryNoteId, id);
    paint();
    std::vector<double> valueAfter { pressure (id)[1].value };
    for (int step = 0; step < 2; ++step)
    {
        // Each press aims at the point's current value, since the drag before has moved it up by
        // about 0.147.
        const juce::Point<float> at { xOfBeat (6.0), yOfValue (valueAfter.back()) };
        press (at);
        drag (at.translated (0.0f, -20.0f));
        release (at.translated (0.0f, -20.0f));
        valueAfter.push_back (pressure (id)[1].value);
        ASSERT_GT (valueAfter.back(), valueAfter[valueAfter.size() - 2]) << "drag " << step;
    }

    // Two undos step back one drag each; the Slide and Pan tabs keep the same note.
    for (const int tab : { 2, 3 })
    {
        roll->expressionPanel.expressionTab = tab;
        EXPECT_TRUE (roll->keyPressed (undo));
        EXPECT_EQ (roll->noteSelection.primaryNoteId, id) << "tab " << tab;
    }
    EXPECT_DOUBLE_EQ (pressure (id)[1].value, valueAfter[0]);
    EXPECT_TRUE (roll->keyPressed (redo));
    EXPECT_DOUBLE_EQ (pressure (id)[1].value, valueAfter[1]);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, id);

    // The other note, picked after the undo, is the one its point drag edits.
    roll->expressionPanel.expressionTab = 1;
    paint();
    const juce::Point<float> onOther { xOfBeat (12.5), yOfPitch (60) };
    press (onOther);
    release (onOther);
    ASSERT_EQ (roll->noteSelection.primaryNoteId, other);
    paint();
    // The note's last point lies on its very end, at beat 14. The press is 2 px to the left, so it
    // falls inside the note and still catches the point.
    const juce::Point<float> otherEnd { xOfBeat (14.0) - 2.0f, yOfValue (0.3) };
    press (otherEnd);
    drag (otherEnd.translated (0.0f, -20.0f));
    release (otherEnd.translated (0.0f, -20.0f));
    EXPECT_GT (pressure (other)[1].value, 0.3);
    EXPECT_DOUBLE_EQ (pressure (id)[1].value, valueAfter[1]) << "the first note is left alone";
}

TEST_F (ExpressionEditor, undoingANotesCreationLeavesItNeitherEditedNorSelectedAndAClickPicksItAgainAfterTheRedo)
{
    addNote (2.0, 8.0, { { 0.0, 0.2 }, { 1.0, 0.2 } });
    open (1, 150);
    const juce::KeyPress undo ('z', juce::ModifierKeys::ctrlModifier, 'z');
    const juce::KeyPress redo ('y', juce::ModifierKeys::ctrlModifier, 'y');
    // Paints the roll at each call, so the answer is for the current state. The hint text appears
    // when there is no note to edit.
    const auto hintDrawn = [this]
    {
        const RecordedPaint painted (*roll);
        return ! painted.recorder->findText ("Select a note to edit expression").empty();
    };

    // A note drawn with the pencil becomes the edited note.
    roll->tool = PianoRollTool::pencil;
    const juce::Point<float> empty { xOfBeat (20.5), yOfPitch (64) };
    press (empty);
    release (empty);
    const int created = roll->noteSelection.primaryNoteId;
    ASSERT_NE (sequence().findNote (created), nullptr);
    const auto* drawn = sequence().findNote (created);
    // Worked out now, while the note exists: drawn points into the sequence, and the undo below
    // removes that note. The later click needs the same place after the redo.
    const juce::Point<float> onCreated { xOfBeat (drawn->startBeat + drawn->lengthBeats / 2.0), yOfPitch (64) };
    EXPECT_FALSE (hintDrawn());

    EXPECT_TRUE (roll->keyPressed (undo));
    EXPECT_EQ (sequence().findNote (created), nullptr);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, -1);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds.count (created), 0u) << "a note that is gone is not selected";
    EXPECT_TRUE (hintDrawn()) << "nothing is left to edit";

    // A press in the body where the note was changes nothing.
    const juce::Point<float> inBody { onCreated.x, yOfValue (0.7) };
    // There is no edited note at this point, so the stroke has nothing to work on. It must not
    // make a note either, which leaves the one from the start, and the redo after it relies on the
    // undo history being untouched.
    press (inBody);
    drag (inBody.translated (0.0f, -10.0f));
    release (inBody.translated (0.0f, -10.0f));
    EXPECT_EQ (sequence().getNotes().size(), 1u);

    // The redo brings the note back; one click with the Select tool makes it the edited note.
    EXPECT_TRUE (roll->keyPressed (redo));
    ASSERT_NE (sequence().findNote (created), nullptr);
    roll->tool = PianoRollTool::select;
    press (onCreated);
    release (onCreated);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, created);
    EXPECT_TRUE (drawsPointsAndHandles (*roll, created, sequence(), {}));
}
