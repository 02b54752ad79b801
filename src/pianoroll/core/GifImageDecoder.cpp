// GIF89a block walk, LZW decoding and frame composition with the disposal methods.
#include "pianoroll/core/GifImageDecoder.h"

#include <algorithm>
#include <array>

namespace
{
    // Codes grow to 12 bits at most, so 4096 entries cover every value a code can take and the
    // tables below need no further bounds check on it.
    constexpr int kMaxCodeBits = 12;
    constexpr int kDictionarySize = 1 << kMaxCodeBits;
    constexpr int kMinCodeSizeLow = 2;
    // The first code width is one bit more than the minimum code size, so 11 is the largest that
    // still fits in 12 bits.
    constexpr int kMinCodeSizeHigh = 11;
    constexpr int kPaletteBytes = 768;
    constexpr int kHeaderSize = 13;

    constexpr std::uint8_t kTrailer = 0x3B;
    constexpr std::uint8_t kExtension = 0x21;
    constexpr std::uint8_t kImageDescriptor = 0x2C;
    constexpr std::uint8_t kGraphicControl = 0xF9;

    constexpr int kDisposeToTransparent = 2;
    constexpr int kDisposeToPrevious = 3;

    int read16 (const std::uint8_t* p) { return p[0] | (p[1] << 8); }

    // A colour table as packed triplets: entry i starts at rgb[i * 3]. A count of 0 means there is
    // no table, and then no index passes the painter's range check.
    struct Palette
    {
        std::array<std::uint8_t, kPaletteBytes> rgb {};
        int count = 0;
    };

    /** Runs the GIF LZW decoding and hands each produced index with its position to the sink; the
        sink returns false to stop early. */
    template <typename Sink>
    void decodeLzw (const std::uint8_t* bytes, std::size_t byteCount, int minimumCodeSize, std::size_t pixelCount, Sink&& sink)
    {
        // The first codes are minimumCodeSize + 1 bits wide, so a size of 12 or more would exceed
        // the table size. Nothing reaches the sink in these cases.
        if (pixelCount == 0 || minimumCodeSize < 1 || minimumCodeSize >= kMaxCodeBits)
            return;

        const int clear = 1 << minimumCodeSize;
        const int end = clear + 1;
        int next = clear + 2;
        int width = minimumCodeSize + 1;
        int limit = 1 << width;
        int previous = -1;

        // Left uninitialised on purpose: a string is read only for a code below next, and its
        // entry has been written by then. The clear and end codes have no entry, but they are
        // handled before any lookup.
        std::array<std::int16_t, kDictionarySize> prefix;
        std::array<std::uint16_t, kDictionarySize> last;
        std::array<std::uint16_t, kDictionarySize> first;   // first index of each code's string
        std::array<std::uint16_t, kDictionarySize> stack;
        for (int code = 0; code < clear; ++code)
        {
            // A prefix of -1 marks a single-index string and ends the walk in emit.
            prefix[(size_t) code] = -1;
            last[(size_t) code] = first[(size_t) code] = (std::uint16_t) code;
        }

        std::size_t produced = 0;
        std::size_t nextByte = 0;
        std::uint32_t bitBuffer = 0;
        int bufferedBits = 0;

        // Strings are stored as links from the last index back to the first, so they are pushed on
        // the stack and popped in reverse. A trailingFirst of 0 or more is pushed first and so
        // comes out last. Returns false when the sink stops or pixelCount is reached, which ends
        // the whole decoding.
        auto emit = [&] (int code, int trailingFirst) -> bool
        {
            int depth = 0;
            if (trailingFirst >= 0)
                stack[(size_t) depth++] = (std::uint16_t) trailingFirst;
            for (int c = code; c >= 0 && depth < kDictionarySize; c = prefix[(size_t) c])
                stack[(size_t) depth++] = last[(size_t) c];
            while (depth > 0)
            {
                if (! sink (produced, stack[(size_t) --depth]) || ++produced >= pixelCount)
                    return false;
            }
            return true;
        };

        for (;;)
        {
            while (bufferedBits < width && nextByte < byteCount)
            {
                // Codes are packed from the lowest bit up, so new bytes go above the bits still
                // waiting. Fewer than 12 bits wait when a byte is added, so 32 bits are ample.
                bitBuffer |= (std::uint32_t) bytes[nextByte++] << bufferedBits;
                bufferedBits += 8;
            }
            if (bufferedBits < width)
                return;   // too few bits left: the stream ends as if the end code came
            const int code = (int) (bitBuffer & ((1u << width) - 1));
            bitBuffer >>= width;
            bufferedBits -= width;

            if (code == end)
                return;
            if (code == clear)
            {
                // Only the counters are reset; older entries stay in the arrays but are out of
                // reach until next passes them again, and by then they are overwritten.
                next = clear + 2;
                width = minimumCodeSize + 1;
                limit = 1 << width;
                previous = -1;
                continue;
            }
            if (previous < 0)
            {
                // A code at or above clear has no string yet: it outputs nothing and starts no chain.
                if (code < clear)
                {
                    if (! emit (code, -1))
                        return;
                    previous = code;
                }
                continue;
            }

            int firstOfOutput;
            if (code < next)
            {
                firstOfOutput = first[(size_t) code];
                if (! emit (code, -1))
                    return;
            }
            else if (code == next)
            {
                // The code names the very entry this step is about to add: the previous string
                // followed by its own first index. With minimum size 2, codes 1 and 6 after a
                // clear give 1, then 1 1, and entry 6 becomes 1 1.
                firstOfOutput = first[(size_t) previous];
                if (! emit (previous, firstOfOutput))
                    return;
            }
            else
            {
                // A code beyond next cannot have been defined, so the data is damaged; the indices
                // already handed to the sink stand.
                return;
            }

            // Once all 4096 entries are used, nothing is added and the width stays at 12 bits
            // until a clear code.
            if (next < kDictionarySize)
            {
                prefix[(size_t) next] = (std::int16_t) previous;
                last[(size_t) next] = (std::uint16_t) firstOfOutput;
                first[(size_t) next] = first[(size_t) previous];
                ++next;
                // The width grows as soon as the next free code no longer fits. With minimum size
                // 2 the width starts at 3 bits and next at 6; after entries 6 and 7, next is 8 and
                // codes become 4 bits wide.
                if (next >= limit && width < kMaxCodeBits)
                {
                    ++width;
                    limit = 1 << width;
                }
            }
            previous = code;
        }
    }

