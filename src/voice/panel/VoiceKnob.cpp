/*
 * Draws a rotary slider by hand: the slider's value becomes an angle, and a dial size derived from
 * the component's bounds sets the dial's measures. The constructor gives the slider the same arc
 * limits that paint draws. The enter and exit handlers only add a repaint, since paint itself asks
 * whether the pointer is over the knob and picks colours and text from the answer.
 */
#include "voice/panel/VoiceKnob.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
// Clockwise radians from twelve o'clock: 225 degrees is the lower left and 495 the lower right,
// which leaves a 270-degree sweep over the top.
constexpr float kArcStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float kArcEnd = 2.75f * juce::MathConstants<float>::pi;
constexpr float kArcSpan = kArcEnd - kArcStart;

// A knob 50 pixels tall is drawn at unit size: a 36-unit dial over a 14-unit text band.
constexpr float kUnitKnobHeight = 50.0f;
constexpr float kDialUnits = 36.0f;
constexpr int kMinDial = 12;
constexpr float kDisabledAlpha = 0.38f;

const juce::Colour kFaceTop (0xFF0F0F14), kFaceTopHot (0xFF141420);
const juce::Colour kFaceBottom (0xFF0A0A10), kFaceBottomHot (0xFF0F0F18);
const juce::Colour kRim (0xFF252530), kRimHot (0xFF3A3A48);
const juce::Colour kTrack (0xFF1C1C26);
const juce::Colour kNeedle (0xFFCBD5E1);
const juce::Colour kCaption (0xFF555568);

juce::Point<float> onCircle (float cx, float cy, float angle, float radius)
{
    return { cx + std::sin (angle) * radius, cy - std::cos (angle) * radius };
}
} // namespace

VoiceKnob::VoiceKnob (const juce::String& knobCaption)
    : caption (knobCaption)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRotaryParameters (kArcStart, kArcEnd, true);
    // With velocity mode off, the value follows drag distance alone, so kDragPixelsForRange covers
    // the whole range at any speed.
    setVelocityBasedMode (false);
    setMouseDragSensitivity (kDragPixelsForRange);
}

void VoiceKnob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    repaint();
}

void VoiceKnob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    repaint();
}

void VoiceKnob::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float t = (float) h / kUnitKnobHeight;
    // Height sets the dial and width caps it. At 100 high and 40 wide, t asks for 72, the dial is
    // 40 and 60 pixels remain for text. The minimum wins over both, so in tiny bounds the dial may
    // overhang.
    const int dial = juce::jmax (kMinDial, juce::jmin (juce::roundToInt (kDialUnits * t), w));
    const float u = (float) dial / kDialUnits;

    const int textBand = juce::jlimit (0, h, h - dial);
    const int dialBand = h - textBand;
    const float x0 = (float) ((w - dial) / 2), y0 = (float) ((dialBand - dial) / 2);
    const float d = (float) dial;
    const float cx = x0 + d * 0.5f, cy = y0 + d * 0.5f;

    const auto range = getRange();
    // An empty range puts the needle at the start instead of dividing by zero. A value of 2.5 in 0
    // to 10 gives 0.25, or 67.5 degrees into the sweep.
    const float p = range.getEnd() > range.getStart() ? (float) ((getValue() - range.getStart()) / range.getLength()) : 0.0f;
    const float angle = kArcStart + kArcSpan * p;

    const bool enabled = isEnabled();
    const bool hovered = enabled && isMouseOverOrDragging();
    const float k = enabled ? 1.0f : kDisabledAlpha;

    const juce::Rectangle<float> face (x0 + 4.0f * u, y0 + 4.0f * u, juce::jmax (0.0f, d - 8.0f * u), juce::jmax (0.0f, d - 8.0f * u));
    g.setGradientFill (juce::ColourGradient (hovered ? kFaceTopHot : kFaceTop, x0, y0,
                                             hovered ? kFaceBottomHot : kFaceBottom, x0, y0 + d, false));
    g.fillEllipse (face);
    g.setColour ((hovered ? kRimHot : kRim).withMultipliedAlpha (k));
    g.drawEllipse (face, juce::jmax (0.8f * u, 0.8f));

    // At unit size the ring runs from 14.25 to 16.75 around the centre, just outside the face's
    // radius of 14; the needle spans 8.5 to 13.5, inside it.
    const float r = d * 0.5f - 2.5f * u;
    const juce::PathStrokeType arcStroke (juce::jmax (2.5f * u, 2.5f), juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    juce::Path track;
    track.addCentredArc (cx, cy, r, r, 0.0f, kArcStart, kArcEnd, true);
    g.setColour (kTrack);
    g.strokePath (track, arcStroke);

    const auto accent = ThemeManager::instance().getAccentColour();
    if (std::abs (angle - kArcStart) > 0.001f)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, r, r, 0.0f, kArcStart, angle, true);
        g.setColour (accent.withMultipliedAlpha (k));
        g.strokePath (value, arcStroke);
    }

    g.setColour ((hovered ? juce::Colours::white : kNeedle).withMultipliedAlpha (k));
    g.drawLine (juce::Line<float> (onCircle (cx, cy, angle, r - 7.0f * u), onCircle (cx, cy, angle, r - 2.0f * u)),
                juce::jmax (1.6f * u, 1.6f));

    // The floor keeps the division below finite. With t at 2 and a scale of 1.5 the font is 12; a
    // result under 7 is raised to 7.
    const float uiScale = juce::jmax (0.01f, currentUiScaleFactor());
    g.setFont (makeUiFontSemiBold (juce::jmax (7.0f, 9.0f * t / uiScale)));
    g.setColour (hovered ? accent : kCaption);
    g.drawFittedText (hovered ? getTextFromValue (getValue()) : caption, 0, dialBand, w, textBand,
                      juce::Justification::centred, 1, 0.65f);
}
