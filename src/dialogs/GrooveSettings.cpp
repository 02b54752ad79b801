// The groove activity test and the warp of straight beats into grooved time and back.
#include "dialogs/GrooveSettings.h"

#include "model/NoteData.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kNegligible = 1.0e-4;
constexpr double kTightenSteepness = 2.4;
constexpr double kDegenerateTanh = 1.0e-9;
constexpr double kSpanTolerance = 1.0e-9;
constexpr int kUnwarpSearchSteps = 2;
constexpr int kBisectionRounds = 24;

double stepLength (const GrooveSettings& settings) noexcept
{
    return 1.0 / std::max (1, static_cast<int> (settings.stepsPerBeat));
}
} // namespace

bool GrooveSettings::isActive() const noexcept
{
    return enabled && amount > kNegligible
           && (! stepTemplate.empty() || std::abs (swing) > kNegligible || std::abs (accent) > kNegligible);
}

double grooveStepOffset (std::int64_t step, const GrooveSettings& settings) noexcept
{
    const bool odd = (step % 2) != 0;
    return odd ? static_cast<double> (settings.swing) / 3.0 * static_cast<double> (settings.amount) : 0.0;
}

double grooveTightenBlend (double x, double tighten) noexcept
{
    if (tighten <= kNegligible)
        return x;

    const double c = std::clamp (tighten, 0.0, 1.0) * kTightenSteepness + 1.0;
    const double d = std::tanh (c / 2.0);

    if (d < kDegenerateTanh)
        return x;

    return std::tanh ((x - 0.5) * c) * 0.5 / d + 0.5;
}

double grooveWarpBeat (double beat, const GrooveSettings& settings) noexcept
{
    if (! settings.isActive())
        return beat;

    const double s = stepLength (settings);
    const double k = std::floor (beat / s);
    const double f = beat / s - k;
    const auto step = static_cast<std::int64_t> (k);
    const double o0 = grooveStepOffset (step, settings);
    const double o1 = grooveStepOffset (step + 1, settings);

    return (k + f + o0 + grooveTightenBlend (f, settings.tighten) * (o1 - o0)) * s;
}

double grooveUnwarpBeat (double beat, const GrooveSettings& settings) noexcept
{
    if (! settings.isActive())
        return beat;

    const double s = stepLength (settings);
    const double y = beat / s;
    const auto base = static_cast<std::int64_t> (std::floor (y));

    for (auto i = base - kUnwarpSearchSteps; i <= base + kUnwarpSearchSteps; ++i)
    {
        const double h = grooveStepOffset (i, settings);
        const double t = grooveStepOffset (i + 1, settings);
        const auto di = static_cast<double> (i);

        if (di + h >= di + 1.0 + t || y < di + h - kSpanTolerance || y > di + 1.0 + t + kSpanTolerance)
            continue;

        double lo = 0.0, hi = 1.0;

        for (int round = 0; round < kBisectionRounds; ++round)
        {
            const double mid = (lo + hi) / 2.0;

            if (y > di + mid + h + (t - h) * grooveTightenBlend (mid, settings.tighten))
                lo = mid;
            else
                hi = mid;
        }

        return (di + (lo + hi) / 2.0) * s;
    }

    return beat;
}

void applyGrooveToNotes (std::vector<NoteData>& notes, const GrooveSettings& settings, bool remove)
{
    if (! settings.isActive())
        return;

    constexpr double kAccentVelocitySpan = 28.0;
    constexpr double kShortestKeptLength = 0.001;
    constexpr double kUnmoved = 1.0e-12;

    const auto stepsPerBeat = std::max (1, static_cast<int> (settings.stepsPerBeat));
    const auto roundAway = [] (double v) { return static_cast<std::int64_t> (v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5)); };
    const double tail = std::clamp (static_cast<double> (settings.tail), -1.0, 1.0);

    for (auto& note : notes)
    {
        const double b = remove ? grooveUnwarpBeat (note.startBeat, settings) : note.startBeat;

        if (std::abs (settings.accent) >= kNegligible && (roundAway (b * stepsPerBeat) % 2) != 0)
        {
            const auto a = static_cast<int> (roundAway (static_cast<double> (settings.accent) * settings.amount * kAccentVelocitySpan));

            if (a != 0)
                note.velocity = std::clamp (remove ? note.velocity - a : note.velocity + a, 1, 127);
        }

        const double w = grooveWarpBeat (b, settings);

        if (tail < 1.0 - kNegligible && std::abs (w - b) > kUnmoved)
        {
            const double d = (1.0 - tail) * (w - b);
            const double length = remove ? note.lengthBeats + d : note.lengthBeats - d;

            if (length > kShortestKeptLength)
                note.lengthBeats = length;
        }

        note.startBeat = std::max (0.0, remove ? b : w);
    }
}
