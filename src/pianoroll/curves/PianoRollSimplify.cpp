// Curve tools: the four simplify commands, their previews, Apply and Cancel. The undo snapshot is
// taken once when a command opens, so a kept simplify is one undo step and a cancelled one leaves
// an undo step that restores the same state.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollChildren.h"

#include "model/NoteSequence.h"
#include "pianoroll/curves/BudgetReduction.h"
#include "pianoroll/curves/RollCurveSteps.h"
#include "settings/UserSettings.h"
#include "pianoroll/curves/RollCurveTools.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/curves/RollCurveCommands.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
// Limits the budget that the dialog offers, not the curves it accepts: a curve of 500 points opens
// with a maximum of 64.
constexpr int kMaxSimplifyPoints = 64;
constexpr int kMinBudget = 2;
constexpr int kMinCurvePoints = 3;               // fewer points leave nothing to simplify
constexpr double kStartBudgetShare = 0.75;
constexpr int kNominalDialogWidth = SimplifyDialog::kNominalWidth;
constexpr int kNominalDialogHeight = SimplifyDialog::kNominalHeight;
constexpr double kDialogHeightShare = 0.72;      // the dialog centres on this share of the roll's height
constexpr int kStatusMs = 4000;

// These values must equal the expression panel's tab numbers, because simplifyCurveMode returns
// the tab unchanged and the commands compare it with them. Mode 0 stands for the notes themselves.
constexpr int kModePressure = 1;
constexpr int kModeSlide = 2;
constexpr int kModePan = 3;
constexpr int kModeLanes = 4;

// The result points into the given vector, so it must not be used after that vector changes. Null
// when no note has the id.
const NoteData* findNote (const std::vector<NoteData>& notes, int id)
{
    for (const auto& n : notes)
        if (n.id == id)
            return &n;

    return nullptr;
}

// Every mode other than pressure and slide gives the pan curve, even 0 or 4, so callers must check
// the range first.
const std::vector<PitchPoint>& expressionCurve (const NoteData& note, int mode)
{
    return mode == kModePressure ? note.pressurePoints : mode == kModeSlide ? note.slidePoints : note.panPoints;
}

// Exact halves go to the even neighbour, unlike std::round: 4.5 gives 4 and 7.5 gives 8. Curves of
// 6 and 10 points reach these two cases through the 0.75 share.
double roundHalfToEven (double x)
{
    const double f = std::floor (x);
    const double frac = x - f;

    if (frac > 0.5)
        return f + 1.0;

    if (frac < 0.5)
        return f;

    return std::fmod (f, 2.0) == 0.0 ? f : f + 1.0;
}
} // namespace

//==================================================================================================
int RollCurveSteps::initialSimplifyBudget (int maxPoints, int remembered)
{
    // An earlier choice wins but is cut to this curve: 40 remembered for a maximum of 12 gives 12.
    // Values of 0 and 1 count as no choice.
    if (remembered > 1)
        return std::min (remembered, maxPoints);

    // A maximum of 64 starts at 48. A maximum of 3 gives 2.25, which rounds to 2.
    return std::max (kMinBudget, (int) roundHalfToEven (kStartBudgetShare * maxPoints));
}

juce::Rectangle<int> RollCurveSteps::simplifyDialogBounds() const
{
    const double s = UserSettings::instance().getUiScalePercent() / 100.0;
    const int width = (int) (kNominalDialogWidth * s);
    const int height = (int) (kNominalDialogHeight * s);
    // The inner max keeps the upper limit at 0 or above when the dialog is larger than the roll;
    // std::clamp needs its limits in order.
    const int x = std::clamp ((roll.getWidth() - width) / 2, 0, std::max (0, roll.getWidth() - width));
    const int y = std::clamp ((int) std::lround (kDialogHeightShare * roll.getHeight()) - height / 2, 0,
                              std::max (0, roll.getHeight() - height));
    return { x, y, width, height };
}

int RollCurveTools::simplifyCurveMode() const noexcept
{
    // The curve under edit is the expression editor's tab while it is open: 1 to 3 an expression
    // curve, 4 a lane; otherwise the notes themselves.
    return roll.expressionPanel.expressionPanelOpen ? roll.expressionPanel.expressionTab : 0;
}

