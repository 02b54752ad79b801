// Stamps, chords and scales: the Stamp tool's floating panel, its layout and its painting.
#include "pianoroll/stamps/StampPanelLayout.h"

#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/stamps/StampLibrary.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/panels/PanelLook.h"

#include <algorithm>

namespace
{
// Sizes are at scale 1 and are multiplied by the UI scale where used. The content sits 18 in from
// the panel's left, and 18 + 344 + 18 = 380 gives equal side margins. Chip rows may run 4 past the
// content width before they wrap.
constexpr float kPanelWidth = 380.0f;
constexpr float kContentWidth = 344.0f;
constexpr float kWrapWidth = 348.0f;
constexpr float kPanelTopGap = 6.0f;   // below the roll's header, where the panel opens

const juce::Colour kPanelTop { 0xf2060a12 }, kPanelBottom { 0xf20e1220 }, kPanelBorder { 0xff334155 };
const juce::Colour kChipFill { 0xff0f0f14 }, kChipBorder { 0xff252530 }, kDimText { 0xff94a3b8 };
const juce::Colour kHintText { 0xff64748b }, kGreen { 0xff22c55e }, kAmber { 0xfff59e0b }, kAmberText { 0xfff7b443 };

float textWidth (const juce::Font& font, const juce::String& text) { return font.getStringWidthFloat (text); }

// Fills first and strokes second, so the outline stays on top. The graphics colour is left as the
// outline's, so callers set their text colour afterwards.
void drawChipFrame (juce::Graphics& g, juce::Rectangle<float> r, bool selected, juce::Colour colour, float s)
{
    g.setColour (selected ? colour.withAlpha (0.2f) : kChipFill);
    g.fillRoundedRectangle (r, 3.0f * s);
    g.setColour (selected ? colour : kChipBorder);
    g.drawRoundedRectangle (r, 3.0f * s, (selected ? 1.5f : 0.5f) * s);
}

/** A chip in the panel's style: selected ones in the colour, labelled in its brighter shade. */
void drawChip (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, bool selected,
               juce::Colour colour, float fontHeight, float s)
{
    drawChipFrame (g, r, selected, colour, s);
    g.setColour (selected ? colour.brighter (0.3f) : kDimText);
    g.setFont (selected ? makeUiFontSemiBold (fontHeight) : makeUiFont (fontHeight));
    g.drawText (label, r, juce::Justification::centred, false);
}

// The hint starts 8 scaled units after the measured end of the title, so a longer title pushes it
// right instead of running under it.
void drawSectionLabel (juce::Graphics& g, float x, float y, const juce::String& title, const juce::String& hint, float s)
{
    const auto titleFont = makeUiFontSemiBold (13.0f);
    const auto titleWidth = textWidth (titleFont, title);
    g.setColour (juce::Colours::white);
    g.setFont (titleFont);
    g.drawText (title, juce::Rectangle<float> (x, y, titleWidth + 2.0f, 16.0f * s), juce::Justification::centredLeft, false);

    const auto hintFont = makeUiFont (11.0f);
    g.setColour (kHintText);
    g.setFont (hintFont);
    g.drawText (hint, juce::Rectangle<float> (x + titleWidth + 8.0f * s, y, textWidth (hintFont, hint) + 6.0f * s, 16.0f * s),
                juce::Justification::centredLeft, false);
}

/** Chips of the given widths side by side from (x, top), `gap` apart, without wrapping. */
std::vector<juce::Rectangle<float>> chipLine (const std::vector<float>& widths, float x, float top, float height, float gap)
{
    std::vector<juce::Rectangle<float>> result;

    for (const auto w : widths)
    {
        result.emplace_back (x, top, w, height);
        x += w + gap;
    }

    return result;
}

// Reads the first `count` names, so the array must hold at least that many. `extra` is the total
// side padding of one chip, and callers pass it already scaled.
std::vector<float> widthsOf (const char* const* names, int count, const juce::Font& font, float extra)
{
    std::vector<float> widths;

    for (int i = 0; i < count; ++i)
        widths.push_back (textWidth (font, names[i]) + extra);

    return widths;
}
/** While the pattern browser is not drawn, none of its controls may take a press. */
void forgetPatternBrowser (RollStampTool& stamp, juce::Component& roll)
{
    // An empty rectangle contains no point, so presses tested against these bounds miss once they
    // are cleared.
    stamp.patternOpenFolderBounds = stamp.patternRescanBounds = {};
    stamp.patternTagChipBounds.clear();
    stamp.patternCardBounds.clear();
    stamp.patternBrowserListBounds = {};

    // The stamp owns the field while the roll shows it as a child, so it is taken out of the roll
    // before it is destroyed. The null test lets this run on repeated paints.
    if (stamp.patternSearchField != nullptr)
    {
        roll.removeChildComponent (stamp.patternSearchField.get());
        stamp.patternSearchField.reset();
    }
}
} // namespace

