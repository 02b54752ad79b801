// What the MIDI exports read from the sketch, copied once so that the writers work on values that
// no later edit and no other thread can change.
#pragma once

#include "files/midi/MpeExportOptions.h"
#include "model/CCLane.h"
#include "model/NoteData.h"
#include "processor/TimeSignaturePacked.h"

#include <optional>
#include <vector>

class GlimmerodeAudioProcessor;
class NoteSequence;

struct MidiExportSource
{
    static constexpr double kDefaultTempo = 120.0;     // beats per minute, without a processor
    static constexpr int kOutputModeMpe = 0;
    static constexpr int kOutputModePitchWheel = 1;

    /** The notes as they play: each chopped note replaced by its parts. */
    std::vector<NoteData> notes;
    std::vector<CCLane> lanes;
    bool hasProcessor = false;
    double tempoBpm = kDefaultTempo;
    int outputMode = kOutputModeMpe;                   // MidiOutputMode
    int monoBendRange = 12;                            // semitones, Pitch Wheel mode
    int mpeBendRange = 48;                             // semitones, per-note range
    TimeSignature timeSignature;
    /** The Export panel's MPE settings; without them the MPE export takes the processor's member
        range and writes every expression. */
    std::optional<MpeExportOptions> mpeOptions;

    /** Copies the notes and lanes (each under the store's mutex) and, when there is a processor,
        its tempo, output mode and bend ranges. Message thread. */
    static MidiExportSource collect (const NoteSequence& sequence, const GlimmerodeAudioProcessor* processor,
                                     TimeSignature signature);

    /** The processor's own notes, lanes, settings and time signature. */
    static MidiExportSource collect (GlimmerodeAudioProcessor& processor);
};
