// Mouse handling: what lies under the mouse among the notes and their pitch curves: notes, start
// handles, pitch points, Bezier handles, curve segments, time rails, end badges and stack badges.
// Read-only; the geometry is the painters' (getNoteGeometry), so a press finds what was drawn.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/FullScreenWindow.h"
#include "pianoroll/mouse/LfoDepthSnap.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/core/CanvasMath.h"
#include "settings/UserSettings.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
// The vertical reach around a curve is the larger of this and half a key height: a key height of
// 10 px gives 8 px, one of 24 px gives 12 px.
constexpr float kMinCurveTolerance = 8.0f;
constexpr float kMinSegmentLengthSquared = 0.001f;
constexpr float kStartHandleFraction = 0.15f, kMinStartHandle = 3.0f, kMaxStartHandle = 6.0f;
constexpr float kPointGrab = 12.0f;
constexpr float kHandleGrab = 11.0f;
constexpr float kSegmentGrab = 12.0f, kSegmentReach = 2.0f;
constexpr float kSegmentSamplesPerPixel = 0.25f;
constexpr int kMinSegmentSamples = 40, kMaxSegmentSamples = 200;
constexpr float kMinRailRadius = 4.0f, kRailRowSlack = 4.0f, kPointGrabZone = 15.0f, kRailLength = 12.0f;
constexpr float kBadgeGap = 12.0f, kMaxBadgeSize = 24.0f, kBadgeTarget = 28.0f, kMinBadgeMargin = 4.0f;
constexpr float kMinStackBadgeZoom = 8.0f;
constexpr float kStackBadgeLeft = 21.0f, kStackBadgeSize = 14.0f, kStackBadgeGrow = 3.0f;
// Taken off half a pitch step in isPitchOccupiedAt, so a pitch exactly halfway between two steps
// is not blocked by the note on either side.
constexpr double kOccupiedSlack = 1.0e-6;
constexpr double kMaxVetoBend = 1.0;
constexpr double kSnapToWholeReach = 0.12;

/** The pitch that a note sounds and shows at normalised note time u, in semitones above it. */
double drawnPitch (const NoteData& note, double u)
{
    // The fraction u is turned into an absolute beat first: a note at beat 4 that lasts 2 beats is
    // read at beat 4.5 for u = 0.25. The result is relative to the note, so callers scale it by
    // the key height and measure from rowCentre.
    return note.pitchAtBeat (note.startBeat + u * note.lengthBeats);
}

float distance (juce::Point<float> a, float x, float y)
{
    return a.getDistanceFrom ({ x, y });
}
} // namespace

