// Side panels: the Help / Quick Start card in the grid's bottom-right corner: its layout, which
// grows with the selected tab's hint lines, and its painter.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/PanelLook.h"
#include "pianoroll/panels/SegmentLook.h"
#include "pianoroll/panels/SegmentPath.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/panels/RollCardBounds.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
constexpr float kMaxWidth = 560.0f, kBaseHeight = 124.0f, kRowHeight = 30.0f, kRendererRow = 30.0f;
constexpr float kTabWidth = 62.0f, kTabHeight = 26.0f, kTabTop = 40.0f;
constexpr float kScaleWidth = 36.0f, kThemeWidth = 52.0f, kStripHeight = 26.0f;
constexpr float kFooterHeight = 38.0f, kLinkLeft = 138.0f, kMinLinkWidth = 76.0f;
constexpr float kSegmentRadius = 3.0f, kSegmentCut = 5.0f;
constexpr float kUiScales[] = { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };

void paintCheckBox (juce::Graphics& g, juce::Rectangle<float> box, bool ticked, juce::Colour accent, float s)
{
    g.setColour (ticked ? accent : juce::Colour (0xff475569));
    g.fillRoundedRectangle (box, 3.0f * s);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (box, 3.0f * s, 0.8f);
    if (ticked)
        SegmentLook::paintTick (g, box, juce::Colours::white);
}

void paintRule (juce::Graphics& g, float x, float y, float w)
{
    g.setColour (juce::Colour (0xff334155).withAlpha (0.5f));
    g.fillRect (x, y, w, 1.0f);
}
} // namespace

int RollSettingsPanels::helpTabIndex = 0;

int RollSettingsPanels::HelpPanelLayout::selectedTab() noexcept
{
    return std::clamp (RollSettingsPanels::helpTabIndex, 0, HelpHints::numTabs - 1);
}

RollSettingsPanels::HelpPanelLayout RollSettingsPanels::layoutHelpPanel() const
{
    HelpPanelLayout l;
    const float s = currentUiScaleFactor();
    l.s = s;
    l.lines = HelpHints::linesOf (HelpPanelLayout::selectedTab());
    const int rows = (l.lines.size() + 1) / 2;
    const float renderer = helpRendererRowOpen ? kRendererRow * s : 0.0f;
    const float w = std::min (static_cast<float> (roll.getWidth()) - 40.0f, kMaxWidth * s);
    const float h = kBaseHeight * s + kRowHeight * s * static_cast<float> (rows) + renderer;

    // The card's bottom-right corner sits on the "?" button's; before the button is first painted,
    // on the grid's bottom-right corner.
    const auto anchor = roll.cardBounds->helpButtonBounds.isEmpty() ? RollCoordinateSteps { roll }.getGridArea().toFloat().getBottomRight()
                                                   : roll.cardBounds->helpButtonBounds.getBottomRight();
    l.panel = { anchor.x - w, anchor.y - h, w, h };
    const float x = l.panel.getX(), y = l.panel.getY();

    l.close = { x + w - 38.0f * s, y + 8.0f * s, 24.0f * s, 24.0f * s };
    const float stripLeft = x + (w - 7.0f * kTabWidth * s) / 2.0f;
    for (size_t j = 0; j < l.tabs.size(); ++j)
        l.tabs[j] = { stripLeft + kTabWidth * s * static_cast<float> (j), y + kTabTop * s, kTabWidth * s, kTabHeight * s };

    l.footerTop = y + h - kFooterHeight * s - renderer;
    const float f = l.footerTop;
    l.startup = { x + 16.0f * s, f + 10.0f * s, 120.0f * s, 18.0f * s };
    l.themePair = { x + w - 16.0f * s - 2.0f * kThemeWidth * s, f + 6.0f * s, 2.0f * kThemeWidth * s, kStripHeight * s };
    const float scalesLeft = l.themePair.getX() - 10.0f * s - 5.0f * kScaleWidth * s;
    for (size_t i = 0; i < l.scales.size(); ++i)
        l.scales[i] = { scalesLeft + kScaleWidth * s * static_cast<float> (i), f + 6.0f * s, kScaleWidth * s, kStripHeight * s };

    const float linkLeft = x + kLinkLeft * s, linkWidth = scalesLeft - 8.0f * s - linkLeft;
    if (linkWidth > kMinLinkWidth * s)
        l.rendererLink = { linkLeft, f, linkWidth, kFooterHeight * s };
    if (helpRendererRowOpen)
        l.rendererRow = { x + 16.0f * s, f + kFooterHeight * s, w - 32.0f * s, kRendererRow * s };
    return l;
}

