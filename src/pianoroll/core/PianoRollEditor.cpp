// Core of the roll: construction and destruction order, and the copies of the note store.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/view/RollViewSteps.h"

#include "dialogs/CustomNoteSettingsDialog.h"
#include "dialogs/ScaleHighlightDialog.h"
#include "editor/ConfirmDialog.h"
#include "pianoroll/tools/TuneDialog.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/paint/RollChopCache.h"
#include "pianoroll/paint/RollLayerShift.h"
#include "pianoroll/paint/RollNoteLayerCache.h"
#include "pianoroll/paint/RollPaintCaches.h"
#include "pianoroll/view/RollExportPanel.h"
#include "pianoroll/core/RollDropPreview.h"
#include "pianoroll/view/RollVoiceTrace.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/core/RollClipboards.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/core/RollTickState.h"
#include "pianoroll/view/RollMenuRequests.h"
#include "pianoroll/curves/RollCurveTools.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/tools/RollLfoEditing.h"
#include "pianoroll/paint/RollNavigationView.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "pianoroll/view/RollGamepad.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/paint/RollPaintOverlays.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/paint/RollSpectrogramTrace.h"
#include "pianoroll/paint/RollCurveRunner.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"
#include "pianoroll/tools/NoteToolState.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/UserThemeList.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollLayoutUpdates.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/tools/RollToolCommands.h"

// Builds the roll, ties it to a note sequence held by pointer, and keeps local copies of that
// sequence's notes and controller lanes. The roll owns its helper objects, and nearly all of them
// take a reference to it while it is still being constructed, so their constructors must not rely
// on members that are set up later. Short-lived step objects wrap the roll for single calls and
// work on its state. The local copies are renewed only when a version number differs from the one
// last recorded. The accessors at the end reach into the helpers, which exist from construction to
// destruction.
PianoRollEditor::PianoRollEditor (NoteSequence& noteSequence)
    : sequence (&noteSequence),
      stamp (std::make_unique<RollStampTool> (*this)),
      performTake (std::make_unique<RollPerformTake> (*this)),
      chopCache (std::make_unique<RollChopCache> (*this)),
      exportPanelState (std::make_unique<RollExportPanel> (*this)),
      fileDrop (std::make_unique<RollDropPreview> (*this)),
      voiceTake (std::make_unique<RollVoiceTrace> (*this)),
      followCamera (std::make_unique<RollFollowCamera> (*this)),
      helpOverlay (std::make_unique<RollHelpOverlay> (*this)),
      clipboards (std::make_unique<RollClipboards> (*this)),
      keyboardState (std::make_unique<RollKeyboardState> (*this)),
      tickState (std::make_unique<RollTickState> (*this)),
      menuRequests (std::make_unique<RollMenuRequests> (*this)),
      curveTools (std::make_unique<RollCurveTools> (*this)),
      toolbarState (std::make_unique<RollToolbarState> (*this)),
      hoverHints (std::make_unique<RollHoverHints> (*this)),
      recordingPanels (std::make_unique<RollRecordingPanels> (*this)),
      noteDesignPanel (std::make_unique<RollNoteDesignPanel> (*this)),
      settingsPanels (std::make_unique<RollSettingsPanels> (*this)),
      linkPanelState (std::make_unique<RollLinkPanel> (*this)),
      designPanel (std::make_unique<RollDesignPanel> (*this)),
      expressionEditor (std::make_unique<RollExpressionEditor> (*this)),
      lfoOverlay (std::make_unique<RollLfoOverlay> (*this)),
      lfoEditing (std::make_unique<RollLfoEditing> (*this)),
      navigation (std::make_unique<RollNavigationView> (*this)),
      imageOverlay (std::make_unique<RollImageOverlay> (*this)),
      gamepad (std::make_unique<RollGamepad> (*this)),
      gesture (std::make_unique<RollGesture> (*this)),
      paintOverlays (std::make_unique<RollPaintOverlays> (*this)),
      cardBounds (std::make_unique<RollCardBounds> (*this)),
      cursors (std::make_unique<RollCursors> (*this)),
      spectrogramTrace (std::make_unique<RollSpectrogramTrace> (*this)),
      curveRunner (std::make_unique<RollCurveRunner> (*this)),
      toolPreviews (std::make_unique<RollNoteToolPreviews> (*this)),
      paintCaches (std::make_unique<RollPaintCaches>())
{
    setWantsKeyboardFocus (true);
    // An opaque component promises JUCE to paint its whole area, because nothing behind it is
    // drawn; an unpainted region would show stale pixels.
    setOpaque (true);

    RollPaintCommands { *this }.initToolbarIcons();
    RollPanelCommands { *this }.rebuildToolCursors();
    setMouseCursor (RollPanelCommands { *this }.getToolCursor());
    stamp->loadCustomChords();
    UserThemeList::instance().reload();

    const auto& settings = UserSettings::instance();
    panelFlags.quickStartPending = settings.showQuickStartOnOpen;
    panelFlags.quickBarCollapsed = settings.quickBarCollapsed;
    // The collapsed state is held twice, in panelFlags and in the toolbar state, and both must
    // start out equal.
    toolbarState->actionToolbarCollapsed = panelFlags.quickBarCollapsed;

    applyThemeGridLook();
    RollLayoutUpdates { *this }.updateHeaderLayout();
    // Started last, so that no tick can arrive before the icons, cursors, settings and header
    // layout are in place.
    startTimer (kTimerPeriodMs);
}

