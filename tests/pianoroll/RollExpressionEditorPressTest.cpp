// Presses on the expression editor under the grid, after a paint: the bar's chips and tabs, the
// Velocity tab's painting, and the points of controller lanes and note curves. The roll is 1046 x
// 600 with a 200 px body: the bar spans y 342..382, the header strip 382..400, the body 400..600.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/tools/RollLfoCommands.h"
#include "pianoroll/view/RollExpressionGeometry.h"

using namespace RollTestSupport;

namespace
{
// The y positions the presses aim at follow from the layout given at the top: a 200 px body from
// 400 to 600, with the bar (342..382) and header strip (382..400) above it. They hold only while
// the body height stays at kBodyHeight, which SetUp fixes.
constexpr float kBodyTop = 400.0f, kBodyBottom = 600.0f, kBodyHeight = 200.0f;
constexpr float kBarMiddle = 362.0f;
constexpr float kHeaderMiddle = 391.0f;

// The value axis runs from -0.1 at the body's bottom to 1.0 at its top, so zero sits a little
// above the bottom edge: 0.0 gives about y 581.8, 0.5 about 490.9 and 1.0 exactly 400. One pixel
// is 0.0055 of value.
float yOfValue (double v) { return kBodyBottom - (float) ((v + 0.1) / 1.1) * kBodyHeight; }
// Velocity 1 lies on the bottom edge and 127 on the top edge, without the margin the value axis
// has. Velocity 100 gives 600 - 99 / 126 * 200 = 442.86, and one pixel is 0.63 of a velocity step.
float yOfVelocity (int v) { return kBodyBottom - (float) (v - 1) / 126.0f * kBodyHeight; }

// Stands in for the roll where it would pop up a menu: the override keeps the menu and its
// callback, so a test can read the rows and later choose one by calling answer with an item id.
// The using declarations open the panel and editor state to the tests.
class ExpressionRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::expressionPanel;
    using PianoRollEditor::expressionEditor;

    // Returns at once without calling onResult. This leaves a gap between the opening and the
    // answer in which a test can change the selection, the tab or the lane, as a user could while
    // a menu is up.
    void showRollMenu (juce::PopupMenu menu, juce::Point<int>, int minimumWidth, std::function<void (int)> onResult) override
    {
        shown = std::move (menu);
        shownWidth = minimumWidth;
        answer = std::move (onResult);
        ++opened;
    }

    // These hold the latest menu only, while opened counts on through the whole test. Checks on
    // opened therefore compare with a running total or with a count taken just before the press.
    juce::PopupMenu shown;
    int shownWidth = -1, opened = 0;
    std::function<void (int)> answer;
};

// Leaves separators out, for tests that care about which commands are offered and not how they are
// grouped; layoutOf keeps them.
juce::StringArray textsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text);
    return texts;
}

/** The menu as it shows, separators as "-". */
juce::StringArray layoutOf (const juce::PopupMenu& menu)
{
    juce::StringArray layout;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        layout.add (it.getItem().isSeparator ? juce::String ("-") : it.getItem().text);
    return layout;
}

// Each test gets a fresh store and a roll of fixed size that works on it. The usual order is open
// a tab, add notes or a lane, set the selection by hand, then press and compare the store with its
// state before.
class ExpressionPresses : public RedirectedFolders
{
protected:
    // The base class goes first, so that the pinned settings and the roll are created with the
    // folders already redirected.
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        roll = std::make_unique<ExpressionRoll> (store);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        // The y helpers compute with kBodyHeight, so the panel must have exactly this height or
        // the presses would miss their points.
        roll->expressionPanel.expressionPanelHeight = (int) kBodyHeight;
    }

    // Takes things down in the reverse order of SetUp: the roll goes while the store, the pinned
    // settings and the redirected folders still exist.
    void TearDown() override
    {
        roll.reset();
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    // Sets the slide to its end value directly instead of waiting for an animation, then paints so
    // that the presses meet a laid-out editor. The tabs used here are 0 for velocity, 1 for the
    // pressure curve, 2 for slide and 4 for controller lanes.
    void open (int tab)
    {
        roll->expressionPanel.expressionPanelOpen = true;
        roll->expressionPanel.expressionPanelSlide = 1.0f;
        roll->expressionPanel.expressionTab = tab;
        paint();
    }

    // The image is thrown away; what counts is the state that painting leaves behind. Tests read
    // chip bounds after it, so they paint again when a lane has been added and its chip is to be
    // pressed.
    void paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
    }

    // The press position equals the current position and the dragged flag is false, so this fits
    // presses and releases. A drag needs its own event with the earlier start position and the
    // flag set, as the velocity stroke test builds it.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, at, now, clicks, false };
    }

    // Sends only the mouse down. The gesture stays under way until the test sends a mouseUp
    // itself, which is what lets a test look at the drag state straight after the press.
    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        roll->mouseDown (event (at, mods, clicks));
    }
    void rightPress (juce::Point<float> at) { press (at, juce::ModifierKeys::rightButtonModifier); }

    // Fills the store first, then refreshes the roll's local lanes, and finally makes the new lane
    // the one shown. With an empty list no point is inserted, which the bulge test uses to put in
    // points with handles afterwards.
    int addLane (std::vector<std::pair<double, double>> points)
    {
        const int id = store.addCCLane (1, "Mod");
        for (const auto& [beat, value] : points)
            store.insertCCLanePoint (id, beat, value);
        RollNoteEditSteps { *roll }.refreshLocalCCLanes();
        roll->expressionPanel.expressionLaneId = id;
        return id;
    }

    // Returns a copy, so a result taken before a press does not follow later edits and has to be
    // fetched again.
    std::vector<PitchPoint> lanePoints (int id) { return store.editCCLane (id)->points; }

    // The pressure points' times are fractions of the note's length, not beats: 0.25 on an
    // eight-beat note from beat 0 lies at beat 2. The sync makes the roll see the note that was
    // put straight into the store.
    int addNote (double start, double length, std::vector<PitchPoint> pressure = {})
    {
        auto note = makeNote (60, start, length);
        note.pressurePoints = std::move (pressure);
        const int id = store.addNote (note);
        roll->syncNotesFromModel();
        return id;
    }

    NoteSequence store;
    std::unique_ptr<PinnedSettings> pinned;
    std::unique_ptr<ExpressionRoll> roll;
};
} // namespace

