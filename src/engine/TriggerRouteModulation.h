// Turns the trigger modulation routes into the playback engine's modulation inputs for one block:
// each enabled route reads its source (live, or as captured by a running trigger slot), maps it
// through its transfer curve and output range and adds to or replaces a pitch, pressure, slide or
// velocity record, or fills a controller output. Audio thread; allocation-free.
#pragma once

#include "engine/PlaybackEngine.h"
#include "engine/TriggerModSources.h"
#include "engine/TriggerModRoute.h"

#include <array>
#include <vector>

namespace TriggerRouteModulation
{
    constexpr int kNumTriggerSlots = PlaybackEngine::kNumTriggerGroups;
    using SlotCaptures = std::array<TriggerVoiceCapture, kNumTriggerSlots>;

    /** The live value of the route's source; 0 for unknown sources. */
    int readLiveModSource (const TriggerModRoute& route, const TriggerSourceValues& values) noexcept;
    /** The slot's captured bend, pressure, slide or velocity; live values for sources 4 and 5. */
    int readCueHitModSource (const TriggerModRoute& route, const TriggerVoiceCapture& slot,
                             const TriggerSourceValues& values) noexcept;
    /** The route arithmetic on one record; returns out and restValue through the pointers when given. */
    void applyTriggerModRoute (const TriggerModRoute& route, int raw, RouteModulation& record,
                               double* outValue = nullptr, double* restValue = nullptr) noexcept;
    /** True when an enabled route takes this source (and, for source 5, this controller). */
    bool isModSourceRouted (const std::vector<TriggerModRoute>& routes, int source, int controller) noexcept;

    /** Rebuilds the engine's inputs before a render. Without an active trigger in trigger mode the
        engine renders unmodulated. */
    void refreshEngineModulation (PlaybackEngine& engine, const std::vector<TriggerModRoute>& routes,
                                  bool triggerModeWithActiveTrigger, bool polyMode, const TriggerSourceValues& values,
                                  const SlotCaptures& slots) noexcept;
}
