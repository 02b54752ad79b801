// Writes GIF files with a real LZW encoder, for the decoder's tests and benchmark.
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

/** Writes GIF files with a real LZW encoder, so the decoder meets the code-width changes,
    dictionary resets and repeated strings that encoders produce. */
class GifWriter
{
public:
    // Writes the header at once, so the file grows in call order: header here, then control and
    // image blocks, then finish().
    GifWriter (int width, int height, const std::vector<juce::uint32>& palette = {}, int background = 0)
    {
        bytes = { 'G', 'I', 'F', '8', '9', 'a' };
        put16 (width);
        put16 (height);
        // The top bit announces a palette and the low three bits hold its size as a power of two,
        // less one. Four colours give sizeBits 2, so the byte is 0x80 | 1 = 0x81.
        bytes.push_back (palette.empty() ? 0 : (std::uint8_t) (0x80 | (sizeBits (palette.size()) - 1)));
        bytes.push_back ((std::uint8_t) background);
        bytes.push_back (0);
        putPalette (palette);
    }

    // Applies to the next image in the file, so call it just before image() or encodedImage().
    GifWriter& control (int delayHundredths, int disposal, int transparent = -1)
    {
        // Disposal sits above the two lowest bits and the lowest bit says that a transparent index
        // follows: disposal 2 with transparent index 3 gives (2 << 2) | 1 = 9.
        bytes.insert (bytes.end(), { 0x21, 0xF9, 4, (std::uint8_t) ((disposal << 2) | (transparent >= 0 ? 1 : 0)) });
        put16 (delayHundredths);
        // The index byte is written even without transparency. Then -1 becomes 0, and the cleared
        // flag tells the decoder to ignore it.
        bytes.insert (bytes.end(), { (std::uint8_t) std::max (0, transparent), 0 });
        return *this;
    }

    /** An image whose indices are given in stored-row order. */
    GifWriter& image (int left, int top, int w, int h, const std::vector<int>& indices, int minimumCodeSize = 2,
                      bool interlaced = false, const std::vector<juce::uint32>& localPalette = {})
    {
        return encodedImage (left, top, w, h, encode (indices, minimumCodeSize), minimumCodeSize, interlaced, localPalette);
    }

    /** An image from LZW data encoded once, so that long animations are quick to build. */
    GifWriter& encodedImage (int left, int top, int w, int h, const std::vector<std::uint8_t>& data, int minimumCodeSize,
                             bool interlaced = false, const std::vector<juce::uint32>& localPalette = {})
    {
        bytes.push_back (0x2C);
        put16 (left);
        put16 (top);
        put16 (w);
        put16 (h);
        // The interlace bit is only a flag: no rows are reordered here.
        bytes.push_back ((std::uint8_t) ((interlaced ? 0x40 : 0) | (localPalette.empty() ? 0 : 0x80 | (sizeBits (localPalette.size()) - 1))));
        putPalette (localPalette);
        bytes.push_back ((std::uint8_t) minimumCodeSize);
        // GIF stores image data in sub-blocks whose length must fit one byte. 600 bytes become
        // blocks of 255, 255 and 90.
        for (size_t at = 0; at < data.size(); at += 255)
        {
            const auto length = std::min<size_t> (255, data.size() - at);
            bytes.push_back ((std::uint8_t) length);
            bytes.insert (bytes.end(), data.begin() + (long) at, data.begin() + (long) (at + length));
        }
        // A zero length ends the chain of sub-blocks.
        bytes.push_back (0);
        return *this;
    }

    // Call it once and last: it appends the trailer to the stored bytes before returning them.
    std::vector<std::uint8_t> finish() { bytes.push_back (0x3B); return bytes; }

    static std::vector<std::uint8_t> encode (const std::vector<int>& indices, int minimumCodeSize)
    {
        std::vector<std::uint8_t> out;
        std::uint32_t accumulator = 0;
        int bits = 0;
        const int clear = 1 << minimumCodeSize;
        int width = minimumCodeSize + 1;
        int next = clear + 2;
        std::map<std::pair<int, int>, int> dictionary;

        auto emit = [&] (int code)
        {
            // Codes are packed from the lowest bit up. At most 7 bits wait here and a code has at
            // most 12, so 32 bits are enough.
            accumulator |= (std::uint32_t) code << bits;
            for (bits += width; bits >= 8; bits -= 8, accumulator >>= 8)
                out.push_back ((std::uint8_t) accumulator);
        };
        auto reset = [&]
        {
            // The clear code must go out at the old width, because the decoder returns to the
            // short width only after reading it.
            emit (clear);
            dictionary.clear();
            width = minimumCodeSize + 1;
            next = clear + 2;
        };

        // Empty input still yields a clear and an end code: with minimum size 2, 4 | (5 << 3) =
        // 44, a single byte.
        reset();
        int prefix = -1;
        for (const int index : indices)
        {
            if (prefix < 0) { prefix = index; continue; }
            if (auto found = dictionary.find ({ prefix, index }); found != dictionary.end()) { prefix = found->second; continue; }
            emit (prefix);
            // The decoder adds its entry one code later than the encoder, so it widens one code later.
            dictionary[{ prefix, index }] = next++;
            // With minimum size 2 the width is 3 and entries start at 6. Adding entry 8 makes next
            // 9, which is above 8, so the following code has 4 bits.
            if (next > (1 << width) && width < 12)
                ++width;
            // Starts over before the 12-bit code space runs out. The current index has not been
            // emitted yet, so it becomes the first string after the clear.
            if (next == 4095)
                reset();
            prefix = index;
        }
        if (prefix >= 0)
            emit (prefix);
        emit (clear + 1);
        if (bits > 0)
            out.push_back ((std::uint8_t) accumulator);
        return out;
    }

private:
    std::vector<std::uint8_t> bytes;

    static int sizeBits (size_t entries) { int n = 1; while ((1u << n) < entries) ++n; return n; }
    // GIF numbers are little-endian: 300 is written as 0x2C, 0x01.
    void put16 (int value) { bytes.push_back ((std::uint8_t) value); bytes.push_back ((std::uint8_t) (value >> 8)); }
    void putPalette (const std::vector<juce::uint32>& palette)
    {
        // The top byte, alpha, is dropped, as GIF palettes hold only red, green and blue.
        for (const auto argb : palette)
            bytes.insert (bytes.end(), { (std::uint8_t) (argb >> 16), (std::uint8_t) (argb >> 8), (std::uint8_t) argb });
    }
};
