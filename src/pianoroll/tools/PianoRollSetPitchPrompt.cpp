// Edit operations: the Set Pitch prompt of a selection of notes, one target pitch for all of them.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/NoteNames.h"
#include "pianoroll/mouse/PitchTargets.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "tuning/PitchText.h"

namespace
{
constexpr int kPromptOk = 1, kPromptCancel = 0;
} // namespace

/** The answer to the Set Pitch prompt: OK lands every note the prompt was opened for on the typed
    pitch, as one undo step; a text that names no pitch changes nothing. */
struct NoteTools::SetPitchPromptResult
{
    juce::Component::SafePointer<PianoRollEditor> roll;
    std::set<int> ids;

    void operator() (bool ok, const juce::String& text) const
    {
        if (! ok || roll == nullptr)
            return;

        const double target = parseNoteName (text.trim());

        if (target < 0.0)
            return;

        roll->sequence->pushUndoSnapshot();
        roll->sequence->beginBatch();
        landNotesOnPitch (*roll->sequence, ids, target);
        roll->sequence->endBatch();
        roll->syncNotesFromModel();
        roll->repaint();
    }
};

std::function<void (const juce::String&, const juce::String&, std::function<void (bool, const juce::String&)>)> NoteToolState::makeSetPitchPrompt()
{
    return [] (const juce::String& message, const juce::String& initialText, std::function<void (bool, const juce::String&)> done)
    {
        auto window = std::make_shared<juce::AlertWindow> ("Set Pitch", message, juce::MessageBoxIconType::NoIcon);
        window->addTextEditor ("pitch", initialText, "Note + Cents");
        window->addButton ("OK", kPromptOk, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", kPromptCancel, juce::KeyPress (juce::KeyPress::escapeKey));
        window->enterModalState (true, juce::ModalCallbackFunction::create ([window, done] (int result)
        {
            if (done)
                done (result == kPromptOk, window->getTextEditorContents ("pitch"));
        }), false);
    };
}

void NoteTools::showSetPitchPrompt (PianoRollEditor& roll)
{
    // The notes the menu was opened for: the selection may change while the prompt is up.
    const std::set<int> ids = roll.noteSelection.selectedNoteIds;
    juce::String initialText = "C5";

    for (const auto& note : roll.localNotes)
    {
        if (ids.count (note.id) == 0)
            continue;

        initialText = note.pitchPoints.empty() ? noteNameForPitch (note.noteNumber)
                                               : formatPitchWithCents (note.noteNumber, note.pitchPoints.front().value);
        break;
    }

    const auto message = "Enter target pitch for all points in " + juce::String ((int) ids.size())
                         + " notes:\n(e.g. G#5, C4 +40, Eb3 -20)";
    roll.getNoteToolState().askSetPitchTarget (message, initialText, SetPitchPromptResult { juce::Component::SafePointer<PianoRollEditor> (&roll), ids });
}
