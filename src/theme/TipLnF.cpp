/*
 * Sizes, places and paints tooltips whose text holds one item per line. lineKind sorts each line,
 * and styleTooltipLine turns that kind into fonts and colours. getTooltipBounds measures the lines
 * to choose the box, and drawTooltip walks the same lines again to paint them. Nothing is stored
 * between the two, so they have to agree on spacing: both use lineBoxHeight and tooltipTextWidth,
 * and a gap changed in one must change in the other, or the text no longer fills the box as
 * measured.
 */
#include "theme/TipLnF.h"

#include "theme/FixedColours.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace VoiceStyle
{
namespace
{
const char* const kTipPrefix = "TIP:";
const char* const kTipWord = "TIP";
constexpr int kMaxLabelColonIndex = 13;

constexpr float kHeadlineFontHeight = 12.0f;
constexpr float kBodyFontHeight = 11.0f;
const juce::Colour kHeadlineColour (0xFFFFFFFF);
const juce::Colour kLabelColour (0xFF7C8AA0);

constexpr float kPad = 10.0f;
constexpr float kMeasureSlack = 22.0f;
constexpr float kMinWidth = 170.0f;
constexpr float kMaxWidth = 340.0f;
constexpr int kParentMargin = 20;
constexpr float kVerticalPad = 8.0f;
constexpr float kLineGap = 3.0f;
constexpr float kTipGap = 8.0f;
constexpr int kMinLayoutWidth = 40;
// Practically unlimited, so a long wrapped line reports its full height.
constexpr float kLayoutMaxHeight = 10000000.0f;

// These pointer distances are used as they stand, without the UI scale factor.
constexpr int kRightOfMouse = 14;
constexpr int kLeftOfMouse = 10;
constexpr int kBelowMouse = 18;
constexpr int kAboveMouse = 6;

constexpr float kCornerSize = 3.0f;
const juce::Colour kFaceTop (0xFF15151D);
const juce::Colour kFaceBottom (0xFF0A0A11);
const juce::Colour kSeparator (0xFF262630);

enum class LineKind
{
    headline,
    labelled,
    tip
};

LineKind lineKind (const juce::String& line)
{
    if (line.startsWith (kTipPrefix))
        return LineKind::tip;

    const auto colon = line.indexOfChar (':');
    // Only the first colon counts, and it may have at most 13 characters before it; a later one
    // leaves the line a headline. "TIPS: a" is a headline too, as it starts with the tip word but
    // lacks the exact prefix.
    if (colon >= 0 && colon <= kMaxLabelColonIndex && ! line.startsWith (kTipWord))
        return LineKind::labelled;

    return LineKind::headline;
}

/** x rounded to the nearest integer, halves away from zero. */
int n (float x) { return (int) std::lround (x); }

juce::StringArray tooltipLines (const juce::String& text)
{
    return juce::StringArray::fromLines (text);
}

int styledHeight (const juce::String& line, int width)
{
    juce::TextLayout layout;
    layout.createLayout (styleTooltipLine (line), (float) width, kLayoutMaxHeight);
    // Rounded up so that a fraction of a pixel is not lost from the line's box.
    return (int) std::ceil (layout.getHeight());
}

int lineBoxHeight (const juce::String& line, int textWidth, float s)
{
    const auto gap = lineKind (line) == LineKind::tip ? n (kTipGap * s) : n (kLineGap * s);
    // The floor keeps the layout width positive when the tooltip is narrower than its padding.
    return styledHeight (line, juce::jmax (kMinLayoutWidth, textWidth)) + gap;
}
} // namespace

juce::AttributedString styleTooltipLine (const juce::String& line)
{
    juce::AttributedString styled;
    styled.setJustification (juce::Justification::left);
    styled.setWordWrap (juce::AttributedString::byWord);

    switch (lineKind (line))
    {
        case LineKind::headline:
            styled.append (line, makeUiFontSemiBold (kHeadlineFontHeight), kHeadlineColour);
            break;

        case LineKind::labelled:
        {
            const auto colon = line.indexOfChar (':');
            // The label keeps its colon and the rest is trimmed, so extra blanks after the colon
            // shrink to one.
            styled.append (line.substring (0, colon + 1) + " ", makeUiFont (kBodyFontHeight), kLabelColour);
            styled.append (line.substring (colon + 1).trim(), makeUiFont (kBodyFontHeight), uiLightSlateColour());
            break;
        }

        case LineKind::tip:
            // The prefix is only a marker and is not shown, although getTooltipBounds still counts
            // it in the measured width.
            styled.append (line.fromFirstOccurrenceOf (":", false, false).trim(), makeUiFont (kBodyFontHeight), uiYellowColour());
            break;
    }

    return styled;
}

int tooltipTextWidth (int tooltipWidth)
{
    return tooltipWidth - 2 * n (kPad * currentUiScaleFactor()) - 2;
}

juce::Rectangle<int> TipLnF::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea)
{
    const auto s = currentUiScaleFactor();
    const auto lines = tooltipLines (tipText);

    int wanted = 0;
    for (const auto& line : lines)
    {
        const auto font = lineKind (line) == LineKind::headline ? makeUiFontSemiBold (kHeadlineFontHeight)
                                                                : makeUiFont (kBodyFontHeight);
        wanted = juce::jmax (wanted, n (kMeasureSlack * s) + (int) font.getStringWidthFloat (line));
    }

    const auto minW = n (kMinWidth * s);
    const auto maxW = n (kMaxWidth * s);
    // The minimum wins over both upper limits. At scale 1, a wanted width of 400 in a parent 300
    // wide gives min (340, 280) = 280.
    const auto width = wanted < minW ? minW
                                     : juce::jmin (wanted, juce::jmax (minW, juce::jmin (maxW, parentArea.getWidth() - kParentMargin)));

    const auto textWidth = tooltipTextWidth (width);
    auto height = 2 * n (kVerticalPad * s);
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty())
            continue;
        // One gap above the separator and one below, as in drawTooltip. The separator adds no
        // height because it is drawn inside the second gap.
        if (lineKind (line) == LineKind::tip)
            height += 2 * n (kLineGap * s);
        height += lineBoxHeight (line, textWidth, s);
    }

    const auto centreX = parentArea.getX() + parentArea.getWidth() / 2;
    const auto centreY = parentArea.getY() + parentArea.getHeight() / 2;
    // The tip opens towards the parent's larger side. With a parent from 0 to 800, a pointer at
    // 700 and a width of 200, x is 700 - 200 - 10 = 490.
    auto x = screenPos.x <= centreX ? screenPos.x + kRightOfMouse : screenPos.x - width - kLeftOfMouse;
    auto y = screenPos.y <= centreY ? screenPos.y + kBelowMouse : screenPos.y - height - kAboveMouse;

    // Pulls the tip back inside the parent; one larger than the parent is pinned to its left or
    // top edge.
    x = x < parentArea.getX() ? parentArea.getX() : juce::jmin (x, parentArea.getX() + juce::jmax (0, parentArea.getWidth() - width));
    y = y < parentArea.getY() ? parentArea.getY() : juce::jmin (y, parentArea.getY() + juce::jmax (0, parentArea.getHeight() - height));

    return { x, y, juce::jmin (parentArea.getWidth(), width), juce::jmin (parentArea.getHeight(), height) };
}

