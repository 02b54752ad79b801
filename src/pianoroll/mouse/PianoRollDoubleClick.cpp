// Mouse handling: the double-click, after the second press was handled. First match wins: a point
// on the depth envelope of the LFO span being edited, a curve point on an item of the Help card's
// practice mini-roll, renaming this instance in the Link panel,
// clearing the ruler's time range, the LFO window of a span whose depth curve or badge was hit,
// straightening a segment (Alt), and adding or removing a pitch point. Each edit of the note store
// is one undo step.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "modulation/panels/LFODialog.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/panels/RollLinkPanel.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/tools/RollLfoCommands.h"

namespace
{
constexpr int kBandSamples = 16;
constexpr float kBandReachX = 10.0f, kBandReachY = 22.0f;
constexpr double kEnvelopeInset = 1.0e-4;       // an added envelope point keeps off the span's ends
constexpr double kTiny = 1.0e-9;
constexpr float kNeighbourReach = 4.0f;         // px around the click that still find the primary note
constexpr std::uint32_t kKeepNewPointMs = 500;  // a point added this recently survives the next double-click

/** The note's time at u limited to the inside of [t0, t1]. */
double insideSpan (double u, const LfoSpan& span) noexcept
{
    return u < span.t0 + kEnvelopeInset ? span.t0 + kEnvelopeInset : std::min (u, span.t1 - kEnvelopeInset);
}
} // namespace

void PianoRollEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (RollMouseHandlers { *this }.doubleClickLfoEnvelope (e) || settingsPanels->doubleClickPracticeArea (e))
        return;

    const float x = e.position.x, y = e.position.y;

    // The Link panel's own row names this instance.
    if (panelFlags.linkPanelOpen && ! linkPanelState->linkPanelBounds.isEmpty())
        if (const auto ownRow = linkPanelState->layoutLinkPanel().linkNameBounds; ownRow.contains (e.position))
        {
            RollMouseHandlers { *this }.beginLinkRename (ownRow);
            return;
        }

    const float rulerTop = static_cast<float> (viewModel.headerHeight - viewModel.rulerHeight);

    if (toolbarState->timeRangeShown && x >= static_cast<float> (viewModel.keyColumnWidth) && y >= rulerTop && y < static_cast<float> (viewModel.headerHeight))
    {
        toolbarState->timeRangeShown = false;
        toolbarState->timeRangeStart = toolbarState->timeRangeEnd = 0.0;
        repaint();
        return;
    }

    if (x < static_cast<float> (viewModel.keyColumnWidth) || y < static_cast<float> (viewModel.headerHeight))
        return;

    if (RollMouseHandlers { *this }.doubleClickLfoWindow (e))
        return;

    if (e.mods.isAltDown())
    {
        const auto [noteId, segment] = RollMouseHandlers { *this }.hitTestPitchSegment (x, y);
        if (noteId >= 0)
        {
            sequence->pushUndoSnapshot();
            sequence->setPitchPointHandle (noteId, segment, false, 0.0, 0.0);
            sequence->setPitchPointHandle (noteId, segment + 1, true, 0.0, 0.0);
            RollNoteEditSteps { *this }.refitNoteLfos (noteId);
            syncNotesFromModel();
            repaint();
            return;
        }
    }

    RollMouseHandlers { *this }.doubleClickPitchPoint (e);
}

bool RollMouseHandlers::doubleClickLfoEnvelope (const juce::MouseEvent& e)
{
    if (roll.gesture->activeLfoSpan.first < 0 || e.mods.isAltDown())
        return false;

    const auto [noteId, spanIndex] = roll.gesture->activeLfoSpan;
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    if (note == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (note->lfoSpans.size()))
        return false;

    const auto geo = RollNoteQueries { roll }.getNoteGeometry (*note);
    if (geo.width <= 1.0f)
        return false;

    const LfoSpan span = note->lfoSpans[(size_t) spanIndex];
    float top = 1.0e9f, bottom = -1.0e9f;
    for (int i = 0; i <= kBandSamples; ++i)
    {
        const double v = pitchCurveValueAt (note->pitchPoints, span.t0 + (span.t1 - span.t0) * i / kBandSamples);
        top = std::min (top, geo.rowCentre - geo.keyHeight * static_cast<float> (v + span.depth));
        bottom = std::max (bottom, geo.rowCentre - geo.keyHeight * static_cast<float> (v - span.depth));
    }

    const float x = e.position.x, y = e.position.y;
    if (x < geo.x + geo.width * static_cast<float> (span.t0) - kBandReachX || x > geo.x + geo.width * static_cast<float> (span.t1) + kBandReachX
        || y < top - kBandReachY || y > bottom + kBandReachY)
        return false;

    double u = insideSpan (static_cast<double> ((x - geo.x) / geo.width), span);
    if (note->lengthBeats > kTiny)
        u = insideSpan ((RollSnapSteps { roll }.snapBeat (note->startBeat + note->lengthBeats * u, e.mods.isCtrlDown()) - note->startBeat) / note->lengthBeats, span);

    const double s = (u - span.t0) / std::max (span.t1 - span.t0, kTiny);
    auto envelope = span.depthEnv.empty() ? std::vector<PitchPoint> { PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) } : span.depthEnv;
    const PitchPoint added (s, std::clamp (pitchCurveValueAt (envelope, s), 0.0, 1.0));
    envelope.push_back (added);
    std::stable_sort (envelope.begin(), envelope.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });

    roll.sequence->pushUndoSnapshot();
    roll.lfoOverlay->writeLfoDepthPoints (noteId, spanIndex, envelope);
    roll.repaint();
    return true;
}

