/*
 * Draws a small rounded button showing either a line glyph or a miniature curve, and reports
 * clicks. The setters store their state and ask for a repaint; paint then lays down plate,
 * highlight and border, followed by the glyph if one is set, or else the shape. Hover is not
 * stored but read while painting, so the other mouse handlers only need to repaint. The selected
 * state belongs to the owner: a click does not change it.
 */
#include "editor/WaveformIconButton.h"

#include "theme/ThemeManager.h"

#include <cmath>

namespace
{
constexpr float kCorner = 3.0f;
constexpr juce::uint8 kSelectedTopAlpha = 0x1F, kSelectedBottomAlpha = 0x4C;
const juce::Colour kTop (0xE0080C14), kBottom (0xF0040810);
const juce::Colour kHoverTop (0xE8101722), kHoverBottom (0xF0060D18);
const juce::Colour kSelectedHighlight (0x22FFFFFF), kHighlight (0x15FFFFFF);
constexpr float kHighlightX = 2.5f, kHighlightTrim = 4.0f;
const juce::Colour kBorder (0xFF475569), kHoverBorder (0xFF64748B);
constexpr float kSelectedBorderWidth = 1.2f, kBorderWidth = 0.8f;
const juce::Colour kInk (0xFFCBD5E1);

constexpr float kGlyphExtentOfSide = 0.25f;
constexpr float kArrowWing = 0.7f, kArrowWingDrop = 0.3f;
constexpr float kArrowBarGap = 2.0f;
constexpr float kChevronOfSide = 0.28f;
constexpr float kGlyphStroke = 1.8f;

// On a 40 pixel button the drawing area is 38 wide, so the miniature runs from x 6.5 to 34.5.
// Values 1 and -1 lie 13.5 pixels above and below its middle line.
constexpr float kShapeInset = 10.0f, kShapeLeft = 5.5f, kShapeVerticalInset = 8.0f, kShapeAmplitude = 0.45f;
constexpr float kSelectedShapeStroke = 2.5f, kShapeStroke = 1.5f;
} // namespace

WaveformIconButton::WaveformIconButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void WaveformIconButton::setShape (std::vector<ShapePoint> newShape)
{
    shape = std::move (newShape);
    repaint();
}

void WaveformIconButton::setShapeFromFunction (const std::function<float (float)>& f)
{
    std::vector<ShapePoint> sampled;
    sampled.reserve (kShapeSamples);
    for (int i = 0; i < kShapeSamples; ++i)
    {
        // Dividing by one less than the count puts the first sample at 0, the middle one at 0.5
        // and the last exactly at 1.
        const float t = (float) i / (float) (kShapeSamples - 1);
        // An empty function gives a flat line at zero.
        const float value = f ? f (t) : 0.0f;
        // A shape that is undefined somewhere (NaN) draws as silence there, not as a broken line.
        sampled.emplace_back (t, std::isnan (value) ? 0.0f : juce::jlimit (-1.0f, 1.0f, value));
    }
    setShape (std::move (sampled));
}

void WaveformIconButton::setGlyph (juce::juce_wchar newGlyph)
{
    glyph = newGlyph;
    repaint();
}

void WaveformIconButton::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

void WaveformIconButton::mouseUp (const juce::MouseEvent& event)
{
    repaint();
    // The release arrives here even when the mouse was dragged off after the press, so the
    // position is checked: letting go outside cancels the click.
    if (isEnabled() && getLocalBounds().contains (event.getPosition()) && onClick)
        onClick();
}

