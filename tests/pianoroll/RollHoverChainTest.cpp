// The later hover stages: the toolbar row and the floating panels, the tools over the grid (loop
// marker, snap guides, the Perform row), the expression editor and what a Pencil press would grab.
// Each move is synthesised over a painted roll; the cursor and the hint slots are read back.
#include "RollGestureSupport.h"

#include "pianoroll/panels/SidePanelLayouts.h"

#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/paint/RollPaintOverlays.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/view/RollExpressionGeometry.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "processor/InstanceLinkRegistry.h"

#include <algorithm>

using namespace RollTestSupport;

namespace
{
// The using lines lift these PianoRollEditor members into a public section, so a test can set a
// flag or read a hint slot directly. A derived class can do this for protected members but not for
// private ones, so an entry here depends on the access level in the editor.
class ChainRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::playbackState;
    using PianoRollEditor::paintOverlays;
    using PianoRollEditor::hoverHints;
    using PianoRollEditor::expressionPanel;
    using PianoRollEditor::localLanes;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::settingsPanels;
    using PianoRollEditor::mouseExit;
    using PianoRollEditor::cursors;
    using PianoRollEditor::performTake;
    using PianoRollEditor::designPanel;
    using PianoRollEditor::stamp;
    using PianoRollEditor::noteDesignPanel;
    using PianoRollEditor::linkPanelState;
    using PianoRollEditor::cardBounds;
};

// Fixture for the hover tests. Their common order is: put the roll into a state, paint it,
// synthesise a move, then compare the cursor and the hint slots. Where a loop tests several
// places, the cursor is often set to NormalCursor before the move, so that a cursor left by the
// previous case cannot pass for an answer.
class HoverChain : public ProcessorRollTest<ChainRoll>
{
protected:
    // Builds a plain hover event: one click, not dragged, and the mouse-down position equal to the
    // current one. Both component arguments are the roll, so positions are in the roll's own
    // coordinates. Tests that press and drag build their own events, because there the mouse-down
    // point must stay at the start of the gesture.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, at, now, 1, false };
    }

    // Calls the handler directly rather than through the desktop's mouse, so the hover has been
    // worked out by the time this returns and a test can read the result on the next line.
    void move (juce::Point<float> at, juce::ModifierKeys mods = {}) { roll->mouseMove (event (at, mods)); }

    // Paints into an off-screen image of the roll's size and drops it. The tests call it for what
    // a paint leaves behind in the roll, so it has to run again after a panel is opened or
    // scrolled and before the next move.
    void paintOnce()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
    }

    // Adds the note to the sequence and then syncs the roll from it, since the hover is asked of
    // the roll and not of the sequence. A test that changes the sequence in another way, for
    // example with setPressurePoints, has to call syncNotesFromModel itself.
    int addNote (NoteData note)
    {
        const int id = sequence().addNote (std::move (note));
        roll->syncNotesFromModel();
        return id;
    }

    // JUCE compares cursors by their shared handle. A custom cursor therefore has to be compared
    // with the roll's own object from its cursors member; a second one built from the same picture
    // would not be equal.
    bool cursorIs (const juce::MouseCursor& cursor) const { return roll->getMouseCursor() == cursor; }
    bool cursorIs (juce::MouseCursor::StandardCursorType type) const { return cursorIs (juce::MouseCursor (type)); }

    // The key label is read from the shortcut registry, so the expected text follows the current
    // binding of the Pencil instead of a letter fixed here.
    static juce::String pencilKey() { return "(" + ShortcutRegistry::instance().getKeyLabel (ShortcutAction::toolPencil) + ") Pencil  |  "; }
};
} // namespace

// Goes through the zones a Pencil press can hit and checks that cursor and hint name the matching
// action. Near an end, the hint differs between a lone end and an edge shared by two notes, where
// the side of the edge decides which note is trimmed.
TEST_F (HoverChain, thePencilTellsWhatAPressWouldGrab)
{
    // A lone straight note, two straight notes that touch at beat 8, and a curved note.
    addNote (makeNote (60, 2.0, 2.0));
    // This note ends at 6 + 2 = 8, exactly where the next one of the same pitch starts, which
    // makes beat 8 a shared edge.
    addNote (makeNote (64, 6.0, 2.0));
    addNote (makeNote (64, 8.0, 2.0));
    // Pitch points are placed by fraction of the length and by semitones from the note's pitch.
    // The middle one, { 0.5, 1.0 }, lies at beat 12 + 0.5 x 4 = 14 and pitch 67 + 1 = 68, which is
    // the spot the last case aims at.
    addNote (makeNote (67, 12.0, 4.0, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } }));
    paintOnce();

    struct Case { const char* zone; juce::Point<float> at; juce::MouseCursor cursor; juce::String hint; };
    // The pitch point case has to stay last: the check after the loop reads the hovered point that
    // the final move leaves behind.
    const Case cases[] = {
        { "empty grid", { xOfBeat (20.0), yOfPitch (52.0) }, roll->cursors->pencilCursor, pencilKey() + "Click: Place note  |  DblClick note: Add pitch point" },
        { "note body", { xOfBeat (3.0), yOfPitch (60.0) }, roll->cursors->grabCursor, pencilKey() + "Note: Drag to move  |  Shift+Drag: Duplicate  |  DblClick: Add pitch point" },
        { "lone note's end", { xOfBeat (4.0) - 2.0f, yOfPitch (60.0) }, roll->cursors->trimCursor, "Drag: Extend/shorten  |  Alt+Drag: Unsnapped" },
        { "left of a shared edge", { xOfBeat (8.0) - 2.0f, yOfPitch (64.0) }, roll->cursors->trimCursor, "Drag: Extend/shorten end  |  Alt+Drag: Unsnapped" },
        { "right of a shared edge", { xOfBeat (8.0) + 2.0f, yOfPitch (64.0) }, roll->cursors->trimCursor, "Drag: Trim start  |  Alt+Drag: Unsnapped" },
        { "pitch point", { xOfBeat (14.0), yOfPitch (68.0) }, roll->cursors->grabCursor,
          pencilKey() + "Pitch Point: Drag to bend  |  Alt/MidBtn+Drag: Bezier  |  Alt/MidBtn Click: Remove bezier  |  Ctrl+Drag: Free (unsnapped)" },
    };

    for (const auto& c : cases)
    {
        move (c.at);
        EXPECT_TRUE (cursorIs (c.cursor)) << c.zone;
        EXPECT_EQ (roll->hoverHints->itemHint, c.hint) << c.zone;
    }
    // A negative first member would mean that no point is hovered. The last move of the loop ended
    // on the pitch point, so the value must still be set here.
    EXPECT_GE (roll->hoverHints->hoveredPoint.first, 0) << "the point under the mouse is remembered for its painter";

    // The same spot gave the grab cursor with the Pencil. With the Camera the note under the mouse
    // makes no difference and the crosshair shows.
    roll->tool = PianoRollTool::camera;
    move ({ xOfBeat (3.0), yOfPitch (60.0) });
    EXPECT_TRUE (cursorIs (juce::MouseCursor::CrosshairCursor));
}

