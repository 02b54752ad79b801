// The output stage that both built-in instruments end each block with: per-sample gain smoothing
// towards the level's linear gain, then a soft clip above 0.8 that never exceeds full scale.
#pragma once

namespace BuiltInOutputStage
{
/** Level at or below which the gain target is silence. */
constexpr float silenceLevelDb = -59.0f;
constexpr float softClipKnee = 0.8f;

float gainForLevelDb (float levelDb) noexcept;

/** The knee-above-0.8 soft clip. */
float softClip (float x) noexcept;

/** The same clip over a block, in place, within a few units in the last place of the one above. */
void softClip (float* samples, int numSamples) noexcept;

/** Smooths `smoothedGain` towards `target` per sample, applies it to both channels, then clips. */
void apply (float* left, float* right, int numSamples, float target, float& smoothedGain) noexcept;
}
