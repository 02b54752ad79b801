// The eight voices that play taught drum-pad samples once into the output, on a pad hit from the
// voice engine or a preview request from the voice settings panel. Audio thread, except
// padPreviewRequest (exchanged with the panel). The sample buffers belong to the processor and are
// read only while the audio thread holds their spin lock, which it tries once per block.
#pragma once

#include "platform/SpinLock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <atomic>
#include <cstdint>

/** A pad voice: plays pad `padIndex` from `playPosition` to the end of its sample. */
struct PadSampleVoice
{
    static constexpr int kFree = -1;

    std::int32_t padIndex = kFree;
    std::int32_t playPosition = 0;
    float gain = 1.0f;
};

/** A hit reported by the voice engine (its counter moves once per hit). */
struct PadHit
{
    int counter = 0;
    int pad = 0;
    int velocity = 127;
    bool cutSelf = false;
};

class PadSampleVoices
{
public:
    static constexpr int kNumVoices = 8;
    static constexpr int kNumSamples = 9;            // 8 pads and the panel's preview buffer
    static constexpr int kPreviewSample = 8;
    static constexpr int kMaxPad = 7;
    static constexpr int kNoRequest = -1;
    static constexpr float kPreviewGain = 0.9f;
    static constexpr float kVelocityGain = 0.75f;
    static constexpr float kMinHitGain = 0.25f;

    using Samples = std::array<juce::AudioBuffer<float>, kNumSamples>;
    /** Sample counts (0 = no sample): written by the panel under the lock, read here before the
        lock is tried to decide whether a hit starts a voice, hence atomics. */
    using Lengths = std::array<std::atomic<int>, kNumSamples>;

    void startPadVoice (int pad, float gain, bool cutSelf) noexcept;

    /** One block: the preview request, a new hit (when given), then the voices mixed into the
        output under one try of the lock. */
    void processBlock (juce::AudioBuffer<float>& output, const Samples& samples, const Lengths& lengths,
                       SpinLock& lock, const PadHit* hit) noexcept;

    const PadSampleVoice& getVoice (int index) const noexcept { return voices[(size_t) index]; }

    /** Any thread: voices that play this sample stop at the start of the next block (its sound was
        replaced; the voices belong to the audio thread, so it frees them itself). */
    void stopVoicesOfSample (int sampleIndex) noexcept
    {
        if (sampleIndex >= 0 && sampleIndex < kNumSamples)
            replacedSamples.fetch_or (1u << sampleIndex, std::memory_order_acq_rel);
    }

    std::atomic<int> padPreviewRequest { kNoRequest };

private:
    std::atomic<std::uint32_t> replacedSamples { 0 };
    std::array<PadSampleVoice, kNumVoices> voices {};
    int lastPadHitCount = 0;
};