// The widths are measured in the semi-bold face that a selected chip is drawn in, at the painter's
// font heights. Selecting a chip therefore does not change its width or rewrap its row. Change
// these heights together with those in paintStampPanel.
float stampFamilyTabWidth (const char* name) { return textWidth (makeUiFontSemiBold (13.0f), name) + 16.0f; }
float stampChordChipWidth (const char* name) { return textWidth (makeUiFontSemiBold (13.0f), name) + 18.0f; }
float stampCreateButtonWidth() { return textWidth (makeUiFontSemiBold (12.0f), "+ Create") + 14.0f; }

// Counts the rows that layoutChipRow would produce, without building rectangles. The wrap test
// must match the one there, because the panel's height comes from this count and the chips from
// the other. At scale 1 with a gap of 5, four chips of 100 reach 315 after three, and 315 + 100
// exceeds 348, giving two rows. An empty list counts as one row.
int chipRowCount (const std::vector<float>& widths, float gap)
{
    const auto wrap = kWrapWidth * currentUiScaleFactor();
    int rows = 1;
    float running = 0.0f;

    for (const auto w : widths)
    {
        // The second condition leaves a chip that is wider than the wrap width on a row of its
        // own, instead of starting a new row while the current one is still empty.
        if (running + w > wrap && running > 0.0f)
        {
            ++rows;
            running = 0.0f;
        }

        running += w + gap;
    }

    return rows;
}

// Rectangles come back in the order of `widths`, which lets callers index them by chip. `rowStep`
// runs from top to top, so it includes the space between rows. At scale 1 with left 18, gap 5 and
// step 30, four chips of 100 land at x 18, 123 and 228, and the fourth at x 18, 30 lower.
std::vector<juce::Rectangle<float>> RollStampTool::layoutChipRow (const std::vector<float>& widths, float left, float top,
                                                                    float chipHeight, float gap, float rowStep) const
{
    const auto wrap = kWrapWidth * currentUiScaleFactor();
    std::vector<juce::Rectangle<float>> result;
    float running = 0.0f;
    int row = 0;

    for (const auto w : widths)
    {
        if (running + w > wrap && running > 0.0f)
        {
            ++row;
            running = 0.0f;
        }

        result.emplace_back (left + running, top + (float) row * rowStep, w, chipHeight);
        running += w + gap;
    }

    return result;
}

// Taking the largest count over the families lets the panel keep its height, and the rows below
// the chords their place, when another family is picked.
int RollStampTool::maxChordChipRows() const
{
    const auto gap = 5.0f * currentUiScaleFactor();
    int most = 1;

    for (int family = 0; family < ChordFamilies::count; ++family)
    {
        std::vector<float> widths;

        for (const auto& chord : getChordFamilyTable (family))
            widths.push_back (stampChordChipWidth (chord.name));

        // The button wraps like a chord chip and can open a row of its own, so it has to be part
        // of the count.
        widths.push_back (stampCreateButtonWidth());
        most = std::max (most, chipRowCount (widths, gap));
    }

    return most;
}

