// What's New panel: the card, its tabs, checkbox and Close button, its layout, mouse and keys.
#include "editor/WhatsNewDialog.h"

#include "settings/UserSettings.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
    constexpr const char* kCloudPath = "M17.5 19H9a7 7 0 1 1 6.71-9h1.79a4.5 4.5 0 1 1 0 9Z";
    constexpr const char* kOfflineCloudPath =
        "M10.94 5.274A7 7 0 0 1 15.71 10h1.79a4.5 4.5 0 0 1 4.222 6.057 M18.796 18.81A4.5 4.5 0 0 1 17.5 19H9A7 7 0 0 1 5.79 5.78 M2 2 22 22";

    // The left and top edges belong to the rectangle, the right and bottom ones do not, so a point
    // on the border between two touching areas hits just one. An empty rectangle contains no
    // point.
    bool inside (juce::Rectangle<float> r, juce::Point<float> p)
    {
        return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
    }

    void drawLabel (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                    juce::Rectangle<float> area, juce::Justification justification)
    {
        g.setFont (font);
        g.setColour (colour);
        // The area is rounded to whole pixels, and text too long for it ends in an ellipsis.
        g.drawText (text, area.toNearestInt(), justification, true);
    }

    // A one pixel stroke is centred on its path. Moving the path in by half a pixel makes the
    // stroke fill whole pixels: a rectangle from 10 to 110 is traced from 10.5 to 109.5 and covers
    // 10 to 11 at its left edge. Sizes below one pixel become 0, not negative.
    juce::Rectangle<float> insetOutline (juce::Rectangle<float> r)
    {
        return { r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f) };
    }
}

WhatsNewDialog::WhatsNewDialog (bool openOnNews, const juce::String& buildVersion)
    : headerHeight (46.0f * currentUiScaleFactor()),
      tabBarHeight (27.0f * currentUiScaleFactor()),
      footerHeight (62.0f * currentUiScaleFactor()),
      version (buildVersion)
{
    // The lists must exist before the viewports are given them and before the choice of the first
    // tab looks at the news items.
    newsList = std::make_unique<NewsContent>();
    notesList = std::make_unique<NotesContent> (version);

    for (auto* viewport : { &newsViewport, &notesViewport })
    {
        viewport->setScrollBarsShown (true, false);
        viewport->setScrollBarThickness (9);
        viewport->setLookAndFeel (&scrollLook);
        viewport->getVerticalScrollBar().setLookAndFeel (&scrollLook);
        // Added hidden; applyActiveTab below shows the one that belongs to the active tab.
        addChildComponent (*viewport);
    }
    // The false leaves ownership with the unique pointers, so the viewports never delete the
    // lists.
    newsViewport.setViewedComponent (newsList.get(), false);
    notesViewport.setViewedComponent (notesList.get(), false);

    setWantsKeyboardFocus (true);
    // The news tab opens first only if it was asked for and there is at least one item. Otherwise
    // the release notes are shown, so the panel does not start on an empty list.
    activeTab = openOnNews && ! newsList->items.empty() ? newsTab : notesTab;
    applyActiveTab();
}

WhatsNewDialog::~WhatsNewDialog()
{
    // Undoes the constructor's wiring before anything is destroyed: no scroll bar or viewport may
    // still refer to the shared look or to a list when those go away.
    for (auto* viewport : { &newsViewport, &notesViewport })
    {
        viewport->getVerticalScrollBar().setLookAndFeel (nullptr);
        viewport->setLookAndFeel (nullptr);
        viewport->setViewedComponent (nullptr, false);
    }
    newsList.reset();
    notesList.reset();
}

//==================================================================================================
juce::Rectangle<float> WhatsNewDialog::getCardBounds() const
{
    // The card is centred and takes at most 92 % of each dimension. In a 600 by 400 window at
    // scale 1 it measures 552 by 368 and starts at (24, 16). The tabs, buttons and checkbox are
    // placed relative to it, so they move along with it.
    const auto s = currentUiScaleFactor();
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto w = juce::jmin (680.0f * s, 0.92f * W);
    const auto h = juce::jmin (560.0f * s, 0.92f * H);
    return { W / 2.0f - w / 2.0f, H / 2.0f - h / 2.0f, w, h };
}

juce::Rectangle<float> WhatsNewDialog::getTabBounds (int tab) const
{
    const auto s = currentUiScaleFactor();
    const auto card = getCardBounds();
    // The tab number is also its column: at scale 1, number 0 starts 20 pixels from the card's
    // left edge and number 1 at 20 + 122 = 142. The tabs begin 5 scaled pixels above the end of
    // the header.
    return { card.getX() + 20.0f * s + (float) tab * (116.0f * s + 6.0f * s), card.getY() + headerHeight - 5.0f * s, 116.0f * s, tabBarHeight };
}

