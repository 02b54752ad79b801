// The quantize dialog: layout in logical pixels, painting, pills, knob drags, keys and tooltips.
#include "dialogs/QuantizeDialog.h"

#include "dialogs/PaintedDialogControls.h"
#include "dialogs/ToolDialogFrame.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
namespace pdc = PaintedDialogControls;

// The index is the pill number used throughout: 0 is Auto, and pill k from 1 to 4 stands for
// kDivisions[k - 1], the parts a quarter note is cut into, so 1/16 is pill 3 and division 4.
const juce::StringArray kGridLabels { "Auto", "1/4", "1/8", "1/16", "1/32" };
// The index is stored as settings.tupletMode, so the order here is part of the settings' meaning;
// the tooltips follow it too.
const juce::StringArray kTupletLabels { "Str", "Trip", "Auto" };
const juce::StringArray kAnchorLabels { "None", "Middle", "End" };
constexpr std::array<std::int32_t, 4> kDivisions { 1, 2, 4, 8 };
// Added on each side of a knob for presses and tooltips: the 54 pixel square reacts over 70.
constexpr float kKnobGrow = 8.0f;
constexpr float kStrengthPerPixel = 0.008f;   // 125 logical pixels sweep the whole range
const juce::Colour kGrey { 0xFF64748B };

/** The widest label in the regular or semibold font at 12.5, rounded up, plus 20. */
float pillWidth (const juce::StringArray& labels)
{
    // Measuring both weights gives one width for the whole row that fits its labels in either. A
    // widest label of 31.2 gives 32 + 20 = 52.
    float widest = 0.0f;
    for (const auto& label : labels)
        widest = juce::jmax (widest, pdc::uiFont (12.5f, 1.0f).getStringWidthFloat (label), pdc::uiFont (12.5f, 1.0f, true).getStringWidthFloat (label));
    return std::ceil (widest) + 20.0f;
}

// Five adjoining pills from x = 106. With pg = 52 they start at 106, 158, 210, 262 and 314, and
// the row ends at 366.
std::array<juce::Rectangle<float>, 5> gridRow (float y, float pg)
{
    std::array<juce::Rectangle<float>, 5> pills;
    for (size_t k = 0; k < pills.size(); ++k)
        pills[k] = { 106.0f + pg * static_cast<float> (k), y, pg, 24.0f };
    return pills;
}

juce::String gridTip (int pill, bool ends)
{
    const juce::String what = ends ? "ends" : "starts";
    if (pill == 0)
        return "One division inferred for all " + what + " - the coarsest that explains them. The ringed pill shows what it picked.";
    return "Pull note " + what + " to " + kGridLabels[pill] + " gridlines";
}
} // namespace

QuantizeDialog::QuantizeDialog()
{
    // The dialog has no control for these three, so its reports carry the values set here unless
    // the owner writes to settings directly.
    settings.quantizeTiming = true;
    settings.swing = 0.0f;
    settings.humanize = false;
    tooltipWindow.setLookAndFeel (&tipLook);
    setWantsKeyboardFocus (true);
}

QuantizeDialog::~QuantizeDialog()
{
    // The window must not keep pointing at tipLook once that is gone. Being declared after
    // tipLook, the window is also destroyed first.
    tooltipWindow.setLookAndFeel (nullptr);
}

void QuantizeDialog::notifyChanged()
{
    // repaint only marks the dialog for a later paint, so inferred divisions that the callback
    // writes back during the call already show in the rings.
    if (onQuantizeChanged)
        onQuantizeChanged (settings);
    repaint();
}

int QuantizeDialog::selectedGridPill (bool automatic, std::int32_t division)
{
    if (automatic)
        return 0;
    // The inverse of kDivisions. Any value other than 1, 2 or 4 lands on the 1/32 pill, not just
    // 8.
    return division == 1 ? 1 : division == 2 ? 2 : division == 4 ? 3 : 4;
}

int QuantizeDialog::ringedGridPill (bool automatic, std::int32_t inferred)
{
    // Under Auto, pill 0 is the lit one and the ring falls on 1 to 4, so the two never meet: an
    // inferred 4 rings 1/16. With a fixed grid nothing is ringed.
    return automatic ? selectedGridPill (false, inferred) : -1;
}

// Mouse positions arrive in component pixels, the hit rectangles are logical: at scale 1.5 the
// point (300, 150) becomes (200, 100).
juce::Point<float> QuantizeDialog::logical (juce::Point<float> p) const
{
    return p / ToolDialogFrame::scale();
}

