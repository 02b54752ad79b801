// Side panels: the Note Design panel's layout (one function for its painter and its presses) and its
// painter: header with the Default toggle, tabs, the shared colour picker, the Color, Style and
// Expression tab contents, Cancel and Apply.
#include "pianoroll/core/PercentText.h"
#include "pianoroll/panels/NoteDesignLayout.h"

#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/panels/NoteDesignColours.h"
#include "pianoroll/panels/PanelLayout.h"
#include "pianoroll/panels/PanelLook.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
// Multiplied by the UI scale where it is used. Many other sizes in this panel are plain pixels, so
// scaled and unscaled terms are mixed on purpose in the sums below and each must keep its own
// kind.
constexpr float kMargin = 14.0f;
// Indexed by noteDesignTab, so the order must follow the tab numbers.
constexpr const char* kTabNames[] = { "Color", "Style", "Expression" };
// Runs parallel to sourceModes in the painter and to the six source rectangles of the layout. A
// new source needs an entry in all three.
constexpr const char* kSourceNames[] = { "Vel", "Pitch", "Press", "Slide", "Pan", "CC" };

juce::Colour accentColour() { return juce::Colour (ThemeManager::instance().getCurrentTheme().accent); }

// The mask drops the alpha byte, which also keeps the cast to int positive. The padding keeps
// leading zeros: 0xff00000a becomes "00000A".
juce::String hexDigits (juce::uint32 argb) { return juce::String::toHexString ((int) (argb & 0xffffffu)).paddedLeft ('0', 6).toUpperCase(); }

void fillStops (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<GradientStop>& stops, float radius)
{
    // front() and back() below need at least one stop, so an empty list draws nothing.
    if (stops.empty())
        return;
    juce::ColourGradient gradient (juce::Colour (stops.front().colour), area.getX(), 0.0f,
                                   juce::Colour (stops.back().colour), area.getRight(), 0.0f, false);
    // The constructor puts in two end colours of its own. They are cleared so that only the listed
    // stops, at their own positions, shape the gradient.
    gradient.clearColours();
    // Positions are limited because addColour accepts only 0 to 1.
    for (const auto& s : stops)
        gradient.addColour (juce::jlimit (0.0, 1.0, (double) s.position), juce::Colour (s.colour));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (area, radius);
}

void button (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool on, juce::Colour accent, float font = 11.0f)
{
    // The layout leaves a rectangle empty when its control does not apply, so callers may pass one
    // in without testing it first.
    if (r.isEmpty())
        return;
    g.setColour (on ? accent.withAlpha (0.27f) : juce::Colour (PanelLook::controlFill));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (on ? accent : juce::Colour (PanelLook::controlBorder));
    g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (on ? juce::Colours::white : juce::Colour (PanelLook::bodyTextColour));
    g.setFont (makeUiFontSemiBold (font));
    g.drawText (text, r, juce::Justification::centred, true);
}

void label (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, juce::Colour colour, float font = 11.0f,
            juce::Justification j = juce::Justification::centredLeft)
{
    g.setColour (colour);
    g.setFont (makeUiFont (font));
    g.drawText (text, r, j, true);
}

void deleteBox (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (juce::Colour (0x44ef4444));
    g.fillRoundedRectangle (r, 2.0f);
    g.setColour (juce::Colour (0xffef4444));
    g.setFont (makeUiFontSemiBold (9.0f));
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0x00d7), r, juce::Justification::centred, false);
}

void nameField (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, juce::Colour accent)
{
    g.setColour (juce::Colour (PanelLook::controlFill));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (accent);
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
    // The underscore is added for drawing only, as a cursor after the text; it is not part of the
    // name.
    label (g, r.withTrimmedLeft (6.0f), text + "_", juce::Colours::white);
}
} // namespace

