// One percussive hit as the voice engine describes it for pad teaching. The engine publishes the
// latest one behind a sequence counter; the voice settings turn each new one into a pad's take.
#pragma once

struct TeachCapture
{
    static constexpr int kNumFeatures = 32;
    static constexpr int kNumMeans = 16;    // features 0..15 are the means the pad template averages

    /** 16 feature means over the hit's first frames, then 16 changes since its onset. */
    float features[kNumFeatures] {};
    float peakLevel = 0.0f;         // linear peak of the whole hit
    float identityLevel = 0.0f;     // linear peak up to the moment the hit's identity is judged
    float brightness = 0.5f;        // mean frame brightness 0..1
};
