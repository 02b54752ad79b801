// VoiceEngine: drum pads: following a hit through its first frames, matching it against the kit,
// firing the pad, describing hits for teaching and the round-trip latency test.
#include "voice/VoiceEngine.h"

#include <algorithm>

namespace
{
constexpr float kTeachThreshold = 0.02f, kMaxThreshold = 0.1f;
// A hit opens above the threshold but turns quiet only below this share of it, so a level hovering
// at the threshold does not open hit after hit: 0.1 to open, under 0.035 to release.
constexpr float kReleaseShare = 0.35f;
constexpr int kTeachQuietFrames = 8, kQuietFrames = 3, kTeachCooldownFrames = 40;
constexpr int kLatencyTimeoutFrames = 899;
constexpr float kAmbiguousMargin = 0.03f, kEarlyMargin = 0.1f, kTiltTolerance = 0.12f;
constexpr int kPadNoteOffFrames = 7, kVoiceSuppressionFrames = 14;
constexpr float kNoScore = -1.0e9f;
constexpr int kVoiceChannel = 16;
constexpr double kGuardFirstHitWaitMs = 10000.0, kGuardSecondHitWaitMs = 2000.0;

// Weighted cosine; a null `w` means equal weights. The floor under the divisor makes an all-zero
// shape score 0 instead of dividing by zero.
float cosineOf (const float* x, const float* t, const float* w, int dims) noexcept
{
    double dot = 0.0, xx = 0.0, tt = 0.0;
    for (int k = 0; k < dims; ++k)
    {
        const double wk = w != nullptr ? w[k] : 1.0;
        dot += wk * x[k] * t[k];
        xx += wk * x[k] * x[k];
        tt += wk * t[k] * t[k];
    }
    return (float) (dot / juce::jmax (std::sqrt (xx) * std::sqrt (tt), 1.0e-9));
}

/** A shape the tracker measured is unit length; the hit's first shape stays all zeros until one of
    its frames after the onset frame has measured the sound. */
bool isMeasuredShape (const float* shape) noexcept
{
    for (int i = 0; i < VoiceEngine::kNumBands; ++i)
        if (shape[i] != 0.0f)
            return true;
    return false;
}

float levelDb (float level) noexcept
{
    return juce::jmax (20.0f * std::log10 (juce::jmax (level, 0.00001f)), -60.0f);
}
} // namespace

