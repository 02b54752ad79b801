// The roll's tuning commands: the Tune dialog for the selected notes or points, its apply and
// cancel, the repeat of the last applied tuning, and the retune of one pitch point.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/tools/TuneDialog.h"
#include "pianoroll/core/RollChildren.h"

#include "pianoroll/tools/RollToolSteps.h"
#include "theme/UiFonts.h"
#include "tuning/LowestPitchClass.h"
#include "tuning/TuningApply.h"
#include "tuning/TuningFiles.h"
#include "tuning/TuningPresets.h"

#include <cmath>
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
// Retunes notes or single pitch points with a tuning picked in a dialog, and can repeat the last
// one applied. Two commands collect their targets from the selection and pass the shared opener a
// callback holding them by value, so a later change of selection does not alter what gets tuned.
// On Apply the opener pushes the undo snapshot, runs that callback and stores the choice in the
// roll's tuning state. The repeat command reads that state and does nothing until a first Apply
// has set it.
constexpr int kTuneDialogWidth = 460, kTuneDialogHeight = 480;

// Built-in presets come first and custom tunings follow. The repeat command looks up its stored
// index in this order: with 10 presets, index 10 is the first custom tuning.
std::vector<Tuning> allTuningsFromDisk()
{
    auto list = builtInTuningPresets();
    for (auto& t : loadCustomTunings())
        list.push_back (std::move (t));
    return list;
}
} // namespace

// Moves a point in value only; its time is passed back unchanged. The note is looked up afresh and
// the index checked, since either may have gone while the dialog was open.
void RollToolSteps::retunePoint (int noteId, int pointIndex, const Tuning& tuning, int root, double referenceHz)
{
    const auto* note = roll.sequence->findNote (noteId);
    if (note == nullptr || pointIndex < 0 || pointIndex >= (int) note->pitchPoints.size())
        return;
    const auto point = note->pitchPoints[(size_t) pointIndex];
    roll.sequence->movePitchPoint (noteId, pointIndex, point.time,
                              retunedPointValue (note->noteNumber, point.value, tuning, root, referenceHz));
}

// Shows the dialog and owns the steps common to both callers. The callback receives the tuning,
// whether the root is automatic, the root and the reference in Hz.
void RollToolSteps::openTuneDialog (std::vector<NoteData> shownNotes, std::function<void (const Tuning&, bool, int, double)> apply)
{
    if (roll.tuneDialog != nullptr)
    {
        roll.removeChildComponent (roll.tuneDialog.get());
        roll.tuneDialog.reset();
    }

    // The scale is held between 1 and 2, so the dialog is at least 460 by 480 and at most 920 by
    // 960.
    const auto scale = juce::jlimit (1.0f, 2.0f, currentUiScaleFactor());
    roll.tuneDialog = std::make_unique<TuneDialog> (scale);
    roll.tuneDialog->setNotes (std::move (shownNotes));
    roll.tuneDialog->onApply = [&roll = roll, apply]
    {
        const auto* tuning = roll.tuneDialog->getSelectedTuning();
        // With no tuning selected Apply does nothing and the dialog stays open.
        if (tuning == nullptr)
            return;
        const auto chosen = *tuning;
        const bool automatic = roll.tuneDialog->autoRoot;
        const int root = roll.tuneDialog->getRoot();
        const double reference = roll.tuneDialog->referenceHz;
        // One snapshot ahead of the whole callback makes whole notes and loose points undo
        // together.
        roll.sequence->pushUndoSnapshot();
        apply (chosen, automatic, root, reference);
        roll.tuningState.tuningApplied = true;
        roll.tuningState.lastTuningIndex = roll.tuneDialog->selectedTuning;
        roll.tuningState.lastTuningRoot = root;
        roll.tuningState.lastTuningReference = reference;
        roll.tuningState.lastTuningFixedRoot = ! automatic;
        // The release is deferred because this callback belongs to the dialog being released; the
        // dialog's values have been read by now.
        releaseChildAsync (roll, roll.tuneDialog);
        roll.syncNotesFromModel();
        roll.repaint();
    };
    roll.tuneDialog->onCancel = [&roll = roll]
    {
        releaseChildAsync (roll, roll.tuneDialog);
        roll.repaint();
    };

    const int w = (int) (scale * (float) kTuneDialogWidth), h = (int) (scale * (float) kTuneDialogHeight);
    // Centres the dialog vertically, at least 30 from the top and, where it fits, 10 from the
    // bottom. In a roll 800 high a 480 dialog sits at 160; at 500 the middle would be 10, so it
    // sits at 30. The inner maximum keeps the upper limit from falling below the lower one.
    const int y = juce::jlimit (30, std::max (30, roll.getHeight() - h - 10), (roll.getHeight() - h) / 2);
    roll.tuneDialog->setBounds (std::max (10, roll.getWidth() - w - 20), y, w, h);
    roll.addAndMakeVisible (*roll.tuneDialog);
}

