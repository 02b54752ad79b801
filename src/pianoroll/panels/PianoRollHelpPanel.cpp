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
#include "pianoroll/paint/RollPaintSteps.h"

namespace
{
// Sizes are in unscaled units, and the layout multiplies them by the UI scale. kBaseHeight is the
// card without hint rows or practice band: the hints start 78 down and the footer takes 38, so 124
// leaves 8 units between the last hint row and the footer.
constexpr float kMaxWidth = 560.0f, kBaseHeight = 124.0f, kRowHeight = 30.0f, kRendererRow = 30.0f;
constexpr float kTabWidth = 62.0f, kTabHeight = 26.0f, kTabTop = 40.0f;
constexpr float kScaleWidth = 36.0f, kThemeWidth = 52.0f, kStripHeight = 26.0f;
constexpr float kFooterHeight = 38.0f, kLinkLeft = 138.0f, kMinLinkWidth = 76.0f;
constexpr float kSegmentRadius = 3.0f, kSegmentCut = 5.0f;
constexpr float kPracticeTopGap = 2.0f, kPracticeHeight = 80.0f;   // inside the practice band
// Index i here, in scaleLabels and in the layout's scales array means the same button, so the
// three have to keep the same order and length.
constexpr float kUiScales[] = { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f };

// The box is the drawn square, which is smaller than the row that carries it. Corner radii follow
// the scale `s`, while the outline stays 0.8 thick at any scale.
void paintCheckBox (juce::Graphics& g, juce::Rectangle<float> box, bool ticked, juce::Colour accent, float s)
{
    g.setColour (ticked ? accent : juce::Colour (0xff475569));
    g.fillRoundedRectangle (box, 3.0f * s);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (box, 3.0f * s, 0.8f);
    if (ticked)
        SegmentLook::paintTick (g, box, juce::Colours::white);
}

// The height is a fixed 1.0 and takes no scale, so the rule stays a hairline when the card around
// it grows.
void paintRule (juce::Graphics& g, float x, float y, float w)
{
    g.setColour (juce::Colour (0xff334155).withAlpha (0.5f));
    g.fillRect (x, y, w, 1.0f);
}
} // namespace

// A static member, so the chosen tab is shared by every roll in the process and outlives a closed
// card or a destroyed editor.
int RollSettingsPanels::helpTabIndex = 0;

// Layout and painter both read the tab through this clamp, so an index outside the tab range picks
// the nearest end instead of reaching past the tab array. With seven tabs, 9 would give 6 and -1
// would give 0.
int RollSettingsPanels::HelpPanelLayout::selectedTab() noexcept
{
    return std::clamp (RollSettingsPanels::helpTabIndex, 0, HelpHints::numTabs - 1);
}

// Returns the tabs first and then the UI scale buttons, in roll coordinates, so a caller can tell
// them apart by index. The list is empty while the card is closed. The layout is worked out
// afresh, so the result doesn't depend on a paint having happened.
std::vector<juce::Rectangle<float>> RollSettingsPanels::quickStartCardControls (const PianoRollEditor& roll)
{
    if (! roll.panelFlags.helpPanelOpen || roll.settingsPanels == nullptr)
        return {};
    const auto l = roll.settingsPanels->layoutHelpPanel();
    std::vector<juce::Rectangle<float>> controls (l.tabs.begin(), l.tabs.end());
    controls.insert (controls.end(), l.scales.begin(), l.scales.end());
    return controls;
}

// Gives an empty rectangle while the card is closed or the panels don't exist yet. Otherwise it is
// the same rectangle the painter gets, since both come from layoutHelpPanel.
juce::Rectangle<float> RollSettingsPanels::quickStartCard (const PianoRollEditor& roll)
{
    if (! roll.panelFlags.helpPanelOpen || roll.settingsPanels == nullptr)
        return {};
    return roll.settingsPanels->layoutHelpPanel().panel;
}

