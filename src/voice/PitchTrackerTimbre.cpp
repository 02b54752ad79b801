// PitchTracker: spectrum, brightness, noise and flux, the formant gate, the LPC envelope and its
// timbre shapes, the vowel-template match, F1/F2 and the jaw and tongue axes.
#include "voice/PitchTracker.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Turns one window of samples into spectral measures and then into vocal-tract features.
// analyseSpectrum works from the raw block and leaves brightness, noise and flux behind;
// analyseTimbre uses the noise and level to decide whether the window is worth modelling, fits an
// LPC envelope and hands it to matchVowel and then trackFormants. That order matters: the formant
// step reads the brightness, the vowel result and the envelope members that the earlier steps
// wrote. Smoothing state such as the autocorrelation, the median histories and the jaw and tongue
// outputs lives in members and carries from frame to frame until a long enough quiet stretch
// restarts it.
constexpr double kPi = juce::MathConstants<double>::pi;

constexpr double kCentroidLowHz = 100.0, kCentroidHighHz = 9000.0, kNoiseFromHz = 5000.0;
constexpr double kDarkCentroidHz = 450.0, kBrightCentroidHz = 1500.0;
constexpr double kFluxLowHz = 200.0, kFluxHighHz = 8000.0;
// Applied once per analysis, so with no louder input slowLevel halves after about 115 analyses,
// whatever time the hop makes of that.
constexpr float kSlowLevelDecay = 0.994f;
constexpr float kLoudRunShare = 0.25f, kLoudRunFloor = 0.0003f;

constexpr float kFormantGateShare = 0.06f, kFormantGateFloor = 0.003f, kFormantGateNoise = 0.5f;
constexpr int kFormantRestartQuietFrames = 8;
constexpr int kFormantSettleFrames = 3;

// The decimation ties the next sizes together: 256 points times 4 cover the 1024-sample window,
// and 128 points cover its later half.
constexpr int kLpcDecimation = 4;
constexpr int kLpcTaps = 15;
constexpr int kLpcPoints = 256, kLatePoints = 128;
constexpr double kPreEmphasis = 0.94;
constexpr double kAutocorrSmoothing = 0.45;
constexpr double kLpcBias = 1.0001, kLateLpcBias = 1.001;
constexpr double kEnvelopeLowHz = 150.0, kEnvelopeSpan = 20.0;   // 150..3000 Hz

// Search limits for peaks in the envelope. They are separate from the f1LowHz to f2HighHz
// settings, which only scale a found frequency to the 0..1 axes.
constexpr float kF1LowHz = 220.0f, kF1HighHz = 1000.0f;
constexpr float kF2LowHz = 600.0f, kF2HighHz = 2800.0f;
constexpr float kF2OverF1 = 1.25f;
// Peak and prominence factors are multiples of the envelope mean, so they hold whatever the
// overall height of the envelope; kResidualDb is a height over the local average instead.
constexpr float kStrongPeak = 1.35f, kF1Prominence = 1.8f, kF2Prominence = 1.6f;
constexpr float kFallbackProminence = 1.15f, kWeakPeak = 0.5f, kResidualDb = 4.0f;
constexpr int kResidualHalfWidth = 12;
constexpr int kF2MinDistance = 6;
constexpr float kAxisStep = 0.18f, kHeldTongueEase = 0.65f, kFallbackStep = 0.027f;
constexpr float kFallbackDarkLimit = 0.45f;
constexpr int kFallbackMissesFromTemplate = 2, kFallbackMissesFromPrior = 10;

// Maps a point index, fractional ones included, to a log-spaced frequency. Neighbouring points
// differ by a constant ratio of about 2.4 percent, so a distance in points is a musical interval,
// not a number of hertz.
double envelopePointHz (double k) noexcept
{
    return kEnvelopeLowHz * std::pow (kEnvelopeSpan, k / (PitchTracker::kEnvelopePoints - 1));
}

