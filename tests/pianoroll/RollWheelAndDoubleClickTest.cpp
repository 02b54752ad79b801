// The wheel, the trackpad pinch and the double-click over the roll. The default view shows one
// beat in 31.25 px right of a 46 px key column and 25 rows of 20 px below a 100 px header.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "settings/UserSettings.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/mouse/RollLfoGeometry.h"
#include "pianoroll/tools/RollLfoCommands.h"

using namespace RollTestSupport;

namespace
{
// Feeds wheel, pinch and double-click events straight into the roll's handlers and compares the
// view, the notes and the undo count before and after. ViewRoll opens up the panel and toolbar
// state, while ViewGestures builds the events by hand, so no real mouse is needed. The roll works
// on a store owned by the fixture, and notes added there directly must be synced before the roll
// can hit them. Time for double-clicks comes from the fixture's own clock, which moves only when a
// test moves it.
class ViewRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::toolbarState;
    using PianoRollEditor::settingsPanels;
    using PianoRollEditor::helpOverlay;
};

class ViewGestures : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        // Read after the settings are pinned, and written back in TearDown before the pin is
        // released, so both touch the same settings.
        speed = UserSettings::instance().trackpadScrollSpeed;
        roll = std::make_unique<ViewRoll> (store);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        // Replaces the real clock, so the half-second rule for double-clicks can be tested to the
        // millisecond without waiting.
        roll->gesture->doubleClickClockMs = [this] { return clockMs; };
    }

    void TearDown() override
    {
        // The roll goes first: it refers to the store, and its clock callback points into this
        // fixture.
        roll.reset();
        UserSettings::instance().trackpadScrollSpeed = speed;
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    // Position and press position are the same, so an event never looks like a drag.
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, at, now, clicks, false };
    }

    void wheel (juce::Point<float> at, float dx, float dy, bool smooth, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails details;
        details.deltaX = dx;
        details.deltaY = dy;
        details.isReversed = false;
        details.isSmooth = smooth;
        details.isInertial = false;
        roll->mouseWheelMove (event (at, mods), details);
    }

    void doubleClick (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        // Called through juce::Component, where the handler is public, whatever its access is in
        // the roll. The left button is added to the given keys, and the click count is 2.
        static_cast<juce::Component&> (*roll).mouseDoubleClick (event (at, mods.withFlags (juce::ModifierKeys::leftButtonModifier), 2));
    }

    // Turns a pixel into a beat using the view as it is now, so the same x can be compared before
    // and after a zoom. x 546 is 500 px right of the key column.
    float beatAt (float x) const { return (x - 46.0f) / RollCoordinateSteps { *roll }.getPixelsPerBeat() + roll->viewModel.scrollBeat; }

    /** Note 60 at beat 2 for 4 beats, no pitch points, with one LFO span over 0.2..0.6; selected and
        primary. */
    int addSelectedNoteWithOneSpan()
    {
        LfoSpan span;
        // Span times are fractions of the note: 0.2 to 0.6 of four beats from beat 2 is beat 2.8
        // to 4.4.
        span.t0 = 0.2;
        span.t1 = 0.6;
        span.depth = 1.0;
        span.renderedPoints = { PitchPoint (0.2, 0.0), PitchPoint (0.4, 1.0), PitchPoint (0.6, 0.0) };
        auto note = makeNote (60, 2.0, 4.0);
        note.lfoSpans = { span };
        const int id = store.addNote (note);
        // The note went into the store directly, so the roll's copy must be refreshed before a
        // click can find it.
        roll->syncNotesFromModel();
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = { id };
        return id;
    }

    NoteSequence store;
    std::unique_ptr<PinnedSettings> pinned;
    std::unique_ptr<ViewRoll> roll;
    float speed = 1.0f;
    std::uint32_t clockMs = 10000;
};
} // namespace