TEST_F (ExpressionPresses, snappedLaneInsertionTakesTheBodysValueStepUnlessAltIsHeld)
{
    open (4);
    roll->expressionEditor->expressionSnap = true;
    // The lane runs high, so that no segment lies under the Alt press (Alt on a segment bends it).
    const int lane = addLane ({ { 0.0, 0.9 }, { 8.0, 0.9 } });
    const auto before = store.getUndoCount();

    // Beat 2.3 lies between the lane's points at 0 and 8, and value 0.43 is some 85 px below the
    // line at 0.9, so the press hits neither a point nor the segment and inserts.
    press ({ xOfBeat (2.3), yOfValue (0.43) });
    auto points = lanePoints (lane);
    ASSERT_EQ (points.size(), 3u);
    EXPECT_DOUBLE_EQ (points[1].value, 0.4);
    EXPECT_DOUBLE_EQ (points[1].time, RollSnapSteps { *roll }.snapBeat (2.3, false));
    // Guards the check above: if snapBeat returned 2.3 unchanged, that check would pass without
    // any snapping having taken place.
    EXPECT_NE (points[1].time, 2.3);
    EXPECT_EQ (store.getUndoCount(), before + 1);
    EXPECT_TRUE (roll->expressionEditor->lanePointDrag.active);
    // The new point lands between the two old ones, so its index is 1 and the old end point moves
    // on to 2.
    EXPECT_EQ (roll->expressionEditor->lanePointDrag.index, 1);
    EXPECT_TRUE (roll->expressionEditor->selectedLanePoints.empty()) << "the inserted point moves without being selected";

    press ({ xOfBeat (5.3), yOfValue (0.43) }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    points = lanePoints (lane);
    ASSERT_EQ (points.size(), 4u);
    // The tolerance allows for the way from value to pixel and back: 0.003 is about half a pixel
    // of the value axis, far too little to let a snapped 0.4 through.
    EXPECT_NEAR (points[2].value, 0.43, 0.003);
    EXPECT_NEAR (points[2].time, 5.3, 0.02);
}

TEST_F (ExpressionPresses, rightAndDoublePressesDeleteLanePointsButNeverTheLast)
{
    open (4);
    const int lane = addLane ({ { 2.0, 0.5 } });
    const auto before = store.getUndoCount();
    {
        SCOPED_TRACE ("a right press on the only point of a lane does nothing");
        // With a value to paste, a menu would have something to offer even for an undeletable
        // point. The value stays for the last block, where 0.5 * 127 = 63.5 shows as 64.
        roll->expressionEditor->laneValueClipboard = 0.5;
        rightPress ({ xOfBeat (2.0), yOfValue (0.5) });
        EXPECT_EQ (lanePoints (lane).size(), 1u);
        EXPECT_EQ (store.getUndoCount(), before);
        EXPECT_EQ (roll->opened, 0) << "no menu";
        EXPECT_TRUE (roll->expressionEditor->selectedLanePoints.empty());
    }

    // Points put straight into the store take no undo step, so the count taken at the start still
    // serves: the double press brings it to before + 1 and the menu's delete to before + 2.
    store.insertCCLanePoint (lane, 4.0, 0.2);
    RollNoteEditSteps { *roll }.refreshLocalCCLanes();
    press ({ xOfBeat (4.0), yOfValue (0.2) }, juce::ModifierKeys::leftButtonModifier, 2);
    EXPECT_EQ (lanePoints (lane).size(), 1u);
    EXPECT_EQ (store.getUndoCount(), before + 1);

    {
        SCOPED_TRACE ("a right press inside a multi-selection opens the lane point menu");
        // The double press left only the point at beat 2, so with the two added here the lane has
        // the points 0, 1 and 2 at beats 2, 4 and 6.
        store.insertCCLanePoint (lane, 4.0, 0.2);
        store.insertCCLanePoint (lane, 6.0, 0.8);
        RollNoteEditSteps { *roll }.refreshLocalCCLanes();
        roll->expressionEditor->selectedLanePoints = { 0, 1, 2 };
        roll->expressionEditor->selectedLanePointsLaneId = lane;
        // Hits point 1, a member of the selection. Whether the right press deletes or opens the
        // menu hangs on the selection set just before.
        rightPress ({ xOfBeat (4.0), yOfValue (0.2) });
        ASSERT_EQ (roll->opened, 1);
        EXPECT_EQ (textsOf (roll->shown), juce::StringArray ({ "Delete 3 points", "Paste value (64) to 3 points", "Add LFO..." }));
        // Item 1 is the delete. It is asked for three points, but one has to stay, and the whole
        // deletion is a single undo step.
        roll->answer (1);
        EXPECT_EQ (lanePoints (lane).size(), 1u) << "a lane keeps one point";
        EXPECT_EQ (store.getUndoCount(), before + 2);
        EXPECT_TRUE (roll->expressionEditor->selectedLanePoints.empty());
        EXPECT_EQ (roll->expressionEditor->selectedLanePointsLaneId, -1);
    }
}

// Delete, a separator, the paste when the clipboard holds a value (0 included), a separator, Add LFO.
TEST_F (ExpressionPresses, theLanePointMenuSeparatesDeletePasteAndAddLfo)
{
    open (4);
    const int lane = addLane ({ { 0.0, 0.5 }, { 2.0, 0.2 }, { 4.0, 0.8 }, { 6.0, 0.3 } });

    // The clipboard uses -1 for empty, because 0 is a value that can be copied. The second case
    // fails if the menu tests for a value above zero instead of one from zero up.
    const struct
    {
        const char* what;
        double clipboard;
        std::set<int> selected;
        juce::StringArray layout;
    } cases[] = {
        { "three points, a value copied", 0.5, { 1, 2, 3 },
          { "Delete 3 points", "-", "Paste value (64) to 3 points", "-", "Add LFO..." } },
        { "two points, zero copied", 0.0, { 1, 2 }, { "Delete 2 points", "-", "Paste value (0) to 2 points", "-", "Add LFO..." } },
        { "two points, nothing copied", -1.0, { 1, 2 }, { "Delete 2 points", "-", "Add LFO..." } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        roll->expressionEditor->laneValueClipboard = c.clipboard;
        roll->expressionEditor->selectedLanePoints = c.selected;
        roll->expressionEditor->selectedLanePointsLaneId = lane;
        const int before = roll->opened;
        // The press goes to point 2, at beat 4, which is in the selection of each case; a press
        // outside it would not ask for the multi-point menu.
        rightPress ({ xOfBeat (4.0), yOfValue (0.8) });
        ASSERT_EQ (roll->opened, before + 1);
        EXPECT_EQ (layoutOf (roll->shown), c.layout);
    }
}

TEST_F (ExpressionPresses, theLanePointMenuActsOnThePointsSelectedWhenItOpened)
{
    open (4);
    const int lane = addLane ({ { 0.0, 0.5 }, { 2.0, 0.2 }, { 4.0, 0.8 }, { 6.0, 0.3 } });
    roll->expressionEditor->selectedLanePoints = { 1, 2 };
    roll->expressionEditor->selectedLanePointsLaneId = lane;
    rightPress ({ xOfBeat (4.0), yOfValue (0.8) });
    ASSERT_EQ (roll->opened, 1);

    // While the menu is open the selection moves to the lane's ends.
    roll->expressionEditor->selectedLanePoints = { 0, 3 };
    // Must delete points 1 and 2, selected at the opening, and leave beats 0 and 6. Acting on the
    // selection of this moment, points 0 and 3, would leave beats 2 and 4 instead.
    roll->answer (1);

    std::vector<double> beats;
    for (const auto& point : lanePoints (lane))
        beats.push_back (point.time);
    EXPECT_EQ (beats, (std::vector<double> { 0.0, 6.0 }));
    EXPECT_EQ (roll->expressionEditor->selectedLanePointsLaneId, -1);

    // A lane that lost its points down to one while the menu was open has nothing to delete.
    roll->expressionEditor->selectedLanePoints = { 0, 1 };
    // The lane is down to beats 0 and 6, now points 0 and 1, so the menu opens over a selection of
    // the whole lane.
    roll->expressionEditor->selectedLanePointsLaneId = lane;
    rightPress ({ xOfBeat (6.0), yOfValue (0.3) });
    ASSERT_EQ (roll->opened, 2);
    store.removeCCLanePoint (lane, 1);
    // Counted after the removal, so that only the menu's answer can change it. The answer still
    // names two points, but the lane has just the one it must keep.
    const auto before = store.getUndoCount();
    roll->answer (1);
    EXPECT_EQ (lanePoints (lane).size(), 1u);
    EXPECT_EQ (store.getUndoCount(), before) << "no empty undo step";
}

TEST_F (ExpressionPresses, theCurvePointMenuActsOnTheNoteCurveAndPointsOfItsOpening)
{
    open (1);
    // On this eight-beat note the points lie at beats 0, 2, 4 and 8. The right press below at beat
    // 2 and value 0.9 therefore hits point 1, which is selected together with point 2.
    const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, { 0.25, 0.9 }, { 0.5, 0.4 }, { 1.0, 0.6 } });
    const int other = addNote (10.0, 2.0, { { 0.0, 0.2 }, { 0.5, 0.3 }, { 1.0, 0.4 } });
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    roll->expressionEditor->selectedExpressionPoints = { 1, 2 };
    roll->expressionEditor->selectedExpressionPointsNoteId = id;
    // A copy and not a reference, so that the size check after the answer compares with the state
    // before it.
    const auto slideBefore = store.findNote (id)->slidePoints;
    rightPress ({ xOfBeat (2.0), yOfValue (0.9) });
    ASSERT_EQ (roll->opened, 1);
    EXPECT_EQ (textsOf (roll->shown).getReference (0), "Delete 2 points");

    // While the menu is open the user moves on: another note's point, another tab.
    roll->expressionEditor->selectedExpressionPoints = { 0 };
    // Three things change at once: the note, the point and the curve shown. The answer must still
    // cut points 1 and 2 from the first note's pressure curve, which leaves times 0.0 and 1.0, and
    // must leave the second note's three points alone.
    roll->expressionEditor->selectedExpressionPointsNoteId = other;
    roll->expressionPanel.expressionTab = 2;
    roll->answer (1);

    std::vector<double> times;
    for (const auto& point : store.findNote (id)->pressurePoints)
        times.push_back (point.time);
    EXPECT_EQ (times, (std::vector<double> { 0.0, 1.0 }));
    EXPECT_EQ (store.findNote (id)->slidePoints.size(), slideBefore.size()) << "the slide curve is not the menu's";
    EXPECT_EQ (store.findNote (other)->pressurePoints.size(), 3u);
    // The deletion also drops the live selection, although by now it names another note.
    EXPECT_TRUE (roll->expressionEditor->selectedExpressionPoints.empty());
    EXPECT_EQ (roll->expressionEditor->selectedExpressionPointsNoteId, -1);
}

