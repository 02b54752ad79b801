// A pad's one-shot sample read from an audio file: at most its first four seconds, one or two
// channels, resampled by linear interpolation to the processor's rate, with the 48-bin peak
// envelope its cell draws. Message thread; the audio thread only ever sees the finished buffer.
#pragma once

#include "voice/pads/TriggerPad.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** False, leaving both outputs untouched, when the file is missing, unreadable or empty. */
bool readPadSampleFile (const juce::File& file, double targetRate, juce::AudioBuffer<float>& sample,
                        std::array<float, TriggerPad::kPeakBins>& peaks);

/** The same, with why the file was refused in `refusal` when the opener knows it (a header that
    claims what is not read, no ordinary file); empty otherwise. */
bool readPadSampleFile (const juce::File& file, double targetRate, juce::AudioBuffer<float>& sample,
                        std::array<float, TriggerPad::kPeakBins>& peaks, juce::String& refusal);
