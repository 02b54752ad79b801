// Core: the Help overlay over the whole roll: the reference list of every gesture, filtered by its
// category tab and the search text, and the Customize Shortcuts page with its Keys and Modifiers tabs.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/core/ShortcutHelpTable.h"
#include "pianoroll/paint/CardDrawing.h"
#include "settings/ShortcutRegistry.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>

namespace
{
// Heights are unscaled; the painters multiply them by the UI scale. The shortcut rows use a pitch
// of 38 but fill only 36 of it, which leaves a gap of 2 between their bands.
constexpr float kHelpRowHeight = 32.0f, kKeyRowHeight = 38.0f;

// The thumb length follows the share of the list in view, so a very long list would shrink it to a
// sliver. The minimum keeps it big enough to grab.
constexpr float kScrollbarWidth = 8.0f, kMinScrollThumb = 28.0f, kScrollbarRadius = 4.0f;
constexpr float kThumbHoverAlpha = 0.85f;
// The integer type matters: juce::Colour::withAlpha reads a uint8 as 0 to 255 but a float as 0 to
// 1. Here 0x38 is 56 of 255, about 22 percent.
constexpr juce::uint8 kThumbHighlightAlpha = 0x38;

// Takes the colour before the font, while drawCardText wants the font first; the swap happens
// here, so calls to the two are not interchangeable.
void text (juce::Graphics& g, const juce::String& t, juce::Colour c, const juce::Font& f, juce::Rectangle<float> r,
           juce::Justification j = juce::Justification::centredLeft)
{
    drawCardText (g, t, f, c, r, j);
}
} // namespace

// Does more than paint: it sets the scroll limit, pulls the offset back to it and stores the track
// and thumb rectangles. The help list and the shortcut list both end with this call and share the
// same offset and limit, so a change to these fields reaches both.
void RollCoreSteps::paintPanelScrollbar (juce::Graphics& g, float x, float y, float visibleHeight, float contentHeight, float s)
{
    auto& overlay = *roll.helpOverlay;
    // With 1000 px of rows in a 400 px view the limit is 600, and an offset of 700 left from a
    // longer list becomes 600. A list that fits gives a limit of 0, which also returns the offset
    // to the top.
    overlay.panelScrollMax = std::max (0.0f, contentHeight - visibleHeight);
    overlay.panelScrollOffset = std::min (overlay.panelScrollOffset, overlay.panelScrollMax);

    // A list that fits leaves nothing for a press to grab.
    if (overlay.panelScrollMax <= 0.0f || visibleHeight <= 0.0f)
    {
        overlay.panelScrollTrack = {};
        roll.cardBounds->panelScrollThumb = {};
        return;
    }

    const float width = kScrollbarWidth * s, radius = kScrollbarRadius * s;
    // A 400 px view of 1000 px of rows gives a thumb of 160 px. With 8000 px of rows the share
    // would be 20 px, so the minimum of 28 applies at scale 1. The early return above guarantees
    // that contentHeight is greater than zero here.
    const float thumbHeight = std::max (visibleHeight * visibleHeight / contentHeight, kMinScrollThumb * s);
    // The offset as a fraction of its limit is mapped onto the free travel of the thumb. At offset
    // 300 of 600, with a 160 px thumb in a 400 px track, the thumb starts 120 px below y and so
    // touches both ends of the track exactly at the two limits.
    const float thumbY = y + overlay.panelScrollOffset / overlay.panelScrollMax * (visibleHeight - thumbHeight);
    const juce::Rectangle<float> track (x, y, width, visibleHeight), thumb (x, thumbY, width, thumbHeight);
    overlay.panelScrollTrack = track;
    roll.cardBounds->panelScrollThumb = thumb;

    g.setColour (juce::Colour (0x28000000));
    g.fillRoundedRectangle (track, radius);

    // A drag is tested before hover, so the thumb keeps its full accent colour while it is held,
    // wherever the pointer is.
    const bool dragged = roll.gesture->panelScrollDragging, hovered = roll.hoverHints->panelScrollHovered;
    const auto accent = ThemeManager::instance().getAccentColour();
    g.setColour (dragged ? accent.withAlpha (1.0f) : hovered ? accent.withAlpha (kThumbHoverAlpha) : juce::Colour (0xff475569));
    g.fillRoundedRectangle (thumb.reduced (1.0f), radius - 1.0f);

    if (dragged || hovered)
    {
        g.setColour (juce::Colours::white.withAlpha (kThumbHighlightAlpha));
        // A one pixel highlight just inside the top edge of the thumb. Its insets do not scale
        // with s, and the width is held at zero or more for a very narrow thumb.
        g.fillRoundedRectangle (thumb.getX() + 1.0f, thumb.getY() + 1.0f, std::max (thumb.getWidth() - 2.0f, 0.0f), 2.0f, 1.0f);
    }
}

