// The route curve editor: layout, presets, range fields, the live readout and painting.
#include "modulation/panels/ModCurveEditor.h"

#include "model/CurveEvaluation.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
// One tick every 33 ms gives about 30 repaints a second while a live input is installed.
constexpr int kTimerMs = 33;
constexpr int kDefaultDivisions = 8;
// The limits for the vertical divisions of a pitch route. The lower one also covers a range whose
// two ends are equal, where the span would give zero divisions.
constexpr int kMinPitchDivisions = 2, kMaxPitchDivisions = 48;
const juce::Colour kLive (0xff22c55e);
const juce::Colour kApply (0xff22c55e), kCancel (0xffef4444);
// The order must match the cases in applyPreset, because paint labels an area with the same index
// that mouseDown passes on.
const char* const kPresetLabels[] = { "Linear", "Invert", "S-Curve", "Steps" };

/** An integer when the value is whole, else one decimal. */
juce::String numberText (double v)
{
    // 12.0 becomes "12" and 2.54 becomes "2.5", so a field can show less precision than the value
    // held in outMin or outMax.
    return v == std::floor (v) ? juce::String ((long long) v) : juce::String (v, 1);
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}
} // namespace

ModCurveEditor::ModCurveEditor()
{
    // The curve stays normalised to 0..1; readoutText maps it onto outMin..outMax, so changing the
    // range never moves a point.
    canvas.setRange (0.0, 1.0);
    canvas.setDivisions (kDefaultDivisions, kDefaultDivisions);
    canvas.setEndsLinked (false);
    canvas.setPoints ({ PitchPoint (0.0, 0.0), PitchPoint (1.0, 1.0) });
    // Passes canvas edits on to the owner. The whole editor is then repainted, because the live
    // marker and readout also depend on the curve.
    canvas.onChange = [this]
    {
        if (onChange)
            onChange();
        repaint();
    };
    addAndMakeVisible (canvas);

    for (auto* field : { &minField, &maxField })
    {
        field->setFont (makeUiFont (13.0f));
        field->setJustificationType (juce::Justification::centred);
        field->setEditable (true);
        field->setColour (juce::Label::textColourId, juce::Colour (0xffa0aec0));
        field->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff0f0f14));
        field->setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xffa0aec0));
        field->setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff3a3a48));
        // The pointer is captured by value because the loop variable is gone by the time the
        // callback runs; it points to a member of this editor.
        field->onTextChange = [this, field] { rangeFieldChanged (*field); };
        addAndMakeVisible (*field);
    }

    // The timer runs for the editor's whole life and does nothing until liveInput is set.
    startTimer (kTimerMs);
}

// Stops the ticks and drops every callback before the members are destroyed, since the canvas
// callback captures this.
ModCurveEditor::~ModCurveEditor()
{
    stopTimer();
    canvas.onChange = nullptr;
    onApply = onCancel = onChange = nullptr;
    liveInput = nullptr;
}

float ModCurveEditor::scale() const { return currentUiScaleFactor(); }

// The text carries its own leading space, so it can be appended straight to a number: "12 st".
juce::String ModCurveEditor::unit() const { return targetKind == TriggerModRoute::targetPitch ? " st" : ""; }

// Loads a route without reporting it as an edit: the canvas callback is detached during setPoints
// and the fields are filled without notification. The target and range are stored first because
// updateStepGrid reads them.
void ModCurveEditor::setRoute (const TriggerModRoute& route, int target)
{
    targetKind = target;
    outMin = route.outMin;
    outMax = route.outMax;
    auto curve = route.curve;
    // A route without points starts as the straight line from 0 to 1, as in the constructor.
    if (curve.empty())
        curve = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 1.0) };

    // The curve is set before the callbacks matter: the owner installs onChange afterwards.
    const auto callback = std::move (canvas.onChange);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly before
    // setPoints.
    canvas.onChange = nullptr;
    canvas.setPoints (std::move (curve));
    canvas.onChange = callback;

    minField.setText (numberText (outMin), juce::dontSendNotification);
    maxField.setText (numberText (outMax), juce::dontSendNotification);
    updateStepGrid();
}