juce::Rectangle<float> WhatsNewDialog::getCloseIconBounds() const
{
    const auto s = currentUiScaleFactor();
    const auto card = getCardBounds();
    return { card.getRight() - 38.0f * s, card.getY() + 11.0f * s, 27.0f * s, 27.0f * s };
}

juce::Rectangle<float> WhatsNewDialog::getCloseButtonBounds() const
{
    const auto s = currentUiScaleFactor();
    const auto card = getCardBounds();
    return { card.getRight() - 96.0f * s, card.getBottom() - 46.0f * s, 78.0f * s, 28.0f * s };
}

juce::Rectangle<float> WhatsNewDialog::getStartupCheckboxBounds() const
{
    const auto s = currentUiScaleFactor();
    const auto card = getCardBounds();
    return { card.getX() + 20.0f * s, card.getBottom() - 44.0f * s, 13.0f * s, 13.0f * s };
}

// Hover and click both use this lookup, so what lights up is what a press will act on. The first
// match wins.
WhatsNewDialog::HoverTarget WhatsNewDialog::findHoverTarget (juce::Point<float> point) const
{
    const auto checkbox = getStartupCheckboxBounds();
    // The target is wider than the box so that a click on the label text counts too. At scale 1
    // the 13 pixel box becomes a row 240 wide and 21 high.
    const juce::Rectangle<float> checkboxRow (checkbox.getX() - 4.0f, checkbox.getY() - 4.0f, 240.0f * currentUiScaleFactor(),
                                              checkbox.getHeight() + 8.0f);
    if (inside (getCloseIconBounds(), point))
        return HoverTarget::closeIcon;
    if (inside (getCloseButtonBounds(), point))
        return HoverTarget::closeButton;
    if (inside (checkboxRow, point))
        return HoverTarget::startupCheckbox;
    if (inside (getTabBounds (newsTab), point))
        return HoverTarget::newsTab;
    if (inside (getTabBounds (notesTab), point))
        return HoverTarget::notesTab;
    return HoverTarget::none;
}

//==================================================================================================
void WhatsNewDialog::close()
{
    keys.release();
    // Closing counts all news and this version's release notes as seen, even if their tabs were
    // not opened. The callback comes last, after the store has been updated.
    NewsStore::instance().markAllNewsSeen();
    NewsStore::instance().markReleaseNotesSeen (version);
    if (onClose)
        onClose();
}

void WhatsNewDialog::applyActiveTab()
{
    // Exactly one viewport is visible at a time, and paintOverChildren relies on that to find the
    // list on show. Showing the news also marks it as seen, which removes the dot on its tab.
    newsViewport.setVisible (activeTab == newsTab);
    notesViewport.setVisible (activeTab != newsTab);
    if (activeTab == newsTab)
        NewsStore::instance().markAllNewsSeen();
}

void WhatsNewDialog::resized()
{
    const auto card = getCardBounds();
    const auto x = card.getX() + 20.0f;
    const auto y = card.getY() + headerHeight + tabBarHeight + 12.0f;
    // The list fills the space between tabs and footer. On a very low card that space could become
    // negative, so at least 40 pixels are kept.
    const auto height = juce::jmax (40.0f, card.getBottom() - footerHeight - y);
    const juce::Rectangle<int> area ((int) x, (int) y, (int) (card.getWidth() - 40.0f), (int) height);
    newsViewport.setBounds (area);
    notesViewport.setBounds (area);
    // Ten pixels narrower than the viewport, which leaves room for the 9 pixel scroll bar beside
    // the content.
    newsList->layoutCards (area.getWidth() - 10);
    notesList->layoutRows (area.getWidth() - 10);
}

