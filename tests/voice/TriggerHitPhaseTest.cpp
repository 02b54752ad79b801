// Drum pads fed by the real tracker: a pad taught one beatboxed kick recognises the same kick
// wherever it falls against the analysis hop, with the tracker's late shape and without it.
#include "voice/PitchTracker.h"
#include "voice/VoiceEngine.h"
#include "voice/pads/TriggerKitSync.h"
#include "voice/pads/TriggerPad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kHop = 128;           // the live hop
constexpr int kLevelWindow = 926;   // the recorder's default 21 ms at 44.1 kHz
constexpr int kRestSamples = 8820;  // 0.2 s: the hit ends, the guard and the teaching pause run out

/** A beatboxed kick: 40 ms of noise falling away quickly; every call gives the same sound. */
std::vector<float> kick()
{
    std::vector<float> out;
    juce::Random random (7);
    for (int i = 0; i < (int) (0.04 * kRate); ++i)
        out.push_back (0.8f * std::exp (-(float) i / (0.01f * (float) kRate)) * (random.nextFloat() * 2.0f - 1.0f));
    return out;
}

struct LivePads
{
    PitchTracker tracker;
    VoiceEngine engine;

    explicit LivePads (bool lateShape)
    {
        tracker.prepare (kRate, kHop);
        tracker.levelWindow = kLevelWindow;
        tracker.lateAnalysisEnabled = lateShape;
        engine.prepare (kRate, kHop, 48.0, [] (const juce::MidiMessage&) {});
        rest (kRestSamples);
    }

    void feed (const std::vector<float>& samples)
    {
        PitchTracker::Frame frame;
        for (const float x : samples)
            if (tracker.pushSample (x, frame))
                engine.processFrame (frame);
    }

    void rest (int samples) { feed (std::vector<float> ((size_t) samples, 0.0f)); }

    /** Silence up to the point where the next sample lies `phase` samples after a frame boundary. */
    void restUntilPhase (int phase)
    {
        const int now = (int) (tracker.getPushedTotal() % kHop);
        rest ((phase - now + kHop) % kHop + kHop);
    }

    void teachOneKickAt (int phase)
    {
        restUntilPhase (phase);
        engine.teachArmed = true;
        const int before = engine.teachCaptureSeq.load();
        feed (kick());
        rest (kRestSamples);
        engine.teachArmed = false;

        TeachCapture capture;
        int seq = engine.teachCaptureSeq.load();
        ASSERT_NE (seq, before);
        ASSERT_TRUE (engine.teachCapture.read (engine.teachCaptureSeq, capture, seq));
        std::vector<TriggerPad> pads (1);
        auto& pad = pads[0];
        pad.name = "Kick";
        std::copy (capture.features, capture.features + TriggerPad::kFeatures, pad.bank[0].begin());
        std::copy (capture.features, capture.features + TriggerPad::kTemplateSize, pad.tmpl.begin());
        pad.takeDb[0] = takeLevelDb (capture.peakLevel);
        pad.takeDbE[0] = takeLevelDb (capture.identityLevel);
        pad.takeBr[0] = capture.brightness;
        pad.takeCount = pad.tmplN = 1;
        syncTriggerKit (pads, true, engine);
    }

    bool kickFiresAt (int phase)
    {
        restUntilPhase (phase);
        const int before = engine.padFireCount.load();
        feed (kick());
        rest (kRestSamples);
        return engine.padFireCount.load() > before;
    }
};
} // namespace

TEST (TriggerHitPhase, theSameKickFiresItsPadWhereverItFallsAgainstTheHop)
{
    // Teaching phase 100 puts so little of the kick into the onset frame that it fails the
    // tracker's formant gate; phase 0 gives the onset frame a whole hop of it.
    struct Case
    {
        bool lateShape;
        int teachPhase;
    };
    for (const auto& c : { Case { true, 0 }, Case { true, 100 }, Case { false, 0 }, Case { false, 100 } })
    {
        LivePads pads (c.lateShape);
        pads.teachOneKickAt (c.teachPhase);
        ASSERT_TRUE (pads.engine.triggersActive.load());
        for (int phase = 0; phase < kHop; phase += 4)
            EXPECT_TRUE (pads.kickFiresAt (phase)) << "late shape " << c.lateShape << ", taught at phase " << c.teachPhase
                                                   << ", heard at phase " << phase;
    }
}
