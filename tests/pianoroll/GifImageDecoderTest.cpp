// Animated GIFs decode into composed frames with their delays; malformed and hostile files end
// cleanly with the frames decoded before the fault.
#include "GifWriter.h"
#include "pianoroll/core/GifImageDecoder.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
constexpr juce::uint32 kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff, kWhite = 0xffffffff, kClear = 0;
// The tests write pixels as indices into this table: 0 red, 1 green, 2 blue, 3 white.
const std::vector<juce::uint32> kPalette { kRed, kGreen, kBlue, kWhite };

// Returns the frames even when decoding reports failure, so a test can check the result and the
// frames that were kept. A smaller limit lets the byte budget be reached with tiny images.
std::vector<GifFrame> decodeAll (const std::vector<std::uint8_t>& file, bool* ok = nullptr, std::int64_t limit = GifImageDecoder::maxDecodedFrameBytes)
{
    std::vector<GifFrame> frames;
    const bool result = GifImageDecoder::decode (frames, file.data(), file.size(), limit);
    if (ok != nullptr)
        *ok = result;
    return frames;
}

/** The frame's pixels row by row, 0 for transparent. */
std::vector<juce::uint32> pixelsOf (const juce::Image& image)
{
    std::vector<juce::uint32> pixels;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // A transparent pixel may still carry colour bits, so anything with alpha 0 is reduced
            // to one value that compares equal.
            const auto colour = image.getPixelAt (x, y);
            pixels.push_back (colour.getAlpha() == 0 ? kClear : colour.getARGB());
        }
    return pixels;
}
}

TEST (GifImageDecoderTest, LzwDecodingRestoresWhatAnEncoderWrote)
{
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random (7);
    // Noise hardly repeats, so nearly every code adds a dictionary entry. A GIF dictionary holds
    // at most 4096, and 20000 indices fill it several times over.
    std::vector<int> noise (20000);
    for (auto& index : noise)
        index = (int) (random() % 256);

    const struct { const char* name; std::vector<int> indices; int minimumCodeSize; } cases[] = {
        { "repeats of one index (a code equal to the next entry)", std::vector<int> (5000, 3), 2 },
        { "a short ramp", { 0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 1 }, 2 },
        { "noise that fills the dictionary and resets it", noise, 8 },
        { "the widest literals", { 2047, 0, 2047, 2047, 5, 2047 }, 11 },
    };
    for (const auto& c : cases)
    {
        const auto data = GifWriter::encode (c.indices, c.minimumCodeSize);
        const auto decoded = GifImageDecoder::readLzwData (data.data(), data.size(), c.minimumCodeSize, c.indices.size());
        EXPECT_EQ (std::vector<int> (decoded.begin(), decoded.end()), c.indices) << c.name;

        // Asks for just over half of the pixels, for example 2501 of 5000. One code can stand for
        // a run of many pixels, so the output may have to stop in the middle of a run.
        const auto cut = GifImageDecoder::readLzwData (data.data(), data.size(), c.minimumCodeSize, c.indices.size() / 2 + 1);
        EXPECT_EQ (cut.size(), c.indices.size() / 2 + 1) << c.name << ": output stops at the pixel count";
    }

    // min 2: clear 4, end 5, three-bit codes. A first code at or above clear after a reset outputs
    // nothing; a code beyond the next entry ends the stream.
    auto pack = [] (std::initializer_list<int> codes)
    {
        // Packs the codes from the lowest bit up, three bits each, as GIF streams store them. { 4,
        // 6, 1, 2, 5 } gives the bytes 116 and 84: the third code lies across the byte border,
        // with its lowest bit in bit 6 of the first byte. Eight zeroed bytes have room for 21
        // codes.
        std::vector<std::uint8_t> out (8, 0);
        int bit = 0;
        for (const int code : codes)
            for (int b = 0; b < 3; ++b, ++bit)
                out[(size_t) bit / 8] |= (std::uint8_t) (((code >> b) & 1) << (bit % 8));
        return out;
    };
    // Code 6 follows the clear directly, so there is no earlier code to build an entry from. It is
    // skipped, and decoding goes on with 1 and 2.
    const auto leadingHighCode = pack ({ 4, 6, 1, 2, 5 });
    auto decoded = GifImageDecoder::readLzwData (leadingHighCode.data(), leadingHighCode.size(), 2, 100);
    EXPECT_EQ (std::vector<int> (decoded.begin(), decoded.end()), (std::vector<int> { 1, 2 }));
    // After the clear and the literal 1 the next free entry is 6, so 7 cannot be resolved. The
    // stream ends there and the valid 2 behind it is not output.
    const auto beyondNext = pack ({ 4, 1, 7, 2 });
    decoded = GifImageDecoder::readLzwData (beyondNext.data(), beyondNext.size(), 2, 100);
    EXPECT_EQ (std::vector<int> (decoded.begin(), decoded.end()), (std::vector<int> { 1 }));
}

