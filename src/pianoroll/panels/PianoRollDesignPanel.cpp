// Side panels: the Design panel's layout (UI scale, themes, saved themes, the Custom palette's
// colours and picker, the layout sliders, the playhead colours and the display switches, all in one
// scrolling column) and its painter.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/DesignSliderTexts.h"
#include "pianoroll/panels/NoteDesignColours.h"
#include "pianoroll/panels/PanelLayout.h"
#include "pianoroll/panels/PanelLook.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UserThemeList.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollDesignPanel.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
// Sizes in units of the UI scale, except the share, which caps the panel at 85% of the roll's
// height. With a scale factor of 1 and a roll 600 px high, the panel is min(580, 510) = 510 px
// high and its content scrolls.
constexpr float kDesignWidth = 480.0f, kDesignHeight = 580.0f, kDesignHeightShare = 0.85f;
// The limit counts theme indices before listedInGrid filters them, so a theme at index 15 or later
// gets no cell, even as the current one.
constexpr int kThemesPerRow = 5, kMaxListedThemes = 15;
constexpr float kMinThumbLength = 20.0f;   // in units of the UI scale
// Ascending, one entry per cell of the layout's scales array. The painter lights the cell whose
// number equals the stored percentage, so any other percentage lights none.
constexpr int kUiScales[] = { 100, 125, 150, 175, 200 };
// Indexed by palette slot: the same index goes to NoteDesignColours::paletteSlot and is compared
// with themeColourSlot. The order here must therefore follow the slots, and the count must match
// the eight chips of the layout.
constexpr const char* kSlotLabels[] = { "Bg", "Header", "Accent", "Acc 2", "Note", "Grid", "Playhead", "Play" };
// Titles, descriptions and the states array in paintDesignPanel are parallel: one index picks all
// three, so a switch has to be added or moved in each of them and in the layout's toggles.
constexpr const char* kSwitchTitles[] = { "Clean UI", "Flat Background", "Realistic Keys", "Point Time Rail" };
constexpr const char* kSwitchTexts[] = { "Hide labels & baselines", "Uniform row colors", "White & black piano keyboard",
                                         "Drag beside a point to move it in time" };
// Where each layout slider (by its index in the layout) sits: row, column.
constexpr int kSliderRow[] = { 0, 2, 0, 1, 1, 2 };
// Read together with kSliderRow: index 1 (Grid Tone) gives row 2, column 1, the bottom right cell,
// while index 5 (Playhead Size) gives row 2, column 0. Screen order thus differs from index order,
// and each pair must stay unique or two sliders overlap.
constexpr int kSliderColumn[] = { 0, 1, 1, 0, 1, 0 };

// Three themes are left out by name unless one of them is current, so that the grid can still mark
// the active theme. Switching away from such a theme removes its cell and moves the later ones up.
bool listedInGrid (const ThemePalette& p, int index, int current)
{
    return index == current || ! (p.name == "Ember" || p.name == "Slate" || p.name == "Neon");
}

// Darkens a colour for gradients and rims, keeping its alpha. The casts cut the fraction off: a
// channel of 200 at 0.714 becomes 142. Keep f between 0 and 1, because a product above 255 does
// not fit the 8-bit channel.
juce::Colour scaled (juce::Colour c, float f)
{
    return juce::Colour ((juce::uint8) (c.getRed() * f), (juce::uint8) (c.getGreen() * f), (juce::uint8) (c.getBlue() * f), c.getAlpha());
}


