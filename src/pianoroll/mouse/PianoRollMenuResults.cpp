// Mouse handling: what the roll's menus and prompts do with their answer where it is more than one
// command: the selection's Set Pitch, and the notes an audio extraction hands back, which arrive as
// one undo step cleaned like a voice take.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/PitchTargets.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kLargestAudioOffset = 100000.0;   // beats; further out the pixel maths overflow
} // namespace

juce::String pitchTextWithCents (double pitch)
{
    const int note = static_cast<int> (std::lround (pitch));
    const int cents = static_cast<int> (std::lround ((pitch - note) * 100.0));
    const auto name = noteNameForPitch (juce::jlimit (0, 127, note));
    return cents == 0 ? name : name + (cents > 0 ? " +" : " ") + juce::String (cents);
}

double readAudioOffsetBeats (const juce::String& text)
{
    const double beats = text.trim().getDoubleValue();
    return std::isfinite (beats) ? juce::jlimit (-kLargestAudioOffset, kLargestAudioOffset, beats) : 0.0;
}

juce::String PianoRollEditor::setPitchPromptText (const std::set<int>& ids) const
{
    for (const auto& note : localNotes)
        if (ids.count (note.id) != 0)
            return note.pitchPoints.empty() ? noteNameForPitch (note.noteNumber)
                                            : pitchTextWithCents (note.noteNumber + note.pitchPoints.front().value);

    return "C5";
}

bool PianoRollEditor::setPitchOfNotes (const std::set<int>& ids, const juce::String& text)
{
    const double target = parseNoteName (text.trim());

    if (target < 0.0)
        return false;

    sequence->pushUndoSnapshot();
    sequence->beginBatch();
    landNotesOnPitch (*sequence, ids, target);
    sequence->endBatch();
    syncNotesFromModel();
    repaint();
    return true;
}

void PianoRollEditor::receiveExtractedNotes (std::vector<NoteData> notes)
{
    if (notes.empty())
        return;

    sequence->pushUndoSnapshot();
    selectedNoteIds.clear();

    for (auto& note : notes)
    {
        const int id = sequence->addNote (std::move (note));
        polishTakeNote (id, true, false);
        selectedNoteIds.insert (id);
    }

    syncNotesFromModel();
    repaint();
    showToast (juce::String (static_cast<int> (notes.size())) + " notes extracted", "Cleaned like a voice take - undo to revert");
}