RollSettingsPanels::HelpPanelLayout RollSettingsPanels::layoutHelpPanel() const
{
    HelpPanelLayout l;
    const float s = currentUiScaleFactor();
    l.s = s;
    l.lines = HelpHints::linesOf (HelpPanelLayout::selectedTab());
    // Two hints share a row, so an odd count rounds up: 5 lines take 3 rows, 6 also take 3, and
    // none take 0.
    const int rows = (l.lines.size() + 1) / 2;
    const float renderer = helpRendererRowOpen ? kRendererRow * s : 0.0f;
    // The width is whatever the roll leaves after 40 pixels, up to the scaled maximum. At scale 1
    // a roll 500 wide gives a card of 460, and from 600 upwards it stays at 560.
    const float w = std::min (static_cast<float> (roll.getWidth()) - 40.0f, kMaxWidth * s);

    // The card's bottom-right corner sits on the "?" button's, where the button stands for the
    // roll's present size: a roll resized and not yet painted still lays the card out in it.
    const auto anchor = RollPaintSteps { roll }.cornerButtonAreas().second.getBottomRight();

    // Where the roll is too short for the whole card (the window's smallest sizes at a large UI
    // scale), the practice mini-roll gives up its band first, so that the footer with the UI scale
    // buttons stays in the window instead of under its bottom edge.
    const float withoutPractice = kBaseHeight * s + kRowHeight * s * static_cast<float> (rows) + renderer;
    // The room available is the distance from the roll's top to the anchor. With 6 hints at scale
    // 1 the card needs 124 + 90 = 214 without the practice band, so the band appears when anchor.y
    // is at least 214 plus its own height. Otherwise l.practice stays empty, which later switches
    // off its painting and its mouse handling.
    const bool practiceFits = withoutPractice + HelpPanelLayout::practiceBand * s <= anchor.y;
    const float h = withoutPractice + (practiceFits ? HelpPanelLayout::practiceBand * s : 0.0f);
    // A roll shorter than the card (the window's smallest heights) keeps the card's top, with its
    // tabs and close button, inside the roll rather than above its edge, out of reach.
    l.panel = { anchor.x - w, std::max (0.0f, anchor.y - h), w, h };
    const float x = l.panel.getX(), y = l.panel.getY();

    // From here down every rectangle is placed from the card's own corner, so the tabs, hints and
    // footer move with the card when its top is held at the roll's edge.
    l.close = { x + w - 38.0f * s, y + 8.0f * s, 24.0f * s, 24.0f * s };
    // Centres the strip on the card: at scale 1 and full width, (560 - 7 * 62) / 2 = 63 units
    // remain on either side. The literal 7 has to match the number of tabs, or the strip sits off
    // centre.
    const float stripLeft = x + (w - 7.0f * kTabWidth * s) / 2.0f;
    for (size_t j = 0; j < l.tabs.size(); ++j)
        l.tabs[j] = { stripLeft + kTabWidth * s * static_cast<float> (j), y + kTabTop * s, kTabWidth * s, kTabHeight * s };

    // The practice mini-roll sits under the hint lines, across the card between the footer's margins.
    if (practiceFits)
        l.practice = { x + 16.0f * s, y + (78.0f + kRowHeight * static_cast<float> (rows) + kPracticeTopGap) * s, w - 32.0f * s,
                       kPracticeHeight * s };

    // The footer is measured up from the card's bottom, unlike the hints and the practice area,
    // which are measured down from its top. Opening the renderer row adds the same amount to `h`
    // and to this subtraction, so the footer keeps its distance from the top and the new row
    // appears beneath it.
    l.footerTop = y + h - kFooterHeight * s - renderer;
    const float f = l.footerTop;
    l.startup = { x + 16.0f * s, f + 10.0f * s, 120.0f * s, 18.0f * s };
    // The footer's right side is laid out from right to left: theme pair, scale buttons, then the
    // link in what is left. For a 560 card at scale 1 with its left edge at 0, the pair starts at
    // 440 and the scale buttons at 440 - 10 - 180 = 250.
    l.themePair = { x + w - 16.0f * s - 2.0f * kThemeWidth * s, f + 6.0f * s, 2.0f * kThemeWidth * s, kStripHeight * s };
    const float scalesLeft = l.themePair.getX() - 10.0f * s - 5.0f * kScaleWidth * s;
    for (size_t i = 0; i < l.scales.size(); ++i)
        l.scales[i] = { scalesLeft + kScaleWidth * s * static_cast<float> (i), f + 6.0f * s, kScaleWidth * s, kStripHeight * s };

    const float linkLeft = x + kLinkLeft * s, linkWidth = scalesLeft - 8.0f * s - linkLeft;
    // The link takes the gap between the startup box and the scale buttons, which at scale 1 is
    // the card width minus 456. A 560 card leaves 104 and shows it; at 532 or less the gap is no
    // more than 76 and the rectangle stays empty, which the painter reads as "no link".
    if (linkWidth > kMinLinkWidth * s)
        l.rendererLink = { linkLeft, f, linkWidth, kFooterHeight * s };
    if (helpRendererRowOpen)
        l.rendererRow = { x + 16.0f * s, f + kFooterHeight * s, w - 32.0f * s, kRendererRow * s };
    return l;
}

