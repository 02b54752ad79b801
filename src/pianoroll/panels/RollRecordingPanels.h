// The Recording, controller-record and MPE-defaults panels' state and code: their layouts, the
// rectangles their painters store for the mouse code, the Recording panel's drag and sliders, and
// their presses. Their open flags and what they switch (the record switches, the armed lanes, the
// MPE defaults) stay on the roll, which the editor window and the audio block's recorder read.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class PianoRollEditor;

struct RollRecordingPanels
{
    explicit RollRecordingPanels (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    /** A click target of the controller-lane recording panel: a clickable row or an add chip, with
        the row's kind and id (see CCRecordRow). */
    struct CCRecordTarget
    {
        juce::Rectangle<float> bounds;
        int kind = 0, id = 0;
    };

    // Hit rectangles stored by the painters; empty while the panel is hidden.
    juce::Rectangle<float> ccRecordPanelBounds, ccRecordPanelClose;
    std::vector<CCRecordTarget> ccRecordTargets;   // in paint order

    juce::Rectangle<float> recordingPanelBounds;
    std::vector<juce::Rectangle<float>> recordingPanelControlBounds;

    /** The Recording panel's controls; the painter draws from the same layout the presses test. */
    struct RecordingPanelLayout
    {
        juce::Rectangle<float> panel, titleBar, close, done, midiSettings, offsetMinus, offsetPlus, countIn, pitchChip;
        std::array<juce::Rectangle<float>, 4> bendChoices;       // automatic, 24, 48, 96 semitones
        std::array<juce::Rectangle<float>, 3> expressionToggles; // pressure, slide, pan
        std::array<juce::Rectangle<float>, 2> captureChoices;    // standard, high sample
        std::array<juce::Rectangle<float>, 3> simplifyChoices;   // musical, geometric, off
        std::array<juce::Rectangle<float>, 2> strengthSliders;   // pitch, expression
        std::array<juce::Rectangle<float>, 3> toggles;           // raw and simplified, capture LFOs, fine tuning
        std::vector<juce::Rectangle<float>> controls() const;
    };
    RecordingPanelLayout layoutRecordingPanel() const;
    void closeRecordingPanel();

    /** A row of the controller-lane recording panel under the "REC ARMED" pill, one per switch or
        lane. Kinds: 0 notes, 1 an expression (id 0 pitch bend .. 3 pan), 2 a lane (id the lane's;
        -2 the header, -1 "no lanes"), 3 a parameter lane, 4 a chip that adds and arms a lane (id the
        controller number). */
    struct CCRecordRow
    {
        juce::Rectangle<float> bounds;
        int kind = 0, id = 0;
    };
    struct ControllerRecordLayout
    {
        juce::Rectangle<float> panel, close;
        std::vector<CCRecordRow> rows;
    };
    ControllerRecordLayout layoutControllerRecordPanel() const;

    struct MpeDefaultsLayout
    {
        juce::Rectangle<float> panel, close;
        std::array<juce::Rectangle<float>, 2> modeChoices;   // Auto, Manual
        std::array<juce::Rectangle<float>, 3> sliders;       // pressure, slide, pan
    };
    MpeDefaultsLayout layoutMpeDefaultsPanel() const;

    // The Recording panel's drag and the slider a drag moves (-1 none); the MPE panel's slider.
    juce::Point<float> recordingPanelPos { -1.0f, -1.0f };   // negative: centred in the roll
    bool recordingPanelDragging = false;
    juce::Point<float> recordingPanelGrab;
    int recordSimplifySliderDragged = -1;                    // 0 pitch strength, 1 expression strength
    int mpeDefaultsSliderDragged = -1;
    bool mouseInsideRecordingPanel = false;                  // the last move was over the open panel

    bool pressRecordingPanel (const juce::MouseEvent& e);
    /** A press inside the painted controller-lane recording panel: its close button or a target. */
    void pressControllerRecordPanel (juce::Point<float> at);
    bool pressMpeDefaultsPanel (const juce::MouseEvent& e);
};
