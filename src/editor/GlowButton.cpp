/*
 * Draws a rounded text button from its stored state and turns a mouse release into a call of the
 * owner's callback. The setters only store a value and request a repaint; the look is worked out
 * in paint from the lit flag plus the live hover and press state. A click leaves the lit flag
 * alone, so the lit look lasts only if the owner sets it.
 */
#include "editor/GlowButton.h"

#include "theme/UiFonts.h"

namespace
{
constexpr float kCorner = 4.0f;
constexpr float kFontHeight = 12.5f;
constexpr float kBorderWidth = 0.8f;

const juce::Colour kDimTop (0xE0080C14), kDimBottom (0xF0040810);
const juce::Colour kDimHoverTop (0xE00C1220), kDimHoverBottom (0xF0060C18);
const juce::Colour kDimHighlight (0x15FFFFFF);
const juce::Colour kDimBorder (0xFF475569);
const juce::Colour kDimText (0xFFCBD5E1);
constexpr juce::uint8 kHoverBorderAlpha = 0xBF;
constexpr float kDimHighlightX = 3.0f, kDimHighlightTrim = 5.0f;

constexpr float kPressedDarkening = 0.25f, kRestingDarkening = 0.1f;
constexpr float kTopDivisorBase = 1.3f, kBottomDivisorBase = 1.0f;
constexpr float kLitHighlightHeight = 1.2f;
constexpr juce::uint8 kLitHighlightAlpha = 46;
constexpr float kLitBorderShare = 2.0f / 3.0f;
constexpr juce::uint8 kTextShadowAlpha = 89;

// Divisors above 1 darken and alpha is kept. The clamp keeps a divisor below 1 from pushing a
// channel past 255 before the narrowing cast.
juce::Colour dividedBy (juce::Colour c, float divisor)
{
    return juce::Colour::fromRGBA ((juce::uint8) juce::jlimit (0.0f, 255.0f, c.getRed() / divisor),
                                   (juce::uint8) juce::jlimit (0.0f, 255.0f, c.getGreen() / divisor),
                                   (juce::uint8) juce::jlimit (0.0f, 255.0f, c.getBlue() / divisor), c.getAlpha());
}
} // namespace

GlowButton::GlowButton()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void GlowButton::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void GlowButton::setGlowColour (juce::Colour colour)
{
    glowColour = colour;
    repaint();
}

void GlowButton::setLit (bool shouldBeLit)
{
    lit = shouldBeLit;
    repaint();
}

void GlowButton::setTag (int newTag)
{
    tag = newTag;
    repaint();
}

void GlowButton::mouseUp (const juce::MouseEvent& event)
{
    repaint();
    // JUCE sends the release to the component that was pressed, even when the pointer has left it,
    // so the bounds test lets a user cancel by dragging off. A button without a parent counts as
    // enabled.
    const bool parentEnabled = getParentComponent() == nullptr || getParentComponent()->isEnabled();
    if (isEnabled() && parentEnabled && getLocalBounds().contains (event.getPosition()) && onClick)
        onClick();
}

void GlowButton::paint (juce::Graphics& g)
{
    // The one pixel inset leaves room for the outer half of the border stroke, which would
    // otherwise be clipped.
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    const bool hovered = isMouseOver (true);
    const bool pressed = isMouseButtonDown();

    // A pressed button takes the lit path below even when unlit, so a press flashes the glow
    // colour.
    if (! lit && ! pressed)
    {
        g.setGradientFill (juce::ColourGradient::vertical (hovered ? kDimHoverTop : kDimTop, area.getY(),
                                                           hovered ? kDimHoverBottom : kDimBottom, area.getBottom()));
        g.fillRoundedRectangle (area, kCorner);
        g.setColour (kDimHighlight);
        g.fillRect (area.getX() + kDimHighlightX, area.getY() + 1.0f, area.getWidth() - kDimHighlightTrim, 1.0f);
        g.setColour (hovered ? glowColour.withAlpha (kHoverBorderAlpha) : kDimBorder);
        g.drawRoundedRectangle (area, kCorner, kBorderWidth);
        g.setFont (makeUiFont (kFontHeight));
        g.setColour (hovered ? juce::Colours::white : kDimText);
        g.drawText (text, area, juce::Justification::centred, false);
        return;
    }

    // Resting gives divisors 1.4 at the top and 1.1 at the bottom, so a green of 197 becomes 140
    // and 179. Hovering lowers them to 1.3 and 1.0, pressing raises them to 1.55 and 1.25.
    const float darkening = pressed ? kPressedDarkening : (hovered ? 0.0f : kRestingDarkening);
    g.setGradientFill (juce::ColourGradient::vertical (dividedBy (glowColour, darkening + kTopDivisorBase), area.getY(),
                                                       dividedBy (glowColour, darkening + kBottomDivisorBase),
                                                       area.getBottom()));
    g.fillRoundedRectangle (area, kCorner);
    g.setColour (juce::Colours::white.withAlpha (kLitHighlightAlpha));
    g.fillRect (area.getX() + kDimHighlightX, area.getY() + 1.0f, area.getWidth() - kDimHighlightTrim, kLitHighlightHeight);
    // Dividing by 1.5 leaves two thirds of each colour channel.
    g.setColour (dividedBy (glowColour, 1.0f / kLitBorderShare));
    g.drawRoundedRectangle (area, kCorner, kBorderWidth);
    g.setFont (makeUiFontSemiBold (kFontHeight));
    // The shadow goes first, one pixel lower, so the white text covers it.
    g.setColour (juce::Colours::black.withAlpha (kTextShadowAlpha));
    g.drawText (text, area.translated (0.0f, 1.0f), juce::Justification::centred, false);
    g.setColour (juce::Colours::white);
    g.drawText (text, area, juce::Justification::centred, false);
}