/** One LAYOUT row: label, value, track and knob. */
void paintDesignSliderRow (juce::Graphics& g, juce::Rectangle<float> row, const juce::String& label, float fraction,
                           const juce::String& value, juce::Colour accent)
{
    const float s = currentUiScaleFactor();
    g.setFont (makeUiFont (11.0f));
    g.setColour (juce::Colour (0xffcbd5e1));
    g.drawText (label, row.withHeight (14.0f * s), juce::Justification::centredLeft, true);
    g.setFont (makeUiFontSemiBold (11.0f));
    g.setColour (accent);
    g.drawText (value, row.withHeight (14.0f * s), juce::Justification::centredRight, true);
    // The track starts below the 14-unit text strip. Its thickness is a fixed 4 px, while the
    // offset and the knob grow with the UI scale.
    const juce::Rectangle<float> track (row.getX(), row.getY() + 15.0f * s, row.getWidth(), 4.0f);
    g.setColour (juce::Colour (0x33ffffff));
    g.fillRoundedRectangle (track, 2.0f);
    // Keeps fill and knob on the track when a setting lies outside the range its row maps. The
    // value text is passed in separately and is not limited here.
    const float f = juce::jlimit (0.0f, 1.0f, fraction);
    g.setColour (accent.withAlpha (0.5f));
    g.fillRoundedRectangle (track.withWidth (track.getWidth() * f), 2.0f);
    // Centred on the end of the fill, so at 0 and 1 half the knob, 5 units, hangs over the track.
    // The 12-unit gap between the slider columns leaves room for two such overhangs.
    const auto knob = juce::Rectangle<float> (10.0f * s, 10.0f * s).withCentre ({ track.getX() + track.getWidth() * f, track.getCentreY() });
    g.setColour (accent);
    g.fillEllipse (knob);
    g.setColour (scaled (accent, 0.714f));
    g.drawEllipse (knob, 1.0f);
}

/** One OPTIONS row: title, description and the switch inside its hit box. */
void paintDesignSwitchRow (juce::Graphics& g, juce::Rectangle<float> row, juce::Rectangle<float> hit, const juce::String& title,
                           const juce::String& description, bool on, juce::Colour accent)
{
    g.setFont (makeUiFontSemiBold (11.0f));
    g.setColour (juce::Colour (0xffcbd5e1));
    // Title and description take 40% of the row each, 176 of 440 units, and the remaining 88 hold
    // the switch. Longer texts are shortened with an ellipsis instead of running under it.
    g.drawText (title, row.withWidth (row.getWidth() * 0.4f), juce::Justification::centredLeft, true);
    g.setFont (makeUiFont (9.0f));
    g.setColour (juce::Colour (PanelLook::labelColour));
    g.drawText (description, row.withTrimmedLeft (row.getWidth() * 0.4f).withWidth (row.getWidth() * 0.4f), juce::Justification::centredLeft, true);
    const float s = currentUiScaleFactor();
    // Undoes the expansion by 10 and 4 units that layoutDesignPanel gives the hit box, which
    // brings back the visible 32 by 16 switch. The two pairs of numbers must change together.
    const auto track = hit.reduced (10.0f * s, 4.0f * s);
    g.setColour (on ? accent.withAlpha (0.4f) : juce::Colour (0x33ffffff));
    g.fillRoundedRectangle (track, track.getHeight() / 2.0f);
    // Leaves 1 px around the knob. At a scale factor of 1 it is 14 px wide and sits 1 px from the
    // left end when off, 17 px when on.
    const float d = track.getHeight() - 2.0f;
    g.setColour (on ? accent : juce::Colour (PanelLook::labelColour));
    g.fillEllipse (on ? track.getRight() - d - 1.0f : track.getX() + 1.0f, track.getY() + 1.0f, d, d);
}

void heading (juce::Graphics& g, float x, float y, float w, const juce::String& text, juce::Colour accent)
{
    g.setFont (makeUiFontSemiBold (13.0f));
    g.setColour (accent);
    g.drawText (text, juce::Rectangle<float> (x, y, w, 16.0f * currentUiScaleFactor()), juce::Justification::centredLeft, false);
}

// Draws two hairlines, 3 px apart at every UI scale.
void divider (juce::Graphics& g, float x, float y, float w, juce::Colour accent)
{
    g.setColour (accent.withAlpha (0.2f));
    g.fillRect (x, y, w, 1.0f);
    g.fillRect (x, y + 3.0f, w, 1.0f);
}
} // namespace

