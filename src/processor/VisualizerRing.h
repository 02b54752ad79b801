// Output samples for the Visualizer window: the audio thread writes, the window reads without a
// lock while it is open and accepts samples of different blocks.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

struct VisualizerRing
{
    static constexpr int kSize = 16384;

    std::array<std::atomic<float>, kSize> samples {};
    std::atomic<int> writeIndex { 0 };

    void pushVisualizerSample (float value) noexcept
    {
        const int index = writeIndex.load (std::memory_order_relaxed);
        samples[(size_t) index].store (value, std::memory_order_relaxed);
        writeIndex.store ((index + 1) % kSize, std::memory_order_release);
    }
};
