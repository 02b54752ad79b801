// The trigger modulation routes' arithmetic and the refresh of the engine's modulation inputs.
#include "engine/TriggerRouteModulation.h"

#include <gtest/gtest.h>

using namespace TriggerRouteModulation;

namespace
{
    // Leaves the curve, output range and controller numbers at the struct's defaults. The pitch
    // and slide expectations below rest on that default range running from -12 to 12; routes to
    // pressure or a controller set 0 to 127 themselves.
    TriggerModRoute route (int source, int target, bool replace = false, int bind = TriggerModRoute::bindGlobal)
    {
        TriggerModRoute r;
        r.source = source;
        r.target = target;
        r.override = replace;
        r.bind = bind;
        return r;
    }
}

TEST (TriggerRouteModulation, CurvesOfFewerThanTwoPointsAndTheDefaultCurveMapLinearly)
{
    auto linear = route (TriggerModRoute::sourceNoteBend, TriggerModRoute::targetPitch);
    auto onePoint = linear;
    // Evaluated as a curve, a lone point at height 1 would hold the output at the top for every
    // input, so equality with the empty curve shows that it is ignored.
    onePoint.curve.emplace_back (0.0, 1.0);
    auto identity = linear;
    identity.ensureDefaultCurve();

    for (int raw : { 0, 4000, 8192, 16383 })
    {
        RouteModulation a, b, c;
        applyTriggerModRoute (linear, raw, a);
        applyTriggerModRoute (onePoint, raw, b);
        applyTriggerModRoute (identity, raw, c);
        EXPECT_FLOAT_EQ (a.pitchOffset, b.pitchOffset) << raw;
        EXPECT_NEAR (a.pitchOffset, c.pitchOffset, 1.0e-4) << raw;
    }
}

TEST (TriggerRouteModulation, PitchRouteAroundTheAnchor)
{
    const auto r = route (TriggerModRoute::sourceNoteBend, TriggerModRoute::targetPitch);
    RouteModulation centre, top;
    applyTriggerModRoute (r, 8192, centre);
    applyTriggerModRoute (r, 16383, top);
    // 8192 lies half a step above the middle of 0 to 16383, so a centred wheel gives 8192 / 16383
    // * 24 - 12 = 0.00073 and not exactly 0.
    EXPECT_NEAR (centre.pitchOffset, 0.0007, 0.0001);
    EXPECT_FLOAT_EQ (top.pitchOffset, 12.0f);
}

TEST (TriggerRouteModulation, ReplacingAndAddingRoutesCombineByField)
{
    RouteModulation record;
    auto addPressure = route (TriggerModRoute::sourcePressure, TriggerModRoute::targetPressure);
    addPressure.outMin = 0.0;
    addPressure.outMax = 127.0;
    applyTriggerModRoute (addPressure, 127, record);
    applyTriggerModRoute (addPressure, 127, record);
    // Both routes add to the same field. The sum fits each giving its distance from the middle of
    // its range: 127 - 63.5 = 63.5, and twice that is 127.
    EXPECT_NEAR (record.pressureOffset, 127.0f, 1.0e-3f);

    auto replacePressure = addPressure;
    replacePressure.override = true;
    applyTriggerModRoute (replacePressure, 0, record);
    // The flag is needed because a replacing value of 0 would otherwise look like no replacement.
    EXPECT_TRUE (record.pressureOverride);
    EXPECT_FLOAT_EQ (record.pressureValue, 0.0f);
    EXPECT_NEAR (record.pressureOffset, 127.0f, 1.0e-3f);   // offsets stay beside the replacement

    auto addPitch = route (TriggerModRoute::sourceNoteBend, TriggerModRoute::targetPitch);
    auto replacePitch = addPitch;
    replacePitch.override = true;
    applyTriggerModRoute (addPitch, 16383, record);
    applyTriggerModRoute (replacePitch, 8192, record);
    // Pitch has the replacement written over the sum: the 12 added just before is gone, where the
    // pressure offset survived its replacement.
    EXPECT_NEAR (record.pitchOffset, 0.0007, 0.0001);
}