// Checks the hover and the press against each other at one spot: the move must promise the trim,
// and the following press, drag and release must then lengthen the ghosted note that was already
// there.
TEST_F (HoverChain, atAGhostedNotesEndThePencilPromisesTheTrimAndThePressThereExtendsTheGhost)
{
    auto ghost = makeNote (60, 0.0, 2.0);
    ghost.ghosted = true;
    const int id = addNote (ghost);
    paintOnce();

    // Within clamp(0.15 x 62.5, 3, 6) = 6 px of the end, as for any straight note.
    const juce::Point<float> nearEnd (xOfBeat (2.0) - 2.0f, yOfPitch (60.0));
    move (nearEnd);
    EXPECT_TRUE (cursorIs (roll->cursors->trimCursor));
    EXPECT_EQ (roll->hoverHints->itemHint, "Drag: Extend/shorten  |  Alt+Drag: Unsnapped");

    const auto now = juce::Time::getCurrentTime();
    // Every event of the gesture keeps nearEnd as its mouse-down position while the current
    // position moves on. The fixture's event() would report the current point as the start and
    // holds no button, so it cannot stand in for a drag.
    const auto at = [&] (juce::Point<float> p, bool dragged) -> juce::MouseEvent
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, nearEnd, now, 1, dragged };
    };
    const juce::Point<float> beatSix (xOfBeat (6.0), yOfPitch (60.0));
    roll->mouseDown (at (nearEnd, false));
    roll->mouseDrag (at (beatSix, true));
    roll->mouseUp (at (beatSix, true));

    const auto* note = sequence().findNote (id);
    ASSERT_NE (note, nullptr);
    EXPECT_DOUBLE_EQ (note->startBeat, 0.0);
    // The note starts at 0 and the drag ends on beat 6, so its length becomes 6. The press was 2
    // px left of the old end, and the exact comparison shows that this offset does not end up in
    // the length.
    EXPECT_DOUBLE_EQ (note->lengthBeats, 6.0) << "the press took the end the hover promised";
    // On empty grid a Pencil click places a note. A count of one shows that the press was taken by
    // the ghost's end and did not fall through to that.
    EXPECT_EQ (sequence().getNotes().size(), 1u) << "and placed no note";
}

// Runs the marker through its three states, each with its own hint and position, and checks that
// loopMarkerHovered is set within reach and cleared again beyond it.
TEST_F (HoverChain, theLoopMarkerNamesItsStateAndIsRememberedForItsPainter)
{
    paintOnce();
    const float rulerY = 88.0f;   // the ruler lies under the navigation strip

    struct Case { bool disabled, manual; const char* hintStart; double beat; };
    // The manual case uses beat 10 so that its marker lies elsewhere than the automatic one at 4
    // bars x 4 beats = 16. A marker that ignored the manual end would then be missed.
    for (const auto& c : { Case { true, false, "Loop Marker (Disabled)  |  Left-click or drag to enable", 16.0 },
                           Case { false, false, "Loop End (Auto)  |  Drag to set manual position", 16.0 },
                           Case { false, true, "Loop End (Manual)  |  Drag to move", 10.0 } })
    {
        roll->playbackState.loopMarkerGhosted = c.disabled;
        roll->playbackState.loopEndManual = c.manual;
        // With no manual end the beat is set to -1, and the marker is expected at the automatic
        // place instead.
        roll->playbackState.loopEndBeat = c.manual ? 10.0 : -1.0;
        // No notes: four bars of 4/4, else the manual end.
        move ({ xOfBeat (c.beat) + 11.0f, rulerY });
        // The first probe is 11 px right of the marker and the second 13 px, so together they
        // bracket the reach. The second also shows that the flag is cleared by a move and does not
        // stay set from the first.
        EXPECT_TRUE (roll->playbackState.loopMarkerHovered) << c.hintStart;
        EXPECT_TRUE (roll->hoverHints->hoverHint.startsWith (c.hintStart)) << roll->hoverHints->hoverHint;
        EXPECT_TRUE (cursorIs (juce::MouseCursor::PointingHandCursor));

        move ({ xOfBeat (c.beat) + 13.0f, rulerY });
        EXPECT_FALSE (roll->playbackState.loopMarkerHovered) << "12 px is out of reach";
    }
}

// Ctrl and Alt each act on one axis with the Point tool: Ctrl snaps the guide in time and leaves
// its height at the mouse, Alt centres it on the row and leaves its time at the mouse. With the
// Cut tool Alt does the reverse and hides the guide.
TEST_F (HoverChain, theSnapGuidesFollowTheirModifiers)
{
    paintOnce();
    // The spot lies 4 px below the centre of row 60. A guide on the row's centre and one at the
    // mouse's height therefore differ, and the two y checks cannot both pass by accident.
    const juce::Point<float> at (xOfBeat (3.3), yOfPitch (60.0) + 4.0f);

    roll->tool = PianoRollTool::point;
    move (at);
    EXPECT_FALSE (roll->paintOverlays->snapGuideVisible) << "the Point tool shows no guide without Ctrl or Alt";
    move (at, juce::ModifierKeys::ctrlModifier);
    ASSERT_TRUE (roll->paintOverlays->snapGuideVisible);
    // The expected x is worked out with the roll's own conversion and snapping, from x to beat, to
    // the snapped beat and back to x, so the check holds for whatever grid the roll starts with.
    EXPECT_FLOAT_EQ (roll->paintOverlays->snapGuideX, roll->beatToX (RollSnapSteps { *roll }.snapBeat (RollCoordinateSteps { *roll }.xToBeat (at.x), false))) << "Ctrl snaps the guide";
    EXPECT_FLOAT_EQ (roll->paintOverlays->snapGuideY, at.y);
    move (at, juce::ModifierKeys::altModifier);
    EXPECT_FLOAT_EQ (roll->paintOverlays->snapGuideX, at.x);
    EXPECT_FLOAT_EQ (roll->paintOverlays->snapGuideY, yOfPitch (60.0)) << "Alt puts it on the row's centre";
    move (at);
    EXPECT_FALSE (roll->paintOverlays->snapGuideVisible) << "gone as soon as neither key is held";

    roll->tool = PianoRollTool::cut;
    move (at);
    EXPECT_TRUE (roll->paintOverlays->snapGuideVisible) << "the Cut tool shows it whenever Alt is not held";
    EXPECT_TRUE (cursorIs (roll->cursors->cutCursor));
    move (at, juce::ModifierKeys::altModifier);
    EXPECT_FALSE (roll->paintOverlays->snapGuideVisible);
}

