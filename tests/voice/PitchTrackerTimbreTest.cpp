// Spectrum, timbre and vowel features of the voice analyser on generated audio.
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <string>

using namespace testsignals;
using Frame = PitchTracker::Frame;

namespace
{
constexpr double kRate = 48000.0;

std::vector<float> sungVowel (const Vowel& v, double f0, double seconds, double vibratoCents = 20.0)
{
    Tone tone;
    tone.f0 = f0;
    tone.harmonics = 80;
    tone.vowel = &v;
    tone.vibratoHz = 5.0;
    tone.vibratoCents = vibratoCents;
    return render (tone, kRate, (int) (seconds * kRate));
}

std::vector<Frame> analyseVowel (const Vowel& v, double f0, double seconds = 0.5)
{
    PitchTracker t;
    t.prepare (kRate, 256);
    return analyseAll (t, sungVowel (v, f0, seconds));
}

// One template per vowel: the average timbre shape of the vowel sung at one pitch.
VowelTemplateSet templatesSungAt (double f0)
{
    VowelTemplateSet set;
    for (const auto& v : vowels())
    {
        float sum[VowelTemplateSet::kShapeSize] {};
        for (const auto& f : analyseVowel (v, f0))
            if (f.shapeValid)
                for (int g = 0; g < VowelTemplateSet::kShapeSize; ++g)
                    sum[g] += f.shape[g];
        double norm = 0.0;
        for (float s : sum)
            norm += (double) s * s;
        const int k = set.count++;
        for (int g = 0; g < VowelTemplateSet::kShapeSize; ++g)
            set.shapes[k][g] = (float) (sum[g] / std::sqrt (norm));
        set.f0Hz[k] = (float) f0;
        set.label[k] = v.label;
        set.jaw[k] = (float) juce::jlimit (0.0, 1.0, std::log (v.f1 / 250.0) / std::log (900.0 / 250.0));
        set.tongue[k] = (float) juce::jlimit (0.0, 1.0, std::log (v.f2 / 700.0) / std::log (2500.0 / 700.0));
    }
    return set;
}

void install (PitchTracker& t, const VowelTemplateSet& set)
{
    t.templateSets[1] = set;
    t.activeTemplateSet = 1;
}

} // namespace

TEST (PitchTrackerTimbre, hannWindowSumsToItsLengthAndStartsAndEndsAtZero)
{
    const auto w = makeHannWindow1024();
    ASSERT_EQ (w.size(), 1024u);
    EXPECT_NEAR (std::accumulate (w.begin(), w.end(), 0.0), 1024.0, 1e-2);
    EXPECT_FLOAT_EQ (w.front(), 0.0f);
    EXPECT_NEAR (w.back(), 0.0f, 1e-6f);
    EXPECT_NEAR (w[511], 2.0f, 5e-3f);
}

TEST (PitchTrackerTimbre, brightnessFollowsTheSpectralCentroidOnALogScale)
{
    struct Case { double hz; float brightness; };
    for (const auto& c : { Case { 300.0, 0.0f }, Case { 821.6, 0.5f }, Case { 1500.0, 1.0f }, Case { 3000.0, 1.0f } })
    {
        PitchTracker t;
        t.prepare (kRate, 256);
        const auto frames = analyseAll (t, sine (c.hz, kRate, 4096));
        EXPECT_NEAR (frames.back().brightness, c.brightness, 0.02f) << c.hz;
        EXPECT_NEAR (frames.back().noise, 0.0f, 0.01f) << c.hz;
    }
}

TEST (PitchTrackerTimbre, noiseAboveFiveKilohertzSkipsTheFormantAnalysis)
{
    PitchTracker t;
    t.prepare (kRate, 256);
    const auto frames = analyseAll (t, highPassedNoise (5500.0, kRate, 16384));
    for (size_t i = 4; i < frames.size(); ++i)
    {
        EXPECT_GT (frames[i].noise, 0.9f);
        EXPECT_FALSE (frames[i].shapeValid);
        EXPECT_EQ (frames[i].f1Hz, -1.0f);
        EXPECT_EQ (frames[i].jaw, -1.0f);
        EXPECT_EQ (frames[i].vowel, -1);
    }
}

