// The presses that work whatever the tool: the middle button on pitch curves and empty grid, and the
// right double press that starts ghost painting. Press times come from a clock the test sets.
#include "RollGestureSupport.h"
#include "pianoroll/mouse/RollGesture.h"

using namespace RollTestSupport;

namespace
{
const juce::ModifierKeys middle (juce::ModifierKeys::middleButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

// The time is static so that the plain address of now() can be handed to the roll, and it stands
// still until a test sets it again.
struct PressClock
{
    inline static double nowMs = 0.0;
    static double now() { return nowMs; }
};

/** A note from beat 1 to 5 whose one segment bows up from its pitch to two semitones above it. */
NoteData bowedNote()
{
    // Point x runs over the note's length and y is in semitones above its pitch: (1.0, 2.0) lies
    // at beat 1 + 4 = 5 and pitch 62. The handles mirror each other about the segment's middle,
    // beat 3 at pitch 61, which is where the tests press to hit it.
    PitchPoint a (0.0, 0.0), b (1.0, 2.0);
    a.handleOutX = 0.1;
    a.handleOutY = 0.3;
    b.handleInX = -0.1;
    b.handleInY = -0.3;
    return makeNote (60, 1.0, 4.0, { a, b });
}
} // namespace

class RollMiddleAndGhostPress : public Gestures
{
protected:
    // The base runs first because it has to provide the roll used below. The clock's static time
    // outlives a test, so it is put back here, and each test begins at the same moment.
    void SetUp() override
    {
        Gestures::SetUp();
        PressClock::nowMs = 100000.0;
        roll->rollClockMs = &PressClock::now;
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1) { pressAt (at, mods, clicks); }

