// Curve evaluation in ns per call: 2, 32 and 1,024 points, straight and Bezier segments.
#include <benchmark/benchmark.h>

#include "model/CurveEvaluation.h"

#include <random>

namespace
{
    // The fixed seed gives the same curve on every run. Points are evenly spaced over 0 to 1 with
    // random values. Bezier curves need a count of at least 2, because the gap divides by count -
    // 1.
    std::vector<PitchPoint> makeCurve (int count, bool bezier)
    {
        std::mt19937 rng (1234);
        std::uniform_real_distribution<double> value (0.0, 1.0);
        std::vector<PitchPoint> pts;

        for (int i = 0; i < count; ++i)
        {
            PitchPoint p (count == 1 ? 0.0 : static_cast<double> (i) / (count - 1), value (rng));
            if (bezier)
            {
                const double gap = 1.0 / (count - 1);
                // The handles span 0.4 of a gap back and 0.3 forward, so those facing each other
                // within a segment cover 0.7 of it and don't cross. With 32 points the gap is
                // about 0.0323, giving -0.0129 and 0.0097.
                p.handleInX = -0.4 * gap;
                p.handleInY = 0.2 * (value (rng) - 0.5);
                p.handleOutX = 0.3 * gap;
                p.handleOutY = 0.2 * (value (rng) - 0.5);
            }
            pts.push_back (p);
        }
        return pts;
    }

    // Positions are drawn ahead so that the generator's cost stays out of the timing, and their
    // random order keeps lookups from walking along the curve.
    std::vector<double> makeXs()
    {
        std::mt19937 rng (99);
        std::uniform_real_distribution<double> x (0.0, 1.0);
        std::vector<double> xs (4096);
        for (auto& v : xs)
            v = x (rng);
        return xs;
    }

    // Fn is a template argument, so the call target is fixed at compile time. The noexcept belongs
    // to its type, and an evaluator without it would not compile here.
    template <double (*Fn) (const std::vector<PitchPoint>&, double) noexcept>
    void runCurve (benchmark::State& state, bool bezier)
    {
        const auto curve = makeCurve (static_cast<int> (state.range (0)), bezier);
        const auto xs = makeXs();
        std::size_t i = 0;

        for (auto _ : state)
        {
            benchmark::DoNotOptimize (Fn (curve, xs[i]));
            // The mask wraps 4096 back to 0 and works only while makeXs returns exactly 4096
            // values, a power of two.
            i = (i + 1) & 4095;
        }
    }
} // namespace

static void BM_PitchCurveLinear (benchmark::State& s)      { runCurve<pitchCurveValueAt> (s, false); }
static void BM_PitchCurveBezier (benchmark::State& s)      { runCurve<pitchCurveValueAt> (s, true); }
static void BM_ExpressionCurveLinear (benchmark::State& s) { runCurve<expressionCurveValueAt> (s, false); }
static void BM_ExpressionCurveBezier (benchmark::State& s) { runCurve<expressionCurveValueAt> (s, true); }
static void BM_HeldCurveLinear (benchmark::State& s)       { runCurve<evaluateCurveHeld> (s, false); }
static void BM_HeldCurveBezier (benchmark::State& s)       { runCurve<evaluateCurveHeld> (s, true); }

BENCHMARK (BM_PitchCurveLinear)->Arg (2)->Arg (32)->Arg (1024);
BENCHMARK (BM_PitchCurveBezier)->Arg (2)->Arg (32)->Arg (1024);
BENCHMARK (BM_ExpressionCurveLinear)->Arg (2)->Arg (32)->Arg (1024);
BENCHMARK (BM_ExpressionCurveBezier)->Arg (2)->Arg (32)->Arg (1024);
BENCHMARK (BM_HeldCurveLinear)->Arg (2)->Arg (32)->Arg (1024);
BENCHMARK (BM_HeldCurveBezier)->Arg (2)->Arg (32)->Arg (1024);

/** The note reader the engine calls per voice: pitch at a beat with a 32-point Bezier curve. */
static void BM_NotePitchAtBeat (benchmark::State& state)
{
    NoteData note;
    note.startBeat = 4.0;
    note.lengthBeats = 2.0;
    note.pitchPoints = makeCurve (static_cast<int> (state.range (0)), true);
    const auto xs = makeXs();
    std::size_t i = 0;

    for (auto _ : state)
    {
        // Maps 0 to 1 onto the note's own span, beats 4 to 6: an x of 0.25 reads beat 4.5.
        benchmark::DoNotOptimize (note.pitchAtBeat (4.0 + 2.0 * xs[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK (BM_NotePitchAtBeat)->Arg (2)->Arg (32)->Arg (1024);