// Shared by the four commands. The caller must have pushed the undo snapshot and filled its backup
// before the call, because the first preview runs before this returns and writes to the model from
// that backup.
void RollCurveTools::showSimplifyDialog (int largestCount, int curveCount, int totalPoints,
                                          std::function<void (int)> preview, std::function<void()> apply,
                                          std::function<void()> cancel)
{
    // An open dialog goes at once without its Cancel: its last preview stays in the notes.
    if (simplifyDialog != nullptr)
    {
        // The old dialog's Cancel must not run here: the caller has already filled the backup for
        // the new dialog, and a Cancel of the same kind would clear it.
        roll.removeChildComponent (simplifyDialog.get());
        simplifyDialog.reset();
    }

    auto dialog = std::make_unique<SimplifyDialog>();
    // The largest curve sets the range for all of them; shorter curves are kept whole by the
    // previews once the budget reaches their size.
    const int maxPoints = largestCount < kMinCurvePoints ? kMinBudget : std::min (largestCount, kMaxSimplifyPoints);
    const int start = RollCurveSteps::initialSimplifyBudget (maxPoints, simplifyBudget);

    dialog->maxPoints = maxPoints;
    dialog->curveCount = curveCount;
    dialog->totalPoints = totalPoints;
    dialog->removeBeziers = simplifyRemoveBeziers;
    dialog->roundToSemitone = simplifyRoundToSemitone;
    dialog->onPointsChanged = std::move (preview);
    dialog->onApply = std::move (apply);
    dialog->onCancel = std::move (cancel);
    dialog->setBounds (RollCurveSteps { roll }.simplifyDialogBounds());
    dialog->targetPoints = start < kMinBudget ? kMinBudget : std::min (maxPoints, start);

    roll.addAndMakeVisible (*dialog);
    // The member is set before the first preview because rememberSimplifyChoices reads the toggles
    // through it.
    simplifyDialog = std::move (dialog);
    simplifyDialog->grabKeyboardFocus();   // Return applies and Escape cancels at once

    // Shows the starting budget at once: a curve of 20 points with no remembered choice is already
    // reduced to 15 when the dialog appears.
    if (simplifyDialog->onPointsChanged)
        simplifyDialog->onPointsChanged (start);
}

// Each preview calls this first, so the toggles it then reads are those now set in the dialog.
// Cancel does not reset the choices, and the next dialog opens with them.
void RollCurveTools::rememberSimplifyChoices (int budget)
{
    simplifyBudget = budget;

    if (simplifyDialog != nullptr)
    {
        simplifyRemoveBeziers = simplifyDialog->removeBeziers;
        simplifyRoundToSemitone = simplifyDialog->roundToSemitone;
    }
}

// Apply and Cancel get here from the dialog's own callbacks. Destroying the dialog directly would
// also destroy the callback that is still running.
void RollCurveTools::closeSimplifyDialog()
{
    releaseChildAsync (roll, simplifyDialog);
}

//==================================================================================================
// Pitch curves of the selected notes.
void RollCurveCommands::openPitchSimplify()
{
    roll.syncNotesFromModel();

    // The selected notes only; the expression simplify also takes the primary note.
    std::vector<const NoteData*> selected;

    // The collected pointers refer to localNotes, so that vector must not be rebuilt before their
    // last use. The backup below copies the points, and after that the pointers are no longer
    // needed.
    for (const auto& note : roll.localNotes)
        if (roll.noteSelection.selectedNoteIds.count (note.id) != 0)
            selected.push_back (&note);

    int largest = 0, curves = 0, total = 0;

    for (const auto* note : selected)
    {
        const int count = (int) note->pitchPoints.size();

        if (count == 0)
            continue;

        // Curves of 10, 0 and 4 points give a largest of 10, 2 curves and a total of 14.
        largest = std::max (largest, count);
        ++curves;
        total += count;
    }

    if (largest < kMinCurvePoints)
    {
        int firstExpressionMode = 0;

        // The outer condition ends the search at the first mode with a long enough curve, so
        // pressure goes before slide and slide before pan.
        for (int mode = kModePressure; mode <= kModePan && firstExpressionMode == 0; ++mode)
            for (const auto* note : selected)
                if ((int) expressionCurve (*note, mode).size() >= kMinCurvePoints)
                    firstExpressionMode = mode;

        if (firstExpressionMode == 0)
        {
            roll.showStatusText ("Nothing to simplify: selection has fewer than 3 pitch points", kStatusMs);
            return;
        }

        roll.showStatusText ("Pitch is already simple - opening Expression Simplify", kStatusMs);

        // While the notes (or a lane) are under edit there is no expression curve to take from
        // the editor: the first curve that has something to simplify is the one meant.
        const int mode = roll.curveTools->simplifyCurveMode();
        roll.curveTools->openExpressionSimplifyFor (mode >= kModePressure && mode <= kModePan ? mode : firstExpressionMode);
        return;
    }

    // Has to come before the dialog opens, since the first preview already changes the model. The
    // returns above leave no undo step.
    roll.sequence->pushUndoSnapshot();
    // A dialog that was replaced without Cancel leaves its entries here; without this, the preview
    // would also rewrite the notes of that earlier selection.
    roll.curveTools->simplifyPitchBackup.clear();

    for (const auto* note : selected)
        if (! note->pitchPoints.empty())
            roll.curveTools->simplifyPitchBackup[note->id] = note->pitchPoints;

    // The callbacks capture the roll itself, so they do not depend on this command object living
    // as long as the dialog.
    roll.curveTools->showSimplifyDialog (largest, curves, total,
                        [&roll = roll] (int budget) { roll.curveTools->previewPitchSimplify (budget); },
                        [&roll = roll] { roll.curveTools->applyPitchSimplify(); },
                        [&roll = roll] { roll.curveTools->cancelPitchSimplify(); });
}