// Fills in just the rectangles that apply to the current tab, note and picker state; the rest stay
// empty, which is how the painter knows to leave them out. Rectangles inside the content area
// already include the scroll, so they can be compared with mouse positions directly, but they may
// lie outside the visible area.
RollNoteDesignPanel::NoteDesignLayout RollNoteDesignPanel::layoutNoteDesignPanel() const
{
    NoteDesignLayout l;
    const float s = currentUiScaleFactor();
    l.panel = RollPanelCommands { roll }.getCentredPanelBounds().toFloat();

    // L, T and R are the left, top and right edges inside the margin, and W is the width between
    // them. The rest of the layout is measured from these.
    const float m = kMargin * s, L = l.panel.getX() + m, T = l.panel.getY() + m, W = l.panel.getWidth() - 2.0f * m, R = L + W;
    l.defaultToggle = { R - 84.0f * s, T + 1.0f, 84.0f * s, 26.0f * s };
    // Three tabs with two gaps of 4 share the width. A W of 308 gives tabs of 100 that start at 0,
    // 104 and 208.
    const float tabW = (W - 8.0f) / 3.0f;
    for (int i = 0; i < 3; ++i)
        l.tabs[(size_t) i] = { L + (float) i * (tabW + 4.0f), T + 48.0f, tabW, 30.0f };

    // The picker square takes 42 percent of the width up to a limit. At scale 1 a W of 280 gives
    // 117.6, while a W of 400 would give 168 and is held to 130.
    const float F = std::min (0.42f * W, 130.0f * s);
    l.square = { L, T + 86.0f, F, F };
    l.hueBar = { L + F + 8.0f * s, T + 86.0f, 16.0f * s, F };
    // The right column starts after the gap of 8, the hue bar of 16 and another gap of 12, all
    // scaled. D is what remains up to the right edge, and h is half of it less the 4 pixel gap
    // between paired buttons.
    const float X = L + F + 36.0f * s, D = R - X, h = (D - 4.0f) / 2.0f;
    l.preview = { X, T + 86.0f, D, 34.0f };
    l.hexText = { X, T + 121.0f, D, 14.0f };
    l.solid = { X, T + 136.0f, h, 28.0f };
    l.gradient = { X + h + 4.0f, T + 136.0f, h, 28.0f };
    // The two colour slots exist only for a gradient, and they push the row of swatches below them
    // down by 32.
    if (designIsGradient)
    {
        l.slotTop = { X, T + 168.0f, h, 28.0f };
        l.slotBottom = { X + h + 4.0f, T + 168.0f, h, 28.0f };
    }
    // The swatches appear only if they fit beside the square. With F at 130 the limit is T + 194:
    // a solid design's row at T + 168 passes, a gradient's row at T + 200 does not and its
    // swatches stay empty.
    if (const float rowY = designIsGradient ? T + 200.0f : T + 168.0f; rowY < T + 86.0f + F - 22.0f)
    {
        const float w = (D - 10.0f) / 6.0f;
        for (int i = 0; i < 6; ++i)
            l.pairSwatches[(size_t) i] = { X + (float) i * (w + 2.0f), rowY, w, 14.0f };
    }

    // B is the top of the two bottom buttons. They are 32 high in a space of 36, both scaled,
    // which leaves a little room above the margin.
    const float B = l.panel.getBottom() - m - 36.0f * s, c = (W - 8.0f * s) / 2.0f;
    l.cancel = { L, B, c, 32.0f * s };
    l.apply = { L + c + 8.0f * s, B, c, 32.0f * s };
    // Measured from the square and not from the right column, so switching between Solid and
    // Gradient does not shift the tab contents.
    const float contentTop = T + 86.0f + F + 10.0f * s + 4.0f;
    // Stops short of the buttons by 6 scaled pixels. In a panel too low for any content the height
    // becomes zero instead of negative.
    l.content = { L, contentTop, W, std::max (0.0f, B - 6.0f * s - contentTop) };

    // y0 is the top of the scrolled content, and y walks down from it. With a scroll of 50, the
    // first row lies 50 above the visible area.
    const float y0 = contentTop - noteDesignScroll;
    float y = y0;
    // May be null when the id matches no local note. The code below then lays the tabs out as if
    // the note had no settings of its own.
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteDesignNoteId);

    if (noteDesignTab == colorTab)
    {
        // Three columns with two gaps of 6, and rows 42 apart. Index 4 lands in the second column
        // of the second row.
        const float pw = (W - 12.0f) / 3.0f;
        for (int i = 0; i < 6; ++i)
            l.presets[(size_t) i] = { L + (float) (i % 3) * (pw + 6.0f), y0 + (float) (i / 3) * 42.0f, pw, 36.0f };
        l.designSave = { R - 42.0f, y0 + 87.0f, 42.0f, 16.0f };
        y = y0 + 106.0f;
        // While a design is being named, the field and its OK button take 24 pixels and move the
        // saved rows down.
        if (namingDesign)
        {
            l.designNameField = { L, y, W - 44.0f, 20.0f };
            l.designOk = { R - 38.0f, y + 2.0f, 36.0f, 16.0f };
            y += 24.0f;
        }
        // Each saved design gets a row and a delete box under the same index as in savedDesigns.
        // The painter reads the design through that index.
        for (size_t i = 0; i < roll.noteLook.savedDesigns.size(); ++i, y += 31.0f)
        {
            l.designRows.push_back ({ L, y, W, 28.0f });
            l.designDeletes.push_back ({ R - 22.0f, y + 5.0f, 18.0f, 18.0f });
        }
        // Leaves room for the "No saved designs" line, which the painter draws under the same
        // condition.
        if (roll.noteLook.savedDesigns.empty() && ! namingDesign)
            y += 16.0f;
    }
    else if (noteDesignTab == styleTab)
    {
        l.lineSlider = { L, y0 + 14.0f, W, 20.0f };
        l.lineToggle = { R - 70.0f, y0 + 36.0f, 70.0f, 26.0f };
        l.pointAuto = { R - 124.0f, y0 + 74.0f, 60.0f, 26.0f };
        l.pointCustom = { R - 60.0f, y0 + 74.0f, 60.0f, 26.0f };
        y = y0 + 104.0f;
        // The swatches are laid out only when the note has a point colour of its own; otherwise
        // the tab ends after the Auto and Custom buttons.
        if (note != nullptr && note->hasPointColour)
        {
            // Each swatch sits in an eighth of the width with one pixel free on either side. With
            // W at 320, index 2 starts at L + 81 and is 38 wide.
            for (int i = 0; i < 8; ++i)
                l.pointSwatches[(size_t) i] = { L + 1.0f + (float) i * W / 8.0f, y, W / 8.0f - 2.0f, 26.0f };
            y += 30.0f;
        }
    }
    else
    {
        l.exprOff = { R - 84.0f, y0, 40.0f, 24.0f };
        l.exprOn = { R - 40.0f, y0, 40.0f, 24.0f };
        y = y0 + 28.0f;
        // A missing note counts as mode 0, which is Off, so no source buttons are laid out for it.
        const int mode = note != nullptr ? note->expressionColourMode : 0;
        if (mode != 0)
        {
            const float sw = (W - 10.0f) / 6.0f;
            for (int i = 0; i < 6; ++i)
                l.sources[(size_t) i] = { L + (float) i * (sw + 2.0f), y, sw, 26.0f };
            y = y0 + 58.0f;
            // Mode 3 belongs to the Pitch button and mode 7 to CC, as paired in the painter's
            // sourceModes. Each adds one extra row of 20; the other modes add none.
            if (mode == 3)
            {
                l.relative = { R - 114.0f, y, 55.0f, 16.0f };
                l.global = { R - 55.0f, y, 55.0f, 16.0f };
                y += 20.0f;
            }
            else if (mode == 7)
            {
                l.ccLane = { L, y, W, 16.0f };
                y += 20.0f;
            }
        }
        // Space for the "Gradient Presets" heading, which the painter places 18 above the first
        // preset.
        y += 18.0f;
        // Four columns with three gaps of 3, in two rows that are 29 apart.
        const float gw = (W - 9.0f) / 4.0f;
        for (int i = 0; i < 8; ++i)
            l.gradientPresets[(size_t) i] = { L + (float) (i % 4) * (gw + 3.0f), y + (float) (i / 4) * 29.0f, gw, 26.0f };
        y += 2.0f * 29.0f + 4.0f;

        // The bar, its Reset button and the markers appear only when there are stops to edit.
        // Without them the saved gradients move up.
        const auto stops = workingGradientStops (noteDesignNoteId);
        if (! stops.empty())
        {
            l.reset = { R - 48.0f, y - 1.0f, 48.0f, 18.0f };
            l.bar = { L, y + 20.0f, W, 22.0f };
            // One marker for each stop, in the same order, because the painter takes its colour
            // from the stop with the same index. Half the marker's width is subtracted to centre
            // it: at position 0.5 with W at 300 it runs from L + 143 to L + 157.
            for (const auto& st : stops)
                l.stopMarkers.push_back ({ L + W * st.position - 7.0f, l.bar.getY() + 24.0f, 14.0f, 12.0f });
            // Clears the bar, the markers and the help text, whose lower edge is 52 below the top
            // of the bar.
            y = l.bar.getY() + 56.0f;
        }
        l.gradientSave = { R - 42.0f, y, 42.0f, 14.0f };
        y += 18.0f;
        if (namingGradient)
        {
            l.gradientNameField = { L, y, W - 40.0f, 18.0f };
            l.gradientOk = { R - 34.0f, y + 1.0f, 32.0f, 16.0f };
            y += 22.0f;
        }
        // Rows and delete boxes follow the order of savedGradients, so an index means the same
        // entry in both places.
        for (size_t i = 0; i < roll.noteLook.savedGradients.size(); ++i, y += 20.0f)
        {
            l.gradientRows.push_back ({ L, y, W, 18.0f });
            l.gradientDeletes.push_back ({ R - 16.0f, y + 3.0f, 12.0f, 12.0f });
        }
    }
    // Both values carry the same scroll offset, so it cancels out. The height is therefore right
    // even when the scroll itself is still out of range.
    l.contentHeight = y - y0;
    return l;
}