// 15-tap Hamming-windowed sinc with its cut-off at a tenth of the sampling rate, unity gain.
const std::array<double, kLpcTaps>& antiAliasTaps()
{
    // Built once on first use and shared afterwards. The cut-off lies below the new Nyquist limit,
    // which is an eighth of the input rate after decimation by 4.
    static const std::array<double, kLpcTaps> taps = []
    {
        std::array<double, kLpcTaps> h {};
        double sum = 0.0;
        for (int n = 0; n < kLpcTaps; ++n)
        {
            const int m = n - 7;
            // The centre tap is the limit of the sinc at m = 0, where the formula would divide
            // zero by zero.
            const double sinc = m == 0 ? 0.2 : std::sin (0.2 * kPi * m) / (kPi * m);
            h[(size_t) n] = sinc * (0.54 - 0.46 * std::cos (2.0 * kPi * n / 14.0));
            sum += h[(size_t) n];
        }
        for (auto& v : h)
            v /= sum;
        return h;
    }();
    return taps;
}

// Filters and keeps every fourth sample, with output n centred on block[offset + 4n]. Only the
// kept outputs are computed. Indices past either end repeat the edge sample: with offset 0, taps 0
// to 6 of the first output all read block[0].
void decimateForLpc (const float* block, int offset, int count, double* y) noexcept
{
    const auto& h = antiAliasTaps();
    for (int n = 0; n < count; ++n)
    {
        double acc = 0.0;
        for (int k = 0; k < kLpcTaps; ++k)
            acc += h[(size_t) k] * block[juce::jlimit (0, PitchTracker::kWindow - 1, offset + 4 * n + k - 7)];
        y[n] = acc;
    }
}

// Levinson-Durbin recursion: solves for the prediction-error filter 1 + a[1]z^-1 + ... from
// autocorrelation r. Needs r[0] > 0, because it is the first divisor, and an order of at most
// kLpcOrder, the size of tmp. For r = {1, 0.9} and order 1, k = -0.9, a[1] = -0.9 and the error
// falls to 0.19. On false, a holds a partly built filter and must not be used.
bool levinson (const double* r, int order, double* a) noexcept
{
    double tmp[PitchTracker::kLpcOrder + 1];
    std::fill (a, a + order + 1, 0.0);
    a[0] = 1.0;
    double err = r[0];
    for (int i = 1; i <= order; ++i)
    {
        double acc = r[i];
        for (int j = 1; j < i; ++j)
            acc += a[j] * r[i - j];
        const double k = -acc / err;
        // A reflection coefficient of magnitude 1 or more would make the all-pole filter unstable
        // and the error zero or negative.
        if (std::abs (k) >= 1.0)
            return false;
        // The update pairs a[j] with its mirror a[i - j], so the new values wait in tmp until
        // every old one has been read.
        for (int j = 1; j < i; ++j)
            tmp[j] = a[j] + k * a[i - j];
        for (int j = 1; j < i; ++j)
            a[j] = tmp[j];
        a[i] = k;
        err *= 1.0 - k * k;
        if (err <= 0.0)
            return false;
    }
    return true;
}

// Detrended log envelope averaged into 16 bands, normalised to unit length.
bool shapeFromEnvelope (const float* env, float* dB, float* shape) noexcept
{
    constexpr int n = PitchTracker::kEnvelopePoints;
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (int k = 0; k < n; ++k)
    {
        // dB is a result as well as a scratch array: trackFormants later reads the main envelope's
        // values to judge how far a peak stands out. The floor limits the log to -120 dB.
        dB[k] = (float) (10.0 * std::log10 (std::max ((double) env[k], 1e-12)));
        sx += k;
        sy += dB[k];
        sxx += (double) k * k;
        sxy += (double) k * dB[k];
    }
    // Least-squares line through dB against point index. Subtracting it removes overall level and
    // spectral slope, so a louder copy of the same envelope gives the same shape.
    const double den = n * sxx - sx * sx;
    const double slope = den > 1e-9 ? (n * sxy - sx * sy) / den : 0.0;
    const double intercept = (sy - slope * sx) / n;

    constexpr int group = n / PitchTracker::kShapeSize;
    double norm = 0.0;
    for (int g = 0; g < PitchTracker::kShapeSize; ++g)
    {
        double sum = 0.0;
        for (int k = g * group; k < (g + 1) * group; ++k)
            sum += dB[k] - (intercept + slope * k);
        shape[g] = (float) (sum / group);
        norm += (double) shape[g] * shape[g];
    }
    // Unit length lets matchVowel compare shapes by a plain dot product. An envelope that is a
    // straight line in dB has nothing left to normalise and is reported as invalid, with zeros.
    norm = std::sqrt (norm);
    if (norm <= 1e-6)
    {
        std::fill (shape, shape + PitchTracker::kShapeSize, 0.0f);
        return false;
    }
    for (int g = 0; g < PitchTracker::kShapeSize; ++g)
        shape[g] = (float) (shape[g] / norm);
    return true;
}

