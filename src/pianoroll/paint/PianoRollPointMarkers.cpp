// Painting: the decorations of pitch curves: a marker on every pitch point, the end badge that
// grips a selected curved note's end, and the Bezier handles of the selected points. The badge lies
// where getNoteEndBadgeBounds puts it, so the press finds it where it was drawn.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/WholePixelImage.h"
#include "pianoroll/paint/RollPaintCaches.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "theme/ThemeManager.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

namespace
{
// Markers.
constexpr float kMarkerRowHeight = 22.0f;
constexpr float kMinMarkerBase = 0.45f, kMaxMarkerBase = 1.0f;
constexpr float kFadeStartRow = 7.0f, kFadeSpanRows = 6.0f;
constexpr size_t kMaxMarkersPerNote = 800;
constexpr float kMarkerCullMargin = 12.0f;
constexpr float kHoverGrowth = 0.75f;
constexpr float kUnselectedNoteAlpha = 0.6f;
constexpr float kMinMarkerAlpha = 0.02f;
constexpr float kMinMarkerDiameter = 0.5f;
constexpr float kHoverWhitening = 0.38f;
constexpr float kDarkFactor = 0.6666667f;
const juce::Colour kSelectedPointColour { 0xFFFBBF24 };
constexpr float kOriginRingThickness = 1.8f, kOriginFillAlpha = 0.15f;
constexpr float kDropOffsetX = 1.0f, kDropOffsetY = 1.5f, kDropAlpha = 0.35f;
constexpr float kRimThickness = 1.2f, kGlossRimThickness = 1.0f, kGlossRimAlpha = 0.7f;
constexpr float kGlossMinDiameter = 8.0f, kGlossRadius = 0.55f, kGlossInset = 0.22f, kGlossAlpha = 0.45f;
constexpr float kHollowOriginAlpha = 0.45f, kHollowAlpha = 0.75f;
constexpr float kHollowShadowOffset = 0.8f, kHollowThickness = 1.6f, kHollowRingAlpha = 0.55f;

// End badges.
constexpr float kBadgeEmphasis = 1.1f, kBadgeEmphasisLift = 0.4f;
constexpr float kBadgeRestAlpha = 0.45f;
constexpr float kArrowGrid = 32.0f;
constexpr float kArrowShadowX = 1.0f, kArrowShadowY = 1.5f, kArrowShadowAlpha = 0.35f;
constexpr float kArrowOutline = 1.0f, kArrowInnerOutline = 0.8f, kArrowInnerOutlineAlpha = 0.7f;
constexpr float kArrowShineX = -0.5f, kArrowShineY = -0.8f, kArrowShineAlpha = 0.25f;

// Handles.
const juce::Colour kHandleLineColour { 0x99F97316 };
const juce::Colour kHandleColour { 0xFFF97316 };
constexpr juce::uint8 kHandleRimAlpha = 204;
constexpr float kHandleRadius = 4.0f;

// Marker sprites: each look is rasterised once per quarter-pixel phase and then blitted, because a
// dense take shows thousands of markers and rasterising their ellipses dominated the note layer.
constexpr float kSpritePhases = 4.0f;
constexpr int kSpritePadding = 3;
// Beyond a marker's radius and drop shadow, how far its drawing may reach: a hollow ring's shadow and
// half its thickness, the antialiased rim and the sprite's phase rounding.
constexpr float kSpriteReach = 3.0f;
constexpr size_t kMaxMarkerSprites = 512;

/** The colour with red, green and blue scaled by two thirds (truncated), alpha kept. */
juce::Colour darkOf (juce::Colour c)
{
    const auto scale = [] (juce::uint8 v) { return static_cast<juce::uint8> (static_cast<float> (v) * kDarkFactor); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}

/** Everything that decides how one marker looks. */
struct MarkerLook
{
    bool solid = false;    // the note or the point is selected
    bool origin = false;   // an automatic end point
    juce::Colour k;
    float a = 1.0f;        // alpha of the solid style
    float b = 1.0f;        // alpha of the hollow style
    float d = 0.0f;        // diameter
};

/** One marker centred at (x, y). */
void drawMarker (juce::Graphics& g, const MarkerLook& m, float x, float y)
{
    const float r = m.d / 2.0f;
    const auto dark = darkOf (m.k);
    const juce::Rectangle<float> circle (x - r, y - r, m.d, m.d);

    if (! m.solid)
    {
        g.setColour (juce::Colours::black.withAlpha (kDropAlpha * m.b));
        g.drawEllipse (circle.translated (kHollowShadowOffset, kHollowShadowOffset), kHollowThickness);
        g.setColour (m.k.withAlpha (kHollowRingAlpha * m.b));
        g.drawEllipse (circle, kHollowThickness);
        return;
    }

    if (m.origin)
    {
        g.setColour (dark.withAlpha (m.a));
        g.drawEllipse (circle, kOriginRingThickness);
        g.setColour (m.k.withAlpha (kOriginFillAlpha * m.a));
        g.fillEllipse (circle);
        return;
    }

    g.setColour (juce::Colours::black.withAlpha (kDropAlpha * m.a));
    g.fillEllipse (circle.translated (kDropOffsetX, kDropOffsetY));
    g.setColour (m.k.withAlpha (m.a));
    g.fillEllipse (circle);
    g.setColour (dark.withAlpha (m.a));
    g.drawEllipse (circle, kRimThickness);

    if (m.d >= kGlossMinDiameter)
    {
        const float gr = kGlossRadius * r;
        const float h = kGlossInset * r;
        const juce::Rectangle<float> gloss (x - gr - h, y - gr - h, 2.0f * gr, 2.0f * gr);
        g.setColour (juce::Colours::white.withAlpha (kGlossAlpha * m.a));
        g.fillEllipse (gloss);
        g.setColour (m.k.withAlpha (m.a));
        g.fillEllipse (gloss.translated (gr / 2.0f, gr / 2.0f));
        g.setColour (dark.withAlpha (kGlossRimAlpha * m.a));
        g.drawEllipse (circle, kGlossRimThickness);
    }
}

std::uint64_t floatBits (float v)
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits;
}

/** Draws the marker from a sprite of its look, rendered at the context's pixel scale and at the
    quarter-pixel phase of its centre, so that it lands where drawing it directly would. */
void drawMarkerSprite (juce::Graphics& g, std::map<std::uint64_t, juce::Image>& sprites, const MarkerLook& m, float x, float y)
{
    const float ix = std::floor (x), iy = std::floor (y);
    const float px = std::round ((x - ix) * kSpritePhases), py = std::round ((y - iy) * kSpritePhases);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float half = std::ceil (m.d / 2.0f) + static_cast<float> (kSpritePadding);

    std::uint64_t key = 0xcbf29ce484222325ull;
    for (const std::uint64_t part : { std::uint64_t (m.solid) | std::uint64_t (m.origin) << 1, std::uint64_t (m.k.getARGB()),
                                      floatBits (m.a), floatBits (m.b), floatBits (m.d), floatBits (px), floatBits (py),
                                      floatBits (scale) })
        key = (key ^ part) * 0x100000001b3ull;

    auto it = sprites.find (key);
    if (it == sprites.end())
    {
        if (sprites.size() >= kMaxMarkerSprites)
            sprites.clear();

        const int size = static_cast<int> (std::ceil ((2.0f * half + 1.0f) * scale));
        juce::Image sprite (juce::Image::ARGB, size, size, true);
        {
            juce::Graphics sg (sprite);
            sg.addTransform (juce::AffineTransform::scale (scale));
            drawMarker (sg, m, half + px / kSpritePhases, half + py / kSpritePhases);
        }
        it = sprites.emplace (key, sprite).first;
    }

    drawImageOnWholePixels (g, it->second, juce::AffineTransform::scale (1.0f / scale).translated (ix - half, iy - half));
}
} // namespace

