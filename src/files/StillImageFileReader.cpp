// Reading a still picture for the roll's overlay, bounded by the size its header declares.
//
// PNG and JPEG are decoded here through the PNG and JPEG libraries, not through the framework's
// loaders: with the system libraries those return from the libraries' fatal-error callbacks,
// which the libraries do not allow (a PNG without image data, or a JPEG scan without its tables,
// then crashes inside the library).
#include "files/StillImageFileReader.h"

#include "pianoroll/core/GifFileReader.h"
#include "pianoroll/core/GifImageDecoder.h"
#include "platform/BoundedDocuments.h"
#include "platform/RegularFileReader.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

extern "C"
{
#include <jpeglib.h>
}

namespace
{
    constexpr std::uint8_t kPngSignature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    constexpr std::size_t kPngIhdrEnd = 24;        // signature, chunk length and type, width, height
    constexpr std::uint32_t kPngIhdrLength = 13;
    constexpr std::size_t kJpegRecognisedBytes = 24;   // the framework's loader looks no further without them
    constexpr std::size_t kBmpCoreHeaderBytes = 12;
    constexpr std::size_t kBmpFileHeaderBytes = 14;
    constexpr std::size_t kGifHeaderBytes = 10;

    std::uint32_t bigEndian32 (const std::uint8_t* p) { return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3]; }
    int bigEndian16 (const std::uint8_t* p) { return (p[0] << 8) | p[1]; }
    int littleEndian16 (const std::uint8_t* p) { return p[0] | (p[1] << 8); }
    std::int32_t littleEndian32 (const std::uint8_t* p) { return (std::int32_t) (p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t (p[3]) << 24)); }

    using StillImageFileReader::Canvas;
    using StillImageFileReader::Format;

    Canvas pngCanvas (const std::uint8_t* data, std::size_t size)
    {
        // The PNG library refuses a file whose first chunk is not a whole IHDR.
        Canvas canvas { Format::png };
        if (size < kPngIhdrEnd || std::memcmp (data, kPngSignature, sizeof (kPngSignature)) != 0
            || bigEndian32 (data + 8) != kPngIhdrLength || std::memcmp (data + 12, "IHDR", 4) != 0)
            return canvas;
        canvas.found = true;
        canvas.width = bigEndian32 (data + 16);
        canvas.height = bigEndian32 (data + 20);
        return canvas;
    }

    bool isJpegFrameHeader (int marker)
    {
        // SOF0..SOF15 except DHT (0xC4), JPG (0xC8) and DAC (0xCC).
        return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    }

    bool isJpegSegmentWithLength (int marker)
    {
        // DHT, DAC, DQT, DNL, DRI, APP0..APP15, COM: the JPEG library reads or skips them by their length.
        return marker == 0xc4 || marker == 0xcc || marker == 0xdb || marker == 0xdc || marker == 0xdd
            || (marker >= 0xe0 && marker <= 0xef) || marker == 0xfe;
    }

    Canvas jpegCanvas (const std::uint8_t* data, std::size_t size)
    {
        // The markers are walked as the JPEG library walks them until its first frame header: bytes
        // before a marker's 0xFF are skipped, so are fill bytes and a stuffed 0xFF 0x00, and a
        // segment is skipped by its length. A second SOI, a scan, the end or an unknown marker
        // before the frame header is an error to the library, and ends the walk without a size.
        Canvas canvas { Format::jpeg };
        std::size_t at = 2;
        for (;;)
        {
            int marker = 0;
            while (marker == 0)
            {
                while (at < size && data[at] != 0xff)
                    ++at;
                while (at < size && data[at] == 0xff)
                    ++at;
                if (at >= size)
                    return canvas;
                marker = data[at++];
            }

            if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
                continue;

            if (isJpegFrameHeader (marker))
            {
                // Length (2), precision (1), height (2), width (2).
                if (size - at < 7)
                    return canvas;
                canvas.found = true;
                canvas.height = bigEndian16 (data + at + 3);
                canvas.width = bigEndian16 (data + at + 5);
                return canvas;
            }

            if (! isJpegSegmentWithLength (marker) || size - at < 2)
                return canvas;

            const auto length = (std::size_t) bigEndian16 (data + at);
            at += 2;
            if (length > 2)
            {
                if (length - 2 >= size - at)
                    return canvas;
                at += length - 2;
            }
        }
    }

    Canvas bmpCanvas (const std::uint8_t* data, std::size_t size)
    {
        Canvas canvas { Format::bmp };
        if (size < kBmpFileHeaderBytes + 4)
            return canvas;

        const auto headerBytes = (std::uint32_t) littleEndian32 (data + kBmpFileHeaderBytes);
        if (headerBytes == kBmpCoreHeaderBytes)
        {
            if (size < kBmpFileHeaderBytes + kBmpCoreHeaderBytes)
                return canvas;
            canvas.width = littleEndian16 (data + 18);
            canvas.height = littleEndian16 (data + 20);
        }
        else
        {
            if (headerBytes < 16 || size < 26)
                return canvas;
            // A negative height is a picture stored top row first.
            canvas.width = std::abs ((std::int64_t) littleEndian32 (data + 18));
            canvas.height = std::abs ((std::int64_t) littleEndian32 (data + 22));
        }
        canvas.found = true;
        return canvas;
    }

    Canvas gifCanvas (const std::uint8_t* data, std::size_t size)
    {
        Canvas canvas { Format::gif };
        if (size < kGifHeaderBytes)
            return canvas;
        canvas.found = true;
        canvas.width = littleEndian16 (data + 6);
        canvas.height = littleEndian16 (data + 8);
        return canvas;
    }

    bool withinBudget (std::int64_t width, std::int64_t height)
    {
        return width > 0 && height > 0 && width <= GifImageDecoder::maxScreenSide && height <= GifImageDecoder::maxScreenSide
            && width * height <= GifImageDecoder::maxScreenPixels;
    }

    /** Unpremultiplied 8-bit pixels, `channels` (3: R G B, 4: R G B A) to a pixel, into the
        framework's premultiplied ARGB. */
    juce::Image imageOf (const std::uint8_t* pixels, int width, int height, int channels)
    {
        juce::Image image (juce::Image::ARGB, width, height, false);
        const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            const auto* in = pixels + (std::size_t) y * (std::size_t) width * (std::size_t) channels;
            for (int x = 0; x < width; ++x, in += channels)
            {
                juce::PixelARGB pixel;
                pixel.setARGB (channels == 4 ? in[3] : 0xff, in[0], in[1], in[2]);
                pixel.premultiply();
                *reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y)) = pixel;
            }
        }
        return image;
    }

    juce::Image decodePng (const std::uint8_t* data, std::size_t size)
    {
        // The library's simplified reader catches its own errors and reports them as failure.
        png_image png {};
        png.version = PNG_IMAGE_VERSION;
        if (! png_image_begin_read_from_memory (&png, data, size))
            return {};

        if (! withinBudget (png.width, png.height))
        {
            png_image_free (&png);
            return {};
        }

        png.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> pixels (PNG_IMAGE_SIZE (png));
        // Frees the image's state whether it succeeds or not.
        if (! png_image_finish_read (&png, nullptr, pixels.data(), 0, nullptr))
            return {};
        return imageOf (pixels.data(), (int) png.width, (int) png.height, 4);
    }

    struct JpegErrors
    {
        jpeg_error_mgr manager;
        std::jmp_buf failed;
    };

    // The library's fatal errors must not return: they leave through the jump. Only C frames of
    // the library lie between, so no destructor is skipped.
    [[noreturn]] void leaveJpeg (j_common_ptr info)
    {
        std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->failed, 1);
    }

    void ignoreJpegMessage (j_common_ptr) {}

    /** Decodes into `pixels` (R G B); the state lives in the caller, so the jump back leaves
        nothing of this frame to be trusted but the return. */
    bool decodeJpegInto (jpeg_decompress_struct& info, JpegErrors& errors, const std::uint8_t* data, std::size_t size,
                         std::vector<std::uint8_t>& pixels)
    {
        info.err = jpeg_std_error (&errors.manager);
        errors.manager.error_exit = leaveJpeg;
        errors.manager.output_message = ignoreJpegMessage;

        if (setjmp (errors.failed) != 0)
        {
            jpeg_destroy_decompress (&info);
            return false;
        }

        jpeg_create_decompress (&info);
        jpeg_mem_src (&info, data, (unsigned long) size);
        jpeg_read_header (&info, TRUE);

        // Grey or colour: anything else does not turn into RGB.
        if (! withinBudget (info.image_width, info.image_height) || (info.num_components != 1 && info.num_components != 3))
        {
            jpeg_destroy_decompress (&info);
            return false;
        }

        info.out_color_space = JCS_RGB;
        jpeg_start_decompress (&info);
        const auto stride = (std::size_t) info.output_width * 3;
        pixels.assign (stride * info.output_height, 0);
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = pixels.data() + stride * info.output_scanline;
            if (jpeg_read_scanlines (&info, &row, 1) != 1)
                break;
        }
        jpeg_finish_decompress (&info);
        jpeg_destroy_decompress (&info);
        return true;
    }

    juce::Image decodeJpeg (const std::uint8_t* data, std::size_t size)
    {
        jpeg_decompress_struct info {};
        JpegErrors errors {};
        std::vector<std::uint8_t> pixels;
        if (! decodeJpegInto (info, errors, data, size, pixels) || pixels.empty())
            return {};
        return imageOf (pixels.data(), (int) info.output_width, (int) info.output_height, 3);
    }

    const char* nameOf (Format format)
    {
        switch (format)
        {
            case Format::png:     return "PNG";
            case Format::jpeg:    return "JPEG";
            case Format::bmp:     return "BMP";
            case Format::gif:     return "GIF";
            case Format::unknown: break;
        }
        return "image";
    }
}

