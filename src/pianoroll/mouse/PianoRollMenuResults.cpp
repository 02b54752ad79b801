// Mouse handling: what the roll's menus and prompts do with their answer where it is more than one
// command: the typed audio offset, and the notes an audio extraction hands back, which arrive as one
// undo step cleaned like a voice take.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/AudioOffsetText.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
constexpr double kLargestAudioOffset = 100000.0;   // beats; further out the pixel maths overflow
} // namespace

double readAudioOffsetBeats (const juce::String& text)
{
    const double beats = text.trim().getDoubleValue();
    return std::isfinite (beats) ? juce::jlimit (-kLargestAudioOffset, kLargestAudioOffset, beats) : 0.0;
}

void RollMouseHandlers::onExtractMidiFinished (std::vector<NoteData> notes)
{
    if (notes.empty())
    {
        roll.repaint();   // the button stops reading "Extracting..."
        return;
    }

    roll.sequence->pushUndoSnapshot();
    roll.noteSelection.selectedNoteIds.clear();

    for (auto& note : notes)
    {
        const int id = roll.sequence->addNote (std::move (note));
        RollNoteEditSteps { roll }.polishTakeNote (id, true, false);
        roll.noteSelection.selectedNoteIds.insert (id);
    }

    roll.syncNotesFromModel();
    roll.repaint();
    roll.showToast (juce::String (static_cast<int> (notes.size())) + " notes extracted", "Cleaned like a voice take - undo to revert");
}