//==================================================================================================
void RollPaintSteps::paintPitchPointMarkers (juce::Graphics& g)
{
    const float kh = RollCoordinateSteps { roll }.getKeyHeight();
    const float base = std::clamp (kh / kMarkerRowHeight, kMinMarkerBase, kMaxMarkerBase);
    const float fade = std::clamp ((kh - kFadeStartRow) / kFadeSpanRows, 0.0f, 1.0f);
    const auto grid = RollCoordinateSteps { roll }.getGridArea().toFloat();
    const auto clip = g.getClipBounds().toFloat();
    const auto accent = ThemeManager::instance().getAccentColour();
    const bool pointTool = roll.tool == PianoRollTool::point;

    // Every way a point counts as selected below: the selection (ordered by note id), the pending
    // segment's two ends and the point being dragged.
    const auto hasSelectedPitchPoint = [&roll = roll] (int noteId, int count)
    {
        for (auto it = roll.noteSelection.selectedPoints.lower_bound ({ noteId, 0 }); it != roll.noteSelection.selectedPoints.end() && it->first == noteId; ++it)
            if (it->second < count)
                return true;
        return (noteId == roll.gesture->pressedSegment.first && roll.gesture->pressedSegment.second >= 0) || (roll.gesture->pointDragActive && noteId == roll.noteSelection.primaryNoteId);
    };

    for (const auto& note : roll.localNotes)
    {
        if (note.ghosted || note.pitchPoints.empty() || note.id == roll.lfoOverlay->lfoEditNoteId)
            continue;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
        if (! geo.isFinite() || geo.right < grid.getX() || geo.x > grid.getRight())
            continue;

        const auto& points = note.pitchPoints;
        const bool noteSelected = RollNoteQueries { roll }.isNoteSelected (note.id);

        // Where the row is too low for unselected markers to show, a note none of whose points is
        // selected draws no marker at all: its points are not visited one by one.
        if (! noteSelected && ! pointTool && kUnselectedNoteAlpha * fade <= kMinMarkerAlpha
            && ! hasSelectedPitchPoint (note.id, static_cast<int> (points.size())))
            continue;

        const size_t stride = points.size() <= kMaxMarkersPerNote ? 1 : (points.size() + kMaxMarkersPerNote - 1) / kMaxMarkersPerNote;

        // No marker reaches further beside its point than a hovered one does: a point that far
        // beside the clip is passed over before its selection is looked up.
        const float widest = base * roll.displaySettings.pitchPointSize * 0.5f + kHoverGrowth + kDropOffsetX + kSpriteReach;
        const auto own = note.hasPointColour ? juce::Colour (note.pointColour)
                                             : (note.hasCustomColours ? juce::Colour (note.colourA) : accent);

        for (size_t i = 0; i < points.size(); ++i)
        {
            const int index = static_cast<int> (i);
            if (const float px = geo.x + geo.width * static_cast<float> (points[i].time); px + widest < clip.getX() || px - widest > clip.getRight())
                continue;

            const bool selected = RollNoteQueries { roll }.isCurvePointSelected (note.id, index)
                                  || (roll.gesture->pointDragActive && note.id == roll.noteSelection.primaryNoteId && index == roll.gesture->pointDragIndex);

            if (stride > 1 && i % stride != 0 && ! selected)
                continue;

            const auto& point = points[i];
            const float x = geo.x + geo.width * static_cast<float> (point.time);
            if (x < grid.getX() - kMarkerCullMargin || x > grid.getRight() + kMarkerCullMargin)
                continue;

            const double value = point.origin ? pitchCurveValueAt (points, point.time) : point.value;
            const float y = geo.rowCentre - static_cast<float> (value) * kh;
            const bool hovered = roll.hoverHints->hoveredPoint.first == note.id && roll.hoverHints->hoveredPoint.second == index;

            float r, d;
            if (hovered)
            {
                r = base * roll.displaySettings.pitchPointSize * 0.5f + kHoverGrowth;
                d = 2.0f * r;
            }
            else
            {
                d = base * roll.displaySettings.pitchPointSize;
                r = d / 2.0f;
            }

            // Markers above, below or beside the clip show nothing (a strip or a play-head strip is
            // drawn with the markers it touches only); a point that is not a number has no place.
            if (! (d > kMinMarkerDiameter) || ! std::isfinite (x) || ! std::isfinite (y) || y + r + kDropOffsetY < clip.getY()
                || y - r > clip.getBottom() || x + r + kDropOffsetX + kSpriteReach < clip.getX() || x - r - kSpriteReach > clip.getRight())
                continue;

            float a = (noteSelected || pointTool) ? 1.0f : kUnselectedNoteAlpha;
            if (! noteSelected && ! selected && ! pointTool)
            {
                a *= fade;
                if (a <= kMinMarkerAlpha)
                    continue;
            }
            if (point.origin)
                a *= 0.5f;

            auto k = selected ? kSelectedPointColour : own;
            if (hovered && ! selected)
                k = k.interpolatedWith (juce::Colours::white, kHoverWhitening);

            MarkerLook look;
            look.solid = noteSelected || selected;
            look.origin = point.origin;
            look.k = k;
            look.a = a;
            look.b = (point.origin ? kHollowOriginAlpha : kHollowAlpha) * (hovered ? 1.0f : a);
            look.d = d;
            drawMarkerSprite (g, roll.paintCaches->pointMarkerSprites, look, x, y);
        }
    }
}

