// Presses on an LFO region open for editing: its depth handles and points, its speed bar, its phase
// and shape buttons, its body and the space around it. The note sits at beat 2 for 4 beats (x 108.5
// to 233.5) on note 60's row; the region covers 0.2..0.6 of it (50 px).
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "modulation/panels/LFODialog.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/mouse/RollLfoGeometry.h"
#include "pianoroll/tools/RollLfoCommands.h"

using namespace RollTestSupport;

namespace
{
class LfoRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::gesture;
    using PianoRollEditor::paintPitchCurves;
    using PianoRollEditor::lfoOverlay;
};

PitchPoint withHandles (double t, double v, double inX, double inY, double outX, double outY)
{
    PitchPoint p (t, v);
    p.handleInX = inX;
    p.handleInY = inY;
    p.handleOutX = outX;
    p.handleOutY = outY;
    return p;
}

class LfoRegionEditor : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        roll = std::make_unique<LfoRoll> (store);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
    }

    void TearDown() override
    {
        roll.reset();
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    /** A note with one span over 0.2..0.6 (a rendered wave, so its badge shows), open for editing. */
    int addOpenRegion (std::vector<PitchPoint> depth, double t0 = 0.2, double t1 = 0.6, bool rendered = true,
                       double noteStart = 2.0)
    {
        LfoSpan span;
        span.t0 = t0;
        span.t1 = t1;
        span.depth = 2.0;
        span.depthEnv = std::move (depth);
        span.speedEnv = { PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) };
        if (rendered)
            span.renderedPoints = { PitchPoint (t0, 0.0), PitchPoint ((t0 + t1) / 2.0, 1.0), PitchPoint (t1, 0.0) };

        auto note = makeNote (60, noteStart, 4.0, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 0.0) });
        note.lfoSpans = { span };
        const int id = store.addNote (note);
        roll->syncNotesFromModel();
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = { id };
        roll->gesture->activeLfoSpan = { id, 0 };
        return id;
    }

    const NoteData& local() { return roll->getLocalNotes().front(); }
    LfoSpan storedSpan() { return store.getNotes().front().lfoSpans.front(); }

    juce::Point<float> depthPoint (int i)
    {
        float x = 0.0f, y = 0.0f;
        EXPECT_TRUE (RollLfoGeometry { *roll }.getSegmentPointScreenPos (local(), 0, i, x, y));
        return { x, y };
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        roll->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           roll.get(), roll.get(), now, at, now, clicks, false });
    }

    void release (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        roll->mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         roll.get(), roll.get(), now, at, now, 1, false });
    }

    /** The presses test what the last paint placed. */
    void paintOverlay()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paintPitchCurves (g);
    }

    static juce::ModifierKeys left (int extra = 0) { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra); }
    static juce::ModifierKeys right() { return juce::ModifierKeys::rightButtonModifier; }

    NoteSequence store;
    std::unique_ptr<PinnedSettings> pinned;
    std::unique_ptr<LfoRoll> roll;
};
} // namespace

TEST_F (LfoRegionEditor, aRightPressOnADepthHandleClearsBothHandlesOfItsPointInOneStep)
{
    addOpenRegion ({ PitchPoint (0.0, 1.0), withHandles (0.5, 0.5, -0.2, 0.1, 0.2, -0.1), PitchPoint (1.0, 1.0) });
    const auto point = depthPoint (1);
    const auto before = store.getUndoCount();

    // The out-handle lies 50 px x 0.2 right of the point and 0.1 x 2 semitones lower.
    press ({ point.x + 10.0f, point.y + RollCoordinateSteps { *roll }.semitonesToPixels (-0.2) }, right());

    const auto p = storedSpan().depthEnv[1];
    EXPECT_EQ (store.getUndoCount(), before + 1);
    EXPECT_FALSE (p.hasHandles());
    EXPECT_EQ (roll->gesture->activeLfoSpan.first, store.getNotes().front().id);
}

