// The unison dialog: controls, the copies it builds, its layout and its painting.
#include "dialogs/UnisonDialog.h"

#include "model/CurveEvaluation.h"
#include "theme/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
// In semitones. Below this detune rebuildPreview makes no copies and hands out an empty list.
constexpr double kMinDetune = 0.0001;
// Copies offset by less than this, such as the centre voice of an odd count, get a flat shift in
// rebuildPreview, since the envelope would have nothing to scale.
constexpr double kMinOffset = 0.0001;
// Times run from 0 to 1 over the note. Envelope points this close to either end are not inserted
// into a curve that already has points.
constexpr double kEnvelopeEdge = 0.001;
constexpr double kPointClearance = 0.005;
const juce::Colour kDetuneColour { 0xfff59e0b };
const juce::Colour kEditorBackground { 0xff1e293b };
constexpr int kHeaderZone = 44;

/** An envelope point scaled by the copy's offset o and raised by base; its handles follow the scale. */
PitchPoint envelopePoint (const PitchPoint& e, double base, double o)
{
    // The envelope value is held to 0..1 before scaling, so a point moves by at most o. With
    // e.value 0.5, o -2 and base 1 the result is 1 + 0.5 * -2 = 0.
    PitchPoint p (e.time, base + juce::jlimit (0.0, 1.0, e.value) * o);
    if (e.hasHandles())
    {
        // Time is not stretched, so the X handles carry over as they are. The Y handles are
        // scaled, and a negative o flips them along with the curve.
        p.handleInX = e.handleInX;
        p.handleOutX = e.handleOutX;
        p.handleInY = e.handleInY * o;
        p.handleOutY = e.handleOutY * o;
        p.handlesBroken = e.handlesBroken;
    }
    return p;
}