void WaveformIconButton::paint (juce::Graphics& g)
{
    // The border stroke is centred on this edge and at most 1.2 wide, so one pixel of inset keeps
    // it from being cut off.
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    const float w = area.getWidth(), h = area.getHeight();
    const bool hovered = isMouseOver (true);
    const auto accent = ThemeManager::instance().getAccentColour();

    // For plate and border, selected takes precedence over hovered.
    if (selected)
        g.setGradientFill (juce::ColourGradient::vertical (accent.withAlpha (kSelectedTopAlpha), area.getY(),
                                                           accent.withAlpha (kSelectedBottomAlpha), area.getBottom()));
    else
        g.setGradientFill (juce::ColourGradient::vertical (hovered ? kHoverTop : kTop, area.getY(),
                                                           hovered ? kHoverBottom : kBottom, area.getBottom()));
    g.fillRoundedRectangle (area, kCorner);
    g.setColour (selected ? kSelectedHighlight : kHighlight);
    g.fillRect (area.getX() + kHighlightX, area.getY() + 1.0f, w - kHighlightTrim, 1.0f);
    if (selected)
        g.setColour (accent);
    else
        g.setColour (hovered ? kHoverBorder : kBorder);
    g.drawRoundedRectangle (area, kCorner, selected ? kSelectedBorderWidth : kBorderWidth);

    if (glyph != 0)
    {
        // The glyph colour follows hover only, not selection. Returning afterwards is what makes a
        // glyph hide the shape.
        paintGlyph (g, area, hovered ? accent : kInk);
        return;
    }
    // A single point makes no line, so just the empty plate is shown.
    if (shape.size() < 2)
        return;
    juce::Path line;
    for (size_t i = 0; i < shape.size(); ++i)
    {
        const float x = area.getX() + (w - kShapeInset) * shape[i].first + kShapeLeft;
        // The value is subtracted because pixel y grows downwards: positive values rise above the
        // middle line.
        const float y = area.getY() + (h / 2.0f + 0.5f) - (h - kShapeVerticalInset) * kShapeAmplitude * shape[i].second;
        if (i == 0)
            line.startNewSubPath (x, y);
        else
            line.lineTo (x, y);
    }
    g.setColour (selected ? accent : kInk);
    g.strokePath (line, juce::PathStrokeType (selected ? kSelectedShapeStroke : kShapeStroke,
                                              juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void WaveformIconButton::paintGlyph (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour) const
{
    const float side = juce::jmin (area.getWidth(), area.getHeight());
    // Taken from the shorter side, so that a glyph keeps its proportions on a button that is not
    // square.
    const float q = kGlyphExtentOfSide * side;
    const float cx = area.getCentreX(), cy = area.getCentreY();
    juce::Path p;
    switch (glyph)
    {
        case 'U':
        case 'E':
        {
            // "E" is "U" mirrored top to bottom: the arrow points down and its bar lies above.
            const float dir = glyph == 'U' ? 1.0f : -1.0f;
            // The direction flips every vertical offset. With a side of 40, q is 10: "U" has its
            // tip 10 above the centre and its bar 12 below, and "E" the reverse.
            const float tipY = cy - dir * q;
            p.startNewSubPath (cx, cy + dir * q);
            p.lineTo (cx, tipY);
            p.startNewSubPath (cx - kArrowWing * q, cy - dir * kArrowWingDrop * q);
            p.lineTo (cx, tipY);
            p.lineTo (cx + kArrowWing * q, cy - dir * kArrowWingDrop * q);
            const float barY = cy + dir * (q + kArrowBarGap);
            p.startNewSubPath (cx - kArrowWing * q, barY);
            p.lineTo (cx + kArrowWing * q, barY);
            break;
        }
        case 'V':
        case 'H':
        {
            // Two chevrons pointing away from the centre: up and down for "V", left and right for "H".
            const float arm = kChevronOfSide * side * 0.5f;
            for (const float dir : { -1.0f, 1.0f })
            {
                if (glyph == 'V')
                {
                    const float tip = cy + dir * q;
                    // The arms start back towards the centre from the tip, which makes each
                    // chevron point outwards. The branch for "H" does the same with x and y
                    // exchanged.
                    p.startNewSubPath (cx - arm, tip - dir * arm);
                    p.lineTo (cx, tip);
                    p.lineTo (cx + arm, tip - dir * arm);
                }
                else
                {
                    const float tip = cx + dir * q;
                    p.startNewSubPath (tip - dir * arm, cy - arm);
                    p.lineTo (tip, cy);
                    p.lineTo (tip - dir * arm, cy + arm);
                }
            }
            break;
        }
        // An unknown code draws nothing, and since paint has already chosen the glyph, the shape
        // stays hidden too.
        default:
            return;
    }
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (kGlyphStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
