// A singer's calibration record: levels, gates, pitch range and vowel formants.
#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The measured sound of one vowel. */
struct VoiceProfileVowel
{
    static constexpr int kShapeSize = 18;

    std::array<float, kShapeSize> shape {};
    std::array<float, kShapeSize> shape2 {};
    float f1 = 0.0f;
    float f2 = 0.0f;
    float f1Spread = 0.0f;
    float f2Spread = 0.0f;
    float brightness = 0.0f;
    float reso = 0.0f;
    float f0 = 0.0f;
    int repetitions = 0;
};

struct VoiceProfile
{
    /** The vowels in the order OO, OH, AH, EH, EE. */
    enum Vowel { vowelOO = 0, vowelOH, vowelAH, vowelEH, vowelEE, numVowels };

    static constexpr float kInputGainNotMeasured = 999.0f;

    std::array<VoiceProfileVowel, numVowels> vowels {};
    juce::String name;
    float noiseFloorDb = -100.0f;
    float quietPeakDb = 0.0f;
    float loudPeakDb = 0.0f;
    bool haveLevels = false;
    float gateOnDb = 0.0f;
    float gateOffDb = 0.0f;
    float loudFloorDb = 0.0f;
    float inputGainDb = kInputGainNotMeasured;
    bool haveChain = false;
    int pitchLoNote = 0;
    int pitchHiNote = 0;

    /** Every vowel has repetitions and both formants: the profile can drive the vowel routes. */
    bool hasAllVowels() const noexcept
    {
        for (const auto& v : vowels)
            if (v.repetitions <= 0 || v.f1 <= 0.0f || v.f2 <= 0.0f)
                return false;
        return true;
    }
};
