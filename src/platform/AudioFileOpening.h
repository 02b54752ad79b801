// Opening an audio file for decoding through the same gate as every other reader: the framework's
// own opening of a file would wait for ever on a named pipe and read a device without end, and its
// readers trust what a file's header claims. Every audio reader of the product opens here.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** What a header may claim before anything is decoded. The framework's WAV and AIFF readers copy
    a frame at a time through a buffer of 5760 bytes and never advance on a larger frame, so a
    header of 5761 channels at 8 bits loops for ever; 64 channels of 32 bits make 256 bytes. */
namespace AudioHeaderBounds
{
    constexpr int kMaxChannels = 64;
    constexpr double kMinSampleRate = 1000.0;
    constexpr double kMaxSampleRate = 768000.0;
    /** No compressed frame of FLAC, Ogg Vorbis or MP3 holds more than this many sample frames a
        byte (FLAC's densest, a constant block of 65535 frames, takes 12 bytes). */
    constexpr juce::int64 kMaxCompressedFramesPerByte = 8192;
}

/** Why the header the reader took claims what the product does not read (too many channels, an
    unread sample size, a sample rate out of bounds, a negative length or more samples than a file
    of `streamBytes` bytes can hold), as the reason of a refusal; empty when it is sound. A WAV or
    AIFF file whose data runs past its end (a recording cut short) keeps the frames it holds: its
    length is cut to them. */
juce::String checkAudioHeader (juce::AudioFormatReader& reader, juce::int64 streamBytes);

/** A reader of the file by the first of the manager's formats that takes its extension and reads
    it, as juce::AudioFormatManager::createReaderFor (file) chooses one; nullptr when none does.
    When the path is no ordinary file that can be opened, nothing is tried and `refusal` says why
    (see RegularFileReader::open); when a format took the file but its header is out of bounds
    (checkAudioHeader), no other format is tried and `refusal` says what the header claims. It stays
    empty when the file opened but no format read it. */
std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (juce::AudioFormatManager& formats, const juce::File& file,
                                                              juce::String& refusal);

/** openAudioFileReader without the reason. */
std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (juce::AudioFormatManager& formats, const juce::File& file);

/** A reader of audio held in a stream (an embedded sound), by one format, under the same header
    bounds; nullptr with the reason in `refusal` (empty when the format does not read it). */
std::unique_ptr<juce::AudioFormatReader> openAudioStreamReader (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> stream,
                                                                juce::String& refusal);
