// Tools: LFO editing from the roll. The launchers open the LFO dialog over a stretch of a note's
// pitch curve, of one of its expression curves or of a controller lane, preview every change into
// the model without an undo step, and commit, bake, delete or roll back on the dialog's decision.
// Every commit first restores the state captured at opening and only then pushes its one undo
// snapshot, so one undo returns to the state before the dialog opened.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "modulation/LfoRunSpan.h"
#include "modulation/LfoRendering.h"
#include "modulation/LfoValueFrame.h"
#include "modulation/panels/LFODialog.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/tools/RollLfoEditing.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/curves/RollCurveTools.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include "pianoroll/tools/RollLfoCommands.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
constexpr double kAnchorMatch = 0.005;        // an existing pitch span is edited when its ends lie this close
// Slack in curve time when deciding whether a point lies on a span's edge, so that rounding does
// not push an anchor to the wrong side.
constexpr double kEdgeTolerance = 0.001;
constexpr double kMinLaneStretch = 0.01;      // beats
// Factors of the rate cap in giveRateInputs.
constexpr double kEngineRateSteps = 16.0, kEngineRateDivisor = 6.0;

// Maps a kind from 1 to 3 to the curve it edits. Expression spans store a type one lower than the
// kind, which is why callers holding a span pass span.type + 1. Other kinds give null, and callers
// check for that.
std::vector<PitchPoint>* expressionCurve (NoteData& note, int kind)
{
    switch (kind)
    {
        case 1: return &note.pressurePoints;
        case 2: return &note.slidePoints;
        case 3: return &note.panPoints;
        default: return nullptr;
    }
}

// Reuses the switch above by casting const away. The result is const again, so nothing can be
// written through it.
const std::vector<PitchPoint>* expressionCurve (const NoteData& note, int kind)
{
    return expressionCurve (const_cast<NoteData&> (note), kind);
}

/** first = the last point at or before t0, last = the last point at or before t1, unless the span's
    own anchors are valid. */
std::pair<int, int> spanAnchors (const std::vector<PitchPoint>& points, int ai0, int ai1, double t0, double t1)
{
    const int count = static_cast<int> (points.size());
    // Stored anchors win whenever both fit the curve, without comparing them with the span's
    // times. The search below is for anchors that are unset or have fallen outside the curve.
    if (ai0 >= 0 && ai1 >= 0 && ai0 < count && ai1 < count)
        return { ai0, ai1 };
    // With points at 0, 1, 2 and 3 and a span from 1.0 to 2.5, the loops give 1 and 2. If no point
    // qualifies, the ends of the curve stay. An empty curve gives 0 and -1, which the launchers
    // refuse because first is not below last.
    int first = 0, last = count - 1;
    for (int i = 0; i < count; ++i)
    {
        if (points[static_cast<size_t> (i)].time <= t0 + kEdgeTolerance)
            first = i;
    }
    for (int i = 0; i < count; ++i)
        if (points[static_cast<size_t> (i)].time <= t1 + kEdgeTolerance)
            last = i;
    return { first, last };
}

/** The curve with a stretch replaced: the captured points before first, the middle, those after last. */
std::vector<PitchPoint> spliceCurve (const std::vector<PitchPoint>& captured, int first, int last,
                                     const std::vector<PitchPoint>& middle)
{
    // Needs first and last to be valid indices into the captured curve. With 5 captured points,
    // first 1, last 3 and a middle of 10, the result has 1 + 10 + 1 = 12 points; the captured
    // points 1 to 3 are replaced, anchors included.
    std::vector<PitchPoint> result (captured.begin(), captured.begin() + first);
    if (middle.size() >= 2)
        result.insert (result.end(), middle.begin(), middle.end());
    else
    {
        // A middle with fewer than two points cannot stand for a stretch, so the two captured
        // anchors are kept, joined directly without the points between them.
        result.push_back (captured[static_cast<size_t> (first)]);
        result.push_back (captured[static_cast<size_t> (last)]);
    }
    result.insert (result.end(), captured.begin() + last + 1, captured.end());
    return result;
}

/** The curve with a span baked in: its points before the span, the span's rendering, its points after. */
std::vector<PitchPoint> bakeIntoCurve (const std::vector<PitchPoint>& curve, double t0, double t1,
                                       const std::vector<PitchPoint>& rendered)
{
    // Works by time and not by index. The small margin also drops curve points lying on the span's
    // ends, since the rendering supplies its own there. For a span from 1 to 2 over points at 0.5,
    // 1, 1.5, 2 and 3, the points at 0.5 and 3 survive.
    std::vector<PitchPoint> baked;
    for (const auto& p : curve)
        if (p.time < t0 - 1e-4)
            baked.push_back (p);
    baked.insert (baked.end(), rendered.begin(), rendered.end());
    for (const auto& p : curve)
        if (p.time > t1 + 1e-4)
            baked.push_back (p);
    return baked;
}

// Serves both pitch or lane spans and expression spans, which share these field names. The
// arguments are both times, then both values, whereas the dialog's setSpanEnds takes time and
// value in turn; swapping them would still compile.
template <typename Span>
void setSpanEnds (Span& span, double tA, double tB, double vA, double vB, int first, int last)
{
    span.t0 = tA;
    span.t1 = tB;
    span.startValue = vA;
    span.endValue = vB;
    span.ai0 = first;
    span.ai1 = last;
}

/** The rate readout's inputs: beats per dialog time unit, the roll's tempo, the engine's rate cap. */
void giveRateInputs (LFODialog& dialog, double beatsPerUnit, const std::atomic<double>* tempo,
                     const GlimmerodeAudioProcessor* processor)
{
    dialog.noteBeats = beatsPerUnit;
    dialog.updateRateReadout (1.0);
    // A missing tempo source or a tempo of zero leaves the dialog's own bpm in place.
    if (tempo != nullptr && tempo->load (std::memory_order_acquire) > 0.0)
    {
        dialog.bpm = tempo->load (std::memory_order_acquire);
        dialog.updateRateReadout (1.0);
    }
    // The block size is a divisor below, so the cap is set only once the processor reports a rate
    // and a block size above zero.
    if (processor != nullptr && processor->getSampleRate() > 0.0 && processor->getBlockSize() > 0)
    {
        // At 48000 Hz with blocks of 512 samples this gives 48000 * 16 / 512 / 6 = 250 Hz.
        dialog.engineRateCapHz = processor->getSampleRate() * kEngineRateSteps / processor->getBlockSize() / kEngineRateDivisor;
        dialog.updateRateReadout (1.0);
    }
}

