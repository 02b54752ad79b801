// Standard MIDI Files written byte by byte, for inputs the framework's writer would not make.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace MidiFileBytes
{
    /** The header, then each track's chunk with its length. */
    inline juce::MemoryBlock midiBytes (const std::vector<juce::MemoryBlock>& tracks, int fileType = 1)
    {
        juce::MemoryOutputStream out;
        out.write ("MThd", 4);
        out.writeIntBigEndian (6);
        out.writeShortBigEndian ((short) fileType);
        out.writeShortBigEndian ((short) tracks.size());
        out.writeShortBigEndian (96);
        for (const auto& track : tracks)
        {
            out.write ("MTrk", 4);
            out.writeIntBigEndian ((int) track.getSize());
            out << track;
        }
        return out.getMemoryBlock();
    }

    /** A track of `count` note-ons of one key, `ticksApart` apart (running status, 3 bytes each),
        ended by the end-of-track event: each closes the note before it. */
    inline juce::MemoryBlock repeatedNoteOns (int count, int ticksApart = 0)
    {
        juce::MemoryOutputStream track;
        const juce::uint8 first[] = { 0x00, 0x90, 0x3c, 0x40 };
        track.write (first, sizeof (first));
        for (int i = 1; i < count; ++i)
        {
            const juce::uint8 next[] = { (juce::uint8) ticksApart, 0x3c, 0x40 };
            track.write (next, sizeof (next));
        }
        const juce::uint8 end[] = { 0x00, 0xff, 0x2f, 0x00 };
        track.write (end, sizeof (end));
        return track.getMemoryBlock();
    }
}
