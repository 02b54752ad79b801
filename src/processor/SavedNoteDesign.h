// A note design that the roll's Design panel saved by name; the processor keeps the list for the
// plug-in state document and the editor mirrors it into the roll.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

struct SavedNoteDesign
{
    static constexpr std::uint32_t kDefaultColourA = 0xFF22C55Eu;
    static constexpr std::uint32_t kDefaultColourB = 0xFF16A34Au;

    juce::String name;
    std::uint32_t colourA = kDefaultColourA;   // ARGB
    std::uint32_t colourB = kDefaultColourB;
    bool gradient = false;                     // drawn as a gradient from A to B rather than solid A
};