//==================================================================================================
void WhatsNewDialog::mouseMove (const juce::MouseEvent& event)
{
    const auto target = findHoverTarget (event.position);
    // The mouse moves far more often than the target changes, so the cursor and the repaint are
    // only touched on a change.
    if (target == hoverTarget)
        return;
    hoverTarget = target;
    setMouseCursor (target != HoverTarget::none ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void WhatsNewDialog::mouseExit (const juce::MouseEvent&)
{
    // Clears the highlight when the mouse leaves the panel; without this the last target would
    // stay lit.
    if (hoverTarget == HoverTarget::none)
        return;
    hoverTarget = HoverTarget::none;
    repaint();
}

void WhatsNewDialog::mouseDown (const juce::MouseEvent& event)
{
    switch (findHoverTarget (event.position))
    {
        case HoverTarget::newsTab:
        case HoverTarget::notesTab:
            activeTab = findHoverTarget (event.position) == HoverTarget::newsTab ? newsTab : notesTab;
            applyActiveTab();
            repaint();
            break;
        case HoverTarget::startupCheckbox:
        {
            auto& settings = UserSettings::instance();
            // Saved at once, so the choice does not depend on how the panel is closed later.
            settings.showWhatsNewOnStartup = ! settings.showWhatsNewOnStartup;
            settings.save();
            repaint();
            break;
        }
        case HoverTarget::closeIcon:
        case HoverTarget::closeButton:
            close();
            break;
        case HoverTarget::none:
            // No target covers two cases: empty space on the card, which is ignored, and the
            // dimmed surroundings, where a press closes the panel.
            if (! inside (getCardBounds(), event.position))
                close();
            break;
    }
}

bool WhatsNewDialog::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets other keys travel on to whoever handles them next.
    if (key != juce::KeyPress::escapeKey)
        return false;
    close();
    return true;
}

//==================================================================================================
void WhatsNewDialog::paint (juce::Graphics& g)
{
    const auto s = currentUiScaleFactor();
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto white = juce::Colours::white;
    const auto card = getCardBounds();
    auto& store = NewsStore::instance();

    // Translucent, so the window behind stays visible but dimmed. It has to come before the card,
    // which is painted over it.
    g.fillAll (juce::Colour (0xB8060A12u));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF20E1220u), 0.0f, card.getY(), juce::Colour (0xF2060A12u), 0.0f,
                                             card.getBottom(), false));
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (juce::Colour (0xFF334155u));
    g.drawRoundedRectangle (insetOutline (card), 6.0f, 1.0f);
    g.setColour (juce::Colour (0x12FFFFFFu));
    // The highlight line stops 6 pixels short at both sides, the corner radius, so that it does
    // not stick out past the rounded corners.
    g.fillRect (card.getX() + 6.0f, card.getY(), card.getWidth() - 12.0f, 1.0f);

    drawLabel (g, "What's New", makeUiFontSemiBold (17.0f), white, { card.getX() + 20.0f, card.getY() + 13.0f, card.getWidth() - 70.0f, 22.0f },
               juce::Justification::centredLeft);
    drawCloseIcon (g, getCloseIconBounds(), hoverTarget == HoverTarget::closeIcon);

    // Counts through the tab numbers, so the two must be consecutive, with news first.
    // getTabBounds depends on the same numbering.
    for (int tab = newsTab; tab <= notesTab; ++tab)
    {
        const auto bounds = getTabBounds (tab);
        const bool active = tab == activeTab;
        const bool hovered = hoverTarget == (tab == newsTab ? HoverTarget::newsTab : HoverTarget::notesTab);
        juce::Colour labelColour (0xFF64748Bu);
        // Active takes precedence over hovered: the mouse makes no difference to the look of the
        // open tab.
        if (active)
        {
            g.setColour (accent.withAlpha (0.14f));
            g.fillRoundedRectangle (bounds, 4.0f);
            g.setColour (accent.withAlpha (0.55f));
            g.drawRoundedRectangle (insetOutline (bounds), 4.0f, 1.0f);
            labelColour = white;
        }
        else if (hovered)
        {
            g.setColour (juce::Colour (0x0BFFFFFFu));
            g.fillRoundedRectangle (bounds, 4.0f);
            labelColour = juce::Colour (0xFFCBD5E1u);
        }
        drawLabel (g, tab == newsTab ? "News" : "Release Notes", active ? makeUiFontSemiBold (12.5f) : makeUiFont (12.5f), labelColour,
                   bounds, juce::Justification::centred);

        // The dot marks unseen news only while the other tab is open, since opening the news marks
        // it as seen.
        if (tab == newsTab && ! active && store.unseenCount() > 0)
        {
            g.setColour (accent);
            g.fillEllipse (bounds.getRight() - 15.0f, bounds.getY() + 6.0f, 7.0f, 7.0f);
        }
    }

    const auto newsTabBounds = getTabBounds (newsTab);
    const juce::Rectangle<float> icon (card.getRight() - 34.0f * s, newsTabBounds.getY() + 5.0f * s, 16.0f * s, 16.0f * s);
    // Icon and caption depend solely on whether the store holds release notes; nothing is fetched
    // or checked while painting.
    const bool synced = store.hasReleaseNotes();
    drawSvgPathIcon (g, synced ? kCloudPath : kOfflineCloudPath, icon, juce::Colour (synced ? 0xFF5B6B82u : 0xFF47566Du), 2.0f);
    drawLabel (g, synced ? "Synced" : "Offline", makeUiFont (10.0f), juce::Colour (0xFF44536Bu), { icon.getX() - 62.0f, icon.getY(), 56.0f, 16.0f * s },
               juce::Justification::centredRight);

    g.setColour (juce::Colour (0x14FFFFFFu));
    g.fillRect (card.getX() + 20.0f, newsTabBounds.getBottom() + 5.0f, card.getWidth() - 40.0f, 1.0f);

    const auto checkbox = getStartupCheckboxBounds();
    const bool showOnStartup = UserSettings::instance().getShowWhatsNewOnStartup();
    g.setColour (showOnStartup ? accent : juce::Colour (0xFF3D4A5Cu));
    g.drawRoundedRectangle (insetOutline (checkbox), 3.0f, 1.0f);
    if (showOnStartup)
    {
        g.setColour (accent);
        // The mark is a smaller filled square: at scale 1, the 13 pixel box reduced by 3.5 on each
        // side leaves 6.
        g.fillRoundedRectangle (checkbox.reduced (3.5f), 1.5f);
    }
    drawLabel (g, "Show new items on startup", makeUiFont (11.5f),
               juce::Colour (hoverTarget == HoverTarget::startupCheckbox ? 0xFFCBD5E1u : 0xFF6B7C94u),
               { checkbox.getRight() + 7.0f, checkbox.getY() - 3.0f, 220.0f * s, 20.0f * s }, juce::Justification::centredLeft);

    drawLabel (g, "Reopen any time from  File  >  What's New", makeUiFont (10.5f), juce::Colour (0xFF44536Bu),
               { card.getX() + 20.0f * s, card.getBottom() - 24.0f * s, card.getWidth() - 40.0f * s, 16.0f * s }, juce::Justification::centredLeft);

    const auto closeButton = getCloseButtonBounds();
    const bool closeHovered = hoverTarget == HoverTarget::closeButton;
    g.setColour (juce::Colour (closeHovered ? 0x18FFFFFFu : 0x0CFFFFFFu));
    g.fillRoundedRectangle (closeButton, 4.0f);
    g.setColour (juce::Colour (closeHovered ? 0xFF4A5A70u : 0xFF33415Au));
    g.drawRoundedRectangle (insetOutline (closeButton), 4.0f, 1.0f);
    drawLabel (g, "Close", makeUiFont (12.5f), closeHovered ? white : juce::Colour (0xFF94A3B8u), closeButton, juce::Justification::centred);
}