/** A preset or waveform file the dialog cannot read is told on the roll, with its reason. */
void tellRefusalsOnRoll (LFODialog& dialog, PianoRollEditor& roll)
{
    dialog.onRefusal = [&roll] (const juce::String& title, const juce::String& message) { roll.showToast (title, message); };
}

// Copies the settings the user chose and leaves out the ends, anchors and rendering. Those belong
// to the caller, because the dialog may run in another value or time frame than the stored span.
template <typename Span>
void copyDialogSettings (Span& span, const LFODialog& dialog)
{
    const auto settings = dialog.currentSpan();
    span.cycles = settings.cycles;
    span.depth = settings.depth;
    span.tiedEndpoints = settings.tiedEndpoints;
    span.perpMode = settings.perpMode;
    span.shape = settings.shape;
    span.depthEnv = settings.depthEnv;
    span.speedEnv = settings.speedEnv;
}
} // namespace

//==================================================================================================
// Shared: placing and closing the dialog.

void RollLfoEditing::placeLfoDialog()
{
    // The size has to be set first because the position is computed from it.
    lfoDialog->setSize (lfoDialogWidth(), lfoDialogHeight());
    roll.addAndMakeVisible (*lfoDialog);
    // Sits near the bottom right corner. In a roll 1000 wide a dialog 400 wide starts at 580; when
    // the roll is too narrow for that, the left edge stops at 10.
    lfoDialog->setTopLeftPosition (juce::jmax (10, roll.getWidth() - lfoDialog->getWidth() - 20),
                                   juce::jmax (30, roll.getHeight() - lfoDialog->getHeight() - 70));
    lfoDialog->toFront (false);
    lfoDialog->resized();
    lfoDialog->rebuildPreview();
}

// Takes the dialog off the roll and empties the slot. The saved edit state stays as it is, so a
// decision callback can still restore it or end the edit afterwards. Settings that exist only in
// the dialog must be read before this call.
void RollToolSteps::closeLfoDialog()
{
    if (roll.lfoEditing->lfoDialog == nullptr)
        return;
    roll.lfoEditing->lfoDialog->setVisible (false);
    roll.removeChildComponent (roll.lfoEditing->lfoDialog.get());
    // A closed dialog previews nothing more: its pending slider notifications and debounce timer
    // would otherwise write a preview over what the decision just committed or restored. (The
    // decision callback that is closing it is still running and stays.)
    roll.lfoEditing->lfoDialog->onPreview = nullptr;
    // The callback that closes the dialog runs inside the dialog's own button handler: the last
    // reference goes with a posted message, after that handler has returned.
    std::shared_ptr<LFODialog> keep = std::move (roll.lfoEditing->lfoDialog);
    roll.lfoEditing->lfoDialog.reset();
    roll.lfoEditing->pitchDialogOpen = false;
    refreshToolDialogOpen();
    juce::MessageManager::callAsync ([keep] {});
}

//==================================================================================================
// Pitch curves.

void RollLfoEditing::endPitchLfoEdit()
{
    // An id of -1 means that no pitch edit is running; the preview callback and followPitchEdit
    // test against it. Since the restore needs this id, it has to come before this reset.
    roll.lfoOverlay->lfoEditNoteId = -1;
    roll.lfoOverlay->lfoEditSpanIndex = -1;
    lfoEditPreviewPoints.clear();
    lfoEditPreviewDepth = 0.0;
    lfoEditSegmentRuns.clear();
    lfoEditSavedRendered.clear();
}

void RollLfoEditing::restorePitchLfoEditState()
{
    // Puts back the curve as captured at opening, including changes that followPitchEdit has taken
    // over since then.
    roll.sequence->setPitchPoints (roll.lfoOverlay->lfoEditNoteId, lfoEditSavedPoints);
    // Opening an existing span empties its rendering in the model. Without this step an undo or a
    // cancel would leave the span without one.
    if (roll.lfoOverlay->lfoEditSpanIndex >= 0 && ! lfoEditSavedRendered.empty())
        roll.sequence->setNoteLfoRenderedPoints (roll.lfoOverlay->lfoEditNoteId, roll.lfoOverlay->lfoEditSpanIndex, lfoEditSavedRendered);
}

// Carries a point or segment drag made on the roll, while the dialog is open, over to the saved
// curve and the span's ends. It compares the note, which holds the preview, with the saved copy,
// which does not, and has the dialog render again if something outside the span's inside has
// changed.
void RollLfoEditing::followPitchEdit (int noteId)
{
    // This is a reference, so the drag becomes part of the saved state and a later cancel keeps
    // it.
    auto& copy = lfoEditSavedPoints;
    const NoteData* note = roll.sequence->findNote (noteId);
    const int a = lfoEditAnchor0, b = lfoEditAnchor1;

    // The index arithmetic below assumes that the preview replaces the inside of the span with at
    // least as many points. A note with fewer points than the copy does not fit that picture and
    // is left alone.
    if (lfoDialog == nullptr || roll.lfoOverlay->lfoEditNoteId != noteId || note == nullptr || copy.empty()
        || note->pitchPoints.size() < copy.size() || a < 0 || a > b || b >= static_cast<int> (copy.size()))
        return;

    const auto before = copy;
    const auto& points = note->pitchPoints;
    // The preview stands in the note for the span's inside: points after the span sit this much further on.
    const int added = static_cast<int> (points.size() - copy.size());
    // If the copy has 5 points and the note 12, added is 7. With b at 3, point 4 of the copy is
    // then read from point 11 of the note.
    const auto at = [&points] (int i) -> const PitchPoint& { return points[static_cast<size_t> (i)]; };

    // Points before the span have the same index in both curves; those after it are read with the
    // shift.
    for (int i = 0; i < a; ++i)
        copy[static_cast<size_t> (i)] = at (i);
    for (int i = b + 1; i < static_cast<int> (copy.size()); ++i)
        copy[static_cast<size_t> (i)] = at (i + added);

    auto& anchorA = copy[static_cast<size_t> (a)];
    auto& anchorB = copy[static_cast<size_t> (b)];

    // With linked ends the preview keeps the anchors themselves in the curve, so their outward
    // handles can be taken from it. The inward handles there come from the rendering and must not
    // reach the saved copy.
    if (lfoDialog->getShapeCanvas().areEndsLinked())
    {
        anchorA.handleInX = at (a).handleInX;
        anchorA.handleInY = at (a).handleInY;
        anchorB.handleOutX = at (b + added).handleOutX;
        anchorB.handleOutY = at (b + added).handleOutY;
    }

    // A dragged point moves an anchor in time and value. It is recognised by its index or by lying
    // within kAnchorMatch of the anchor's saved time.
    if (roll.gesture->pointDragActive && roll.noteSelection.primaryNoteId == noteId && roll.gesture->pointDragIndex >= 0
        && roll.gesture->pointDragIndex < static_cast<int> (points.size()))
    {
        const int index = roll.gesture->pointDragIndex;
        const auto& dragged = at (index);
        const auto take = [&dragged] (PitchPoint& anchor)
        {
            anchor.time = dragged.time;
            anchor.value = dragged.value;
            anchor.origin = false;
        };

        if (index == a || std::abs (dragged.time - anchorA.time) <= kAnchorMatch)
            take (anchorA);
        else if (index == b || index == b + added || std::abs (dragged.time - anchorB.time) <= kAnchorMatch)
            take (anchorB);
    }
    else if (roll.gesture->segmentMoveActive && roll.gesture->segmentMoveNote == noteId)
    {
        // Moving a segment changes values alone, so the anchor times are left as they are. The
        // segment's indices count in the note, hence the shift for the second anchor.
        const auto moved = [&roll = roll] (int i) { return i == roll.gesture->segmentMoveFirst || i == roll.gesture->segmentMoveSecond; };

        if (moved (a))
            anchorA.value = at (a).value;
        if (moved (b + added))
            anchorB.value = at (b + added).value;
    }

    // A drag inside the span (of a point the preview placed) leaves the dialog alone.
    const auto same = [] (const PitchPoint& x, const PitchPoint& y)
    {
        // Exact comparison is right here, because unchanged points were copied over and not
        // computed again.
        return x.time == y.time && x.value == y.value && x.handleInX == y.handleInX && x.handleInY == y.handleInY
               && x.handleOutX == y.handleOutX && x.handleOutY == y.handleOutY && x.handlesBroken == y.handlesBroken
               && x.origin == y.origin;
    };
    if (std::equal (copy.begin(), copy.end(), before.begin(), same))
        return;

    // The base curve and the stored ends must be in place before the last call, which renders from
    // them.
    lfoEditBasePoints = copy;
    lfoEditT0 = anchorA.time;
    lfoEditV0 = anchorA.value;
    lfoEditT1 = anchorB.time;
    lfoEditV1 = anchorB.value;
    lfoDialog->setBaseCurveFunction (pitchBaseCurve (lfoEditBasePoints));
    // Renders the span over the new curve and writes the preview back into the note.
    lfoDialog->setSpanEnds (lfoEditT0, lfoEditV0, lfoEditT1, lfoEditV1);
}

