// What every side panel shares and the small panels built on it: the centred bounds, the meter
// change, Escape's order, the modal rule, the expression editor's slide, the recording panels and
// the Playback Settings and Stretch panels.
#include "RollGestureSupport.h"

#include "../dialogs/ToolDialogTestSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/panels/PanelFrame.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "pianoroll/panels/ToolCursors.h"
#include "settings/UserSettings.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/view/RollExpressionGeometry.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/tools/RollToolCommands.h"

using namespace RollTestSupport;

namespace
{
// Opens up the editor members these tests set and read directly. timerCallback is among them so
// that a test can run one tick by hand, at a moment it chooses.
class FrameRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::tool;
    using PianoRollEditor::hoverHints;
    using PianoRollEditor::gridState;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::recordingPanels;
    using PianoRollEditor::cardBounds;
    using PianoRollEditor::expressionPanel;
    using PianoRollEditor::timerCallback;
    using PianoRollEditor::settingsPanels;
    using PianoRollEditor::playbackState;
    using PianoRollEditor::stretchFromField;
    using PianoRollEditor::stretchToField;
    using PianoRollEditor::cursors;
    using PianoRollEditor::performTake;
};

// The tests share this roll and processor set-up, and mostly act as a user would: they open a
// panel, press a point taken from its layout and look at the state afterwards.
class SidePanelFrame : public ProcessorRollTest<FrameRoll>
{
protected:
    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { pressRollAt (*roll, at, mods); }

    // Finds a row of the controller recording panel by its kind and value, or gives null when
    // there is none. Kind 4 is a quick-add chip, looked up by controller number, and kind 2 a
    // lane, looked up by lane id.
    const RollRecordingPanels::CCRecordRow* laneRow (int kind, int value) { return controllerRecordRow (*roll, kind, value); }
};
} // namespace

// The plain size is 420 x 480, multiplied by the scale and then centred. At 150 % it would be 630
// x 720, but a roll 700 high allows 680, so x = (1000 - 630) / 2 = 185 and y = (700 - 680) / 2 =
// 10. At 300 % the scale stops at 200, which gives 840 x 960 at 80, 20.
TEST (SidePanelBounds, centredPanelsScaleWithTheUiAndStayInsideTheRoll)
{
    const struct
    {
        int rollWidth, rollHeight, percent;
        juce::Rectangle<int> expected;
    } cases[] = {
        { 1000, 700, 150, { 185, 10, 630, 680 } },   // the roll's height less 20 caps it
        { 1000, 500, 100, { 290, 10, 420, 480 } },
        { 1000, 900, 50, { 290, 210, 420, 480 } },   // below 100 % counts as 100 %
        { 1000, 1000, 300, { 80, 20, 840, 960 } },   // above 200 % counts as 200 %
    };
    for (const auto& c : cases)
        EXPECT_EQ (getCentredPanelBounds (c.rollWidth, c.rollHeight, c.percent), c.expected) << c.percent << " % " << c.rollHeight;
}