TEST_F (LfoRegionEditor, anAltPressOnAPointWithHandlesResetsThemAndPullsOutNewOnes)
{
    addOpenRegion ({ PitchPoint (0.0, 1.0), withHandles (0.5, 0.5, -0.2, 0.1, 0.2, -0.1), PitchPoint (1.0, 1.0) });
    const auto before = store.getUndoCount();

    press (depthPoint (1), left (juce::ModifierKeys::altModifier));

    EXPECT_EQ (store.getUndoCount(), before + 1);
    EXPECT_FALSE (storedSpan().depthEnv[1].hasHandles());
    EXPECT_EQ (roll->gesture->lfoDepthPointDragged, 1);
    EXPECT_EQ (roll->gesture->lfoDepthHandleSide, 1);
    EXPECT_EQ (roll->gesture->dragMode, kDragPitchEdit);
}

TEST_F (LfoRegionEditor, aDepthEnvelopeKeepsTwoPointsAndAPlainPressStartsAPointDrag)
{
    addOpenRegion ({ PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) });
    const auto before = store.getUndoCount();

    press (depthPoint (1), right());
    EXPECT_EQ (storedSpan().depthEnv.size(), 2u);
    EXPECT_EQ (store.getUndoCount(), before);

    press (depthPoint (1));
    EXPECT_EQ (store.getUndoCount(), before + 1);   // the drag's step is taken at the press
    EXPECT_EQ (roll->gesture->lfoDepthPointDragged, 1);
    EXPECT_EQ (roll->gesture->lfoDepthHandleSide, 0);
    EXPECT_EQ (roll->gesture->dragMode, kDragCurveEdit);
}

TEST_F (LfoRegionEditor, speedBoxInsertsStayInsideTheBoxesOpenEnds)
{
    const int id = addOpenRegion ({ PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) });
    const auto rendered = storedSpan().renderedPoints;
    // Each edit re-renders the span (this one has no shape to render): its wave is put back, so
    // the badge and the bar stay where they were.
    roll->lfoOverlay->lfoSpeedBarSpan = { id, 0 };
    const auto speedBox = [this, id, rendered]
    {
        store.setNoteLfoRenderedPoints (id, 0, rendered);
        roll->syncNotesFromModel();
        paintOverlay();
        return roll->lfoOverlay->lfoSpeedBarBounds;
    };
    ASSERT_FALSE (speedBox().isEmpty());

    struct Case { bool leftEdge; double time; };
    for (const auto c : { Case { true, 0.001 }, Case { false, 0.999 } })
    {
        const auto box = speedBox();
        const auto before = store.getUndoCount();
        press ({ c.leftEdge ? box.getX() - 4.0f : box.getRight() + 4.0f, box.getY() + box.getHeight() * 0.9f },
               left (juce::ModifierKeys::altModifier));

        const auto points = storedSpan().speedEnv;
        const auto added = std::find_if (points.begin(), points.end(), [&] (const PitchPoint& p) { return p.time == c.time; });
        ASSERT_NE (added, points.end()) << c.time;
        EXPECT_NEAR (added->value, 0.1, 0.05);   // the press lands on whole pixels
        EXPECT_EQ (roll->gesture->lfoSpeedPointDragged, static_cast<int> (added - points.begin()));
        EXPECT_EQ (store.getUndoCount(), before + 1);
    }

    // A right press on empty box space changes nothing.
    const auto count = storedSpan().speedEnv.size();
    press (speedBox().getCentre(), right());
    EXPECT_EQ (storedSpan().speedEnv.size(), count);
}

TEST_F (LfoRegionEditor, flipMirrorsTheShapeAndASpanWithoutOneGetsAMirroredSine)
{
    addOpenRegion ({ PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) });
    paintOverlay();
    press (roll->lfoOverlay->lfoPhaseButtonBounds.getCentre());

    const auto shape = storedSpan().shape;
    ASSERT_EQ (shape.size(), 5u);
    EXPECT_DOUBLE_EQ (shape[1].value, -1.0);
    EXPECT_DOUBLE_EQ (shape[3].value, 1.0);
    EXPECT_LT (shape[0].handleOutY, 0.0);   // the sine's rising start now falls
}