// Carries one tracker frame through the hit's states. The frame whose peak passes the threshold
// only opens the hit; later frames add to its sums until `hitState` goes from -2 (undecided) to -1
// (decided), and a run of quiet frames closes it. While teaching, no pad is matched and the closed
// hit is published as a capture.
void VoiceEngine::matchTriggerFrame (const PitchTracker::Frame& frame) noexcept
{
    // The kit is copied again only when the voice settings have replaced it.
    if (const int seq = triggerKitSeq.load (std::memory_order_acquire); seq != kitSeqSeen && (seq & 1) == 0)
    {
        // Reading into a local copy keeps the current kit in use when the read fails, and
        // `kitSeqSeen` then stays behind, so the next frame tries again. An odd sequence number
        // marks a write in progress and is skipped.
        TriggerKit fresh;
        int count = 0;
        if (readTriggerKit (fresh, count))
        {
            kit = fresh;
            kitCount = count;
            kitSeqSeen = seq;
        }
    }

    const bool late = useLateShape.load (std::memory_order_relaxed) && frame.lateShapeValid;
    const bool measured = late || frame.shapeValid;
    const float* shape = late ? frame.lateShape : frame.shape;
    float brightness = late ? frame.lateTilt : frame.brightness;
    const bool teaching = teachArmed.load (std::memory_order_relaxed);
    const double period = framePeriodMs.load (std::memory_order_relaxed);

    // This has to run before the onset test below, so that the second hit's own frame is counted:
    // onsets 9 frames apart measure as 9 periods.
    stepGuardMeasurement (period);

    // A test called off half-way starts from its first hit again when it is armed next.
    if (! latencyArmed.load (std::memory_order_relaxed))
        latencyFrames = -1;
    else if (latencyFrames >= 0 && ++latencyFrames > kLatencyTimeoutFrames)
    {
        // -2 reports a timeout. It can strike only after the first hit, because `latencyFrames`
        // stays at -1 until then.
        latencyResultMs.store (-2.0f);
        latencyArmed.store (false);
        latencyFrames = -1;
    }

    float threshold = kTeachThreshold;
    if (! teaching)
    {
        // The quietest taught pad sets the onset threshold, 6 dB under its minimum level: a
        // minimum of -20 dB gives -26 dB, about 0.05. The result is kept between 0.02 and 0.1.
        // With no template in the kit `m` stays huge and the highest threshold applies.
        float m = 1.0e9f;
        for (int p = 0; p < kitCount; ++p)
            if (kit[(size_t) p].hasTemplate)
            {
                const float low = kit[(size_t) p].levelMinDb - 6.0f;
                m = juce::jmin (m, low <= -100.0f ? 0.0f : std::pow (10.0f, low / 20.0f));
            }
        threshold = m >= 1.0f ? kMaxThreshold : juce::jlimit (kTeachThreshold, kMaxThreshold, m);
    }

    if (! inHit)
    {
        if (teaching && teachCooldown > 0)
        {
            --teachCooldown;
            return;
        }
        if (frame.peak <= threshold)
            return;
        inHit = true;
        noteGuardMeasurementOnset (period);
        if (latencyArmed.load (std::memory_order_relaxed))
        {
            if (latencyFrames < 0)
                latencyFrames = 0;
            else if (latencyFrames > 3)
            {
                latencyResultMs.store ((float) (latencyFrames * period));
                latencyArmed.store (false);
                latencyFrames = -1;
            }
        }
        hitPeak = frame.peak;
        brightnessSum = brightness;
        brightnessCount = 1;
        quietFrames = 0;
        // The onset frame holds only what of the hit arrived during the last hop, from one sample
        // to a whole hop of it, at the tapered end of the window: its shape (or the lack of one,
        // when so short a piece fails the tracker's formant gate) tells where the window fell
        // rather than what the sound is. The hit's first measured frame stands in for it below.
        for (int i = 0; i < kNumBands; ++i)
            bandSums[i] = firstShape[i] = 0.0f;
        // The onset frame holds a place in the count although its sums are zero. The first
        // measured shape fills that place later, when it is multiplied by `summedFrames`.
        summedFrames = 1;
        hitMaxConfidence = frame.confidence;
        haveTemplate = false;
        hitState = -2;
        hitFrames = 0;
        return;
    }

    hitPeak = juce::jmax (hitPeak, frame.peak);
    const int wait = juce::jlimit (1, 3, trigWait.load (std::memory_order_relaxed));

    // Frames without a measured shape count as the hit as far as it is known: those before its
    // first measured frame take that frame's shape and brightness, later ones the hit's means so
    // far. Counted as zeros, they would make the same sound match at one hop phase and miss at
    // another.
    float heldShape[kNumBands];
    if (measured && ! isMeasuredShape (firstShape))
    {
        // The sums are overwritten, not added to. If the second frame after the onset is the first
        // measured one, `summedFrames` is 2, so the sums become twice its shape and the step below
        // adds the third share.
        for (int i = 0; i < kNumBands; ++i)
        {
            firstShape[i] = shape[i];
            bandSums[i] = shape[i] * (float) summedFrames;
        }
        brightnessSum = brightness * (float) brightnessCount;
    }
    else if (! measured && isMeasuredShape (firstShape))
    {
        for (int i = 0; i < kNumBands; ++i)
            heldShape[i] = bandSums[i] / (float) summedFrames;
        shape = heldShape;
        brightness = brightnessSum / (float) brightnessCount;
    }
    if (hitState == -2 && summedFrames < 4)
    {
        const int summedBefore = summedFrames;
        for (int i = 0; i < kNumBands; ++i)
            bandSums[i] += shape[i];
        ++summedFrames;
        brightnessSum += brightness;
        ++brightnessCount;
        hitMaxConfidence = juce::jmax (hitMaxConfidence, frame.confidence);
        // The taught shape is taken on the frame at which matching decides at the latest: the
        // second after the onset, or the third when `wait` is 3. The onset is included in
        // `summedBefore`, so 2 means the second frame after it.
        if (summedBefore == (wait == 3 ? 3 : 2))
        {
            templatePeak = hitPeak;
            for (int i = 0; i < kNumBands; ++i)
            {
                // The onset's place was filled with `firstShape`, so taking that away once and
                // dividing by one less leaves the mean of the later frames. Matching computes
                // `values` in the same way; changing only one of the two would make taught shapes
                // and hits incomparable.
                capturedTemplate[i] = summedFrames > 1 ? (bandSums[i] - firstShape[i]) / (float) (summedFrames - 1) : bandSums[i];
                capturedTemplate[kNumBands + i] = shape[i] - firstShape[i];
            }
            templateBrightness = brightnessSum / (float) brightnessCount;
            haveTemplate = true;
        }
    }

    // `quietFrames` is raised further down, so here it still counts earlier frames only: this is
    // at least the third quiet frame in a row.
    const bool released = frame.peak < kReleaseShare * threshold && quietFrames >= 2;

    if (hitState == -2 && ! teaching)
    {
        ++hitFrames;
        float values[TriggerKitPad::kDims];
        for (int i = 0; i < kNumBands; ++i)
        {
            values[i] = summedFrames >= 2 ? (bandSums[i] - firstShape[i]) / (float) (summedFrames - 1) : bandSums[i];
            values[kNumBands + i] = shape[i] - firstShape[i];
        }
        const float meanBrightness = brightnessCount > 0 ? brightnessSum / (float) brightnessCount : 0.5f;
        values[TriggerKitPad::kDims - 1] = 0.25f * meanBrightness;
        const float tilt = (values[0] + values[1] + values[2] + values[3] - values[12] - values[13] - values[14] - values[15]) * 0.25f;

        float best = kNoScore, second = kNoScore, bestSimilarity = 0.0f;
        int bestPad = -1;
        for (int p = 0; p < kitCount; ++p)
        {
            const auto& pad = kit[(size_t) p];
            if (! pad.hasTemplate)
                continue;
            float similarity = -1.0f;
            // A pad with several templates is as close as its best one, compared over the full
            // weighted vector; otherwise only the band means are compared, with equal weights.
            if (pad.templateCount > 0)
                for (int t = 0; t < juce::jmin (pad.templateCount, TriggerKitPad::kMaxTemplates); ++t)
                    similarity = juce::jmax (similarity, cosineOf (values, pad.templates[t], pad.weights, TriggerKitPad::kDims));
            else
                similarity = cosineOf (values, pad.tmpl, nullptr, kNumBands);
            // Ranking by the distance above each pad's own bar lets strict and loose pads compete:
            // a similarity of 0.90 over a bar of 0.80 scores 0.10 and beats 0.92 over 0.88, which
            // scores 0.04. On a tie the earlier pad stays best and the margin becomes 0.
            const float score = similarity - pad.similarityThreshold;
            if (score > best)
            {
                second = best;
                best = score;
                bestPad = p;
                bestSimilarity = similarity;
            }
            else if (score > second)
            {
                second = score;
            }
        }

        const float hitDb = levelDb (hitPeak);
        // The first test that applies names the verdict, so the order matters. A guarded pad is
        // reported as guarded even when it matches badly, and a reject pad is tested last: it has
        // to win and pass the other tests before it swallows the hit. With a single taught pad
        // `second` stays at `kNoScore`, which skips the ambiguity test.
        int code = kDecisionAccepted;
        const TriggerKitPad* pad = bestPad >= 0 ? &kit[(size_t) bestPad] : nullptr;
        if (pad == nullptr)
            code = kDecisionNoPad;
        else if (padGuard[(size_t) bestPad] > 0)
            code = kDecisionGuarded;
        else if (best < 0.0f)
            code = kDecisionBelowFloor;
        else if (second > -1.0e8f && best - second < kAmbiguousMargin)
            code = kDecisionAmbiguous;
        else if (hitDb < pad->levelMinDb - pad->levelSlackDb)
            code = kDecisionTooQuiet;
        else if (hitMaxConfidence >= pad->maxConfidence)
            code = kDecisionTooTonal;
        else if (meanBrightness < pad->brightnessMin - pad->brightnessTolerance || meanBrightness > pad->brightnessMax + pad->brightnessTolerance)
            code = kDecisionBrightness;
        else if (tilt < pad->tiltMin - kTiltTolerance || tilt > pad->tiltMax + kTiltTolerance)
            code = kDecisionTilt;
        else if (pad->sustainRatio > 0.0f && frame.peak < pad->sustainRatio * hitPeak)
            code = kDecisionDecayed;
        else if (pad->isReject)
            code = kDecisionRejected;

        // Only an accepted hit may be decided early; other verdicts wait, as a later frame can
        // still change them. With `confirmFrames` at 2 and `wait` at 1 this can happen on the
        // first frame after the onset, if no other pad clears its bar or the winner leads by 0.1.
        const bool early = code == kDecisionAccepted && hitFrames >= juce::jmax (1, pad->confirmFrames - (wait == 1 ? 1 : 0))
                           && (second < 0.0f || best - second >= kEarlyMargin);
        if (hitFrames >= juce::jmax (2, wait) || released || early)
        {
            hitState = -1;
            TriggerDiagnostic decision;
            decision.score = bestSimilarity;
            decision.verdict = (float) code;
            decision.levelDb = hitDb;
            decision.clarity = hitMaxConfidence;
            decision.tone = meanBrightness;
            decision.balance = tilt;
            decision.pad = (float) bestPad;
            if (pad != nullptr)
            {
                decision.bar = pad->similarityThreshold;
                decision.floorReference = pad->levelMinDb;
                decision.toneLow = pad->brightnessMin;
                decision.toneHigh = pad->brightnessMax;
                decision.balanceBound = pad->tiltMin;
                decision.balanceHigh = pad->tiltMax;
            }
            publishTriggerDiagnostic (decision);
            TriggerHitFeatures hitFeatures;
            std::copy (values, values + TriggerHitFeatures::kNumFeatures, hitFeatures.features);
            hitFeatures.brightness = meanBrightness;
            hitFeatures.levelDb = hitDb;
            triggerHitFeatures.write (triggerHitFeaturesSeq, hitFeatures);
            if (code == kDecisionAccepted)
                firePad (bestPad);
        }
    }

    if (frame.peak < kReleaseShare * threshold)
    {
        // Quiet frames must follow one another, since a louder one resets the count. Teaching
        // needs eight instead of three, so a short dip does not split one example in two.
        if (++quietFrames >= (teaching ? kTeachQuietFrames : kQuietFrames))
        {
            inHit = false;
            if (teaching && summedFrames > 0)
            {
                TeachCapture capture;
                for (int i = 0; i < kNumBands; ++i)
                {
                    capture.features[i] = haveTemplate ? capturedTemplate[i] : bandSums[i] / (float) summedFrames;
                    capture.features[kNumBands + i] = haveTemplate ? capturedTemplate[kNumBands + i] : 0.0f;
                }
                capture.peakLevel = hitPeak;
                // The peak as it stood when the template was taken, whereas `peakLevel` also
                // covers what came after it.
                capture.identityLevel = haveTemplate ? templatePeak : hitPeak;
                capture.brightness = haveTemplate ? templateBrightness : brightnessSum / (float) juce::jmax (brightnessCount, 1);
                publishTeachCapture (capture);
                teachCooldown = kTeachCooldownFrames;
            }
            hitState = -1;
        }
    }
    else
    {
        quietFrames = 0;
    }
}

