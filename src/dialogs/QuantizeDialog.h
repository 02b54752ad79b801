// "Quantize": the floating dialog that sets up a quantize pass on the selected notes (start and
// end grids or Auto, tuplets, START and END strengths, the anchor). It paints and hit-tests its
// controls itself in logical pixels, owns a copy of the settings and reports every change; it
// never touches notes. The roll writes the grids its last preview inferred back for the rings.
// Message thread.
#pragma once

#include "dialogs/PaintedDialogControls.h"
#include "dialogs/QuantizeSettings.h"
#include "pianoroll/tools/FloatingDialogs.h"
#include "theme/ScopedTooltipWindow.h"
#include "theme/TipLnF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class QuantizeDialog : public juce::Component, public juce::TooltipClient, public PaintedTipControls
{
public:
    static constexpr int kBaseWidth = 568;
    static constexpr int kBaseHeight = 300;

    QuantizeDialog();
    ~QuantizeDialog() override;

    std::function<void (const QuantizeSettings&)> onQuantizeChanged;
    std::function<void()> onApply;
    std::function<void()> onCancel;

    QuantizeSettings settings;
    std::int32_t inferredStartDivision = 4;
    std::int32_t inferredEndDivision = 4;

    void notifyChanged();

    /** The pill (0 Auto, 1..4 for 1/4..1/32) a grid row shows selected, and the one it rings (-1 none). */
    static int selectedGridPill (bool automatic, std::int32_t division);
    static int ringedGridPill (bool automatic, std::int32_t inferred);

    // Hit rectangles in logical pixels, written by paint.
    juce::Rectangle<float> getStartPill (int k) const noexcept { return startPills[static_cast<size_t> (k)]; }
    juce::Rectangle<float> getEndPill (int k) const noexcept { return endPills[static_cast<size_t> (k)]; }
    juce::Rectangle<float> getTupletPill (int k) const noexcept { return tupletPills[static_cast<size_t> (k)]; }
    juce::Rectangle<float> getAnchorPill (int k) const noexcept { return anchorPills[static_cast<size_t> (k)]; }
    juce::Rectangle<float> getStartKnob() const noexcept { return startKnob; }
    juce::Rectangle<float> getEndKnob() const noexcept { return endKnob; }
    juce::Rectangle<float> getApplyBounds() const noexcept { return applyBounds; }
    juce::Rectangle<float> getCancelBounds() const noexcept { return cancelBounds; }
    juce::Rectangle<float> getCloseBounds() const noexcept { return closeBounds; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    juce::String getTooltip() override;
    int tipControlUnderPointer() const override { return hover.control; }

private:
    juce::Point<float> logical (juce::Point<float> p) const;

    std::array<juce::Rectangle<float>, 5> startPills, endPills;
    std::array<juce::Rectangle<float>, 3> tupletPills, anchorPills;
    juce::Rectangle<float> closeBounds, cancelBounds, applyBounds, startKnob, endKnob;
    int dragMode = 0;
    float dragStartY = 0.0f, dragStartValue = 0.0f;
    FloatingDialogs::Dragger dragger;
    PaintedDialogControls::PointerHover hover;   // in logical pixels
    VoiceStyle::TipLnF tipLook;
    ScopedTooltipWindow tooltipWindow { this, 450 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuantizeDialog)
};