// Computes the panel afresh from the roll's size, the UI scale and the tool's state, working from
// top to bottom with each section placed from the one above. It returns early for the Patterns tab
// and when the arpeggio is off, and the rectangles not reached by then keep their initial values.
RollStampTool::StampPanelLayout RollStampTool::layoutStampPanel() const
{
    StampPanelLayout l;
    const auto s = l.s = currentUiScaleFactor();
    // The margin steps up above scale 1.2 and does not grow evenly: it is 6 at scale 1 and 15 at
    // scale 1.5.
    const auto p = l.margin = s <= 1.2f ? 6.0f * s : 10.0f * s;
    const auto W = (float) roll.getWidth(), H = (float) roll.getHeight();
    const auto panelWidth = kPanelWidth * s;

    // The drag offset is added before the clamp, so the result stays inside the roll whatever the
    // offset. With a roll 1000 wide at scale 1 the panel opens at x 568, and an offset of 100
    // would give 668 but stops at 620. The inner max keeps the upper limit from going below zero
    // in a roll narrower than the panel, which then sits at 0.
    const auto x = juce::jlimit (0.0f, std::max (0.0f, W - panelWidth), W - panelWidth - 52.0f * s + stampPanelOffset.x);
    // The top may go down to 80 scaled units above the roll's bottom, so the grip and the tabs
    // still start inside a roll taller than that. The lower part of the panel may reach past the
    // bottom, which stampPanelFit deals with.
    const auto y = juce::jlimit (0.0f, std::max (0.0f, H - 80.0f * s), (float) roll.viewModel.headerHeight + kPanelTopGap * s + stampPanelOffset.y);
    l.contentLeft = x + 18.0f * s;
    l.contentWidth = kContentWidth * s;
    const auto x0 = l.contentLeft;

    std::vector<float> familyWidths;

    for (int family = 0; family < ChordFamilies::count; ++family)
        familyWidths.push_back (stampFamilyTabWidth (chordFamilyName (family)));

    const auto familyRows = chipRowCount (familyWidths, 5.0f * s);
    const auto chordRows = maxChordChipRows();
    float height = 14.0f * s + 34.0f * s + p;

    if (stampPanelTab == 0)
    {
        // This sum is separate from the placement further down, so a row added or resized there
        // needs the same change here. At scale 1 with two family rows and two chord rows it adds
        // 248 to the 54 above. With the arpeggio off a further 18 makes 320, while the switches
        // end 284 below the panel's top.
        height += 18.0f * s + (float) familyRows * 26.0f * s + p + 18.0f * s + (float) chordRows * 30.0f * s
                + 20.0f * s + 28.0f * s + p + 40.0f * s;

        // The extra 28 is the "Include Bass in Arp" row, which is laid out under the same pair of
        // conditions.
        if (stampArpEnabled)
            height += (stampBassMode ? 28.0f * s : 0.0f) + 36.0f * s + 34.0f * s + 34.0f * s + 18.0f * s;
        else
            height += 18.0f * s;
    }
    else
    {
        // The Patterns tab takes the room left under the tabs, less 6, held between 180 and 440.
        // At scale 1 with the panel at y 40, a roll 400 high leaves 300, a roll 600 high leaves
        // 500 and is cut to 440, and a roll 200 high still gets 180.
        height += juce::jlimit (180.0f * s, 440.0f * s, H - (y + 14.0f * s + 34.0f * s + p) - 6.0f * s);
    }

    l.panel = { x, y, panelWidth, height };
    l.grip = { x, y, panelWidth, 14.0f * s };

    const auto tabTop = y + 18.0f * s;
    const auto tabWidth = (l.contentWidth - 4.0f * s) / 2.0f;
    l.chordsTab = { x0, tabTop, tabWidth, 24.0f * s };
    l.patternsTab = { x0 + tabWidth + 4.0f * s, tabTop, tabWidth, 24.0f * s };

    const auto bodyTop = tabTop + 24.0f * s + p + 4.0f * s;
    // The body stops 8 above the panel's bottom edge, and the max keeps its height from turning
    // negative.
    l.body = { x0, bodyTop, l.contentWidth, std::max (0.0f, l.panel.getBottom() - 8.0f * s - bodyTop) };

    if (stampPanelTab != 0)
        return l;

    // Family tabs, chord chips with "+ Create", inversion chips.
    l.familyLabelTop = bodyTop;
    l.familyTabs = layoutChipRow (familyWidths, x0, bodyTop + 18.0f * s, 24.0f * s, 5.0f * s, 26.0f * s);
    // The last tab lies on the lowest row, so its top shows where the chord section can start
    // however often the tabs wrapped. This needs at least one family.
    const auto lastFamilyTop = l.familyTabs.back().getY();

    l.chordLabelTop = lastFamilyTop + 24.0f * s + p;
    const auto chipTop = l.chordLabelTop + 18.0f * s;
    std::vector<float> chordWidths;

    for (const auto& chord : getChordFamilyTable (stampChordFamily))
        chordWidths.push_back (stampChordChipWidth (chord.name));

    // The button goes through the wrapping as the last chip and is then taken off the list, so
    // that chordChips[i] lines up with row i of the family's table.
    chordWidths.push_back (stampCreateButtonWidth());
    l.chordChips = layoutChipRow (chordWidths, x0, chipTop, 26.0f * s, 5.0f * s, 30.0f * s);
    l.createButton = l.chordChips.back();
    l.chordChips.pop_back();

    // Uses the largest row count of the families and not that of the selected one, so the
    // inversion chips stay put when the family changes.
    l.inversionLabelTop = chipTop + (float) (chordRows - 1) * 30.0f * s + 26.0f * s + p;
    const auto inversionTop = l.inversionLabelTop + 20.0f * s;
    const auto chordSize = (int) getCurrentChord().intervals.size();
    // One chip for the root position plus one per further note, up to three: a triad gets 3 chips,
    // a four-note or five-note chord 4, and a single note or an empty chord 1.
    const auto inversionCount = std::min (3, std::max (0, chordSize - 1)) + 1;
    l.inversionChips = chipLine (widthsOf (StampPanelLayout::kInversionNames, inversionCount, makeUiFont (12.0f), 14.0f * s),
                                 x0, inversionTop, 24.0f * s, 5.0f * s);

    // Switches and the arpeggio rows.
    l.dividerY = inversionTop + 24.0f * s + 8.0f * s;
    const auto switchTop = l.dividerY + p;
    const auto switchFont = makeUiFont (12.0f);
    l.arpSwitch = { x0, switchTop, textWidth (switchFont, "Arp") + 16.0f * s, 20.0f * s };
    l.bassSwitch = { l.arpSwitch.getRight() + 4.0f * s, switchTop, textWidth (switchFont, "Bass") + 16.0f * s, 20.0f * s };
    auto rowTop = switchTop + 20.0f * s;

    if (stampArpEnabled && stampBassMode)
    {
        // Filled in only while both switches are on. Otherwise it stays empty, and the painter
        // takes that as the sign to leave the switch out.
        l.includeBassSwitch = { x0, rowTop + 6.0f * s, textWidth (makeUiFont (11.0f), "Include Bass in Arp") + 16.0f * s, 20.0f * s };
        rowTop = l.includeBassSwitch.getBottom();
    }

    if (! stampArpEnabled)
        return l;

    const auto arpFont = makeUiFont (11.0f);
    // One label width serves both rows, so the rate chips, the feel chips and the gate track start
    // at the same left edge.
    const auto labelWidth = std::max (32.0f * s, std::max (textWidth (arpFont, "Gate"), textWidth (arpFont, "Rate")) + 6.0f * s);
    const auto rateTop = rowTop + 10.0f * s;
    l.rateLabel = { x0, rateTop, labelWidth, 22.0f * s };
    l.rateChips = chipLine (widthsOf (StampPanelLayout::kRateNames, 4, arpFont, 10.0f * s), x0 + labelWidth, rateTop, 22.0f * s, 3.0f * s);

    const auto feelTop = rateTop + 26.0f * s;
    l.feelChips = chipLine (widthsOf (StampPanelLayout::kFeelNames, 3, arpFont, 10.0f * s), x0 + labelWidth, feelTop, 22.0f * s, 3.0f * s);
    // The directions share the line with the feel chips. The gap of 6 between the groups, against
    // 3 inside them, sets the two apart.
    l.directionChips = chipLine (widthsOf (StampPanelLayout::kDirectionNames, 4, arpFont, 10.0f * s),
                                 l.feelChips.back().getRight() + 6.0f * s, feelTop, 22.0f * s, 3.0f * s);

    const auto gateTop = feelTop + 26.0f * s;
    l.gateRow = { x0, gateTop, l.contentWidth, 22.0f * s };
    l.gateLabel = { x0, gateTop, labelWidth, 22.0f * s };
    // Measured for "100%" and not for the current value, so the track beside it keeps its width
    // while the gate is changed.
    const auto valueWidth = std::max (34.0f * s, textWidth (makeUiFontSemiBold (12.0f), "100%") + 6.0f * s);
    l.gateValue = { x0 + l.contentWidth - valueWidth, gateTop, valueWidth, 22.0f * s };
    const auto trackLeft = x0 + labelWidth;
    // The track gets what the label, the value and a gap of 4 leave over, but at least 20. At
    // scale 1 with a label of 32 and a value of 34 that is 344 - 32 - 34 - 4 = 274.
    l.gateTrack = { trackLeft, gateTop, std::max (20.0f * s, l.gateValue.getX() - 4.0f * s - trackLeft), 22.0f * s };
    return l;
}