// Lays the card out again on each paint and hands two results on: the card's top to the help
// overlay and the practice rectangle to the settings panels. Painting runs from back to front, so
// the body has to come first.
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
            // The extra 2 pixels in the text box keep the last glyph from being cut off, but `tx`
            // moves on by the measured width alone, so the three parts still join without a gap.
            const float partWidth = font.getStringWidthFloat (text);
            g.setColour (colour);
            g.drawText (text, juce::Rectangle<float> (tx, y + 8.0f * s, partWidth + 2.0f, 26.0f * s), juce::Justification::centredLeft, false);
            tx += partWidth;
        }
        SegmentLook::paintCross (g, l.close, juce::Colour (PanelLook::labelColour), 9.0f * s);
    }

    // Tabs.
    const int selected = RollSettingsPanels::HelpPanelLayout::selectedTab();
    // The union of the first and last tab spans the whole strip because the tabs are laid out from
    // left to right without gaps. Its shadow is drawn before the tabs and a little lower, so just
    // the lower edge shows.
    const auto strip = l.tabs.front().getUnion (l.tabs.back());
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (strip.getX() + 0.5f * s, strip.getY() + 2.0f * s, strip.getWidth() - s, strip.getHeight(), 4.0f * s);
    for (int j = 0; j < HelpHints::numTabs; ++j)
    {
        const auto tab = l.tabs[(size_t) j];
        const bool first = j == 0, last = j == HelpHints::numTabs - 1, active = j == selected;
        const auto shape = makeSegmentPath (tab, kSegmentRadius * s, kSegmentCut * s, first, last);
        // The segment gets an empty label here, since the tab's name is drawn further down in two
        // passes: a dark copy one pixel lower, then the real text over it.
        SegmentLook::paint (g, shape, tab, active, accent, {}, makeDisplayFontSemiBold (13.0f));
        g.setColour (active ? juce::Colours::white.withAlpha (0.18f) : juce::Colour (0x15ffffff));
        // The highlight along the top edge stops short of the strip's outer corners: 3 units at
        // the left match the segment radius and 5 at the right match the segment cut. Without this
        // the line would stick out past the shape.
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
        // Half a row (15) less half the dot (3.5) centres the bullet on its row. The 15 follows
        // kRowHeight and has to change with it.
        g.fillEllipse (cx, top + 15.0f * s - 3.5f * s, 7.0f * s, 7.0f * s);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        // Text starts 14 units after the column's left edge and is 18 narrower than the column,
        // which leaves 4 units before the next column. A hint that is too long ends in an
        // ellipsis.
        g.drawText (l.lines[k], juce::Rectangle<float> (cx + 14.0f * s, top, columnWidth - 18.0f * s, kRowHeight * s),
                    juce::Justification::centredLeft, true);
    }

    // The practice mini-roll; the press, the drags and the double-click read the area drawn here.
    settingsPanels->practiceArea = l.practice;
    settingsPanels->paintPractice (g, accent);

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
        // The factor is compared with a tolerance because it is a float. A scale that lies between
        // the five steps lights no button.
        SegmentLook::paint (g, shape, r, std::abs (factor - kUiScales[i]) < 0.01f, accent, scaleLabels[i], makeDisplayFontSemiBold (11.0f));
        if (i > 0)
            SegmentLook::paintDivider (g, r.getX(), r, s);
    }

    // The lit half comes from the brightness of the background in use and not from a stored
    // choice, so exactly one of Dark and Light is active under any theme.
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

