// The LFO dialog's model: construction, layout, tabs, the preview rebuild, the rate readout,
// loading a span and the preset combo.
#include "modulation/panels/LFODialog.h"

#include "files/NativeFileChooserLauncher.h"
#include "model/CurveEvaluation.h"
#include "modulation/LfoPresetShapes.h"
#include "modulation/LfoRendering.h"
#include "modulation/LfoShapes.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
const juce::Colour kValueGreen { 0xFF4ADE80 };
constexpr int kSpeedSamples = 64;

/** A skew that puts the value mid in the middle of the slider's travel. */
double skewForMid (double minimum, double maximum, double mid)
{
    // JUCE maps a value to its travel as proportion ^ skew, so the skew is solved from p ^ skew =
    // 0.5. For 0 to 48 with mid 6, p is 0.125 and the skew is 1/3, since 0.125 ^ (1/3) = 0.5. mid
    // must lie strictly between the ends: at the maximum the divisor is log (1) = 0.
    return std::log (0.5) / std::log ((mid - minimum) / (maximum - minimum));
}

void setUpValueLabel (juce::Label& label)
{
    label.setFont (makeUiFont (13.0f));
    label.setColour (juce::Label::textColourId, kValueGreen);
    label.setColour (juce::Label::textWhenEditingColourId, kValueGreen);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF1E293B));
    label.setColour (juce::TextEditor::textColourId, kValueGreen);
    label.setJustificationType (juce::Justification::centredRight);
    // One click opens the editor, and the last argument makes a loss of focus commit the typed
    // text instead of discarding it, so onTextChange fires then too.
    label.setEditable (true, true, false);
}

/** The nominal length times the percent, then over a hundred: dividing first would lose the last
    pixel at some percents (480 x 1.05f is just under 504). */
int scaledByPercent (float nominal)
{
    return static_cast<int> (nominal * static_cast<float> (UserSettings::instance().getUiScalePercent()) / 100.0f);
}
} // namespace

int lfoDialogWidth()
{
    return scaledByPercent (480.0f);
}

int lfoDialogHeight()
{
    // The product is truncated, not rounded: at 105 percent 451.5 becomes 451.
    return scaledByPercent (430.0f);
}

// The dialog does not own a launcher passed in, so it must stay alive until it is replaced or the
// dialog is gone. The native one is made on the first null and kept, so later switches back to
// null reuse it.
void LFODialog::setChooserLauncher (FileChooserLauncher* chooserLauncher)
{
    launcher = chooserLauncher;
    if (launcher == nullptr)
    {
        if (ownedLauncher == nullptr)
            ownedLauncher = std::make_unique<NativeFileChooserLauncher>();
        launcher = ownedLauncher.get();
    }
}