TEST_F (ExpressionPresses, curvePointMenusDeleteDownToTwoPointsAndCopyOneValue)
{
    open (1);
    const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, { 0.5, 0.9 }, { 1.0, 0.4 } });
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    {
        SCOPED_TRACE ("a right press on the first point opens the menu instead of deleting it");
        rightPress ({ xOfBeat (0.0), yOfValue (0.2) });
        ASSERT_EQ (roll->opened, 1);
        // A single point gets Copy value where several get Paste. The label shows the value on the
        // 0..127 scale: 0.2 * 127 = 25.4, shown as 25.
        EXPECT_EQ (textsOf (roll->shown), juce::StringArray ({ "Delete 1 point", "Copy value (25)" }));
        // Item 2 copies here and removes nothing. The copied 25 is what the next block's menu
        // offers to paste.
        roll->answer (2);
        EXPECT_EQ (store.findNote (id)->pressurePoints.size(), 3u);
    }
    {
        SCOPED_TRACE ("three selected points of a three-point curve: two are left");
        roll->expressionEditor->selectedExpressionPoints = { 0, 1, 2 };
        roll->expressionEditor->selectedExpressionPointsNoteId = id;
        const auto before = store.getUndoCount();
        rightPress ({ xOfBeat (4.0), yOfValue (0.9) });
        ASSERT_EQ (roll->opened, 2);
        EXPECT_EQ (textsOf (roll->shown),
                   juce::StringArray ({ "Delete 3 points", "Paste value (25) to 3 points", "Add LFO...", "Simplify 3 points  (Ctrl+Q)" }));
        // A note curve keeps two points where a lane keeps one, so of the three chosen points only
        // one goes, still as one undo step.
        roll->answer (1);
        EXPECT_EQ (store.findNote (id)->pressurePoints.size(), 2u);
        EXPECT_EQ (store.getUndoCount(), before + 1);
    }
    {
        SCOPED_TRACE ("on a two-point curve a right press on the last point opens the menu instead of deleting");
        // Which points survived the deletion is not assumed here: the press position is worked out
        // from the curve itself, with the time fraction scaled by the note's eight beats.
        const auto& last = store.findNote (id)->pressurePoints.back();
        rightPress ({ xOfBeat (8.0 * last.time), yOfValue (last.value) });
        EXPECT_EQ (store.findNote (id)->pressurePoints.size(), 2u);
        EXPECT_EQ (roll->opened, 3);
    }
}

