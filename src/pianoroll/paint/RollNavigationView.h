// The navigation view's state and code: the overview strip under the ruler and its floating panel,
// their cached note images and the mouse gestures that scroll, zoom and move the view with them.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>
#include <utility>

class PianoRollEditor;

struct RollNavigationView
{
    explicit RollNavigationView (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // Navigation overview.
    struct NavigationOverviewCache
    {
        juce::Image image;
        int width = 0, height = 0;          // device pixels
        float scale = 0.0f;                 // device pixels per roll pixel
        int pitchLow = -1, pitchHigh = -1;
        double totalBeats = -1.0;
        juce::uint32 accent = 0;
        std::int64_t notesVersion = -1;
        double renderedAtMs = 0.0;
    };
    NavigationOverviewCache navigationOverviewCache;
    NavigationOverviewCache floatingOverviewCache;      // the floating panel's, redrawn on every note change
    void drawCachedOverviewNotes (juce::Graphics& g, NavigationOverviewCache& cache, juce::Rectangle<float> area, double total,
                                  int pitchLow, int pitchHigh, bool throttled);
    juce::Rectangle<float> navigationStripBounds, navigationGripBounds;
    juce::Rectangle<float> navigationScrollLeftBounds, navigationScrollRightBounds;
    juce::Rectangle<float> navigationPanelBounds { 100.0f, 100.0f, 360.0f, 240.0f };
    juce::Rectangle<float> navigationDockButtonBounds, navigationPanelOverviewBounds, navigationViewBoxBounds;
    int navigationPitchLow = 0, navigationPitchHigh = 127;
    std::int64_t navigationPitchVersion = -2;           // the note version the range was found for
    /** Repaints the docked overview once an edit held back by its 250 ms throttle may show. */
    struct OverviewRefresh : juce::Timer
    {
        explicit OverviewRefresh (PianoRollEditor& owner) : roll (owner) {}
        void timerCallback() override;
        PianoRollEditor& roll;
    };
    OverviewRefresh overviewRefresh { roll };

    // The navigation view's mouse handling.
    bool navigationMouseMove (const juce::MouseEvent& e);
    bool navigationMouseDown (const juce::MouseEvent& e);
    bool navigationMouseDrag (const juce::MouseEvent& e);
    bool endNavigationGesture();
    /** The overview's key range (lo, hi): 0 press, 1 edge drags, 2 viewport drag. */
    std::pair<int, int> navigationKeyRange (int use) const;
    bool isFollowingPlayhead() const;
    void navigationJump (float fx, std::optional<float> fy, int lo, int hi);
    bool navMovingPanel = false, navResizingPanel = false, navDraggingViewport = false, navDraggingEdge = false;
    int navEdge = 0;
    int navHoverButton = 0;                       // -1 left scroll button, 1 right, 0 none
    juce::Point<float> navPressPoint, navPressOffset;
    juce::Rectangle<float> navPressPanelBounds;
    float navPressScrollBeat = 0.0f, navPressScrollKey = 0.0f;
};
