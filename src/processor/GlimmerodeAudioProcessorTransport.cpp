// GlimmerodeAudioProcessor: transport and play position. Runs inside the audio block: reads the
// host's play head, places the sketch at its start bar, wraps loops, advances the internal transport
// while the host is stopped and publishes the position to the own play head, the recorder and the
// editor. Every value crossing threads is one atomic store; a block is never split at a loop point.
#include "processor/GlimmerodeAudioProcessor.h"

#include <cmath>

namespace
{
    constexpr float kTriggerThreshold = 0.5f;
    constexpr double kMinLoopSpan = 1e-9;
    constexpr double kMinTailRate = 8000.0;
    constexpr double kOwnPlayHeadTailSeconds = 4.0;   // hosted plug-ins see a running transport this long after a stop

    bool isUsableTempo (double bpm) noexcept { return std::isfinite (bpm) && bpm > 0.0; }
}

void GlimmerodeAudioProcessor::handlePlayTrigger() noexcept
{
    const float value = playTriggerParam != nullptr ? playTriggerParam->get() : 0.0f;

    if (value >= kTriggerThreshold && playTriggerLast < kTriggerThreshold)
    {
        stopRequested.store (false, std::memory_order_release);
        internalPosition.store (0.0, std::memory_order_release);
        internalPlaying.store (true, std::memory_order_release);
        internalStartedByTrigger.store (0, std::memory_order_release);
    }
    else if (value < kTriggerThreshold && playTriggerLast >= kTriggerThreshold)
    {
        internalPlaying.store (false, std::memory_order_release);
        stopRequested.store (true, std::memory_order_release);
    }

    playTriggerLast = value;
}

double GlimmerodeAudioProcessor::wrapIntoLoop (double position, const LoopRegion& region, double loopEnd, double wrapStart,
                                               double passes, bool countPasses) noexcept
{
    if (region.isActive())
    {
        if (position >= region.endBeat)
            position = region.startBeat + std::fmod (position - region.startBeat, region.endBeat - region.startBeat);
        return position;
    }

    const double span = loopEnd - wrapStart;
    if (! (loopEnd > 0.0 && span > kMinLoopSpan && position >= loopEnd))
        return position;

    // A loop count of n plays the loop n times in all: the first pass and n - 1 repeats; a count
    // between 0 and 1 never wraps.
    const bool wraps = ! countPasses || passes <= 0.0 || (passes > 1.0 && position < (passes - 1.0) * span + loopEnd);
    return wraps ? wrapStart + std::fmod (position - wrapStart, span) : position;
}