TEST (GifImageDecoderTest, InterlacedRowsComeInTheFourPassOrder)
{
    // The passes take every eighth row from 0 (0, 8), every eighth from 4 (4), every fourth from 2
    // (2, 6) and every second from 1 (1, 3, 5, 7, 9).
    EXPECT_EQ (GifImageDecoder::deinterlace (10), (std::vector<int> { 0, 8, 4, 2, 6, 1, 3, 5, 7, 9 }));

    // Stored rows 0..4 of a 1 x 5 image land on display rows 0, 4, 2, 1, 3.
    const auto file = GifWriter (1, 5, kPalette).image (0, 0, 1, 5, { 0, 1, 2, 3, 0 }, 2, true).finish();
    const auto frames = decodeAll (file);
    ASSERT_EQ (frames.size(), 1u);
    // The stored indices 0, 1, 2, 3, 0 go to rows 0, 4, 2, 1, 3, so from top to bottom they read
    // 0, 3, 2, 0, 1.
    EXPECT_EQ (pixelsOf (frames[0].image), (std::vector<juce::uint32> { kRed, kWhite, kBlue, kRed, kGreen }));
}

TEST (GifImageDecoderTest, FramesAreComposedByTheirDisposalWithTheirDelays)
{
    // Screen 3 x 2 on a red background.
    const auto file = GifWriter (3, 2, kPalette, 0)
                          .control (0, 2).image (0, 0, 3, 2, std::vector<int> (6, 1))          // green, then cleared
                          .control (1, 3).image (1, 0, 2, 1, { 2, 2 })                          // blue, then undone
                          .control (7, 0, 1).image (0, 1, 3, 1, { 3, 1, 5 }, 3)                 // white, transparent, unknown
                          .control (12, 0).image (2, 0, 1, 1, { 2 })
                          .finish();
    bool ok = false;
    const auto frames = decodeAll (file, &ok);
    ASSERT_TRUE (ok);
    ASSERT_EQ (frames.size(), 4u);

    // Delays are stored in hundredths of a second. A delay of 0 becomes 100 ms and 1 is raised to
    // 20 ms, while 7 and 12 are taken as they are.
    EXPECT_EQ (frames[0].delayMs, 100) << "a delay of 0";
    EXPECT_EQ (frames[1].delayMs, 20) << "a delay of 10 ms";
    EXPECT_EQ (frames[2].delayMs, 70);
    EXPECT_EQ (frames[3].delayMs, 120);

    // A frame is captured before its own disposal is applied. The first is therefore fully green,
    // and its clearing shows only in the second.
    EXPECT_EQ (pixelsOf (frames[0].image), (std::vector<juce::uint32> (6, kGreen)));
    EXPECT_EQ (pixelsOf (frames[1].image), (std::vector<juce::uint32> { kClear, kBlue, kBlue, kClear, kClear, kClear }))
        << "disposal 2 clears to transparent, not to the background";
    // The two blue pixels are gone again. Of the stored row 3, 1, 5 only the white is drawn: 1 is
    // the transparent index, and 5 lies beyond the four colours and leaves its pixel untouched.
    EXPECT_EQ (pixelsOf (frames[2].image), (std::vector<juce::uint32> { kClear, kClear, kClear, kWhite, kClear, kClear }))
        << "disposal 3 restores the canvas from before its frame";
    // The third frame had disposal 0, so its white pixel stays on the canvas under the new blue
    // one.
    EXPECT_EQ (pixelsOf (frames[3].image), (std::vector<juce::uint32> { kClear, kClear, kBlue, kWhite, kClear, kClear }));
    EXPECT_EQ (frames[3].image.getFormat(), juce::Image::ARGB);
}

