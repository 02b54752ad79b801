#include "platform/AudioFileOpening.h"

#include "platform/RegularFileReader.h"

#include <cmath>

namespace
{
    juce::String fourCharacters (const char* bytes)
    {
        juce::String name;
        for (int i = 0; i < 4; ++i)
            name += juce::isPositiveAndBelow (bytes[i], 127) && bytes[i] >= ' ' ? juce::String::charToString ((juce::juce_wchar) bytes[i]) : "?";
        return name;
    }

    /** Why a WAV or AIFF file's chunks cannot be trusted to the framework's reader: one of them
        other than the sample data runs past the end of the file. The framework sizes a buffer by
        such a chunk's length, and walks a list chunk that ends past the file for ever once it
        reaches the end. A file cut short inside its sample data is not refused here. Leaves the
        stream at its start. */
    juce::String describeChunkPastTheEnd (juce::InputStream& stream)
    {
        const auto total = stream.getTotalLength();
        char head[12] = {};
        if (total < 12 || ! stream.setPosition (0) || stream.read (head, 12) != 12)
        {
            stream.setPosition (0);
            return {};
        }

        const auto form = juce::String (head, 4), type = juce::String (head + 8, 4);
        const bool wav = (form == "RIFF" || form == "RF64") && type == "WAVE";
        const bool aiff = form == "FORM" && (type == "AIFF" || type == "AIFC");
        juce::String reason;
        for (juce::int64 at = 12; (wav || aiff) && reason.isEmpty() && at + 8 <= total;)
        {
            char header[8] = {};
            if (! stream.setPosition (at) || stream.read (header, 8) != 8)
                break;
            const auto length = wav ? (juce::int64) juce::ByteOrder::littleEndianInt (header + 4)
                                    : (juce::int64) juce::ByteOrder::bigEndianInt (header + 4);
            const auto name = fourCharacters (header);
            const bool samples = name == (wav ? "data" : "SSND");
            if (! samples && at + 8 + length > total)
                reason = "The file's \"" + name + "\" chunk at byte " + juce::String (at) + " claims " + juce::String (length)
                         + " bytes; the file ends " + juce::String (total - at - 8) + " bytes after its header";
            at += 8 + length;
            at += at & 1;   // chunks start on even bytes
        }
        stream.setPosition (0);
        return reason;
    }

    /** The framework reads a WAV or AIFF header's channel count and sample size as signed 16-bit
        numbers, so 32768 or more arrives near 2^32; the count the file holds is named. */
    juce::int64 headerCount (unsigned int value)
    {
        return value >= 0xffff8000u ? (juce::int64) (value & 0xffffu) : (juce::int64) value;
    }

    juce::String describeRate (double rate)
    {
        return std::isfinite (rate) && std::abs (rate) < 1.0e15 && rate == std::floor (rate) ? juce::String ((juce::int64) rate)
                                                                                            : juce::String (rate);
    }

    bool isPcmFormat (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
    }

    /** The reader when its header is sound, else nullptr with the reason. */
    std::unique_ptr<juce::AudioFormatReader> keepIfSound (juce::AudioFormatReader* taken, juce::int64 streamBytes, juce::String& refusal)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (taken);
        if (reader == nullptr)
            return nullptr;
        refusal = checkAudioHeader (*reader, streamBytes);
        if (refusal.isNotEmpty())
            return nullptr;
        return reader;
    }
} // namespace

juce::String checkAudioHeader (juce::AudioFormatReader& reader, juce::int64 streamBytes)
{
    using namespace AudioHeaderBounds;
    const auto channels = headerCount (reader.numChannels);
    if (channels < 1 || channels > kMaxChannels)
        return "The file claims " + juce::String (channels) + " channels; from 1 to " + juce::String (kMaxChannels) + " are read";

    const auto bits = headerCount (reader.bitsPerSample);
    const bool pcm = isPcmFormat (reader);
    if (pcm ? (bits != 8 && bits != 16 && bits != 24 && bits != 32) : (bits < 1 || bits > 32))
        return "The file claims " + juce::String (bits) + " bits a sample; "
               + (pcm ? "8, 16, 24 or 32 are read" : "from 1 to 32 are read");

    if (! (reader.sampleRate >= kMinSampleRate && reader.sampleRate <= kMaxSampleRate))
        return "The file claims a sample rate of " + describeRate (reader.sampleRate) + " Hz; rates from "
               + juce::String ((int) kMinSampleRate) + " to " + juce::String ((int) kMaxSampleRate) + " Hz are read";

    if (reader.lengthInSamples < 0)
        return "The file claims a length of " + juce::String (reader.lengthInSamples) + " samples";

    const auto bytes = std::max<juce::int64> (0, streamBytes);
    if (pcm)
    {
        // A data chunk running past the end of the file: the frames that are there are read.
        const auto bytesPerFrame = channels * bits / 8;
        reader.lengthInSamples = std::min (reader.lengthInSamples, bytes / bytesPerFrame);
        return {};
    }

    const auto mostFrames = bytes * kMaxCompressedFramesPerByte;
    if (reader.lengthInSamples > mostFrames)
        return "The file claims " + juce::String (reader.lengthInSamples) + " samples; its " + juce::String (bytes)
               + " bytes hold at most " + juce::String (mostFrames);
    return {};
}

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
        if (refusal = describeChunkPastTheEnd (*stream); refusal.isNotEmpty())
            return nullptr;
        const auto bytes = stream->getTotalLength();
        if (auto* reader = format->createReaderFor (stream.release(), true))
            return keepIfSound (reader, bytes, refusal);
    }
    return nullptr;
}

std::unique_ptr<juce::AudioFormatReader> openAudioFileReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    juce::String refusal;
    return openAudioFileReader (formats, file, refusal);
}

std::unique_ptr<juce::AudioFormatReader> openAudioStreamReader (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> stream,
                                                                juce::String& refusal)
{
    refusal.clear();
    if (stream == nullptr)
        return nullptr;
    if (refusal = describeChunkPastTheEnd (*stream); refusal.isNotEmpty())
        return nullptr;
    const auto bytes = stream->getTotalLength();
    return keepIfSound (format.createReaderFor (stream.release(), true), bytes, refusal);
}
