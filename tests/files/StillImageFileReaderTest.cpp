// A still picture for the roll's overlay is decoded only when the size its own header declares is
// within the GIF reader's budget (4096 x 4096 pixels, sides up to 16384, files up to 64 MB).
#include "files/StillImageFileReader.h"
#include "support/ScopedDiskConditions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
    using Bytes = std::string;
    using StillImageFileReader::Format;

    // PNG and JPEG store the high byte first, BMP and GIF the low byte first, hence the two pairs
    // of helpers.
    Bytes big32 (std::uint32_t v) { return { (char) (v >> 24), (char) (v >> 16), (char) (v >> 8), (char) v }; }
    Bytes big16 (int v) { return { (char) (v >> 8), (char) v }; }
    // The cast to unsigned comes first so that a negative height, such as -5000, is split into its
    // two's complement bytes.
    Bytes little32 (std::int32_t v) { const auto u = (std::uint32_t) v; return { (char) u, (char) (u >> 8), (char) (u >> 16), (char) (u >> 24) }; }
    Bytes little16 (int v) { return { (char) v, (char) (v >> 8) }; }

    /** A PNG signature and IHDR chunk declaring w x h (its checksum is not looked at). */
    Bytes pngHeader (std::uint32_t w, std::uint32_t h)
    {
        // The explicit lengths keep the zero bytes; without one, a literal would end at its first
        // zero. The chunk length 13 covers two sides of four bytes and the five bytes after them.
        return Bytes ("\x89PNG\r\n\x1a\n", 8) + big32 (13) + "IHDR" + big32 (w) + big32 (h) + Bytes ("\x08\x06\0\0\0", 5) + big32 (0);
    }

    const Bytes kSoi ("\xff\xd8", 2);
    // The length 16 counts its own two bytes and the 14 that follow, as segment lengths in a JPEG
    // do.
    const Bytes kApp0 = Bytes ("\xff\xe0", 2) + big16 (16) + Bytes ("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);

    /** A JPEG frame header (SOFn) declaring w x h with three components. */
    Bytes frameHeader (int marker, int w, int h)
    {
        // The height comes before the width here, the reverse of PNG. The length 17 is its own two
        // bytes, one for the precision, four for the sides and ten for the component count and the
        // three components.
        return Bytes ("\xff", 1) + (char) marker + big16 (17) + "\x08" + big16 (h) + big16 (w) + Bytes ("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10);
    }

    Bytes bmpHeader (std::int32_t w, std::int32_t h)
    {
        // 54 is where the pixels would start: 14 bytes of file header and 40 of picture header.
        // The 24 zeros fill up the 40 after its first 16 bytes.
        return "BM" + little32 (54) + little32 (0) + little32 (54) + little32 (40) + little32 (w) + little32 (h) + little16 (1) + little16 (32)
               + Bytes (24, '\0');
    }

    // Gives complete files from the framework's own writers, to set beside the hand-built headers.
    Bytes encoded (juce::ImageFileFormat& format, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.setPixelAt (0, 0, juce::Colours::red);
        juce::MemoryOutputStream out;
        EXPECT_TRUE (format.writeImageToStream (image, out));
        return { static_cast<const char*> (out.getData()), out.getDataSize() };
    }

    StillImageFileReader::Canvas canvasOf (const Bytes& bytes)
    {
        return StillImageFileReader::readCanvas (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
    }

    const juce::String kPngTooLarge = "The PNG's picture is larger than 4096 x 4096 pixels.";
    const juce::String kJpegTooLarge = "The JPEG's picture is larger than 4096 x 4096 pixels.";
}

// readCanvas reports the declared size even where it is far too large, and refusalOf judges it
// separately. A JPEG is walked from marker to marker, by segment length where there is one, until
// a frame header gives the size. A scan, a second start of image or a segment that runs past the
// end stops the walk, so a frame header placed after them is not believed.
TEST (StillImageFileReader, TheDeclaredSizeComesFromEachFormatsHeaderAndIsBoundedByTheGifBudget)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    const auto padding = Bytes (16, '\0');   // the framework's loader wants 24 bytes of a JPEG

    // The budget is 4096 x 4096 = 16,777,216 pixels, and 16384 x 1024 is exactly that many, so it
    // passes. 4097 x 4096 has too many, while 16385 x 1 has few pixels but too long a side. Sides
    // are 64-bit because 0x80000000 does not fit in 32 signed bits. Where no size is found, both
    // sides are 0 and the refusal is empty.
    const struct { const char* name; Bytes bytes; Format format; bool found; std::int64_t w, h; juce::String refusal; } cases[] = {
        { "a PNG the framework wrote", encoded (png, 3, 2), Format::png, true, 3, 2, {} },
        { "a PNG of 4096 x 4096", pngHeader (4096, 4096), Format::png, true, 4096, 4096, {} },
        { "a PNG one column wider", pngHeader (4097, 4096), Format::png, true, 4097, 4096, kPngTooLarge },
        { "a PNG of 16384 x 1024, the longest side allowed", pngHeader (16384, 1024), Format::png, true, 16384, 1024, {} },
        { "a PNG side beyond 16384", pngHeader (16385, 1), Format::png, true, 16385, 1, kPngTooLarge },
        { "a PNG of 65535 x 65535", pngHeader (65535, 65535), Format::png, true, 65535, 65535, kPngTooLarge },
        { "a PNG width beyond 31 bits", pngHeader (0x80000000u, 1), Format::png, true, 0x80000000ll, 1, kPngTooLarge },
        { "a PNG without width", pngHeader (0, 5), Format::png, true, 0, 5, "The PNG's picture has no size." },
        { "a PNG cut inside its IHDR", pngHeader (10, 10).substr (0, 20), Format::png, false, 0, 0, {} },
        { "a PNG whose first chunk is not IHDR", Bytes ("\x89PNG\r\n\x1a\n", 8) + big32 (13) + "tEXt" + big32 (65535) + big32 (65535) + padding,
          Format::png, false, 0, 0, {} },
        { "a JPEG the framework wrote", encoded (jpeg, 5, 4), Format::jpeg, true, 5, 4, {} },
        { "a JPEG frame of 65535 x 65535", kSoi + kApp0 + frameHeader (0xc0, 65535, 65535), Format::jpeg, true, 65535, 65535, kJpegTooLarge },
        { "bytes, fill bytes and a stuffed zero before a progressive frame are skipped",
          kSoi + kApp0 + "garbage" + Bytes ("\xff\xff\xff\0more\xff\xff", 10) + frameHeader (0xc2, 30000, 20), Format::jpeg, true, 30000, 20, kJpegTooLarge },
        { "a segment length below two skips nothing",
          kSoi + Bytes ("\xff\xe1\0\x01", 4) + frameHeader (0xc1, 4096, 4097), Format::jpeg, true, 4096, 4097, kJpegTooLarge },
        { "restart markers carry no length", kSoi + Bytes ("\xff\xd3\xff\x01", 4) + frameHeader (0xc0, 8, 8) + padding, Format::jpeg, true, 8, 8, {} },
        { "a scan before any frame header", kSoi + kApp0 + Bytes ("\xff\xda", 2) + big16 (8) + frameHeader (0xc0, 65535, 65535), Format::jpeg, false, 0, 0, {} },
        { "a second start of image", kSoi + kApp0 + kSoi + frameHeader (0xc0, 65535, 65535), Format::jpeg, false, 0, 0, {} },
        { "a segment running past the end", kSoi + Bytes ("\xff\xfe\xff\xff", 4) + "comment" + frameHeader (0xc0, 65535, 65535), Format::jpeg, false, 0, 0, {} },
        { "the table markers between SOF0 and SOF15 are no frame header",
          kSoi + Bytes ("\xff\xc4", 2) + big16 (7) + Bytes ("\0\0\0\0\0", 5) + frameHeader (0xc0, 6, 7) + padding, Format::jpeg, true, 6, 7, {} },
        { "a BMP stored top row first", bmpHeader (5000, -5000), Format::bmp, true, 5000, 5000, "The BMP's picture is larger than 4096 x 4096 pixels." },
        { "a BMP with the 12-byte header", "BM" + Bytes (12, '\0') + little32 (12) + little16 (640) + little16 (480) + little16 (1) + little16 (24),
          Format::bmp, true, 640, 480, {} },
        { "a GIF's logical screen", Bytes ("GIF89a", 6) + little16 (4097) + little16 (4096) + Bytes ("\0\0\0", 3), Format::gif, true, 4097, 4096,
          "The GIF's picture is larger than 4096 x 4096 pixels." },
        { "no known signature", "hello, picture", Format::unknown, false, 0, 0, {} },
    };

    for (const auto& c : cases)
    {
        const auto canvas = canvasOf (c.bytes);
        EXPECT_EQ (canvas.format, c.format) << c.name;
        EXPECT_EQ (canvas.found, c.found) << c.name;
        EXPECT_EQ (canvas.width, c.w) << c.name;
        EXPECT_EQ (canvas.height, c.h) << c.name;
        // An empty refusal does not mean that the picture can be decoded: it also comes back for a
        // header that was not found.
        EXPECT_EQ (StillImageFileReader::refusalOf (canvas), c.refusal) << c.name;
    }
}

TEST (StillImageFileReader, OnlyAPictureWithinTheBudgetIsDecodedAndARefusalSaysWhy)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    // A 2 x 2 screen whose only frame claims 65535 x 65535: the framework's GIF loader would size
    // its picture from the frame.
    const auto gif = Bytes ("GIF89a", 6) + little16 (2) + little16 (2) + Bytes ("\x80\0\0\0\0\0\xff\0\0,", 10) + little16 (0) + little16 (0)
                     + little16 (65535) + little16 (65535) + Bytes ("\0\x02\x02\x44\x01\0;", 7);

    // There are three outcomes: a picture, a refusal with its reason, and a failed read without
    // one. The last covers formats that are not read and data that cannot be decoded although its
    // size is allowed. The PNG cut at 60 bytes still has its 33 bytes of signature and IHDR, so it
    // passes the size check and fails in decoding.
    const struct { const char* name; Bytes bytes; bool read; int w, h; juce::String refusal; } cases[] = {
        { "a PNG", encoded (png, 3, 2), true, 3, 2, {} },
        { "a JPEG", encoded (jpeg, 5, 4), true, 5, 4, {} },
        { "a GIF by the roll's decoder, clipped to its screen", gif, true, 2, 2, {} },
        { "a PNG of 65535 x 65535", pngHeader (65535, 65535), false, 0, 0, kPngTooLarge },
        // The framework's loaders crashed inside the system PNG and JPEG libraries on these.
        { "a PNG within the budget without picture data", pngHeader (4096, 4096), false, 0, 0, {} },
        { "a PNG cut inside its picture data", encoded (png, 64, 64).substr (0, 60), false, 0, 0, {} },
        { "a JPEG scan without its tables",
          kSoi + frameHeader (0xc0, 8, 8) + Bytes ("\xff\xda\0\x0c\x03\x01\0\x02\x11\x03\x11\0\x3f\0", 14) + Bytes (20, '\x12'), false, 0, 0, {} },
        { "a progressive JPEG frame with nothing after it", kSoi + kApp0 + frameHeader (0xc2, 16, 16) + Bytes (10, '\0'), false, 0, 0, {} },
        { "a BMP, which the framework does not read", "BM" + Bytes (12, '\0') + little32 (12) + little16 (2) + little16 (2) + little16 (1) + little16 (24),
          false, 0, 0, {} },
        { "no picture", "hello, picture", false, 0, 0, {} },
    };

    for (const auto& c : cases)
    {
        // Both outputs start with something in them, so a failing read must clear the image and a
        // read without a reason must clear the text.
        juce::Image image (juce::Image::ARGB, 1, 1, true);
        juce::String refusal = "left over";
        EXPECT_EQ (StillImageFileReader::read (c.bytes.data(), c.bytes.size(), image, refusal), c.read) << c.name;
        EXPECT_EQ (refusal, c.refusal) << c.name;
        EXPECT_EQ (image.isValid(), c.read) << c.name;
        if (c.read)
        {
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h)) << c.name;
        }
    }
}

