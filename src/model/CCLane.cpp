// Controller names for lanes and menus.
#include "model/CCLane.h"

namespace
{
    // Pairs a controller number with its display name. The number is stored in each entry because
    // the list has gaps, so a position in the table is not a controller number.
    struct NamedController
    {
        std::int32_t number;
        const char* name;
    };

    // The standard names; numbers missing here have none and read as "CC" + number.
    constexpr NamedController namedControllers[] = {
        { 0, "Bank Select" }, { 1, "Modulation Wheel" }, { 2, "Breath Controller" }, { 4, "Foot Pedal" },
        { 5, "Portamento Time" }, { 6, "Data Entry" }, { 7, "Volume" }, { 8, "Balance" },
        { 10, "Pan Position" }, { 11, "Expression" }, { 12, "Effect Control 1" }, { 13, "Effect Control 2" },
        { 16, "Gen Purpose 1" }, { 17, "Gen Purpose 2" }, { 18, "Gen Purpose 3" }, { 19, "Gen Purpose 4" },
        { 32, "Bank Select LSB" }, { 33, "Mod Wheel LSB" }, { 34, "Breath LSB" }, { 36, "Foot Pedal LSB" },
        { 37, "Portamento LSB" }, { 38, "Data Entry LSB" }, { 39, "Volume LSB" }, { 40, "Balance LSB" },
        { 42, "Pan LSB" }, { 43, "Expression LSB" }, { 44, "Effect 1 LSB" }, { 45, "Effect 2 LSB" },
        { 48, "GP 1 LSB" }, { 49, "GP 2 LSB" }, { 50, "GP 3 LSB" }, { 51, "GP 4 LSB" },
        { 64, "Sustain Pedal" }, { 65, "Portamento On/Off" }, { 66, "Sostenuto" }, { 67, "Soft Pedal" },
        { 68, "Legato Footswitch" }, { 69, "Hold 2" }, { 70, "Sound Variation" }, { 71, "Resonance" },
        { 72, "Release Time" }, { 73, "Attack Time" }, { 74, "Brightness" }, { 75, "Decay Time" },
        { 76, "Vibrato Rate" }, { 77, "Vibrato Depth" }, { 78, "Vibrato Delay" }, { 79, "Sound Ctrl 10" },
        { 80, "GP 5" }, { 81, "GP 6" }, { 82, "GP 7" }, { 83, "GP 8" },
        { 84, "Portamento Ctrl" }, { 91, "Reverb Depth" }, { 92, "Tremolo Depth" }, { 93, "Chorus Depth" },
        { 94, "Detune Depth" }, { 95, "Phaser Depth" }, { 96, "Data Increment" }, { 97, "Data Decrement" },
        { 98, "NRPN LSB" }, { 99, "NRPN MSB" }, { 100, "RPN LSB" }, { 101, "RPN MSB" },
        { 120, "All Sound Off" }, { 121, "Reset All Ctrl" },
    };
} // namespace

// Searches the table from the start, so entries need no particular order, but if a number appeared
// twice the first entry would win.
juce::String ccControllerName (std::int32_t controllerNumber)
{
    for (const auto& c : namedControllers)
        if (c.number == controllerNumber)
            return c.name;

    // Any integer gets a name, with no range check: 3 becomes "CC3" and -5 becomes "CC-5".
    return "CC" + juce::String (controllerNumber);
}

// Handles the two lane numbers that are not controllers and leaves the rest to ccControllerName.
juce::String laneControllerName (std::int32_t controllerNumber)
{
    if (controllerNumber == -1)
        return "Pitch Bend";
    if (controllerNumber == -2)
        return "Aftertouch";
    // Mapped parameters arrive here as well and get no name of their own: parameter 3 is lane
    // number -1003 and reads "CC-1003". A caller that wants the parameter's name has to supply it.
    return ccControllerName (controllerNumber);
}
