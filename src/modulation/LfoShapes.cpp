// The built-in one-cycle LFO shapes.
#include "modulation/LfoShapes.h"

namespace
{
// Handle length and height of the sine's quarter segments: with these, four Bezier segments
// stay within 0.02 of a true sine.
constexpr double kSineHandleX = 0.091;
constexpr double kSineHandleY = 0.524;

PitchPoint shapePoint (double time, double value, double inX, double inY, double outX, double outY)
{
    PitchPoint p (time, value);
    p.handleInX = inX;
    p.handleInY = inY;
    p.handleOutX = outX;
    p.handleOutY = outY;
    return p;
}
} // namespace

std::vector<PitchPoint> makeSineShapePoints()
{
    return { shapePoint (0.0, 0.0, 0.0, 0.0, kSineHandleX, kSineHandleY),
             shapePoint (0.25, 1.0, -kSineHandleX, 0.0, kSineHandleX, 0.0),
             shapePoint (0.5, 0.0, -kSineHandleX, kSineHandleY, kSineHandleX, -kSineHandleY),
             shapePoint (0.75, -1.0, -kSineHandleX, 0.0, kSineHandleX, 0.0),
             shapePoint (1.0, 0.0, -kSineHandleX, -kSineHandleY, 0.0, 0.0) };
}

std::vector<PitchPoint> makeTriangleShapePoints()
{
    return { PitchPoint (0.0, 0.0), PitchPoint (0.25, 1.0), PitchPoint (0.75, -1.0), PitchPoint (1.0, 0.0) };
}

std::vector<PitchPoint> makeVibratoSquareShapePoints()
{
    return { PitchPoint (0.0, 1.0), PitchPoint (0.495, 1.0), PitchPoint (0.505, -1.0),
             PitchPoint (0.995, -1.0), PitchPoint (1.0, 1.0) };
}