// Follows the highlighted row through three steps: the first move sets it, the second carries it
// one row down, and leaving the roll clears it. The last two steps also check which areas are
// repainted, so a change to the band or label drawing has to be matched in the rectangles below.
TEST_F (HoverChain, thePerformRowGoesWhenTheMouseLeaves)
{
    roll->tool = PianoRollTool::perform;
    paintOnce();
    const juce::Point<float> at (400.0f, yOfPitch (62.0));
    move (at);
    EXPECT_EQ (roll->hoverHints->pointerOver (RollHoverHints::Lit::performRow), at) << "the row under the mouse is painted from here";
    EXPECT_TRUE (cursorIs (roll->cursors->performCursor));
    EXPECT_EQ (roll->performTake->performHoverRow, 62);
    EXPECT_EQ (roll->performTake->performHoverPos, at.toInt()) << "where its label shows";

    // Only the bands of the old and the new row and the label where it was and where it goes repaint.
    auto& log = RepaintLog::attach (*roll);
    // Drops what the first move and the paint may have logged, so that the areas compared below
    // come from the next move alone.
    log.clear();
    // The area invalidated for a row: from x = 46 to the right edge of the roll, starting 2 px
    // above the row's top and 25 px high. The top is the row's centre less half a row height.
    const auto band = [] (int row) { return juce::Rectangle<int> (46, static_cast<int> (yOfPitch (row) - kRowHeight / 2.0f) - 2, kDefaultRollWidth - 46, 25); };
    // The area kept for the label, placed relative to the mouse: 8 px to its right, 20 px above
    // it, 220 wide and 42 high. For a mouse at x = 400 it runs from 408 to 628.
    const auto label = [] (juce::Point<int> p) { return juce::Rectangle<int> (p.x + 8, p.y - 20, 220, 42); };
    // One row height further down is one pitch lower, 62 to 61. The extra 5 px to the right give
    // the label a new x as well, so its old and new areas differ on both axes.
    const auto next = at.translated (5.0f, kRowHeight);
    move (next);
    EXPECT_EQ (roll->performTake->performHoverRow, 61) << "the row follows the mouse";
    EXPECT_FALSE (log.all);
    // The vectors are compared in order: old band, new band, old label, new label. Invalidating
    // the same areas in another sequence would fail here too.
    EXPECT_EQ (log.areas, (std::vector<juce::Rectangle<int>> { band (62), band (61), label (at.toInt()), label (next.toInt()) }));

    log.clear();
    roll->mouseExit (event (next));
    EXPECT_LT (roll->hoverHints->pointerOver (RollHoverHints::Lit::performRow).x, 0.0f) << "no row is highlighted once the mouse has left";
    // INT_MIN stands for no row and no position. Both fields are reset together, and the exit
    // repaints just the one band and the one label that were showing.
    EXPECT_EQ (roll->performTake->performHoverRow, INT_MIN);
    EXPECT_EQ (roll->performTake->performHoverPos, juce::Point<int> (INT_MIN, INT_MIN));
    EXPECT_FALSE (log.all);
    EXPECT_EQ (log.areas, (std::vector<juce::Rectangle<int>> { band (61), label (next.toInt()) }));

    roll->tool = PianoRollTool::pencil;
    move (at);
    // Row 40 is planted by hand and belongs to no position used in this test. If the exit cleared
    // or recomputed the row while the Pencil is active, the value would change.
    roll->performTake->performHoverRow = 40;
    roll->mouseExit (event (at));
    EXPECT_EQ (roll->hoverHints->lastMousePosition, at) << "with the Pencil the exit changes nothing";
    EXPECT_EQ (roll->performTake->performHoverRow, 40);
}

// The hover zone of a curve end lies beside the note and not on it. Measured from the end, it
// reaches from 8 to 28 px to the right and, at the tested middle of 18 px, 14 px down. One pixel
// further on each tested side the Point tool's own cursor returns.
TEST_F (HoverChain, thePointToolFindsACurveEndEightToTwentyEightPixelsLeftOfTheMouse)
{
    // Any note with pitch points has a curve end, a ghosted one too.
    for (const bool ghosted : { false, true })
    {
        // Each pass starts with an empty sequence. Otherwise the first pass's note would lie under
        // the second one at the same place, and the id found could be the wrong one.
        sequence().clearNotes();
        // Both pitch points have the value 0, so the curve ends at the note's own pitch. Its end
        // is at beat 2 + 4 = 6 on row 60, the point the offsets are counted from.
        auto note = makeNote (60, 2.0, 4.0, { { 0.0, 0.0 }, { 1.0, 0.0 } });
        note.ghosted = ghosted;
        const int id = addNote (note);
        roll->tool = PianoRollTool::point;
        paintOnce();
        const juce::Point<float> end (xOfBeat (6.0), yOfPitch (60.0));

        struct Case { float dx, dy; bool hovered; };
        for (const auto& c : { Case { 8.0f, 0.0f, true }, Case { 28.0f, 0.0f, true }, Case { 18.0f, 14.0f, true },
                               Case { 7.0f, 0.0f, false }, Case { 29.0f, 0.0f, false }, Case { 18.0f, 15.0f, false } })
        {
            move (end.translated (c.dx, c.dy));
            // The field holds the note's id, or -1 when no curve end is in reach. The misses
            // follow the hits in the table, so they also prove that an earlier id is cleared.
            EXPECT_EQ (roll->hoverHints->hoveredCurveEndNote, c.hovered ? id : -1) << "ghosted " << ghosted << ": " << c.dx << ", " << c.dy;
            EXPECT_TRUE (cursorIs (c.hovered ? roll->cursors->grabCursor : roll->cursors->pointCursor)) << "ghosted " << ghosted << ": " << c.dx << ", " << c.dy;
        }
    }
}

// Where two trim zones cover the same pixel, the side chosen last decides. The flag
// trimEndPreferred carries that choice from one move to the next, so the same overlap gives the
// end's hint once and the start's hint the other time.
TEST_F (HoverChain, anOverlapOfAnEndZoneAndAStartHandleKeepsTheLastChoice)
{
    addNote (makeNote (60, 2.0, 2.0));
    addNote (makeNote (60, 4.0 + 4.0 / kPixelsPerBeat, 2.0));   // starts 4 px after the first ends: no shared edge
    addNote (makeNote (64, 6.0, 2.0));
    addNote (makeNote (64, 8.0, 2.0));                           // shares the edge at beat 8
    addNote (makeNote (67, 12.0, 2.0));                          // a start with no end near it
    paintOnce();

    // The gap between the two notes of row 60 is 4 px wide and this spot is its middle: 2 px after
    // the first note's end and 2 px before the second one's start, so neither side is nearer.
    const juce::Point<float> overlap (xOfBeat (4.0) + 2.0f, yOfPitch (60.0));
    const char* const endHint = "Drag: Extend/shorten end  |  Alt+Drag: Unsnapped";
    const char* const startHint = "Drag: Trim start  |  Alt+Drag: Unsnapped";

    struct Step { const char* where; juce::Point<float> at; const char* hint; bool endPreferred; };
    // The order of the steps is part of the test. Each overlap step depends on the choice made by
    // the step before it: after the left side of the shared edge it answers as an end, after the
    // lone start handle as a start. Sorting or dropping steps changes what the overlap must
    // answer.
    const Step steps[] = {
        { "left of the shared edge", { xOfBeat (8.0) - 1.0f, yOfPitch (64.0) }, endHint, true },
        { "the overlap after it", overlap, endHint, true },
        { "a lone start handle", { xOfBeat (12.0) + 1.0f, yOfPitch (67.0) }, startHint, false },
        { "the overlap after that", overlap, startHint, false },
        { "left of the shared edge again", { xOfBeat (8.0) - 1.0f, yOfPitch (64.0) }, endHint, true },
        { "right of the shared edge", { xOfBeat (8.0) + 1.0f, yOfPitch (64.0) }, startHint, false },
    };
    for (const auto& step : steps)
    {
        move (step.at);
        EXPECT_EQ (roll->hoverHints->itemHint, step.hint) << step.where;
        // Checking the flag beside the hint shows where the choice comes from. At the overlap it
        // must come through unchanged; at the unambiguous places it must be set anew.
        EXPECT_EQ (roll->hoverHints->trimEndPreferred, step.endPreferred) << step.where;
        EXPECT_TRUE (cursorIs (roll->cursors->trimCursor)) << step.where;
    }
}

// While the eyedropper is armed its crosshair wins over the panel and the grid alike. Two spots
// far apart are tried, then one of them again with the eyedropper put down.
TEST_F (HoverChain, theArmedEyedropperShowsTheCrosshairOverTheWholeRoll)
{
    roll->panelFlags.designPanelOpen = true;
    paintOnce();
    const juce::Point<float> corner (60.0f, 590.0f), middle (roll->getWidth() / 2.0f, roll->getHeight() / 2.0f);

    roll->designPanel->themeEyedropperArmed = true;
    for (const auto at : { corner, middle })
    {
        move (at);
        EXPECT_TRUE (cursorIs (juce::MouseCursor::CrosshairCursor)) << at.toString();
    }

    // The panel itself stays open, so this last move separates the two causes: the crosshair came
    // from the armed flag and not from the open panel.
    roll->designPanel->themeEyedropperArmed = false;
    move (corner);
    EXPECT_TRUE (cursorIs (juce::MouseCursor::NormalCursor)) << "away from the panel's controls once it is put down";
}