TEST_F (ExpressionPresses, pointMenusSetDeleteApartWithALineAndAddLfoWithAnother)
{
    // Hides the function of the same name at the top for the length of this test and writes
    // separators as "---" instead of "-", so the expected rows below must use the longer form.
    const auto layoutOf = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray rows;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            rows.add (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text);
        return rows;
    };

    open (1);
    const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, { 0.5, 0.9 }, { 1.0, 0.4 } });
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    {
        SCOPED_TRACE ("one curve point: Delete, the line, Copy value");
        rightPress ({ xOfBeat (0.0), yOfValue (0.2) });
        ASSERT_EQ (roll->opened, 1);
        EXPECT_EQ (layoutOf (roll->shown), juce::StringArray ({ "Delete 1 point", "---", "Copy value (25)" }));
        // Copies the value that the next block expects to see as Paste value (25); without this
        // step that row and its separator would be missing.
        roll->answer (2);
    }
    {
        SCOPED_TRACE ("three curve points with a copied value: a line after Delete and one before Add LFO...");
        roll->expressionEditor->selectedExpressionPoints = { 0, 1, 2 };
        roll->expressionEditor->selectedExpressionPointsNoteId = id;
        rightPress ({ xOfBeat (4.0), yOfValue (0.9) });
        ASSERT_EQ (roll->opened, 2);
        EXPECT_EQ (layoutOf (roll->shown),
                   juce::StringArray ({ "Delete 3 points", "---", "Paste value (25) to 3 points", "---", "Add LFO...", "Simplify 3 points  (Ctrl+Q)" }));
    }
    {
        SCOPED_TRACE ("two lane points, nothing copied: Delete, the line, Add LFO...");
        // The value copied from the note curve does not turn up in the lane's menu: lanes paste
        // from a clipboard of their own, which is still empty here.
        open (4);
        const int lane = addLane ({ { 0.0, 0.5 }, { 2.0, 0.2 }, { 4.0, 0.8 } });
        roll->expressionEditor->selectedLanePoints = { 1, 2 };
        roll->expressionEditor->selectedLanePointsLaneId = lane;
        rightPress ({ xOfBeat (4.0), yOfValue (0.8) });
        ASSERT_EQ (roll->opened, 3);
        EXPECT_EQ (layoutOf (roll->shown), juce::StringArray ({ "Delete 2 points", "---", "Add LFO..." }));
    }
}

