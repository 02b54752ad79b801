// The engine's MIDI writer puts events exactly where the framework's addEvent would: by sample,
// in the order written among events on one sample, after what the buffer already held.
#include "engine/OrderedMidiWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace
{
// An event paired with its block sample, so that one list can be played through both
// EngineMidi::add and the writer under test.
struct Write
{
    EngineMidi::ShortMessage message;
    int sample;
};

std::vector<Write> randomWrites (std::mt19937& random, int count, int numSamples)
{
    // The samples are drawn without sorting, so later writes often land before earlier ones. With
    // few samples, many writes share one and their order is put to the test.
    std::uniform_int_distribution<int> sample (0, numSamples - 1), value (0, 127), kind (0, 2);
    std::vector<Write> writes;
    for (int i = 0; i < count; ++i)
    {
        const auto channel = 1 + i % 16;
        const auto k = kind (random);
        // The two value (random) arguments may be evaluated in either order. That does no harm,
        // because the expected and the actual buffer are both filled from the one finished list.
        const auto message = k == 0 ? EngineMidi::controllerMessage (channel, value (random), value (random))
                           : k == 1 ? EngineMidi::pressureMessage (channel, value (random))
                                    : EngineMidi::noteOnMessage (channel, value (random), value (random));
        writes.push_back ({ message, sample (random) });
    }
    return writes;
}

juce::MidiBuffer bufferHolding (const std::vector<Write>& writes)
{
    juce::MidiBuffer buffer;
    for (const auto& w : writes)
        EngineMidi::add (buffer, w.message, w.sample);
    return buffer;
}

std::vector<juce::uint8> bytesOf (const juce::MidiBuffer& buffer)
{
    // The raw storage holds each event's position, length and bytes in sequence, so comparing it
    // also catches two events swapped on one sample.
    return { buffer.data.begin(), buffer.data.end() };
}
} // namespace

TEST (OrderedMidiWriter, placesEveryEventWhereAddEventWouldInsideAndOutsideAScope)
{
    const struct
    {
        int held, written, numSamples;
        bool scoped, nested;
    } cases[] = {
        { 0, 1, 512, true, false },        // one event into an empty buffer
        { 40, 300, 512, true, false },     // among events the buffer held, many on one sample
        { 40, 300, 4, true, false },       // nearly every event ties with others
        { 100, 5000, 512, true, false },   // more than the writer holds at once
        { 30, 200, 512, true, true },      // an inner call joins the outer one
        { 30, 50, 512, false, false },     // a write outside any call goes straight in
    };

    std::mt19937 random (7);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.held << " held, " << c.written << " written over " << c.numSamples << " samples");
        const auto before = randomWrites (random, c.held, c.numSamples);
        const auto writes = randomWrites (random, c.written, c.numSamples);

        // The reference result: the held events first, then each write added directly in list
        // order.
        auto expected = bufferHolding (before);
        for (const auto& w : writes)
            EngineMidi::add (expected, w.message, w.sample);

        auto actual = bufferHolding (before);
        auto writer = std::make_unique<OrderedMidiWriter>();
        {
            // The optionals let a case open and close scopes partway through the loop. An outer
            // scope still open ends at the closing brace, before the buffers are compared.
            std::optional<OrderedMidiWriter::Scope> outer, inner;
            if (c.scoped)
                outer.emplace (*writer);
            for (size_t i = 0; i < writes.size(); ++i)
            {
                // With 200 writes the inner scope opens before write 66 and is gone before write
                // 133, so the outer scope takes writes before, during and after it.
                if (c.nested && i == writes.size() / 3)
                    inner.emplace (*writer);
                if (c.nested && i == 2 * writes.size() / 3)
                    inner.reset();
                writer->add (actual, writes[i].message, writes[i].sample);
                if (! c.scoped)
                {
                    // Without a scope the buffer must grow by one event per call: with 30 held, it
                    // has 31 after the first write.
                    EXPECT_EQ (actual.getNumEvents(), c.held + (int) i + 1) << "written at once";
                }
            }
        }

        EXPECT_EQ (bytesOf (actual), bytesOf (expected));
    }
}

// The calls name samples 5, 9, 9, 9, 2. Both note-offs move ahead of the note-on at 9 but keep
// their own order, 60 before 61, and nothing on other samples is disturbed.
TEST (OrderedMidiWriter, aNoteOffMarkedFirstGoesAheadOfWhatWasWrittenOnItsSample)
{
    juce::MidiBuffer buffer;
    OrderedMidiWriter writer;
    {
        const OrderedMidiWriter::Scope scope (writer);
        writer.noteOn (buffer, 1, 62, 100, 5);
        writer.noteOn (buffer, 1, 60, 100, 9);
        writer.noteOffFirst (buffer, 1, 60, 64, 9);
        writer.noteOffFirst (buffer, 1, 61, 64, 9);
        writer.noteOn (buffer, 1, 63, 100, 2);
    }

    std::vector<std::pair<int, juce::MidiMessage>> heard;
    for (const auto metadata : buffer)
        heard.emplace_back (metadata.samplePosition, metadata.getMessage());

    // An assertion that stops the test, since the checks below index up to heard[4].
    ASSERT_EQ (heard.size(), 5u);
    EXPECT_EQ (heard[0].first, 2);
    EXPECT_EQ (heard[1].first, 5);
    EXPECT_TRUE (heard[2].second.isNoteOff() && heard[2].second.getNoteNumber() == 60);
    EXPECT_TRUE (heard[3].second.isNoteOff() && heard[3].second.getNoteNumber() == 61);
    EXPECT_TRUE (heard[4].second.isNoteOn() && heard[4].second.getNoteNumber() == 60);
    EXPECT_EQ (heard[4].first, 9);
}