void VoiceEngine::stepGuardMeasurement (double periodMs) noexcept
{
    const int state = guardMeasureState.load (std::memory_order_relaxed);
    if (state == kGuardMeasureAsked)
    {
        // This frame is not counted, but an onset in it already serves as the first hit, because
        // `noteGuardMeasurementOnset` runs later in the same frame.
        guardMeasureFrames = 0;
        guardMeasureState.store (kGuardMeasureFirstHit);
        return;
    }
    if (state != kGuardMeasureFirstHit && state != kGuardMeasureSecondHit)
        return;
    // The singer gets a while to start, but the second hit has to follow the first closely: the
    // guard is meant for the fastest roll they play, and anything slower only reaches the cap.
    const double limitMs = state == kGuardMeasureFirstHit ? kGuardFirstHitWaitMs : kGuardSecondHitWaitMs;
    // The least period lets the wait run out even if the period is 0. With 10 ms frames the wait
    // for the second hit ends on frame 201, since exactly 2000 ms is still within the limit.
    if (++guardMeasureFrames * juce::jmax (periodMs, 0.01) > limitMs)
    {
        guardMeasureResult.store (-2.0f);
        guardMeasureState.store (0);
    }
}

void VoiceEngine::noteGuardMeasurementOnset (double periodMs) noexcept
{
    const int state = guardMeasureState.load (std::memory_order_relaxed);
    if (state == kGuardMeasureFirstHit)
    {
        guardMeasureFrames = 0;
        guardMeasureState.store (kGuardMeasureSecondHit);
    }
    else if (state == kGuardMeasureSecondHit)
    {
        // The result first: the panel reads the state only to see whether a measurement runs.
        guardMeasureResult.store ((float) (guardMeasureFrames * periodMs));
        guardMeasureState.store (0);
    }
}

