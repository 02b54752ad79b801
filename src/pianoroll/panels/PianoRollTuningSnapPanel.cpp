// Side panels: the Tuning Snap panel, which switches tuning snap on and off, picks the preset it
// snaps to from the built-in and user tunings and says where a root-dependent preset's root comes
// from: its layout (shared by painter, presses and the wheel), painter and presses, and the
// roll's copy of the chosen preset. The panel keeps its own size at every UI scale.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/PanelLayout.h"
#include "pianoroll/panels/PanelLook.h"
#include "pianoroll/tools/NoteToolState.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/TuningFiles.h"
#include "tuning/TuningPresets.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include <algorithm>
#include <cmath>

namespace
{
// The content sits 24 px in from both sides, so 380 - 2 * 24 gives kContentWidth. The three values
// have to change together.
constexpr float kWidth = 380.0f, kInset = 24.0f, kContentWidth = 332.0f;
// kChrome is the height around the list. The rows above it take 124 px and kBelowList 80, so the
// remaining 24 px go to the list viewport. kNoticeExtra must equal the step the layout adds below
// the notice, or the list would shrink whenever the notice shows.
constexpr float kHeaderHeight = 24.0f, kRowHeight = 28.0f, kListShare = 0.55f, kChrome = 228.0f, kNoticeExtra = 20.0f;
// kBelowList has to hold the reference line and the Close button: 12 px of gap, 28 px down to the
// button and its 30 px of height make 70, leaving 10 px to the panel's edge.
constexpr float kScreenMargin = 40.0f, kBelowList = 80.0f, kFade = 20.0f;
constexpr int kSemitoneGrid = 12;
constexpr juce::uint32 kFadeColour = 0xff0a0e18;

/** The panel keeps its size at every UI scale: its fonts are taken back out of the scale. */
juce::Font fixedFont (float height, bool bold)
{
    // Divides by the factor that the font makers multiply in: at a scale of 1.5, a height of 12 is
    // requested as 8 and comes out as 12 again.
    const float h = height / currentUiScaleFactor();
    return bold ? makeUiFontBold (h) : makeUiFont (h);
}

/** The check mark, from the symbol face (the interface face has none), at the panel's fixed size. */
juce::Font fixedSymbolFont (float height)
{
    return makeSymbolFont (height / currentUiScaleFactor());
}

constexpr juce::juce_wchar kCheckMark = 0x2713;

/** Draws the text in one line, shrunk to fit the box when it is too wide. */
void drawFitted (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification j)
{
    // The one-line limit and the 0.5 minimum horizontal scale let the text squeeze to half its
    // width before it is cut with an ellipsis.
    g.drawFittedText (text, box.toNearestInt(), j, 1, 0.5f);
}
} // namespace

