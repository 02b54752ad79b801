// Edit operations: the quantize dialog's launcher, preview, commit and cancel, the Q repeat, and
// the controller lane that follows notes moved in time.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollChildren.h"

#include "dialogs/QuantizeEngine.h"
#include "model/CCLane.h"
#include "model/NoteSequence.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/tools/RollToolSteps.h"

#include <algorithm>
#include <numeric>
#include "pianoroll/tools/RollToolCommands.h"

namespace
{
constexpr double kDefaultTempo = 120.0;
// Shifts smaller than this count as no move. Otherwise a rounding residue could claim a lane point
// ahead of a later note that really moved.
constexpr double kUnmovedShift = 1.0e-9;
} // namespace

// Returns copies in the sequence's order. Selected ids that no longer exist there are passed over,
// so the result can be empty although the selection is not; callers check for that.
std::vector<NoteData> NoteTools::selectedNotes (const PianoRollEditor& roll)
{
    std::vector<NoteData> notes;
    for (const auto& note : roll.sequence->getNotes())
        if (roll.noteSelection.selectedNoteIds.count (note.id) != 0)
            notes.push_back (note);
    return notes;
}

double NoteTools::tempo (const PianoRollEditor& roll)
{
    // Loaded once, so the value tested is also the value returned. A missing source and a tempo of
    // zero or less both end up as 120.
    const double bpm = roll.tempoSource != nullptr ? roll.tempoSource->load() : 0.0;
    return bpm > 0.0 ? bpm : kDefaultTempo;
}

void RollToolCommands::showQuantizeDialog()
{
    auto& state = roll.getNoteToolState();

    // The old dialog goes before the new selection is looked at: left open over an emptied
    // snapshot, it would preview and apply nothing.
    if (state.quantizeDialog != nullptr)
    {
        // The restore reads the snapshot, so it comes before the clear. It also means the new
        // snapshot below is taken from the original notes and not from previewed ones.
        restoreQuantizeSnapshot();
        roll.toolPreviews->quantizeSnapshot.clear();
        roll.removeChildComponent (state.quantizeDialog.get());
        state.quantizeDialog.reset();
    }

    roll.toolPreviews->quantizeSnapshot = NoteTools::selectedNotes (roll);
    if (roll.toolPreviews->quantizeSnapshot.empty())
        return;

    auto dialog = std::make_unique<QuantizeDialog>();
    if (state.hasLastQuantize)
    {
        // The dialog reopens with the last applied settings, except that timing is switched on and
        // swing and humanize are reset.
        dialog->settings = roll.toolPreviews->lastQuantizeSettings;
        dialog->settings.quantizeTiming = true;
        dialog->settings.swing = 0.0f;
        dialog->settings.humanize = false;
    }

    dialog->onQuantizeChanged = [&roll = roll] (const QuantizeSettings& settings) { NoteTools::previewQuantize (roll, settings); };
    dialog->onApply = [&roll = roll] { NoteTools::commitQuantizeDialog (roll); };
    dialog->onCancel = [&roll = roll] { NoteTools::cancelQuantizeDialog (roll); };

    auto& shown = RollToolSteps { roll }.openFloatingDialog (state.quantizeDialog, std::move (dialog), FloatingDialogs::Placement::centred,
                                      QuantizeDialog::kBaseWidth, QuantizeDialog::kBaseHeight, FloatingDialogs::Focus::keyboard);
    // Shows the starting settings on the notes straight away, before any control is touched.
    NoteTools::previewQuantize (roll, shown.settings);
}

// Without a previous quantize this opens the dialog. Otherwise it applies the stored settings
// unaltered, including the swing and humanize that the dialog would reset.
void RollToolCommands::quantizeRepeatOrOpen()
{
    if (roll.noteSelection.selectedNoteIds.empty())
        return;

    if (! roll.getNoteToolState().hasLastQuantize)
    {
        showQuantizeDialog();
        return;
    }

    const auto notes = NoteTools::selectedNotes (roll);
    if (! notes.empty())
        NoteTools::applyQuantize (roll, notes, roll.toolPreviews->lastQuantizeSettings);
}

