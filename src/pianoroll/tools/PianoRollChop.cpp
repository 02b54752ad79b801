// Edit operations: the chop dialog on the roll. The undo step is taken at opening; every preview
// writes the dialog's chop straight into the live notes; Save keeps it, Bake turns it into real
// notes, Cancel puts the notes' own chops back.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "modulation/CurveFitting.h"
#include "pianoroll/tools/FloatingDialogs.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/NoteTools.h"
#include "pianoroll/tools/RollToolSteps.h"

#include <algorithm>
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/core/RollNoteQueries.h"

namespace
{
// Runs one chop session over the selected notes. Opening stores copies of them and of their
// unselected stack group members, fixes the range and pushes the undo step. Each preview then
// builds a single ChopSettings from the dialog and that range and writes it into the live notes.
// Save, bake and cancel all finish in closeChopLater, which raises chopEnding at once and removes
// the dialog in a later message; until then the flag turns further callbacks away.
constexpr double kDefaultNoteLength = 4.0;
constexpr int kPitchPointsBeforeReduction = 12;
constexpr int kExpressionPointsBeforeReduction = 16;
constexpr double kPitchTolerance = 0.02;        // semitones
constexpr double kExpressionTolerance = 0.01;

/** The curve with the points that a vertical Douglas-Peucker at this tolerance keeps; unchanged
    when it has no more than `limit` points. */
std::vector<PitchPoint> reducedCurve (const std::vector<PitchPoint>& points, int limit, double tolerance)
{
    const int count = static_cast<int> (points.size());
    // This return also covers the empty curve, so front() and back() below have a point to refer
    // to.
    if (count <= limit)
        return points;
    std::vector<double> times, values;
    for (const auto& p : points)
    {
        times.push_back (p.time);
        values.push_back (p.value);
    }
    std::vector<std::uint8_t> keep (points.size(), 0);
    // The end points are marked by hand so the reduced curve still covers the same time span; the
    // helper is handed the stretch between them.
    keep.front() = keep.back() = 1;
    markKeptPointsByDeviation (times.data(), values.data(), 0, count - 1, tolerance, keep);
    std::vector<PitchPoint> kept;
    // Points are copied whole, so those that stay keep their handles and other fields.
    for (int i = 0; i < count; ++i)
        if (keep[static_cast<size_t> (i)] != 0)
            kept.push_back (points[static_cast<size_t> (i)]);
    return kept;
}

// Reads the dialog's current state afresh on each call. The range comes in separately because it
// was settled when the dialog opened.
ChopSettings chopFromDialog (ChopDialog& dialog, const NoteToolState::ChopRange& range)
{
    ChopSettings chop;
    chop.mode = dialog.chopMode;
    chop.slices = dialog.getSlices();
    chop.gap = dialog.getGap();
    chop.curve = dialog.followCurve;
    chop.shapePoints = dialog.getSpeedCanvas().getPoints();
    chop.velocityPoints = dialog.getVelocityCanvas().getPoints();
    chop.gapPoints = dialog.getGapCanvas().getPoints();
    chop.sliceTimes = dialog.computeSlicePositions();
    chop.rangeStart = range.start;
    chop.rangeEnd = range.end;
    chop.ra0 = range.anchorStart;
    chop.ra1 = range.anchorEnd;
    // Mode 0 leaves the ranges and both rhythm fields at the defaults of ChopSettings.
    if (dialog.chopMode >= 1)
    {
        for (const auto& [start, end] : dialog.rhythmDensity())
            chop.ranges.push_back ({ start, end });
        chop.rhythmRate = dialog.rateValue;
        const bool validRhythm = dialog.selectedRhythm >= 0 && dialog.selectedRhythm < static_cast<int> (dialog.rhythms.size());
        // Only mode 1 with a valid selection takes its length from the rhythm list; otherwise the
        // length is 4 beats.
        chop.rhythmLength = dialog.chopMode == 1 && validRhythm ? dialog.rhythms[static_cast<size_t> (dialog.selectedRhythm)].lengthBeats
                                                                 : 4.0;
    }
    return chop;
}

// Puts a stored chop back into the controls. Values are set without notifications, so filling the
// dialog does not set off slider callbacks. The chop's range is not handled here; showChopDialog
// takes it over itself.
void loadDialogFromChop (ChopDialog& dialog, const ChopSettings& chop)
{
    dialog.getSlicesSlider().setValue (chop.slices, juce::dontSendNotification);
    dialog.getSlicesValueLabel().setText (juce::String (chop.slices), juce::dontSendNotification);
    // The gap is stored as a fraction and shown in percent: 0.25 sets the slider to 25. The label
    // drops decimals, so 25.5 reads 25%.
    dialog.getGapSlider().setValue (chop.gap * 100.0, juce::dontSendNotification);
    dialog.getGapValueLabel().setText (juce::String (static_cast<int> (chop.gap * 100.0)) + "%", juce::dontSendNotification);
    dialog.followCurve = chop.curve;
    // An empty curve leaves the canvas with the points it already has.
    if (! chop.shapePoints.empty())
        dialog.getSpeedCanvas().setPoints (chop.shapePoints);
    if (! chop.velocityPoints.empty())
        dialog.getVelocityCanvas().setPoints (chop.velocityPoints);
    if (! chop.gapPoints.empty())
        dialog.getGapCanvas().setPoints (chop.gapPoints);
    dialog.chopMode = chop.mode;
    dialog.setRhythmMode();
    dialog.rateValue = chop.rhythmRate;
    dialog.getRateSlider().setValue (chop.rhythmRate, juce::dontSendNotification);
    dialog.getRateValueLabel().setText (juce::String (chop.rhythmRate, 1) + "x", juce::dontSendNotification);
}

// Stores the settings that the quick chop reuses. Once lastChopValid is set, chopRepeatOrOpen cuts
// directly instead of opening this dialog. Mode, rhythm and range are not remembered.
void rememberChop (NoteToolState& state, ChopDialog& dialog)
{
    state.lastChopSlices = dialog.getSlices();
    state.lastChopGap = dialog.getGap();
    state.lastChopSpeedPoints = dialog.getSpeedCanvas().getPoints();
    state.lastChopVelocityPoints = dialog.getVelocityCanvas().getPoints();
    state.lastChopGapPoints = dialog.getGapCanvas().getPoints();
    state.lastChopValid = true;
}

/** The range between two points of the note's curve when they exist in order. */
bool rangeBetweenPoints (const NoteData& note, int first, int last, NoteToolState::ChopRange& range)
{
    const auto& points = note.pitchPoints;
    // Only the lower bound of `first` and the upper bound of `last` are tested, so callers must
    // pass them in ascending order. Two points at the same time are refused, as the range would
    // have no length.
    if (first < 0 || static_cast<int> (points.size()) <= last
        || ! (points[static_cast<size_t> (first)].time < points[static_cast<size_t> (last)].time))
        return false;
    range = { points[static_cast<size_t> (first)].time, points[static_cast<size_t> (last)].time, first, last };
    return true;
}
} // namespace