// Limits the change per frame; a negative current value means unknown and jumps straight to the
// target. From 0.2 towards 0.9 with a step of 0.18 the result is 0.38.
float moveTowards (float current, float target, float maxStep) noexcept
{
    if (current < 0.0f)
        return target;
    return current + juce::jlimit (-maxStep, maxStep, target - current);
}

// Places a frequency on a logarithmic 0..1 axis, clamped at both ends: for 250 to 900 Hz, 474 Hz
// lands at 0.5. The ratio floor of 1.01 keeps the divisor above zero when the two limits meet or
// cross.
float axisPosition (double hz, double lowHz, double highHz) noexcept
{
    return (float) juce::jlimit (0.0, 1.0, std::log (hz / lowHz) / std::log (std::max (highHz / lowHz, 1.01)));
}

// Median of three over a history that the first value after a restart fills completely.
float pushMedian (float* history, float u) noexcept
{
    // A negative newest entry marks an empty history, so callers must push values of 0 or more.
    // One outlier cannot pass: 0.4, 0.9 and 0.5 give 0.5.
    if (history[0] < 0.0f)
        history[0] = history[1] = history[2] = u;
    else
    {
        history[2] = history[1];
        history[1] = history[0];
        history[0] = u;
    }
    return std::max (std::min (history[0], history[1]), std::min (std::max (history[0], history[1]), history[2]));
}
} // namespace

std::vector<float> makeHannWindow1024()
{
    std::vector<float> w ((size_t) PitchTracker::kWindow);
    double sum = 0.0;
    for (int i = 0; i < PitchTracker::kWindow; ++i)
    {
        w[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * kPi * i / (PitchTracker::kWindow - 1)));
        sum += w[(size_t) i];
    }
    const float scale = (float) (PitchTracker::kWindow / sum);
    for (auto& v : w)
        v *= scale;
    return w;
}

// Tabulates the angles for evaluating the LPC polynomial at the envelope frequencies. The tables
// depend on sampleRate, so they have to be rebuilt after it changes and before analyseTimbre runs;
// otherwise the envelope's frequency axis is wrong.
void PitchTracker::computeEnvelopeTrig() noexcept
{
    const double lpcRate = sampleRate / kLpcDecimation;
    for (int k = 0; k < kEnvelopePoints; ++k)
    {
        const double w = 2.0 * kPi * envelopePointHz (k) / lpcRate;
        for (int m = 0; m <= kLpcOrder; ++m)
        {
            envCos[k][m] = (float) std::cos (m * w);
            envSin[k][m] = (float) std::sin (m * w);
        }
    }
}

// The vertex offset is half of (left - right) over the curvature: logs 1, 2 and 1.5 give +0.17 of
// a point. The clamp to half a point matters because trackFormants may pass a point that is merely
// the highest in its range, not a true peak, and a flat triple gets no offset.
double PitchTracker::envelopePeakHz (int k) const noexcept
{
    k = juce::jlimit (1, kEnvelopePoints - 2, k);
    const double left = std::log (std::max ((double) envelope[k - 1], 1e-12));
    const double centre = std::log (std::max ((double) envelope[k], 1e-12));
    const double right = std::log (std::max ((double) envelope[k + 1], 1e-12));
    const double den = left - 2.0 * centre + right;
    const double d = std::abs (den) > 1e-9 ? juce::jlimit (-0.5, 0.5, 0.5 * (left - right) / den) : 0.0;
    return envelopePointHz (k + d);
}

