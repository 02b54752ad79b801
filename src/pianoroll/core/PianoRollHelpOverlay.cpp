// Core: the Help overlay over the whole roll: the reference list of every gesture, filtered by its
// category tab and the search text, and the Customize Shortcuts page's list of rebindable keys.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/core/ShortcutHelpTable.h"
#include "settings/ShortcutRegistry.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <algorithm>

namespace
{
constexpr float kHelpRowHeight = 32.0f, kKeyRowHeight = 38.0f;

/** A thin thumb at the right of the list when the content is taller than the view. */
void paintListScrollbar (juce::Graphics& g, float trackX, float top, float visible, float content, float scroll, float s)
{
    if (content <= visible || visible <= 0.0f)
        return;

    const float thumb = std::max (20.0f * s, visible * visible / content);
    const float y = top + (visible - thumb) * juce::jlimit (0.0f, 1.0f, scroll / (content - visible));
    g.setColour (juce::Colour (0x40ffffff));
    g.fillRoundedRectangle (trackX, y, 4.0f * s, thumb, 2.0f * s);
}

void text (juce::Graphics& g, const juce::String& t, juce::Colour c, const juce::Font& f, juce::Rectangle<float> r,
           juce::Justification j = juce::Justification::centredLeft)
{
    g.setColour (c);
    g.setFont (f);
    g.drawText (t, r.toNearestIntEdges(), j, true);
}
} // namespace

