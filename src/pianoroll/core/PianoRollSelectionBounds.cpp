// Core: the bounds of the selected notes and of the selected pitch points in beats and pitch, and
// the handles of the transform boxes drawn around them, and the marker's handle.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/core/RollTickState.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
// The sampling loop runs from 0 to this number inclusive, so a note gets 21 samples one twentieth
// of its length apart. On a 2 beat note that is one every 0.1 beat.
constexpr int kCurveSamples = 20;               // a curved note's pitch range is sampled this often
// In beats. A shorter note is not divided by its length, which keeps a zero length from turning
// the curve time into infinity or NaN.
constexpr double kMinSampledLength = 1.0e-4;
constexpr float kHandleReach = 6.0f;            // px around a handle that still grab it
constexpr float kPointBoxPadding = 4.0f;        // px beyond the point markers
constexpr float kMinPointBoxSide = 12.0f;
// With rows 20 px high, a box around one flat note runs from 3 px to 17 px below the top of its
// row, so it is 14 px high.
constexpr float kNoteBoxTopInset = 0.15f, kNoteBoxBottomInset = 0.85f;   // of a row
constexpr int kCentreHandle = 8;

// The first call replaces whatever the bounds held with a single spot; later calls can just grow
// them. Without that seeding, the initial values of the bounds would count as if they were a
// selected position. Each bounds object needs its own flag, starting at true.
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
    // Both ends of a span count as inside it. Where two spans meet or overlap, the one stored
    // earlier wins. A span that has no rendered points is passed over, so the note's own curve
    // answers there.
    for (const auto& span : note.lfoSpans)
        if (! span.renderedPoints.empty() && span.t0 <= u && u <= span.t1)
            return pitchCurveValueAt (span.renderedPoints, u);

    return pitchCurveValueAt (note.pitchPoints, u);
}

/** The point box around pixel extents, at least 12 px a side around its middle. */
juce::Rectangle<float> atLeastMinimumSides (juce::Rectangle<float> box)
{
    // Width and height are grown separately, and the centre stays where it was. A box of 4 by 30
    // px becomes 12 by 30, with 4 px added on the left and on the right.
    if (box.getWidth() < kMinPointBoxSide)
        box = box.withSizeKeepingCentre (kMinPointBoxSide, box.getHeight());

    if (box.getHeight() < kMinPointBoxSide)
        box = box.withSizeKeepingCentre (box.getWidth(), kMinPointBoxSide);

    return box;
}

/** The eight handle centres, clockwise from the top-left corner. */
std::array<juce::Point<float>, 8> handleCentres (juce::Rectangle<float> box)
{
    // The order matches the numbers handleNear returns. That function works out the same eight
    // positions for itself, so a change to one layout has to be made in the other as well.
    const float l = box.getX(), r = box.getRight(), t = box.getY(), b = box.getBottom();
    const float mx = box.getCentreX(), my = box.getCentreY();
    return { { { l, t }, { mx, t }, { r, t }, { r, my }, { r, b }, { mx, b }, { l, b }, { l, my } } };
}

/** Dashes of 5 px every 10 px along the four edges, each starting at the left or top end. */
void drawDashedEdges (juce::Graphics& g, juce::Rectangle<float> box)
{
    constexpr float dash = 5.0f, period = 10.0f;

    // The last dash is cut at the corner instead of running past it: an edge 23 px long gets
    // dashes of 5, 5 and 3 px. The right and bottom edges are drawn one pixel inward, so all four
    // lines stay within the box.
    for (float x = box.getX(); x < box.getRight(); x += period)
    {
        const float w = std::min (dash, box.getRight() - x);
        g.fillRect (x, box.getY(), w, 1.0f);
        g.fillRect (x, box.getBottom() - 1.0f, w, 1.0f);
    }

    for (float y = box.getY(); y < box.getBottom(); y += period)
    {
        const float h = std::min (dash, box.getBottom() - y);
        g.fillRect (box.getX(), y, 1.0f, h);
        g.fillRect (box.getRight() - 1.0f, y, 1.0f, h);
    }
}

