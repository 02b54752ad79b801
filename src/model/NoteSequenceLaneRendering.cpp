// The controller lanes' audio-thread side: rendering the published lanes into controller, pitch-wheel,
// pressure and mapped-parameter events for one block, sending only values that changed. Lock-free
// and allocation-free; the lane snapshot is announced in its in-use slot for the length of the call.
#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double controllerScale = 127.0;
    constexpr std::int32_t maxControllerValue = 127;
    constexpr double pitchWheelScale = 16383.0;
    constexpr std::int32_t maxPitchWheelValue = 16383;
    /** Mapped-parameter lanes send thousandths; the receiver divides by this. */
    constexpr double parameterScale = 1000.0;
    /** cc values at or below this name mapped parameter (firstParameterLane - cc). */
    constexpr std::int32_t firstParameterLane = -1000;
    constexpr std::int32_t pitchWheelLane = -1;
    /** A parameter value beyond this many thousandths is no value a mapping can use; bounding it
        keeps the conversion to int defined for any default value a lane may carry. */
    constexpr double maxParameterThousandths = 1.0e9;

    /** trunc(x * scale + 0.5) limited to 0..maxValue; a NaN sends 0. */
    std::int32_t scaledLimited (double x, double scale, std::int32_t maxValue) noexcept
    {
        const double v = std::trunc (x * scale + 0.5);
        return v > 0.0 ? (v < maxValue ? static_cast<std::int32_t> (v) : maxValue) : 0;
    }

    std::int32_t valueToSend (std::int32_t cc, double x) noexcept
    {
        if (cc <= firstParameterLane)
        {
            const double v = std::trunc (x * parameterScale + 0.5);
            return std::isnan (v) ? 0 : static_cast<std::int32_t> (std::clamp (v, -maxParameterThousandths, maxParameterThousandths));
        }

        if (cc == pitchWheelLane)
            return scaledLimited (x, pitchWheelScale, maxPitchWheelValue);

        return scaledLimited (x, controllerScale, maxControllerValue);
    }
} // namespace

int NoteSequence::renderCCLanes (const double* beats, const std::int32_t* sampleOffsets, int pointCount,
                                 CCLaneEvent* events, std::int32_t* eventOffsets) noexcept
{
    const PublishedCCLanes* snapshot = nullptr;

    // Announce before use and re-check: either the publisher's reclaim sees the announcement, or
    // this re-read sees the newer pointer and retries (the reasoning of the note snapshots).
    for (;;)
    {
        snapshot = currentLanes.load (std::memory_order_seq_cst);
        lanesInUse.exchange (snapshot, std::memory_order_seq_cst);

        if (currentLanes.load (std::memory_order_seq_cst) == snapshot)
            break;
    }

    int written = 0;
    const auto& laneList = snapshot->lanes;

    if (! laneList.empty())
    {
        if (snapshot->version != ccOutputCacheVersion)
        {
            // Any publication, even one that changed nothing, makes every lane send again once.
            ccOutputCacheVersion = snapshot->version;
            ccOutputCacheCount = std::min (laneList.size(), ccOutputCacheSize);

            for (std::size_t k = 0; k < ccOutputCacheCount; ++k)
                ccOutputCache[k] = { laneList[k].id, -1 };
        }

        const int points = std::clamp (pointCount, 0, maxCCEvaluationPoints);

        for (int j = 0; j < points && written < maxCCEventsPerBlock; ++j)
        {
            for (std::size_t k = 0; k < ccOutputCacheCount && written < maxCCEventsPerBlock; ++k)
            {
                const auto& lane = laneList[k];
                const auto value = valueToSend (lane.cc, lane.valueAtBeat (beats[j]));
                auto& entry = ccOutputCache[k];

                if (value == entry.lastSent)
                    continue;

                entry.lastSent = value;
                events[written] = { lane.cc, lane.channel, value };
                eventOffsets[written] = sampleOffsets[j];
                ++written;
            }
        }
    }

    lanesInUse.exchange (nullptr, std::memory_order_seq_cst);
    return written;
}

void NoteSequence::resetCCCache() noexcept
{
    for (std::size_t k = 0; k < ccOutputCacheCount; ++k)
        ccOutputCache[k].lastSent = -1;
}