void VoiceEngine::firePad (int index) noexcept
{
    if (! juce::isPositiveAndBelow (index, kitCount))
        return;
    const auto& pad = kit[(size_t) index];
    padGuard[(size_t) index] = juce::jmax (pad.guardFrames, 1);

    int velocity = 100;
    if (pad.velocityFromHit)
    {
        // Places the hit between the pad's two levels, at least 3 dB apart so the division holds.
        // With levels of -30 and -10 dB and `decayDb` at 0, a hit at -18 dB gives 0.6 and a
        // velocity of 86.
        const float v = (levelDb (hitPeak) + pad.decayDb - pad.levelMinDb) / juce::jmax (pad.levelMaxDb - pad.levelMinDb, 3.0f);
        velocity = v < 0.0f ? 25 : juce::jlimit (25, 127, (int) (juce::jmin (v, 1.0f) * 102.0f + 25.0f));
    }

    const bool heard = ! muteTriggers.load (std::memory_order_relaxed);
    if (heard)
    {
        // One pad note is remembered at a time, so the previous one has to be ended before the new
        // one replaces it.
        if (soundingPadNote >= 0)
            sendMidi (juce::MidiMessage::noteOff (kVoiceChannel, soundingPadNote));
        sendMidi (juce::MidiMessage::noteOn (kVoiceChannel, pad.note, (juce::uint8) velocity));
    }

    const int count = padHitRingCount.load (std::memory_order_relaxed);
    // The record is filled before the count is released, so a reader that acquires the new count
    // finds it written. Muted hits are recorded too.
    padHits[(size_t) (count % kHitCapacity)] = { hostBeat.load (std::memory_order_relaxed), pad.note, velocity };
    padHitRingCount.store (count + 1, std::memory_order_release);

    if (heard)
    {
        padHitIndex.store (index, std::memory_order_relaxed);
        padHitVelocity.store (velocity, std::memory_order_relaxed);
        padHitCutSelf.store (pad.cutSelf ? 1 : 0, std::memory_order_relaxed);
        padHitCounter.fetch_add (1, std::memory_order_release);
        soundingPadNote = pad.note;
    }
    padNoteOffCountdown = kPadNoteOffFrames;
    padSuppression = kVoiceSuppressionFrames;
    lastFiredPad.store (index, std::memory_order_relaxed);
    padFireCount.fetch_add (1, std::memory_order_release);   // readers that see it move find the pad
}

// Copies the hits still in the ring, oldest first, and returns how many were at or after
// `sinceBeat`. Each of the three arrays needs room for `kHitCapacity` entries. Once more hits than
// that have been fired, the older ones have been overwritten.
int VoiceEngine::collectTriggerHits (double* beats, int* notes, int* velocities, double sinceBeat) const noexcept
{
    const int count = padHitRingCount.load (std::memory_order_acquire);
    const int available = juce::jmin (count, kHitCapacity);
    int copied = 0;
    for (int i = count - available; i < count; ++i)
    {
        const auto& hit = padHits[(size_t) (i % kHitCapacity)];
        if (hit.beat < sinceBeat)
            continue;
        beats[copied] = hit.beat;
        notes[copied] = hit.note;
        velocities[copied] = hit.velocity;
        ++copied;
    }
    return copied;
}