    // The settings of the latest graphic control block, held until the image they apply to. They
    // are reset after each image, so an image without its own block gets these defaults.
    struct PendingControl
    {
        int delayMs = GifImageDecoder::defaultDelayMs;
        int transparentIndex = -1;
        int disposal = 0;
    };

    juce::Image newArgbImage (int w, int h)
    {
        // Starts fully transparent. The software type keeps the pixels in ordinary memory, where
        // decode writes them row by row.
        return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    }
}

std::vector<std::uint16_t> GifImageDecoder::readLzwData (const std::uint8_t* bytes, std::size_t byteCount,
                                                         int minimumCodeSize, std::size_t pixelCount)
{
    std::vector<std::uint16_t> indices;
    // The reservation is also bounded by the input, so a huge pixelCount with little data does not
    // allocate for it; the vector can still grow if the codes expand further.
    indices.reserve (std::min<std::size_t> (pixelCount, byteCount * 8));
    decodeLzw (bytes, byteCount, minimumCodeSize, pixelCount, [&] (std::size_t, std::uint16_t index)
    {
        indices.push_back (index);
        return true;
    });
    return indices;
}

// Four passes visit each row once, so the result has h entries: for h = 8 they are 0, 4, 2, 6, 1,
// 3, 5, 7. A zero or negative h gives an empty list.
std::vector<int> GifImageDecoder::deinterlace (int h)
{
    std::vector<int> rows;
    rows.reserve ((size_t) std::max (0, h));
    constexpr int starts[] = { 0, 4, 2, 1 };
    constexpr int steps[] = { 8, 8, 4, 2 };
    for (int pass = 0; pass < 4; ++pass)
        for (int r = starts[pass]; r < h; r += steps[pass])
            rows.push_back (r);
    return rows;
}