// A refused pair must leave the roll, the processor and the host-following flag as they were,
// while an accepted one changes all three. The end of the test covers two special situations, the
// pair already in use and a change announced by the host during playback.
TEST_F (SidePanelFrame, setTimeSignatureRefusesPairsOutsideTheGridAndKeepsTheCurrentPair)
{
    roll->setTimeSignature (4, 4);
    // The roll and the processor each keep the meter. Both start at 4/4, so that a refusal can be
    // checked against a known pair in either place.
    processor->timeSignaturePacked.store (packTimeSignature (4, 4));

    const struct
    {
        // The numerator may run from 1 to 32, and 0 and 33 lie just outside. For the denominator,
        // 0, 3 and 64 are refused, while 1 and 32 are taken.
        int numerator, denominator;
        bool taken;
    } cases[] = { { 0, 4, false }, { 33, 4, false }, { 4, 3, false }, { 4, 64, false }, { 7, 0, false },
                  { 1, 1, true }, { 32, 32, true } };
    for (const auto& c : cases)
    {
        // Switched on again for every case, since an accepted pair switches it off and the next
        // case would then start from the wrong state.
        processor->timeSigFollowHost = true;
        const auto before = processor->timeSignaturePacked.load();
        const int n = roll->gridState.timeSigNumerator, d = roll->gridState.timeSigDenominator;
        EXPECT_EQ (roll->setTimeSignature (c.numerator, c.denominator, false), c.taken) << c.numerator << "/" << c.denominator;
        if (c.taken)
        {
            EXPECT_EQ (roll->gridState.timeSigNumerator, c.numerator);
            EXPECT_EQ (processor->timeSignaturePacked.load(), packTimeSignature (c.numerator, c.denominator));
            EXPECT_FALSE (processor->timeSigFollowHost) << "a chosen meter ends following the host";
        }
        else
        {
            EXPECT_EQ (roll->gridState.timeSigNumerator, n);
            EXPECT_EQ (roll->gridState.timeSigDenominator, d);
            EXPECT_EQ (processor->timeSignaturePacked.load(), before);
            EXPECT_TRUE (processor->timeSigFollowHost);
        }
    }

    // The current pair is taken as it is, also while playing, and touches nothing.
    processor->internalPlaying.store (true);
    // Following is switched on by hand because the last accepted case, 32/32, switched it off.
    // That case also made 32/32 the current pair.
    processor->timeSigFollowHost = true;
    // Cleared first, so that an empty text after the call means the call wrote nothing.
    roll->hoverHints->statusText.clear();
    // The pair equals the current one, so the call succeeds even during playback. It also leaves
    // following on, unlike a real change of meter.
    EXPECT_TRUE (roll->setTimeSignature (32, 32, false));
    EXPECT_TRUE (processor->timeSigFollowHost);
    EXPECT_TRUE (roll->hoverHints->statusText.isEmpty());
    // The last argument marks the change as coming from the host. It returns false because the
    // meter is not applied yet, and the text announces it for when playback stops.
    EXPECT_FALSE (roll->setTimeSignature (3, 4, true));
    EXPECT_EQ (roll->hoverHints->statusText, "Host changed to 3/4 - applies when playback stops.");
    processor->internalPlaying.store (false);
}

// Drives the meter through the grid menu in three stages: refused during playback, accepted when
// stopped, and handed back to the host. Each stage starts from the state the one before it left.
TEST_F (SidePanelFrame, aChosenMeterIsRefusedWhilePlayingAndEndsFollowingTheHost)
{
    // The grid menu's items: 700 "Auto (follow host)", 701.. the fixed meters 4/4, 3/4, 2/4, ...
    constexpr int followHost = 700, threeFour = 702, sevenEight = 710;

    roll->setTimeSignature (4, 4);
    processor->timeSignaturePacked.store (packTimeSignature (4, 4));
    processor->timeSigFollowHost = true;

    // While playing: refused with a note, and not applied later either.
    processor->internalPlaying.store (true);
    // The fixed meter goes through the same handler as a click in the menu, and the refusal has to
    // leave the following flag on.
    RollMouseHandlers { *roll }.handleGridMenuResult (threeFour);
    EXPECT_EQ (roll->gridState.timeSigNumerator, 4);
    EXPECT_EQ (roll->hoverHints->statusText, "Time signature applies when playback stops.");
    EXPECT_TRUE (processor->timeSigFollowHost);
    processor->internalPlaying.store (false);
    // One tick after stopping would be the moment for a postponed change to arrive. The meter
    // stays 4/4, so the refused choice was dropped and not kept for later.
    roll->timerCallback();
    EXPECT_EQ (roll->gridState.timeSigNumerator, 4);
    EXPECT_EQ (processor->timeSignaturePacked.load(), packTimeSignature (4, 4));

    // Stopped: taken, and host meters are no longer followed.
    RollMouseHandlers { *roll }.handleGridMenuResult (sevenEight);
    EXPECT_EQ (roll->gridState.timeSigNumerator, 7);
    EXPECT_EQ (roll->gridState.timeSigDenominator, 8);
    EXPECT_EQ (processor->timeSignaturePacked.load(), packTimeSignature (7, 8));
    EXPECT_FALSE (processor->timeSigFollowHost);
    // The host's meter has a value of its own in the processor, separate from the one in use. With
    // following off, a tick must leave 5/4 waiting there and keep 7/8.
    processor->hostTimeSignaturePacked.store (packTimeSignature (5, 4));
    roll->timerCallback();
    EXPECT_EQ (roll->gridState.timeSigNumerator, 7);

    // "Auto (follow host)" follows again and takes the host's meter at once.
    RollMouseHandlers { *roll }.handleGridMenuResult (followHost);
    // No tick runs between the menu choice and these checks. The 5/4 stored earlier is picked up
    // by the choice itself.
    EXPECT_TRUE (processor->timeSigFollowHost);
    EXPECT_EQ (roll->gridState.timeSigNumerator, 5);
    EXPECT_EQ (roll->gridState.timeSigDenominator, 4);
}