// Takes the settings from the open dialog and the rendering from the last preview, so commit calls
// it before closing the dialog. Ends and anchors are overwritten with the roll's own record of the
// edit.
LfoSpan RollLfoEditing::pitchLfoSpanFromEdit() const
{
    LfoSpan span;
    if (lfoDialog != nullptr)
        span = lfoDialog->currentSpan();
    setSpanEnds (span, lfoEditT0, lfoEditT1, lfoEditV0, lfoEditV1, lfoEditAnchor0, lfoEditAnchor1);
    span.renderedPoints = lfoEditPreviewPoints;
    return span;
}

// Opens the dialog over the points first to last of a note. It records what is needed to undo the
// previews, adopts an existing span on the same stretch and wires the callbacks. Later steps find
// the edit through the shared lfoEdit fields.
void RollLfoCommands::openPitchLfoDialog (int noteId, int first, int last)
{
    roll.panelFlags.helpPanelOpen = false;
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    // A single point, with first equal to last, is accepted here; the expression and lane
    // launchers require two.
    if (note == nullptr || first < 0 || last >= static_cast<int> (note->pitchPoints.size()) || first > last)
        return;

    const auto& points = note->pitchPoints;
    const double tA = points[static_cast<size_t> (first)].time, vA = points[static_cast<size_t> (first)].value;
    const double tB = points[static_cast<size_t> (last)].time, vB = points[static_cast<size_t> (last)].value;
    const double lengthBeats = note->lengthBeats;

    roll.lfoOverlay->lfoEditNoteId = noteId;
    roll.lfoEditing->lfoEditAnchor0 = first;
    roll.lfoEditing->lfoEditAnchor1 = last;
    roll.lfoEditing->lfoEditSavedPoints = points;
    roll.lfoOverlay->lfoEditSpanIndex = -1;
    // Looks for a span already on this stretch. One from 1.0 to 2.0 matches anchors at 1.003 and
    // 1.998, as both differ by no more than 0.005. The first match is edited; without one the
    // dialog makes a new span.
    for (size_t i = 0; i < note->lfoSpans.size(); ++i)
        if (std::abs (note->lfoSpans[i].t0 - tA) <= kAnchorMatch && std::abs (note->lfoSpans[i].t1 - tB) <= kAnchorMatch)
        {
            roll.lfoOverlay->lfoEditSpanIndex = static_cast<int> (i);
            break;
        }
    // A copy, because the rendering is emptied in the model further down and has to be remembered.
    const LfoSpan existing = roll.lfoOverlay->lfoEditSpanIndex >= 0 ? note->lfoSpans[static_cast<size_t> (roll.lfoOverlay->lfoEditSpanIndex)] : LfoSpan();

    RollToolSteps { roll }.closeLfoDialog();
    roll.lfoEditing->lfoDialog = std::make_shared<LFODialog>();
    auto& dialog = *roll.lfoEditing->lfoDialog;
    dialog.setSpanEnds (tA, vA, tB, vB);
    roll.lfoEditing->lfoEditT0 = tA;
    roll.lfoEditing->lfoEditT1 = tB;
    roll.lfoEditing->lfoEditV0 = vA;
    roll.lfoEditing->lfoEditV1 = vB;
    roll.lfoEditing->lfoEditBasePoints = points;

    giveRateInputs (dialog, lengthBeats, roll.tempoSource, roll.processor);
    tellRefusalsOnRoll (dialog, roll);
    dialog.setBaseCurveFunction (pitchBaseCurve (roll.lfoEditing->lfoEditBasePoints));

    // Cleared first, so that a new span does not inherit the rendering remembered from an earlier
    // edit.
    roll.lfoEditing->lfoEditSavedRendered.clear();
    if (roll.lfoOverlay->lfoEditSpanIndex >= 0)
    {
        dialog.loadSpan (existing);
        roll.lfoEditing->lfoEditSavedRendered = existing.renderedPoints;
        // The live preview is what sounds while the dialog is open.
        roll.sequence->setNoteLfoRenderedPoints (noteId, roll.lfoOverlay->lfoEditSpanIndex, {});
        dialog.editingExisting = true;
        dialog.getDeleteButton().setVisible (true);
    }

    // Rebuilds the whole curve from the saved points each time, so successive previews replace one
    // another and do not add up.
    dialog.onPreview = [&roll = roll] (std::vector<PitchPoint> rendered)
    {
        if (roll.lfoOverlay->lfoEditNoteId < 0 || roll.lfoEditing->lfoEditAnchor1 >= static_cast<int> (roll.lfoEditing->lfoEditSavedPoints.size()))
            return;
        const auto& saved = roll.lfoEditing->lfoEditSavedPoints;
        const double a = saved[static_cast<size_t> (roll.lfoEditing->lfoEditAnchor0)].time, b = saved[static_cast<size_t> (roll.lfoEditing->lfoEditAnchor1)].time;
        std::vector<PitchPoint> curve (saved.begin(), saved.begin() + roll.lfoEditing->lfoEditAnchor0);
        // With linked ends the saved anchors stay and the rendering fills the space between them.
        // Otherwise the rendering takes the place of the anchors as well.
        const bool tied = roll.lfoEditing->lfoDialog == nullptr || roll.lfoEditing->lfoDialog->getShapeCanvas().areEndsLinked();
        if (tied)
        {
            auto firstAnchor = saved[static_cast<size_t> (roll.lfoEditing->lfoEditAnchor0)];
            auto lastAnchor = saved[static_cast<size_t> (roll.lfoEditing->lfoEditAnchor1)];
            if (! rendered.empty())
            {
                // The outgoing handle now comes from the rendering and no longer matches the
                // incoming side, so the handles are marked broken. If they were not broken before,
                // the incoming handle is zeroed; a handle pair that was already broken keeps its
                // incoming side.
                const bool firstWasBroken = firstAnchor.handlesBroken;
                firstAnchor.handleOutX = rendered.front().handleOutX;
                firstAnchor.handleOutY = rendered.front().handleOutY;
                firstAnchor.handlesBroken = true;
                if (! firstWasBroken)
                    firstAnchor.handleInX = firstAnchor.handleInY = 0.0;
                // The rendering may stop short of the last anchor, and its final handle then does
                // not belong there.
                if (rendered.back().time >= b - kEdgeTolerance)
                {
                    lastAnchor.handleInX = rendered.back().handleInX;
                    lastAnchor.handleInY = rendered.back().handleInY;
                    if (! lastAnchor.handlesBroken)
                        lastAnchor.handleOutX = lastAnchor.handleOutY = 0.0;
                    lastAnchor.handlesBroken = true;
                }
                // An anchor flagged as origin gives up the flag and takes the rendering's value at
                // its time.
                if (lastAnchor.origin)
                {
                    lastAnchor.origin = false;
                    lastAnchor.value = pitchCurveValueAt (rendered, b);
                }
            }
            curve.push_back (firstAnchor);
            // Rendered points on the edges are skipped because the anchors already stand there.
            // For a stretch from 1 to 2, a point at 1.0005 is dropped and one at 1.01 is kept.
            for (const auto& p : rendered)
                if (p.time > a + kEdgeTolerance && p.time < b - kEdgeTolerance)
                    curve.push_back (p);
            // On a single-point stretch both anchors are the same point, which must not go in
            // twice.
            if (roll.lfoEditing->lfoEditAnchor1 != roll.lfoEditing->lfoEditAnchor0)
                curve.push_back (lastAnchor);
        }
        else
        {
            curve.insert (curve.end(), rendered.begin(), rendered.end());
        }
        curve.insert (curve.end(), saved.begin() + roll.lfoEditing->lfoEditAnchor1 + 1, saved.end());
        roll.sequence->setPitchPoints (roll.lfoOverlay->lfoEditNoteId, curve);
        // Kept for the commit, which stores this last preview as the span's rendering. The move
        // comes after the final use of rendered.
        roll.lfoEditing->lfoEditPreviewPoints = std::move (rendered);
        roll.lfoEditing->lfoEditPreviewDepth = roll.lfoEditing->lfoDialog != nullptr ? roll.lfoEditing->lfoDialog->getDepth() : 0.0;
        roll.syncNotesFromModel();
        roll.repaint();
    };

    // Shared by apply and bake. Both store the span first; apply then copies it to further
    // selected segments, while bake turns it into points at the end.
    auto commit = [&roll = roll] (bool bake)
    {
        // Span, ids, runs and saved curve are copied out first. Closing the dialog takes away its
        // settings, and ending the edit clears the ids and runs.
        const auto span = roll.lfoEditing->pitchLfoSpanFromEdit();
        const int id = roll.lfoOverlay->lfoEditNoteId, editedSpan = roll.lfoOverlay->lfoEditSpanIndex;
        const auto runs = roll.lfoEditing->lfoEditSegmentRuns;
        const auto saved = roll.lfoEditing->lfoEditSavedPoints;
        RollToolSteps { roll }.closeLfoDialog();
        if (id >= 0)
        {
            // The snapshot must hold the curve and the edited span as they were, rendering included.
            roll.lfoEditing->restorePitchLfoEditState();
            roll.sequence->pushUndoSnapshot();
            // Comes after the snapshot, so the old span is still in the undo state.
            if (editedSpan >= 0)
                roll.sequence->removeNoteLfoSpan (id, editedSpan);
            roll.sequence->addNoteLfoSpan (id, span);
            if (! bake)
            {
                // Starts at 1 because run 0 is the stretch the dialog was opened on and already
                // has its span. With runs 2 to 3 and 5 to 6, one copy is laid over points 5 to 6.
                for (size_t r = 1; r < runs.size() && saved.size() >= 2; ++r)
                {
                    const auto [i0, i1] = runs[r];
                    if (i0 < 0 || i1 < 0 || i0 >= static_cast<int> (saved.size()) || i1 >= static_cast<int> (saved.size()))
                        continue;
                    const auto copy = lfoSpanOverRun (span, saved, i0, i1);
                    // The note is looked up again for each run, so copies added in earlier passes
                    // count too. Spans that merely touch are allowed: one from 1 to 2 does not
                    // overlap a copy from 2 to 3, since its end is not greater than the copy's
                    // start.
                    bool overlaps = false;
                    if (const NoteData* current = roll.sequence->findNote (id))
                        for (const auto& other : current->lfoSpans)
                            overlaps = overlaps || (other.t0 < copy.t1 && other.t1 > copy.t0);
                    if (! overlaps)
                        roll.sequence->addNoteLfoSpan (id, copy);
                }
                roll.sequence->propagateToStackGroup (id);
            }
            // Remembers the committed span, baked or not, as the last one used.
            roll.lfoEditing->lastLfo = span;
            roll.lfoEditing->hasLastLfo = true;
        }
        roll.lfoEditing->endPitchLfoEdit();
        roll.noteSelection.primaryNoteId = -1;
        roll.noteSelection.selectedNoteIds.clear();
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();
        roll.syncNotesFromModel();
        // Baking takes the last span of the refreshed note, relying on the new one having been
        // added at the end. No copies follow it when baking, so the position holds.
        if (bake && id >= 0)
            if (const NoteData* committed = RollNoteQueries { roll }.findLocalNote (id); committed != nullptr && ! committed->lfoSpans.empty())
            {
                roll.sequence->bakeNoteLfoSpan (id, static_cast<int> (committed->lfoSpans.size()) - 1);
                roll.syncNotesFromModel();
            }
        roll.repaint();
    };
    dialog.onApply = [commit] { commit (false); };
    dialog.onBake = [commit] { commit (true); };
    dialog.onDelete = [&roll = roll]
    {
        const int id = roll.lfoOverlay->lfoEditNoteId, editedSpan = roll.lfoOverlay->lfoEditSpanIndex;
        if (id >= 0)
        {
            roll.lfoEditing->restorePitchLfoEditState();
            roll.sequence->pushUndoSnapshot();
            // With no existing span behind the dialog, restoring the curve is all there is to do.
            if (editedSpan >= 0)
                roll.sequence->removeNoteLfoSpan (id, editedSpan);
        }
        RollToolSteps { roll }.closeLfoDialog();
        roll.lfoEditing->endPitchLfoEdit();
        roll.syncNotesFromModel();
        roll.repaint();
    };
    // Restores the state from opening without a snapshot, as the previews made no undo step
    // either.
    dialog.onCancel = [&roll = roll]
    {
        if (roll.lfoOverlay->lfoEditNoteId >= 0)
            roll.lfoEditing->restorePitchLfoEditState();
        RollToolSteps { roll }.closeLfoDialog();
        roll.lfoEditing->endPitchLfoEdit();
        roll.syncNotesFromModel();
        roll.repaint();
    };

    roll.lfoEditing->placeLfoDialog();
    roll.lfoEditing->pitchDialogOpen = true;
    RollToolSteps { roll }.refreshToolDialogOpen();
}

