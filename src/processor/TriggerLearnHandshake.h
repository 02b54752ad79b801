// Learning a trigger cue's key from the next note played. The message thread arms a cue and
// advances the generation on every start or cancel; the audio thread posts at most one result,
// stamped with the generation it saw, and the message thread applies it only when that generation
// and cue are still the armed ones, so a result posted before a cancel is discarded.
#pragma once

#include <atomic>
#include <cstdint>

class TriggerLearnHandshake
{
public:
    static constexpr int kNoCue = -1;

    /** Written by the message thread. */
    std::atomic<std::int64_t> learnGeneration { 0 };
    std::atomic<int> armedLearnCue { kNoCue };

    /** Audio thread: false when a result is already pending (that one is kept). */
    bool postLearnedTriggerNote (int cue, int note, int channel, std::int64_t token) noexcept
    {
        if (learnPending.load (std::memory_order_acquire))
            return false;
        learnCue.store (cue, std::memory_order_relaxed);
        learnNote.store (note, std::memory_order_relaxed);
        learnChannel.store (channel, std::memory_order_relaxed);
        learnToken.store (token, std::memory_order_relaxed);
        learnPending.store (true, std::memory_order_release);
        return true;
    }

    bool isPending() const noexcept { return learnPending.load (std::memory_order_acquire); }

    /** Message thread: the pending result when it still matches the armed request (cue and note
        validated against cueCount); the pending result is cleared in every case. On success the
        request is disarmed. */
    bool takeLearnedTriggerNote (int cueCount, int& cueOut, int& noteOut) noexcept
    {
        if (! learnPending.load (std::memory_order_acquire))
            return false;

        const int cue = learnCue.load (std::memory_order_relaxed);
        const int note = learnNote.load (std::memory_order_relaxed);
        const bool valid = learnToken.load (std::memory_order_relaxed) == learnGeneration.load (std::memory_order_acquire)
                           && cue == armedLearnCue.load (std::memory_order_acquire)
                           && cue >= 0 && cue < cueCount && note >= 0 && note <= 127;
        learnPending.store (false, std::memory_order_release);

        if (! valid)
            return false;

        cueOut = cue;
        noteOut = note;
        armedLearnCue.store (kNoCue, std::memory_order_release);
        return true;
    }

    /** Message thread: ends any request; returns the cue that was armed. */
    int cancelTriggerLearn() noexcept
    {
        // Two steps keep the generation even, so the next request can be accepted.
        learnGeneration.fetch_add (2, std::memory_order_acq_rel);
        const int previous = armedLearnCue.exchange (kNoCue, std::memory_order_acq_rel);
        learnPending.store (false, std::memory_order_release);
        return previous;
    }

    /** Message thread: arms a cue. The generation moves before and after, so the audio thread,
        which accepts a request only when it reads the same even generation around the cue, never
        pairs a new cue with an old generation. */
    void armTriggerLearn (int cue) noexcept
    {
        learnGeneration.fetch_add (1, std::memory_order_acq_rel);
        armedLearnCue.store (cue, std::memory_order_release);
        learnGeneration.fetch_add (1, std::memory_order_acq_rel);
    }

private:
    std::atomic<bool> learnPending { false };
    std::atomic<std::int64_t> learnToken { 0 };
    std::atomic<int> learnCue { kNoCue };
    std::atomic<int> learnNote { 0 };
    std::atomic<int> learnChannel { 0 };   // carried for diagnostics; the apply step ignores it
};