TEST_F (ViewGestures, ctrlWheelZoomsTimeAroundTheMouse)
{
    roll->viewModel.horizontalZoom = 2.0f;
    roll->viewModel.scrollBeat = 4.0f;
    const float before = beatAt (546.0f);

    wheel ({ 546.0f, 300.0f }, 0.0f, 1.0f, false, juce::ModifierKeys::ctrlModifier);

    // One wheel unit multiplies the zoom by 1.3. Fewer beats then fit between the left edge and
    // the mouse, so scrollBeat has to grow for the beat under the mouse to stay put.
    EXPECT_FLOAT_EQ (roll->viewModel.horizontalZoom, 2.6f);
    EXPECT_NEAR (beatAt (546.0f), before, 1.0e-3f);
}

TEST_F (ViewGestures, wheelStepsMoveTheViewByTheirTabledAmounts)
{
    // The trackpad's step depends on this user setting; at 1.0 its factor is the plain 0.25 in the
    // table.
    UserSettings::instance().trackpadScrollSpeed = 1.0f;
    struct Case { const char* what; float dy; bool smooth; float keyShift; };
    // 25 rows are visible: a plain vertical step moves a tenth of them per unit.
    for (const auto& c : { Case { "tiny", 0.0005f, true, 0.0f }, Case { "wheel", 0.1f, false, 25.0f * 0.1f * 0.1f },
                           Case { "trackpad", 0.1f, true, 25.0f * 0.1f * 0.25f } })
    {
        // Each case starts from key 55. The wheel's 0.1 moves 0.25 keys, to 54.75, and the
        // trackpad's 0.1 moves 0.625, to 54.375; a positive delta lowers scrollKey.
        roll->viewModel.scrollKey = 55.0f;
        roll->viewModel.scrollBeat = 2.0f;
        const float zoom = roll->viewModel.horizontalZoom;
        // Only the tiny case also gets a sideways delta, to show that the threshold holds on both
        // axes.
        wheel ({ 400.0f, 300.0f }, c.dy == 0.0005f ? 0.0005f : 0.0f, c.dy, c.smooth);
        EXPECT_NEAR (roll->viewModel.scrollKey, 55.0f - c.keyShift, 1.0e-4f) << c.what;
        EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 2.0f) << c.what;
        EXPECT_FLOAT_EQ (roll->viewModel.horizontalZoom, zoom) << c.what;
    }
}

TEST_F (ViewGestures, aWheelDeltaBelowTheThresholdRepaintsNothing)
{
    auto& log = RepaintLog::attach (*roll);
    // Tried without keys and with Ctrl, so both the scroll path and the zoom path must drop the
    // small delta before they repaint.
    for (const auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) })
    {
        log.clear();
        wheel ({ 400.0f, 300.0f }, 0.0005f, -0.0005f, true, mods);
        EXPECT_FALSE (log.all);
        EXPECT_TRUE (log.areas.empty());
    }

    // Proves that the log does notice a repaint; without it, the checks above would also pass with
    // a log that never records.
    wheel ({ 400.0f, 300.0f }, 0.0f, 0.1f, false);
    EXPECT_TRUE (log.all) << "a real step repaints";
}