//==================================================================================================
// Expression curves.

void RollLfoCommands::openExpressionLfoDialog (int noteId, int kind, int first, int last)
{
    roll.lfoEditing->launchExpressionLfoDialog (noteId, kind, first, last, nullptr);
}

// Opens the dialog on an expression curve and returns whether it did. A non-null taken is a span
// the caller has already removed from the note: after false the caller must put it back, and after
// true the dialog's apply and cancel callbacks see to it.
bool RollLfoEditing::launchExpressionLfoDialog (int noteId, int kind, int first, int last, const ExpressionLfoSpan* taken)
{
    roll.panelFlags.helpPanelOpen = false;
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    const auto* curve = note != nullptr ? expressionCurve (*note, kind) : nullptr;
    if (curve == nullptr || first < 0 || last >= static_cast<int> (curve->size()) || first >= last)
        return false;

    // A copy, since previews overwrite the live curve and the callbacks need the original to build
    // on and to restore.
    const auto captured = *curve;
    const double tA = captured[static_cast<size_t> (first)].time, vA = captured[static_cast<size_t> (first)].value;
    const double tB = captured[static_cast<size_t> (last)].time, vB = captured[static_cast<size_t> (last)].value;

    RollToolSteps { roll }.closeLfoDialog();
    lfoDialog = std::make_shared<LFODialog>();
    auto& dialog = *lfoDialog;
    // The dialog works in its own value frame, so values are converted on the way in and rendered
    // points are converted back before they are written.
    dialog.setSpanEnds (tA, toLfoFrame (vA), tB, toLfoFrame (vB));
    // No processor is passed, so no engine rate cap is set for these curves.
    giveRateInputs (dialog, note->lengthBeats, roll.tempoSource, nullptr);
    tellRefusalsOnRoll (dialog, roll);
    LfoBaseCurve base = expressionBaseCurve (captured);
    dialog.setBaseCurveFunction (base);
    if (taken != nullptr)
    {
        dialog.loadSpan (framedSpan (*taken, taken->t0, taken->t1));
    }
    // The pointer refers to a local variable of the caller, which is gone when the callbacks run,
    // so they capture this copy.
    const std::optional<ExpressionLfoSpan> takenSpan = taken != nullptr ? std::optional<ExpressionLfoSpan> (*taken) : std::nullopt;

    dialog.onPreview = [this, noteId, kind, first, last, captured] (std::vector<PitchPoint> rendered)
    {
        roll.curveTools->writeExpressionCurve (noteId, kind, spliceCurve (captured, first, last, fromLfoFrame (rendered)));
        roll.syncNotesFromModel();
        roll.repaint();
    };
    // First rebuilds the state from before the dialog, including a taken span, and takes the
    // snapshot. Only then does the edited span replace the old one. The stored curve stays as
    // captured, and the result of the LFO lives in the span's rendering.
    dialog.onApply = [this, noteId, kind, first, last, captured, tA, tB, vA, vB, base, takenSpan]
    {
        roll.curveTools->writeExpressionCurve (noteId, kind, captured);
        // A span taken out for editing goes back before the snapshot, so undo brings it back.
        if (takenSpan)
            roll.sequence->addExpressionLfoSpan (noteId, *takenSpan);
        roll.sequence->pushUndoSnapshot();
        // The old span was just added back for the snapshot and sits last, so the last index is
        // the one to remove.
        if (takenSpan)
            if (const NoteData* current = roll.sequence->findNote (noteId); current != nullptr && ! current->expressionLfoSpans.empty())
                roll.sequence->removeExpressionLfoSpan (noteId, static_cast<int> (current->expressionLfoSpans.size()) - 1);
        ExpressionLfoSpan span;
        // Spans count their type from 0 and kinds start at 1, so kind 2 is stored as type 1.
        span.type = kind - 1;
        setSpanEnds (span, tA, tB, vA, vB, first, last);
        if (lfoDialog != nullptr)
        {
            // Settings must be read while the dialog is still open, and the rendering is computed
            // from them.
            copyDialogSettings (span, *lfoDialog);
            span.renderedPoints = renderInFrame (span, tA, tB, base, false, 0.0, 1.0);
        }
        roll.sequence->addExpressionLfoSpan (noteId, span);
        roll.sequence->propagateToStackGroup (noteId);
        RollToolSteps { roll }.closeLfoDialog();
        roll.expressionEditor->selectedExpressionPoints.clear();
        roll.expressionEditor->selectedExpressionPointsNoteId = -1;
        roll.syncNotesFromModel();
        roll.repaint();
    };
    // Writes the captured curve back and returns a taken span to the note, with no undo step for
    // either.
    dialog.onCancel = [this, noteId, kind, captured, takenSpan]
    {
        roll.curveTools->writeExpressionCurve (noteId, kind, captured);
        RollToolSteps { roll }.closeLfoDialog();
        if (takenSpan)
            roll.sequence->addExpressionLfoSpan (noteId, *takenSpan);
        roll.syncNotesFromModel();
        roll.repaint();
    };

    placeLfoDialog();
    return true;
}

