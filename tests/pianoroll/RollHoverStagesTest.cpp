// Hover over the roll's LFO furniture and toolbars, the Stamp tool's preview that follows the rows,
// and the key column's width drag. A real processor takes the previews.
#include "RollGestureSupport.h"

#include "pianoroll/stamps/ChordTables.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollTickState.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/paint/RollSpectrogramTrace.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <algorithm>
#include <set>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/paint/RollPaintCommands.h"

using namespace RollTestSupport;

namespace
{
// Re-exports editor members through public using-declarations, so the tests below can set gesture,
// stamp and overlay state directly and read it back instead of reaching it through real clicks.
class HoverRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::lfoOverlay;
    using PianoRollEditor::hoverHints;
    using PianoRollEditor::toolbarState;
    using PianoRollEditor::rollClockMs;
    using PianoRollEditor::tickClocks;
    using PianoRollEditor::tickState;
    using PianoRollEditor::timerCallback;
    using PianoRollEditor::followCamera;
    using PianoRollEditor::gesture;
    using PianoRollEditor::playbackState;
    using PianoRollEditor::stamp;
};

// Time in milliseconds as the roll sees it. It lives at namespace scope because readHoverClock
// takes no arguments and is installed by address, so its value carries over from test to test
// until SetUp resets it.
double hoverClock = 0.0;
double readHoverClock() { return hoverClock; }

// Fixture that feeds hand-built mouse events straight into the editor's handlers. Hover timing
// runs on hoverClock, so a test passes time by adding to that variable rather than by waiting.
class HoverStages : public ProcessorRollTest<HoverRoll>
{
protected:
    // The base set-up runs first, then the roll's clock is swapped for the fake one, restarted at
    // 1000 ms so that no test inherits the time another one left behind.
    void SetUp() override
    {
        ProcessorRollTest<HoverRoll>::SetUp();
        hoverClock = 1000.0;
        roll->rollClockMs = &readHoverClock;
    }

    // Builds a single-click event in the roll's own coordinates, with the roll as both target and
    // originator. Event time and press time are the same instant, so nothing that depends on how
    // long the button was held can be tested with it.
    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> pressedAt, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        // The last argument is the "was dragged" flag: it is true only when the position differs
        // from the press point, so move() always yields an undragged event.
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, pressedAt, now, 1, at != pressedAt };
    }

    void move (juce::Point<float> at) { roll->mouseMove (event (at, at)); }
    // Calls mouseDrag without a mouseDown before it. A test must therefore set the matching
    // gesture flag and press state itself first. The left button is added to whatever modifiers
    // the caller passes.
    void drag (juce::Point<float> at, juce::Point<float> from, juce::ModifierKeys mods = {})
    {
        roll->mouseDrag (event (at, from, mods.withFlags (juce::ModifierKeys::leftButtonModifier)));
    }

    // Runs one full paint into an offscreen image the size of the roll, for tests that read
    // geometry such as the LFO segment brackets, which is looked up only after a paint.
    void paintOnce()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
    }

    bool cursorIs (juce::MouseCursor::StandardCursorType type) const { return roll->getMouseCursor() == juce::MouseCursor (type); }
};
} // namespace

