// One reading of a game controller, and the button edges between two readings.
#pragma once

#include <juce_core/juce_core.h>

struct GamepadState
{
    float leftX = 0.0f, leftY = 0.0f;             // after the dead zone, -1..1; y negative = up
    float rightX = 0.0f, rightY = 0.0f;
    float leftTrigger = 0.0f, rightTrigger = 0.0f;  // 0..1
    bool a = false, b = false, x = false, y = false;
    bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
    bool leftShoulder = false, rightShoulder = false;
    bool leftStick = false, rightStick = false;
    bool start = false, back = false, guide = false;
    bool touchpad = false;
    bool connected = false;
    juce::String name;                            // empty while no controller is open
};

/** Presses (and, for the face buttons, releases) since the previous reading. */
struct ButtonEdges
{
    bool aPressed = false, aReleased = false, bPressed = false, bReleased = false;
    bool xPressed = false, xReleased = false, yPressed = false, yReleased = false;
    bool dpadUpPressed = false, dpadDownPressed = false, dpadLeftPressed = false, dpadRightPressed = false;
    bool leftShoulderPressed = false, rightShoulderPressed = false;
    bool leftStickPressed = false, rightStickPressed = false;
    bool startPressed = false, backPressed = false;
};

/** The edges from `before` to `now`; `guide` and `touchpad` have none. */
ButtonEdges computeButtonEdges (const GamepadState& before, const GamepadState& now) noexcept;
