// Rate limiting of the MIDI that goes out to a MIDI port: continuous controllers, pitch wheel and
// channel pressure of one channel are sent at most once per interval, the newest value held back
// winning; notes, program changes and switch-like controllers always pass at once.
//
// Used by the MIDI output thread only; times are the 32-bit millisecond counter (differences are
// taken unsigned, so the wrap does no harm).
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

class MidiOutputThinner
{
public:
    static constexpr int kSlotsPerChannel = 131;   // 128 controllers, pitch wheel, channel pressure (+1 spare)
    static constexpr int kNumSlots = 16 * kSlotsPerChannel;
    static constexpr int kPitchWheelSlot = 128;
    static constexpr int kPressureSlot = 129;
    static constexpr int kNoSlot = -1;

    MidiOutputThinner() = default;

    /** Messages per second; below 1 thinning is off and every message passes. */
    void setRate (int messagesPerSecond) noexcept { rate = messagesPerSecond; }
    int getRate() const noexcept { return rate; }
    /** Forgets every held-back value and every last send time (a newly opened port). */
    void reset() noexcept;

    /** The slot of a message that is thinned, kNoSlot for a message that always passes. */
    static int slotFor (const juce::MidiMessage& message) noexcept;
    /** Minimum ms between two sends of the message's slot at the current rate (0 when off). */
    std::uint32_t intervalFor (const juce::MidiMessage& message) const noexcept;

    /** True: send the message now. False: it was held back as its slot's pending value (and
        counted as thinned); flushDue sends it once its interval has passed. */
    bool offer (const juce::MidiMessage& message, std::uint32_t nowMs) noexcept;

    /** Sends (through `send`) every held-back value whose interval has passed and clears its mark. */
    template <typename Send>
    void flushDue (std::uint32_t nowMs, Send&& send)
    {
        if (numPending == 0)
            return;

        for (int slot = 0; slot < kNumSlots; ++slot)
        {
            auto& s = slots[(size_t) slot];
            if (! s.pendingMark || nowMs - s.lastSentMs < intervalFor (s.pending))
                continue;

            send (static_cast<const juce::MidiMessage&> (s.pending));
            s.pendingMark = false;
            s.lastSentMs = nowMs;
            --numPending;
        }
    }

    /** Messages held back and replaced or still pending since construction. */
    std::int64_t getThinnedCount() const noexcept { return thinnedCount.load (std::memory_order_relaxed); }
    int getNumPending() const noexcept { return numPending; }

private:
    struct Slot
    {
        juce::MidiMessage pending;
        std::uint32_t lastSentMs = 0;
        bool everSent = false;
        bool pendingMark = false;
    };

    int rate = 0;
    int numPending = 0;
    std::array<Slot, (size_t) kNumSlots> slots {};
    std::atomic<std::int64_t> thinnedCount { 0 };   // read by the MIDI settings
};