// Escape has two jobs: it closes a panel that answers to it, or else it asks the processor to stop
// the sound. In each case here the key counts as handled, so the return value does not tell which
// of the two happened and the flags have to be checked.
TEST_F (SidePanelFrame, escapeClosesOnePanelAtATimeAndWithNothingOpenRaisesTheStopRequest)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    roll->panelFlags.recordingPanelOpen = true;
    EXPECT_TRUE (roll->keyPressed (escape));
    EXPECT_FALSE (roll->panelFlags.recordingPanelOpen);
    // Closing the panel used up the key press, so playback is left running.
    EXPECT_FALSE (processor->stopRequested.load());

    // Panels that Escape leaves alone: it stops the sound and they stay.
    roll->panelFlags.stretchPanelOpen = true;
    EXPECT_TRUE (roll->keyPressed (escape));
    EXPECT_TRUE (processor->stopRequested.load());
    EXPECT_TRUE (roll->panelFlags.stretchPanelOpen);

    // The request stays set until something takes it back, so it is cleared by hand. Otherwise the
    // last check would pass on the old value.
    processor->stopRequested.store (false);
    roll->panelFlags.stretchPanelOpen = false;
    EXPECT_TRUE (roll->keyPressed (escape));
    EXPECT_TRUE (processor->stopRequested.load());
}

// While Set Pitch is open, a press beside it goes into closing the panel and is not passed on to
// the pencil. The same press is then repeated to prove that the spot, the tool and the note are
// fine.
TEST_F (SidePanelFrame, aPencilClickOutsideSetPitchClosesItAndDrawsNoNote)
{
    roll->tool = PianoRollTool::pencil;
    roll->panelFlags.setPitchPanelOpen = true;
    paintRollOnce (*roll);
    const auto notesBefore = sequence().getNotes().size();

    // Beat 1 on pitch 70 has to lie outside the panel, or the press would land in it and not close
    // it.
    press ({ xOfBeat (1.0), yOfPitch (70) });

    EXPECT_FALSE (roll->panelFlags.setPitchPanelOpen);
    EXPECT_EQ (sequence().getNotes().size(), notesBefore);

    // With the panel closed the same click draws.
    press ({ xOfBeat (1.0), yOfPitch (70) });
    EXPECT_EQ (sequence().getNotes().size(), notesBefore + 1);
}

