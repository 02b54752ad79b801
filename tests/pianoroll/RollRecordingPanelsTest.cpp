// Presses on the recording panels over the roll: the Recording panel, the controller-lane panel
// under the "REC ARMED" pill and the MPE Expression Defaults panel. The switches reach the
// processor's recorder at once; the preferences go to the settings.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "settings/UserSettings.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

using namespace RollTestSupport;

namespace
{
// The using declarations make these editor members public here, so that the tests can set flags,
// read the geometry a frame stored and call on the panels directly. The constructors are inherited
// unchanged.
class PanelRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::recordingPanels;
    using PianoRollEditor::cardBounds;
    using PianoRollEditor::noteLook;
    using PianoRollEditor::expressionPanel;
};

class RecordingPanels : public ProcessorRollTest<PanelRoll>
{
protected:
    void SetUp() override
    {
        ProcessorRollTest<PanelRoll>::SetUp();
        // The settings are one instance shared by the whole process, so an offset left by an
        // earlier test would carry over. The 5 expected after one press on the plus button holds
        // only from a start at 0.
        UserSettings::instance().setRecordOffsetMs (0);
    }

    // The position is in the roll's own coordinates. Presses are with the left button unless a
    // test passes other modifiers, as for the right press on the pill.
    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { pressRollAt (*roll, at, mods); }

    /** Where an area of the Recording panel as laid out shows: the panel is taller than this roll. */
    juce::Rectangle<float> shownOnRecordingPanel (juce::Rectangle<float> laidOut)
    {
        // The layout gives the panel at its full size, while a press needs the place where it
        // shows. The mapping comes from the mouse handlers' own fit, so the tests hold no copy of
        // it.
        return RollMouseHandlers { *roll }.panelFit (RollPanel::recording).shown (laidOut);
    }

    /** A press where the control of the Recording panel is drawn. */
    void pressOnRecordingPanel (juce::Rectangle<float> control) { press (shownOnRecordingPanel (control).getCentre()); }

    // Null when the panel has no such row, which the lane test uses to show that a row is gone.
    // The other calls dereference the result at once, so the row must exist when they run.
    const RollRecordingPanels::CCRecordRow* row (int kind, int value) { return controllerRecordRow (*roll, kind, value); }
};
} // namespace

TEST_F (RecordingPanels, theRecordOffsetStepsByFiveBetweenMinusAndPlus150AndReachesTheProcessor)
{
    // The flag is set directly, since how the panel opens is not under test. The layout is taken
    // once and serves all later presses, which holds because none of them moves the panel.
    roll->panelFlags.recordingPanelOpen = true;
    const auto l = roll->recordingPanels->layoutRecordingPanel();

    pressOnRecordingPanel (l.offsetPlus);
    EXPECT_EQ (UserSettings::instance().getRecordOffsetMs(), 5);
    EXPECT_EQ (processor->recordOffsetMs.load(), 5);

    // From 5, 29 steps reach 150. The 40 presses would lead to 205, so the last ones show that the
    // value stops at the limit.
    for (int i = 0; i < 40; ++i)
        pressOnRecordingPanel (l.offsetPlus);
    EXPECT_EQ (processor->recordOffsetMs.load(), 150);

    // From 150 down to -150 takes 60 steps. The ten presses beyond that would lead to -200 without
    // the lower limit.
    for (int i = 0; i < 70; ++i)
        pressOnRecordingPanel (l.offsetMinus);
    EXPECT_EQ (UserSettings::instance().getRecordOffsetMs(), -150);
    EXPECT_EQ (processor->recordOffsetMs.load(), -150);
    // Presses on controls inside the panel must leave it open, however many there are.
    EXPECT_TRUE (roll->panelFlags.recordingPanelOpen);
}