//==================================================================================================
int RollHitTestSteps::hitTestNote (float x, float y, bool curveOnly, bool includeGhosted) const
{
    // The first hit is only a fallback. The loop goes on after it, because a later note that is
    // the primary one must still win over an earlier note lying at the same place.
    int firstHit = -1;
    const juce::Point<float> mouse (x, y);

    for (const auto& note : roll.localNotes)
    {
        if (note.ghosted && ! includeGhosted)
            continue;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
        if (! (geo.x <= x && x <= geo.right))
            continue;

        const float kh = geo.keyHeight;
        bool hit = false;

        // A note without pitch points is hit anywhere in its row. A curved note is hit only near
        // its curve, so a press in its row away from the curve misses it.
        if (note.pitchPoints.empty())
        {
            hit = geo.rowTop <= y && y <= geo.rowTop + kh;
        }
        else
        {
            const float tolerance = std::max (kMinCurveTolerance, kh / 2.0f);
            // A note of zero width would divide by zero here; it is read at its start instead.
            const float u = geo.width > 0.0f ? std::clamp ((x - geo.x) / geo.width, 0.0f, 1.0f) : 0.0f;
            // Screen y grows downwards, so a higher pitch is subtracted. With rowCentre 200, a key
            // height of 16 and a curve 2 semitones up, cy is 168, and the tolerance of 8 takes a
            // mouse from 160 to 176.
            const float cy = geo.rowCentre - static_cast<float> (drawnPitch (note, u)) * kh;
            hit = cy - tolerance <= y && y <= cy + tolerance;

            const auto& points = note.pitchPoints;
            // A second chance for steep stretches, where the vertical window above is easily
            // missed: the true distance to the straight line between neighbouring points is
            // tested. With curveOnly set, only the curve itself counts.
            for (size_t i = 0; ! hit && ! curveOnly && i + 1 < points.size(); ++i)
            {
                const auto a = RollNoteQueries::pitchPointPosition (geo, points[i].time, points[i].value);
                const auto b = RollNoteQueries::pitchPointPosition (geo, points[i + 1].time, points[i + 1].value);
                const auto d = b - a;
                const float lengthSquared = d.x * d.x + d.y * d.y;

                // Two points at practically the same place give no direction, and the projection
                // below would divide by almost zero.
                if (lengthSquared < kMinSegmentLengthSquared)
                    continue;

                // The mouse is projected onto the line: t is 0 at a and 1 at b. The clamp makes a
                // mouse beyond either end measure its distance to that end point, not to the
                // endless line.
                const float t = std::clamp (((mouse - a).x * d.x + (mouse - a).y * d.y) / lengthSquared, 0.0f, 1.0f);
                hit = mouse.getDistanceFrom (a + d * t) < tolerance;
            }
        }

        if (! hit)
            continue;

        if (note.id == roll.noteSelection.primaryNoteId)
            return note.id;

        if (firstHit < 0)
            firstHit = note.id;
    }

    return firstHit;
}

int RollMouseHandlers::hitTestNoteStartHandle (float x, float y) const
{
    // Selected notes are tried in a first pass and the others in a second, so a selected note's
    // handle wins where it overlaps that of another note, whatever their order in localNotes.
    for (const bool selectedPass : { true, false })
    {
        for (const auto& note : roll.localNotes)
        {
            if (RollNoteQueries { roll }.isNoteSelected (note.id) != selectedPass)
                continue;

            const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
            // The zone lies on both sides of the start, so it also reaches outside the note. It is
            // 15 % of the width within 3 to 6 px: 10 px wide gives 3, 30 px gives 4.5, 100 px
            // gives 6.
            const float t = std::clamp (kStartHandleFraction * geo.width, kMinStartHandle, kMaxStartHandle);

            if (! (geo.x - t <= x && x <= geo.x + t))
                continue;

            const float kh = geo.keyHeight;
            // A curved note is taken by the height at which its curve begins, half a key up or
            // down, because its row may lie far from there.
            const bool inside = note.pitchPoints.empty()
                                    ? geo.rowTop <= y && y <= geo.rowTop + kh
                                    : std::abs (y - (geo.rowCentre - static_cast<float> (drawnPitch (note, 0.0)) * kh)) <= kh / 2.0f;
            if (inside)
                return note.id;
        }
    }

    return -1;
}

std::pair<int, int> RollMouseHandlers::hitTestPitchPoint (float x, float y) const
{
    for (const bool selectedPass : { true, false })
    {
        for (const auto& note : roll.localNotes)
        {
            if (note.ghosted || note.pitchPoints.empty() || RollNoteQueries { roll }.isNoteSelected (note.id) != selectedPass)
                continue;

            // The end badge sits over the last points of a short note; it takes the click.
            juce::Rectangle<float> badge, hitBox;
            if (RollHitTestSteps { roll }.getNoteEndBadgeBounds (note, badge, hitBox) && hitBox.contains (x, y))
                continue;

            const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
            const auto& points = note.pitchPoints;

            // Points are kept in time order: a mouse beyond the first or last point by the grab
            // distance is near none of them.
            if (x < geo.x + geo.width * static_cast<float> (points.front().time) - kPointGrab
                || x > geo.x + geo.width * static_cast<float> (points.back().time) + kPointGrab)
                continue;

            // The first point within reach is returned, not the nearest: with two points 10 px
            // apart, a mouse on the second one still gets the first.
            for (size_t i = 0; i < points.size(); ++i)
            {
                // An origin point is looked for where the curve passes at its time, since its
                // stored value need not be that height.
                const double value = points[i].origin ? pitchCurveValueAt (points, points[i].time) : points[i].value;
                if (distance (RollNoteQueries::pitchPointPosition (geo, points[i].time, value), x, y) < kPointGrab)
                    return { note.id, static_cast<int> (i) };
            }
        }
    }

    return { -1, -1 };
}