// Picks the range by priority: the two points passed in, then the first selected segment run, then
// the outermost selected points, then the range of the note's existing chop, and finally the
// default. Passing -1, -1, as chopRepeatOrOpen does, leaves the choice to the selection.
void RollToolCommands::showChopDialog (int firstPoint, int lastPoint)
{
    if (roll.noteSelection.selectedNoteIds.empty())
        return;

    auto& state = roll.getNoteToolState();
    roll.panelFlags.helpPanelOpen = false;
    // A dialog that is still open is dropped without running its cancel, so its last preview stays
    // in the notes.
    if (state.chopPreviewDialog != nullptr)
    {
        roll.removeChildComponent (state.chopPreviewDialog.get());
        state.chopPreviewDialog.reset();
        RollToolSteps { roll }.refreshToolDialogOpen();
    }
    // The lookups below read the roll's local notes, which must match the store first.
    roll.syncNotesFromModel();

    NoteToolState::ChopRange range;
    bool found = false;
    // Point ranges need a lone note, because point indices mean nothing across several curves.
    const NoteData* single = roll.noteSelection.selectedNoteIds.size() == 1 ? RollNoteQueries { roll }.findLocalNote (*roll.noteSelection.selectedNoteIds.begin()) : nullptr;
    if (0 <= firstPoint && firstPoint < lastPoint)
    {
        found = single != nullptr && rangeBetweenPoints (*single, firstPoint, lastPoint, range);
    }
    else if (single != nullptr)
    {
        std::vector<int> pointIndices;
        for (const auto& [noteId, index] : roll.noteSelection.selectedPoints)
            if (noteId == single->id)
                pointIndices.push_back (index);

        if (const auto runs = RollNoteQueries { roll }.getSelectedSegmentRuns (single->id); ! runs.empty())
        {
            if (runs.size() >= 2)
                roll.showToast ("Chop applies to the first selected segment", "Select a single segment range for full control");
            found = rangeBetweenPoints (*single, runs.front().first, runs.front().second, range);
        }
        else if (pointIndices.size() >= 2)
        {
            // The outermost selected points bound the range: with 1, 4 and 6 selected it runs from
            // point 1 to point 6.
            const auto [low, high] = std::minmax_element (pointIndices.begin(), pointIndices.end());
            found = rangeBetweenPoints (*single, *low, *high, range);
        }
    }
    if (! found)
        range = {};

    state.chopSnapshot.clear();
    state.chopGroupMembers.clear();
    std::set<int> groups;
    for (const auto& n : roll.localNotes)
        if (roll.noteSelection.selectedNoteIds.count (n.id) != 0)
        {
            state.chopSnapshot.push_back (n);
            // Group numbers below 1 mean no group. They are kept out of the set, so ungrouped
            // notes are not picked up as members further down.
            if (n.stackGroup >= 1)
                groups.insert (n.stackGroup);
        }
    if (state.chopSnapshot.empty())
        return;
    // Previews spread a chop over the whole stack group, so cancelling needs the members outside
    // the selection as they are now.
    for (const auto& n : roll.localNotes)
        if (roll.noteSelection.selectedNoteIds.count (n.id) == 0 && groups.count (n.stackGroup) != 0)
            state.chopGroupMembers.push_back (n);

    // Pushed after the last early return and before the first preview, so a refused opening leaves
    // no entry and an undo returns to the unpreviewed notes.
    roll.sequence->pushUndoSnapshot();
    auto dialog = std::make_unique<ChopDialog>();
    // Only a lone chopped note fills the dialog with its own settings. Its stored range applies
    // only when the selection gave none.
    if (state.chopSnapshot.size() == 1 && state.chopSnapshot.front().hasChop)
    {
        const auto& chop = state.chopSnapshot.front().chop;
        loadDialogFromChop (*dialog, chop);
        if (! found)
            range = { chop.rangeStart, chop.rangeEnd, chop.ra0, chop.ra1 };
    }
    // Both must be set before the preview at the end of this method: it reads the range, and it
    // would return at once if an earlier session had left chopEnding raised.
    state.chopRange = range;
    state.chopEnding = false;

    // The slice positions passed in are ignored; previewChop computes them again from the dialog
    // along with the other settings.
    dialog->onPreview = [&roll = roll] (std::vector<double>) { NoteTools::previewChop (roll); };
    dialog->onApply = [&roll = roll] { NoteTools::saveChop (roll); };
    dialog->onBake = [&roll = roll] { NoteTools::bakeChop (roll); };
    dialog->onCancel = [&roll = roll] { NoteTools::cancelChop (roll); };

    const auto* first = RollNoteQueries { roll }.findLocalNote (state.chopSnapshot.front().id);
    // The lower limits keep length and tempo above zero. A first note that cannot be found counts
    // as 4 beats long.
    dialog->segmentBeats = std::max (first != nullptr ? first->lengthBeats : kDefaultNoteLength, 0.01);
    dialog->hostBpm = std::max (NoteTools::tempo (roll), 1.0);
    dialog->repaint();

    auto& shown = RollToolSteps { roll }.openFloatingDialog (state.chopPreviewDialog, std::move (dialog), FloatingDialogs::Placement::corner,
                                      ChopDialog::kBaseWidth, ChopDialog::kBaseHeight, FloatingDialogs::Focus::toFrontWithFocus);
    shown.resized();
    // Opening already writes a chop into the notes, before any control is touched.
    NoteTools::previewChop (roll);
}

