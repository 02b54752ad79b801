// Game controller input through SDL2's game-controller API, and the button edges between readings.
#include "midiio/GamepadManager.h"

#include <SDL.h>

#include <cmath>

// Polls one game controller from a timer: each tick drains SDL's events to follow devices coming
// and going, reads axes and buttons into the shared state, compares it with the previous reading
// and passes both state and edges to the callback. An edge is a difference between two readings,
// so a press and release that both fall between ticks leaves none. start must succeed before any
// tick does work, and stop undoes it in reverse, timer first.
ButtonEdges computeButtonEdges (const GamepadState& before, const GamepadState& now) noexcept
{
    const auto pressed = [] (bool was, bool is) { return is && ! was; };
    const auto released = [] (bool was, bool is) { return was && ! is; };
    ButtonEdges e;
    e.aPressed = pressed (before.a, now.a);
    e.aReleased = released (before.a, now.a);
    e.bPressed = pressed (before.b, now.b);
    e.bReleased = released (before.b, now.b);
    e.xPressed = pressed (before.x, now.x);
    e.xReleased = released (before.x, now.x);
    e.yPressed = pressed (before.y, now.y);
    e.yReleased = released (before.y, now.y);
    e.dpadUpPressed = pressed (before.dpadUp, now.dpadUp);
    e.dpadDownPressed = pressed (before.dpadDown, now.dpadDown);
    e.dpadLeftPressed = pressed (before.dpadLeft, now.dpadLeft);
    e.dpadRightPressed = pressed (before.dpadRight, now.dpadRight);
    e.leftShoulderPressed = pressed (before.leftShoulder, now.leftShoulder);
    e.rightShoulderPressed = pressed (before.rightShoulder, now.rightShoulder);
    e.leftStickPressed = pressed (before.leftStick, now.leftStick);
    e.rightStickPressed = pressed (before.rightStick, now.rightStick);
    e.startPressed = pressed (before.start, now.start);
    e.backPressed = pressed (before.back, now.back);
    return e;
}

GamepadManager& GamepadManager::instance()
{
    static GamepadManager manager;
    return manager;
}

GamepadManager::~GamepadManager()
{
    stop();
}

std::pair<float, float> GamepadManager::applyRadialDeadZone (float x, float y, float zone) noexcept
{
    const float m = std::sqrt (x * x + y * y);

    // The second test avoids dividing by zero when the stick is at rest and the zone is 0.
    if (m < zone || m <= 0.0f)
        return { 0.0f, 0.0f };

    // Rescales what lies beyond the zone to 0..1, so zone must be below 1. With zone 0.15, a stick
    // at (0.575, 0) gives 0.425 / 0.85 = 0.5. A corner at (1, 1) has length 1.41, so s is capped
    // at 1 and the result is about (0.71, 0.71).
    const float s = std::min ((m - zone) / (1.0f - zone), 1.0f);
    return { x / m * s, y / m * s };
}

bool GamepadManager::start()
{
    if (started)
        return true;

    // SDL would otherwise take SIGINT and SIGTERM for itself and turn them into an event that
    // nothing here reads: the host (or the stand-alone app) would no longer quit when asked.
    SDL_SetHint (SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    if (SDL_Init (SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) < 0)
        return false;

    SDL_GameControllerEventState (SDL_ENABLE);
    started = true;
    // Picks up a controller that is already plugged in; later ones are found through the events in
    // timerCallback.
    openFirstController();
    startTimer (kPollIntervalMs);
    return true;
}

void GamepadManager::stop()
{
    if (! started)
        return;

    // Stopped before the controller is closed, so no further tick reads through the closed handle.
    stopTimer();

    if (controller != nullptr)
    {
        // Closed while SDL is still running, as the handle belongs to the subsystem shut down
        // below.
        SDL_GameControllerClose (controller);
        controller = nullptr;
    }

    SDL_Quit();
    started = false;
    state.connected = false;
}

void GamepadManager::openFirstController()
{
    // An open controller is kept, so plugging in a second one does not take over.
    if (controller != nullptr)
        return;

    // SDL_NumJoysticks is negative on an error, in which case the loop does not run. A device that
    // fails to open is passed over and the next is tried.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        // Skips joysticks for which SDL has no game-controller mapping.
        if (! SDL_IsGameController (i))
            continue;

        controller = SDL_GameControllerOpen (i);

        if (controller != nullptr)
        {
            state.connected = true;
            state.name = juce::String::fromUTF8 (SDL_GameControllerName (controller));
            return;
        }
    }
}

