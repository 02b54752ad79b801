// Reading a still picture (PNG, JPEG, BMP) for the roll's overlay. A picture's memory is sized from
// the file's claim (a PNG of a few bytes may declare 65535 x 65535 pixels), so the file's size and
// the picture's size as the file's own header declares it are bounded first, with the GIF reader's
// budget, and only a picture within it is decoded.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>

namespace StillImageFileReader
{
    /** The formats told apart by their first bytes, as the framework's loaders tell them apart. */
    enum class Format { unknown, png, jpeg, bmp, gif };

    /** The picture size a file declares. `found` is false when the header ends or is damaged
        before the size (the framework's loader would then refuse the file too). */
    struct Canvas
    {
        Format format = Format::unknown;
        bool found = false;
        std::int64_t width = 0, height = 0;
    };

    /** The declared size, from the PNG's IHDR chunk, the JPEG's first frame header (SOFn, reached
        marker by marker as the JPEG library reads them), the BMP's header or the GIF's logical
        screen. Reads nothing beyond `size` bytes; linear. */
    Canvas readCanvas (const std::uint8_t* data, std::size_t size);

    /** Why the canvas is refused before decoding (no size, or more than the GIF reader allows);
        empty when it is within the budget. */
    juce::String refusalOf (const Canvas& canvas);

    /** The picture of the bytes (premultiplied ARGB), decoded only when its declared canvas is
        within the budget: a PNG or JPEG by the PNG or JPEG library, a GIF by the roll's own decoder
        (its first frame); a BMP is not read, as the framework reads none. False with `refusal` set
        when the budget refuses it; false with `refusal` empty when the bytes hold no picture that
        can be read. */
    bool read (const void* data, std::size_t size, juce::Image& image, juce::String& refusal);

    /** read() of the file's bytes; a file larger than the GIF reader's limit is refused unread. */
    bool readFile (const juce::File& file, juce::Image& image, juce::String& refusal);
}