TEST_F (HoverStages, eachZoneGivesItsCursorAndHint)
{
    const int id = sequence().addNote (makeNote (60, 2.0, 4.0));
    roll->syncNotesFromModel();
    // The note is made both the primary and the only selected one before painting; exactly one
    // bracket is then expected.
    roll->noteSelection.primaryNoteId = id;
    roll->noteSelection.selectedNoteIds = { id };
    paintOnce();
    ASSERT_EQ (roll->lfoOverlay->segmentBrackets.size(), 1u);

    // Key labels are read from the registry, so the expected hints follow the current bindings
    // instead of fixed letters.
    const auto pencilKey = ShortcutRegistry::instance().getKeyLabel (ShortcutAction::toolPencil);
    const auto selectKey = ShortcutRegistry::instance().getKeyLabel (ShortcutAction::toolSelect);
    const auto tools = RollPaintCommands { *roll }.getToolButtonRow();

    struct Case { const char* zone; juce::Point<float> at; juce::MouseCursor::StandardCursorType cursor; juce::String hintStart; };
    // The bracket comes first on purpose: the two button moves that follow take the pointer off
    // it, which is what the final check on hoveredSegmentBracket relies on.
    for (const auto& c : { Case { "bracket", roll->lfoOverlay->segmentBrackets.front().bounds.getCentre(), juce::MouseCursor::UpDownResizeCursor,
                                  "LFO  |  Drag up: add modulation (sine)" },
                           Case { "pencil button", tools.button (0).getCentre(), juce::MouseCursor::PointingHandCursor,
                                  "(" + pencilKey + ") Pencil  |  LClick: Draw" },
                           Case { "select button", tools.button (2).getCentre(), juce::MouseCursor::PointingHandCursor,
                                  "(" + selectKey + ") Select  |  Drag: Select" } })
    {
        // Cleared before each move, so a hint left over from the previous zone cannot satisfy the
        // check.
        roll->hoverHints->hoverHint.clear();
        move (c.at);
        EXPECT_TRUE (cursorIs (c.cursor)) << c.zone;
        EXPECT_TRUE (roll->hoverHints->hoverHint.startsWith (c.hintStart)) << c.zone << ": " << roll->hoverHints->hoverHint;
    }
    EXPECT_EQ (roll->hoverHints->hoveredSegmentBracket, -1) << "the bracket is left again";
}

TEST_F (HoverStages, theFlipFlyoutKeepsItsHintForItsGraceThenCloses)
{
    // The bounds are placed by hand, as nothing is painted here. The button covers x 900 to 930
    // and the fly-out 860 to 896, so the away point at (500, 400) is outside both.
    roll->toolbarState->flipButtonBounds = { 900.0f, 300.0f, 30.0f, 30.0f };
    roll->toolbarState->flipFlyoutBounds = { 860.0f, 300.0f, 36.0f, 30.0f };
    const juce::Point<float> away (500.0f, 400.0f);

    move (roll->toolbarState->flipButtonBounds.getCentre());
    EXPECT_TRUE (roll->hoverHints->hoverHint.startsWith ("Flip Horizontal"));
    // No note is selected in this test, hence the reminder at the end of the hint.
    EXPECT_TRUE (roll->hoverHints->hoverHint.endsWith ("(Select notes first)"));

    move (away);
    // The first move away happens at 1000 ms. At 1100 the fly-out must still hold its hint, and at
    // 1151 it must have closed, so the grace ends somewhere after 100 ms and by 151 ms.
    hoverClock += 100.0;
    move (away);
    EXPECT_TRUE (roll->hoverHints->hoverHint.startsWith ("Flip Horizontal")) << "100 ms after leaving";
    EXPECT_TRUE (cursorIs (juce::MouseCursor::PointingHandCursor));

    hoverClock += 51.0;
    move (away);
    EXPECT_FALSE (roll->toolbarState->flipFlyout.hovered);
    EXPECT_FALSE (roll->hoverHints->hoverHint.startsWith ("Flip"));

    move (roll->toolbarState->flipFlyoutBounds.getCentre());
    EXPECT_TRUE (roll->hoverHints->hoverHint.startsWith ("Flip Vertical")) << "the fly-out offers the other flip";
}