void RollPaintSteps::paintNoteEndBadges (juce::Graphics& g)
{
    if (roll.noteSelection.primaryNoteId < 0)
        return;

    const auto accent = ThemeManager::instance().getAccentColour();
    const juce::PathStrokeType thin (kArrowOutline, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const juce::PathStrokeType thinner (kArrowInnerOutline, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    static juce::Path arrow;

    for (const auto& note : roll.localNotes)
    {
        juce::Rectangle<float> badge, hitBox;
        if (! RollHitTestSteps { roll }.getNoteEndBadgeBounds (note, badge, hitBox))
            continue;

        float s = badge.getWidth();
        float bx = badge.getX();
        float by = badge.getY();
        auto c = note.hasCustomColours ? juce::Colour (note.colourA) : accent;
        float m = kBadgeRestAlpha;

        const bool emphasised = (roll.hoverHints->noteEndBadgeHovered && roll.hoverHints->hoveredEndBadgeNote == note.id)
                                || (roll.gesture->resizeActive && ! roll.gesture->resizeFromLeft && roll.gesture->resizeNoteId == note.id);
        if (emphasised)
        {
            const float grown = kBadgeEmphasis * s;
            bx -= (grown - s) / 2.0f;
            by -= (grown - s) / 2.0f;
            s = grown;
            m = 1.0f;
            c = c.brighter (kBadgeEmphasisLift);
        }

        const auto dark = darkOf (c);
        const float u = s / kArrowGrid;
        arrow.clear();
        arrow.startNewSubPath (bx + 11.0f * u, by + 5.0f * u);
        arrow.lineTo (bx + 21.0f * u, by + 15.0f * u);
        arrow.lineTo (bx + 11.0f * u, by + 26.0f * u);
        arrow.lineTo (bx + 16.0f * u, by + 15.0f * u);
        arrow.closeSubPath();

        g.setColour (juce::Colours::black.withAlpha (kArrowShadowAlpha * m));
        g.fillPath (arrow, juce::AffineTransform::translation (kArrowShadowX, kArrowShadowY));
        g.setColour (c.withAlpha (m));
        g.fillPath (arrow);
        g.setColour (dark.withAlpha (m));
        g.strokePath (arrow, thin);
        g.setColour (juce::Colours::white.withAlpha (kArrowShineAlpha * m));
        g.fillPath (arrow, juce::AffineTransform::translation (kArrowShineX, kArrowShineY));
        g.setColour (c.withAlpha (m));
        g.fillPath (arrow);
        g.setColour (dark.withAlpha (kArrowInnerOutlineAlpha * m));
        g.strokePath (arrow, thinner);
    }
}

void RollPaintSteps::paintSelectedPointHandles (juce::Graphics& g, const NoteData& note, bool highlighted)
{
    const auto& points = note.pitchPoints;
    if (points.empty())
        return;

    // The set is ordered by note id first: only this note's entries are visited, not the whole set.
    const auto anySelected = [&]
    {
        for (auto it = roll.noteSelection.selectedPoints.lower_bound ({ note.id, 0 }); it != roll.noteSelection.selectedPoints.end() && it->first == note.id; ++it)
            if (it->second < static_cast<int> (points.size()))
                return true;
        return false;
    };

    if (! highlighted && ! anySelected())
        return;

    if (note.id == roll.lfoOverlay->lfoEditNoteId || note.id == roll.gesture->activeLfoSpan.first || note.id == roll.gesture->draggedLfoSpan.first
        || (roll.tool != PianoRollTool::pencil && roll.tool != PianoRollTool::point))
        return;

    const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);

    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& point = points[i];
        const int index = static_cast<int> (i);

        if (! point.hasHandles() || ! RollNoteQueries { roll }.isCurvePointSelected (note.id, index))
            continue;

        if (roll.gesture->segmentBendActive && roll.gesture->segmentBendTarget.first == note.id
            && (index == roll.gesture->segmentBendTarget.second || index == roll.gesture->segmentBendTarget.second + 1))
            continue;

        const auto at = RollNoteQueries::pitchPointPosition (geo, point.time, point.value);
        const auto drawHandle = [&] (double hx, double hy)
        {
            const juce::Point<float> end (at.x + static_cast<float> (hx) * geo.width, at.y - static_cast<float> (hy) * geo.keyHeight);
            const juce::Rectangle<float> disc (end.x - kHandleRadius, end.y - kHandleRadius, 2.0f * kHandleRadius,
                                               2.0f * kHandleRadius);
            g.setColour (kHandleLineColour);
            g.drawLine ({ at, end }, 1.0f);
            g.setColour (kHandleColour);
            g.fillEllipse (disc);
            g.setColour (juce::Colours::white.withAlpha (kHandleRimAlpha));
            g.drawEllipse (disc, 1.0f);
        };

        if (point.handleInX != 0.0 || point.handleInY != 0.0)
            drawHandle (point.handleInX, point.handleInY);
        if (point.handleOutX != 0.0 || point.handleOutY != 0.0)
            drawHandle (point.handleOutX, point.handleOutY);
    }
}