void PianoRollEditor::paintShortcutOverlay (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const auto accent = ThemeManager::instance().getAccentColour();
    const float width = (float) getWidth(), height = (float) getHeight();

    g.setColour (juce::Colour (0xcc000000));
    g.fillAll();

    const float w = std::min (780.0f * s, width - 40.0f), h = std::min (720.0f * s, height - 40.0f);
    const float x = (width - w) / 2.0f, y = (height - h) / 2.0f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf2141418), x, y, juce::Colour (0xf20a0a0e), x, y + h, false));
    g.fillRoundedRectangle (x, y, w, h, 4.0f * s);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (x + s / 2.0f, y + s / 2.0f, w - s, h - s, 4.0f * s, s);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (x + 4.0f * s, y, w - 8.0f * s, s);

    const float cx = x + 20.0f * s, cw = w - 40.0f * s;
    const float listTop = y + 106.0f * s;

    if (shortcutPageOpen)
    {
        text (g, "Customize Shortcuts", juce::Colours::white, makeUiFontSemiBold (18.0f), { cx, y + 10.0f * s, cw, 24.0f * s });
        text (g, "Work in progress - rebinding may cause unexpected interactions", juce::Colour (0xfffbbf24),
              makeUiFontSemiBold (12.0f), { cx, y + 32.0f * s, cw, 18.0f * s });
        text (g, "Click to rebind  |  RClick clear  |  Esc cancel", juce::Colour (0xff64748b), makeUiFont (11.0f),
              { x + w - 320.0f * s, y + 12.0f * s, 300.0f * s, 22.0f * s }, juce::Justification::centredRight);

        const float bottomRow = y + h - 50.0f * s;
        const float listHeight = bottomRow - listTop - 4.0f * s;
        const auto& registry = ShortcutRegistry::instance();
        const auto& order = ShortcutRegistry::shortcutDisplayOrder;

        g.saveState();
        g.reduceClipRegion (juce::Rectangle<float> (x + 10.0f * s, listTop, w - 20.0f * s, listHeight).toNearestIntEdges());

        for (int k = 0; k < (int) order.size(); ++k)
        {
            const float top = listTop - helpListScroll + kKeyRowHeight * s * (float) k;
            if (top + kKeyRowHeight * s < listTop - kKeyRowHeight * s || top > listTop + listHeight + kKeyRowHeight * s)
                continue;

            const auto action = order[(size_t) k];
            const bool capturing = shortcutCapturing && shortcutCaptureAction == action;
            const bool primary = capturing && ! shortcutCaptureAlternative, alternate = capturing && shortcutCaptureAlternative;

            if (capturing)
            {
                g.setColour (juce::Colour (0xff1e3a5f));
                g.fillRoundedRectangle (cx, top, cw, 36.0f * s, 5.0f * s);
            }
            else if (k % 2 == 0)
            {
                g.setColour (juce::Colour (0x0cffffff));
                g.fillRect (cx, top, cw, 36.0f * s);
            }

            const auto chipColour = registry.isDefaultBinding (action) ? juce::Colour (0xff334155) : juce::Colour (0xff2563eb);
            const auto chip = [&] (float chipX, bool capture, bool has, const juce::String& label, bool isAlt)
            {
                const juce::Rectangle<float> r (chipX, top + 7.0f * s, 44.0f * s, 24.0f * s);
                g.setColour (capture ? accent : has ? chipColour : isAlt ? juce::Colour (0x20ffffff) : juce::Colour (0x40ef4444));
                g.fillRoundedRectangle (r, 5.0f * s);
                if (capture || has)
                    text (g, capture ? "..." : label, juce::Colours::white, makeUiFontSemiBold (14.0f), r, juce::Justification::centred);
                else if (isAlt)
                    text (g, "+", juce::Colour (0xff64748b), makeUiFontSemiBold (14.0f), r, juce::Justification::centred);
                else
                    text (g, "none", juce::Colour (0xffef4444), makeUiFontSemiBold (12.0f), r, juce::Justification::centred);
            };
            chip (cx + 10.0f * s, primary, registry.hasKey (action), registry.getKeyLabel (action), false);
            chip (cx + 60.0f * s, alternate, registry.hasAltKey (action), registry.getAltKeyLabel (action), true);

            const auto& binding = registry.getBinding (action);
            text (g, binding.displayName, juce::Colour (0xffe2e8f0), makeUiFont (14.0f), { cx + 114.0f * s, top, cw - 210.0f * s, 38.0f * s });
            text (g, binding.section, juce::Colour (0xff64748b), makeUiFont (12.0f), { cx + cw - 90.0f * s, top, 80.0f * s, 38.0f * s },
                  juce::Justification::centredRight);
        }

        paintListScrollbar (g, x + w - 28.0f * s, listTop, listHeight, (float) order.size() * kKeyRowHeight * s, helpListScroll, s);
        g.restoreState();

        if (shortcutPageMessage.isNotEmpty())
            text (g, shortcutPageMessage, juce::Colour (0xfffbbf24), makeUiFont (12.0f), { cx, bottomRow, w - 278.0f * s, 36.0f * s });

        const auto layout = layoutShortcutOverlay();
        shortcutScrollThumbBounds = layout.thumb;
        for (const auto& [button, label] : { std::pair (layout.reset, "Reset Defaults"), std::pair (layout.done, "Done") })
        {
            g.setColour (juce::Colour (0xff334155));
            g.fillRoundedRectangle (button, 6.0f * s);
            text (g, label, juce::Colour (0xffe2e8f0), makeUiFontSemiBold (13.0f), button, juce::Justification::centred);
        }
        return;
    }

    text (g, "Glimmerode Shortcuts", juce::Colours::white, makeUiFontSemiBold (16.0f), { cx, y + 16.0f * s, cw, 20.0f * s });
    text (g, "Press ? to close  |  Type to search", juce::Colour (0xff64748b), makeUiFont (10.0f),
          { x + w - 220.0f * s, y + 16.0f * s, 200.0f * s, 20.0f * s }, juce::Justification::centredRight);

    const juce::Rectangle<float> search (cx, y + 44.0f * s, cw, 26.0f * s);
    g.setColour (juce::Colour (0xff0f172a));
    g.fillRoundedRectangle (search, 6.0f * s);
    g.setColour (juce::Colour (0xff475569));
    g.drawRoundedRectangle (search, 6.0f * s, s);
    if (helpSearchText.isEmpty())
        text (g, "  Search shortcuts...", juce::Colour (0xff64748b), makeUiFont (12.0f), search);
    else
        text (g, "  " + helpSearchText, juce::Colours::white, makeUiFont (12.0f), search);

    const auto& tabs = shortcutHelpTabNames();
    const float tabWidth = (cw - 28.0f * s) / 8.0f;
    for (int i = 0; i < tabs.size(); ++i)
    {
        const juce::Rectangle<float> r (cx + (float) i * (tabWidth + 4.0f * s), y + 78.0f * s, tabWidth, 20.0f * s);
        g.setColour (i == helpCategoryTab ? accent : juce::Colour (0xff263345));
        g.fillRoundedRectangle (r, 4.0f * s);
        text (g, tabs[i], i == helpCategoryTab ? juce::Colours::white : juce::Colour (0xff94a3b8), makeUiFontSemiBold (9.0f), r,
              juce::Justification::centred);
    }

    const auto rows = filterShortcutHelpRows (buildShortcutHelpRows(), helpCategoryTab, helpSearchText);
    const float listHeight = y + h - listTop - 70.0f * s;
    const auto keyFont = makeUiFontSemiBold (14.0f);
    float widest = 0.0f;
    for (const auto& row : rows)
        widest = std::max (widest, keyFont.getStringWidthFloat (row.key));

    const float keyWidth = std::min (std::max (220.0f * s, widest + 12.0f * s), w / 2.0f);
    const float keyX = cx + 10.0f * s, descriptionX = keyX + keyWidth + 5.0f * s;
    const float descriptionWidth = std::max (40.0f, cx + w - 40.0f * s - descriptionX);
    const float rowHeight = kHelpRowHeight * s;

    g.saveState();
    g.reduceClipRegion (juce::Rectangle<float> (cx, listTop, cw, listHeight).toNearestIntEdges());

    for (int k = 0; k < (int) rows.size(); ++k)
    {
        const float top = listTop - helpListScroll + (float) k * rowHeight;
        if (top + rowHeight < listTop - rowHeight || top > listTop + listHeight + rowHeight)
            continue;

        if (k % 2 == 0)
        {
            g.setColour (juce::Colour (0x0cffffff));
            g.fillRect (cx, top, cw, rowHeight);
        }

        text (g, rows[(size_t) k].key, juce::Colour (0xffe2e8f0), keyFont, { keyX, top, keyWidth, rowHeight });
        text (g, rows[(size_t) k].description, juce::Colour (0xff94a3b8), makeUiFont (14.0f), { descriptionX, top, descriptionWidth, rowHeight });
    }

    paintListScrollbar (g, x + w - 28.0f * s, listTop, listHeight, (float) rows.size() * rowHeight, helpListScroll, s);
    g.restoreState();

    text (g, juce::String ((int) rows.size()) + " commands", juce::Colour (0xff475569), makeUiFont (11.0f),
          { x + w - 140.0f * s, y + h - 50.0f * s, 120.0f * s, 20.0f * s }, juce::Justification::centredRight);

    const auto buttonFont = makeUiFontSemiBold (16.0f);
    const auto layout = layoutShortcutOverlay();
    const auto button = layout.customize;
    shortcutScrollThumbBounds = layout.thumb;
    g.setColour (juce::Colour (0xff334155));
    g.fillRoundedRectangle (button, 6.0f * s);
    g.setColour (juce::Colour (0xff94a3b8));
    g.drawRoundedRectangle (button, 6.0f * s, s);
    text (g, "Customize Shortcuts", juce::Colour (0xffe2e8f0), buttonFont, button, juce::Justification::centred);
}