// Expects block to hold the window and out.level to be set already, since the running level at the
// end uses it.
void PitchTracker::analyseSpectrum (Frame& out) noexcept
{
    for (int i = 0; i < kWindow; ++i)
        spectrum[i] = hannWindow[i] * block[i];
    std::fill (spectrum + kWindow, spectrum + 2 * kWindow, 0.0f);
    fft.performFrequencyOnlyForwardTransform (spectrum, true);

    // Width of a bin in hertz, about 43 at 44.1 kHz. There the centroid covers bins 2 to 208 and
    // the noise share starts at bin 116.
    const double d = sampleRate / kWindow;
    const int lo = std::max (1, (int) (kCentroidLowHz / d));
    const int hi = std::min (kSpectrumBins - 2, (int) (kCentroidHighHz / d));
    const int hs = std::max (lo + 1, (int) (kNoiseFromHz / d));
    double total = 0.0, moment = 0.0, high = 0.0;
    for (int k = lo; k <= hi; ++k)
    {
        total += spectrum[k];
        moment += k * d * spectrum[k];
        if (k >= hs)
            high += spectrum[k];
    }
    // Near silence leaves brightness and noise at whatever the frame already held. Otherwise
    // brightness is the centroid on a log scale from 450 to 1500 Hz, so about 822 Hz reads 0.5.
    if (total > 1e-9)
    {
        const double centroid = moment / total;
        out.brightness = (float) (std::log (juce::jlimit (kDarkCentroidHz, kBrightCentroidHz, centroid) / kDarkCentroidHz)
                                  / std::log (kBrightCentroidHz / kDarkCentroidHz));
        out.noise = (float) juce::jlimit (0.0, 1.0, high / total);
    }

    const int lo2 = std::max (1, (int) (kFluxLowHz / d));
    const int hi2 = std::min (kSpectrumBins - 2, (int) (kFluxHighHz / d));
    double flux = 0.0, sum = 0.0, fluxMoment = 0.0;
    for (int k = lo2; k <= hi2; ++k)
    {
        // Counts only bins that grew, so decays add nothing. Magnitudes are not negative, which
        // keeps fluxRatio between 0 for no growth and 1 for a sound out of silence; the first
        // spectrum has no predecessor and yields 0.
        if (havePrevSpectrum)
            flux += std::max (0.0f, spectrum[k] - prevSpectrum[k]);
        sum += spectrum[k];
        fluxMoment += k * d * spectrum[k];
    }
    // Must follow the flux loop, which still needs the older spectrum.
    std::copy (spectrum, spectrum + kSpectrumBins, prevSpectrum);
    havePrevSpectrum = true;
    fluxRatio = sum > 1e-9 ? (float) (flux / sum) : 0.0f;
    fluxCentroidHz = sum > 1e-9 ? (float) (fluxMoment / sum) : 0.0f;

    // Rises at once with the level and falls slowly. loudRun then counts successive analyses that
    // stay at or above a quarter of it and above the absolute floor, and drops to 0 on the first
    // that does not.
    slowLevel = std::max (slowLevel * kSlowLevelDecay, out.level);
    loudRun = (out.level < kLoudRunShare * slowLevel || out.level < kLoudRunFloor) ? 0 : loudRun + 1;
}