// For each tool, the hint over its toolbar button and the status text while it is active are
// checked side by side. The two wordings may differ, but both must follow the same shortcut label,
// right-click mode and current chord.
TEST_F (HoverChain, aToolsButtonAndTheStatusBarReadOneTable)
{
    auto& settings = UserSettings::instance();
    // UserSettings is one shared instance, so the mode is saved here and put back at the end. The
    // loop between uses EXPECT and not ASSERT, which would return early and leave the changed mode
    // to later tests.
    const int mode = settings.getRightClickMode();
    const auto key = [] (ShortcutAction action) { return "(" + ShortcutRegistry::instance().getKeyLabel (action) + ") "; };
    const auto statusHint = [this]
    {
        const juce::Image* icon = nullptr;
        return roll->getStatusHint (icon);
    };
    paintOnce();
    const auto tools = RollPaintCommands { *roll }.getToolButtonRow();

    struct Case { PianoRollTool tool; int rightClickMode; juce::String button, status; };
    // The Pencil comes twice because its texts depend on the right-click mode: in mode 0 a right
    // drag deletes and a right click opens the menu, in mode 1 a right click erases and holding it
    // opens the menu. The Stamp's texts take the chord's name when this table is built, so the
    // chord must not change before the loop has run.
    const Case cases[] = {
        { PianoRollTool::pencil, 0,
          key (ShortcutAction::toolPencil) + "Pencil  |  LClick: Draw  |  DblClick: Pitch pt  |  RDrag: Delete  |  RClick: Menu  |  Esc: Stop all notes",
          key (ShortcutAction::toolPencil) + "Pencil  |  LClick: Draw  |  Shift+Drag: Set length  |  Alt+Click: Place pts  |  RDrag: Erase  |  Esc: Stop all notes" },
        { PianoRollTool::pencil, 1,
          key (ShortcutAction::toolPencil) + "Pencil  |  LClick: Draw  |  DblClick: Pitch pt  |  RClick: Erase  |  Hold RClick: Menu  |  Esc: Stop all notes",
          key (ShortcutAction::toolPencil) + "Pencil  |  LClick: Draw  |  Shift+Drag: Set length  |  Alt+Click: Place pts  |  RClick: Erase  |  Esc: Stop all notes" },
        { PianoRollTool::cut, 0, key (ShortcutAction::toolCut) + "Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free",
          key (ShortcutAction::toolCut) + "Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free" },
        { PianoRollTool::brush, 0, key (ShortcutAction::toolBrush) + "Brush  |  Click+Drag: Paint  |  +RClick: Note lock  |  Ctrl+Q: Reduce pts",
          key (ShortcutAction::toolBrush) + "Brush  |  Click+Drag: Paint pitch curve  |  +RClick: Lock to note  |  Ctrl+Q: Simplify" },
        { PianoRollTool::stamp, 1,
          key (ShortcutAction::toolStamp) + "Stamp [Triads > " + roll->stamp->getCurrentChord().name
              + "]  |  Shift+Space/Hold Space: Preview active chord  |  Scroll: Chord  |  Ctrl+Scroll: Family  |  Shift+Scroll: Inversion",
          key (ShortcutAction::toolStamp) + "Stamp  |  Click: Place  |  Shift+Space/Hold Space: Preview active chord  |  Scroll: Type [Triads > "
              + roll->stamp->getCurrentChord().name + "]  |  Shift: Inv  |  Hold RClick: Menu" },
    };
    for (const auto& c : cases)
    {
        settings.setRightClickMode (c.rightClickMode);
        // The tool's enum value serves as the index of its button, so this relies on the enum and
        // the toolbar keeping the same order.
        move (tools.button (static_cast<int> (c.tool)).getCentre());
        EXPECT_EQ (roll->hoverHints->hoverHint, c.button) << c.button;

        // A hover hint takes the place of the tool's own status text. Both slots are emptied,
        // otherwise the status would repeat the button hint that the move just set.
        roll->hoverHints->hoverHint.clear();
        roll->hoverHints->itemHint.clear();
        roll->tool = c.tool;
        EXPECT_EQ (statusHint(), c.status);
        // Back to the Pencil, so that every button in the table is hovered with the same tool
        // active.
        roll->tool = PianoRollTool::pencil;
    }
    settings.setRightClickMode (mode);
}

// The status line is asked for its text and its icon together. The cases cover its sources one
// after another: the tool's own hint, a hint from the hover, and a warning while a MIDI note
// sounds that is not being recorded.
TEST_F (HoverChain, theStatusLineWarnsOfUnrecordedMidiInputAndShowsTheToolsIcon)
{
    struct Shown { juce::String text; const juce::Image* icon; };
    // getStatusHint returns the text and hands the icon back through its reference argument. The
    // pointer starts as null, so a hint without an icon can be told from one that has it.
    const auto status = [this]
    {
        const juce::Image* icon = nullptr;
        auto text = roll->getStatusHint (icon);
        return Shown { text, icon };
    };
    // Switches the tool just long enough to read its icon and then restores it, so the calls can
    // be made in any order without affecting the checks around them.
    const auto iconOf = [&] (PianoRollTool tool)
    {
        const auto before = roll->tool;
        roll->tool = tool;
        const auto* icon = status().icon;
        roll->tool = before;
        return icon;
    };
    roll->hoverHints->hoverHint.clear();
    roll->hoverHints->itemHint.clear();

    const auto* pencil = iconOf (PianoRollTool::pencil);
    const auto* point = iconOf (PianoRollTool::point);
    const auto* brush = iconOf (PianoRollTool::brush);
    const auto* select = iconOf (PianoRollTool::select);
    for (const auto* icon : { pencil, point, brush, select })
    {
        ASSERT_NE (icon, nullptr) << "a tool's hint carries the tool's icon";
        EXPECT_TRUE (icon->isValid());
    }
    EXPECT_NE (pencil, point);
    EXPECT_NE (pencil, select);
    // Pointers are compared here, not pixels. The same address after other tools were asked in
    // between means that the image was kept and not drawn again.
    EXPECT_EQ (iconOf (PianoRollTool::pencil), pencil) << "drawn once, then kept";

    {
        SCOPED_TRACE ("a hover hint takes the Point or Brush icon with those tools, else the Pencil's");
        roll->hoverHints->itemHint = "Drag: Move point";
        // Select and Cut stand for the tools without an icon of their own in this situation: a
        // hover hint shows the Pencil's picture with them, although Select has its own icon when
        // no hint is showing.
        const std::pair<PianoRollTool, const juce::Image*> cases[] = {
            { PianoRollTool::select, pencil }, { PianoRollTool::point, point }, { PianoRollTool::brush, brush }, { PianoRollTool::cut, pencil } };
        for (const auto& [tool, icon] : cases)
        {
            roll->tool = tool;
            const auto shown = status();
            EXPECT_EQ (shown.text, "Drag: Move point");
            EXPECT_EQ (shown.icon, icon) << static_cast<int> (tool);
        }
        roll->hoverHints->itemHint.clear();
        // The item hint was emptied just before, so the toolbar hint is the one text left to show
        // and the missing icon can be put down to it.
        roll->hoverHints->hoverHint = "Auto Mode  |  Playback follows DAW transport automatically";
        EXPECT_EQ (status().icon, nullptr) << "a toolbar hint shows no icon";
        roll->hoverHints->hoverHint.clear();
    }

    {
        SCOPED_TRACE ("a note held at the MIDI input");
        roll->tool = PianoRollTool::select;
        // The sounding notes are kept as bits, 64 to a word. Note 72 is in word 1, which starts at
        // note 64, so its bit is 72 - 64 = 8.
        processor->soundingNoteMask[1].store (std::uint64_t { 1 } << (72 - 64));
        processor->playbackMode.store (1);
        const auto trigger = status();
        EXPECT_EQ (trigger.text, "MIDI in - TRIGGER mode: notes launch cues. Switch to AUTO to play and record them.");
        EXPECT_EQ (trigger.icon, nullptr);

        // The note is still held. In mode 0 the cue warning gives way to the one about recording,
        // since notes could now be captured but the recorder is not armed.
        processor->playbackMode.store (0);
        processor->midiRecorder.midiRecordArmed.store (false);
        const auto unarmed = status();
        EXPECT_EQ (unarmed.text, "MIDI in - press the transport RECORD dot to capture what you play.");
        EXPECT_EQ (unarmed.icon, nullptr);

        // With the recorder armed the held note no longer needs a warning, and the tool's own text
        // and icon come back although the note bit is still set.
        processor->midiRecorder.midiRecordArmed.store (true);
        const auto armed = status();
        EXPECT_TRUE (armed.text.contains ("Select  |  Drag: Select")) << armed.text;
        EXPECT_EQ (armed.icon, select);
        processor->midiRecorder.midiRecordArmed.store (false);
        processor->soundingNoteMask[1].store (0);
    }
}

