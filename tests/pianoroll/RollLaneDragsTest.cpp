// Drags in a controller lane, pressed, dragged and released as the mouse does it: a point never
// passes its neighbours nor beat 0, the selected points move as one, an LFO span anchored at a moved
// point follows it, handles mirror unless broken, and the strip's range selects the points inside.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/core/RollNoteEditSteps.h"

using namespace RollTestSupport;

namespace
{
// The panel body reaches from y 400 to y 600. SetUp gives the panel this same height, so change
// both together or the presses miss the points.
constexpr float kBodyBottom = 600.0f, kBodyHeight = 200.0f;
// Turns a lane value into the y to press at. A margin of 0.1 lies below 0: value 1 gives y 400,
// value 0 about 581.8, and the bottom edge stands for -0.1.
float yOfValue (double v) { return kBodyBottom - (float) ((v + 0.1) / 1.1) * kBodyHeight; }

// Lifts the panel and its editor into public reach, so the tests can set up a state directly and
// read what a drag left behind.
class LaneRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::expressionPanel;
    using PianoRollEditor::expressionEditor;
};

class LaneDrags : public RedirectedFolders
{
protected:
    // Builds in the order TearDown undoes: redirected folders, pinned settings, then the roll,
    // which is constructed with both in place and gone before either is taken away.
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        roll = std::make_unique<LaneRoll> (store);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        roll->expressionPanel.expressionPanelHeight = (int) kBodyHeight;
        roll->expressionPanel.expressionPanelOpen = true;
        roll->expressionPanel.expressionPanelSlide = 1.0f;
        // Tab 4 is the one the lane tests run on; the test of a note's curve switches to tab 1.
        roll->expressionPanel.expressionTab = 4;
        roll->tool = PianoRollTool::pencil;
    }

    void TearDown() override
    {
        roll.reset();
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    // Puts a lane in the store, brings it into the roll, shows it and returns its id. Callers list
    // the points by rising beat, because they address them by index afterwards.
    int addLane (std::vector<std::pair<double, double>> points)
    {
        const int id = store.addCCLane (1, "Mod");
        for (const auto& [beat, value] : points)
            store.insertCCLanePoint (id, beat, value);
        // The lane has to be complete in the store before this step, since the roll keeps lanes of
        // its own, the ones getLocalLanes returns.
        RollNoteEditSteps { *roll }.refreshLocalCCLanes();
        roll->expressionPanel.expressionLaneId = id;
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
        // Building the lane must leave no undo steps behind, or a later count of the steps a drag
        // took would include them.
        store.clearUndoHistory();
        return id;
    }

    // `from` is passed as the mouse-down position and stays the same through a gesture, while `at`
    // moves. The last argument tells JUCE the mouse was dragged, which holds as soon as the two
    // differ.
    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> from, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, from, now, 1, at != from };
    }

    /** Press at `from`, drag through `path`, release at its end. */
    void gesture (juce::Point<float> from, std::vector<juce::Point<float>> path,
                  juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        roll->mouseDown (event (from, from, mods));
        for (const auto& at : path)
            roll->mouseDrag (event (at, from, mods));
        // An empty path means a click without movement: the release then falls on the press point,
        // as back() on an empty vector is undefined.
        roll->mouseUp (event (path.empty() ? from : path.back(), from, mods));
    }

    // Returns a copy, so points read before a gesture keep their old values. The lane must exist,
    // because the result is dereferenced unchecked.
    std::vector<PitchPoint> points (int id) { return store.editCCLane (id)->points; }

    // Keeps the stored order and does not sort, so that the is_sorted checks can reveal reordered
    // points.
    static std::vector<double> timesOf (const std::vector<PitchPoint>& pts)
    {
        std::vector<double> t;
        for (const auto& p : pts)
            t.push_back (p.time);
        return t;
    }

    // Declared before the roll that is built on it, so it also outlives the roll if TearDown is
    // not reached.
    NoteSequence store;
    std::unique_ptr<PinnedSettings> pinned;
    std::unique_ptr<LaneRoll> roll;
};
} // namespace