void RollToolSteps::bakeExpressionLfo (int noteId, int spanIndex)
{
    const NoteData* note = roll.sequence->findNote (noteId);
    if (note == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (note->expressionLfoSpans.size()))
        return;
    // A copy, because the span is removed from the note while its data is still needed.
    const auto span = note->expressionLfoSpans[static_cast<size_t> (spanIndex)];
    // Without a rendering there are no points to bake, so the span is just removed, as one undo
    // step.
    if (span.renderedPoints.empty())
    {
        roll.sequence->pushUndoSnapshot();
        roll.sequence->removeExpressionLfoSpan (noteId, spanIndex);
        roll.syncNotesFromModel();
        roll.repaint();
        return;
    }
    const auto* curve = expressionCurve (*note, span.type + 1);
    if (curve == nullptr)
        return;
    // Computed before the snapshot from the unchanged curve; the model is modified after it.
    const auto baked = bakeIntoCurve (*curve, span.t0, span.t1, span.renderedPoints);
    roll.sequence->pushUndoSnapshot();
    roll.curveTools->writeExpressionCurve (noteId, span.type + 1, baked);
    roll.sequence->removeExpressionLfoSpan (noteId, spanIndex);
    roll.syncNotesFromModel();
    roll.repaint();
}

//==================================================================================================
// Controller lanes.

