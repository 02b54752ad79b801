/*
 * Pins the values that freshly built objects hold before anything configures them: the processor's
 * voice engine, calibration profile, effect chain and sampler, then the small trigger and key
 * records. The processor tests read through the processor's own getters, so they check what its
 * constructor leaves behind and not just the member initialisers. Two tests go further and check
 * behaviour, namely how a route curve is republished and when an empty curve is filled in.
 */
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/KeyNoteSettings.h"
#include "settings/RedirectedFolders.h"
#include "voice/VoiceCalibration.h"

#include <gtest/gtest.h>

namespace
{
    // Each test body builds its processor as a local, so the processor is constructed after this
    // fixture is set up and destroyed before it is torn down.
    class EngineRecordDefaults : public RedirectedFolders {};
}

TEST_F (EngineRecordDefaults, ANewInstanceHasExactlyTheLoudAndMouthRoutesOn)
{
    GlimmerodeAudioProcessor processor;
    const auto& engine = processor.getVoiceEngine();

    struct Route { int index; bool on; float smoothing; int target; };
    // The whole table is the expectation: a changed default for a listed route has to be changed
    // here too. Only the first two rows are on.
    const Route routes[] = {
        { VoiceEngine::routeLoud, true, 0.35f, -1 },  { VoiceEngine::routeMouth, true, 0.1f, 74 },
        { VoiceEngine::routeJaw, false, 0.1f, 76 },   { VoiceEngine::routeTongue, false, 0.1f, 75 },
        { VoiceEngine::routeNoise, false, 0.25f, 2 }, { VoiceEngine::routePitch, false, 0.15f, 11 },
        { VoiceEngine::routeGrowl, false, 0.15f, 16 }, { VoiceEngine::routeReso, false, 0.3f, 3 },
        { VoiceEngine::routeBend, false, 0.25f, 1 },  { VoiceEngine::routeClip, false, 0.35f, 2 },
        { VoiceEngine::routePunch, false, 0.2f, 16 },
    };
    // The route index is streamed into each check because a failure inside the loop would
    // otherwise not say which row it came from.
    for (const auto& r : routes)
    {
        EXPECT_EQ (engine.isRouteOn (r.index), r.on) << r.index;
        EXPECT_FLOAT_EQ (engine.getRouteSmoothing (r.index), r.smoothing) << r.index;
        EXPECT_EQ (engine.getRouteTarget (r.index), r.target) << r.index;
    }
}

TEST_F (EngineRecordDefaults, EveryRouteCurveReadsTheIdentityAndRewritesFlipTheActiveHalf)
{
    GlimmerodeAudioProcessor processor;
    auto& engine = processor.getVoiceEngine();

    // Point i has to read i / 32, so point 8 gives 0.25 and point 16 gives 0.5. The assertion
    // stops at the first wrong point instead of reporting every one.
    for (int route = 0; route < VoiceEngine::numRoutes; ++route)
        for (int i = 0; i < VoiceRouteCurve::kNumPoints; ++i)
            ASSERT_FLOAT_EQ (engine.getRouteCurve (route).pointAt (i), (float) i / 32.0f) << route << " " << i;

    auto& curve = engine.getRouteCurve (VoiceEngine::routeJaw);
    // The active half is read before publishing, since the test can only show a flip by comparing
    // the two values.
    const int before = curve.getActiveHalf();
    std::array<float, VoiceRouteCurve::kNumPoints> flat {};
    // 1.7 lies outside the range on purpose: every published point is too high, so reading 1.0
    // back at point 5 shows the clamp at work and also that readers now see the new half.
    flat.fill (1.7f);
    curve.publish (flat);
    EXPECT_NE (curve.getActiveHalf(), before);
    EXPECT_FLOAT_EQ (curve.pointAt (5), 1.0f);   // clamped to 0..1
}

TEST_F (EngineRecordDefaults, VoiceSettingsProfileAndChainsStartAtTheirDefaults)
{
    GlimmerodeAudioProcessor processor;
    const auto& engine = processor.getVoiceEngine();
    EXPECT_FLOAT_EQ (engine.sensitivity, 0.45f);
    EXPECT_FLOAT_EQ (engine.gateOn, 0.126f);
    EXPECT_EQ (engine.tuneScaleMask.load(), 0x0FFF);
    EXPECT_EQ (engine.attackHoldMs.load(), 60);
    EXPECT_EQ (engine.trigWait, 2);
    EXPECT_FLOAT_EQ (engine.vowelCentreJaw[1].load(), 0.06f);
    EXPECT_FLOAT_EQ (engine.vowelCentreTongue[1].load(), 0.93f);
    // MIDI notes run from 0 to 127, so -1 cannot be mistaken for a held note.
    EXPECT_EQ (engine.heldNote.load(), -1);
    EXPECT_DOUBLE_EQ (engine.tempo.load(), 120.0);
    // Nothing is installed as the callback at construction, so code that calls it has to test it
    // first.
    EXPECT_FALSE (engine.midiCallback);

    const auto& profile = processor.getVoiceCalibration().profile;
    EXPECT_FLOAT_EQ (profile.noiseFloorDb, -100.0f);
    EXPECT_FLOAT_EQ (profile.inputGainDb, 999.0f);
    EXPECT_EQ (profile.vowels[VoiceProfile::vowelEE].reps, 0);
    EXPECT_FLOAT_EQ (profile.vowels[VoiceProfile::vowelOO].shapes[1].v[15], 0.0f);

    auto& chain = processor.getFxChain();
    EXPECT_EQ (chain.getLearnResult(), FxChain::kNothingLearned);
    // Every slot is checked, not just the first, so a slot that is initialised differently from
    // its neighbours is caught.
    for (int slot = 0; slot < FxChain::kNumSlots; ++slot)
    {
        EXPECT_FLOAT_EQ (chain.getSlot (slot).mix.load(), 1.0f);
        EXPECT_FALSE (chain.getSlot (slot).bypass.load());
    }
}