PianoRollEditor::~PianoRollEditor()
{
    // Open previews are taken back before anything else goes, so that closing the editor never
    // leaves a half-applied quantize or groove in the sketch.
    if (! toolPreviews->quantizeSnapshot.empty())
        RollToolCommands { *this }.restoreQuantizeSnapshot();

    if (! toolPreviews->grooveNotesAtOpen.empty())
    {
        // Notes and settings go back together; restoring only the notes would leave the live
        // groove settings at values that were merely being previewed.
        RollToolCommands { *this }.restoreGrooveSnapshot();
        toolPreviews->liveGrooveSettings = toolPreviews->grooveAtOpen;
    }

    // Its Visualizers go with the roll: the audio thread need not fill rings nobody reads.
    if (! visualizerWindows.empty() && processor != nullptr)
        processor->visualizer.visualizerOpen.store (false, std::memory_order_release);

    // Members are destroyed only after this body ends, so the timer stops while the helpers its
    // ticks may use are still alive.
    stopTimer();
}

// Empty because the coordinate functions read getWidth and getHeight on each call, so no size
// needs refreshing here.
void PianoRollEditor::resized()
{
}

// Only the pointers are kept, so both atomics must outlive their use by the roll or be replaced
// through another call.
void PianoRollEditor::setPaintTimingFields (std::atomic<bool>* overlayEnabled, std::atomic<float>* totalMs) noexcept
{
    perfOverlayEnabled = overlayEnabled;
    paintTotalMs = totalMs;
}

// Replaces the contents of localNotes and localLanes, so references, pointers and iterators into
// either must not be held across a call.
void PianoRollEditor::syncNotesFromModel()
{
    // The version is read before the copies: an edit landing in between is copied now and once
    // more at the next call, never missed.
    const auto version = static_cast<std::int64_t> (sequence->getNotesVersion());

    // Any difference triggers a copy, not just a higher number, so an unchanged sequence costs one
    // comparison.
    if (version == localNotesVersion)
        return;

    // Assigned over the old copy: a big sketch re-synced on every step of a preview would otherwise
    // free and allocate every note's curves each time.
    sequence->copyNotesInto (localNotes);

    auto lanesCopy = sequence->getCCLanes();
    // The swap hands the old lanes to the temporary, which frees them when the function returns.
    // localLanesVersion is left alone, so refreshLocalCCLanes may copy the same lanes once more.
    localLanes.swap (lanesCopy);

    // Records the number read at the top, not a fresh one. If an edit moves the sequence from 7 to
    // 8 during the copy, 7 is stored and the next call sees the difference; reading again here
    // would store 8 and could hide that edit.
    localNotesVersion = version;
}

// Lanes have a version of their own, so a change to them alone can be picked up without copying
// the notes and their curves.
void RollNoteEditSteps::refreshLocalCCLanes()
{
    // Read before the copy for the same reason as in syncNotesFromModel: a late edit then causes a
    // second copy instead of being lost.
    const auto version = roll.sequence->getCCLanesVersion();

    if (version == roll.localLanesVersion)
        return;

    auto lanesCopy = roll.sequence->getCCLanes();
    roll.localLanes.swap (lanesCopy);
    roll.localLanesVersion = version;
}

//==================================================================================================
// Accessors over the concerns' state, out of line so that the roll's header needs only their names.

const juce::String& PianoRollEditor::getToastTitle() const noexcept
{
    // Returns a reference into hoverHints, so the text can change under a caller that keeps it;
    // copy it to hold on to it.
    return hoverHints->toastTitle;
}

const juce::String& PianoRollEditor::getToastMessage() const noexcept
{
    return hoverHints->toastMessage;
}

void PianoRollEditor::setFollowMode (int mode) noexcept
{
    playbackState.followMode = mode;

    // Only switching off clears the followed note. Changing from one active mode to another keeps
    // the id, so the camera does not lose its note.
    if (mode == followOff)
        followCamera->followNoteId = -1;
}

int RollViewSteps::getExportTab() const noexcept
{
    return roll.exportPanelState->exportTab;
}

const MpeExportOptions& RollCoreSteps::getMpeExportOptions() const noexcept
{
    // Refers to the panel's live options, not a snapshot, so later changes in the panel show
    // through.
    return roll.exportPanelState->mpeExportOptions;
}

KeyboardMidiDialog* RollCoreSteps::getKeyboardMidiDialog() const noexcept
{
    // Ownership stays with keyboardState: the pointer is null while no dialog is held, and callers
    // must neither delete it nor keep it past the dialog's life.
    return roll.keyboardState->keyboardMidiDialog.get();
}

SimplifyDialog* RollCoreSteps::getSimplifyDialog() const noexcept
{
    // Same terms as the keyboard dialog above, with curveTools as the owner; test for null before
    // use.
    return roll.curveTools->simplifyDialog.get();
}

bool RollCoreSteps::isToastVisible() const noexcept
{
    // A toast that is still fading counts as visible until its alpha reaches zero.
    return roll.hoverHints->toastAlpha > 0.0f;
}

bool RollCoreSteps::isCountInActive() const noexcept
{
    return roll.tickState->countIn.active;
}

bool RollCoreSteps::isComputerKeyboardEnabled() const noexcept
{
    return roll.keyboardState->keyboardMidiEnabled;
}

void RollCoreSteps::setComputerKeyboardEnabled (bool on) noexcept
{
    // Changes the flag and nothing else; notes already sounding from held keys are not ended here.
    roll.keyboardState->keyboardMidiEnabled = on;
}

const std::vector<VoiceTracePoint>& RollCoreSteps::getVoiceTrace() const noexcept
{
    // Hands out the live vector without copying it. Points added later may reallocate it, so
    // iterators and element references must not outlast the current use.
    return roll.voiceTake->voiceTrace;
}

int RollCoreSteps::getVoiceRouteKind() const noexcept
{
    return roll.voiceTake->voiceRouteKind;
}

bool PianoRollEditor::isLiveTraceOn() const noexcept
{
    return voiceTake->liveTraceOn;
}
