// Painting: what the editor's painters keep between paints and the mouse code reads back: the
// header's logo (rebuilt when the theme's colours change), where the logo, the transport chip and
// the performance overlay were drawn, their hover, and the overlay's frame-rate window.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

struct EditorPaintState
{
    juce::Rectangle<int> perfOverlayBounds;
    int perfFrameCounter = 0;
    double perfWindowStartMs = 0.0;
    float perfFps = 0.0f;
    juce::Rectangle<float> logoBounds;
    bool logoHovered = false;
    juce::Rectangle<float> chipBounds;      // the transport chip as last painted, empty when hidden
    bool chipHovered = false;
    std::unique_ptr<juce::Drawable> logoDrawable;
    std::array<juce::uint32, 3> logoColours {};
};
