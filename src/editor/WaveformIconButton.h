// The square preset button of the curve dialogs: a small glyph ("U", "E", "V", "H") or, without a
// glyph, a miniature of a curve. Reports clicks only through onClick. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

class WaveformIconButton : public juce::Component
{
public:
    /** One miniature point: time 0..1, value -1..1. */
    using ShapePoint = std::pair<float, float>;

    WaveformIconButton();

    void setShape (std::vector<ShapePoint> newShape);
    const std::vector<ShapePoint>& getShape() const noexcept { return shape; }
    /** Samples f at 41 even times over 0..1, each value clamped to -1..1. */
    void setShapeFromFunction (const std::function<float (float)>& f);

    /** A glyph code ('U', 'E', 'V', 'H'), 0 for none; a glyph hides the shape. */
    void setGlyph (juce::juce_wchar newGlyph);
    juce::juce_wchar getGlyph() const noexcept { return glyph; }
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    /** Runs on a release inside the button while it is enabled. */
    std::function<void()> onClick;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& event) override;

    static constexpr int kShapeSamples = 41;

private:
    void paintGlyph (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour) const;

    std::vector<ShapePoint> shape;
    juce::juce_wchar glyph = 0;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformIconButton)
};