void PianoRollEditor::paintHelpPanel (juce::Graphics& g)
{
    const auto l = settingsPanels->layoutHelpPanel();
    helpOverlay->helpPanelTop = static_cast<int> (l.panel.getY());
    const float s = l.s, x = l.panel.getX(), y = l.panel.getY(), w = l.panel.getWidth();
    const auto accent = ThemeManager::instance().getAccentColour();
    auto& settings = UserSettings::instance();

    PanelLook::paintBody (g, l.panel, { 0xf20e1220, 0xf2060a12, PanelLook::controlBorder, 6.0f });

    // Title: "Quick Start " + "// " in the accent + "Help", each part after the previous one.
    {
        const auto font = makeUiFontSemiBold (20.0f);
        g.setFont (font);
        float tx = x + 16.0f * s;
        const std::pair<const char*, juce::Colour> parts[] = { { "Quick Start ", juce::Colours::white }, { "// ", accent },
                                                               { "Help", juce::Colours::white } };
        for (const auto& [text, colour] : parts)
        {
            const float partWidth = font.getStringWidthFloat (text);
            g.setColour (colour);
            g.drawText (text, juce::Rectangle<float> (tx, y + 8.0f * s, partWidth + 2.0f, 26.0f * s), juce::Justification::centredLeft, false);
            tx += partWidth;
        }
        SegmentLook::paintCross (g, l.close, juce::Colour (PanelLook::labelColour), 9.0f * s);
    }

    // Tabs.
    const int selected = RollSettingsPanels::HelpPanelLayout::selectedTab();
    const auto strip = l.tabs.front().getUnion (l.tabs.back());
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (strip.getX() + 0.5f * s, strip.getY() + 2.0f * s, strip.getWidth() - s, strip.getHeight(), 4.0f * s);
    for (int j = 0; j < HelpHints::numTabs; ++j)
    {
        const auto tab = l.tabs[(size_t) j];
        const bool first = j == 0, last = j == HelpHints::numTabs - 1, active = j == selected;
        const auto shape = makeSegmentPath (tab, kSegmentRadius * s, kSegmentCut * s, first, last);
        SegmentLook::paint (g, shape, tab, active, accent, {}, makeDisplayFontSemiBold (13.0f));
        g.setColour (active ? juce::Colours::white.withAlpha (0.18f) : juce::Colour (0x15ffffff));
        const float inset = first ? 3.0f * s : 0.0f, shortBy = last ? 5.0f * s : 0.0f;
        g.fillRect (tab.getX() + inset, tab.getY(), tab.getWidth() - inset - shortBy, active ? 1.2f : 1.0f);
        if (j > 0)
            SegmentLook::paintDivider (g, tab.getX(), tab, s);

        const auto label = HelpHints::tabName (j);
        g.setFont (makeDisplayFontSemiBold (13.0f));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawText (label, tab.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (active ? juce::Colours::white : juce::Colour (0xff94a3b8));
        g.drawText (label, tab, juce::Justification::centred, false);
    }

    // Hint lines in two columns.
    const float columnWidth = (w - 48.0f * s) / 2.0f;
    g.setFont (makeUiFont (15.0f));
    for (int k = 0; k < l.lines.size(); ++k)
    {
        const float cx = x + 24.0f * s + static_cast<float> (k % 2) * columnWidth;
        const float top = y + (78.0f + kRowHeight * static_cast<float> (k / 2)) * s;
        g.setColour (accent.withAlpha (0.65f));
        g.fillEllipse (cx, top + 15.0f * s - 3.5f * s, 7.0f * s, 7.0f * s);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.drawText (l.lines[k], juce::Rectangle<float> (cx + 14.0f * s, top, columnWidth - 18.0f * s, kRowHeight * s),
                    juce::Justification::centredLeft, true);
    }

    // Footer: Show on Startup, Laggy or glitchy?, UI scale, Dark / Light.
    const float f = l.footerTop;
    paintRule (g, x + 16.0f * s, f, w - 32.0f * s);
    paintCheckBox (g, { x + 16.0f * s, f + 12.0f * s, 14.0f * s, 14.0f * s }, settings.getShowQuickStartOnOpen(), accent, s);
    g.setFont (makeUiFont (11.0f));
    g.setColour (juce::Colour (0xffcbd5e1));
    g.drawText ("Show on Startup", juce::Rectangle<float> (x + 35.0f * s, f + 12.0f * s, 104.0f * s, 14.0f * s),
                juce::Justification::centredLeft, false);

    if (! l.rendererLink.isEmpty())
    {
        g.setColour (settingsPanels->helpRendererRowOpen ? accent : juce::Colour (0xff7c8ba1));
        g.drawText ("Laggy or glitchy?", l.rendererLink, juce::Justification::centred, false);
    }

    const float factor = currentUiScaleFactor();
    const char* const scaleLabels[] = { "100%", "125%", "150%", "175%", "200%" };
    for (size_t i = 0; i < l.scales.size(); ++i)
    {
        const auto r = l.scales[i];
        const auto shape = makeSegmentPath (r, kSegmentRadius * s, kSegmentCut * s, i == 0, i + 1 == l.scales.size());
        SegmentLook::paint (g, shape, r, std::abs (factor - kUiScales[i]) < 0.01f, accent, scaleLabels[i], makeDisplayFontSemiBold (11.0f));
        if (i > 0)
            SegmentLook::paintDivider (g, r.getX(), r, s);
    }

    const bool dark = currentThemeBackground().getBrightness() < 0.5f;
    const auto darkHalf = l.themePair.withWidth (kThemeWidth * s), lightHalf = darkHalf.translated (kThemeWidth * s, 0.0f);
    SegmentLook::paint (g, makeSegmentPath (darkHalf, kSegmentRadius * s, kSegmentCut * s, true, false), darkHalf, dark,
                        accent, "Dark", makeDisplayFontSemiBold (11.0f));
    SegmentLook::paint (g, makeSegmentPath (lightHalf, kSegmentRadius * s, kSegmentCut * s, false, true), lightHalf, ! dark,
                        accent, "Light", makeDisplayFontSemiBold (11.0f));
    SegmentLook::paintDivider (g, lightHalf.getX(), lightHalf, s);

    if (! l.rendererRow.isEmpty())
    {
        const float rowTop = l.rendererRow.getY();
        paintRule (g, x + 16.0f * s, rowTop, w - 32.0f * s);
        paintCheckBox (g, { x + 16.0f * s, rowTop + 8.0f * s, 14.0f * s, 14.0f * s }, settings.getUseSoftwareRenderer(), accent, s);
        g.setFont (makeUiFont (11.0f));
        g.setColour (juce::Colour (0xffcbd5e1));
        g.drawText ("Compatibility renderer - slower, fixes rare display glitches",
                    juce::Rectangle<float> (x + 36.0f * s, rowTop, w - 52.0f * s, kRendererRow * s), juce::Justification::centredLeft, true);
    }
}
