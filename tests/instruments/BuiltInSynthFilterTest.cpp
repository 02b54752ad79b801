/*
 * Checks the synth's filter by feeding it sines and comparing the measured gain with closed-form
 * curves. The expected gain comes from the analog transfer functions at the warped frequency, the
 * measured one from a tone fit on the settled output divided by the same fit on the input. The
 * remaining tests drive the filter directly to check cutoff limits, the delayed coefficient
 * update, the drive curve and the state held per channel. A test builds its own filter for each
 * case, because the filter carries state from sample to sample.
 */
#include "InstrumentTestSupport.h"

#include "instruments/BuiltInSynthFilter.h"

#include <gtest/gtest.h>

using namespace InstrumentTest;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kCutoff = 1000.0;
constexpr double kResonance = 0.3;

// Resonance sets Q = 0.5 x 10^(1.8 r) and damping is 1 / Q: 0 gives 2.0, 0.3 gives about 0.577 and
// 1 gives about 0.0317.
double dampingFor (double resonance) { return 1.0 / (0.5 * std::pow (10.0, 1.8 * resonance)); }

// Analog prototype at the bilinear-warped frequency, which a trapezoidal SVF matches exactly.
double prototypeGain (int mode, double frequency)
{
    // w is the frequency relative to the cutoff after warping, so it is exactly 1 at the cutoff
    // and the shared denominator shrinks to k there.
    const auto w = std::tan (pi * frequency / kRate) / std::tan (pi * kCutoff / kRate);
    const auto k = dampingFor (kResonance);
    const auto denominator = std::sqrt ((1.0 - w * w) * (1.0 - w * w) + (k * w) * (k * w));
    switch (mode)
    {
        case BuiltInSynthFilter::lowPass12:  return 1.0 / denominator;
        // The 24 dB mode is expected to act as two equal 12 dB stages in series, hence the squared
        // denominator.
        case BuiltInSynthFilter::lowPass24:  return 1.0 / (denominator * denominator);
        case BuiltInSynthFilter::highPass12: return w * w / denominator;
        case BuiltInSynthFilter::bandPass12: return k * w / denominator;
        case BuiltInSynthFilter::notch:      return std::abs (1.0 - w * w) / denominator;
        default:                             return 1.0;
    }
}

double measuredGain (int mode, double frequency, double resonance = kResonance)
{
    BuiltInSynthFilter filter;
    filter.setSampleRate (kRate);
    filter.setEnabled (true);
    filter.setMode (mode);
    filter.setCutoff (kCutoff);
    filter.setResonance (resonance);

    // The ringing must die out before measuring. At resonance 1 and 1000 Hz its time constant is
    // near 10 ms, so one second of lead-in leaves nothing that the fit could pick up.
    const int settle = (int) kRate, measure = (int) kRate / 2;
    std::vector<float> out ((size_t) measure);
    for (int i = 0; i < settle + measure; ++i)
    {
        const auto x = (float) std::sin (2.0 * pi * frequency * i / kRate);
        const auto y = filter.processSample (x, 0);
        if (i >= settle)
            out[(size_t) (i - settle)] = y;
    }
    // The fit needs a phase reference at the start of the measured span.
    std::vector<float> reference ((size_t) measure);
    for (int i = 0; i < measure; ++i)
        reference[(size_t) i] = (float) std::sin (2.0 * pi * frequency * (i + settle) / kRate);
    // Dividing by the fit of the input cancels any error of the fit itself at frequencies that
    // don't complete whole cycles in the span.
    return toneAmplitude (out.data(), measure, frequency, kRate) / toneAmplitude (reference.data(), measure, frequency, kRate);
}
}

TEST (BuiltInSynthFilter, everyModeMatchesItsAnalogPrototypeAtProbeFrequencies)
{
    const int modes[] = { BuiltInSynthFilter::lowPass12, BuiltInSynthFilter::lowPass24, BuiltInSynthFilter::highPass12,
                          BuiltInSynthFilter::bandPass12, BuiltInSynthFilter::notch };
    const double probes[] = { 125.0, 250.0, 500.0, 707.0, 1000.0, 1414.0, 2000.0, 4000.0, 8000.0 };

    for (auto mode : modes)
    {
        for (auto f : probes)
        {
            const auto expected = prototypeGain (mode, f);
            const auto measured = measuredGain (mode, f);
            // Decibels are useless near zero gain. The notch at 1000 Hz expects 0 and the 24 dB
            // low-pass at 8000 Hz about 1.7e-4, so these get an absolute bound instead.
            if (expected > 1.0e-3)
            {
                EXPECT_NEAR (decibels (measured), decibels (expected), 0.05) << "mode " << mode << " at " << f << " Hz";
            }
            else
            {
                EXPECT_LT (measured, 2.0e-3) << "mode " << mode << " at " << f << " Hz";
            }
        }
    }
}

