/*
 * Turns a circular arc, known by its end points, radius and direction, into one cubic curve, and
 * draws a gear from twelve of them. The centre comes from the chord, the angles of both ends from
 * the centre, and the control points from the angle between them. The gear loop feeds each arc's
 * end back in as the next one's start.
 */
#include "hosting/panels/PathCircularArc.h"

#include <cmath>

void pathAddCircularArcTo (juce::Path& path, float fromX, float fromY, float toX, float toY, float radius, bool sweep)
{
    const double hx = ((double) fromX - toX) / 2.0;
    const double hy = ((double) fromY - toY) / 2.0;
    const double d2 = hx * hx + hy * hy;

    // Coinciding ends describe no arc (and no centre to turn around).
    if (d2 <= 0.0)
        return;

    const double r = radius;
    // f is the centre's distance from the chord's middle, in half chords. From (0, 0) to (2, 0)
    // with radius 1.414, d2 is 1 and f is 1, so the centre is (1, 1) with sweep and (1, -1)
    // without.
    double f = std::sqrt (std::max (0.0, (std::max (d2, r * r) - d2) / d2));

    if (! sweep)
        f = -f;

    const double cx = ((double) fromX + toX) / 2.0 + f * hy;
    const double cy = ((double) fromY + toY) / 2.0 - f * hx;
    const double a0 = std::atan2 (fromY - cy, fromX - cx);
    const double a1 = std::atan2 (toY - cy, toX - cx);
    double turn = a1 - a0;

    // atan2 jumps at half a turn: from 170 to -170 degrees the difference is -340, and a full turn
    // makes it 20.
    if (sweep && turn < 0.0)
        turn += juce::MathConstants<double>::twoPi;
    else if (! sweep && turn > 0.0)
        turn -= juce::MathConstants<double>::twoPi;

    // The control length follows the given radius even where the centre fell back to the chord's
    // middle because the radius was too short.
    const double control = 4.0 / 3.0 * std::tan (turn / 4.0) * r;
    path.cubicTo ((float) (fromX - std::sin (a0) * control), (float) (fromY + std::cos (a0) * control),
                  (float) (toX + std::sin (a1) * control), (float) (toY - std::cos (a1) * control), toX, toY);
}

juce::Path gearIconOutline()
{
    static constexpr float kArcRadius = 2.34f;
    static constexpr float kPoints[12][2] = { { 14.33f, 4.136f },  { 17.649f, 6.051f },  { 19.979f, 10.084f },
                                              { 19.979f, 13.915f }, { 17.649f, 17.948f }, { 14.33f, 19.863f },
                                              { 9.671f, 19.863f },  { 6.351f, 17.948f },  { 4.021f, 13.915f },
                                              { 4.021f, 10.084f },  { 6.35f, 6.051f },    { 9.669f, 4.136f } };
    juce::Path path;
    float x = 9.671f, y = 4.136f;
    path.startNewSubPath (x, y);

    for (int i = 0; i < 12; ++i)
    {
        pathAddCircularArcTo (path, x, y, kPoints[i][0], kPoints[i][1], kArcRadius, i % 2 == 0);
        x = kPoints[i][0];
        y = kPoints[i][1];
    }

    // The last point's x of 9.669 stops just short of the start's 9.671; closing joins them.
    path.closeSubPath();
    return path;
}
