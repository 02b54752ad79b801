// Core: the toast (one slot, replaced at once, fading while it rises), the fixed toasts, and the two
// deferred actions the editor window's tick runs for the roll: right-click menus that open after
// their delay, and the take-back of a press-and-hold nobody decided.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"

namespace
{
constexpr float kToastRiseStep = 0.4f;          // px per tick
constexpr float kToastFadeStep = 0.0055f;       // alpha per tick: 182 ticks from 1 to 0
constexpr std::int64_t kMenuDelayMs = 250;
constexpr juce::uint32 kHoldRevertMs = 1300;
} // namespace

void PianoRollEditor::showToast (const juce::String& title, const juce::String& message)
{
    toastTitle = title;
    toastMessage = message;
    toastShown = true;
    toastAlpha = 1.0f;
    toastRise = 0.0f;
    repaint();
}

void PianoRollEditor::advanceToast()
{
    if (! toastShown)
        return;

    toastRise += kToastRiseStep;
    toastAlpha -= kToastFadeStep;

    if (toastAlpha <= 0.0f)
    {
        toastAlpha = 0.0f;
        toastShown = false;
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

    if (deferredNoteMenu && deferredNoteMenuId >= 0 && now - deferredNoteMenuMs >= kMenuDelayMs)
    {
        pendingNoteMenu.noteId = deferredNoteMenuId;
        deferredNoteMenu = false;
        deferredNoteMenuId = -1;
        pendingNoteMenu.active = true;
        pendingNoteMenu.x = deferredNoteMenuX;
        showNoteContextMenu();
    }

    if (deferredPointMenu && deferredPointMenuNoteId >= 0 && now - deferredPointMenuMs >= kMenuDelayMs)
    {
        const int noteId = deferredPointMenuNoteId, index = deferredPointMenuIndex;
        deferredPointMenu = false;
        deferredPointMenuNoteId = -1;
        deferredPointMenuIndex = -1;
        showPitchPointMenu (noteId, index, deferredPointMenuX, deferredPointMenuY);
    }

    // A quick-delete right press held on a pitch point: its menu opens while the button is still down,
    // and the release then finds nothing left to delete.
    if (quickDeletePointPress.active && quickDeletePointPress.noteId >= 0 && now - quickDeletePointPress.timeMs >= kMenuDelayMs)
    {
        const auto press = quickDeletePointPress;
        quickDeletePointPress = {};
        showPitchPointMenu (press.noteId, press.pointIndex, press.x, press.y);
    }
}

void PianoRollEditor::revertHeldPreview()
{
    if (! holdRingActive)
        return;

    const juce::uint32 now = tickClocks.counterMs ? tickClocks.counterMs() : juce::Time::getMillisecondCounter();

    if (now - holdStartMs >= kHoldRevertMs)
    {
        wholeNoteGrab = true;
        // The press pushed one snapshot: undo takes the notes back to before it, and the new
        // snapshot leaves the history as long as it was.
        sequence->undo();
        loadGrooveFromSequence();
        sequence->pushUndoSnapshot();
        syncNotesFromModel();
        holdRingActive = false;
        holdSegmentActive = false;
        holdNoteId = holdPointA = holdPointB = -1;
        setMouseCursor (getToolCursor());
    }

    repaint();
}