TEST_F (ViewGestures, whileATakeRecordsTheWheelRidesTheExpressionItSends)
{
    roll->tool = PianoRollTool::perform;
    struct Case { const char* what; bool recording; int target; double value, dy, expected; bool viewMoves; };
    // One wheel unit changes the level by 0.15, so 0.5 becomes 0.65 or 0.35. Five units from 0.9
    // or 0.1 would go past the ends and stop at 1 and 0. The wheel is taken from the view only
    // while recording with a target; target 0 means none, and then the view scrolls as usual.
    const Case cases[] = {
        { "up", true, 2, 0.5, 1.0, 0.65, false },
        { "down", true, 1, 0.5, -1.0, 0.35, false },
        { "stops at 1", true, 3, 0.9, 5.0, 1.0, false },
        { "stops at 0", true, 3, 0.1, -5.0, 0.0, false },
        { "no target: the view scrolls", true, 0, 0.5, 1.0, 0.5, true },
        { "not recording: the view scrolls", false, 2, 0.5, 1.0, 0.5, true },
    };
    for (const auto& c : cases)
    {
        roll->performTake->pitchPainting = c.recording;
        roll->performTake->performExpressionTarget = c.target;
        roll->performTake->performExpressionValue = c.value;
        // Set again for each case, because the last check only asks whether the key moved away
        // from 55 at all.
        roll->viewModel.scrollKey = 55.0f;
        wheel ({ 400.0f, 300.0f }, 0.0f, static_cast<float> (c.dy), false);
        EXPECT_NEAR (roll->performTake->performExpressionValue, c.expected, 1.0e-9) << c.what;
        EXPECT_EQ (roll->viewModel.scrollKey != 55.0f, c.viewMoves) << c.what;
    }
    roll->performTake->pitchPainting = false;
}

TEST_F (ViewGestures, thePerformStatusNamesTheWheelsTargetAndItsLevel)
{
    roll->tool = PianoRollTool::perform;
    const auto status = [this]
    {
        // getStatusHint also hands back an icon, which is not checked here.
        const juce::Image* icon = nullptr;
        return roll->getStatusHint (icon);
    };
    const juce::String idle ("Perform  |  Press Play, then click+drag to record sliding pitch");
    const juce::String rec ("REC  |  Release to place note  |  +RClick: Lock to note  |  Esc: Cancel");

    // W steps the target: pressure, slide, pan, none.
    for (const auto& expected : { idle + "  |  Scroll: Pressure", idle + "  |  Scroll: Slide", idle + "  |  Scroll: Pan", idle })
    {
        ASSERT_TRUE (roll->keyPressed (juce::KeyPress ('W', 0, 'w')));
        EXPECT_EQ (status(), expected);
    }

    roll->performTake->pitchPainting = true;
    EXPECT_EQ (status(), rec) << "no target: the REC text alone";
    roll->performTake->performExpressionTarget = 2;
    roll->performTake->performExpressionValue = 0.657;
    // The level is cut, not rounded: 0.657 shows as 65%, where rounding would give 66%.
    EXPECT_EQ (status(), rec + "  |  Wheel: 65%");
    roll->performTake->pitchPainting = false;
}

TEST_F (ViewGestures, theWheelScrollsTheShortcutListWithinItsLength)
{
    roll->panelFlags.shortcutOverlayOpen = true;
    const float hidden = roll->settingsPanels->layoutShortcutOverlay().hidden;
    // With nothing hidden, every offset below would be 0 and the test would prove nothing.
    ASSERT_GT (hidden, 0.0f) << "the list is longer than the overlay";
    const float key = roll->viewModel.scrollKey;

    wheel ({ 400.0f, 300.0f }, 0.0f, -1.0f, false);
    // One unit scrolls the list 80 px, or less if fewer are hidden. The huge steps that follow
    // must stop exactly at the list's end and at its top.
    EXPECT_FLOAT_EQ (roll->helpOverlay->panelScrollOffset, std::min (80.0f, hidden));
    wheel ({ 400.0f, 300.0f }, 0.0f, -1000.0f, false);
    EXPECT_FLOAT_EQ (roll->helpOverlay->panelScrollOffset, hidden);
    wheel ({ 400.0f, 300.0f }, 0.0f, 1000.0f, false);
    EXPECT_FLOAT_EQ (roll->helpOverlay->panelScrollOffset, 0.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, key) << "the view behind stays";
    roll->panelFlags.shortcutOverlayOpen = false;
}

