#include "platform/AudioFileOpening.h"

#include "platform/RegularFileReader.h"

std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (juce::AudioFormatManager& formats, const juce::File& file,
                                                              juce::String& refusal)
{
    auto stream = RegularFileReader::open (file, refusal);
    if (stream == nullptr)
        return nullptr;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;
        // A format that fails deletes the stream it was given, so each try opens the file anew.
        if (stream == nullptr && (stream = RegularFileReader::open (file, refusal)) == nullptr)
            return nullptr;
        if (auto* reader = format->createReaderFor (stream.release(), true))
            return std::unique_ptr<juce::AudioFormatReader> (reader);
    }
    return nullptr;
}

std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    juce::String refusal;
    return openAudioFileReader (formats, file, refusal);
}