// Only the chop of each live note is replaced. Starting from the live note and not the snapshot
// keeps other edits made while the dialog is open, and a note deleted meanwhile is skipped.
void NoteTools::previewChop (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    if (state.chopPreviewDialog == nullptr || state.chopEnding)
        return;

    const auto chop = chopFromDialog (*state.chopPreviewDialog, state.chopRange);
    auto& sequence = *roll.sequence;
    for (const auto& original : state.chopSnapshot)
    {
        const auto* live = sequence.findNote (original.id);
        if (live == nullptr)
            continue;
        auto note = *live;
        note.hasChop = true;
        note.chop = chop;
        sequence.replaceNote (note.id, note);
        // Group members share the chop, including those outside the selection; chopGroupMembers
        // holds their state for cancelChop.
        if (note.stackGroup >= 1)
            sequence.propagateToStackGroup (note.id);
    }
    roll.syncNotesFromModel();
    roll.repaint();
}

// Writes nothing to the notes, since they already carry the chop from the last preview.
void NoteTools::saveChop (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    if (state.chopPreviewDialog == nullptr || state.chopEnding)
        return;
    rememberChop (state, *state.chopPreviewDialog);
    closeChopLater (roll);
}

// Works from the chop that previews left in the store: the sequence turns each snapshot note into
// slices, whose dense curves are then thinned.
void NoteTools::bakeChop (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    if (state.chopPreviewDialog == nullptr || state.chopEnding)
        return;
    rememberChop (state, *state.chopPreviewDialog);

    auto& sequence = *roll.sequence;
    // A set, so an id reported for more than one source is thinned and selected once.
    std::set<int> baked;
    for (const auto& original : state.chopSnapshot)
        for (const int id : sequence.bakeChop (original.id))
            baked.insert (id);
    // Needed before the loop below, which looks up the new slices among the local notes.
    roll.syncNotesFromModel();

    // Slices of a dense recorded curve carry many points that lie on a line; they go.
    for (const int id : baked)
    {
        const auto* note = RollNoteQueries { roll }.findLocalNote (id);
        if (note == nullptr)
            continue;
        // All four curves are read from one copy taken before the first write. A curve is written
        // back only if it lost points, so short ones cause no change in the store.
        const auto copy = *note;
        if (auto pitch = reducedCurve (copy.pitchPoints, kPitchPointsBeforeReduction, kPitchTolerance);
            pitch.size() < copy.pitchPoints.size())
            sequence.setPitchPoints (id, pitch);
        using Setter = void (NoteSequence::*) (std::int32_t, const std::vector<PitchPoint>&);
        // Pairs each expression curve with its setter so the three share one loop. Pitch is
        // handled apart because it has its own point limit and tolerance.
        const std::pair<const std::vector<PitchPoint>*, Setter> curves[] = { { &copy.pressurePoints, &NoteSequence::setPressurePoints },
                                                                             { &copy.slidePoints, &NoteSequence::setSlidePoints },
                                                                             { &copy.panPoints, &NoteSequence::setPanPoints } };
        for (const auto& [points, set] : curves)
            if (auto reduced = reducedCurve (*points, kExpressionPointsBeforeReduction, kExpressionTolerance);
                reduced.size() < points->size())
                (sequence.*set) (id, reduced);
    }

    NoteTools::selectOnly (roll, std::vector<int> (baked.begin(), baked.end()));
    closeChopLater (roll);
}

