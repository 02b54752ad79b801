// How trigger cues and the slots they play show in the roll: their colours, and where in the sketch
// a playing slot is.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

/** The eight cue colours, by a cue's colour index modulo 8. */
inline constexpr std::array<juce::uint32, 8> triggerCuePalette { 0xFF22D3EE, 0xFFF59E0B, 0xFFA78BFA, 0xFF34D399,
                                                                 0xFFF472B6, 0xFF60A5FA, 0xFFFBBF24, 0xFFFB923C };

/** The palette colour of a colour index; negative indices count back from the last colour. */
inline juce::Colour triggerCueColour (int colourIndex) noexcept
{
    const int n = static_cast<int> (triggerCuePalette.size());
    return juce::Colour (triggerCuePalette[(size_t) (((colourIndex % n) + n) % n)]);
}

/** Where a slot fired `elapsed` beats ago plays in the sketch. A slot with a length loops from its
    loop start to its end once the length has played (over the whole cue when the loop start is not
    inside it); with `loops` false it has then ended and the result is false. */
inline bool triggerSlotSketchPosition (double elapsed, double cueStart, double cueLength, double loopStart, bool loops,
                                       double& position) noexcept
{
    if (cueLength <= 0.0 || elapsed < cueLength)
    {
        position = cueStart + elapsed;
        return true;
    }

    if (! loops)
        return false;

    double loop = cueLength - loopStart;
    double from = loopStart;
    if (loop <= 0.0)
    {
        loop = cueLength;
        from = 0.0;
    }

    position = cueStart + from + std::fmod (elapsed - cueLength, loop);
    return true;
}
