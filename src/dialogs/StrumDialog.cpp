// The strum dialog: controls, layout, painting and presses.
#include "dialogs/StrumDialog.h"

#include "theme/UiFonts.h"

#include <cmath>

namespace
{
// Collects the settings of a strum and asks the owner for a preview when they change, without
// touching notes itself. The timing canvas, preset icons, slider and buttons are child components
// that handle their own input, while direction, amount cells and end mode are only painted
// rectangles that mouseDown hit-tests. resized computes those rectangles and the separators, and
// paint and mouseDown read them, so a layout has to come first. A press writes the public fields
// before firePreview, so that the callback finds the new values.
std::vector<PitchPoint> curvePreset (int k)
{
    switch (k)
    {
        // The presets share the end points (0, -1) and (1, 0) and differ in between: at x 0.5,
        // case 1 is still at -0.75 while the default is already at -0.1.
        case 0: return { PitchPoint (0, -1), PitchPoint (1, 0) };
        case 1: return { PitchPoint (0, -1), PitchPoint (0.5, -0.75), PitchPoint (0.8, -0.35), PitchPoint (1, 0) };
        default: return { PitchPoint (0, -1), PitchPoint (0.2, -0.35), PitchPoint (0.5, -0.1), PitchPoint (1, 0) };
    }
}

// The button picture for the preset of the same index. These are separate tables, not derived from
// curvePreset, so a changed curve needs its picture changed by hand.
std::vector<WaveformIconButton::ShapePoint> curveIcon (int k)
{
    switch (k)
    {
        case 0: return { { 0.0f, -1.0f }, { 1.0f, 0.0f } };
        case 1: return { { 0.0f, -1.0f }, { 0.25f, -0.9f }, { 0.5f, -0.7f }, { 0.75f, -0.3f }, { 1.0f, 0.0f } };
        default: return { { 0.0f, -1.0f }, { 0.25f, -0.3f }, { 0.5f, -0.1f }, { 0.75f, -0.02f }, { 1.0f, 0.0f } };
    }
}

ToolDialogFrame::ToggleStyle segmentStyle (float labelHeight)
{
    ToolDialogFrame::ToggleStyle style;
    style.corner = 3.0f;
    style.topStripHeight = 1.2f;
    style.unselectedTopLine = true;
    style.divider = juce::Colours::white.withAlpha (0.5f);
    // The cast selects the 0..255 overload of withAlpha instead of the 0..1 float one; 0x59 is 89,
    // about 35 % opaque.
    style.labelShadow = juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x59));
    style.selectedFont = makeUiFontSemiBold (labelHeight);
    style.unselectedFont = makeUiFont (labelHeight);
    return style;
}

// Paints one segmented row: a single shadow behind the whole row first, then the cells over it.
// The cells must be ordered left to right with equal top and height, because the shadow is
// measured from the first and last only.
void paintGroup (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& cells, const juce::StringArray& labels,
                 int selected, float labelHeight)
{
    // front() needs a non-empty vector, and the rectangles are still empty before the first
    // layout, when there is nothing to paint.
    if (cells.empty() || cells.front().isEmpty())
        return;
    const auto first = cells.front(), last = cells.back();
    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (first.getX() + 0.5f, first.getY() + 2.0f, last.getRight() - first.getX() - 1.0f,
                            first.getHeight(), 4.0f);
    ToolDialogFrame::paintCells (g, cells, labels, selected, segmentStyle (labelHeight));
}
} // namespace