TEST (GifImageDecoderTest, BadFilesEndAtTheFirstFaultKeepingEarlierFrames)
{
    const auto one = GifWriter (2, 1, kPalette).image (0, 0, 2, 1, { 1, 2 }).finish();
    // The flag starts as the opposite of what is expected, so the check can pass only if the
    // decoder's result was really written to it.
    const auto frameCount = [] (std::vector<std::uint8_t> file, bool expectOk)
    {
        bool ok = ! expectOk;
        const auto frames = decodeAll (file, &ok);
        EXPECT_EQ (ok, expectOk);
        return frames.size();
    };

    EXPECT_EQ (frameCount (GifWriter (16384, 1).finish(), false), 0u) << "a screen of 16384 is accepted but has no image";
    for (const auto& screen : { std::pair { 16385, 1 }, std::pair { 1, 16385 }, std::pair { 0, 4 } })
    {
        auto file = GifWriter (screen.first, screen.second).image (0, 0, 1, 1, { 0 }).finish();
        EXPECT_EQ (frameCount (file, false), 0u) << screen.first << " x " << screen.second;
    }
    auto tall = GifWriter (1, 16384, kPalette).image (0, 0, 1, 1, { 1 }).finish();
    EXPECT_EQ (frameCount (tall, true), 1u);

    auto notGif = one;
    notGif[0] = 'J';
    EXPECT_EQ (frameCount (notGif, false), 0u);
    // Twenty bytes are the 13-byte header and 7 of the 12 palette bytes.
    EXPECT_EQ (frameCount (std::vector<std::uint8_t> (one.begin(), one.begin() + 20), false), 0u) << "palette longer than the file";

    auto codeSize12 = GifWriter (2, 1, kPalette).image (0, 0, 2, 1, { 1, 2 }).finish();
    // Drops the trailer byte, so that a second image can follow the first.
    codeSize12.pop_back();
    const auto extra = GifWriter (2, 1, kPalette).image (0, 0, 2, 1, { 0, 0 }, 2).finish();
    auto second = std::vector<std::uint8_t> (extra.begin() + 13 + 12, extra.end());   // from the descriptor on
    // The image descriptor takes bytes 0 to 9, so byte 10 is the minimum code size. The fault lies
    // in the second image, and the first must survive with the result still true.
    second[10] = 12;
    codeSize12.insert (codeSize12.end(), second.begin(), second.end());
    EXPECT_EQ (frameCount (codeSize12, true), 1u) << "a minimum code size of 12 ends the walk";

    // An image cut inside its second sub-block still shows the pixels of the first.
    std::mt19937 random (3);
    std::vector<int> noise (3000);
    for (auto& index : noise)
        index = (int) (random() % 4);
    const auto whole = GifWriter (3000, 1, kPalette, 200).image (0, 0, 3000, 1, noise).finish();
    // Header 13, palette 12, descriptor 10, code size 1, then a full sub-block of 255 bytes with
    // its length byte. The last 20 reach into the second sub-block: its length byte and 19 bytes
    // of data.
    const size_t cutAt = 13 + 12 + 10 + 1 + 256 + 20;
    // Makes sure the cut removes a good part of the image data and not just the end of the file.
    ASSERT_GT (whole.size(), cutAt + 100);
    bool ok = false;
    const auto cut = decodeAll (std::vector<std::uint8_t> (whole.begin(), whole.begin() + (long) cutAt), &ok);
    ASSERT_TRUE (ok);
    ASSERT_EQ (cut.size(), 1u);
    for (const int x : { 0, 1, 2, 3 })
        EXPECT_EQ (cut[0].image.getPixelAt (x, 0).getARGB(), kPalette[(size_t) noise[(size_t) x]]);
    EXPECT_EQ (cut[0].image.getPixelAt (2999, 0).getAlpha(), 0) << "beyond the cut nothing is drawn (a background index outside the palette fills nothing)";
}