TEST (StillImageFileReader, AFileLargerThan64MegabytesIsRefusedUnread)
{
    const auto file = juce::File::createTempFile (".png");
    // A 2 x 2 picture is well within the pixel budget, so the refusal can come from the file's
    // length alone.
    const auto header = pngHeader (2, 2);
    ASSERT_TRUE (file.replaceWithData (header.data(), header.size()));
    // One byte beyond 64 MB (67,108,864 bytes), the smallest length that must be refused.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (64u << 20) + 1);

    juce::Image image;
    juce::String refusal;
    EXPECT_FALSE (StillImageFileReader::readFile (file, image, refusal));
    EXPECT_EQ (refusal, "The image file is larger than 64 MB.");

    file.deleteFile();
    // The text from the call before is still in refusal, so this also shows that readFile clears
    // it.
    EXPECT_FALSE (StillImageFileReader::readFile (file, image, refusal));
    EXPECT_EQ (refusal, juce::String()) << "a file that cannot be read is passed over";
}

TEST (StillImageFileReader, AFileThatNeverEndsIsReadNoFurtherThanItsSize)
{
    // A pipe or a device given a ".png" name reports a size of 0 and never ends: the whole of
    // what it gave was read into memory.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_endless.png");
    ScopedEndlessFile endless (file, 4 * 1024 * 1024);
    // Without a pipe the checks below would prove nothing.
    if (! endless.isMade())
        GTEST_SKIP() << "no named pipe can be made in the temporary folder";

    juce::Image image;
    juce::String refusal;
    EXPECT_FALSE (StillImageFileReader::readFile (file, image, refusal));
    // A writer can put bytes into the pipe's buffer with nobody reading them, so the bound is
    // 131,072 bytes rather than zero.
    EXPECT_LE (endless.bytesTaken(), 2 * 65536) << "a pipe's buffer at most";
    // Unlike the deleted file in the test above, a pipe is refused with a reason.
    EXPECT_EQ (refusal, "It is a named pipe, not a file.");
}