// The slide runs on elapsed time and not on a number of ticks. Five ticks of 34 ms make 170 ms,
// the whole 0.17 s, so the panel is fully open after them.
TEST_F (SidePanelFrame, theExpressionEditorSlidesIn017SecondsAndAStallAdvancesAtMostATenth)
{
    juce::uint32 now = 1000;
    // The first of the three clocks is replaced by the local variable, read by reference, so
    // adding to now moves the roll's time. The other two are left empty.
    roll->setTickClocks ({ [&] { return now; }, {}, {} });

    RollExpressionGeometry { *roll }.toggleExpressionPanel();
    ASSERT_TRUE (roll->expressionPanel.expressionPanelOpen);
    for (int tick = 0; tick < 5; ++tick)
    {
        now += 34;
        RollExpressionGeometry { *roll }.animateExpressionPanel (now);
    }
    EXPECT_FLOAT_EQ (roll->expressionPanel.expressionPanelSlide, 1.0f);
    EXPECT_FALSE (RollExpressionGeometry { *roll }.animateExpressionPanel (now + 34));   // settled: no repaint

    // Closing after a 2 s stall moves by 0.1 s worth only.
    RollExpressionGeometry { *roll }.toggleExpressionPanel();
    // The 2 s gap counts as 0.1 s, so the slide goes from 1 to 1 - 0.1 / 0.17, about 0.41. Without
    // the limit, one late tick would shut the panel at once and no slide would be seen.
    now += 2000;
    RollExpressionGeometry { *roll }.animateExpressionPanel (now);
    EXPECT_NEAR (roll->expressionPanel.expressionPanelSlide, 1.0f - 0.1f / 0.17f, 1.0e-5f);
}

// The pencil is checked as a plain image, by sampling one pixel each in the tip, the body and an
// empty corner. That needs neither a screen nor a real mouse pointer.
TEST_F (SidePanelFrame, thePencilCursorIsDrawnInTheNoteColourAndIconCursorsBuildHeadless)
{
    const auto image = makePencilCursorImage (juce::Colour (0xff22c55e));
    EXPECT_EQ (image.getWidth(), 24);
    EXPECT_EQ (image.getPixelAt (4, 19), juce::Colour (0xff22c55e));   // inside the tip
    EXPECT_EQ (image.getPixelAt (12, 11), juce::Colour (0xffe2e8f0));  // inside the body
    EXPECT_EQ (image.getPixelAt (22, 22).getAlpha(), 0);               // the corner stays clear
    // A default MouseCursor is the normal arrow, so being different from it shows that a cursor
    // was made from the icon.
    EXPECT_NE (makeSvgCursor (ToolCursorPaths::horizontalZoom), juce::MouseCursor());
}

//==================================================================================================
TEST_F (SidePanelFrame, armingRecordingOpensTheLanePanelAndDisarmingClosesIt)
{
    // The pill's place is set directly here, so that the press below has a known target without a
    // paint.
    roll->cardBounds->recArmedBounds = { 800.0f, 110.0f, 90.0f, 20.0f };
    processor->midiRecorder.midiRecordArmed.store (true);
    roll->timerCallback();
    EXPECT_TRUE (roll->panelFlags.ccRecordPanelOpen);

    press (roll->cardBounds->recArmedBounds.getCentre());           // the pill toggles it between the edges
    EXPECT_FALSE (roll->panelFlags.ccRecordPanelOpen);
    // Recording is still armed but has not changed since the last tick, so the panel the user
    // closed stays closed.
    roll->timerCallback();
    EXPECT_FALSE (roll->panelFlags.ccRecordPanelOpen);

    // The tick between disarming and arming is needed. The roll compares the state from tick to
    // tick, and without it the two changes would cancel out unseen.
    processor->midiRecorder.midiRecordArmed.store (false);
    roll->timerCallback();
    processor->midiRecorder.midiRecordArmed.store (true);
    roll->timerCallback();
    EXPECT_TRUE (roll->panelFlags.ccRecordPanelOpen);
}