void TipLnF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto s = currentUiScaleFactor();
    // The half-pixel inset puts the one-pixel outline on whole pixels instead of blurring it over
    // two.
    const juce::Rectangle<float> face (0.5f, 0.5f, juce::jmax (0.0f, (float) width - 1.0f), juce::jmax (0.0f, (float) height - 1.0f));

    g.setGradientFill (juce::ColourGradient (kFaceTop, 0.0f, 0.0f, kFaceBottom, 0.0f, (float) height, false));
    g.fillRoundedRectangle (face, kCornerSize);
    g.setColour (uiDividerGreyColour());
    g.drawRoundedRectangle (face, kCornerSize, 1.0f);

    const auto pad = n (kPad * s);
    const auto textWidth = tooltipTextWidth (width);
    auto y = n (kVerticalPad * s);

    for (const auto& line : tooltipLines (text))
    {
        if (line.trim().isEmpty())
            continue;

        if (lineKind (line) == LineKind::tip)
        {
            y += n (kLineGap * s);
            // A tooltip no wider than its two pads has no room for the separator, but both gaps
            // still count.
            if (width - pad > pad)
            {
                g.setColour (kSeparator);
                g.fillRect (pad, y, width - 2 * pad, 1);
            }
            y += n (kLineGap * s);
        }

        const auto boxHeight = lineBoxHeight (line, textWidth, s);
        juce::TextLayout layout;
        layout.createLayout (styleTooltipLine (line), (float) textWidth);
        layout.draw (g, juce::Rectangle<int> (pad, y, textWidth, boxHeight).toFloat());
        y += boxHeight;
    }
}
} // namespace VoiceStyle
