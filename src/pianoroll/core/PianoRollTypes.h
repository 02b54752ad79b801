// Small value types shared by the roll's core, painters and mouse handlers.
#pragma once

#include "model/NoteData.h"
#include "model/PianoRollTool.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** The roll's current gesture kind: 0 idle, 1 to 15 the gestures of the mouse handlers
    (3 note resize, 4 note move, ...). Set and cleared through setDragMode and clearDragMode. */
using PianoRollDragMode = std::int32_t;
inline constexpr PianoRollDragMode kDragIdle = 0;
inline constexpr PianoRollDragMode kDragNoteResize = 3;
inline constexpr PianoRollDragMode kDragNoteMove = 4;

/** A named colour gradient that colours notes by an expression value (0..1 along the stops). */
struct GradientPreset
{
    juce::String name;
    std::vector<GradientStop> stops;
};