LFODialog::LFODialog (FileChooserLauncher* chooserLauncher)
{
    setChooserLauncher (chooserLauncher);
    auto& theme = ThemeManager::instance();

    shapeCanvas.setEndsLinked (true);
    // Four rows is also what applyDepthGrid gives for the starting depth of 2.0 (2 x 2).
    shapeCanvas.setDivisions (8, 4);
    depthEnvCanvas.setRange (0.0, 1.0);
    // CharPointer_UTF8 makes JUCE read the two bytes as one character. The digit stays in a
    // literal of its own because a hex escape takes every hex digit that follows, so joining them
    // would turn it into part of the escape.
    depthEnvCanvas.setLabels (juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) + "1  (full depth)",
                              juce::String (juce::CharPointer_UTF8 ("\xc3\x97")) + "0");
    depthEnvCanvas.setCurveColour (lfoColour());
    depthEnvCanvas.setPoints (makeFlatEnvelopePoints());
    speedEnvCanvas.setRange (0.0, 1.0);
    speedEnvCanvas.setLabels ("1x rate", "stopped");
    speedEnvCanvas.setCurveColour (theme.getAccent2Colour());
    speedEnvCanvas.setPoints (makeFlatEnvelopePoints());
    for (auto* canvas : { &shapeCanvas, &depthEnvCanvas, &speedEnvCanvas })
        addAndMakeVisible (*canvas);
    // Attached only once the canvases hold their starting points, so filling them cannot start a
    // preview while the sliders still lack their ranges.
    setCanvasCallbacks (true);

    rateLabel.setFont (makeUiFont (10.0f));
    rateLabel.setColour (juce::Label::textColourId, theme.getAccent2Colour());
    rateLabel.setJustificationType (juce::Justification::centredRight);
    rateLabel.setMinimumHorizontalScale (0.8f);
    // The label lies over the bottom right of the canvases, so it has to let clicks through or the
    // points beneath it could not be grabbed.
    rateLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (rateLabel);

    buildIconRow();

    flipLabel.setName ("flipLabel");
    flipLabel.setText ("Flip:", juce::dontSendNotification);
    flipLabel.setFont (makeUiFont (10.0f));
    flipLabel.setColour (juce::Label::textColourId, juce::Colour (0xFF94A3B8));
    flipLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (flipLabel);

    for (auto* label : { &cyclesLabel, &depthLabel })
    {
        label->setFont (makeUiFontSemiBold (16.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (*label);
    }
    cyclesLabel.setText ("Cycles", juce::dontSendNotification);
    depthLabel.setText ("Depth (st)", juce::dontSendNotification);
    setUpValueLabel (cyclesValueLabel);
    setUpValueLabel (depthValueLabel);
    // Has to agree with the depth slider's starting value below. The cycles label needs no text
    // here because rebuildPreview() writes it.
    depthValueLabel.setText ("2.0", juce::dontSendNotification);
    cyclesValueLabel.onTextChange = [this] { cyclesLabelChanged(); };
    depthValueLabel.onTextChange = [this] { depthLabelChanged(); };
    addAndMakeVisible (cyclesValueLabel);
    addAndMakeVisible (depthValueLabel);

    for (auto* slider : { &cyclesSlider, &depthSlider })
    {
        slider->setLookAndFeel (&sliderLookAndFeel);
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addAndMakeVisible (*slider);
    }
    cyclesSlider.setRange (0.1, 1000.0, 0.1);
    // Half of the travel covers 0.1 to 8 cycles and the other half everything up to 1000; a linear
    // slider would squeeze the low counts into under one percent of its width.
    cyclesSlider.setSkewFactor (skewForMid (0.1, 1000.0, 8.0));
    cyclesSlider.onValueChange = [this] { cyclesSliderChanged(); };
    // Releasing the thumb drops a debounced rebuild that is still waiting and previews the final
    // value at once, so the same value is not rendered again when the timer runs out.
    cyclesSlider.onDragEnd = [this]
    {
        stopTimer();
        rebuildPreview();
    };
    depthSlider.setRange (0.0, 48.0, 0.1);
    depthSlider.setSkewFactor (skewForMid (0.0, 48.0, 6.0));
    depthSlider.onValueChange = [this] { depthSliderChanged(); };
    // Asynchronous, so the handlers run after the owner has set the span and its callbacks.
    cyclesSlider.setValue (4.0, juce::sendNotificationAsync);
    depthSlider.setValue (2.0, juce::sendNotificationAsync);

    presetCombo.setLookAndFeel (&comboLookAndFeel);
    presetCombo.setTextWhenNothingSelected ("Presets...");
    presetCombo.setColour (juce::ComboBox::textColourId, juce::Colour (0xFFA0AEC0));
    presetCombo.onChange = [this] { applyPreset (presetCombo.getSelectedId()); };
    comboLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF0A0F1A));
    comboLookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colour (0xFFCBD5E1));
    // The cast picks the overload that takes 0 to 255, where 0x40 is about a quarter opaque; the
    // float overload expects 0 to 1.
    comboLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId,
                                theme.getAccentColour().withAlpha (static_cast<juce::uint8> (0x40)));
    comboLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    addAndMakeVisible (presetCombo);

    struct ButtonSpec { GlowButton* button; const char* text; juce::uint32 glow; bool filled; };
    for (const auto& spec : { ButtonSpec { &applyButton, "Apply", 0xFF22C55E, true },
                              ButtonSpec { &bakeButton, "Bake", 0xFFF59E0B, false },
                              ButtonSpec { &cancelButton, "Cancel", 0xFFEF4444, false },
                              ButtonSpec { &deleteButton, "Delete", 0xFF991B1B, false },
                              ButtonSpec { &saveButton, "Save", 0xFF475569, false },
                              ButtonSpec { &savedButton, "Saved", 0xFF475569, false },
                              ButtonSpec { &saveShapeButton, "+", 0xFF475569, false } })
    {
        spec.button->setText (spec.text);
        spec.button->setGlowColour (juce::Colour (spec.glow));
        spec.button->setLit (spec.filled);
        addAndMakeVisible (*spec.button);
    }
    deleteButton.setVisible (false);
    // Each callback is tested at the click, not here, so the owner may set, replace or leave out
    // any of them after construction.
    applyButton.onClick = [this] { if (onApply) onApply(); };
    bakeButton.onClick = [this] { if (onBake) onBake(); };
    deleteButton.onClick = [this] { if (onDelete) onDelete(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };
    saveButton.onClick = [this] { savePresetWithChooser(); };
    saveShapeButton.onClick = [this] { saveShape(); };
    savedButton.onClick = [this] { showSavedShapesMenu(); };

    setSelectedShapePreset (0);
    refreshPresetCombo();
}

