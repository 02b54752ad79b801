// Voice settings panel: the CAL page's profile list, saving the calibration under a name, and the
// page's buttons that drive the guided setup.
#include "voice/panel/VoiceSettingsComponent.h"

#include "files/FileChoosers.h"
#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"
#include "voice/profiles/TypicalVoices.h"
#include "voice/profiles/VoiceProfileFiles.h"

#include <cmath>

namespace
{
// Fills the profile box, loads what is picked in it and writes the calibration under a chosen
// name, with the editor's currentVoiceProfile as the shared state. buildCalPageHandlers fills the
// box and connects the controls; a pick then runs applyChosenProfile, which tells built-in from
// saved by item id. Saving has two halves because the dialog answers later: saveProfileAs opens
// it, and finishSaveCalibrationAs takes the result and refills the box. The box is filled without
// notification, so refreshing the list does not load a profile.
constexpr int kFirstSavedProfileId = 100;
constexpr double kGateFloorDb = -60.0;

double levelDb (float amplitude)
{
    // An amplitude of 0.1 gives -20 dB; 0.0001 would give -80 and is raised to -60. Zero and below
    // skip the logarithm, which has no finite value there.
    return amplitude > 0.0f ? juce::jmax (kGateFloorDb, 20.0 * std::log10 ((double) amplitude)) : kGateFloorDb;
}

/** The INPUT knobs a profile moves show the engine's and the recorder's new values. */
void showProfileKnobs (VoiceSettingsComponent& p, VoiceEngine& engine, InputRecorder& recorder)
{
    // The gates are held as linear amplitudes and need converting, while the loudness range below
    // is already in dB. Nothing is notified, so no knob's change handler runs.
    p.noteOnKnob.setValue (levelDb (engine.gateOn.load()), juce::dontSendNotification);
    p.noteOffKnob.setValue (levelDb (engine.gateOff.load()), juce::dontSendNotification);
    p.quietKnob.setValue (engine.loudRangeLowDb.load(), juce::dontSendNotification);
    p.fullKnob.setValue (engine.loudRangeHighDb.load(), juce::dontSendNotification);
    if (p.gainKnob.isEnabled())
        p.gainKnob.setValue (recorder.inputGainDb.load(), juce::dontSendNotification);
}
} // namespace

void VoiceSettingsComponent::chooseVoiceProfile()
{
    profileBox.clear (juce::dontSendNotification);
    profileBox.addSectionHeading ("Typical voices");
    // Ids are row + 1 because 0 means no selection in a ComboBox. They have to stay below
    // kFirstSavedProfileId, or applyChosenProfile would take a built-in voice for a file.
    for (int row = 0; row < TypicalVoices::kCount; ++row)
        profileBox.addItem (TypicalVoices::name (row), row + 1);
    const auto names = listVoiceProfileNames();
    if (! names.isEmpty())
    {
        profileBox.addSeparator();
        profileBox.addSectionHeading ("Calibrated");
        // Ids follow the position in names, so a skipped empty name leaves a gap and the lookup
        // below still matches: the third name is 102 either way.
        for (int i = 0; i < names.size(); ++i)
            if (names[i].isNotEmpty())
                profileBox.addItem (names[i], kFirstSavedProfileId + i);
    }
    const auto& current = editor.currentVoiceProfile.name;
    // Saved names are looked up first, so a saved profile that shares a built-in name is the one
    // shown.
    if (const int index = names.indexOf (current); index >= 0)
        profileBox.setSelectedId (kFirstSavedProfileId + index, juce::dontSendNotification);
    else if (const int row = TypicalVoices::rowOfName (current); row >= 0)
        profileBox.setSelectedId (row + 1, juce::dontSendNotification);
}

void VoiceSettingsComponent::applyChosenProfile()
{
    const int id = profileBox.getSelectedId();
    if (id < 1)
        return;
    if (id >= kFirstSavedProfileId)
    {
        // The item text is the name as it was when the box was filled. The file can have gone
        // since then, so a failed load is reported.
        if (! editor.loadVoiceProfileFile (profileBox.getItemText (profileBox.indexOfItemId (id))))
            toast ("Profile not loaded", profileBox.getText() + " is missing or is not a voice profile. Nothing was changed.");
    }
    else
    {
        // Item id 3 takes row 2. The editor's profile is replaced before it is applied and stored,
        // so both calls work on the new values.
        editor.currentVoiceProfile.moveFrom (TypicalVoices::profile (id - 1));
        editor.applyVoiceProfile();
        editor.saveCurrentVoiceProfile();
    }
    showProfileKnobs (*this, editor.getVoiceEngine(), editor.getRecorder());
    syncGuidedSetupFromProfile();
    setActiveTab (activeTab);
}

