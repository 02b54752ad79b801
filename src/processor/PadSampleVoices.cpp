// PadSampleVoices: starting, stealing and mixing the drum-pad sample voices.
#include "processor/PadSampleVoices.h"

// Takes the lowest-numbered free voice, or steals one when all eight are busy. The sample's length
// is not checked here, so processBlock tests it before calling.
void PadSampleVoices::startPadVoice (int pad, float gain, bool cutSelf) noexcept
{
    // Freeing the pad's own voices before the search lets the new hit reuse one of them instead of
    // stealing another pad's.
    if (cutSelf)
        for (auto& voice : voices)
            if (voice.padIndex == pad)
                voice.padIndex = PadSampleVoice::kFree;

    int chosen = -1;
    for (int i = 0; i < kNumVoices && chosen < 0; ++i)
        if (voices[(size_t) i].padIndex == PadSampleVoice::kFree)
            chosen = i;

    if (chosen < 0)
    {
        // The voice that has played longest is the least missed.
        chosen = 0;
        for (int i = 1; i < kNumVoices; ++i)
            if (voices[(size_t) i].playPosition > voices[(size_t) chosen].playPosition)
                chosen = i;
    }

    voices[(size_t) chosen] = { pad, 0, gain };
}

void PadSampleVoices::processBlock (juce::AudioBuffer<float>& output, const Samples& samples, const Lengths& lengths,
                                    SpinLock& lock, const PadHit* hit) noexcept
{
    // Runs before new starts, so a voice started below on the replaced sample survives. Bit 3
    // (value 8) frees the voices of pad 3; the test for >= 0 keeps free voices out of the shift.
    if (const auto replaced = replacedSamples.exchange (0, std::memory_order_acq_rel); replaced != 0)
        for (auto& voice : voices)
            if (voice.padIndex >= 0 && (replaced & (1u << voice.padIndex)) != 0)
                voice.padIndex = PadSampleVoice::kFree;

    const int request = padPreviewRequest.exchange (kNoRequest, std::memory_order_acq_rel);
    if (request >= 0)
    {
        const int pad = std::min (request, kPreviewSample);
        if (lengths[(size_t) pad].load (std::memory_order_acquire) > 0)
            startPadVoice (pad, kPreviewGain, true);
    }

    // Comparing counters makes a hit that is passed in again play only once.
    if (hit != nullptr && hit->counter != lastPadHitCount)
    {
        lastPadHitCount = hit->counter;
        const int pad = juce::jlimit (0, kMaxPad, hit->pad);
        // Velocity 127 gives 0.75 + 0.25 = 1.0; velocity 64 gives about 0.63.
        if (lengths[(size_t) pad].load (std::memory_order_acquire) > 0)
            startPadVoice (pad, (float) hit->velocity * kVelocityGain / 127.0f + kMinHitGain, hit->cutSelf);
    }

    // A panel loading a sample holds the lock: voices pause for this block instead of waiting.
    const SpinLock::ScopedTry scoped (lock);
    // Voices started above keep position 0 and sound from the next block that gets the lock.
    if (! scoped.isLocked())
        return;

    const int blockSamples = output.getNumSamples();
    for (auto& voice : voices)
    {
        if (voice.padIndex < 0)
            continue;

        const auto& sample = samples[(size_t) voice.padIndex];
        const int length = std::min (lengths[(size_t) voice.padIndex].load (std::memory_order_acquire), sample.getNumSamples());
        // With length 1000, position 900 and a 512-sample block, n is 100 and the voice is freed
        // below.
        const int n = std::min (blockSamples, length - voice.playPosition);
        if (n > 0 && sample.getNumChannels() > 0)
        {
            // A mono sample feeds every output channel, because the source channel is capped at
            // its last one.
            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                output.addFrom (ch, 0, sample, std::min (ch, sample.getNumChannels() - 1), voice.playPosition, n, voice.gain);
            voice.playPosition += n;
        }

        if (voice.playPosition >= length)
            voice.padIndex = PadSampleVoice::kFree;
    }
}