// sliderLookAndFeel is declared after both sliders and is therefore destroyed before them. Without
// the resets they would outlive a look they still refer to, which JUCE asserts on in debug builds.
LFODialog::~LFODialog()
{
    stopTimer();
    presetCombo.setLookAndFeel (nullptr);
    cyclesSlider.setLookAndFeel (nullptr);
    depthSlider.setLookAndFeel (nullptr);
}

// Attaches or clears all the canvas handlers together. A caller that detaches them for a bulk
// change must attach them again on every path, or later edits no longer reach the preview.
void LFODialog::setCanvasCallbacks (bool attached)
{
    if (! attached)
    {
        for (auto* canvas : { &shapeCanvas, &depthEnvCanvas, &speedEnvCanvas })
            canvas->onChange = nullptr;
        speedEnvCanvas.onPointMoved = nullptr;
        return;
    }
    shapeCanvas.onChange = [this] { rebuildPreview(); };
    depthEnvCanvas.onChange = [this] { rebuildPreview(); };
    // The readout follows the selected point, so it is refreshed along with the preview whenever
    // the speed curve changes.
    speedEnvCanvas.onChange = [this]
    {
        updateRateReadout (activeSpeedFactor());
        rebuildPreview();
    };
    // A moving point brings its own value, so the rate is updated from that without looking up the
    // selection, and this handler renders nothing.
    speedEnvCanvas.onPointMoved = [this] (int, double, double value) { updateRateReadout (value); };
}

// The speed envelope's value at the selected point. With no selection, or an index beyond the
// current points, the factor is 1.0 and the readout shows the unscaled rate.
double LFODialog::activeSpeedFactor() const
{
    const int index = speedEnvCanvas.getSelectedIndex();
    const auto& points = speedEnvCanvas.getPoints();
    if (index < 0 || index >= static_cast<int> (points.size()))
        return 1.0;
    return points[static_cast<size_t> (index)].value;
}

// Sets all four ends before the single rebuild, so no preview mixes old and new ends. Writing the
// public fields directly does not refresh the preview.
void LFODialog::setSpanEnds (double newT0, double newV0, double newT1, double newV1)
{
    t0 = newT0;
    v0 = newV0;
    t1 = newT1;
    v1 = newV1;
    rebuildPreview();
}