// Works out every rectangle afresh from the roll's size, the tuning lists and the stored scroll,
// and changes nothing itself. The painter and the press code both call it, so what is drawn and
// what is hit agree. Built-in tunings come first and user tunings after them, and a row's position
// in that joined list is the value stored as tuningPresetIndex. applyTuningPreset must therefore
// join the lists in the same order.
RollSettingsPanels::TuningSnapPanelLayout RollSettingsPanels::layoutTuningSnapPanel() const
{
    TuningSnapPanelLayout l;
    l.tunings = builtInTuningPresets();
    const size_t builtInCount = l.tunings.size();
    const auto custom = loadCustomTunings();
    l.tunings.insert (l.tunings.end(), custom.begin(), custom.end());

    // The headers are counted before any row is placed, because the panel's height depends on
    // them. The count follows the placing loop below: one header for each run of equal categories
    // and one for all user tunings. Five built-ins in two runs plus three user tunings make 3
    // headers and 8 rows, so 3 * 24 + 8 * 28 = 296 px.
    int headers = custom.empty() ? 0 : 1;
    for (size_t i = 0; i < builtInCount; ++i)
        if (i == 0 || l.tunings[i].category != l.tunings[i - 1].category)
            ++headers;
    l.contentHeight = static_cast<float> (headers) * kHeaderHeight + static_cast<float> (l.tunings.size()) * kRowHeight;

    const float W = static_cast<float> (roll.getWidth()), H = static_cast<float> (roll.getHeight());
    // A division below 2 or of exactly 12 shows no notice.
    const bool notice = roll.gridState.edoDivision >= 2 && roll.gridState.edoDivision != kSemitoneGrid;
    // The list asks for its full content height but at most 55% of the roll's. In an 800 px roll
    // with 1000 px of content that is 440, so the panel is 440 + 228 = 668 px high, under the cap
    // of 760, and its viewport gets 668 - 124 - 80 = 464 px.
    const float listHeight = std::min (H * kListShare, l.contentHeight);
    const float h = std::min (H - kScreenMargin, listHeight + kChrome + (notice ? kNoticeExtra : 0.0f));
    const float x = (W - kWidth) / 2.0f, y = (H - h) / 2.0f;
    l.tuningSnapPanelBounds = { x, y, kWidth, h };

    l.title = { x + kInset, y + 20.0f, kContentWidth, 22.0f };
    l.tuningSnapEnableBounds = { x + kInset, y + 54.0f, kContentWidth, 28.0f };
    float rowTop = l.tuningSnapEnableBounds.getY() + 40.0f;
    if (notice)
    {
        // Set only here, so an empty notice rectangle is what tells the painter to draw no notice.
        // The rows below move down by the same 20 px the panel grew by.
        l.notice = { x + kInset, rowTop, kContentWidth, 16.0f };
        rowTop += 20.0f;
    }
    l.rootLabel = { x + kInset, rowTop, 60.0f, 22.0f };
    // The two root buttons share the edge at 264 px and end at 356, the right edge of the content.
    // A point on the shared edge belongs to the right one, as a rectangle excludes its right
    // border.
    l.tuningSnapBassBounds = { x + 172.0f, rowTop, 92.0f, 22.0f };
    l.tuningSnapScaleKeyBounds = { x + 264.0f, rowTop, 92.0f, 22.0f };

    const float viewportTop = rowTop + 30.0f;
    // The viewport takes what the capped panel height leaves between the root row and the footer,
    // and never goes negative in a low roll.
    l.tuningSnapListBounds = { x, viewportTop, kWidth, std::max (0.0f, h - (viewportTop - y) - kBelowList) };
    l.maxScroll = std::max (0.0f, l.contentHeight - l.tuningSnapListBounds.getHeight());
    // Clamped on every call, since a resized roll or a shorter tuning list can leave the stored
    // offset beyond the end. Without a tool state the list starts at the top.
    l.scroll = juce::jlimit (0.0f, l.maxScroll, roll.noteToolState != nullptr ? roll.noteToolState->tuningSnapScroll : 0.0f);

    float top = l.tuningSnapListBounds.getY() - l.scroll;
    juce::String lastCategory;
    for (size_t i = 0; i < l.tunings.size(); ++i)
    {
        const bool user = i >= builtInCount;
        const juce::String category = user ? juce::String ("CUSTOM") : l.tunings[i].category.toUpperCase();
        // User tunings get a single header at their first row, whatever category they carry.
        // Built-in rows start a new one when the category changes, so a category that returns
        // after another one is headed again.
        if (i == 0 || (user ? i == builtInCount : category != lastCategory))
        {
            l.headers.push_back ({ category, { x, top, kWidth, kHeaderHeight } });
            lastCategory = category;
            top += kHeaderHeight;
        }
        const juce::Rectangle<float> row { x + kInset, top, kContentWidth, kRowHeight };
        l.rows.push_back (row);
        // The hit rectangle is the row cut to the viewport. A row scrolled out of view becomes
        // empty, which keeps it from being pressed through the title rows or the Close button,
        // while l.rows keeps the full rectangle for drawing.
        l.tuningSnapRowBounds.push_back (row.getIntersection (l.tuningSnapListBounds));
        top += kRowHeight;
    }

    l.reference = { x + kInset, l.tuningSnapListBounds.getBottom() + 12.0f, kContentWidth, 20.0f };
    l.tuningSnapCloseBounds = { x + 150.0f, l.reference.getY() + 28.0f, 80.0f, 30.0f };
    return l;
}

