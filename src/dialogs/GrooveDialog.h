// "Groove": the floating dialog in which the musician shapes the roll's groove (grid, swing,
// tighten, accent, tail), picks its scope and how it ends up in the notes. Every control is painted
// and hit-tested by the dialog itself; it owns a copy of the settings and reports each change
// through its callbacks, never touching notes. Message thread.
#pragma once

#include "dialogs/GrooveSettings.h"
#include "dialogs/PaintedDialogControls.h"
#include "pianoroll/tools/FloatingDialogs.h"
#include "theme/ScopedTooltipWindow.h"
#include "theme/TipLnF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class GrooveDialog : public juce::Component, public juce::TooltipClient, public PaintedTipControls
{
public:
    static constexpr int kBaseWidth = 520;
    static constexpr int kBaseHeight = 286;
    enum Knob { swingKnob, tightenKnob, accentKnob, tailKnob, numKnobs };

    GrooveDialog();
    ~GrooveDialog() override;

    std::function<void (const GrooveSettings&)> onGrooveChanged;
    std::function<void()> onKeepLive;
    std::function<void()> onBake;
    std::function<void()> onCancel;
    std::function<void (bool)> onScopeChanged;

    bool selectionAvailable = false;
    bool anyNoteChopped = false;
    bool applyToSelection = false;
    juce::String selectionLabel;
    GrooveSettings settings;
    bool hasNotes = true;

    /** Calls onGrooveChanged with the settings and repaints. */
    void notifyChanged();

    /** "straight" near 0, else the swing as the share of the beat pair that the first step takes,
        in percent as MPC swing counts it. */
    static juce::String swingReadout (float swing);

    juce::Rectangle<float> getCloseBounds() const noexcept { return closeBounds; }
    juce::Rectangle<float> getCancelBounds() const noexcept { return cancelBounds; }
    juce::Rectangle<float> getBakeBounds() const noexcept { return bakeBounds; }
    juce::Rectangle<float> getKeepLiveBounds() const noexcept { return keepLiveBounds; }
    juce::Rectangle<float> getKnobBounds (int knob) const noexcept { return knobBounds[static_cast<size_t> (knob)]; }
    juce::Rectangle<float> getGridBounds (int k) const noexcept { return gridBounds[static_cast<size_t> (k)]; }
    juce::Rectangle<float> getScopeBounds (int k) const noexcept { return scopeBounds[static_cast<size_t> (k)]; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    juce::String getTooltip() override;
    int tipControlUnderPointer() const override { return hover.control; }
    /** The tooltip of the control under p (dialog pixels), empty for none. */
    juce::String tooltipAt (juce::Point<float> p) const;

private:
    float& knobValue (int knob) noexcept;
    /** The knob whose square, grown by 8 x scale, holds p; -1 for none. */
    int knobAt (juce::Point<float> p) const;

    std::array<juce::Rectangle<float>, 2> scopeBounds, gridBounds;
    std::array<juce::Rectangle<float>, numKnobs> knobBounds;
    juce::Rectangle<float> closeBounds, cancelBounds, bakeBounds, keepLiveBounds;
    int dragMode = 0;
    float dragStartY = 0.0f, dragStartValue = 0.0f;
    FloatingDialogs::Dragger dragger;
    PaintedDialogControls::PointerHover hover;
    VoiceStyle::TipLnF tipLook;
    ScopedTooltipWindow tooltipWindow { this, 450 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrooveDialog)
};
