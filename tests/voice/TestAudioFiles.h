// Writes generated audio into temporary files with JUCE's own writers.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace testfiles
{
/** Deletes its folder (and every file in it) when it goes. */
struct TempFolder
{
    TempFolder() : folder (juce::File::createTempFile ("voice-tests"))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::File folder;
};

enum class Format { wav, flac, ogg };

inline std::unique_ptr<juce::AudioFormat> makeFormat (Format f)
{
    switch (f)
    {
        case Format::wav:  return std::make_unique<juce::WavAudioFormat>();
        case Format::flac: return std::make_unique<juce::FlacAudioFormat>();
        case Format::ogg:  return std::make_unique<juce::OggVorbisAudioFormat>();
    }
    return nullptr;
}

/** Writes channels (all the same length) at the rate; true when the file was written. */
inline bool write (const juce::File& file, Format f, double rate, const std::vector<std::vector<float>>& channels,
                   int bits = 24)
{
    file.deleteFile();
    auto format = makeFormat (f);
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    const int quality = f == Format::ogg ? format->getQualityOptions().size() - 1 : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), rate, (unsigned int) channels.size(), f == Format::ogg ? 16 : bits, {}, quality));
    if (writer == nullptr)
        return false;
    stream.release();
    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back (c.data());
    return writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels[0].size());
}
} // namespace testfiles
