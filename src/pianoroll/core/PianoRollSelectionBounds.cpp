// Core: the bounds of the selected notes and of the selected pitch points in beats and pitch, and
// the handles of the transform boxes drawn around them.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kCurveSamples = 20;               // a curved note's pitch range is sampled this often
constexpr double kMinSampledLength = 1.0e-4;
constexpr float kHandleReach = 6.0f;            // px around a handle that still grab it
constexpr float kPointBoxPadding = 4.0f;        // px beyond the point markers
constexpr float kMinPointBoxSide = 12.0f;
constexpr float kNoteBoxTopInset = 0.15f, kNoteBoxBottomInset = 0.85f;   // of a row
constexpr int kCentreHandle = 8;

void widen (SelectionBounds& bounds, bool& first, double beat, double pitch)
{
    if (first)
    {
        bounds = { beat, beat, pitch, pitch };
        first = false;
        return;
    }

    bounds.beatMin = std::min (bounds.beatMin, beat);
    bounds.beatMax = std::max (bounds.beatMax, beat);
    bounds.pitchMin = std::min (bounds.pitchMin, pitch);
    bounds.pitchMax = std::max (bounds.pitchMax, pitch);
}

/** The pitch that sounds at note time u: a rendered LFO span where one covers u, else the curve. */
double soundingCurveValue (const NoteData& note, double u)
{
    for (const auto& span : note.lfoSpans)
        if (! span.renderedPoints.empty() && span.t0 <= u && u <= span.t1)
            return pitchCurveValueAt (span.renderedPoints, u);

    return pitchCurveValueAt (note.pitchPoints, u);
}

/** Handles 0..7 clockwise from the top-left corner, then 8 the centre when asked for. */
int handleNear (juce::Rectangle<float> box, float x, float y, bool withCentre)
{
    const auto near = [] (float a, float b) { return std::abs (a - b) <= kHandleReach; };
    const float l = box.getX(), r = box.getRight(), t = box.getY(), b = box.getBottom();
    const float mx = box.getCentreX(), my = box.getCentreY();

    const bool atLeft = near (x, l), atRight = near (x, r), atMiddleX = near (x, mx);
    const bool atTop = near (y, t), atBottom = near (y, b), atMiddleY = near (y, my);

    if (atLeft && atTop) return 0;
    if (atMiddleX && atTop) return 1;
    if (atRight && atTop) return 2;
    if (atRight && atMiddleY) return 3;
    if (atRight && atBottom) return 4;
    if (atMiddleX && atBottom) return 5;
    if (atLeft && atBottom) return 6;
    if (atLeft && atMiddleY) return 7;
    if (withCentre && atMiddleX && atMiddleY) return kCentreHandle;
    return -1;
}
} // namespace

SelectionBounds PianoRollEditor::getSelectedPointsBounds() const
{
    SelectionBounds bounds;
    bool first = true;

    for (const auto& [noteId, index] : selectedPoints)
    {
        const NoteData* note = findLocalNote (noteId);

        if (note == nullptr || index < 0 || index >= static_cast<int> (note->pitchPoints.size()))
            continue;

        const auto& point = note->pitchPoints[(size_t) index];
        widen (bounds, first, note->startBeat + note->lengthBeats * point.time, note->noteNumber + point.value);
    }

    return bounds;
}

SelectionBounds PianoRollEditor::getSelectedNotesBounds() const
{
    SelectionBounds bounds;
    bool first = true;

    for (const auto& note : localNotes)
    {
        if (selectedNoteIds.count (note.id) == 0)
            continue;

        const double start = note.startBeat, end = note.startBeat + note.lengthBeats;

        if (note.pitchPoints.empty())
        {
            widen (bounds, first, start, note.noteNumber);
            widen (bounds, first, end, note.noteNumber);
            continue;
        }

        widen (bounds, first, start, note.noteNumber + note.pitchPoints.front().value);
        widen (bounds, first, end, note.noteNumber + note.pitchPoints.front().value);

        for (const auto& point : note.pitchPoints)
            widen (bounds, first, start, note.noteNumber + point.value);

        const double origin = note.curveOriginBeat >= 0.0 ? note.curveOriginBeat : start;

        for (int i = 0; i <= kCurveSamples; ++i)
        {
            const double beat = start + note.lengthBeats * i / kCurveSamples;
            const double u = note.lengthBeats < kMinSampledLength ? 0.0 : std::clamp ((beat - origin) / note.lengthBeats, 0.0, 1.0);
            const double value = note.lengthBeats < kMinSampledLength ? 0.0 : soundingCurveValue (note, u);
            widen (bounds, first, start, note.exactPitch() + value);
        }
    }

    return bounds;
}

int PianoRollEditor::hitTestPointBoxHandle (float x, float y) const
{
    if ((tool != PianoRollTool::pencil && tool != PianoRollTool::point) || selectedPoints.size() <= 2)
        return -1;

    const auto b = getSelectedPointsBounds();
    const float pad = pitchPointSize / 2.0f + kPointBoxPadding;
    const float kh = getKeyHeight();
    const auto middleOf = [this, kh] (double pitch) { return fractionalPitchToY (pitch) + kh / 2.0f; };

    auto box = juce::Rectangle<float>::leftTopRightBottom (beatToX (b.beatMin) - pad, middleOf (b.pitchMax) - pad,
                                                          beatToX (b.beatMax) + pad, middleOf (b.pitchMin) + pad);

    if (box.getWidth() < kMinPointBoxSide)
        box = box.withSizeKeepingCentre (kMinPointBoxSide, box.getHeight());

    if (box.getHeight() < kMinPointBoxSide)
        box = box.withSizeKeepingCentre (box.getWidth(), kMinPointBoxSide);

    return handleNear (box, x, y, true);
}

int PianoRollEditor::hitTestNoteBoxHandle (float x, float y) const
{
    if (selectedNoteIds.empty())
        return -1;

    const auto b = getSelectedNotesBounds();
    const float kh = getKeyHeight();
    const auto box = juce::Rectangle<float>::leftTopRightBottom (beatToX (b.beatMin), fractionalPitchToY (b.pitchMax) + kNoteBoxTopInset * kh,
                                                                beatToX (b.beatMax), fractionalPitchToY (b.pitchMin) + kNoteBoxBottomInset * kh);
    return handleNear (box, x, y, false);
}