TEST_F (ViewGestures, shiftWheelPastTheEndOvershootsAtAQuarterAndNeverBeforeBeatZero)
{
    const float visible = RollCoordinateSteps { *roll }.getVisibleBeats();
    // The last start at which the view still ends with the timeline.
    const float maxStart = static_cast<float> (roll->viewModel.timelineBeats) - visible;

    roll->viewModel.scrollBeat = maxStart;
    wheel ({ 400.0f, 300.0f }, 0.0f, -1.0f, false, juce::ModifierKeys::shiftModifier);
    // A Shift step is 8 percent of the visible beats, and past the end only a quarter of that gets
    // through. With 32 beats visible, that is 2.56 beats cut to 0.64.
    EXPECT_NEAR (roll->viewModel.scrollBeat, maxStart + visible * 0.08f * 0.25f, 1.0e-4f);

    roll->viewModel.scrollBeat = 0.5f;
    // Ten units are 0.8 of the visible width, far more than the half beat left. At the start there
    // is no overshoot, so the view stops at exactly 0.
    wheel ({ 400.0f, 300.0f }, 0.0f, 10.0f, false, juce::ModifierKeys::shiftModifier);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 0.0f);
}

TEST_F (ViewGestures, aPinchZoomsBothWaysWithinTheirLimits)
{
    roll->viewModel.verticalZoom = 1.0f;
    roll->viewModel.horizontalZoom = 2.0f;
    // Multiplying by 0.25 alone would give 0.25 and 0.5. The zooms stop at 0.5 vertically and 1.0
    // horizontally.
    static_cast<juce::Component&> (*roll).mouseMagnify (event ({ 400.0f, 300.0f }), 0.25f);

    EXPECT_FLOAT_EQ (roll->viewModel.verticalZoom, 0.5f);
    EXPECT_FLOAT_EQ (roll->viewModel.horizontalZoom, 1.0f);
}

//==================================================================================================
TEST_F (ViewGestures, aDoubleClickAddsAPitchPointThatANearbyDoubleClickKeepsOnlyAtFirst)
{
    const int id = store.addNote (makeNote (60, 2.0, 4.0));
    roll->syncNotesFromModel();
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    // Beat 4 is the middle of the note, which runs from beat 2 to 6.
    const juce::Point<float> at (xOfBeat (4.0), yOfPitch (60.0));

    const auto undoBefore = store.getUndoCount();
    doubleClick (at);
    // The first point on a note without a curve may bring others with it, so the later checks
    // compare with this count and not with a fixed number.
    const auto added = store.getNotes().front().pitchPoints.size();
    ASSERT_GT (added, 0u);
    EXPECT_EQ (store.getUndoCount(), undoBefore + 1);

    // The same place now holds a point, and a double-click on a point removes it. Within half a
    // second of adding it the point is kept, so a hurried second double-click doesn't undo the
    // first.
    clockMs += 499;
    doubleClick (at);
    EXPECT_EQ (store.getNotes().front().pitchPoints.size(), added);

    // Now 501 ms after the point was added but only 2 ms after the last double-click. That the
    // point goes shows the wait is counted from the adding; the ignored double-click neither
    // restarted it nor left an undo step.
    clockMs += 2;
    doubleClick (at);
    EXPECT_EQ (store.getNotes().front().pitchPoints.size(), added - 1);
    EXPECT_EQ (store.getUndoCount(), undoBefore + 2);
}

TEST_F (ViewGestures, aDoubleClickInTheRulerClearsTheTimeRange)
{
    roll->toolbarState->timeRangeShown = true;
    roll->toolbarState->timeRangeStart = 2.0;
    roll->toolbarState->timeRangeEnd = 6.0;

    // 2 px below the ruler's top edge, which is found by going up from the header's bottom by the
    // ruler's height.
    doubleClick ({ 300.0f, static_cast<float> (roll->viewModel.headerHeight - roll->viewModel.rulerHeight) + 2.0f });

    EXPECT_FALSE (roll->toolbarState->timeRangeShown);
    EXPECT_EQ (roll->toolbarState->timeRangeEnd, 0.0);
}

