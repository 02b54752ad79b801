// Reading a GIF file for the roll's overlay: the file's size is bounded before it is read, the roll's
// own decoder makes the frames, and a refused file comes with its reason in words the user can read.
#pragma once

#include "pianoroll/core/GifImageDecoder.h"

#include <vector>

namespace GifFileReader
{
    /** A tracing picture, even a long animation, is a few megabytes; a larger file is refused before
        it is read (its frames would stop at GifImageDecoder::maxDecodedFrameBytes long before). */
    constexpr juce::int64 kMaxFileBytes = 64 * 1024 * 1024;

    /** Appends the file's frames (as GifImageDecoder::decode does); false, with `refusal` set, when
        the file is larger than kMaxFileBytes, cannot be read, or gives no frame. */
    bool readFile (const juce::File& file, std::vector<GifFrame>& frames, juce::String& refusal);

    /** The same; when the frames stopped at GifImageDecoder::maxDecodedFrameBytes, `shortened`
        says how many of the file's frames were kept ("" when all were). */
    bool readFile (const juce::File& file, std::vector<GifFrame>& frames, juce::String& refusal, juce::String& shortened);
}
