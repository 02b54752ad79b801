// Core of the roll: construction and destruction order, and the copies of the note store.
#include "pianoroll/core/PianoRollEditor.h"

#include "dialogs/CustomNoteSettingsDialog.h"
#include "model/NoteSequence.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "pianoroll/stamps/RollStampTool.h"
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
#include "pianoroll/tools/NoteToolState.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/UserThemeList.h"

PianoRollEditor::PianoRollEditor (NoteSequence& noteSequence)
    : sequence (&noteSequence),
      stamp (std::make_unique<RollStampTool> (*this)),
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
      gamepad (std::make_unique<RollGamepad> (*this))
{
    setWantsKeyboardFocus (true);
    setOpaque (true);

    initToolbarIcons();
    rebuildToolCursors();
    setMouseCursor (getToolCursor());
    stamp->loadCustomChords();
    UserThemeList::instance().reload();

    const auto& settings = UserSettings::instance();
    quickStartShown = settings.showQuickStartOnOpen;
    quickBarCollapsed = settings.quickBarCollapsed;
    actionToolbarCollapsed = quickBarCollapsed;

    applyThemeGridLook();
    updateHeaderLayout();
    startTimer (kTimerPeriodMs);
}

PianoRollEditor::~PianoRollEditor()
{
    // Open previews are taken back before anything else goes, so that closing the editor never
    // leaves a half-applied quantize or groove in the sketch.
    if (! quantizeSnapshot.empty())
        restoreQuantizeSnapshot();

    if (! grooveSnapshot.empty())
    {
        restoreGrooveSnapshot();
        liveGrooveSettings = savedGrooveSettings;
    }

    // Its Visualizers go with the roll: the audio thread need not fill rings nobody reads.
    if (! visualizerWindows.empty() && processor != nullptr)
        processor->visualizer.visualizerOpen.store (false, std::memory_order_release);

    stopTimer();
}

void PianoRollEditor::resized()
{
}

void PianoRollEditor::setPaintTimingFields (std::atomic<bool>* overlayEnabled, std::atomic<float>* totalMs) noexcept
{
    perfOverlayEnabled = overlayEnabled;
    paintTotalMs = totalMs;
}

void PianoRollEditor::syncNotesFromModel()
{
    // The version is read before the copies: an edit landing in between is copied now and once
    // more at the next call, never missed.
    const auto version = static_cast<std::int64_t> (sequence->getNotesVersion());

    if (version == localNotesVersion)
        return;

    auto notesCopy = sequence->getNotes();
    localNotes.swap (notesCopy);

    auto lanesCopy = sequence->getCCLanes();
    localLanes.swap (lanesCopy);

    localNotesVersion = version;
}

void PianoRollEditor::refreshLocalCCLanes()
{
    const auto version = sequence->getCCLanesVersion();

    if (version == localLanesVersion)
        return;

    auto lanesCopy = sequence->getCCLanes();
    localLanes.swap (lanesCopy);
    localLanesVersion = version;
}
