/*
 * Draws a toggle button as nothing but the chain-link icon, choosing one of four colours from its
 * toggle and hover state and leaving the shape to drawPathIcon24.
 */
#include "theme/LinkLnF.h"

#include "theme/DrawingHelpers.h"

namespace VoiceStyle
{
namespace
{
const juce::Colour kOnHighlighted (0xFF4ED07E);
const juce::Colour kOn (0xFF22C55E);
const juce::Colour kOffHighlighted (0xD994A3B8);
const juce::Colour kOff (0x7394A3B8);
constexpr float kIconInset = 1.0f;
} // namespace

void LinkLnF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto colour = button.getToggleState() ? (highlighted ? kOnHighlighted : kOn)
                                                : (highlighted ? kOffHighlighted : kOff);
    // A 24 x 24 button leaves 22 x 22 for the icon; the clamp keeps tiny buttons from giving a
    // negative size.
    drawPathIcon24 (g, juce::Rectangle<float> (kIconInset, kIconInset,
                                               juce::jmax (0.0f, (float) button.getWidth() - 2.0f * kIconInset),
                                               juce::jmax (0.0f, (float) button.getHeight() - 2.0f * kIconInset)),
                    colour);
}
} // namespace VoiceStyle