// Each preview starts again from the saved curves and not from the last result, so raising the
// budget brings detail back and repeated moves add no error.
void RollCurveTools::previewPitchSimplify (int budget)
{
    rememberSimplifyChoices (budget);

    for (const auto& [id, saved] : simplifyPitchBackup)
    {
        const auto* local = findNote (roll.localNotes, id);

        // A note that has left the roll while the dialog was open is skipped.
        if (local == nullptr)
            continue;

        // The fit takes a whole note, so a copy of the current note carries the saved curve in
        // place of the previewed one.
        NoteData copy = *local;
        copy.pitchPoints = saved;
        // A curve within the budget stays whole, but the toggles still act on it: at a budget of 6
        // a curve of 10 is fitted and a curve of 4 is not.
        auto points = budget < (int) saved.size() ? fitPitchCurveToBudget (copy, budget) : saved;
        applySimplifyToggles (points, simplifyRemoveBeziers, simplifyRoundToSemitone);
        roll.sequence->setPitchPoints (id, points);
    }

    // The sync waits until the loop is done because findNote hands out pointers into localNotes.
    roll.syncNotesFromModel();
    roll.repaint();
}

// The last preview is already in the model, so keeping it only means dropping the backup.
void RollCurveTools::applyPitchSimplify()
{
    simplifyPitchBackup.clear();
    closeSimplifyDialog();
    roll.repaint();
}

// Writes the saved curves back before the backup is cleared, then syncs so that the roll stops
// showing the preview.
void RollCurveTools::cancelPitchSimplify()
{
    for (const auto& [id, saved] : simplifyPitchBackup)
        roll.sequence->setPitchPoints (id, saved);

    simplifyPitchBackup.clear();
    closeSimplifyDialog();
    roll.syncNotesFromModel();
    roll.repaint();
}

//==================================================================================================
// The selected pitch points of one note.
void RollCurveCommands::openSegmentSimplify (int noteId, const std::set<std::pair<int, int>>& selectedExpressionPoints)
{
    roll.syncNotesFromModel();
    const auto* note = findNote (roll.localNotes, noteId);

    if (note == nullptr || note->pitchPoints.empty())
        return;

    std::vector<int> indices;

    // Points of other notes are left out, as are indices that no longer exist on the curve.
    for (const auto& [id, index] : selectedExpressionPoints)
        if (id == noteId && index >= 0 && index < (int) note->pitchPoints.size())
            indices.push_back (index);

    std::sort (indices.begin(), indices.end());

    if ((int) indices.size() < kMinCurvePoints)
        return;

    roll.sequence->pushUndoSnapshot();
    roll.curveTools->simplifyPitchBackup.clear();
    roll.curveTools->simplifyPitchBackup[noteId] = note->pitchPoints;

    // The range runs from the first to the last selected index, while the count sets the largest
    // budget: indices 2, 5 and 9 give the range 2 to 9 and a count of 3.
    const int first = indices.front(), last = indices.back(), count = (int) indices.size();
    roll.curveTools->showSimplifyDialog (count, 1, count,
                        [&roll = roll, noteId, first, last, count] (int budget) { roll.curveTools->previewSegmentSimplify (noteId, first, last, count, budget); },
                        [&roll = roll] { roll.curveTools->applySegmentSimplify(); },
                        [&roll = roll, noteId] { roll.curveTools->cancelSegmentSimplify (noteId); });
}

