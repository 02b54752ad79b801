// Core: the menu of selected pitch points (delete, Set Pitch, copy and paste pitch, Tune Points,
// Add LFO). The items act on the selection as it was when the menu opened, so a selection changed
// while the menu is up changes nothing.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/RollLookup.h"
#include "pianoroll/tools/RollLfoEditing.h"
#include "pianoroll/core/RollClipboards.h"

#include <algorithm>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/tools/RollLfoCommands.h"
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
enum PitchPointMenuItem
{
    deleteItem = 1,
    setPitchItem,
    copyPitchItem,
    pastePitchItem,
    tunePointsItem,
    addLfoItem
};

/** A note may never become shorter than this when its last point goes. */
constexpr double kMinNoteLengthBeats = 0.125;

/** The run "Add LFO..." opens: only when every point belongs to one note; first run of selected
    segments, else lowest to highest selected index. */
struct LfoRun
{
    int noteId = -1, first = -1, last = -1;
};

bool hasPoint (const NoteData* note, int index)
{
    return note != nullptr && index >= 0 && index < static_cast<int> (note->pitchPoints.size());
}
} // namespace

void PianoRollEditor::showPitchPointMenu (int, int, float x, float y)
{
    const auto points = noteSelection.selectedPoints;
    const int n = static_cast<int> (points.size());

    juce::PopupMenu menu;
    menu.addItem (deleteItem, n < 2 ? juce::String ("Delete Point") : "Delete " + juce::String (n) + " Points");
    menu.addSeparator();
    menu.addItem (setPitchItem, "Set Pitch...");
    menu.addItem (copyPitchItem, "Copy Pitch");
    menu.addItem (pastePitchItem, "Paste Pitch", clipboards->copiedPitch >= 0.0);
    menu.addItem (tunePointsItem, "Tune Points...");

    LfoRun run;
    if (n >= 2)
    {
        const int noteId = points.begin()->first;
        const bool oneNote = std::all_of (points.begin(), points.end(), [noteId] (const auto& key) { return key.first == noteId; });

        if (oneNote && noteId >= 0)
        {
            menu.addItem (addLfoItem, "Add LFO...");
            run.noteId = noteId;
            const auto runs = RollNoteQueries { *this }.getSelectedSegmentRuns (noteId);

            if (! runs.empty())
            {
                run.first = runs.front().first;
                run.last = runs.front().second;
            }
            else
            {
                run.first = points.begin()->second;
                run.last = points.rbegin()->second;
            }
        }
    }

    showRollMenu (menu, { juce::roundToInt (x), juce::roundToInt (y) }, 0,
                  [weak = juce::Component::SafePointer<juce::Component> (this), points, run] (int result)
    {
        auto* roll = getPianoRollEditor (weak);
        if (roll == nullptr)
            return;

        switch (result)
        {
            case deleteItem:
            {
                // Removing from the highest index down never shifts an index still to go.
                std::vector<std::pair<int, int>> order (points.begin(), points.end());
                std::sort (order.begin(), order.end(), [] (const auto& a, const auto& b)
                           { return a.first != b.first ? a.first < b.first : a.second > b.second; });

                // Each removal reads the live note it edits (the store's pointer holds only until the
                // next call on the store) and the batch publishes once: a copy of every note per
                // point made a delete across a big sketch quadratic.
                roll->sequence->pushUndoSnapshot();
                roll->sequence->beginBatch();
                for (const auto& [id, index] : order)
                {
                    const NoteData* note = roll->sequence->findNote (id);
                    if (! hasPoint (note, index))
                        continue;

                    const bool wasLast = index == static_cast<int> (note->pitchPoints.size()) - 1;
                    roll->sequence->removePitchPoint (id, index);

                    if (! wasLast)
                        continue;

                    if (const NoteData* after = roll->sequence->findNote (id); after != nullptr && ! after->pitchPoints.empty())
                        roll->sequence->setNoteLength (id, std::max (after->lengthBeats * after->pitchPoints.back().time,
                                                                     kMinNoteLengthBeats));
                }
                roll->sequence->endBatch();

                roll->noteSelection.selectedPoints.clear();
                roll->noteSelection.selectedSegments.clear();
                roll->syncNotesFromModel();
                roll->repaint();
                break;
            }
            case setPitchItem:
                RollPanelCommands { *roll }.openSetPitchPanel (points, {});
                break;
            case copyPitchItem:
                if (! points.empty())
                {
                    const auto [id, index] = *points.begin();
                    const NoteData* note = RollNoteQueries { *roll }.findLocalNote (id);
                    if (hasPoint (note, index))
                        roll->clipboards->copiedPitch = note->noteNumber + note->pitchPoints[static_cast<size_t> (index)].value;
                }
                break;
            case pastePitchItem:
            {
                if (roll->clipboards->copiedPitch < 0.0)
                    break;

                roll->sequence->pushUndoSnapshot();
                roll->sequence->beginBatch();
                for (const auto& [id, index] : points)
                {
                    // The live note: a move can reorder its points, and the next point reads them after it.
                    const NoteData* note = roll->sequence->findNote (id);
                    if (hasPoint (note, index))
                    {
                        const double time = note->pitchPoints[static_cast<size_t> (index)].time;
                        const double value = roll->clipboards->copiedPitch - note->noteNumber;
                        roll->sequence->movePitchPoint (id, index, time, value);
                    }
                }
                roll->sequence->endBatch();
                roll->syncNotesFromModel();
                roll->repaint();
                break;
            }
            case tunePointsItem:
                RollToolCommands { *roll }.showTunePointsDialog();
                break;
            case addLfoItem:
                if (run.noteId >= 0)
                {
                    roll->lfoEditing->lfoEditSegmentRuns.clear();
                    RollLfoCommands { *roll }.openPitchLfoDialog (run.noteId, run.first, run.last);
                }
                break;
            default:
                break;
        }
    });
}