// Walks down the hover chain with one roll: bare toolbar, the gap between buttons, a cue on the
// ruler, the Camera panel and the Preferences slider. The states build on each other, so the
// Camera panel is closed again before Preferences opens; left open it would take the later moves.
TEST_F (HoverChain, theToolbarRowCuesAndPanels)
{
    paintOnce();
    const auto tools = RollPaintCommands { *roll }.getToolButtonRow();

    // A spot of the toolbar row that no control covers.
    juce::Point<float> bare (tools.x0 - 4.0f, 4.0f);
    // Searches leftwards in 4 px steps from just left of the tool buttons until a place has no
    // toolbar hint. This keeps the test independent of where the other controls are laid out.
    while (bare.x > 0.0f && RollPaintCommands { *roll }.toolbarHintAt (bare).isNotEmpty())
        bare.x -= 4.0f;
    move (bare);
    EXPECT_TRUE (roll->hoverHints->hoverHint.isEmpty()) << roll->hoverHints->hoverHint;
    EXPECT_TRUE (cursorIs (juce::MouseCursor::NormalCursor)) << "the toolbar row outside its controls";

    move ({ tools.button (1).getRight() + 2.5f, tools.button (1).getCentreY() });
    EXPECT_TRUE (cursorIs (juce::MouseCursor::PointingHandCursor)) << "the gap between two tool buttons";

    // Two cues exist and the second is moved to beat 8. Its index is 1 and the hint counts from
    // one, hence the name Cue 2.
    processor->getTriggerCues().resize (2);
    processor->getTriggerCues()[1].startBeat = 8.0;
    const juce::Point<float> overCue (xOfBeat (8.0) + 6.0f, 88.0f);
    move (overCue);
    EXPECT_FALSE (roll->hoverHints->hoverHint.startsWith ("Cue")) << "no cue hint in AUTO mode";
    // The mode is set in the roll's own playback state, which is what the hover reads here. The
    // mouse stays at the same spot, so the changed hint comes from the mode alone.
    roll->playbackState.playbackMode = 1;
    move (overCue);
    EXPECT_EQ (roll->hoverHints->hoverHint, "Cue 2  |  Click to select, drag to move start point");

    roll->panelFlags.cameraPanelOpen = true;
    move ({ xOfBeat (3.0), yOfPitch (60.0) });
    EXPECT_TRUE (cursorIs (juce::MouseCursor::NormalCursor)) << "the open Camera panel takes every move";
    move (roll->settingsPanels->layoutCameraPanel().close.getCentre());
    EXPECT_TRUE (cursorIs (juce::MouseCursor::NormalCursor)) << "also over its controls";
    roll->panelFlags.cameraPanelOpen = false;

    roll->panelFlags.preferencesOpen = true;
    paintOnce();
    const auto slider = roll->settingsPanels->layoutPreferencesPanel().trackpadTrack;   // the value runs along the drawn track
    ASSERT_FALSE (slider.isEmpty());
    // Stands in for a press on the slider. While this flag is set a plain move changes the value,
    // so no drag event is needed.
    roll->settingsPanels->trackpadSpeedDragging = true;
    move ({ slider.getX() + slider.getWidth() * 0.25f, slider.getCentreY() });
    // The speed runs from 1 to 5 along the track. A quarter of the way gives 1 + 4 x 0.25 = 2; the
    // tolerance allows for float rounding.
    EXPECT_NEAR (UserSettings::instance().trackpadScrollSpeed, 2.0f, 1.0e-4f) << "1 + 4 x 0.25 while the slider is held";
}

