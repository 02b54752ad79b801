// Mouse handling: the presses of the shortcut overlay, which lists the roll's gestures and doubles
// as the shortcut editor (the keys of the rebindable actions and the two modifier bindings), and
// the overlay's layout that its painter draws from.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/core/ShortcutHelpTable.h"
#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include <algorithm>

namespace
{
// Sizes at scale 1. The layout multiplies width and height by the UI scale but leaves the margin
// unscaled: a panel cut down to fit stays 20 px clear of each edge, since it is centred and 40 px
// narrower or lower than the roll.
constexpr float kOverlayWidth = 780.0f, kOverlayHeight = 720.0f, kOverlayMargin = 40.0f;
// Offsets and row heights at scale 1, measured from the panel's top. The layout's content height
// and the press's row lookup both use kKeyRowHeight, so the two must go on sharing it.
constexpr float kListTop = 106.0f, kKeyRowHeight = 38.0f, kHelpRowHeight = 32.0f;
constexpr float kTrackGrow = 4.0f;                 // px around the scroll bar that still take a press
// Splits the help view's tab strip and caps helpSection at kNumSections - 1.
constexpr int kNumSections = 8;
constexpr float kPageTabWidth = 160.0f, kPageTabGap = 6.0f;
// With a step of 48 and a height of 28, the modifier boxes start at 148, 196, 244 and so on, and
// the 20 px between two boxes take no press.
constexpr float kModifierRowTop = 148.0f, kModifierRowStep = 48.0f, kModifierRowHeight = 28.0f;
constexpr float kKeyBoxWidth = 44.0f, kKeyBoxHeight = 24.0f;

juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

// Cycles ctrl, alt, shift and back to ctrl. rawctrl is never handed out here, but a binding that
// already holds it steps on to ctrl.
ModifierChoice nextModifierChoice (ModifierChoice choice)
{
    switch (choice)
    {
        case ModifierChoice::ctrl:  return ModifierChoice::alt;
        case ModifierChoice::alt:   return ModifierChoice::shift;
        case ModifierChoice::shift:
        case ModifierChoice::rawctrl:
        default:                    return ModifierChoice::ctrl;
    }
}
} // namespace

// Worked out afresh on each call from the roll's size, the UI scale and the overlay's mode, page,
// section and search text. Nothing is cached, so a caller that changes one of these must ask again
// for current bounds.
RollSettingsPanels::ShortcutOverlayLayout RollSettingsPanels::layoutShortcutOverlay() const
{
    ShortcutOverlayLayout l;
    const float s = l.s = currentUiScaleFactor();
    // At scale 1 a roll 1000 px wide gives the full 780, and one 600 px wide gives 560.
    const float w = std::min (kOverlayWidth * s, static_cast<float> (roll.getWidth()) - kOverlayMargin);
    const float h = std::min (kOverlayHeight * s, static_cast<float> (roll.getHeight()) - kOverlayMargin);
    l.panel = juce::Rectangle<float> (w, h).withCentre (roll.getLocalBounds().toFloat().getCentre());
    const float x = l.panel.getX(), y = l.panel.getY();

    const auto buttonFont = makeUiFontSemiBold (16.0f);
    // The button grows with its label: 240 scaled px at least, or the text width plus 32 if that
    // is more.
    l.customize = { x + 20.0f * s, y + h - 52.0f * s,
                    std::max (240.0f * s, buttonFont.getStringWidthFloat ("Customize Shortcuts") + 32.0f * s), 40.0f * s };
    // Placed from the right edge. At scale 1 Done covers w - 100 to w - 20 and Reset w - 250 to w
    // - 110, which leaves 10 px between them.
    l.done = { x + w - 100.0f * s, y + h - 50.0f * s, 80.0f * s, 36.0f * s };
    l.reset = { x + w - 250.0f * s, y + h - 50.0f * s, 140.0f * s, 36.0f * s };

    const float listTop = y + kListTop * s;
    float visible = 0.0f, content = 0.0f;
    if (roll.helpOverlay->shortcutEditMode)
    {
        // At full height and scale 1 this is 720 - 50 - 106 - 4 = 560 px, so 20 actions of 38 px
        // (760) would leave 200 hidden. The list's lower edge, h - 54, is the one
        // pressShortcutOverlay tests as well.
        visible = y + h - 50.0f * s - listTop - 4.0f * s;
        // Only the key page scrolls. The modifier page counts as having no content, so its hidden
        // height comes out as 0.
        content = roll.helpOverlay->shortcutPage == 0 ? static_cast<float> (ShortcutRegistry::shortcutDisplayOrder.size()) * kKeyRowHeight * s : 0.0f;
    }
    else
    {
        visible = y + h - listTop - 70.0f * s;
        // Counts the rows left after the section and text filters, so typing in the search changes
        // how far the list can scroll. At full height and scale 1, 544 px are visible, which is
        // exactly 17 rows.
        content = static_cast<float> (filterShortcutHelpRows (buildShortcutHelpRows(), roll.helpOverlay->helpSection, roll.helpOverlay->shortcutOverlayText).size())
                  * kHelpRowHeight * s;
    }

    // The furthest the list can be scrolled, and 0 when everything fits.
    l.hidden = std::max (0.0f, content - visible);
    return l;
}