// Only stores the function; the preview picks it up at the next rebuildPreview(). Set it before
// setSpanEnds() or loadSpan() to have their preview use it.
void LFODialog::setBaseCurveFunction (std::function<double (double)> function)
{
    baseCurve = std::move (function);
}

LfoSpan LFODialog::currentSpan() const
{
    LfoSpan span;
    span.t0 = t0;
    span.t1 = t1;
    span.startValue = v0;
    span.endValue = v1;
    span.ai0 = span.ai1 = -1;
    // The slider's nominal count, not the product shown in the cycles label. The speed envelope
    // travels beside it, so storing the product would make the label apply the envelope twice
    // after the span is loaded again.
    span.cycles = cyclesSlider.getValue();
    span.depth = depthSlider.getValue();
    span.tiedEndpoints = shapeCanvas.areEndsLinked();
    span.perpMode = perpMode;
    span.shape = shapeCanvas.getPoints();
    span.depthEnv = depthEnvCanvas.getPoints();
    span.speedEnv = speedEnvCanvas.getPoints();
    return span;
}

// Renders the controls' current state on each call and hands the points over by move, so the
// dialog keeps no copy of them. The cycles label is refreshed on the same path, even when no
// onPreview is set.
void LFODialog::rebuildPreview()
{
    double mean = 0.0;
    // Averages the speed curve at the middle of 64 equal slices, from 0.5/64 to 63.5/64. A speed
    // held at 0.5 gives a mean of 0.5, so 4.0 nominal cycles are shown as 2.0.
    for (int i = 0; i < kSpeedSamples; ++i)
        mean += evaluateCurveHeld (speedEnvCanvas.getPoints(), (i + 0.5) / kSpeedSamples);
    mean /= kSpeedSamples;
    // The cycles the speed envelope actually produces.
    cyclesValueLabel.setText (juce::String (cyclesSlider.getValue() * mean, 1), juce::dontSendNotification);

    auto points = renderLfoToPoints (currentSpan(), baseCurve);
    if (onPreview)
        onPreview (std::move (points));
}

// t0 and t1 are fractions of the note, so their distance times noteBeats is the span's length in
// beats. With 4 cycles over a whole note of 4 beats at 120 bpm, the span lasts 2 seconds and the
// text reads 2.00 Hz and 1.00 cy/beat at factor 1.
void LFODialog::updateRateReadout (double speedFactor)
{
    double length = t1 - t0;
    // An empty or reversed span counts as the whole note, and a length of nearly no beats as one
    // beat, which keeps the divisions below away from zero.
    if (length < 0.001)
        length = 1.0;
    double beats = length * noteBeats;
    if (beats < 0.001)
        beats = 1.0;
    const double cycles = cyclesSlider.getValue();

    juce::String text = "0 Hz";
    // A factor this small counts as stopped and keeps the plain 0 Hz text, without a cap warning.
    if (speedFactor > 0.001)
    {
        const double hz = cycles / (beats * 60.0 / bpm) * speedFactor;
        const double perBeat = cycles / beats * speedFactor;
        text = juce::String (hz, 2) + " Hz  (" + juce::String (perBeat, 2) + " cy/beat)";
        // A cap of 0, the default, turns the warning off.
        if (engineRateCapHz > 0.0 && hz > engineRateCapHz)
            text << "  |  over ~" << static_cast<int> (engineRateCapHz) << " Hz engine cap";
    }
    rateLabel.setText (text, juce::dontSendNotification);
}

// Labels the canvas with the depth rounded to whole semitones, at least 1, and picks the rows to
// match. Once the user has chosen a row count it is kept and only the labels follow the depth.
void LFODialog::applyDepthGrid (double depth)
{
    const int n = juce::jmax (1, static_cast<int> (std::round (depth)));
    if (! gridRowsSetByUser)
    {
        // The canvas spans -n to +n, so the row height grows with the depth: 1 semitone up to n =
        // 4, 2 up to 16, about 4 up to 32 and about 8 above. Depths 2, 12, 24 and 48 give 4, 12,
        // 12 and 12 rows.
        const int rows = n <= 4 ? 2 * n : n <= 16 ? n : n <= 32 ? n / 2 : n / 4;
        shapeCanvas.setDivisions (shapeCanvas.getVerticalDivisions(), juce::jmax (2, rows));
    }
    shapeCanvas.setLabels ("+" + juce::String (n) + " st", "-" + juce::String (n) + " st");
    shapeCanvas.repaint();
}

