// The roll's editing tools and follow modes: plain values that the plug-in state saves and the
// roll reads, so they sit with the model rather than with the roll's components.
#pragma once

#include <cstdint>

/** The roll's editing tools, in toolbar order (state key "uiTool" stores the number). */
enum class PianoRollTool : std::int32_t
{
    pencil = 0,
    point = 1,
    select = 2,
    cut = 3,
    brush = 4,
    stamp = 5,
    perform = 6,
    camera = 7
};

/** Follow modes of the view while the transport plays (state key "uiFollow"). */
enum PianoRollFollowMode : std::int32_t
{
    followOff = 0,
    followPlayhead = 1,
    followCameraPath = 2,
    followNote = 3
};