PanelFit RollStampTool::stampPanelFit (juce::Rectangle<float> panel) const
{
    // The panel keeps its column and needs the room from its opening place (or the higher place it
    // was dragged to) down to the grid's bottom, as the lanes below the grid take their presses
    // first; the Patterns tab reaches down to the roll's bottom by its own layout.
    const auto top = std::min (panel.getY(), (float) roll.viewModel.headerHeight + kPanelTopGap * currentUiScaleFactor());
    const auto bottom = (float) (stampPanelTab == 0 ? RollCoordinateSteps { roll }.getGridArea().getBottom() : roll.getHeight());
    return PanelFit::of (panel, { panel.getX() - PanelFit::kMargin, top, panel.getWidth() + 2.0f * PanelFit::kMargin, bottom - top });
}

// Undoes the transform the panel is painted under, using a layout worked out from the current
// state. The mapped point can then be tested against the layout's rectangles even while the panel
// is shown shrunk.
juce::Point<float> RollStampTool::toStampPanel (juce::Point<float> inRoll) const
{
    return stampPanelFit (layoutStampPanel().panel).toPanel (inRoll);
}

// Besides drawing, this keeps the bounds kept for presses in step with what is on screen and drops
// text fields that are no longer shown. It therefore has work to do under other tools too, where
// it clears those bounds and draws nothing.
void PianoRollEditor::paintStampPanel (juce::Graphics& g)
{
    if (tool != PianoRollTool::stamp)
    {
        stamp->stampPanelBounds = stamp->stampCreateButtonBounds = stamp->stampGateTrackBounds = {};
        forgetPatternBrowser (*stamp, *this);

        // The name field belongs to the Save as Pattern panel, which can stay open under another
        // tool, so the field goes only once that panel is closed.
        if (stamp->patternNameField != nullptr && ! panelFlags.saveAsPatternOpen)
        {
            removeChildComponent (stamp->patternNameField.get());
            stamp->patternNameField.reset();
        }

        return;
    }

    const auto l = stamp->layoutStampPanel();
    const auto s = l.s;
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto customAccent = accent.brighter (0.15f);
    const auto fit = stamp->stampPanelFit (l.panel);
    // Two coordinate systems meet here: the panel's bounds are stored where it shows in the roll,
    // while the button and the track are stored as laid out. A point must go through toStampPanel
    // before it is tested against the latter two.
    stamp->stampPanelBounds = fit.shown (l.panel);
    stamp->stampCreateButtonBounds = l.createButton;
    stamp->stampGateTrackBounds = l.gateTrack;
    g.saveState();   // restored before the chord creator, which is a panel of its own
    // From here to restoreState the drawing uses laid-out coordinates, and the transform shrinks
    // or moves the result as the fit requires.
    g.addTransform (fit.toArea);

    // Frame, top highlight and grip.
    g.setGradientFill (juce::ColourGradient (kPanelTop, 0.0f, l.panel.getY(), kPanelBottom, 0.0f, l.panel.getBottom(), false));
    PanelLook::fillRoundedBody (g, l.panel, 3.0f * s);
    g.setColour (kPanelBorder);
    // Pulled in by half the stroke's width, so the outline falls inside the panel's edge.
    g.drawRoundedRectangle (l.panel.reduced (0.5f * s), 3.0f * s, 1.0f * s);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (l.panel.getX() + 3.0f * s, l.panel.getY(), l.panel.getWidth() - 6.0f * s, 1.0f * s);
    g.setColour (juce::Colour (0x28ffffff));

    // Six dots of 2.5 in the 14 high grip: columns start at -10, -2 and 6 from the centre, and
    // rows at 4 and 10 from the top.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            g.fillEllipse (l.panel.getCentreX() - 10.0f * s + (float) column * 8.0f * s,
                           l.panel.getY() + 4.0f * s + (float) row * 6.0f * s, 2.5f * s, 2.5f * s);

    drawChip (g, l.chordsTab, "Chords", stamp->stampPanelTab == 0, accent, 13.0f, s);
    drawChip (g, l.patternsTab, "Patterns", stamp->stampPanelTab == 1, accent, 13.0f, s);

    if (stamp->stampPanelTab == 1)
    {
        stamp->paintPatternBrowser (g, l.body.getX(), l.body.getY(), l.body.getWidth(), l.body.getHeight());
    }
    else
    {
        stamp->stampGateTrackBounds = l.gateTrack;
        // The Patterns tab may have been showing at the last paint, so its search field and press
        // areas are dropped here as well.
        forgetPatternBrowser (*stamp, *this);

        drawSectionLabel (g, l.contentLeft, l.familyLabelTop, "Family", "Ctrl+Scroll", s);

        for (int family = 0; family < ChordFamilies::count; ++family)
            drawChip (g, l.familyTabs[(size_t) family], chordFamilyName (family), family == stamp->stampChordFamily,
                      family == ChordFamilies::custom ? customAccent : accent, 13.0f, s);

        drawSectionLabel (g, l.contentLeft, l.chordLabelTop, "Chord", "Scroll", s);
        // The layout above built its chord chips from this same table during this call, so a
        // chip's index is a valid row in it.
        const auto& table = stamp->getChordFamilyTable (stamp->stampChordFamily);
        const auto inCustom = stamp->stampChordFamily == ChordFamilies::custom;

        for (size_t i = 0; i < l.chordChips.size(); ++i)
        {
            // An index outside the table lights no chip, although getCurrentChord still falls back
            // to a chord.
            const auto selected = (int) i == stamp->stampChordIndex;
            drawChipFrame (g, l.chordChips[i], selected, inCustom ? customAccent : accent, s);
            g.setColour (selected ? juce::Colours::white : (inCustom ? accent.brighter (0.4f) : juce::Colour (0xffe2e8f0)));
            g.setFont (selected ? makeUiFontSemiBold (13.0f) : makeUiFont (13.0f));
            g.drawText (juce::String::fromUTF8 (table[i].name), l.chordChips[i], juce::Justification::centred, false);
        }

        g.setColour (customAccent.withAlpha (0.15f));
        g.fillRoundedRectangle (l.createButton, 3.0f * s);
        g.setColour (customAccent.withAlpha (0.6f));
        g.drawRoundedRectangle (l.createButton, 3.0f * s, 1.0f * s);
        g.setColour (customAccent);
        g.setFont (makeUiFontSemiBold (12.0f));
        g.drawText ("+ Create", l.createButton, juce::Justification::centred, false);

        drawSectionLabel (g, l.contentLeft, l.inversionLabelTop, "Inversion", "Shift+Scroll", s);

        // A chip's index is the inversion number, with 0 for the root position. When the chosen
        // inversion is higher than the current chord offers, none is lit.
        for (size_t i = 0; i < l.inversionChips.size(); ++i)
            drawChip (g, l.inversionChips[i], RollStampTool::StampPanelLayout::kInversionNames[i], (int) i == stamp->stampInversion, accent, 12.0f, s);

        g.setColour (kChipBorder.withAlpha (0.5f));
        g.fillRect (l.contentLeft, l.dividerY, l.contentWidth, 1.0f * s);

        // Unlike drawChip, this takes the lit text colour from the caller, because the Bass switch
        // uses an amber of its own and not a brightened frame colour.
        const auto drawSwitch = [&] (juce::Rectangle<float> r, const char* label, bool on, juce::Colour colour,
                                     juce::Colour onText, float fontHeight)
        {
            drawChipFrame (g, r, on, colour, s);
            g.setColour (on ? onText : kDimText);
            g.setFont (on ? makeUiFontSemiBold (fontHeight) : makeUiFont (fontHeight));
            g.drawText (label, r, juce::Justification::centred, false);
        };

        drawSwitch (l.arpSwitch, "Arp", stamp->stampArpEnabled, kGreen, kGreen.brighter (0.3f), 12.0f);
        drawSwitch (l.bassSwitch, "Bass", stamp->stampBassMode, kAmber, kAmberText, 12.0f);

        if (! l.includeBassSwitch.isEmpty())
            drawSwitch (l.includeBassSwitch, "Include Bass in Arp", stamp->stampArpIncludeBass, kGreen, kGreen.brighter (0.3f), 11.0f);

        if (stamp->stampArpEnabled)
        {
            const auto drawArpChip = [&] (juce::Rectangle<float> r, const char* label, bool selected)
            {
                drawChipFrame (g, r, selected, kGreen, s);
                g.setColour (selected ? kGreen : kDimText);
                g.setFont (selected ? makeUiFontSemiBold (11.0f) : makeUiFont (11.0f));
                g.drawText (label, r, juce::Justification::centred, false);
            };

            g.setColour (kDimText);
            g.setFont (makeUiFont (11.0f));
            g.drawText ("Rate", l.rateLabel, juce::Justification::centredLeft, false);

            // The chips cover a run of the rate table that starts at kFirstPanelRate, so the chip
            // index is shifted before the comparison. A rate outside that run lights no chip. The
            // feel and direction chips below compare their index directly.
            for (size_t i = 0; i < l.rateChips.size(); ++i)
                drawArpChip (l.rateChips[i], RollStampTool::StampPanelLayout::kRateNames[i], stamp->stampArpRate == (int) i + RollStampTool::StampPanelLayout::kFirstPanelRate);

            for (size_t i = 0; i < l.feelChips.size(); ++i)
                drawArpChip (l.feelChips[i], RollStampTool::StampPanelLayout::kFeelNames[i], stamp->stampArpMode == (int) i);

            for (size_t i = 0; i < l.directionChips.size(); ++i)
                drawArpChip (l.directionChips[i], RollStampTool::StampPanelLayout::kDirectionNames[i], stamp->stampArpDirection == (int) i);

            g.setColour (kDimText.withAlpha (0.6f));
            g.drawText ("Gate", l.gateLabel, juce::Justification::centredLeft, false);

            // The drawn bar is 6 high, centred in the 22 high track rectangle.
            const auto bar = juce::Rectangle<float> (l.gateTrack.getX(), l.gateTrack.getCentreY() - 3.0f * s,
                                                     l.gateTrack.getWidth(), 6.0f * s);
            g.setColour (kChipFill);
            g.fillRoundedRectangle (bar, 3.0f * s);
            g.setColour (kChipBorder);
            g.drawRoundedRectangle (bar, 3.0f * s, 0.5f * s);
            // The clamp affects the drawing alone: a gate under 0.05 still shows a sliver of fill,
            // and one over 1 stays within the bar. A gate of 0.8 on a track of 274 fills 219.2,
            // and the knob is centred on that end.
            const auto filled = bar.withWidth (bar.getWidth() * (float) juce::jlimit (0.05, 1.0, stamp->stampArpGate));
            g.setColour (kGreen.withAlpha (0.5f));
            g.fillRoundedRectangle (filled, 3.0f * s);
            g.setColour (kGreen);
            g.fillEllipse (filled.getRight() - 5.0f * s, bar.getCentreY() - 5.0f * s, 10.0f * s, 10.0f * s);

            g.setColour (juce::Colours::white);
            g.setFont (makeUiFontSemiBold (12.0f));
            g.drawText (juce::String ((int) (stamp->stampArpGate * 100.0)) + "%", l.gateValue, juce::Justification::centred, false);
        }
    }

    g.restoreState();

    // The Save as Pattern panel follows in the roll's own paint order, above this one.
    if (stamp->customChordEditorOpen)
        stamp->paintCustomChordEditor (g);
}