// Paints from back to front: the dimmed roll, the card, then either the customize page or the
// searchable list. All positions derive from the card corner and the scale s, so moving one band
// means checking the offsets of its neighbours.
void PianoRollEditor::paintShortcutOverlay (juce::Graphics& g)
{
    const float s = currentUiScaleFactor();
    const auto accent = ThemeManager::instance().getAccentColour();
    const float width = (float) getWidth(), height = (float) getHeight();

    g.setColour (juce::Colour (0xcc000000));
    g.fillAll();

    // The margin of 40 px is not scaled, so a small window still shows 20 px of backdrop on either
    // side of the card. A 600 px wide window at scale 1 gives a card 560 px wide that starts at x
    // = 20.
    const float w = std::min (780.0f * s, width - 40.0f), h = std::min (720.0f * s, height - 40.0f);
    const float x = (width - w) / 2.0f, y = (height - h) / 2.0f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf2141418), x, y, juce::Colour (0xf20a0a0e), x, y + h, false));
    g.fillRoundedRectangle (x, y, w, h, 4.0f * s);
    g.setColour (juce::Colour (0xff334155));
    // The outline is s thick and drawn centred on its path, so the path is moved in by half of
    // that to keep the stroke inside the card.
    g.drawRoundedRectangle (x + s / 2.0f, y + s / 2.0f, w - s, h - s, 4.0f * s, s);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (x + 4.0f * s, y, w - 8.0f * s, s);

    const float cx = x + 20.0f * s, cw = w - 40.0f * s;
    // The bands above stack up to this value: the search box covers 44 to 70, the tabs 78 to 98,
    // and the list starts 8 below them.
    const float listTop = y + 106.0f * s;

    // The customize page reuses the backdrop and card painted above, and the return keeps the
    // search box, tabs and help rows from being drawn over it.
    if (helpOverlay->shortcutEditMode)
    {
        helpOverlay->paintCustomizeShortcutsPage (g, { x, y, w, h });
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
    if (helpOverlay->shortcutOverlayText.isEmpty())
        text (g, "  Search shortcuts...", juce::Colour (0xff64748b), makeUiFont (12.0f), search);
    else
        text (g, "  " + helpOverlay->shortcutOverlayText, juce::Colours::white, makeUiFont (12.0f), search);

    const auto& tabs = shortcutHelpTabNames();
    // The width is worked out for eight tabs with seven gaps of 4. At scale 1 and a 780 px card,
    // cw is 740, a tab is 89 wide and the last one ends at 7 * 93 + 89 = 740. The loop follows the
    // name list instead, so a change in the number of names needs a change here too.
    const float tabWidth = (cw - 28.0f * s) / 8.0f;
    for (int i = 0; i < tabs.size(); ++i)
    {
        const juce::Rectangle<float> r (cx + (float) i * (tabWidth + 4.0f * s), y + 78.0f * s, tabWidth, 20.0f * s);
        g.setColour (i == helpOverlay->helpSection ? accent : juce::Colour (0xff263345));
        g.fillRoundedRectangle (r, 4.0f * s);
        text (g, tabs[i], i == helpOverlay->helpSection ? juce::Colours::white : juce::Colour (0xff94a3b8), makeUiFontSemiBold (9.0f), r,
              juce::Justification::centred);
    }

    // The rows are built and filtered again on each paint, so the key column width, the scroll
    // range and the command count below all follow the current tab and search text.
    const auto rows = filterShortcutHelpRows (buildShortcutHelpRows(), helpOverlay->helpSection, helpOverlay->shortcutOverlayText);
    // Leaves 70 at the foot of the card for the count and the button. At scale 1 a 720 px card has
    // a list height of 720 - 106 - 70 = 544.
    const float listHeight = y + h - listTop - 70.0f * s;
    const auto keyFont = makeUiFontSemiBold (14.0f);
    float widest = 0.0f;
    for (const auto& row : rows)
        widest = std::max (widest, keyFont.getStringWidthFloat (row.key));

    // The key column starts at 220, widens for the longest key text plus 12 of padding, and stops
    // at half the card. At scale 1 on a 780 px card, a longest text of 300 gives 312 and one of
    // 500 gives 390. The cap is applied last, so on a 400 px card it beats the 220 floor and
    // yields 200.
    const float keyWidth = std::min (std::max (220.0f * s, widest + 12.0f * s), w / 2.0f);
    const float keyX = cx + 10.0f * s, descriptionX = keyX + keyWidth + 5.0f * s;
    // The column runs to the right edge of the content; the floor of 40 px keeps the width
    // positive when little room is left.
    const float descriptionWidth = std::max (40.0f, cx + w - 40.0f * s - descriptionX);
    const float rowHeight = kHelpRowHeight * s;

    g.saveState();
    // Rows scroll by whole pixels of offset, not whole rows, so the first and last visible ones
    // may be cut. The clip keeps them off the tabs and the bottom row until restoreState lifts it.
    g.reduceClipRegion (juce::Rectangle<float> (cx, listTop, cw, listHeight).toNearestIntEdges());

    for (int k = 0; k < (int) rows.size(); ++k)
    {
        const float top = listTop - helpOverlay->panelScrollOffset + (float) k * rowHeight;
        // Skips rows that lie more than a full row height outside the list. Rows that are partly
        // visible pass the test and are trimmed by the clip.
        if (top + rowHeight < listTop - rowHeight || top > listTop + listHeight + rowHeight)
            continue;

        // The stripe goes by the index in the filtered list, not by screen position, so it travels
        // with its row while scrolling.
        if (k % 2 == 0)
        {
            g.setColour (juce::Colour (0x0cffffff));
            g.fillRect (cx, top, cw, rowHeight);
        }

        text (g, rows[(size_t) k].key, juce::Colour (0xffe2e8f0), keyFont, { keyX, top, keyWidth, rowHeight });
        text (g, rows[(size_t) k].description, juce::Colour (0xff94a3b8), makeUiFont (14.0f), { descriptionX, top, descriptionWidth, rowHeight });
    }

    // Runs even when the filter leaves no rows: the content height is then zero and the call
    // clears the stored track and thumb. The bar takes the last 8 of the content width, from 28 to
    // 20 short of the card edge.
    RollCoreSteps { *this }.paintPanelScrollbar (g, x + w - 28.0f * s, listTop, listHeight, (float) rows.size() * rowHeight, s);
    g.restoreState();

    text (g, juce::String ((int) rows.size()) + " commands", juce::Colour (0xff475569), makeUiFont (11.0f),
          { x + w - 140.0f * s, y + h - 50.0f * s, 120.0f * s, 20.0f * s }, juce::Justification::centredRight);

    const auto buttonFont = makeUiFontSemiBold (16.0f);
    const auto layout = settingsPanels->layoutShortcutOverlay();
    const auto button = layout.customize;
    // The same rectangle is stored and painted, so the recorded button bounds match what is on
    // screen.
    helpOverlay->customizeButtonBounds = button;
    g.setColour (juce::Colour (0xff334155));
    g.fillRoundedRectangle (button, 6.0f * s);
    g.setColour (juce::Colour (0xff94a3b8));
    g.drawRoundedRectangle (button, 6.0f * s, s);
    text (g, "Customize Shortcuts", juce::Colour (0xffe2e8f0), buttonFont, button, juce::Justification::centred);
}

