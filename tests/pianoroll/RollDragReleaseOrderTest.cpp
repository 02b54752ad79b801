// The order in which a drag and a release look at the gestures a press left: where two gestures are
// under way at once, the earlier one in the chain acts; a few act and let the chain go on.
#include "RollGestureSupport.h"

#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/stamps/RollStampTool.h"

using namespace RollTestSupport;

namespace
{
// The using-declaration makes settingsPanels public, so that a test can set rendererPopupOpen
// directly instead of opening the popup.
class OrderRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::settingsPanels;
};

class DragReleaseOrder : public ProcessorRollTest<OrderRoll>
{
protected:
    // Builds an event whose component and originator are both the roll, so the two positions are
    // in roll coordinates. Press and event share one time stamp, the click count is 1, and the
    // event counts as dragged exactly when the two positions differ.
    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> pressedAt, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, pressedAt, now, 1, at != pressedAt };
    }

    // The image is dropped afterwards: the call is made for what painting leaves behind in the
    // roll before a press.
    void paintOnce()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
    }

    // Reading the queue is also how the tests empty it: freshRoll() and the release test call
    // queued() and ignore the result, so that the next sent() holds only what the step under test
    // produced.
    std::vector<std::string> sent() { return describe (queued()); }

    /** A roll with no gesture under way, on the same store and processor. */
    void freshRoll()
    {
        // The old roll goes before the new one is built; assigning straight over it would leave
        // two rolls alive on one store and processor for a moment.
        roll.reset();
        roll = std::make_unique<OrderRoll> (processor->getNoteSequence());
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        roll->setProcessor (processor.get());
        // Discards whatever building the roll and attaching the processor put in the queue.
        queued();
    }
};

using Lines = std::vector<std::string>;
// The casts cut off fractions, so points are compared in whole pixels: 300.7 and 300.2 both print
// as 300.
std::string text (juce::Point<float> p) { return std::to_string ((int) p.x) + "," + std::to_string ((int) p.y); }
} // namespace

// Each case puts the roll in a state with competing gestures, sends a single drag and prints the
// fields that the competitors would write. A gesture that had to wait shows up as a value still at
// its start, such as 0,0.
TEST_F (DragReleaseOrder, theEarlierGestureOfTheDragChainActsAndTheLaterWaits)
{
    const juce::Point<float> press { xOfBeat (4.0), yOfPitch (60) };

    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        juce::Point<float> to;
        // A function, because it must read the state after the drag, whereas the expected text is
        // fixed when the table is built. The lambdas reach the roll through the fixture, so they
        // see the roll that freshRoll() has just made and not the one it replaced.
        std::function<std::string()> outcome;
        std::string expected;
    };

    const auto linkOffset = [this] { return "link panel at " + text (roll->linkPanelState->linkPanelPos); };
    const Case cases[] = {
        { "Set Pitch open: the Link panel's title drag changes nothing",
          [this] { roll->panelFlags.setPitchPanelOpen = true; roll->linkPanelState->linkPanelMoving = true; },
          { 300.0f, 200.0f }, linkOffset, "link panel at 0,0" },
        { "Export open: the Link panel's title drag changes nothing",
          [this] { roll->panelFlags.exportPanelOpen = true; roll->linkPanelState->linkPanelMoving = true; },
          { 300.0f, 200.0f }, linkOffset, "link panel at 0,0" },
        { "the key column's width comes before a merge picked up in the Link panel",
          [this] { roll->gesture->keyColumnResizing = true; roll->panelFlags.linkMergeDragging = true; },
          { 100.0f, 200.0f },
          [this] { return "key column " + std::to_string (roll->viewModel.keyColumnWidth) + ", merge at " + text (roll->linkPanelState->linkMergePreviewPos); },
          "key column 100, merge at 0,0" },
        { "the Camera tool's point drag comes before the Cut line",
          [this] {
              roll->tool = PianoRollTool::camera;
              roll->followCamera->cameraPath = { PitchPoint (1.0, 0.0) };
              // This is an index into cameraPath; -1 stands for no point being dragged, as the
              // release test checks. The point starts at beat 1 and the pointer is at beat 6, so a
              // drag that reaches it prints beat 6.
              roll->gesture->cameraDragKey = 0;
              roll->gesture->cutStrokeActive = true; },
          { xOfBeat (6.0), yOfPitch (60) },
          [this] { return "camera point at beat " + std::to_string ((int) roll->followCamera->cameraPath[0].time) + ", cut line to " + text ({ roll->gesture->cutStrokeEndX, roll->gesture->cutStrokeEndY }); },
          "camera point at beat 6, cut line to 0,0" },
        { "the Cut line comes before a camera handle",
          [this] {
              roll->followCamera->cameraPath = { PitchPoint (1.0, 0.0) };
              roll->gesture->cameraHandleDragActive = true;
              roll->gesture->cameraHandlePoint = 0;
              roll->gesture->cameraHandlePending = false;
              // The pointer position is expected in the cut line, while the untouched handle
              // prints as 0.000000; the expected text uses std::to_string as well, so the two
              // formats agree.
              roll->gesture->cutStrokeActive = true; },
          { xOfBeat (6.0), yOfPitch (60) },
          [this] { return "cut line to " + text ({ roll->gesture->cutStrokeEndX, roll->gesture->cutStrokeEndY }) + ", out handle " + std::to_string (roll->followCamera->cameraPath[0].handleOutX); },
          "cut line to " + text ({ xOfBeat (6.0), yOfPitch (60) }) + ", out handle " + std::to_string (0.0) },
        { "a pending stamp follows the mouse and a drag of more than 4 px still cancels a pending note menu",
          [this, press] {
              roll->tool = PianoRollTool::stamp;
              roll->stamp->stampPressActive = true;
              roll->gesture->pendingNoteMenu.active = true;
              roll->gesture->pendingNoteMenu.noteId = 7;
              // The menu remembers where the press was. The drag ends 10 pixels to the right of
              // it, beyond the 4 pixel limit, so both the preview and the cancelled menu are
              // expected from one drag.
              roll->gesture->pendingNoteMenu.x = press.x; },
          press + juce::Point<float> (10.0f, 0.0f),
          [this] { return "preview at " + text (roll->stamp->stampHoverPosition) + ", note menu " + (roll->gesture->pendingNoteMenu.active ? "pending" : "cancelled"); },
          "preview at " + text (press + juce::Point<float> (10.0f, 0.0f)) + ", note menu cancelled" },
    };

    for (const auto& c : cases)
    {
        // Flags set by one case would otherwise still be in force in the next and could win the
        // chain there.
        freshRoll();
        c.setUp();
        roll->mouseDrag (event (c.to, press, juce::ModifierKeys::leftButtonModifier));

        EXPECT_EQ (c.outcome(), c.expected) << c.name;
    }
}

