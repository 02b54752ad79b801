// The roll's view model: zooms, scroll, timeline length and the header's layout. The coordinate
// functions (PianoRollCoordinates.cpp) and the layout steps (PianoRollViewState.cpp) own it; the
// editor's tick mirrors the four view values into the plug-in state. Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

struct PianoRollView
{
    static constexpr int kMinTimelineBeats = 64;
    static constexpr int kMinKeyColumnWidth = 46;
    static constexpr int kUnscaledRulerHeight = 26;
    static constexpr int kUnscaledToolbarHeight = 52;
    static constexpr int kNavStripHeight = 22;            // never scaled
    static constexpr float kDefaultHorizontalZoom = 2.0f;
    static constexpr float kDefaultVerticalZoom = 5.12f;
    static constexpr float kDefaultScrollKey = 55.0f;

    float horizontalZoom = kDefaultHorizontalZoom;   // "viewZoomX"
    float verticalZoom = kDefaultVerticalZoom;       // "viewZoomY"
    float scrollBeat = 0.0f;                         // "viewScrollX", beat at the grid's left edge
    float scrollKey = kDefaultScrollKey;             // "viewScrollY", rows below note 127 at the top
    int timelineBeats = kMinTimelineBeats;
    int storedTimelineBeats = kMinTimelineBeats;
    int keyColumnWidth = kMinKeyColumnWidth;
    int rulerHeight = kUnscaledRulerHeight;
    int toolbarHeight = kUnscaledToolbarHeight;
    int navStripHeight = kNavStripHeight;
    int headerHeight = kUnscaledRulerHeight + kUnscaledToolbarHeight + kNavStripHeight;
    bool navigationShown = true;
    bool navigationFloating = false;
    juce::Rectangle<int> overviewViewWindowBounds;   // the navigation strip's view window as last painted
    float deviceScale = 1.0f;                        // device pixels per roll pixel of the last paint
};
