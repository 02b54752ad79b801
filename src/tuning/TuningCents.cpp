// A tuning's offset for one note.
#include "tuning/Tuning.h"

#include <cmath>

double Tuning::centsForNote (int note, int root, double referenceHz) const
{
    if (centOffsets.empty() || numIntervals < 1)
        return 0.0;

    const auto n = (int) numIntervals;
    int degree = rootDependent ? (((note - root) % n) + n) % n : ((note % 12) + 12) % 12;

    // In a 24-degree table counted from C, pitch class 7 lies at 700 cents; steps of 50 cents make
    // that degree 14.
    if (n != 12)
        degree = (((int) std::lround (degree * 100.0 / (1200.0 / n))) % n + n) % n;

    if (degree < 0 || degree >= (int) centOffsets.size())
        return 0.0;

    auto cents = centOffsets[(size_t) degree];

    // A reference of 442 Hz raises the result by about 7.9 cents.
    if (std::abs (referenceHz - 440.0) > 0.01 && referenceHz > 0.0)
        cents += 1200.0 * std::log2 (referenceHz / 440.0);

    return cents;
}
