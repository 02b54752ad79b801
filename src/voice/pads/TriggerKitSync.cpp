// Building the trigger kit: per-pad statistics, shared dimension weights, adaptive thresholds and
// the per-class limits, then the hand-over to the engine.
#include "voice/pads/TriggerKitSync.h"

#include <cmath>

namespace
{
// Builds the engine's trigger kit from the taught pads and hands it over. buildTriggerKit makes
// three passes: the first fills each record from the pad's class and settings and gathers means
// and variances per dimension, the second derives weights common to the kit, and the third
// combines them with the pad's own variance and sets its threshold. The order matters, because the
// common weights need the statistics of all the pads and the threshold needs the final weights.
constexpr int kDims = TriggerKitPad::kDims;
constexpr int kMaxTemplates = TriggerKitPad::kMaxTemplates;
constexpr int kMaxPads = TriggerKitPad::kMaxPads;
constexpr float kBrightnessWeight = 0.25f;
constexpr double kMinFramePeriodMs = 1.0;
constexpr float kMaxDecayDb = 18.0f;
constexpr int kMinTakesForStatistics = 2;
constexpr int kMinTemplatesForWeights = 3;
constexpr float kWeightFloor = 0.35f, kWeightCeiling = 3.0f;
constexpr float kMinVariance = 1e-6f;
constexpr float kRidgeShare = 0.1f, kRidgeFloor = 1e-6f;
constexpr float kMinThreshold = 0.52f, kMaxThreshold = 0.92f;
constexpr double kMinNorm = 1e-9;

/** The fixed limits of a sound class. */
struct ClassLimits
{
    int confirmFrames;
    float maxConfidence, levelSlackDb, brightnessTolerance, sustainRatio;
    bool isReject;
    float thresholdMargin;
};

// The result of padClass indexes this table, so the rows must stay in the numeric order of
// TriggerPadType.
constexpr ClassLimits kClassLimits[] = {
    { 2, 0.8f, 20.0f, 0.08f, 0.0f, false, 0.09f },   // Auto
    { 2, 0.9f, 24.0f, 0.2f, 0.0f, false, 0.12f },    // Kick
    { 2, 0.8f, 22.0f, 0.12f, 0.0f, false, 0.09f },   // Snare
    { 1, 0.78f, 12.0f, 0.08f, 0.3f, false, 0.09f },  // Hi-hat
    { 1, 0.8f, 14.0f, 0.08f, 0.0f, false, 0.09f },   // Click
    { 1, 2.0f, 60.0f, 1.0f, 0.0f, true, 0.09f },     // Reject: never refused as voiced
};

/** The pad's class: its own type, the detected one for Auto, Auto for a type no table row has. */
int padClass (const TriggerPad& pad)
{
    if (pad.type >= (int) TriggerPadType::kick && pad.type <= (int) TriggerPadType::reject)
        return pad.type;
    // An Auto pad with fewer than two takes stays Auto, because detectType does not judge so few.
    if (pad.type == (int) TriggerPadType::automatic)
        return (int) pad.detectType();
    // readPad takes the stored type as it is, so this return is what keeps an unknown number from
    // indexing outside the table.
    return (int) TriggerPadType::automatic;
}

// Mean of features 0 to 3 minus the mean of 12 to 15: 0.5 each against 0.1 each gives (2.0 - 0.4)
// * 0.25 = 0.4. TriggerPad::detectType uses the same formula.
float tiltOf (const float* t)
{
    return (t[0] + t[1] + t[2] + t[3] - t[12] - t[13] - t[14] - t[15]) * 0.25f;
}

// Cosine similarity with every dimension scaled by its weight: 1 for vectors that differ only by a
// positive factor. The floor under the norm makes an all-zero vector score 0 instead of dividing
// by zero. Weights must not be negative, or the square roots fail.
float weightedCosine (const float* a, const float* b, const float* w)
{
    double dot = 0.0, aa = 0.0, bb = 0.0;
    for (int i = 0; i < kDims; ++i)
    {
        dot += (double) w[i] * a[i] * b[i];
        aa += (double) w[i] * a[i] * a[i];
        bb += (double) w[i] * b[i] * b[i];
    }
    return (float) (dot / juce::jmax (std::sqrt (aa) * std::sqrt (bb), kMinNorm));
}

/** Working storage reused by every call, so that a sync allocates nothing. */
struct KitWorkspace
{
    float templates[kMaxPads][kMaxTemplates][kDims];
    float mean[kMaxPads][kDims];
    float variance[kMaxPads][kDims];
    float shared[kDims];
};
} // namespace