namespace
{
    // Holds the inputs refreshEngineModulation() reads next to the engine it writes, so a test
    // fills in only what it needs and looks at the engine after refresh().
    struct RefreshFixture
    {
        PlaybackEngine engine;
        TriggerSourceValues values;
        SlotCaptures slots {};
        std::vector<TriggerModRoute> routes;

        void refresh (bool active = true, bool poly = true)
        {
            refreshEngineModulation (engine, routes, active, poly, values, slots);
        }
    };
}

TEST (TriggerRouteModulation, GlobalControllerRoutesSendTheirRestAndStopAtEight)
{
    RefreshFixture f;
    auto cc = route (TriggerModRoute::sourceController, TriggerModRoute::targetController);
    cc.cc = 20;
    cc.targetCC = 11;
    cc.outMin = 0.0;
    cc.outMax = 127.0;
    f.values.controllers[20] = 64;
    // One route more than the engine's outputs take, so the ninth has to be dropped.
    for (int i = 0; i < 9; ++i)
        f.routes.push_back (cc);

    f.refresh();

    EXPECT_EQ (f.engine.liveCcOutputCount, 8);
    EXPECT_EQ (f.engine.liveCcOutputs[0].controller, 11);
    EXPECT_EQ (f.engine.liveCcOutputs[0].value, 64);
    EXPECT_EQ (f.engine.liveCcOutputs[0].rest, 63);   // 63.5 truncated: the engine sends 64 at rest
    EXPECT_FALSE (f.engine.liveCcOutputs[0].absolute);
}

TEST (TriggerRouteModulation, BoundAndFollowingRoutesReachOnlyTheirSlots)
{
    RefreshFixture f;
    // The second value is the cue a slot plays and the third its note bend. Cues 5 and 1 differ
    // from slot numbers 2 and 4, so matching by slot number instead of cue would fail.
    f.slots[2] = { true, 5, 16383, 0, 64, 100 };
    f.slots[4] = { true, 1, 0, 0, 64, 100 };

    auto bound = route (TriggerModRoute::sourceChannel1Wheel, TriggerModRoute::targetPitch, true, TriggerModRoute::bindCue);
    bound.boundCue = 1;
    auto missing = bound;
    // No slot plays cue 7, so this route must change nothing.
    missing.boundCue = 7;
    auto follow = route (TriggerModRoute::sourceNoteBend, TriggerModRoute::targetSlide, false, TriggerModRoute::bindPerTrigger);
    f.values.wheel = 16383;
    f.routes = { bound, missing, follow };

    f.refresh();

    EXPECT_TRUE (f.engine.perGroupModulation);
    EXPECT_FLOAT_EQ (f.engine.groupModulation[4].pitchOffset, 12.0f);
    EXPECT_FLOAT_EQ (f.engine.groupModulation[2].pitchOffset, 0.0f);
    EXPECT_NEAR (f.engine.groupModulation[2].slideOffset, 12.0f, 1.0e-3f);
    EXPECT_NEAR (f.engine.groupModulation[4].slideOffset, -12.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (f.engine.globalModulation.pitchOffset, 0.0f);

    // An inactive refresh must also clear what the active one wrote, or slot 4 would stay bent by
    // 12 semitones.
    f.refresh (false);
    EXPECT_FALSE (f.engine.perGroupModulation);
    EXPECT_FLOAT_EQ (f.engine.groupModulation[4].pitchOffset, 0.0f);
}

TEST (TriggerRouteModulation, RoutedSourcesAreRecognised)
{
    std::vector<TriggerModRoute> routes { route (TriggerModRoute::sourceController, TriggerModRoute::targetPitch) };
    routes[0].cc = 7;
    EXPECT_TRUE (isModSourceRouted (routes, TriggerModRoute::sourceController, 7));
    EXPECT_FALSE (isModSourceRouted (routes, TriggerModRoute::sourceController, 8));
    routes[0].enabled = false;
    EXPECT_FALSE (isModSourceRouted (routes, TriggerModRoute::sourceController, 7));
}
