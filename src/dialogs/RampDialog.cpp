// The ramp dialog: controls, the ramp's points, the header and body layout, painting and presses.
#include "dialogs/RampDialog.h"

#include "theme/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
// In beats; it bounds both the ramp and the note in buildRampPoints.
constexpr double kMinRamp = 0.001;
const juce::Colour kValueColour { 0xffa0aec0 };
const char* const kTitle = "Ramp Generator";
const char* const kHelp = "Click: add  |  Right: del  |  Mid: bezier  |  Shift: snap";

PitchPoint point (double t, double v)
{
    return PitchPoint (t, v);
}

// Icons are plain polylines without handles, so curved presets are drawn here with sampled points.
// The index k must stay in step with presetPoints, which supplies the shape that is actually
// applied.
std::vector<WaveformIconButton::ShapePoint> presetIcon (int k)
{
    switch (k)
    {
        case 0: return { { 0.0f, -1.0f }, { 1.0f, 0.0f } };
        case 1: return { { 0.0f, 1.0f }, { 1.0f, 0.0f } };
        case 2: return { { 0.0f, -1.0f }, { 0.25f, -0.95f }, { 0.5f, -0.5f }, { 0.75f, -0.05f }, { 1.0f, 0.0f } };
        case 3: return { { 0.0f, -1.0f }, { 0.25f, -0.9f }, { 0.5f, -0.7f }, { 0.75f, -0.3f }, { 1.0f, 0.0f } };
        default: return { { 0.0f, -1.0f }, { 0.25f, -0.3f }, { 0.5f, -0.1f }, { 0.75f, -0.02f }, { 1.0f, 0.0f } };
    }
}
} // namespace

// Shapes run over time 0..1 and value -1..1, where 0 is the base value that buildRampPoints adds.
// They are written for a ramp at the note's start and end on 0, so the pitch lands on the note;
// selectPreset mirrors them for the end.
std::vector<PitchPoint> RampDialog::presetPoints (int k)
{
    switch (k)
    {
        case 0: return { point (0, -1), point (1, 0) };
        case 1: return { point (0, 1), point (1, 0) };
        case 2:
        {
            // Handles are offsets from their own point, so the outgoing one is positive and the
            // incoming one negative. With no vertical offset the curve leaves and arrives level,
            // an S shape.
            auto a = point (0, -1), b = point (1, 0);
            a.handleOutX = 0.3;
            b.handleInX = -0.3;
            return { a, b };
        }
        case 3: return { point (0, -1), point (0.5, -0.75), point (0.8, -0.35), point (1, 0) };
        default: return { point (0, -1), point (0.2, -0.35), point (0.5, -0.1), point (1, 0) };
    }
}