// Fills every control from a stored span without running the slider handlers, which is why the
// labels and the grid are set by hand here. The preview comes last, when all parts belong to the
// same span.
void LFODialog::loadSpan (const LfoSpan& span)
{
    t0 = span.t0;
    t1 = span.t1;
    v0 = span.startValue;
    v1 = span.endValue;
    cyclesSlider.setValue (span.cycles, juce::dontSendNotification);
    depthSlider.setValue (span.depth, juce::dontSendNotification);
    // Read back from the slider, which clamps to its range and snaps to steps of 0.1: a span of
    // 0.04 cycles appears as 0.1, and currentSpan() then returns 0.1 as well.
    cyclesValueLabel.setText (juce::String (cyclesSlider.getValue(), 1), juce::dontSendNotification);
    depthValueLabel.setText (juce::String (depthSlider.getValue(), 1), juce::dontSendNotification);
    applyDepthGrid (span.depth);

    // One preview for the whole load, not one per canvas.
    setCanvasCallbacks (false);
    shapeCanvas.setPoints (span.shape.empty() ? makeSineShapePoints() : span.shape);
    shapeCanvas.setEndsLinked (span.tiedEndpoints);
    perpMode = span.perpMode;
    // An empty envelope leaves its canvas as it is; in a new dialog that is the flat curve set by
    // the constructor.
    if (! span.depthEnv.empty())
        depthEnvCanvas.setPoints (span.depthEnv);
    if (! span.speedEnv.empty())
        speedEnvCanvas.setPoints (span.speedEnv);
    setCanvasCallbacks (true);
    rebuildPreview();
    repaint();
}

// Out-of-range tabs are clamped to 0..2. Slots 0 to 9 belong to the shape tab and the rest are
// shared by both envelope tabs. resized() ends by calling this method, so calling resized() from
// here would recurse without end.
void LFODialog::setActiveTab (int tab)
{
    activeCanvasTab = juce::jlimit (0, 2, tab);
    const bool shape = activeCanvasTab == 0;
    shapeCanvas.setVisible (shape);
    for (int slot = 0; slot <= 9; ++slot)
        iconButtons[static_cast<size_t> (slot)].setVisible (shape);
    flipLabel.setVisible (shape);
    depthEnvCanvas.setVisible (activeCanvasTab == 1);
    speedEnvCanvas.setVisible (activeCanvasTab == 2);
    rateLabel.setVisible (activeCanvasTab == 2);
    for (int slot = 10; slot < kNumIcons; ++slot)
        iconButtons[static_cast<size_t> (slot)].setVisible (! shape);
    savedButton.setVisible (true);
    saveShapeButton.setVisible (true);
    repaint();
}

WaveformCanvas& LFODialog::activeCanvas()
{
    return activeCanvasTab == 1 ? depthEnvCanvas : activeCanvasTab == 2 ? speedEnvCanvas : shapeCanvas;
}

void LFODialog::refreshPresetCombo()
{
    // Ids follow the listing order, so the id kept selected may name another file after a save.
    const int previousId = presetCombo.getSelectedId();
    // Cleared and refilled without notification, because onChange would load a preset file merely
    // because the list was refreshed.
    presetCombo.clear (juce::dontSendNotification);
    nextPresetId = kFirstPresetId;
    for (const auto& file : listLfoPresetFiles())
    {
        // The id is used up even when the name is empty and no item is added, so ids keep step
        // with the file listing and may have gaps in the combo.
        const int id = nextPresetId++;
        const auto name = file.getFileNameWithoutExtension();
        if (name.isNotEmpty())
            presetCombo.addItem (name, id);
    }
    if (previousId > 0)
        presetCombo.setSelectedId (previousId, juce::dontSendNotification);
}