int buildTriggerKit (const std::vector<TriggerPad>& pads, double framePeriodMs, TriggerKitPad (&records)[kMaxPads])
{
    // Keeps the values of earlier calls, so the passes below may read only what this call wrote:
    // pads below count and templates below the pad's n.
    thread_local KitWorkspace work;
    const int count = juce::jmin ((int) pads.size(), kMaxPads);

    for (int p = 0; p < count; ++p)
    {
        const auto& pad = pads[(size_t) p];
        auto& r = records[p];
        // Wipes what an earlier pad left in this slot; fields not set below keep the defaults of
        // TriggerKitPad. Records from count upwards are not touched.
        r = TriggerKitPad();

        const auto& limits = kClassLimits[padClass (pad)];
        r.note = pad.note;
        r.velocityFromHit = pad.vel;
        r.cutSelf = pad.cutSelf;
        r.hasTemplate = pad.tmplN > 0;
        r.confirmFrames = limits.confirmFrames;
        r.maxConfidence = limits.maxConfidence;
        r.levelSlackDb = limits.levelSlackDb;
        r.brightnessTolerance = limits.brightnessTolerance;
        r.sustainRatio = limits.sustainRatio;
        r.isReject = limits.isReject;
        // Guard time in whole frames, at least one: 45 ms at a 10 ms period is 4.5 and rounds to
        // 5. The lower bound on the period prevents a division by zero.
        r.guardFrames = juce::jmax (1, (int) std::lround (pad.guardMs / juce::jmax (framePeriodMs, kMinFramePeriodMs)));

        const int n = juce::jlimit (0, kMaxTemplates, pad.takeCount);
        r.templateCount = n;
        auto& t = work.templates[p];
        for (int j = 0; j < n; ++j)
        {
            for (int i = 0; i < TriggerPad::kFeatures; ++i)
                t[j][i] = pad.bank[(size_t) j][(size_t) i];
            // Stored as one more dimension, so the statistics, weights and similarity below treat
            // brightness like any feature; 0.8 goes in as 0.2.
            t[j][kDims - 1] = pad.takeBr[(size_t) j] * kBrightnessWeight;
        }

        // Mean and variance over the takes, divided by n: values 1 and 3 give mean 2 and variance
        // 1. Without takes both are 0.
        for (int i = 0; i < kDims; ++i)
        {
            float sum = 0.0f;
            for (int j = 0; j < n; ++j)
                sum += t[j][i];
            const float m = n > 0 ? sum / (float) n : 0.0f;
            float spread = 0.0f;
            for (int j = 0; j < n; ++j)
                spread += (t[j][i] - m) * (t[j][i] - m);
            work.mean[p][i] = m;
            work.variance[p][i] = n > 0 ? spread / (float) n : 0.0f;
        }

        // A single take has no spread to learn from, so below two takes the record keeps its
        // default limits.
        if (n >= kMinTakesForStatistics)
        {
            float drop = 0.0f;
            float brLo = pad.takeBr[0], brHi = pad.takeBr[0];
            float tiltLo = tiltOf (t[0]), tiltHi = tiltLo;
            float dbLo = pad.takeDb[0], dbHi = pad.takeDb[0];
            for (int j = 0; j < n; ++j)
            {
                drop += pad.takeDb[(size_t) j] - pad.takeDbE[(size_t) j];
                brLo = juce::jmin (brLo, pad.takeBr[(size_t) j]);
                brHi = juce::jmax (brHi, pad.takeBr[(size_t) j]);
                tiltLo = juce::jmin (tiltLo, tiltOf (t[j]));
                tiltHi = juce::jmax (tiltHi, tiltOf (t[j]));
                dbLo = juce::jmin (dbLo, pad.takeDb[(size_t) j]);
                dbHi = juce::jmax (dbHi, pad.takeDb[(size_t) j]);
            }
            r.decayDb = juce::jlimit (0.0f, kMaxDecayDb, drop / (float) n);
            // The limits are the takes' own extremes. The constants act only when all takes lie
            // beyond them: if every level is above 0 dB, levelMinDb becomes 0.
            r.brightnessMin = juce::jmin (brLo, 1.0f);
            r.brightnessMax = juce::jmax (brHi, 0.0f);
            r.tiltMin = juce::jmin (tiltLo, 2.0f);
            r.tiltMax = juce::jmax (tiltHi, -2.0f);
            r.levelMinDb = juce::jmin (dbLo, 0.0f);
            r.levelMaxDb = juce::jmax (dbHi, -100.0f);
        }

        for (int i = 0; i < TriggerKitPad::kMeanDims; ++i)
            r.tmpl[i] = pad.tmpl[(size_t) i];
    }

    // Dimensions that separate the pads (spread of the pad means) against their spread within the
    // pads weigh up to three times as much; at least two pads with three templates are needed.
    int rich = 0;
    for (int p = 0; p < count; ++p)
        rich += records[p].templateCount >= kMinTemplatesForWeights ? 1 : 0;
    for (int i = 0; i < kDims; ++i)
    {
        work.shared[i] = 1.0f;
        if (rich < 2)
            continue;
        float g = 0.0f, within = 0.0f;
        for (int p = 0; p < count; ++p)
            if (records[p].templateCount >= kMinTemplatesForWeights)
            {
                g += work.mean[p][i];
                within += work.variance[p][i];
            }
        g /= (float) rich;
        within /= (float) rich;
        float between = 0.0f;
        for (int p = 0; p < count; ++p)
            if (records[p].templateCount >= kMinTemplatesForWeights)
                between += (work.mean[p][i] - g) * (work.mean[p][i] - g);
        between /= (float) rich;
        // A between of 0.04 over a within of 0.02 gives 0.35 + 2 = 2.35; a ratio of 5 is held at
        // 3. A dimension in which the pad means coincide still gets 0.35, so it is never ignored.
        work.shared[i] = juce::jmin (kWeightCeiling, kWeightFloor + between / juce::jmax (within, kMinVariance));
    }

    for (int p = 0; p < count; ++p)
    {
        auto& r = records[p];
        const int n = r.templateCount;
        if (n >= kMinTemplatesForWeights)
        {
            float total = 0.0f;
            for (int i = 0; i < kDims; ++i)
                total += work.variance[p][i];
            // Added to each variance so that a dimension in which the takes agree almost exactly
            // cannot take over the comparison. With a mean variance of 0.02 the ridge is about
            // 0.002, which then divides a dimension of zero variance. The small constant covers
            // takes that are all identical.
            const float ridge = kRidgeShare * total / (float) kDims + kRidgeFloor;
            for (int i = 0; i < kDims; ++i)
                r.weights[i] = work.shared[i] / (work.variance[p][i] + ridge);
        }

        for (int j = 0; j < n; ++j)
            for (int i = 0; i < kDims; ++i)
                r.templates[j][i] = work.templates[p][j][i];

        if (n >= kMinTemplatesForWeights)
        {
            // Just below how alike the pad's least typical take is to its nearest sibling.
            float minBest = 1.0f;
            for (int j = 0; j < n; ++j)
            {
                // The take itself is left out, since it would match itself with 1 and hide how far
                // it lies from the others.
                float best = -1.0f;
                for (int k = 0; k < n; ++k)
                    if (k != j)
                        best = juce::jmax (best, weightedCosine (r.templates[j], r.templates[k], r.weights));
                minBest = juce::jmin (minBest, best);
            }
            // If takes A and B match at 0.95, A and C at 0.88, and B and C at 0.85, the best
            // matches are 0.95, 0.95 and 0.88. minBest is 0.88, and a margin of 0.09 sets the
            // threshold to 0.79. The upper bound leaves near-identical takes some room for
            // variation.
            r.similarityThreshold = juce::jlimit (kMinThreshold, kMaxThreshold,
                                                  minBest - kClassLimits[padClass (pads[(size_t) p])].thresholdMargin);
        }
    }
    return count;
}

void syncTriggerKit (const std::vector<TriggerPad>& pads, bool triggersOn, VoiceEngine& engine)
{
    thread_local TriggerKitPad records[kMaxPads];
    const int count = buildTriggerKit (pads, engine.framePeriodMs.load(), records);
    // Published before the flag below is set, so matching is not switched on ahead of the kit it
    // needs.
    engine.publishTriggerKit (records, count);

    // Taught means a tmplN above 0, not a takeCount above 0. With no such pad the matcher is
    // switched off even when triggersOn is true.
    bool anyTaught = false;
    for (int p = 0; p < count; ++p)
        anyTaught = anyTaught || records[p].hasTemplate;
    engine.triggersActive.exchange (triggersOn && anyTaught);
}
