// Writes generated audio files for the sampler tests.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace SampleFiles
{
enum class Format
{
    wav,
    aiff,
    flac,
    ogg
};

inline const char* extensionOf (Format f)
{
    switch (f)
    {
        case Format::wav:  return ".wav";
        case Format::aiff: return ".aiff";
        case Format::flac: return ".flac";
        case Format::ogg:  return ".ogg";
    }
    return ".wav";
}

inline std::unique_ptr<juce::AudioFormat> formatFor (Format f)
{
    switch (f)
    {
        case Format::wav:  return std::make_unique<juce::WavAudioFormat>();
        case Format::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case Format::flac: return std::make_unique<juce::FlacAudioFormat>();
        case Format::ogg:  return std::make_unique<juce::OggVorbisAudioFormat>();
    }
    return {};
}

// All channels carry the same samples, starting at phase zero.
inline juce::AudioBuffer<float> sine (double hz, double rate, int frames, int channels = 1, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> b (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.setSample (c, i, amplitude * (float) std::sin (2.0 * 3.14159265358979323846 * hz * i / rate));
    return b;
}

/** Writes the buffer into `folder` and returns the file. */
inline juce::File write (const juce::File& folder, const juce::String& name, Format f,
                         const juce::AudioBuffer<float>& audio, double rate)
{
    auto file = folder.getChildFile (name + extensionOf (f));
    // JUCE opens an existing file for appending, so an old one has to go first or the new audio
    // would land behind it.
    file.deleteFile();
    auto format = formatFor (f);
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    // FLAC is written at 24 bits and the rest at 16. Ogg takes the last entry of its quality list.
    const int bits = f == Format::ogg ? 16 : (f == Format::flac ? 24 : 16);
    const int quality = f == Format::ogg ? format->getQualityOptions().size() - 1 : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, {}, quality));
    // On failure the stream still belongs to this function, which closes it, and the caller gets
    // an empty File.
    if (writer == nullptr)
        return {};
    stream.release(); // the writer owns it now
    // The writer is destroyed on return, which finishes the file and closes the stream before the
    // caller can open it.
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

/** A folder that is removed with everything in it when the object goes. */
struct ScratchFolder
{
    ScratchFolder() : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("glimmerode-sampler-test" + juce::String ("_") + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~ScratchFolder() { folder.deleteRecursively(); }
    juce::File folder;
};
}