/** The selected points' box before its minimum size: the markers' extents plus a margin. */
juce::Rectangle<float> pointBoxOf (const PianoRollEditor& roll)
{
    const auto b = RollNoteQueries { roll }.getSelectedPointsBounds();
    // Half the marker size reaches from a point's centre to the rim of its marker, and the padding
    // is added beyond that. A marker size of 8 gives a margin of 8 px on every side.
    const float pad = roll.getLookSettings().pitchPointSize / 2.0f + kPointBoxPadding;
    const float kh = RollCoordinateSteps { roll }.getKeyHeight();
    const auto middleOf = [&roll, kh] (double pitch) { return RollCoordinateSteps { roll }.fractionalPitchToY (pitch) + kh / 2.0f; };

    // Higher pitches lie further up, where y is smaller, so the highest pitch gives the top edge
    // and the lowest pitch the bottom edge.
    return juce::Rectangle<float>::leftTopRightBottom (roll.beatToX (b.beatMin) - pad, middleOf (b.pitchMax) - pad,
                                                      roll.beatToX (b.beatMax) + pad, middleOf (b.pitchMin) + pad);
}

/** The selected notes' box: from the top of the highest row to the bottom of the lowest, inset. */
juce::Rectangle<float> noteBoxOf (const PianoRollEditor& roll)
{
    const auto b = RollNoteQueries { roll }.getSelectedNotesBounds();
    const float kh = RollCoordinateSteps { roll }.getKeyHeight();
    return juce::Rectangle<float>::leftTopRightBottom (roll.beatToX (b.beatMin), RollCoordinateSteps { roll }.fractionalPitchToY (b.pitchMax) + kNoteBoxTopInset * kh,
                                                      roll.beatToX (b.beatMax), RollCoordinateSteps { roll }.fractionalPitchToY (b.pitchMin) + kNoteBoxBottomInset * kh);
}

