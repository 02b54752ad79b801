/*
 * Paints a horizontal slider in layers from back to front: track, accent fill, a halo while the
 * mouse is down, then the thumb's shadow, body and shine. Everything is placed around two values,
 * the row's vertical centre and the thumb position in pixels that JUCE passes in. The accent is
 * read from the theme on each paint, so no colour is stored here.
 */
#include "editor/PitchPointSliderLookAndFeel.h"

#include "theme/ThemeManager.h"

namespace
{
constexpr float kTrackHeight = 1.0f;
constexpr juce::uint8 kTrackAlpha = 0x26, kFillAlpha = 0x8C, kHaloAlpha = 0x40, kShadowAlpha = 0x73, kShineAlpha = 0x4C;
constexpr float kHaloWidth = 10.0f, kHaloHeight = 20.8f;
constexpr float kThumbWidth = 5.0f, kThumbHeight = 16.0f, kThumbCorner = 1.5f;
constexpr float kShadowDx = 0.6f, kShadowDy = 0.9f;
constexpr float kDragLightening = 0.5f, kRestLightening = 0.25f;
constexpr float kBottomShade = 0.8f;
constexpr float kShineWidth = 3.0f, kShineHeight = 1.2f, kShineTop = 1.5f;

juce::Colour lightened (juce::Colour c, float amount)
{
    // Shrinks the distance to white, so the result cannot pass 255: a channel of 55 with amount
    // 0.25 becomes 255 - 200 / 1.25 = 95, and 255 stays 255.
    auto lift = [amount] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / (1.0f + amount)); };
    return juce::Colour::fromRGBA (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

juce::Colour shaded (juce::Colour c, float factor)
{
    // The factor must lie between 0 and 1, as a larger one could leave the byte range. At 0.8 a
    // channel of 200 becomes 160.
    return juce::Colour::fromRGBA ((juce::uint8) (c.getRed() * factor), (juce::uint8) (c.getGreen() * factor),
                                   (juce::uint8) (c.getBlue() * factor), c.getAlpha());
}
} // namespace

void PitchPointSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal && style != juce::Slider::LinearBar)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }
    const auto accent = ThemeManager::instance().getAccentColour();
    const float c = (float) y + (float) height / 2.0f;
    const float left = (float) x, p = sliderPos;
    const bool dragging = slider.isMouseButtonDown();

    g.setColour (juce::Colours::white.withAlpha (kTrackAlpha));
    g.fillRoundedRectangle (left, c - kTrackHeight / 2.0f, (float) width, kTrackHeight, kTrackHeight / 2.0f);
    g.setColour (accent.withAlpha (kFillAlpha));
    // The fill's width is held at 0 or more, for a thumb position left of the track's start.
    g.fillRoundedRectangle (left, c - kTrackHeight / 2.0f, juce::jmax (0.0f, p - left), kTrackHeight, kTrackHeight / 2.0f);

    // Drawn before the thumb so that it shows only around it: 2.5 pixels at each side and 2.4
    // above and below.
    if (dragging)
    {
        g.setColour (accent.withAlpha (kHaloAlpha));
        g.fillEllipse (p - kHaloWidth / 2.0f, c - kHaloHeight / 2.0f, kHaloWidth, kHaloHeight);
    }

    const juce::Rectangle<float> thumb (p - kThumbWidth / 2.0f, c - kThumbHeight / 2.0f, kThumbWidth, kThumbHeight);
    g.setColour (juce::Colours::black.withAlpha (kShadowAlpha));
    // The thumb's own shape moved right and down; the thumb then covers all but a thin edge.
    g.fillRoundedRectangle (thumb.translated (kShadowDx, kShadowDy), kThumbCorner);
    // The gradient runs in the component's coordinates, so it has to follow the thumb's top and
    // bottom. Pressing the mouse lightens only its upper end.
    g.setGradientFill (juce::ColourGradient::vertical (lightened (accent, dragging ? kDragLightening : kRestLightening),
                                                       thumb.getY(), shaded (accent, kBottomShade), thumb.getBottom()));
    g.fillRoundedRectangle (thumb, kThumbCorner);
    g.setColour (juce::Colours::white.withAlpha (kShineAlpha));
    // Starts 1.5 pixels down, the same as the corner radius, and leaves 1 pixel free on each side
    // of the 5-pixel thumb.
    g.fillRect (p - kShineWidth / 2.0f, thumb.getY() + kShineTop, kShineWidth, kShineHeight);
}
