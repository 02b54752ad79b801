// Painting: a graphics context that draws nothing and records, in device pixels, the bounds of
// every drawing operation sent to it. The note layer measures with it where a note's drawing
// lands, so that a change to one note redraws only the pixels that note covered and covers.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

class DrawnBoundsRecorder : public juce::LowLevelGraphicsContext
{
public:
    /** A context of the given device size whose drawing is scaled by deviceScale, as a context
        drawing into an image of that size at that scale would be. */
    DrawnBoundsRecorder (juce::Rectangle<int> deviceArea, float deviceScale);

    /** The union of what was drawn since the last call, grown by a device pixel for antialiasing
        and cut to the device area; empty when nothing was drawn. Starts the next record. */
    juce::Rectangle<int> takeBounds();

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override { return scaleFactor; }

    bool clipToRectangle (const juce::Rectangle<int>&) override;
    bool clipToRectangleList (const juce::RectangleList<int>&) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override;
    bool clipRegionIntersects (const juce::Rectangle<int>&) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override { return current.clip.isEmpty(); }

    void saveState() override { saved.push_back (current); }
    void restoreState() override;
    void beginTransparencyLayer (float) override { saveState(); }
    void endTransparencyLayer() override { restoreState(); }

    void setFill (const juce::FillType&) override {}
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}

    void fillRect (const juce::Rectangle<int>&, bool) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;

    void setFont (const juce::Font& f) override { current.font = f; }
    const juce::Font& getFont() override { return current.font; }
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<int> clip;   // device pixels, a bounding box of the true clip
        juce::Font font;
    };

    void addLogical (juce::Rectangle<float> logical, const juce::AffineTransform& extra = {});
    juce::Rectangle<int> toDevice (juce::Rectangle<float> logical) const;

    const juce::Rectangle<int> area;
    const float scaleFactor;
    State current;
    std::vector<State> saved;
    juce::Rectangle<float> drawn;
    bool anyDrawn = false;

    JUCE_DECLARE_NON_COPYABLE (DrawnBoundsRecorder)
};