void RollCurveTools::previewSegmentSimplify (int noteId, int firstIndex, int lastIndex, int selectedCount, int budget)
{
    rememberSimplifyChoices (budget);
    const auto saved = simplifyPitchBackup.find (noteId);
    const auto* local = findNote (roll.localNotes, noteId);

    if (saved == simplifyPitchBackup.end() || local == nullptr)
        return;

    if (budget < selectedCount)
    {
        // The two indices belong to the saved curve. The local note may already hold a shorter
        // preview, where they would mark other points, so the fit gets the saved one.
        NoteData copy = *local;
        copy.pitchPoints = saved->second;
        roll.sequence->setPitchPoints (noteId, fitPitchSpanToBudget (copy, saved->second, firstIndex, lastIndex, budget,
                                                                simplifyRemoveBeziers, simplifyRoundToSemitone));
    }
    else
    {
        roll.sequence->setPitchPoints (noteId, saved->second);
    }

    roll.syncNotesFromModel();
    roll.repaint();
}

void RollCurveTools::applySegmentSimplify()
{
    simplifyPitchBackup.clear();
    // The selection was made on the curve before the reduction and need not match the points that
    // are left. Cancel keeps it because the old curve returns.
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();
    closeSimplifyDialog();
    roll.repaint();
}

// Does nothing to the curve when no backup exists for the note, but still closes the dialog.
void RollCurveTools::cancelSegmentSimplify (int noteId)
{
    const auto saved = simplifyPitchBackup.find (noteId);

    if (saved != simplifyPitchBackup.end())
        roll.sequence->setPitchPoints (noteId, saved->second);

    simplifyPitchBackup.clear();
    closeSimplifyDialog();
    roll.syncNotesFromModel();
    roll.repaint();
}

//==================================================================================================
// One expression curve of the selected notes.
void RollCurveCommands::openExpressionSimplify()
{
    roll.curveTools->openExpressionSimplifyFor (roll.curveTools->simplifyCurveMode());
}

// Starts afresh for the tab now open, with a new undo snapshot and a backup of the curves as they
// stand, including any preview that an open dialog has left in them.
void RollCurveSteps::refreshExpressionSimplify()
{
    const int mode = roll.curveTools->simplifyCurveMode();

    if (mode >= kModePressure && mode <= kModePan)
        roll.curveTools->openExpressionSimplifyFor (mode);
}

void RollCurveTools::openExpressionSimplifyFor (int mode)
{
    if (mode < kModePressure || mode > kModePan)
        return;

    roll.syncNotesFromModel();
    std::vector<const NoteData*> chosen;
    int largest = 0, total = 0;

    for (const auto& note : roll.localNotes)
    {
        if (note.id != roll.noteSelection.primaryNoteId && roll.noteSelection.selectedNoteIds.count (note.id) == 0)
            continue;

        const int count = (int) expressionCurve (note, mode).size();

        // Short curves get no backup entry here, so the previews never touch them; the pitch
        // command saves and counts them.
        if (count < kMinCurvePoints)
            continue;

        chosen.push_back (&note);
        largest = std::max (largest, count);
        total += count;
    }

    // Leaves before the snapshot, so an attempt with nothing to reduce adds no undo step.
    if (chosen.empty())
        return;

    roll.sequence->pushUndoSnapshot();
    simplifyExpressionBackup.clear();

    for (const auto* note : chosen)
        simplifyExpressionBackup[note->id] = expressionCurve (*note, mode);

    // The mode is captured at opening, so previews and Cancel write to the same curve even if the
    // user changes the tab in the meantime.
    showSimplifyDialog (largest, (int) chosen.size(), total,
                        [this, mode] (int budget) { previewExpressionSimplify (mode, budget); },
                        [this] { applyExpressionSimplify(); },
                        [this, mode] { cancelExpressionSimplify (mode); });
}