// Expects the card background to be painted already. The rows come first and the header band
// later, so the title and tabs end up on top; the tab strip position also fixes where the list
// begins.
void RollHelpOverlay::paintCustomizeShortcutsPage (juce::Graphics& g, juce::Rectangle<float> card)
{
    const float s = currentUiScaleFactor();
    const auto accent = ThemeManager::instance().getAccentColour();
    const float x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();
    const float cx = x + 20.0f * s, cw = w - 40.0f * s;
    const float bottomRow = y + h - 50.0f * s;
    // Centres two tabs of 160 with a gap of 6, which is 326 in total. On a 780 px card at scale 1
    // the strip starts 227 from the card's left edge.
    const float tabsLeft = x + (w - (2.0f * 160.0f * s + 6.0f * s)) / 2.0f, tabsTop = y + 56.0f * s;
    const float listTop = tabsTop + 40.0f * s + 10.0f * s;
    auto& registry = ShortcutRegistry::instance();

    // Page 1 is Modifiers, matching the index in tabNames below; any other value paints the key
    // rows.
    if (shortcutPage == 1)
    {
        // The Modifiers tab has no list to scroll: no scroll bar is left for a press to find.
        panelScrollTrack = {};
        panelScrollMax = 0.0f;
        roll.cardBounds->panelScrollThumb = {};
        paintModifierRows (g, cx, cw, listTop);
    }
    else
        paintShortcutKeyRows (g, card, listTop, bottomRow - listTop - 4.0f * s);

    // The bottom row: the buttons and, left of them, the conflict line or the status text.
    const bool conflict = registry.hasModifierConflict();
    const auto buttonFont = makeUiFontSemiBold (14.0f);
    // The button rectangles come from the shared layout and are stored before drawing, so the
    // painted buttons and the recorded bounds agree.
    const auto layout = roll.settingsPanels->layoutShortcutOverlay();
    resetDefaultsBounds = layout.reset;
    doneButtonBounds = layout.done;
    paintBevelledButton (g, resetDefaultsBounds,
                         { 3.0f * s, 6.0f * s, 0.8f * s, juce::Colour (0xff5f1a1a), juce::Colour (0xff3f0d0d),
                           juce::Colour (0xffef4444).withAlpha (0.4f), juce::Colour (0xfffca5a5), std::nullopt },
                         "Reset Defaults", buttonFont);
    // Used for Done while two modifiers conflict. Only the look changes here; the bounds of the
    // button stay set.
    const BevelledButtonLook greyed { 3.0f * s, 6.0f * s, 0.8f * s, juce::Colour (0xe0101820), juce::Colour (0xf0040810),
                                      juce::Colour (0xff475569), juce::Colour (0xff94a3b8), std::nullopt };
    const BevelledButtonLook lit { 3.0f * s, 6.0f * s, 0.8f * s, accent.darker (0.1f), accent.darker (0.4f), accent.darker (0.5f),
                                   juce::Colours::white, std::nullopt };
    paintBevelledButton (g, doneButtonBounds, conflict ? greyed : lit, "Done", buttonFont);

    // A conflict takes the line ahead of any status text, and with neither the space stays empty.
    const juce::Rectangle<float> statusBox (cx, bottomRow, w - 278.0f * s, 36.0f * s);
    if (conflict)
        drawCardText (g, "Resolve modifier conflicts to continue", makeUiFontSemiBold (12.0f), juce::Colour (0xffef4444), statusBox,
                      juce::Justification::centredLeft);
    else if (shortcutStatus.isNotEmpty())
        drawCardText (g, shortcutStatus, makeUiFont (12.0f), juce::Colour (0xfffbbf24), statusBox, juce::Justification::centredLeft);

    // The header band over the list, with the title, the warning and the hint.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf2141418), 0.0f, y + s, juce::Colour (0xf2121216), 0.0f, y + 103.0f * s, false));
    // Must be filled before the title, warning, hint and tabs, which it would otherwise cover. It
    // ends at 103, just above the list at 106, and is inset by s so that the card outline remains
    // visible.
    g.fillRect (x + s, y + s, w - 2.0f * s, 102.0f * s);
    text (g, "Customize Shortcuts", juce::Colours::white, makeUiFontSemiBold (18.0f), { cx, y + 10.0f * s, cw, 24.0f * s });
    text (g, "Work in progress - rebinding may cause unexpected interactions", juce::Colour (0xfffbbf24),
          makeUiFontSemiBold (12.0f), { cx, y + 32.0f * s, cw, 18.0f * s });
    text (g, "Click to rebind  |  RClick clear  |  Esc cancel", juce::Colour (0xff64748b), makeUiFont (11.0f),
          { x + w - 320.0f * s, y + 12.0f * s, 300.0f * s, 22.0f * s }, juce::Justification::centredRight);

    const char* const tabNames[] = { "Keys", "Modifiers" };
    for (int i = 0; i < 2; ++i)
    {
        // The step of 166 is the tab width of 160 plus the gap of 6 used for tabsLeft; the three
        // numbers have to change together.
        const juce::Rectangle<float> tab (tabsLeft + 166.0f * s * (float) i, tabsTop, 160.0f * s, 40.0f * s);
        const bool selected = i == shortcutPage;
        const BevelledButtonLook look = selected
            ? BevelledButtonLook { 4.0f * s, 7.0f * s, 0.8f * s, accent.darker (0.1f), accent.darker (0.4f), accent.darker (0.5f),
                                   juce::Colours::white,
                                   std::make_pair (juce::Rectangle<float> (tab.getX() + 4.0f * s, tabsTop, 149.0f * s, 1.2f * s),
                                                   juce::Colours::white.withAlpha (0.18f)) }
            : BevelledButtonLook { 4.0f * s, 7.0f * s, 0.8f * s, juce::Colour (0xe0080c14), juce::Colour (0xf0040810),
                                   juce::Colour (0xff475569), juce::Colour (0xff94a3b8),
                                   std::make_pair (juce::Rectangle<float> (tab.getX() + 4.0f * s, tabsTop, 149.0f * s, s),
                                                   juce::Colour (0x15ffffff)) };
        paintBevelledButton (g, tab, look, tabNames[i], makeUiFontSemiBold (16.0f));
    }
}

