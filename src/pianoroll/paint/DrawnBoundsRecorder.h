// Painting: a graphics context that records, in device pixels, the bounds of every drawing
// operation sent to it, and either draws nothing or passes everything on to another context. The
// note layer finds with it where each note's drawing lands, so that a change to one note redraws
// only the pixels that note covered and covers.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

class DrawnBoundsRecorder : public juce::LowLevelGraphicsContext
{
public:
    /** A context of the given device size whose drawing is scaled by deviceScale, as a context
        drawing into an image of that size at that scale would be. */
    DrawnBoundsRecorder (juce::Rectangle<int> deviceArea, float deviceScale);

    /** A context that passes everything on to target, whose drawing is scaled by deviceScale into
        a device area, and records it as it goes. */
    DrawnBoundsRecorder (juce::LowLevelGraphicsContext& target, juce::Rectangle<int> deviceArea, float deviceScale);

    /** A context that passes everything on to target, whose clip leaves out a part the caller
        fills later, and records only what lands in `recordedArea` (device pixels): where the
        drawing would have touched that part. Questions about the clip are answered as if nothing
        were left out, so that a painter that skips what lies outside its clip still sends what it
        would draw there. */
    DrawnBoundsRecorder (juce::LowLevelGraphicsContext& target, juce::Rectangle<int> deviceArea, float deviceScale,
                         juce::Rectangle<int> recordedArea);

    /** The union of what was drawn since the last call, grown by a device pixel for antialiasing
        and cut to the device area; empty when nothing was drawn. Starts the next record. */
    juce::Rectangle<int> takeBounds();

    /** Adds to `parts` what was drawn since the last call, as the parts each drawing touched (grown
        and cut as in takeBounds), kept only by the recorder made with a recorded area; true when
        anything was. Starts the next record. */
    bool takeParts (juce::RectangleList<int>& parts);

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override;

    bool clipToRectangle (const juce::Rectangle<int>&) override;
    bool clipToRectangleList (const juce::RectangleList<int>&) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override;
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override;
    bool clipRegionIntersects (const juce::Rectangle<int>&) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;

    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float) override;
    void endTransparencyLayer() override;

    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override;

    void fillAll() override;
    void fillRect (const juce::Rectangle<int>&, bool) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;

    void setFont (const juce::Font&) override;
    const juce::Font& getFont() override;
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;
    bool drawTextLayout (const juce::AttributedString&, const juce::Rectangle<float>&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<int> clip;   // device pixels, a bounding box of the true clip
        juce::Font font;
    };

    void addLogical (juce::Rectangle<float> logical, const juce::AffineTransform& extra = {});
    juce::Rectangle<int> toDevice (juce::Rectangle<float> logical) const;

    juce::LowLevelGraphicsContext* const target = nullptr;
    const juce::Rectangle<int> area;
    const float scaleFactor;
    const juce::Rectangle<int> recorded;   // what counts as drawn: area, or the part the target leaves out
    const bool ownClip = false;            // the recorder, not the target, answers for the clip
    State current;
    std::vector<State> saved;
    juce::Rectangle<float> drawn;
    juce::RectangleList<int> drawnParts;
    bool anyDrawn = false;

    JUCE_DECLARE_NON_COPYABLE (DrawnBoundsRecorder)
};