// An unknown mode writes nothing, whereas expressionCurve would read the pan curve for it.
void RollCurveTools::writeExpressionCurve (int noteId, int mode, const std::vector<PitchPoint>& points)
{
    if (mode == kModePressure)
        roll.sequence->setPressurePoints (noteId, points);
    else if (mode == kModeSlide)
        roll.sequence->setSlidePoints (noteId, points);
    else if (mode == kModePan)
        roll.sequence->setPanPoints (noteId, points);
}

void RollCurveTools::previewExpressionSimplify (int mode, int budget)
{
    rememberSimplifyChoices (budget);

    // The request never exceeds the curve's own size: with a budget of 20 a curve of 5 points asks
    // for 5. The two toggles are remembered but not applied to expression curves.
    for (const auto& [id, saved] : simplifyExpressionBackup)
        writeExpressionCurve (id, mode, reduceCurveToBudget (saved, std::min ((int) saved.size(), budget)));

    roll.syncNotesFromModel();
    roll.repaint();
}

void RollCurveTools::applyExpressionSimplify()
{
    simplifyExpressionBackup.clear();
    closeSimplifyDialog();
    roll.repaint();
}

// Needs the mode from opening, because the backup holds points by note id and does not say which
// curve they came from.
void RollCurveTools::cancelExpressionSimplify (int mode)
{
    for (const auto& [id, saved] : simplifyExpressionBackup)
        writeExpressionCurve (id, mode, saved);

    simplifyExpressionBackup.clear();
    closeSimplifyDialog();
    roll.syncNotesFromModel();
    roll.repaint();
}

//==================================================================================================
// The selected controller lane.
void RollCurveCommands::openCCLaneSimplify()
{
    // The lane command works only while the lane tab is open with a lane chosen; a negative id
    // means none.
    if (roll.curveTools->simplifyCurveMode() != kModeLanes || roll.expressionPanel.expressionLaneId < 0)
        return;

    const int laneId = roll.expressionPanel.expressionLaneId;
    const auto* lane = roll.sequence->editCCLane (laneId);

    if (lane == nullptr || (int) lane->points.size() < kMinCurvePoints)
        return;

    // Points and spans are copied before the snapshot, and the lane pointer is not used after it.
    roll.curveTools->simplifyLaneBackup = lane->points;
    roll.curveTools->simplifyLaneSpansBackup = lane->lfoSpans;
    roll.curveTools->simplifyLaneId = laneId;
    roll.sequence->pushUndoSnapshot();

    const int count = (int) roll.curveTools->simplifyLaneBackup.size();
    roll.curveTools->showSimplifyDialog (count, 1, count,
                        [&roll = roll, laneId] (int budget) { roll.curveTools->previewCCLaneSimplify (laneId, budget); },
                        [&roll = roll] { roll.curveTools->applyCCLaneSimplify(); },
                        [&roll = roll, laneId] { roll.curveTools->cancelCCLaneSimplify (laneId); });
}

void RollCurveTools::previewCCLaneSimplify (int laneId, int budget)
{
    rememberSimplifyChoices (budget);
    const bool reduce = budget < (int) simplifyLaneBackup.size();
    // Reduces from the backup each time; at the full count the saved points themselves go back.
    roll.sequence->reanchorCCLaneLfos (laneId, reduce ? reduceCurveToBudget (simplifyLaneBackup, budget) : simplifyLaneBackup);
    // Lanes have their own local copy, so this refresh takes the place of the note sync that the
    // other previews use.
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
    roll.repaint();
}

// Also the last step of Cancel, so it must not write to the lane: by then the lane holds the state
// to keep.
void RollCurveTools::applyCCLaneSimplify()
{
    simplifyLaneBackup.clear();
    simplifyLaneSpansBackup.clear();
    simplifyLaneId = -1;
    closeSimplifyDialog();
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
    roll.repaint();
}

void RollCurveTools::cancelCCLaneSimplify (int laneId)
{
    // The points go back first and the spans after them, since reanchoring works on the spans and
    // could change what was just restored. Both backups must stay filled until the final call
    // clears them.
    roll.sequence->reanchorCCLaneLfos (laneId, simplifyLaneBackup);

    // A preview drops the spans whose anchor points it removed; Cancel brings the lane back whole.
    if (auto* lane = roll.sequence->editCCLane (laneId))
    {
        lane->lfoSpans = simplifyLaneSpansBackup;
        roll.sequence->housekeep();
    }

    // The lane is as it was at opening: the rest is what Apply does.
    applyCCLaneSimplify();
}
