/*
 * Draws the two halves of one split header button and reports their presses. Each paint builds its
 * own outline from splitGeometry, has paintSplitFace fill and border it, then adds the divider and
 * finally the icon over its shadow; each step paints over the one before, so the order matters.
 * The on state lives in followMode and revealOn, which this code only reads: a press runs onClick
 * and leaves it to the owner to change the state. Sizes that depend on the UI scale are read
 * afresh on each paint.
 */
#include "editor/FollowRevealButtons.h"

#include "editor/HeaderButtonStyle.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
using namespace HeaderButtonStyle;

const juce::Colour kDropShadow (0x20000000);
const juce::Colour kActiveHighlight (0x2EFFFFFF);
const juce::Colour kInactiveHighlight (0x15FFFFFF);
const juce::Colour kInactiveTop (0xE0080C14);
const juce::Colour kInactiveTopHovered (0xE8101722);
const juce::Colour kInactiveBottom (0xF0040810);
const juce::Colour kInactiveBottomHovered (0xF0060D18);
const juce::Colour kDivider (0x80000000);
const juce::Colour kIconShadow (0x66000000);
const juce::Colour kInactiveIcon (0xFF94A3B8);
constexpr float kActiveTop = 0.9090909f;
constexpr float kActiveBottom = 0.71428573f;
constexpr float kActiveBorder = 0.6666667f;
constexpr float kBorderWidth = 0.8f;
constexpr float kCorner = 4.0f;
constexpr float kCut = 7.0f;
constexpr float kMaxIconSize = 16.0f;
constexpr float kIconInset = 8.0f;
constexpr float kRevealDimAlpha = 0.28f;
constexpr float kRevealLineAlpha = 0.85f;
constexpr float kRevealLineReach = 0.42f;
constexpr float kRevealLineWidth = 1.4f;

struct SplitGeometry
{
    float x1, y1, innerW;
};

// Edges lie on half pixels, so a component 30 wide gives innerW 29 and x1 29.5. A component
// without size gives innerW 0 and x1 0.5 instead of negative lengths.
SplitGeometry splitGeometry (const juce::Component& c)
{
    const float innerW = juce::jmax ((float) c.getWidth() - 1.0f, 0.0f);
    return { innerW + 0.5f, juce::jmax ((float) c.getHeight() - 1.0f, 0.0f) + 0.5f, innerW };
}

/** Face, highlight and border of one half of the pair; the caller draws divider and icon. */
void paintSplitFace (juce::Graphics& g, const juce::Path& outline, const SplitGeometry& geo, bool active, bool hovered,
                     float highlightX, float highlightW)
{
    g.setColour (kDropShadow);
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, 2.0f));

    const auto accent = ThemeManager::instance().getAccentColour();

    // The active face comes from the theme's accent alone and returns early, so hovering changes
    // the colours only while the button is off.
    if (active)
    {
        g.setGradientFill (juce::ColourGradient (scaleChannels (accent, kActiveTop), 0.5f, 0.5f,
                                                 scaleChannels (accent, kActiveBottom), 0.5f, geo.y1, false));
        g.fillPath (outline);
        g.setColour (kActiveHighlight);
        g.fillRect (juce::Rectangle<float> (highlightX, 0.5f, juce::jmax (0.0f, highlightW), 1.5f));
        strokePanelBorder (g, outline, scaleChannels (accent, kActiveBorder), kBorderWidth);
        return;
    }

    g.setGradientFill (juce::ColourGradient (hovered ? kInactiveTopHovered : kInactiveTop, 0.5f, 0.5f,
                                             hovered ? kInactiveBottomHovered : kInactiveBottom, 0.5f, geo.y1, false));
    g.fillPath (outline);
    g.setColour (kInactiveHighlight);
    g.fillRect (juce::Rectangle<float> (highlightX, 0.5f, juce::jmax (0.0f, highlightW), 1.0f));
    strokePanelBorder (g, outline, restingBorder(), kBorderWidth);
}

// The line starts and ends two pixels inside the outline: at a height of 24, y1 is 23.5 and the
// line runs from 2.5 to 21.5. A button too low for that gets no divider.
void paintDivider (juce::Graphics& g, const SplitGeometry& geo, float x)
{
    if (geo.y1 - 2.0f > 2.5f)
    {
        g.setColour (kDivider);
        g.fillRect (juce::Rectangle<float> (x, 2.5f, 1.0f, geo.y1 - 4.5f));
    }
}

// The height less the inset, capped at the largest icon: at scale 1 a height of 20 gives 12, and a
// height of 28 gives 16 rather than 20.
float iconSize (const juce::Component& c)
{
    const float s = currentUiScaleFactor();
    return juce::jmin ((float) c.getHeight() - kIconInset * s, kMaxIconSize * s);
}

juce::Path followIcon()
{
    juce::Path p;
    p.startNewSubPath (11.0f, 9.0f);
    for (const auto& pt : { juce::Point<float> (12.0f, 8.0f), { 12.0f, 4.707f }, { 13.207f, 4.207f }, { 20.147f, 11.147f },
                            { 20.147f, 12.854f }, { 13.207f, 19.794f }, { 12.0f, 19.294f }, { 12.0f, 16.0f },
                            { 11.0f, 15.0f }, { 9.0f, 15.0f }, { 8.0f, 14.0f }, { 8.0f, 10.0f }, { 9.0f, 9.0f } })
        p.lineTo (pt);
    p.closeSubPath();
    p.startNewSubPath (4.0f, 9.0f);
    p.lineTo (4.0f, 15.0f);
    return p;
}

