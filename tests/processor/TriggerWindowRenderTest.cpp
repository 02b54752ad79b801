// The exact MIDI the engine writes for a dense trigger workload, in both output modes. The digests
// pin the bytes and their order: a change to how the engine writes its events must leave them
// as they are, and a deliberate change to what it plays updates them here.
#include "TriggerWindowWorkload.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
struct RenderDigest
{
    std::uint64_t hash = 14695981039346656037ull;
    int events = 0;

    void add (const void* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            hash ^= static_cast<const std::uint8_t*> (bytes)[i];
            hash *= 1099511628211ull;
        }
    }

    void add (const juce::MidiBuffer& block)
    {
        for (const auto event : block)
        {
            const auto sample = (std::int32_t) event.samplePosition;
            add (&sample, sizeof (sample));
            add (event.data, (size_t) event.numBytes);
            ++events;
        }
    }
};

RenderDigest renderWorkload (int outputMode)
{
    TriggerWindowWorkload workload;
    workload.engine.setOutputMode (outputMode);
    RenderDigest digest;
    for (int i = 0; i < 200; ++i)
        digest.add (workload.renderBlock (i));
    return digest;
}
} // namespace

TEST (TriggerWindowRender, DenseHeldCuesWriteTheSameMpeBytesInTheSameOrder)
{
    const auto digest = renderWorkload (PlaybackEngine::kOutputModeMpe);
    EXPECT_EQ (digest.events, 4805872);
    EXPECT_EQ (digest.hash, 1980103927740000591u);
}

TEST (TriggerWindowRender, DenseHeldCuesWriteTheSamePitchWheelBytesInTheSameOrder)
{
    const auto digest = renderWorkload (PlaybackEngine::kOutputModePitchWheel);
    EXPECT_EQ (digest.events, 1920408);
    EXPECT_EQ (digest.hash, 8583819760721701240u);
}
