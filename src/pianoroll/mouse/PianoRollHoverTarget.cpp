// What lies on top under the pointer among the open panels: the bodies of the open panels, walked
// from the last painted to the first, so hover and presses agree with what is drawn.
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "pianoroll/view/RollViewSteps.h"

#include <utility>

RollPanel RollMouseHandlers::topPanelAt (juce::Point<float> at) const
{
    const auto& flags = roll.panelFlags;
    const auto over = [at] (bool open, auto body) { return open && body().contains (at); };

    // Last painted first.
    const std::pair<RollPanel, bool> stack[] {
        { RollPanel::playbackSettings, over (flags.playbackSettingsPanelOpen, [this] { return roll.settingsPanels->layoutPlaybackSettingsPanel().panel; }) },
        { RollPanel::stretch, over (flags.stretchPanelOpen, [this] { return roll.settingsPanels->layoutStretchPanel().panel; }) },
        { RollPanel::setPitch, over (flags.setPitchPanelOpen, [this] { return roll.settingsPanels->layoutSetPitchPanel().panel; }) },
        { RollPanel::tuningSnap, over (flags.tuningSnapPanelOpen, [this] { return roll.settingsPanels->layoutTuningSnapPanel().tuningSnapPanelBounds; }) },
        { RollPanel::recording, over (flags.recordingPanelOpen, [this] { return roll.recordingPanels->recordingPanelBounds; }) },
        { RollPanel::mpeDefaults, over (flags.mpeDefaultsOpen, [this] { return roll.recordingPanels->layoutMpeDefaultsPanel().panel; }) },
        { RollPanel::controllerRecord, over (flags.ccRecordPanelOpen, [this] { return roll.recordingPanels->ccRecordPanelBounds; }) },
        { RollPanel::link, over (flags.linkPanelOpen, [this] { return roll.linkPanelState->layoutLinkPanel().panel; }) },
        { RollPanel::scanAudio, flags.scanAudioPanelOpen && roll.getLocalBounds().toFloat().contains (at) },
        { RollPanel::camera, over (flags.cameraPanelOpen, [this] { return roll.settingsPanels->layoutCameraPanel().panel; }) },
        { RollPanel::preferences, over (flags.preferencesOpen, [this] { return roll.settingsPanels->layoutPreferencesPanel().cardBounds; }) },
        { RollPanel::exportPanel, over (flags.exportPanelOpen, [this] { return RollViewSteps { roll }.getExportPanelBounds().toFloat(); }) },
        { RollPanel::design, over (flags.designPanelOpen, [this] { return roll.designPanel->layoutDesignPanel().panel; }) },
        { RollPanel::help, over (flags.helpPanelOpen, [this] { return roll.settingsPanels->layoutHelpPanel().panel; }) },
        { RollPanel::noteDesign, over (flags.noteDesignOpen, [this] { return RollPanelCommands { roll }.getCentredPanelBounds().toFloat(); }) },
    };

    for (const auto& [panel, hit] : stack)
        if (hit)
            return panel;
    return RollPanel::none;
}

bool RollMouseHandlers::panelCoveredAt (RollPanel panel, juce::Point<float> at) const
{
    // The panels are listed in the order they are painted.
    return static_cast<int> (topPanelAt (at)) > static_cast<int> (panel);
}

bool RollMouseHandlers::navigationCoveredAt (juce::Point<float> at) const
{
    // The floating panel is painted right after the Scan Audio panel.
    return roll.viewModel.navigationFloating ? panelCoveredAt (RollPanel::scanAudio, at) : topPanelAt (at) != RollPanel::none;
}