// Symmetrical about x = 12, the middle of the 24-unit icon box, so RevealButton::paint can draw
// its two halves in different strengths and they still meet.
juce::Path eyeOutline()
{
    juce::Path p;
    p.startNewSubPath (2.0f, 12.0f);
    p.quadraticTo (7.0f, 4.6f, 12.0f, 4.6f);
    p.quadraticTo (17.0f, 4.6f, 22.0f, 12.0f);
    p.quadraticTo (17.0f, 19.4f, 12.0f, 19.4f);
    p.quadraticTo (7.0f, 19.4f, 2.0f, 12.0f);
    p.closeSubPath();
    return p;
}

juce::Path pupil()
{
    juce::Path p;
    p.addEllipse (9.0f, 9.0f, 6.0f, 6.0f);
    return p;
}

// Multiplies the colour's own alpha instead of replacing it, rounding down: 255 at 0.28 becomes
// 71. The cap keeps a factor above 1 from wrapping round in the 8-bit value.
juce::Colour withScaledAlpha (juce::Colour c, float k)
{
    return c.withAlpha ((juce::uint8) juce::jmin (255, (int) ((float) c.getAlpha() * k)));
}
} // namespace

//==================================================================================================
FollowButton::FollowButton()
{
    setTooltip ("Follow playback");
}

// Acts on the press, not on the release.
void FollowButton::mouseDown (const juce::MouseEvent&)
{
    repaint();
    call (onClick);
}

// The left half: rounded at the top left, cut off at the bottom left, and straight on the right
// where RevealButton joins it.
void FollowButton::paint (juce::Graphics& g)
{
    const auto geo = splitGeometry (*this);
    juce::Path outline;
    outline.startNewSubPath (4.5f, 0.5f);
    outline.lineTo (geo.x1, 0.5f);
    outline.lineTo (geo.x1, geo.y1);
    outline.lineTo (7.5f, geo.y1);
    outline.lineTo (0.5f, geo.y1 - kCut);
    outline.lineTo (0.5f, 4.5f);
    outline.quadraticTo (0.5f, 0.5f, 4.5f, 0.5f);
    outline.closeSubPath();

    const bool active = followMode != 0;
    // Starting at 4.5 with innerW - 4, the highlight begins after the rounded corner and ends
    // exactly at x1.
    paintSplitFace (g, outline, geo, active, isHovered(), 4.5f, geo.innerW - kCorner);
    // Truncating x1 puts the line on the last pixel column, for example 29 when x1 is 29.5.
    // RevealButton draws its own on column 0, so the pair shares a two-pixel seam.
    paintDivider (g, geo, (float) (int) geo.x1);

    const float w = (float) getWidth(), h = (float) getHeight();
    const float size = iconSize (*this);
    static const juce::Path icon = followIcon();
    strokeIcon24 (g, icon, { 0.0f, 1.0f, w, h }, size, kIconShadow);
    strokeIcon24 (g, icon, { 0.0f, 0.0f, w, h }, size, active ? juce::Colours::white : kInactiveIcon);
}

//==================================================================================================
RevealButton::RevealButton()
{
    setTooltip (juce::String (juce::CharPointer_UTF8 ("Reveal mode \xe2\x80\x94 highlights active notes during playback")));
}

void RevealButton::mouseDown (const juce::MouseEvent&)
{
    repaint();
    call (onClick);
}

// The right half, FollowButton's outline turned by half a turn: cut off at the top right, rounded
// at the bottom right, straight on the left.
void RevealButton::paint (juce::Graphics& g)
{
    const auto geo = splitGeometry (*this);
    juce::Path outline;
    outline.startNewSubPath (0.5f, 0.5f);
    outline.lineTo (geo.x1 - kCut, 0.5f);
    outline.lineTo (geo.x1, 7.5f);
    outline.lineTo (geo.x1, geo.y1 - kCorner);
    outline.quadraticTo (geo.x1, geo.y1, geo.x1 - kCorner, geo.y1);
    outline.lineTo (0.5f, geo.y1);
    outline.lineTo (0.5f, 0.5f);
    outline.closeSubPath();

    // While the button is off, the highlight stops 7 pixels short of x1, where the cut corner
    // begins.
    paintSplitFace (g, outline, geo, revealOn, isHovered(), 0.5f, geo.innerW - (revealOn ? kCorner : kCut));
    paintDivider (g, geo, 0.0f);

    const float w = (float) getWidth(), h = (float) getHeight();
    const float size = iconSize (*this);
    const juce::Rectangle<float> shadowArea (0.0f, 1.0f, w, h), area (0.0f, 0.0f, w, h);
    const auto colour = revealOn ? juce::Colours::white : kInactiveIcon;
    static const juce::Path eye = eyeOutline();
    static const juce::Path dot = pupil();

    // The last argument selects the half of the icon. One half of eye and pupil is drawn in full
    // colour and the other at 28 % of its alpha, both over the same shadow.
    strokeIcon24Half (g, eye, shadowArea, size, kIconShadow, true);
    strokeIcon24Half (g, eye, shadowArea, size, kIconShadow, false);
    strokeIcon24Half (g, eye, area, size, colour, true);
    strokeIcon24Half (g, dot, area, size, colour, true);
    const auto dim = withScaledAlpha (colour, kRevealDimAlpha);
    strokeIcon24Half (g, eye, area, size, dim, false);
    strokeIcon24Half (g, dot, area, size, dim, false);

    const float cx = area.getCentreX();
    const float cy = h / 2.0f;
    // The line separating the two halves goes on last, over both. It reaches 0.42 of the icon size
    // up and down from the middle, so a 16-pixel icon gets a line about 13.4 pixels long.
    g.setColour (withScaledAlpha (colour, kRevealLineAlpha));
    g.drawLine (cx, cy - kRevealLineReach * size, cx, cy + kRevealLineReach * size, kRevealLineWidth);
}