// Pressing a chip for a controller creates its lane, arms it for recording and replaces the chip
// by a lane row. The second half fills up the remaining controllers to check that the chip section
// then disappears from the panel's height as well.
TEST_F (SidePanelFrame, aQuickAddChipAddsItsLaneArmedAndLeavesTheList)
{
    processor->midiRecorder.midiRecordArmed.store (true);
    // Picks up the arm state directly, which opens the lane panel without a whole timer tick.
    roll->takeRecordArm();
    paintRollOnce (*roll);   // the chip, and the panel under it
    ASSERT_TRUE (roll->panelFlags.ccRecordPanelOpen);
    // Taken with six chips and no lanes, so this height includes the "no lanes" row, three rows of
    // chips and their header. The sum at the end starts from it and comes to 120 - 20 - 60 - 15 =
    // 25 px more.
    const auto heightWithSix = roll->recordingPanels->layoutControllerRecordPanel().panel.getHeight();

    const auto* modWheel = laneRow (4, 1);
    // The row is null when no chip matches, and the next line reads through it.
    ASSERT_NE (modWheel, nullptr);
    press (modWheel->bounds.getCentre());

    const auto lanes = sequence().getCCLanes();
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].cc, 1);
    EXPECT_TRUE (roll->recordArms.laneRecordArmed[lanes[0].id]);
    // The chip is gone and the new lane is listed under its own id, which need not equal the
    // controller number 1.
    EXPECT_EQ (laneRow (4, 1), nullptr);
    EXPECT_NE (laneRow (2, lanes[0].id), nullptr);

    // Every quick-add controller present: no chips and no chip header.
    for (const int cc : { -1, -2, 11, 2 })
        sequence().addCCLane (cc, "lane");
    // Controller 1 already has its lane from the press above. With the four added in the loop,
    // this one completes the six that have chips.
    const int last = sequence().addCCLane (64, "lane");
    // These lanes went straight into the sequence, past the roll. The layout works from the roll's
    // own copy, so that has to be refreshed before the rows are counted.
    RollNoteEditSteps { *roll }.refreshLocalCCLanes();
    const auto l = roll->recordingPanels->layoutControllerRecordPanel();
    EXPECT_TRUE (std::none_of (l.rows.begin(), l.rows.end(), [] (const auto& r) { return r.kind == 4; }));
    // Six lanes less the "no lanes" row and three chip rows plus the header: 6 x 20 - 20 - 60 - 15.
    EXPECT_FLOAT_EQ (l.panel.getHeight(), heightWithSix + 6.0f * 20.0f - 20.0f - 3.0f * 20.0f - 15.0f);
    EXPECT_GE (last, 0);
}

// Checks the painted size, the upper limit of the record offset, and that the simplify controls
// are out of reach while the capture choice does without them.
TEST_F (SidePanelFrame, theRecordingPanelFitsItsContentAndKeepsTheOffsetWithin150Ms)
{
    UserSettings::instance().setRecordOffsetMs (145);
    // Gives the panel, 736 px wide and under 760 px high, room to take its natural size without
    // being cut down by the roll.
    roll->setSize (1200, 900);
    roll->panelFlags.recordingPanelOpen = true;
    paintRollOnce (*roll);
    EXPECT_FLOAT_EQ (roll->recordingPanels->recordingPanelBounds.getWidth(), 736.0f);
    EXPECT_GE (roll->recordingPanels->recordingPanelBounds.getHeight(), 200.0f);
    EXPECT_LT (roll->recordingPanels->recordingPanelBounds.getHeight(), 760.0f);

    const auto l = roll->recordingPanels->layoutRecordingPanel();
    // Painting stores the bounds, and the layout works them out again for the presses. The two
    // must agree, or presses would miss what is drawn.
    EXPECT_EQ (l.panel, roll->recordingPanels->recordingPanelBounds);
    // From 145, two presses end at exactly 150, the limit. The setting and the processor's copy
    // must both show it.
    press (l.offsetPlus.getCentre());
    press (l.offsetPlus.getCentre());
    EXPECT_EQ (UserSettings::instance().getRecordOffsetMs(), 150);
    EXPECT_EQ (processor->recordOffsetMs.load(), 150);

    // High sample capture removes the simplify controls: presses there change nothing.
    const auto slider = l.strengthSliders[0].getCentre();
    const float strength = UserSettings::instance().getRecordSimplifyStrength();
    press (l.captureChoices[1].getCentre());
    press (slider);
    EXPECT_FLOAT_EQ (UserSettings::instance().getRecordSimplifyStrength(), strength);
    EXPECT_TRUE (roll->recordingPanels->layoutRecordingPanel().strengthSliders[0].isEmpty());
    // The capture choice and the offset live in the settings that all tests share, so both are put
    // back by hand at the end.
    press (roll->recordingPanels->layoutRecordingPanel().captureChoices[0].getCentre());
    UserSettings::instance().setRecordOffsetMs (0);
}

