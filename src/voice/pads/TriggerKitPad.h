// The voice engine's copy of one drum pad: its templates, weights, similarity threshold,
// acceptance limits and MIDI settings. The voice settings build the kit from their pads and hand
// it to the engine as a whole; the engine's matcher reads only this copy.
#pragma once

struct TriggerKitPad
{
    static constexpr int kMaxPads = 8;
    static constexpr int kMaxTemplates = 12;
    static constexpr int kDims = 33;    // 32 hit features and a quarter of the brightness
    static constexpr int kMeanDims = 16;

    float weights[kDims] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                             1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    float templates[kMaxTemplates][kDims] {};
    int templateCount = 0;
    float tmpl[kMeanDims] {};
    float levelMinDb = -30.0f;
    float levelMaxDb = -6.0f;
    float decayDb = 6.0f;
    float brightnessMin = 0.0f;
    float brightnessMax = 1.0f;
    float similarityThreshold = 0.7f;
    int guardFrames = 5;
    int confirmFrames = 2;
    float maxConfidence = 0.8f;
    float levelSlackDb = 20.0f;
    float tiltMin = -2.0f;
    float tiltMax = 2.0f;
    float brightnessTolerance = 0.08f;
    bool cutSelf = false;
    float sustainRatio = 0.0f;
    bool isReject = false;
    int note = 36;
    bool velocityFromHit = true;
    bool hasTemplate = false;
};