TEST_F (LfoRegionEditor, theDialogButtonOpensTheDialogOnTheRegionsOwnLfoAlsoWithStaleAnchors)
{
    // The region's anchors name no points of the curve, so the dialog spans the whole curve; it must still
    // show this region's cycles and depth, not a fresh LFO's.
    const int id = addOpenRegion ({ PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) });
    ASSERT_EQ (storedSpan().ai0, -1);
    store.setNoteLfoCycles (id, 0, 7.0);
    store.setNoteLfoDepth (id, 0, 3.0);
    roll->syncNotesFromModel();

    paintOverlay();
    press (roll->lfoOverlay->lfoShapeButtonBounds.getCentre());
    auto* dialog = RollLfoCommands { *roll }.getLfoDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_DOUBLE_EQ (dialog->getCycles(), 7.0);
    EXPECT_DOUBLE_EQ (dialog->getDepth(), 3.0);
    RollToolSteps { *roll }.closeLfoDialog();
}

TEST_F (LfoRegionEditor, aTapOnTheOpenRegionsBadgeOpensItsSpeedBarAndClosingTheRegionClosesIt)
{
    const int id = addOpenRegion ({ PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) });
    paintOverlay();
    EXPECT_TRUE (roll->lfoOverlay->lfoSpeedBarBounds.isEmpty());

    float bx = 0.0f, top = 0.0f, bottom = 0.0f;
    ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoBadgePosition (local(), 0, bx, top, bottom));
    const juce::Point<float> stem (std::round (bx), std::round ((top + bottom) / 2.0f));
    press (stem);
    release (stem);
    EXPECT_EQ (roll->lfoOverlay->lfoSpeedBarSpan, std::make_pair (id, 0));

    // The bar spans the region (0.2..0.6 of the note: x 133.5 to 183.5); the band's top lies two
    // semitones above the row's centre (y 310), the reference 32 px above it, the bar 48 px above that.
    paintOverlay();
    const auto bar = roll->lfoOverlay->lfoSpeedBarBounds;
    EXPECT_NEAR (bar.getX(), 133.5f, 1.0e-3f);
    EXPECT_NEAR (bar.getWidth(), 50.0f, 1.0e-3f);
    EXPECT_NEAR (bar.getY(), 230.0f, 1.0e-3f);
    EXPECT_NEAR (bar.getHeight(), 44.0f, 1.0e-3f);
    // The buttons stand on the bar, centred on it.
    const auto shape = roll->lfoOverlay->lfoShapeButtonBounds;
    EXPECT_NEAR (shape.getCentreX(), 158.5f, 1.0e-3f);
    EXPECT_NEAR (shape.getY(), 204.0f, 1.0e-3f);

    roll->gesture->activeLfoSpan = { -1, -1 };
    paintOverlay();
    EXPECT_EQ (roll->lfoOverlay->lfoSpeedBarSpan, std::make_pair (-1, -1));
    EXPECT_TRUE (roll->lfoOverlay->lfoSpeedBarBounds.isEmpty());
}

TEST_F (LfoRegionEditor, aPhaseButtonDroppedAtTheRightEdgeTakesNoPress)
{
    // The region's centre lies at x 999: its 50 px shape button ends at x 1024 and the phase button,
    // which would run from x 1028 to 1048, past width - 2, is not painted.
    addOpenRegion ({ PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) }, 0.2, 0.6, true, 28.9);
    paintOverlay();

    float bx = 0.0f, top = 0.0f, bottom = 0.0f;
    ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoBadgePosition (local(), 0, bx, top, bottom));
    ASSERT_NEAR (bx, 999.125f, 2.0f);
    EXPECT_TRUE (roll->lfoOverlay->lfoPhaseButtonBounds.isEmpty());
    ASSERT_FALSE (roll->lfoOverlay->lfoShapeButtonBounds.isEmpty());

    press ({ 1034.0f, std::round (top - 8.0f) });
    EXPECT_TRUE (storedSpan().shape.empty());
}

