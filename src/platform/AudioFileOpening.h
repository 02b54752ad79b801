// Opening an audio file for decoding through the same gate as every other reader: the framework's
// own opening of a file would wait for ever on a named pipe and read a device without end.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** A reader of the file by the first of the manager's formats that takes its extension and reads
    it, as juce::AudioFormatManager::createReaderFor (file) chooses one; nullptr when none does.
    When the path is no ordinary file that can be opened, nothing is tried and `refusal` says why
    (see RegularFileReader::open); it stays empty when the file opened but no format read it. */
std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (juce::AudioFormatManager& formats, const juce::File& file,
                                                              juce::String& refusal);

/** openAudioFileReader without the reason. */
std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (juce::AudioFormatManager& formats, const juce::File& file);
