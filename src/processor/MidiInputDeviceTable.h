// The system's MIDI input devices as the MIDI settings list them, and when each last sent
// something. The settings (message thread) replace the names; the ports' driver threads look a
// name up and stamp its activity times; the settings read the times.
//
// Names are handed over as atomic pointers to immutable strings. A reader announces itself in
// `activeReaders` before it loads any pointer and leaves after its last use, and the writer frees
// a replaced string only when it finds no reader active after the exchange (all four steps are
// sequentially consistent): a reader that enters later can only load the new pointer. Strings
// that cannot be freed yet wait in a retired list for the next replacement or the destructor.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class MidiInputDeviceTable
{
public:
    static constexpr int kMaxDevices = 16;

    MidiInputDeviceTable() = default;

    ~MidiInputDeviceTable()
    {
        for (auto& slot : inputDeviceNames)
            delete slot.exchange (nullptr, std::memory_order_acq_rel);
    }

    /** Message thread: lists up to 16 device names, zeroes every activity time and sets the count. */
    void setActivityPortNames (const juce::StringArray& names)
    {
        const int count = juce::jmin (kMaxDevices, names.size());
        inputDeviceCount.store (0, std::memory_order_release);

        for (int i = 0; i < kMaxDevices; ++i)
        {
            auto* fresh = i < count ? new juce::String (names[i]) : nullptr;
            if (auto* old = inputDeviceNames[(size_t) i].exchange (fresh, std::memory_order_seq_cst))
                retired.emplace_back (old);

            inputDeviceChannelTimeMs[(size_t) i].store (0, std::memory_order_relaxed);
            inputDeviceAnyTimeMs[(size_t) i].store (0, std::memory_order_relaxed);
        }

        inputDeviceCount.store (count, std::memory_order_release);

        if (activeReaders.load (std::memory_order_seq_cst) == 0)
            retired.clear();
    }

    /** Driver threads: stamps `nowMs` as the any-message time of the first listed device named
        `deviceName`, and also as its channel-message time when `isChannelMessage`. */
    void stampActivity (const juce::String& deviceName, bool isChannelMessage, std::uint32_t nowMs) noexcept
    {
        activeReaders.fetch_add (1, std::memory_order_seq_cst);

        const int count = inputDeviceCount.load (std::memory_order_acquire);
        for (int i = 0; i < count; ++i)
        {
            const auto* name = inputDeviceNames[(size_t) i].load (std::memory_order_seq_cst);
            if (name != nullptr && *name == deviceName)
            {
                inputDeviceAnyTimeMs[(size_t) i].store (nowMs, std::memory_order_release);
                if (isChannelMessage)
                    inputDeviceChannelTimeMs[(size_t) i].store (nowMs, std::memory_order_release);
                break;
            }
        }

        activeReaders.fetch_sub (1, std::memory_order_seq_cst);
    }

    int getDeviceCount() const noexcept { return inputDeviceCount.load (std::memory_order_acquire); }

    /** Message thread: the name listed at `index`, empty outside the list. */
    juce::String getDeviceName (int index) const
    {
        if (! juce::isPositiveAndBelow (index, kMaxDevices))
            return {};
        const auto* name = inputDeviceNames[(size_t) index].load (std::memory_order_acquire);
        return name != nullptr ? *name : juce::String();
    }

    /** Millisecond counter of the last channel message / any message of a device (0 = none). */
    std::uint32_t getChannelTimeMs (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, kMaxDevices) ? inputDeviceChannelTimeMs[(size_t) index].load (std::memory_order_acquire) : 0u;
    }
    std::uint32_t getAnyTimeMs (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, kMaxDevices) ? inputDeviceAnyTimeMs[(size_t) index].load (std::memory_order_acquire) : 0u;
    }

    /** Replaced names still waiting for their readers to leave (message thread, inspection). */
    std::size_t getRetiredCount() const noexcept { return retired.size(); }

private:
    std::array<std::atomic<const juce::String*>, kMaxDevices> inputDeviceNames {};
    std::atomic<int> inputDeviceCount { 0 };
    std::array<std::atomic<std::uint32_t>, kMaxDevices> inputDeviceChannelTimeMs {};
    std::array<std::atomic<std::uint32_t>, kMaxDevices> inputDeviceAnyTimeMs {};
    std::atomic<int> activeReaders { 0 };
    std::vector<std::unique_ptr<const juce::String>> retired;   // message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputDeviceTable)
};