TEST_F (LaneDrags, aPointStopsAtBeatZeroAndBeforeItsNeighboursWithoutReordering)
{
    struct Case
    {
        const char* what;
        int pressed;
        double toBeat, toValue;
        // The expected times of the whole lane after the drag, whereas `value` is expected of the
        // pressed point alone.
        std::vector<double> times;
        double value;
    };

    // A drag stops 0.001 beat short of a neighbour: point 1 pulled to beat 12 ends at 7.999 before
    // the one at 8, and point 2 pulled to beat 1 ends at 4.001. Point 0 has no left neighbour, so
    // beat 0 is its limit. The value follows the mouse even where the time is held.
    const Case cases[] = {
        { "left of beat 0", 0, -3.0, 0.9, { 0.0, 4.0, 8.0 }, 0.9 },
        { "past its right neighbour", 1, 12.0, 0.5, { 2.0, 7.999, 8.0 }, 0.5 },
        { "past its left neighbour", 2, 1.0, 0.2, { 2.0, 4.0, 4.001 }, 0.2 },
        { "within its neighbours", 1, 5.0, 0.7, { 2.0, 5.0, 8.0 }, 0.7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int id = addLane ({ { 2.0, 0.3 }, { 4.0, 0.3 }, { 8.0, 0.3 } });
        const auto start = points (id)[(size_t) c.pressed];

        gesture ({ xOfBeat (start.time), yOfValue (start.value) }, { { xOfBeat (c.toBeat), yOfValue (c.toValue) } });

        const auto after = points (id);
        ASSERT_EQ (after.size(), 3u);
        const auto times = timesOf (after);
        // The tolerance of 0.02 beat leaves room for the trip through pixels but is wider than the
        // 0.001 gap; the next test measures that gap to 1.0e-6.
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR (times[i], c.times[i], 0.02) << i;
        EXPECT_TRUE (std::is_sorted (times.begin(), times.end()));
        EXPECT_NEAR (after[(size_t) c.pressed].value, c.value, 0.01);
        EXPECT_FALSE (roll->expressionEditor->lanePointDrag.active) << "the release ends the drag";
        EXPECT_EQ (roll->getLocalLanes().front().points.size(), 3u);
        // With the lane gone, the next case's lane is again the first one in getLocalLanes.
        store.removeCCLane (id);
    }
}

TEST_F (LaneDrags, theSelectedPointsMoveAsOneAndStopAtTheFirstUnmovedNeighbour)
{
    const int id = addLane ({ { 1.0, 0.2 }, { 2.0, 0.2 }, { 3.0, 0.2 }, { 6.0, 0.2 } });
    // The selection holds point indices, which mean something only together with the lane id set
    // beside them.
    roll->expressionEditor->selectedLanePoints = { 1, 2 };
    roll->expressionEditor->selectedLanePointsLaneId = id;

    // Grab point 1 and pull 10 beats right and up: the pair stops before point 3 at beat 6.
    gesture ({ xOfBeat (2.0), yOfValue (0.2) }, { { xOfBeat (7.0), yOfValue (0.5) }, { xOfBeat (12.0), yOfValue (0.6) } });

    const auto after = points (id);
    const auto times = timesOf (after);
    EXPECT_TRUE (std::is_sorted (times.begin(), times.end()));
    // The pair has 2.999 beats of room, from beat 3 to 0.001 before beat 6. The requested 10 beats
    // shrink to that for both points, giving 5.999 and 4.999, while their values rise by the full
    // 0.4.
    EXPECT_NEAR (after[2].time, 6.0 - 0.001, 1.0e-6);
    EXPECT_NEAR (after[1].time, 5.0 - 0.001, 1.0e-6) << "the pair keeps its spacing";
    EXPECT_NEAR (after[1].value, 0.6, 0.01);
    EXPECT_NEAR (after[2].value, 0.6, 0.01);
    EXPECT_DOUBLE_EQ (after[0].time, 1.0);
    EXPECT_DOUBLE_EQ (after[3].time, 6.0);
    // addLane emptied the history, so the two drag events of this gesture share the one step
    // counted here.
    EXPECT_EQ (store.getUndoCount(), 1u) << "one step for the whole drag";
}

TEST_F (LaneDrags, anLfoSpanAnchoredAtADraggedPointFollowsItAndIsRenderedAnew)
{
    const int id = addLane ({ { 2.0, 0.5 }, { 6.0, 0.5 } });

    LfoSpan span;
    // In a lane the span's ends are beats, here those of points 0 and 1, which ai0 and ai1 name as
    // its anchors.
    span.t0 = 2.0;
    span.t1 = 6.0;
    span.startValue = span.endValue = 0.5;
    span.ai0 = 0;
    span.ai1 = 1;
    span.cycles = 2.0;
    span.depth = 1.0;
    span.shape = { PitchPoint (0.0, 0.0), PitchPoint (0.25, 1.0), PitchPoint (0.75, -1.0), PitchPoint (1.0, 0.0) };
    // Two points stand in for an earlier rendering. Finding more than four after the drag shows
    // that the wave was computed again and not merely shifted.
    span.renderedPoints = { PitchPoint (2.0, 0.5), PitchPoint (6.0, 0.5) };
    store.editCCLane (id)->lfoSpans.push_back (span);
    LfoSpan unrendered = span;
    unrendered.renderedPoints.clear();
    store.editCCLane (id)->lfoSpans.push_back (unrendered);

    gesture ({ xOfBeat (2.0), yOfValue (0.5) }, { { xOfBeat (-1.0), yOfValue (0.2) } });

    const auto& lane = *store.editCCLane (id);
    const auto& followed = lane.lfoSpans[0];
    // The drag aims at beat -1, the point stops at 0, and the span's start takes exactly that
    // beat. Its other end stays at beat 6.
    EXPECT_DOUBLE_EQ (followed.t0, 0.0);
    EXPECT_NEAR (followed.startValue, 0.2, 0.01);
    ASSERT_GT (followed.renderedPoints.size(), 4u);
    EXPECT_NEAR (followed.renderedPoints.front().time, 0.0, 1.0e-9);
    EXPECT_NEAR (followed.renderedPoints.back().time, 6.0, 1.0e-9);
    EXPECT_NEAR (followed.renderedPoints.front().value, 0.2, 0.01) << "the rendering starts at the moved point";

    for (const auto& p : followed.renderedPoints)
    {
        // A wave of depth 1 around values from 0.2 to 0.5 would swing outside 0..1, so this checks
        // that the rendering is held within the lane's range.
        EXPECT_GE (p.value, 0.0);
        EXPECT_LE (p.value, 1.0);
    }

    EXPECT_DOUBLE_EQ (lane.lfoSpans[1].t0, 0.0) << "its ends follow too";
    EXPECT_TRUE (lane.lfoSpans[1].renderedPoints.empty()) << "a span never rendered stays so";
}

TEST_F (LaneDrags, aHandleMirrorsItsPartnerUnlessBrokenAndAStripRangeSelectsThePointsInside)
{
    const int id = addLane ({ { 2.0, 0.5 }, { 4.0, 0.5 }, { 6.0, 0.5 } });
    roll->expressionEditor->selectedLanePoints = { 1 };
    roll->expressionEditor->selectedLanePointsLaneId = id;

    // A plain-point Alt press pulls new handles out; the side follows the mouse.
    gesture ({ xOfBeat (4.0), yOfValue (0.5) }, { { xOfBeat (5.0), yOfValue (0.7) } },
             juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    auto p = points (id)[1];
    // Handles are offsets from their point: from beat 4 and value 0.5 to beat 5 and 0.7 makes
    // (1.0, 0.2), and the in-handle gets the negated pair.
    EXPECT_NEAR (p.handleOutX, 1.0, 0.02);
    EXPECT_NEAR (p.handleOutY, 0.2, 0.01);
    EXPECT_NEAR (p.handleInX, -1.0, 0.02) << "mirrored";
    EXPECT_NEAR (p.handleInY, -0.2, 0.01);
    EXPECT_FALSE (p.handlesBroken);

    // A range on the strip from 3 to 7 selects points 1 and 2; one narrower than 0.01 hides itself.
    roll->expressionEditor->laneRangeShown = true;
    roll->expressionEditor->laneRangeStart = 3.0;
    // Start and end coincide, as for a range just begun. The drag to beat 7 then has to move the
    // end, and the release selects the points at beats 4 and 6. The strip is hit at y 390, 10 px
    // above the body.
    roll->expressionEditor->laneRangeEnd = 3.0;
    roll->expressionEditor->laneRangeDragging = true;
    roll->mouseDrag (event ({ xOfBeat (7.0), 390.0f }, { xOfBeat (3.0), 390.0f }, juce::ModifierKeys::leftButtonModifier));
    roll->mouseUp (event ({ xOfBeat (7.0), 390.0f }, { xOfBeat (3.0), 390.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (roll->expressionEditor->selectedLanePoints, (std::set<int> { 1, 2 }));
    EXPECT_TRUE (roll->expressionEditor->laneRangeShown);

    roll->expressionEditor->laneRangeShown = true;
    roll->expressionEditor->laneRangeStart = 3.0;
    // A width of 0.005 beat is under the limit of 0.01, so the release hides the range and leaves
    // the earlier selection alone.
    roll->expressionEditor->laneRangeEnd = 3.005;
    roll->expressionEditor->laneRangeDragging = true;
    roll->mouseUp (event ({ xOfBeat (3.0), 390.0f }, { xOfBeat (3.0), 390.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (roll->expressionEditor->laneRangeShown);
    EXPECT_EQ (roll->expressionEditor->selectedLanePoints, (std::set<int> { 1, 2 })) << "the selection stays";
}

TEST_F (LaneDrags, aRangeOnANotesCurveSelectsThePointsInsideItEndsIncluded)
{
    auto note = makeNote (60, 1.0, 4.0);
    // Times on a note's curve are fractions of its length, not beats, and the range fields below
    // use the same scale.
    note.pressurePoints = { PitchPoint (0.0, 0.5), PitchPoint (0.25, 0.5), PitchPoint (0.6, 0.5), PitchPoint (1.0, 0.5) };
    const int id = store.addNote (note);
    roll->syncNotesFromModel();
    roll->expressionPanel.expressionTab = 1;
    roll->expressionEditor->noteRangeNoteId = id;

    const auto up = event ({ 300.0f, 390.0f }, { 300.0f, 390.0f }, juce::ModifierKeys::leftButtonModifier);
    roll->expressionEditor->noteRangeShown = true;
    // The range runs backwards, as after a drag to the left. Its ends lie exactly on points 1 and
    // 2, so both the swap and the inclusive comparison are needed to select them.
    roll->expressionEditor->noteRangeStart = 0.6;
    roll->expressionEditor->noteRangeEnd = 0.25;
    roll->expressionEditor->noteRangeDragging = true;
    roll->mouseUp (up);
    EXPECT_EQ (roll->expressionEditor->selectedExpressionPoints, (std::set<int> { 1, 2 }));
    EXPECT_EQ (roll->expressionEditor->selectedExpressionPointsNoteId, id);
    EXPECT_TRUE (roll->expressionEditor->noteRangeShown);

    roll->expressionEditor->noteRangeShown = true;
    roll->expressionEditor->noteRangeStart = 0.3;
    // The range is 0.004 wide, just under the limit.
    roll->expressionEditor->noteRangeEnd = 0.304;
    roll->expressionEditor->noteRangeDragging = true;
    roll->mouseUp (up);
    EXPECT_FALSE (roll->expressionEditor->noteRangeShown) << "narrower than 0.005 of the note";
    EXPECT_EQ (roll->expressionEditor->selectedExpressionPoints, (std::set<int> { 1, 2 }));
}