void GamepadManager::closeController()
{
    SDL_GameControllerClose (controller);
    controller = nullptr;
    state = {};   // axes at rest, no button held, not connected, no name
}

void GamepadManager::timerCallback()
{
    if (! started)
        return;

    SDL_Event event;

    // Polling also makes SDL gather fresh device input, which the axis and button reads below
    // depend on, so it comes first.
    while (SDL_PollEvent (&event) != 0)
    {
        // For an addition SDL's which field is a device index, for a removal an instance id. Only
        // the removal is therefore compared with the open controller, and unplugging another
        // device changes nothing.
        if (event.type == SDL_CONTROLLERDEVICEADDED)
        {
            openFirstController();
        }
        else if (event.type == SDL_CONTROLLERDEVICEREMOVED && controller != nullptr
                 && event.cdevice.which == SDL_JoystickInstanceID (SDL_GameControllerGetJoystick (controller)))
        {
            closeController();
            // Falls over to another connected controller at once, if there is one.
            openFirstController();
        }
    }

    if (controller == nullptr)
        return;

    // Copied after the events are handled: if the controller was just swapped, the state has been
    // reset, and a button held on the new one counts as a press.
    const GamepadState before = state;
    const auto axis = [this] (SDL_GameControllerAxis a) { return axisFraction (SDL_GameControllerGetAxis (controller, a)); };
    std::tie (state.leftX, state.leftY) = applyRadialDeadZone (axis (SDL_CONTROLLER_AXIS_LEFTX), axis (SDL_CONTROLLER_AXIS_LEFTY), deadZone);
    std::tie (state.rightX, state.rightY) = applyRadialDeadZone (axis (SDL_CONTROLLER_AXIS_RIGHTX), axis (SDL_CONTROLLER_AXIS_RIGHTY), deadZone);
    // Triggers get no dead zone; negative readings are cut to 0.
    state.leftTrigger = std::max (0.0f, axis (SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state.rightTrigger = std::max (0.0f, axis (SDL_CONTROLLER_AXIS_TRIGGERRIGHT));

    const auto button = [this] (SDL_GameControllerButton b) { return SDL_GameControllerGetButton (controller, b) != 0; };
    state.a = button (SDL_CONTROLLER_BUTTON_A);
    state.b = button (SDL_CONTROLLER_BUTTON_B);
    state.x = button (SDL_CONTROLLER_BUTTON_X);
    state.y = button (SDL_CONTROLLER_BUTTON_Y);
    state.dpadUp = button (SDL_CONTROLLER_BUTTON_DPAD_UP);
    state.dpadDown = button (SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    state.dpadLeft = button (SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    state.dpadRight = button (SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    state.leftShoulder = button (SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    state.rightShoulder = button (SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    state.leftStick = button (SDL_CONTROLLER_BUTTON_LEFTSTICK);
    state.rightStick = button (SDL_CONTROLLER_BUTTON_RIGHTSTICK);
    state.start = button (SDL_CONTROLLER_BUTTON_START);
    state.back = button (SDL_CONTROLLER_BUTTON_BACK);
    state.guide = button (SDL_CONTROLLER_BUTTON_GUIDE);
    state.touchpad = button (SDL_CONTROLLER_BUTTON_TOUCHPAD);

    edges = computeButtonEdges (before, state);

    if (onStateChanged)
        onStateChanged (state, edges);
}
