// Painting: two marks laid over pitch curves before the LFO spans: the link badge left of every
// stacked note, and the amber brackets over runs of pitch-curve segments that an LFO can be dragged
// onto. The brackets are recorded in segmentBrackets, in paint order, for hover and press.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "modulation/LfoPresetShapes.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "theme/DrawingHelpers.h"
#include "pianoroll/tools/RollLfoEditing.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <algorithm>
#include "pianoroll/core/RollNoteQueries.h"

namespace
{
// Places small marks beside or above notes by working from their pitch curves.
// paintSegmentBrackets empties the recorded list, chooses the notes and point ranges that qualify,
// and hands each to paintSegmentBracket, which may still refuse it for lack of room or an LFO
// already there. What passes is recorded and drawn in the same step, so an index in the list
// always stands for a bracket on screen.
constexpr float kBadgeSide = 14.0f, kBadgeGap = 7.0f;   // the badge ends 7 px before the note
constexpr int kBracketSamples = 16;
constexpr float kMinBracketWidth = 14.0f, kBracketHitHeight = 8.0f, kTickDrop = 5.0f;
constexpr float kMinLift = 16.0f, kClearance = 9.0f;
const juce::Colour kBracketGlow (0x33FBBF24);
} // namespace

void RollPaintSteps::paintStackBadges (juce::Graphics& g)
{
    const float keyColumn = static_cast<float> (roll.viewModel.keyColumnWidth), width = static_cast<float> (roll.getWidth());

    for (const auto& note : roll.localNotes)
    {
        if (note.stackGroup <= 0 || note.ghosted)
            continue;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
        // Levels the badge with the start of the curve: with 20 px keys a first value of 0.5 puts
        // it 10 px above the row centre. A note without points uses the row centre.
        const float y = geo.rowCentre - geo.keyHeight * static_cast<float> (note.pitchPoints.empty() ? 0.0 : note.pitchPoints.front().value);
        const juce::Rectangle<float> badge (geo.x - kBadgeSide - kBadgeGap, y - kBadgeSide / 2.0f, kBadgeSide, kBadgeSide);

        if (badge.getX() < keyColumn || badge.getRight() > width || badge.getY() < static_cast<float> (roll.viewModel.headerHeight))
            continue;

        drawPathIcon24 (g, badge.translated (0.6f, 0.9f), juce::Colours::black.withAlpha (0.45f));
        drawPathIcon24 (g, badge, juce::Colours::white.withAlpha (0.75f));
    }
}

void RollPaintSteps::paintSegmentBrackets (juce::Graphics& g)
{
    // Cleared before the early returns, so that brackets from the last paint can't be hovered or
    // pressed once they are no longer drawn.
    roll.lfoOverlay->segmentBrackets.clear();

    if (roll.gesture->newLfoDepthDrag.first >= 0 || roll.gesture->activeLfoSpan.first >= 0 || roll.lfoEditing->lfoDialog != nullptr || roll.panelFlags.toolDialogOpen)
        return;

    // The result points into localNotes and is null for an unknown or ghosted note.
    const auto firstShown = [this] (int id) -> const NoteData*
    {
        const auto it = std::find_if (roll.localNotes.begin(), roll.localNotes.end(), [id] (const NoteData& n) { return n.id == id; });
        return it == roll.localNotes.end() || it->ghosted ? nullptr : &*it;
    };

    if (! roll.noteSelection.selectedSegments.empty())
    {
        // Several selected segments of one note collapse into one id here; otherwise its runs
        // would be recorded once per segment.
        std::set<int> ids;
        for (const auto& segment : roll.noteSelection.selectedSegments)
            ids.insert (segment.first);

        for (const int id : ids)
            if (const NoteData* note = firstShown (id))
                for (const auto& [first, endExcl] : RollNoteQueries { roll }.getSelectedSegmentRuns (id))
                    paintSegmentBracket (g, *note, first, endExcl);
        return;
    }

    if (roll.noteSelection.primaryNoteId < 0 || roll.noteSelection.selectedNoteIds.size() > 1)
        return;

    // Two points give the range 0 to 1. No points give an end of -1, which falls back to the whole
    // note below, and a single point gives an empty range and no bracket.
    if (const NoteData* note = firstShown (roll.noteSelection.primaryNoteId); note != nullptr && note->pitchPoints.size() <= 2)
        paintSegmentBracket (g, *note, 0, static_cast<int> (note->pitchPoints.size()) - 1);
}