// Adds the envelope times o to the curve of copy: raises the existing points, inserts the
// envelope's inner points, then restores time order. The copy must arrive unshifted and equal to
// source, because source supplies the base pitch of the inserted points once copy itself has
// moved.
void shiftByEnvelope (NoteData& copy, const NoteData& source, const std::vector<PitchPoint>& envelope, double o)
{
    // A note without pitch points has a flat base of 0, so the scaled envelope itself becomes the
    // curve, end points included.
    if (copy.pitchPoints.empty())
    {
        for (const auto& e : envelope)
            copy.pitchPoints.push_back (envelopePoint (e, 0.0, o));
        return;
    }

    // Each point moves by the envelope's value at its own time; its time and handles stay put.
    // With the envelope at 0.5 there and o at 2, a point at 1 goes to 2.
    for (auto& p : copy.pitchPoints)
        p.value += juce::jlimit (0.0, 1.0, pitchCurveValueAt (envelope, p.time)) * o;

    // Raising the old points alone would lose any bend of the envelope that falls between two of
    // them, so its inner points are added as well.
    for (const auto& e : envelope)
    {
        if (e.time <= kEnvelopeEdge || e.time >= 1.0 - kEnvelopeEdge)
            continue;
        // The test runs over the growing list, so points inserted earlier in this loop count too.
        const bool crowded = std::any_of (copy.pitchPoints.begin(), copy.pitchPoints.end(),
                                          [&e] (const PitchPoint& p) { return std::abs (p.time - e.time) <= kPointClearance; });
        if (crowded)
            continue;
        // The base is read from source: the same lookup in copy would already include the shift
        // and count it twice.
        copy.pitchPoints.push_back (envelopePoint (e, pitchCurveValueAt (source.pitchPoints, e.time), o));
    }
    // New points were appended at the end, so the curve must be put back in time order. The stable
    // sort keeps points of equal time in the sequence they had.
    std::stable_sort (copy.pitchPoints.begin(), copy.pitchPoints.end(),
                      [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
}
} // namespace

// Pulls a dragged value onto the nearest multiple of detentStep when it lies within detentWidth,
// and leaves the rest alone so that values in between stay reachable. With step 1 and width 0.1,
// 2.93 becomes 3 while 2.85 stays.
double UnisonDialog::SemitoneDetentSlider::snapValue (double attemptedValue, DragMode dragMode)
{
    // Values that do not come from a drag pass unchanged, holding Alt turns the detents off, and a
    // step of zero is caught before the division below.
    if (dragMode == notDragging || detentStep <= 0.0 || juce::ModifierKeys::currentModifiers.isAltDown())
        return attemptedValue;
    const double anchor = std::round (attemptedValue / detentStep) * detentStep;
    if (std::abs (attemptedValue - anchor) <= detentWidth)
        return juce::jlimit (getMinimum(), getMaximum(), anchor);
    return attemptedValue;
}

UnisonDialog::UnisonDialog()
{
    using namespace ToolDialogFrame;
    depthEnvelope.setRange (0.0, 1.0);
    depthEnvelope.setCurveColour (kDetuneColour);
    // Two points at 1 give the full detune over the whole note. The callback is installed after
    // them, so this start shape triggers no rebuild.
    depthEnvelope.setPoints ({ PitchPoint (0.0, 1.0), PitchPoint (1.0, 1.0) });
    depthEnvelope.onChange = [this] { rebuildPreview(); };
    addAndMakeVisible (depthEnvelope);

    for (auto* label : { &voicesLabel, &detuneLabel })
    {
        label->setFont (makeUiFont (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible (*label);
    }
    voicesLabel.setText ("Voices", juce::dontSendNotification);
    detuneLabel.setText ("Detune", juce::dontSendNotification);

    configureValueLabel (voicesValue, makeUiFont (11.0f), accent(), true, kEditorBackground, accent());
    voicesValue.setText ("3", juce::dontSendNotification);
    voicesValue.onTextChange = [this] { voicesTyped(); };
    addAndMakeVisible (voicesValue);

    configureValueLabel (detuneValue, makeUiFont (11.0f), kDetuneColour, true, kEditorBackground, kDetuneColour);
    detuneValue.setText ("2.00 st", juce::dontSendNotification);
    detuneValue.onTextChange = [this] { detuneTyped(); };
    addAndMakeVisible (detuneValue);

    depthLabel.setFont (makeUiFont (11.0f));
    depthLabel.setColour (juce::Label::textColourId, kDetuneColour);
    depthLabel.setText ("Depth Env", juce::dontSendNotification);
    addAndMakeVisible (depthLabel);

    configureSlider (voicesSlider, sliderLook);
    voicesSlider.setRange (2.0, 9.0, 1.0);
    voicesSlider.onValueChange = [this]
    {
        voicesValue.setText (juce::String (static_cast<int> (voicesSlider.getValue())), juce::dontSendNotification);
        rebuildPreview();
    };
    addAndMakeVisible (voicesSlider);

    configureSlider (detuneSlider, sliderLook);
    detuneSlider.setRange (0.0, 12.0, 0.01);
    detuneSlider.onValueChange = [this]
    {
        updateDetuneLabel();
        rebuildPreview();
    };
    addAndMakeVisible (detuneSlider);

    // Asynchronous, so the first preview comes after the owner has installed its callbacks.
    voicesSlider.setValue (3.0, juce::sendNotificationAsync);
    detuneSlider.setValue (2.0, juce::sendNotificationAsync);

    ToolDialogFrame::addApplyCancelButtons (*this, applyButton, cancelButton, onApply, onCancel);

    // centsMode is already false, so no value is converted; the call installs the semitone range
    // and detents and writes the label. Its rebuild reaches nobody, as onPreview is still empty.
    setCentsMode (false);
}

UnisonDialog::~UnisonDialog()
{
    // sliderLook is declared after the sliders and so is destroyed before them; they must let go
    // of it first.
    voicesSlider.setLookAndFeel (nullptr);
    detuneSlider.setLookAndFeel (nullptr);
}

// Fills the list from the middle outwards in mirrored pairs, which leaves it in ascending order.
// Neighbours lie 2 * detune / (voices - 1) apart, and the outermost pair lands on plus and minus
// detune.
std::vector<double> UnisonDialog::computeUnisonOffsets (int voices, double detune)
{
    std::vector<double> offsets;
    if (voices < 2)
        return offsets;
    offsets.resize (static_cast<size_t> (voices));
    if (voices % 2 == 1)
    {
        // An odd count has an unshifted centre voice at index m. Five voices with a detune of 2
        // give m = 2 and the offsets -2, -1, 0, 1, 2.
        const int m = (voices - 1) / 2;
        offsets[static_cast<size_t> (m)] = 0.0;
        for (int n = 1; n <= m; ++n)
        {
            const double o = (static_cast<double> (n) / m) * detune;
            offsets[static_cast<size_t> (m + n)] = o;
            offsets[static_cast<size_t> (m - n)] = -o;
        }
    }
    else
    {
        // An even count has no centre voice, so the pairs sit at odd multiples of half the
        // spacing. Four voices with a detune of 3 give -3, -1, 1, 3.
        const int half = voices / 2;
        for (int n = 1; n <= half; ++n)
        {
            const double o = (static_cast<double> (2 * n - 1) / (voices - 1)) * detune;
            offsets[static_cast<size_t> (half - 1 + n)] = o;
            offsets[static_cast<size_t> (half - n)] = -o;
        }
    }
    return offsets;
}

double UnisonDialog::detuneSemitones() const
{
    return centsMode ? detuneSlider.getValue() / 100.0 : detuneSlider.getValue();
}

// Runs after each change of the envelope, the sliders or the unit. sourceNote is a plain field
// that nothing here watches, so whoever replaces it has to call this as well.
void UnisonDialog::rebuildPreview()
{
    const auto envelope = depthEnvelope.getPoints();
    const double d = detuneSemitones();
    const int v = static_cast<int> (voicesSlider.getValue());

    std::vector<NoteData> copies;
    if (v >= 2 && d >= kMinDetune)
    {
        for (const double o : computeUnisonOffsets (v, d))
        {
            // Starting from sourceNote each time keeps the shifts of earlier previews from adding
            // up.
            NoteData copy = sourceNote;
            if (envelope.empty() || std::abs (o) < kMinOffset)
            {
                // An empty curve has no points to raise, so a flat line at o is written instead.
                if (copy.pitchPoints.empty())
                    copy.pitchPoints = { PitchPoint (0.0, o), PitchPoint (1.0, o) };
                else
                    for (auto& p : copy.pitchPoints)
                        p.value += o;
            }
            else
            {
                shiftByEnvelope (copy, sourceNote, envelope, o);
            }
            // LFO spans ride the full offset: the envelope shapes the base curve only.
            for (auto& span : copy.lfoSpans)
            {
                span.startValue += o;
                span.endValue += o;
                for (auto& p : span.renderedPoints)
                    p.value += o;
            }
            copies.push_back (std::move (copy));
        }
    }

    // The call is made for an empty list too, which tells the owner that there are no copies now.
    if (onPreview)
        onPreview (std::move (copies));
    repaint();
}

void UnisonDialog::setCentsMode (bool cents)
{
    const bool changed = cents != centsMode;
    centsMode = cents;
    // Read before setRange, which pulls the slider's value into the new range: 700 c would be cut
    // to 12 before it could become 7 st.
    double value = detuneSlider.getValue();
    if (cents)
    {
        detuneSlider.setRange (0.0, 1200.0, 1.0);
        detuneSlider.detentStep = 100.0;
        detuneSlider.detentWidth = 10.0;
        // Converts only on a real switch. Clicking the active unit again would otherwise multiply
        // the value once more.
        if (changed)
            value *= 100.0;
    }
    else
    {
        detuneSlider.setRange (0.0, 12.0, 0.01);
        detuneSlider.detentStep = 1.0;
        detuneSlider.detentWidth = 0.1;
        if (changed)
            value /= 100.0;
    }
    // No notification goes out, so the label and the preview are refreshed by the direct calls
    // below.
    detuneSlider.setValue (juce::jlimit (detuneSlider.getMinimum(), detuneSlider.getMaximum(), value),
                           juce::dontSendNotification);
    updateDetuneLabel();
    repaint();
    rebuildPreview();
}

void UnisonDialog::updateDetuneLabel()
{
    const double value = detuneSlider.getValue();
    // Without dontSendNotification the new text would come back through detuneTyped as if the user
    // had entered it.
    detuneValue.setText (centsMode ? juce::String (static_cast<int> (value)) + " c" : juce::String (value, 2) + " st",
                         juce::dontSendNotification);
}

void UnisonDialog::voicesTyped()
{
    // Text that does not start with a number gives 0, which the range test rejects; the slider
    // then keeps its value.
    const int voices = voicesValue.getText().trimStart().getIntValue();
    if (voices >= 2 && voices <= 9)
        voicesSlider.setValue (voices, juce::sendNotificationAsync);
}

void UnisonDialog::detuneTyped()
{
    auto text = detuneValue.getText();
    // Drops a trailing unit, so "3.5 st" becomes "3.5". The isNotEmpty test ends the loop for text
    // without a single digit.
    while (text.isNotEmpty() && ! juce::CharacterFunctions::isDigit (text.getLastCharacter())
           && text.getLastCharacter() != '.')
        text = text.dropLastCharacters (1);
    if (text.isNotEmpty() && text.containsAnyOf ("0123456789"))
    {
        // The number is taken in the active unit and clamped, so 50 typed in semitone mode gives
        // 12.
        const double limit = centsMode ? 1200.0 : 12.0;
        detuneSlider.setValue (juce::jlimit (0.0, limit, ToolDialogFrame::leadingNumber (text)),
                               juce::sendNotificationAsync);
    }
    // The slider already holds the new value although its callback is still pending, so this shows
    // the typed number in standard form, or restores the old one if the text had no number.
    updateDetuneLabel();
}

void UnisonDialog::resized()
{
    const float s = ToolDialogFrame::scale();
    auto px = [s] (double n) { return ToolDialogFrame::px (n, s); };
    // The width in unscaled units, so that right-aligned positions can be mixed with the fixed
    // numbers below before px scales them.
    const double w = getWidth() / static_cast<double> (s);

    voicesLabel.setBounds (px (12), px (48), px (72), px (28));
    // Ends 3 units short of the value box: at a width of 420 the slider runs from 84 to 347 and
    // the box starts at 350.
    voicesSlider.setBounds (px (84), px (48), px (w - 3 - 58 - 84 - 12), px (28));
    voicesValue.setBounds (px (w - 58 - 12), px (48), px (58), px (28));
    detuneLabel.setBounds (px (12), px (79), px (72), px (28));
    detuneSlider.setBounds (px (84), px (79), px (w - 3 - 58 - 84 - 12), px (28));
    detuneValue.setBounds (px (w - 58 - 12), px (79), px (58), px (28));
    toggleY = px (110);
    separator1 = px (136);
    depthLabel.setBounds (px (12), px (144), px (w - 24), px (14));
    depthEnvelope.setBounds (px (12), px (160), px (w - 24), px (64));
    separator2 = px (227);
    spreadBox = { static_cast<float> (px (12)), static_cast<float> (px (235)), static_cast<float> (px (w - 24)),
                  static_cast<float> (px (64)) };
    applyButton.setBounds (px (w - 220 - 6 - 12), px (305), px (110), px (34));
    cancelButton.setBounds (px (w - 12 - 110), px (305), px (110), px (34));
    // Needs toggleY from above.
    layoutToggle();

    const int height = px (349);
    // setSize calls resized again; the comparison ends that recursion once the height fits.
    if (getHeight() != height)
        setSize (getWidth(), height);
}

void UnisonDialog::layoutToggle()
{
    const float s = ToolDialogFrame::scale();
    const auto font = makeUiFontSemiBold (10.0f);
    // Both cells take the width of the longer label plus padding, so their shared edge falls on
    // the dialog's centre line. The font has to match the one paint gives the toggle, and
    // mouseDown uses the same rectangles as hit areas.
    const float n = 24.0f * s + juce::jmax (font.getStringWidthFloat ("Semitones"), font.getStringWidthFloat ("Cents"));
    const float x = (static_cast<float> (getWidth()) - 2.0f * n) * 0.5f;
    const float y = static_cast<float> (toggleY);
    semitonesBounds = { x, y, n, 20.0f * s };
    centsBounds = { x + n, y, n, 20.0f * s };
}

void UnisonDialog::paint (juce::Graphics& g)
{
    using namespace ToolDialogFrame;
    const float s = scale();
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());

    paintBackground (g, getLocalBounds().toFloat(), juce::Colour (0xff0e1220), juce::Colour (0xff060a12), 5.0f);
    g.setColour (juce::Colour (0xff334155));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 5.0f, 1.0f);

    const auto titleFont = makeUiFontSemiBold (13.0f);
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText ("Detuned Unison", juce::Rectangle<float> (12 * s, 8 * s, w - 24 * s, 20 * s),
                juce::Justification::centredLeft, false);
    const float hintX = 12 * s + titleFont.getStringWidthFloat ("Detuned Unison") + 10 * s;
    g.setFont (makeUiFont (10.0f));
    g.setColour (juce::Colour (0xff64748b));
    g.drawText ("Apply: " + actionKey (ShortcutAction::unison),
                juce::Rectangle<float> (hintX, 16 * s, juce::jmax (0.0f, w - 12 * s - hintX), 12 * s),
                juce::Justification::centredLeft, false);
    paintGrip (g, w - 36 * s, 12 * s, 8 * s, 6 * s, 3 * s);
    g.setColour (juce::Colour (0x66ffffff));
    g.drawText ("Click: add  |  Right: del  |  Shift: snap", juce::Rectangle<float> (12 * s, 30 * s, w - 24 * s, 14 * s),
                juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (0x0fffffff));
    g.fillRect (12 * s, static_cast<float> (separator1), w - 24 * s, 1.0f);
    g.fillRect (12 * s, static_cast<float> (separator2), w - 24 * s, 1.0f);

    ToggleStyle style;
    style.selectedTopAlpha = 0x2e / 255.0f;
    style.divider = juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x66));
    style.labelShadow = juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x4c));
    style.selectedFont = style.unselectedFont = makeUiFontSemiBold (10.0f);
    paintCells (g, { semitonesBounds, centsBounds }, { "Semitones", "Cents" }, centsMode ? 1 : 0, style);

    paintSpread (g, spreadBox, s);
}