GlimmerodeAudioProcessor::BlockTransport GlimmerodeAudioProcessor::followTransport (int numSamples,
                                                                                   const BlockSettings& settings) noexcept
{
    BlockTransport transport;
    double ppq = 0.0;

    // Where no host play head gives a tempo (the stand-alone application, a host that leaves it
    // out), the processor keeps its own: the one typed, tapped, stretched to or matched to a
    // scanned file. Only a tempo the host gives replaces it.
    double tempo = playHead.tempo.load (std::memory_order_acquire);
    if (! isUsableTempo (tempo))
        tempo = hostBpm.load (std::memory_order_acquire);

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            if (const auto givenPpq = position->getPpqPosition(); givenPpq.hasValue() && std::isfinite (*givenPpq))
            {
                ppq = *givenPpq;
                lastHostPpq.store (ppq, std::memory_order_release);
                hostPpqSeen.store (true, std::memory_order_release);
            }

            if (const auto givenBpm = position->getBpm(); givenBpm.hasValue() && isUsableTempo (*givenBpm))
            {
                tempo = *givenBpm;
                hostBpm.store (tempo, std::memory_order_release);
                playHead.tempo.store (tempo, std::memory_order_release);
            }

            transport.hostIsPlaying = position->getIsPlaying();
            hostRecording.store (position->getIsRecording(), std::memory_order_release);

            TimeSignaturePacked hostSignature = 0;
            if (const auto signature = position->getTimeSignature();
                signature.hasValue() && isValidTimeSignature (signature->numerator, signature->denominator))
                hostSignature = packTimeSignature (signature->numerator, signature->denominator);
            hostTimeSignaturePacked.store (hostSignature, std::memory_order_release);
        }
    }

    hostPpq.store (ppq, std::memory_order_release);
    hostPlaying.store (transport.hostIsPlaying, std::memory_order_release);
    transport.tempo = tempo;

    const double rate = getSampleRateValue();
    transport.blockBeats = rate > 0.0 ? (double) numSamples / rate * tempo / 60.0 : 0.0;

    const LoopRegion region = loopRegion.load (lastLoopRegion);
    lastLoopRegion = region;

    bool internalRuns = internalPlaying.load (std::memory_order_acquire);

    if (settings.triggerMode)
    {
        transport.playing = internalRuns;
        transport.position = internalPosition.load (std::memory_order_acquire);
        computeMonoCueWindow();
    }
    else
    {
        double position = ppq - (settings.loopStartBar - 1.0) * settings.barBeats;
        if (position >= 0.0)
            position = wrapIntoLoop (position, region, settings.loopEnd, settings.wrapStart, settings.loopCount, true);

        transport.position = position;
        transport.playing = transport.hostIsPlaying;

        if (internalRuns && transport.hostIsPlaying)
        {
            // The host took over: the internal transport ends and its voices are stopped.
            internalPlaying.store (false, std::memory_order_release);
            stopRequested.store (true, std::memory_order_release);
            internalRuns = false;
        }
        else if (internalRuns)
        {
            transport.playing = true;
            transport.position = internalPosition.load (std::memory_order_acquire);
        }
    }

    if (internalRuns && (settings.triggerMode || ! transport.hostIsPlaying))
        advanceInternalTransport (transport, settings, region);

    publishTransport (transport, numSamples, settings.triggerMode);
    return transport;
}

void GlimmerodeAudioProcessor::advanceInternalTransport (const BlockTransport& transport, const BlockSettings& settings,
                                                         const LoopRegion& region) noexcept
{
    double end = transport.position + transport.blockBeats;
    const bool startedByTrigger = settings.triggerMode && internalStartedByTrigger.load (std::memory_order_acquire) == 1;

    if (startedByTrigger)
    {
        // A cue keeps its own window: MONO cues wrap inside it, POLY cues run on unwrapped.
        if (triggerPolyMode.load (std::memory_order_acquire) != kTriggerPolyModePoly)
            end = wrapInsideMonoCue (end);
    }
    else
    {
        // The loop count belongs to the host's timeline; the internal clock loops for ever.
        const double wrapped = wrapIntoLoop (end, region, settings.loopEnd, settings.wrapStart, settings.loopCount, false);
        if (settings.triggerMode && wrapped < end)
            shiftTriggerOrigins (end - wrapped);
        end = wrapped;
    }

    internalPosition.store (end, std::memory_order_release);
}

void GlimmerodeAudioProcessor::publishTransport (const BlockTransport& transport, int numSamples, bool triggerMode) noexcept
{
    if (recorder.isHostFed())
        recorder.markHostTime (transport.playing ? transport.position + transport.blockBeats
                                                 : internalPosition.load (std::memory_order_acquire));

    int tail = playHead.tailCountdownSamples.load (std::memory_order_relaxed);
    if (transport.playing)
        tail = 0;
    else if (playHead.wasPlaying.load (std::memory_order_relaxed))
        tail = (int) (juce::jmax (kMinTailRate, getSampleRateValue()) * kOwnPlayHeadTailSeconds);
    playHead.wasPlaying.store (transport.playing, std::memory_order_relaxed);

    bool reportsPlaying = triggerMode || transport.playing;
    if (! reportsPlaying && tail > 0)
    {
        reportsPlaying = true;
        tail = juce::jmax (0, tail - numSamples);
    }
    playHead.tailCountdownSamples.store (tail, std::memory_order_relaxed);

    playHead.ppqPosition.store (transport.position, std::memory_order_release);
    playHead.playing.store (reportsPlaying, std::memory_order_release);

    setVoiceEngineTiming (transport.tempo, transport.position, transport.playing);
}
