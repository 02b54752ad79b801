/*
 * Wraps decoded audio as a playable record and gives two helpers for editing its loop: a display
 * crossfade blended from the loop's two edges, and a search for a sign change near a frame. Both
 * read audio that stays fixed after construction. The crossfade is a snapshot of the loop as it
 * was at the call, so it has to be rebuilt after the loop changes.
 */
#include "instruments/BuiltInSamplerSample.h"

#include <cmath>
#include <cstdlib>

namespace
{
constexpr int kZeroCrossingSearchFrames = 256;
constexpr float kZeroCrossingThreshold = 1.0e-6f;
constexpr double kHalfPi = 1.57079632679489661923;
}

// length and channels are read from the audio member, not from the moved-from argument, so audio
// must stay declared before them in the class.
BuiltInSamplerSample::BuiltInSamplerSample (juce::AudioBuffer<float>&& decodedAudio, double fileSampleRate,
                                            const juce::String& sampleName)
    : audio (std::move (decodedAudio)),
      sampleRate (fileSampleRate),
      length (audio.getNumSamples()),
      channels (audio.getNumChannels()),
      name (sampleName)
{
    setLoop ({ 0, length });
}

void BuiltInSamplerSample::buildLoopCrossfade()
{
    const auto l = getLoop();
    if (getLoopMode() == loopOff || l.start >= l.end)
        return;

    // Half the loop is the cap, so head and tail never overlap: a 300-frame loop blends 150
    // frames, not 512.
    const auto n = std::min (crossfadeLength, (l.end - l.start) / 2);
    if (n <= 0 || channels <= 0)
    {
        crossfade.setSize (0, 0);
        return;
    }

    crossfade.setSize (channels, n);
    auto frame = [this] (int c, int i) { return i >= 0 && i < length ? audio.getSample (c, i) : 0.0f; };
    for (int c = 0; c < channels; ++c)
    {
        for (int j = 0; j < n; ++j)
        {
            // The angle runs from 0 (tail alone) to a quarter turn (head alone); n == 1 would
            // divide by zero.
            const auto a = n > 1 ? (double) j / (n - 1) * kHalfPi : 0.0;
            const auto v = frame (c, l.start + j) * std::sin (a) + frame (c, l.end - n + j) * std::cos (a);
            crossfade.setSample (c, j, (float) v);
        }
    }
}

int BuiltInSamplerSample::findNearestZeroCrossing (int position) const noexcept
{
    if (length < 2 || channels < 1)
        return position;

    const auto* x = audio.getReadPointer (0);
    int best = position;
    int bestDistance = -1;
    const auto last = std::min (position + kZeroCrossingSearchFrames, length - 1);
    // Starts at 1 because the loop reads x[i - 1].
    for (int i = std::max (position - kZeroCrossingSearchFrames, 1); i < last; ++i)
    {
        const auto before = x[i - 1];
        const auto after = x[i];
        // Both neighbours must clear the threshold, so near-silence does not count as a crossing.
        const bool crosses = (before > kZeroCrossingThreshold && after < -kZeroCrossingThreshold)
                          || (before < -kZeroCrossingThreshold && after > kZeroCrossingThreshold);
        if (! crosses)
            continue;

        const auto distance = std::abs (i - position);
        if (bestDistance < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
