// VoiceEngine: the hand-overs with the voice settings that need no lock: the readings of the
// latest frame, the pitch range heard, the hits described for pad teaching and the trigger kit.
#include "voice/VoiceEngine.h"

#include <algorithm>

namespace
{
constexpr float kLowestSeenNote = 12.0f, kHighestSeenNote = 127.0f;
constexpr float kSeenConfidence = 0.55f;
constexpr int kBandReadAttempts = 3;
} // namespace

void VoiceEngine::noteFrameReadings (const PitchTracker::Frame& frame) noexcept
{
    // The routes of a held note show the vowel from their stored inputs (raw, and after the vowel
    // tune); without one the positions follow the frame, so that the guided setup reads the voice
    // also while no note sounds. An axis the frame does not know keeps its last value.
    if (frame.jaw >= 0.0f)
    {
        rawVowelJaw.store (frame.jaw, std::memory_order_relaxed);
        tunedVowelJaw.store (frame.jaw, std::memory_order_relaxed);
    }
    if (frame.tongue >= 0.0f)
    {
        rawVowelTongue.store (frame.tongue, std::memory_order_relaxed);
        tunedVowelTongue.store (frame.tongue, std::memory_order_relaxed);
    }
    currentF1Hz.store (juce::jmax (frame.f1Hz, 0.0f), std::memory_order_relaxed);
    currentF2Hz.store (juce::jmax (frame.f2Hz, 0.0f), std::memory_order_relaxed);
    currentBrightness.store (frame.brightness, std::memory_order_relaxed);
    currentResonance.store (frame.formantClarity, std::memory_order_relaxed);
    currentPitch.store (juce::jmax (frame.pitch, 0.0f), std::memory_order_relaxed);

    // rawPitch and its median over the last voiced frames, transposed; both -1 while unvoiced.
    if (! (frame.pitch > 0.0f))
    {
        smoothedCount = smoothedIndex = 0;
        rawPitch.store (-1.0f, std::memory_order_relaxed);
        smoothedPitch.store (-1.0f, std::memory_order_relaxed);
    }
    else
    {
        const float transposed = frame.pitch + (float) (12 * octaveShift.load (std::memory_order_relaxed)
                                                        + semitoneShift.load (std::memory_order_relaxed));
        rawPitch.store (transposed, std::memory_order_relaxed);
        smoothedRing[smoothedIndex] = transposed;
        smoothedIndex = (smoothedIndex + 1) % kSmoothedPitchFrames;
        smoothedCount = juce::jmin (smoothedCount + 1, kSmoothedPitchFrames);
        float recent[kSmoothedPitchFrames];
        std::copy (smoothedRing, smoothedRing + smoothedCount, recent);
        std::nth_element (recent, recent + smoothedCount / 2, recent + smoothedCount);
        smoothedPitch.store (recent[smoothedCount / 2], std::memory_order_relaxed);
    }

    // The displays show this frame: a frame without a shape (silence) matches no vowel. Without
    // calibrated vowels the tracker matches nothing and says -1 here.
    matchedVowelCloseness.store (juce::jlimit (0.0f, 1.0f, frame.vowelMargin), std::memory_order_relaxed);
    if (frame.vowelJaw >= 0.0f)
        matchedVowelJaw.store (frame.vowelJaw, std::memory_order_relaxed);
    if (frame.vowelTongue >= 0.0f)
        matchedVowelTongue.store (frame.vowelTongue, std::memory_order_relaxed);
    matchedVowel.store (frame.vowel, std::memory_order_relaxed);

    if (frame.pitch > kLowestSeenNote && frame.pitch < kHighestSeenNote && frame.confidence > kSeenConfidence)
    {
        // A reader resets both by exchange; a lost update only shortens one tick's span.
        const float lo = lowestPitchSeen.load (std::memory_order_relaxed);
        if (lo <= 0.0f || frame.pitch < lo)
            lowestPitchSeen.store (frame.pitch, std::memory_order_relaxed);
        if (frame.pitch > highestPitchSeen.load (std::memory_order_relaxed))
            highestPitchSeen.store (frame.pitch, std::memory_order_relaxed);
    }

    bandValuesSeq.fetch_add (1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    for (int i = 0; i < kNumBands; ++i)
        bandValues[(size_t) i].store (frame.shape[i], std::memory_order_relaxed);
    bandValuesSeq.fetch_add (1, std::memory_order_release);
}

void VoiceEngine::takePitchSeen (float& lowest, float& highest) noexcept
{
    lowest = lowestPitchSeen.exchange (0.0f);
    highest = highestPitchSeen.exchange (0.0f);
}

bool VoiceEngine::readBandValues (float (&out)[kNumBands]) const noexcept
{
    for (int attempt = 0; attempt < kBandReadAttempts; ++attempt)
    {
        const int before = bandValuesSeq.load (std::memory_order_acquire);
        if ((before & 1) != 0)
            continue;
        for (int i = 0; i < kNumBands; ++i)
            out[i] = bandValues[(size_t) i].load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        if (bandValuesSeq.load (std::memory_order_relaxed) == before)
            return true;
    }
    return false;
}

void VoiceEngine::publishTeachCapture (const TeachCapture& capture) noexcept
{
    teachCapture.write (teachCaptureSeq, capture);
}

void VoiceEngine::publishTriggerDiagnostic (const TriggerDiagnostic& diagnostic) noexcept
{
    triggerDiagnostic.write (triggerDiagSeq, diagnostic);
}

void VoiceEngine::publishTriggerKit (const TriggerKitPad* records, int count) noexcept
{
    count = juce::jlimit (0, TriggerKitPad::kMaxPads, count);
    thread_local TriggerKit staged {};
    for (int i = 0; i < count; ++i)
        staged[(size_t) i] = records[i];

    decltype (triggerKit)::beginWrite (triggerKitSeq);
    triggerKitCount.store (count, std::memory_order_relaxed);
    triggerKit.storeWords (staged, (size_t) count * sizeof (TriggerKitPad));
    decltype (triggerKit)::endWrite (triggerKitSeq);
}

bool VoiceEngine::readTriggerKit (TriggerKit& out, int& count) const noexcept
{
    int before = 0;
    if (! decltype (triggerKit)::beginRead (triggerKitSeq, before))
        return false;
    count = triggerKitCount.load (std::memory_order_relaxed);
    triggerKit.loadWords (out);
    return decltype (triggerKit)::endRead (triggerKitSeq, before);
}
