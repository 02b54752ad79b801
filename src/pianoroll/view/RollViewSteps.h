// The view code's own steps of the piano roll: the expression editor's lane menus and geometry,
// the loop marker, the toolbar strip and the Export panel's bounds. Declared apart from the roll's
// class so that only the view code (and the tests) include this list.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"

/** Made on the spot around the roll (`RollViewSteps { *this }.step (...)`) and holding nothing but the
    reference: a callback that runs later captures the roll and makes a new one. */
struct RollViewSteps
{
    PianoRollEditor& roll;

    // The Export panel.
    /** The panel as drawn: 460 x 430 centred in the roll, or shrunk about the roll's centre into a
        roll too small for it. */
    juce::Rectangle<int> getExportPanelBounds() const noexcept;
    int getExportTab() const noexcept;

    /** The stops of the preset at the index; the first preset when the index is outside the list,
        white to green when the roll has none. */
    const std::vector<GradientStop>& getGradientPresetStops (int index) const;
    /** A left-to-right gradient across the area that colours the note by its expression colour mode. */
    juce::ColourGradient buildNoteExpressionGradient (const NoteData& note, juce::Rectangle<float> area) const;

    // The trigger cue's menu.
    void showTriggerCueMenu();

    // The expression editor's lane menus.
    juce::PopupMenu buildAddLaneMenu() const;
    juce::PopupMenu buildCCLaneMenu (int laneId) const;
    void handleCCLaneMenuResult (int laneId, int result);
    /** The "+" chip's choice: a new lane (or the existing lane of a mapped parameter), selected. */
    void addLaneFromMenu (int laneCc);
    void changeLaneController (int laneId, int laneCc);
    void startLaneLearn (int laneId);
    juce::String mappedParameterName (int index) const;

    // The expression editor's geometry, below the grid: the bar (lane strip), its 18 px header
    // and the body. Values 0..1 are shown over -0.1..1.0.
    static float velocityToY (int velocity, juce::Rectangle<float> body) noexcept;
    /** Strip height plus the eased share of the ruler and body that the slide shows. */
    int getExpressionVisibleHeight() const noexcept;
    void wakeAnimationTimer();
    static float expressionTitleWidth();

    // The playback loop's painting.
    void paintLoopMarker (juce::Graphics& g, float x, bool start, float alpha, bool highlighted,
                          juce::Colour fill, juce::Colour outline, float outlineWidth);

    // The toolbar strip above the ruler (grid button, snapping, scale and groove glyphs, the
    // playback switch, the gear and the Space switch).
    void paintToolbarStrip (juce::Graphics& g);
    bool isSpaceSwitchAvailable() const;

    // The expression editor's bars: the notes they show.
    bool isPrimaryOrSelected (int noteId) const;
};
