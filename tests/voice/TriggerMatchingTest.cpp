// The voice engine's drum-pad matcher as the panel meets it: every decision it publishes (each
// refusal code with its numbers), the guard countdown, velocity from the hit, the hit ring, the
// round-trip latency probe and the two-hit guard measurement, all driven by scripted frames.
#include "voice/VoiceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
constexpr double kFramePeriodMs = 5.0;
constexpr int kHop = 240;
constexpr double kRate = kHop * 1000.0 / kFramePeriodMs;

/** A hit: low bands strong, high bands weak (tilt 0.8), unvoiced, brightness 0.5. */
PitchTracker::Frame hitFrame (float peak = 0.5f)
{
    PitchTracker::Frame f;
    f.peak = peak;
    f.level = peak * 0.6f;
    f.confidence = 0.1f;
    f.brightness = 0.5f;
    for (int i = 0; i < PitchTracker::kShapeSize; ++i)
        f.shape[i] = i < 8 ? 1.0f : 0.2f;
    f.shapeValid = true;
    return f;
}

PitchTracker::Frame silence()
{
    PitchTracker::Frame f;
    f.shapeValid = true;
    return f;
}

/** A pad that matches hitFrame() exactly through one template. */
TriggerKitPad padForHit (int note = 36)
{
    const auto f = hitFrame();
    TriggerKitPad pad;
    pad.hasTemplate = true;
    pad.templateCount = 1;
    for (int i = 0; i < PitchTracker::kShapeSize; ++i)
        pad.templates[0][i] = f.shape[i];
    pad.templates[0][TriggerKitPad::kDims - 1] = 0.25f * f.brightness;
    pad.similarityThreshold = 0.8f;
    pad.note = note;
    return pad;
}

struct Matcher
{
    VoiceEngine engine;
    std::vector<juce::MidiMessage> sent;

    Matcher()
    {
        engine.prepare (kRate, kHop, 48.0, [this] (const juce::MidiMessage& m) { sent.push_back (m); });
        engine.triggersActive = true;
    }

    void kit (std::initializer_list<TriggerKitPad> pads)
    {
        std::vector<TriggerKitPad> records (pads);
        engine.publishTriggerKit (records.data(), (int) records.size());
    }

    void frames (const PitchTracker::Frame& f, int count)
    {
        for (int i = 0; i < count; ++i)
            engine.processFrame (f);
    }

    /** Three loud frames (enough for the decision), then the three quiet ones that end the hit. */
    void hit (const PitchTracker::Frame& f = hitFrame())
    {
        frames (f, 3);
        frames (silence(), 3);
    }

    TriggerDiagnostic lastDecision() const
    {
        TriggerDiagnostic d;
        int seq = 0;
        EXPECT_TRUE (engine.triggerDiagnostic.read (engine.triggerDiagSeq, d, seq));
        return d;
    }

    int fired() const { return engine.padFireCount.load(); }
};
} // namespace

TEST (TriggerMatching, eachRefusalIsPublishedWithItsCodeAndNothingFires)
{
    struct Case
    {
        const char* what;
        std::function<void (TriggerKitPad&)> pad;
        PitchTracker::Frame hit;
        int code;
    };
    auto quiet = hitFrame (0.025f);         // -32 dB: above the 0.02 onset, under the level low
    auto tonal = hitFrame();
    tonal.confidence = 0.85f;
    const Case cases[] = {
        { "too quiet", [] (TriggerKitPad& p) { p.levelMinDb = -30.0f; p.levelSlackDb = 0.0f; }, quiet, 4 },
        { "too tonal", [] (TriggerKitPad& p) { p.maxConfidence = 0.8f; }, tonal, 5 },
        { "too dull", [] (TriggerKitPad& p) { p.brightnessMin = 0.8f; }, hitFrame(), 6 },
        { "too much low end", [] (TriggerKitPad& p) { p.tiltMax = 0.5f; }, hitFrame(), 8 },   // tilt 0.8 > 0.62
        { "a reject pad", [] (TriggerKitPad& p) { p.isReject = true; }, hitFrame(), 10 },
    };
    for (const auto& c : cases)
    {
        Matcher m;
        auto pad = padForHit();
        c.pad (pad);
        m.kit ({ pad });
        m.hit (c.hit);
        const auto d = m.lastDecision();
        EXPECT_EQ ((int) d.verdict, c.code) << c.what;
        EXPECT_EQ ((int) d.pad, 0) << c.what;
        EXPECT_EQ (m.fired(), 0) << c.what;
    }

    // Died away before the decision: the peak of the deciding frame is under 0.9 of the hit's.
    Matcher m;
    auto pad = padForHit();
    pad.sustainRatio = 0.9f;
    m.kit ({ pad });
    m.frames (hitFrame (0.5f), 2);
    m.frames (hitFrame (0.3f), 1);
    m.frames (silence(), 3);
    EXPECT_EQ ((int) m.lastDecision().verdict, 9);
    EXPECT_EQ (m.fired(), 0);
}