void LFODialog::applyPreset (int id)
{
    // The combo reports id 0 when nothing is selected, which must not reach the file lookup.
    if (id <= 0)
        return;
    loadPresetFile (id);
    rebuildPreview();
}

void LFODialog::loadPresetFile (int id)
{
    // The combo keeps names, not files, so the path is rebuilt from the item's text plus the
    // extension. An unknown id yields an empty text and ends here without a message.
    const auto name = presetCombo.getItemText (presetCombo.indexOfItemId (id));
    if (name.isEmpty())
        return;
    const auto file = lfoPresetsFolder().getChildFile (name + ".gllfop");
    juce::String refusal;
    const auto preset = readLfoPresetFile (file, refusal);
    // Nothing has been changed up to this point, so a refused file leaves every control as it was.
    if (! preset)
    {
        if (onRefusal)
            onRefusal ("Preset not loaded", file.getFileName() + ": " + refusal + ".");
        return;
    }
    // Unlike loadSpan(), this lets the slider handlers run at once when a value changes. The
    // curves are still the old ones then, so the rebuild at the end is what brings the preview to
    // the complete preset.
    cyclesSlider.setValue (preset->cycles, juce::sendNotificationSync);
    depthSlider.setValue (preset->depth, juce::sendNotificationSync);
    shapeCanvas.setEndsLinked (preset->tiedEndpoints);
    perpMode = preset->perpMode;
    setCanvasCallbacks (false);
    // A preset without a shape keeps the one on the canvas.
    if (! preset->shape.empty())
        shapeCanvas.setPoints (preset->shape);
    depthEnvCanvas.setPoints (preset->depthEnv);
    speedEnvCanvas.setPoints (preset->speedEnv);
    setCanvasCallbacks (true);
    rebuildPreview();
}

