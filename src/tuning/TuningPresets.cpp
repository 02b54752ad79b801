// The built-in tuning rows and the equal divisions of the octave.
#include "tuning/TuningPresets.h"

#include <cmath>

namespace
{
Tuning row (const char* name, const char* category, bool rootDependent, std::vector<double> offsets)
{
    Tuning t;
    t.name = name;
    t.category = category;
    t.rootDependent = rootDependent;
    t.numIntervals = (std::int32_t) offsets.size();
    t.centOffsets = std::move (offsets);
    return t;
}

double cents (double ratio) { return 1200.0 * std::log2 (ratio); }

/** Degree d of a 12-degree table that sits at the given cents above the root. */
std::vector<double> degreesAboveRoot (const std::vector<double>& centsAboveRoot)
{
    std::vector<double> offsets;
    for (size_t d = 0; d < centsAboveRoot.size(); ++d)
        offsets.push_back (centsAboveRoot[d] - 100.0 * (double) d);
    return offsets;
}
} // namespace

double distanceFromNearestSemitone (double centsValue)
{
    return centsValue - 100.0 * std::round (centsValue / 100.0);   // std::round: halves away from zero
}

Tuning makeEdoTuning (int n)
{
    Tuning t;
    t.name = juce::String (n) + "-EDO";
    t.category = "EDO";
    t.rootDependent = false;
    t.numIntervals = n;
    for (int i = 0; i < n; ++i)
        t.centOffsets.push_back (distanceFromNearestSemitone ((1200.0 / n) * i));
    return t;
}

std::vector<Tuning> builtInTuningPresets()
{
    // The two 5-limit rows differ only in degree 10; stored indices count both rows.
    std::vector<Tuning> list;
    list.push_back (row ("5-Limit Major", "Just Intonation", true, { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -10.3, 2.0, 13.7, -15.6, 18.2, -11.7 }));
    list.push_back (row ("5-Limit Minor", "Just Intonation", true, { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -10.3, 2.0, 13.7, -15.6, -17.6, -11.7 }));
    list.push_back (row ("7-Limit", "Just Intonation", true, { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -17.5, 2.0, 13.7, -15.6, -31.2, -11.7 }));
    list.push_back (row ("11-Limit", "Just Intonation", true, { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -48.7, 2.0, 13.7, -15.6, -31.2, -11.7 }));
    list.push_back (row ("13-Limit", "Just Intonation", true, { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -48.7, 2.0, 40.5, -15.6, -31.2, -11.7 }));
    for (int n : { 12, 17, 19, 22, 24, 31, 53 })
        list.push_back (makeEdoTuning (n));
    list.push_back (row ("Pythagorean", "Historical", true, { 0, -9.8, 3.9, -5.9, 7.8, -2.0, 11.7, 2.0, -7.8, 5.9, -3.9, 9.8 }));
    // Quarter-comma meantone with flats from Db to Bb: fifths of 696.578 cents, so D is 193.2 and
    // A 889.7 cents above C whichever flats are chosen.
    list.push_back (row ("Meantone (1/4 comma)", "Historical", true, { 0, 17.1, -6.8, 10.3, -13.7, 3.4, 20.5, -3.4, 13.7, -10.3, 6.8, -17.1 }));
    list.push_back (row ("Werckmeister III", "Historical", true, { 0, -10.1, -7.8, -5.9, -9.8, -2.0, -11.7, -3.9, -7.8, -11.7, -3.9, -7.8 }));
    list.push_back (row ("Kirnberger III", "Historical", true, { 0, -10.1, -6.8, -5.9, -13.7, -2.0, -10.1, -3.4, -7.8, -15.6, -3.9, -11.7 }));
    list.push_back (row ("Slendro (Gamelan)", "World", false, { 0, 40, -20, 20, -40 }));
    list.push_back (row ("Pelog (Gamelan)", "World", false, { 0, -30, 14.3, -14.3, 42.9, -42.9, 28.6 }));
    // The neutral third and seventh sit on the minor third's and minor seventh's keys, a quarter
    // tone above them (349 and 1050 cents).
    list.push_back (row ("Maqam Rast", "World", true, { 0, 0, 4, 49, 0, -2, 0, 2, 0, 6, 50, 0 }));
    list.push_back (makeEdoTuning (7));

    std::vector<double> harmonic, carlos;
    const int carlosSixteenths[] = { 16, 17, 18, 19, 20, 21, 22, 24, 26, 27, 28, 30 };
    for (int d = 0; d < 12; ++d)
    {
        harmonic.push_back (cents (d + 1.0));   // not folded: degree d is the (d + 1)-th harmonic
        carlos.push_back (cents (carlosSixteenths[d] / 16.0));
    }
    list.push_back (row ("Harmonic Series", "Special", true, degreesAboveRoot (harmonic)));
    list.push_back (row ("Carlos Harmonic", "Special", true, degreesAboveRoot (carlos)));

    const double shruti[][2] = { { 1, 1 }, { 256, 243 }, { 16, 15 }, { 10, 9 }, { 9, 8 }, { 32, 27 }, { 6, 5 }, { 5, 4 },
                                 { 81, 64 }, { 4, 3 }, { 27, 20 }, { 45, 32 }, { 729, 512 }, { 3, 2 }, { 128, 81 },
                                 { 8, 5 }, { 5, 3 }, { 27, 16 }, { 16, 9 }, { 9, 5 }, { 15, 8 }, { 243, 128 } };
    std::vector<double> shrutiOffsets;
    for (const auto& r : shruti)
        shrutiOffsets.push_back (distanceFromNearestSemitone (cents (r[0] / r[1])));
    list.push_back (row ("22 Shruti (Indian)", "World", false, shrutiOffsets));
    return list;
}