namespace StillImageFileReader
{
    Canvas readCanvas (const std::uint8_t* data, std::size_t size)
    {
        if (data == nullptr)
            return {};

        // In the order of the framework's loaders, each recognising its format as they do.
        if (size >= 4 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
            return pngCanvas (data, size);
        if (size >= kJpegRecognisedBytes && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
            return jpegCanvas (data, size);
        if (size >= 4 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F')
            return gifCanvas (data, size);
        if (size >= 2 && data[0] == 'B' && data[1] == 'M')
            return bmpCanvas (data, size);
        return {};
    }

    juce::String refusalOf (const Canvas& canvas)
    {
        if (! canvas.found)
            return {};

        const juce::String name (nameOf (canvas.format));
        if (canvas.width <= 0 || canvas.height <= 0)
            return "The " + name + "'s picture has no size.";
        if (! withinBudget (canvas.width, canvas.height))
            return "The " + name + "'s picture is larger than 4096 x 4096 pixels.";
        return {};
    }

    bool read (const void* data, std::size_t size, juce::Image& image, juce::String& refusal)
    {
        image = {};
        refusal.clear();

        const auto* bytes = static_cast<const std::uint8_t*> (data);
        const auto canvas = readCanvas (bytes, size);
        if (! canvas.found)
            return false;

        refusal = refusalOf (canvas);
        if (refusal.isNotEmpty())
            return false;

        if (canvas.format == Format::gif)
        {
            // The framework's GIF loader sizes its picture from the first frame's own claim; the
            // roll's decoder keeps to the screen. One frame's pixels are all a still needs.
            std::vector<GifFrame> frames;
            if (! GifImageDecoder::decode (frames, bytes, size, canvas.width * canvas.height * 4))
                return false;
            image = frames.front().image;
            return true;
        }

        if (canvas.format == Format::png)
            image = decodePng (bytes, size);
        else if (canvas.format == Format::jpeg)
            image = decodeJpeg (bytes, size);
        // The framework reads no BMP.
        return image.isValid();
    }

    bool readFile (const juce::File& file, juce::Image& image, juce::String& refusal)
    {
        image = {};
        refusal.clear();
        if (file.getSize() > GifFileReader::kMaxFileBytes)
        {
            refusal = "The image file is larger than " + juce::String (GifFileReader::kMaxFileBytes / (1024 * 1024)) + " MB.";
            return false;
        }

        juce::MemoryBlock data;
        if (juce::String unread; ! BoundedDocuments::readFileBytes (file, data, GifFileReader::kMaxFileBytes, unread))
        {
            // A file that cannot be read is passed over quietly; a path that names no file at all
            // says what it names.
            if (const auto notAFile = RegularFileReader::describeNotAFile (file); notAFile.isNotEmpty())
                refusal = notAFile + ".";
            return false;
        }
        return read (data.getData(), data.getSize(), image, refusal);
    }
}