void LFODialog::resized()
{
    // Lengths are the base times the percent over a hundred: a float factor such as 1.3f lies just
    // under its value, and truncating 10 x 1.3f would give 12 where the length is 13.
    const int percent = UserSettings::instance().getUiScalePercent();
    const double s = percent / 100.0;
    auto px = [percent] (int n) { return n * percent / 100; };
    const int W = getWidth(), H = getHeight();
    const int pad = px (10), rowH = px (22), gap = px (4), top = px (48), tabH = px (24), buttonH = px (34);
    // Measured from the font, since the text may need more than the scaled 72 pixels; the sliders
    // start after this width.
    const int labelW = juce::jmax (px (72), static_cast<int> (makeUiFontSemiBold (16.0f).getStringWidthFloat ("Depth (st)") + 8.0 * s));
    const int valueX = labelW + pad;

    presetCombo.setBounds (pad, top, W - 2 * pad - px (52) - gap, rowH);
    saveButton.setBounds (presetCombo.getRight() + gap, top, px (52), rowH);

    const int y = top + gap + rowH, c = px (58);
    const int B = W - 2 * c - 2 * gap - pad;
    const int tabW = (B - pad) / 3;
    // The third tab runs to B rather than having tabW, so it absorbs what the division by three
    // leaves over: 337 pixels give 112, 112 and 113.
    const int x2 = juce::jmin (B, pad + 2 * tabW);
    tabAreas = { juce::Rectangle<int> (pad, y, tabW, tabH), juce::Rectangle<int> (pad + tabW, y, tabW, tabH),
                 juce::Rectangle<int> (x2, y, B - x2, tabH) };
    rowStepperArea = { B + gap, y, c, tabH };
    columnStepperArea = { B + 2 * gap + c, y, c, tabH };

    const int cy = y + tabH + gap;
    // The canvas takes the height the fixed rows leave: at 100 percent and 480 x 430 that is 194,
    // and the buttons end at 420, one pad above the bottom. In a very short dialog the minimum
    // wins and the lower rows run past the edge.
    const int ch = juce::jmax (px (120), H - px (8) - cy - pad - buttonH - 4 * gap - 3 * rowH);
    for (auto* canvas : { &shapeCanvas, &depthEnvCanvas, &speedEnvCanvas })
        canvas->setBounds (pad, cy, W - 2 * pad, ch);

    const int iy = cy + ch + gap;
    const int glyphW = px (26), flipW = px (30);
    // The two flip buttons are laid out from the right edge and the preset icons from the left, so
    // hx bounds what the icons may use.
    const int hx = W - 2 * glyphW - gap - pad;
    iconButtons[5].setBounds (hx, iy, glyphW, rowH);
    iconButtons[4].setBounds (hx + glyphW + gap, iy, glyphW, rowH);
    flipLabel.setBounds (hx - flipW - gap, iy, flipW, rowH);
    const int savedW = px (56);
    // What remains left of hx after the gaps, the Saved and + buttons, the flip label and the pad
    // is shared by eight icons: at 480 wide, 252 / 8 truncates to 31.
    const int iconW = (hx - 11 * gap - rowH - savedW - flipW - pad) / 8;
    const int shapeSlots[] = { 0, 1, 2, 3, 6, 7, 8, 9 };
    for (int i = 0; i < 8; ++i)
        iconButtons[static_cast<size_t> (shapeSlots[i])].setBounds (pad + i * (iconW + gap), iy, iconW, rowH);
    // The array's order is the order on screen, so slot 14 stands before slot 13.
    const int envelopeSlots[] = { 10, 11, 12, 14, 13 };
    for (int i = 0; i < 5; ++i)
        iconButtons[static_cast<size_t> (envelopeSlots[i])].setBounds (pad + i * (px (48) + gap), iy, px (48), rowH);
    // Saved follows the last visible icon, and the rows differ in length: at 480 wide it starts at
    // 290 on the shape tab and at 270 on the envelope tabs.
    const int savedX = activeCanvasTab == 0 ? pad + 8 * (iconW + gap) : pad + 5 * (px (48) + gap);
    savedButton.setBounds (savedX, iy, savedW, rowH);
    saveShapeButton.setBounds (savedX + savedW + gap, iy, rowH, rowH);

    const auto canvas = shapeCanvas.getBounds();
    rateLabel.setBounds (canvas.getRight() - pad - px (240), canvas.getBottom() - px (6) - px (16), px (240), px (16));

    const int y1 = cy + ch + 2 * gap + rowH, y2 = cy + ch + 3 * gap + 2 * rowH;
    const int sliderW = W - px (48) - valueX - gap - pad;
    cyclesLabel.setBounds (pad, y1, labelW, rowH);
    cyclesSlider.setBounds (valueX, y1, sliderW, rowH);
    cyclesValueLabel.setBounds (W - px (48) - pad, y1, px (48), rowH);
    depthLabel.setBounds (pad, y2, labelW, rowH);
    depthSlider.setBounds (valueX, y2, sliderW, rowH);
    depthValueLabel.setBounds (W - px (48) - pad, y2, px (48), rowH);

    separatorY = { cy + ch + 4 * gap + 3 * rowH, 0, 0 };
    const int by = separatorY[0] + px (8), bw = px (96), bg = px (6);
    std::vector<GlowButton*> row { &applyButton, &bakeButton };
    // editingExisting is a plain field, so changing it moves nothing until resized() runs again.
    // Delete takes part in the centring only when it is set: at 480 wide the row starts at 90 with
    // three buttons and at 39 with four.
    if (editingExisting)
        row.push_back (&deleteButton);
    row.push_back (&cancelButton);
    const int n = static_cast<int> (row.size());
    int x = (W - (n - 1) * bg - n * bw) / 2;
    for (auto* button : row)
    {
        button->setBounds (x, by, bw, buttonH);
        x += bw + bg;
    }
    setActiveTab (activeCanvasTab);
}