TEST_F (RecordingPanels, recordingSwitchesAndTheBendRangeReachTheRecorderAndAPressOutsideCloses)
{
    roll->panelFlags.recordingPanelOpen = true;
    const auto l = roll->recordingPanels->layoutRecordingPanel();
    // The starting state is read, not assumed, so the check asks only that the press flips the
    // switch.
    const bool pressure = roll->recordArms.recordSwitches.pressureRecordArmed;

    pressOnRecordingPanel (l.expressionToggles[0]);
    EXPECT_NE (roll->recordArms.recordSwitches.pressureRecordArmed, pressure);
    // The recorder's copy must equal the roll's switch. Checking only that it changed would miss
    // two copies that run opposite to each other.
    EXPECT_EQ (processor->midiRecorder.recordPressure.load(), roll->recordArms.recordSwitches.pressureRecordArmed);

    // The choice that stores 24 is pressed first, so the 0 expected from the other choice cannot
    // simply be the value present from the start.
    pressOnRecordingPanel (l.bendChoices[1]);
    EXPECT_EQ (processor->mpePitchBendRange.load(), 24);
    pressOnRecordingPanel (l.bendChoices[0]);
    EXPECT_EQ (processor->mpePitchBendRange.load(), 0);   // automatic

    pressOnRecordingPanel (l.captureChoices[1]);
    EXPECT_TRUE (processor->midiRecorder.recordHighResolution.load());

    // A press on the title bar starts a drag of the panel and changes no setting.
    pressOnRecordingPanel (l.titleBar);
    EXPECT_TRUE (roll->recordingPanels->recordingPanelDragging);

    press ({ 5.0f, 5.0f });
    EXPECT_FALSE (roll->panelFlags.recordingPanelOpen);
}

TEST_F (RecordingPanels, theLanePanelArmsLanesAddsOneFromAChipAndIgnoresItsHeader)
{
    // Arming opens the panel; presses find it where a frame drew it.
    processor->midiRecorder.midiRecordArmed.store (true);
    // The armed flag is stored on the processor's side; this call makes the roll follow it and
    // open the panel.
    roll->takeRecordArm();
    ASSERT_TRUE (roll->panelFlags.ccRecordPanelOpen);
    paintRollOnce (*roll);

    // Recording of notes off hides the expression rows.
    press (row (0, 0)->bounds.getCentre());
    EXPECT_FALSE (roll->recordArms.recordSwitches.recordArmNotes);
    EXPECT_FALSE (processor->midiRecorder.midiRecordEnabled.load());
    // Kind 1 with value 0 is an expression row. The lookup already reports it gone before the next
    // frame, so it follows the switches and not the last painting.
    EXPECT_EQ (row (1, 0), nullptr);
    // The rows have moved up now that the expression rows are hidden. Without a new frame the next
    // press would aim at the new place while the panel still takes presses at the old one.
    paintRollOnce (*roll);

    const auto lanesBefore = sequence().getCCLanes().size();
    // The header has the same kind as the lane rows but the value -2, which is no lane id. A press
    // on it must not add a lane.
    press (row (2, -2)->bounds.getCentre());
    EXPECT_EQ (sequence().getCCLanes().size(), lanesBefore);
    paintRollOnce (*roll);

    press (row (4, -1)->bounds.getCentre());
    const auto lanes = sequence().getCCLanes();
    ASSERT_EQ (lanes.size(), lanesBefore + 1);
    // A new lane is appended, so the last one is the one the chip made. The chip's value becomes
    // the lane's controller number, here -1 for pitch bend.
    EXPECT_EQ (lanes.back().cc, -1);
    EXPECT_EQ (lanes.back().name, "Pitch Bend");
    // A lane added from a chip is armed at once, and the expression panel opens on it.
    EXPECT_TRUE (roll->recordArms.laneRecordArmed[lanes.back().id]);
    EXPECT_EQ (roll->expressionPanel.expressionTab, 4);
    EXPECT_EQ (roll->expressionPanel.expressionLaneId, lanes.back().id);
    EXPECT_TRUE (roll->expressionPanel.expressionPanelOpen);
    paintRollOnce (*roll);

    // For a lane row the value is the lane's id, not its controller number. The chip armed the
    // lane, so this press on its row disarms it.
    press (row (2, lanes.back().id)->bounds.getCentre());
    EXPECT_FALSE (roll->recordArms.laneRecordArmed[lanes.back().id]);

    press (roll->cardBounds->recArmedBounds.getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (roll->panelFlags.recordingPanelOpen);
}

TEST_F (RecordingPanels, mpeDefaultSlidersTakeTheirValueOnlyInManualMode)
{
    roll->panelFlags.mpeDefaultsOpen = true;
    const auto l = roll->recordingPanels->layoutMpeDefaultsPanel();
    // Three quarters along the slider and halfway down it. The slider's width stands for 0 to 1,
    // so the value expected from this press is 0.75.
    const auto at = l.sliders[1].getRelativePoint (0.75f, 0.5f);

    press (at);
    // The press lands on the slider, yet the value stays at its initial 0.5, because the mode has
    // not been switched to manual.
    EXPECT_DOUBLE_EQ (roll->noteLook.manualSlide, 0.5);

    press (l.modeChoices[1].getCentre());
    EXPECT_EQ (roll->noteLook.mpeDefaultsMode, 1);
    press (at);
    // The value is derived from a float position, so it is compared with a tolerance, not exactly.
    EXPECT_NEAR (roll->noteLook.manualSlide, 0.75, 1.0e-6);

    press ({ 5.0f, 5.0f });
    EXPECT_FALSE (roll->panelFlags.mpeDefaultsOpen);
}

namespace
{
/** Collects the areas the roll marks dirty (the roll has no window here). */
struct DirtyAreas : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // JUCE calls this for a repaint of the whole component and invalidate for one of an area.
    // Returning false ends the repaint here, so it is not passed on to a parent or a window.
    bool invalidateAll() override
    {
        all = true;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& r) override
    {
        // This is one bounding box, not a list: two small areas in opposite corners would read as
        // the whole roll. JUCE leaves an empty rectangle out of a union, so the first area is
        // taken as it is.
        area = area.getUnion (r);
        return false;
    }
    void releaseResources() override {}
    void reset()
    {
        all = false;
        area = {};
    }

    bool all = false;
    juce::Rectangle<int> area;
};
} // namespace

