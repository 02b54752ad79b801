// Pitch of a loaded sample by normalised autocorrelation, as a MIDI note for the sampler's root.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace SampleRootDetection
{
constexpr int defaultRootNote = 60;
constexpr int maxWindowFrames = 4096;
constexpr double highestDetectableHz = 4000.0;
constexpr double lowestDetectableHz = 30.0;
/** Below this correlation the sample counts as unpitched and keeps the default root. */
constexpr double minCorrelation = 0.5;
/** A period counts as found at the first correlation peak within this fraction of the best one;
    multiples of the period correlate as well as the period itself and must not win. */
constexpr double peakFractionOfBest = 0.9;

/** Reads channel 0 of the first `length` frames; returns `defaultRootNote` when no pitch is found. */
int detectRootNote (const juce::AudioBuffer<float>& audio, int length, double sampleRate);
}