TEST_F (ExpressionPresses, velocityStrokeOffEveryNoteTakesItsOwnUndoStepAtItsFirstChange)
{
    open (0);
    const int a = addNote (1.0, 1.0);
    const int b = addNote (4.0, 1.0);
    const auto before = store.getUndoCount();

    // Beat 2.5 is off both notes, so the press starts the stroke without changing a velocity. An
    // undo step taken already here would be an empty one if the stroke met no note.
    press ({ xOfBeat (2.5), yOfVelocity (40) });
    EXPECT_TRUE (roll->expressionEditor->velocityPaintActive);
    EXPECT_EQ (roll->gesture->dragMode, kDragLanePoint);
    EXPECT_EQ (store.getUndoCount(), before) << "nothing changed yet";

    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> start (xOfBeat (2.5), yOfVelocity (40));
    // The stroke passes empty space at 3.0, sets the second note at 4.0 and meets it again at
    // 4.05. The last move finds the velocity already at 40, and the whole stroke ends with one
    // step.
    for (const double beat : { 3.0, 4.0, 4.05 })
    {
        const juce::Point<float> at (xOfBeat (beat), yOfVelocity (40));
        roll->mouseDrag ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f,
                           0.0f, 0.0f, 0.0f, roll.get(), roll.get(), now, start, now, 1, true });
    }
    EXPECT_EQ (store.findNote (b)->velocity, 40);
    EXPECT_EQ (store.getUndoCount(), before + 1);
    store.undo();
    EXPECT_EQ (store.findNote (b)->velocity, 100) << "undo takes back the stroke alone";

    // This press falls on the first note's start and changes it at once. The undo above took the
    // stroke's step off, so before + 1 is now the step of this press alone.
    press ({ xOfBeat (1.0), yOfVelocity (90) });
    EXPECT_EQ (store.findNote (a)->velocity, 90);
    EXPECT_EQ (store.getUndoCount(), before + 1);
}

TEST_F (ExpressionPresses, aVelocityPressBesideTheStartsEditsOnlyThePrimaryOrASelectedBar)
{
    // Beside every note's start by more than the 10 px of the start search, a press edits a bar only
    // when it is the primary note's or a selected note's and lies within 12 px across and 16 px up or
    // down of its top; elsewhere it only starts painting. The body is 200 px: a bar at 100 tops at
    // y 442.86.
    struct Case { const char* name; double start; bool selected, primary; float dx, dy; int expected; };
    // At 0.63 a pixel, 14 px down from 100 is 8.8 less, giving 91, and 14 px up gives 109. The
    // offsets of 13 and 17 px lie just past the limits of 12 and 16. The last case is within 10 px
    // of the start, yet stays at 100 while the selection holds only the other note.
    const Case cases[] = {
        { "selected, 11 across, 14 down", 2.0, true, false, 11.0f, 14.0f, 91 },
        { "primary, 11 across, 14 up", 2.0, false, true, -11.0f, -14.0f, 109 },
        { "selected, 13 across", 2.0, true, false, 13.0f, 0.0f, 100 },
        { "selected, 17 up", 2.0, true, false, 11.0f, -17.0f, 100 },
        { "outside the selection, 5 across, 3 down", 2.0, false, false, 5.0f, 3.0f, 100 },
    };
    open (0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        store.clearNotes();
        roll->syncNotesFromModel();
        // Keeps the selection from being empty in the cases where the pressed note is not part of
        // it, and must itself stay at 100 throughout.
        const int chosen = addNote (8.0, 1.0);
        const int pressed = addNote (c.start, 1.0);
        roll->noteSelection.selectedNoteIds = { chosen };
        if (c.selected)
            roll->noteSelection.selectedNoteIds.insert (pressed);
        roll->noteSelection.primaryNoteId = c.primary ? pressed : -1;
        // The notes, the selection and the primary note have just been replaced, so the roll is
        // painted again before the press.
        paint();
        const auto undoBefore = store.getUndoCount();

        press ({ xOfBeat (c.start) + c.dx, yOfVelocity (100) + c.dy });

        EXPECT_EQ (store.findNote (pressed)->velocity, c.expected);
        EXPECT_EQ (store.findNote (chosen)->velocity, 100);
        EXPECT_TRUE (roll->expressionEditor->velocityPaintActive) << "every press on the body starts painting";
        // Painting starts in each case, but the undo step comes only with a change of velocity,
        // the same rule as for a stroke.
        EXPECT_EQ (store.getUndoCount(), undoBefore + (c.expected != 100 ? 1u : 0u));
        // Ends the painting, so that the next case does not begin inside this one's gesture.
        roll->mouseUp (event ({ xOfBeat (c.start) + c.dx, yOfVelocity (100) + c.dy }, juce::ModifierKeys()));
    }
}

TEST_F (ExpressionPresses, aGestureIsUnderWayFromItsPressToItsRelease)
{
    // Releases carry no button or modifier, as the button is already up by then.
    const auto release = [this] (juce::Point<float> at) { roll->mouseUp (event (at, juce::ModifierKeys())); };
    EXPECT_FALSE (roll->isGestureActive());

    open (4);
    addLane ({ { 0.0, 0.5 }, { 8.0, 0.5 } });
    struct Case { const char* what; juce::Point<float> at; bool right; };
    // The same spot in the header gives a range with the right button and a paste cursor with the
    // left. Y 342 is the bar's top edge, where the resize is grabbed; no drag follows, so the body
    // keeps the height that the next case's y position relies on.
    for (const auto& c : { Case { "a ruler range of the lane", { xOfBeat (2.0), kHeaderMiddle }, true },
                           Case { "the lane's paste cursor", { xOfBeat (2.0), kHeaderMiddle }, false },
                           Case { "a body resize", { xOfBeat (2.0), 342.0f }, false },
                           Case { "a lane point", { xOfBeat (8.0), yOfValue (0.5) }, false } })
    {
        SCOPED_TRACE (c.what);
        if (c.right)
            rightPress (c.at);
        else
            press (c.at);
        EXPECT_TRUE (roll->isGestureActive());
        release (c.at);
        EXPECT_FALSE (roll->isGestureActive());
    }

    open (1);
    const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, { 1.0, 0.6 } });
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    {
        SCOPED_TRACE ("a ruler range of the primary note");
        rightPress ({ xOfBeat (2.0), kHeaderMiddle });
        EXPECT_TRUE (roll->isGestureActive());
        // Released one beat away from the press, unlike the cases above: the gesture must end when
        // a range was pulled out too.
        release ({ xOfBeat (3.0), kHeaderMiddle });
        EXPECT_FALSE (roll->isGestureActive());
    }
}