//==================================================================================================
// The practice mini-roll.

void RollSettingsPanels::paintPractice (juce::Graphics& g, juce::Colour accent) const
{
    if (practiceArea.isEmpty())
        return;

    // Geometry turns the stored fractions into pixels. Items keep start and length as parts of the
    // grid's width, so they keep their place when the card changes size.
    const HelpPractice::Geometry geo (practiceArea);
    const auto area = practiceArea;

    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (juce::Colour (PanelLook::controlBorder));
    g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.0f);

    // Mini keys in the gutter, one per row, and the row and eighth lines of the grid.
    for (int row = 0; row < HelpPractice::kRows; ++row)
    {
        const float top = area.getY() + geo.rowHeight * static_cast<float> (row);
        g.setColour (row % 2 == 0 ? juce::Colour (0xffcbd5e1).withAlpha (0.55f) : juce::Colour (0xff475569).withAlpha (0.8f));
        g.fillRect (juce::Rectangle<float> (area.getX() + 2.0f, top + 1.0f, HelpPractice::kKeyGutter - 5.0f, geo.rowHeight - 2.0f));
        if (row > 0)
        {
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.fillRect (geo.x0, top, geo.width, 1.0f);
        }
    }
    // Nine lines bound eight eighths. Those at k = 0, 4 and 8 are stronger and mark the two ends
    // and the middle; the half pixel taken off centres each line on its position.
    for (int k = 0; k <= 8; ++k)
    {
        g.setColour (juce::Colours::white.withAlpha (k % 4 == 0 ? 0.16f : 0.07f));
        g.fillRect (geo.x0 + geo.width * HelpPractice::kEighth * static_cast<float> (k) - 0.5f, area.getY(), 1.0f, area.getHeight());
    }

    for (size_t i = 0; i < practiceItems.size(); ++i)
    {
        const auto& item = practiceItems[i];
        const auto box = geo.boxOf (item);
        // Both drag indices are -1 when nothing is held, which no item index can equal. An item
        // counts as held while its body or one of its points is dragged.
        const bool held = static_cast<int> (i) == practiceItemDragged || static_cast<int> (i) == practicePointDragged.first;
        g.setColour (accent.withAlpha (held ? 1.0f : 0.8f));
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (accent.brighter (0.5f));
        g.drawRoundedRectangle (box, 2.0f, 0.8f);
        // The grip that stretches the item.
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillRect (box.getRight() - 3.0f, box.getY() + 2.0f, 1.0f, std::max (0.0f, box.getHeight() - 4.0f));

        if (item.points.empty())
            continue;

        // The curve joins the points in stored order, which is why doubleClickPracticeArea sorts
        // them by time after adding one.
        juce::Path curve;
        for (size_t k = 0; k < item.points.size(); ++k)
        {
            const auto at = geo.pointPosition (item, item.points[k]);
            k == 0 ? curve.startNewSubPath (at) : curve.lineTo (at);
        }
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.strokePath (curve, juce::PathStrokeType (1.2f));
        for (const auto& point : item.points)
        {
            const auto at = geo.pointPosition (item, point);
            g.setColour (juce::Colours::white);
            g.fillEllipse (at.x - 2.5f, at.y - 2.5f, 5.0f, 5.0f);
        }
    }
}

