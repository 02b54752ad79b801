// The LFO dialog's preset shapes and envelopes.
#include "modulation/LfoPresetShapes.h"

namespace
{
// Builds the LFO dialog's curves from literal points, apart from the random steps, which come from
// a seeded generator. Handles are offsets from their own point and default to zero, which makes a
// straight segment when both facing handles are zero. An in-handle of (-0.22, -0.6) on (1, 1) puts
// its control at (0.78, 0.4).
PitchPoint p (double t, double v, double hix = 0, double hiy = 0, double hox = 0, double hoy = 0)
{
    PitchPoint point (t, v);
    point.handleInX = hix;
    point.handleInY = hiy;
    point.handleOutX = hox;
    point.handleOutY = hoy;
    return point;
}
} // namespace

std::vector<PitchPoint> makeSquareShapePoints()
{
    // Each jump is a ramp 0.01 wide, centred on 0.25 and 0.75; of two points at the same time
    // renderLfoToPoints would drop the second.
    return { p (0, 1), p (0.245, 1), p (0.255, -1), p (0.745, -1), p (0.755, 1), p (1, 1) };
}

std::vector<PitchPoint> makeSawShapePoints()
{
    return { p (0, 0), p (0.48, 1), p (0.52, -1), p (1, 0) };
}

std::vector<PitchPoint> makeDipShapePoints()
{
    return { p (0, 0, 0, 0, 0.005, 0), p (0.02, -1, 0, 0, 0.25, 0.9), p (1, 0, -0.3, 0) };
}

std::vector<PitchPoint> makeBumpShapePoints()
{
    return { p (0, 0, 0, 0, 0.18, 0.7), p (0.5, 1, -0.18, 0, 0.18, 0), p (1, 0, -0.18, 0.7) };
}

std::vector<PitchPoint> makePulseShapePoints()
{
    // Ends at the value it starts with, since renderLfoToPoints skips the first point of every
    // later cycle.
    return { p (0, 1), p (0.245, 1), p (0.255, -1), p (0.995, -1), p (1, 1) };
}

std::vector<PitchPoint> makeRandomStepShapePoints (std::uint32_t seed)
{
    std::uint32_t state = seed * 2654435761u + 1013904223u;
    auto draw = [&state]
    {
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, 0 to 16777215, so the result spans -1 to 1 with both ends
        // included.
        return static_cast<double> (state >> 8) / 16777215.0 * 2.0 - 1.0;
    };
    std::vector<PitchPoint> points;
    double previous = draw();
    points.push_back (p (0, previous));
    for (int i = 1; i < 8; ++i)
    {
        // For i = 1 the old value holds until 0.122 and the new one starts at 0.128.
        points.push_back (p (i / 8.0 - 0.003, previous));
        previous = draw();
        points.push_back (p (i / 8.0 + 0.003, previous));
    }
    points.push_back (p (1, previous));
    return points;
}

std::vector<PitchPoint> makeFlatEnvelopePoints()
{
    // speedEnvelopeInUse takes exactly this pair for an untouched envelope, which keeps the
    // coarser phase table.
    return { p (0, 1), p (1, 1) };
}

std::vector<PitchPoint> makeRiseEnvelopePoints()
{
    return { p (0, 0, 0, 0, 0.45, 0.08), p (1, 1, -0.22, -0.6) };
}

std::vector<PitchPoint> makeFallEnvelopePoints()
{
    return { p (0, 1, 0, 0, 0.12, -0.8), p (1, 0, -0.45, 0) };
}

std::vector<PitchPoint> makeSmoothSwellEnvelopePoints()
{
    return { p (0, 0, 0, 0, 0.18, 0.55), p (0.5, 1, -0.18, 0, 0.18, 0), p (1, 0, -0.18, 0.55) };
}

std::vector<PitchPoint> makeLinearSwellEnvelopePoints()
{
    return { p (0, 0), p (0.5, 1), p (1, 0) };
}

juce::Colour lfoColour()
{
    return juce::Colour (0xFFFBBF24);
}