int RollMouseHandlers::hitTestPitchPointHandle (int noteId, float x, float y, bool& isIncoming) const
{
    const auto it = std::find_if (roll.localNotes.begin(), roll.localNotes.end(), [noteId] (const NoteData& n) { return n.id == noteId; });
    return it != roll.localNotes.end() ? hitTestPitchPointHandle (*it, x, y, isIncoming) : -1;
}

// Returns the index of the first point with a handle in reach, or -1. isIncoming is written only
// on a hit, and the incoming handle is tested first, so it wins where both handles of a point are
// in reach.
int RollMouseHandlers::hitTestPitchPointHandle (const NoteData& note, float x, float y, bool& isIncoming) const
{
    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    const auto& points = note.pitchPoints;

    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& p = points[i];
        if (! p.hasHandles())
            continue;

        const auto at = RollNoteQueries::pitchPointPosition (geo, p.time, p.value);
        // Handle offsets are relative to their point, x in note widths and y in semitones. For a
        // point at (100, 50), a width of 200 and a key height of 10, the offset (0.1, 2) ends at
        // (120, 30).
        const auto handleEnd = [&] (double hx, double hy)
        {
            return juce::Point<float> (at.x + static_cast<float> (hx) * geo.width, at.y - static_cast<float> (hy) * geo.keyHeight);
        };

        // A handle with both offsets zero counts as absent; it would otherwise lie on its own
        // point and take the presses meant for that point.
        if ((p.handleInX != 0.0 || p.handleInY != 0.0) && distance (handleEnd (p.handleInX, p.handleInY), x, y) < kHandleGrab)
        {
            isIncoming = true;
            return static_cast<int> (i);
        }

        if ((p.handleOutX != 0.0 || p.handleOutY != 0.0) && distance (handleEnd (p.handleOutX, p.handleOutY), x, y) < kHandleGrab)
        {
            isIncoming = false;
            return static_cast<int> (i);
        }
    }

    return -1;
}

bool RollMouseHandlers::hitTestAnyNoteHandle (float x, float y) const
{
    return hitTestFirstPitchPointHandle (x, y).noteId >= 0;
}

PitchHandleHit RollMouseHandlers::hitTestFirstPitchPointHandle (float x, float y) const
{
    for (const auto& note : roll.localNotes)
    {
        bool incoming = false;

        // The note itself, not its id: looking each one up again made a move over many notes quadratic.
        if (const int index = hitTestPitchPointHandle (note, x, y, incoming); index >= 0)
            return { note.id, index, incoming };
    }

    // Callers read a negative noteId as no hit, so the default values of PitchHandleHit have to
    // keep it negative.
    return {};
}

