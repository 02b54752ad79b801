#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

/** How a panel laid out at its own size is shown in an area too small for it (the window's
    smallest sizes): the whole panel shrunk about the area's centre, a margin inside each edge, so
    that every control stays in sight and is pressed where it is drawn. Where the area holds the
    panel the panel keeps its own geometry: the identity. Paint under the transform, map a press
    back through `toPanel`. */
struct PanelFit
{
    static constexpr float kMargin = 4.0f;

    juce::AffineTransform toArea;
    bool fitted = false;

    static PanelFit of (juce::Rectangle<float> panel, juce::Rectangle<float> area)
    {
        PanelFit fit;
        if (panel.isEmpty() || (panel.getWidth() <= area.getWidth() && panel.getHeight() <= area.getHeight()))
            return fit;
        const float f = std::max (0.1f, std::min ((area.getWidth() - 2.0f * kMargin) / panel.getWidth(),
                                                  (area.getHeight() - 2.0f * kMargin) / panel.getHeight()));
        // The panel's centre goes to the area's centre, shrunk about it.
        const auto c = area.getCentre();
        fit.toArea = juce::AffineTransform::translation (c.x - panel.getCentreX(), c.y - panel.getCentreY()).scaled (f, f, c.x, c.y);
        fit.fitted = true;
        return fit;
    }

    juce::Point<float> toPanel (juce::Point<float> inArea) const { return fitted ? inArea.transformedBy (toArea.inverted()) : inArea; }
    juce::Rectangle<float> shown (juce::Rectangle<float> inPanel) const { return fitted ? inPanel.transformedBy (toArea) : inPanel; }
};