TEST_F (RecordingPanels, hoverInsideTheRecordingPanelRepaintsOnlyThePanelAfterTheMoveThatEntersIt)
{
    roll->panelFlags.recordingPanelOpen = true;
    // JUCE drops the repaints of an invisible component before they reach the cached image, so
    // nothing would be collected without this.
    roll->setVisible (true);
    auto* dirty = new DirtyAreas();
    roll->setCachedComponentImage (dirty);   // the roll owns it

    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    {
        juce::Graphics g (image);
        roll->paint (g);   // the painter stores the panel's rectangle
    }
    const auto panel = shownOnRecordingPanel (roll->recordingPanels->recordingPanelBounds);
    ASSERT_FALSE (panel.isEmpty());
    const auto inside = panel.getCentre(), elsewhere = panel.getCentre().withX (panel.getX() - 40.0f);
    ASSERT_FALSE (panel.contains (elsewhere));

    // What each move must repaint at least: the whole roll, or the panel; and whether it must
    // leave the rest of the roll alone.
    struct Move
    {
        const char* what;
        juce::Point<float> at;
        bool whole, onlyThePanel;
    };
    // The order matters, as each move starts from where the previous one left the mouse. Leaving
    // has both flags false: a repaint of the panel is enough, and one of the whole roll is allowed
    // too.
    const Move moves[] = { { "entering", inside, true, false },
                           { "inside", inside.translated (6.0f, 4.0f), false, true },
                           { "leaving", elsewhere, false, false },
                           { "entering again", inside, true, false } };

    for (const auto& m : moves)
    {
        dirty->reset();
        const auto now = juce::Time::getCurrentTime();
        // The event is built by hand: no button held, no clicks and not a drag, so it is a plain
        // hover.
        roll->mouseMove ({ juce::Desktop::getInstance().getMainMouseSource(), m.at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           roll.get(), roll.get(), now, m.at, now, 0, false });
        // A repaint of everything can arrive as a call without an area or as areas that together
        // span the roll; both count.
        const bool wholeRoll = dirty->all || dirty->area.contains (roll->getLocalBounds());
        // JUCE clips repaint areas to the component, so a part of the panel outside the roll could
        // never be found in the collected area.
        const auto shownPanel = panel.getSmallestIntegerContainer().getIntersection (roll->getLocalBounds());
        EXPECT_TRUE (wholeRoll || (! m.whole && dirty->area.contains (shownPanel)))
            << m.what << ": " << dirty->area.toString() << " of the panel " << shownPanel.toString();
        if (m.onlyThePanel)
        {
            EXPECT_FALSE (wholeRoll) << m.what;
        }
    }
}

