// The game controller's state and code in the roll: its cursor, the mode the buttons switch, the
// held-button repeat and the box selection it draws. The roll's handleGamepadInput passes each
// reading on to it. Message thread only.
#pragma once

#include "pianoroll/core/GamepadCursor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PianoRollEditor;

struct RollGamepad
{
    explicit RollGamepad (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    /** The cursor a game controller steers over the roll. */
    GamepadCursor gamepadCursor;

    /** The cursor's grid step in beats for a zoom: 1/16 above 200 px per beat down to 4 below 6. */
    static double gamepadGridStep (float pixelsPerBeat) noexcept;
    void gamepadPressA();
    void gamepadHoldA (const ButtonEdges& edges, double step);
    void deleteGamepadSelection();
    void updateGamepadBoxSelection();
    juce::PopupMenu buildGamepadNoteMenu() const;
    void showGamepadNoteMenu();
    void applyGamepadNoteMenuChoice (int result);
    void paintGamepadCursor (juce::Graphics& g);
    bool gamepadActive = false;
    int gamepadMode = 0;                          // 0 free cursor, 1 length, 2 move
    int gamepadHoldTicks = 0;
    int gamepadGrabbedNoteId = -1, gamepadCreatedNoteId = -1;
    bool gamepadBoxSelecting = false;
    double gamepadBoxAnchorBeat = 0.0, gamepadBoxAnchorPitch = 0.0;
};