// Starts at the strip and goes down into the body, then changes what the body shows: the velocity
// tab, a controller lane, the note's pressure curve, and the curve of a second selected note. For
// each, a point, a stretch between points or an empty place must give its own hint.
TEST_F (HoverChain, theExpressionEditorsStripAndBody)
{
    const int id = addNote (makeNote (60, 2.0, 4.0));
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    roll->expressionPanel.expressionPanelOpen = true;
    // A slide of 1 means fully open. It is set by hand so that the layout is final at once and
    // does not wait for the opening movement.
    roll->expressionPanel.expressionPanelSlide = 1.0f;
    paintOnce();

    const auto bar = RollExpressionGeometry { *roll }.layoutExpressionBar();
    const float stripTop = static_cast<float> (RollCoordinateSteps { *roll }.getGridArea().getBottom());

    // The resize edge reaches to both sides of the line where the grid ends, so one probe lies
    // above the line, in the grid, and two lie below it in the strip.
    for (const float dy : { -5.0f, 2.0f, 5.0f })
    {
        roll->setMouseCursor (juce::MouseCursor::NormalCursor);
        move ({ 300.0f, stripTop + dy });
        EXPECT_TRUE (cursorIs (juce::MouseCursor::UpDownResizeCursor)) << "the resize edge, within 5 px: " << dy;
    }

    move (bar.tabs[2].getCentre());
    EXPECT_EQ (roll->hoverHints->itemHint, "Slide / MPE Y  |  Timbre control per note (CC74 or MPE Y-axis)");
    EXPECT_TRUE (cursorIs (juce::MouseCursor::PointingHandCursor));

    const auto body = RollExpressionGeometry { *roll }.getExpressionPanelBounds();
    // The note covers beats 2 to 6, so beat 9 has nothing under the mouse and the tab's general
    // hint answers.
    move ({ xOfBeat (9.0), body.getCentreY() });
    EXPECT_EQ (roll->hoverHints->itemHint, "Velocity  |  Click/Drag: Set velocity  |  Ctrl+A: Select all");
    EXPECT_TRUE (cursorIs (roll->cursors->pencilCursor));

    // A lane: its point and the segment between its points.
    CCLane lane;
    lane.id = 7;
    lane.cc = 74;
    lane.points = { { 2.0, 0.2 }, { 10.0, 0.8 } };
    // The lane is written straight into the roll's local copy. The tab and the lane id set next
    // have to match it: id 7 is what connects the editor to this lane.
    roll->localLanes = { lane };
    roll->expressionPanel.expressionTab = 4;
    roll->expressionPanel.expressionLaneId = 7;
    // Beat 14 is past the lane's last point at beat 10, so neither a point nor a segment is in
    // reach and the general hint shows.
    move ({ xOfBeat (14.0), RollExpressionGeometry { *roll }.expressionValueToY (0.2, body) });
    EXPECT_EQ (roll->hoverHints->itemHint, "Pan / X (CC10)  |  Click: Add point  |  Drag point: Move  |  Ctrl+Click: Select multi  |  RClick: Add LFO (2+ pts)  |  Ruler: Time select")
        << "a lane's hint is named as the Pan tab's";
    move ({ xOfBeat (2.0) + 3.0f, RollExpressionGeometry { *roll }.expressionValueToY (0.2, body) });
    EXPECT_EQ (roll->hoverHints->itemHint, "Drag to move  |  Alt+Click: bezier handles  |  RClick: menu");
    EXPECT_TRUE (cursorIs (roll->cursors->grabCursor));
    // Beat 6 is halfway between the points at 2 and 10. The height is the mean of those for 0.2
    // and 0.8, so the mouse lies in the middle of the straight segment, far from both points.
    move ({ xOfBeat (6.0), (RollExpressionGeometry { *roll }.expressionValueToY (0.2, body) + RollExpressionGeometry { *roll }.expressionValueToY (0.8, body)) / 2.0f });
    EXPECT_EQ (roll->hoverHints->itemHint, "Alt+Drag: Bend segment  |  RClick: Add LFO  |  Click: Add point");

    // The note's pressure curve on tab 1: its point, then the curve between points.
    roll->expressionPanel.expressionTab = 1;
    // Pressure points are placed by fraction of the note. Beat 4 is halfway through beats 2 to 6,
    // where the curve from 0.2 to 0.6 has the value 0.4; the move below goes 5 px under that,
    // still within the curve's reach.
    sequence().setPressurePoints (id, { { 0.0, 0.2 }, { 1.0, 0.6 } });
    roll->syncNotesFromModel();
    move ({ xOfBeat (4.0), RollExpressionGeometry { *roll }.expressionValueToY (0.4, body) + 5.0f });
    EXPECT_EQ (roll->hoverHints->itemHint, "Segment  |  Alt+Drag: Bend curve  |  Click: Add point");

    // After the primary note the other selected notes' points answer, a ghosted one too.
    auto ghost = makeNote (64, 10.0, 4.0);
    ghost.ghosted = true;
    const int ghostId = addNote (ghost);
    // The first note remains the primary one and the ghost is merely added to the selection. The
    // next checks depend on this difference: points answer for both notes, segments for the
    // primary note.
    roll->noteSelection.selectedNoteIds = { id, ghostId };
    sequence().setPressurePoints (ghostId, { { 0.0, 0.3 }, { 1.0, 0.3 } });
    roll->syncNotesFromModel();
    move ({ xOfBeat (10.0) + 3.0f, RollExpressionGeometry { *roll }.expressionValueToY (0.3, body) });
    EXPECT_EQ (roll->hoverHints->itemHint, "Drag to move  |  Alt+Click: bezier handles  |  RClick: menu") << "a ghosted note's point";
    EXPECT_TRUE (cursorIs (roll->cursors->grabCursor));
    // A press adds and bends only on the primary note's curve, so another note's curve promises neither.
    move ({ xOfBeat (12.0), RollExpressionGeometry { *roll }.expressionValueToY (0.3, body) + 5.0f });
    // Beat 12 is the middle of the ghost's flat curve at 0.3, and 5 px below it is the same
    // distance that found the primary note's segment. Whatever else shows, it must not be the bend
    // hint.
    EXPECT_NE (roll->hoverHints->itemHint, "Segment  |  Alt+Drag: Bend curve  |  Click: Add point") << "a ghosted note's curve";
    EXPECT_TRUE (cursorIs (roll->cursors->pencilCursor));
}

// Hovers over another note's pressure point and then really drags it, once with that note selected
// and once without. The hint must match the table, and the drag must match the hint.
TEST_F (HoverChain, anExpressionPointPromisesTheDragOnlyWhereThePressGrabsIt)
{
    // The press grabs points of the selected and primary notes only; the hover says the same.
    struct Case { const char* what; bool selected; bool promisesDrag; };
    const Case cases[] = {
        { "a selected note's point", true, true },
        { "an unselected note's point", false, false },
    };
    for (const auto& c : cases)
    {
        sequence().clearNotes();
        const int primaryId = addNote (makeNote (60, 2.0, 4.0));
        const int otherId = addNote (makeNote (64, 10.0, 4.0));
        sequence().setPressurePoints (otherId, { { 0.0, 0.3 }, { 1.0, 0.3 } });
        roll->syncNotesFromModel();
        roll->noteSelection.primaryNoteId = primaryId;
        // The primary note is selected in both cases, and the other note joins it in the first
        // case alone. That membership is the one difference between the two runs.
        roll->noteSelection.selectedNoteIds = c.selected ? std::set<int> { primaryId, otherId } : std::set<int> { primaryId };
        roll->expressionPanel.expressionPanelOpen = true;
        roll->expressionPanel.expressionPanelSlide = 1.0f;
        roll->expressionPanel.expressionTab = 1;
        paintOnce();

        const auto body = RollExpressionGeometry { *roll }.getExpressionPanelBounds();
        const juce::Point<float> overPoint (xOfBeat (10.0) + 3.0f, RollExpressionGeometry { *roll }.expressionValueToY (0.3, body));
        move (overPoint);
        const bool promised = roll->hoverHints->itemHint == "Drag to move  |  Alt+Click: bezier handles  |  RClick: menu";
        EXPECT_EQ (promised, c.promisesDrag) << c.what << ": " << roll->hoverHints->itemHint;

        const auto now = juce::Time::getCurrentTime();
        // The start of the gesture stays at the hovered point, so the press lands exactly where
        // the promise was read and the drag is measured from there.
        const auto at = [&] (juce::Point<float> p, bool dragged) -> juce::MouseEvent
        {
            return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     roll.get(), roll.get(), now, overPoint, now, 1, dragged };
        };
        const juce::Point<float> higher (overPoint.x, RollExpressionGeometry { *roll }.expressionValueToY (0.8, body));
        roll->mouseDown (at (overPoint, false));
        roll->mouseDrag (at (higher, true));
        roll->mouseUp (at (higher, true));

        const auto* other = sequence().findNote (otherId);
        ASSERT_NE (other, nullptr);
        ASSERT_FALSE (other->pressurePoints.empty());
        // The drag goes from 0.3 towards 0.8, a change of about 0.5. The limit of 0.05 separates
        // that from an untouched value and does not ask where exactly the point lands.
        const bool moved = std::abs (other->pressurePoints.front().value - 0.3) > 0.05;
        // The result is compared with what the hover said and not with the table. Hover and press
        // would therefore be caught disagreeing even if the table were changed.
        EXPECT_EQ (moved, promised) << c.what << ": the press does what the hover said";
    }
}

// Opens one panel at a time and moves over the key column's grip. Each panel is closed at the end
// of its pass, so a failure names the panel that pushed itself ahead of the grip.
TEST_F (HoverChain, theFloatingPanelsAnswerOnlyAfterTheOverlaysTheOverviewTheKeyEdgeAndTheLfoFurniture)
{
    // The key column's grip comes early in the chain; each of these panels comes later and so
    // leaves the grip its resize cursor and hint.
    const juce::Point<float> grip (42.0f, 300.0f);
    struct Case { const char* panel; bool* open; };
    // The table holds pointers to the roll's own flags, so writing through them opens and closes
    // the panel directly.
    const Case cases[] = {
        { "Design", &roll->panelFlags.designPanelOpen },
        { "Note Design", &roll->panelFlags.noteDesignOpen },
        { "Preferences", &roll->panelFlags.preferencesOpen },
        { "Camera", &roll->panelFlags.cameraPanelOpen },
        { "synth swap", &roll->panelFlags.synthSwapDialogOpen },
    };
    for (const auto& c : cases)
    {
        *c.open = true;
        paintOnce();
        // Cursor and hint are reset together. All five passes expect the same answer, so what the
        // previous pass left would otherwise satisfy this one.
        roll->setMouseCursor (juce::MouseCursor::NormalCursor);
        roll->hoverHints->hoverHint.clear();
        move (grip);
        EXPECT_TRUE (cursorIs (juce::MouseCursor::LeftRightResizeCursor)) << c.panel;
        EXPECT_EQ (roll->hoverHints->hoverHint, "Drag: resize key column  |  Double-click: auto-fit") << c.panel;
        *c.open = false;
    }
}