/** Handles 0..7 clockwise from the top-left corner, then 8 the centre when asked for. */
int handleNear (juce::Rectangle<float> box, float x, float y, bool withCentre)
{
    // The two axes are tested separately and the limit itself counts, so the area that grabs a
    // handle is a 12 px square around it, not a circle.
    const auto near = [] (float a, float b) { return std::abs (a - b) <= kHandleReach; };
    const float l = box.getX(), r = box.getRight(), t = box.getY(), b = box.getBottom();
    const float mx = box.getCentreX(), my = box.getCentreY();

    const bool atLeft = near (x, l), atRight = near (x, r), atMiddleX = near (x, mx);
    const bool atTop = near (y, t), atBottom = near (y, b), atMiddleY = near (y, my);

    // The order settles ties in small boxes, where the grab areas overlap. In a box 12 px wide the
    // middle is 6 px from both sides, so a press on the middle of the top edge also counts as left
    // and returns 0, not 1. The centre comes last and gives way to every edge and corner.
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

// Positions inside a note are relative: time is a fraction of its length and value an offset from
// its note number. For a note at beat 4, 2 beats long, with number 60, a point at time 0.25 and
// value 1.5 lands on beat 4.5 and pitch 61.5. If no selected point can be found, the bounds come
// back as constructed, so callers check the selection first.
SelectionBounds RollNoteQueries::getSelectedPointsBounds() const
{
    SelectionBounds bounds;
    bool first = true;

    for (const auto& [noteId, index] : roll.noteSelection.selectedPoints)
    {
        const NoteData* note = findLocalNote (noteId);

        // The selection stores note ids and point indices, which can outlive the note or the point
        // they name. Such entries are skipped, because reading them would go past the end of the
        // vector.
        if (note == nullptr || index < 0 || index >= static_cast<int> (note->pitchPoints.size()))
            continue;

        const auto& point = note->pitchPoints[(size_t) index];
        widen (bounds, first, note->startBeat + note->lengthBeats * point.time, note->noteNumber + point.value);
    }

    return bounds;
}

// The beat range comes from the start and end of each selected note, while its points and curve
// samples widen the pitch range alone. That is why those calls pass the note's start as their
// beat. Selected ids without a local note add nothing.
SelectionBounds RollNoteQueries::getSelectedNotesBounds() const
{
    SelectionBounds bounds;
    bool first = true;

    for (const auto& note : roll.localNotes)
    {
        if (roll.noteSelection.selectedNoteIds.count (note.id) == 0)
            continue;

        const double start = note.startBeat, end = note.startBeat + note.lengthBeats;

        if (note.pitchPoints.empty())
        {
            // A note without points is flat, so its two ends share one pitch. The height of the
            // box then comes from the row insets in noteBoxOf.
            widen (bounds, first, start, note.noteNumber);
            widen (bounds, first, end, note.noteNumber);
            continue;
        }

        widen (bounds, first, start, note.noteNumber + note.pitchPoints.front().value);
        widen (bounds, first, end, note.noteNumber + note.pitchPoints.front().value);

        // The points are counted themselves as well as the samples, since a sharp peak at a point
        // can fall between two samples.
        for (const auto& point : note.pitchPoints)
            widen (bounds, first, start, note.noteNumber + point.value);

        // A negative origin means none is set, and the curve then starts with the note.
        const double origin = note.curveOriginBeat >= 0.0 ? note.curveOriginBeat : start;

        for (int i = 0; i <= kCurveSamples; ++i)
        {
            const double beat = start + note.lengthBeats * i / kCurveSamples;
            // Curve time is measured from the origin, not from the note's start. With start 4,
            // length 2 and origin 3, the first sample at beat 4 reads the curve at 0.5, and the
            // samples from beat 5 onward are held at 1.
            const double u = note.lengthBeats < kMinSampledLength ? 0.0 : std::clamp ((beat - origin) / note.lengthBeats, 0.0, 1.0);
            const double value = note.lengthBeats < kMinSampledLength ? 0.0 : soundingCurveValue (note, u);
            widen (bounds, first, start, note.exactPitch() + value);
        }
    }

    return bounds;
}

int RollHitTestSteps::hitTestPointBoxHandle (float x, float y) const
{
    // At least three points are needed, the same threshold paintPointTransformBox uses before it
    // draws the box.
    if ((roll.tool != PianoRollTool::pencil && roll.tool != PianoRollTool::point) || roll.noteSelection.selectedPoints.size() <= 2)
        return -1;

    return handleNear (atLeastMinimumSides (pointBoxOf (roll)), x, y, true);
}

int RollHitTestSteps::hitTestNoteBoxHandle (float x, float y) const
{
    // This check has to come before noteBoxOf, because an empty selection would give a box made
    // from bounds that nothing has filled. The centre is not asked for, so a press inside the box
    // away from its handles gives -1.
    if (roll.noteSelection.selectedNoteIds.empty())
        return -1;

    return handleNear (noteBoxOf (roll), x, y, false);
}

//==================================================================================================
void PianoRollEditor::paintPointTransformBox (juce::Graphics& g)
{
    // The box gives way when whole notes are being grabbed and some are selected; with the Pencil,
    // that same flag lets paintNoteTransformBox draw its own box.
    if ((tool != PianoRollTool::pencil && tool != PianoRollTool::point) || noteSelection.selectedPoints.size() < 3
        || (tickState->wholeNoteGrab && ! noteSelection.selectedNoteIds.empty()))
        return;

    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
    auto box = pointBoxOf (*this);
    box = juce::Rectangle<float>::leftTopRightBottom (std::max (grid.getX(), box.getX()), std::max (grid.getY(), box.getY()),
                                                      std::min ((float) getWidth(), box.getRight()), std::min (grid.getBottom(), box.getBottom()));
    // A selection scrolled wholly out of the grid leaves a zero or negative size after the
    // clipping. This test must stay ahead of the minimum size, which would otherwise blow such a
    // box up to 12 px and draw it.
    if (box.isEmpty())
        return;
    box = atLeastMinimumSides (box);

    const juce::Colour amber (0xfffbbf24);
    g.setColour (amber.withAlpha ((juce::uint8) 0xcc));
    drawDashedEdges (g, box);
    g.setColour (amber.withAlpha ((juce::uint8) 0x0f));
    g.fillRect (box);

    // Half of a 7 px handle. A rectangle does not contain points on its own right or bottom edge,
    // so without the extra margin a handle centred exactly on the grid's border would be dropped.
    const auto reach = grid.expanded (3.5f);
    for (const auto centre : handleCentres (box))
        if (reach.contains (centre))
        {
            const auto handle = juce::Rectangle<float> (7.0f, 7.0f).withCentre (centre);
            g.setColour (juce::Colours::white);
            g.fillRect (handle);
            g.setColour (amber);
            g.drawRect (handle, 1.0f);
        }

    // This is the mark for handle 8, the one hitTestPointBoxHandle asks for in addition to the
    // eight around the edge.
    const auto centre = box.getCentre();
    if (grid.contains (centre))
    {
        g.setColour (amber.withAlpha ((juce::uint8) 0x40));
        g.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (centre));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));
        g.drawLine (centre.x - 5.0f, centre.y, centre.x + 5.0f, centre.y, 1.5f);
        g.drawLine (centre.x, centre.y - 5.0f, centre.x, centre.y + 5.0f, 1.5f);
        g.setColour (amber);
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (centre));
    }
}

