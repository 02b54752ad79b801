// A GIF file read for the overlay: what the decoder refuses comes back with the reason the user reads.
#include "GifWriter.h"
#include "pianoroll/core/GifFileReader.h"
#include "support/ScopedDiskConditions.h"

#include <gtest/gtest.h>

TEST (GifFileReaderTest, ARefusalSaysWhyAndAReadFileSaysNothing)
{
    const std::vector<juce::uint32> palette { 0xFF000000, 0xFFFF0000 };
    auto cutPalette = GifWriter (2, 2, palette).finish();
    cutPalette.resize (15);   // the 13-byte header and two bytes of the six-byte colour table
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        juce::String refusal;
    };
    const Case cases[] = {
        { { 'J', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, 0x3B }, "The file is not a GIF image." },
        { GifWriter (0, 2, palette).image (0, 0, 2, 2, { 1, 1, 1, 1 }).finish(), "The GIF's picture has no size." },
        { GifWriter (4097, 4096, palette).image (0, 0, 2, 2, { 1, 1, 1, 1 }).finish(), "The GIF's picture is larger than 4096 x 4096 pixels." },
        { GifWriter (16385, 1, palette).image (0, 0, 1, 1, { 1 }).finish(), "The GIF's picture is larger than 4096 x 4096 pixels." },
        { cutPalette, "The GIF file ends inside its colour table." },
        { GifWriter (2, 2, palette).finish(), "The GIF holds no picture that can be read." },
        { GifWriter (2, 2, palette).image (0, 0, 2, 2, { 1, 1, 1, 1 }).finish(), {} },
    };

    const auto file = juce::File::createTempFile (".gif");
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        std::vector<GifFrame> frames;
        juce::String refusal;
        EXPECT_EQ (GifFileReader::readFile (file, frames, refusal), c.refusal.isEmpty()) << c.refusal;
        EXPECT_EQ (refusal, c.refusal);
        EXPECT_EQ (frames.size(), c.refusal.isEmpty() ? 1u : 0u) << c.refusal;
    }
    file.deleteFile();

    std::vector<GifFrame> frames;
    juce::String refusal;
    EXPECT_FALSE (GifFileReader::readFile (file, frames, refusal));
    EXPECT_EQ (refusal, "The file does not exist.") << "the reader's own reason";
}

TEST (GifFileReaderTest, AnAnimationCutAtTheFrameBudgetSaysHowManyFramesItKept)
{
    // A 1000 x 1000 GIF of 100 frames showed 67 of them and nothing said so. Each frame costs
    // 4,000,000 bytes, so 67 fit in 256 MB.
    GifWriter many (1000, 1000, { 0xFF000000, 0xFFFF0000 });
    for (int i = 0; i < 100; ++i)
        many.image (0, 0, 1, 1, { i % 2 });
    const auto bytes = many.finish();
    const auto file = juce::File::createTempFile (".gif");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    std::vector<GifFrame> frames;
    juce::String refusal, shortened;
    EXPECT_TRUE (GifFileReader::readFile (file, frames, refusal, shortened));
    EXPECT_EQ (frames.size(), 67u);
    EXPECT_EQ (refusal, "");
    EXPECT_EQ (shortened, "Its frames would take more than 256 MB: the first 67 of its 100 frames were kept.");

    // An animation within the budget keeps every frame and says nothing.
    GifWriter few (1000, 1000, { 0xFF000000, 0xFFFF0000 });
    for (int i = 0; i < 3; ++i)
        few.image (0, 0, 1, 1, { i % 2 });
    const auto fewBytes = few.finish();
    ASSERT_TRUE (file.replaceWithData (fewBytes.data(), fewBytes.size()));
    frames.clear();
    EXPECT_TRUE (GifFileReader::readFile (file, frames, refusal, shortened));
    EXPECT_EQ (frames.size(), 3u);
    EXPECT_EQ (shortened, "");
    file.deleteFile();
}

TEST (GifFileReaderTest, AFileThatNeverEndsIsReadNoFurtherThanItsSize)
{
    // A pipe or a device given a ".gif" name reports a size of 0 and never ends: the whole of
    // what it gave was read into memory.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_endless.gif");
    ScopedEndlessFile endless (file, 4 * 1024 * 1024);
    if (! endless.isMade())
        GTEST_SKIP() << "no named pipe can be made in the temporary folder";

    std::vector<GifFrame> frames;
    juce::String refusal;
    EXPECT_FALSE (GifFileReader::readFile (file, frames, refusal));
    EXPECT_LE (endless.bytesTaken(), 2 * 65536) << "a pipe's buffer at most";
    EXPECT_EQ (refusal, "It is a named pipe, not a file.") << "a pipe is no GIF file, whatever it would give";
}
