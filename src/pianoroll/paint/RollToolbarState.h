// The toolbars' state: the tool buttons and their icons, the snap and scale toolbar, the toolbar
// row's strip controls, the action toolbar and its fly-outs, the marker strip's time range and
// what sounds on the key column's keys. The painters store the rectangles the presses test.
// Message thread only.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/ActionToolbar.h"
#include "pianoroll/paint/FingerprintedLayer.h"

#include <array>
#include <memory>
#include <set>
#include <vector>

class MidiTriggerDialog;

struct RollToolbarState
{
    explicit RollToolbarState (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // The tool buttons, Pencil .. Perform.
    static constexpr int kNumToolButtons = 7;

    // The toolbar row's strip controls and the hidden playback switch at the bottom centre.
    PlaybackStripBounds playbackStripBounds;

    // The toolbar band (its backdrop, the strip controls and the tool buttons) as last drawn; the
    // tool buttons are drawn with the band when it is kept, and their own layer then skips them.
    FingerprintedLayer band;
    bool toolButtonsDrawnWithBand = false;
    void drawToolButtonRow (juce::Graphics& g);
    bool bottomSwitchExpanded = false;

    // Marker strip.
    bool timeRangeShown = false;
    double timeRangeStart = 0.0, timeRangeEnd = 0.0;   // beats
    MidiTriggerDialog* cueEditor = nullptr;             // the open trigger setup dialog; never owned

    // Key column: what sounds on each key besides playback.
    bool heldChordOn = false;
    std::vector<int> heldChordPitches;

    // Tool buttons and the snap and scale toolbar.
    std::array<std::unique_ptr<juce::Drawable>, kNumToolButtons> toolIcons;
    juce::Rectangle<float> timeSnapButtonBounds, pitchSnapButtonBounds, scaleLockButtonBounds;
    float expressionHandleRight = 0.0f;   // right end of the expression editor's tabs, left by its painter

    // Action toolbar; its column as last drawn, over the notes.
    FingerprintedLayer actionColumn;
    std::array<juce::Rectangle<float>, kNumActionButtons> actionButtonBounds;
    juce::Rectangle<float> flipButtonBounds, flipFlyoutBounds;
    juce::Rectangle<float> joinFlyoutBounds, joinStepDownBounds, joinStepUpBounds;
    juce::Rectangle<float> actionToolbarToggleBounds;
    juce::Rectangle<float> selectionLfoButtonBounds, selectionChopButtonBounds;
    int hoveredActionButton = -1;
    float actionToolbarHoverLevel = 0.5f;
    bool actionToolbarCollapsed = false;
    // On a grid too short for the whole column: the first row (an ActionButton, or kNumActionButtons
    // for the flip button) that is folded into the chevron's menu; -1 while every row shows.
    int actionToolbarFoldedFrom = -1;
    bool actionToolbarToggleHovered = false;
    bool flipVerticalMode = false;        // the button flips vertically, its fly-out horizontally
    FlyoutAnimation flipFlyout, joinFlyout;
};
