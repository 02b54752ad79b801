/*
 * Decides for each outgoing message whether it goes out at once or waits as the newest value of
 * its slot, a slot being one channel's controller, pitch wheel or pressure. offer compares the
 * time since the slot's last send with intervalFor, and flushDue applies the same test to what
 * waits. Both keep numPending equal to the number of set marks, so flushDue can skip its scan at
 * zero.
 */
#include "midiio/MidiOutputThinner.h"

namespace
{
    constexpr int kMillisecondsPerSecond = 1000;
    constexpr std::uint32_t kPressureIntervalFactor = 2;     // channel pressure and CC 74
    constexpr std::uint32_t kControllerIntervalFactor = 4;   // every other thinned controller
    constexpr int kSlideController = 74;

    /** Controllers whose every value matters (data entry, switches, (N)RPN, mode messages). */
    bool isControllerPassedAtOnce (int cc) noexcept
    {
        return cc == 6 || (cc >= 32 && cc <= 69) || (cc >= 98 && cc <= 101) || cc >= 120;
    }
}

int MidiOutputThinner::slotFor (const juce::MidiMessage& message) noexcept
{
    const int channel = juce::jmax (1, message.getChannel());   // system messages count as channel 1
    const int base = kSlotsPerChannel * (channel - 1);

    if (message.isController())
    {
        const int cc = message.getControllerNumber();
        return isControllerPassedAtOnce (cc) ? kNoSlot : base + cc;
    }
    if (message.isPitchWheel())
        return base + kPitchWheelSlot;
    if (message.isChannelPressure())
        return base + kPressureSlot;
    return kNoSlot;
}

std::uint32_t MidiOutputThinner::intervalFor (const juce::MidiMessage& message) const noexcept
{
    if (rate < 1)
        return 0;

    // Whole milliseconds: rate 30 gives 33 for the wheel, 66 for pressure and 132 for other
    // controllers. Above 1000 the base is 0, so nothing is held back.
    const auto base = (std::uint32_t) (kMillisecondsPerSecond / rate);
    if (message.isPitchWheel())
        return base;
    if (message.isChannelPressure() || (message.isController() && message.getControllerNumber() == kSlideController))
        return kPressureIntervalFactor * base;
    return kControllerIntervalFactor * base;
}

bool MidiOutputThinner::offer (const juce::MidiMessage& message, std::uint32_t nowMs) noexcept
{
    if (rate < 1)
        return true;

    const int slotIndex = slotFor (message);
    if (slotIndex == kNoSlot)
        return true;

    auto& slot = slots[(size_t) slotIndex];
    if (slot.everSent && nowMs - slot.lastSentMs < intervalFor (message))
    {
        if (! slot.pendingMark)
            ++numPending;
        slot.pending = message;
        slot.pendingMark = true;
        thinnedCount.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    slot.lastSentMs = nowMs;
    slot.everSent = true;
    // This message supersedes the older waiting value; with the mark left set, flushDue would
    // later send the stale value after the newer one.
    if (slot.pendingMark)
        --numPending;
    slot.pendingMark = false;
    return true;
}

// thinnedCount is left alone, as it counts since construction.
void MidiOutputThinner::reset() noexcept
{
    for (auto& slot : slots)
    {
        slot.lastSentMs = 0;
        slot.everSent = false;
        slot.pendingMark = false;
    }
    numPending = 0;
}
