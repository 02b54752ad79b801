// The arpeggiator's knob drawing.
#include "tuning/panels/ArpKnobLookAndFeel.h"

#include "dialogs/ToolDialogFrame.h"

#include <cmath>

namespace
{
// Draws a rotary slider as layers painted back to front: halo, disc, track, value arc, thumb, then
// centre cap. One angle, interpolated from the slider's proportion, places both the end of the
// value arc and the thumb, so the two meet. Sizes derive from the smaller side of the slider's
// area, with fixed pixel margins added.
constexpr float kRadiusShare = 0.42f;
constexpr float kTrackWidth = 4.0f;
constexpr float kMinValueArc = 0.01f;   // radians past the start before the value arc shows

juce::Path arc (float cx, float cy, float radius, float from, float to)
{
    juce::Path path;
    path.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    return path;
}

void fillDisc (juce::Graphics& g, float cx, float cy, float radius)
{
    g.fillEllipse (cx - radius, cy - radius, radius * 2.0f, radius * 2.0f);
}
} // namespace

void ArpKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                           juce::Slider&)
{
    const auto accent = ToolDialogFrame::accent();
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();
    // Using the smaller side keeps the knob round in an oblong area: 100 by 120 gives r = 42, a
    // halo of 48 and an arc radius of 38.
    const float r = kRadiusShare * juce::jmin (bounds.getWidth(), bounds.getHeight());
    const float cx = bounds.getCentreX(), cy = bounds.getCentreY();
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const juce::PathStrokeType stroke (kTrackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (accent.withAlpha ((juce::uint8) 0x0f));
    fillDisc (g, cx, cy, r + 6.0f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0e1220), cy - r, juce::Colour (0xff060a12), cy + r));
    fillDisc (g, cx, cy, r);
    g.setColour (juce::Colour (0xff334155));
    g.drawEllipse (cx - r, cy - r, r * 2.0f, r * 2.0f, 1.0f);

    const float arcRadius = r - 4.0f;
    g.setColour (juce::Colour (0xff1e293b));
    g.strokePath (arc (cx, cy, arcRadius, rotaryStartAngle, rotaryEndAngle), stroke);

    // At the start position the value arc is skipped, so its rounded caps leave no accent mark
    // beyond the thumb.
    if (angle - rotaryStartAngle > kMinValueArc)
    {
        g.setGradientFill (juce::ColourGradient::vertical (ToolDialogFrame::darkenedBy (accent, 1.2f), cy - arcRadius,
                                                           ToolDialogFrame::lightenedBy (accent, 1.1f), cy + arcRadius));
        g.strokePath (arc (cx, cy, arcRadius, rotaryStartAngle, angle), stroke);
    }

    // JUCE measures arc angles clockwise from twelve o'clock, hence sine for x and a subtracted
    // cosine for y: angle 0 puts the thumb at (cx, cy - arcRadius), directly above the centre.
    const float tx = cx + arcRadius * std::sin (angle), ty = cy - arcRadius * std::cos (angle);
    g.setColour (accent.withAlpha ((juce::uint8) 0x4c));
    fillDisc (g, tx, ty, 8.0f);
    g.setColour (accent);
    fillDisc (g, tx, ty, 4.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    fillDisc (g, tx, ty, 2.0f);

    const float cap = 0.52f * r;
    g.setColour (juce::Colour (0xff080c14));
    fillDisc (g, cx, cy, cap);
    g.setColour (juce::Colour (0xff1e293b));
    g.drawEllipse (cx - cap, cy - cap, cap * 2.0f, cap * 2.0f, 0.8f);
}