//==================================================================================================
TEST_F (SidePanelFrame, playbackSettingsShowEndlessAsInfinityAndReadItBackAsZero)
{
    roll->playbackState.loopCount = 0;
    RollPanelCommands { *roll }.openPlaybackSettingsPanel();
    ASSERT_NE (roll->settingsPanels->playbackLoopField, nullptr);
    EXPECT_EQ (roll->settingsPanels->playbackLoopField->getText(), juce::String::charToString (0x221e));
    EXPECT_EQ (roll->settingsPanels->playbackBarField->getText(), "1.00");

    const auto l = roll->settingsPanels->layoutPlaybackSettingsPanel();
    press (l.buttons[1].getCentre());   // "Apply"
    EXPECT_FALSE (roll->panelFlags.playbackSettingsPanelOpen);
    // Applying removes the fields, so the panel has to be opened again before the text can be set
    // in the loop below.
    EXPECT_EQ (roll->settingsPanels->playbackLoopField, nullptr);
    EXPECT_EQ (roll->playbackState.loopCount, 0);

    const struct
    {
        const char *bar, *loop;
        double startBar;
        // Held as a double because fractional counts are allowed: 2.5 must come back as 2.5 and
        // not be rounded.
        double count;
        // What the loop field shows on the next opening. A whole count appears without decimals
        // and a fractional one with two, so 2 gives "2" and 2.5 gives "2.50". The escaped bytes
        // are the infinity sign in UTF-8.
        const char* reopened;
    } cases[] = {
        { "1.25", "2", 1.25, 2, "2" },
        { "0.5", "", 1.25, 0, "\xe2\x88\x9e" },   // a start below bar 1 is refused; empty loops endlessly
        { "3", "0.5", 3.0, 0, "\xe2\x88\x9e" },
        { "3", "2.5", 3.0, 2.5, "2.50" },   // a fractional count stays as typed
    };
    for (const auto& c : cases)
    {
        RollPanelCommands { *roll }.openPlaybackSettingsPanel();
        roll->settingsPanels->playbackBarField->setText (c.bar);
        roll->settingsPanels->playbackLoopField->setText (c.loop);
        press (roll->settingsPanels->layoutPlaybackSettingsPanel().buttons[1].getCentre());
        EXPECT_DOUBLE_EQ (roll->playbackState.loopStartBar, c.startBar) << c.bar;
        EXPECT_DOUBLE_EQ (roll->playbackState.loopCount, c.count) << c.loop;
        // Opening the panel again shows the stored value and not the typed text: 0.5 is below one
        // pass, was stored as 0 and returns as the infinity sign.
        RollPanelCommands { *roll }.openPlaybackSettingsPanel();
        EXPECT_EQ (roll->settingsPanels->playbackLoopField->getText(), juce::String::fromUTF8 (c.reopened)) << c.loop;
        press ({ 2.0f, 2.0f });   // outside: closes without applying
        EXPECT_FALSE (roll->panelFlags.playbackSettingsPanelOpen);
    }
}

