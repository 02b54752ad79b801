// Edit operations: Escape over the note tools' floating dialogs, tried by the roll's key handler
// after its panels and before it stops playback.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/tools/TuneDialog.h"

#include "modulation/panels/LFODialog.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/RollLfoCommands.h"

namespace
{
/** Calls the callback when installed; true when it was. */
bool call (const std::function<void()>& callback)
{
    if (! callback)
        return false;
    const auto copy = callback;   // the callback may delete its dialog and with it the original
    copy();
    return true;
}
} // namespace

bool NoteTools::cancelFirstOpenDialog (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();

    // The first open dialog with a cancel action restores the notes it changed and closes. The
    // Quantize and Groove dialogs are not among them: with one of those open, Escape stops the sounds.
    const std::function<void()>* cancels[] = {
        RollLfoCommands { roll }.getLfoDialog() != nullptr ? &RollLfoCommands { roll }.getLfoDialog()->onCancel : nullptr,
        state.rampDialog != nullptr ? &state.rampDialog->onCancel : nullptr,
        state.strumDialog != nullptr ? &state.strumDialog->onCancel : nullptr,
        state.chopPreviewDialog != nullptr ? &state.chopPreviewDialog->onCancel : nullptr,
        state.unisonDialog != nullptr ? &state.unisonDialog->onCancel : nullptr,
        roll.tuneDialog != nullptr ? &roll.tuneDialog->onCancel : nullptr,
    };
    for (const auto* cancel : cancels)
        if (cancel != nullptr && call (*cancel))
            return true;
    return false;
}
