/*
 * Frames one plug-in list with a title bar and a scrolling view. The panel owns both the list and
 * the viewport, which only points at the list. New rows go into the list first and then through
 * the layout, because the list's height depends on the row count and the UI scale. The header's
 * count is read from the list at paint time.
 */
#include "hosting/panels/TierPanel.h"

#include "theme/UiFonts.h"

namespace
{
const juce::Colour kBodyFill (0xff0a1018);
const juce::Colour kWarningColour (0xffef4444);
const juce::Colour kCountColour (0xff64748b);
constexpr float kBodyRadius = 6.0f;
constexpr int kListSideInset = 8;
} // namespace

TierPanel::TierPanel (const juce::String& panelTitle, const juce::String& panelWarning, juce::Colour panelColour, float rowHeight,
                      float nameFontHeight)
    : title (panelTitle), warning (panelWarning), colour (panelColour)
{
    list.colour = colour;
    list.rowHeight = rowHeight;
    list.nameFontHeight = nameFontHeight;
    // false keeps the ownership here: the list is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (kScrollBarThickness);
    addAndMakeVisible (viewport);
}

TierPanel::~TierPanel()
{
    viewport.setViewedComponent (nullptr, false);
}

void TierPanel::setPlugins (const juce::Array<ScannedPlugin>& rows)
{
    list.rows = rows;
    list.colour = colour;

    // After a switch to a shorter list the hovered index may lie past the end.
    if (list.hoverRow >= rows.size())
        list.hoverRow = -1;

    // The panel's own size has not changed, so no layout would follow by itself.
    resized();
    list.repaint();
}

void TierPanel::resized()
{
    const int header = (int) (28.0f * currentUiScaleFactor());
    viewport.setBounds (0, header, getWidth(), juce::jmax (0, getHeight() - header));
    // The 8 pixels leave room for the 6-pixel scroll bar. The list may grow taller than the
    // viewport, which is what makes it scroll.
    list.setSize (getWidth() - kListSideInset, list.preferredHeight());
}

void TierPanel::paint (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const int bodyTop = (int) (26.0f * s);
    const int lineHeight = (int) (24.0f * s);
    const juce::Rectangle<float> body (0.0f, (float) bodyTop, (float) getWidth(), (float) juce::jmax (0, getHeight() - bodyTop));

    g.setColour (kBodyFill);
    g.fillRoundedRectangle (body, kBodyRadius);
    g.setColour (colour.withAlpha ((juce::uint8) 0x1f));
    g.drawRoundedRectangle (body, kBodyRadius, 1.0f);

    const auto titleFont = makeUiFontSemiBold (16.0f);
    const float w = titleFont.getStringWidthFloat (title) + 12.0f;
    g.setColour (colour);
    g.setFont (titleFont);
    g.drawText (title, juce::Rectangle<int> (4, 0, (int) w, lineHeight), juce::Justification::centredLeft, false);

    // At scale 1, width 300 and w = 80, the warning runs from 84 to 244 and stays clear of the
    // count, which starts at 250.
    if (warning.isNotEmpty())
    {
        g.setColour (kWarningColour);
        g.setFont (makeUiFont (10.0f));
        g.drawText (warning, juce::Rectangle<int> ((int) (w + 4.0f), 0, getWidth() - (int) (60.0f * s) - (int) w, lineHeight),
                    juce::Justification::centredLeft, true);
    }

    g.setColour (kCountColour);
    g.setFont (makeUiFont (11.0f));
    g.drawText (juce::String (list.rows.size()), juce::Rectangle<int> (getWidth() - (int) (50.0f * s), 0, (int) (44.0f * s), lineHeight),
                juce::Justification::centredRight, false);
}
