// The CAL page's profile controls as the singer meets them: the help under the profile box and
// the guided-setup button, a held note released when the window opens, RESET bringing the profile
// box back to "Calibration...", and a cancelled SAVE AS leaving the calibration's name alone.
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/panel/PanelTestSupport.h"

#include "voice/VoiceEngine.h"

using namespace paneltest;

namespace
{
// Adds one helper to the shared panel fixture, so that each test starts on the CAL tab of a real
// panel and works on the panel's own controls and state.
class CalPageProfile : public PanelFixture
{
protected:
    VoiceSettingsComponent& calPage()
    {
        auto& p = openPanel();
        p.setActiveTab (VoiceSettingsComponent::tabCal);
        return p;
    }
};
} // namespace

TEST_F (CalPageProfile, theProfileBoxAndTheGuidedSetupButtonExplainThemselves)
{
    auto& p = calPage();
    EXPECT_EQ (p.profileBox.getTooltip(),
               "Whose voice the jaw/tongue axes are scaled to. Factory entries are published population averages - a reasonable start, "
               "and a sanity reference. Calibrating measures YOUR mouth, which is always better.");
    EXPECT_EQ (p.startGuidedButton.getTooltip(),
               "Walks the three measurements in order, one step at a time. Every take applies itself; nothing else to decide until it "
               "is done.");
}

TEST_F (CalPageProfile, openingTheWindowAsksTheEngineToReleaseAHeldNote)
{
    openEditor();
    // Cleared once the editor is up, so the request seen below can only come from opening the
    // panel.
    engine().releaseRequested.store (false);
    openPanel();
    EXPECT_TRUE (engine().releaseRequested.load()) << "the next analysed frame ends a held voice or trigger note";
}

TEST_F (CalPageProfile, resetEmptiesTheProfileBoxThatNamedTheOldProfile)
{
    auto& p = calPage();
    // The synchronous notification runs the box's change handler before the call returns, so the
    // editor's profile can be checked on the next line without pumping messages.
    p.profileBox.setSelectedId (1, juce::sendNotificationSync);   // "Adult male"
    ASSERT_EQ (editor->currentVoiceProfile.name, "Adult male");
    ASSERT_EQ (p.profileBox.getText(), "Adult male");

    p.resetButton.triggerClick();
    // triggerClick only posts the click; the button's handler runs while messages are pumped.
    pumpMessages (30);
    EXPECT_EQ (editor->currentVoiceProfile.name, "");
    EXPECT_EQ (p.profileBox.getSelectedId(), 0) << "the box shows its \"Calibration...\" prompt again";
}

TEST_F (CalPageProfile, saveAsCancelledLeavesTheCalibrationUnnamed)
{
    auto& p = calPage();
    // Runs once without a name and once with one, since a cancel must neither invent a name nor
    // clear an existing one.
    for (const juce::String name : { "", "Alto" })
    {
        editor->currentVoiceProfile.name = name;
        p.saveAsButton.triggerClick();
        pumpMessages (30);
        // The dialog comes back without a file, as its cancel does.
        p.profileChooser.reset();
        // An empty file is what the chooser yields on cancel. The handler is called directly
        // because no one can answer the dialog in a test.
        p.finishSaveCalibrationAs ({});
        EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "Not saved");
        EXPECT_EQ (editor->currentVoiceProfile.name, name) << "only a chosen file names the profile";
    }
}

TEST_F (CalPageProfile, aSelectedVowelHoldOffersRedoBeforeTheStepHasFinished)
{
    auto& p = calPage();
    p.guidedSection = CalibrationSection::vowels;
    // The hold is marked as finished and as having data, but nothing is selected yet, and that
    // alone must not bring up the redo button.
    p.holdDone[4] = p.holdHasData[4] = true;
    p.setActiveTab (VoiceSettingsComponent::tabCal);
    EXPECT_TRUE (p.stepRedoButtons[0].getBounds().isEmpty()) << "nothing selected, no take running";

    p.lastHold = 4;   // the hold last finished is the selected one
    // Choosing the tab again, though it is already open, lays the page out with the new state; the
    // button's bounds are read only after that.
    p.setActiveTab (VoiceSettingsComponent::tabCal);
    auto& redo = p.stepRedoButtons[0];
    ASSERT_FALSE (redo.getBounds().isEmpty());
    EXPECT_TRUE (redo.isEnabled());
    redo.triggerClick();
    pumpMessages (30);
    // One click does three things: it clears the hold's done mark, makes it the next to record and
    // starts the take, so the singer need not press record as well.
    EXPECT_FALSE (p.holdDone[4]) << "the selected hold is thrown away";
    EXPECT_EQ (p.nextHold, 4) << "and recorded again";
    EXPECT_TRUE (p.guidedTakeRunning);
}

TEST_F (CalPageProfile, theStepButtonsRecordInRedAndTheWipeAndClipHintLookAsTheyAct)
{
    auto& p = calPage();
    for (const auto& step : p.stepButtons)
    {
        EXPECT_EQ (step.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffef4444)) << "the record dot is red";
        EXPECT_TRUE ((bool) step.getProperties()["vsGlyph"]);
    }
    EXPECT_EQ (p.resetAllButton.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (p.inputAdviceLabel.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    // Long advice may be squeezed to 70 percent of its normal width before it is cut short.
    EXPECT_FLOAT_EQ (p.inputAdviceLabel.getMinimumHorizontalScale(), 0.7f);
}
