/*
 * Checks band-limited wavetables against their Fourier series, and the choice of level against
 * Nyquist. Each wave case pairs a table builder with a formula for its harmonics; the first test
 * builds the table, transforms every level and compares it with the formula bin by bin. Because
 * the tables are normalised and the formulas are not, one scale measured on level 0 links the two
 * for all levels. The second test turns a fundamental and a rate into cycles per sample and checks
 * which level is picked.
 */
#include "InstrumentTestSupport.h"

#include "instruments/BuiltInWavetables.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace InstrumentTest;
namespace W = BuiltInWavetables;

namespace
{
struct WaveCase
{
    const char* name;
    std::function<void (W::Table&)> build;
    std::function<std::complex<double> (int)> harmonic; // amplitude x e^(j phase), before normalising
};

std::complex<double> none() { return {}; }

std::vector<WaveCase> waveCases()
{
    const double d = W::pulseDuty;
    // Signs are phases of a sine series: the saw's harmonic 2 is -1/2, the triangle's harmonic 3
    // is -1/9. The pulse returns an exact zero at multiples of four, which agrees with sin (pi k
    // d) for a duty such as 0.25.
    return {
        { "sine", W::buildSineWavetable, [] (int k) { return k == 1 ? std::complex<double> (1.0) : none(); } },
        { "saw", W::buildSawWavetable, [] (int k) { return std::complex<double> ((k % 2 == 1 ? 1.0 : -1.0) / k); } },
        { "triangle", W::buildTriangleWavetable, [] (int k)
          { return k % 2 == 0 ? none() : std::complex<double> ((k % 4 == 1 ? 1.0 : -1.0) / ((double) k * k)); } },
        { "square", W::buildSquareWavetable, [] (int k) { return k % 2 == 1 ? std::complex<double> (1.0 / k) : none(); } },
        { "pulse", [d] (W::Table& t) { W::buildPulseWavetable (t, d); }, [d] (int k)
          { return k % 4 == 0 ? none() : std::polar (std::sin (pi * k * d) / k, pi / 2 - pi * k * d); } },
    };
}

// Complex harmonic coefficients of one level: x[n] = sum A_k sin (2 pi k n / N + phi_k) gives A_k e^(j phi_k).
std::vector<std::complex<double>> harmonicsOf (const float* level)
{
    std::vector<std::complex<double>> a ((size_t) W::tableSize);
    for (int n = 0; n < W::tableSize; ++n)
        a[(size_t) n] = level[n];
    fft (a);
    // A sine A sin (x + phi) leaves N A e^(j phi) / 2j in bin k, so multiplying by 2j / N recovers
    // amplitude and phase together.
    for (auto& c : a)
        c *= std::complex<double> (0.0, 2.0) / (double) W::tableSize;
    return a;
}
}

TEST (BuiltInWavetables, everyLevelHoldsExactlyItsWaveformsHarmonicsUpToItsLimit)
{
    for (const auto& wave : waveCases())
    {
        auto table = std::make_unique<W::Table>();
        wave.build (*table);

        double levelZeroPeak = 0.0;
        for (int n = 0; n < W::tableSize; ++n)
            levelZeroPeak = std::max (levelZeroPeak, (double) std::abs ((*table)[(size_t) n]));
        EXPECT_NEAR (levelZeroPeak, 1.0, 1.0e-6) << wave.name;

        // The common scale: harmonic 1 as measured against its design coefficient.
        const auto levelZero = harmonicsOf (table->data());
        // The scale is complex and comes from level 0 alone, so a level normalised by itself, or
        // shifted in phase, fails below. It needs a formula whose harmonic 1 is not zero.
        const auto scale = levelZero[1] / wave.harmonic (1);

        for (int level = 0; level < W::numLevels; ++level)
        {
            const auto h = harmonicsOf (table->data() + level * W::tableSize);
            for (int k = 1; k < W::tableSize / 2; ++k)
            {
                const auto expected = k <= W::harmonicLimit (level) ? wave.harmonic (k) * scale : none();
                EXPECT_LT (std::abs (h[(size_t) k] - expected), 2.0e-6)
                    << wave.name << " level " << level << " harmonic " << k;
            }
        }
    }
}

TEST (BuiltInWavetables, levelForIncrementKeepsEveryHarmonicBelowNyquist)
{
    struct Case { double fundamental, rate; int level; };
    // 22050 / 86.0 is 256.4 and 22050 / 86.2 is 255.8, so this pair straddles the point where 256
    // harmonics just fit.
    const Case cases[] = { { 20000.0, 44100.0, 7 }, { 100.0, 44100.0, 1 }, { 80.0, 44100.0, 0 }, { 86.0, 44100.0, 0 },
                           { 86.2, 44100.0, 1 }, { 50.0, 44100.0, 0 }, { 1000.0, 48000.0, 4 }, { 0.0, 48000.0, 0 } };
    for (const auto& c : cases)
    {
        const auto increment = c.fundamental / c.rate;
        const auto level = W::levelForIncrement (increment);
        EXPECT_EQ (level, c.level) << c.fundamental << " Hz";
        // The last level is exempt, as there is no higher one to move to.
        if (level < W::numLevels - 1 && increment > 0.0)
        {
            EXPECT_LE (W::harmonicLimit (level) * c.fundamental, c.rate / 2.0) << c.fundamental << " Hz";
        }
    }
}