void UnisonDialog::paintSpread (juce::Graphics& g, juce::Rectangle<float> box, float s) const
{
    const auto accent = ToolDialogFrame::accent();
    g.setColour (juce::Colour (0xff0d1119));
    g.fillRoundedRectangle (box, 3 * s);
    g.setColour (juce::Colour (0xff252535));
    g.drawRoundedRectangle (box, 3 * s, 0.8f);

    const double d = detuneSemitones();
    const int voices = static_cast<int> (voicesSlider.getValue());
    // The floor of 0.1 keeps the divisor above zero. From there up the outermost bars stay at 1 /
    // 1.08, about 93%, of the half width P, while a detune of 0.05 draws them at about 46%.
    const double range = juce::jmax (0.1, d) * 1.08;
    const float x0 = box.getX(), y0 = box.getY(), W = box.getWidth(), H = box.getHeight();
    const float P = 0.42f * W, cx = x0 + W / 2, b = y0 + H - 20 * s;

    if (d > 0.000001)
    {
        const float L = P * static_cast<float> (d / range) + 10 * s;
        juce::ColourGradient glow (accent.withAlpha (0.0f), cx - L, 0, accent.withAlpha (0.0f), cx + L, 0, false);
        glow.addColour (0.5, accent.withAlpha (static_cast<juce::uint8> (26)));
        g.setGradientFill (glow);
        g.fillRect (cx - L, y0 + 6 * s, 2 * L, b - y0 - 6 * s);
    }
    g.setColour (juce::Colour (0x18ffffff));
    g.fillRect (x0 + 8 * s, b, W - 16 * s, 1.0f);
    g.setColour (juce::Colour (0x30ffffff));
    g.fillRoundedRectangle (cx - 0.5f, b - 3 * s, 1.0f, 6 * s, 0.5f);

    g.setFont (makeDisplayFontSemiBold (9.0f));
    g.setColour (juce::Colour (0xff64748b));
    const juce::String amount = centsMode ? juce::String (juce::roundToInt (d * 100.0)) + " C" : juce::String (d, 2) + " ST";
    g.drawText (juce::String (voices) + " VOICES   " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + amount,
                juce::Rectangle<float> (x0 + 10 * s, y0 + 5 * s, W - 20 * s, 12 * s), juce::Justification::centredLeft,
                false);

    const auto offsets = computeUnisonOffsets (voices, d);
    const auto labelFont = makeUiFontSemiBold (9.0f);
    // Room for a label of the widest form plus a small gap, compared with the distance between
    // neighbouring bars.
    const float labelWidth = labelFont.getStringWidthFloat ("+00.00st") + 4 * s;
    std::vector<float> xs;
    for (const double o : offsets)
        xs.push_back (cx + static_cast<float> (o / range) * P);
    bool roomForAll = true;
    for (size_t i = 1; i < xs.size(); ++i)
        roomForAll = roomForAll && xs[i] - xs[i - 1] >= labelWidth;

    for (size_t i = 0; i < offsets.size(); ++i)
    {
        const double o = offsets[i];
        const float x = xs[i];
        // 0 at the centre and 1 at the outermost copies; it drives both colour and height. The
        // test avoids dividing zero by zero when the detune is 0.
        const float q = d / range <= 0.000001 ? 0.0f : static_cast<float> (std::abs (o) / d);
        const auto c = accent.interpolatedWith (juce::Colour (0xfff59e0b), q);
        // Outer bars are a quarter shorter: at scale 1 in a box 64 high, the centre bar is 22 high
        // and the outermost 16.5.
        const float hb = (b - y0 - 22 * s) * (1.0f - 0.25f * q);
        g.setColour (c.withAlpha (0.18f));
        g.fillRoundedRectangle (x - 4 * s, b - hb - 2 * s, 8 * s, hb + 2 * s, 4 * s);
        g.setGradientFill (juce::ColourGradient::vertical (c, b - hb, ToolDialogFrame::darkenedBy (c, 1.55f), b));
        g.fillRoundedRectangle (x - 2 * s, b - hb, 4 * s, hb, 2 * s);
        g.setColour (ToolDialogFrame::lightenedBy (c, 1.35f));
        g.fillEllipse (x - 2.4f * s, b - hb - 2.4f * s, 4.8f * s, 4.8f * s);

        const bool centre = std::abs (o) < 0.000000001;
        // When labels would overlap, just the two ends and the centre voice keep theirs.
        if (! (roomForAll || i == 0 || i + 1 == offsets.size() || centre))
            continue;
        const juce::String text = juce::String (o >= 0.0 ? "+" : "")
                                  + (centsMode ? juce::String (juce::roundToInt (o * 100.0)) + "c" : juce::String (o, 2) + "st");
        g.setFont (labelFont);
        g.setColour ((centre ? juce::Colours::white : c).withAlpha (static_cast<juce::uint8> (217)));
        g.drawText (text, juce::Rectangle<float> (x - 30 * s, b + 5 * s, 60 * s, 12 * s), juce::Justification::centred,
                    false);
    }
}

void UnisonDialog::mouseDown (const juce::MouseEvent& event)
{
    // The header gets the press first; if headerDrag takes it, the unit toggle is not tested.
    if (headerDrag.press (*this, event, static_cast<float> (kHeaderZone) * ToolDialogFrame::scale()))
        return;
    if (semitonesBounds.contains (event.position))
        setCentsMode (false);
    else if (centsBounds.contains (event.position))
        setCentsMode (true);
}

void UnisonDialog::mouseDrag (const juce::MouseEvent& event)
{
    headerDrag.drag (*this, event);
}

void UnisonDialog::mouseUp (const juce::MouseEvent&)
{
    headerDrag.release();
}
