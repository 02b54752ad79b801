// Piano roll: what the editor's top-bar menus open or reset in the roll (panels, the image overlay,
// the timeline length, the armed controller lanes).
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/view/RollImageOverlay.h"

bool PianoRollEditor::hasOverlayImage() const noexcept
{
    return imageOverlay->overlayShown && imageOverlay->overlayImage.isValid();
}

void PianoRollEditor::clearOverlayImage()
{
    imageOverlay->overlayShown = false;
    imageOverlay->overlayImage = {};
    imageOverlay->overlayFrames.clear();
    imageOverlay->overlayFrameIndex = 0;
    repaint();
}

void PianoRollEditor::openHelpPanel()
{
    panelFlags.helpPanelOpen = true;
    // The panel fades in on the roll's animation timer.
    if (! isTimerRunning())
        startTimer (kTimerPeriodMs);
    repaint();
}

void PianoRollEditor::resetHelpPractice()
{
    // The Help panel keeps no practice notes, selection or drag of its own yet: what is left to reset
    // is the timer that animates the panel.
    if (! isTimerRunning())
        startTimer (kTimerPeriodMs);
    repaint();
}

bool PianoRollEditor::isPanelOpen (MenuPanel panel) const noexcept
{
    switch (panel)
    {
        case MenuPanel::help:        return panelFlags.helpPanelOpen;
        case MenuPanel::shortcuts:   return panelFlags.shortcutOverlayOpen;
        case MenuPanel::design:      return panelFlags.designPanelOpen;
        case MenuPanel::preferences: return panelFlags.preferencesOpen;
        case MenuPanel::camera:      return panelFlags.cameraPanelOpen;
        case MenuPanel::stretch:     return panelFlags.stretchPanelOpen;
    }
    return false;
}

void PianoRollEditor::resetTimelineLength()
{
    viewModel.timelineBeats = RollViewModel::kMinTimelineBeats;
    viewModel.storedTimelineBeats = RollViewModel::kMinTimelineBeats;
    repaint();
}

int PianoRollEditor::getTimelineBeats() const noexcept
{
    return viewModel.timelineBeats;
}

bool PianoRollEditor::isLaneRecordArmed (int laneId) const
{
    const auto entry = laneRecordArmed.find (laneId);
    return entry != laneRecordArmed.end() && entry->second;
}

void PianoRollEditor::toggleLaneRecordArm (int laneId)
{
    auto& armed = laneRecordArmed[laneId];
    armed = ! armed;
}