// Besides drawing, this writes every hit rectangle that the mouse handlers and getTooltip read.
// Until the first paint they are empty and no control can be hit. Each rectangle is set before its
// hover state is asked for, so the highlight fits the current size.
void QuantizeDialog::paint (juce::Graphics& g)
{
    const float s = ToolDialogFrame::scale();
    const float W = static_cast<float> (getWidth()) / s, H = static_cast<float> (getHeight()) / s;
    const auto accent = ToolDialogFrame::accent();
    const auto hovered = [this] (juce::Rectangle<float> r) { return hover.isOver (r); };
    const auto hoveredPill = [&hovered] (const auto& pills)
    {
        for (size_t k = 0; k < pills.size(); ++k)
            if (hovered (pills[k]))
                return static_cast<int> (k);
        return -1;
    };

    // From here on everything is drawn in logical pixels, which is why the helpers below get a
    // scale of 1; passing s as well would scale twice.
    g.addTransform (juce::AffineTransform::scale (s));
    pdc::paintFrame (g, { 0.0f, 0.0f, W, H });
    g.setColour (juce::Colours::white);
    g.setFont (pdc::uiFont (20.0f, 1.0f, true));
    g.drawText ("Quantize", juce::Rectangle<float> (16, 10, 200, 24), juce::Justification::centredLeft);
    pdc::paintGrip (g, W / 2.0f, 1.0f);

    closeBounds = { W - 38.0f, 10.0f, 22.0f, 22.0f };
    pdc::paintCloseGlyph (g, closeBounds, hovered (closeBounds) ? juce::Colours::white : kGrey, 1.0f);

    g.setColour (accent);
    g.setFont (pdc::uiFont (11.0f, 1.0f));
    g.drawText ("Live preview on selection  |  Shift+Q opens this  |  Q repeats it", juce::Rectangle<float> (16, 36, W - 32, 14),
                juce::Justification::centredLeft);
    // The divider is inset by 14 times its scale, so 16/14 brings it to the 16 pixel margin of the
    // rest of the dialog.
    pdc::paintDivider (g, 58.0f, W, 16.0f / 14.0f);

    const float pg = pillWidth (kGridLabels), pt = pillWidth (kTupletLabels), pa = pillWidth (kAnchorLabels);
    // Right-aligned to the 16 pixel margin, but at least 76 past the grid pills: 60 for the TUPLET
    // label and 16 of gap. With W = 568 and both pill widths 44, 420 wins over 402.
    const float xt = juce::jmax (W - 16.0f - 3.0f * pt, 106.0f + 5.0f * pg + 76.0f);
    const auto label = [&g, accent] (const char* text, juce::Rectangle<float> r)
    {
        g.setColour (accent);
        g.setFont (pdc::uiFont (13.0f, 1.0f));
        g.drawText (text, r, juce::Justification::centredLeft);
    };

    const auto pills = [&g, accent] (const auto& cells, const juce::StringArray& labels, int selected, int hoveredCell, int ringed)
    {
        pdc::SegmentRow row;
        row.cells.assign (cells.begin(), cells.end());
        row.labels = labels;
        row.selected = selected;
        row.hovered = hoveredCell;
        row.ringed = ringed;
        row.lit = accent;
        // The reverse of SegmentRow's default idle gradient: the darker, more opaque colour is at
        // the top.
        row.idleTop = juce::Colour (0xF0040810);
        row.idleBottom = juce::Colour (0xE0080C14);
        pdc::paintSegmentRow (g, row, 1.0f);
    };

    label ("START GRID", { 16, 64, 160, 24 });
    startPills = gridRow (64.0f, pg);
    pills (startPills, kGridLabels, selectedGridPill (settings.autoStart, settings.startDivision), hoveredPill (startPills),
           ringedGridPill (settings.autoStart, inferredStartDivision));
    label ("END GRID", { 16, 98, 160, 24 });
    endPills = gridRow (98.0f, pg);
    pills (endPills, kGridLabels, selectedGridPill (settings.autoEnd, settings.endDivision), hoveredPill (endPills),
           ringedGridPill (settings.autoEnd, inferredEndDivision));

    label ("TUPLET", { xt - 60.0f, 64, 48, 24 });
    for (size_t k = 0; k < 3; ++k)
        tupletPills[k] = { xt + pt * static_cast<float> (k), 64.0f, pt, 24.0f };
    pills (tupletPills, kTupletLabels, settings.tupletMode, hoveredPill (tupletPills), -1);
    pdc::paintDivider (g, 132.0f, W, 16.0f / 14.0f);

    startKnob = { 106, 142, 54, 54 };
    endKnob = { 238, 142, 54, 54 };
    const std::array<std::pair<juce::Rectangle<float>, float>, 2> knobs { { { startKnob, settings.startStrength },
                                                                             { endKnob, settings.endStrength } } };
    const char* knobLabels[] { "START", "END" };
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        const auto [bounds, value] = knobs[k];
        pdc::paintStrengthKnob (g, bounds, value, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (pdc::uiFont (12.0f, 1.0f, true));
        // The text box is centred on the knob: 162 + 7 and 142 + 27 both give 169.
        g.drawText (pdc::percentText (value, false), bounds.withY (162).withHeight (14), juce::Justification::centred);
        g.setColour (accent);
        g.setFont (pdc::uiFont (11.5f, 1.0f));
        // 12 wider than the knob on each side, so the label has more room and stays centred under
        // it.
        g.drawText (knobLabels[k], juce::Rectangle<float> (bounds.getX() - 12.0f, 199, 78, 14), juce::Justification::centred);
    }

    label ("ANCHOR", { 16, 219, 160, 24 });
    for (size_t k = 0; k < 3; ++k)
        anchorPills[k] = { 106.0f + pa * static_cast<float> (k), 219.0f, pa, 24.0f };
    // Middle wins should both flags be set; a press on a pill sets one at most.
    pills (anchorPills, kAnchorLabels, settings.anchorMiddle ? 1 : settings.anchorEnd ? 2 : 0, hoveredPill (anchorPills), -1);

    // Both hang from the bottom right corner: Cancel ends at W - 102, Apply runs from W - 94 to W
    // - 16, leaving a gap of 8.
    cancelBounds = { W - 178.0f, H - 38.0f, 76.0f, 22.0f };
    applyBounds = { W - 94.0f, H - 38.0f, 78.0f, 22.0f };
    pdc::paintButton (g, cancelBounds, "Cancel", pdc::ButtonKind::secondary, hovered (cancelBounds), 1.0f);
    pdc::paintButton (g, applyBounds, "Apply", pdc::ButtonKind::primaryShaded, hovered (applyBounds), 1.0f);
}