TEST_F (ViewGestures, theLfoWindowStaysShutForASpanOnANoteWithoutPitchPoints)
{
    addSelectedNoteWithOneSpan();

    float bx = 0.0f, top = 0.0f, bottom = 0.0f;
    // The badge must have a position even without pitch points, otherwise the double-click below
    // would be aimed at nothing.
    ASSERT_TRUE (RollLfoGeometry { *roll }.getLfoBadgePosition (roll->getLocalNotes().front(), 0, bx, top, bottom));
    const auto undoBefore = store.getUndoCount();
    doubleClick ({ bx, (top + bottom) / 2.0f });

    // No window, no undo step and no new pitch point: the double-click on the badge is taken and
    // not passed on to the code that adds points.
    EXPECT_EQ (RollLfoCommands { *roll }.getLfoDialog(), nullptr);
    EXPECT_EQ (store.getUndoCount(), undoBefore);
    EXPECT_TRUE (store.getNotes().front().pitchPoints.empty());
}

TEST_F (ViewGestures, aDoubleClickJustLeftOfTheActiveSpanAddsAnEnvelopePointAtItsStart)
{
    const int id = addSelectedNoteWithOneSpan();
    // The span is marked active by hand, as the pair of note id and span index.
    roll->gesture->activeLfoSpan = { id, 0 };
    // With snapping on, the new point could be moved to a grid line instead of the span's start.
    roll->gridState.timeSnap = false;

    const auto undoBefore = store.getUndoCount();
    // The span starts at beat 2.8, and 9 px left of it is about 0.29 beats earlier, still inside
    // the note. The click counts as on the span, and its time is held at 0 instead of going
    // negative.
    doubleClick ({ xOfBeat (2.0 + 4.0 * 0.2) - 9.0f, yOfPitch (60.0) });

    const auto envelope = store.getNotes().front().lfoSpans.front().depthEnv;
    ASSERT_EQ (envelope.size(), 3u) << "the two default ends and the new point";
    EXPECT_NEAR (envelope[1].time, 0.0, 1.0e-3) << "at the span's start";
    EXPECT_NEAR (envelope[1].value, 1.0, 1.0e-9);
    EXPECT_EQ (store.getUndoCount(), undoBefore + 1);
}

TEST_F (ViewGestures, anAltDoubleClickOnASegmentStraightensItInOneStep)
{
    // Handles along the segment's own line keep it straight on screen, so the click finds it.
    PitchPoint first (0.0, 0.0), middle (0.5, 1.0);
    // The segment rises 1.0 over 0.5, a slope of 2, so a handle offset of 0.1 needs 0.2 in height
    // to stay on the line.
    first.handleOutX = 0.1;
    first.handleOutY = 0.2;
    middle.handleInX = -0.1;
    middle.handleInY = -0.2;
    const int id = store.addNote (makeNote (60, 2.0, 4.0, { first, middle, PitchPoint (1.0, 1.0) }));
    roll->syncNotesFromModel();
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };

    const auto undoBefore = store.getUndoCount();
    // The middle of the first segment: a quarter of the note, half a semitone up.
    doubleClick ({ xOfBeat (3.0), yOfPitch (60.5) }, juce::ModifierKeys::altModifier);

    const auto points = store.getNotes().front().pitchPoints;
    // Still three points: with Alt, the double-click works on the segment and adds nothing. Both
    // handles that face the segment are cleared together, under a single undo step.
    ASSERT_EQ (points.size(), 3u);
    EXPECT_EQ (points[0].handleOutX, 0.0);
    EXPECT_EQ (points[0].handleOutY, 0.0);
    EXPECT_EQ (points[1].handleInX, 0.0);
    EXPECT_EQ (points[1].handleInY, 0.0);
    EXPECT_EQ (store.getUndoCount(), undoBefore + 1);
}