StrumDialog::StrumDialog()
{
    using namespace ToolDialogFrame;
    timingCanvas.setDivisions (8, 4);
    timingCanvas.setCurveColour (accent());
    timingCanvas.setPoints (curvePreset (0));
    // Assigned after setPoints, so filling in the initial curve cannot ask for a preview.
    timingCanvas.onChange = [this] { firePreview(); };
    addAndMakeVisible (timingCanvas);

    for (int k = 0; k < 3; ++k)
    {
        auto& button = presetButtons[static_cast<size_t> (k)];
        button.setShape (curveIcon (k));
        button.setSelected (k == 0);
        button.onClick = [this, k] { selectPreset (k); };
        addAndMakeVisible (button);
    }

    amountLabel.setFont (makeUiFont (15.0f));
    amountLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    amountLabel.setText ("Amount", juce::dontSendNotification);
    addAndMakeVisible (amountLabel);
    configureValueLabel (amountValue, makeUiFont (15.0f), accent(), false, juce::Colour (0xff1e293b), accent());
    addAndMakeVisible (amountValue);

    configureSlider (amountSlider, sliderLook);
    // 64 values, from 1/32 to 2 beats. The six amounts in kCellAmounts all lie on this grid, so
    // setting the slider from a cell does not shift the value.
    amountSlider.setRange (0.03125, 2.0, 0.03125);
    amountSlider.onValueChange = [this]
    {
        amountBeats = amountSlider.getValue();
        // Marks the amount as slider-made, which keeps the cells dark in paint: dragging to
        // exactly 0.25 does not light "1/4".
        amountFromSlider = true;
        updateAmountLabel();
        firePreview();
    };
    addAndMakeVisible (amountSlider);
    // Asynchronous, so the first preview comes after the owner has installed its callbacks.
    amountSlider.setValue (0.125, juce::sendNotificationAsync);

    // The buttons keep references to the two members, so callbacks assigned after construction are
    // still found at the click.
    ToolDialogFrame::addApplyCancelButtons (*this, applyButton, cancelButton, onApply, onCancel);

    updateAmountLabel();
}

StrumDialog::~StrumDialog()
{
    // The slider holds only a pointer to sliderLook. That member is declared after the slider and
    // so destroyed before it, hence the slider must let go of it here.
    amountSlider.setLookAndFeel (nullptr);
}

void StrumDialog::firePreview()
{
    if (onPreview)
        onPreview();
}

// Loads the curve into the canvas and moves the selection mark to button k. It does not call
// firePreview itself; a preview can only come through the canvas's onChange.
void StrumDialog::selectPreset (int k)
{
    timingCanvas.setPoints (curvePreset (k));
    for (int i = 0; i < 3; ++i)
    {
        presetButtons[static_cast<size_t> (i)].setSelected (i == k);
        presetButtons[static_cast<size_t> (i)].repaint();
    }
}

// Refreshes the time readout from hostBpm and amountBeats; 0.125 beats at 120 bpm is 62.5 ms and
// reads "63ms". Nothing watches those public fields, so call this after changing either one from
// outside. The repaint also updates the lit amount cell, which paint derives from the same value.
void StrumDialog::updateAmountLabel()
{
    amountValue.setText (ToolDialogFrame::formatBeatsAsTime (hostBpm, amountBeats), juce::dontSendNotification);
    repaint();
}

// Splits presetRow into six equal cells, k being 0..5. At scale 1 and width 480 the row is 456
// wide, so a cell is 76 and cell 2 starts at 12 + 152 = 164.
juce::Rectangle<float> StrumDialog::getCellBounds (int k) const noexcept
{
    const float cell = presetRow.getWidth() / 6.0f;
    return { presetRow.getX() + cell * static_cast<float> (k), presetRow.getY(), cell, presetRow.getHeight() };
}

