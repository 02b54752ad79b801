// Editor window: the output-mode pill of the header.
#include "editor/OutputModePill.h"

#include "editor/HeaderButtonStyle.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
const juce::Colour kPitchWheelColour (34, 197, 94);
constexpr float kHighlightTrim = 11.0f;
constexpr float kFontSize = 13.0f;
// Multiplied with the base alpha in paint, so a dimmed segment also brightens on hover: 0.62 *
// 0.85 = 0.527 at rest, 0.62 when hovered.
constexpr float kDimmedShare = 0.62f;
constexpr float kHoveredBorderAlpha = 0.7f;
constexpr float kRestingBorderAlpha = 0.5f;
constexpr float kRestingTextAlpha = 0.85f;
constexpr int kUnscaledPadding = 24;
} // namespace

using Pill = OutputModePill;

Pill::OutputModePill()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setInterceptsMouseClicks (true, false);
}

std::vector<Pill::Segment> Pill::getSegments() const
{
    const auto range = [] (int semitones) { return juce::String (semitones) + "st"; };

    // managerBendRange plays no part in this mode; bendRange alone is shown.
    if (isPitchWheel)
        return { { "PW: ", 1.0f }, { range (bendRange), 1.0f } };

    // A manager range of 0 leaves out the PW part. The leading blanks of "   MPE: " are the gap
    // between the two parts.
    if (managerBendRange > 0)
        return { { "PW: ", kDimmedShare }, { range (managerBendRange), kDimmedShare }, { "   MPE: ", 1.0f }, { range (bendRange), 1.0f } };

    return { { "MPE: ", 1.0f }, { range (bendRange), 1.0f } };
}

juce::String Pill::getText() const
{
    juce::String text;
    // Built from the segments that paint draws, so the measured width matches the drawn text.
    for (const auto& segment : getSegments())
        text += segment.text;
    return text;
}

juce::Colour Pill::getModeColour() const
{
    return isPitchWheel ? kPitchWheelColour : ThemeManager::instance().getAccentColour().withAlpha (1.0f);
}

juce::Font Pill::getTextFont()
{
    return makeDisplayFontSemiBold (kFontSize);
}

int Pill::getPreferredWidth() const
{
    // Rounded up so that a fraction of a pixel is not lost. Only the padding is scaled here: at a
    // factor of 1.5 it is 36 pixels.
    return (int) std::ceil (getTextFont().getStringWidthFloat (getText())) + (int) (currentUiScaleFactor() * (float) kUnscaledPadding);
}

void Pill::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void Pill::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Read at paint time; mouseEnter and mouseExit only ask for the repaint.
    const bool hovered = isMouseOver (false);
    const auto colour = getModeColour();

    const auto outline = HeaderButtonStyle::paintPanelFace (g, w, h, hovered, kHighlightTrim);
    g.setColour (colour.withAlpha (hovered ? kHoveredBorderAlpha : kRestingBorderAlpha));
    g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const auto font = getTextFont();
    const float baseAlpha = hovered ? 1.0f : kRestingTextAlpha;
    const auto segments = getSegments();
    float total = 0.0f;

    for (const auto& segment : segments)
        total += font.getStringWidthFloat (segment.text);

    // Centres the whole run: with w = 101 and total = 60, x starts at 100 / 2 + 0.5 - 30 = 20.5.
    float x = juce::jmax (w - 1.0f, 0.0f) / 2.0f + 0.5f - total / 2.0f;
    g.setFont (font);

    for (const auto& segment : segments)
    {
        const float width = font.getStringWidthFloat (segment.text);
        g.setColour (colour.withAlpha (segment.alphaFactor * baseAlpha));
        // The extra pixel makes up for cutting the width to an integer; a box narrower than its
        // text would show an ellipsis. x itself keeps its fraction, so rounding does not add up
        // across segments.
        g.drawText (segment.text, juce::Rectangle<int> ((int) x, 0, (int) (width + 1.0f), (int) juce::jmax (h - 1.0f, 0.0f)),
                    juce::Justification::centredLeft, true);
        x += width;
    }
}
