// Core: what the editor's tick exchanges with the roll (the view values kept in the plug-in state)
// and the per-tick services it calls: the once-only quick start, the panels' open state, and the
// look a recorded note takes when it enters the sketch.
#include "pianoroll/core/PianoRollEditor.h"
#include "dialogs/ScaleHighlightDialog.h"
#include "pianoroll/tools/TuneDialog.h"

#include "model/NoteSequence.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "pianoroll/curves/RollCurveTools.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "dialogs/CustomNoteSettingsDialog.h"
#include "modulation/panels/LFODialog.h"

#include <algorithm>
#include "pianoroll/tools/RollLfoEditing.h"

void PianoRollEditor::setJoinSettings (const RollJoinSettings& j) noexcept
{
    quickSettings.joinLength = j.length;
    quickSettings.joinRandom = j.random;
    quickSettings.joinRandomMin = j.randomMin;
    quickSettings.joinRandomMax = j.randomMax;
}

void PianoRollEditor::setLookSettings (const RollLookSettings& look) noexcept
{
    displaySettings.noteWidthFactor = look.noteWidthFactor;
    displaySettings.pitchPointSize = look.pitchPointSize;
    displaySettings.playheadColour = look.playheadColour;
    displaySettings.playheadOpacity = look.playheadOpacity;
    displaySettings.playheadThickness = look.playheadThickness;
}

void PianoRollEditor::setTuningSnap (const RollTuningSnap& t) noexcept
{
    tuningState.tuneSnapOn = t.on;
    tuningState.tuningPresetIndex = t.index;
    tuningState.tuneSnapHz = t.referenceHz;
}

void PianoRollEditor::advanceOverlayAnimation()
{
    // A still image has no frames to step through.
    if (! imageOverlay->overlayShown || imageOverlay->overlayFrames.size() < 2)
        return;

    const juce::uint32 now = tickClocks.counterMs ? tickClocks.counterMs() : juce::Time::getMillisecondCounter();
    imageOverlay->overlayElapsedMs += (double) (now - imageOverlay->overlayLastTickMs);
    imageOverlay->overlayLastTickMs = now;

    const auto count = (int) imageOverlay->overlayFrames.size();
    const int before = imageOverlay->overlayFrameIndex;
    imageOverlay->overlayFrameIndex = juce::jlimit (0, count - 1, imageOverlay->overlayFrameIndex);

    // One frame at most per tick: each frame shows for its delay, up to a tick longer.
    const int delayMs = imageOverlay->overlayFrames[(size_t) imageOverlay->overlayFrameIndex].delayMs;
    const double delay = delayMs > 0 ? delayMs : 100.0;
    if (imageOverlay->overlayElapsedMs >= delay)
    {
        imageOverlay->overlayElapsedMs -= delay;
        imageOverlay->overlayFrameIndex = (imageOverlay->overlayFrameIndex + 1) % count;
    }

    if (imageOverlay->overlayFrameIndex != before)
    {
        imageOverlay->overlayImage = imageOverlay->overlayFrames[(size_t) imageOverlay->overlayFrameIndex].image;
        repaint();
    }
}

bool PianoRollEditor::backdropShown() const noexcept
{
    const auto& f = panelFlags;
    return f.exportPanelOpen || f.preferencesOpen || f.cameraPanelOpen || f.scanAudioPanelOpen || f.tuningSnapPanelOpen
           || f.setPitchPanelOpen || f.stretchPanelOpen || f.playbackSettingsPanelOpen || f.recordingPanelOpen || f.mpeDefaultsOpen;
}

bool PianoRollEditor::isAnyPanelOpen() const noexcept
{
    if (panelFlags.helpPanelOpen || panelFlags.designPanelOpen || panelFlags.shortcutOverlayOpen || panelFlags.preferencesOpen
        || panelFlags.noteDesignOpen || panelFlags.cameraPanelOpen || panelFlags.exportPanelOpen || panelFlags.tuningSnapPanelOpen || panelFlags.scanAudioPanelOpen
        || panelFlags.stretchPanelOpen || panelFlags.playbackSettingsPanelOpen || panelFlags.setPitchPanelOpen || panelFlags.mpeDefaultsOpen || panelFlags.recordingPanelOpen
        || (performTake != nullptr && performTake->performPanelOpen))
        return true;

    // A floating dialog counts while it shows: its slot may still hold one that is on its way out.
    const auto shows = [] (const juce::Component* dialog) { return dialog != nullptr && dialog->isVisible(); };

    if (shows (curveTools->simplifyDialog.get()) || shows (triggerDialog.get()) || shows (tuneDialog.get())
        || shows (scaleHighlightDialog.get()) || shows (keyboardState->keyboardMidiDialog.get())
        || shows (keyNoteDialog.get()) || shows (lfoEditing->lfoDialog.get()))
        return true;

    if (noteToolState == nullptr)
        return false;

    const auto& tools = *noteToolState;
    return shows (tools.chopPreviewDialog.get()) || shows (tools.quantizeDialog.get()) || shows (tools.rampDialog.get())
        || shows (tools.strumDialog.get()) || shows (tools.arpDialog.get()) || shows (tools.unisonDialog.get())
        || shows (tools.grooveDialog.get()) || shows (tools.joinSettingsDialog.get());
}

bool PianoRollEditor::showQuickStartIfPending()
{
    if (! panelFlags.quickStartPending)
        return false;

    // The Quick Start is the Help panel: it closes through its own close mark like any opening of it.
    panelFlags.quickStartPending = false;
    panelFlags.helpPanelOpen = true;
    repaint();
    return true;
}
