// Presses on the recording panels over the roll: the Recording panel, the controller-lane panel
// under the "REC ARMED" pill and the MPE Expression Defaults panel. The switches reach the
// processor's recorder at once; the preferences go to the settings.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "settings/UserSettings.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollCardBounds.h"

using namespace RollTestSupport;

namespace
{
class PanelRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::recordingPanelOpen;
    using PianoRollEditor::recordingPanels;
    using PianoRollEditor::ccRecordPanelOpen;
    using PianoRollEditor::cardBounds;
    using PianoRollEditor::mpeDefaultsPanelOpen;
    using PianoRollEditor::mpeDefaultsMode;
    using PianoRollEditor::manualExpressionDefaults;
    using PianoRollEditor::expressionTab;
    using PianoRollEditor::expressionLaneId;
    using PianoRollEditor::expressionEditorOpen;
};

class RecordingPanels : public ProcessorRollTest<PanelRoll>
{
protected:
    void SetUp() override
    {
        ProcessorRollTest<PanelRoll>::SetUp();
        UserSettings::instance().setRecordOffsetMs (0);
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { pressRollAt (*roll, at, mods); }

    const RollRecordingPanels::ControllerRecordLayout::Row* row (int kind, int value) { return controllerRecordRow (*roll, kind, value); }
};
} // namespace

TEST_F (RecordingPanels, theRecordOffsetStepsByFiveBetweenMinusAndPlus150AndReachesTheProcessor)
{
    roll->recordingPanelOpen = true;
    const auto l = roll->recordingPanels->layoutRecordingPanel();

    press (l.offsetPlus.getCentre());
    EXPECT_EQ (UserSettings::instance().getRecordOffsetMs(), 5);
    EXPECT_EQ (processor->recordOffsetMs.load(), 5);

    for (int i = 0; i < 40; ++i)
        press (l.offsetPlus.getCentre());
    EXPECT_EQ (processor->recordOffsetMs.load(), 150);

    for (int i = 0; i < 70; ++i)
        press (l.offsetMinus.getCentre());
    EXPECT_EQ (UserSettings::instance().getRecordOffsetMs(), -150);
    EXPECT_EQ (processor->recordOffsetMs.load(), -150);
    EXPECT_TRUE (roll->recordingPanelOpen);
}

TEST_F (RecordingPanels, recordingSwitchesAndTheBendRangeReachTheRecorderAndAPressOutsideCloses)
{
    roll->recordingPanelOpen = true;
    const auto l = roll->recordingPanels->layoutRecordingPanel();
    const bool pressure = roll->recordSwitches.pressure;

    press (l.expressionToggles[0].getCentre());
    EXPECT_NE (roll->recordSwitches.pressure, pressure);
    EXPECT_EQ (processor->midiRecorder.recordPressure.load(), roll->recordSwitches.pressure);

    press (l.bendChoices[1].getCentre());
    EXPECT_EQ (processor->mpePitchBendRange.load(), 24);
    press (l.bendChoices[0].getCentre());
    EXPECT_EQ (processor->mpePitchBendRange.load(), 0);   // automatic

    press (l.captureChoices[1].getCentre());
    EXPECT_TRUE (processor->midiRecorder.recordHighResolution.load());

    press (l.titleBar.getCentre());
    EXPECT_TRUE (roll->recordingPanels->recordingPanelDragging);

    press ({ 5.0f, 5.0f });
    EXPECT_FALSE (roll->recordingPanelOpen);
}

TEST_F (RecordingPanels, theLanePanelArmsLanesAddsOneFromAChipAndIgnoresItsHeader)
{
    roll->cardBounds->recordArmedBadgeBounds = { 800.0f, 110.0f, 90.0f, 20.0f };
    press (roll->cardBounds->recordArmedBadgeBounds.getCentre());
    ASSERT_TRUE (roll->ccRecordPanelOpen);

    // Recording of notes off hides the expression rows.
    press (row (0, 0)->bounds.getCentre());
    EXPECT_FALSE (roll->recordSwitches.notes);
    EXPECT_FALSE (processor->midiRecorder.midiRecordEnabled.load());
    EXPECT_EQ (row (1, 0), nullptr);

    const auto lanesBefore = sequence().getCCLanes().size();
    press (row (2, -2)->bounds.getCentre());
    EXPECT_EQ (sequence().getCCLanes().size(), lanesBefore);

    press (row (4, -1)->bounds.getCentre());
    const auto lanes = sequence().getCCLanes();
    ASSERT_EQ (lanes.size(), lanesBefore + 1);
    EXPECT_EQ (lanes.back().cc, -1);
    EXPECT_EQ (lanes.back().name, "Pitch Bend");
    EXPECT_TRUE (roll->ccLaneRecordArmed[lanes.back().id]);
    EXPECT_EQ (roll->expressionTab, 4);
    EXPECT_EQ (roll->expressionLaneId, lanes.back().id);
    EXPECT_TRUE (roll->expressionEditorOpen);

    press (row (2, lanes.back().id)->bounds.getCentre());
    EXPECT_FALSE (roll->ccLaneRecordArmed[lanes.back().id]);

    press (roll->cardBounds->recordArmedBadgeBounds.getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (roll->recordingPanelOpen);
}

TEST_F (RecordingPanels, mpeDefaultSlidersTakeTheirValueOnlyInManualMode)
{
    roll->mpeDefaultsPanelOpen = true;
    const auto l = roll->recordingPanels->layoutMpeDefaultsPanel();
    const auto at = l.sliders[1].getRelativePoint (0.75f, 0.5f);

    press (at);
    EXPECT_DOUBLE_EQ (roll->manualExpressionDefaults.slide, 0.5);

    press (l.modeChoices[1].getCentre());
    EXPECT_EQ (roll->mpeDefaultsMode, 1);
    press (at);
    EXPECT_NEAR (roll->manualExpressionDefaults.slide, 0.75, 1.0e-6);

    press ({ 5.0f, 5.0f });
    EXPECT_FALSE (roll->mpeDefaultsPanelOpen);
}