void RollToolCommands::showTuneDialog()
{
    // A selected point brings its note into the dialog's display, even if the note itself is not
    // selected.
    std::set<int> ids (roll.noteSelection.selectedNoteIds.begin(), roll.noteSelection.selectedNoteIds.end());
    for (const auto& [noteId, index] : roll.noteSelection.selectedPoints)
        ids.insert (noteId);
    if (ids.empty())
        return;

    // The open dialog goes first, also when the selection turns out to name no note.
    if (roll.tuneDialog != nullptr)
    {
        roll.removeChildComponent (roll.tuneDialog.get());
        roll.tuneDialog.reset();
    }

    std::vector<NoteData> copies;
    for (const auto& n : roll.sequence->getNotes())
        if (ids.count (n.id) > 0)
            copies.push_back (n);
    if (copies.empty())
        return;

    const std::set<int> noteIds (roll.noteSelection.selectedNoteIds.begin(), roll.noteSelection.selectedNoteIds.end());
    std::vector<std::pair<int, int>> loosePoints;   // points whose note is not selected as a whole
    for (const auto& point : roll.noteSelection.selectedPoints)
        if (noteIds.count (point.first) == 0)
            loosePoints.push_back (point);

    RollToolSteps { roll }.openTuneDialog (copies, [&roll = roll, noteIds, loosePoints, copies] (const Tuning& tuning, bool automatic, int root, double reference)
    {
        if (! noteIds.empty())
            applyTuningToNotes (*roll.sequence, noteIds, tuning, ! automatic, root, reference);
        if (loosePoints.empty())
            return;
        roll.syncNotesFromModel();
        for (const auto& [noteId, index] : loosePoints)
        {
            const auto* note = roll.sequence->findNote (noteId);
            if (note == nullptr || index < 0 || index >= (int) note->pitchPoints.size())
                continue;
            // Point times are fractions of the note's length: time 0.25 in a note at beat 4
            // lasting 2 beats is beat 4.5.
            const double beat = note->startBeat + note->pitchPoints[(size_t) index].time * note->lengthBeats;
            // An automatic root matters only to a root-dependent tuning. It is then found per
            // point from the copies made at opening, so notes retuned just above do not shift it;
            // a negative result becomes 0.
            const int pointRoot = automatic && tuning.rootDependent ? std::max (0, lowestPitchClassAt (copies, beat, noteId)) : root;
            RollToolSteps { roll }.retunePoint (noteId, index, tuning, pointRoot, reference);
        }
    });
}

void RollToolCommands::showTunePointsDialog()
{
    if (roll.noteSelection.selectedPoints.empty())
        return;
    if (roll.tuneDialog != nullptr)
    {
        roll.removeChildComponent (roll.tuneDialog.get());
        roll.tuneDialog.reset();
    }
    const auto live = roll.sequence->getNotes();
    std::vector<NoteData> pointNotes;
    std::vector<std::pair<int, int>> points;
    for (const auto& [noteId, index] : roll.noteSelection.selectedPoints)
        for (const auto& n : live)
            if (n.id == noteId && index >= 0 && index < (int) n.pitchPoints.size())
            {
                const auto& p = n.pitchPoints[(size_t) index];
                NoteData shown;
                // Each point is shown as a note of its own at the nearest whole pitch: note 60
                // with value 0.6 appears as 61. The rounding affects the display only, as Apply
                // works from the stored point.
                shown.noteNumber = (int) std::lround (n.noteNumber + p.value);
                shown.startBeat = n.startBeat + p.time * n.lengthBeats;
                shown.lengthBeats = 0.0;
                shown.id = noteId;
                pointNotes.push_back (shown);
                // Only points found in a live note are kept, so a stale index is neither shown nor
                // tuned.
                points.emplace_back (noteId, index);
                break;
            }
    if (pointNotes.empty())
        return;

    RollToolSteps { roll }.openTuneDialog (pointNotes, [&roll = roll, points] (const Tuning& tuning, bool, int root, double reference)
    {
        for (const auto& [noteId, index] : points)
            RollToolSteps { roll }.retunePoint (noteId, index, tuning, root, reference);   // the dialog's root, never a derived one
    });
}

void RollToolCommands::repeatLastTuning()
{
    if (! roll.tuningState.tuningApplied)
        return;
    // Notes that only have points selected are included as whole notes here.
    std::set<int> ids (roll.noteSelection.selectedNoteIds.begin(), roll.noteSelection.selectedNoteIds.end());
    for (const auto& [noteId, index] : roll.noteSelection.selectedPoints)
        ids.insert (noteId);
    if (ids.empty())
        return;
    const auto tunings = allTuningsFromDisk();   // read again: the files may have changed
    // The list may have become shorter since the last Apply, so the index is checked before the
    // undo snapshot is pushed.
    if (roll.tuningState.lastTuningIndex < 0 || roll.tuningState.lastTuningIndex >= (int) tunings.size())
        return;
    roll.sequence->pushUndoSnapshot();
    applyTuningToNotes (*roll.sequence, ids, tunings[(size_t) roll.tuningState.lastTuningIndex], roll.tuningState.lastTuningFixedRoot, roll.tuningState.lastTuningRoot, roll.tuningState.lastTuningReference);
    roll.syncNotesFromModel();
    roll.repaint();
}