// Gathers the rectangles of all sliders and swatches from the panel's layout, so a control added
// there is covered without a change here.
TEST_F (HoverChain, theDesignPanelShowsTheHandOverEveryLayoutSliderAndSwatch)
{
    roll->panelFlags.designPanelOpen = true;
    paintOnce();
    // Scrolled so that the layout section shows.
    auto l = roll->designPanel->layoutDesignPanel();
    // Scrolls so that the first slider comes to lie 20 px below the top of the viewport. With the
    // slider laid out at 500 and the viewport starting at 100, the offset is 500 - 100 - 20 = 380
    // and the slider moves to 120.
    roll->designPanel->designScrollOffset = l.sliders[0].getY() - l.viewport.getY() - 20.0f;
    paintOnce();
    // The rectangles are taken anew, since those from before the scroll still hold the old
    // positions.
    l = roll->designPanel->layoutDesignPanel();

    std::vector<std::pair<juce::String, juce::Rectangle<float>>> controls;
    for (size_t i = 0; i < l.sliders.size(); ++i)
        controls.push_back ({ "slider " + juce::String ((int) i), l.sliders[i] });
    for (size_t i = 0; i < l.swatches.size(); ++i)
        controls.push_back ({ "swatch " + juce::String ((int) i), l.swatches[i] });
    for (const auto& [name, r] : controls)
    {
        // A control scrolled out of view could not be expected to answer. The test stops here if
        // the panel grows so long that one scroll position no longer shows them all.
        ASSERT_TRUE (l.viewport.contains (r.getCentre())) << name;
        roll->setMouseCursor (juce::MouseCursor::NormalCursor);
        move (r.getCentre());
        EXPECT_TRUE (cursorIs (juce::MouseCursor::PointingHandCursor)) << name;
    }
}

// The link panel answers the hover once there is another instance to link to. Alone, it lets the
// move through to the Pencil even over its close mark; with a second instance listed its controls
// answer, while the title still lets the move through.
TEST_F (HoverChain, theOpenLinkPanelAnswersOverItsControlsOnceAnotherInstanceIsListed)
{
    roll->panelFlags.linkPanelOpen = true;
    paintOnce();
    // The layout is asked for again at each call, so the centre is always that of the card as it
    // stands at that moment.
    const auto inside = [this] { return roll->linkPanelState->layoutLinkPanel().panel.getCentre(); };
    // The Pencil's cursor is expected through the card, and that says something about the card's
    // stage only if there is grid beneath it.
    ASSERT_TRUE (RollCoordinateSteps { *roll }.getGridArea().toFloat().contains (inside()));

    move (inside());
    EXPECT_TRUE (cursorIs (roll->cursors->pencilCursor)) << "alone, the card lets the Pencil's hover through";
    move (roll->linkPanelState->layoutLinkPanel().close.getCentre());
    EXPECT_TRUE (cursorIs (roll->cursors->pencilCursor)) << "even over its close mark";

    // Creating a second processor is enough to have it listed, as the single link row below
    // confirms. It has to stay alive until the end of the test, because the cases depend on that
    // row.
    GlimmerodeAudioProcessor other;
    paintOnce();
    const auto l = roll->linkPanelState->layoutLinkPanel();
    ASSERT_EQ (l.linkRows.size(), 1u);
    // The row's controls are given by offsets from the card and not by rectangles from the layout.
    // t is the top of the first row, 80 px below the card's top; a change to the row's drawing has
    // to be followed here.
    const float x = l.panel.getX(), t = l.panel.getY() + 80.0f;
    struct Case { const char* what; juce::Point<float> at; juce::MouseCursor cursor; };
    const Case cases[] = {
        { "the close mark", l.close.getCentre(), juce::MouseCursor::PointingHandCursor },
        { "the row's link button", { x + 30.0f, t + 28.0f }, juce::MouseCursor::PointingHandCursor },
        { "the row's drag handle", { l.panel.getRight() - 92.0f + 34.0f, t + 46.0f }, juce::MouseCursor::DraggingHandCursor },
        { "the card's title", { x + 60.0f, l.panel.getY() + 20.0f }, roll->cursors->pencilCursor },
    };
    for (const auto& c : cases)
    {
        roll->setMouseCursor (juce::MouseCursor::NormalCursor);
        move (c.at);
        EXPECT_TRUE (cursorIs (c.cursor)) << c.what;
    }
}

// At x = 20 the mouse is over the keys and left of the column's grip. The tools listed here show
// the same cursor there as they do over the grid.
TEST_F (HoverChain, theToolsShowTheirCursorsOverTheKeyColumnToo)
{
    const juce::Point<float> keys (20.0f, yOfPitch (60));
    struct Case { PianoRollTool tool; juce::MouseCursor cursor; };
    const Case cases[] = {
        { PianoRollTool::pencil, roll->cursors->pencilCursor },
        { PianoRollTool::select, roll->cursors->selectCursor },
        { PianoRollTool::cut, roll->cursors->cutCursor },
        { PianoRollTool::brush, roll->cursors->brushCursor },
        { PianoRollTool::stamp, roll->cursors->stampCursor },
        { PianoRollTool::point, roll->cursors->pointCursor },
    };
    for (const auto& c : cases)
    {
        roll->tool = c.tool;
        roll->setMouseCursor (juce::MouseCursor::NormalCursor);
        move (keys);
        EXPECT_TRUE (cursorIs (c.cursor)) << static_cast<int> (c.tool);
    }

    roll->tool = PianoRollTool::cut;
    // The Cut pass of the loop went over this same spot and may have left the guide visible, so
    // the flag is cleared to make the next move set it.
    roll->paintOverlays->snapGuideVisible = false;
    move (keys);
    EXPECT_TRUE (roll->paintOverlays->snapGuideVisible) << "the Cut tool's guide too";
    roll->tool = PianoRollTool::pencil;
}

