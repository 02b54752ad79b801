// The metronome's popup, opened by a right-click on its button: CLICK or TONE, and the click volume
// from 0 to 200 % on a slider. Reports every change at once through its two callbacks.
#pragma once

#include "dialogs/PaintedDialogControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class MetronomeVolumePopup : public juce::Component
{
public:
    static constexpr float kMutedBelow = 0.005f;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    juce::Rectangle<float> getSliderBounds() const;
    /** Volume from a position on the track; nothing on a track of 1 pixel or less. */
    void setVolumeFromMouse (float x);
    /** Volume clamped to 0..2, reported, repainted. */
    void setVolume (float v);
    /** "MUTED" at or below 0.005, else the whole percentage followed by "%". */
    juce::String getReadout() const;

    std::function<void (float)> onVolumeChanged;
    std::function<void (int)> onToneChanged;
    int tone = 0;   // 0 CLICK, 1 TONE
    std::array<juce::Rectangle<float>, 2> segmentBounds {};
    float volume = 1.0f;

private:
    struct Rows
    {
        juce::Rectangle<float> title, click, tone, hint;
    };
    Rows rows() const;

    PaintedDialogControls::PointerHover hover;   // CLICK and TONE light under the pointer
};