// Decides what the following drag does and records it: a point, a resize or a move. True means the
// press belonged to the practice area, even if it started nothing, as with a right press or a
// press on the keys.
bool RollSettingsPanels::pressPracticeArea (const juce::MouseEvent& e)
{
    // Whatever an earlier drag left behind is dropped first, before the early returns, so a press
    // outside the area or with another button can't continue an old drag.
    practiceItemDragged = -1;
    practiceItemResizing = practiceItemMoving = false;
    practicePointDragged = { -1, -1 };

    const auto at = e.position;
    if (practiceArea.isEmpty() || ! practiceArea.contains (at))
        return false;
    // A right press waits for its drag, which erases.
    if (! e.mods.isLeftButtonDown())
        return true;

    const HelpPractice::Geometry geo (practiceArea);

    // Points are tried before item bodies, since a point can lie over a box or well outside its
    // own. The search runs backwards because later items are painted on top, so the topmost point
    // within reach wins.
    for (int i = static_cast<int> (practiceItems.size()) - 1; i >= 0; --i)
    {
        const auto& item = practiceItems[(size_t) i];
        for (int k = 0; k < static_cast<int> (item.points.size()); ++k)
            if (geo.pointPosition (item, item.points[(size_t) k]).getDistanceFrom (at) <= HelpPractice::kPointReach)
            {
                practicePointDragged = { i, k };
                roll.repaint();
                return true;
            }
    }

    int index = HelpPractice::lastItemAt (practiceItems, geo, at);
    const bool placing = index < 0;
    if (placing)
    {
        // An empty spot places an eighth there, which the same drag then moves.
        if (at.x < geo.x0)
            return true;
        PracticeItem placed;
        placed.row = geo.movableRowAt (at.y);
        // Rounding down puts the item in the eighth under the pointer: 0.4 of the width gives 3.2,
        // then 3, so it starts at 0.375. The upper limit keeps an item placed at the far right
        // edge inside the grid.
        placed.start = std::clamp (std::floor ((at.x - geo.x0) / geo.width * 8.0f) * HelpPractice::kEighth, 0.0f, 1.0f - HelpPractice::kEighth);
        practiceItems.push_back (placed);
        index = static_cast<int> (practiceItems.size()) - 1;
    }

    const auto box = geo.boxOf (practiceItems[(size_t) index]);
    practiceItemDragged = index;
    // A new item goes straight to moving, even when the press lands near its right edge. Otherwise
    // placing a note in the right part of an eighth would start a resize.
    if (! placing && at.x >= box.getRight() - HelpPractice::kResizeZone)
        practiceItemResizing = true;
    else
    {
        practiceItemMoving = true;
        // Keeping the pointer and the start from the press lets the drag add the distance moved,
        // so the item doesn't jump its left edge to the pointer.
        practiceGrabX = at.x;
        practiceStartAtPress = practiceItems[(size_t) index].start;
    }
    roll.repaint();
    return true;
}