// Walks one column from top to bottom, with y as the cursor, and returns rectangles in the roll's
// coordinates with the scroll offset already applied. Optional parts (name entry, picker) advance
// y only while they are open, so everything below them shifts; when closed, their rectangles stay
// empty. The painter relies on the same spacing in several places, so a changed step here may need
// its counterpart there.
RollDesignPanel::DesignPanelLayout RollDesignPanel::layoutDesignPanel() const
{
    DesignPanelLayout l;
    const float s = currentUiScaleFactor();
    const float h = std::min (kDesignHeight * s, kDesignHeightShare * static_cast<float> (roll.getHeight()));
    l.panel = juce::Rectangle<float> (kDesignWidth * s, h).withCentre (roll.getLocalBounds().toFloat().getCentre());
    l.close = { l.panel.getRight() - 36.0f * s, l.panel.getY() + 9.0f * s, 26.0f * s, 26.0f * s };
    // 48 units of header above and 8 of margin below make the 56. The lower limit of 0 keeps the
    // height from going negative in a very low roll.
    l.viewport = { l.panel.getX(), l.panel.getY() + 48.0f * s, l.panel.getWidth(), std::max (0.0f, h - 56.0f * s) };
    l.content = l.viewport;

    // 440 of the 480 units leave a margin of 20 on both sides. paintDesignPanel computes the same
    // x and W again, so change both.
    const float x = l.panel.getX() + 20.0f * s, W = 440.0f * s;
    // Scrolling moves the whole column up by the offset. Rectangles may therefore lie outside the
    // viewport, and the painter has to clip them.
    float y = l.viewport.getY() - designScrollOffset;

    // Five cells of 42 units, flush with the right edge: the first starts 230 units into the
    // column and the last at 398, leaving the left part for the "UI Scale" label.
    for (size_t i = 0; i < l.scales.size(); ++i)
        l.scales[i] = { x + W - (5.0f - (float) i) * 42.0f * s, y, 42.0f * s, 24.0f * s };
    y += 30.0f * s;

    // The order of these pushes is the index by which the painter finds a heading's text and
    // places dividers: 0 themes, 1 saved themes, 2 custom colours, 3 layout, 4 options.
    l.headings.push_back (y);
    y += 18.0f * s;
    auto& themes = ThemeManager::instance();
    const int count = std::min ((int) themes.getThemes().size(), kMaxListedThemes), current = themes.getCurrentThemeIndex();
    // Five cells with four gaps of 6 units: (440 - 24) / 5 = 83.2 units each.
    const float c = (W - 4.0f * 6.0f * s) / (float) kThemesPerRow;
    // One entry per theme index, so that entry i stays theme i. Themes left out of the grid keep
    // an empty rectangle, which the painter skips.
    l.themes.assign ((size_t) count, {});
    int listed = 0;
    for (int i = 0; i < count; ++i)
        if (listedInGrid (themes.getThemes()[(size_t) i], i, current))
        {
            // Placed by the number of cells listed so far, not by theme index, so skipped themes
            // leave no holes. The seventh listed theme (listed = 6) lands in row 1, column 1.
            l.themes[(size_t) i] = { x + (float) (listed % kThemesPerRow) * (c + 6.0f * s), y + (float) (listed / kThemesPerRow) * 66.0f * s,
                                     c, 61.0f * s };
            ++listed;
        }
    // Rounds up to whole rows: 12 listed themes give (12 + 4) / 5 = 3 rows, 198 units, and none
    // give 0.
    y += (float) ((listed + kThemesPerRow - 1) / kThemesPerRow) * 66.0f * s + 4.0f * s;
    y += 10.0f * s;

    l.headings.push_back (y);
    // Shares the heading's line at its right end, so it does not advance y.
    l.saveTheme = { x + W - 54.0f * s, y - 1.0f * s, 54.0f * s, 18.0f * s };
    y += 20.0f * s;
    if (themeNameEntryOpen)
    {
        l.nameEntry = { x, y, W, 22.0f * s };
        // Lies inside the name field, 3 units from its right edge. The painter narrows the typed
        // text by 50 units to keep it clear of this button.
        l.okTheme = { x + W - 39.0f * s, y + 2.0f * s, 36.0f * s, 18.0f * s };
        y += 26.0f * s;
    }
    const int saved = UserThemeList::instance().size();
    for (int i = 0; i < saved; ++i, y += 31.0f * s)
    {
        l.savedRows.push_back ({ x, y, W, 28.0f * s });
        // The delete box lies within its row's rectangle, so a point in it is inside both; a hit
        // test has to ask for the box first to tell them apart.
        l.savedDeletes.push_back ({ x + W - 18.0f * s, y + 7.0f * s, 14.0f * s, 14.0f * s });
    }
    // Room for the "No saved themes yet" line, which the painter places by repeating the steps
    // from the heading.
    if (saved == 0)
        y += 16.0f * s;
    y += 14.0f * s;

    l.headings.push_back (y);
    y += 18.0f * s;
    l.slots = PanelLayout::chipRow<8> ({ x, y, W, 28.0f * s }, 4.0f * s);
    y += 34.0f * s;

    // An open picker adds 87 units: three bars of 17, then 36 for the preview row and the divider.
    // A negative slot means that no colour is being edited.
    if (themeColourSlot >= 0)
    {
        l.themeHueBounds = { x + 16.0f * s, y, W - 16.0f * s, 14.0f * s };
        l.themeSaturationBounds = { x + 16.0f * s, y + 17.0f * s, W - 16.0f * s, 14.0f * s };
        l.themeBrightnessBounds = { x + 16.0f * s, y + 2.0f * 17.0f * s, W - 16.0f * s, 14.0f * s };
        y += 3.0f * 17.0f * s;
        l.preview = { x + 16.0f * s, y, 20.0f * s, 20.0f * s };
        // Preview, hex box and eyedropper share one line: 16 to 36, 40 to 410 and 416 to 440 units
        // from the column's left edge.
        l.hexBox = { l.preview.getRight() + 4.0f * s, y, W - 70.0f * s, 20.0f * s };
        l.eyedropper = { x + W - 24.0f * s, y, 24.0f * s, 20.0f * s };
        // The row itself is 20 units high. The painter draws the divider 6 below it, which leaves
        // 10 between divider and next heading, as in the other sections.
        y += 26.0f * s + 10.0f * s;
    }

    l.headings.push_back (y);
    y += 18.0f * s;
    const float cw = (W - 12.0f * s) / 2.0f;
    for (size_t i = 0; i < l.sliders.size(); ++i)
        l.sliders[i] = { x + (float) kSliderColumn[i] * (cw + 12.0f * s), y + (float) kSliderRow[i] * 28.0f * s, cw, 24.0f * s };
    // Three rows, matching the highest entry, 2, in kSliderRow. A fourth row needs a larger step
    // here or it runs into the playhead swatches.
    y += 3.0f * 28.0f * s;
    l.swatches = PanelLayout::chipRow<8> ({ x, y, W, 18.0f * s }, 4.0f * s);
    y += 26.0f * s;

    l.headings.push_back (y);
    y += 18.0f * s;
    // The hit box is larger than the visible switch, for easier clicking. It comes to 24 units
    // high at a step of 26, so neighbouring boxes do not overlap.
    for (size_t i = 0; i < l.toggles.size(); ++i, y += 26.0f * s)
        l.toggles[i] = juce::Rectangle<float> (x + W - 32.0f * s, y + 3.0f * s, 32.0f * s, 16.0f * s).expanded (10.0f * s, 4.0f * s);

    // Adding the offset back cancels the scroll, so the height is the same at every scroll
    // position. The clamp in paintDesignPanel depends on that.
    l.contentHeight = y + designScrollOffset - l.viewport.getY();
    return l;
}