TEST (GifImageDecoderTest, OversizedFramesAreClippedAndTheFramesStopAtTheirByteLimit)
{
    // A descriptor may claim 65535 x 65535 pixels on a 4 x 2 screen: only the visible part is drawn.
    std::vector<int> rows (65535 * 2, 2);
    // Index 65535 is the first pixel of the second stored row. It must appear at (1, 1), which
    // holds only if rows are stepped by the claimed width and not by the visible one.
    rows[65535] = 3;
    const auto huge = GifWriter (4, 2, kPalette).image (1, 0, 65535, 65535, rows).finish();
    const auto frames = decodeAll (huge);
    ASSERT_EQ (frames.size(), 1u);
    // The column at x = 0 lies left of the image and keeps the red background.
    EXPECT_EQ (pixelsOf (frames[0].image), (std::vector<juce::uint32> { kRed, kBlue, kBlue, kBlue, kRed, kWhite, kBlue, kBlue }));

    GifWriter three (4, 2, kPalette);
    for (int i = 0; i < 3; ++i)
        three.image (0, 0, 1, 1, { i });
    bool ok = false;
    EXPECT_EQ (decodeAll (three.finish(), &ok, 2 * 4 * 2 * 4).size(), 2u) << "two frames of 32 bytes fit in 64";
    // Reaching the limit still counts as success: the third frame is dropped and the first two are
    // usable.
    EXPECT_TRUE (ok);
}

TEST (GifImageDecoderTest, AScreenOrAnimationBeyondTheBudgetsIsRefusedOrCutWithoutTheMemory)
{
    // The 43-byte file that declared a 16384 x 16384 screen took 2 GB; a screen beyond
    // 4096 x 4096 pixels is refused before anything is allocated, whatever its sides.
    const struct { int w, h; bool accepted; } screens[] = {
        { 16384, 16384, false }, { 4097, 4096, false }, { 16384, 1025, false },
        { 4096, 4096, true }, { 16384, 1024, true },
    };
    // The limit is on the area, not on a side: 16384 x 1024 has exactly as many pixels as 4096 x
    // 4096 and passes, while one row more is refused.
    for (const auto& screen : screens)
    {
        bool ok = ! screen.accepted;
        const auto frames = decodeAll (GifWriter (screen.w, screen.h, kPalette).image (0, 0, 1, 1, { 1 }).finish(), &ok);
        EXPECT_EQ (ok, screen.accepted) << screen.w << " x " << screen.h;
        EXPECT_EQ (frames.size(), screen.accepted ? 1u : 0u) << screen.w << " x " << screen.h;
    }

    // A long animation of 1 MB frames keeps the frames that fit in 256 MB (the 783-frame file took 850 MB).
    GifWriter many (512, 512, kPalette);
    // Each image stores a single pixel, but every composed frame is a full screen. The budget
    // therefore counts decoded frames, however small the file is.
    for (int i = 0; i < 300; ++i)
        many.image (0, 0, 1, 1, { i % 4 });
    bool ok = false;
    EXPECT_EQ (decodeAll (many.finish(), &ok).size(), 256u) << "256 MB over frames of 512 x 512 x 4 bytes";
    EXPECT_TRUE (ok);
}

TEST (GifImageDecoderTest, DamagedFilesNeverCrash)
{
    std::vector<int> pixels (64);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (int) (i % 4);
    // The starting file uses a transparent index, disposals 2 and 3, interlacing and a local
    // palette, so the damage can land in any of these paths.
    const auto valid = GifWriter (8, 8, kPalette)
                           .control (3, 2, 1).image (0, 0, 8, 8, pixels)
                           .control (0, 3).image (2, 2, 4, 4, std::vector<int> (16, 2), 2, true, kPalette)
                           .finish();
    std::mt19937 random (11);
    for (int round = 0; round < 3000; ++round)
    {
        // Each round damages a fresh copy, so changes do not pile up from one round to the next.
        auto file = valid;
        const int changes = 1 + (int) (random() % 6);
        for (int i = 0; i < changes; ++i)
            file[random() % file.size()] = (std::uint8_t) random();
        // Every third round also cuts the file, to a length from 0 up to one byte short of the
        // whole.
        if (round % 3 == 0)
            file.resize (random() % file.size());
        std::vector<GifFrame> frames;
        // The result is ignored because a damaged file may still decode. What counts is that the
        // call returns and that each frame it hands back is a valid image.
        GifImageDecoder::decode (frames, file.data(), file.size());
        for (const auto& frame : frames)
            ASSERT_TRUE (frame.image.isValid());
    }
}
