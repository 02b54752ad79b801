/*
 * Paints modal buttons in two passes: a bevelled face with sheen, optional accent tint and border,
 * then the text. Both passes read the public accent and font fields afresh, so a change shows at
 * the next repaint.
 */
#include "theme/ModalBtnLF.h"

#include "theme/DrawingHelpers.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace VoiceStyle
{
namespace
{
constexpr float kRestingTop = 0.5f;
// One pixel below the resting top, so a pressed panel moves down as a whole.
constexpr float kPressedTop = 1.5f;
constexpr float kCornerRadius = 4.0f;
constexpr float kCornerCut = 7.0f;
// The panel's left edge at 0.5 plus the corner radius of 4, so the sheen begins where the curve
// ends.
constexpr float kSheenInset = 4.5f;
constexpr float kBorderWidth = 0.8f;
constexpr float kDisabledTextAlphaScale = 0.45f;

const juce::Colour kFaceTop (0xE0080C14);
const juce::Colour kFaceTopHighlighted (0xE8101820);
const juce::Colour kFaceBottom (0xF0040810);
const juce::Colour kSheen (0x15FFFFFF);
const juce::Colour kBorder (0xFF475569);
const juce::Colour kBorderHighlighted (0xFF64748B);
const juce::Colour kDisabledVeil (0x700A0A10);
const juce::Colour kText (0xFFD0D8E0);
const juce::Colour kTextHighlighted (0xFFE2E8F0);
constexpr juce::uint8 kAccentFillAlpha = 0x2E;
constexpr juce::uint8 kAccentBorderAlpha = 0x9E;
constexpr juce::uint8 kAccentTextAlpha = 0xCC;
} // namespace

ModalBtnLF::ModalBtnLF (std::uint32_t accent, bool shouldUseAccent)
    : accentColour (accent), useAccent (shouldUseAccent)
{
}

void ModalBtnLF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                       bool highlighted, bool down)
{
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();
    const auto yOff = down ? kPressedTop : kRestingTop;
    const juce::Rectangle<float> panel (0.5f, yOff, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f));
    const auto outline = makeBevelledPanelPath (panel, kCornerRadius, kCornerCut);

    g.setGradientFill (juce::ColourGradient (highlighted ? kFaceTopHighlighted : kFaceTop, 0.0f, panel.getY(),
                                             kFaceBottom, 0.0f, panel.getBottom(), false));
    g.fillPath (outline);

    const auto sheenWidth = juce::jmax (0.0f, width - 1.0f) - 2.0f * kSheenInset;
    // Buttons up to 10 pixels wide have no room for the sheen.
    if (sheenWidth > 0.0f)
    {
        g.setColour (kSheen);
        g.fillRect (juce::Rectangle<float> (kSheenInset, yOff, sheenWidth, 1.0f));
    }

    juce::Colour border;
    if (useAccent)
    {
        // The accent's own alpha is replaced in each use, so only its red, green and blue matter.
        const juce::Colour accent (accentColour);
        if (highlighted)
        {
            // The tint goes over face and sheen but before the border, which therefore keeps its
            // full strength.
            g.setColour (accent.withAlpha (kAccentFillAlpha));
            g.fillPath (outline);
        }
        border = highlighted ? accent.withAlpha ((juce::uint8) 0xFF) : accent.withAlpha (kAccentBorderAlpha);
    }
    else
    {
        border = highlighted ? kBorderHighlighted : kBorder;
    }

    g.setColour (border);
    g.strokePath (outline, juce::PathStrokeType (kBorderWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (! button.isEnabled())
    {
        // Painted last, so that it dims the tint and the sheen along with the face.
        g.setColour (kDisabledVeil);
        g.fillPath (outline);
    }
}

void ModalBtnLF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    auto colour = useAccent ? juce::Colour (accentColour).withAlpha (highlighted ? (juce::uint8) 0xFF : kAccentTextAlpha)
                            : (highlighted ? kTextHighlighted : kText);

    if (! button.isEnabled())
    {
        // Scales whatever alpha was chosen above: the resting accent text goes from 204 to 92
        // (91.8 rounded), opaque text from 255 to 115.
        const auto alpha = juce::jmin (255, (int) std::lround (colour.getAlpha() * kDisabledTextAlphaScale));
        colour = colour.withAlpha ((juce::uint8) alpha);
    }

    // The same one-pixel shift as between kRestingTop and kPressedTop, so text and face move
    // together.
    const auto dy = button.isMouseButtonDown() ? 1 : 0;
    // The height is used as it stands, so any UI scaling must already be in fontHeight.
    g.setFont (makeUiFontBold (fontHeight));
    g.setColour (colour);
    g.drawText (button.getButtonText(), juce::Rectangle<int> (0, dy, button.getWidth(), button.getHeight()),
                juce::Justification::centred, true);
}
} // namespace VoiceStyle