// Shift+Space starts a held preview at the stamp's hover position. Moving within the row must send
// nothing; moving to another row must send every note-off ahead of the first note-on.
TEST_F (HoverStages, aHeldChordPreviewCrossingARowStopsEveryNoteBeforeTheNewChord)
{
    // A triad sounds on channels 2 to 4 and the Bass option adds its bass on channel 5.
    roll->tool = PianoRollTool::stamp;
    roll->stamp->stampBassMode = true;
    roll->stamp->stampHoverPosition = { 300.0f, yOfPitch (60.0) };
    ASSERT_TRUE (roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' ')));
    // Discards the messages of the first chord, so that later calls return only what the moves
    // produce.
    queued();

    move ({ 300.0f, yOfPitch (60.0) + 3.0f });
    EXPECT_TRUE (queued().empty()) << "the same row";

    move ({ 300.0f, yOfPitch (62.0) });
    const auto messages = queued();
    std::vector<int> onChannels;
    bool onSeen = false, offAfterOn = false;
    for (const auto& m : messages)
    {
        if (m.isNoteOn())
        {
            onSeen = true;
            onChannels.push_back (m.getChannel());
        }
        // Latches once a note-off follows any note-on, so a single late stop anywhere in the batch
        // fails the test.
        offAfterOn = offAfterOn || (onSeen && m.isNoteOff());
    }
    EXPECT_FALSE (offAfterOn);
    EXPECT_EQ (onChannels, (std::vector<int> { 2, 3, 4, 5 }));
}