// For a pitch target the second division count is the whole part of the range's span, held to
// 2..48: -12 to 12 gives 24, 0 to 0.5 gives 2 and -60 to 60 gives 48. Taking the absolute value
// gives an inverted range the same grid. Other targets use 8.
void ModCurveEditor::updateStepGrid()
{
    int divisions = kDefaultDivisions;
    if (targetKind == TriggerModRoute::targetPitch)
        divisions = juce::jlimit (kMinPitchDivisions, kMaxPitchDivisions, (int) std::abs (outMax - outMin));
    canvas.setDivisions (kDefaultDivisions, divisions);
    canvas.repaint();
}

// Shared by both fields; the address of the label decides which end of the range is written. The
// grid is brought up to date before the owner is told.
void ModCurveEditor::rangeFieldChanged (juce::Label& field)
{
    // The leading number of the text, 0 when there is none; neither clamped nor ordered, so an
    // inverted range mirrors the output.
    const double value = field.getText().trim().getDoubleValue();
    (&field == &minField ? outMin : outMax) = value;
    updateStepGrid();
    if (onChange)
        onChange();
    repaint();
}

// Replaces all points of the curve; an unknown index leaves it as it is. onChange is not called
// here, so the owner can only hear of it through canvas.onChange.
void ModCurveEditor::applyPreset (int index)
{
    std::vector<PitchPoint> points;
    switch (index)
    {
        case 0: points = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 1.0) }; break;
        case 1: points = { PitchPoint (0.0, 1.0), PitchPoint (1.0, 0.0) }; break;
        case 2:
        {
            PitchPoint a (0.0, 0.0), b (1.0, 1.0);
            // Only the horizontal handles are set, each reaching a quarter of the width inwards,
            // hence the negative sign on the right-hand point.
            a.handleOutX = 0.25;
            b.handleInX = -0.25;
            points = { a, b };
            break;
        }
        case 3:
        {
            // Each step is a pair of points at one level, the second ending 0.001 before the next
            // step. With n = 8 the points run (0, 0), (0.124, 0), (0.125, 0.125), (0.249, 0.125)
            // and so on. The small gap gives a near-vertical rise while keeping the x values
            // distinct. The last level, 1, is a single point at x = 1.
            const int n = canvas.getHorizontalDivisions();
            for (int i = 0; i <= n; ++i)
            {
                const double level = (double) i / n;
                points.emplace_back (level, level);
                if (i < n)
                    points.emplace_back ((double) (i + 1) / n - 0.001, level);
            }
            break;
        }
        default: return;
    }
    canvas.setPoints (std::move (points));
    repaint();
}

// Fewer than two points count as a flat curve at 0. The clamp keeps the mapped output between
// outMin and outMax, whatever the evaluation returns.
double ModCurveEditor::curveAt (double x) const
{
    const auto& points = canvas.getPoints();
    if (points.size() < 2)
        return 0.0;
    return juce::jlimit (0.0, 1.0, evaluateCurveHeld (points, x));
}

// In override mode the text shows the output itself, otherwise its distance from the output at the
// anchor. For a linear curve, a pitch range of -12 to 12, an anchor of 0.5 and an input of 0.75,
// the output is 6 and the rest value 0, giving "Offset: +6.0 st".
juce::String ModCurveEditor::readoutText (double input) const
{
    const double x = juce::jlimit (0.0, 1.0, input);
    const double out = outMin + (outMax - outMin) * curveAt (x);
    if (overrideMode)
        return "In: " + juce::String (x, 2) + "  Out: " + juce::String (out, 1) + unit();

    const double rest = outMin + (outMax - outMin) * curveAt (anchor);
    const double offset = out - rest;
    // Negative numbers bring their own sign, so only zero and above need the plus.
    return "In: " + juce::String (x, 2) + "  Offset: " + (offset >= 0.0 ? "+" : "") + juce::String (offset, 1) + unit();
}

