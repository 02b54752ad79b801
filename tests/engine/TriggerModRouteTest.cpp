/*
 * Checks that applyTargetRange() overwrites whatever output range a route held with the one its
 * target calls for, and falls back to 0 to 1 for no target or an unknown number.
 */
#include "engine/TriggerModRoute.h"

#include <gtest/gtest.h>

TEST (TriggerModRoute, aNewTargetBringsItsOwnOutputRange)
{
    struct Case { int target; double min, max; };
    const Case cases[] = {
        { TriggerModRoute::targetPitch, -12.0, 12.0 },
        { TriggerModRoute::targetPressure, 0.0, 127.0 },
        { TriggerModRoute::targetController, 0.0, 127.0 },
        { TriggerModRoute::targetVelocity, 0.0, 127.0 },
        { TriggerModRoute::targetNone, 0.0, 1.0 },
        { 42, 0.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        TriggerModRoute route;
        // Matches no row above, so a range left untouched would fail.
        route.outMin = 3.0;
        route.outMax = 4.0;
        route.target = c.target;
        route.applyTargetRange();
        EXPECT_DOUBLE_EQ (route.outMin, c.min) << c.target;
        EXPECT_DOUBLE_EQ (route.outMax, c.max) << c.target;
    }
}
