// The "Scale Highlight" dialog: switches the roll's scale highlight on, picks root and scale and
// sets the predictor, the scale lock and the degree names of the key column. It edits copies of the
// roll's values; the roll takes them back through onChange after every click (a live preview) and
// through onClose. There is no cancel: scale settings are view settings, not notes.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ScaleHighlightDialog : public juce::Component
{
public:
    /** Logical size before the UI scale. */
    static constexpr int kNominalWidth = 360;
    static constexpr int kNominalHeight = 372;

    ScaleHighlightDialog();
    ~ScaleHighlightDialog() override;

    std::function<void()> onClose;    // close cross and Done
    std::function<void()> onChange;   // after every click that set a value

    bool scaleOn = false;
    int rootNote = 0;
    int scaleIndex = 0;
    bool predictorOn = false;
    bool lockOn = false;
    bool nameRowsOn = false;

    /** Hit areas, written by paint. */
    juce::Rectangle<float> doneBounds, closeBounds, scaleToggleBounds, predictorBounds, lockBounds, nameRowsBounds;
    float rootRowTop = 0.0f, scaleGridTop = 0.0f, switchColumnX = 0.0f;

    /** The root button at a local point, or -1; the scale button likewise. */
    int rootButtonAt (juce::Point<float> p) const noexcept;
    int scaleButtonAt (juce::Point<float> p) const noexcept;
    /** Bounds of root button i (0..11) and scale button k (0..11) at the current width. */
    juce::Rectangle<float> rootButtonBounds (int i) const noexcept;
    juce::Rectangle<float> scaleButtonBounds (int k) const noexcept;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    void layout();
    void drawSeparator (juce::Graphics& g, juce::Colour colour, float y, float width, float s) const;
    void drawToggleRow (juce::Graphics& g, float x, float y, float labelWidth, const juce::String& text, bool on,
                        juce::Colour colour) const;

    int hoverRoot = -1, hoverScale = -1;
    bool closeHover = false, doneHover = false;
    juce::ComponentDragger dragger;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleHighlightDialog)
};