TEST_F (ExpressionPresses, barPressesFollowTheEditorsState)
{
    paint();
    // Read after a paint with the editor closed. The copy is kept because the last check needs the
    // chip's x position once the editor is open.
    const auto timeChip = roll->toolbarState->timeSnapButtonBounds;
    ASSERT_FALSE (timeChip.isEmpty());
    {
        SCOPED_TRACE ("closed: a right press on Time Snap opens the snapping menu and toggles nothing");
        rightPress (timeChip.getCentre());
        EXPECT_EQ (roll->opened, 1);
        EXPECT_EQ (roll->shownWidth, 180);
        EXPECT_TRUE (roll->gridState.timeSnap);
        press (timeChip.getCentre());
        EXPECT_FALSE (roll->gridState.timeSnap);
    }
    {
        SCOPED_TRACE ("open: tabs select, and Rec of a lane without an entry arms it");
        open (0);
        const int lane = addLane ({ { 0.0, 0.5 } });
        // The lane was added after the paint in open, so a further paint is needed before
        // laneChipBounds holds its chip.
        paint();
        const auto layout = RollExpressionGeometry { *roll }.layoutExpressionBar();
        press (layout.tabs[2].getCentre());
        EXPECT_EQ (roll->expressionPanel.expressionTab, 2);
        ASSERT_EQ (roll->expressionEditor->laneChipBounds.size(), 1u);
        press (roll->expressionEditor->laneChipBounds[0].getCentre());
        EXPECT_EQ (roll->expressionPanel.expressionTab, 4);
        EXPECT_EQ (roll->expressionPanel.expressionLaneId, lane);
        // Worked out afresh, since the tab and the lane have changed since the first layout was
        // taken.
        const auto record = RollExpressionGeometry { *roll }.layoutExpressionBar().record;
        // No entry means not armed. The at() below would throw if the press had not created one.
        ASSERT_EQ (roll->recordArms.laneRecordArmed.count (lane), 0u);
        press (record.getCentre());
        EXPECT_TRUE (roll->recordArms.laneRecordArmed.at (lane));
        const bool snapBefore = roll->gridState.timeSnap;
        press ({ timeChip.getCentreX(), kBarMiddle });
        EXPECT_EQ (roll->gridState.timeSnap, snapBefore) << "the chips are gone while the editor is open";
    }
}

TEST_F (ExpressionPresses, rightPressesOnEmptyCurveAndLaneSpaceOfferAddLfoOverTheSegmentUnderThem)
{
    open (1);
    const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, { 1.0, 0.6 } });
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };

    // At beat 4 the curve reads 0.4, so this press is 0.55 of value, or 100 px, above it. The next
    // one lies exactly on the line, away from both points.
    rightPress ({ xOfBeat (4.0), yOfValue (0.95) });
    EXPECT_EQ (roll->opened, 0) << "far from the curve nothing is offered";

    rightPress ({ xOfBeat (4.0), yOfValue (0.4) });
    ASSERT_EQ (roll->opened, 1);
    EXPECT_EQ (textsOf (roll->shown), juce::StringArray ({ "Add LFO..." }));
    // Add LFO... is the only row here and so has id 1, the number that means delete in the point
    // menus.
    roll->answer (1);
    ASSERT_NE (RollLfoCommands { *roll }.getLfoDialog(), nullptr) << "the pressure segment's LFO dialog opens";
    // Closed so that the later check for a dialog can only be met by the one the lane opens.
    RollToolSteps { *roll }.closeLfoDialog();

    open (4);
    addLane ({ { 0.0, 0.5 }, { 8.0, 0.5 } });
    rightPress ({ xOfBeat (3.0), yOfValue (0.5) });
    ASSERT_EQ (roll->opened, 2);
    EXPECT_EQ (textsOf (roll->shown), juce::StringArray ({ "Add LFO..." }));
    roll->answer (1);
    EXPECT_NE (RollLfoCommands { *roll }.getLfoDialog(), nullptr) << "the lane segment's LFO dialog opens";
    RollToolSteps { *roll }.closeLfoDialog();
}

