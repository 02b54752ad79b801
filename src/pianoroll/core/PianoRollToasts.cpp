// Core: the toast (one slot, replaced at once, fading while it rises), the fixed toasts, and the two
// deferred actions the editor window's tick runs for the roll: right-click menus that open after
// their delay, and the take-back of a press-and-hold nobody decided.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/view/RollMenuRequests.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollTickState.h"
#include "pianoroll/paint/RollPaintOverlays.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
constexpr float kToastRiseStep = 0.4f;          // px per tick
constexpr float kToastFadeStep = 0.0055f;       // alpha per tick: 182 ticks from 1 to 0
constexpr std::int64_t kMenuDelayMs = 250;
constexpr juce::uint32 kHoldRevertMs = 1300;
} // namespace

void PianoRollEditor::showToast (const juce::String& title, const juce::String& message)
{
    hoverHints->toastTitle = title;
    hoverHints->toastMessage = message;
    hoverHints->toastShown = true;
    hoverHints->toastAlpha = 1.0f;
    hoverHints->toastRise = 0.0f;
    repaint();
}

void PianoRollEditor::advanceToast()
{
    if (! hoverHints->toastShown)
        return;

    hoverHints->toastRise += kToastRiseStep;
    hoverHints->toastAlpha -= kToastFadeStep;

    if (hoverHints->toastAlpha <= 0.0f)
    {
        hoverHints->toastAlpha = 0.0f;
        hoverHints->toastShown = false;
    }

    repaint();
}

void PianoRollEditor::toastPitchModeNeeded()
{
    showToast ("Switch to Pitch mode to place notes", "Press Alt+1 or click the Pitch lane button");
}

void PianoRollEditor::toastStuckNotes()
{
    showToast ("Stuck notes detected", "Press ESC to kill all notes");
}

void PianoRollEditor::toastMaxPolyphony()
{
    showToast ("Max polyphony reached (15 voices)", "Some notes may be cut off -- reduce overlapping notes at the playhead");
}

void PianoRollEditor::toastOutputDisabled()
{
    showToast ("Output is disabled", "Right-click the loop bar to re-enable output");
}

void PianoRollEditor::toastPauseHost()
{
    showToast ("Pause the DAW to use plugin playback", "Drag the playhead to set a start location");
}

//==================================================================================================
void PianoRollEditor::firePendingMenus()
{
    const std::int64_t now = tickClocks.wallMs ? tickClocks.wallMs() : juce::Time::currentTimeMillis();

    if (menuRequests->deferredNoteMenu && menuRequests->deferredNoteMenuId >= 0 && now - menuRequests->deferredNoteMenuMs >= kMenuDelayMs)
    {
        gesture->pendingNoteMenu.noteId = menuRequests->deferredNoteMenuId;
        menuRequests->deferredNoteMenu = false;
        menuRequests->deferredNoteMenuId = -1;
        gesture->pendingNoteMenu.active = true;
        gesture->pendingNoteMenu.x = menuRequests->deferredNoteMenuX;
        showNoteContextMenu();
    }

    if (menuRequests->deferredPointMenu && menuRequests->deferredPointMenuNoteId >= 0 && now - menuRequests->deferredPointMenuMs >= kMenuDelayMs)
    {
        const int noteId = menuRequests->deferredPointMenuNoteId, index = menuRequests->deferredPointMenuIndex;
        menuRequests->deferredPointMenu = false;
        menuRequests->deferredPointMenuNoteId = -1;
        menuRequests->deferredPointMenuIndex = -1;
        showPitchPointMenu (noteId, index, menuRequests->deferredPointMenuX, menuRequests->deferredPointMenuY);
    }
}

void PianoRollEditor::revertHeldPreview()
{
    if (! paintOverlays->holdRingActive)
        return;

    const juce::uint32 now = tickClocks.counterMs ? tickClocks.counterMs() : juce::Time::getMillisecondCounter();

    if (now - paintOverlays->holdStartMs >= kHoldRevertMs)
    {
        tickState->wholeNoteGrab = true;
        // The press held its start: putting that back takes back exactly what the hold changed. An
        // undo here would drop a start that nothing changed and take back the edit before the press.
        sequence->restoreHeldUndoSnapshot();
        loadGrooveFromSequence();
        syncNotesFromModel();
        paintOverlays->holdRingActive = false;
        paintOverlays->holdSegmentActive = false;
        paintOverlays->holdNoteId = paintOverlays->holdPointA = paintOverlays->holdPointB = -1;
        setMouseCursor (RollPanelCommands { *this }.getToolCursor());
    }

    repaint();
}
