// Decodes a block's MIDI into plain records, so that tests compare what a receiver would see.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ostream>
#include <vector>

namespace MidiEvents
{
    // Turns raw MIDI bytes into comparable records and builds the expected records in the same
    // form. decode() translates a buffer, the filters narrow the result by channel or kind without
    // changing its order, and the short builders and the two configuration helpers write the other
    // side of a comparison. Both sides must leave the same unused fields at zero, because equality
    // covers all of them. The order of these values also indexes the name table used for printing.
    enum Kind { noteOn, noteOff, controller, pitchBend, pressure, other };

    struct Event
    {
        int sample = 0;
        Kind kind = other;
        int channel = 0;
        int number = 0;   // note or controller number
        int value = 0;    // velocity, controller value, 14-bit bend or pressure

        bool operator== (const Event& o) const
        {
            return sample == o.sample && kind == o.kind && channel == o.channel && number == o.number && value == o.value;
        }
    };

    // Lets the test framework print readable events when a comparison fails. The names must stay
    // in the order of Kind.
    inline std::ostream& operator<< (std::ostream& os, const Event& e)
    {
        static const char* names[] = { "noteOn", "noteOff", "cc", "bend", "pressure", "other" };
        return os << "{@" << e.sample << " " << names[e.kind] << " ch" << e.channel << " " << e.number << " " << e.value << "}";
    }

    inline Event at (int sample, Kind kind, int channel, int number, int value) { return { sample, kind, channel, number, value }; }
    inline Event cc (int sample, int channel, int number, int value) { return { sample, controller, channel, number, value }; }
    // The number stays 0 because decode() does not set one for a bend; another value here would
    // never match.
    inline Event bend (int sample, int channel, int value) { return { sample, pitchBend, channel, 0, value }; }
    inline Event press (int sample, int channel, int value) { return { sample, pressure, channel, 0, value }; }
    inline Event on (int sample, int channel, int note, int velocity) { return { sample, noteOn, channel, note, velocity }; }
    inline Event off (int sample, int channel, int note, int velocity) { return { sample, noteOff, channel, note, velocity }; }

    // sampleOffset is added to each position, so blocks decoded one after another can be placed on
    // a common timeline.
    inline std::vector<Event> decode (const juce::MidiBuffer& buffer, int sampleOffset = 0)
    {
        std::vector<Event> events;
        for (const auto metadata : buffer)
        {
            const auto* d = metadata.data;
            Event e;
            e.sample = metadata.samplePosition + sampleOffset;
            // The low four bits hold the channel as 0 to 15, while the records count from 1 to 16.
            e.channel = (d[0] & 0x0F) + 1;
            switch (d[0] & 0xF0)
            {
                // A note-on with velocity 0 means note-off in MIDI and is recorded as one.
                case 0x90: e.kind = d[2] > 0 ? noteOn : noteOff; e.number = d[1]; e.value = d[2]; break;
                case 0x80: e.kind = noteOff; e.number = d[1]; e.value = d[2]; break;
                case 0xB0: e.kind = controller; e.number = d[1]; e.value = d[2]; break;
                // The low seven bits come first: the bytes 0 and 64 give 64 x 128 = 8192, the
                // centred wheel.
                case 0xE0: e.kind = pitchBend; e.value = d[1] | (d[2] << 7); break;
                // Channel pressure has a single data byte, so d[2] must not be read here.
                case 0xD0: e.kind = pressure; e.value = d[1]; break;
                default: e.kind = other; break;
            }
            events.push_back (e);
        }
        return events;
    }

    template <typename Predicate>
    std::vector<Event> filter (const std::vector<Event>& events, Predicate&& keep)
    {
        std::vector<Event> out;
        for (const auto& e : events)
            if (keep (e))
                out.push_back (e);
        return out;
    }

    inline std::vector<Event> onChannel (const std::vector<Event>& events, int channel)
    {
        return filter (events, [channel] (const Event& e) { return e.channel == channel; });
    }

    inline std::vector<Event> ofKind (const std::vector<Event>& events, Kind kind)
    {
        return filter (events, [kind] (const Event& e) { return e.kind == kind; });
    }

    /** The six messages of RPN 0 closed by the null RPN, at one sample. */
    inline std::vector<Event> bendRangeRpn (int sample, int channel, int semitones)
    {
        // Controllers 101 and 100 select the parameter before 6 and 38 set it. The closing 127
        // pair deselects it, so a later data entry cannot change the bend range by accident.
        return { cc (sample, channel, 101, 0), cc (sample, channel, 100, 0), cc (sample, channel, 6, semitones),
                 cc (sample, channel, 38, 0), cc (sample, channel, 101, 127), cc (sample, channel, 100, 127) };
    }

    /** The MPE Configuration Message, the bend ranges of channels 1 to 15 and the centred manager wheel. */
    inline std::vector<Event> fullMpeConfiguration (int managerRange, int memberRange)
    {
        // Parameter 6 on channel 1 with the value 14 declares fourteen member channels, 2 to 15.
        std::vector<Event> e { cc (0, 1, 101, 0), cc (0, 1, 100, 6), cc (0, 1, 6, 14), cc (0, 1, 38, 0) };
        // Channel 1 is the manager and takes its own range. The whole list has 4 + 15 x 6 + 1 = 95
        // events, and tests compare it in exactly this order.
        for (int ch = 1; ch <= 15; ++ch)
            for (const auto& m : bendRangeRpn (0, ch, ch == 1 ? managerRange : memberRange))
                e.push_back (m);
        e.push_back (bend (0, 1, 8192));
        return e;
    }
}