void PitchTracker::analyseTimbre (Frame& out, const Settings& s) noexcept
{
    // Needs out.level and out.noise from the earlier steps. With slowRms at 0.2 the level has to
    // exceed 0.012. A rejected frame keeps its unknown formant and vowel values, while the tracked
    // state stays as it was.
    if (! (out.level > std::max (slowRms * kFormantGateShare, kFormantGateFloor) && out.noise < kFormantGateNoise))
    {
        ++quietFrames;
        return;
    }
    // Gaps of up to eight rejected frames keep the tracking state. A longer one clears it, so a
    // new phrase does not glide in from the old mouth position. quietFrames starts at 999, which
    // makes the first accepted frame take this path too.
    if (quietFrames > kFormantRestartQuietFrames)
    {
        haveAutocorr = false;
        std::fill (std::begin (jawHistory), std::end (jawHistory), -1.0f);
        std::fill (std::begin (tongueHistory), std::end (tongueHistory), -1.0f);
        jawOut = tongueOut = -1.0f;
        tongueMissFrames = 0;
        tongueFallbackIndex = tongueFallbackCount = 0;
        formantRun = 0;
    }
    ++formantRun;
    quietFrames = 0;

    // Vocal-tract envelope: order-14 LPC of the whole window at a quarter of the rate.
    double y[kLpcPoints];
    decimateForLpc (block, 0, kLpcPoints, y);
    double r[kLpcOrder + 1];
    {
        double e[kLpcPoints];
        double previous = 0.0;
        for (int n = 0; n < kLpcPoints; ++n)
        {
            // Pre-emphasis lifts the high end so that the model does not spend its poles on the
            // low-frequency slope, and the Hamming window tapers the edges. previous keeps the
            // plain sample, not the filtered one.
            e[n] = (y[n] - kPreEmphasis * previous) * (0.54 - 0.46 * std::cos (2.0 * kPi * n / (kLpcPoints - 1)));
            previous = y[n];
        }
        for (int j = 0; j <= kLpcOrder; ++j)
        {
            double acc = 0.0;
            for (int n = 0; n + j < kLpcPoints; ++n)
                acc += e[n] * e[n + j];
            r[j] = acc;
        }
    }
    // Blends lags rather than filter coefficients: a weighted mean of autocorrelations is again a
    // valid autocorrelation, while averaged coefficients could give an unstable filter. An old
    // value of 1 and a new one of 2 give 1.45.
    if (haveAutocorr)
        for (int j = 0; j <= kLpcOrder; ++j)
            r[j] = autocorr[j] + kAutocorrSmoothing * (r[j] - autocorr[j]);
    haveAutocorr = true;
    // Stored before the bias is applied, so the bias does not build up from frame to frame.
    std::copy (r, r + kLpcOrder + 1, autocorr);
    // Acts like a faint white-noise floor and keeps the recursion's error from collapsing on
    // nearly pure tones.
    r[0] *= kLpcBias;

    // On failure the frame goes without shape, vowel and formants, though the smoothed
    // autocorrelation has already moved on.
    if (r[0] <= 1e-9 || ! levinson (r, kLpcOrder, lpcCoeffs))
        return;

    double meanSum = 0.0;
    for (int k = 0; k < kEnvelopePoints; ++k)
    {
        double re = 1.0, im = 0.0;
        for (int m = 1; m <= kLpcOrder; ++m)
        {
            re += lpcCoeffs[m] * envCos[k][m];
            im -= lpcCoeffs[m] * envSin[k][m];
        }
        // Power response of the all-pole filter, 1 / |A|^2. The gain is left out because later
        // steps compare the envelope with its own mean or remove its level.
        envelope[k] = (float) (1.0 / std::max (re * re + im * im, 1e-9));
        meanSum += envelope[k];
    }
    envelopeMean = (float) (meanSum / kEnvelopePoints);
    out.shapeValid = shapeFromEnvelope (envelope, envelopeDb, out.shape);

    if (s.lateAnalysis)
    {
        // Later half only, unsmoothed: the decay of a percussive sound, for pad matching.
        double yl[kLatePoints], el[kLatePoints], rl[kLateLpcOrder + 1], al[kLpcOrder + 1];
        // The filter reaches seven samples before the midpoint, so the first outputs take in a
        // little of the earlier half.
        decimateForLpc (block, kWindow / 2, kLatePoints, yl);
        double previous = 0.0;
        for (int n = 0; n < kLatePoints; ++n)
        {
            el[n] = (yl[n] - kPreEmphasis * previous) * (0.54 - 0.46 * std::cos (2.0 * kPi * n / (kLatePoints - 1)));
            previous = yl[n];
        }
        for (int j = 0; j <= kLateLpcOrder; ++j)
        {
            double acc = 0.0;
            for (int n = 0; n + j < kLatePoints; ++n)
                acc += el[n] * el[n + j];
            rl[j] = acc;
        }
        rl[0] *= kLateLpcBias;
        if (rl[0] > 1e-9 && levinson (rl, kLateLpcOrder, al))
        {
            float lateEnv[kEnvelopePoints], lateDb[kEnvelopePoints];
            double sum = 0.0, moment = 0.0;
            for (int k = 0; k < kEnvelopePoints; ++k)
            {
                double re = 1.0, im = 0.0;
                for (int m = 1; m <= kLateLpcOrder; ++m)
                {
                    re += al[m] * envCos[k][m];
                    im -= al[m] * envSin[k][m];
                }
                lateEnv[k] = (float) (1.0 / std::max (re * re + im * im, 1e-9));
                sum += lateEnv[k];
                moment += k * (double) lateEnv[k];
            }
            // Power-weighted mean position along the log-frequency axis, scaled to 0..1. A flat
            // envelope gives 0.5, and energy near 3000 Hz pushes it towards 1.
            out.lateTilt = (float) ((moment / std::max (sum, 1e-9)) / (kEnvelopePoints - 1));
            out.lateShapeValid = shapeFromEnvelope (lateEnv, lateDb, out.lateShape);
        }
    }

    matchVowel (out, s);
    trackFormants (out, s);
}

