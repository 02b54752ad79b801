// The sketch as an MPE Standard MIDI File in the lower zone: channel 1 is the manager channel and
// channels 2 to 16 are the 15 member channels, one per sounding note, each carrying its note's
// bend, slide (controller 74), channel pressure and pan (controller 10). Shares the file layout,
// meta events, lanes and writer of the plain export.
#pragma once

#include "files/midi/StandardMidiExport.h"

#include <array>
#include <map>

namespace MpeExportFormat
{
    constexpr int kMemberChannels = 15;
    constexpr int kFirstMemberChannel = 2;
    constexpr int kManagerBendRange = 2;
    constexpr int kDefaultMemberBendRange = 48;
    constexpr double kUpdateStepBeats = 0.025;
    /** Entries closer than this count as simultaneous: an end goes before a start. */
    constexpr double kSimultaneousBeats = 0.0001;
}

/** One entry of the note event list. */
struct MpeExportEvent
{
    double beat = 0.0;
    bool isNoteOn = false;
    int noteIndex = 0;      // position in the exported note list
};

/** The member channels: which note holds each, and where the round-robin search starts. */
struct MpeChannelSlots
{
    static constexpr int kFree = -1;

    std::array<int, MpeExportFormat::kMemberChannels> holder;   // note index per slot (slot k = channel k + 2)
    int cursor = 0;
    std::map<int, int> channelOfNote;                            // note index -> channel

    MpeChannelSlots() { holder.fill (kFree); }
};

/** The whole MPE export as a MIDI file (also for a sketch without notes). */
juce::MidiFile buildMpeMidiFile (const MidiExportSource& source);

/** Writes the MPE export into the temporary folder and returns it; an empty juce::File when the
    sketch has no note or the file could not be written. */
juce::File exportMpeMidiFile (const MidiExportSource& source);
