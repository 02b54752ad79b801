// Painting: the action toolbar at the grid's right edge (Ramp, LFO, Strum, Join, Chop, Detuned
// Unison, Arpeggiate, Quantize, the flip button with the other flip in a fly-out, the collapse
// chevron), the join-length fly-out beside the Join button, and the join-length ladder.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/paint/ActionToolbar.h"
#include "pianoroll/paint/ClippedDropShadow.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/paint/ScopedDrawingArea.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/paint/RollToolbarState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollSnapSteps.h"

// Indexed by action button number, so the order must match the cases of drawActionIcon. The text
// before the bar is also the row's name in the folded menu, which actionName cuts out.
const std::array<const char*, kNumActionButtons> actionButtonHints {
    "Ramp  |  Apply a pitch ramp to selected notes",
    "LFO  |  Add an LFO pitch curve to selected notes",
    "Strum  |  Stagger note start times for a strummed feel",
    "Join  |  Merge/join settings for selected notes",
    "Chop  |  Slice selected notes into rhythmic fragments",
    "Detuned Unison  |  Clone selected note into detuned voice stack",
    "Arpeggiate  |  Generate arpeggiation from selected notes",
    "Quantize  |  Open options (Shift+Q)  -  Shift+Click: apply last (Q)",
};

namespace
{
// Layout: the column stands 8 px below the grid's top, 4 px from the right edge; it shrinks in
// proportion (never below 55 %) when the grid is too short for it.
constexpr float kTopGap = 8.0f, kRightGap = 4.0f, kBottomGap = 6.0f, kLowerLimitGap = 4.0f;
constexpr float kReservedBelow = 60.0f;                 // the corner buttons under the column
// The column at scale 1 without its top gap: nine buttons of 33, eight gaps of 5, the chevron's
// gap of 4 and the chevron's 18 make 297 + 40 + 4 + 18 = 359. Change it together with those sizes.
constexpr float kFullColumnHeight = 359.0f;
constexpr float kMinShrinkHeight = 120.0f, kMinShrink = 0.55f;
// The gap also serves as the buttons' corner radius and as the inset of the lines along their
// edges.
constexpr float kButtonWidth = 36.0f, kButtonHeight = 33.0f, kButtonGap = 5.0f;
constexpr float kChevronWidth = 32.0f, kChevronHeight = 18.0f, kChevronGap = 4.0f;
// The flip button is the row after the last action, so the action rows are 0 to kNumActionButtons
// - 1 and the whole column has kFlipRow + 1 rows.
constexpr int kFlipRow = kNumActionButtons;
constexpr float kIconSide = 16.5f;

// Strength: full with a selection, faint without; a hovered button full, others at 75 %.
constexpr float kUnselectedStrength = 0.35f, kUnhoveredShare = 0.75f;
// An alpha byte at full strength, multiplied by a button's strength before alphaByte rounds it.
constexpr float kShadowAlpha = 96.0f;
constexpr int kShadowRadius = 4;
const juce::Point<int> kShadowOffset { 0, 3 };
constexpr float kLitTopDarker = 0.2f, kLitBottomDarker = 0.55f, kLitOutlineDarker = 0.7f;
const juce::Colour kLitHighlight { 0x2EFFFFFF }, kLitShade { 0x59000000 };
constexpr float kThickLine = 1.5f, kOutlineWidth = 0.8f;
// What a button or fly-out draws reaches this far past its rectangle: its shadow (radius and
// offset) and the antialiased edge of its outline.
constexpr float kDrawnReach = static_cast<float> (kShadowRadius) + 5.0f;
const juce::Colour kLightTop { 0xFFE2E8F0 }, kLightBottom { 0xFFCBD5E1 }, kLightOutline { 0xFF94A3B8 };
const juce::Colour kDarkTop { 0xFF0A0E18 }, kDarkBottom { 0xFF050810 }, kDarkOutline { 0xFF475569 };
constexpr float kLightTopLineAlpha = 16.0f, kDarkTopLineAlpha = 21.0f;   // alpha bytes at full strength
const juce::Colour kLitIconOnLight { 0xFF0F172A };
const juce::Colour kIconOnLight { 0xFF1E293B }, kIconOnDark { 0xFFCBD5E1 };
constexpr float kIconSelectedAlpha = 0.72f, kIconFaintAlpha = 0.28f;

// Fly-outs.
constexpr float kOpenThreshold = 0.01f;
constexpr float kJoinFlyoutWidth = 118.0f, kJoinArrowWidth = 22.0f;
constexpr float kJoinFont = 10.5f;
constexpr float kArrowHalfWidth = 3.2f, kArrowHalfHeight = 4.5f, kArrowStroke = 1.8f;

// Chevron.
const juce::Colour kChevronHoverFill { 0xCC1E293B }, kChevronHoverEdge { 0xFF334155 };
constexpr float kChevronCorner = 3.0f, kChevronEdge = 0.7f;
const juce::Colour kChevronColour { 0xFFCBD5E1 };
constexpr float kChevronHoverAlpha = 0.85f, kChevronAlpha = 0.22f;
constexpr float kChevronHalfWidth = 9.0f, kChevronUp = 2.4f, kChevronDown = 3.6f, kChevronStroke = 2.0f;
constexpr float kMoreDot = 3.0f;

// Join length.
constexpr double kInstant = 0.02;
constexpr double kSameLength = 0.001;
constexpr int kJoinStatusMs = 4000;

// Rounds to the nearest byte and caps at 255, since 256 would wrap to 0 in the cast. The low end
// is not capped, so a must not be negative.
juce::uint8 alphaByte (float a) noexcept
{
    return static_cast<juce::uint8> (std::min (255L, std::lround (a)));
}

/** The look of an unlit button or fly-out body at strength a (0..1). */
void fillUnlitBody (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool light, float a)
{
    const auto alpha = alphaByte (a * 255.0f);
    g.setGradientFill (juce::ColourGradient ((light ? kLightTop : kDarkTop).withAlpha (alpha), r.getX(), r.getY(),
                                             (light ? kLightBottom : kDarkBottom).withAlpha (alpha), r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
}

// Kept apart from fillUnlitBody so that an action button can lay its top line between the body and
// the outline.
void drawUnlitOutline (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool light, float a)
{
    g.setColour ((light ? kLightOutline : kDarkOutline).withAlpha (alphaByte (a * 255.0f)));
    g.drawRoundedRectangle (r, corner, kOutlineWidth);
}

// Takes no strength: a lit button is opaque however faint the rest of the column is. The flip
// button passes false for shadeLine, the action buttons true.
void fillLitBody (juce::Graphics& g, juce::Rectangle<float> r, float corner, float scale, juce::Colour accent, bool shadeLine)
{
    g.setGradientFill (juce::ColourGradient (accent.darker (kLitTopDarker), r.getX(), r.getY(), accent.darker (kLitBottomDarker),
                                             r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    // Equal to the corner radius the callers pass, so the straight lines end where the rounded
    // corners begin.
    const float inset = kButtonGap * scale;
    g.setColour (kLitHighlight);
    g.fillRect (r.getX() + inset, r.getY(), r.getWidth() - 2.0f * inset, kThickLine);
    if (shadeLine)
    {
        g.setColour (kLitShade);
        g.fillRect (r.getX() + inset, r.getBottom() - kThickLine, r.getWidth() - 2.0f * inset, kThickLine);
    }
    // The outline comes last, over the ends of the body and both lines.
    g.setColour (accent.darker (kLitOutlineDarker));
    g.drawRoundedRectangle (r, corner, kOutlineWidth);
}

void drawFlyoutShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner, float a)
{
    // The shadow follows the rounded shape. Its alpha follows a, so it fades in with the fly-out,
    // while radius and offset stay fixed.
    juce::Path body;
    body.addRoundedRectangle (r, corner);
    drawDropShadowForPath (g, juce::DropShadow (juce::Colours::black.withAlpha (alphaByte (a * kShadowAlpha)), kShadowRadius, kShadowOffset), body);
}

/** The icon of action button i in the square of side m at (x, y). */
void drawActionIcon (juce::Graphics& g, int i, float x, float y, float m)
{
    // Two coordinate systems serve the icons: u is one unit of a 24-unit grid, and at() takes
    // fractions of the side, so 12 units and 0.5 name the same point. The caller sets the colour
    // beforehand.
    const float u = m / 24.0f;
    const auto at = [&] (float fx, float fy) { return juce::Point<float> (x + fx * m, y + fy * m); };
    const auto stroke = [&] (const juce::Path& p, float width)
    {
        g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // Collects the segments in one path and strokes it once, so that crossing lines of a
    // translucent icon do not blend twice and show darker spots.
    const auto lines = [&] (std::initializer_list<std::pair<juce::Point<float>, juce::Point<float>>> segments, float width)
    {
        juce::Path p;
        for (const auto& [a, b] : segments)
        {
            p.startNewSubPath (a);
            p.lineTo (b);
        }
        stroke (p, width);
    };

    // Stroke widths are in pixels and do not follow m, so a shrunken icon keeps its line weight
    // while its shape gets smaller.
    switch (i)
    {
        case actionRamp:
        {
            juce::Path p;
            p.addTriangle (x + 3.0f * u, y + 20.0f * u, x + 20.0f * u, y + 20.0f * u, x + 20.0f * u, y + 5.0f * u);
            g.fillPath (p);
            break;
        }
        case actionLfo:
        {
            // One wave of two half-waves, each b wide, the first above the centre line and the
            // second below. A cubic with both control points at the same height peaks at three
            // quarters of it, so the wave rises 0.75 * 0.433 m, about 0.325 m, which is 5.4 px for
            // a side of 16.5.
            const float b = 0.96f * m / 2.0f;
            const float amplitude = 0.34f * 1.2734f * m;
            const float x0 = x + 0.02f * m, yc = y + 0.5f * m;
            juce::Path p;
            p.startNewSubPath (x0, yc);
            p.cubicTo (x0 + 0.3642f * b, yc - amplitude, x0 + 0.6358f * b, yc - amplitude, x0 + b, yc);
            p.cubicTo (x0 + b + 0.3642f * b, yc + amplitude, x0 + b + 0.6358f * b, yc + amplitude, x0 + 2.0f * b, yc);
            stroke (p, 2.3f);
            break;
        }
        case actionStrum:
            // All three lines end at the same right edge and start further left from row to row,
            // which sets this icon apart from the equal lines of Detuned Unison.
            lines ({ { at (0.625f, 0.208f), at (0.875f, 0.208f) },
                     { at (0.375f, 0.5f), at (0.875f, 0.5f) },
                     { at (0.125f, 0.792f), at (0.875f, 0.792f) } },
                   3.0f);
            break;
        case actionJoin:
        {
            juce::Path p;
            p.addRoundedRectangle (x + 0.083f * m, y + 0.083f * m, 0.583f * m, 0.583f * m, 1.5f);
            p.addRoundedRectangle (x + 0.333f * m, y + 0.333f * m, 0.583f * m, 0.583f * m, 1.5f);
            stroke (p, 1.8f);
            break;
        }
        case actionChop:
        {
            // The rings are the handles of a pair of scissors, with a thinner stroke than the
            // blades. The last two short segments are the dashes of the cut line at mid-height.
            juce::Path rings;
            rings.addEllipse (x + m / 12.0f, y + 0.25f * m, m / 6.0f, m / 6.0f);
            rings.addEllipse (x + m / 12.0f, y + 0.5833f * m, m / 6.0f, m / 6.0f);
            stroke (rings, 1.8f);
            lines ({ { at (0.2258f, 0.3925f), at (0.3333f, 0.5f) },
                     { at (0.5833f, 0.25f), at (0.2258f, 0.6075f) },
                     { at (0.45f, 0.6167f), at (0.5833f, 0.75f) },
                     { at (0.5833f, 0.5f), at (0.6667f, 0.5f) },
                     { at (0.8333f, 0.5f), at (0.9167f, 0.5f) } },
                   2.0f);
            break;
        }
        case actionDetunedUnison:
            lines ({ { at (0.125f, 0.208f), at (0.875f, 0.208f) },
                     { at (0.125f, 0.5f), at (0.875f, 0.5f) },
                     { at (0.125f, 0.792f), at (0.875f, 0.792f) } },
                   2.6f);
            break;
        case actionArpeggiate:
            // Each block lies 7.5 units right of and 5.5 units above the one before it, on the
            // 24-unit grid.
            for (const auto& [bx, by] : { std::pair { 2.0f, 15.0f }, { 9.5f, 9.5f }, { 17.0f, 4.0f } })
                g.fillRoundedRectangle (x + bx * u, y + by * u, 5.0f * u, 4.0f * u, 1.2f * u);
            break;
        case actionQuantize:
            // The vertical line is the grid line; both bars start at the same x, 0.26 of the side,
            // to look aligned to it.
            lines ({ { at (0.08f, 0.04f), at (0.08f, 0.96f) } }, 2.6f);
            g.fillRoundedRectangle (x + 0.26f * m, y + 0.12f * m, 0.68f * m, 0.28f * m, 2.0f);
            g.fillRoundedRectangle (x + 0.26f * m, y + 0.58f * m, 0.44f * m, 0.28f * m, 2.0f);
            break;
        default:
            break;
    }
}

/** The two triangles of a flip icon, on a 256-unit square of side `side` centred in r. */
void drawFlipIcon (juce::Graphics& g, juce::Rectangle<float> r, float side, bool vertical)
{
    // Pixels per unit: a side of 16.5 gives about 0.064, so the triangle coordinates below can
    // stay whole numbers.
    const float v = side / 256.0f;
    const float x = r.getCentreX() - side / 2.0f, y = r.getCentreY() - side / 2.0f;
    const auto p = [&] (float px, float py) { return juce::Point<float> (x + px * v, y + py * v); };
    juce::Path path;
    if (vertical)
    {
        // The second triangle mirrors the first about y = 128, the middle of the square: 104 pairs
        // with 152 and 40 with 216.
        path.addTriangle (p (56, 104), p (216, 104), p (56, 40));
        path.addTriangle (p (56, 152), p (216, 152), p (56, 216));
    }
    else
    {
        // The same mirroring about x = 128, so the two halves face each other left and right.
        path.addTriangle (p (40, 200), p (104, 200), p (104, 40));
        path.addTriangle (p (152, 200), p (216, 200), p (152, 40));
    }
    g.fillPath (path);
}
} // namespace

//==================================================================================================
namespace
{
// The rows' names as the menu and the hint show them: each button's hint up to its bar.
juce::String actionName (int i)
{
    // The index must be within the hints. A hint without a bar would give its whole text as the
    // name.
    return juce::String (actionButtonHints[(size_t) i]).upToFirstOccurrenceOf ("|", false, false).trim();
}
} // namespace

// Lists the rows from firstFolded on: 5 gives Detuned Unison, Arpeggiate, Quantize and both flips.
// A negative value lists them all.
juce::PopupMenu foldedActionMenu (int firstFolded, bool anySelection)
{
    juce::PopupMenu menu;
    // Ids are the row number plus 1, because a popup menu reports 0 when it is dismissed without a
    // choice. The flip and collapse ids must stay outside 1 to kNumActionButtons.
    for (int i = std::max (firstFolded, 0); i < kNumActionButtons; ++i)
        menu.addItem (i + 1, actionName (i), anySelection);
    // The flip row's index equals kNumActionButtons, so the test includes equality: with only that
    // row folded, the menu still offers it. Both flips are listed because a folded column has no
    // flip fly-out to reach the second one.
    if (firstFolded <= kNumActionButtons)
    {
        menu.addItem (kFoldedFlipVerticalItem, "Flip Vertical", anySelection);
        menu.addItem (kFoldedFlipHorizontalItem, "Flip Horizontal", anySelection);
    }
    menu.addSeparator();
    // Stays enabled without a selection, unlike the rows above. While the column is folded, its
    // chevron gives way to the dots that stand for this menu, so collapsing has to be offered
    // here.
    menu.addItem (kFoldedCollapseItem, "Collapse toolbar");
    return menu;
}

// The same rows as foldedActionMenu, with the two flips under one name: 6 gives "Arpeggiate,
// Quantize, Flip".
juce::String foldedActionNames (int firstFolded)
{
    juce::StringArray names;
    for (int i = std::max (firstFolded, 0); i < kNumActionButtons; ++i)
        names.add (actionName (i));
    names.add ("Flip");
    return names.joinIntoString (", ");
}

// The tests run from the most specific name to the plain number, and the first match wins.
juce::String joinLengthName (double lengthBeats, double barLengthBeats)
{
    if (lengthBeats < kInstant)
        return "Instant";

    // Values are in beats. They are tested before the bar length, so in a bar of two beats a
    // length of 2 reads "2 beats" and not "1 bar".
    static constexpr std::pair<double, const char*> kNamed[] = { { 0.0625, "1/16th" }, { 0.125, "1/8th" }, { 0.25, "1/4 beat" },
                                                                 { 0.5, "1/2 beat" },  { 1.0, "1 beat" },  { 2.0, "2 beats" } };
    for (const auto& [value, name] : kNamed)
        if (std::abs (lengthBeats - value) <= kSameLength)
            return name;

    // A length of 3 is "1 bar" when the bar has three beats and "3.00b" when it has four.
    if (std::abs (lengthBeats - barLengthBeats) <= kSameLength)
        return "1 bar";

    // Two decimals, so lengths closer together than that can show the same text.
    return juce::String (lengthBeats, 2) + "b";
}

juce::String joinLengthName (const PianoRollEditor& roll)
{
    return joinLengthName (roll.quickSettings.joinLength, RollSnapSteps { roll }.getBeatsPerBar());
}

// Entering takes effect at once, but leaving only starts a wait: hovered stays true until
// advance() finds that kStayOpenMs has passed. This lets the pointer cross the gap between button
// and fly-out without closing it.
void FlyoutAnimation::setHovered (bool over, double nowMs) noexcept
{
    if (over)
    {
        hovered = true;
        // Coming back within the wait cancels the closing.
        leavePending = false;
    }
    else if (hovered && ! leavePending)
    {
        // Reached just on the first call after leaving. Repeated calls with false do not restart
        // the wait, or steady mouse moves elsewhere would hold the fly-out open.
        leavePending = true;
        leaveTimeMs = nowMs;
    }
}

// Moves progress to where it belongs at nowMs and returns whether another frame is needed. The
// result depends on the clock and not on how often it is called, so uneven paints do not change
// the speed.
bool FlyoutAnimation::advance (double nowMs) noexcept
{
    if (leavePending && nowMs - leaveTimeMs > kStayOpenMs)
    {
        hovered = false;
        leavePending = false;
    }

    const float target = hovered ? 1.0f : 0.0f;
    // A new slide starts from the current progress, so turning round halfway does not jump to an
    // end first. It takes the full kSlideMs even for the shorter way.
    if (target != animTarget)
    {
        animStartTimeMs = nowMs;
        animStartValue = progress;
        animTarget = target;
    }

    // Clamped so that a late frame lands exactly on the target and does not overshoot.
    const double t = std::clamp ((nowMs - animStartTimeMs) / kSlideMs, 0.0, 1.0);
    // A cubic ease-out, fast at first: halfway in time (t = 0.5) the slide has covered 1 - 0.125 =
    // 0.875 of its way.
    const double eased = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
    progress = static_cast<float> (eased * (animTarget - animStartValue) + animStartValue);
    // A pending leave asks for frames even when the slide is finished. Without them nothing would
    // call advance() again to notice that the wait is over.
    return t < 1.0 || leavePending;
}

void RollPaintCommands::stepJoinLength (int delta)
{
    // The nearest rung; a length halfway between two takes the lower one.
    int rung = 0;
    // The strict comparison below keeps the first of two equally near rungs, which is the lower
    // one as long as the ladder is in ascending order.
    double nearest = std::numeric_limits<double>::max();
    for (int i = 0; i < static_cast<int> (joinLengthLadder.size()); ++i)
    {
        const double distance = std::abs (joinLengthLadder[(size_t) i] - roll.quickSettings.joinLength);
        if (distance < nearest)
        {
            nearest = distance;
            rung = i;
        }
    }

    // A length off the ladder is first taken to its nearest rung and then moved by delta. At
    // either end the clamp keeps the last rung, and the status text still appears. The ladder must
    // not be empty, or the clamp's limits would cross.
    roll.quickSettings.joinLength = joinLengthLadder[(size_t) std::clamp (rung + delta, 0, static_cast<int> (joinLengthLadder.size()) - 1)];
    roll.showStatusText ("Join length: " + joinLengthName (roll), kJoinStatusMs);
    roll.repaint();
}

void RollPaintCommands::clearSelectionActionBounds() noexcept
{
    // An empty rectangle contains no point, so no click can land on either button after this.
    roll.toolbarState->selectionLfoButtonBounds = {};
    roll.toolbarState->selectionChopButtonBounds = {};
}

void RollPaintSteps::drawFlyoutArrow (juce::Graphics& g, juce::Rectangle<float> area, bool pointsLeft, float scale)
{
    const float cx = area.getCentreX(), cy = area.getCentreY();
    // The sign swaps the open ends and the tip: pointing left, the ends lie right of the centre
    // and the tip left of it. At scale 1 the arrow is 6.4 px wide and 9 px high.
    const float side = (pointsLeft ? 1.0f : -1.0f) * kArrowHalfWidth * scale;
    juce::Path arrow;
    arrow.startNewSubPath (cx + side, cy - kArrowHalfHeight * scale);
    arrow.lineTo (cx - side, cy);
    arrow.lineTo (cx + side, cy + kArrowHalfHeight * scale);
    g.strokePath (arrow, juce::PathStrokeType (kArrowStroke * scale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==================================================================================================
void PianoRollEditor::paintActionToolbar (juce::Graphics& g)
{
    // Besides drawing, this pass lays out the column and writes the rectangles of its buttons,
    // fly-outs and chevron into toolbarState, and it advances both fly-out animations. The order
    // is scale and folding first, then the rows, the fly-outs and last the chevron, whose place
    // depends on the rows shown.
    const auto& theme = ThemeManager::instance();
    const auto accent = theme.getAccentColour();
    const bool light = theme.isLightTheme();
    const float s = currentUiScaleFactor();
    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
    const float width = static_cast<float> (getWidth());
    // Read once, so both fly-outs advance to the same moment.
    const double now = rollClockMs();

    const float t = expressionPanel.expressionPanelSlide;
    // Smoothstep of the panel's slide: 0.25 becomes 2.5 * 0.0625, about 0.156. The column's lower
    // limit thus follows the expression panel as it opens.
    const float eased = (3.0f - 2.0f * t) * t * t;
    const float lowerLimit = static_cast<float> (getHeight()) - expressionPanel.expressionStripHeight
                             - static_cast<float> (std::lround (eased * static_cast<float> (RollCoordinateSteps { *this }.getShownExpressionBodyHeight() + kExpressionPanelChrome)))
                             - kReservedBelow * s;
    // Two bottoms are kept apart: gridBottom ignores the Help card and alone decides about
    // folding, while bottom includes the card and only shrinks the column.
    const float gridBottom = std::min (lowerLimit - kLowerLimitGap, grid.getBottom());
    float bottom = gridBottom;
    if (panelFlags.helpPanelOpen)
        bottom = std::min (bottom, static_cast<float> (helpOverlay->helpPanelTop));
    const float available = bottom - (grid.getY() + kTopGap * s) - kBottomGap;

    // Run on each paint before the layout, so a row that is folded or collapsed away does not keep
    // the rectangle of an earlier paint and stay clickable.
    const auto clearButtonBounds = [this]
    {
        toolbarState->actionButtonBounds.fill ({});
        toolbarState->flipButtonBounds = {};
        toolbarState->flipFlyoutBounds = {};
        toolbarState->joinFlyoutBounds = {};
        toolbarState->joinStepDownBounds = {};
        toolbarState->joinStepUpBounds = {};
    };

    // A grid too short for the column even at its smallest (the window's smallest heights, or an
    // open expression panel on a short roll) folds the column: the rows that fit stay, and the
    // chevron's place below them offers the rest in a menu. A full-size column there would run
    // over the corner buttons, the expression strip and past the window's edge.
    float sp = s;
    // Starts as the whole column, the action rows and the flip row; only the folding branch lowers
    // it.
    int shownRows = kFlipRow + 1;
    // At s = 1 an available height of 300 gives a scale of 300 / 359, about 0.84. At
    // kMinShrinkHeight or less the scale is left alone here, and folding decides on its own below.
    if (kMinShrinkHeight < available && available < kFullColumnHeight * s)
        sp = s * std::max (available / (kFullColumnHeight * s), kMinShrink);
    // (Above the Help card the column keeps the size the card leaves it, drawn under the card.)
    if (gridBottom - (grid.getY() + kTopGap * s) - kBottomGap < kFullColumnHeight * s * kMinShrink)
    {
        sp = s * kMinShrink;
        // Measured from the grid's top, because the row count below takes off the top gap itself.
        const float room = gridBottom - grid.getY();
        // The chevron's height is set aside before counting, so the dots fit under the last row.
        // At s = 1 and 150 px of room: (150 - 26 * 0.55) / (38 * 0.55) is about 6.5, so 6 rows
        // stay.
        const float rows = std::floor ((room - (kTopGap + kChevronHeight) * sp) / ((kButtonHeight + kButtonGap) * sp));
        // The upper limit is kFlipRow and not one more, so a folded column leaves out at least the
        // flip row. Negative room gives 0 rows, with just the dots left.
        shownRows = std::clamp (static_cast<int> (rows), 0, kFlipRow);
    }
    // The first row that does not fit, or -1 when all are shown. 0 is a real value, every row
    // folded, so test it with >= 0.
    toolbarState->actionToolbarFoldedFrom = shownRows <= kFlipRow ? shownRows : -1;
    const bool folded = toolbarState->actionToolbarFoldedFrom >= 0;

    const float bw = kButtonWidth * sp, bh = kButtonHeight * sp, gap = kButtonGap * sp, corner = kButtonGap * sp;
    const float columnX = width - bw - kRightGap * sp;
    // Also called with kFlipRow for the flip button and, when folded, with shownRows for the place
    // below the last row.
    const auto buttonY = [&] (int i) { return grid.getY() + kTopGap * sp + static_cast<float> (i) * (gap + bh); };
    const float iconSide = kIconSide * sp;
    // A primary note counts as a selection even while the set of selected ids is empty.
    const bool selected = ! noteSelection.selectedNoteIds.empty() || noteSelection.primaryNoteId >= 0;
    const float level = toolbarState->actionToolbarHoverLevel;
    const auto faintIcon = light ? kIconOnLight : kIconOnDark;

    if (toolbarState->actionToolbarCollapsed)
    {
        clearButtonBounds();
    }
    else
    {
        clearButtonBounds();
        // Covers the action rows alone; the flip row has its own block because it carries a
        // fly-out.
        for (int i = 0; i < std::min (shownRows, static_cast<int> (kNumActionButtons)); ++i)
        {
            const juce::Rectangle<float> r (columnX, buttonY (i), bw, bh);
            // Stored before the drawing area is tested, so a paint that skips this button still
            // leaves it clickable.
            toolbarState->actionButtonBounds[(size_t) i] = r;

            // The Join button stays lit while the pointer is on its fly-out and during the wait
            // after leaving. It then has full strength even without a selection, since the length
            // can be set at any time.
            const bool joinOpen = i == actionJoin && toolbarState->joinFlyout.hovered;
            const float strength = (selected || joinOpen) ? 1.0f : kUnselectedStrength;
            const bool lit = i == toolbarState->hoveredActionButton || joinOpen;
            // With level at 1, a button that is not lit has 0.75 with a selection and 0.75 * 0.35
            // = 0.2625 without, where its shadow alpha becomes 25 of 255.
            const float a = (lit ? level : level * kUnhoveredShare) * strength;

            const ScopedDrawingArea drawingArea (g, r.expanded (kDrawnReach));
            if (! drawingArea.isShown())
                continue;

            // Drawn before the body, which covers the part of the shadow beneath it.
            juce::DropShadow (juce::Colours::black.withAlpha (alphaByte (a * kShadowAlpha)), kShadowRadius, kShadowOffset)
                .drawForRectangle (g, r.toType<int>());

            // Hovering without a selection does not give the accent look; the button stays unlit
            // and faint with a full-strength icon.
            if (lit && selected)
            {
                fillLitBody (g, r, corner, sp, accent, true);
                g.setColour (light ? kLitIconOnLight : juce::Colours::white);
            }
            else
            {
                fillUnlitBody (g, r, corner, light, a);
                g.setColour (light ? juce::Colours::black.withAlpha (alphaByte (kLightTopLineAlpha * a))
                                   : juce::Colours::white.withAlpha (alphaByte (kDarkTopLineAlpha * a)));
                g.fillRect (r.getX() + gap, r.getY(), r.getWidth() - 2.0f * gap, 1.0f);
                drawUnlitOutline (g, r, corner, light, a);
                // Both branches must end by setting the icon's colour, because drawActionIcon
                // paints with whatever colour is current.
                g.setColour (faintIcon.withAlpha (lit ? 1.0f : (selected ? kIconSelectedAlpha : kIconFaintAlpha)));
            }

            drawActionIcon (g, i, r.getCentreX() - iconSide / 2.0f, r.getCentreY() - iconSide / 2.0f, iconSide);
        }

        // The flip button; the other flip slides out to its left.
        const juce::Rectangle<float> flip (columnX, buttonY (kFlipRow), bw, bh);
        if (! folded)
        {
            // Set only in an unfolded column. When folded, the cleared rectangle stays empty and
            // the flip is reached through the menu.
            toolbarState->flipButtonBounds = flip;
            // The paint drives the animation: each unfinished step asks for the next paint, and
            // the requests stop when advance() returns false.
            if (toolbarState->flipFlyout.advance (now))
                repaint();

            const bool flipHovered = toolbarState->flipFlyout.hovered;
            // The same strength rule as for the action buttons, kept in a variable because the
            // fly-out fades with it too.
            const float d = (selected ? 1.0f : kUnselectedStrength) * (flipHovered ? level : level * kUnhoveredShare);
            if (const ScopedDrawingArea drawingArea (g, flip.expanded (kDrawnReach)); drawingArea.isShown())
            {
                if (flipHovered && selected)
                {
                    fillLitBody (g, flip, corner, sp, accent, false);
                    g.setColour (light ? kLitIconOnLight : juce::Colours::white);
                }
                else
                {
                    fillUnlitBody (g, flip, corner, light, d);
                    drawUnlitOutline (g, flip, corner, light, d);
                    g.setColour (faintIcon.withAlpha (flipHovered ? 1.0f : (selected ? kIconSelectedAlpha : kIconFaintAlpha)));
                }
                drawFlipIcon (g, flip, iconSide, toolbarState->flipVerticalMode);
            }

            const float flipOpen = toolbarState->flipFlyout.progress;
            // Below the threshold the fly-out counts as closed and has no rectangle, so an
            // invisible remainder cannot be clicked.
            if (flipOpen > kOpenThreshold)
            {
                // Slides out from the button's own place: at sp = 1 it is 20.5 px to the left at
                // half progress and 41 px when open, one gap clear of the button.
                const juce::Rectangle<float> flyout (columnX - (bw + gap) * flipOpen, flip.getY(), bw, bh);
                toolbarState->flipFlyoutBounds = flyout;
                const float a = flipOpen * d;
                if (const ScopedDrawingArea drawingArea (g, flyout.expanded (kDrawnReach)); drawingArea.isShown())
                {
                    drawFlyoutShadow (g, flyout, corner, a);
                    fillUnlitBody (g, flyout, corner, light, a);
                    drawUnlitOutline (g, flyout, corner, light, a);
                    g.setColour (faintIcon.withAlpha (flipOpen * kIconSelectedAlpha));
                    // The negated mode shows the flip that the button itself does not.
                    drawFlipIcon (g, flyout, iconSide, ! toolbarState->flipVerticalMode);
                }
            }
            else
            {
                toolbarState->flipFlyoutBounds = {};
            }
        }

        // The join length beside the Join button, with arrows that step it (while it shows).
        if (toolbarState->joinFlyout.advance (now))
            repaint();

        const float joinOpen = toolbarState->joinFlyout.progress;
        // The second test keeps the fly-out away when the Join row is folded, as it would have no
        // button beside it.
        if (joinOpen > kOpenThreshold && shownRows > actionJoin)
        {
            const float w = kJoinFlyoutWidth * sp;
            // Moves by its own width plus the gap, so when fully open its right edge stands one
            // gap left of the column.
            const juce::Rectangle<float> flyout (columnX - (w + gap) * joinOpen, buttonY (actionJoin), w, bh);
            toolbarState->joinFlyoutBounds = flyout;
            // The two ends of the fly-out are the step areas, which are larger than the arrows
            // centred in them. At sp = 1 they take 22 px each and leave 74 px for the text.
            toolbarState->joinStepDownBounds = flyout.withWidth (kJoinArrowWidth * sp);
            toolbarState->joinStepUpBounds = flyout.withTrimmedLeft (w - kJoinArrowWidth * sp);

            const ScopedDrawingArea drawingArea (g, flyout.expanded (kDrawnReach));
            if (drawingArea.isShown())
            {
                drawFlyoutShadow (g, flyout, corner, joinOpen);
                fillUnlitBody (g, flyout, corner, light, joinOpen);
                drawUnlitOutline (g, flyout, corner, light, joinOpen);

                g.setColour (faintIcon.withAlpha (joinOpen));
                RollPaintSteps { *this }.drawFlyoutArrow (g, toolbarState->joinStepDownBounds, true, sp);
                RollPaintSteps { *this }.drawFlyoutArrow (g, toolbarState->joinStepUpBounds, false, sp);
                g.setFont (makeDisplayFontSemiBold (kJoinFont));
                // The last argument lets a name that is too wide end in an ellipsis. The max calls
                // keep the box from getting a negative size.
                g.drawText (joinLengthName (*this),
                            juce::Rectangle<int> (juce::roundToInt (flyout.getX() + kJoinArrowWidth * sp), juce::roundToInt (flyout.getY()),
                                                  juce::roundToInt (std::max (0.0f, w - 2.0f * kJoinArrowWidth * sp)),
                                                  juce::roundToInt (std::max (0.0f, bh))),
                            juce::Justification::centred, true);
            }
        }
        else
        {
            toolbarState->joinFlyoutBounds = {};
            toolbarState->joinStepDownBounds = {};
            toolbarState->joinStepUpBounds = {};
        }
    }

    // The chevron that collapses the column; collapsed, it takes the first button's place.
    const float chevronW = kChevronWidth * sp, chevronH = kChevronHeight * sp;
    // Three places: the first row's when collapsed, the row after the last one shown when folded,
    // otherwise below the flip button. In the last case at sp = 1 that is 8 + 297 + 40 + 4 = 349
    // px under the grid's top.
    const float chevronY = toolbarState->actionToolbarCollapsed ? grid.getY() + kTopGap * sp
                           : folded                                 ? buttonY (shownRows)
                                                                    : grid.getY() + kTopGap * sp + (kNumActionButtons + 1) * bh + kNumActionButtons * gap + kChevronGap;
    // The last term centres the narrower chevron under the buttons: at sp = 1 both have their
    // centre 22 px from the right edge.
    const juce::Rectangle<float> chevron (width - chevronW - kRightGap * sp - (bw - chevronW) / 2.0f, chevronY, chevronW, chevronH);
    // Stored in all states and before the early return below, so the column can be opened again
    // after it was collapsed.
    toolbarState->actionToolbarToggleBounds = chevron;

    const float cx = chevron.getCentreX(), cy = chevron.getCentreY();
    // Folded, the expanded column's chevron offers the rows that do not fit: three dots.
    const bool offersMore = folded && ! toolbarState->actionToolbarCollapsed;
    // Swaps the tip and the ends about the centre, so one set of points draws both directions.
    const float tipDirection = toolbarState->actionToolbarCollapsed ? 1.0f : -1.0f;   // down while collapsed
    juce::Path mark;
    if (offersMore)
    {
        for (const float dx : { -kChevronHalfWidth * 0.6f, 0.0f, kChevronHalfWidth * 0.6f })
            mark.addEllipse (cx + dx - kMoreDot / 2.0f, cy - kMoreDot / 2.0f, kMoreDot, kMoreDot);
    }
    else
    {
        mark.startNewSubPath (cx - kChevronHalfWidth, cy - tipDirection * kChevronUp);
        mark.lineTo (cx, cy + tipDirection * kChevronDown);
        mark.lineTo (cx + kChevronHalfWidth, cy - tipDirection * kChevronUp);
    }

    const ScopedDrawingArea drawingArea (g, chevron.getUnion (mark.getBounds()).expanded (kChevronStroke + 2.0f));
    if (! drawingArea.isShown())
        return;

    if (toolbarState->actionToolbarToggleHovered)
    {
        g.setColour (kChevronHoverFill);
        g.fillRoundedRectangle (chevron, kChevronCorner);
        g.setColour (kChevronHoverEdge);
        g.drawRoundedRectangle (chevron, kChevronCorner, kChevronEdge);
    }

    // Without the pointer on it the mark is barely visible, and it ignores the selection, because
    // collapsing works without one.
    g.setColour (kChevronColour.withAlpha (toolbarState->actionToolbarToggleHovered ? kChevronHoverAlpha : kChevronAlpha));
    if (offersMore)
        g.fillPath (mark);
    else
        g.strokePath (mark, juce::PathStrokeType (kChevronStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
