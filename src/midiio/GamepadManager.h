// Reads the first game controller through SDL2 every 16 ms on the message thread and hands each
// reading, with its button edges, to one callback. Knows nothing of what the reading steers.
#pragma once

#include "midiio/GamepadState.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <utility>

struct _SDL_GameController;

class GamepadManager : private juce::Timer
{
public:
    static constexpr int kPollIntervalMs = 16;
    static constexpr float kDeadZone = 0.15f;

    static GamepadManager& instance();
    ~GamepadManager() override;

    /** Initialises SDL's controller input and opens the first controller; false when SDL fails.
        True at once when already started. */
    bool start();
    /** Closes the controller and shuts SDL's input down; the last reading stays but is disconnected. */
    void stop();
    bool isStarted() const noexcept { return started; }

    /** Called on every tick that has an open controller. Message thread. */
    std::function<void (const GamepadState&, const ButtonEdges&)> onStateChanged;

    const GamepadState& getState() const noexcept { return state; }
    float getSensitivity() const noexcept { return sensitivity; }

    /** The stick (x, y) with the radial dead zone taken out: zero inside it, rising from zero just
        outside it, magnitude at most 1. */
    static std::pair<float, float> applyRadialDeadZone (float x, float y, float deadZone = kDeadZone) noexcept;
    /** A raw signed 16-bit axis value as a fraction (divided by 32767). */
    static float axisFraction (int raw) noexcept { return static_cast<float> (raw) / 32767.0f; }

private:
    GamepadManager() = default;
    void timerCallback() override;
    void openFirstController();
    void closeController();

    _SDL_GameController* controller = nullptr;
    bool started = false;
    GamepadState state;
    ButtonEdges edges;
    const float deadZone = kDeadZone;
    const float sensitivity = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (GamepadManager)
};
