// Reading a pad sample: decoding, resampling and the peak envelope.
#include "voice/pads/PadSampleFile.h"

#include "platform/AudioFileOpening.h"

#include <cmath>

namespace
{
// Loads the start of a sound file into a buffer at the processor's rate and measures its outline.
// The frames are decoded at the file's own rate, each channel is resampled, and the peaks are then
// taken from the first resampled channel. Both outputs are written only after the last check that
// can fail.
constexpr double kFallbackRate = 44100.0;
constexpr double kMaxSeconds = 4.0;
constexpr int kMaxChannels = 2;
} // namespace

bool readPadSampleFile (const juce::File& file, double targetRate, juce::AudioBuffer<float>& sample,
                        std::array<float, TriggerPad::kPeakBins>& peaks)
{
    juce::String refusal;
    return readPadSampleFile (file, targetRate, sample, peaks, refusal);
}

bool readPadSampleFile (const juce::File& file, double targetRate, juce::AudioBuffer<float>& sample,
                        std::array<float, TriggerPad::kPeakBins>& peaks, juce::String& refusal)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = openAudioFileReader (formats, file, refusal);
    if (reader == nullptr)
    {
        if (refusal.isEmpty())
            refusal = "No audio format the program reads takes it";
        return false;
    }
    if (reader->lengthInSamples <= 0 || reader->numChannels <= 0)
    {
        refusal = "It holds no audio";
        return false;
    }

    const double r = reader->sampleRate > 0.0 ? reader->sampleRate : kFallbackRate;
    const double R = targetRate > 0.0 ? targetRate : kFallbackRate;
    // The limit counts source frames: at 48000 Hz four seconds are 192000. Comparing as double
    // keeps the length of a very long file from overflowing the int.
    const auto m = (int) juce::jmin ((double) reader->lengthInSamples, r * kMaxSeconds);
    const int fileChannels = (int) reader->numChannels;
    // Reached when the file's rate is under 0.25 Hz, where four seconds hold less than one frame.
    if (m <= 0)
    {
        refusal = "It holds no audio";
        return false;
    }

    // Only the first two of the file's channels are ever heard.
    const int channels = fileChannels < 2 ? 1 : kMaxChannels;
    juce::AudioBuffer<float> source (channels, m);
    if (! reader->read (&source, 0, m, 0, true, true))
    {
        refusal = "Its audio could not be decoded";
        return false;
    }

    // Source frames per output frame. From 44100 to 48000 Hz it is 0.91875, so output frame 2
    // reads at 1.8375, between source frames 1 and 2.
    const double step = r / R;
    // m * R / r rather than m / step: the quotient by a rounded step loses the last sample of a
    // whole number of seconds.
    const int length = juce::jmax (1, (int) ((double) m * R / r));
    juce::AudioBuffer<float> result (channels, length);
    for (int c = 0; c < channels; ++c)
    {
        const float* x = source.getReadPointer (c);
        float* y = result.getWritePointer (c);
        if (step == 1.0)
        {
            for (int j = 0; j < length; ++j)
                y[j] = x[juce::jmin (j, m - 1)];
            continue;
        }
        for (int j = 0; j < length; ++j)
        {
            const double u = (double) j * step;
            // The last frame has no successor, so both reads stop at m - 1 and the end holds the
            // final value instead of reading past the buffer.
            const int k = juce::jmin ((int) u, m - 1);
            y[j] = x[k] + (x[juce::jmin (k + 1, m - 1)] - x[k]) * (float) (u - (double) k);
        }
    }

    // Every bin covers at least one sample, so a short sample still fills all 48.
    const float* first = result.getReadPointer (0);
    for (int i = 0; i < TriggerPad::kPeakBins; ++i)
    {
        // With 10 samples, bin 5 would run from 50 / 48 = 1 to 60 / 48 = 1 and be empty, so it is
        // widened to sample 1 alone.
        const int from = length * i / TriggerPad::kPeakBins;
        const int to = length * (i + 1) / TriggerPad::kPeakBins;
        const int end = juce::jmin (juce::jmax (to, from + 1), length);
        float peak = 0.0f;
        for (int s = from; s < end; ++s)
            peak = juce::jmax (peak, std::abs (first[s]));
        peaks[(size_t) i] = peak;
    }

    sample = std::move (result);
    return true;
}
