// A pad's one-shot sample read from an audio file: at most its first four seconds, one or two
// channels, resampled by linear interpolation to the processor's rate, with the 48-bin peak
// envelope its cell draws. Message thread; the audio thread only ever sees the finished buffer.
#pragma once

#include "voice/pads/TriggerPad.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** False, leaving both outputs untouched, when the file is missing, unreadable or empty. */
bool readPadSampleFile (const juce::File& file, double targetRate, juce::AudioBuffer<float>& sample,
                        std::array<float, TriggerPad::kPeakBins>& peaks);

/** As above, with why nothing was read in `refusal`: the opener's reason ("The file does not
    exist", "It is a folder"...), "No audio format the program reads takes it", "It holds no
    audio" or "Its audio could not be decoded". */
bool readPadSampleFile (const juce::File& file, double targetRate, juce::AudioBuffer<float>& sample,
                        std::array<float, TriggerPad::kPeakBins>& peaks, juce::String& refusal);
