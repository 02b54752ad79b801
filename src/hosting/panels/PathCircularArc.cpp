#include "hosting/panels/PathCircularArc.h"

#include <cmath>

void pathAddCircularArcTo (juce::Path& path, float fromX, float fromY, float toX, float toY, float radius, bool sweep)
{
    const double dx = (double) toX - fromX;
    const double dy = (double) toY - fromY;
    const double chord = std::sqrt (dx * dx + dy * dy);

    if (chord <= 0.0)
        return;

    const double r = std::max ((double) radius, chord / 2.0);
    const double offset = std::sqrt (std::max (0.0, r * r - chord * chord / 4.0));

    // The perpendicular that points to the right of the travel on screen (y grows downwards).
    const double nx = -dy / chord;
    const double ny = dx / chord;
    const double side = sweep ? 1.0 : -1.0;
    const double cx = (fromX + toX) / 2.0 + side * offset * nx;
    const double cy = (fromY + toY) / 2.0 + side * offset * ny;

    const double a0 = std::atan2 (fromY - cy, fromX - cx);
    const double a1 = std::atan2 (toY - cy, toX - cx);
    double delta = a1 - a0;

    if (sweep)
        while (delta < 0.0)
            delta += juce::MathConstants<double>::twoPi;
    else
        while (delta > 0.0)
            delta -= juce::MathConstants<double>::twoPi;

    const double k = 4.0 / 3.0 * std::tan (delta / 4.0) * r;
    path.cubicTo ((float) (fromX - k * std::sin (a0)), (float) (fromY + k * std::cos (a0)),
                  (float) (toX + k * std::sin (a1)), (float) (toY - k * std::cos (a1)),
                  toX, toY);
}
