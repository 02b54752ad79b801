// The MPE settings that the roll's Export panel shows under "MPE MIDI": the member channels' bend
// range and which expressions the file carries. They shape every MPE MIDI export of the roll, the
// dragged file and the one saved through the chooser alike.
#pragma once

struct MpeExportOptions
{
    static constexpr int kMinBendRange = 1;
    static constexpr int kMaxBendRange = 96;
    static constexpr int kDefaultBendRange = 48;

    int bendRange = kDefaultBendRange;   // semitones, "Pitch Bend Range:"
    bool includePressure = true;         // "Include Pressure (Aftertouch)"
    bool includeSlide = true;            // "Include Slide (CC74)"
    bool includePan = true;              // "Include Pan (CC10)"
};
