// Controller values of armed controller lanes, handed from the audio thread to the message thread.
#pragma once

#include <cstddef>
#include <utility>

#include "processor/SingleProducerRing.h"

#include <atomic>

/** One recorded controller value: controller number, -1 pitch wheel, -2 channel pressure. */
struct ControllerEvent
{
    int controller = 0;
    int channel = 1;
    double beat = 0.0;
    double value = 0.0;    // 0..1
};

class ControllerEventRing
{
public:
    static constexpr int kNumSlots = 4096;

    /** Producer: false when full (the event is dropped, the push counter still counts it). */
    bool push (const ControllerEvent& event) noexcept
    {
        pushCount.fetch_add (1, std::memory_order_relaxed);
        return ring.push (event);
    }

    /** Consumer: hands every waiting event, oldest first, to `consume`. */
    template <typename Consume>
    int drain (Consume&& consume) { return ring.drain (std::forward<Consume> (consume)); }

    /** Consumer: moves the oldest event out; false when empty. */
    bool pop (ControllerEvent& out) { return ring.pop (out); }

    int getNumWaiting() const noexcept { return ring.getNumWaiting(); }
    int getPushCount() const noexcept { return pushCount.load (std::memory_order_relaxed); }

private:
    SingleProducerRing<ControllerEvent, kNumSlots> ring;
    std::atomic<int> pushCount { 0 };
};