TEST_F (RecordingPanels, theLanePanelPaintedAtOneAndAHalfScaleTakesPressesOnItsPaintedRowsAndChips)
{
    // The setting is in percent, so 150 stands for a factor of 1.5. The roll takes it up in its
    // timer callback, which is called by hand here.
    UserSettings::instance().uiScale = 150;
    roll->timerCallback();
    const int lane = sequence().addCCLane (7, "");
    // The lane was added to the sequence directly, so the roll has to take over the lanes before
    // the panel can list the new one.
    RollNoteEditSteps { *roll }.refreshLocalCCLanes();
    processor->midiRecorder.midiRecordArmed.store (true);
    roll->takeRecordArm();
    paintRollOnce (*roll);

    const auto panel = roll->recordingPanels->ccRecordPanelBounds;
    const auto chip = roll->cardBounds->recArmedBounds;
    ASSERT_FALSE (chip.isEmpty());
    // The gap below the pill is 6 pixels at this scale too, not 9. The panel's own measures do
    // grow: its width is 250 times 1.5, and its height 276 times 1.5, which is 414.
    EXPECT_FLOAT_EQ (panel.getY(), chip.getBottom() + 6.0f);
    EXPECT_FLOAT_EQ (panel.getWidth(), 375.0f);
    // Notes, four expressions, the header, one lane; five chips in three rows.
    EXPECT_FLOAT_EQ (panel.getHeight(), 1.5f * (12 + 22 + 7 * 20 + 3 * 20 + 15 + 15 + 12));

    // A copy, so the later presses can still aim at the rectangles of this frame after the scale
    // and the panel have changed.
    const auto targets = roll->recordingPanels->ccRecordTargets;
    std::vector<std::pair<int, int>> kinds;
    for (const auto& t : targets)
        kinds.push_back ({ t.kind, t.id });
    // The targets come in drawing order: notes, expressions, lanes, then chips. The header takes
    // up height but has no target.
    EXPECT_EQ (kinds, (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 2, lane },
                                                          { 4, 1 }, { 4, -1 }, { 4, -2 }, { 4, 11 }, { 4, 2 }, { 4, 64 } }));
    // Gives an empty rectangle when there is no such target; its centre is the roll's corner at 0,
    // 0.
    const auto targetOf = [&] (int kind, int id)
    {
        for (const auto& t : targets)
            if (t.kind == kind && t.id == id)
                return t.bounds;
        return juce::Rectangle<float>();
    };
    // A row spans the panel less 6 (scaled) on each side, one 30-pixel row under the other.
    const auto pressureRow = targetOf (1, 1);
    EXPECT_FLOAT_EQ (pressureRow.getX(), panel.getX() + 9.0f);
    EXPECT_FLOAT_EQ (pressureRow.getWidth(), 375.0f - 18.0f);
    // Pressure is the third row, so two rows of 20 lie above it: 12 + 22 + 40 is 74, which gives
    // 111 pixels at this scale.
    EXPECT_FLOAT_EQ (pressureRow.getY(), panel.getY() + 1.5f * (12 + 22 + 2 * 20));
    EXPECT_FLOAT_EQ (pressureRow.getHeight(), 30.0f);

    // The scale changes back; until the next frame the presses find the rows where they were drawn.
    UserSettings::instance().uiScale = 100;
    roll->timerCallback();
    const bool pressure = roll->recordArms.recordSwitches.pressureRecordArmed;
    press (pressureRow.getCentre());
    EXPECT_NE (roll->recordArms.recordSwitches.pressureRecordArmed, pressure);
    EXPECT_EQ (processor->midiRecorder.recordPressure.load(), roll->recordArms.recordSwitches.pressureRecordArmed);

    const bool pan = processor->midiRecorder.recordPan.load();
    press (targetOf (1, 3).getCentre());
    EXPECT_NE (processor->midiRecorder.recordPan.load(), pan);

    // One pixel inside the corner, because a JUCE rectangle does not contain its right and bottom
    // edges. At a scale of 1 the row would be only 238 by 20 instead of 357 by 30, so this point
    // is hit only if the drawn size counts.
    press (targetOf (1, 0).getBottomRight().translated (-1.0f, -1.0f));
    EXPECT_FALSE (roll->recordArms.recordSwitches.recordArmPitchBend);
    EXPECT_FALSE (processor->midiRecorder.recordBend.load());

    press (targetOf (2, lane).getCentre());
    EXPECT_TRUE (roll->recordArms.laneRecordArmed[lane]);

    const auto lanesBefore = sequence().getCCLanes().size();
    press (targetOf (4, 64).getCentre());
    ASSERT_EQ (sequence().getCCLanes().size(), lanesBefore + 1);
    EXPECT_EQ (sequence().getCCLanes().back().cc, 64);
    EXPECT_TRUE (roll->recordArms.laneRecordArmed[sequence().getCCLanes().back().id]);

    // Notes go last, because switching them off hides the expression rows pressed above.
    press (targetOf (0, 0).getCentre());
    EXPECT_FALSE (roll->recordArms.recordSwitches.recordArmNotes);
    EXPECT_TRUE (roll->panelFlags.ccRecordPanelOpen);

    // Disarmed, the chip and its panel are gone: their places no longer take presses.
    processor->midiRecorder.midiRecordArmed.store (false);
    roll->takeRecordArm();
    EXPECT_FALSE (roll->panelFlags.ccRecordPanelOpen);
    // Set back on by hand, so that a press still reaching the old row would show as a change to
    // off.
    roll->recordArms.recordSwitches.recordArmNotes = true;
    press (targetOf (0, 0).getCentre());
    EXPECT_TRUE (roll->recordArms.recordSwitches.recordArmNotes);
    press (chip.getCentre());
    EXPECT_FALSE (roll->panelFlags.ccRecordPanelOpen);

    // Armed again, the panel opens and, once drawn, takes presses again.
    processor->midiRecorder.midiRecordArmed.store (true);
    roll->takeRecordArm();
    EXPECT_TRUE (roll->panelFlags.ccRecordPanelOpen);
    paintRollOnce (*roll);
    // Taking the front of an empty list is undefined, so the test stops here if the frame stored
    // no targets.
    ASSERT_FALSE (roll->recordingPanels->ccRecordTargets.empty());
    const auto notesRow = roll->recordingPanels->ccRecordTargets.front();
    EXPECT_EQ (notesRow.kind, 0);
    EXPECT_FLOAT_EQ (notesRow.bounds.getHeight(), 20.0f);
    press (notesRow.bounds.getCentre());
    EXPECT_FALSE (roll->recordArms.recordSwitches.recordArmNotes);
    // A left press on the pill closes the open panel, unlike the right press, which opens the
    // Recording panel.
    press (roll->cardBounds->recArmedBounds.getCentre());
    EXPECT_FALSE (roll->panelFlags.ccRecordPanelOpen);
}