void RollLfoCommands::openCcLaneLfoDialog (int laneId, int first, int last)
{
    roll.lfoEditing->launchCcLaneLfoDialog (laneId, first, last, nullptr);
}

// The lane counterpart of launchExpressionLfoDialog, with the same rule for taken: after false the
// caller puts the span back. The dialog runs here in time from 0 to 1 across the stretch, and not
// in the lane's beats.
bool RollLfoEditing::launchCcLaneLfoDialog (int laneId, int first, int last, const LfoSpan* taken)
{
    roll.panelFlags.helpPanelOpen = false;
    // The search below reads the local copies of the lanes, so they are brought up to date first.
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
    const CCLane* lane = nullptr;
    for (const auto& l : roll.localLanes)
        if (l.id == laneId)
            lane = &l;
    if (lane == nullptr || first < 0 || last >= static_cast<int> (lane->points.size()) || first >= last)
        return false;
    const auto captured = lane->points;
    const double tA = captured[static_cast<size_t> (first)].time, vA = captured[static_cast<size_t> (first)].value;
    const double tB = captured[static_cast<size_t> (last)].time, vB = captured[static_cast<size_t> (last)].value;
    // A stretch this short would leave almost no length to map the dialog's time onto. Points at
    // 4.000 and 4.005, for instance, are refused.
    if (tB - tA < kMinLaneStretch)
        return false;

    RollToolSteps { roll }.closeLfoDialog();
    lfoDialog = std::make_shared<LFODialog>();
    auto& dialog = *lfoDialog;
    dialog.setSpanEnds (0.0, toLfoFrame (vA), 1.0, toLfoFrame (vB));
    // One unit of dialog time is the whole stretch, so for points at beats 4 and 6 it is 2 beats.
    giveRateInputs (dialog, tB - tA, roll.tempoSource, nullptr);
    tellRefusalsOnRoll (dialog, roll);
    LfoBaseCurve base = laneBaseCurve (captured, tA, tB);
    dialog.setBaseCurveFunction (base);
    if (taken != nullptr)
    {
        dialog.loadSpan (framedSpan (*taken, 0.0, 1.0));
    }
    const std::optional<LfoSpan> takenSpan = taken != nullptr ? std::optional<LfoSpan> (*taken) : std::nullopt;

    // Finds the lane by id on each call, because it may be deleted while the dialog is open; in
    // that case nothing is written. The local copies are refreshed afterwards so that the roll
    // shows the change.
    auto setLanePoints = [this, laneId] (const std::vector<PitchPoint>& points)
    {
        if (auto* live = roll.sequence->editCCLane (laneId))
            live->points = points;
        RollNoteEditSteps { roll }.refreshLocalCCLanes();
    };
    auto pushLaneSpan = [this, laneId] (const LfoSpan& span)
    {
        if (auto* live = roll.sequence->editCCLane (laneId))
            live->lfoSpans.push_back (span);
        RollNoteEditSteps { roll }.refreshLocalCCLanes();
    };

    // Converts both value and time back, from the dialog's 0 to 1 to the beats between tA and tB,
    // before splicing into the captured points.
    dialog.onPreview = [this, captured, first, last, tA, tB, setLanePoints] (std::vector<PitchPoint> rendered)
    {
        setLanePoints (spliceCurve (captured, first, last, fromLfoFrame (rendered, true, tA, tB)));
        roll.repaint();
    };
    dialog.onApply = [this, laneId, captured, first, last, tA, tB, vA, vB, base, takenSpan, setLanePoints, pushLaneSpan]
    {
        // A lane deleted meanwhile takes nothing: no undo step, and the dialog stays for Cancel.
        if (roll.sequence->editCCLane (laneId) == nullptr)
            return;
        // The original points and a taken span go back in before the snapshot, so undo does not
        // return to a preview.
        setLanePoints (captured);
        if (takenSpan)
            pushLaneSpan (*takenSpan);
        roll.sequence->pushUndoSnapshot();
        // The span returned for the snapshot is the last in the list, so popping the back removes
        // exactly that one before its replacement is added.
        if (takenSpan)
            if (auto* live = roll.sequence->editCCLane (laneId); live != nullptr && ! live->lfoSpans.empty())
                live->lfoSpans.pop_back();
        LfoSpan span;
        setSpanEnds (span, tA, tB, vA, vB, first, last);
        if (lfoDialog != nullptr)
        {
            copyDialogSettings (span, *lfoDialog);
            // Rendered in the dialog's unit time and stored in lane beats, so that bakeIntoCurve
            // can later compare it directly with the lane's points.
            span.renderedPoints = renderInFrame (span, 0.0, 1.0, base, true, tA, tB);
        }
        pushLaneSpan (span);
        RollToolSteps { roll }.closeLfoDialog();
        roll.expressionEditor->selectedLanePoints.clear();
        roll.expressionEditor->selectedLanePointsLaneId = -1;
        roll.repaint();
    };
    dialog.onCancel = [this, captured, takenSpan, setLanePoints, pushLaneSpan]
    {
        // The points are restored before the dialog closes, and the taken span returns at the end
        // of the lane's list.
        setLanePoints (captured);
        RollToolSteps { roll }.closeLfoDialog();
        if (takenSpan)
            pushLaneSpan (*takenSpan);
        roll.repaint();
    };

    placeLfoDialog();
    return true;
}

