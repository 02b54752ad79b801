// Cent offsets of a tuning table for MIDI notes.
#include "tuning/Tuning.h"

#include <cmath>

namespace
{
    constexpr int kSemitonesPerOctave = 12;
    constexpr double kCentsPerOctave = 1200.0;
    constexpr double kStandardPitchHz = 440.0;
    constexpr double kReferenceTolerance = 0.01;

    int positiveModulo (int value, int divisor) { return ((value % divisor) + divisor) % divisor; }
}

double Tuning::centsForNote (int note, int root, double refHz) const
{
    if (centOffsets.empty() || numIntervals < 1)
        return 0.0;

    int degree;
    if (rootDependent)
        degree = positiveModulo (note - root, numIntervals);
    else if (numIntervals == kSemitonesPerOctave)
        degree = positiveModulo (note, kSemitonesPerOctave);
    else
        degree = positiveModulo ((int) std::lround (positiveModulo (note, kSemitonesPerOctave) * 100.0
                                                    / (kCentsPerOctave / numIntervals)), numIntervals);

    if ((size_t) degree >= centOffsets.size())
        return 0.0;

    double cents = centOffsets[(size_t) degree];
    // A reference other than 440 Hz shifts every degree alike: 432 Hz adds about -31.8 cents. A
    // reference of zero or below is ignored, as it has no logarithm to use.
    if (std::abs (refHz - kStandardPitchHz) > kReferenceTolerance && refHz > 0.0)
        cents += kCentsPerOctave * std::log2 (refHz / kStandardPitchHz);
    return cents;
}
