// What lies on top under the pointer among the open panels: the bodies of the open panels, walked
// from the last painted to the first, so hover and presses agree with what is drawn.
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "pianoroll/view/RollViewSteps.h"

#include <utility>
#include <vector>

// Answers the open panels as pairs of panel and body, in the reverse of the painting order.
// topPanelAt stops at the first body that holds the point, so moving a line here changes which
// panel gets the pointer where two overlap.
std::vector<std::pair<RollPanel, juce::Rectangle<float>>> RollMouseHandlers::openPanelBodies() const
{
    const auto& flags = roll.panelFlags;
    std::vector<std::pair<RollPanel, juce::Rectangle<float>>> bodies;
    // The body comes as a callable, so the layout of a closed panel is not computed.
    const auto add = [&bodies] (RollPanel panel, bool open, auto body)
    {
        if (open)
            bodies.emplace_back (panel, body());
    };

    // Last painted first.
    add (RollPanel::playbackSettings, flags.playbackSettingsPanelOpen, [this] { return roll.settingsPanels->layoutPlaybackSettingsPanel().panel; });
    add (RollPanel::stretch, flags.stretchPanelOpen, [this] { return roll.settingsPanels->layoutStretchPanel().panel; });
    // Where panelFit is used here, inPanel can map an event with the same fit: the place of the
    // body on screen and the pointer's place inside it have to come from one fit.
    add (RollPanel::setPitch, flags.setPitchPanelOpen, [this] { return panelFit (RollPanel::setPitch).shown (roll.settingsPanels->layoutSetPitchPanel().panel); });
    add (RollPanel::tuningSnap, flags.tuningSnapPanelOpen, [this] { return roll.settingsPanels->layoutTuningSnapPanel().tuningSnapPanelBounds; });
    add (RollPanel::recording, flags.recordingPanelOpen, [this] { return panelFit (RollPanel::recording).shown (roll.recordingPanels->recordingPanelBounds); });
    add (RollPanel::mpeDefaults, flags.mpeDefaultsOpen, [this] { return panelFit (RollPanel::mpeDefaults).shown (roll.recordingPanels->layoutMpeDefaultsPanel().panel); });
    add (RollPanel::controllerRecord, flags.ccRecordPanelOpen, [this] { return roll.recordingPanels->ccRecordPanelBounds; });
    add (RollPanel::link, flags.linkPanelOpen, [this] { return roll.linkPanelState->layoutLinkPanel().panel; });
    // Scan Audio takes the whole editor, so while it is open no panel listed below it is found at
    // a point inside the editor.
    add (RollPanel::scanAudio, flags.scanAudioPanelOpen, [this] { return roll.getLocalBounds().toFloat(); });
    add (RollPanel::camera, flags.cameraPanelOpen, [this] { return panelFit (RollPanel::camera).shown (roll.settingsPanels->layoutCameraPanel().panel); });
    add (RollPanel::preferences, flags.preferencesOpen, [this] { return roll.settingsPanels->layoutPreferencesPanel().cardBounds; });
    add (RollPanel::exportPanel, flags.exportPanelOpen, [this] { return RollViewSteps { roll }.getExportPanelBounds().toFloat(); });
    add (RollPanel::design, flags.designPanelOpen, [this] { return roll.designPanel->layoutDesignPanel().panel; });
    add (RollPanel::help, flags.helpPanelOpen, [this] { return roll.settingsPanels->layoutHelpPanel().panel; });
    add (RollPanel::noteDesign, flags.noteDesignOpen, [this] { return RollPanelCommands { roll }.getCentredPanelBounds().toFloat(); });
    return bodies;
}

// Measures the body of the panel against the editor's bounds. A panel without a case here hands
// PanelFit::of an empty rectangle.
PanelFit RollMouseHandlers::panelFit (RollPanel panel) const
{
    const auto body = [this, panel]() -> juce::Rectangle<float>
    {
        if (panel == RollPanel::setPitch)
            return roll.settingsPanels->layoutSetPitchPanel().panel;
        if (panel == RollPanel::recording)
            return roll.recordingPanels->layoutRecordingPanel().panel;
        if (panel == RollPanel::mpeDefaults)
            return roll.recordingPanels->layoutMpeDefaultsPanel().panel;
        if (panel == RollPanel::camera)
            return roll.settingsPanels->layoutCameraPanel().panel;
        // Here it is the laid-out body, not the whole editor that openPanelBodies gives for the
        // same panel.
        if (panel == RollPanel::scanAudio)
            return ScanPanels::layoutScanAudioPanel (roll.getLocalBounds(), roll.processor).body;
        return {};
    }();
    return PanelFit::of (body, roll.getLocalBounds().toFloat());
}

// Gives the event in the panel's own coordinates when the panel is fitted, otherwise the event as
// it came.
juce::MouseEvent RollMouseHandlers::inPanel (RollPanel panel, const juce::MouseEvent& e) const
{
    const auto fit = panelFit (panel);
    return fit.fitted ? e.withNewPosition (fit.toPanel (e.position)) : e;
}

RollPanel RollMouseHandlers::topPanelAt (juce::Point<float> at) const
{
    for (const auto& [panel, body] : openPanelBodies())
        if (body.contains (at))
            return panel;
    return RollPanel::none;
}

// Needs the RollPanel values to rise in painting order, with none below the panels, or free space
// would count as cover. The comparison is strict, so a panel does not cover itself.
bool RollMouseHandlers::panelCoveredAt (RollPanel panel, juce::Point<float> at) const
{
    // The panels are listed in the order they are painted.
    return static_cast<int> (topPanelAt (at)) > static_cast<int> (panel);
}

// With Scan Audio on top, a floating navigation panel still counts as free, because the strict
// comparison fails; one that does not float is covered by whichever panel is open at the point.
bool RollMouseHandlers::navigationCoveredAt (juce::Point<float> at) const
{
    // The floating panel is painted right after the Scan Audio panel.
    return roll.viewModel.navigationFloating ? panelCoveredAt (RollPanel::scanAudio, at) : topPanelAt (at) != RollPanel::none;
}