TEST_F (HoverStages, aFiveNoteChordSoundsOnChannelsTwoToSixWithItsBassOnSeven)
{
    // A single note sounds first. Stopping it and voicing five notes and a bass takes 32 messages, all
    // of which reach the preview ring.
    roll->tool = PianoRollTool::stamp;
    roll->stamp->stampBassMode = true;
    roll->stamp->stampChordFamily = ChordFamilies::single;
    roll->stamp->stampChordIndex = 0;
    roll->stamp->stampHoverPosition = { 300.0f, yOfPitch (48.0) };
    ASSERT_TRUE (roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' ')));
    queued();

    const auto& table = builtInChordTable (ChordFamilies::extended);
    // Takes the first shape with five intervals, whatever its place in the table. The iterator is
    // checked against end() before it is turned into the chord index or dereferenced.
    const auto five = std::find_if (table.begin(), table.end(), [] (const ChordShape& c) { return c.intervals.size() == 5; });
    ASSERT_NE (five, table.end());
    roll->stamp->stampChordFamily = ChordFamilies::extended;
    roll->stamp->stampChordIndex = static_cast<int> (five - table.begin());

    move ({ 300.0f, yOfPitch (50.0) });
    std::vector<std::pair<int, int>> sounded;   // (channel, pitch)
    bool offAfterOn = false;
    for (const auto& m : queued())
    {
        if (m.isNoteOn())
            sounded.emplace_back (m.getChannel(), m.getNoteNumber());
        offAfterOn = offAfterOn || (! sounded.empty() && m.isNoteOff());
    }

    std::vector<std::pair<int, int>> expected;
    // The hovered row, 50, is the bass. The chord's root sits at 62, and interval i sounds on
    // channel 2 + i, so the five voices fill channels 2 to 6. The bass is listed last because the
    // comparison also checks the order of sending.
    for (size_t i = 0; i < 5; ++i)
        expected.emplace_back (2 + (int) i, 50 + 12 + five->intervals[i]);   // an octave above the bass
    expected.emplace_back (7, 50);

    EXPECT_FALSE (offAfterOn);
    EXPECT_EQ (sounded, expected);
    // The held channels and notes are kept in sending order with the bass at the end, which is why
    // back() is the bass pitch.
    EXPECT_EQ (roll->stamp->chordPreview.heldPreviewChannels, (std::vector<int> { 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ (roll->stamp->chordPreview.heldPreviewNotes.back(), 50);
    EXPECT_EQ (roll->stamp->chordPreview.bassChannel, 7);
}

// Each drag step adds 0.15 to the pulse phase regardless of distance from the press: from 1.0 it
// goes to 1.15, 1.30 and 1.45.
TEST_F (HoverStages, eachTraceDragStepPulsesThePreview)
{
    roll->spectrogramTrace->spectrogramTraceActive = true;
    roll->spectrogramTrace->tracePulsePhase = 1.0f;
    const juce::Point<float> from (300.0f, yOfPitch (60.0));
    for (int step = 1; step <= 3; ++step)
    {
        drag (from.translated (4.0f * (float) step, 0.0f), from);
        EXPECT_NEAR (roll->spectrogramTrace->tracePulsePhase, 1.0f + 0.15f * (float) step, 1.0e-5f);
    }
    roll->spectrogramTrace->spectrogramTraceActive = false;
}

TEST_F (HoverStages, theKeyColumnDragsWithinItsLimits)
{
    // The width follows the pointer's x itself, not its travel from the press at 46: x 120 gives
    // 120. Below and above the limits it is clamped, so 10 gives 28 and 400 gives 240.
    for (const auto& [x, width] : { std::pair { 10.0f, 28 }, std::pair { 120.0f, 120 }, std::pair { 400.0f, 240 } })
    {
        roll->gesture->keyColumnResizing = true;
        drag ({ x, 300.0f }, { 46.0f, 300.0f });
        EXPECT_EQ (roll->viewModel.keyColumnWidth, width) << x;
    }
}

TEST_F (HoverStages, aCtrlDragOfAHundredPixelsZoomsTimeByOnePointFour)
{
    roll->viewModel.horizontalZoom = 2.0f;
    const juce::Point<float> press (400.0f, 300.0f);
    // Stands in for the press that would begin the pan: the flag, the press point and the scroll
    // position at that moment.
    roll->gesture->panGestureActive = true;
    roll->gesture->panPressPos = press;
    roll->gesture->panScrollAtPress = { roll->viewModel.scrollBeat, roll->viewModel.scrollKey };
    const float beatUnderPress = RollCoordinateSteps { *roll }.xToBeat (press.x);

    juce::uint32 now = 1000;
    // Captures now by reference, so adding to it below moves the time the editor reads in
    // timerCallback.
    roll->tickClocks.counterMs = [&now] { return now; };
    drag ({ 500.0f, 300.0f }, press, juce::ModifierKeys::ctrlModifier);

    // 100 px to the right multiplies the zoom by 1.4: 2.0 becomes 2.8.
    EXPECT_FLOAT_EQ (roll->viewModel.horizontalZoom, 2.8f);
    // The view is drawn from the device pixel nearest its exact origin: the beat stays under the
    // press to within half a pixel.
    EXPECT_NEAR (RollCoordinateSteps { *roll }.xToBeat (press.x), beatUnderPress, 0.5 / RollCoordinateSteps { *roll }.getPixelsPerBeat() + 1.0e-4);
    EXPECT_EQ (roll->gesture->panPressPos, (juce::Point<float> (500.0f, 300.0f))) << "the next step zooms from here";

    // The cursor names the axis that zoomed most, and goes back 450 ms after the last step.
    EXPECT_TRUE (roll->getMouseCursor() == roll->tickState->flashCursorA);
    now += 449;
    roll->timerCallback();
    EXPECT_TRUE (roll->getMouseCursor() == roll->tickState->flashCursorA);
    // Starts from the updated press point (500, 300), so this step is 0 px across and 120 px down.
    drag ({ 500.0f, 420.0f }, roll->gesture->panPressPos, juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE (roll->getMouseCursor() == roll->tickState->flashCursorB) << "a mostly vertical step zooms pitch";
    // This is 898 ms after the first step but only 449 ms after the second, so the cursor holds
    // only if the second step restarted the wait. One more millisecond completes the 450.
    now += 449;
    roll->timerCallback();
    EXPECT_TRUE (roll->getMouseCursor() == roll->tickState->flashCursorB) << "each step restarts the 450 ms";
    now += 1;
    roll->timerCallback();
    EXPECT_FALSE (roll->getMouseCursor() == roll->tickState->flashCursorB);
}

TEST_F (HoverStages, aHandlePulledFromABareCameraPointComesOutSymmetric)
{
    roll->followCamera->cameraPath = { PitchPoint (4.0, 0.0) };
    const juce::Point<float> at (roll->beatToX (4.0), (float) RollCoordinateSteps { *roll }.getGridArea().getCentreY());
    // Puts the editor in the state of a press on point 0 with its handle still pending, meaning
    // that no handle exists until the pointer has moved far enough.
    roll->gesture->cameraHandleDragActive = true;
    roll->gesture->cameraHandlePoint = 0;
    roll->gesture->cameraHandlePending = true;
    roll->gesture->cameraHandlePressPos = at;

    drag (at + juce::Point<float> (5.0f, 0.0f), at);
    EXPECT_FALSE (roll->followCamera->cameraPath[0].hasHandles()) << "nothing within 8 px of the press";

    // The offset counts in full from the press, with no deduction for the 8 px threshold. 62.5 px
    // right becomes positive beats and 40 px up becomes positive keys, since screen y grows
    // downwards. The out handle is the exact negative of the in handle.
    drag (at + juce::Point<float> (62.5f, -40.0f), at);
    const auto& p = roll->followCamera->cameraPath[0];
    EXPECT_NEAR (p.handleInX, 62.5 / RollCoordinateSteps { *roll }.getPixelsPerBeat(), 1.0e-6);
    EXPECT_NEAR (p.handleInY, 40.0 / RollCoordinateSteps { *roll }.getKeyHeight(), 1.0e-6);
    EXPECT_DOUBLE_EQ (p.handleOutX, -p.handleInX);
    EXPECT_DOUBLE_EQ (p.handleOutY, -p.handleInY);
}

TEST_F (HoverStages, theLoopMarkersStayInsideTheContentAndTheView)
{
    sequence().addNote (makeNote (60, 0.0, 8.0));
    roll->syncNotesFromModel();
    const double end = RollNoteQueries { *roll }.getContentEndBeat();

    roll->gesture->loopStartDragging = true;
    // Three beats past the content's end is asked for, and the marker is held at one beat before
    // it.
    drag ({ roll->beatToX (end + 3.0), 300.0f }, { 100.0f, 60.0f }, juce::ModifierKeys::altModifier);
    EXPECT_DOUBLE_EQ (roll->playbackState.loopWrapStart, end - 1.0) << "the start stops a beat before the content's end";
    // Cleared so that the next drag moves the end marker alone.
    roll->gesture->loopStartDragging = false;

    roll->gesture->loopEndDragging = true;
    // The pointer goes 200 px beyond the roll, yet the marker lands on the beat at the right edge.
    drag ({ (float) roll->getWidth() + 200.0f, 300.0f }, { 100.0f, 60.0f }, juce::ModifierKeys::altModifier);
    EXPECT_NEAR (roll->playbackState.loopEndBeat, RollCoordinateSteps { *roll }.xToBeat ((float) roll->getWidth()), 1.0e-9) << "never past the visible right edge";
}

TEST_F (HoverStages, aHeldChordIsRevoicedOnlyWhenTheWheelCompletesAStep)
{
    roll->tool = PianoRollTool::stamp;
    roll->stamp->stampHoverPosition = { 300.0f, yOfPitch (60.0) };
    ASSERT_TRUE (roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' ')));
    queued();

    const auto wheel = [this] (float dy)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = dy;
        const juce::Point<float> at { 300.0f, yOfPitch (60.0) };
        roll->mouseWheelMove (event (at, at), details);
    };

    const int chord = roll->stamp->stampChordIndex;
    // Wheel movement adds up across events. Two turns of 0.05 make 0.10, which changes nothing; a
    // further 0.06, too small by itself, brings the sum to 0.16 and moves on by exactly one chord.
    wheel (0.05f);
    wheel (0.05f);
    EXPECT_TRUE (queued().empty()) << "0.1 of wheel is no step";
    EXPECT_EQ (roll->stamp->stampChordIndex, chord);

    wheel (0.06f);
    EXPECT_EQ (roll->stamp->stampChordIndex, chord + 1);
    const auto messages = queued();
    // Must be an assertion that ends the test, because front() on an empty list is undefined.
    ASSERT_FALSE (messages.empty());
    EXPECT_TRUE (messages.front().isNoteOff()) << "the old chord stops before the new one sounds";
}