void RollPaintSteps::paintSegmentBracket (juce::Graphics& g, const NoteData& note, int firstPoint, int endPoint)
{
    const auto& points = note.pitchPoints;
    const auto timeOf = [&points] (int index, double otherwise)
    { return index >= 0 && index < static_cast<int> (points.size()) ? points[(size_t) index].time : otherwise; };

    // Times are fractions of the note's width; an index without a point stands for the note's
    // start or end.
    const double a = timeOf (firstPoint, 0.0), b = timeOf (endPoint, 1.0);
    if (a >= b)
        return;

    // Touching is allowed: a span from 0.5 to 1 does not block a segment from 0 to 0.5.
    for (const auto& span : note.lfoSpans)
        if (b > span.t0 && a < span.t1)
            return;

    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    const float kh = geo.keyHeight;
    float top = 1.0e9f;
    for (int i = 0; i <= kBracketSamples; ++i)
        top = std::min (top, geo.rowCentre - kh * static_cast<float> (pitchCurveValueAt (points, a + (b - a) * i / kBracketSamples)));

    const float xs = geo.x + geo.width * static_cast<float> (a), xe = geo.x + geo.width * static_cast<float> (b);
    if (xe - xs < kMinBracketWidth)
        return;

    const float lineWidth = note.lineWidth >= 0.0f ? note.lineWidth : roll.displaySettings.noteWidthFactor;
    // With 20 px keys and a line width of 0.8 the lift is 8 + 9 = 17 px above the curve's highest
    // sample; with 10 px keys 4 + 9 = 13 is raised to 16.
    const float lift = std::max (std::max (lineWidth, 0.3f) * kh * 0.5f + std::max (kh * 0.35f, kClearance), kMinLift);
    const float y = top - lift;
    const float width = static_cast<float> (roll.getWidth()), keyColumn = static_cast<float> (roll.viewModel.keyColumnWidth);
    if (y < static_cast<float> (roll.viewModel.headerHeight) || xe < keyColumn || xs > width)
        return;

    // Recorded before the hover test, which compares this bracket's own index. The area keeps its
    // full width, while the drawn line is clipped to the view.
    roll.lfoOverlay->segmentBrackets.push_back ({ note.id, firstPoint, endPoint, { xs, y - kBracketHitHeight / 2.0f, xe - xs, kBracketHitHeight } });
    const bool hovered = static_cast<int> (roll.lfoOverlay->segmentBrackets.size()) - 1 == roll.hoverHints->hoveredSegmentBracket;

    const float lx = std::max (keyColumn, xs), rx = std::min (width, xe);
    const float k = hovered ? 2.2f : 1.4f;
    if (hovered)
    {
        g.setColour (kBracketGlow);
        g.drawLine (lx, y, rx, y, 6.0f);
    }
    g.setColour (juce::Colours::black.withAlpha (hovered ? 0.4f : 0.25f));
    g.drawLine (lx, y + 1.0f, rx, y + 1.0f, k);
    g.setColour (lfoColour().withAlpha (hovered ? 0.95f : 0.4f));
    g.drawLine (lx, y, rx, y, k);
    // Moved in by half the stroke so that the end ticks don't stick out past the line.
    g.drawLine (lx + k / 2.0f, y, lx + k / 2.0f, y + kTickDrop, k);
    g.drawLine (rx - k / 2.0f, y, rx - k / 2.0f, y + kTickDrop, k);
}