// Lays the rows out without a clip or scroll offset, so they all have to fit in the card. Colour
// tells the state of a row: red for a conflict, blue for a changed modifier and grey for one at
// its default.
void RollHelpOverlay::paintModifierRows (juce::Graphics& g, float cx, float cw, float listTop)
{
    const float s = currentUiScaleFactor();
    const auto& registry = ShortcutRegistry::instance();
    text (g, "Click modifier to cycle: Ctrl / Alt / Shift", juce::Colour (0xff94a3b8), makeUiFont (13.0f),
          { cx, listTop + 4.0f * s, cw, 22.0f * s });

    int k = 0;
    for (const auto id : ShortcutRegistry::modifierDisplayOrder)
    {
        // The first row starts 32 below listTop, 4 of inset plus 28 for the hint line. Rows are 48
        // apart and 46 high, so at scale 1 the third one starts at 32 + 96 = 128.
        const float r = listTop + 4.0f * s + 28.0f * s + 48.0f * s * (float) k;
        const bool conflicts = registry.modifierConflicts (id);
        juce::Colour chip;

        // A conflict is checked first, so it hides both the stripe and the default or changed
        // colour of the chip.
        if (conflicts)
        {
            g.setColour (juce::Colour (0x30ef4444));
            g.fillRoundedRectangle (cx, r, cw, 46.0f * s, 5.0f * s);
            chip = juce::Colour (0xffdc2626);
        }
        else
        {
            if (k % 2 == 0)
            {
                g.setColour (juce::Colour (0x0cffffff));
                g.fillRect (cx, r, cw, 46.0f * s);
            }
            chip = registry.isModifierDefault (id) ? juce::Colour (0xff334155) : juce::Colour (0xff2563eb);
        }

        const juce::Rectangle<float> chipBox (cx + 10.0f * s, r + 10.0f * s, 60.0f * s, 28.0f * s);
        g.setColour (chip);
        g.fillRoundedRectangle (chipBox, 5.0f * s);
        const auto& binding = registry.getModifierBinding (id);
        text (g, modifierChoiceLabel (binding), juce::Colours::white, makeUiFontSemiBold (13.0f), chipBox, juce::Justification::centred);
        text (g, binding.displayName, conflicts ? juce::Colour (0xfffca5a5) : juce::Colour (0xffe2e8f0), makeUiFont (14.0f),
              { cx + 80.0f * s, r, cw - 100.0f * s, 24.0f * s });
        const juce::Rectangle<float> below (cx + 80.0f * s, r + 22.0f * s, cw - 100.0f * s, 20.0f * s);
        // The second line holds either the name of the conflicting modifier or the description, so
        // the registry is asked for that name only when there is a conflict.
        if (conflicts)
            text (g, "Conflicts with " + registry.getConflictingModifierName (id), juce::Colour (0xffef4444), makeUiFontSemiBold (12.0f), below);
        else
            text (g, binding.description, juce::Colour (0xff64748b), makeUiFont (12.0f), below);
        ++k;
    }
}