// Runs the three buttons with good and bad tempos. Each press closes the panel, but the callback
// is reached just for a valid pair and a button other than Cancel.
TEST_F (SidePanelFrame, stretchNeedsTwoTemposOfOneBpmAndHandsThemOnOnce)
{
    std::vector<std::tuple<double, double, bool>> calls;
    roll->onStretchMidi = [&] (double recorded, double performed, bool setTempo) { calls.push_back ({ recorded, performed, setTempo }); };

    // In the first case the second tempo is too low, and in the second the first one, so each
    // field is tested on its own. Button 1 stretches, and button 2 also sets the tempo.
    const struct
    {
        const char *from, *to;
        int button;
        bool handed;
    } cases[] = {
        { "1", "0.5", 1, false },
        { "0.5", "120", 2, false },
        { "120", "90", 1, true },
        { "120", "90", 2, true },
        { "120", "90", 0, false },   // "Cancel"
    };
    for (const auto& c : cases)
    {
        // Calls and status text are cleared for every case, so that a result left by the one
        // before cannot satisfy the checks.
        calls.clear();
        roll->hoverHints->statusText.clear();
        // The tempo passed in fills the second field, shown with two decimals. Both fields are
        // then overwritten with the case's own text.
        roll->openStretchPanel (120.0);
        ASSERT_NE (roll->stretchToField, nullptr);
        EXPECT_EQ (roll->stretchToField->getText(), "120.00");
        roll->stretchFromField->setText (c.from);
        roll->stretchToField->setText (c.to);
        press (roll->settingsPanels->layoutStretchPanel().buttons[(size_t) c.button].getCentre());

        EXPECT_FALSE (roll->panelFlags.stretchPanelOpen);
        EXPECT_EQ (roll->stretchFromField, nullptr);
        ASSERT_EQ (calls.size(), c.handed ? 1u : 0u) << c.from << " " << c.to;
        if (c.handed)
        {
            EXPECT_EQ (std::get<2> (calls[0]), c.button == 2);
        }
        else if (c.button != 0)
        {
            EXPECT_EQ (roll->hoverHints->statusText, "Stretch needs two tempos above 1 BPM");
        }
    }
}

// Repeats the first case of the bounds test above through the roll, which has to supply its own
// width, its height and the current scale. A different result here with that test passing points
// at what the roll hands over.
TEST_F (SidePanelFrame, theRollCentresItsPanelsAtItsOwnUiScale)
{
    ScopedUiScale scale { 150 };
    roll->setSize (1000, 700);
    EXPECT_EQ (RollPanelCommands { *roll }.getCentredPanelBounds(), juce::Rectangle<int> (185, 10, 630, 680));
}

// isAnyPanelOpen combines flags from a fixed list with the floating dialogs that are visible. Each
// step opens one thing, checks the answer and closes it again, so that nothing left open can
// account for the next result.
TEST_F (SidePanelFrame, anyPanelOpenCountsTheListedPanelsAndEveryShowingFloatingDialog)
{
    EXPECT_FALSE (roll->isAnyPanelOpen());

    roll->performTake->performPanelOpen = true;
    EXPECT_TRUE (roll->isAnyPanelOpen()) << "the Perform tool's option popup";
    roll->performTake->performPanelOpen = false;

    // All three flags are raised together. The answer stays false only if none of them is on the
    // list, so one check covers them all.
    roll->panelFlags.saveAsPatternOpen = roll->panelFlags.synthSwapDialogOpen = roll->panelFlags.linkMergeDragging = true;
    EXPECT_FALSE (roll->isAnyPanelOpen()) << "panels outside the list leave the status bar shown";
    roll->panelFlags.saveAsPatternOpen = roll->panelFlags.synthSwapDialogOpen = roll->panelFlags.linkMergeDragging = false;

    RollToolCommands { *roll }.showJoinSettingsDialog();
    // A reference to the slot that holds the dialog, not a copy of what is in it. The slot stays
    // empty until the dialog is first shown.
    auto& join = roll->getNoteToolState().joinSettingsDialog;
    ASSERT_NE (join, nullptr);
    EXPECT_TRUE (roll->isAnyPanelOpen()) << "a floating edit dialog";
    // The hidden dialog is still in its slot. Testing the slot for null would count it as open, so
    // the visibility has to be asked as well.
    join->setVisible (false);
    EXPECT_FALSE (roll->isAnyPanelOpen()) << "a dialog in its slot that does not show";
    join->setVisible (true);

    RollToolCommands { *roll }.showGrooveDialog();
    // The join dialog is hidden again so that it cannot be the reason for the answer. What remains
    // showing is the groove dialog.
    join->setVisible (false);
    EXPECT_TRUE (roll->isAnyPanelOpen()) << "the groove dialog";
}
