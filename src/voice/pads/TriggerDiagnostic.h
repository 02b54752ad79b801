// The voice engine's account of its last trigger decision: why a hit fired or did not. The engine
// publishes the latest one behind a sequence counter; the voice settings turn it into a readable
// line, a tip and a log entry.
#pragma once

/** What the engine decided about a hit (the code is carried as a float in the record). */
enum class TriggerVerdict
{
    noTemplate = 0,
    fired,
    shapeTooFar,
    ambiguous,
    tooQuiet,
    voiced,
    wrongTone,
    guarded,
    wrongBalance,
    diedTooFast,
    background,
};

struct TriggerDiagnostic
{
    float score = 0.0f;           // similarity of the hit to the best pad
    float bar = 0.0f;             // that pad's similarity threshold
    float levelDb = 0.0f;         // hit level
    float floorReference = 0.0f;  // the pad's level low, dB: hits 20 dB under it are too quiet
    float clarity = 0.0f;         // pitch clarity of the hit
    float verdict = 0.0f;         // TriggerVerdict code
    float tone = 0.0f;            // brightness of the hit
    float balance = 0.0f;         // low-end balance of the hit
    float pad = -1.0f;            // index of the pad concerned; -1 or out of range: none
    float toneLow = 0.0f, toneHigh = 0.0f;   // the pad's takes' tone span
    float balanceBound = 0.0f;    // the pad's takes' lowest balance: a hit under it is thinner
    float balanceHigh = 0.0f;     // the pad's takes' highest balance: a hit over it is boomier
};

/** What the same decision was measured from, published behind its own counter so that the
    short record above stays cheap to read every tick. */
struct TriggerHitFeatures
{
    static constexpr int kNumFeatures = 32;

    /** 16 band means over the hit's frames after its first, then 16 changes since that frame. */
    float features[kNumFeatures] {};
    float brightness = 0.5f;      // mean frame brightness of the hit
    float levelDb = -60.0f;       // hit level, dB
};