// Walks the whole display order without a filter, drawing for each visible action a primary chip,
// an alternate chip, its name and its section. It shares the scroll state with the help list and,
// like it, hands the total height to the scroll bar painter at the end.
void RollHelpOverlay::paintShortcutKeyRows (juce::Graphics& g, juce::Rectangle<float> card, float listTop, float listHeight)
{
    const float s = currentUiScaleFactor();
    const auto accent = ThemeManager::instance().getAccentColour();
    const float x = card.getX(), w = card.getWidth();
    const float cx = x + 20.0f * s, cw = w - 40.0f * s;
    const auto& registry = ShortcutRegistry::instance();
    const auto& order = ShortcutRegistry::shortcutDisplayOrder;

    g.saveState();
    g.reduceClipRegion (juce::Rectangle<float> (x + 10.0f * s, listTop, w - 20.0f * s, listHeight).toNearestIntEdges());

    for (int k = 0; k < (int) order.size(); ++k)
    {
        const float top = listTop - panelScrollOffset + kKeyRowHeight * s * (float) k;
        if (top + kKeyRowHeight * s < listTop - kKeyRowHeight * s || top > listTop + listHeight + kKeyRowHeight * s)
            continue;

        const auto action = order[(size_t) k];
        // Only the row whose action is being captured is highlighted, and captureAlternate then
        // picks which of its two chips waits for a key. At most one of primary and alternate is
        // true.
        const bool capturing = captureActive && captureAction == action;
        const bool primary = capturing && ! captureAlternate, alternate = capturing && captureAlternate;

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

        // One test colours both chips of the row: grey when the action has its default binding,
        // blue when it does not.
        const auto chipColour = registry.isDefaultBinding (action) ? juce::Colour (0xff334155) : juce::Colour (0xff2563eb);
        // Capture comes before an existing key, so a bound chip shows dots while it is being
        // rebound. Without a key, the alternate chip is a faint plus sign, since a second key is
        // optional, and the primary one is a red "none".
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
        // The name ends 96 short of the right edge and the section starts 90 short of it, so the
        // two texts keep 6 between them.
        text (g, binding.displayName, juce::Colour (0xffe2e8f0), makeUiFont (14.0f), { cx + 114.0f * s, top, cw - 210.0f * s, 38.0f * s });
        text (g, binding.section, juce::Colour (0xff64748b), makeUiFont (12.0f), { cx + cw - 90.0f * s, top, 80.0f * s, 38.0f * s },
              juce::Justification::centredRight);
    }

    RollCoreSteps { roll }.paintPanelScrollbar (g, x + w - 28.0f * s, listTop, listHeight, (float) order.size() * kKeyRowHeight * s, s);
    g.restoreState();
}