// Lays the rows out from top to bottom, each position built on the one before, so a changed height
// moves everything below it. At scale 1 the direction row starts at 64, the canvas at 102, the
// separators lie at 218, 264 and 310, and the buttons run from 360 to 396.
void StrumDialog::resized()
{
    const float s = ToolDialogFrame::scale();
    auto px = [s] (double n) { return ToolDialogFrame::px (n, s); };
    const int width = getWidth();
    const int M = px (12), R = px (32);

    directionY = px (64);
    directionLabelBounds = { static_cast<float> (M), static_cast<float> (directionY), static_cast<float> (px (86)),
                             static_cast<float> (px (32)) };
    const float dy = static_cast<float> (directionY) + s, dh = static_cast<float> (R) - 2.0f * s;
    directionBounds[0] = { 92.0f * s + static_cast<float> (M), dy, 58.0f * s, dh };
    directionBounds[1] = { directionBounds[0].getRight(), dy, 58.0f * s, dh };
    directionBounds[2] = { directionBounds[1].getRight(), dy, 72.0f * s, dh };
    const int C = px (30), gap = px (4);
    // Places the icons against the right margin: at scale 1 and width 480 they start at 370, 404
    // and 438, and the last ends at 468, which is the width less M.
    for (int k = 0; k < 3; ++k)
        presetButtons[static_cast<size_t> (k)].setBounds (width - 3 * C - 2 * gap - M + k * (C + gap), directionY, C, R);

    const int canvasTop = directionY + R + px (6);
    timingCanvas.setBounds (M, canvasTop, width - 2 * M, px (110));
    separator1 = timingCanvas.getBottom() + px (6);

    const int ya = separator1 + px (10);
    // The label grows with its text, and the slider takes what remains between it and the readout,
    // so a wider font shortens the slider instead of overlapping it.
    const int labelWidth = juce::jmax (px (95), static_cast<int> (makeUiFont (15.0f).getStringWidthFloat ("Amount") + 10.0f * s));
    amountLabel.setBounds (M, ya, labelWidth, R);
    amountSlider.setBounds (M + labelWidth, ya, width - px (6) - px (65) - labelWidth - 2 * M, R);
    amountValue.setBounds (width - px (65) - M, ya, px (65), R);
    separator2 = ya + R + px (4);

    presetRow = { static_cast<float> (M), static_cast<float> (separator2 + px (10)), static_cast<float> (width - 2 * M),
                  static_cast<float> (R) - 4.0f * s };
    separator3 = separator2 + px (10) + R + px (4);

    const int ye = separator3 + px (10);
    const float ew = juce::jmax (makeUiFont (15.0f).getStringWidthFloat ("End Mode") + 10.0f * s, 100.0f * s);
    endModeLabelBounds = { static_cast<float> (M), static_cast<float> (ye), ew, static_cast<float> (R) };
    maintainBounds = { static_cast<float> (M) + ew + 8.0f * s, static_cast<float> (ye) + 3.0f * s, 84.0f * s,
                       static_cast<float> (R) - 6.0f * s };
    // Starts exactly where Maintain ends, because paintCells draws the two as one joined group.
    extendBounds = maintainBounds.withX (maintainBounds.getRight()).withWidth (72.0f * s);

    const int yb = ye + R + px (8), B = px (110);
    applyButton.setBounds (width - 2 * B - px (16), yb, B, px (36));
    cancelButton.setBounds (width - px (6) - B, yb, B, px (36));
}