void RollLfoCommands::bakeCcLaneLfo (int laneId, int spanIndex)
{
    auto* lane = roll.sequence->editCCLane (laneId);
    if (lane == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (lane->lfoSpans.size()))
        return;
    // A copy, since the entry is erased below and the lane is fetched anew after the snapshot.
    const auto span = lane->lfoSpans[static_cast<size_t> (spanIndex)];
    // A span without rendering is only removed, but still as an undo step of its own.
    roll.sequence->pushUndoSnapshot();
    // The pointer from before the snapshot is not used again; the lane is looked up afresh before
    // it is changed.
    lane = roll.sequence->editCCLane (laneId);
    if (lane == nullptr)
        return;
    if (! span.renderedPoints.empty())
        lane->points = bakeIntoCurve (lane->points, span.t0, span.t1, span.renderedPoints);
    lane->lfoSpans.erase (lane->lfoSpans.begin() + spanIndex);
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
    roll.repaint();
}

//==================================================================================================
// The span menus.

juce::PopupMenu RollLfoCommands::buildLfoSpanMenu (bool lane)
{
    // The item numbers are what the result handlers test: 1 edits, 2 bakes and 3 deletes. JUCE
    // reports 0 when the menu is dismissed, so 0 must not be given to an item.
    juce::PopupMenu menu;
    menu.addItem (1, lane ? "Edit LFO..." : "Edit LFO");
    menu.addItem (2, "Bake LFO to Points");
    menu.addSeparator();
    menu.addItem (3, "Delete LFO");
    return menu;
}

namespace
{
juce::PopupMenu::Options menuAt (int screenX, int screenY)
{
    // A target of one pixel makes the menu open at the click position.
    return juce::PopupMenu::Options().withTargetScreenArea ({ screenX, screenY, 1, 1 });
}
} // namespace

void RollToolSteps::showPitchLfoMenu (int noteId, int spanIndex, int screenX, int screenY)
{
    // The menu returns at once and its result arrives later, when the editor may no longer exist.
    // The safe pointer is checked before the result is handled.
    juce::Component::SafePointer<PianoRollEditor> self (&roll);
    RollLfoCommands::buildLfoSpanMenu (false).showMenuAsync (menuAt (screenX, screenY), [self, noteId, spanIndex] (int result)
    {
        if (self != nullptr)
            RollToolSteps { *self }.handlePitchLfoMenuResult (noteId, spanIndex, result);
    });
}

void RollLfoCommands::showExpressionLfoMenu (int noteId, int spanIndex, int screenX, int screenY)
{
    // The lambda keeps ids and not pointers, so the handler can check whether the note and span
    // still exist when the choice arrives.
    juce::Component::SafePointer<PianoRollEditor> self (&roll);
    RollLfoCommands::buildLfoSpanMenu (false).showMenuAsync (menuAt (screenX, screenY), [self, noteId, spanIndex] (int result)
    {
        if (self != nullptr)
            RollLfoCommands { *self }.handleExpressionLfoMenuResult (noteId, spanIndex, result);
    });
}

void RollLfoCommands::showCcLaneLfoMenu (int laneId, int spanIndex, int screenX, int screenY)
{
    juce::Component::SafePointer<PianoRollEditor> self (&roll);
    RollLfoCommands::buildLfoSpanMenu (true).showMenuAsync (menuAt (screenX, screenY), [self, laneId, spanIndex] (int result)
    {
        if (self != nullptr)
            RollToolSteps { *self }.handleCcLaneLfoMenuResult (laneId, spanIndex, result);
    });
}

void RollToolSteps::handlePitchLfoMenuResult (int noteId, int spanIndex, int result)
{
    if (result == 2 || result == 3)
    {
        // Checked against the model, since the note or its spans may have changed while the menu
        // was open.
        const NoteData* note = roll.sequence->findNote (noteId);
        if (note == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (note->lfoSpans.size()))
            return;
        roll.sequence->pushUndoSnapshot();
        if (result == 2)
            roll.sequence->bakeNoteLfoSpan (noteId, spanIndex);
        else
            roll.sequence->removeNoteLfoSpan (noteId, spanIndex);
        roll.syncNotesFromModel();
        roll.repaint();
        return;
    }
    if (result != 1)
        return;
    // The dialog launcher reads the local notes, so these must match the model before the span
    // index is used on them.
    roll.syncNotesFromModel();
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    if (note == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (note->lfoSpans.size()))
        return;
    // A copy from before the dialog opens, because opening empties the rendering of the span it
    // matches.
    const auto span = note->lfoSpans[static_cast<size_t> (spanIndex)];
    const auto& points = note->pitchPoints;
    const int count = static_cast<int> (points.size());
    int first = 0, last = count - 1;
    // Picks the outermost points inside the span. With points at 0, 1, 2 and 3 and a span from 0.5
    // to 2.5 this gives 1 and 2, whereas spanAnchors would start at 0, the last point before the
    // span.
    for (int i = 0; i < count; ++i)
        if (points[static_cast<size_t> (i)].time >= span.t0 - kEdgeTolerance)
        {
            first = i;
            break;
        }
    for (int i = count - 1; i >= 0; --i)
        if (points[static_cast<size_t> (i)].time <= span.t1 + kEdgeTolerance)
        {
            last = i;
            break;
        }
    // Runs left over from a segment selection would make the commit copy this span onto other
    // segments.
    roll.lfoEditing->lfoEditSegmentRuns.clear();
    RollLfoCommands { roll }.openPitchLfoDialog (noteId, first, last);
    // The launcher returns no result, so whether it opened for this note is read from the shared
    // state.
    if (roll.lfoEditing->lfoDialog == nullptr || roll.lfoOverlay->lfoEditNoteId != noteId)
        return;
    // "Edit LFO" edits the span it was opened on, whatever the anchors matched.
    if (roll.lfoOverlay->lfoEditSpanIndex != spanIndex)
    {
        // The launcher matched another span and emptied its rendering. That one is put back before
        // the chosen span takes over the edit, with its own rendering remembered and emptied.
        if (roll.lfoOverlay->lfoEditSpanIndex >= 0 && ! roll.lfoEditing->lfoEditSavedRendered.empty())
            roll.sequence->setNoteLfoRenderedPoints (noteId, roll.lfoOverlay->lfoEditSpanIndex, roll.lfoEditing->lfoEditSavedRendered);
        roll.lfoOverlay->lfoEditSpanIndex = spanIndex;
        roll.lfoEditing->lfoEditSavedRendered = span.renderedPoints;
        roll.sequence->setNoteLfoRenderedPoints (noteId, spanIndex, {});
        roll.lfoEditing->lfoDialog->editingExisting = true;
        roll.lfoEditing->lfoDialog->getDeleteButton().setVisible (true);
        roll.lfoEditing->lfoDialog->resized();
    }
    // Loads the chosen span's settings in either case, because the launcher may have loaded those
    // of another match or none.
    roll.lfoEditing->lfoDialog->loadSpan (span);
}

