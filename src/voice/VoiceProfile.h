// A singer's calibration record: levels, gates, pitch range and vowel formants.
#pragma once

#include <juce_core/juce_core.h>

struct VoiceProfile
{
    static constexpr float kInputGainNotMeasured = 999.0f;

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
};
