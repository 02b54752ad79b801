// Core: the trigger setup dialog hosted by the roll. Opening copies the processor's cues into it,
// every edit in it is pushed to the processor at once, and closing pushes the final state, ends
// any key learn and removes it.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/paint/RollToolbarState.h"

#include <algorithm>
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
// toolbarState->cueEditor is a plain pointer to the open dialog, and roll.triggerDialog owns it; a
// non-null cueEditor is what "open" means to all the code here. toggleTriggerDialog sets both and
// wires the callbacks, through which the dialog reaches applyTriggerDialog, closeTriggerDialog and
// getRangeForNewCue. closeTriggerDialog clears both before the dialog is deleted, so a repeated
// close or a late change returns at the null check.
constexpr int kDialogRightGap = 52;
constexpr int kAutoMode = 0, kTriggerMode = 1;

TriggerCue defaultCue()
{
    TriggerCue cue;
    cue.note = TriggerCueTiming::kDefaultNote;
    cue.startBeat = 0.0;
    cue.endBeat = TriggerCueTiming::kAutomaticEnd;
    cue.allOctaves = true;
    cue.anyKey = true;
    cue.enabled = true;
    cue.colorIndex = 0;
    cue.name = "Trigger 1";
    return cue;
}
} // namespace

void RollPanelCommands::toggleTriggerDialog()
{
    if (roll.toolbarState->cueEditor != nullptr)
    {
        closeTriggerDialog();
        return;
    }

    auto dialog = std::make_unique<MidiTriggerDialog>();
    if (roll.processor != nullptr)
    {
        dialog->processor = roll.processor;
        dialog->cues = roll.processor->getTriggerCues();
        dialog->triggerEnabled = roll.processor->triggerEnabled.load (std::memory_order_acquire);
        dialog->loopWhileHeld = roll.processor->triggerLoopWhileHeld.load (std::memory_order_acquire);
    }
    // The fallback cue lives only in the dialog at first. Closing copies the list back even
    // without an edit, so with a processor present, opening and closing is enough to store it
    // there.
    if (dialog->cues.empty())
        dialog->cues.push_back (defaultCue());

    // The callbacks bind the roll itself, not this helper: helpers like this one are built as
    // temporaries, and a captured "this" would dangle once the call is over.
    dialog->rangeForNewCue = [&roll = roll] { return RollCoreSteps { roll }.getRangeForNewCue(); };
    dialog->onClose = [&roll = roll] { RollPanelCommands { roll }.closeTriggerDialog(); };
    dialog->onChange = [&roll = roll] { RollCoreSteps { roll }.applyTriggerDialog(); };

    roll.toolbarState->cueEditor = dialog.get();
    roll.addAndMakeVisible (*dialog);
    // Placed by the dialog's own size, near the right edge and centred vertically. With a roll of
    // 1200 by 800 and a dialog of 400 by 300, x is 1200 - 400 - 52 = 748 and y is 250.
    dialog->setBounds (roll.getWidth() - dialog->getWidth() - kDialogRightGap, (roll.getHeight() - dialog->getHeight()) / 2,
                       dialog->getWidth(), dialog->getHeight());
    dialog->toFront (true);
    // Moving the owner does not move the dialog, so the pointer stored in cueEditor above stays
    // valid.
    roll.triggerDialog = std::move (dialog);
    roll.repaint();
}

void RollCoreSteps::applyTriggerDialog()
{
    if (roll.processor == nullptr || roll.toolbarState->cueEditor == nullptr)
        return;

    roll.processor->getTriggerCues() = roll.toolbarState->cueEditor->cues;
    roll.processor->triggerEnabled.exchange (roll.toolbarState->cueEditor->triggerEnabled);
    roll.processor->triggerLoopWhileHeld.exchange (roll.toolbarState->cueEditor->loopWhileHeld);
    // Re-arming an unchanged request would move the generation and drop a key the audio thread
    // has just captured for it.
    if (roll.processor->triggerLearn.armedLearnCue.load (std::memory_order_acquire) != roll.toolbarState->cueEditor->learningCue)
        roll.processor->triggerLearn.armTriggerLearn (roll.toolbarState->cueEditor->learningCue);
    // Comes after the cues and both flags are written, so that the refresh sees the new values.
    roll.processor->refreshTriggerSnapshots();

    // A key learn (learningCue of 0 or more) forces trigger mode even while triggers are switched
    // off. closeTriggerDialog cancels the learn, so there the enabled flag alone decides.
    roll.playbackState.playbackMode = roll.toolbarState->cueEditor->triggerEnabled || roll.toolbarState->cueEditor->learningCue >= 0 ? kTriggerMode : kAutoMode;
    roll.processor->playbackMode.exchange (roll.playbackState.playbackMode);
    roll.repaint();
}

void RollPanelCommands::closeTriggerDialog()
{
    if (roll.toolbarState->cueEditor == nullptr)
        return;

    if (roll.processor != nullptr)
    {
        roll.processor->getTriggerCues() = roll.toolbarState->cueEditor->cues;
        roll.processor->triggerEnabled.exchange (roll.toolbarState->cueEditor->triggerEnabled);
        roll.processor->triggerLoopWhileHeld.exchange (roll.toolbarState->cueEditor->loopWhileHeld);
        roll.processor->cancelTriggerLearn();
        roll.processor->refreshTriggerSnapshots();
        roll.playbackState.playbackMode = roll.toolbarState->cueEditor->triggerEnabled ? kTriggerMode : kAutoMode;
        roll.processor->playbackMode.exchange (roll.playbackState.playbackMode);
    }

    // The close may come from the dialog's own callback: it is freed on a later turn, and until then
    // its timer must not reach the processor, which may be gone by then.
    roll.toolbarState->cueEditor->processor = nullptr;
    // Must follow the line above, which still reaches the dialog through this pointer.
    roll.toolbarState->cueEditor = nullptr;
    auto* dialog = roll.triggerDialog.release();
    roll.removeChildComponent (dialog);
    dialog->setVisible (false);
    // The lambda holds only the dialog's pointer, so the deletion does not depend on the roll
    // still existing.
    juce::MessageManager::callAsync ([dialog] { delete dialog; });
    roll.repaint();
}

// A shown, non-empty time range wins, then the span of the selected notes; { -1, -1 } means there
// is no range to offer. Selected notes at beat 2 with length 1 and at beat 4 with length 0.5 give
// { 2, 4.5 }.
std::pair<double, double> RollCoreSteps::getRangeForNewCue() const
{
    if (roll.toolbarState->timeRangeShown && roll.toolbarState->timeRangeStart < roll.toolbarState->timeRangeEnd)
        return { roll.toolbarState->timeRangeStart, roll.toolbarState->timeRangeEnd };

    if (! roll.noteSelection.selectedNoteIds.empty() && roll.processor != nullptr)
    {
        // The limits start out reversed, so a selection whose ids match no note, or that spans no
        // time, fails the end > start test and falls through.
        double start = 1.0e18, end = -1.0e18;
        for (const auto& note : roll.sequence->getNotes())
            if (roll.noteSelection.selectedNoteIds.count (note.id) != 0)
            {
                start = std::min (start, note.startBeat);
                end = std::max (end, note.startBeat + note.lengthBeats);
            }
        if (end > start)
            return { start, end };
    }
    return { -1.0, -1.0 };
}