bool RollMouseHandlers::doubleClickLfoWindow (const juce::MouseEvent& e)
{
    auto [noteId, spanIndex] = hitTestLfoDepthCurve (e.position.x, e.position.y);
    if (noteId < 0)
        std::tie (noteId, spanIndex) = hitTestLfoBadge (e.position.x, e.position.y);

    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    if (note == nullptr || spanIndex < 0 || spanIndex >= static_cast<int> (note->lfoSpans.size()))
        return false;

    // Without its own anchors the span opens over the whole curve; a curve too short to hold one
    // (a note with spans but no pitch points) leaves the window shut.
    const auto& span = note->lfoSpans[(size_t) spanIndex];
    const int count = static_cast<int> (note->pitchPoints.size());
    int a = span.ai0, b = span.ai1;
    if (a < 0 || a >= b || b >= count)
    {
        a = 0;
        b = count - 1;
    }
    if (a < 0 || b < a || b >= count)
        return true;

    const LfoSpan taken = span;
    RollLfoCommands { roll }.openPitchLfoDialog (noteId, a, b);
    roll.lfoOverlay->lfoEditSpanIndex = spanIndex;
    if (auto* dialog = RollLfoCommands { roll }.getLfoDialog())
        dialog->loadSpan (taken);
    return true;
}

bool RollMouseHandlers::doubleClickPitchPoint (const juce::MouseEvent& e)
{
    const float x = e.position.x, y = e.position.y;
    int noteId = RollHitTestSteps { roll }.hitTestNote (x, y, false, false);

    // A thin curve is hard to hit: the primary note is also found a few pixels beside the click.
    if (noteId < 0 && roll.noteSelection.primaryNoteId >= 0)
        for (const float ox : { -kNeighbourReach, 0.0f, kNeighbourReach })
            for (const float oy : { -kNeighbourReach, 0.0f, kNeighbourReach })
                if (noteId < 0 && RollHitTestSteps { roll }.hitTestNote (x + ox, y + oy, false, false) == roll.noteSelection.primaryNoteId)
                    noteId = roll.noteSelection.primaryNoteId;

    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);
    if (note == nullptr)
        return false;

    const auto now = roll.gesture->doubleClickClockMs ? roll.gesture->doubleClickClockMs() : juce::Time::getMillisecondCounter();
    const auto [pointNote, pointIndex] = hitTestPitchPoint (x, y);

    if (pointNote < 0)
    {
        if (! RollNoteQueries { roll }.isNoteSelected (noteId) || roll.gesture->pressOnUnselectedNote || e.mods.isAltDown())
            return false;

        roll.noteSelection.primaryNoteId = noteId;
        roll.noteSelection.selectedNoteIds = { noteId };
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (*note);
        double t = std::clamp (static_cast<double> ((x - geo.x) / geo.width), 0.0, 1.0);
        t = std::clamp ((RollSnapSteps { roll }.snapBeat (note->startBeat + note->lengthBeats * t, false) - note->startBeat) / note->lengthBeats, 0.0, 1.0);
        double value = -(y - geo.rowCentre) / geo.keyHeight;
        const bool ctrl = e.mods.isCtrlDown();
        if (! ctrl && roll.gridState.pitchSnap)
            value = note->pitchAtBeat (note->startBeat + note->lengthBeats * t);
        if (RollCoordinateSteps { roll }.snapsToScale (ctrl))
            value = RollSnapSteps { roll }.snapPitchToScale (note->noteNumber + static_cast<int> (std::round (value))) - note->noteNumber;

        roll.sequence->pushUndoSnapshot();
        roll.insertPitchPoint (noteId, t, value);
        roll.syncNotesFromModel();
        roll.gesture->lastPointInsertTime = now;
        roll.repaint();
        return true;
    }

    if (e.getNumberOfClicks() > 2 || now - roll.gesture->lastPointInsertTime < kKeepNewPointMs)
        return true;

    roll.sequence->pushUndoSnapshot();
    roll.sequence->removePitchPoint (pointNote, pointIndex);
    RollNoteEditSteps { roll }.refitNoteLfos (pointNote);
    roll.noteSelection.selectedPoints.erase ({ pointNote, pointIndex });
    roll.syncNotesFromModel();
    roll.repaint();
    return true;
}