TEST_F (LfoRegionEditor, anAltPressInARegionNarrowerThanItsInsetsAddsTheDepthPointInItsMiddle)
{
    // 1e-4 of the note: the insets of 1e-4 at each end cross, so the body's middle is taken.
    addOpenRegion ({}, 0.5, 0.5001, false);
    press ({ xOfBeat (4.0), yOfPitch (60) }, left (juce::ModifierKeys::altModifier));

    const auto depth = storedSpan().depthEnv;
    ASSERT_EQ (depth.size(), 3u);
    EXPECT_NEAR (depth[1].time, 0.5, 1.0e-6);
    EXPECT_EQ (roll->gesture->lfoDepthPointDragged, 1);
    EXPECT_EQ (roll->gesture->dragMode, kDragPitchEdit);
}

TEST_F (LfoRegionEditor, aPlainBodyPressMovesTheRegionAndAPressOnEmptySpaceClosesIt)
{
    const int id = addOpenRegion ({ PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) }, 0.2, 0.6, false);
    const auto before = store.getUndoCount();

    press ({ xOfBeat (3.2), yOfPitch (60) });
    EXPECT_EQ (roll->gesture->draggedLfoSpan, std::make_pair (id, 0));
    EXPECT_FALSE (roll->gesture->lfoBadgeMoved);
    EXPECT_EQ (store.getUndoCount(), before + 1);

    roll->gesture->draggedLfoSpan = { -1, -1 };
    RollMouseHandlers { *roll }.clearDragMode();

    // 15 px beside a depth point: swallowed, the region stays open.
    const auto point = depthPoint (0);
    press ({ point.x, point.y - 15.0f });
    EXPECT_EQ (roll->gesture->activeLfoSpan, std::make_pair (id, 0));

    press ({ xOfBeat (20.0), yOfPitch (72) });
    EXPECT_EQ (roll->gesture->activeLfoSpan, std::make_pair (-1, -1));
    EXPECT_EQ (store.getUndoCount(), before) << "the body press moved nothing, so its snapshot left no step; closing takes none";
}

TEST_F (LfoRegionEditor, theRegionsBoundHandlesMoveTheirAnchorPointsAlongTheTimeRail)
{
    // The region's ends are anchored on pitch points 1 and 2; its depth envelope rises at once from
    // nothing at its ends, so the bound handles drop from the band down towards those low end points.
    LfoSpan span;
    span.t0 = 0.2;
    span.t1 = 0.6;
    span.ai0 = 1;
    span.ai1 = 2;
    span.depth = 2.0;
    span.depthEnv = { PitchPoint (0.0, 0.0), PitchPoint (0.02, 1.0), PitchPoint (0.98, 1.0), PitchPoint (1.0, 0.0) };
    span.speedEnv = { PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) };
    span.renderedPoints = { PitchPoint (0.2, 0.0), PitchPoint (0.4, 2.0), PitchPoint (0.6, 0.0) };
    auto note = makeNote (60, 2.0, 4.0, { PitchPoint (0.0, 0.0), PitchPoint (0.2, 0.0), PitchPoint (0.6, 0.0), PitchPoint (1.0, 0.0) });
    note.lfoSpans = { span };
    const int id = store.addNote (note);
    roll->syncNotesFromModel();
    roll->tool = PianoRollTool::point;   // a press that falls through selects, it draws no note

    struct Case { const char* bound; int anchor; };
    for (const auto& c : { Case { "start", 1 }, Case { "end", 2 } })
    {
        SCOPED_TRACE (c.bound);
        roll->gesture->activeLfoSpan = { id, 0 };
        paintOverlay();
        const auto bounds = c.anchor == 1 ? roll->lfoOverlay->lfoStartBoundBounds : roll->lfoOverlay->lfoEndBoundBounds;
        ASSERT_FALSE (bounds.isEmpty());

        // Somewhere on the painted handle (grown by 3 px) a press is the anchor's, not the bar's or a point's.
        bool grabbed = false;
        const auto grown = bounds.expanded (3.0f);
        for (float y = grown.getY(); y < grown.getBottom() && ! grabbed; y += 1.0f)
        {
            for (float x = grown.getX(); x < grown.getRight() && ! grabbed; x += 1.0f)
            {
                RollMouseHandlers { *roll }.clearStaleGestureFlags();
                roll->gesture->pointDragActive = false;
                roll->gesture->draggedLfoSpan = { -1, -1 };
                roll->gesture->lfoDepthPointDragged = -1;
                roll->gesture->activeLfoSpan = { id, 0 };
                roll->noteSelection.primaryNoteId = id;
                roll->noteSelection.selectedNoteIds = { id };
                press ({ x, y });
                grabbed = roll->gesture->pointDragActive && roll->gesture->pointRailDrag && roll->gesture->pointDragIndex == c.anchor;
                release ({ x, y });
            }
        }
        EXPECT_TRUE (grabbed);
        EXPECT_EQ (roll->noteSelection.primaryNoteId, id);
    }
}

