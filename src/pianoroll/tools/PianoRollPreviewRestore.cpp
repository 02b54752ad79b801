// Edit operations: the roll's side of the floating dialogs: placing them, previewing on a snapshot,
// committing as one undo step, cancelling, and closing the Visualizer windows.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/UiFonts.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/RollLfoEditing.h"

// Lets floating dialogs try out edits on the real notes while copies hold their state at opening.
// A preview writes its result into the sequence by note id without an undo step; a commit puts the
// copies back, takes the undo snapshot and writes the final result, while a cancel only puts the
// copies back. Commit and cancel empty the snapshot when done. The rest places dialogs inside the
// roll, keeps the flag for open tool dialogs up to date and takes down the Visualizer windows.
void RollToolCommands::restoreQuantizeSnapshot()
{
    FloatingDialogs::writeBackById (*roll.sequence, roll.toolPreviews->quantizeSnapshot);
}

// Writes to the sequence only: the snapshot stays filled, and syncing the roll's own notes is left
// to the caller.
void RollToolCommands::restoreGrooveSnapshot()
{
    FloatingDialogs::writeBackById (*roll.sequence, roll.toolPreviews->grooveNotesAtOpen);
}

// The flag is worked out afresh from the dialog pointers, so this has to run after a dialog has
// been set or released. The pitch LFO dialog counts only while pitchDialogOpen is set.
void RollToolSteps::refreshToolDialogOpen()
{
    const auto* tools = roll.noteToolState.get();
    const bool noteTool = tools != nullptr
                          && (tools->chopPreviewDialog != nullptr || tools->strumDialog != nullptr || tools->joinSettingsDialog != nullptr
                              || tools->rampDialog != nullptr);
    const bool pitchLfo = roll.lfoEditing->lfoDialog != nullptr && roll.lfoEditing->pitchDialogOpen;
    roll.panelFlags.toolDialogOpen = noteTool || pitchLfo;
}

void RollToolSteps::placeFloatingDialog (juce::Component& dialog, FloatingDialogs::Placement placement,
                                           int logicalWidth, int logicalHeight, FloatingDialogs::Focus focus)
{
    const auto scale = currentUiScaleFactor();
    dialog.setBounds (FloatingDialogs::placeDialog (placement, roll.getWidth(), roll.getHeight(),
                                                    FloatingDialogs::scaledSize (logicalWidth, scale),
                                                    FloatingDialogs::scaledSize (logicalHeight, scale)));
    dialog.setVisible (true);
    // addChildComponent leaves visibility as it is, which is why the dialog is made visible
    // separately.
    roll.addChildComponent (dialog);
    dialog.toFront (false);

    if (focus == FloatingDialogs::Focus::keyboard)
    {
        dialog.setWantsKeyboardFocus (true);

        // JUCE expects a component to be on screen before it grabs the focus, so a roll that is
        // not showing skips this.
        if (dialog.isShowing())
            dialog.grabKeyboardFocus();
    }
    else if (focus == FloatingDialogs::Focus::toFrontWithFocus)
    {
        dialog.toFront (true);
    }
}

// The result should be computed from the snapshot, not from the notes now in the sequence, or
// successive previews would add up.
void RollToolSteps::previewFromSnapshot (const std::vector<NoteData>& result)
{
    FloatingDialogs::writeBackById (*roll.sequence, result);
    roll.syncNotesFromModel();
    roll.repaint();
}

void RollToolSteps::commitSnapshotEdit (std::vector<NoteData>& snapshot, const std::vector<NoteData>& result)
{
    // The notes go back to their state at opening first, so the one undo step leads there.
    FloatingDialogs::writeBackById (*roll.sequence, snapshot);
    roll.sequence->pushUndoSnapshot();
    FloatingDialogs::writeBackById (*roll.sequence, result);
    snapshot.clear();
}

void RollToolSteps::cancelSnapshotEdit (std::vector<NoteData>& snapshot)
{
    FloatingDialogs::writeBackById (*roll.sequence, snapshot);
    snapshot.clear();
}

void RollToolCommands::closeAllVisualizers()
{
    for (auto& window : roll.visualizerWindows)
    {
        // Only some windows may be timers, hence the cast. Stopping them first prevents a further
        // tick during the teardown.
        if (auto* timer = dynamic_cast<juce::Timer*> (window.get()))
            timer->stopTimer();

        window->setVisible (false);
        roll.removeChildComponent (window.get());
    }

    roll.visualizerWindows.clear();

    // With no Visualizer left, the audio thread stops filling the rings nobody reads.
    if (roll.processor != nullptr)
        roll.processor->visualizer.visualizerOpen.store (false, std::memory_order_release);

    roll.repaint();
}
