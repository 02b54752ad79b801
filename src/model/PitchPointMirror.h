// Mirroring a curve point in time: its time runs from the other end and its handles swap sides,
// so the curve keeps its shape played backwards.
#pragma once

#include "model/NoteData.h"

inline void mirrorPointInTime (PitchPoint& p) noexcept
{
    p.time = 1.0 - p.time;
    const double inX = p.handleInX, inY = p.handleInY;
    p.handleInX = -p.handleOutX;
    p.handleInY = p.handleOutY;
    p.handleOutX = -inX;
    p.handleOutY = inY;
}