TEST (BuiltInSynthFilter, bandPassIsUnityAndNotchIsNullAtTheCutoffForAnyResonance)
{
    for (auto resonance : { 0.0, 0.5, 1.0 })
    {
        EXPECT_NEAR (measuredGain (BuiltInSynthFilter::bandPass12, kCutoff, resonance), 1.0, 1.0e-3) << resonance;
        EXPECT_LT (decibels (measuredGain (BuiltInSynthFilter::notch, kCutoff, resonance)), -60.0) << resonance;
    }
}

TEST (BuiltInSynthFilter, cutoffIsClampedAndOnlyAChangeRecomputesCoefficients)
{
    struct Case { double request, stored; };
    for (auto c : { Case { 5.0, 20.0 }, Case { 96000.0, 20000.0 }, Case { 440.0, 440.0 } })
    {
        BuiltInSynthFilter f;
        f.setCutoff (c.request);
        EXPECT_EQ (f.getCutoff(), c.stored);
    }

    BuiltInSynthFilter f;
    f.setEnabled (true);
    f.setResonance (1.0);
    // Coefficients are computed while processing, so one sample has to pass before the damping
    // reflects the resonance just set.
    f.processSample (0.0f, 0);
    EXPECT_NEAR (f.getDamping(), 0.0317, 1.0e-4);
    f.setResonance (1.0); // unchanged: coefficients stay
    f.setResonance (0.0);
    EXPECT_NEAR (f.getDamping(), 0.0317, 1.0e-4); // lazily recomputed on the next sample
    f.processSample (0.0f, 0);
    EXPECT_EQ (f.getDamping(), 2.0);
}

TEST (BuiltInSynthFilter, cutoffAboveTheWarpLimitIsPrewarpedAtTheLimit)
{
    // At 32 kHz a 20 kHz cutoff is limited to 0.49 x 32000 = 15680 Hz, so a band-pass peaks there.
    BuiltInSynthFilter f;
    f.setSampleRate (32000.0);
    f.setEnabled (true);
    f.setMode (BuiltInSynthFilter::bandPass12);
    f.setCutoff (20000.0);
    const double frequency = 15680.0;
    std::vector<float> out (32000);
    // The first 32000 samples, one second, let the filter settle; the second half is kept for the
    // fit.
    for (int i = 0; i < 64000; ++i)
    {
        const auto y = f.processSample ((float) std::sin (2.0 * pi * frequency * i / 32000.0), 0);
        if (i >= 32000)
            out[(size_t) (i - 32000)] = y;
    }
    // The input has amplitude 1, so the fitted amplitude is the gain, which is 1 at the centre of
    // the band-pass.
    EXPECT_NEAR (toneAmplitude (out.data(), 32000, frequency, 32000.0), 1.0, 0.01);
}

TEST (BuiltInSynthFilter, driveShapesOnlyWhenEnabledAndKeepsFullScale)
{
    struct Case { double drive; float in; float out; };
    // Dividing by tanh (5) pins an input of 1 to an output of 1 at full drive, while 0.5 rises to
    // about 0.987.
    const Case cases[] = { { 0.0, 0.5f, 0.5f }, { 1.0, 1.0f, 1.0f }, { 1.0, 0.5f, (float) (std::tanh (2.5) / std::tanh (5.0)) },
                           { 1.0, -1.0f, -1.0f } };
    for (const auto& c : cases)
    {
        BuiltInSynthFilter f;
        f.setEnabled (true);
        f.setMode (99); // passes the driven input through
        f.setDrive (c.drive);
        EXPECT_NEAR (f.processSample (c.in, 0), c.out, 1.0e-6) << c.drive << " " << c.in;
    }

    BuiltInSynthFilter disabled;
    disabled.setDrive (1.0);
    disabled.setMode (BuiltInSynthFilter::lowPass24);
    // A disabled filter must return the input bit for bit, whatever drive and mode are set, hence
    // the exact comparison.
    EXPECT_EQ (disabled.processSample (0.3f, 1), 0.3f);
}

TEST (BuiltInSynthFilter, channelsKeepSeparateState)
{
    BuiltInSynthFilter f;
    f.setEnabled (true);
    f.setMode (BuiltInSynthFilter::lowPass12);
    f.setCutoff (100.0);
    for (int i = 0; i < 100; ++i)
        f.processSample (1.0f, 0);
    // Channel 1 has seen no signal, so its zero input must give exactly zero even though channel 0
    // is charged by 100 samples of 1.0.
    EXPECT_EQ (f.processSample (0.0f, 1), 0.0f);
    EXPECT_GT (f.processSample (1.0f, 2), 0.1f); // channel 2 is channel 0
}
