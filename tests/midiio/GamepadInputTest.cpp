// Game controller input: the radial dead zone, the axis scale, the button edges, and starting and
// stopping SDL's controller input on this machine (with a real pad when one is attached).
#include "midiio/GamepadManager.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

TEST (GamepadInput, RadialDeadZoneAndAxisScale)
{
    const struct { float x, y, outX, outY; } cases[] = {
        { 0.1f, 0.1f, 0.0f, 0.0f },                     // inside the 0.15 circle
        { 0.0f, -0.15f, 0.0f, 0.0f },                   // on its edge: starts from zero
        { 0.575f, 0.0f, 0.5f, 0.0f },                   // half way out maps to half
        { 1.0f, 0.0f, 1.0f, 0.0f },
        { 1.0f, 1.0f, 0.70710678f, 0.70710678f },       // a full diagonal is capped at magnitude 1
    };

    for (const auto& c : cases)
    {
        const auto [x, y] = GamepadManager::applyRadialDeadZone (c.x, c.y);
        EXPECT_NEAR (x, c.outX, 1.0e-5f) << c.x << ", " << c.y;
        EXPECT_NEAR (y, c.outY, 1.0e-5f) << c.x << ", " << c.y;
    }

    EXPECT_NEAR (GamepadManager::axisFraction (-32768), -1.00003f, 1.0e-5f);
    EXPECT_FLOAT_EQ (GamepadManager::axisFraction (32767), 1.0f);
    const auto [x, y] = GamepadManager::applyRadialDeadZone (GamepadManager::axisFraction (-32768), 0.0f);
    EXPECT_FLOAT_EQ (x, -1.0f) << "the dead zone caps the magnitude";
    EXPECT_EQ (y, 0.0f);
}

TEST (GamepadInput, ButtonEdges)
{
    GamepadState before, now;
    now.a = now.start = now.guide = now.touchpad = now.dpadLeft = true;
    auto e = computeButtonEdges (before, now);
    EXPECT_TRUE (e.aPressed);
    EXPECT_TRUE (e.startPressed);
    EXPECT_TRUE (e.dpadLeftPressed);
    EXPECT_FALSE (e.aReleased);
    EXPECT_FALSE (e.bPressed);

    e = computeButtonEdges (now, now);
    EXPECT_FALSE (e.aPressed) << "a held button gives one edge only";
    EXPECT_FALSE (e.startPressed);

    GamepadState released = now;
    released.a = released.start = false;
    e = computeButtonEdges (now, released);
    EXPECT_TRUE (e.aReleased);
    EXPECT_FALSE (e.startPressed) << "only the face buttons report releases";
}

TEST (GamepadInput, StartsAndStopsOnThisMachine)
{
    auto& manager = GamepadManager::instance();

    if (! manager.start())
        GTEST_SKIP() << "SDL could not initialise its controller input here";

    EXPECT_TRUE (manager.start()) << "a second start leaves it running";
    int readings = 0;
    manager.onStateChanged = [&] (const GamepadState&, const ButtonEdges&) { ++readings; };
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5 * GamepadManager::kPollIntervalMs);
    const bool padAttached = manager.getState().connected;

    if (! padAttached)
    {
        EXPECT_EQ (readings, 0) << "no controller: no reading is delivered";
    }

    manager.stop();
    EXPECT_FALSE (manager.isStarted());
    EXPECT_FALSE (manager.getState().connected);
    manager.stop();
    manager.onStateChanged = nullptr;

    if (! padAttached)
        GTEST_SKIP() << "no game controller is attached to this machine: the readings of a real pad are not checked";

    EXPECT_GT (readings, 0);
}

TEST (GamepadInput, StartingLeavesTheProcessQuitSignalsAlone)
{
    // A host (and the stand-alone app) must still quit on SIGINT and SIGTERM once the controller
    // input runs: SDL must not have put its own handlers in place of the process's.
    auto& manager = GamepadManager::instance();
    manager.stop();

    const int signals[] = { SIGINT, SIGTERM };
    struct sigaction before[2] {};

    for (int i = 0; i < 2; ++i)
        ASSERT_EQ (sigaction (signals[i], nullptr, &before[i]), 0);

    if (! manager.start())
        GTEST_SKIP() << "SDL could not initialise its controller input here";

    for (int i = 0; i < 2; ++i)
    {
        struct sigaction now {};
        ASSERT_EQ (sigaction (signals[i], nullptr, &now), 0);
        EXPECT_EQ (now.sa_handler, before[i].sa_handler) << "signal " << signals[i] << " was taken over";
    }

    manager.stop();
}
