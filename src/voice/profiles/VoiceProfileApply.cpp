// Applying a voice profile: ranges, the brightness-to-F2 map, anchors, templates, range and chain.
#include "voice/profiles/VoiceProfileApply.h"

#include <cmath>

namespace
{
// A ratio, not an offset: dividing the lowest and multiplying the highest formant by it leaves
// equal room on both sides on a log scale.
constexpr float kRangeMargin = 1.12f;
constexpr float kDefaultF1Low = 250.0f, kDefaultF1High = 900.0f;
constexpr float kDefaultF2Low = 700.0f, kDefaultF2High = 2500.0f;
constexpr float kMinBrightnessSpan = 0.05f;
constexpr float kMinF2Ratio = 1.5f;
constexpr double kMinDenominator = 1e-9;
constexpr float kLowestFittedF2 = 200.0f, kHighestFittedF2 = 4500.0f;
constexpr float kDefaultLowNote = 36.0f, kDefaultHighNote = 84.0f;
constexpr float kMinRangeSpan = 1.0f;
// A level at or below this means no gate; gateLevel turns it into a threshold of 0.
constexpr float kNoGateDb = -100.0f;
// The engine's anchor slots run OO, EE, EH, AH, OH; profile vowels run OO, OH, AH, EH, EE.
constexpr int kAnchorSlot[VoiceProfile::numVowels] = { 0, 4, 3, 2, 1 };

struct F2Map
{
    float low = kDefaultF2Low, high = kDefaultF2High, brightLow = 0.0f, brightHigh = 1.0f;
};

/** A least-squares line of ln F2 over brightness, when the vowels' brightness spreads enough. */
F2Map brightnessMap (const VoiceProfile& p)
{
    F2Map map;
    if (! p.hasAllVowels())
        return map;

    float bMin = p.vowels[0].brightness, bMax = bMin, f2Min = p.vowels[0].f2, f2Max = f2Min;
    for (const auto& v : p.vowels)
    {
        bMin = juce::jmin (bMin, v.brightness);
        bMax = juce::jmax (bMax, v.brightness);
        f2Min = juce::jmin (f2Min, v.f2);
        f2Max = juce::jmax (f2Max, v.f2);
    }

    // The vowels are too alike in brightness for a slope to mean much. Their own F2 extremes then
    // spread over brightness 0..1, provided the highest is more than 1.5 times the lowest;
    // otherwise the default map stands.
    if (bMax - bMin < kMinBrightnessSpan)
    {
        if (f2Max > kMinF2Ratio * f2Min)
            map = { f2Min, f2Max, 0.0f, 1.0f };
        return map;
    }

    const double n = VoiceProfile::numVowels;
    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (const auto& v : p.vowels)
    {
        const double x = juce::jlimit (0.0f, 1.0f, v.brightness);
        const double y = std::log ((double) v.f2);
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }
    // Zero when all clamped brightness values coincide, which the spread test above does not rule
    // out: five values above 1 all become 1, giving 5 * 5 - 5 * 5 = 0. The division below needs
    // this guard.
    const double denominator = n * sxx - sx * sx;
    if (std::abs (denominator) < kMinDenominator)
        return { kDefaultF2Low, kDefaultF2High, bMin, bMax };

    const double slope = (n * sxy - sx * sy) / denominator;
    const double intercept = (sy - slope * sx) / n;
    // The ends widen to the measured extremes, so no vowel's F2 falls outside the map. It also
    // keeps low at or below high when the fitted line falls with brightness.
    const float low = juce::jmin (f2Min, (float) std::exp (slope * bMin + intercept));
    const float high = juce::jmax (f2Max, (float) std::exp (slope * bMax + intercept));
    if (high > kMinF2Ratio * low && low > kLowestFittedF2 && high < kHighestFittedF2)
        return { low, high, bMin, bMax };
    // A fit that is too narrow or implausible is dropped whole: the default F2 ends return
    // together with brightness 0..1, not bMin..bMax.
    return map;
}

float gateLevel (float db)
{
    // Decibels to linear amplitude: -40 dB gives 10^-2 = 0.01.
    return db > kNoGateDb ? std::pow (10.0f, db * 0.05f) : 0.0f;
}
} // namespace

float logPosition (float x, float low, float high) noexcept
{
    // Equal frequency ratios give equal steps: 500 between 250 and 1000 is ln 2 / ln 4 = 0.5. The
    // 1.01 floor keeps the divisor above zero when high equals low; low itself must be positive.
    const double value = std::log ((double) x / (double) low) / std::log (juce::jmax ((double) high / (double) low, 1.01));
    return (float) juce::jlimit (0.0, 1.0, value);
}