// Puts the overlay back to its help view, unscrolled and with an empty search, for the next
// opening. shortcutPage and helpSection are left alone, so those two are remembered. Nothing is
// written to the settings here.
void RollSettingsPanels::closeShortcutOverlay()
{
    roll.panelFlags.shortcutOverlayOpen = false;
    roll.helpOverlay->shortcutEditMode = false;
    roll.helpOverlay->captureActive = false;
    roll.helpOverlay->shortcutOverlayText.clear();
    roll.helpOverlay->panelScrollOffset = 0.0f;
    // An empty track is what makes pressShortcutOverlay pass over the scroll bar, so a stale one
    // would go on catching presses.
    roll.helpOverlay->panelScrollTrack = {};
    roll.helpOverlay->panelScrollMax = 0.0f;
    roll.cardBounds->panelScrollThumb = {};
    roll.gesture->panelScrollDragging = false;
}

// The first area that matches takes the press: the scroll bar, then in the help view its button
// and tabs, or in the editor Done, Reset, the page tabs, the outside and finally the page's own
// rows. The order matters because the row branches assume the press is inside the panel and on
// none of the buttons.
void RollMouseHandlers::pressShortcutOverlay (const juce::MouseEvent& e)
{
    const auto at = e.position;
    const auto l = roll.settingsPanels->layoutShortcutOverlay();
    const float s = l.s;
    const float x0 = l.panel.getX(), y0 = l.panel.getY(), w = l.panel.getWidth(), h = l.panel.getHeight();
    auto& registry = ShortcutRegistry::instance();
    const auto save = [] { UserSettings::instance().save(); };

    // The scroll bar as it was last painted: a press on the thumb grabs it where it was pressed,
    // one beside it on the track centres the thumb there; either way the drag goes on from there.
    const auto track = roll.helpOverlay->panelScrollTrack, thumb = roll.cardBounds->panelScrollThumb;
    if (! track.isEmpty() && roll.helpOverlay->panelScrollMax > 0.0f && track.expanded (kTrackGrow).contains (at))
    {
        // The grab is the distance from the thumb's top to the mouse. A thumb from 200 to 260
        // pressed at 215 gives 15, and a press beside it on the track gives half the height, 30.
        auto& grab = roll.settingsPanels->panelScrollGrabY;
        if (thumb.expanded (kTrackGrow).contains (at))
            grab = at.y - thumb.getY();
        else
        {
            grab = thumb.getHeight() / 2.0f;
            roll.settingsPanels->dragShortcutScrollbar (at.y);
        }
        roll.gesture->panelScrollDragging = true;
        roll.repaint();
        return;
    }

    if (! roll.helpOverlay->shortcutEditMode)
    {
        if (l.customize.contains (at))
        {
            // The page is not set, so the editor opens on the one last shown. The scroll offset
            // belongs to the help list and means nothing in the key list, hence the reset.
            roll.helpOverlay->shortcutEditMode = true;
            roll.helpOverlay->captureActive = false;
            roll.helpOverlay->shortcutStatus.clear();
            roll.helpOverlay->panelScrollOffset = 0.0f;
        }
        else if (at.y >= y0 + 78.0f * s && at.y <= y0 + 98.0f * s && at.x >= x0 + 20.0f * s && at.x <= x0 + w - 20.0f * s)
        {
            // The strip is inset by 20 on both sides and has seven gaps of 4, which makes 68. For
            // a 780 panel a tab is 712 / 8 = 89 wide and the step 93, so a press 200 px from the
            // panel's left gives (200 - 20) / 93, tab 1. A press in a gap counts for the tab on
            // its left.
            const float step = (w - 68.0f * s) / static_cast<float> (kNumSections) + 4.0f * s;
            roll.helpOverlay->helpSection = juce::jlimit (0, kNumSections - 1, static_cast<int> ((at.x - (x0 + 20.0f * s)) / step));
            roll.helpOverlay->panelScrollOffset = 0.0f;
        }
        else if (! l.panel.contains (at))
            roll.settingsPanels->closeShortcutOverlay();

        roll.repaint();
        return;
    }

    // A modifier conflict keeps the editor open on the page where it can be mended.
    const auto refuseToLeave = [&]
    {
        // Asked by both ways out of the editor, Done and a press outside the panel. Page 1 holds
        // the modifier rows.
        if (! registry.hasModifierConflict())
            return false;
        roll.helpOverlay->shortcutStatus = "Fix conflicts first!";
        roll.helpOverlay->shortcutPage = 1;
        return true;
    };

    // Two tabs of 160 and a gap of 6, centred. In a 780 panel they cover 227 to 387 and 393 to
    // 553.
    const float tabsLeft = l.panel.getCentreX() - kPageTabWidth * s - kPageTabGap * s / 2.0f;
    const bool onPageTabs = at.y >= y0 + 56.0f * s && at.y <= y0 + 96.0f * s && at.x >= tabsLeft
                            && at.x <= tabsLeft + (2.0f * kPageTabWidth + kPageTabGap) * s;

    if (l.done.contains (at))
    {
        if (! refuseToLeave())
        {
            // Done goes back to the help view; the overlay itself stays open.
            roll.helpOverlay->shortcutEditMode = false;
            roll.helpOverlay->captureActive = false;
            roll.helpOverlay->shortcutStatus.clear();
            save();
        }
    }
    else if (l.reset.contains (at))
    {
        // Acts and saves at once, without asking. A capture still waiting for a key is dropped.
        registry.resetToDefaults();
        roll.helpOverlay->captureActive = false;
        roll.helpOverlay->shortcutStatus = "Reset to defaults";
        save();
    }
    else if (onPageTabs)
    {
        // A press in the gap between the tabs is neither one, and is swallowed here without any
        // change.
        const bool second = at.x >= tabsLeft + (kPageTabWidth + kPageTabGap) * s;
        if (second || at.x <= tabsLeft + kPageTabWidth * s)
        {
            roll.helpOverlay->shortcutPage = second ? 1 : 0;
            roll.helpOverlay->captureActive = false;
            roll.helpOverlay->shortcutStatus.clear();
            roll.helpOverlay->panelScrollOffset = 0.0f;
            // The page being opened may have no scroll bar at all, so the old page's bar is
            // forgotten until a new one is painted.
            roll.helpOverlay->panelScrollTrack = {};
            roll.helpOverlay->panelScrollMax = 0.0f;
            roll.cardBounds->panelScrollThumb = {};
        }
    }
    else if (! l.panel.contains (at))
    {
        if (! refuseToLeave())
            roll.settingsPanels->closeShortcutOverlay();
    }
    else if (roll.helpOverlay->shortcutPage == 1)
    {
        const auto& order = ShortcutRegistry::modifierDisplayOrder;
        for (size_t i = 0; i < order.size(); ++i)
        {
            const float top = y0 + kModifierRowTop * s + kModifierRowStep * s * static_cast<float> (i);
            if (at.x < x0 + 30.0f * s || at.x > x0 + 90.0f * s || at.y < top || at.y > top + kModifierRowHeight * s)
                continue;

            const auto id = order[i];
            // The next choice is applied even if it clashes, so that the user can step through a
            // clashing choice to reach another. Such a state is reported but not saved, and
            // refuseToLeave holds the editor open until it is resolved.
            registry.setModifier (id, nextModifierChoice (registry.getModifierBinding (id).choice));
            const auto& binding = registry.getModifierBinding (id);
            if (registry.modifierConflicts (id))
                roll.helpOverlay->shortcutStatus = binding.displayName + " conflicts with " + registry.getConflictingModifierName (id);
            else
            {
                roll.helpOverlay->shortcutStatus = binding.displayName + " set to " + modifierChoiceLabel (binding);
                save();
            }
            break;
        }
    }
    else
    {
        const auto& order = ShortcutRegistry::shortcutDisplayOrder;
        const float listTop = y0 + kListTop * s;
        const bool inList = at.x >= x0 + 20.0f * s && at.x <= x0 + w - 20.0f * s && at.y >= listTop && at.y <= y0 + h - 54.0f * s;
        // With the list at 106, an offset of 50 and a press at 200, (200 - 106 + 50) / 38 gives
        // row 3. Its top is then at 106 - 50 + 114 = 170 and its key boxes cover 177 to 201.
        const int row = inList ? static_cast<int> ((at.y - listTop + roll.helpOverlay->panelScrollOffset) / (kKeyRowHeight * s)) : -1;

        if (row >= 0 && row < static_cast<int> (order.size()))
        {
            const auto action = order[(size_t) row];
            const float rowTop = listTop - roll.helpOverlay->panelScrollOffset + kKeyRowHeight * s * static_cast<float> (row);
            const float boxTop = rowTop + (kKeyRowHeight - kKeyBoxHeight) * s / 2.0f;
            const bool inBoxRows = at.y >= boxTop && at.y <= boxTop + kKeyBoxHeight * s;
            // At scale 1 the primary box covers 30 to 74 from the panel's left and the alternate
            // one 80 to 124.
            const bool onPrimary = inBoxRows && at.x >= x0 + 30.0f * s && at.x <= x0 + (30.0f + kKeyBoxWidth) * s;
            const bool onAlternate = inBoxRows && at.x >= x0 + 80.0f * s && at.x <= x0 + (80.0f + kKeyBoxWidth) * s;
            const auto name = quoted (registry.getActionDisplayName (action));

            if (e.mods.isRightButtonDown() && onAlternate)
            {
                registry.clearAltKey (action);
                roll.helpOverlay->shortcutStatus = "Cleared alt key for " + name;
                save();
            }
            else if (e.mods.isRightButtonDown() && onPrimary)
            {
                if (registry.hasAltKey (action))
                {
                    // The alternate key has to be read before clearAltKey drops it. Without an
                    // alternate to move up, the whole binding is cleared instead.
                    registry.setKey (action, static_cast<juce::juce_wchar> (registry.getBinding (action).altKey));
                    registry.clearAltKey (action);
                    roll.helpOverlay->shortcutStatus = "Moved alt key to primary for " + name;
                }
                else
                {
                    registry.clearBinding (action);
                    roll.helpOverlay->shortcutStatus = "Cleared " + name;
                }
                save();
            }
            else
            {
                // Reached by a left press anywhere in the row and by a right press outside both
                // boxes. Only a left press on the alternate box captures the alternate key; all
                // else captures the primary. There is nothing to save yet, as no key has been
                // given.
                roll.helpOverlay->captureActive = true;
                roll.helpOverlay->captureAction = action;
                roll.helpOverlay->captureAlternate = onAlternate && ! e.mods.isRightButtonDown();
                roll.helpOverlay->shortcutStatus.clear();
            }
        }
    }

    roll.repaint();
}