std::pair<int, int> RollMouseHandlers::hitTestPitchSegment (float x, float y) const
{
    std::pair<int, int> best { -1, -1 };
    // Starts at the grab distance and shrinks with each better sample, so the nearest segment of
    // all notes wins. The comparison is strict: at equal distance the earlier segment stays.
    float bestDistance = kSegmentGrab;

    for (const auto& note : roll.localNotes)
    {
        const auto& points = note.pitchPoints;
        if (note.ghosted || points.size() < 2)
            continue;

        juce::Rectangle<float> badge, hitBox;
        if (RollHitTestSteps { roll }.getNoteEndBadgeBounds (note, badge, hitBox) && hitBox.contains (x, y))
            continue;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
        if (! (geo.x - kSegmentReach <= x && x <= geo.right + kSegmentReach))
            continue;

        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            const double t0 = points[i].time, t1 = points[i + 1].time;

            // Every sample of the segment lies between its points' x: farther than the best distance
            // in x, none of them can win.
            const float xa = geo.x + geo.width * static_cast<float> (t0), xb = geo.x + geo.width * static_cast<float> (t1);
            if (x < std::min (xa, xb) - bestDistance || x > std::max (xa, xb) + bestDistance)
                continue;

            const float chord = RollNoteQueries::pitchPointPosition (geo, t0, points[i].value)
                                    .getDistanceFrom (RollNoteQueries::pitchPointPosition (geo, t1, points[i + 1].value));
            // One sample for every 4 px of the straight distance, held between 40 and 200: 100 px
            // gives 25 and is raised to 40, 400 px gives 100, and anything beyond 800 px stays at
            // 200.
            const int n = std::clamp (clampedIntCast (chord * kSegmentSamplesPerPixel, 0, kMaxSegmentSamples),
                                      kMinSegmentSamples, kMaxSegmentSamples);

            for (int j = 0; j <= n; ++j)
            {
                // Samples follow the drawn pitch rather than the straight line, so a strongly bent
                // segment is found along its bow. Both end points are included, as j runs up to n.
                const double t = t0 + static_cast<double> (j) / n * (t1 - t0);
                const float d = distance (RollNoteQueries::pitchPointPosition (geo, t, drawnPitch (note, t)), x, y);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = { note.id, static_cast<int> (i) };
                }
            }
        }
    }

    return best;
}

std::pair<int, int> RollMouseHandlers::hitTestPointTimeRail (float x, float y) const
{
    if (! UserSettings::instance().pointTimeRail)
        return { -1, -1 };

    // A point size of 10 gives r = 5 and a grab zone of 15 px. The rail then covers 15 to 27 px
    // beside the point, for a mouse at most 9 px above or below it.
    const float r = std::max (roll.displaySettings.pitchPointSize / 2.0f, kMinRailRadius);
    const float grabZone = std::max (kPointGrabZone, r + 2.0f);

    for (const auto& note : roll.localNotes)
    {
        const auto& points = note.pitchPoints;
        if (note.ghosted || points.empty())
            continue;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);

        for (size_t i = 0; i < points.size(); ++i)
        {
            const auto at = RollNoteQueries::pitchPointPosition (geo, points[i].time, points[i].value);
            if (std::abs (y - at.y) > r + kRailRowSlack)
                continue;

            const float d = std::abs (x - at.x);
            // Ends the whole search rather than this point's turn, so the rail of a neighbouring
            // point or of another note cannot take a press that belongs to this point.
            if (d <= grabZone)
                return { -1, -1 };   // on the point itself, which the press grabs whole

            // The rail does not run on past the ends of the curve: the first point has none on its
            // left and the last none on its right. A lone point is both, so it has no rail at all.
            const bool beyondEnds = (i == 0 && x < at.x) || (i + 1 == points.size() && x > at.x);
            if (d <= grabZone + kRailLength && ! beyondEnds)
                return { note.id, static_cast<int> (i) };
        }
    }

    return { -1, -1 };
}

bool RollHitTestSteps::getNoteEndBadgeBounds (const NoteData& note, juce::Rectangle<float>& badge,
                                             juce::Rectangle<float>& hitBox) const
{
    const bool hasRenderedLfo = std::any_of (note.lfoSpans.begin(), note.lfoSpans.end(),
                                             [] (const LfoSpan& s) { return ! s.renderedPoints.empty(); });

    // On false, badge and hitBox are left as they were, so callers must test the result before
    // they read either.
    if (! RollNoteQueries { roll }.isNoteSelected (note.id) || (note.pitchPoints.empty() && ! hasRenderedLfo))
        return false;

    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
    const float s = std::min (geo.keyHeight + 2.0f, kMaxBadgeSize);
    const float x = geo.right + kBadgeGap;
    // The badge sits where the drawn curve ends, an LFO's bend included, so it follows the ribbon.
    const float centreY = geo.rowCentre - static_cast<float> (drawnPitch (note, 1.0)) * geo.keyHeight;
    // The margin brings small badges up to a 28 px target. A key height of 16 gives an 18 px badge
    // with a margin of 5; a key height of 30 gives 24 px with the smallest margin, 4, so 32 px in
    // all.
    const float margin = std::max ((kBadgeTarget - s) / 2.0f, kMinBadgeMargin);

    badge = { x, centreY - s / 2.0f, s, s };
    hitBox = badge.expanded (margin);
    // It never reaches back over the note, whose end the user may want to grab instead.
    hitBox = hitBox.withLeft (std::min (x - 1.0f, hitBox.getRight()));
    return true;
}

