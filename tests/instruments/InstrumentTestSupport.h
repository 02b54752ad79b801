// Small helpers for the instrument tests: MIDI builders, block rendering, tone measurement and an FFT.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>
#include <vector>

namespace InstrumentTest
{
constexpr double pi = 3.14159265358979323846;

struct Stereo
{
    std::vector<float> left, right;
};

// The cast picks JUCE's 0 to 127 velocity overload; a plain int would be ambiguous with the float
// one. Channels count from 1, and `at` is a sample position from the start of the whole render,
// not of a block.
inline void addNoteOn (juce::MidiBuffer& m, int channel, int note, int velocity, int at = 0)
{
    m.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), at);
}

inline void addNoteOff (juce::MidiBuffer& m, int channel, int note, int at = 0)
{
    m.addEvent (juce::MidiMessage::noteOff (channel, note), at);
}

inline void addController (juce::MidiBuffer& m, int channel, int cc, int value, int at = 0)
{
    m.addEvent (juce::MidiMessage::controllerEvent (channel, cc, value), at);
}

// The wheel is the raw 14-bit value: 0 to 16383, with 8192 at rest.
inline void addBend (juce::MidiBuffer& m, int channel, int wheel, int at = 0)
{
    m.addEvent (juce::MidiMessage::pitchWheel (channel, wheel), at);
}

/** Renders `numSamples` in blocks, each MIDI event in the block that holds its sample position. */
template <typename Instrument>
Stereo render (Instrument& instrument, int numSamples, const juce::MidiBuffer& midi = {}, int blockSize = 512)
{
    Stereo out;
    out.left.reserve ((size_t) numSamples);
    out.right.reserve ((size_t) numSamples);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer blockMidi;
    // 1200 samples in blocks of 512 come out as 512, 512 and 176. The block size must be above
    // zero or the loop does not advance.
    for (int done = 0; done < numSamples; done += blockSize)
    {
        const auto n = std::min (blockSize, numSamples - done);
        // Shrinks the last block without reallocating. Nothing is cleared here, so the instrument
        // is handed whatever the previous block left.
        buffer.setSize (2, n, false, false, true);
        blockMidi.clear();
        // Takes the events from `done` up to, but not including, `done + n` and makes them
        // relative to the block: one at 600 reaches the second block at 88. Events at or after
        // numSamples are not delivered.
        blockMidi.addEvents (midi, done, n, -done);
        instrument.renderBlock (buffer, blockMidi);
        out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
    }
    return out;
}

/** Amplitude of a tone of known frequency by a least-squares fit of sine and cosine. */
inline double toneAmplitude (const float* x, int n, double frequency, double sampleRate)
{
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int i = 0; i < n; ++i)
    {
        const auto s = std::sin (2.0 * pi * frequency * i / sampleRate);
        const auto c = std::cos (2.0 * pi * frequency * i / sampleRate);
        ss += s * s; cc += c * c; sc += s * c; ys += x[i] * s; yc += x[i] * c;
    }
    // Solves the two normal equations for x = a sin + b cos, so the stretch need not hold whole
    // periods. The determinant is zero when sine and cosine cannot be told apart, as at frequency
    // 0 or with a single sample, and the result is then not a number.
    const auto det = ss * cc - sc * sc;
    const auto a = (ys * cc - yc * sc) / det;
    const auto b = (yc * ss - ys * sc) / det;
    return std::sqrt (a * a + b * b);
}

/** Frequency from interpolated rising zero crossings. */
inline double zeroCrossingFrequency (const float* x, int n, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = 1; i < n; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Straight-line interpolation between the samples: -1 followed by 3 crosses a quarter
            // of the way along.
            const auto t = (i - 1) + (double) -x[i - 1] / ((double) x[i] - x[i - 1]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    // Crossings enclose one period fewer than their count: 5 crossings over 400 samples at 48000
    // Hz give 4 * 48000 / 400 = 480 Hz. The wave must rise through zero once a period; fewer than
    // two crossings give 0.
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

inline double peak (const std::vector<float>& x, size_t from, size_t to)
{
    double p = 0.0;
    for (auto i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, (double) std::abs (x[i]));
    return p;
}

// The floor keeps log10 away from zero, so silence reads -600 dB.
inline double decibels (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1.0e-30)); }

/** In-place radix-2 FFT; the size must be a power of two. */
inline void fft (std::vector<std::complex<double>>& a)
{
    const auto n = a.size();
    // Puts the input in bit-reversed order, with j counting upwards from its top bit. For n = 8,
    // index 1 swaps with 4 and 3 with 6; the i < j test stops a pair being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        // The negative angle makes this the forward transform, and no 1 / n is applied, so callers
        // scale the result themselves.
        const auto w = std::polar (1.0, -2.0 * pi / (double) len);
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> wk (1.0);
            for (size_t k = 0; k < len / 2; ++k, wk *= w)
            {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

/** Magnitude spectrum (bins 0..n/2) of a 4-term Blackman-Harris-windowed frame. */
inline std::vector<double> windowedSpectrum (const float* x, size_t n)
{
    std::vector<std::complex<double>> a (n);
    double windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const auto t = 2.0 * pi * (double) i / (double) n;
        const auto w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
        windowSum += w;
        a[i] = x[i] * w;
    }
    fft (a);
    std::vector<double> magnitude (n / 2 + 1);
    // Dividing by the window's sum and doubling for the mirrored half makes a sine of amplitude A
    // centred on a bin read A. Bins 0 and n/2 have no mirror, so a constant 1 reads 2 in bin 0.
    for (size_t k = 0; k <= n / 2; ++k)
        magnitude[k] = 2.0 * std::abs (a[k]) / windowSum;
    return magnitude;
}
}