void RollLfoCommands::handleExpressionLfoMenuResult (int noteId, int spanIndex, int result)
{
    roll.syncNotesFromModel();
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    if (note == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (note->expressionLfoSpans.size()))
        return;
    if (result == 2)
    {
        RollToolSteps { roll }.bakeExpressionLfo (noteId, spanIndex);
        return;
    }
    if (result == 3)
    {
        roll.sequence->pushUndoSnapshot();
        roll.sequence->removeExpressionLfoSpan (noteId, spanIndex);
        roll.syncNotesFromModel();
        roll.repaint();
        return;
    }
    if (result != 1)
        return;
    // A copy, because the span is removed before the launcher receives a pointer to it.
    const auto span = note->expressionLfoSpans[static_cast<size_t> (spanIndex)];
    const auto* curve = expressionCurve (*note, span.type + 1);
    if (curve == nullptr || curve->empty())
        return;
    // The anchors are worked out while the span still has its stored indices and the curve is at
    // hand; the sync below may replace the local note.
    const auto [first, last] = spanAnchors (*curve, span.ai0, span.ai1, span.t0, span.t1);
    // The span leaves the note while it is being edited. The dialog's apply and cancel callbacks
    // hold a copy and bring it back.
    roll.sequence->removeExpressionLfoSpan (noteId, spanIndex);
    roll.syncNotesFromModel();
    // A span taken out for editing must survive a dialog that cannot open.
    if (! roll.lfoEditing->launchExpressionLfoDialog (noteId, span.type + 1, first, last, &span))
    {
        roll.sequence->addExpressionLfoSpan (noteId, span);
        roll.syncNotesFromModel();
        roll.repaint();
    }
}

void RollToolSteps::handleCcLaneLfoMenuResult (int laneId, int spanIndex, int result)
{
    if (result == 2)
    {
        RollLfoCommands { roll }.bakeCcLaneLfo (laneId, spanIndex);
        return;
    }
    if (result == 3)
    {
        // The undo step comes first, whether or not the lane still holds the span.
        roll.sequence->pushUndoSnapshot();
        if (auto* lane = roll.sequence->editCCLane (laneId); lane != nullptr && spanIndex >= 0 && spanIndex < static_cast<int> (lane->lfoSpans.size()))
        {
            lane->lfoSpans.erase (lane->lfoSpans.begin() + spanIndex);
            RollNoteEditSteps { roll }.refreshLocalCCLanes();
        }
        roll.repaint();
        return;
    }
    // Checked again here since the menu result arrives later. A lane or span that has gone in the
    // meantime ends the action without a change.
    auto* lane = roll.sequence->editCCLane (laneId);
    if (lane == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (lane->lfoSpans.size()))
        return;
    if (result != 1)
        return;
    const auto span = lane->lfoSpans[static_cast<size_t> (spanIndex)];
    // Has to come before the refresh and the launch, as it reads the points through the live lane
    // pointer.
    const auto [first, last] = spanAnchors (lane->points, span.ai0, span.ai1, span.t0, span.t1);
    lane->lfoSpans.erase (lane->lfoSpans.begin() + spanIndex);
    RollNoteEditSteps { roll }.refreshLocalCCLanes();
    if (! roll.lfoEditing->launchCcLaneLfoDialog (laneId, first, last, &span))
    {
        // Puts the span back at the end of the list when the dialog refuses the stretch. The lane
        // is looked up again because the launch came in between.
        if (auto* live = roll.sequence->editCCLane (laneId))
            live->lfoSpans.push_back (span);
        RollNoteEditSteps { roll }.refreshLocalCCLanes();
        roll.repaint();
    }
}

// Opens the pitch dialog for the current selection and reports whether a dialog is open
// afterwards. Selected segments take precedence over selected points, and just the note of the
// first selected entry is used.
bool RollToolSteps::openLfoDialogForSelectedPoints()
{
    if (! roll.noteSelection.selectedSegments.empty())
    {
        const auto [noteId, segment] = *roll.noteSelection.selectedSegments.begin();
        roll.lfoEditing->lfoEditSegmentRuns.clear();
        // Segment s lies between the points s and s + 1, so segments 2 and 5 give the runs 2 to 3
        // and 5 to 6. The first run matches the stretch opened below, which is why commit can skip
        // it.
        for (const auto& [id, s] : roll.noteSelection.selectedSegments)
            if (id == noteId)
                roll.lfoEditing->lfoEditSegmentRuns.emplace_back (s, s + 1);
        RollLfoCommands { roll }.openPitchLfoDialog (noteId, segment, segment + 1);
        return roll.lfoEditing->lfoDialog != nullptr;
    }
    if (roll.noteSelection.selectedPoints.empty())
        return false;
    const int noteId = roll.noteSelection.selectedPoints.begin()->first;
    // The stretch runs from the lowest to the highest selected index, taking in unselected points
    // between them: 2, 3 and 5 open 2 to 5.
    int first = -1, last = -1;
    for (const auto& [id, index] : roll.noteSelection.selectedPoints)
        if (id == noteId)
        {
            first = first < 0 ? index : juce::jmin (first, index);
            last = juce::jmax (last, index);
        }
    // One selected point has no stretch to modulate, so no dialog opens.
    if (first < 0 || first >= last)
        return false;
    // A point selection is one continuous stretch and has no further runs to copy the span onto.
    roll.lfoEditing->lfoEditSegmentRuns.clear();
    RollLfoCommands { roll }.openPitchLfoDialog (noteId, first, last);
    return roll.lfoEditing->lfoDialog != nullptr;
}

// Null while no dialog is open. The editing state keeps ownership, so the pointer is not to be
// held beyond closeLfoDialog.
LFODialog* RollLfoCommands::getLfoDialog() const noexcept
{
    return roll.lfoEditing->lfoDialog.get();
}
