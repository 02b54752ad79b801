// A component as a window shows it: the window redraws only the areas that a component asked to
// have repainted, so a component here is drawn through a cached image inside a parent, and what
// the parent paints is what the screen would show after the component's own repaint requests.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>

namespace glimmerode::testing
{
class BufferedScreen
{
public:
    /** Puts the component on a parent of the given size (keeping its own bounds) and draws it once. */
    BufferedScreen (juce::Component& shownComponent, int width, int height) : shown (shownComponent)
    {
        parent.setSize (width, height);
        parent.addAndMakeVisible (shown);
        shown.setBufferedToImage (true);
        image();
    }

    ~BufferedScreen()
    {
        shown.setBufferedToImage (false);
        parent.removeChildComponent (&shown);
    }

    juce::Image image()
    {
        juce::Image frame (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
        juce::Graphics g (frame);
        parent.paintEntireComponent (g, true);
        return frame;
    }

    /** The component painted whole from its state into an image of its own size, its shown children
        clipped to their bounds as a window clips them: what the screen must hold after any move. */
    static juce::Image freshPaint (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paint (g);
        for (auto* child : c.getChildren())
            if (child->isVisible())
            {
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (child->getBounds());
                g.setOrigin (child->getPosition());
                child->paintEntireComponent (g, false);   // a child faded out is not shown
            }
        c.paintOverChildren (g);
        return image;
    }

    /** A pointer move over a component, at a point in its own coordinates, as the mouse sends it. */
    static void movePointer (juce::Component& target, juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f,
                                      0.0f, 0.0f, &target, &target, now, at, now, 0, false);
        target.mouseMove (event);
    }

    /** The pointer left the component. */
    static void pointerLeaves (juce::Component& target)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> away (-5.0f, -5.0f);
        target.mouseExit ({ juce::Desktop::getInstance().getMainMouseSource(), away, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &target, &target, now, away, now, 0, false });
    }

    /** Calls visit with every pixel shown inside r (in the shown component's coordinates); returns their count. */
    int visitPixelsIn (juce::Rectangle<float> r, const std::function<void (juce::Colour)>& visit)
    {
        const auto frame = image();
        const auto area = (r + shown.getPosition().toFloat()).getSmallestIntegerContainer().getIntersection (frame.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                visit (frame.getPixelAt (x, y));
        return area.getWidth() * area.getHeight();
    }

    /** The pixels shown inside r for which the test holds. */
    int countPixelsIn (juce::Rectangle<float> r, const std::function<bool (juce::Colour)>& test)
    {
        int count = 0;
        visitPixelsIn (r, [&] (juce::Colour c) { count += test (c) ? 1 : 0; });
        return count;
    }

    /** The mean brightness shown inside r: a lit control is lighter. */
    float brightnessIn (juce::Rectangle<float> r)
    {
        float sum = 0.0f;
        const int pixels = visitPixelsIn (r, [&sum] (juce::Colour c) { sum += c.getPerceivedBrightness(); });
        return sum / (float) std::max (1, pixels);
    }

    /** The pixels shown inside r that are nearly white. */
    int whitePixelsIn (juce::Rectangle<float> r)
    {
        return countPixelsIn (r, [] (juce::Colour c) { return c.getRed() > 235 && c.getGreen() > 235 && c.getBlue() > 235; });
    }

private:
    juce::Component& shown;
    juce::Component parent;
};

/** How many pixels of two images of one size differ. */
inline int pixelsThatDiffer (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace glimmerode::testing
