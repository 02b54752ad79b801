// The live values of the trigger modulation sources, written by the audio block's trigger input and
// read by the route refresh on the same thread; the trigger dialog reads the velocity.
#pragma once

#include <array>
#include <cstddef>
#include <atomic>

struct TriggerSourceValues
{
    static constexpr int kBendCentre = 8192;
    static constexpr int kSlideCentre = 64;
    static constexpr int kDefaultVelocity = 100;

    std::atomic<int> noteBend { kBendCentre };   // pitch wheel of the trigger channel, 0..16383
    std::atomic<int> pressure { 0 };
    std::atomic<int> slide { kSlideCentre };     // CC 74 of the trigger channel
    std::atomic<int> wheel { kBendCentre };      // pitch wheel of channel 1
    std::array<std::atomic<int>, 128> controllers {};
    std::atomic<int> velocity { kDefaultVelocity };

    /** The values that the release of every trigger key puts back (controllers and velocity stay). */
    void resetPerformance() noexcept
    {
        noteBend.store (kBendCentre, std::memory_order_relaxed);
        pressure.store (0, std::memory_order_relaxed);
        slide.store (kSlideCentre, std::memory_order_relaxed);
        wheel.store (kBendCentre, std::memory_order_relaxed);
    }
};

/** What one running trigger slot captured when its cue fired (and the controllers it took since). */
struct TriggerVoiceCapture
{
    bool active = false;
    int cue = -1;
    int bend = TriggerSourceValues::kBendCentre;
    int pressure = 0;
    int slide = TriggerSourceValues::kSlideCentre;
    int velocity = TriggerSourceValues::kDefaultVelocity;
};