// Tries erasing first, then a held point, then a held item, and returns false when none applies so
// that the caller can treat the drag as its own.
bool RollSettingsPanels::dragPracticeArea (const juce::MouseEvent& e)
{
    const float x = static_cast<float> (e.x), y = static_cast<float> (e.y);
    const HelpPractice::Geometry geo (practiceArea);

    if (roll.panelFlags.helpPanelOpen && e.mods.isRightButtonDown() && practiceArea.contains (x, y))
    {
        // One item at most goes per drag event, so sweeping over overlapping items removes them
        // one after another as further events arrive.
        if (const int hit = HelpPractice::lastItemAt (practiceItems, geo, { x, y }); hit >= 0)
        {
            practiceItems.erase (practiceItems.begin() + hit);
            roll.repaint();
        }
        return true;
    }

    const auto [itemIndex, pointIndex] = practicePointDragged;
    // The indices date from the press, and items may have been erased or cleared since, so both
    // are checked against the present sizes before use.
    if (itemIndex >= 0 && itemIndex < static_cast<int> (practiceItems.size()) && pointIndex >= 0
        && pointIndex < static_cast<int> (practiceItems[(size_t) itemIndex].points.size()))
    {
        auto& item = practiceItems[(size_t) itemIndex];
        const auto box = geo.boxOf (item);
        const float h = geo.rowHeight;
        const float centre = box.getY() + (h - 3.0f) / 2.0f;
        const float px = std::clamp ((x - box.getX()) / box.getWidth(), 0.0f, 1.0f);
        // The sign is turned because screen y grows downwards, so up is positive. With a row
        // height of 20 the divisor is 24: a pointer 12 pixels above the centre gives 0.5, and the
        // value stops at 1.5, which is 36 pixels away.
        const float py = std::clamp (-(y - centre) / (h * 1.2f), -1.5f, 1.5f);
        item.points[(size_t) pointIndex] = { px, py };
        roll.repaint();
        return true;
    }

    if (! practiceItemResizing && ! practiceItemMoving)
        return false;

    if (practiceItemDragged >= 0 && practiceItemDragged < static_cast<int> (practiceItems.size()))
    {
        auto& item = practiceItems[(size_t) practiceItemDragged];
        if (practiceItemResizing)
        {
            // The end snaps to the nearest eighth: a pointer at 0.55 of the width gives 4.4, then
            // 4, so the end is 0.5. With a start of 0.25 the length becomes 0.25. Dragging left
            // past the start leaves one eighth, so an item can't vanish or turn negative.
            const float end = std::round (std::clamp ((x - geo.x0) / geo.width, 0.0f, 1.0f) * 8.0f) * HelpPractice::kEighth;
            item.length = std::max (HelpPractice::kEighth, end - item.start);
        }
        else
        {
            // Each event starts again from the position at the press, so rounding doesn't add up.
            // From 0.25, a move of 0.2 of the width gives 0.45 * 8 = 3.6, then 4, so the start is
            // 0.5. The limit of 1 - length holds the item's end inside the grid.
            item.start = std::clamp (std::round (((x - practiceGrabX) / geo.width + practiceStartAtPress) * 8.0f) * HelpPractice::kEighth,
                                     0.0f, 1.0f - item.length);
            item.row = geo.movableRowAt (y);
        }
    }
    roll.repaint();
    return true;
}

// Ends whichever drag was running and repaints so that the held item loses its highlight. With no
// drag running it does nothing.
void RollSettingsPanels::releasePracticeArea()
{
    if (practiceItemResizing || practiceItemMoving)
    {
        practiceItemResizing = practiceItemMoving = false;
        practiceItemDragged = -1;
        roll.repaint();
    }
    if (practicePointDragged.first >= 0)
    {
        practicePointDragged = { -1, -1 };
        roll.repaint();
    }
}

bool RollSettingsPanels::doubleClickPracticeArea (const juce::MouseEvent& e)
{
    const auto r = practiceArea;
    if (! roll.panelFlags.helpPanelOpen || r.isEmpty() || ! r.contains (e.position))
        return false;

    const float ex = e.position.x, ey = e.position.y;
    const float rowHeight = r.getHeight() / static_cast<float> (HelpPractice::kRows);
    // The first item whose box holds the pointer gets the point, and the loop ends there. True is
    // returned even when no item was hit, so a double-click inside the area goes no further.
    for (auto& item : practiceItems)
    {
        const float x0 = r.getX() + HelpPractice::kKeyGutter + (r.getWidth() - HelpPractice::kKeyGutter) * item.start;
        const float w = (r.getWidth() - HelpPractice::kKeyGutter) * item.length;
        const float top = r.getY() + static_cast<float> (item.row) * rowHeight + HelpPractice::kBoxInset;
        const float h = rowHeight - 2.0f * HelpPractice::kBoxInset;
        if (ex < x0 || ex > x0 + w || ey < top || ey > top + h)
            continue;

        const float t = std::clamp ((ex - x0) / w, 0.0f, 1.0f);
        const float v = std::clamp (-(ey - (top + h / 2.0f)) / (h * 0.4f), -1.0f, 1.0f);
        item.points.push_back ({ t, v });
        // Time order is restored after the append, because the painter connects points as stored.
        // The stable sort leaves points with equal times in the order they were added.
        std::stable_sort (item.points.begin(), item.points.end(), [] (auto a, auto b) { return a.x < b.x; });
        roll.repaint();
        break;
    }
    return true;
}

void RollSettingsPanels::clearPractice()
{
    // The drag indices point into this list, so they are reset along with it.
    practiceItems.clear();
    practiceItemDragged = -1;
    practiceItemResizing = practiceItemMoving = false;
    practicePointDragged = { -1, -1 };
}
