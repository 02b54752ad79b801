// Piano roll: what the editor's top-bar menus open or reset in the roll (panels, the image overlay,
// the timeline length, the armed controller lanes).
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "pianoroll/panels/RollSettingsPanels.h"

// Keeps the state behind the roll's menus: each opener or reset writes flags or values on the
// editor and then repaints, so the drawing follows. An overlay image counts as present only while
// it is both switched on and valid. Help also needs the animation timer running, and the lane arms
// live in a map keyed by lane id.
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

void PianoRollEditor::restartHelpDemo()
{
    settingsPanels->clearPractice();
    // Called even when the timer already runs, in which case its countdown starts over.
    startTimer (kTimerPeriodMs);
    repaint();
}

bool RollCoreSteps::isPanelOpen (MenuPanel panel) const noexcept
{
    const auto& flags = roll.panelFlags;
    switch (panel)
    {
        case MenuPanel::help:        return flags.helpPanelOpen;
        case MenuPanel::shortcuts:   return flags.shortcutOverlayOpen;
        case MenuPanel::design:      return flags.designPanelOpen;
        case MenuPanel::preferences: return flags.preferencesOpen;
        case MenuPanel::camera:      return flags.cameraPanelOpen;
        case MenuPanel::stretch:     return flags.stretchPanelOpen;
    }
    // Reached only by a value outside the listed panels, which then reads as closed.
    return false;
}

void PianoRollEditor::resetTimelineLength()
{
    viewModel.timelineBeats = PianoRollView::kMinTimelineBeats;
    viewModel.storedTimelineBeats = PianoRollView::kMinTimelineBeats;
    repaint();
}

bool PianoRollEditor::isLaneRecordArmed (int laneId) const
{
    // Looks up with find, so asking about an unknown lane reads as not armed and adds no entry.
    const auto entry = recordArms.laneRecordArmed.find (laneId);
    return entry != recordArms.laneRecordArmed.end() && entry->second;
}

void PianoRollEditor::toggleLaneRecordArm (int laneId)
{
    // The index operator creates a missing entry as false, so the first toggle of a lane arms it.
    auto& armed = recordArms.laneRecordArmed[laneId];
    armed = ! armed;
}