// Draws the panel from one layout, back to front: veil, body, title rows, list, footer. Hover is
// tested against the same rectangles that presses use.
void PianoRollEditor::paintTuningSnapPanel (juce::Graphics& g)
{
    const auto l = settingsPanels->layoutTuningSnapPanel();
    // Writing the clamped offset back drops any overshoot: with a maximum of 300, a stored 450
    // becomes 300 at this paint, so the next turn back moves the list at once.
    getNoteToolState().tuningSnapScroll = l.scroll;   // the wheel only keeps it from going below 0

    const auto accent = ThemeManager::instance().getAccentColour();
    const auto mouse = hoverHints->pointerOver (RollHoverHints::Lit::tuningSnapPanel);
    const float x = l.tuningSnapPanelBounds.getX(), y = l.tuningSnapPanelBounds.getY();

    PanelLook::paintVeil (g, getLocalBounds().toFloat(), PanelLook::veilSettings);
    PanelLook::paintBody (g, l.tuningSnapPanelBounds, PanelLook::tuningSnapBodyStyle (5.0f));

    g.setColour (juce::Colours::white);
    g.setFont (fixedFont (16.0f, true));
    g.drawText ("Tuning Snap", l.title, juce::Justification::centredLeft, false);

    // The status pill at the right end of the title row.
    const juce::String status = tuningState.tuneSnapOn ? "ON" : "OFF";
    const auto pillFont = fixedFont (11.0f, true);
    // Measured in the font it is drawn with, plus 8 px on each side. The pill is placed from its
    // right edge, so ON and OFF both end at the content's edge.
    const float pillWidth = pillFont.getStringWidthFloat (status) + 16.0f;
    const juce::Rectangle<float> pill { x + kWidth - kInset - pillWidth, y + 21.0f, pillWidth, 20.0f };
    g.setColour (tuningState.tuneSnapOn ? accent.withAlpha (0.2f) : juce::Colour (PanelLook::controlFill));
    g.fillRoundedRectangle (pill, 4.0f);
    g.setColour (tuningState.tuneSnapOn ? accent : juce::Colour (PanelLook::labelColour));
    g.setFont (pillFont);
    g.drawText (status, pill, juce::Justification::centred, false);

    // The enable row.
    const bool enableHovered = l.tuningSnapEnableBounds.contains (mouse);
    if (tuningState.tuneSnapOn)
    {
        g.setColour (accent.withAlpha (enableHovered ? 0.35f : 0.2f));
        g.fillRoundedRectangle (l.tuningSnapEnableBounds, 4.0f);
        g.setColour (accent);
        g.drawRoundedRectangle (l.tuningSnapEnableBounds.reduced (0.5f), 4.0f, 1.0f);
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setColour (juce::Colour (enableHovered ? 0xff2a3548 : PanelLook::controlFill));
        g.fillRoundedRectangle (l.tuningSnapEnableBounds, 4.0f);
        g.setColour (juce::Colour (PanelLook::disabledColour));
        g.drawRoundedRectangle (l.tuningSnapEnableBounds.reduced (0.5f), 4.0f, 1.0f);
        // Still the current colour when the "Enable Tuning Snap" text is drawn below.
        g.setColour (juce::Colour (PanelLook::bodyTextColour));
    }
    if (tuningState.tuneSnapOn)
    {
        // An attributed string, because the word and the check mark need two different fonts but
        // are centred as one line.
        juce::AttributedString text;
        text.append ("Enabled  ", fixedFont (12.0f, true), juce::Colours::white);
        text.append (juce::String::charToString (kCheckMark), fixedSymbolFont (12.0f), juce::Colours::white);
        text.setJustification (juce::Justification::centred);
        text.setWordWrap (juce::AttributedString::none);
        text.draw (g, l.tuningSnapEnableBounds);
    }
    else
    {
        g.setFont (fixedFont (12.0f, true));
        g.drawText ("Enable Tuning Snap", l.tuningSnapEnableBounds, juce::Justification::centred, false);
    }

    if (! l.notice.isEmpty())
    {
        g.setColour (juce::Colour (0xfff59e0b).withAlpha (0.9f));
        g.setFont (fixedFont (10.5f, false));
        drawFitted (g, "Pitch Division (" + juce::String (gridState.edoDivision) + "-EDO) owns tuning - snap presets apply in 12-TET",
                    l.notice, juce::Justification::centredLeft);
    }

    // The root row.
    g.setColour (juce::Colour (PanelLook::bodyTextColour));
    g.setFont (fixedFont (11.0f, false));
    g.drawText ("Root", l.rootLabel, juce::Justification::centredLeft, false);
    // The root source is kept in the user settings, not in the roll's tuning state: 0 is the bass,
    // 1 the scale key, the same numbers a press stores.
    const int rootSource = UserSettings::instance().jiRootSource;
    for (int i = 0; i < 2; ++i)
    {
        const bool selected = rootSource == i;
        // Drawn 1 px smaller on each side, which leaves a gap between two buttons whose hit areas
        // touch.
        const auto inner = (i == 0 ? l.tuningSnapBassBounds : l.tuningSnapScaleKeyBounds).reduced (1.0f);
        // The cast selects the overload that takes alpha as 0 to 255; a plain 56 would not mean 56
        // of 255.
        g.setColour (selected ? accent.withAlpha ((juce::uint8) 56) : juce::Colour (PanelLook::controlFill));
        g.fillRoundedRectangle (inner, 4.0f);
        g.setColour (selected ? accent : juce::Colour (PanelLook::controlBorder));
        g.drawRoundedRectangle (inner, 4.0f, 1.0f);
        g.setColour (selected ? juce::Colours::white : juce::Colour (PanelLook::bodyTextColour));
        g.setFont (fixedFont (10.5f, true));
        g.drawText (i == 0 ? "Bass (auto)" : "Scale key", inner, juce::Justification::centred, false);
    }

    // The list, clipped to its viewport.
    {
        // The clip lasts until this block closes, so the reference line and the Close button are
        // drawn unclipped.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (l.tuningSnapListBounds.toNearestInt());

        for (const auto& header : l.headers)
        {
            if (! header.bounds.intersects (l.tuningSnapListBounds))
                continue;
            g.setColour (juce::Colour (PanelLook::labelColour));
            g.setFont (fixedFont (10.0f, true));
            g.drawText (header.name, header.bounds.withTrimmedLeft (28.0f), juce::Justification::centredLeft, false);
        }

        for (size_t i = 0; i < l.rows.size(); ++i)
        {
            // An empty hit rectangle means the row is out of view. Partly visible rows are drawn
            // at full size and cut by the clip, so their text does not shift at the edges.
            if (l.tuningSnapRowBounds[i].isEmpty())
                continue;
            const auto row = l.rows[i];
            // With snap off no row is marked, though the chosen index is kept.
            const bool selected = tuningState.tuneSnapOn && static_cast<int> (i) == tuningState.tuningPresetIndex;
            if (selected)
            {
                g.setColour (accent.withAlpha ((juce::uint8) 0x26));
                g.fillRoundedRectangle (row, 4.0f);
                g.setColour (accent);
                g.setFont (fixedSymbolFont (13.0f));
                g.drawText (juce::String::charToString (kCheckMark), juce::Rectangle<float> { x + 28.0f, row.getY(), 18.0f, row.getHeight() },
                            juce::Justification::centredLeft, false);
            }
            else if (l.tuningSnapRowBounds[i].contains (mouse))
            {
                g.setColour (juce::Colour (0x15ffffff));
                g.fillRoundedRectangle (row, 4.0f);
            }
            g.setColour (selected ? juce::Colours::white : juce::Colour (0xffcbd5e1));
            g.setFont (fixedFont (12.0f, selected));
            g.drawText (l.tunings[i].name, juce::Rectangle<float> { x + 48.0f, row.getY(), 304.0f, row.getHeight() },
                        juce::Justification::centredLeft, true);
        }

        const auto fade = juce::Colour (kFadeColour);
        // The fades show that more rows lie beyond an edge. They are drawn after the rows to cover
        // them, and still inside the clip.
        if (l.scroll > 0.0f)
        {
            const auto band = l.tuningSnapListBounds.withHeight (kFade);
            g.setGradientFill (juce::ColourGradient (fade, 0.0f, band.getY(), fade.withAlpha (0.0f), 0.0f, band.getBottom(), false));
            g.fillRect (band);
        }
        // The 1 px of slack keeps the lower fade away when the list is at its end but for a
        // fraction of a pixel.
        if (l.scroll < l.maxScroll - 1.0f)
        {
            const auto band = l.tuningSnapListBounds.withTrimmedTop (l.tuningSnapListBounds.getHeight() - kFade);
            g.setGradientFill (juce::ColourGradient (fade.withAlpha (0.0f), 0.0f, band.getY(), fade, 0.0f, band.getBottom(), false));
            g.fillRect (band);
        }
    }

    g.setColour (juce::Colour (PanelLook::bodyTextColour));
    g.setFont (fixedFont (11.0f, false));
    g.drawText ("Reference:  A = " + juce::String (tuningState.tuneSnapHz, 1) + " Hz", l.reference, juce::Justification::centredLeft, false);

    g.setColour (l.tuningSnapCloseBounds.contains (mouse) ? accent : juce::Colour (PanelLook::controlFill));
    g.fillRoundedRectangle (l.tuningSnapCloseBounds, 4.0f);
    g.setColour (juce::Colours::white);
    g.setFont (fixedFont (13.0f, true));
    g.drawText ("Close", l.tuningSnapCloseBounds, juce::Justification::centred, false);
}