    /** A middle click at the clock's time: press and release where it pressed. */
    void middleClickAt (double ms, juce::Point<float> at)
    {
        // The clock moves before the press, since the roll reads the time through rollClockMs
        // while it handles the press.
        PressClock::nowMs = ms;
        press (at, middle);
        release (at, at);
    }
};

// Both cases begin with a click at 1000 ms. The second press comes at 1300 ms and 5 px away, or at
// 1450 ms on the very same spot, so in the second case only the time can keep it from
// straightening.
TEST_F (RollMiddleAndGhostPress, ASecondMiddlePressSoonAndNearOnASegmentStraightensItElseItBendsAgain)
{
    struct Case
    {
        double gapMs;
        float dx;
        bool straightened;
        int steps;
    };

    // The first click's bend breaks the segment's handles (one step); a second bend press finds them
    // broken already and, released at once, changes nothing, so it leaves no step of its own.
    for (const auto& c : { Case { 300.0, 5.0f, true, 2 }, Case { 450.0, 0.0f, false, 1 } })
    {
        SCOPED_TRACE ("gap " + std::to_string (c.gapMs) + " ms, " + std::to_string (c.dx) + " px");
        // The cases share one roll, so the notes of the case before must go. The history is
        // cleared after the add, or adding the note would count among the steps checked at the
        // end.
        store().clearNotes();
        const int id = add (bowedNote());
        store().clearUndoHistory();
        const juce::Point<float> onSegment (xOfBeat (3.0), yOfPitch (61));

        middleClickAt (1000.0, onSegment);
        EXPECT_EQ (roll->noteSelection.selectedSegments, (std::set<std::pair<int, int>> { { id, 0 } }));
        EXPECT_TRUE (stored (id).pitchPoints[0].handlesBroken);

        PressClock::nowMs = 1000.0 + c.gapMs;
        press (onSegment.translated (c.dx, 0.0f), middle);
        // Straightened means that both ends of the segment have lost their handles. In the other
        // case at least one end must still have them.
        EXPECT_EQ (! stored (id).pitchPoints[0].hasHandles() && ! stored (id).pitchPoints[1].hasHandles(), c.straightened);
        // This is read before the release, while the press still holds the bend.
        EXPECT_EQ (roll->gesture->segmentBendActive, ! c.straightened);
        release (onSegment, onSegment);
        // Two steps are the first click's handle break plus the straightening; one step is the
        // break alone.
        EXPECT_EQ (undoSteps(), c.steps);
    }
}

// The presses come 100 ms apart on one spot, so the third is as close to the second as the second
// was to the first. It must still bend: a press that straightened does not count as the first half
// of another pair.
TEST_F (RollMiddleAndGhostPress, AThirdMiddlePressRightAfterAStraighteningStartsABend)
{
    const int id = add (bowedNote());
    const juce::Point<float> onSegment (xOfBeat (3.0), yOfPitch (61));

    middleClickAt (1000.0, onSegment);
    middleClickAt (1100.0, onSegment);
    // The test stops here if the second click did not straighten, because the third press would
    // then prove nothing.
    ASSERT_FALSE (stored (id).pitchPoints[0].hasHandles());

    PressClock::nowMs = 1200.0;
    press (onSegment, middle);
    EXPECT_TRUE (roll->gesture->segmentBendActive);
    // The target pairs the note's id with the index of its segment.
    EXPECT_EQ (roll->gesture->segmentBendTarget, std::make_pair (id, 0));
}

TEST_F (RollMiddleAndGhostPress, AMiddlePressOnAPointPullsItsHandlesOut)
{
    const int id = add (bowedNote());
    // A segment is selected beforehand so that the empty set checked below shows that the press on
    // a point cleared it.
    roll->noteSelection.selectedSegments = { { id, 0 } };
    store().clearUndoHistory();

    // Beat 5 at pitch 62 is the note's second point, index 1. No release follows, so the checks
    // see the drag as the press left it, with its undo step already there.
    press ({ xOfBeat (5.0), yOfPitch (62) }, middle);

    EXPECT_EQ (roll->noteSelection.primaryNoteId, id);
    EXPECT_EQ (roll->noteSelection.selectedPoints, (std::set<std::pair<int, int>> { { id, 1 } }));
    EXPECT_TRUE (roll->noteSelection.selectedSegments.empty());
    EXPECT_TRUE (roll->gesture->pointHandleDragActive);
    EXPECT_TRUE (roll->gesture->pointHandlePending) << "the drag decides which side it pulls";
    EXPECT_EQ (roll->gesture->dragMode, kDragPitchEdit);
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (RollMiddleAndGhostPress, AMiddlePressOnEmptyGridOnlyPans)
{
    const int id = add (bowedNote());
    roll->noteSelection.selectedNoteIds = { id };
    // A scroll other than zero shows that the pan records the real scroll at the press and not
    // just a default.
    roll->viewModel.scrollBeat = 2.0f;
    store().clearUndoHistory();
    // This is a copy of the points, so the comparison after the press is with the values from
    // before it.
    const auto before = stored (id).pitchPoints;
    const juce::Point<float> empty (xOfBeat (20.0), yOfPitch (40));

    press (empty, middle);

    EXPECT_TRUE (roll->gesture->panGestureActive);
    EXPECT_EQ (roll->gesture->panPressPos, empty);
    EXPECT_EQ (roll->gesture->panScrollAtPress, juce::Point<float> (2.0f, roll->viewModel.scrollKey));
    // Panning has its own flag and leaves the drag mode idle, so no note edit runs alongside it.
    EXPECT_EQ (roll->gesture->dragMode, kDragIdle);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { id });
    EXPECT_EQ (stored (id).pitchPoints[0].handleOutY, before[0].handleOutY);
    EXPECT_FALSE (store().canUndo());
}

TEST_F (RollMiddleAndGhostPress, ARightDoublePressStartsGhostPaintingAsOneUndoStep)
{
    const int plain = add (makeNote (60, 1.0, 2.0));
    NoteData ghost = makeNote (64, 1.0, 2.0);
    ghost.ghosted = true;
    const int ghosted = add (ghost);
    store().clearUndoHistory();

    // Both notes lie between beats 1 and 3, so this press at beat 10 meets neither and the
    // stroke's target stays open.
    press ({ xOfBeat (10.0), yOfPitch (50) }, right, 2);
    EXPECT_TRUE (roll->gesture->ghostPaintActive);
    EXPECT_EQ (roll->gesture->dragMode, 13);
    EXPECT_FALSE (roll->gesture->ghostTargetDecided) << "the first note the stroke meets decides";
    EXPECT_FALSE (stored (plain).ghosted);
    EXPECT_TRUE (stored (ghosted).ghosted);
    release ({ xOfBeat (10.0), yOfPitch (50) }, { xOfBeat (10.0), yOfPitch (50) });
    EXPECT_EQ (undoSteps(), 0) << "a stroke that toggled no note leaves no step";

    // Beat 2 at pitch 64 is inside the ghosted note. The press toggles it at once, and its new
    // state, not ghosted, becomes the target for the whole stroke.
    press ({ xOfBeat (2.0), yOfPitch (64) }, right, 2);
    EXPECT_FALSE (stored (ghosted).ghosted);
    EXPECT_TRUE (roll->gesture->ghostTargetDecided);
    EXPECT_FALSE (roll->gesture->ghostTargetState) << "the rest of the stroke unghosts";
    EXPECT_EQ (roll->gesture->ghostVisited, std::set<int> { ghosted });
    release ({ xOfBeat (2.0), yOfPitch (64) }, { xOfBeat (2.0), yOfPitch (64) });
    EXPECT_EQ (undoSteps(), 1);
    // The press left the note unghosted, yet it is ghosted again here, after undoSteps(). The
    // order of these last two checks therefore matters.
    EXPECT_TRUE (stored (ghosted).ghosted);
}
