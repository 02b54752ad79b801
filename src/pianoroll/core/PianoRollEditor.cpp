// Core of the roll: construction and destruction order, and the copies of the note store.
#include "pianoroll/core/PianoRollEditor.h"

#include "dialogs/CustomNoteSettingsDialog.h"
#include "model/NoteSequence.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "pianoroll/tools/NoteToolState.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/UserThemeList.h"

PianoRollEditor::PianoRollEditor (NoteSequence& noteSequence)
    : sequence (&noteSequence)
{
    setWantsKeyboardFocus (true);
    setOpaque (true);

    initToolbarIcons();
    rebuildToolCursors();
    loadCustomChords();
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
