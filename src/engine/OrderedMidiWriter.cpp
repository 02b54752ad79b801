#include "engine/OrderedMidiWriter.h"

#include "engine/EngineMidi.h"

#include <algorithm>
#include <cstring>

namespace
{
    // The buffer's own layout: sample (int32), size (uint16), then the bytes.
    constexpr int kHeader = (int) (sizeof (std::int32_t) + sizeof (juce::uint16));

    int eventSizeAt (const juce::uint8* d) noexcept
    {
        return kHeader + (int) juce::readUnaligned<juce::uint16> (d + sizeof (std::int32_t));
    }

    std::int32_t eventTimeAt (const juce::uint8* d) noexcept
    {
        return juce::readUnaligned<std::int32_t> (d);
    }
}

void OrderedMidiWriter::add (juce::MidiBuffer& out, const juce::uint8* bytes, int numBytes, int sample, bool first) noexcept
{
    jassert (numBytes > 0 && numBytes <= 3);

    if (target != &out || count == kCapacity)
    {
        // Another buffer, or no room left: what is held goes in first, as it was written first.
        flush();
        target = &out;
    }

    auto& event = held[(size_t) count];
    event.sample = sample;
    event.size = (juce::uint8) numBytes;
    std::memcpy (event.bytes, bytes, (size_t) numBytes);
    event.first = first;

    if (count > 0)
    {
        const auto& previous = held[(size_t) count - 1];
        if (sample < previous.sample || (sample == previous.sample && first && ! previous.first))
            inOrder = false;
    }

    ++count;
    heldBytes += kHeader + numBytes;

    if (depth == 0)
        flush();
}

void OrderedMidiWriter::add (juce::MidiBuffer& out, const EngineMidi::ShortMessage& message, int sample) noexcept
{
    add (out, message.bytes, message.size, sample);
}

void OrderedMidiWriter::controller (juce::MidiBuffer& out, int channel, int number, int value, int sample) noexcept
{
    add (out, EngineMidi::controllerMessage (channel, number, value), sample);
}

void OrderedMidiWriter::pitchBend (juce::MidiBuffer& out, int channel, int value, int sample) noexcept
{
    add (out, EngineMidi::pitchBendMessage (channel, value), sample);
}

void OrderedMidiWriter::pressure (juce::MidiBuffer& out, int channel, int value, int sample) noexcept
{
    add (out, EngineMidi::pressureMessage (channel, value), sample);
}

void OrderedMidiWriter::noteOn (juce::MidiBuffer& out, int channel, int note, int velocity, int sample) noexcept
{
    add (out, EngineMidi::noteOnMessage (channel, note, velocity), sample);
}

void OrderedMidiWriter::noteOff (juce::MidiBuffer& out, int channel, int note, int velocity, int sample) noexcept
{
    add (out, EngineMidi::noteOffMessage (channel, note, velocity), sample);
}

void OrderedMidiWriter::noteOffFirst (juce::MidiBuffer& out, int channel, int note, int velocity, int sample) noexcept
{
    const auto message = EngineMidi::noteOffMessage (channel, note, velocity);
    add (out, message.bytes, message.size, sample, true);
}

void OrderedMidiWriter::flush() noexcept
{
    if (target != nullptr && count > 0)
        mergeInto (*target);

    count = 0;
    heldBytes = 0;
    inOrder = true;
    target = nullptr;
}

void OrderedMidiWriter::sortHeld() noexcept
{
    for (int i = 0; i < count; ++i)
        order[(size_t) i] = (std::uint16_t) i;

    if (inOrder)
        return;

    // Ties keep the order they were written in, as addEvent puts a new event after every event
    // on its sample; events marked first go ahead of the others on their sample.
    std::sort (order.begin(), order.begin() + count, [this] (std::uint16_t a, std::uint16_t b)
    {
        const auto sa = held[a].sample, sb = held[b].sample;
        if (sa != sb)
            return sa < sb;
        if (held[a].first != held[b].first)
            return held[a].first;
        return a < b;
    });
}

void OrderedMidiWriter::mergeInto (juce::MidiBuffer& out) noexcept
{
    sortHeld();

    auto& data = out.data;
    const int oldSize = data.size();
    const auto firstSample = held[order[0]].sample;

    // Events up to the first held event's sample stay where they are.
    int split = 0;
    while (split < oldSize && eventTimeAt (data.begin() + split) <= firstSample)
        split += eventSizeAt (data.begin() + split);

    data.insertMultiple (oldSize, 0, heldBytes);
    auto* d = data.begin();

    // The rest of the buffer moves to the end; the merge then fills the gap from the front, and
    // never writes past what it has still to read.
    const int tail = oldSize - split;
    std::memmove (d + split + heldBytes, d + split, (size_t) tail);

    int read = split + heldBytes;
    const int readEnd = oldSize + heldBytes;
    int write = split;

    for (int k = 0; k < count;)
    {
        const auto& event = held[order[(size_t) k]];

        if (read < readEnd && eventTimeAt (d + read) <= event.sample)
        {
            const int size = eventSizeAt (d + read);
            std::memmove (d + write, d + read, (size_t) size);
            write += size;
            read += size;
        }
        else
        {
            juce::writeUnaligned<std::int32_t> (d + write, event.sample);
            juce::writeUnaligned<juce::uint16> (d + write + sizeof (std::int32_t), (juce::uint16) event.size);
            std::memcpy (d + write + kHeader, event.bytes, event.size);
            write += kHeader + event.size;
            ++k;
        }
    }

    jassert (write == read);
}