int RollMouseHandlers::hitTestNoteEndBadge (float x, float y) const
{
    if (roll.noteSelection.primaryNoteId < 0 && roll.noteSelection.selectedNoteIds.empty())
        return -1;

    for (const auto& note : roll.localNotes)
    {
        juce::Rectangle<float> badge, hitBox;
        if (RollHitTestSteps { roll }.getNoteEndBadgeBounds (note, badge, hitBox) && hitBox.contains (x, y))
            return note.id;
    }

    return -1;
}

int RollMouseHandlers::hitTestStackGroupBadge (float x, float y) const
{
    if (RollCoordinateSteps { roll }.getPixelsPerBeat() < kMinStackBadgeZoom)
        return -1;

    for (const auto& note : roll.localNotes)
    {
        if (note.stackGroup <= 0 || note.ghosted)
            continue;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
        const float y0 = note.pitchPoints.empty() ? geo.rowCentre
                                                  : geo.rowCentre - static_cast<float> (note.pitchPoints.front().value) * geo.keyHeight;
        // The square runs from 21 to 7 px left of the note's start, and growing it by 3 px moves
        // that to 24 and 4 px, so it never overlaps the note itself.
        const juce::Rectangle<float> square (geo.x - kStackBadgeLeft, y0 - kStackBadgeSize / 2.0f, kStackBadgeSize, kStackBadgeSize);

        if (square.expanded (kStackBadgeGrow).contains (x, y))
            return note.id;
    }

    return -1;
}

bool RollMouseHandlers::isPitchOccupiedAt (double pitch, double beat) const
{
    const double step = roll.getPitchDivisionStep();

    return std::any_of (roll.localNotes.begin(), roll.localNotes.end(), [&] (const NoteData& note)
    {
        // Time is half-open: a note from beat 2 to 3 blocks beat 2 but not beat 3, so another can
        // follow directly. A note bent by more than one semitone at that beat no longer blocks its
        // own row.
        return ! note.ghosted && std::abs (note.exactPitch() - pitch) <= step / 2.0 - kOccupiedSlack
               && note.startBeat <= beat && beat < note.startBeat + note.lengthBeats
               && (note.pitchPoints.empty() || std::abs (note.pitchAtBeat (beat)) <= kMaxVetoBend);
    });
}

//==================================================================================================
double snapToWholeIfClose (double x)
{
    // Values below 1 never snap: a shallow depth of 0.95 stays shallow rather than jumping to 1.
    const double r = std::round (x);
    // For example 2.9 becomes 3 and 1.1 becomes 1, while 2.8 is 0.2 away and stays as it is.
    return x >= 1.0 && std::abs (x - r) <= kSnapToWholeReach ? r : x;
}

bool isTopLevelWindowFullScreen (const juce::Component* component)
{
    if (component == nullptr)
        return false;

    const auto* window = dynamic_cast<const juce::ResizableWindow*> (component->getTopLevelComponent());
    if (window == nullptr)
        return false;

    // A window on the desktop takes its state from its native peer, and a missing peer counts as
    // not full screen. A window inside another component is asked directly.
    if (window->isOnDesktop())
    {
        const auto* peer = window->getPeer();
        return peer != nullptr && peer->isFullScreen();
    }

    return window->isFullScreen();
}
