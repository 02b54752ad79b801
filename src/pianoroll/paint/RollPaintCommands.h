// Paint steps that other folders call: the pitch point labels, the live trace, the toolbar icons
// and bounds, the tool button row, the overview's scrolls and the join length ladder.
#pragma once

#include "pianoroll/core/RollSteps.h"

/** The tool-button row for a roll of that width: full-size buttons right-aligned, narrowed on a roll
    too narrow for them beside the glyph buttons and the playback group. */
ToolButtonRow layoutToolButtonRow (float width, float scale, int toolbarHeight);

struct RollPaintCommands : RollSteps
{
    using RollSteps::RollSteps;

    /** Where the seven tool buttons sit at the current width and UI scale. */
    ToolButtonRow getToolButtonRow() const;
    void paintLiveTrace (juce::Graphics& g);
    bool isPaintTimingEnabled() const noexcept;
    /** Scrolls by delta x 10 % of the visible rows (the Up arrow -1, the Down arrow +1); ignored
        while the view follows the playhead of a running playback. */
    void scrollByRows (float delta);
    /** Scrolls by delta beats within computeScrollLimits; ignored while following a running playback. */
    void scrollByBeats (float delta);
    /** Moves the join length one rung up (+1) or down (-1) the ladder and shows it in the status line. */
    void stepJoinLength (int delta);
    /** Empties the rectangles of the two buttons beside a selection of pitch segments. */
    void clearSelectionActionBounds() noexcept;
    void initToolbarIcons();
    /** The tooltip of the toolbar control under the point, or empty. */
    juce::String toolbarHintAt (juce::Point<float> at) const;
    void paintPitchPointLabels (juce::Graphics& g);
    /** What a frame must repaint when only the playback's play head moved from one beat to another:
        the strips it left and entered (with the curve runner's reach), the key column whose keys
        light under it, and the overview's marks; the whole roll while the view follows it, reveals
        the notes or records. Nothing else a frame shows follows the play head. */
    juce::RectangleList<int> getPlayheadMoveArea (double fromBeat, double toBeat) const;
};