// Each preview starts from the snapshot, so changing settings back and forth never accumulates.
// Controller lane points stay put here; they move only when the quantize is applied.
void NoteTools::previewQuantize (PianoRollEditor& roll, const QuantizeSettings& settings)
{
    if (roll.toolPreviews->quantizeSnapshot.empty())
        return;

    const auto result = quantizeNotes (roll.toolPreviews->quantizeSnapshot, settings, tempo (roll));
    FloatingDialogs::writeBackById (*roll.sequence, result.notes);

    if (auto* dialog = roll.getNoteToolState().quantizeDialog.get();
        dialog != nullptr && (dialog->inferredStartDivision != result.startDivision || dialog->inferredEndDivision != result.endDivision))
    {
        dialog->inferredStartDivision = result.startDivision;
        dialog->inferredEndDivision = result.endDivision;
        dialog->repaint();
    }

    roll.syncNotesFromModel();
    roll.repaint();
}

// The notes passed in must match what the sequence holds, because the undo snapshot is taken from
// the sequence while shifts and lane ranges are worked out from the notes. The dialog's commit
// restores its snapshot first for this reason.
void NoteTools::applyQuantize (PianoRollEditor& roll, const std::vector<NoteData>& notes, const QuantizeSettings& settings)
{
    if (notes.empty())
        return;

    const auto result = quantizeNotes (notes, settings, tempo (roll));
    roll.sequence->pushUndoSnapshot();
    FloatingDialogs::writeBackById (*roll.sequence, result.notes);

    if (roll.gesture->laneLock && roll.expressionPanel.expressionLaneId >= 0)
    {
        // Holds pointers into the caller's vector, which is const and outlives the map.
        std::map<int, const NoteData*> before;
        for (const auto& note : notes)
            before[note.id] = &note;

        // A point under several moved notes goes with the first of them in start order.
        std::map<int, double> newTimes;
        for (std::size_t i = 0; i < result.notes.size(); ++i)
        {
            // startShifts runs parallel to result.notes, so the same index serves both.
            const double shift = result.startShifts[i];
            const auto old = before.find (result.notes[i].id);
            if (std::abs (shift) < kUnmovedShift || old == before.end())
                continue;

            const auto& n = *old->second;
            // Points are looked up under the note's old position. If a note goes from beat 1.1 to
            // 1.0, the shift is -0.1 and a point at 1.5 goes to 1.4.
            for (const auto& ref : roll.sequence->findCCLanePointsInRange (roll.expressionPanel.expressionLaneId, n.startBeat, n.startBeat + n.lengthBeats))
                newTimes.emplace (ref.pointIndex, ref.time + shift);
        }

        moveLockedLanePoints (roll, newTimes);
    }

    roll.syncNotesFromModel();
    roll.repaint();
}

void NoteTools::commitQuantizeDialog (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    if (state.quantizeDialog == nullptr)
        return;

    roll.toolPreviews->lastQuantizeSettings = state.quantizeDialog->settings;
    state.hasLastQuantize = true;
    // Previewed positions must be gone before applyQuantize takes its undo snapshot, and this
    // needs the snapshot that the next line moves away.
    RollToolCommands { roll }.restoreQuantizeSnapshot();
    const auto notes = std::move (roll.toolPreviews->quantizeSnapshot);
    // With the snapshot empty, a late settings callback from the closing dialog returns from
    // previewQuantize without touching the notes.
    roll.toolPreviews->quantizeSnapshot.clear();
    applyQuantize (roll, notes, roll.toolPreviews->lastQuantizeSettings);
    releaseChildAsync (roll, state.quantizeDialog);
    roll.repaint();
}

// Does not store the dialog's settings, so the repeat command keeps using the last applied ones.
void NoteTools::cancelQuantizeDialog (PianoRollEditor& roll)
{
    RollToolSteps { roll }.cancelFromSnapshot (roll.toolPreviews->quantizeSnapshot, roll.getNoteToolState().quantizeDialog);
}

