// The exact MIDI the engine writes for a dense trigger workload, in both output modes. The digests
// pin the bytes and their order: a change to how the engine writes its events must leave them
// as they are, and a deliberate change to what it plays updates them here.
#include "TriggerWindowWorkload.h"

#include <gtest/gtest.h>

#include <array>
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
    EXPECT_EQ (digest.events, 5080482);
    EXPECT_EQ (digest.hash, 14781689735527050719u);
}

TEST (TriggerWindowRender, DenseHeldCuesWriteTheSamePitchWheelBytesInTheSameOrder)
{
    const auto digest = renderWorkload (PlaybackEngine::kOutputModePitchWheel);
    EXPECT_EQ (digest.events, 1920408);
    EXPECT_EQ (digest.hash, 8347588816152046202u);
}

TEST (TriggerWindowRender, DenseHeldCuesStartEveryMpeNoteWithItsPressureAndLeaveNoneHangingAfterTheStop)
{
    // More notes start in a block than there are channels, many on one sample: every steal and
    // every hand-over of a channel still ends what it cut, and no release lands between a new
    // note's controllers and its note-on.
    TriggerWindowWorkload workload;
    std::array<std::array<int, 128>, 17> sounding {};
    std::array<int, 17> lastPressure {};
    int hanging = 0, quietStarts = 0, noteOns = 0;

    const auto listen = [&] (const juce::MidiBuffer& block)
    {
        for (const auto event : block)
        {
            const auto message = event.getMessage();
            const int channel = message.getChannel();
            if (message.isChannelPressure())
                lastPressure[(size_t) channel] = message.getChannelPressureValue();
            else if (message.isNoteOn())
            {
                ++noteOns;
                ++sounding[(size_t) channel][(size_t) message.getNoteNumber()];
                if (lastPressure[(size_t) channel] != 127)
                    ++quietStarts;
            }
            else if (message.isNoteOff() && sounding[(size_t) channel][(size_t) message.getNoteNumber()] > 0)
                --sounding[(size_t) channel][(size_t) message.getNoteNumber()];
        }
    };

    for (int i = 0; i < 200; ++i)
        listen (workload.renderBlock (i));

    juce::MidiBuffer stop;
    workload.engine.renderBlock (stop, std::vector<NoteData> {}, 100.0, 100.5, TriggerWindowWorkload::kBlockSamples, false);
    listen (stop);

    for (int channel = 2; channel <= 15; ++channel)
        for (const int count : sounding[(size_t) channel])
            hanging += count;

    EXPECT_GT (noteOns, 1000);
    EXPECT_EQ (hanging, 0);
    EXPECT_EQ (quietStarts, 0);
}