// Tests the controls before the panel body, because they lie inside it. A press on the bare body
// is swallowed without a repaint, and one outside the panel closes it. Each other branch falls
// through to the repaint at the end.
void RollSettingsPanels::pressTuningSnapPanel (juce::Point<float> at)
{
    const auto l = layoutTuningSnapPanel();

    if (l.tuningSnapCloseBounds.contains (at))
        roll.panelFlags.tuningSnapPanelOpen = false;
    else if (l.tuningSnapBassBounds.contains (at))
        UserSettings::instance().setJiRootSource (0);
    else if (l.tuningSnapScaleKeyBounds.contains (at))
        UserSettings::instance().setJiRootSource (1);
    else if (l.tuningSnapEnableBounds.contains (at))
    {
        // Switching on loads the chosen preset again. Switching off leaves the index and the
        // loaded tuning as they are, but the key column width is updated either way.
        roll.tuningState.tuneSnapOn = ! roll.tuningState.tuneSnapOn;
        if (roll.tuningState.tuneSnapOn)
            roll.applyTuningPreset();
        roll.updateKeyColumnWidth();
    }
    else if (const int preset = PanelLayout::indexContaining (l.tuningSnapRowBounds, at); preset >= 0)
    {
        // The index must be stored before applyTuningPreset, which reads it. Choosing a row also
        // switches snap on, and pressing the selected row again reloads it rather than switching
        // snap off.
        roll.tuningState.tuningPresetIndex = preset;
        roll.tuningState.tuneSnapOn = true;
        roll.applyTuningPreset();
        roll.updateKeyColumnWidth();
    }
    else if (l.tuningSnapPanelBounds.contains (at))
        return;
    else
        roll.panelFlags.tuningSnapPanelOpen = false;

    roll.repaint();
}

// Copies the chosen tuning into the roll's state. The list is joined as in layoutTuningSnapPanel,
// so the index means the same row in both.
void PianoRollEditor::applyTuningPreset()
{
    auto tunings = builtInTuningPresets();
    const auto custom = loadCustomTunings();
    tunings.insert (tunings.end(), custom.begin(), custom.end());

    // With 10 built-in and 2 user tunings the valid indices are 0 to 11. A negative index or 12
    // clears tuningLoaded and leaves the previous currentTuning in place, so tuningLoaded has to
    // be checked before that copy is used.
    tuningState.tuningLoaded = tuningState.tuningPresetIndex >= 0 && tuningState.tuningPresetIndex < static_cast<int> (tunings.size());
    if (tuningState.tuningLoaded)
        tuningState.currentTuning = tunings[(size_t) tuningState.tuningPresetIndex];
}