void PianoRollEditor::paintDesignPanel (juce::Graphics& g)
{
    {
        // The first layout only measures. Closing the picker or deleting a saved theme can shorten
        // the content and leave the offset past its end, so the offset is limited before the
        // layout that gets painted is made. Content that fits gives a limit of 0 and returns the
        // column to the top.
        const auto first = designPanel->layoutDesignPanel();
        designPanel->designScrollOffset = juce::jlimit (0.0f, std::max (0.0f, first.contentHeight - first.viewport.getHeight()), designPanel->designScrollOffset);
    }
    const auto l = designPanel->layoutDesignPanel();
    const float s = currentUiScaleFactor();
    auto& themes = ThemeManager::instance();
    const auto& palette = themes.getCurrentTheme();
    const juce::Colour accent (palette.accent);
    const float x = l.panel.getX() + 20.0f * s, W = 440.0f * s;

    PanelLook::paintBody (g, l.panel, { 0xf2141418, 0xf20a0a0e, PanelLook::controlBorder, 4.0f });
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (20.0f));
    g.drawText ("Design", juce::Rectangle<float> (x, l.panel.getY(), 200.0f * s, 44.0f * s), juce::Justification::centredLeft, false);
    // Design's cross is a translucent white over its darker header, not the other panels' grey.
    PanelLook::paintCloseBox (g, l.close, false, juce::Colour (0x99ffffff));

    // From here to the end of the function drawing is confined to the viewport, so scrolled rows
    // cannot cover the header. Title and close box had to be painted before this.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (l.viewport.toNearestInt());

    // UI scale.
    g.setFont (makeUiFontSemiBold (11.0f));
    g.setColour (juce::Colour (0xffcbd5e1));
    g.drawText ("UI Scale", juce::Rectangle<float> (x, l.scales[0].getY(), 120.0f * s, 24.0f * s), juce::Justification::centredLeft, false);
    const int percent = UserSettings::instance().getUiScalePercent();
    for (size_t i = 0; i < l.scales.size(); ++i)
    {
        const auto r = l.scales[i];
        const bool on = kUiScales[i] == percent;
        g.setGradientFill (on ? juce::ColourGradient (scaled (accent, 0.909f), 0.0f, r.getY(), scaled (accent, 0.714f), 0.0f, r.getBottom(), false)
                              : juce::ColourGradient (juce::Colour (0xe0080c14), 0.0f, r.getY(), juce::Colour (0xf0040810), 0.0f, r.getBottom(), false));
        g.fillRect (r);
        if (i > 0)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (r.getX(), r.getY(), 1.0f, r.getHeight());
        }
        g.setColour (on ? juce::Colours::white : juce::Colour (0xff94a3b8));
        g.drawText (juce::String (kUiScales[i]) + "%", r, juce::Justification::centred, false);
    }

    // One text per heading pushed by layoutDesignPanel, in the same order; the loop runs over the
    // layout's count and would read past this array if the layout had more.
    const char* headings[] = { "THEMES", "SAVED THEMES", "CUSTOM COLORS", "LAYOUT", "OPTIONS" };
    for (size_t i = 0; i < l.headings.size(); ++i)
        heading (g, x, l.headings[i], W, headings[i], accent);

    // Theme grid.
    for (size_t i = 0; i < l.themes.size(); ++i)
    {
        if (l.themes[i].isEmpty())
            continue;
        const auto& p = themes.getThemes()[i];
        const auto cell = l.themes[i];
        // The top 44 units are a miniature of the roll in the theme's own colours; the name takes
        // 16 more after a gap of 1, filling the 61-unit cell.
        const auto swatch = cell.withHeight (44.0f * s);
        const bool current = (int) i == themes.getCurrentThemeIndex();
        g.setColour (juce::Colour (p.background));
        g.fillRoundedRectangle (swatch, 5.0f);
        g.setColour (juce::Colour (p.note));
        g.fillRect (swatch.getX() + 4.0f * s, swatch.getY() + 6.0f * s, 18.0f * s, 4.0f * s);
        g.setColour (juce::Colour (p.note).withMultipliedAlpha (0.6f));
        g.fillRect (swatch.getX() + 12.0f * s, swatch.getY() + 14.0f * s, 14.0f * s, 4.0f * s);
        g.setColour (juce::Colour (p.grid));
        g.fillRect (swatch.getX() + 4.0f * s, swatch.getY() + 22.0f * s, swatch.getWidth() - 8.0f * s, 1.0f);
        g.fillRect (swatch.getX() + 4.0f * s, swatch.getY() + 30.0f * s, swatch.getWidth() - 8.0f * s, 1.0f);
        g.setColour (juce::Colour (p.accent));
        g.fillRoundedRectangle (swatch.getX() + 4.0f * s, swatch.getBottom() - 8.0f * s, swatch.getWidth() - 8.0f * s, 3.0f * s, 1.5f);
        g.setColour (current ? juce::Colour (p.accent).withAlpha (0.9f) : juce::Colour (0x30ffffff));
        g.drawRoundedRectangle (swatch, 5.0f, current ? 2.0f : 0.8f);
        g.setFont (makeUiFont (9.0f));
        g.setColour (current ? juce::Colours::white : juce::Colour (0xff94a3b8));
        g.drawText (p.name, juce::Rectangle<float> (cell.getX(), swatch.getBottom() + 1.0f * s, cell.getWidth(), 16.0f * s), juce::Justification::centredTop, true);
    }
    divider (g, x, l.headings[1] - 10.0f * s, W, accent);

    // Saved themes.
    g.setColour (accent.withAlpha (0.2f));
    g.fillRoundedRectangle (l.saveTheme, 3.0f);
    g.setColour (accent);
    g.drawRoundedRectangle (l.saveTheme, 3.0f, 0.8f);
    g.setFont (makeUiFontSemiBold (10.0f));
    g.drawText ("+ Save", l.saveTheme, juce::Justification::centred, false);
    if (designPanel->themeNameEntryOpen)
    {
        g.setColour (juce::Colour (PanelLook::controlFill));
        g.fillRoundedRectangle (l.nameEntry, 3.0f);
        g.setColour (accent);
        g.drawRoundedRectangle (l.nameEntry, 3.0f, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (makeUiFont (11.0f));
        // An empty entry shows "My Theme" in its place. The underscore stands in for a caret,
        // always at the end of the text.
        g.drawText ((designPanel->themeNameEntryText.isEmpty() ? juce::String ("My Theme") : designPanel->themeNameEntryText) + "_",
                    l.nameEntry.withTrimmedLeft (6.0f).withWidth (W - 50.0f * s), juce::Justification::centredLeft, true);
        g.setColour (accent.withAlpha (0.3f));
        g.fillRoundedRectangle (l.okTheme, 3.0f);
        g.setColour (accent);
        g.setFont (makeUiFontSemiBold (10.0f));
        g.drawText ("OK", l.okTheme, juce::Justification::centred, false);
    }
    const auto& saved = UserThemeList::instance().getThemes();
    // Rows were counted through size() and the themes are read through getThemes(), so the loop
    // stops at the shorter of the two.
    for (size_t i = 0; i < l.savedRows.size() && i < saved.size(); ++i)
    {
        const auto r = l.savedRows[i];
        g.setColour (juce::Colour (0xff141c2a));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (juce::Colour (PanelLook::controlFill));
        g.drawRoundedRectangle (r, 4.0f, 0.5f);
        const auto& t = saved[i];
        const std::uint32_t chips[] = { t.background, t.header, t.accent, t.note, t.grid };
        float cx = r.getX() + 6.0f * s;
        for (auto chip : chips)
        {
            g.setColour (juce::Colour (chip));
            g.fillRoundedRectangle (cx, r.getCentreY() - 6.0f * s, 14.0f * s, 12.0f * s, 2.0f);
            cx += 16.0f * s;
        }
        g.setColour (juce::Colour (0xffcbd5e1));
        g.setFont (makeUiFont (9.5f));
        // Starts 4 units after the five chips and ends 22 units before the row's right edge, 4
        // short of the delete box: 328 units in a row of 440.
        g.drawText (saved[i].name, juce::Rectangle<float> (cx + 4.0f * s, r.getY(), r.getRight() - 22.0f * s - cx - 4.0f * s, r.getHeight()),
                    juce::Justification::centredLeft, true);
        const auto del = l.savedDeletes[i];
        g.setColour (juce::Colour (0x44ef4444));
        g.fillRoundedRectangle (del, 2.0f);
        g.setColour (juce::Colour (0xffef4444));
        g.setFont (makeUiFontSemiBold (9.0f));
        g.drawText (juce::String::charToString ((juce::juce_wchar) 0x00d7), del, juce::Justification::centred, false);
    }
    if (saved.empty())
    {
        g.setColour (juce::Colour (PanelLook::disabledColour));
        g.setFont (makeUiFont (9.0f));
        // Repeats the layout's steps: 20 units below the heading, and 26 more while the name entry
        // is open.
        g.drawText ("No saved themes yet", juce::Rectangle<float> (x, l.headings[1] + 20.0f * s + (designPanel->themeNameEntryOpen ? 26.0f * s : 0.0f), W, 14.0f * s),
                    juce::Justification::centredLeft, false);
    }
    divider (g, x, l.headings[2] - 10.0f * s, W, accent);

    // Custom colours and the picker.
    for (size_t i = 0; i < l.slots.size(); ++i)
    {
        const juce::Colour c (NoteDesignColours::paletteSlot (palette, (int) i));
        g.setColour (c);
        g.fillRoundedRectangle (l.slots[i], 3.0f);
        // The cast selects the 8-bit alpha overload; a plain int would be ambiguous with the float
        // one.
        g.setColour ((int) i == designPanel->themeColourSlot ? juce::Colours::white : juce::Colours::white.withAlpha ((juce::uint8) 0x35));
        g.drawRoundedRectangle (l.slots[i], 3.0f, (int) i == designPanel->themeColourSlot ? 1.5f : 0.6f);
        // Dark ink on bright chips, light ink on the rest. This is HSB brightness, the largest
        // channel, so a pure blue counts as bright.
        g.setColour ((c.getBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white).withAlpha (0.6f));
        g.setFont (makeUiFontSemiBold (8.0f));
        g.drawText (kSlotLabels[i], l.slots[i], juce::Justification::centred, true);
    }
    if (designPanel->themeColourSlot >= 0)
    {
        juce::Rectangle<float> bar;
        // Takes back the 16 units that the layout keeps free left of the bars, so the row
        // functions get the full column, x to x + W. Nothing here reads bar after the calls.
        const float barX = l.themeHueBounds.getX() - 16.0f * s, barW = l.themeHueBounds.getRight() - barX;
        RollPanelCommands { *this }.drawHueRow (g, barX, l.themeHueBounds.getY(), s, barW, l.themeHueBounds.getHeight(), designPanel->themePickerHue, bar);
        RollPanelCommands { *this }.drawSaturationRow (g, barX, l.themeSaturationBounds.getY(), s, barW, l.themeSaturationBounds.getHeight(), designPanel->themePickerSaturation, bar);
        RollPanelCommands { *this }.drawBrightnessRow (g, barX, l.themeBrightnessBounds.getY(), s, barW, l.themeBrightnessBounds.getHeight(), designPanel->themePickerBrightness, bar);
        // Preview and hex text follow the picker's own hue, saturation and brightness, not the
        // palette slot.
        const auto colour = juce::Colour::fromHSV (designPanel->themePickerHue, designPanel->themePickerSaturation, designPanel->themePickerBrightness, 1.0f);
        g.setColour (colour);
        g.fillRoundedRectangle (l.preview, 2.0f);
        g.setColour (juce::Colour (PanelLook::disabledColour));
        g.drawRoundedRectangle (l.preview, 2.0f, 0.6f);
        // The hex text is painted only while no edit field exists. An existing field is moved to
        // the box on each paint instead, which keeps it in step with scrolling.
        if (designPanel->themeHexField == nullptr)
        {
            g.setColour (juce::Colour (0xff0d1117));
            g.fillRoundedRectangle (l.hexBox, 3.0f);
            g.setColour (juce::Colour (PanelLook::controlBorder));
            g.drawRoundedRectangle (l.hexBox, 3.0f, 0.6f);
            g.setColour (juce::Colour (0xff94a3b8));
            g.setFont (makeUiFont (11.0f));
            g.drawText ("#" + colour.toDisplayString (false).toUpperCase(), l.hexBox.withTrimmedLeft (6.0f), juce::Justification::centredLeft, false);
        }
        else
            designPanel->themeHexField->setBounds (l.hexBox.toNearestInt());
        g.setColour (juce::Colour (designPanel->themeEyedropperArmed ? 0xff1e3a5f : 0xff0d1117));
        g.fillRoundedRectangle (l.eyedropper, 3.0f);
        const juce::Colour ink (designPanel->themeEyedropperArmed ? 0xff60a5fa : 0xff94a3b8);
        g.setColour (designPanel->themeEyedropperArmed ? juce::Colour (0xff60a5fa) : juce::Colour (PanelLook::controlBorder));
        g.drawRoundedRectangle (l.eyedropper, 3.0f, 0.8f);
        const auto e = l.eyedropper.withSizeKeepingCentre (12.0f * s, 12.0f * s);
        juce::Path dropper;
        dropper.startNewSubPath (e.getX(), e.getBottom());
        dropper.lineTo (e.getRight() - 3.0f * s, e.getY() + 3.0f * s);
        dropper.addEllipse (e.getRight() - 5.0f * s, e.getY(), 5.0f * s, 5.0f * s);
        g.setColour (ink);
        g.strokePath (dropper, juce::PathStrokeType (1.5f));
        divider (g, x, l.eyedropper.getBottom() + 6.0f * s, W, accent);
    }

    // Layout sliders.
    const float rowHeight = (float) (getHeight() - viewModel.headerHeight) / (float) (128.0 / viewModel.verticalZoom);
    const float t = displaySettings.noteWidthFactor, tone = themes.getGridTone();
    // In the index order of kSliderRow and kSliderColumn. Fractions map each setting to 0..1: a
    // tone of 0 sits in the middle, a point size of 12 at 0.5, a playhead thickness of 2 at (2 -
    // 1) / 4 = 0.25. Percentages are cut, not rounded, so an opacity of 0.456 reads 45%.
    const struct { juce::String label; float fraction; juce::String value; } rows[] = {
        { "Grid Opacity (" + palette.name + ")", gridState.gridOpacity, juce::String ((int) (gridState.gridOpacity * 100.0f)) + "%" },
        { "Grid Tone", (tone + 1.0f) / 2.0f, DesignSliderTexts::gridTone (tone) },
        { "Note Thickness", dragGainPosition (t), DesignSliderTexts::noteThickness (t, rowHeight) },
        { "Point Size", displaySettings.pitchPointSize / 24.0f, DesignSliderTexts::pointSize (displaySettings.pitchPointSize) },
        { "Playhead Opacity", displaySettings.playheadOpacity, juce::String ((int) (displaySettings.playheadOpacity * 100.0f)) + "%" },
        { "Playhead Size", (displaySettings.playheadThickness - 1.0f) / 4.0f, juce::String ((int) ((displaySettings.playheadThickness - 1.0f) / 4.0f * 100.0f)) + "%" },
    };
    for (size_t i = 0; i < l.sliders.size(); ++i)
        paintDesignSliderRow (g, l.sliders[i], rows[i].label, rows[i].fraction, rows[i].value, accent);
    for (size_t i = 0; i < l.swatches.size(); ++i)
    {
        g.setColour (juce::Colour (NoteDesignColours::swatches[i]));
        g.fillRoundedRectangle (l.swatches[i], 3.0f);
        // Compares the full ARGB value, alpha included, so a playhead colour that is not one of
        // the swatches leaves them all unmarked.
        if (displaySettings.playheadColour.getARGB() == NoteDesignColours::swatches[i])
        {
            g.setColour (juce::Colours::white);
            g.drawRoundedRectangle (l.swatches[i], 3.0f, 1.5f);
        }
    }

    // Options.
    const auto& settings = UserSettings::instance();
    // Same order as kSwitchTitles. The first two belong to this editor's display settings, the
    // last two to the shared user settings.
    const bool states[] = { displaySettings.cleanView, displaySettings.flatBackground, settings.realisticPianoKeys, settings.pointTimeRail };
    for (size_t i = 0; i < l.toggles.size(); ++i)
    {
        const auto hit = l.toggles[i];
        // The row is rebuilt from the hit box: 1 unit down and 22 high centres it on the box's 24
        // units.
        paintDesignSwitchRow (g, { x, hit.getY() + 1.0f * s, W, 22.0f * s }, hit, kSwitchTitles[i], kSwitchTexts[i], states[i], accent);
    }

    // The scroll bar while the content is taller than the viewport.
    if (l.contentHeight > l.viewport.getHeight())
    {
        const juce::Rectangle<float> track (l.panel.getRight() - 6.0f * s, l.viewport.getY(), 3.0f * s, l.viewport.getHeight());
        g.setColour (juce::Colour (0x15ffffff));
        g.fillRoundedRectangle (track, 1.5f);
        const float vh = l.viewport.getHeight();
        // The thumb covers the visible share of the track: a 524 px viewport over 1048 px of
        // content gives 262 px. The minimum keeps it visible over very long content.
        const float thumb = std::max (vh * vh / l.contentHeight, kMinThumbLength * s);
        // Maps the offset to the track left free by the thumb. In the example above, an offset of
        // 262 out of 524 puts it 131 px down. The enclosing condition keeps the divisor above 0,
        // and the clamp at the start of the paint keeps the thumb on the track.
        const float top = l.viewport.getY() + designPanel->designScrollOffset / (l.contentHeight - vh) * (vh - thumb);
        g.setColour (accent.withAlpha (0.5f));
        g.fillRoundedRectangle (track.withY (top).withHeight (thumb), 1.5f);
    }
}