TEST_F (LfoRegionEditor, aMiddlePressGivesABarePointShortLevelHandlesAndTakesAPointsHandlesAway)
{
    struct Case
    {
        const char* what;
        std::vector<PitchPoint> envelope;
        int index;
        double inX, outX;
        int side;   // the handle the same press pulls on; 0 none
    };
    const Case cases[] = {
        { "a middle point", { PitchPoint (0.0, 1.0), PitchPoint (0.5, 0.5), PitchPoint (1.0, 1.0) }, 1, -0.08, 0.08, 1 },
        { "a point near the end", { PitchPoint (0.0, 1.0), PitchPoint (0.95, 0.5), PitchPoint (1.0, 1.0) }, 1, -0.08, 0.05, 1 },
        { "the last point", { PitchPoint (0.0, 1.0), PitchPoint (0.5, 0.5), PitchPoint (1.0, 1.0) }, 2, -0.08, 0.0, -1 },
        { "the first point", { PitchPoint (0.0, 1.0), PitchPoint (0.5, 0.5), PitchPoint (1.0, 1.0) }, 0, 0.0, 0.08, 1 },
        { "a point with handles", { PitchPoint (0.0, 1.0), withHandles (0.5, 0.5, -0.2, 0.1, 0.2, -0.1), PitchPoint (1.0, 1.0) }, 1, 0.0, 0.0, 0 },
    };

    for (const auto& c : cases)
    {
        store.clearNotes();
        roll->gesture->lfoDepthPointDragged = -1;
        roll->gesture->lfoDepthHandleSide = 0;
        addOpenRegion (c.envelope);
        const auto before = store.getUndoCount();

        press (depthPoint (c.index), juce::ModifierKeys::middleButtonModifier);

        const auto point = storedSpan().depthEnv[(size_t) c.index];
        EXPECT_EQ (store.getUndoCount(), before + 1) << c.what;
        EXPECT_NEAR (point.handleInX, c.inX, 1.0e-12) << c.what;
        EXPECT_NEAR (point.handleOutX, c.outX, 1.0e-12) << c.what;
        EXPECT_EQ (point.handleInY, 0.0) << c.what;
        EXPECT_EQ (point.handleOutY, 0.0) << c.what;
        EXPECT_FALSE (point.handlesBroken) << c.what;
        EXPECT_EQ (roll->gesture->lfoDepthPointDragged, c.side != 0 ? c.index : -1) << c.what;
        EXPECT_EQ (roll->gesture->lfoDepthHandleSide, c.side) << c.what;
        release (depthPoint (c.index));
    }
}
