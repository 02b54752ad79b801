// Small audio files whose headers claim what no sound file holds, made byte by byte: each one made
// the framework's readers loop for ever, crash, or size buffers by a number the file cannot back.
#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace HostileAudioHeaders
{
    struct Bytes
    {
        juce::MemoryOutputStream out;

        Bytes& text (const char* fourCharacters) { out.write (fourCharacters, 4); return *this; }
        Bytes& le32 (std::uint32_t v) { out.writeInt ((int) v); return *this; }
        Bytes& le16 (std::uint16_t v) { out.writeShort ((short) v); return *this; }
        Bytes& be32 (std::uint32_t v) { out.writeIntBigEndian ((int) v); return *this; }
        Bytes& be16 (std::uint16_t v) { out.writeShortBigEndian ((short) v); return *this; }
        Bytes& byte (int v) { out.writeByte ((char) v); return *this; }
        Bytes& zeros (int count) { out.writeRepeatedByte (0, (size_t) count); return *this; }
        juce::MemoryBlock block() const { return out.getMemoryBlock(); }
    };

    struct WavHeader
    {
        std::uint16_t channels = 1, bits = 16;
        std::uint32_t rate = 44100;
        std::uint32_t dataBytes = 0;   // what the data chunk claims
        int framesPresent = 0;         // the frames of silence that follow it
    };

    /** The canonical 44-byte WAV header (a "fmt " chunk of 16 bytes, then "data"), with the
        frames present after it. */
    inline juce::MemoryBlock wav (const WavHeader& h)
    {
        const auto frameBytes = (std::uint32_t) h.channels * h.bits / 8;
        const auto present = (int) (frameBytes * (std::uint32_t) h.framesPresent);
        Bytes b;
        b.text ("RIFF").le32 ((std::uint32_t) (36 + present)).text ("WAVE");
        b.text ("fmt ").le32 (16).le16 (1).le16 (h.channels).le32 (h.rate).le32 (h.rate * frameBytes)
            .le16 ((std::uint16_t) frameBytes).le16 (h.bits);
        b.text ("data").le32 (h.dataBytes).zeros (present);
        return b.block();
    }

    /** A mono 16-bit WAV with a chunk of that name claiming `claimed` bytes of which `present`
        follow, put before its "fmt " chunk. */
    inline juce::MemoryBlock wavWithChunk (const char* name, std::uint32_t claimed, const char* firstBytes, int present)
    {
        Bytes b;
        b.text ("RIFF").le32 (0xfffffff0u).text ("WAVE");
        b.text ("fmt ").le32 (16).le16 (1).le16 (1).le32 (44100).le32 (88200).le16 (2).le16 (16);
        b.text ("data").le32 (200).zeros (200);
        b.text (name).le32 (claimed);
        b.out.write (firstBytes, (size_t) present);
        return b.block();
    }

    struct AiffHeader
    {
        std::int16_t channels = 1, bits = 16;
        std::int32_t frames = 100;
        std::uint16_t rateExponent = 0x400e;       // 80-bit extended: 44100 Hz
        std::uint32_t rateMantissa = 0xac440000u;
        bool soundData = true;                     // an SSND chunk with the frames present
    };

    inline juce::MemoryBlock aiff (const AiffHeader& h)
    {
        const auto frameBytes = h.channels * h.bits / 8;
        const int present = h.soundData ? std::max (0, frameBytes * h.frames) : 0;
        Bytes b;
        b.text ("FORM").be32 ((std::uint32_t) (4 + 26 + (h.soundData ? 16 + present : 0))).text ("AIFF");
        b.text ("COMM").be32 (18).be16 ((std::uint16_t) h.channels).be32 ((std::uint32_t) h.frames).be16 ((std::uint16_t) h.bits)
            .be16 (h.rateExponent).be32 (h.rateMantissa).be32 (0);
        if (h.soundData)
            b.text ("SSND").be32 ((std::uint32_t) (8 + present)).be32 (0).be32 (0).zeros (present);
        return b.block();
    }

    /** A FLAC stream of nothing but its STREAMINFO block, claiming `totalSamples` frames, and a
        padding block of `padding` bytes (up to 16 MB) when that is not 0. */
    inline juce::MemoryBlock flac (std::uint64_t totalSamples, int channels = 2, int rate = 44100, int bits = 16, int padding = 0)
    {
        Bytes b;
        b.text ("fLaC").byte (padding > 0 ? 0 : 0x80).byte (0).byte (0).byte (34);   // STREAMINFO, 34 bytes
        b.be16 (4096).be16 (4096).byte (0).byte (0).byte (0).byte (0).byte (0).byte (0);
        // 20 bits rate, 3 bits channels - 1, 5 bits bits - 1, 36 bits total samples
        const std::uint64_t packed = ((std::uint64_t) rate << 44) | ((std::uint64_t) (channels - 1) << 41)
                                     | ((std::uint64_t) (bits - 1) << 36) | (totalSamples & 0xfffffffffull);
        for (int shift = 56; shift >= 0; shift -= 8)
            b.byte ((int) ((packed >> shift) & 0xff));
        b.zeros (16);   // MD5 unknown
        if (padding > 0)
            b.byte (0x81).byte ((padding >> 16) & 0xff).byte ((padding >> 8) & 0xff).byte (padding & 0xff).zeros (padding);
        return b.block();
    }

    /** A hostile file, its name (the extension picks the reader) and the words the refusal holds. */
    struct Case
    {
        std::string what;
        juce::MemoryBlock bytes;
        juce::String name;
        juce::String refusalHolds;
    };

    /** Each header value that made a framework reader loop, crash or allocate past the file. */
    inline std::vector<Case> cases()
    {
        const char adtl[] = { 'a', 'd', 't', 'l' };
        return {
            { "a 44-byte WAV of 5761 channels at 8 bits", wav ({ 5761, 8, 44100, 5761 * 100, 0 }), "channels.wav", "claims 5761 channels" },
            { "a WAV of 1441 channels at 32 bits", wav ({ 1441, 32, 44100, 1441 * 4 * 10, 0 }), "wide.wav", "claims 1441 channels" },
            { "a WAV of 40000 channels", wav ({ 40000, 8, 44100, 40000u * 10, 0 }), "many.wav", "claims 40000 channels" },
            { "a WAV of 12 bits a sample", wav ({ 1, 12, 44100, 100, 0 }), "odd.wav", "claims 12 bits a sample" },
            { "a WAV at 1 Hz", wav ({ 1, 16, 1, 2000000000u, 10 }), "slow.wav", "sample rate of 1 Hz" },
            { "a WAV at 2 GHz", wav ({ 1, 16, 2000000000u, 20, 10 }), "fast.wav", "sample rate of 2000000000 Hz" },
            { "a WAV whose list chunk runs past its end", wavWithChunk ("LIST", 1000, adtl, 4), "list.wav", "\"LIST\" chunk" },
            { "a WAV whose broadcast chunk claims 4 GB", wavWithChunk ("bext", 0xfffffff0u, adtl, 4), "bext.wav", "\"bext\" chunk" },
            { "an AIFF of 5761 channels at 8 bits", aiff ({ 5761, 8, 1, 0x400e, 0xac440000u, true }), "channels.aif", "claims 5761 channels" },
            { "an AIFF of 0 bits a sample without sound data", aiff ({ 1, 0, 100, 0x400e, 0xac440000u, false }), "zero.aif", "claims 0 bits a sample" },
            { "an AIFF at 1073741823 Hz", aiff ({ 1, 16, 10, 0x401c, 0xffffffffu, true }), "fast.aif", "sample rate of 1073741823 Hz" },
            { "an AIFF of -1000 frames", aiff ({ 1, 16, -1000, 0x400e, 0xac440000u, false }), "negative.aif", "claims a length of -1000 samples" },
            { "a 42-byte FLAC claiming 4294967295 frames", flac (0xffffffffull), "long.flac", "claims 4294967295 samples" },
        };
    }

    /** Writes `bytes` as the file `name` in `folder`, as a musician's file would lie there. */
    inline juce::File place (const juce::File& folder, const juce::MemoryBlock& bytes, const juce::String& name)
    {
        const auto file = folder.getChildFile (name);
        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            ADD_FAILURE() << "could not write " << file.getFullPathName();
        return file;
    }
}