// Vowels whose second formant stands out find both formants near where they were synthesised,
// at a low and a higher voice.
TEST (PitchTrackerTimbre, formantsOfSungVowelsLandNearTheSynthesisedOnes)
{
    for (double f0 : { 110.0, 140.0 })
        for (const auto& v : vowels())
        {
            const auto frames = analyseVowel (v, f0);
            const auto& f = frames.back();
            EXPECT_NEAR (f.f1Hz, v.f1, 0.1 * v.f1) << v.name << " at " << f0;
            if (v.f2 < 2000.0)   // the front vowel's weak F2 hides behind F1's linear mean
            {
                EXPECT_NEAR (f.f2Hz, v.f2, 0.1 * v.f2) << v.name << " at " << f0;
            }
            EXPECT_GE (f.formantClarity, 0.0f) << v.name;
        }
}

TEST (PitchTrackerTimbre, jawOpensWithFirstFormantAndTongueFrontsWithSecond)
{
    std::map<std::string, Frame> last;
    for (const auto& v : vowels())
        last[v.name] = analyseVowel (v, 120.0).back();
    EXPECT_GT (last["AH"].jaw, last["EH"].jaw);
    EXPECT_GT (last["EH"].jaw, last["OO"].jaw);
    EXPECT_GT (last["OH"].jaw, last["EE"].jaw);
    EXPECT_GT (last["EH"].tongue, last["AH"].tongue);
    EXPECT_GT (last["AH"].tongue, last["OO"].tongue);
}

TEST (PitchTrackerTimbre, jawIsWithheldForTheFirstThreeVoicedAnalyses)
{
    const auto frames = analyseVowel (vowels()[2], 130.0, 0.2);
    ASSERT_GT (frames.size(), 6u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GT (frames[(size_t) i].f1Hz, 0.0f) << i;
        EXPECT_EQ (frames[(size_t) i].jaw, -1.0f) << i;
    }
    EXPECT_GE (frames[3].jaw, 0.0f);
}

TEST (PitchTrackerTimbre, tongueIsSlewLimitedWhenTheVowelChanges)
{
    PitchTracker t;
    t.prepare (kRate, 256);
    auto signal = sungVowel (vowels()[3], 130.0, 0.4);          // EH, front
    const auto back = sungVowel (vowels()[0], 130.0, 0.4);      // OO, back
    signal.insert (signal.end(), back.begin(), back.end());
    float previous = -1.0f;
    float lowest = 1.0f;
    for (const auto& f : analyseAll (t, signal))
    {
        if (previous >= 0.0f && f.tongue >= 0.0f)
        {
            EXPECT_LE (std::abs (f.tongue - previous), 0.18f + 1e-5f);
        }
        if (f.tongue >= 0.0f)
        {
            previous = f.tongue;
            lowest = std::min (lowest, f.tongue);
        }
    }
    EXPECT_LT (lowest, 0.3f);
}

// Templates are taken from the vowels sung at 110 Hz; the test sings them higher and with more
// vibrato.
TEST (PitchTrackerTimbre, vowelsAreClassifiedByTheirCalibratedTemplates)
{
    const auto set = templatesSungAt (110.0);
    for (double f0 : { 130.0, 165.0 })
        for (const auto& v : vowels())
        {
            PitchTracker t;
            t.prepare (kRate, 256);
            install (t, set);
            int matched = 0, counted = 0;
            for (const auto& f : analyseAll (t, sungVowel (v, f0, 0.5, 40.0)))
            {
                if (! f.shapeValid)
                    continue;
                ++counted;
                matched += f.vowel == v.label ? 1 : 0;
            }
            EXPECT_GT (counted, 50) << v.name;
            EXPECT_GE (matched, counted * 9 / 10) << v.name << " at " << f0;
        }
}

TEST (PitchTrackerTimbre, calibratedFrontVowelPullsTheHiddenSecondFormantForward)
{
    PitchTracker t;
    t.prepare (kRate, 256);
    install (t, templatesSungAt (110.0));
    const auto frames = analyseAll (t, sungVowel (vowels()[4], 130.0, 0.8));
    EXPECT_EQ (frames.back().vowel, 4);
    EXPECT_GT (frames.back().tongue, 0.6f);
}