// Works from the top down: the text widths set the gutter, the gutter sets the canvas, the canvas
// bottom sets the range row, and the presets and buttons hang from that row. Keep this order when
// adding elements.
void ModCurveEditor::resized()
{
    // A length is its base times the percent over a hundred, multiplied first: a factor such as
    // 1.3f lies just under its value, and 90 x 1.3f would truncate to 116 where the length is 117.
    const int percent = UserSettings::instance().getUiScalePercent();
    const auto len = [percent] (double n) { return n * percent / 100.0; };
    const int W = getWidth(), H = getHeight();
    headerHeight = (int) len (42);
    const int m = (int) len (14);
    rangeLabelWidth = (int) (std::ceil (textWidth (makeUiFont (12.0f), "Output Range:")) + len (2));
    const auto valueFont = makeUiFontSemiBold (9.0f);
    valueLabelWidth = (int) std::ceil (std::max (textWidth (valueFont, numberText (outMax) + unit()),
                                                 textWidth (valueFont, numberText (outMin) + unit())));
    // The gutter is at least 28 units wide and grows when a value label needs more, so long
    // numbers stay left of the canvas.
    gutter = (int) std::max (len (28), valueLabelWidth + len (4));
    const int canvasWidth = W - 2 * m - gutter;
    // The canvas is never taller than it is wide. The 210 units held back cover the header above
    // it and the rows below.
    canvas.setBounds (m + gutter, headerHeight, canvasWidth, std::min ((int) (H - len (210)), canvasWidth));
    rangeRowY = (int) (canvas.getBottom() + len (28));
    minField.setBounds ((int) (rangeLabelWidth + m + len (16)), rangeRowY, (int) len (55), (int) len (24));
    maxField.setBounds ((int) (minField.getX() + len (55) + len (40)), rangeRowY, (int) len (55), (int) len (24));

    // Four buttons share the width between the margins, less three gaps of 4 units. At 100 % and W
    // = 400 each is 90 wide, starting at 14, 108, 202 and 296, and the last ends at 386, the right
    // margin.
    const int b = (int) ((W - len (12) - 2 * m) / 4);
    for (int i = 0; i < kPresetCount; ++i)
        presetAreas[(size_t) i] = { (int) (m + i * (b + len (4))), (int) (rangeRowY + len (32)), b, (int) len (26) };

    // Both buttons are placed from the right edge: Cancel ends at the margin and Apply ends 8
    // units before it.
    applyArea = { (int) (W - len (180) - len (8) - m), (int) (rangeRowY + len (66)), (int) len (90), (int) len (30) };
    cancelArea = { (int) (W - len (90) - m), (int) (rangeRowY + len (66)), (int) len (90), (int) len (30) };
}

// The header strip is tested first and starts a window drag; presets and buttons act on the press,
// not the release. After onApply or onCancel returns, no member is touched.
void ModCurveEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    if (p.y < headerHeight)
    {
        titleDrag = true;
        dragger.startDraggingComponent (this, event);
        return;
    }
    for (int i = 0; i < kPresetCount; ++i)
        if (presetAreas[(size_t) i].contains (p))
        {
            applyPreset (i);
            return;
        }
    if (applyArea.contains (p))
    {
        if (onApply)
            onApply();
    }
    else if (cancelArea.contains (p))
    {
        if (onCancel)
            onCancel();
    }
}

// Without the flag, a drag begun on a preset or button would move the window too. The null
// argument means no bounds constrainer is applied.
void ModCurveEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (titleDrag)
        dragger.dragComponent (this, event, nullptr);
}

void ModCurveEditor::mouseUp (const juce::MouseEvent&) { titleDrag = false; }

void ModCurveEditor::mouseMove (const juce::MouseEvent& event)
{
    mouse = event.getPosition();
    repaint();
}

// Also sent when the pointer moves onto the canvas or a range field: no preset or button is under it then.
void ModCurveEditor::mouseExit (const juce::MouseEvent&)
{
    mouse = { -1, -1 };
    repaint();
}

void ModCurveEditor::timerCallback()
{
    if (liveInput)
        repaint();
}