// While the dialog is open the button acts as its Apply, whatever shift says. Otherwise shift
// repeats the last quantize and a plain press opens the dialog.
void NoteTools::quantizeButton (PianoRollEditor& roll, bool shift)
{
    if (auto* dialog = roll.getNoteToolState().quantizeDialog.get())
    {
        if (dialog->onApply)
        {
            // Applying releases the dialog that owns this callback, so a copy is called.
            const auto apply = dialog->onApply;
            apply();
        }
        return;
    }

    shift ? RollToolCommands { roll }.quantizeRepeatOrOpen() : RollToolCommands { roll }.showQuantizeDialog();
}

// Takes new absolute times keyed by each point's index before the move. It moves the points, lets
// the LFO spans follow their anchor points, sorts the lane by time again and finally translates
// the anchors to the new indices. Indices outside the lane are ignored.
void NoteTools::moveLockedLanePoints (PianoRollEditor& roll, const std::map<int, double>& newTimeByIndex)
{
    if (! roll.gesture->laneLock || roll.expressionPanel.expressionLaneId < 0 || newTimeByIndex.empty())
        return;

    auto* lane = roll.sequence->editCCLane (roll.expressionPanel.expressionLaneId);
    if (lane == nullptr)
        return;

    // Every point moves from where it stood before any of them moved, so no point is taken for
    // another that was moved onto its time.
    auto& points = lane->points;
    const auto count = static_cast<int> (points.size());
    std::vector<double> deltas (points.size(), 0.0);

    for (const auto& [index, time] : newTimeByIndex)
        if (index >= 0 && index < count)
        {
            const double moved = std::max (0.0, time);
            // The delta is measured after clamping, so spans follow the distance really travelled:
            // a point at 0.2 sent to -0.3 stops at 0 and yields -0.2.
            deltas[static_cast<size_t> (index)] = moved - points[static_cast<size_t> (index)].time;
            points[static_cast<size_t> (index)].time = moved;
        }

    for (auto& span : lane->lfoSpans)
    {
        // An anchor outside the lane has no point to follow, so that end of the span stays where
        // it is.
        const auto deltaAt = [&] (int anchor) { return anchor >= 0 && anchor < count ? deltas[static_cast<size_t> (anchor)] : 0.0; };
        const double d0 = deltaAt (span.ai0), d1 = deltaAt (span.ai1);
        span.t0 = std::max (0.0, span.t0 + d0);
        span.t1 = std::max (0.0, span.t1 + d1);
        // The rendered points can slide along only when both ends moved by the same amount. With
        // deltas of 0.5 and 0.25 the span changes length, and they are left alone here.
        if (d0 != 0.0 && d0 == d1)
            for (auto& p : span.renderedPoints)
                p.time = std::max (0.0, p.time + d0);
    }

    // Indices are sorted instead of points because the anchors need to know where each point went.
    // The stable sort keeps points at equal times in their former order.
    std::vector<int> order (points.size());
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(), [&points] (int a, int b) { return points[static_cast<size_t> (a)].time < points[static_cast<size_t> (b)].time; });

    std::vector<PitchPoint> sorted;
    std::vector<int> newIndexOf (points.size());
    for (std::size_t k = 0; k < order.size(); ++k)
    {
        sorted.push_back (points[static_cast<size_t> (order[k])]);
        // The inverse of order: times 3, 1, 2 give the order 1, 2, 0, so the old indices 0, 1, 2
        // become 2, 0, 1.
        newIndexOf[static_cast<size_t> (order[k])] = static_cast<int> (k);
    }
    points = std::move (sorted);

    for (auto& span : lane->lfoSpans)
    {
        if (span.ai0 >= 0 && span.ai0 < count) span.ai0 = newIndexOf[static_cast<size_t> (span.ai0)];
        if (span.ai1 >= 0 && span.ai1 < count) span.ai1 = newIndexOf[static_cast<size_t> (span.ai1)];
    }

    roll.sequence->housekeep();
}