FormantSpan formantSpanOf (const VoiceProfile& p) noexcept
{
    FormantSpan span { kDefaultF1Low, kDefaultF1High, kDefaultF2Low, kDefaultF2High };
    if (p.hasAllVowels())
    {
        float f1Min = p.vowels[0].f1, f1Max = f1Min, f2Min = p.vowels[0].f2, f2Max = f2Min;
        for (const auto& v : p.vowels)
        {
            f1Min = juce::jmin (f1Min, v.f1);
            f1Max = juce::jmax (f1Max, v.f1);
            f2Min = juce::jmin (f2Min, v.f2);
            f2Max = juce::jmax (f2Max, v.f2);
        }
        // The margin also keeps the outermost vowels off the ends in logPosition: F1 from 300 to
        // 800 spans about 268 to 896, placing those two at about 0.09 and 0.91.
        span = { f1Min / kRangeMargin, f1Max * kRangeMargin, f2Min / kRangeMargin, f2Max * kRangeMargin };
    }
    return span;
}

void applyProfileToVoice (const VoiceProfile& p, InputRecorder& recorder, VoiceEngine& engine)
{
    const bool complete = p.hasAllVowels();
    const auto [f1Low, f1High, f2Low, f2High] = formantSpanOf (p);
    recorder.f1LowHz.exchange (f1Low);
    recorder.f1HighHz.exchange (f1High);
    recorder.f2LowHz.exchange (f2Low);
    recorder.f2HighHz.exchange (f2High);

    const auto map = brightnessMap (p);
    recorder.f2CurveLowHz.exchange (map.low);
    recorder.f2CurveHighHz.exchange (map.high);
    recorder.f2CurveBrightLow.exchange (map.brightLow);
    recorder.f2CurveBrightHigh.exchange (map.brightHigh);

    recorder.applyAnalysisSettings (recorder.tracker);

    VowelTemplateSet table;
    if (complete)
    {
        for (int i = 0; i < VoiceProfile::numVowels; ++i)
        {
            const auto& v = p.vowels[(size_t) i];
            const float f1Position = logPosition (v.f1, f1Low, f1High);
            const float f2Position = logPosition (v.f2, f2Low, f2High);
            // Positions are relative to the same span the tracker was just given, so the two must
            // change together. An incomplete profile leaves the engine's anchors as they were.
            engine.vowelCentreJaw[(size_t) kAnchorSlot[i]].exchange (f1Position);
            engine.vowelCentreTongue[(size_t) kAnchorSlot[i]].exchange (f2Position);

            for (const auto& shape : v.shapes)
            {
                // Once the table is full, further shapes are dropped, so the later vowels in
                // profile order lose theirs first.
                if (! shape.isPresent() || table.count >= VowelTemplateSet::kMaxTemplates)
                    continue;
                const int k = table.count++;
                std::copy (shape.v.begin(), shape.v.end(), table.shapes[k]);
                table.f0Hz[k] = shape.f0;
                table.tongue[k] = f2Position;
                table.jaw[k] = f1Position;
                // The label is the profile's vowel index, not the anchor slot: for i = 1 the
                // anchor goes to slot 4 but the label stays 1.
                table.label[k] = i;
            }
        }
    }

    // The analysis thread reads the active buffer: fill the other one, then switch to it.
    recorder.vowelTemplates = table;
    auto& tracker = recorder.tracker;
    const int active = tracker.activeTemplateSet.load (std::memory_order_acquire);
    tracker.templateSets[active == 0 ? 1 : 0] = table;
    // The release half of the exchange publishes the table written above, so it must stay after
    // that copy. An empty table selects -1, no set; from -1 the next fill goes to buffer 0.
    tracker.activeTemplateSet.exchange (table.count == 0 ? -1 : active == 0 ? 1 : 0, std::memory_order_acq_rel);

    // Both ends are replaced together: notes 48 to 49 span no more than 1, so the range becomes 36
    // to 84.
    const bool ranged = p.pitchHiNote > p.pitchLoNote + kMinRangeSpan;
    engine.pitchRangeLow.exchange (ranged ? p.pitchLoNote : kDefaultLowNote);
    engine.pitchRangeHigh.exchange (ranged ? p.pitchHiNote : kDefaultHighNote);

    if (p.haveChain)
    {
        engine.gateOn.exchange (gateLevel (p.gateOnDb));
        engine.gateOff.exchange (gateLevel (p.gateOffDb));
        engine.loudRangeLowDb.exchange (p.loudFloorDb);
        engine.loudRangeHighDb.exchange (0.0f);
        // The profile's gain yields to automatic gain, and a value at or above the limit is not
        // applied.
        if (p.inputGainDb < VoiceProfile::kGainMeasuredBelow && ! recorder.autoGain.load())
            recorder.inputGainDb.exchange (p.inputGainDb);
    }
}
