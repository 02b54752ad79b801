// Decodes animated GIF files into one full-screen picture per image, for the roll's background
// overlay; the framework's own loader only gives the first frame.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <vector>

/** One composed picture of an animation and how long it stays. */
struct GifFrame
{
    juce::Image image;   ///< ARGB, the size of the logical screen
    int delayMs = 100;
};

class GifImageDecoder
{
public:
    /** A tracing overlay needs at most a large screen's worth of pixels (4096 x 4096, 64 MB as
        ARGB): a logical screen beyond it is refused before anything is allocated, whatever its
        sides (each of which may still reach maxScreenSide). */
    static constexpr int maxScreenSide = 16384;
    static constexpr std::int64_t maxScreenPixels = std::int64_t (4096) * 4096;
    static constexpr int defaultDelayMs = 100;
    static constexpr int minimumDelayMs = 20;
    /** The composed frames of one file, each a full copy of the screen, stop growing here whatever
        larger limit is asked for: four frames of the largest screen, or minutes of a typical small
        animation (a long one keeps its start). */
    static constexpr std::int64_t maxDecodedFrameBytes = std::int64_t (256) << 20;

    /** Appends the file's frames in order; true when at least one frame was produced. A malformed
        file ends at the first block that does not fit, keeping the frames before it; a frame that
        would take the frames' pixels over byteLimit ends the frames, and `framesLeftOut` (when
        given) receives how many images of the file were not decoded for that. */
    static bool decode (std::vector<GifFrame>& frames, const std::uint8_t* data, std::size_t size,
                        std::int64_t byteLimit = maxDecodedFrameBytes, int* framesLeftOut = nullptr);

    /** LZW-decodes one image's joined sub-blocks into palette indices, at most pixelCount of them. */
    static std::vector<std::uint16_t> readLzwData (const std::uint8_t* bytes, std::size_t byteCount,
                                                   int minimumCodeSize, std::size_t pixelCount);

    /** The display row of each stored row of an interlaced image of h rows, in stored order. */
    static std::vector<int> deinterlace (int h);
};
