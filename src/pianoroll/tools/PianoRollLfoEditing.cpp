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
#include "processor/GlimmerodeAudioProcessor.h"

#include <cmath>
#include <optional>

namespace
{
constexpr double kAnchorMatch = 0.005;        // an existing pitch span is edited when its ends lie this close
constexpr double kEdgeTolerance = 0.001;
constexpr double kMinLaneStretch = 0.01;      // beats
constexpr double kEngineRateSteps = 16.0, kEngineRateDivisor = 6.0;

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

const std::vector<PitchPoint>* expressionCurve (const NoteData& note, int kind)
{
    return expressionCurve (const_cast<NoteData&> (note), kind);
}

/** first = the last point at or before t0, last = the last point at or before t1, unless the span's
    own anchors are valid. */
std::pair<int, int> spanAnchors (const std::vector<PitchPoint>& points, int ai0, int ai1, double t0, double t1)
{
    const int count = static_cast<int> (points.size());
    if (ai0 >= 0 && ai1 >= 0 && ai0 < count && ai1 < count)
        return { ai0, ai1 };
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
    std::vector<PitchPoint> result (captured.begin(), captured.begin() + first);
    if (middle.size() >= 2)
        result.insert (result.end(), middle.begin(), middle.end());
    else
    {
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
    if (tempo != nullptr && tempo->load (std::memory_order_acquire) > 0.0)
    {
        dialog.bpm = tempo->load (std::memory_order_acquire);
        dialog.updateRateReadout (1.0);
    }
    if (processor != nullptr && processor->getSampleRate() > 0.0 && processor->getBlockSize() > 0)
    {
        dialog.engineRateCapHz = processor->getSampleRate() * kEngineRateSteps / processor->getBlockSize() / kEngineRateDivisor;
        dialog.updateRateReadout (1.0);
    }
}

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

void PianoRollEditor::placeLfoDialog()
{
    lfoDialog->setSize (lfoDialogWidth(), lfoDialogHeight());
    addAndMakeVisible (*lfoDialog);
    lfoDialog->setTopLeftPosition (juce::jmax (10, getWidth() - lfoDialog->getWidth() - 20),
                                   juce::jmax (30, getHeight() - lfoDialog->getHeight() - 70));
    lfoDialog->toFront (false);
    lfoDialog->resized();
    lfoDialog->rebuildPreview();
}

void PianoRollEditor::closeLfoDialog()
{
    if (lfoDialog == nullptr)
        return;
    lfoDialog->setVisible (false);
    removeChildComponent (lfoDialog.get());
    // A closed dialog previews nothing more: its pending slider notifications and debounce timer
    // would otherwise write a preview over what the decision just committed or restored. (The
    // decision callback that is closing it is still running and stays.)
    lfoDialog->onPreview = nullptr;
    // The callback that closes the dialog runs inside the dialog's own button handler: the last
    // reference goes with a posted message, after that handler has returned.
    std::shared_ptr<LFODialog> keep = std::move (lfoDialog);
    lfoDialog.reset();
    juce::MessageManager::callAsync ([keep] {});
}

//==================================================================================================
// Pitch curves.

void PianoRollEditor::endPitchLfoEdit()
{
    lfoDialogNoteId = -1;
    lfoDialogSpanIndex = -1;
    lfoEditPreviewPoints.clear();
    lfoEditPreviewDepth = 0.0;
    lfoEditSegmentRuns.clear();
    lfoEditSavedRendered.clear();
}

void PianoRollEditor::restorePitchLfoEditState()
{
    sequence->setPitchPoints (lfoDialogNoteId, lfoEditSavedPoints);
    if (lfoDialogSpanIndex >= 0 && ! lfoEditSavedRendered.empty())
        sequence->setNoteLfoRenderedPoints (lfoDialogNoteId, lfoDialogSpanIndex, lfoEditSavedRendered);
}

LfoSpan PianoRollEditor::pitchLfoSpanFromEdit() const
{
    LfoSpan span;
    if (lfoDialog != nullptr)
        span = lfoDialog->currentSpan();
    setSpanEnds (span, lfoEditT0, lfoEditT1, lfoEditV0, lfoEditV1, lfoEditAnchor0, lfoEditAnchor1);
    span.renderedPoints = lfoEditPreviewPoints;
    return span;
}

void PianoRollEditor::openPitchLfoDialog (int noteId, int first, int last)
{
    helpPanelOpen = false;
    const NoteData* note = findLocalNote (noteId);
    if (note == nullptr || first < 0 || last >= static_cast<int> (note->pitchPoints.size()) || first > last)
        return;

    const auto& points = note->pitchPoints;
    const double tA = points[static_cast<size_t> (first)].time, vA = points[static_cast<size_t> (first)].value;
    const double tB = points[static_cast<size_t> (last)].time, vB = points[static_cast<size_t> (last)].value;
    const double lengthBeats = note->lengthBeats;

    lfoDialogNoteId = noteId;
    lfoEditAnchor0 = first;
    lfoEditAnchor1 = last;
    lfoEditSavedPoints = points;
    lfoDialogSpanIndex = -1;
    for (size_t i = 0; i < note->lfoSpans.size(); ++i)
        if (std::abs (note->lfoSpans[i].t0 - tA) <= kAnchorMatch && std::abs (note->lfoSpans[i].t1 - tB) <= kAnchorMatch)
        {
            lfoDialogSpanIndex = static_cast<int> (i);
            break;
        }
    const LfoSpan existing = lfoDialogSpanIndex >= 0 ? note->lfoSpans[static_cast<size_t> (lfoDialogSpanIndex)] : LfoSpan();

    closeLfoDialog();
    lfoDialog = std::make_shared<LFODialog>();
    auto& dialog = *lfoDialog;
    dialog.setSpanEnds (tA, vA, tB, vB);
    lfoEditT0 = tA;
    lfoEditT1 = tB;
    lfoEditV0 = vA;
    lfoEditV1 = vB;
    lfoEditBasePoints = points;

    giveRateInputs (dialog, lengthBeats, tempoSource, processor);
    dialog.setBaseCurveFunction ([base = lfoEditBasePoints] (double x) { return pitchCurveValueAt (base, x); });

    lfoEditSavedRendered.clear();
    if (lfoDialogSpanIndex >= 0)
    {
        dialog.loadSpan (existing);
        lfoEditSavedRendered = existing.renderedPoints;
        // The live preview is what sounds while the dialog is open.
        sequence->setNoteLfoRenderedPoints (noteId, lfoDialogSpanIndex, {});
        dialog.editingExisting = true;
        dialog.getDeleteButton().setVisible (true);
    }

    dialog.onPreview = [this] (std::vector<PitchPoint> rendered)
    {
        if (lfoDialogNoteId < 0 || lfoEditAnchor1 >= static_cast<int> (lfoEditSavedPoints.size()))
            return;
        const auto& saved = lfoEditSavedPoints;
        const double a = saved[static_cast<size_t> (lfoEditAnchor0)].time, b = saved[static_cast<size_t> (lfoEditAnchor1)].time;
        std::vector<PitchPoint> curve (saved.begin(), saved.begin() + lfoEditAnchor0);
        const bool tied = lfoDialog == nullptr || lfoDialog->getShapeCanvas().areEndsLinked();
        if (tied)
        {
            auto firstAnchor = saved[static_cast<size_t> (lfoEditAnchor0)];
            auto lastAnchor = saved[static_cast<size_t> (lfoEditAnchor1)];
            if (! rendered.empty())
            {
                const bool firstWasBroken = firstAnchor.handlesBroken;
                firstAnchor.handleOutX = rendered.front().handleOutX;
                firstAnchor.handleOutY = rendered.front().handleOutY;
                firstAnchor.handlesBroken = true;
                if (! firstWasBroken)
                    firstAnchor.handleInX = firstAnchor.handleInY = 0.0;
                if (rendered.back().time >= b - kEdgeTolerance)
                {
                    lastAnchor.handleInX = rendered.back().handleInX;
                    lastAnchor.handleInY = rendered.back().handleInY;
                    if (! lastAnchor.handlesBroken)
                        lastAnchor.handleOutX = lastAnchor.handleOutY = 0.0;
                    lastAnchor.handlesBroken = true;
                }
                if (lastAnchor.origin)
                {
                    lastAnchor.origin = false;
                    lastAnchor.value = pitchCurveValueAt (rendered, b);
                }
            }
            curve.push_back (firstAnchor);
            for (const auto& p : rendered)
                if (p.time > a + kEdgeTolerance && p.time < b - kEdgeTolerance)
                    curve.push_back (p);
            if (lfoEditAnchor1 != lfoEditAnchor0)
                curve.push_back (lastAnchor);
        }
        else
        {
            curve.insert (curve.end(), rendered.begin(), rendered.end());
        }
        curve.insert (curve.end(), saved.begin() + lfoEditAnchor1 + 1, saved.end());
        sequence->setPitchPoints (lfoDialogNoteId, curve);
        lfoEditPreviewPoints = std::move (rendered);
        lfoEditPreviewDepth = lfoDialog != nullptr ? lfoDialog->getDepth() : 0.0;
        syncNotesFromModel();
        repaint();
    };

    auto commit = [this] (bool bake)
    {
        const auto span = pitchLfoSpanFromEdit();
        const int id = lfoDialogNoteId, editedSpan = lfoDialogSpanIndex;
        const auto runs = lfoEditSegmentRuns;
        const auto saved = lfoEditSavedPoints;
        closeLfoDialog();
        if (id >= 0)
        {
            // The snapshot must hold the curve and the edited span as they were, rendering included.
            restorePitchLfoEditState();
            sequence->pushUndoSnapshot();
            if (editedSpan >= 0)
                sequence->removeNoteLfoSpan (id, editedSpan);
            sequence->addNoteLfoSpan (id, span);
            if (! bake)
            {
                for (size_t r = 1; r < runs.size() && saved.size() >= 2; ++r)
                {
                    const auto [i0, i1] = runs[r];
                    if (i0 < 0 || i1 < 0 || i0 >= static_cast<int> (saved.size()) || i1 >= static_cast<int> (saved.size()))
                        continue;
                    const auto copy = lfoSpanOverRun (span, saved, i0, i1);
                    bool overlaps = false;
                    if (const NoteData* current = sequence->findNote (id))
                        for (const auto& other : current->lfoSpans)
                            overlaps = overlaps || (other.t0 < copy.t1 && other.t1 > copy.t0);
                    if (! overlaps)
                        sequence->addNoteLfoSpan (id, copy);
                }
                sequence->propagateToStackGroup (id);
            }
            lastLfo = span;
            hasLastLfo = true;
        }
        endPitchLfoEdit();
        primaryNoteId = -1;
        selectedNoteIds.clear();
        selectedPoints.clear();
        selectedSegments.clear();
        syncNotesFromModel();
        if (bake && id >= 0)
            if (const NoteData* committed = findLocalNote (id); committed != nullptr && ! committed->lfoSpans.empty())
            {
                sequence->bakeNoteLfoSpan (id, static_cast<int> (committed->lfoSpans.size()) - 1);
                syncNotesFromModel();
            }
        repaint();
    };
    dialog.onApply = [commit] { commit (false); };
    dialog.onBake = [commit] { commit (true); };
    dialog.onDelete = [this]
    {
        const int id = lfoDialogNoteId, editedSpan = lfoDialogSpanIndex;
        if (id >= 0)
        {
            restorePitchLfoEditState();
            sequence->pushUndoSnapshot();
            if (editedSpan >= 0)
                sequence->removeNoteLfoSpan (id, editedSpan);
        }
        closeLfoDialog();
        endPitchLfoEdit();
        syncNotesFromModel();
        repaint();
    };
    dialog.onCancel = [this]
    {
        if (lfoDialogNoteId >= 0)
            restorePitchLfoEditState();
        closeLfoDialog();
        endPitchLfoEdit();
        syncNotesFromModel();
        repaint();
    };

    placeLfoDialog();
}

//==================================================================================================
// Expression curves.

void PianoRollEditor::openExpressionLfoDialog (int noteId, int kind, int first, int last)
{
    launchExpressionLfoDialog (noteId, kind, first, last, nullptr);
}

bool PianoRollEditor::launchExpressionLfoDialog (int noteId, int kind, int first, int last, const ExpressionLfoSpan* taken)
{
    helpPanelOpen = false;
    const NoteData* note = findLocalNote (noteId);
    const auto* curve = note != nullptr ? expressionCurve (*note, kind) : nullptr;
    if (curve == nullptr || first < 0 || last >= static_cast<int> (curve->size()) || first >= last)
        return false;

    const auto captured = *curve;
    const double tA = captured[static_cast<size_t> (first)].time, vA = captured[static_cast<size_t> (first)].value;
    const double tB = captured[static_cast<size_t> (last)].time, vB = captured[static_cast<size_t> (last)].value;

    closeLfoDialog();
    lfoDialog = std::make_shared<LFODialog>();
    auto& dialog = *lfoDialog;
    dialog.setSpanEnds (tA, toLfoFrame (vA), tB, toLfoFrame (vB));
    giveRateInputs (dialog, note->lengthBeats, tempoSource, nullptr);
    LfoBaseCurve base = expressionBaseCurve (captured);
    dialog.setBaseCurveFunction (base);
    if (taken != nullptr)
    {
        dialog.loadSpan (framedSpan (*taken, taken->t0, taken->t1));
    }
    const std::optional<ExpressionLfoSpan> takenSpan = taken != nullptr ? std::optional<ExpressionLfoSpan> (*taken) : std::nullopt;

    dialog.onPreview = [this, noteId, kind, first, last, captured] (std::vector<PitchPoint> rendered)
    {
        writeExpressionCurve (noteId, kind, spliceCurve (captured, first, last, fromLfoFrame (rendered)));
        syncNotesFromModel();
        repaint();
    };
    dialog.onApply = [this, noteId, kind, first, last, captured, tA, tB, vA, vB, base, takenSpan]
    {
        writeExpressionCurve (noteId, kind, captured);
        // A span taken out for editing goes back before the snapshot, so undo brings it back.
        if (takenSpan)
            sequence->addExpressionLfoSpan (noteId, *takenSpan);
        sequence->pushUndoSnapshot();
        if (takenSpan)
            if (const NoteData* current = sequence->findNote (noteId); current != nullptr && ! current->expressionLfoSpans.empty())
                sequence->removeExpressionLfoSpan (noteId, static_cast<int> (current->expressionLfoSpans.size()) - 1);
        ExpressionLfoSpan span;
        span.type = kind - 1;
        setSpanEnds (span, tA, tB, vA, vB, first, last);
        if (lfoDialog != nullptr)
        {
            copyDialogSettings (span, *lfoDialog);
            span.renderedPoints = renderInFrame (span, tA, tB, base, false, 0.0, 1.0);
        }
        sequence->addExpressionLfoSpan (noteId, span);
        sequence->propagateToStackGroup (noteId);
        closeLfoDialog();
        selectedCurvePoints.clear();
        selectedCurvePointsNote = -1;
        syncNotesFromModel();
        repaint();
    };
    dialog.onCancel = [this, noteId, kind, captured, takenSpan]
    {
        writeExpressionCurve (noteId, kind, captured);
        closeLfoDialog();
        if (takenSpan)
            sequence->addExpressionLfoSpan (noteId, *takenSpan);
        syncNotesFromModel();
        repaint();
    };

    placeLfoDialog();
    return true;
}

void PianoRollEditor::bakeExpressionLfo (int noteId, int spanIndex)
{
    const NoteData* note = sequence->findNote (noteId);
    if (note == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (note->expressionLfoSpans.size()))
        return;
    const auto span = note->expressionLfoSpans[static_cast<size_t> (spanIndex)];
    if (span.renderedPoints.empty())
    {
        sequence->pushUndoSnapshot();
        sequence->removeExpressionLfoSpan (noteId, spanIndex);
        syncNotesFromModel();
        repaint();
        return;
    }
    const auto* curve = expressionCurve (*note, span.type + 1);
    if (curve == nullptr)
        return;
    const auto baked = bakeIntoCurve (*curve, span.t0, span.t1, span.renderedPoints);
    sequence->pushUndoSnapshot();
    writeExpressionCurve (noteId, span.type + 1, baked);
    sequence->removeExpressionLfoSpan (noteId, spanIndex);
    syncNotesFromModel();
    repaint();
}

//==================================================================================================
// Controller lanes.

void PianoRollEditor::openCcLaneLfoDialog (int laneId, int first, int last)
{
    launchCcLaneLfoDialog (laneId, first, last, nullptr);
}

bool PianoRollEditor::launchCcLaneLfoDialog (int laneId, int first, int last, const LfoSpan* taken)
{
    helpPanelOpen = false;
    refreshLocalCCLanes();
    const CCLane* lane = nullptr;
    for (const auto& l : localLanes)
        if (l.id == laneId)
            lane = &l;
    if (lane == nullptr || first < 0 || last >= static_cast<int> (lane->points.size()) || first >= last)
        return false;
    const auto captured = lane->points;
    const double tA = captured[static_cast<size_t> (first)].time, vA = captured[static_cast<size_t> (first)].value;
    const double tB = captured[static_cast<size_t> (last)].time, vB = captured[static_cast<size_t> (last)].value;
    if (tB - tA < kMinLaneStretch)
        return false;

    closeLfoDialog();
    lfoDialog = std::make_shared<LFODialog>();
    auto& dialog = *lfoDialog;
    dialog.setSpanEnds (0.0, toLfoFrame (vA), 1.0, toLfoFrame (vB));
    giveRateInputs (dialog, tB - tA, tempoSource, nullptr);
    LfoBaseCurve base = [captured, tA, tB] (double x)
    { return toLfoFrame (expressionCurveValueAt (captured, tA + (tB - tA) * juce::jlimit (0.0, 1.0, x))); };
    dialog.setBaseCurveFunction (base);
    if (taken != nullptr)
    {
        dialog.loadSpan (framedSpan (*taken, 0.0, 1.0));
    }
    const std::optional<LfoSpan> takenSpan = taken != nullptr ? std::optional<LfoSpan> (*taken) : std::nullopt;

    auto setLanePoints = [this, laneId] (const std::vector<PitchPoint>& points)
    {
        if (auto* live = sequence->editCCLane (laneId))
            live->points = points;
        refreshLocalCCLanes();
    };
    auto pushLaneSpan = [this, laneId] (const LfoSpan& span)
    {
        if (auto* live = sequence->editCCLane (laneId))
            live->lfoSpans.push_back (span);
        refreshLocalCCLanes();
    };

    dialog.onPreview = [this, captured, first, last, tA, tB, setLanePoints] (std::vector<PitchPoint> rendered)
    {
        setLanePoints (spliceCurve (captured, first, last, fromLfoFrame (rendered, true, tA, tB)));
        repaint();
    };
    dialog.onApply = [this, laneId, captured, first, last, tA, tB, vA, vB, base, takenSpan, setLanePoints, pushLaneSpan]
    {
        // A lane deleted meanwhile takes nothing: no undo step, and the dialog stays for Cancel.
        if (sequence->editCCLane (laneId) == nullptr)
            return;
        setLanePoints (captured);
        if (takenSpan)
            pushLaneSpan (*takenSpan);
        sequence->pushUndoSnapshot();
        if (takenSpan)
            if (auto* live = sequence->editCCLane (laneId); live != nullptr && ! live->lfoSpans.empty())
                live->lfoSpans.pop_back();
        LfoSpan span;
        setSpanEnds (span, tA, tB, vA, vB, first, last);
        if (lfoDialog != nullptr)
        {
            copyDialogSettings (span, *lfoDialog);
            span.renderedPoints = renderInFrame (span, 0.0, 1.0, base, true, tA, tB);
        }
        pushLaneSpan (span);
        closeLfoDialog();
        selectedLanePoints.clear();
        selectedLanePointsLane = -1;
        repaint();
    };
    dialog.onCancel = [this, captured, takenSpan, setLanePoints, pushLaneSpan]
    {
        setLanePoints (captured);
        closeLfoDialog();
        if (takenSpan)
            pushLaneSpan (*takenSpan);
        repaint();
    };

    placeLfoDialog();
    return true;
}

void PianoRollEditor::bakeCcLaneLfo (int laneId, int spanIndex)
{
    auto* lane = sequence->editCCLane (laneId);
    if (lane == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (lane->lfoSpans.size()))
        return;
    const auto span = lane->lfoSpans[static_cast<size_t> (spanIndex)];
    // A span without rendering is only removed, but still as an undo step of its own.
    sequence->pushUndoSnapshot();
    lane = sequence->editCCLane (laneId);
    if (lane == nullptr)
        return;
    if (! span.renderedPoints.empty())
        lane->points = bakeIntoCurve (lane->points, span.t0, span.t1, span.renderedPoints);
    lane->lfoSpans.erase (lane->lfoSpans.begin() + spanIndex);
    refreshLocalCCLanes();
    repaint();
}

//==================================================================================================
// The span menus.

juce::PopupMenu PianoRollEditor::buildLfoSpanMenu (bool lane)
{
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
    return juce::PopupMenu::Options().withTargetScreenArea ({ screenX, screenY, 1, 1 });
}
} // namespace

void PianoRollEditor::showPitchLfoMenu (int noteId, int spanIndex, int screenX, int screenY)
{
    juce::Component::SafePointer<PianoRollEditor> self (this);
    buildLfoSpanMenu (false).showMenuAsync (menuAt (screenX, screenY), [self, noteId, spanIndex] (int result)
    {
        if (self != nullptr)
            self->handlePitchLfoMenuResult (noteId, spanIndex, result);
    });
}

void PianoRollEditor::showExpressionLfoMenu (int noteId, int spanIndex, int screenX, int screenY)
{
    juce::Component::SafePointer<PianoRollEditor> self (this);
    buildLfoSpanMenu (false).showMenuAsync (menuAt (screenX, screenY), [self, noteId, spanIndex] (int result)
    {
        if (self != nullptr)
            self->handleExpressionLfoMenuResult (noteId, spanIndex, result);
    });
}

void PianoRollEditor::showCcLaneLfoMenu (int laneId, int spanIndex, int screenX, int screenY)
{
    juce::Component::SafePointer<PianoRollEditor> self (this);
    buildLfoSpanMenu (true).showMenuAsync (menuAt (screenX, screenY), [self, laneId, spanIndex] (int result)
    {
        if (self != nullptr)
            self->handleCcLaneLfoMenuResult (laneId, spanIndex, result);
    });
}

void PianoRollEditor::handlePitchLfoMenuResult (int noteId, int spanIndex, int result)
{
    if (result == 2 || result == 3)
    {
        const NoteData* note = sequence->findNote (noteId);
        if (note == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (note->lfoSpans.size()))
            return;
        sequence->pushUndoSnapshot();
        if (result == 2)
            sequence->bakeNoteLfoSpan (noteId, spanIndex);
        else
            sequence->removeNoteLfoSpan (noteId, spanIndex);
        syncNotesFromModel();
        repaint();
        return;
    }
    if (result != 1)
        return;
    syncNotesFromModel();
    const NoteData* note = findLocalNote (noteId);
    if (note == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (note->lfoSpans.size()))
        return;
    const auto span = note->lfoSpans[static_cast<size_t> (spanIndex)];
    const auto& points = note->pitchPoints;
    const int count = static_cast<int> (points.size());
    int first = 0, last = count - 1;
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
    lfoEditSegmentRuns.clear();
    openPitchLfoDialog (noteId, first, last);
    if (lfoDialog == nullptr || lfoDialogNoteId != noteId)
        return;
    // "Edit LFO" edits the span it was opened on, whatever the anchors matched.
    if (lfoDialogSpanIndex != spanIndex)
    {
        if (lfoDialogSpanIndex >= 0 && ! lfoEditSavedRendered.empty())
            sequence->setNoteLfoRenderedPoints (noteId, lfoDialogSpanIndex, lfoEditSavedRendered);
        lfoDialogSpanIndex = spanIndex;
        lfoEditSavedRendered = span.renderedPoints;
        sequence->setNoteLfoRenderedPoints (noteId, spanIndex, {});
        lfoDialog->editingExisting = true;
        lfoDialog->getDeleteButton().setVisible (true);
        lfoDialog->resized();
    }
    lfoDialog->loadSpan (span);
}

void PianoRollEditor::handleExpressionLfoMenuResult (int noteId, int spanIndex, int result)
{
    syncNotesFromModel();
    const NoteData* note = findLocalNote (noteId);
    if (note == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (note->expressionLfoSpans.size()))
        return;
    if (result == 2)
    {
        bakeExpressionLfo (noteId, spanIndex);
        return;
    }
    if (result == 3)
    {
        sequence->pushUndoSnapshot();
        sequence->removeExpressionLfoSpan (noteId, spanIndex);
        syncNotesFromModel();
        repaint();
        return;
    }
    if (result != 1)
        return;
    const auto span = note->expressionLfoSpans[static_cast<size_t> (spanIndex)];
    const auto* curve = expressionCurve (*note, span.type + 1);
    if (curve == nullptr || curve->empty())
        return;
    const auto [first, last] = spanAnchors (*curve, span.ai0, span.ai1, span.t0, span.t1);
    sequence->removeExpressionLfoSpan (noteId, spanIndex);
    syncNotesFromModel();
    // A span taken out for editing must survive a dialog that cannot open.
    if (! launchExpressionLfoDialog (noteId, span.type + 1, first, last, &span))
    {
        sequence->addExpressionLfoSpan (noteId, span);
        syncNotesFromModel();
        repaint();
    }
}

void PianoRollEditor::handleCcLaneLfoMenuResult (int laneId, int spanIndex, int result)
{
    if (result == 2)
    {
        bakeCcLaneLfo (laneId, spanIndex);
        return;
    }
    auto* lane = sequence->editCCLane (laneId);
    if (lane == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (lane->lfoSpans.size()))
        return;
    if (result == 3)
    {
        sequence->pushUndoSnapshot();
        if ((lane = sequence->editCCLane (laneId)) != nullptr)
            lane->lfoSpans.erase (lane->lfoSpans.begin() + spanIndex);
        refreshLocalCCLanes();
        repaint();
        return;
    }
    if (result != 1)
        return;
    const auto span = lane->lfoSpans[static_cast<size_t> (spanIndex)];
    const auto [first, last] = spanAnchors (lane->points, span.ai0, span.ai1, span.t0, span.t1);
    lane->lfoSpans.erase (lane->lfoSpans.begin() + spanIndex);
    refreshLocalCCLanes();
    if (! launchCcLaneLfoDialog (laneId, first, last, &span))
    {
        if (auto* live = sequence->editCCLane (laneId))
            live->lfoSpans.push_back (span);
        refreshLocalCCLanes();
        repaint();
    }
}

bool PianoRollEditor::openLfoDialogForSelectedPoints()
{
    if (! selectedSegments.empty())
    {
        const auto [noteId, segment] = *selectedSegments.begin();
        lfoEditSegmentRuns.clear();
        for (const auto& [id, s] : selectedSegments)
            if (id == noteId)
                lfoEditSegmentRuns.emplace_back (s, s + 1);
        openPitchLfoDialog (noteId, segment, segment + 1);
        return lfoDialog != nullptr;
    }
    if (selectedPoints.empty())
        return false;
    const int noteId = selectedPoints.begin()->first;
    int first = -1, last = -1;
    for (const auto& [id, index] : selectedPoints)
        if (id == noteId)
        {
            first = first < 0 ? index : juce::jmin (first, index);
            last = juce::jmax (last, index);
        }
    if (first < 0 || first >= last)
        return false;
    lfoEditSegmentRuns.clear();
    openPitchLfoDialog (noteId, first, last);
    return lfoDialog != nullptr;
}