TEST_F (ExpressionPresses, segmentPressesMeasureTheCurveAsDrawnNotTheStraightLineBetweenItsPoints)
{
    // Both segments bulge: at their middle the curve reads 0.65 while the straight line between
    // the two points stays at 0.2, some 82 px lower in the 200 px body.
    PitchPoint start (0.0, 0.2), end (1.0, 0.2);
    // Handles are offsets from their own point. Both control values are 0.2 + 0.6 = 0.8, so the
    // middle of the curve is (0.2 + 3 * 0.8 + 3 * 0.8 + 0.2) / 8 = 0.65. The x offsets of a third
    // put that middle at half the note, beat 4.
    start.handleOutX = 1.0 / 3.0;
    start.handleOutY = 0.6;
    end.handleInX = -1.0 / 3.0;
    end.handleInY = 0.6;

    open (1);
    const int id = addNote (0.0, 8.0, { start, end });
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    {
        SCOPED_TRACE ("a right press on the bulge offers Add LFO...");
        rightPress ({ xOfBeat (4.0), yOfValue (0.65) });
        ASSERT_EQ (roll->opened, 1);
        EXPECT_EQ (textsOf (roll->shown), juce::StringArray ({ "Add LFO..." }));
    }
    {
        SCOPED_TRACE ("a right press on the straight line, far under the curve, offers nothing");
        rightPress ({ xOfBeat (4.0), yOfValue (0.2) });
        EXPECT_EQ (roll->opened, 1);
    }
    {
        SCOPED_TRACE ("Alt on the bulge bends the segment");
        press ({ xOfBeat (4.0), yOfValue (0.65) }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        // Ends the bend before the test turns to the lane.
        roll->mouseUp (event ({ xOfBeat (4.0), yOfValue (0.65) }, juce::ModifierKeys::altModifier));
        const auto& curve = store.findNote (id)->pressurePoints;
        ASSERT_EQ (curve.size(), 2u) << "no point is added";
        EXPECT_TRUE (curve[0].handlesBroken && curve[1].handlesBroken);
        EXPECT_EQ (roll->expressionEditor->selectedExpressionPoints, (std::set<int> { 0, 1 }));
    }

    open (4);
    PitchPoint laneStart (0.0, 0.2), laneEnd (6.0, 0.2);
    const int lane = addLane ({});
    // Lane handles are measured in beats, not in fractions: 2.0 is a third of the six-beat
    // segment, so the bulge has the same shape as the note's and reads 0.65 at beat 3.
    laneStart.handleOutX = 2.0;
    laneStart.handleOutY = 0.6;
    laneEnd.handleInX = -2.0;
    laneEnd.handleInY = 0.6;
    store.editCCLane (lane)->points = { laneStart, laneEnd };
    // The points were written straight into the store, handles included; without the refresh the
    // roll would go on with its empty local lane.
    RollNoteEditSteps { *roll }.refreshLocalCCLanes();
    {
        SCOPED_TRACE ("a lane: a right press on the bulge offers Add LFO..., one on the straight line nothing");
        rightPress ({ xOfBeat (3.0), yOfValue (0.2) });
        EXPECT_EQ (roll->opened, 1);
        rightPress ({ xOfBeat (3.0), yOfValue (0.65) });
        ASSERT_EQ (roll->opened, 2);
        EXPECT_EQ (textsOf (roll->shown), juce::StringArray ({ "Add LFO..." }));
    }
}

TEST_F (ExpressionPresses, altOnASegmentBreaksItsEndHandlesAndStartsTheSegmentBendOnLanesAndCurves)
{
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    {
        SCOPED_TRACE ("controller lane");
        open (4);
        const int lane = addLane ({ { 0.0, 0.2 }, { 8.0, 0.6 } });
        const auto before = store.getUndoCount();
        // Halfway from 0.2 to 0.6 the straight segment reads 0.4, so the press lies on it, far
        // from both end points. With Alt this bends the segment instead of inserting, hence still
        // two points.
        press ({ xOfBeat (4.0), yOfValue (0.4) }, alt);
        const auto points = lanePoints (lane);
        ASSERT_EQ (points.size(), 2u);
        EXPECT_TRUE (points[0].handlesBroken && points[1].handlesBroken);
        EXPECT_EQ (roll->expressionEditor->selectedLanePoints, (std::set<int> { 0, 1 }));
        EXPECT_TRUE (roll->expressionEditor->laneSegmentBend.active);
        EXPECT_EQ (roll->gesture->dragMode, 5);
        // The step is taken at the press, before any movement, because breaking the handles has
        // already changed the points.
        EXPECT_EQ (store.getUndoCount(), before + 1);
    }
    {
        SCOPED_TRACE ("note curve");
        open (1);
        const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, { 1.0, 0.6 } });
        roll->noteSelection.primaryNoteId = id;
        const auto before = store.getUndoCount();
        press ({ xOfBeat (4.0), yOfValue (0.4) }, alt);
        const auto& points = store.findNote (id)->pressurePoints;
        ASSERT_EQ (points.size(), 2u);
        EXPECT_TRUE (points[0].handlesBroken && points[1].handlesBroken);
        EXPECT_EQ (roll->expressionEditor->selectedExpressionPoints, (std::set<int> { 0, 1 }));
        EXPECT_EQ (roll->expressionEditor->selectedExpressionPointsNoteId, id);
        EXPECT_TRUE (roll->expressionEditor->exprSegmentBend.active);
        EXPECT_EQ (roll->gesture->dragMode, 5);
        EXPECT_EQ (store.getUndoCount(), before + 1);
    }
}

