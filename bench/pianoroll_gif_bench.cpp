// Speed and memory of decoding a dropped animation: a 1920 x 1080 GIF of 100 full-screen frames,
// decoded on the message thread while the drop is handled.
#include "pianoroll/core/GifImageDecoder.h"

#include "../tests/pianoroll/GifWriter.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace
{
std::vector<std::uint8_t> makeAnimation (int width, int height, int frameCount)
{
    std::vector<juce::uint32> palette;
    // For i = 255 the product is 0x010100fd, which spills past 24 bits; OR-ing in 0xff000000 keeps
    // the alpha byte at full for each entry.
    for (int i = 0; i < 256; ++i)
        palette.push_back (0xff000000u | (juce::uint32) (i * 0x010203));

    std::vector<int> pixels ((size_t) width * (size_t) height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[(size_t) y * (size_t) width + (size_t) x] = ((x / 7) ^ (y / 5) ^ (x * y / 97)) & 255;

    // The pixels are compressed once and the same data is written for each frame, which keeps
    // building 100 frames cheap.
    const auto data = GifWriter::encode (pixels, 8);
    GifWriter writer (width, height, palette);
    for (int frame = 0; frame < frameCount; ++frame)
        writer.control (4, frame % 3 == 0 ? 2 : 0).encodedImage (0, 0, width, height, data, 8);
    return writer.finish();
}

void BM_DecodeFullHdAnimation (benchmark::State& state)
{
    // Static, so the file is built once and outside the timed loop.
    static const auto file = makeAnimation (1920, 1080, 100);
    for (auto _ : state)
    {
        std::vector<GifFrame> frames;
        benchmark::DoNotOptimize (GifImageDecoder::decode (frames, file.data(), file.size()));
        benchmark::DoNotOptimize (frames.data());
    }
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes. It is the peak of the whole process, so building the
    // file counts too.
    state.counters["peakMB"] = (double) usage.ru_maxrss / 1024.0;
    state.counters["fileMB"] = (double) file.size() / (1024.0 * 1024.0);
}
BENCHMARK (BM_DecodeFullHdAnimation)->Unit (benchmark::kMillisecond)->Iterations (3);
}
