// Core: what the editor's tick exchanges with the roll (the view values kept in the plug-in state)
// and the per-tick services it calls: the toast's fade, the once-only quick start, the panels'
// open state, and the look a recorded note takes when it enters the sketch.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"

namespace
{
constexpr int kToastHoldTicks = 120;          // about four seconds at the tick's 30 Hz
constexpr float kToastFadeStep = 0.05f;
} // namespace

void PianoRollEditor::setJoinSettings (const JoinSettings& j) noexcept
{
    joinLength = j.length;
    joinRandom = j.random;
    joinRandomMin = j.randomMin;
    joinRandomMax = j.randomMax;
}

void PianoRollEditor::setLookSettings (const LookSettings& look) noexcept
{
    noteWidthFactor = look.noteWidthFactor;
    pitchPointSize = look.pitchPointSize;
    playheadColour = look.playheadColour;
    playheadOpacity = look.playheadOpacity;
    playheadThickness = look.playheadThickness;
}

void PianoRollEditor::setTuningSnap (const TuningSnap& t) noexcept
{
    tuneSnapOn = t.on;
    tuneSnapIndex = t.index;
    tuneSnapHz = t.referenceHz;
}

void PianoRollEditor::applyTuningPreset()
{
    // The tuning presets and their dialog come with the tuning tools; until then the roll keeps
    // equal temperament and only remembers the choice.
    tuningLoaded = false;
}

//==================================================================================================
void PianoRollEditor::advanceToast()
{
    if (toastAlpha <= 0.0f)
        return;

    if (++toastAgeTicks <= kToastHoldTicks)
        return;

    toastAlpha = std::max (0.0f, toastAlpha - kToastFadeStep);
    repaint();
}

void PianoRollEditor::toastMaxPolyphony()
{
    showToast ("Max polyphony reached", "15 voices are sounding - further notes take over the oldest voices.");
}

void PianoRollEditor::toastStuckNotes()
{
    showToast ("Notes are still sounding", "Voices kept playing after the notes ended - press Esc to stop all notes.");
}

void PianoRollEditor::revertHeldPreview()
{
    // Hold-to-preview gestures come with the roll's tools; nothing is held until then.
}

void PianoRollEditor::firePendingMenus()
{
    // The note and point menus that open after a long press come with the roll's mouse handling.
}

void PianoRollEditor::advanceOverlayAnimation()
{
    // Animated background images come with the image overlay; a still image needs no step.
}

bool PianoRollEditor::isAnyPanelOpen() const noexcept
{
    return helpPanelOpen || designPanelOpen || noteDesignPanelOpen || exportPanelOpen || preferencesPanelOpen
        || cameraPanelOpen || scanAudioPanelOpen || tuningSnapPanelOpen || setPitchPanelOpen || stretchPanelOpen
        || playbackSettingsPanelOpen || recordingPanelOpen || mpeDefaultsPanelOpen || ccRecordPanelOpen
        || saveAsPatternPanelOpen || synthSwapConfirmOpen || linkMergePreviewOpen || shortcutOverlayOpen
        || toolDialogOpen || quickStartPanelOpen || simplifyDialog != nullptr;
}

bool PianoRollEditor::showQuickStartIfPending()
{
    // quickStartShown holds the settings' wish from construction until the panel has opened once.
    if (! quickStartShown)
        return false;

    quickStartShown = false;
    quickStartPanelOpen = true;
    repaint();
    return true;
}

void PianoRollEditor::beginVoiceFrames (int takeTarget)
{
    voiceTakeTarget = takeTarget;
}