void PianoRollEditor::paintNoteTransformBox (juce::Graphics& g)
{
    // The Pencil shows it while it grabs whole notes, and after a box selection, whose handles its
    // presses scale by.
    const bool shownForTool = tool == PianoRollTool::select || tool == PianoRollTool::stamp
                              || (tool == PianoRollTool::pencil && (tickState->wholeNoteGrab || gesture->transformBoxVisible));
    // The box stays hidden while a box selection is being dragged, so the two frames are not drawn
    // over each other.
    if (noteSelection.selectedNoteIds.empty() || gesture->boxSelectActive || ! shownForTool)
        return;

    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
    const auto box = noteBoxOf (*this).getIntersection (grid);
    if (box.isEmpty())
        return;

    g.setColour (juce::Colour (0xcc52a0ff));
    drawDashedEdges (g, box);

    // As with the point box, the margin is half a handle, here 4 px for squares of 8 px.
    const auto reach = grid.expanded (4.0f);
    for (const auto centre : handleCentres (box))
        if (reach.contains (centre))
        {
            const auto handle = juce::Rectangle<float> (8.0f, 8.0f).withCentre (centre);
            g.setColour (juce::Colours::white);
            g.fillRect (handle);
            g.setColour (juce::Colour (0xfffbbf24));
            g.drawRect (handle, 1.0f);
        }
}

void PianoRollEditor::paintBoxSelection (juce::Graphics& g)
{
    if (! gesture->boxSelectActive)
        return;

    // The anchor is kept as a beat and a row and turned into pixels at each paint, so it stays on
    // the same musical position when the view scrolls. The opposite corner is kept in pixels.
    const juce::Point<float> anchor (beatToX (gesture->boxAnchorBeat), RollCoordinateSteps { *this }.rowToY (gesture->boxAnchorRow));
    // Built from two opposite corners, which the rectangle puts in order itself, so dragging up or
    // to the left works as well.
    const auto area = juce::Rectangle<float> (anchor, { gesture->boxSelectEndX, gesture->boxSelectEndY });
    // Amber stands for a selection of points and blue for one of notes. The top byte is the faint
    // opacity of the fill; the outline reuses the colour with a much stronger one.
    const auto colour = gesture->boxSelectPoints ? juce::Colour (0x21fbbf24) : juce::Colour (0x2052a0ff);
    g.setColour (colour);
    g.fillRect (area);
    g.setColour (colour.withAlpha ((juce::uint8) (gesture->boxSelectPoints ? 0xab : 0xaa)));
    g.drawRect (area, 1.5f);
}

bool RollHitTestSteps::hitTestPlayheadHandle (float x, float y) const
{
    const float cx = roll.beatToX (roll.playbackState.playheadMarkerBeat);

    // A marker scrolled under the key column or past the right edge cannot be grabbed, even when
    // the pointer is within reach of it.
    if (cx < static_cast<float> (roll.viewModel.keyColumnWidth) || cx > static_cast<float> (roll.getWidth()))
        return false;

    const float header = static_cast<float> (roll.viewModel.headerHeight);
    const float dx = std::abs (x - cx);
    // Two zones count: a wide one around the bottom of the header and a narrow one along the line
    // below it. With a header 24 px high, a press up to 7 px to the side hits from y 14 to 28, and
    // further down it has to be within 3 px.
    return (dx <= 7.0f && y >= header - 10.0f && y <= header + 4.0f) || (dx <= 3.0f && y > header);
}