RampDialog::RampDialog()
{
    using namespace ToolDialogFrame;
    rampSeed = nextSeed();

    shapeCanvas.setRange (-1.0, 1.0);
    shapeCanvas.setDivisions (8, 4);
    shapeCanvas.setPoints (presetPoints (0));
    shapeCanvas.onChange = [this] { firePreview(); };
    addAndMakeVisible (shapeCanvas);

    for (int k = 0; k < kNumPresets; ++k)
    {
        auto& button = presetButtons[static_cast<size_t> (k)];
        button.setSelected (k == 0);
        button.onClick = [this, k] { selectPreset (k); };
        addAndMakeVisible (button);
    }
    refreshPresetIcons();

    for (auto* label : { &depthLabel, &timeLabel })
    {
        label->setFont (makeUiFontSemiBold (16.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (*label);
    }
    depthLabel.setText ("Depth (st)", juce::dontSendNotification);
    timeLabel.setText ("Time", juce::dontSendNotification);

    configureValueLabel (depthValue, makeUiFont (16.0f), kValueColour, true, juce::Colour (0xff0f0f14),
                         juce::Colour (0xff3a3a48));
    // Filled in by hand because the slider's own notification, which also updates this text,
    // arrives later.
    depthValue.setText ("7.0", juce::dontSendNotification);
    depthValue.onTextChange = [this] { depthTyped(); };
    addAndMakeVisible (depthValue);
    configureValueLabel (timeReadout, makeUiFont (16.0f), kValueColour, false, juce::Colour (0xff0f0f14),
                         juce::Colour (0xff3a3a48));
    addAndMakeVisible (timeReadout);

    configureSlider (depthSlider, sliderLook);
    depthSlider.setRange (1.0, 48.0, 0.5);
    depthSlider.onValueChange = [this] { depthChanged(); };
    addAndMakeVisible (depthSlider);
    configureSlider (timeSlider, sliderLook);
    timeSlider.setRange (0.0625, 4.0, 0.0625);
    timeSlider.setValue (0.25, juce::dontSendNotification);
    timeSlider.onValueChange = [this]
    {
        rampTimeBeats = timeSlider.getValue();
        updateTimeLabel();
        firePreview();
    };
    // Added hidden; resized() and the time chips show it when free time is chosen.
    addChildComponent (timeSlider);
    // Asynchronous, so the first preview comes after the owner has installed its callbacks.
    depthSlider.setValue (7.0, juce::sendNotificationAsync);

    ToolDialogFrame::addApplyCancelButtons (*this, applyButton, cancelButton, onApply, onCancel);

    updateTimeLabel();
}

RampDialog::~RampDialog()
{
    // The sliders let go of their look and feel before the members are destroyed, since JUCE
    // requires that a look and feel is no longer in use when it goes.
    depthSlider.setLookAndFeel (nullptr);
    timeSlider.setLookAndFeel (nullptr);
}

// Scales the drawn shape into the note's normalised time and pitch. Returns an empty list when the
// note or ramp is shorter than kMinRamp or nothing is drawn, which also keeps the division by
// lengthBeats away from zero.
std::vector<PitchPoint> RampDialog::buildRampPoints (double lengthBeats, double baseValue) const
{
    std::vector<PitchPoint> result;
    const double dp = depthSlider.getValue();
    // A ramp longer than the note is cut to the note's length, so f below cannot exceed 1.
    const double r = juce::jmin (rampTimeBeats, lengthBeats);
    const auto& shape = shapeCanvas.getPoints();
    if (r < kMinRamp || lengthBeats < kMinRamp || shape.empty())
        return result;

    // The canvas spans -1..1, so depth covers its full height and one unit is half of it: at depth
    // 7 a shape value of -1 lies 3.5 below the base.
    const double f = r / lengthBeats, half = dp / 2.0;
    for (const auto& p : shape)
    {
        PitchPoint q;
        // With a ramp of 0.5 beats in a note of 2, f is 0.25, so a shape time of 0.5 becomes 0.125
        // at the start or 0.875 at the end.
        q.time = atEnd ? 1.0 - f + f * p.time : f * p.time;
        q.value = half * p.value + baseValue;
        // Handles are relative to their point, so they take the scale factors but neither the time
        // offset nor the base value.
        q.handleInX = f * p.handleInX;
        q.handleInY = half * p.handleInY;
        q.handleOutX = f * p.handleOutX;
        q.handleOutY = half * p.handleOutY;
        q.handlesBroken = p.handlesBroken;
        q.origin = false;
        result.push_back (q);
    }
    return result;
}

// The common last step of changes to shape, depth, time, side and flags. The callback is also
// given an empty list when there is no ramp to build, so its receiver has to accept one.
void RampDialog::firePreview()
{
    auto points = buildRampPoints (noteLengthBeats, rampBaseValue);
    if (onPreview)
        onPreview (std::move (points));
}

void RampDialog::updateTimeLabel()
{
    timeReadout.setText (ToolDialogFrame::formatBeatsAsTime (hostBpm, rampTimeBeats), juce::dontSendNotification);
    // The lit time chip is worked out in paint() from rampTimeBeats, so the dialog has to be
    // redrawn along with the readout.
    repaint();
}

void RampDialog::refreshPresetIcons()
{
    for (int k = 0; k < kNumPresets; ++k)
    {
        auto icon = presetIcon (k);
        if (atEnd)
        {
            // Mirroring turns x into 1 - x and leaves the points running right to left; reversing
            // them restores ascending x. The points (0, -1), (1, 0) end up as (0, 0), (1, -1).
            for (auto& p : icon)
                p.first = 1.0f - p.first;
            std::reverse (icon.begin(), icon.end());
        }
        presetButtons[static_cast<size_t> (k)].setShape (std::move (icon));
    }
}

void RampDialog::selectPreset (int k)
{
    // The preset arrives in its start orientation, so the flip has to come after the points are
    // set.
    shapeCanvas.setPoints (presetPoints (k));
    if (atEnd)
        shapeCanvas.flipHorizontal();
    for (int i = 0; i < kNumPresets; ++i)
        presetButtons[static_cast<size_t> (i)].setSelected (i == k);
    firePreview();
}

// Slider moves, accepted typed numbers and the initial value from the constructor all pass through
// here. The text is written back without a notification, or it would call depthTyped() and set the
// slider again.
void RampDialog::depthChanged()
{
    const double depth = depthSlider.getValue();
    // Grid lines every half semitone up to a depth of 12.
    const int divisions = juce::jlimit (2, 24, 2 * juce::jmax (juce::roundToInt (depth), 1));
    shapeCanvas.setDivisions (8, divisions);
    shapeCanvas.repaint();
    depthValue.setText (juce::String (depth, 1), juce::dontSendNotification);
    firePreview();
}

void RampDialog::depthTyped()
{
    const double value = ToolDialogFrame::leadingNumber (depthValue.getText());
    // The limits match the slider's range, so a number outside them is ignored instead of being
    // clipped. The slider still snaps to its half steps: typing 7.3 with the slider at 7.0 gives
    // 7.5.
    if (value >= 1.0 && value <= 48.0)
        depthSlider.setValue (value, juce::sendNotificationAsync);
}

// Used by both resized() and paint(), so the header text and the controls beneath it follow one
// calculation.
RampDialog::HeaderLayout RampDialog::computeHeaderLayout() const
{
    const float s = ToolDialogFrame::scale();
    const float w = static_cast<float> (getWidth());
    const auto titleFont = makeUiFontSemiBold (20.0f), hintFont = makeUiFont (11.0f), helpFont = makeUiFont (11.0f);
    const auto hintText = ToolDialogFrame::generatorHint (ShortcutAction::quickRamp);

    HeaderLayout layout;
    const float m = 14.0f * s;
    // The inner limits keep the width positive while the dialog has no size yet.
    const float cw = juce::jmax (juce::jmax (w, 1.0f) - 2.0f * m, 1.0f);
    const float titleHeight = titleFont.getHeight(), hintHeight = hintFont.getHeight();
    const float titleWidth = titleFont.getStringWidthFloat (kTitle);
    layout.title = { m, 8.0f * s, cw, titleHeight };

    // Space between the title and the grip, which paint() draws 44 units from the right edge. If
    // the hint does not fit there it gets its own row, and the content below moves down.
    const float available = w - (titleWidth + m + 12.0f * s) - 44.0f * s;
    float rowBottom;
    if (available > 0.0f && hintFont.getStringWidthFloat (hintText) <= available)
    {
        layout.hintOnTitleRow = true;
        layout.hint = { titleWidth + m + 12.0f * s, layout.title.getCentreY() - hintHeight / 2.0f, available, hintHeight };
        rowBottom = layout.title.getBottom() + 8.0f * s;
    }
    else
    {
        layout.hintOnTitleRow = false;
        layout.hint = { m, titleHeight + 12.0f * s, cw, hintHeight };
        rowBottom = layout.hint.getBottom();
    }
    layout.help = { m, rowBottom + 4.0f * s, cw, helpFont.getHeight() };
    layout.headerZoneHeight = layout.help.getBottom() + 2.0f * s;
    // Rounded up to a whole pixel so that the controls, which use integer bounds, cannot start
    // inside the gap below the help text.
    layout.contentTop = static_cast<int> (std::ceil (layout.help.getBottom() + 8.0f * s));
    return layout;
}

// Lays out child components and also the rectangles that paint() draws and mouseDown() tests.
// Positions are in unscaled units and go through px or pf, while T and the y values are already
// pixels and must not be scaled again.
void RampDialog::resized()
{
    const float s = ToolDialogFrame::scale();
    auto px = [s] (double n) { return ToolDialogFrame::px (n, s); };
    auto pf = [s] (double n) { return static_cast<float> (ToolDialogFrame::px (n, s)); };
    // The width in unscaled units, so that the constants below can be subtracted from it directly.
    const double w = getWidth() / static_cast<double> (s);
    const auto header = computeHeaderLayout();
    headerZoneHeight = header.headerZoneHeight;
    const int T = header.contentTop;

    const auto toggleFont = makeUiFontSemiBold (13.0f);
    const float startWidth = juce::jmax (toggleFont.getStringWidthFloat ("Start") + 22.0f * s, 55.0f * s);
    const float endWidth = juce::jmax (toggleFont.getStringWidthFloat ("End") + 22.0f * s, 48.0f * s);
    startBounds = { pf (12), static_cast<float> (T + px (1)), startWidth, pf (26) };
    endBounds = startBounds.withX (startBounds.getRight()).withWidth (endWidth);

    shapeCanvas.setBounds (px (12), T + px (32), px (w - 24), px (96));
    // Two margins of 12 and four gaps of 4 come off before the width is split in five: a width of
    // 340 gives buttons of 60.
    const int presetWidth = static_cast<int> (w - 24 - 16) / 5;
    for (int k = 0; k < kNumPresets; ++k)
        presetButtons[static_cast<size_t> (k)].setBounds (px (12 + k * (presetWidth + 4)), T + px (132), px (presetWidth),
                                                          px (28));

    const int y1 = T + px (166);
    // Text is measured in pixels, so it is divided by the scale here and multiplied again by px.
    const float labelWidth = juce::jmax (makeUiFontSemiBold (16.0f).getStringWidthFloat ("Depth (st)") / s + 8.0f, 95.0f);
    const int yd = y1 + px (8);
    depthLabel.setBounds (px (12), yd, px (labelWidth), px (28));
    // The slider takes what the label and the 65 wide value box leave, with a gap of 6 before the
    // box.
    depthSlider.setBounds (px (12 + labelWidth), yd, px (w - 24 - labelWidth - 6 - 65), px (28));
    depthValue.setBounds (px (w - 12 - 65), yd, px (65), px (28));

    const int y2 = y1 + px (40), yt = y2 + px (8);
    timeLabel.setBounds (px (12), yt, px (55), px (28));
    timeReadout.setBounds (px (w - 12 - 72), yt, px (72), px (28));

    // The free chip gets 17.5 % of the row and the other six share the rest: with w = 424 that is
    // 70 and six times 55.
    const double freeWidth = (w - 24) * 0.175, chipWidth = (w - 24 - freeWidth) / 6.0;
    chipBounds[0] = { 12 * s, static_cast<float> (yt + px (34)), static_cast<float> (freeWidth * s), 24 * s };
    for (int k = 1; k < kNumTimeChips; ++k)
        chipBounds[static_cast<size_t> (k)] = { static_cast<float> ((12 + freeWidth + (k - 1) * chipWidth) * s),
                                                chipBounds[0].getY(), static_cast<float> (chipWidth * s), 24 * s };

    timeSlider.setVisible (freeTime);
    int y3;
    // Free time inserts a slider row, which pushes everything below it down by 32 units and makes
    // the dialog taller.
    if (freeTime)
    {
        timeSlider.setBounds (px (12), yt + px (64), px (w - 24), px (28));
        y3 = yt + px (96);
    }
    else
    {
        y3 = yt + px (64);
    }
    // Kept for paint(), which draws the dividing lines at these heights.
    separators = { y1, y2, y3 };

    const int q1 = y3 + px (12), q2 = q1 + px (31);
    const auto rowFont = makeUiFont (15.0f);
    const double xo = juce::jmax (juce::jmax (rowFont.getStringWidthFloat ("Extend MIDI"),
                                              rowFont.getStringWidthFloat ("Rand. Depth")) / s + 12.0f, 126.0f) + 12.0;
    extendLabelBounds = { pf (12), static_cast<float> (q1), pf (juce::jmax (xo - 18, 1.0)), pf (28) };
    randomLabelBounds = extendLabelBounds.withY (static_cast<float> (q2));
    extendOn = { pf (xo), static_cast<float> (q1 + px (3)), pf (44), pf (22) };
    extendOff = extendOn.withX (pf (xo + 44));
    randomOn = extendOn.withY (static_cast<float> (q2 + px (3)));
    randomOff = extendOff.withY (randomOn.getY());
    const float seedWidth = juce::jmax (makeUiFontSemiBold (11.0f).getStringWidthFloat ("New Seed") + 16.0f * s, 75.0f * s);
    // Has a place even while depth randomising is off; painting and presses both check the flag
    // before using it.
    newSeedBounds = { pf (xo + 96), randomOn.getY(), seedWidth, pf (22) };

    const int yb = q2 + px (36);
    applyButton.setBounds (px (w - 208 - 16), yb, px (104), px (32));
    cancelButton.setBounds (px (w - 6 - 104), yb, px (104), px (32));

    const int height = yb + px (42);
    // Setting the size calls resized() again. The height depends on the width and state, not on
    // the current height, so the second pass finds it unchanged and stops.
    if (getHeight() != height)
        setSize (getWidth(), height);
}

// JUCE calls resized() by itself only when the size changes, so a state change has to ask for it.
// The repaint is needed because the separators, chips and toggles are painted, not components.
void RampDialog::relayoutAndRepaint()
{
    resized();
    repaint();
}

void RampDialog::paintOnOff (juce::Graphics& g, juce::Rectangle<float> on, juce::Rectangle<float> off, bool value,
                             float s) const
{
    using namespace ToolDialogFrame;
    ToggleStyle style;
    style.bottomStripHeight = 1.5f * s;
    style.topStripHeight = 1.5f * s;
    style.unselectedTopLine = true;
    style.shadowOffset = static_cast<float> (juce::jmax (1, juce::roundToInt (s)));
    style.selectedFont = style.unselectedFont = makeUiFont (15.0f);
    // One shadow goes under both cells, and has to be drawn before them.
    paintCellShadow (g, on.getUnion (off), 0.5f * s, 3.0f * s, 3.5f * s, juce::Colour (0x55000000));
    paintCells (g, { on, off }, { "On", "Off" }, value ? 0 : 1, style);
}

void RampDialog::paint (juce::Graphics& g)
{
    using namespace ToolDialogFrame;
    const float s = scale();
    const float w = static_cast<float> (getWidth());
    paintBackground (g, getLocalBounds().toFloat(), juce::Colour (0xf20e1220), juce::Colour (0xf2060a12), 5.0f * s);
    paintBorder (g, getLocalBounds().toFloat(), 5.0f * s, 1.0f * s);

    const auto header = computeHeaderLayout();
    g.setFont (makeUiFontSemiBold (20.0f));
    g.setColour (juce::Colours::white);
    g.drawText (kTitle, header.title, juce::Justification::centredLeft, false);
    g.setFont (makeUiFont (11.0f));
    g.setColour (juce::Colour (0xff64748b));
    g.drawText (generatorHint (ShortcutAction::quickRamp), header.hint, juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0xff94a3b8));
    g.drawText (kHelp, header.help, juce::Justification::centredLeft, false);
    paintGrip (g, w - 44.0f * s, 12.0f * s, 10.0f * s, 8.0f * s, 4.0f * s);

    g.setColour (juce::Colour (0xff252530));
    for (const int y : separators)
        g.fillRect (12.0f * s, static_cast<float> (y), w - 24.0f * s, 1.0f);

    ToggleStyle style;
    style.bottomStripHeight = 1.5f * s;
    style.topStripHeight = 1.5f * s;
    style.unselectedTopLine = true;
    style.shadowOffset = static_cast<float> (juce::jmax (1, juce::roundToInt (s)));
    style.selectedFont = style.unselectedFont = makeUiFont (11.0f);
    paintCellShadow (g, startBounds.getUnion (endBounds), 0.5f * s, 3.0f * s, 3.5f * s, juce::Colour (0x55000000));
    paintCells (g, { startBounds, endBounds }, { "Start", "End" }, atEnd ? 1 : 0, style);

    // Cell 0 is the free chip, so a matching time k lights cell k + 1. A time that matches no chip
    // leaves -1, which is no cell's index.
    int chip = -1;
    if (freeTime)
        chip = 0;
    else
        for (size_t k = 0; k < kChipTimes.size(); ++k)
            if (std::abs (rampTimeBeats - kChipTimes[k]) < 0.001)
                chip = static_cast<int> (k) + 1;
    ToggleStyle chipStyle;
    chipStyle.topStripHeight = 1.5f * s;
    chipStyle.shadowOffset = style.shadowOffset;
    chipStyle.selectedFont = chipStyle.unselectedFont = makeUiFontSemiBold (13.0f);
    paintCellShadow (g, chipBounds.front().getUnion (chipBounds.back()), 0.5f * s, 3.0f * s, 3.5f * s,
                     juce::Colour (0x55000000));
    paintCells (g, { chipBounds.begin(), chipBounds.end() }, { "FREE", "1/16", "1/8", "1/4", "1/2", "1", "2" }, chip,
                chipStyle);

    g.setFont (makeUiFont (15.0f));
    g.setColour (juce::Colour (0xff94a3b8));
    g.drawText ("Extend MIDI", extendLabelBounds, juce::Justification::centredLeft, false);
    g.drawText ("Rand. Depth", randomLabelBounds, juce::Justification::centredLeft, false);
    paintOnOff (g, extendOn, extendOff, extendMidi, s);
    paintOnOff (g, randomOn, randomOff, randomDepth, s);

    // Drawn back to front: shadow, fill, top highlight, outline, then the text over a dark copy
    // one pixel lower.
    if (randomDepth)
    {
        const auto lit = accent();
        const auto r = newSeedBounds;
        g.setColour (juce::Colour (0x55000000));
        g.fillRoundedRectangle (r.translated (0.5f * s, 2.0f * s), 4.0f * s);
        g.setColour (lit.withAlpha (0.12f));
        g.fillRoundedRectangle (r, 4.0f * s);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRect (r.getX() + 4.0f * s, r.getY(), r.getWidth() - 8.0f * s, 1.5f * s);
        g.setColour (lit.withAlpha (0.6f));
        g.drawRoundedRectangle (r, 4.0f * s, 0.8f * s);
        g.setFont (makeUiFontSemiBold (11.0f));
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.drawText ("New Seed", r.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (lightenedBy (lit, 1.2f));
        g.drawText ("New Seed", r, juce::Justification::centred, false);
    }
}

// Handles the parts that are painted and not components, testing the rectangles stored by
// resized(). The header drag has first claim on a press, and each later match returns before the
// next test.
void RampDialog::mouseDown (const juce::MouseEvent& event)
{
    if (headerDrag.press (*this, event, headerZoneHeight))
        return;
    const auto p = event.position;

    const auto& free = chipBounds[0];
    // Before the first layout the chip rectangles are empty, so the whole row is skipped.
    if (free.getWidth() > 0.0f && free.getHeight() > 0.0f)
    {
        if (free.contains (p))
        {
            freeTime = true;
            // The slider takes over the current ramp time silently; with a notification its
            // callback would write the value back and fire a second preview.
            timeSlider.setValue (rampTimeBeats, juce::dontSendNotification);
            timeSlider.setVisible (true);
            updateTimeLabel();
            firePreview();
            relayoutAndRepaint();
            return;
        }
        for (int k = 1; k < kNumTimeChips; ++k)
            if (chipBounds[static_cast<size_t> (k)].contains (p))
            {
                freeTime = false;
                // Chip 0 has no fixed time, so the table of times is one place behind the chips.
                rampTimeBeats = kChipTimes[static_cast<size_t> (k - 1)];
                timeSlider.setVisible (false);
                updateTimeLabel();
                firePreview();
                relayoutAndRepaint();
                return;
            }
    }

    // Takes the flag by reference, so one helper writes either member. Neither flag changes the
    // points from buildRampPoints, yet the preview is fired again.
    auto setFlag = [this] (bool& flag, bool value)
    {
        flag = value;
        firePreview();
        repaint();
    };
    if (extendOn.contains (p)) return setFlag (extendMidi, true);
    if (extendOff.contains (p)) return setFlag (extendMidi, false);
    if (randomOn.contains (p)) return setFlag (randomDepth, true);
    if (randomOff.contains (p)) return setFlag (randomDepth, false);
    if (randomDepth && newSeedBounds.contains (p))
    {
        rampSeed = ToolDialogFrame::nextSeed();
        firePreview();
        repaint();
        return;
    }
    // A press on the side already chosen does nothing, since another flip would mirror the shape
    // without moving the ramp.
    if ((atEnd && startBounds.contains (p)) || (! atEnd && endBounds.contains (p)))
    {
        // The side changes first because the icons and the preview both read it. The canvas is
        // flipped, not reloaded from a preset, so a hand-drawn shape survives the switch.
        atEnd = ! atEnd;
        shapeCanvas.flipHorizontal();
        refreshPresetIcons();
        firePreview();
        repaint();
    }
}

void RampDialog::mouseDrag (const juce::MouseEvent& event)
{
    // Passed on for every drag, including those whose press began outside the header, so
    // headerDrag has to know whether it is active.
    headerDrag.drag (*this, event);
}

void RampDialog::mouseUp (const juce::MouseEvent&)
{
    headerDrag.release();
}