// Tries the controls in turn and returns at the first hit. Pills act on the press itself and
// report even when the choice was already selected; knobs only arm a drag.
void QuantizeDialog::mouseDown (const juce::MouseEvent& event)
{
    // Clears whatever an earlier press left behind, so mouseDrag cannot continue an old drag.
    dragMode = 0;
    dragger.end();
    const auto p = logical (event.position);

    if (closeBounds.contains (p) || cancelBounds.contains (p))
    {
        if (onCancel)
            onCancel();
        return;
    }

    if (applyBounds.contains (p))
    {
        if (onApply)
            onApply();
        return;
    }

    // Only the flag changes; the fixed division stays stored but is not shown while Auto is on.
    if (startPills[0].contains (p) || endPills[0].contains (p))
    {
        (startPills[0].contains (p) ? settings.autoStart : settings.autoEnd) = true;
        notifyChanged();
        return;
    }

    // Starts at 1 because Auto was handled above. Choosing a fixed grid also has to switch Auto
    // off, or selectedGridPill would go on lighting pill 0.
    for (size_t k = 1; k < startPills.size(); ++k)
        for (const bool ends : { false, true })
            if ((ends ? endPills : startPills)[k].contains (p))
            {
                (ends ? settings.autoEnd : settings.autoStart) = false;
                (ends ? settings.endDivision : settings.startDivision) = kDivisions[k - 1];
                notifyChanged();
                return;
            }

    for (size_t k = 0; k < tupletPills.size(); ++k)
        if (tupletPills[k].contains (p))
        {
            settings.tupletMode = static_cast<std::int32_t> (k);
            notifyChanged();
            return;
        }

    for (size_t k = 0; k < anchorPills.size(); ++k)
        if (anchorPills[k].contains (p))
        {
            // Pill 0, None, clears both flags.
            settings.anchorMiddle = k == 1;
            settings.anchorEnd = k == 2;
            notifyChanged();
            return;
        }

    for (const int mode : { 1, 2 })
        if ((mode == 1 ? startKnob : endKnob).expanded (kKnobGrow).contains (p))
        {
            // 1 is the START knob, 2 the END knob, 0 no knob drag. The start height is kept in
            // component pixels, unlike p; mouseDrag does the scaling.
            dragMode = mode;
            dragStartY = event.position.y;
            dragStartValue = mode == 1 ? settings.startStrength : settings.endStrength;
            return;
        }

    // Reached only when the press hit no control; mouseDrag then forwards to the dragger for as
    // long as it reports a drag.
    dragger.start (*this, event, true, ToolDialogFrame::scale());
}

