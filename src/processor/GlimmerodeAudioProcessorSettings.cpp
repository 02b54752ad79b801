// GlimmerodeAudioProcessor: the project settings it holds (time signature, bend ranges, MIDI input
// choices). Readers on any thread; the packed time signature is one atomic value.
#include "processor/GlimmerodeAudioProcessor.h"

TimeSignature GlimmerodeAudioProcessor::getTimeSignature() const noexcept
{
    return unpackTimeSignature (timeSignaturePacked.load (std::memory_order_acquire));
}

double GlimmerodeAudioProcessor::getBarLengthBeats() const noexcept
{
    return barLengthBeats (getTimeSignature());
}

int GlimmerodeAudioProcessor::getActiveBendRange() const noexcept
{
    int range = bendRangeOverride;
    if (range <= 0)
        range = midiOutputMode.load (std::memory_order_acquire) == PlaybackEngine::kOutputModePitchWheel
                    ? monoBendRange.load (std::memory_order_acquire)
                    : mpePitchBendRange.load (std::memory_order_acquire);
    return range > 0 ? range : kFallbackBendRange;
}

void GlimmerodeAudioProcessor::rememberMidiInputIds (const juce::StringArray& ids)
{
    midiInputIds = ids;
}