// Compares the frame's shape with each template of the active set and fills the vowel fields,
// which trackFormants then uses to lean the axes. On an early return they stay at their unknown
// defaults and the run of equal vowels is left alone.
void PitchTracker::matchVowel (Frame& out, const Settings& s) noexcept
{
    if (! out.shapeValid || s.templateSet < 0 || s.templateSet > 1)
        return;
    const VowelTemplateSet& set = templateSets[s.templateSet];
    const int count = juce::jlimit (0, VowelTemplateSet::kMaxTemplates, set.count);
    if (count <= 0)
        return;

    float similarity[VowelTemplateSet::kMaxTemplates];
    int best = -1;
    float s1 = -2.0f;
    for (int i = 0; i < count; ++i)
    {
        float dot = 0.0f;
        for (int g = 0; g < kShapeSize; ++g)
            dot += out.shape[g] * set.shapes[i][g];
        similarity[i] = dot;
        if (dot > s1)
        {
            s1 = dot;
            best = i;
        }
    }
    // Two different rivals are needed: s2 is the next best template of any label and shapes the
    // blend below, while s3 is the best with another label and measures how clear the decision is.
    int runnerUp = -1;
    float s2 = -2.0f, s3 = -2.0f;
    for (int i = 0; i < count; ++i)
    {
        if (i == best)
            continue;
        if (similarity[i] > s2)
        {
            s2 = similarity[i];
            runnerUp = i;
        }
        if (set.label[i] != set.label[best])
            s3 = std::max (s3, similarity[i]);
    }

    out.vowel = set.label[best];
    if (runnerUp >= 0)
    {
        // The runner-up's weight fades with its distance, which avoids jumps when two templates
        // swap places. Equal scores average the two; a gap of 0.05 gives w = 0.37, so the
        // runner-up contributes about 27 percent.
        const float w = std::exp (juce::jlimit (-20.0f, 0.0f, 20.0f * (s2 - s1)));
        out.vowelTongue = (w * set.tongue[runnerUp] + set.tongue[best]) / (w + 1.0f);
        out.vowelJaw = (w * set.jaw[runnerUp] + set.jaw[best]) / (w + 1.0f);
    }
    else
    {
        out.vowelTongue = set.tongue[best];
        out.vowelJaw = set.jaw[best];
    }

    // A lead of 0.25 over the nearest other label is full margin, 0.1 gives 0.4, and a set with a
    // single label counts as certain.
    out.vowelMargin = s3 <= -1.9f ? 1.0f : juce::jlimit (0.0f, 1.0f, 4.0f * (s1 - s3));
    // Fades confidence out for quiet frames: 0 at 14 dB below slowRms, 1 from 8 dB below.
    const float levelFactor = slowRms <= 1e-9f
        ? 1.0f
        : juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (std::max (out.level, 1e-9f) / slowRms) + 14.0f) / 6.0f);
    // The first frame of a new label has hold 0, and eight repeats bring it to 1, so a brief
    // misread hardly moves the axes.
    vowelRun = out.vowel == lastVowel ? vowelRun + 1 : 0;
    lastVowel = out.vowel;
    out.vowelHold = juce::jlimit (0.0f, 1.0f, 0.125f * vowelRun);
    out.vowelConfidence = levelFactor * out.vowelMargin;
}

