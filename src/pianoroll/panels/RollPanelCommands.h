// The side panels' commands that other folders start: opening and applying the number panels,
// the Set Pitch panel, the key note settings, the trigger dialog, the cursors and the colour rows.
#pragma once

#include "pianoroll/core/RollSteps.h"

#include <utility>
#include <vector>

struct RollPanelCommands : RollSteps
{
    using RollSteps::RollSteps;

    /** The controls the roll paints itself (no components of their own), each with a name and
        the rectangle the press code tests (roll pixels), as last laid out: the tool buttons, the
        toolbar row's strip, the action column, the snap toolbar, the corner buttons while drawn (the Help
        panel's close button while that shows instead, named "card: ..." as a floating card's
        control), the Export panel's controls while it is open ("card: Export ...") and the
        expression strip while it shows. For a listing of the window's layout. */
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> paintedControls();
    /** The Stamp panel and the label of the Stamp tool's ghost beside the mouse as last painted;
        each empty while not drawn. */
    std::pair<juce::Rectangle<float>, juce::Rectangle<float>> stampPanelAndGhostLabel() const;
    /** The common side-panel size (420 x 480 at 100 %), centred in the roll. */
    juce::Rectangle<int> getCentredPanelBounds() const;
    void openPlaybackSettingsPanel();
    float drawHueRow (juce::Graphics& g, float rowX, float y, float s, float rowWidth, float rowHeight,
                      float value, juce::Rectangle<float>& barOut) const;
    float drawSaturationRow (juce::Graphics& g, float rowX, float y, float s, float rowWidth, float rowHeight,
                             float value, juce::Rectangle<float>& barOut) const;
    float drawBrightnessRow (juce::Graphics& g, float rowX, float y, float s, float rowWidth, float rowHeight,
                             float value, juce::Rectangle<float>& barOut) const;
    /** The cursor of the current tool (the Camera's is the crosshair). */
    juce::MouseCursor getToolCursor() const;
    /** The cursor to go back to after a pan: each tool's own, the Pencil's for the Pencil and the Camera. */
    juce::MouseCursor cursorForCurrentTool() const;
    /** Opens the "Note Settings" dialog of one key of the key column next to a right-click at (x, y),
        replacing a dialog that is still open. Keys outside 0..127 open nothing. */
    void openKeyNoteSettings (int note, float x, float y);
    void rebuildToolCursors();
    /** Shows the zoom cursor of the axis whose zoom changes most, for 450 ms after the last call. */
    void showZoomAxisCursor (bool horizontalDominant);
    bool pressRecordingControls (const juce::MouseEvent& e);
    /** 1 applies the start bar and the loop count, 0 only closes. */
    void applyPlaybackSettings (int mode);
    void closeSetPitchPanel();
    void applyStretchPanel (int mode);
    /** Opens the Set Pitch panel on the points and notes, its field starting at the first one's pitch. */
    void openSetPitchPanel (const std::set<std::pair<int, int>>& points, const std::set<int>& notes);
    /** Opens the dialog on the processor's cues, or applies and closes it when it is open. */
    void toggleTriggerDialog();
    /** Pushes the dialog's state, ends any key learn and removes the dialog; nothing when closed. */
    void closeTriggerDialog();
};
