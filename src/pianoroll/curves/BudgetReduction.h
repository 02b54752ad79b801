// Reduction of curves to a point budget: a Douglas-Peucker marking measured to the chord as a
// segment, a bisection for the tolerance that meets the budget, and the refits that the simplify
// commands preview. Pure functions: they take copies and return new point lists.
#pragma once

#include "model/NoteData.h"
#include "pianoroll/curves/CurveSample.h"

#include <cstdint>
#include <vector>

/** One bit per sample point, packed into 32-bit words; bit i set keeps point i. */
class KeepMask
{
public:
    explicit KeepMask (std::size_t size = 0) : words ((size + 31) / 32, 0u), count (size) {}

    void set (std::size_t i) noexcept { words[i / 32] |= (1u << (i % 32)); }
    bool test (std::size_t i) const noexcept { return (words[i / 32] >> (i % 32)) & 1u; }
    std::size_t size() const noexcept { return count; }

private:
    std::vector<std::uint32_t> words;
    std::size_t count;
};

/** Sets, inside [first, last], the bits of the interior points that Douglas-Peucker keeps when a
    point's distance is its distance to the chord as a segment (to the first end when the chord is
    shorter than 1e-6). Strictly above the tolerance keeps; the lowest index wins among equals.
    The bits of first and last are not set here. */
void markDouglasPeuckerKeeps (const std::vector<CurveSample>& points, int first, int last, double tolerance, KeepMask& mask);

/** Points kept with the ends always kept; fewer than 2 points count as they are. */
int countDouglasPeuckerKeeps (const std::vector<CurveSample>& points, double tolerance);

/** The kept indices, ascending (at least 2 points). */
std::vector<int> douglasPeuckerKeepIndices (const std::vector<CurveSample>& points, double tolerance);

/** The same marking for every tolerance at once: the recursion picks the same split point of a
    stretch whatever the tolerance, so one pass down to tolerance 0 records, per point, the
    smallest distance on its chain of splits. The kept set at a tolerance t >= 0 is the ends plus
    the points whose recorded distance exceeds t; counting it costs a binary search. */
class DouglasPeuckerThresholds
{
public:
    explicit DouglasPeuckerThresholds (const std::vector<CurveSample>& points);

    /** countDouglasPeuckerKeeps at a tolerance of 0 or more. */
    int count (double tolerance) const;
    /** douglasPeuckerKeepIndices at a tolerance of 0 or more. */
    std::vector<int> indices (double tolerance) const;

private:
    std::vector<double> threshold;   // per point; the ends never drop, points never split off -1
    std::vector<double> sorted;      // the interior thresholds above 0, ascending
};

/** True when a >= b, else when the values y[a..b] spread less than 0.08. */
bool isFlatRange (const std::vector<CurveSample>& samples, int a, int b);

/** A note's pitch curve (its pitch points, with its LFO spans' renderings where they lie) refitted
    as at most max(budget, 2) Bezier points; the points unchanged when the budget covers them. */
std::vector<PitchPoint> fitPitchCurveToBudget (const NoteData& note, int budget);

/** The stretch between savedPoints[firstIndex] and savedPoints[lastIndex] refitted to the budget;
    returns the note's whole new curve (the saved points outside the stretch kept). */
std::vector<PitchPoint> fitPitchSpanToBudget (const NoteData& note, const std::vector<PitchPoint>& savedPoints,
                                              int firstIndex, int lastIndex, int budget,
                                              bool removeBeziers, bool roundToSemitone);

/** The simplify dialog's two options: every point loses its handles (and broken flag), and every
    value is rounded to a whole semitone (halves away from zero). */
void applySimplifyToggles (std::vector<PitchPoint>& points, bool removeBeziers, bool roundToSemitone);

/** The curve's own points that a budget of max(budget, 2) keeps, with their handles dropped; the
    points unchanged when the budget covers them. For expression curves and lanes. */
std::vector<PitchPoint> reduceCurveToBudget (const std::vector<PitchPoint>& points, int budget);