// Walks the file block by block, with position as the one read cursor. A graphic control block
// fills pending; the next image is drawn onto canvas, copied out as a frame, and then canvas is
// disposed of as pending asks, ready for the image after it. A break inside the walk ends it but
// keeps the frames so far, while the returns before it refuse the file with nothing appended.
bool GifImageDecoder::decode (std::vector<GifFrame>& frames, const std::uint8_t* data, std::size_t size,
                              std::int64_t byteLimit, int* framesLeftOut)
{
    if (framesLeftOut != nullptr)
        *framesLeftOut = 0;

    if (data == nullptr || size <= 12 || data[0] != 'G' || data[1] != 'I' || data[2] != 'F')
        return false;

    const int width = read16 (data + 6);
    const int height = read16 (data + 8);
    if (width <= 0 || height <= 0 || width > maxScreenSide || height > maxScreenSide
        || (std::int64_t) width * height > maxScreenPixels)
        return false;

    const int flags = data[10];
    const int backgroundIndex = data[11];
    Palette global;
    std::size_t position = kHeaderSize;
    if ((flags & 0x80) != 0)
    {
        // The low three bits give the size: 0 means 2 entries, 7 means 256, which exactly fills
        // the 768 bytes of rgb.
        global.count = 1 << ((flags & 7) + 1);
        const auto bytes = (std::size_t) global.count * 3;
        if (size < position + bytes)
            return false;
        std::copy (data + position, data + position + bytes, global.rgb.begin());
        position += bytes;
    }

    // Not even the first frame fits the budget: nothing is allocated.
    byteLimit = std::min (byteLimit, maxDecodedFrameBytes);
    // Each frame costs a full screen however small its image is: at 4096 x 4096 that is 64 MB, so
    // four frames fit the 256 MB limit and a fifth is left out.
    const auto frameBytes = (std::int64_t) width * height * 4;
    if (frameBytes > byteLimit)
        return false;

    auto canvas = newArgbImage (width, height);
    if (global.count > 0 && backgroundIndex < global.count)
        canvas.clear (canvas.getBounds(), juce::Colour (global.rgb[(size_t) backgroundIndex * 3],
                                                        global.rgb[(size_t) backgroundIndex * 3 + 1],
                                                        global.rgb[(size_t) backgroundIndex * 3 + 2]));

    // The caller's vector may already hold frames, so success is judged by growth and not by size.
    const auto framesBefore = frames.size();
    std::int64_t decodedBytes = 0;
    int leftOut = 0;
    PendingControl pending;
    juce::Image savedCanvas;
    std::vector<std::uint8_t> compressed;
    Palette local;

    while (position < size)
    {
        const auto remaining = size - position;
        const auto* block = data + position;

        if (block[0] == kTrailer)
            break;

        if (block[0] == kExtension)
        {
            if (remaining >= 2 && block[1] == kGraphicControl)
            {
                if (remaining < 8)
                    break;
                const int packed = block[3];
                // The file counts in hundredths of a second: 5 becomes 50 ms, 1 is raised to 20
                // ms, and 0 becomes the 100 ms default.
                const int delay = read16 (block + 4) * 10;
                pending.delayMs = delay == 0 ? defaultDelayMs : std::max (minimumDelayMs, delay);
                pending.transparentIndex = (packed & 1) != 0 ? block[6] : -1;
                pending.disposal = (packed >> 2) & 7;
                // Steps over the seven bytes read here, and over the terminator only if it is
                // there, so a block lacking it does not cost the following byte.
                position += 7;
                if (position < size && data[position] == 0)
                    ++position;
                continue;
            }

            // Other extensions are skipped by their length-prefixed sub-blocks up to the zero
            // length. A length running past the end leaves terminated false and stops the walk.
            position += 2;
            bool terminated = false;
            while (position < size)
            {
                const auto length = data[position];
                ++position;
                if (length == 0)
                {
                    terminated = true;
                    break;
                }
                position += length;
            }
            if (! terminated)
                break;
            continue;
        }

        if (block[0] != kImageDescriptor)
        {
            // An unknown byte is stepped over singly, so stray padding between blocks does not end
            // the file.
            ++position;
            continue;
        }

        if (remaining < 10)
            break;
        const int left = read16 (block + 1);
        const int top = read16 (block + 3);
        const int w = read16 (block + 5);
        const int h = read16 (block + 7);
        const int packed = block[9];
        position += 10;

        const Palette* palette = &global;
        if ((packed & 0x80) != 0)
        {
            local.count = 1 << ((packed & 7) + 1);
            const auto bytes = (std::size_t) local.count * 3;
            // Unlike a short global table, which refuses the file, a short local one just ends the
            // walk.
            if (size - position < bytes)
                break;
            local.rgb.fill (0);
            std::copy (data + position, data + position + bytes, local.rgb.begin());
            position += bytes;
            palette = &local;
        }

        if (position >= size)
            break;
        const int minimumCodeSize = data[position++];
        if (minimumCodeSize < kMinCodeSizeLow || minimumCodeSize > kMinCodeSizeHigh)
            break;

        compressed.clear();
        while (position < size)
        {
            const auto length = data[position++];
            if (length == 0)
                break;
            if (size - position < length)
            {
                // A truncated sub-block is dropped, but the complete ones before it are still
                // decoded, so a cut-off file can show part of its last image.
                position = size;
                break;
            }
            compressed.insert (compressed.end(), data + position, data + position + length);
            position += length;
        }

        // Past the budget the walk goes on only to count the images that are left out.
        if (leftOut > 0 || decodedBytes + frameBytes > byteLimit)
        {
            ++leftOut;
            pending = {};
            continue;
        }

        if (pending.disposal == kDisposeToPrevious)
            savedCanvas = canvas.createCopy();

        // The frame is clipped to the screen before anything is sized from it: a descriptor may
        // claim up to 65535 x 65535 pixels. Opaque pixels replace the canvas and transparent ones
        // leave it, which is normal compositing of the frame over the canvas.
        const juce::Rectangle<int> frameArea (left, top, w, h);
        // May be empty for an image of no size or wholly off the screen; drawing is then skipped,
        // yet a frame is still added so the timing holds.
        const auto visible = frameArea.getIntersection (canvas.getBounds());
        if (! visible.isEmpty())
        {
            const bool interlaced = (packed & 0x40) != 0;
            const auto displayRows = interlaced ? deinterlace (h) : std::vector<int>();
            // Counts the stored indices up to the last visible one, so decoding can stop there. A
            // 10 x 10 image on an 8 x 8 screen needs 7 * 10 + 8 = 78 of its 100. Interlaced rows
            // are out of order, so all of them are checked.
            std::int64_t lastNeeded = 0;
            for (int i = 0; i < h; ++i)
            {
                const int r = interlaced ? displayRows[(size_t) i] : i;
                if (r < visible.getBottom() - top)
                    lastNeeded = std::max (lastNeeded, (std::int64_t) w * i + (visible.getRight() - left));
                if (! interlaced && r >= visible.getBottom() - top)
                    break;
            }

            juce::Image::BitmapData pixels (canvas, juce::Image::BitmapData::readWrite);
            const int transparent = pending.transparentIndex;
            const int paletteCount = palette->count;
            const auto* rgb = palette->rgb.data();
            // Indices arrive in stored order, so the column and row advance by one; no division per pixel.
            int column = 0;
            int storedRow = 0;
            juce::PixelARGB* rowPixels = nullptr;
            auto startRow = [&]
            {
                // Rows outside the screen get a null pointer: their indices must still be
                // consumed, but nothing is written for them.
                const int y = top + (interlaced ? displayRows[(size_t) storedRow] : storedRow);
                rowPixels = y >= visible.getY() && y < visible.getBottom()
                              ? reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y)) : nullptr;
            };
            startRow();
            const int firstColumn = visible.getX() - left;
            const int endColumn = visible.getRight() - left;
            decodeLzw (compressed.data(), compressed.size(), minimumCodeSize, (std::size_t) lastNeeded,
                       [&] (std::size_t, std::uint16_t index)
            {
                // Codes can yield indices beyond the colour table, so the paletteCount test also
                // keeps the lookup inside rgb.
                if (rowPixels != nullptr && column >= firstColumn && column < endColumn
                    && (int) index != transparent && (int) index < paletteCount)
                {
                    const auto* colour = rgb + (size_t) index * 3;
                    rowPixels[left + column].setARGB (255, colour[0], colour[1], colour[2]);
                }
                // Advances for undrawn indices too; otherwise every later pixel would shift.
                if (++column == w)
                {
                    column = 0;
                    if (++storedRow < h)
                        startRow();
                }
                return true;
            });
        }

        // The copy is needed because canvas goes on being drawn over, and images share their
        // pixels when merely assigned.
        frames.push_back ({ canvas.createCopy(), pending.delayMs });
        decodedBytes += frameBytes;

        // Disposal runs after the frame is stored, so it affects just what the next image is drawn
        // on. Clearing makes the image's area transparent and does not use the background colour.
        if (pending.disposal == kDisposeToTransparent)
            canvas.clear (visible);
        else if (pending.disposal == kDisposeToPrevious && savedCanvas.isValid())
            canvas = savedCanvas;

        pending = {};
    }

    if (framesLeftOut != nullptr)
        *framesLeftOut = leftOut;
    return frames.size() > framesBefore;
}