// The stamp press and the key audition are both active, and one drag step must serve both. The
// sounding key is released first, then the wheel goes back to 8192, the centre of its 14-bit
// range, and only then does the new key start, so it begins unbent.
TEST_F (DragReleaseOrder, aPendingStampLetsTheKeyColumnAuditionGlideInTheSameDragStep)
{
    roll->tool = PianoRollTool::stamp;
    roll->stamp->stampPressActive = true;
    roll->gesture->keyAuditionNote = 60;
    const juce::Point<float> press { 10.0f, yOfPitch (60) }, to { 10.0f, yOfPitch (62) };

    roll->mouseDrag (event (to, press, juce::ModifierKeys::leftButtonModifier));

    EXPECT_EQ (roll->stamp->stampHoverPosition, to);
    EXPECT_EQ (sent(), (Lines { "ch16 note-off 60", "ch16 wheel 8192", "ch16 note-on 62 v100" }));
    EXPECT_EQ (roll->gesture->keyAuditionNote, 62);
}

// The open popup stops the chain part of the way down: the Link panel's drag behind it is held
// back, but the column resize ahead of it still runs.
TEST_F (DragReleaseOrder, aDragWhileTheRendererPopupIsOpenChangesNothing)
{
    roll->settingsPanels->rendererPopupOpen = true;
    roll->linkPanelState->linkPanelMoving = true;
    // Kept off for the first half, since a resize would act before the popup is considered and
    // hide what is being tested.
    roll->gesture->keyColumnResizing = false;
    roll->mouseDrag (event ({ 300.0f, 200.0f }, { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (roll->linkPanelState->linkPanelPos, juce::Point<float> ());

    // Rows before it still act: the key column's width.
    roll->gesture->keyColumnResizing = true;
    // The popup is still open and linkPanelMoving still set; only the resize flag has changed. The
    // width takes the pointer's x, here 120.
    roll->mouseDrag (event ({ 120.0f, 200.0f }, { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (roll->viewModel.keyColumnWidth, 120);
}

// Every case leaves key 50 sounding as a probe. If the release ends at the gesture's own step,
// nothing is sent and the audition stays at 50; if it travels on, the key is silenced and the
// audition becomes -1.
TEST_F (DragReleaseOrder, aReleaseEndsAtTheStepOfItsGestureOrGoesOnToTheAuditions)
{
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        Lines expectedMidi;
        int keyAuditionAfter;
        std::function<bool()> ended;
    };

    const juce::Point<float> press { xOfBeat (2.0), yOfPitch (60) }, end { xOfBeat (3.0), yOfPitch (60) };
    // After the note-off come controllers 120 and 123, which MIDI defines as All Sound Off and All
    // Notes Off.
    const Lines silenced { "ch16 note-off 50", "ch16 cc120 0", "ch16 cc123 0" };

    const Case cases[] = {
        { "the shortcut overlay's scroll bar ends the release",
          [this] { roll->gesture->panelScrollDragging = true; },
          {}, 50, [this] { return ! roll->gesture->panelScrollDragging; } },
        { "the Recording panel's title drag ends the release",
          [this] { roll->recordingPanels->recordingPanelDragging = true; },
          {}, 50, [this] { return ! roll->recordingPanels->recordingPanelDragging; } },
        { "the Link panel's title drag only clears its flag",
          [this] { roll->linkPanelState->linkPanelMoving = true; },
          silenced, -1, [this] { return ! roll->linkPanelState->linkPanelMoving; } },
        { "a placed stamp goes on to the camera point and the commits",
          [&] {
              // This case makes a real press instead of setting flags, so the roll is painted
              // first and the camera point is set only after the press. The three notes are
              // counted in the store, which freshRoll() does not clear.
              roll->tool = PianoRollTool::stamp;
              paintOnce();
              roll->mouseDown (event (press, press, juce::ModifierKeys::leftButtonModifier));
              roll->gesture->cameraDragKey = 0; },
          silenced, -1,
          [this] { return sequence().getNotes().size() == 3 && roll->gesture->cameraDragKey == -1 && ! roll->stamp->stampPressActive; } },
    };

    for (const auto& c : cases)
    {
        freshRoll();
        c.setUp();
        // Set after the case's own set-up, which may include a press, and followed by emptying the
        // queue, so the messages compared below come from the release alone.
        roll->gesture->keyAuditionNote = 50;
        queued();

        roll->mouseUp (event (end, press, {}));

        EXPECT_EQ (sent(), c.expectedMidi) << c.name;
        EXPECT_EQ (roll->gesture->keyAuditionNote, c.keyAuditionAfter) << c.name;
        EXPECT_TRUE (c.ended()) << c.name;
    }
}