// Restores chops note by note and does not undo, so other edits made during the session survive. A
// note that had no chop at opening gets it cleared; one that had a chop gets the stored one back.
void NoteTools::cancelChop (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    if (state.chopPreviewDialog == nullptr || state.chopEnding)
        return;

    auto& sequence = *roll.sequence;
    for (const auto& original : state.chopSnapshot)
    {
        if (! original.hasChop)
        {
            sequence.clearChop (original.id);
            continue;
        }
        const auto* live = sequence.findNote (original.id);
        if (live == nullptr)
            continue;
        auto note = *live;
        note.hasChop = true;
        note.chop = original.chop;
        sequence.replaceNote (note.id, note);
    }
    // The previews copied the chopped notes over the rest of their stack groups as well.
    FloatingDialogs::writeBackById (sequence, state.chopGroupMembers);
    closeChopLater (roll);
}

void NoteTools::closeChopLater (PianoRollEditor& roll)
{
    auto& state = roll.getNoteToolState();
    // Raised immediately, because the dialog stays alive until the message below runs and could
    // still call back.
    state.chopEnding = true;
    // Only this dialog closes: one opened before the call runs keeps its slot and snapshot.
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    juce::Component::SafePointer<juce::Component> ending (state.chopPreviewDialog.get());
    // The request comes from the dialog's own callback, so destroying it right here would pull the
    // object out from under running code.
    juce::MessageManager::callAsync ([safe, ending]
    {
        if (safe == nullptr)
            return;
        auto& s = safe->getNoteToolState();
        // The null test matters: an empty slot and a dialog already gone are both null and would
        // otherwise compare as equal.
        if (s.chopPreviewDialog != nullptr && s.chopPreviewDialog.get() == ending.getComponent())
        {
            s.chopSnapshot.clear();
            s.chopGroupMembers.clear();
            safe->removeChildComponent (s.chopPreviewDialog.get());
            s.chopPreviewDialog.reset();
            RollToolSteps { *safe }.refreshToolDialogOpen();
        }
        safe->syncNotesFromModel();
        safe->repaint();
    });
}