TEST (TriggerMatching, anAcceptedHitCarriesThePadsNumbersIntoTheDecision)
{
    Matcher m;
    auto pad = padForHit();
    pad.levelMinDb = -24.0f;
    pad.brightnessMin = 0.3f;
    pad.brightnessMax = 0.7f;
    pad.tiltMin = -1.5f;
    pad.tiltMax = 1.25f;
    m.kit ({ pad });
    m.hit();
    const auto d = m.lastDecision();
    EXPECT_EQ ((int) d.verdict, 1);
    EXPECT_NEAR (d.score, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ (d.bar, 0.8f);
    EXPECT_NEAR (d.levelDb, -6.02f, 0.01f);
    EXPECT_FLOAT_EQ (d.floorReference, -24.0f);
    EXPECT_FLOAT_EQ (d.clarity, 0.1f);
    EXPECT_FLOAT_EQ (d.tone, 0.5f);
    EXPECT_NEAR (d.balance, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ (d.toneLow, 0.3f);
    EXPECT_FLOAT_EQ (d.toneHigh, 0.7f);
    EXPECT_FLOAT_EQ (d.balanceBound, -1.5f);
    EXPECT_FLOAT_EQ (d.balanceHigh, 1.25f);
    EXPECT_EQ (m.fired(), 1);
}

TEST (TriggerMatching, eachDecisionAlsoPublishesTheHitsFeaturesBrightnessAndLevel)
{
    Matcher m;
    m.kit ({ padForHit() });
    const int seqBefore = m.engine.triggerHitFeaturesSeq.load();
    auto later = hitFrame (0.4f);
    later.brightness = 0.8f;
    for (int i = 0; i < PitchTracker::kShapeSize; ++i)
        later.shape[i] = i < 8 ? 0.6f : 0.4f;
    m.frames (hitFrame(), 2);   // the onset and the first frame after it
    m.frames (later, 1);        // the deciding frame
    m.frames (silence(), 3);

    TriggerHitFeatures hit;
    int seq = 0;
    ASSERT_TRUE (m.engine.triggerHitFeatures.read (m.engine.triggerHitFeaturesSeq, hit, seq));
    EXPECT_EQ (seq, seqBefore + 2);   // written once, under its own counter
    for (int i = 0; i < PitchTracker::kShapeSize; ++i)
    {
        const float first = i < 8 ? 1.0f : 0.2f, last = i < 8 ? 0.6f : 0.4f;
        EXPECT_NEAR (hit.features[i], (first + last) / 2.0f, 1e-5f) << i;          // mean after the first frame
        EXPECT_NEAR (hit.features[PitchTracker::kShapeSize + i], last - first, 1e-5f) << i;   // change since it
    }
    EXPECT_NEAR (hit.brightness, (0.5f + 0.5f + 0.8f) / 3.0f, 1e-5f);
    EXPECT_NEAR (hit.levelDb, -6.02f, 0.01f);   // the hit's peak, 0.5
}

TEST (TriggerMatching, aFiredPadIsGuardedForItsGuardFramesThenFiresAgain)
{
    Matcher m;
    auto pad = padForHit();
    pad.guardFrames = 20;
    m.kit ({ pad });
    m.hit();   // fires on its third frame; six frames pass
    ASSERT_EQ (m.fired(), 1);
    m.hit();   // decided at frame 9: within the 20 guard frames
    EXPECT_EQ ((int) m.lastDecision().verdict, 7);
    EXPECT_EQ (m.fired(), 1);
    m.frames (silence(), 12);
    m.hit();
    EXPECT_EQ ((int) m.lastDecision().verdict, 1);
    EXPECT_EQ (m.fired(), 2);
}

TEST (TriggerMatching, velocityFollowsTheHitLevelAcrossThePadsRange)
{
    struct Case
    {
        const char* what;
        float peak, levelLow, levelHigh;
        bool fromHit;
        int velocity;
    };
    const Case cases[] = {
        { "a quarter up the range", 0.1f, -30.0f, 34.0f, true, 50 },   // (-20 + 6 + 30) / 64 = 0.25: 25.5 + 25
        { "above the range", 0.5f, -30.0f, -6.0f, true, 127 },        // v 1.25 is taken as 1
        { "below the range", 0.12f, -10.0f, 0.0f, true, 25 },         // (-18.4 + 6 + 10) < 0
        { "fixed velocity", 0.1f, -30.0f, -6.0f, false, 100 },
    };
    for (const auto& c : cases)
    {
        Matcher m;
        auto pad = padForHit (40);
        pad.levelMinDb = c.levelLow;
        pad.levelMaxDb = c.levelHigh;
        pad.decayDb = 6.0f;
        pad.velocityFromHit = c.fromHit;
        m.kit ({ pad });
        m.hit (hitFrame (c.peak));
        ASSERT_EQ (m.fired(), 1) << c.what;
        EXPECT_EQ (m.engine.padHitVelocity.load(), c.velocity) << c.what;
        const auto on = std::find_if (m.sent.begin(), m.sent.end(), [] (const auto& msg) { return msg.isNoteOn(); });
        ASSERT_NE (on, m.sent.end()) << c.what;
        EXPECT_EQ (on->getChannel(), 16) << c.what;
        EXPECT_EQ (on->getNoteNumber(), 40) << c.what;
        EXPECT_EQ (on->getVelocity(), c.velocity) << c.what;
    }
}

TEST (TriggerMatching, theHitRingKeepsTheNewest256Hits)
{
    Matcher m;
    auto pad = padForHit();
    pad.guardFrames = 1;
    m.kit ({ pad });
    for (int i = 0; i < 300; ++i)
    {
        m.engine.hostBeat = (double) i;
        m.hit();
    }
    ASSERT_EQ (m.fired(), 300);
    std::vector<double> beats (300);
    std::vector<int> notes (300), velocities (300);
    ASSERT_EQ (m.engine.collectTriggerHits (beats.data(), notes.data(), velocities.data(), 0.0), 256);
    EXPECT_DOUBLE_EQ (beats[0], 44.0);
    EXPECT_DOUBLE_EQ (beats[255], 299.0);
    EXPECT_EQ (m.engine.collectTriggerHits (beats.data(), notes.data(), velocities.data(), 290.0), 10);
    EXPECT_DOUBLE_EQ (beats[0], 290.0);
}

TEST (TriggerMatching, theLatencyProbeTimesTwoOnsetsOrGivesUpAfter900Frames)
{
    Matcher m;
    m.kit ({ padForHit() });
    m.engine.latencyArmed = true;
    m.hit();                     // the first onset starts the count
    m.frames (silence(), 14);    // the second onset comes 20 frames after the first
    m.hit();
    EXPECT_FALSE (m.engine.latencyArmed.load());
    EXPECT_FLOAT_EQ (m.engine.latencyResultMs.load(), 20.0f * (float) kFramePeriodMs);

    m.engine.latencyResultMs = -1.0f;
    m.engine.latencyArmed = true;
    m.hit();
    m.frames (silence(), 894);
    EXPECT_TRUE (m.engine.latencyArmed.load()) << "899 frames counted";
    m.frames (silence(), 1);
    EXPECT_FALSE (m.engine.latencyArmed.load());
    EXPECT_FLOAT_EQ (m.engine.latencyResultMs.load(), -2.0f);

    // Called off after its first onset, the next test counts from its own first hit.
    m.engine.latencyResultMs = -1.0f;
    m.engine.latencyArmed = true;
    m.hit();
    m.frames (silence(), 30);
    m.engine.latencyArmed = false;
    m.frames (silence(), 1);
    m.engine.latencyArmed = true;
    m.hit();
    EXPECT_TRUE (m.engine.latencyArmed.load()) << "the first hit after arming only starts the count";
    m.frames (silence(), 14);
    m.hit();
    EXPECT_FALSE (m.engine.latencyArmed.load());
    EXPECT_FLOAT_EQ (m.engine.latencyResultMs.load(), 20.0f * (float) kFramePeriodMs);
}

TEST (TriggerMatching, theGuardMeasurementTimesTheGapBetweenTwoOnsets)
{
    Matcher m;
    m.kit ({ padForHit() });
    m.engine.guardMeasureResult = -1.0f;
    m.engine.guardMeasureState = VoiceEngine::kGuardMeasureAsked;
    m.frames (silence(), 50);
    EXPECT_FLOAT_EQ (m.engine.guardMeasureResult.load(), -1.0f) << "nothing until two hits";
    m.hit();                   // onset, then five more frames
    m.frames (silence(), 6);   // the second onset 12 frames = 60 ms after the first
    m.hit();
    EXPECT_FLOAT_EQ (m.engine.guardMeasureResult.load(), 60.0f);
    EXPECT_EQ (m.engine.guardMeasureState.load(), 0);

    // One hit and then nothing: after two seconds the measurement gives up.
    m.engine.guardMeasureResult = -1.0f;
    m.engine.guardMeasureState = VoiceEngine::kGuardMeasureAsked;
    m.hit();
    m.frames (silence(), 2000 / (int) kFramePeriodMs);
    EXPECT_FLOAT_EQ (m.engine.guardMeasureResult.load(), -2.0f);
    EXPECT_EQ (m.engine.guardMeasureState.load(), 0);
}