// Runs after the child components have painted, which is the only way to lay a fade over the list.
// It is left out when the content fits or the viewport has no area.
void WhatsNewDialog::paintOverChildren (juce::Graphics& g)
{
    auto& viewport = newsViewport.isVisible() ? newsViewport : notesViewport;
    const auto* list = viewport.getViewedComponent();
    if (viewport.getWidth() < 1 || viewport.getHeight() < 1 || list == nullptr || list->getHeight() <= viewport.getMaximumVisibleHeight())
        return;

    // The lowest 26 pixels of the viewport. The fade goes from transparent to nearly opaque in one
    // and the same dark tone, so cut-off rows sink into the card. It does not depend on the scroll
    // position.
    const auto band = viewport.getBounds().toFloat().withTop ((float) viewport.getBottom() - 26.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00060A12u), 0.0f, band.getY(), juce::Colour (0xF2060A12u), 0.0f, band.getBottom(), false));
    g.fillRect (band);
}

void WhatsNewDialog::SlimScrollLnF::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height, bool vertical,
                                                   int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    // Without a thumb there is nothing to scroll, so the track is left out as well.
    if (thumbSize < 1)
        return;

    const auto thickness = (float) (vertical ? width : height);
    // Two pixels are left free on each long side: a bar 9 wide gets a track 5 wide. The limit at 0
    // covers bars narrower than 4 pixels.
    const auto track = vertical ? juce::Rectangle<float> ((float) x + 2.0f, (float) y, (float) juce::jmax (0, width - 4), (float) height)
                                : juce::Rectangle<float> ((float) x, (float) y + 2.0f, (float) width, (float) juce::jmax (0, height - 4));
    g.setColour (juce::Colour (0x0AFFFFFFu));
    g.fillRoundedRectangle (track, thickness * 0.5f);

    // The thumb shares the track's inset across the bar and takes its position and length along it
    // from the caller.
    const auto thumb = vertical ? juce::Rectangle<float> ((float) x + 2.0f, (float) thumbStart, (float) (width - 4), (float) thumbSize)
                                : juce::Rectangle<float> ((float) thumbStart, (float) y + 2.0f, (float) thumbSize, (float) (height - 4));
    const auto accent = ThemeManager::instance().getAccentColour();
    // Pressed is tested before hovered, because during a press the mouse is usually over the thumb
    // as well.
    g.setColour (mouseDown ? accent : mouseOver ? accent.withAlpha ((juce::uint8) 0xBF) : juce::Colour (0xFF3D4A5Cu));
    g.fillRoundedRectangle (thumb, juce::jmin (thumb.getWidth(), thumb.getHeight()) * 0.5f);
}