TEST_F (EngineRecordDefaults, TheBuiltInSamplerStartsWithItsParameterDefaults)
{
    GlimmerodeAudioProcessor processor;
    auto& sampler = processor.getBuiltInSampler();
    EXPECT_EQ (sampler.getInterpolation(), 1);
    EXPECT_FLOAT_EQ (sampler.getLevelDb(), 0.0f);
    EXPECT_DOUBLE_EQ (sampler.getAttack(), 0.005);
    EXPECT_DOUBLE_EQ (sampler.getDecay(), 0.1);
    EXPECT_DOUBLE_EQ (sampler.getSustain(), 1.0);
    EXPECT_DOUBLE_EQ (sampler.getRelease(), 0.05);
    EXPECT_TRUE (sampler.getFilterEnabled());
    EXPECT_EQ (sampler.getFilterType(), 1);
    EXPECT_DOUBLE_EQ (sampler.getFilterCutoff(), 20000.0);
    EXPECT_DOUBLE_EQ (sampler.getFilterMix(), 1.0);
    EXPECT_DOUBLE_EQ (sampler.memberBendRange.load(), 48.0);
}

TEST (TriggerRecords, ACueAndARouteStartAtTheirDefaults)
{
    // Being const, the cue can't be altered between the checks, so they all see the state its
    // construction left.
    const TriggerCue cue;
    EXPECT_EQ (cue.note, 60);
    EXPECT_DOUBLE_EQ (cue.endBeat, -1.0);
    EXPECT_TRUE (cue.enabled);
    EXPECT_DOUBLE_EQ (cue.loopDur, -1.0);
    EXPECT_EQ (cue.sync, 0);
    EXPECT_TRUE (cue.name.isEmpty());

    TriggerModRoute route;
    EXPECT_TRUE (route.enabled);
    EXPECT_EQ (route.cc, 1);
    EXPECT_DOUBLE_EQ (route.anchor, 0.5);
    EXPECT_EQ (route.boundCue, -1);
    EXPECT_DOUBLE_EQ (route.outMin, -12.0);
    EXPECT_DOUBLE_EQ (route.outMax, 12.0);
}

TEST (TriggerRecords, AnEmptyRouteCurveBecomesTheDiagonalAndAOnePointCurveIsKept)
{
    TriggerModRoute empty;
    empty.ensureDefaultCurve();
    // The size is asserted, not merely expected, because the lines below index both points and
    // would read past the end of a shorter curve.
    ASSERT_EQ (empty.curve.size(), 2u);
    EXPECT_DOUBLE_EQ (empty.curve[0].time, 0.0);
    EXPECT_DOUBLE_EQ (empty.curve[0].value, 0.0);
    EXPECT_DOUBLE_EQ (empty.curve[1].time, 1.0);
    EXPECT_DOUBLE_EQ (empty.curve[1].value, 1.0);
    EXPECT_FALSE (empty.curve[1].hasHandles());

    TriggerModRoute single;
    // One point is the edge case: the default is filled in only when the curve is empty, not
    // whenever it has fewer than two points. The point (0.3, 0.8) must therefore survive alone.
    single.curve.emplace_back (0.3, 0.8);
    single.ensureDefaultCurve();
    ASSERT_EQ (single.curve.size(), 1u);
    EXPECT_DOUBLE_EQ (single.curve[0].value, 0.8);
}

TEST (KeyNoteSettingsRecord, aNewPerKeySettingIsNamelessNotAutoColouredAndGreen)
{
    const KeyNoteSettings fresh;
    EXPECT_TRUE (fresh.customName.isEmpty());
    EXPECT_FALSE (fresh.autoColour);
    // The low three bytes are 0x22, 0xC5 and 0x5E; the middle one, green, is the largest.
    EXPECT_EQ (fresh.colour, 0xFF22C55Eu);
}