// Two gestures end with different cursors for the Camera: after a ghost stroke its crosshair
// returns, after a pan the Pencil's cursor. The two come from different methods, getToolCursor and
// cursorForCurrentTool, so one cannot be swapped for the other.
TEST_F (HoverChain, theCameraToolKeepsItsCrosshairAfterAGestureAndAPanReturnsToThePencilsCursor)
{
    roll->tool = PianoRollTool::camera;
    const juce::Point<float> at (xOfBeat (3.0), yOfPitch (60));
    const auto now = juce::Time::getCurrentTime();
    const auto pressOf = [&] (juce::ModifierKeys mods, int clicks)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 roll.get(), roll.get(), now, at, now, clicks, false);
    };

    // A ghost stroke (right double press) ends with the tool's own cursor: the Camera's is the crosshair.
    const auto rightDouble = pressOf (juce::ModifierKeys::rightButtonModifier, 2);
    roll->mouseDown (rightDouble);
    // The cursor is changed between press and release, so that the crosshair seen afterwards must
    // have been set by the release.
    roll->setMouseCursor (juce::MouseCursor::NormalCursor);
    roll->mouseUp (rightDouble);
    EXPECT_TRUE (cursorIs (juce::MouseCursor::CrosshairCursor)) << "a ghost stroke ends with the Camera's crosshair";
    EXPECT_TRUE (RollPanelCommands { *roll }.getToolCursor() == juce::MouseCursor (juce::MouseCursor::CrosshairCursor));

    // A pan (middle press on empty grid) gives back the Pencil's cursor for the Camera and the Pencil,
    // every other tool's own cursor.
    const auto middle = pressOf (juce::ModifierKeys::middleButtonModifier, 1);
    struct Case { PianoRollTool tool; juce::MouseCursor cursor; };
    for (const auto& c : { Case { PianoRollTool::camera, roll->cursors->pencilCursor }, Case { PianoRollTool::pencil, roll->cursors->pencilCursor },
                           Case { PianoRollTool::cut, roll->cursors->cutCursor }, Case { PianoRollTool::perform, roll->cursors->performCursor } })
    {
        roll->tool = c.tool;
        roll->mouseDown (middle);
        // Without a running pan the release would have nothing to restore, and the cursor check
        // after it would say nothing about panning.
        ASSERT_TRUE (roll->gesture->panGestureActive) << static_cast<int> (c.tool);
        roll->mouseUp (middle);
        EXPECT_TRUE (cursorIs (c.cursor)) << static_cast<int> (c.tool);
        EXPECT_TRUE (RollPanelCommands { *roll }.cursorForCurrentTool() == c.cursor) << static_cast<int> (c.tool);
    }
}

// First the three chips are hovered with the expression editor closed. Then a place between the
// strip's controls is looked up, open and closed, and there the move must reach the active tool as
// if over empty grid.
TEST_F (HoverChain, theSnapChipsAnswerInTheClosedStripAndItsBarePlacesGoOnToTheTool)
{
    // Both flags are set before the paint, because the chip rectangles are read right after it. A
    // chip without a place then fails the check for an empty rectangle and not a hint comparison
    // further on.
    roll->gridState.scaleHighlight = roll->gridState.scaleLock = true;
    paintOnce();
    const juce::Rectangle<float> chips[] = { roll->toolbarState->timeSnapButtonBounds, roll->toolbarState->pitchSnapButtonBounds,
                                             roll->toolbarState->scaleLockButtonBounds };
    const juce::String chipHints[] = { "Time Snap  |  Click to toggle snapping options", "Pitch Snap  |  Click to toggle snapping options",
                                       "Scale Lock  |  Click: key & scale settings" };
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_FALSE (chips[i].isEmpty()) << chipHints[i];
        move (chips[i].getCentre());
        EXPECT_EQ (roll->hoverHints->itemHint, chipHints[i]) << "closed";
    }

    // A point of the strip on none of its controls, open and closed: the Camera's crosshair, the
    // Pencil's empty-grid hint.
    for (const bool open : { true, false })
    {
        roll->expressionPanel.expressionPanelOpen = open;
        roll->expressionPanel.expressionPanelSlide = open ? 1.0f : 0.0f;
        // Opening or closing the editor moves the strip, so the roll is painted again before the
        // control rectangles are collected.
        paintOnce();
        const auto bar = RollExpressionGeometry { *roll }.layoutExpressionBar();
        // Collects whatever in the strip could answer a hover. A control added to the strip has to
        // be added here as well, or the search below may settle on top of it.
        std::vector<juce::Rectangle<float>> taken { bar.strike, bar.release, bar.record, bar.snap, bar.lock, bar.simplify, bar.handle,
                                                    bar.addChip, roll->toolbarState->timeSnapButtonBounds,
                                                    roll->toolbarState->pitchSnapButtonBounds, roll->toolbarState->scaleLockButtonBounds };
        taken.insert (taken.end(), bar.tabs.begin(), bar.tabs.end());
        taken.insert (taken.end(), bar.chips.begin(), bar.chips.end());
        const float stripTop = static_cast<float> (RollCoordinateSteps { *roll }.getGridArea().getBottom());
        const float y = stripTop + roll->expressionPanel.expressionStripHeight / 2.0f;
        float x = static_cast<float> (roll->getWidth()) - 2.0f;
        // Steps left from the right edge by 2 px until the point is clear of every rectangle grown
        // by 2 px. The margin keeps the probe from resting on the very edge of a control.
        while (x > 0.0f && std::any_of (taken.begin(), taken.end(), [&] (const auto& r) { return r.expanded (2.0f).contains (juce::Point<float> (x, y)); }))
            x -= 2.0f;
        ASSERT_GT (x, 0.0f) << "a bare place in the strip";

        // The Camera goes first because its crosshair differs from the Pencil's cursor. Both must
        // get through at the same point, so the strip is shown to pass the move on and not to set
        // one fixed cursor.
        roll->tool = PianoRollTool::camera;
        roll->setMouseCursor (juce::MouseCursor::NormalCursor);
        move ({ x, y });
        EXPECT_TRUE (cursorIs (juce::MouseCursor::CrosshairCursor)) << "open " << open << " at x " << x;

        roll->tool = PianoRollTool::pencil;
        move ({ x, y });
        EXPECT_TRUE (cursorIs (roll->cursors->pencilCursor)) << "open " << open << " at x " << x;
        EXPECT_EQ (roll->hoverHints->itemHint, pencilKey() + "Click: Place note  |  DblClick note: Add pitch point") << "open " << open;
    }
}

// Makes a selection by a real Ctrl+drag and then asks two things of the same corner: the hover
// must show the hand, and the paint must show a handle exactly there.
TEST_F (HoverChain, afterAPencilBoxSelectionTheNoteBoxShowsItsHandlesAndTheHoverPointsAtThem)
{
    addNote (makeNote (60, 1.0, 2.0));
    addNote (makeNote (64, 2.0, 2.0));
    paintOnce();

    // Ctrl+drag over empty grid with the Pencil draws a rubber band around both notes.
    const juce::Point<float> from (xOfBeat (0.5), yOfPitch (67.0)), to (xOfBeat (5.0), yOfPitch (57.0));
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const auto now = juce::Time::getCurrentTime();
    // The press point stays fixed as the mouse-down position, and an event counts as dragged as
    // soon as it differs from that point. The press itself is therefore not a drag.
    const auto gestureEvent = [&] (juce::Point<float> at)
    {
        return juce::MouseEvent { juce::Desktop::getInstance().getMainMouseSource(), at, ctrl, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  roll.get(), roll.get(), now, from, now, 1, at != from };
    };
    roll->mouseDown (gestureEvent (from));
    roll->mouseDrag (gestureEvent (to));
    roll->mouseUp (gestureEvent (to));
    ASSERT_EQ (roll->noteSelection.selectedNoteIds.size(), 2u);

    // The box spans beats 1 to 4, from 15 % into row 64 down to 85 % into row 60; its bottom-right
    // handle is where the press would start scaling.
    const juce::Point<float> bottomRight (xOfBeat (4.0), yOfPitch (60.0) - kRowHeight / 2.0f + 0.85f * kRowHeight);
    move (bottomRight);
    EXPECT_TRUE (cursorIs (juce::MouseCursor::PointingHandCursor));

    // This paint keeps its image, unlike paintOnce, because a pixel of it is read. The Graphics
    // object ends with the inner block, so the drawing is finished before the image is looked at.
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    {
        juce::Graphics g (image);
        roll->paint (g);
    }
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (bottomRight.x), juce::roundToInt (bottomRight.y)).getARGB(), 0xffffffffu)
        << "the handle's white square";

    // Off the handles the Pencil hovers as the Pencil again.
    move ({ xOfBeat (20.0), yOfPitch (52.0) });
    EXPECT_TRUE (cursorIs (roll->cursors->pencilCursor));
}