// Draws what lies beneath the children. Positions around the canvas come from its actual bounds
// and the fields, so they follow resized.
void ModCurveEditor::paint (juce::Graphics& g)
{
    const float s = scale();
    const float W = (float) getWidth(), H = (float) getHeight();
    const auto bounds = juce::Rectangle<float> (W, H);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf20e1220), 0.0f, 0.0f, juce::Colour (0xf2060a12), 0.0f, H, false));
    g.fillRoundedRectangle (bounds, 5 * s);
    g.setColour (juce::Colour (0xff334155));
    // Half a pixel inwards keeps the one-pixel outline inside the component instead of being
    // clipped at its edge.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5 * s, 1.0f);

    {
        // The arrow comes from the symbol face: the interface face has none.
        juce::AttributedString title;
        title.append (inputLabel + "  ", makeUiFontSemiBold (14.0f), juce::Colours::white);
        title.append (juce::String::charToString ((juce::juce_wchar) 0x2192), makeSymbolFont (14.0f), juce::Colours::white);
        title.append ("  " + outputLabel, makeUiFontSemiBold (14.0f), juce::Colours::white);
        title.setJustification (juce::Justification::centredLeft);
        title.setWordWrap (juce::AttributedString::none);
        title.draw (g, juce::Rectangle<float> (14 * s, 8 * s, W - 28 * s, 20 * s));
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x40));
    for (float x : { W - 44 * s, W - 34 * s, W - 24 * s })
        for (float y : { 10 * s, 18 * s })
            g.fillEllipse (x - 2 * s, y - 2 * s, 4 * s, 4 * s);

    g.setColour (juce::Colour (0xff94a3b8));
    g.setFont (makeUiFont (10.0f));
    g.drawText ("Click: add  |  Right: del  |  Mid: bezier  |  Shift: snap",
                juce::Rectangle<float> (14 * s, 26 * s, W - 28 * s, 14 * s), juce::Justification::centredLeft, true);

    const auto c = canvas.getBounds().toFloat();
    g.setFont (makeUiFontSemiBold (9.0f));
    g.drawText (inputLabel, juce::Rectangle<float> (c.getX(), c.getBottom() + s, c.getWidth(), 12 * s),
                juce::Justification::centred, true);
    {
        // The saved state ends the rotation with this block; without it everything drawn later
        // would be turned as well.
        juce::Graphics::ScopedSaveState state (g);
        const float cx = c.getX() - 16 * s, cy = c.getCentreY();
        // A quarter turn anticlockwise about the box's own centre makes the label read upwards
        // beside the canvas.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, cx, cy));
        g.drawText (outputLabel, juce::Rectangle<float> (cx - 60 * s, cy - 6 * s, 120 * s, 12 * s),
                    juce::Justification::centred, true);
    }

    const auto valueFont = makeUiFontSemiBold (9.0f);
    const auto maxText = numberText (outMax) + unit(), minText = numberText (outMin) + unit();
    // The stored width dates from the last layout, while a new route or an edited range changes
    // the texts without one. Measuring again lets a longer text extend to the left instead of
    // being cut.
    const float labelWidth = std::max ((float) valueLabelWidth, std::max (textWidth (valueFont, maxText), textWidth (valueFont, minText)));
    g.setFont (valueFont);
    g.setColour (juce::Colour (0xffa0aec0));
    const float labelX = c.getX() - 2 * s - labelWidth;
    g.drawText (maxText, juce::Rectangle<float> (labelX, c.getY(), labelWidth, 12 * s), juce::Justification::centredRight, false);
    g.drawText (minText, juce::Rectangle<float> (labelX, c.getBottom() - 12 * s, labelWidth, 12 * s), juce::Justification::centredRight, false);

    g.setFont (makeUiFont (12.0f));
    g.setColour (juce::Colour (0xff94a3b8));
    g.drawText ("Output Range:", juce::Rectangle<float> (14 * s, (float) rangeRowY, (float) rangeLabelWidth, 26 * s),
                juce::Justification::centredLeft, false);
    const bool pitch = targetKind == TriggerModRoute::targetPitch;
    if (pitch)
    {
        g.setFont (makeUiFont (11.0f));
        g.setColour (juce::Colour (0xff64748b));
        // The fields hold bare numbers, so the unit is drawn beside them.
        for (auto* field : { &minField, &maxField })
            g.drawText ("st", juce::Rectangle<float> (field->getRight() + 2 * s, (float) field->getY(), 20 * s, (float) field->getHeight()),
                        juce::Justification::centredLeft, false);
    }
    g.setFont (makeUiFont (12.0f));
    g.setColour (juce::Colour (0xff94a3b8));
    // With a pitch target "st" takes the space from 2 to 22 scaled pixels after the field, so "to"
    // starts at 22.
    g.drawText ("to", juce::Rectangle<float> (minField.getRight() + 22 * s + (pitch ? 0.0f : 4 * s), (float) minField.getY(),
                                              20 * s, (float) minField.getHeight()),
                juce::Justification::centred, false);

    for (int i = 0; i < kPresetCount; ++i)
    {
        const auto area = presetAreas[(size_t) i].toFloat();
        // The same integer rectangle is tested in mouseDown, so the highlight matches the
        // clickable area.
        const bool hovered = presetAreas[(size_t) i].contains (mouse);
        g.setColour (hovered ? juce::Colour (0xff1e293b) : juce::Colour (0xff141a26));
        g.fillRoundedRectangle (area, 3 * s);
        g.setColour (juce::Colour (0xff475569));
        g.drawRoundedRectangle (area, 3 * s, 0.6f);
        g.setFont (makeUiFontSemiBold (11.0f));
        g.setColour (hovered ? juce::Colours::white : juce::Colour (0xff94a3b8));
        g.drawText (kPresetLabels[i], area, juce::Justification::centred, false);
    }

    const auto button = [&] (juce::Rectangle<int> areaInt, juce::Colour colour, const char* label)
    {
        const auto area = areaInt.toFloat();
        g.setColour (colour.withAlpha (areaInt.contains (mouse) ? 0.3f : 0.15f));
        g.fillRoundedRectangle (area, 4 * s);
        g.setColour (colour.withAlpha (0.6f));
        g.drawRoundedRectangle (area, 4 * s, 0.8f);
        g.setFont (makeUiFontSemiBold (12.0f));
        g.setColour (colour.interpolatedWith (juce::Colours::white, 1.0f / 6.0f));
        g.drawText (label, area, juce::Justification::centred, false);
    };
    button (applyArea, kApply, "Apply");
    button (cancelArea, kCancel, "Cancel");
}