// Finds F1 and F2 in two passes, strict peaks first and then the strongest points in range, and
// turns them into smoothed jaw and tongue values. Raw frequencies are reported at once; the axes
// wait until the run has settled.
void PitchTracker::trackFormants (Frame& out, const Settings& s) noexcept
{
    const float mean = envelopeMean;
    auto pointHz = [] (int k) { return (float) envelopePointHz (k); };
    // Height in dB over the average of up to 12 points on each side, with the span cut short at
    // the ends of the axis.
    auto residual = [this] (int k)
    {
        const int a = std::max (0, k - kResidualHalfWidth), b = std::min (kEnvelopePoints - 1, k + kResidualHalfWidth);
        double sum = 0.0;
        for (int i = a; i <= b; ++i)
            sum += envelopeDb[i];
        return (float) (envelopeDb[k] - sum / (b - a + 1));
    };

    const float t = juce::jlimit (0.0f, 1.0f, (out.brightness - s.f2CurveBrightLow)
                                                  / std::max (s.f2CurveBrightHigh - s.f2CurveBrightLow, 0.001f));
    // F2 expected from brightness, on a log scale between the two curve ends: 700 and 2500 Hz with
    // t = 0.5 give about 1323 Hz.
    const float prior = s.f2CurveLowHz * std::pow (std::max (s.f2CurveHighHz / s.f2CurveLowHz, 1.01f), t);
    auto weight = [prior] (float f)
    {
        const float x = std::log2 (f / prior);
        // Full weight at the prior, about 0.52 an octave away and never below 0.45, so brightness
        // favours a candidate without ruling others out.
        return 0.45f + 0.55f * std::exp (-2.0f * x * x);
    };

    int f1 = -1, f2 = -1;
    float bestScore = 0.0f;
    for (int k = 1; k < kEnvelopePoints - 1; ++k)
    {
        // Strict on the left and loose on the right, so a plateau counts once, at its left end.
        const bool localMax = envelope[k - 1] < envelope[k] && envelope[k] >= envelope[k + 1];
        if (! localMax)
            continue;
        const float f = pointHz (k);
        if (f1 < 0)
        {
            if (f >= kF1LowHz && f <= kF1HighHz)
                f1 = k;
            // The first peak in the F1 range is taken, and this skip keeps the same point from
            // serving as F2 as well.
            continue;
        }
        if (f >= kF2LowHz && f <= kF2HighHz && f > kF2OverF1 * pointHz (f1))
        {
            // A clear peak competes on height alone; weaker ones are weighted by how well they fit
            // the brightness.
            const float score = envelope[k] * (envelope[k] >= kStrongPeak * mean ? 1.0f : weight (f));
            if (score > bestScore)
            {
                bestScore = score;
                f2 = k;
            }
        }
    }

    if (f1 >= 0 && envelope[f1] < kF1Prominence * mean)
        f1 = -1;
    // Runs after the F1 check because an F2 found relative to a rejected F1 is dropped with it. A
    // low peak survives if it stands out locally by 4 dB and reaches half the mean.
    if (f2 >= 0 && (f1 < 0 || (envelope[f2] < kF2Prominence * mean
                               && (residual (f2) < kResidualDb || envelope[f2] < kWeakPeak * mean))))
        f2 = -1;

    // Second pass for F1: takes the highest point in range even if it is no local peak, with a
    // lower threshold.
    if (f1 < 0)
    {
        for (int k = 1; k < kEnvelopePoints - 1; ++k)
        {
            const float f = pointHz (k);
            if (f >= kF1LowHz && f <= kF1HighHz && (f1 < 0 || envelope[k] > envelope[f1]))
                f1 = k;
        }
        if (f1 >= 0 && envelope[f1] < kFallbackProminence * mean)
            f1 = -1;
    }
    if (f2 < 0)
    {
        const float lower = f1 >= 0 ? std::max (kF2LowHz, kF2OverF1 * pointHz (f1)) : kF2LowHz;
        float best = -1.0f;
        for (int k = 1; k < kEnvelopePoints - 1; ++k)
        {
            const float f = pointHz (k);
            if (f < lower || f > kF2HighHz || (f1 >= 0 && std::abs (k - f1) < kF2MinDistance))
                continue;
            const float score = envelope[k] * weight (f);
            if (score > best)
            {
                best = score;
                f2 = k;
            }
        }
        if (f2 >= 0 && envelope[f2] < kFallbackProminence * mean
            && (residual (f2) < kResidualDb || envelope[f2] < kWeakPeak * mean))
            f2 = -1;
    }

    if (f1 >= 0 || f2 >= 0)
    {
        float sum = 0.0f;
        int found = 0;
        for (int k : { f1, f2 })
            if (k >= 0)
            {
                sum += residual (k);
                ++found;
            }
        // An average height of 3 dB reads 0, 8 dB reads 0.5 and 13 dB reads 1.
        out.formantClarity = juce::jlimit (0.0f, 1.0f, (sum / found - 3.0f) / 10.0f);
    }

    // After a restart the first three frames only fill the median histories. The fourth starts the
    // output directly at the median, since jawOut and tongueOut are still negative.
    const bool settled = formantRun > kFormantSettleFrames;
    if (f1 >= 0)
    {
        out.f1Hz = (float) envelopePeakHz (f1);
        float u = axisPosition (out.f1Hz, s.f1LowHz, s.f1HighHz);
        if (out.vowelJaw >= 0.0f)
        {
            // The share of the template value: a lean of 0.8, confidence 0.5 and full hold give
            // 0.4, leaving 0.6 for the measured formant.
            const float b = juce::jlimit (0.0f, 1.0f, s.vowelLean * out.vowelConfidence * out.vowelHold);
            u = b * out.vowelJaw + (1.0f - b) * u;
        }
        const float m = pushMedian (jawHistory, u);
        if (settled)
        {
            // Weak peaks move the jaw more slowly: at 1.2 times the mean the step is 0.12 instead
            // of 0.18.
            const float strength = mean > 1e-9f ? juce::jlimit (0.3f, 1.0f, envelope[f1] / (kF1Prominence * mean)) : 1.0f;
            jawOut = moveTowards (jawOut, m, kAxisStep * strength);
            out.jaw = jawOut;
        }
    }

    if (f2 >= 0)
    {
        tongueMissFrames = 0;
        out.f2Hz = (float) envelopePeakHz (f2);
        float u = axisPosition (out.f2Hz, s.f2LowHz, s.f2HighHz);
        if (out.vowelTongue >= 0.0f)
        {
            const float b = juce::jlimit (0.0f, 1.0f, s.vowelLean * out.vowelConfidence * out.vowelHold);
            u = b * out.vowelTongue + (1.0f - b) * u;
        }
        const float m = pushMedian (tongueHistory, u);
        if (settled)
        {
            const float strength = mean > 1e-9f ? juce::jlimit (0.3f, 1.0f, envelope[f2] / (kF2Prominence * mean)) : 1.0f;
            // A held vowel steadies the tongue further; at full hold the largest step shrinks to
            // 35 percent, or 0.063.
            tongueOut = moveTowards (tongueOut, m, (1.0f - kHeldTongueEase * out.vowelHold) * kAxisStep * strength);
            out.tongue = tongueOut;
        }
    }
    else if (f1 >= 0 && settled)
    {
        // Dark vowels hide their F2 peak: fall back on the calibrated vowel or the brightness prior.
        const float u = axisPosition (prior, s.f2LowHz, s.f2HighHz);
        float value = -1.0f;
        int needed = 0;
        // A confident template is believed after two misses, a dark brightness prior only after
        // ten. If neither applies, the tongue stays unknown for this frame and the miss count does
        // not move.
        if (out.vowelTongue >= 0.0f && out.vowelConfidence > 0.5f)
        {
            value = out.vowelTongue;
            needed = kFallbackMissesFromTemplate;
        }
        else if (u < kFallbackDarkLimit)
        {
            value = u;
            needed = kFallbackMissesFromPrior;
        }
        if (needed > 0)
        {
            ++tongueMissFrames;
            if (tongueMissFrames >= needed)
            {
                // The last five fallback values form a ring that survives the return of F2 and is
                // emptied only by a restart. Index and count must be reset together, because the
                // sort below assumes the filled slots start at 0.
                tongueFallback[tongueFallbackIndex] = value;
                tongueFallbackIndex = (tongueFallbackIndex + 1) % 5;
                tongueFallbackCount = std::min (tongueFallbackCount + 1, 5);
                float sorted[5];
                for (int i = 0; i < tongueFallbackCount; ++i)
                {
                    int j = i;
                    for (; j > 0 && sorted[j - 1] > tongueFallback[i]; --j)
                        sorted[j] = sorted[j - 1];
                    sorted[j] = tongueFallback[i];
                }
                // For an even count this is the upper of the two middle values, such as the third
                // of four.
                const float m = sorted[tongueFallbackCount / 2];
                // Continues from the same tongueOut as the measured path but in much smaller
                // steps, so switching between the two causes no jump.
                tongueOut = moveTowards (tongueOut, m, kFallbackStep);
                out.tongue = tongueOut;
            }
        }
    }
}
