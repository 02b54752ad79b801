// Voice settings panel: the CAL page's profile list, saving the calibration under a name, and the
// page's buttons that drive the guided setup.
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "voice/profiles/VoiceProfileFiles.h"

namespace
{
constexpr int kFirstSavedProfileId = 100;
}

void VoiceSettingsComponent::refreshProfileList()
{
    profileBox.clear (juce::dontSendNotification);
    profileBox.addSectionHeading ("Calibrated");
    const auto names = listVoiceProfileNames();
    for (int i = 0; i < names.size(); ++i)
        profileBox.addItem (names[i], kFirstSavedProfileId + i);
    const int index = names.indexOf (editor.currentVoiceProfile.name);
    if (index >= 0)
        profileBox.setSelectedId (kFirstSavedProfileId + index, juce::dontSendNotification);
}

void VoiceSettingsComponent::chooseVoiceProfile()
{
    const int id = profileBox.getSelectedId();
    if (id < kFirstSavedProfileId)
        return;
    if (! editor.loadVoiceProfileFile (profileBox.getItemText (profileBox.indexOfItemId (id))))
        toast ("Profile not loaded", profileBox.getText() + " is missing or is not a voice profile. Nothing was changed.");
    syncGuidedSetupFromProfile();
    setActiveTab (activeTab);
}

void VoiceSettingsComponent::saveCalibrationAsProfile()
{
    auto& profile = editor.currentVoiceProfile;
    if (profile.name.isEmpty())
        profile.name = "Voice " + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H%M");
    const auto folder = voiceProfilesFolder();
    activeChooser = std::make_unique<juce::FileChooser> ("Save calibration", folder.getChildFile (profile.name + ".gvc"), "*.gvc");
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    activeChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                [safe] (const juce::FileChooser& chooser)
                                {
                                    if (safe != nullptr)
                                        safe->finishSaveCalibrationAs (chooser.getResult());
                                });
}

void VoiceSettingsComponent::finishSaveCalibrationAs (const juce::File& chosen)
{
    if (chosen == juce::File())
    {
        toast ("Not saved", "SAVE at the bottom keeps this calibration as a profile whenever you want.");
        return;
    }
    // The name is the chosen file's name up to its last dot; its folder is not used.
    const auto name = chosen.getFileNameWithoutExtension();
    const auto clean = juce::File::createLegalFileName (name).trim();
    if (clean.isEmpty())
        return;
    if (! editor.saveVoiceProfileAs (name))
    {
        toast ("Profile not saved", "Could not write " + clean + ".gvc in the profiles folder. The calibration keeps its name.");
        return;
    }
    refreshProfileList();
    toast ("Profile saved", editor.currentVoiceProfile.name);
}

void VoiceSettingsComponent::buildCalPageHandlers()
{
    refreshProfileList();
    profileBox.onChange = [this] { chooseVoiceProfile(); };
    saveAsButton.onClick = [this] { saveCalibrationAsProfile(); };
    scanButton.onClick = [this] { refreshProfileList(); };
    resetButton.onClick = [this] { resetCalibration(); };
    resetAllButton.onClick = [this] { resetAllVowelHolds(); };
    startGuidedButton.onClick = [this]
    {
        guidedSetupRunning = ! guidedSetupRunning;
        if (guidedSetupRunning)
        {
            calSection = 0;
            for (int s = CalibrationSection::kNumSections - 1; s >= 0; --s)
                if (! isCalibrationSectionComplete (s))
                    calSection = s;
        }
        startGuidedButton.setButtonText (guidedSetupRunning ? "EXIT" : "START GUIDED SETUP");
        setActiveTab (activeTab);
    };
    for (int i = 0; i < CalibrationSection::kMaxSteps; ++i)
    {
        stepButtons[(size_t) i].onClick = [this, i] { toggleCalibrationStep (i); };
        stepRedoButtons[(size_t) i].onClick = [this, i]
        {
            if (calSection == CalibrationSection::vowels)
            {
                const int hold = juce::jlimit (0, kNumHolds - 1, lastHold >= 0 ? lastHold : nextHold);
                holdDone[(size_t) hold] = holdHasData[(size_t) hold] = false;
                reviewVowelCalibration();
                nextHold = hold;
                holdVoicedTicks = holdArmTicks = 0;
                if (! vowelCaptureRunning)
                    toggleCalibrationStep (i);
                repaint();
                return;
            }
            if (calSection >= 0)
            {
                calStepLevelCount[calSection][i] = 0;
                calStepCaptured[(size_t) calSection][(size_t) i] = false;
                toggleCalibrationStep (i);
            }
        };
    }
}
