// Edit operations: reverse, invert and time-stretch of the selected notes, each one undo step.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CCLane.h"
#include "model/NoteSequence.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/NoteTransforms.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
// Both tempos in the stretch prompt must lie in this range, ends included, so the factor source /
// target stays between about 0.01 (10 / 999) and 99.9 (999 / 10).
constexpr double kLowestTempo = 10.0, kHighestTempo = 999.0;
} // namespace

// The returned callable opens the prompt and comes back at once; the answer arrives later through
// done. The texts are handed over raw, so parsing and range checks are up to the receiver. Both
// fields start with the same tempo, which gives a factor of 1 until one is edited.
std::function<void (double, std::function<void (bool, const juce::String&, const juce::String&)>)> NoteToolState::makeStretchPrompt()
{
    return [] (double tempo, std::function<void (bool, const juce::String&, const juce::String&)> done)
    {
        auto window = std::make_shared<juce::AlertWindow> (
            "Time-Stretch Selection",
            "Match a take recorded at another tempo to this timeline. Stretches from the selection's start; factor = source / target.",
            juce::MessageBoxIconType::NoIcon);
        window->addTextEditor ("src", juce::String (tempo, 2), "Selection's source BPM:");
        window->addTextEditor ("dst", juce::String (tempo, 2), "Target BPM (this project):");
        window->addButton ("Stretch", 1);
        window->addButton ("Cancel", 0);
        // The callback's copy of the shared pointer keeps the window alive until its fields have
        // been read. The final false tells JUCE not to delete the window itself, since the shared
        // pointer already owns it.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([window, done] (int result)
        {
            if (done)
                done (result == 1, window->getTextEditorContents ("src"), window->getTextEditorContents ("dst"));
        }), false);
    };
}

namespace
{
/** The common frame: the selected notes changed as copies, one undo step, written back by id. */
template <typename Change>
void transformSelection (PianoRollEditor& roll, NoteSequence& sequence, std::vector<NoteData> notes, Change&& change)
{
    if (notes.empty())
        return;

    // The change touches copies only, so the undo snapshot taken after it still records the notes
    // as they were.
    change (notes);
    sequence.pushUndoSnapshot();
    FloatingDialogs::writeBackById (sequence, notes);
    roll.syncNotesFromModel();
    roll.repaint();
}
} // namespace

void RollToolCommands::reverseSelectedNotes()
{
    transformSelection (roll, *roll.sequence, NoteTools::selectedNotes (roll), [] (auto& notes) { reverseNotes (notes); });
}

void RollToolCommands::invertSelectedNotes()
{
    transformSelection (roll, *roll.sequence, NoteTools::selectedNotes (roll), [] (auto& notes) { invertNotes (notes); });
}

void RollToolCommands::showTimeStretchPrompt()
{
    if (roll.noteSelection.selectedNoteIds.empty())
        return;

    const double bpm = roll.tempoSource != nullptr && roll.tempoSource->load() > 0.0 ? roll.tempoSource->load() : 120.0;
    // The prompt answers after this method has returned, when the editor may already be gone; the
    // safe pointer then reads as null.
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    roll.getNoteToolState().askStretchTempos (bpm, [safe] (bool ok, const juce::String& source, const juce::String& target)
    {
        // Text without a number parses as 0, which falls below the lowest tempo and is refused
        // with the other out-of-range values.
        const double from = source.getDoubleValue(), to = target.getDoubleValue();
        if (! ok || safe == nullptr || from < kLowestTempo || from > kHighestTempo || to < kLowestTempo || to > kHighestTempo)
            return;
        // A source of 90 and a target of 120 give 0.75. The selection is read again inside the
        // call, so the notes selected at the moment of the answer are stretched.
        NoteTools::stretchSelection (*safe, from / to);
    });
}

void NoteTools::stretchSelection (PianoRollEditor& roll, double factor)
{
    if (factor <= 0.0)
        return;

    auto notes = selectedNotes (roll);
    if (notes.empty())
        return;

    // The lane points under each note, by index, taken before anything moves.
    std::vector<CCLanePointRef> lanePoints;
    if (roll.gesture->laneLock && roll.expressionPanel.expressionLaneId >= 0)
        for (const auto& n : notes)
            for (const auto& ref : roll.sequence->findCCLanePointsInRange (roll.expressionPanel.expressionLaneId, n.startBeat, n.startBeat + n.lengthBeats))
                lanePoints.push_back (ref);

    roll.sequence->pushUndoSnapshot();
    // Stretches the copies in place and returns the beat that stays fixed, which the lane points
    // need as their pivot too.
    const double from = stretchNotes (notes, factor);
    FloatingDialogs::writeBackById (*roll.sequence, notes);

    std::map<int, double> newTimes;
    // With the pivot at beat 4 and a factor of 0.75, a point at beat 6 goes to 5.5. A point found
    // under two overlapping notes comes up twice with the same result, and emplace keeps one
    // entry.
    for (const auto& ref : lanePoints)
        newTimes.emplace (ref.pointIndex, (ref.time - from) * factor + from);
    moveLockedLanePoints (roll, newTimes);

    roll.syncNotesFromModel();
    roll.repaint();
}