void VoiceSettingsComponent::saveProfileAs()
{
    // Only the proposal carries the date: the profile takes the name the chooser returns, and a
    // cancelled chooser leaves it as it was.
    const auto proposed = proposedVoiceProfileName (editor.currentVoiceProfile.name, juce::Time::getCurrentTime());
    const auto folder = voiceProfilesFolder();
    folder.createDirectory();
    // Kept in a member because launchAsync returns at once and the chooser has to live until the
    // dialog answers.
    profileChooser = makeSaveCalibrationChooser (folder.getChildFile (proposed + ".gvc"));
    // Without a display the dialog has nowhere to appear.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    // The panel can be deleted while the dialog is open; the pointer is then null and the callback
    // does nothing.
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    profileChooser->launchAsync (ChooserModes::save,
                                [safe] (const juce::FileChooser& chooser)
                                {
                                    if (safe != nullptr)
                                        safe->finishSaveCalibrationAs (chooser.getResult());
                                });
}

void VoiceSettingsComponent::finishSaveCalibrationAs (const juce::File& chosen)
{
    // A cancelled dialog returns a default-constructed File.
    if (chosen == juce::File())
    {
        toast ("Not saved", "SAVE at the bottom keeps this calibration as a profile whenever you want.");
        return;
    }
    // The name is the chosen file's name up to its last dot; its folder is not used.
    const auto name = chosen.getFileNameWithoutExtension();
    // Only the emptiness check and the failure message use the cleaned name; the editor gets the
    // name as typed.
    const auto clean = juce::File::createLegalFileName (name).trim();
    if (clean.isEmpty())
        return;
    if (! editor.saveVoiceProfileAs (name))
    {
        toast ("Profile not saved", "Could not write " + clean + ".gvc in the profiles folder. The calibration keeps its name.");
        return;
    }
    chooseVoiceProfile();
    refreshCalibrationStatus();
    toast ("Profile saved", editor.currentVoiceProfile.name);
}

void VoiceSettingsComponent::buildCalPageHandlers()
{
    chooseVoiceProfile();
    profileBox.onChange = [this] { applyChosenProfile(); };
    saveAsButton.onClick = [this] { saveProfileAs(); };
    scanButton.onClick = [this] { chooseVoiceProfile(); };
    resetButton.onClick = [this] { resetCalibration(); };
    calibrateButton.onClick = [this] { toggleQuickCalibration(); };
    refreshCalibrationStatus();
    resetAllButton.onClick = [this] { resetAllVowelHolds(); };
    startGuidedButton.onClick = [this]
    {
        guidedSetupOpen = ! guidedSetupOpen;
        if (guidedSetupOpen)
        {
            guidedSection = 0;
            // Counting down makes the lowest incomplete section the last one written: with 1 and 3
            // incomplete, the value becomes 3 and then 1. With every section complete it stays 0.
            for (int s = CalibrationSection::kNumSections - 1; s >= 0; --s)
                if (! isCalibrationSectionComplete (s))
                    guidedSection = s;
        }
        startGuidedButton.setButtonText (guidedSetupOpen ? "EXIT" : "START GUIDED SETUP");
        fitTab = -1;   // the page grew or shrank: fit the panel's height to it again
        setActiveTab (activeTab);
    };
    fixGainButton.onClick = [this]
    {
        if (recommendedGainCutDb <= 0.0f)
            return;
        // The synchronous notification runs the knob's change handler before the warning is
        // cleared. A knob at 6 dB with a recommended cut of 4 goes to 2.
        gainKnob.setValue (gainKnob.getValue() - recommendedGainCutDb, juce::sendNotificationSync);
        gainWarningLevel = 0;
        resized();
        repaint();
    };
    for (int i = 0; i < CalibrationSection::kMaxSteps; ++i)
    {
        stepButtons[(size_t) i].onClick = [this, i] { toggleCalibrationStep (i); };
        stepRedoButtons[(size_t) i].onClick = [this, i]
        {
            if (guidedSection == CalibrationSection::vowels)
            {
                // A hold already under way is the one meant; else the hold last clicked or finished;
                // else, while capturing, the one being waited for.
                int hold = -1;
                // With 3 voiced ticks or fewer the hold does not yet count as under way, and the
                // last one is redone instead.
                if (guidedTakeRunning && holdVoicedTicks > 3)
                    hold = nextHold;
                else if (lastHold >= 0)
                    hold = lastHold;
                else if (guidedTakeRunning)
                    hold = nextHold;
                // hold is still -1 when nothing is being captured and there is no last hold.
                if (! juce::isPositiveAndBelow (hold, kNumHolds))
                    return;
                // Both marks are cleared before the review, so that it finds this hold not done.
                holdDone[(size_t) hold] = holdHasData[(size_t) hold] = false;
                reviewVowelCalibration();
                nextHold = hold;
                // Ticks counted for another hold must not carry over into this one.
                holdVoicedTicks = holdArmTicks = 0;
                if (! guidedTakeRunning)
                    toggleCalibrationStep (0);
                repaint();
                return;
            }
            if (guidedSection >= 0)
            {
                // The old levels are dropped before the step starts again, so they do not mix with
                // the new ones.
                calStepLevelCount[guidedSection][i] = 0;
                calStepCaptured[(size_t) guidedSection][(size_t) i] = false;
                toggleCalibrationStep (i);
            }
        };
    }
}