// Runs after the children are painted, so the marker lies on top of the canvas.
void ModCurveEditor::paintOverChildren (juce::Graphics& g)
{
    if (! liveInput)
        return;

    const float s = scale();
    const auto c = canvas.getBounds().toFloat();
    // The input is sampled once per paint, so the crosshair and the readout show the same moment.
    const double x = juce::jlimit (0.0, 1.0, liveInput());
    const double y = curveAt (x);
    // Horizontally the curve fills the full width, unlike the height: on a canvas 200 high, a
    // value of 0 lies 10 above the bottom edge, 0.5 lies 100 above and 1 lies 190 above.
    const float px = c.getX() + c.getWidth() * (float) x;
    // The canvas draws values between 5 % and 95 % of its height.
    const float py = c.getY() + c.getHeight() - c.getHeight() * (float) y * 0.9f - c.getHeight() * 0.05f;

    g.setColour (kLive.withAlpha ((juce::uint8) 0x50));
    g.fillRect (px - 0.5f, c.getY(), 1.0f, c.getHeight());
    g.fillRect (c.getX(), py - 0.5f, c.getWidth(), 1.0f);
    g.setColour (kLive.withAlpha ((juce::uint8) 0x30));
    g.fillEllipse (px - 7 * s, py - 7 * s, 14 * s, 14 * s);
    g.setColour (kLive);
    g.fillEllipse (px - 5 * s, py - 5 * s, 10 * s, 10 * s);
    g.setColour (juce::Colours::white);
    g.drawEllipse (px - 5 * s, py - 5 * s, 10 * s, 10 * s, 1.2f * s);

    g.setColour (kLive);
    g.setFont (makeUiFontSemiBold (11.0f));
    // The readout sits directly under the input label, which ends at 13 scaled pixels, and ends at
    // 27, just before the range row at 28.
    g.drawText (readoutText (x), juce::Rectangle<float> (c.getX(), c.getBottom() + 13 * s, c.getWidth(), 14 * s),
                juce::Justification::centred, false);
}