TEST (PitchTrackerTimbre, vowelMarginComesFromTheBestTemplateOfAnotherLabel)
{
    // The frame's shape is measured first; templates are then made relative to it.
    PitchTracker probe;
    probe.prepare (kRate, 256);
    const auto signal = sungVowel (vowels()[2], 130.0, 0.3);
    const Frame measured = analyseAll (probe, signal).back();
    ASSERT_TRUE (measured.shapeValid);

    struct Case { std::vector<int> labels; std::vector<float> mix; float margin; };
    // Template 0 is the measured shape; the others mix it with an orthogonal-ish direction.
    const Case cases[] = {
        { { 7 }, { 1.0f }, 1.0f },                     // one label only
        { { 7, 7 }, { 1.0f, 0.9f }, 1.0f },            // runner-up shares the label
        { { 7, 7, 3 }, { 1.0f, 0.99f, 0.9f }, -1.0f }, // margin from the other label
    };
    for (const auto& c : cases)
    {
        VowelTemplateSet set;
        set.count = (int) c.labels.size();
        for (int k = 0; k < set.count; ++k)
        {
            // mix x measured + sqrt(1 - mix^2) x e, with e orthogonal to measured.
            float e[16] {};
            e[0] = measured.shape[1];
            e[1] = -measured.shape[0];
            float n = std::sqrt (e[0] * e[0] + e[1] * e[1]);
            for (int g = 0; g < 16; ++g)
                set.shapes[k][g] = c.mix[(size_t) k] * measured.shape[g] + std::sqrt (1.0f - c.mix[(size_t) k] * c.mix[(size_t) k]) * e[g] / n;
            set.label[k] = c.labels[(size_t) k];
            set.tongue[k] = set.jaw[k] = 0.5f;
        }
        PitchTracker t;
        t.prepare (kRate, 256);
        install (t, set);
        const Frame f = analyseAll (t, signal).back();
        EXPECT_EQ (f.vowel, 7);
        // With a third label, the margin is 4 x (s1 - s3) with s1 close to 1 and s3 about 0.9.
        const float expected = c.margin >= 0.0f ? c.margin : juce::jlimit (0.0f, 1.0f, 4.0f * (1.0f - 0.9f));
        EXPECT_NEAR (f.vowelMargin, expected, c.margin >= 0.0f ? 1e-6f : 0.1f) << c.labels.size();
        EXPECT_FLOAT_EQ (f.vowelHold, 1.0f);   // the same label for far more than eight frames
    }
}

TEST (PitchTrackerTimbre, heldTemplateValuesOverrideTheMeasuredJaw)
{
    // A single template carrying jaw 1 with full lean, confidence and hold: the jaw target is the
    // template's value whatever F1 says.
    PitchTracker probe;
    probe.prepare (kRate, 256);
    const auto signal = sungVowel (vowels()[0], 130.0, 1.0);   // OO: a closed jaw by its F1
    const Frame measured = analyseAll (probe, signal).back();

    VowelTemplateSet set;
    set.count = 1;
    std::copy (measured.shape, measured.shape + 16, set.shapes[0]);
    set.label[0] = 0;
    set.jaw[0] = 1.0f;
    set.tongue[0] = 0.5f;
    PitchTracker t;
    t.prepare (kRate, 256);
    t.vowelLean = 1.0f;
    install (t, set);
    const auto frames = analyseAll (t, signal);
    EXPECT_GT (frames.back().vowelConfidence, 0.99f);
    EXPECT_NEAR (frames.back().jaw, 1.0f, 1e-4f);
}

TEST (PitchTrackerTimbre, lateShapeIsComputedOnlyWhenAsked)
{
    for (bool late : { false, true })
    {
        PitchTracker t;
        t.prepare (kRate, 256);
        t.lateAnalysisEnabled = late;
        const auto f = analyseAll (t, sungVowel (vowels()[2], 130.0, 0.2)).back();
        EXPECT_EQ (f.lateShapeValid, late);
        if (late)
        {
            double norm = 0.0;
            for (float v : f.lateShape)
                norm += (double) v * v;
            EXPECT_NEAR (norm, 1.0, 1e-4);
            EXPECT_GT (f.lateTilt, 0.0f);
            EXPECT_LT (f.lateTilt, 1.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ (f.lateTilt, 0.5f);
        }
    }
}