void PianoRollEditor::paintNoteDesignPanel (juce::Graphics& g)
{
    // The scroll is limited here, where the content's height is known.
    noteDesignPanel->noteDesignContentHeight = noteDesignPanel->layoutNoteDesignPanel().contentHeight;
    // The visible height does not depend on the scroll, so it can be read before the scroll has
    // been limited.
    const float visible = noteDesignPanel->layoutNoteDesignPanel().content.getHeight();
    // Content of 500 in a view of 300 allows a scroll from 0 to 200. If the content shrinks to
    // 200, after a change of tab for instance, the limit is 0 and the view returns to the top. The
    // inner maximum keeps the upper limit from falling below the lower one.
    noteDesignPanel->noteDesignScroll = juce::jlimit (0.0f, std::max (0.0f, noteDesignPanel->noteDesignContentHeight - visible), noteDesignPanel->noteDesignScroll);
    // Must be laid out again after the limit is applied, as the earlier results may still hold
    // positions from the old scroll.
    const auto l = noteDesignPanel->layoutNoteDesignPanel();
    const auto accent = accentColour();
    const float s = currentUiScaleFactor();
    const NoteData* note = RollNoteQueries { *this }.findLocalNote (noteDesignPanel->noteDesignNoteId);

    PanelLook::paintBody (g, l.panel, { 0xf20e1220, 0xf2060a12, PanelLook::controlBorder, 5.0f });
    const float m = kMargin * s;
    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontSemiBold (18.0f));
    g.drawText ("Note Design", juce::Rectangle<float> (l.panel.getX() + m, l.panel.getY() + m, 200.0f * s, 26.0f * s),
                juce::Justification::centredLeft, false);

    // Default toggle.
    g.setColour (noteLook.designDefault ? accent.withAlpha (0.2f) : juce::Colour (PanelLook::controlFill));
    g.fillRoundedRectangle (l.defaultToggle, 4.0f);
    g.setColour (noteLook.designDefault ? accent : juce::Colour (PanelLook::disabledColour));
    g.drawRoundedRectangle (l.defaultToggle.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (noteLook.designDefault ? accent : juce::Colour (PanelLook::bodyTextColour));
    g.setFont (makeUiFontSemiBold (11.0f));
    g.drawText (noteLook.designDefault ? "Default ON" : "Default", l.defaultToggle, juce::Justification::centred, false);

    // With a gradient stop selected on the Expression tab, the hint says that the picker is now
    // recolouring that stop. A negative index means that none is selected.
    label (g, { l.panel.getX() + m, l.panel.getY() + m + 28.0f, l.panel.getWidth() - 2.0f * m, 16.0f },
           noteDesignPanel->noteDesignTab == RollNoteDesignPanel::expressionTab && noteDesignPanel->selectedGradientStop >= 0 ? "Editing expression gradient stop color" : "Set note color, gradient, and style",
           accent, 10.0f);

    // Tabs.
    const auto strip = l.tabs.front().getUnion (l.tabs.back());
    // The strip is the union of the first and last tab, so it also fills the gaps between them.
    g.setColour (juce::Colour (0xff0a0e18));
    g.fillRoundedRectangle (strip, 4.0f);
    for (int i = 0; i < 3; ++i)
    {
        const auto r = l.tabs[(size_t) i];
        const bool on = noteDesignPanel->noteDesignTab == i;
        if (on)
        {
            g.setGradientFill (juce::ColourGradient (accent, 0.0f, r.getY(), accent.darker (0.4f), 0.0f, r.getBottom(), false));
            g.fillRoundedRectangle (r.reduced (2.0f), 3.0f);
        }
        g.setColour (on ? juce::Colours::white : juce::Colour (PanelLook::bodyTextColour));
        g.setFont (on ? makeUiFontSemiBold (11.0f) : makeUiFont (11.0f));
        g.drawText (kTabNames[i], r, juce::Justification::centred, false);
    }

    // The picker: saturation-brightness square and hue bar.
    const int side = std::max (1, (int) l.square.getWidth());
    // The side is at least 1 because an image cannot have zero size. It need not be cleared first,
    // since the loops below set each of its pixels.
    juce::Image sb (juce::Image::RGB, side, side, false);
    // Saturation rises to the right and brightness falls towards the bottom, all in the current
    // hue. The square is computed afresh on each paint, so its cost grows with its area.
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px)
            sb.setPixelAt (px, py, juce::Colour::fromHSV (noteDesignPanel->designHue, (float) px / (float) side, 1.0f - (float) py / (float) side, 1.0f));
    g.drawImage (sb, l.square);
    g.setColour (juce::Colours::white);
    // The vertical position is inverted to match the image. On a square of 120, saturation 0.25
    // and brightness 0.75 put the ring 30 from the left and 30 from the top.
    g.drawEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre ({ l.square.getX() + noteDesignPanel->designSaturation * l.square.getWidth(),
                                                                        l.square.getY() + (1.0f - noteDesignPanel->designBrightness) * l.square.getHeight() }), 1.5f);
    // One strip per pixel row, with the hue running from 0 at the top towards 1 at the bottom. The
    // white mark below uses the same direction.
    for (int py = 0; py < (int) l.hueBar.getHeight(); ++py)
    {
        g.setColour (juce::Colour::fromHSV ((float) py / l.hueBar.getHeight(), 1.0f, 1.0f, 1.0f));
        g.fillRect (l.hueBar.getX(), l.hueBar.getY() + (float) py, l.hueBar.getWidth(), 1.0f);
    }
    g.setColour (juce::Colours::white);
    g.fillRect (l.hueBar.getX() - 2.0f, l.hueBar.getY() + noteDesignPanel->designHue * l.hueBar.getHeight() - 1.0f, l.hueBar.getWidth() + 4.0f, 2.0f);

    // Right column: preview, hex, style, slots and the preset pairs.
    if (noteDesignPanel->designIsGradient)
        g.setGradientFill (juce::ColourGradient (juce::Colour (noteDesignPanel->designColourA), 0.0f, l.preview.getY(), juce::Colour (noteDesignPanel->designColourB), 0.0f,
                                                 l.preview.getBottom(), false));
    else
        g.setColour (juce::Colour (noteDesignPanel->designColourA));
    g.fillRoundedRectangle (l.preview, 4.0f);
    g.setColour (accent);
    g.drawRoundedRectangle (l.preview, 4.0f, 1.0f);
    // Slot 1 counts only for a gradient. A slot left at 1 from earlier must not make a solid
    // design show its hidden second colour.
    const auto edited = noteDesignPanel->designEditSlot == 1 && noteDesignPanel->designIsGradient ? noteDesignPanel->designColourB : noteDesignPanel->designColourA;
    label (g, l.hexText, "#" + hexDigits (edited), juce::Colour (PanelLook::bodyTextColour), 10.0f);
    button (g, l.solid, "Solid", ! noteDesignPanel->designIsGradient, accent);
    button (g, l.gradient, "Gradient", noteDesignPanel->designIsGradient, accent);
    // The gradient test is part of the loop condition, so a solid design, whose slot rectangles
    // are empty, draws none.
    for (int i = 0; i < 2 && noteDesignPanel->designIsGradient; ++i)
    {
        const auto r = i == 0 ? l.slotTop : l.slotBottom;
        const juce::Colour c (i == 0 ? noteDesignPanel->designColourA : noteDesignPanel->designColourB);
        g.setColour (c);
        g.fillRoundedRectangle (r, 4.0f);
        if (noteDesignPanel->designEditSlot == i)
        {
            g.setColour (juce::Colours::white);
            g.drawRoundedRectangle (r.reduced (1.0f), 4.0f, 2.0f);
        }
        // Picks a label colour that contrasts with the slot: a grey of 0x80 has a brightness just
        // above 0.5 and gets black text, while 0x7f falls just below and gets white.
        g.setColour (c.getBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white);
        g.setFont (makeUiFontSemiBold (10.0f));
        g.drawText (i == 0 ? "Top" : "Bottom", r, juce::Justification::centred, false);
    }
    for (size_t i = 0; i < l.pairSwatches.size(); ++i)
    {
        const auto r = l.pairSwatches[i];
        // Empty when the layout found no room for the row beside the square.
        if (r.isEmpty())
            continue;
        const auto& preset = NoteDesignColours::presets[i];
        g.setGradientFill (juce::ColourGradient (juce::Colour (preset.top), 0.0f, r.getY(), juce::Colour (preset.bottom), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, 2.0f);
        // Both colours must match, so editing either one removes the outline.
        if (preset.top == noteDesignPanel->designColourA && preset.bottom == noteDesignPanel->designColourB)
        {
            g.setColour (juce::Colours::white);
            g.drawRoundedRectangle (r, 2.0f, 1.0f);
        }
    }

    g.setColour (accent.withAlpha (0.2f));
    g.fillRect (l.content.getX(), l.content.getY() - 4.0f, l.content.getWidth(), 1.0f);
    g.fillRect (l.content.getX(), l.content.getY() - 2.0f, l.content.getWidth(), 1.0f);

    {
        // Restores the clip at the end of this block. Cancel and Apply lie outside the content
        // area and would not be drawn if it stayed in force.
        juce::Graphics::ScopedSaveState clip (g);
        // Rows scrolled past the top or bottom are cut off here and cannot paint over the picker
        // or the buttons.
        g.reduceClipRegion (l.content.toNearestInt());
        const float L = l.content.getX(), W = l.content.getWidth();
        // The same origin as y0 in layoutNoteDesignPanel. Headings have no rectangle in the layout
        // and repeat its offsets from this point, so a spacing change there must be made here too.
        const float y0 = l.content.getY() - noteDesignPanel->noteDesignScroll;

        if (noteDesignPanel->noteDesignTab == RollNoteDesignPanel::colorTab)
        {
            for (size_t i = 0; i < l.presets.size(); ++i)
            {
                const auto r = l.presets[i];
                const auto& preset = NoteDesignColours::presets[i];
                const bool on = preset.top == noteDesignPanel->designColourA && preset.bottom == noteDesignPanel->designColourB;
                g.setColour (on ? accent.withAlpha (0.25f) : juce::Colour (0xff1a2030));
                g.fillRoundedRectangle (r, 4.0f);
                g.setColour (on ? accent : juce::Colour (PanelLook::controlBorder));
                g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
                label (g, r.withTrimmedLeft (8.0f).withHeight (20.0f), preset.name, on ? accent : juce::Colour (0xffc0c8d8), 10.0f);
                const auto bar = juce::Rectangle<float> (r.getX() + 8.0f, r.getBottom() - 12.0f, r.getWidth() - 16.0f, 6.0f);
                g.setGradientFill (juce::ColourGradient (juce::Colour (preset.top), bar.getX(), 0.0f, juce::Colour (preset.bottom), bar.getRight(), 0.0f, false));
                g.fillRoundedRectangle (bar, 2.0f);
            }
            label (g, { L, y0 + 87.0f, W - 50.0f, 16.0f }, "Saved Designs", juce::Colour (0xffcbd5e1), 11.0f);
            button (g, l.designSave, "+ Save", noteDesignPanel->namingDesign, accent, 9.0f);
            if (noteDesignPanel->namingDesign)
            {
                // Until something is typed, the field shows a numbered name: with three saved
                // designs it reads "Design 4".
                nameField (g, l.designNameField, noteDesignPanel->designNameText.isEmpty() ? "Design " + juce::String (noteLook.savedDesigns.size() + 1) : noteDesignPanel->designNameText, accent);
                button (g, l.designOk, "OK", true, accent, 9.0f);
            }
            // The rows were built from savedDesigns earlier in this same paint, so the index is
            // valid for both lists.
            for (size_t i = 0; i < l.designRows.size(); ++i)
            {
                const auto r = l.designRows[i];
                const auto& d = noteLook.savedDesigns[i];
                const bool on = d.colourA == noteDesignPanel->designColourA && d.colourB == noteDesignPanel->designColourB;
                g.setColour (on ? accent.withAlpha (0.15f) : juce::Colour (0xff1a2030));
                g.fillRoundedRectangle (r, 4.0f);
                const auto swatch = juce::Rectangle<float> (r.getX() + 6.0f, r.getY() + 6.0f, 28.0f, 16.0f);
                // A solid design uses its first colour at both ends, which makes the swatch a flat
                // fill.
                g.setGradientFill (juce::ColourGradient (juce::Colour (d.colourA), 0.0f, swatch.getY(),
                                                         juce::Colour (d.gradient ? d.colourB : d.colourA), 0.0f, swatch.getBottom(), false));
                g.fillRoundedRectangle (swatch, 3.0f);
                g.setColour (on ? accent : juce::Colour (0xffc0c8d8));
                g.setFont (on ? makeUiFontSemiBold (10.0f) : makeUiFont (10.0f));
                // The left trim covers the inset of 6, the swatch of 28 and a gap of 8. The right
                // trim keeps long names clear of the delete box.
                g.drawText (d.name, r.withTrimmedLeft (42.0f).withTrimmedRight (28.0f), juce::Justification::centredLeft, true);
                deleteBox (g, l.designDeletes[i]);
            }
            if (noteLook.savedDesigns.empty() && ! noteDesignPanel->namingDesign)
                label (g, { L, y0 + 106.0f, W, 14.0f }, "No saved designs", juce::Colour (PanelLook::disabledColour), 9.0f);
        }
        else if (noteDesignPanel->noteDesignTab == RollNoteDesignPanel::styleTab)
        {
            // A negative width means that the note follows the global thickness, and a missing
            // note is treated the same way.
            const float width = note != nullptr ? note->lineWidth : -1.0f;
            // The knob needs a real thickness to stand at, so the global factor takes the place of
            // a negative width.
            const float shown = width < 0.0f ? displaySettings.noteWidthFactor : width;
            label (g, { L, y0, W, 14.0f }, "Line Thickness", juce::Colour (0xffcbd5e1));
            label (g, { L, y0, W, 14.0f }, width < 0.0f ? juce::String ("Global") : formatPercent (width), accent, 11.0f,
                   juce::Justification::centredRight);
            const auto track = l.lineSlider.withSizeKeepingCentre (l.lineSlider.getWidth(), 4.0f);
            const float f = dragGainPosition (shown);
            g.setColour (juce::Colour (0x33ffffff));
            g.fillRoundedRectangle (track, 2.0f);
            g.setColour (accent.withAlpha (0.5f));
            g.fillRoundedRectangle (track.withWidth (track.getWidth() * f), 2.0f);
            g.setColour (accent);
            g.fillEllipse (juce::Rectangle<float> (18.0f, 18.0f).withCentre ({ track.getX() + track.getWidth() * f, track.getCentreY() }));
            button (g, l.lineToggle, width < 0.0f ? "Global" : "Custom", width < 0.0f, accent);
            label (g, { L, y0 + 74.0f, W / 2.0f, 26.0f }, "Point Color", juce::Colour (0xffcbd5e1));
            // Being true implies that there is a note, which is why the swatch loop can read its
            // point colour without another test.
            const bool custom = note != nullptr && note->hasPointColour;
            button (g, l.pointAuto, "Auto", ! custom, accent);
            button (g, l.pointCustom, "Custom", custom, accent);
            for (size_t i = 0; i < l.pointSwatches.size() && custom; ++i)
            {
                g.setColour (juce::Colour (NoteDesignColours::swatches[i]));
                g.fillRoundedRectangle (l.pointSwatches[i], 3.0f);
                if (note->pointColour == NoteDesignColours::swatches[i])
                {
                    g.setColour (juce::Colours::white);
                    g.drawRoundedRectangle (l.pointSwatches[i], 3.0f, 1.5f);
                }
            }
        }
        else
        {
            const int mode = note != nullptr ? note->expressionColourMode : 0;
            label (g, { L, y0, W, 24.0f }, "Expression Color", juce::Colour (0xffcbd5e1));
            button (g, l.exprOff, "Off", mode == 0, accent, 10.0f);
            button (g, l.exprOn, "On", mode != 0, accent, 10.0f);
            // The mode stored in the note is not the button's index: "Pitch" is at index 1 but
            // stands for mode 3. Mode 2 has no entry, so it would light no button.
            constexpr int sourceModes[] = { 1, 3, 4, 5, 6, 7 };
            for (size_t i = 0; i < l.sources.size() && mode != 0; ++i)
                button (g, l.sources[i], kSourceNames[i], sourceModes[i] == mode, accent, 10.0f);
            // Tests the rectangle instead of the mode, so the decision about when this row exists
            // stays in the layout alone.
            if (! l.relative.isEmpty())
            {
                label (g, l.relative.withX (L).withWidth (80.0f), "Mapping:", juce::Colour (PanelLook::bodyTextColour), 10.0f);
                button (g, l.relative, "Relative", ! noteLook.exprPitchGlobal, accent, 9.0f);
                button (g, l.global, "Global", noteLook.exprPitchGlobal, accent, 9.0f);
            }
            if (! l.ccLane.isEmpty())
            {
                // "(none)" is for a note with a negative lane id while there are lanes to choose
                // from. The loop below puts in the name of the lane whose id matches.
                juce::String lane = note != nullptr && note->exprCCLane < 0 && ! localLanes.empty() ? "(none)" : "";
                for (const auto& cc : localLanes)
                    if (note != nullptr && cc.id == note->exprCCLane)
                        lane = cc.name;
                label (g, l.ccLane, "CC Lane: " + lane, accent, 10.0f);
            }
            label (g, { L, l.gradientPresets[0].getY() - 18.0f, W, 16.0f }, "Gradient Presets", juce::Colour (0xffcbd5e1), 10.0f);
            // Limited by both sizes, since the layout has a fixed eight places while the preset
            // list may have another length.
            for (size_t i = 0; i < l.gradientPresets.size() && i < gradientPresets.size(); ++i)
            {
                const auto r = l.gradientPresets[i];
                // The upper 14 pixels of the cell show the gradient and the lower 12 its name.
                fillStops (g, r.withTrimmedBottom (12.0f), gradientPresets[i].stops, 2.0f);
                label (g, r.withTrimmedTop (14.0f), gradientPresets[i].name, juce::Colour (0xffc0c8d8), 8.0f, juce::Justification::centred);
                // A note with stops of its own no longer shows a preset as it is, so none is
                // outlined even though expressionGradient still holds an index.
                if (note != nullptr && note->gradientStops.empty() && note->expressionGradient == (int) i)
                {
                    g.setColour (juce::Colours::white);
                    g.drawRoundedRectangle (r, 2.0f, 1.0f);
                }
            }
            // The layout made its markers from this same call and note id, so stops and markers
            // line up by index in the loop below.
            const auto stops = noteDesignPanel->workingGradientStops (noteDesignPanel->noteDesignNoteId);
            if (! l.bar.isEmpty())
            {
                g.setColour (juce::Colour (0x44ef4444));
                g.fillRoundedRectangle (l.reset, 3.0f);
                label (g, l.reset, "Reset", juce::Colour (0xffef4444), 9.0f, juce::Justification::centred);
                fillStops (g, l.bar, stops, 3.0f);
                for (size_t i = 0; i < l.stopMarkers.size(); ++i)
                {
                    const auto r = l.stopMarkers[i];
                    juce::Path marker;
                    // The tip is at the top centre, just under the bar, and so points at the
                    // stop's exact position.
                    marker.addTriangle (r.getCentreX(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getBottom());
                    g.setColour (juce::Colour (stops[i].colour));
                    g.fillPath (marker);
                    g.setColour ((int) i == noteDesignPanel->selectedGradientStop ? juce::Colours::white : juce::Colour (PanelLook::controlBorder));
                    g.strokePath (marker, juce::PathStrokeType ((int) i == noteDesignPanel->selectedGradientStop ? 1.5f : 0.8f));
                }
                // The markers end 14 below the bar, so an offset of 16 leaves the text 2 pixels
                // clear of them.
                label (g, { L, l.bar.getBottom() + 16.0f, W, 14.0f }, "Click bar: add  |  Right-click: del  |  Select + HSV: recolor",
                       juce::Colour (PanelLook::labelColour), 8.5f);
            }
            label (g, l.gradientSave.withX (L).withWidth (W - 50.0f), "Saved Gradients", juce::Colour (0xffcbd5e1), 10.0f);
            button (g, l.gradientSave, "+ Save", noteDesignPanel->namingGradient, accent, 8.5f);
            if (noteDesignPanel->namingGradient)
            {
                nameField (g, l.gradientNameField,
                           noteDesignPanel->gradientNameText.isEmpty() ? "Gradient " + juce::String (noteLook.savedGradients.size() + 1) : noteDesignPanel->gradientNameText, accent);
                button (g, l.gradientOk, "OK", true, accent, 8.5f);
            }
            for (size_t i = 0; i < l.gradientRows.size(); ++i)
            {
                const auto r = l.gradientRows[i];
                // The gradient fills the first 40 percent of the row. The name starts 6 after it
                // and stops 20 before the right edge, where the delete box is.
                fillStops (g, r.withWidth (r.getWidth() * 0.4f).reduced (0.0f, 2.0f), noteLook.savedGradients[i].stops, 2.0f);
                label (g, r.withTrimmedLeft (r.getWidth() * 0.4f + 6.0f).withTrimmedRight (20.0f), noteLook.savedGradients[i].name,
                       juce::Colour (0xffc0c8d8), 9.5f);
                deleteBox (g, l.gradientDeletes[i]);
            }
        }

        // A shade along the top edge shows that rows are hidden above. It is drawn after the tab
        // contents so that it lies over them, and it stays in place because it is measured from
        // the content area and not from y0.
        if (noteDesignPanel->noteDesignScroll > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xe00f172a), 0.0f, l.content.getY(), juce::Colours::transparentBlack, 0.0f,
                                                     l.content.getY() + 20.0f, false));
            g.fillRect (l.content.withHeight (20.0f));
        }
    }

    // Cancel and Apply.
    const bool cancelHover = l.cancel.contains (noteDesignPanel->noteDesignHover), applyHover = l.apply.contains (noteDesignPanel->noteDesignHover);
    // Hover changes only the colours. It compares the stored pointer position with the same
    // rectangles that are painted here.
    g.setColour (juce::Colour (cancelHover ? 0xff2a3040 : PanelLook::controlFill));
    g.fillRoundedRectangle (l.cancel, 5.0f);
    g.setColour (juce::Colour (cancelHover ? PanelLook::disabledColour : PanelLook::controlBorder));
    g.drawRoundedRectangle (l.cancel.reduced (0.5f), 5.0f, 1.0f);
    g.setColour (cancelHover ? juce::Colours::white : juce::Colour (PanelLook::bodyTextColour));
    g.setFont (makeUiFontSemiBold (12.0f));
    g.drawText ("Cancel", l.cancel, juce::Justification::centred, false);
    g.setColour (applyHover ? accent.darker (0.2f) : accent.withAlpha (0.25f));
    g.fillRoundedRectangle (l.apply, 5.0f);
    g.setColour (accent);
    g.drawRoundedRectangle (l.apply.reduced (0.5f), 5.0f, 1.0f);
    // The font set for Cancel is still in force, so both buttons share it; changing it above
    // changes both.
    g.setColour (juce::Colours::white);
    g.drawText ("Apply", l.apply, juce::Justification::centred, false);
}