void StrumDialog::paint (juce::Graphics& g)
{
    using namespace ToolDialogFrame;
    const float s = scale();
    const float w = static_cast<float> (getWidth());
    paintBackground (g, getLocalBounds().toFloat(), juce::Colour (0xf20e1220), juce::Colour (0xf2060a12), 5.0f);
    paintBorder (g, getLocalBounds().toFloat(), 5.0f, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    // The highlight along the top edge is inset by 5 at both ends to stay clear of the rounded
    // corners.
    g.fillRect (5.0f, 0.0f, w - 10.0f, 1.0f);

    const auto titleFont = makeUiFontSemiBold (20.0f);
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText ("Strum Generator", juce::Rectangle<float> (14.0f, static_cast<float> (px (6, s)), w - 28.0f, static_cast<float> (px (26, s))),
                juce::Justification::centredLeft, false);
    // The hint follows the title: 14 for the title's left margin plus a gap of 12. The jmax below
    // keeps its width from going negative in a narrow dialog.
    const float hintX = titleFont.getStringWidthFloat ("Strum Generator") + 26.0f;
    g.setFont (makeUiFont (11.0f));
    g.setColour (juce::Colour (0xff64748b));
    g.drawText (generatorHint (ShortcutAction::strum),
                juce::Rectangle<float> (hintX, static_cast<float> (px (15, s)), juce::jmax (0.0f, w - 14.0f - hintX),
                                        static_cast<float> (px (14, s))),
                juce::Justification::centredLeft, false);
    paintGrip (g, w - 44.0f * s, 14.0f * s, 10.0f * s, 8.0f * s, 4.0f * s);
    g.setFont (makeUiFont (13.0f));
    g.setColour (accent());
    g.drawText ("Click: add  |  Right: del  |  Mid: bezier  |  Shift: snap",
                juce::Rectangle<float> (14.0f, static_cast<float> (px (36, s)), w - 28.0f, static_cast<float> (px (18, s))),
                juce::Justification::centredLeft, false);

    const float M = static_cast<float> (px (12, s));
    g.setColour (accent().withAlpha (static_cast<juce::uint8> (0x33)));
    for (const int y : { separator1, separator2, separator3 })
    {
        g.fillRect (M, static_cast<float> (y), w - 2.0f * M, 1.0f);
        g.fillRect (M, static_cast<float> (y + 2), w - 2.0f * M, 1.0f);
    }

    g.setFont (makeUiFont (15.0f));
    g.setColour (juce::Colours::white);
    g.drawText ("Direction", directionLabelBounds, juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0xff94a3b8));
    g.drawText ("End Mode", endModeLabelBounds, juce::Justification::centredLeft, false);

    paintGroup (g, { directionBounds.begin(), directionBounds.end() }, { "Up", "Down", "Random" }, direction, 15.0f);
    // Finds the cell to light; -1 lights none. The 0.001 tolerance is far below the smallest
    // distance between two amounts, 0.03125, so at most one cell can match.
    int cell = -1;
    for (size_t k = 0; k < kCellAmounts.size(); ++k)
        if (! amountFromSlider && std::abs (amountBeats - kCellAmounts[k]) < 0.001)
            cell = static_cast<int> (k);
    std::vector<juce::Rectangle<float>> cells;
    for (int k = 0; k < 6; ++k)
        cells.push_back (getCellBounds (k));
    paintGroup (g, cells, { "1/32", "1/16", "1/8", "1/4", "1/2", "1" }, cell, 14.0f);
    paintGroup (g, { maintainBounds, extendBounds }, { "Maintain", "Extend" }, endMode, 14.0f);
}

void StrumDialog::mouseDown (const juce::MouseEvent& event)
{
    // The header is tested first and ends the press. Its zone reaches down to 40 while the
    // direction row starts at 64, both times the scale, so it covers no painted control.
    if (headerDrag.press (*this, event, 40.0f * ToolDialogFrame::scale()))
        return;
    const auto p = event.position;
    for (int d = 0; d < 3; ++d)
        if (directionBounds[static_cast<size_t> (d)].contains (p))
        {
            // Pressing the direction already chosen asks for a preview again. For Random the new
            // seed has to be stored before that call.
            direction = d;
            // Every press on Random deals a new order, also when Random is already chosen.
            if (d == 2)
                strumSeed = ToolDialogFrame::nextSeed();
            firePreview();
            repaint();
            return;
        }
    if (presetRow.getWidth() > 0.0f && presetRow.getHeight() > 0.0f)
        for (int k = 0; k < 6; ++k)
            if (getCellBounds (k).contains (p))
            {
                amountBeats = kCellAmounts[static_cast<size_t> (k)];
                // Silent on purpose: a notification would run onValueChange, which sets
                // amountFromSlider back to true and fires a second preview.
                amountSlider.setValue (amountBeats, juce::dontSendNotification);
                amountFromSlider = false;
                updateAmountLabel();
                firePreview();
                repaint();
                return;
            }
    for (int m = 0; m < 2; ++m)
        if (getEndModeBounds (m).contains (p))
        {
            endMode = m;
            firePreview();
            repaint();
            return;
        }
}

// Moves the dialog only if the press began in the header; HeaderDrag ignores other drags.
void StrumDialog::mouseDrag (const juce::MouseEvent& event)
{
    headerDrag.drag (*this, event);
}

void StrumDialog::mouseUp (const juce::MouseEvent&)
{
    headerDrag.release();
}
