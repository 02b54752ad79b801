// What the voice settings panel's timer watches remember between ticks: the voice stream's rate,
// the input caption, the voice bus, the clip hint and the Delay label's tooltip. The timer fills it;
// the painters read the bus state. Held through a pointer so that only those files include it.
// Message thread only.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

struct VoicePanelWatches
{
    double rateMeasuredMs = 0.0, streamRateRatio = 0.0;
    std::int64_t rateMeasuredTotal = 0;
    juce::String rateWarning;
    bool inputCaptionLive = false;
    /** Voice audio has arrived through the voice bus (in a host). */
    bool voiceBusAudioSeen = false;
    bool busArriving = false, busForeign = false, busTakeover = false, busRateMismatch = false;
    /** The sample rate the bus writer publishes (0 without a bus). */
    double busWriterRate = 0.0;
    std::int64_t busLastHeartbeat = 0, busForeignSum = -1;
    int busSameTicks = 0, busTakeoverSeen = 0;
    double busForeignSinceMs = 0.0;
    /** The recorder's input level as of the last tick (the gate meter's fill). */
    float meterLevel = 0.0f;
    float clipHeldPeak = 0.0f;
    int clipHeldAge = 0, clipTicks = 0;
    /** When the Delay label's long tooltip was last rebuilt (ms). */
    double delayTooltipBuiltMs = 0.0;
};