TEST_F (ExpressionPresses, anAltPressOnACurvePointMakesItTheSelectionAndShiftKeepsTheOthers)
{
    open (1);
    const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, { 0.5, 0.5 }, { 1.0, 0.2 } });
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    roll->expressionEditor->selectedExpressionPoints = { 0 };
    roll->expressionEditor->selectedExpressionPointsNoteId = id;
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);

    // Hits point 1 while point 0 is selected. Without Shift the old selection is replaced; with
    // Shift, in the second press, point 2 joins point 1.
    press ({ xOfBeat (4.0), yOfValue (0.5) }, alt);
    EXPECT_TRUE (roll->expressionEditor->exprHandleDrag.active);
    EXPECT_TRUE (roll->expressionEditor->exprHandleDrag.sidePending);
    EXPECT_EQ (roll->expressionEditor->selectedExpressionPoints, std::set<int> ({ 1 }));
    roll->mouseUp (event ({ xOfBeat (4.0), yOfValue (0.5) }, {}));

    press ({ xOfBeat (8.0), yOfValue (0.2) }, alt.withFlags (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (roll->expressionEditor->selectedExpressionPoints, std::set<int> ({ 1, 2 }));
    EXPECT_EQ (roll->expressionEditor->selectedExpressionPointsNoteId, id);
}

TEST_F (ExpressionPresses, aPressOnAHandleOfASelectedPointGrabsThatHandle)
{
    // Pixels per unit of value, about 181.8. A handle 0.2 up is thus some 36.4 px above its point,
    // and it is subtracted because y grows downwards.
    const float valueScale = kBodyHeight / 1.1f;
    {
        SCOPED_TRACE ("lane point with an out-handle one beat right and 0.2 up");
        open (4);
        const int lane = addLane ({ { 0.0, 0.2 }, { 4.0, 0.5 }, { 8.0, 0.2 } });
        auto& point = store.editCCLane (lane)->points[1];
        point.handleOutX = 1.0;
        point.handleOutY = 0.2;
        point.handleInX = -1.0;
        RollNoteEditSteps { *roll }.refreshLocalCCLanes();
        // The handle is taken because its point is selected. The same spot is otherwise plain body
        // space, where a press would insert a point.
        roll->expressionEditor->selectedLanePoints = { 1 };
        roll->expressionEditor->selectedLanePointsLaneId = lane;
        const auto before = store.getUndoCount();

        press ({ xOfBeat (5.0), yOfValue (0.5) - 0.2f * valueScale });
        EXPECT_TRUE (roll->expressionEditor->laneHandleDrag.active);
        EXPECT_FALSE (roll->expressionEditor->laneHandleDrag.isIn);
        EXPECT_EQ (roll->expressionEditor->laneHandleDrag.index, 1);
        EXPECT_EQ (roll->gesture->dragMode, 5);
        EXPECT_EQ (store.getUndoCount(), before + 1);

        // The in-handle was given only an x offset, so it lies level with its point, one beat to
        // the left at beat 3.
        press ({ xOfBeat (3.0), yOfValue (0.5) });
        EXPECT_TRUE (roll->expressionEditor->laneHandleDrag.isIn);
    }
    {
        SCOPED_TRACE ("curve point: the handle's reach follows the note's width");
        open (1);
        PitchPoint middle (0.5, 0.5);
        middle.handleOutX = 0.125;   // one beat of an eight-beat note
        middle.handleOutY = 0.2;
        const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, middle, { 1.0, 0.2 } });
        roll->noteSelection.primaryNoteId = id;
        roll->expressionEditor->selectedExpressionPoints = { 1 };
        roll->expressionEditor->selectedExpressionPointsNoteId = id;

        press ({ xOfBeat (5.0), yOfValue (0.5) - 0.2f * valueScale });
        EXPECT_TRUE (roll->expressionEditor->exprHandleDrag.active);
        EXPECT_EQ (roll->expressionEditor->exprHandleDrag.index, 1);
        EXPECT_EQ (store.findNote (id)->pressurePoints.size(), 3u) << "no point was inserted";
    }
}

TEST_F (ExpressionPresses, theHeaderStripMarksCurveRangesOnlyWithAPrimaryNoteAndPaintsVelocityOnTheVelocityTab)
{
    {
        SCOPED_TRACE ("Velocity tab: the header is the top of the velocity body");
        open (0);
        const int id = addNote (2.0, 1.0);
        // Y 391 is above the velocity body's top edge and would work out as about 132, so the
        // result also shows the limit at 127.
        press ({ xOfBeat (2.0), kHeaderMiddle });
        EXPECT_TRUE (roll->expressionEditor->velocityPaintActive);
        EXPECT_EQ (store.findNote (id)->velocity, 127);
        roll->mouseUp (event ({ xOfBeat (2.0), kHeaderMiddle }, juce::ModifierKeys()));
    }
    {
        SCOPED_TRACE ("Pressure tab with a primary note: a right press starts the copy range");
        open (1);
        const int id = addNote (0.0, 8.0, { { 0.0, 0.2 }, { 0.5, 1.0 }, { 1.0, 0.2 } });
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = { id };
        rightPress ({ xOfBeat (4.0), kHeaderMiddle });
        EXPECT_TRUE (roll->expressionEditor->noteRangeShown);
        EXPECT_TRUE (roll->expressionEditor->selectedExpressionPoints.empty());

        SCOPED_TRACE ("without a primary note the press reaches the point at the body's top edge");
        // The right press was not followed by a release, so the range is cleared by hand.
        // Otherwise the check below could see the old range.
        roll->expressionEditor->noteRangeShown = false;
        roll->expressionEditor->noteRangeStart = 0.0;
        roll->expressionEditor->noteRangeEnd = 0.0;
        roll->expressionEditor->noteRangeDragging = false;
        roll->noteSelection.primaryNoteId = -1;
        // Y 396 is still inside the header strip, but only 4 px above the point of value 1.0,
        // which sits at y 400. With no primary note the strip does not claim the press, and the
        // point is found.
        press ({ xOfBeat (4.0), kHeaderMiddle + 5.0f });
        EXPECT_FALSE (roll->expressionEditor->noteRangeShown);
        EXPECT_EQ (roll->expressionEditor->selectedExpressionPoints, std::set<int> ({ 1 }));
        EXPECT_EQ (roll->expressionEditor->selectedExpressionPointsNoteId, id);
    }
}
