// Small value types shared by the roll's core, painters and mouse handlers.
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

/** The roll's current gesture kind: 0 idle, 1 to 15 the gestures of the mouse handlers
    (3 note resize, 4 note move, ...). Set and cleared through setDragMode and clearDragMode. */
using PianoRollDragMode = std::int32_t;
inline constexpr PianoRollDragMode kDragIdle = 0;
inline constexpr PianoRollDragMode kDragNoteResize = 3;
inline constexpr PianoRollDragMode kDragNoteMove = 4;

/** Follow modes of the view while the transport plays (state key "uiFollow"). */
enum PianoRollFollowMode : std::int32_t
{
    followOff = 0,
    followPlayhead = 1,
    followCameraPath = 2,
    followNote = 3
};
