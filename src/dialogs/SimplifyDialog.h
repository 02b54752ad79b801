// The small floating panel through which the roll's simplify commands take a point budget: a
// Points slider from 2 to a maximum, the options "Remove Beziers" and "Round to Semitone", Cancel
// and Apply. It computes nothing and never closes itself: every change calls back into its opener,
// which previews, keeps or restores and closes it. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SimplifyDialog : public juce::Component
{
public:
    /** Nominal size; the opener scales it by the UI scale. */
    static constexpr int kNominalWidth = 340;
    static constexpr int kNominalHeight = 196;

    SimplifyDialog();
    ~SimplifyDialog() override;

    /** Called with the budget whenever it or an option changes. */
    std::function<void (int)> onPointsChanged;
    /** Apply button and Return. */
    std::function<void()> onApply;
    /** Cancel button, close box and Escape. */
    std::function<void()> onCancel;

    int targetPoints = 8;         // current budget, 2..maxPoints
    int maxPoints = 64;           // upper end of the slider
    int curveCount = 0;           // curves (notes) being simplified
    int totalPoints = 0;          // points in them
    bool removeBeziers = false;   // "Remove Beziers"
    bool roundToSemitone = false; // "Round to Semitone"

    /** The budget for a mouse x over the slider: 2..maxPoints across the content width. */
    int budgetForX (float x) const noexcept;

    /** Hit areas of the last paint, in local pixels. */
    juce::Rectangle<float> getCloseBounds() const noexcept { return closeBounds; }
    juce::Rectangle<float> getSliderBounds() const noexcept { return sliderBounds; }
    juce::Rectangle<float> getRemoveBeziersBounds() const noexcept { return removeBeziersBounds; }
    juce::Rectangle<float> getRoundBounds() const noexcept { return roundBounds; }
    juce::Rectangle<float> getCancelBounds() const noexcept { return cancelBounds; }
    juce::Rectangle<float> getApplyBounds() const noexcept { return applyBounds; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void setBudgetFromX (float x);
    float scale() const noexcept;
    void layout();

    juce::Rectangle<float> closeBounds, sliderBounds, removeBeziersBounds, roundBounds, cancelBounds, applyBounds;
    bool sliderDragging = false;
    bool windowDragging = false;
    bool closeHovered = false;
    juce::Point<int> dragStartScreen;
    juce::Point<int> dragStartPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimplifyDialog)
};
