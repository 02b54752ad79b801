// OutputMeters, VisualizerFeed and LatencyTestTone: the audio block's output-side extras.
#include "processor/OutputMeters.h"

#include <cmath>

namespace
{
    // Equal temperament around note 69 at 440 Hz, so pitch 81 gives 880. The pitch may be
    // fractional, which lets callers add a bend in semitones to the note number.
    double noteHz (double pitch) noexcept { return 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0); }
}

// Channels past the second count only toward the overall peak. A buffer without channels publishes
// zeros.
void OutputMeters::measure (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();
    float all = 0.0f, left = 0.0f, right = 0.0f;

    for (int ch = 0; ch < channels; ++ch)
    {
        const float peak = buffer.getMagnitude (ch, 0, n);
        all = std::max (all, peak);
        // Channel 0 fills both sides so that a mono buffer shows the same level left and right; a
        // second channel then replaces the right value.
        if (ch == 0)
            left = right = peak;
        else if (ch == 1)
            right = peak;
    }

    outputPeak.store (all, std::memory_order_relaxed);
    outputPeakLeft.store (left, std::memory_order_relaxed);
    outputPeakRight.store (right, std::memory_order_relaxed);
}

// The running sum and count outlive the call, so spans cross block borders: starting empty, a
// 100-sample block completes 6 entries and leaves 4 samples for the next block.
void OutputMeters::feedFeedbackRings (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() < 1)
        return;

    const float* samples = buffer.getReadPointer (0);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        outputSum += samples[i];
        if (++outputCount < kFeedbackSpan)
            continue;

        const std::uint32_t counter = feedbackWriteCounter.load (std::memory_order_relaxed);
        // The ring size divides 2^32, so the index stays continuous when the counter wraps.
        const auto index = (std::size_t) (counter % (std::uint32_t) kFeedbackRingSize);
        feedbackOutputRing[index].store (outputSum / (float) kFeedbackSpan, std::memory_order_relaxed);
        // The input mean divides by the number of voice samples added since the previous entry,
        // and is 0 when there were none.
        feedbackInputRing[index].store (inputCount > 0 ? inputSum / (float) inputCount : 0.0f, std::memory_order_relaxed);
        // Published last with release order, so a reader that acquires the new count also sees
        // both values of that entry.
        feedbackWriteCounter.store (counter + 1, std::memory_order_release);

        outputSum = inputSum = 0.0f;
        outputCount = inputCount = 0;
    }
}

//==================================================================================================
void VisualizerFeed::feed (const juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& outgoingMidi,
                           int memberBendRange) noexcept
{
    if (buffer.getNumChannels() > 0)
    {
        const float* left = buffer.getReadPointer (0);
        const float* right = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            scopeRingLeft.pushVisualizerSample (left[i]);
            scopeRingRight.pushVisualizerSample (right[i]);
        }
    }

    for (const auto event : outgoingMidi)
    {
        // Shorter messages have no third byte, and the code below reads data[2].
        if (event.numBytes < 3)
            continue;
        const int status = event.data[0] & 0xF0;
        const int channel = (event.data[0] & 0x0F) + 1;
        if (channel < kFirstChannel || channel > kLastChannel)
            continue;

        auto& entry = scopeChannelNotes[(size_t) channel];
        // A note-on with velocity 0 means note-off and falls through to the next branch. Each
        // channel holds one note, so a new note-on replaces the old one and clears its bend.
        if (status == 0x90 && event.data[2] > 0)
        {
            entry = { true, event.data[1], 0.0f };
            scopeLatestHz.store ((float) noteHz (entry.note), std::memory_order_relaxed);
        }
        else if ((status == 0x80 || status == 0x90) && entry.on && entry.note == event.data[1])
        {
            entry.on = false;
        }
        else if (status == 0xE0 && entry.on)
        {
            // Two 7-bit halves, low half first, centred on 8192. With a range of 48, value 12288
            // gives 0.5 x 48 = 24 semitones.
            const int value = event.data[1] | (event.data[2] << 7);
            entry.bend = (float) (value - 8192) / 8192.0f * (float) memberBendRange;
            scopeLatestHz.store ((float) noteHz (entry.note + entry.bend), std::memory_order_relaxed);
        }
    }

    float low = 0.0f, high = 0.0f;
    bool any = false;
    for (int ch = kFirstChannel; ch <= kLastChannel; ++ch)
    {
        const auto& entry = scopeChannelNotes[(size_t) ch];
        if (! entry.on)
            continue;
        const auto hz = (float) noteHz (entry.note + entry.bend);
        // The first sounding note seeds both limits; otherwise the initial 0 would always win the
        // minimum. With no note on, both stay 0.
        low = any ? std::min (low, hz) : hz;
        high = any ? std::max (high, hz) : hz;
        any = true;
    }
    scopeLowHz.store (low, std::memory_order_relaxed);
    scopeHighHz.store (high, std::memory_order_relaxed);
}

//==================================================================================================
void LatencyTestTone::render (juce::AudioBuffer<float>& buffer, double sampleRate) noexcept
{
    const int remaining = testToneRemaining.load (std::memory_order_acquire);
    if (remaining <= 0 || sampleRate <= 0.0)
        return;

    const int count = std::min (remaining, buffer.getNumSamples());
    const int fade = (int) (sampleRate * kFadeSeconds);
    const double step = juce::MathConstants<double>::twoPi * kFrequency / sampleRate;

    for (int i = 0; i < count; ++i)
    {
        const int left = remaining - i;
        // Fades the end linearly: at 48 kHz the fade is 96 samples, so 48 left gives gain 0.5. As
        // at least one sample is left here, a fade of 0 never divides.
        const float gain = left < fade ? (float) left / (float) fade : 1.0f;
        const auto value = (float) std::sin (testTonePhase) * kLevel * gain;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.addSample (ch, i, value);
        testTonePhase += step;
    }

    const int after = remaining - count;
    // The message thread may have restarted the tone meanwhile; that restart wins.
    int expected = remaining;
    testToneRemaining.compare_exchange_strong (expected, after, std::memory_order_acq_rel);
    // The next tone then starts at the sine's zero crossing, without a click.
    if (after == 0)
        testTonePhase = 0.0;
}
