// The image overlay's state and code: the picture (or animated GIF) laid over the grid, which keeps
// its place and size in beats and rows at any zoom, and its settings panel. Message thread only.
#pragma once

#include "pianoroll/core/GifImageDecoder.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

struct RollImageOverlay
{
    explicit RollImageOverlay (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // Image overlay: keeps its place and size in beats and rows at any zoom.
    juce::Image overlayImage;
    bool overlayShown = false;
    float overlayOpacity = 0.5f;
    double overlayBeat = 0.0;
    float overlayPitch = 60.0f;
    float overlayScaleW = 1.0f;
    float overlayScaleH = 1.0f;
    float overlayRefZoomX = PianoRollView::kDefaultHorizontalZoom;
    float overlayRefZoomY = PianoRollView::kDefaultVerticalZoom;
    std::vector<GifFrame> overlayFrames;  // an animated overlay's frames; empty for a still one
    int overlayFrameIndex = 0;
    double overlayElapsedMs = 0.0;
    juce::uint32 overlayLastTickMs = 0;

    // The image overlay's panel.
    bool pressImageOverlayPanel (const juce::MouseEvent& e);
    bool dragImageOverlaySlider (float x);
    void applyOverlaySlider (int slider, float t);
    int draggedOverlaySlider = -1;
    bool overlayAspectLocked = true;
    juce::Rectangle<float> overlayPanelBounds, overlayLockBounds, overlayClearBounds;
    std::array<juce::Rectangle<float>, 5> overlaySliderBounds {};
};