void QuantizeDialog::mouseDrag (const juce::MouseEvent& event)
{
    if (dragger.isDragging())
    {
        dragger.drag (*this, event);
        return;
    }

    if (dragMode == 0)
        return;

    // Computed from the values at the press rather than step by step, so rounding does not add up.
    // Upwards raises the value: from 0.5, 75 pixels up at scale 1.5 are 50 logical ones and add
    // 0.4, giving 0.9; twice that would give 1.3 and is held at 1.
    const float value = juce::jlimit (0.0f, 1.0f, dragStartValue + kStrengthPerPixel * (dragStartY - event.position.y) / ToolDialogFrame::scale());
    (dragMode == 1 ? settings.startStrength : settings.endStrength) = value;
    notifyChanged();
}

void QuantizeDialog::mouseUp (const juce::MouseEvent&)
{
    dragMode = 0;
    dragger.end();
}

void QuantizeDialog::mouseMove (const juce::MouseEvent& event)
{
    // The order fixes the number kept in hover.control and returned by tipControlUnderPointer: 0
    // close, 1 Cancel, 2 Apply, 3-7 start pills, 8-12 end pills, 13-15 tuplet, 16-18 anchor. Knobs
    // are left out, as they have no hover look.
    std::vector<juce::Rectangle<float>> lit { closeBounds, cancelBounds, applyBounds };
    for (const auto* row : { startPills.data(), endPills.data() })
        lit.insert (lit.end(), row, row + startPills.size());
    for (const auto* row : { tupletPills.data(), anchorPills.data() })
        lit.insert (lit.end(), row, row + tupletPills.size());
    hover.moveTo (*this, logical (event.position), lit);
}

void QuantizeDialog::mouseExit (const juce::MouseEvent&)
{
    hover.leave (*this);
}

bool QuantizeDialog::keyPressed (const juce::KeyPress& key)
{
    // The keys are given the same two callbacks that presses on Apply and Cancel call.
    return FloatingDialogs::handleDialogKey (key, onApply, onCancel);
}

juce::String QuantizeDialog::getTooltip()
{
    // Asks for the pointer's present position instead of using hover.point, then tests the
    // rectangles of the last paint.
    const auto p = logical (getMouseXYRelative().toFloat());

    if (closeBounds.contains (p) || cancelBounds.contains (p))
        return "Close and restore everything (Esc)";
    if (applyBounds.contains (p))
        return "Commit as one undo step (Enter)";

    for (int k = 0; k < 5; ++k)
    {
        if (startPills[static_cast<size_t> (k)].contains (p))
            return gridTip (k, false);
        if (endPills[static_cast<size_t> (k)].contains (p))
            return gridTip (k, true);
    }

    const char* tupletTips[] { "Straight subdivisions only", "Triplet subdivisions only",
                               "Each note picks straight or triplet. Straight is favoured - triplets only win when clearly closer." };
    for (size_t k = 0; k < 3; ++k)
        if (tupletPills[k].contains (p))
            return tupletTips[k];

    if (startKnob.expanded (kKnobGrow).contains (p))
        return "Moves the whole note toward the grid by its start. A note that scoops into its pitch anchors on the arrival. "
               "100% lands exactly on the line.";
    if (endKnob.expanded (kKnobGrow).contains (p))
        return "Additionally pulls the note's END to the END GRID above, stretching the note. Ends usually want a finer grid "
               "than starts. Start 0 + End up = only the tails move.";

    // In the order of kAnchorLabels: None, Middle, End.
    const char* anchorTips[] {
        "Anchor nothing: the whole note slides to the grid, keeping the length it was played with.",
        "Anchor each note's midpoint where it sits. Pull the start and the first half stretches to fit while the second half "
        "stays exactly as played - and the mirror for the end.",
        "Anchor the end wherever the END knob put it. The start still moves and the note stretches, but the end no longer "
        "rides along with it." };
    for (size_t k = 0; k < 3; ++k)
        if (anchorPills[k].contains (p))
            return anchorTips[k];

    // An empty string means no tooltip, as over the title or the bare background.
    return {};
}
