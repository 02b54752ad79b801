// Generated test audio for the voice analysis tests: sines, harmonic tones with vibrato,
// formant-synthesised vowels, noise and silence, with the true pitch known at every sample.
#pragma once

#include "voice/PitchTracker.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace testsignals
{
constexpr double kPi = 3.14159265358979323846;

inline double hzToMidi (double hz) { return 69.0 + 12.0 * std::log2 (hz / 440.0); }

struct Vowel
{
    const char* name;
    int label;
    double f1, f2, f3;
};

// Average adult male formants.
inline const std::vector<Vowel>& vowels()
{
    static const std::vector<Vowel> table {
        { "OO", 0, 300.0, 870.0, 2240.0 },
        { "OH", 1, 570.0, 840.0, 2410.0 },
        { "AH", 2, 730.0, 1090.0, 2440.0 },
        { "EH", 3, 530.0, 1840.0, 2480.0 },
        { "EE", 4, 270.0, 2290.0, 3010.0 },
    };
    return table;
}

/** Magnitude of a two-pole resonance at frequency f (unity at DC). */
inline double resonance (double f, double centre, double bandwidth)
{
    const double x = f / centre;
    return 1.0 / std::sqrt ((1.0 - x * x) * (1.0 - x * x) + (f * bandwidth / (centre * centre)) * (f * bandwidth / (centre * centre)));
}

struct Tone
{
    double f0 = 220.0;
    double vibratoHz = 0.0;
    double vibratoCents = 0.0;
    double amplitude = 0.5;
    int harmonics = 1;                 // 1 = pure sine
    double rolloff = 1.0;              // harmonic k gets 1 / k^rolloff
    const Vowel* vowel = nullptr;      // shapes the harmonics through three formants
    std::vector<double> harmonicGains; // overrides the rolloff when not empty
};

/** Instantaneous fundamental of a tone at time t (seconds). */
inline double pitchHzAt (const Tone& tone, double t)
{
    return tone.f0 * std::pow (2.0, tone.vibratoCents / 1200.0 * std::sin (2.0 * kPi * tone.vibratoHz * t));
}

inline std::vector<float> render (const Tone& tone, double rate, int numSamples)
{
    const double nyquistGuard = 0.45 * rate;
    std::vector<double> gains ((size_t) tone.harmonics, 0.0);
    double norm = 0.0;
    for (int k = 1; k <= tone.harmonics; ++k)
    {
        const double f = tone.f0 * k;
        double g = k - 1 < (int) tone.harmonicGains.size() ? tone.harmonicGains[(size_t) k - 1]
                                                           : 1.0 / std::pow ((double) k, tone.rolloff);
        if (tone.vowel != nullptr)
            g *= resonance (f, tone.vowel->f1, 80.0) * resonance (f, tone.vowel->f2, 100.0)
                 * resonance (f, tone.vowel->f3, 150.0);
        if (f * std::pow (2.0, std::abs (tone.vibratoCents) / 1200.0) > nyquistGuard)
            g = 0.0;
        gains[(size_t) k - 1] = g;
        norm += g;
    }
    std::vector<float> out ((size_t) numSamples);
    double phase = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        double v = 0.0;
        for (int k = 1; k <= tone.harmonics; ++k)
            if (gains[(size_t) k - 1] != 0.0)
                v += gains[(size_t) k - 1] * std::sin (k * phase);
        out[(size_t) i] = (float) (tone.amplitude * v / norm);
        phase += 2.0 * kPi * pitchHzAt (tone, i / rate) / rate;
        if (phase > 2.0 * kPi * 1000.0)
            phase = std::fmod (phase, 2.0 * kPi);
    }
    return out;
}

inline std::vector<float> sine (double hz, double rate, int numSamples, double amplitude = 0.5)
{
    Tone t;
    t.f0 = hz;
    t.amplitude = amplitude;
    return render (t, rate, numSamples);
}

inline std::vector<float> whiteNoise (int numSamples, double amplitude = 0.3, unsigned seed = 7)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> out ((size_t) numSamples);
    for (auto& v : out)
        v = (float) amplitude * dist (rng);
    return out;
}

/** White noise with everything below cutoffHz removed by a steep FIR high-pass. */
inline std::vector<float> highPassedNoise (double cutoffHz, double rate, int numSamples, double amplitude = 0.3)
{
    const auto raw = whiteNoise (numSamples + 256, amplitude);
    constexpr int taps = 255;
    std::vector<double> h ((size_t) taps);
    const double fc = cutoffHz / rate;
    for (int n = 0; n < taps; ++n)
    {
        const int m = n - taps / 2;
        const double lowPass = m == 0 ? 2.0 * fc : std::sin (2.0 * kPi * fc * m) / (kPi * m);
        const double window = 0.42 - 0.5 * std::cos (2.0 * kPi * n / (taps - 1)) + 0.08 * std::cos (4.0 * kPi * n / (taps - 1));
        h[(size_t) n] = ((m == 0 ? 1.0 : 0.0) - lowPass) * window;
    }
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        double acc = 0.0;
        for (int n = 0; n < taps; ++n)
            acc += h[(size_t) n] * raw[(size_t) (i + taps - 1 - n)];
        out[(size_t) i] = (float) acc;
    }
    return out;
}

/** Runs a freshly prepared tracker over a signal and returns every frame. */
inline std::vector<PitchTracker::Frame> analyseAll (PitchTracker& tracker, const std::vector<float>& signal)
{
    std::vector<PitchTracker::Frame> frames;
    tracker.pushSamples (signal.data(), (int) signal.size(), frames);
    return frames;
}

inline double centsBetween (double midiA, double midiB) { return 100.0 * (midiA - midiB); }

/** An analysed frame of a steady sung pitch, as the tracker hands it to the voice engine. */
inline PitchTracker::Frame sungFrame (float pitch, float level = 0.2f, float peak = 0.3f)
{
    PitchTracker::Frame f;
    f.pitch = pitch;
    f.confidence = 0.9f;
    f.level = level;
    f.peak = peak;
    f.peakIndex = 512;
    f.brightness = 0.5f;
    return f;
}

/** A loud unvoiced frame: breath or a hiss that may start a note of its own. */
inline PitchTracker::Frame hissFrame()
{
    PitchTracker::Frame f;
    f.level = 0.4f;
    f.peak = 0.6f;
    f.confidence = 0.05f;
    f.noise = 1.0f;
    f.peakIndex = 512;
    return f;
}

//==================================================================================================
// Generated singing: phrases of sung notes with their true notes and onsets.

/** One sung note: a whole MIDI note, when it starts and how long it lasts (seconds), and how it is
    sung: vibrato (cents, Hz, starting after vibratoDelay s), a scoop from below into the pitch
    (cents, over scoopSeconds), its level and vowel. */
struct SungNote
{
    int midi = 60;
    double start = 0.0, length = 0.4;
    double vibratoCents = 0.0, vibratoHz = 5.5, vibratoDelay = 0.15;
    double scoopCents = 0.0, scoopSeconds = 0.08;
    double amplitude = 0.3;
    int vowel = 2;
};

/** Breath noise under the whole phrase and a breathier hiss while a note sounds. */
struct Breath
{
    double floor = 0.002;    // between notes
    double aspiration = 0.012;
};

/** The fundamental of a sung note at t seconds into it, in Hz. */
inline double sungPitchHz (const SungNote& note, double t)
{
    double cents = 0.0;
    if (note.scoopCents > 0.0 && t < note.scoopSeconds)
        cents -= note.scoopCents * (1.0 - t / note.scoopSeconds);
    if (note.vibratoCents > 0.0 && t > note.vibratoDelay)
    {
        const double fadeIn = std::min (1.0, (t - note.vibratoDelay) / 0.2);
        cents += fadeIn * note.vibratoCents * std::sin (2.0 * kPi * note.vibratoHz * (t - note.vibratoDelay));
    }
    return 440.0 * std::pow (2.0, (note.midi - 69 + cents / 100.0) / 12.0);
}

/** Renders the notes over `seconds` of audio: harmonic voices shaped by their vowel's formants,
    15 ms attack and 30 ms release, with breath noise. */
inline std::vector<float> renderSinging (const std::vector<SungNote>& notes, double rate, double seconds,
                                         Breath breath = {}, unsigned seed = 11)
{
    constexpr int kHarmonics = 16;
    constexpr double kAttack = 0.015, kRelease = 0.03;
    std::vector<float> out ((size_t) (seconds * rate), 0.0f);
    std::vector<float> gate (out.size(), 0.0f);

    for (const auto& note : notes)
    {
        const auto& vowel = vowels()[(size_t) std::clamp (note.vowel, 0, (int) vowels().size() - 1)];
        const double f0 = 440.0 * std::pow (2.0, (note.midi - 69) / 12.0);
        double gains[kHarmonics] {};
        double norm = 0.0;
        for (int k = 1; k <= kHarmonics; ++k)
        {
            const double f = f0 * k;
            if (f > 0.45 * rate)
                break;
            gains[k - 1] = resonance (f, vowel.f1, 80.0) * resonance (f, vowel.f2, 100.0) * resonance (f, vowel.f3, 150.0) / k;
            norm += gains[k - 1];
        }
        const int first = (int) (note.start * rate);
        const int count = (int) ((note.length + kRelease) * rate);
        double phase = 0.0;
        for (int i = 0; i < count && first + i < (int) out.size(); ++i)
        {
            const double t = i / rate;
            const double envelope = t < kAttack ? t / kAttack : t < note.length ? 1.0 : std::max (0.0, 1.0 - (t - note.length) / kRelease);
            double v = 0.0;
            for (int k = 1; k <= kHarmonics; ++k)
                if (gains[k - 1] != 0.0)
                    v += gains[k - 1] * std::sin (k * phase);
            out[(size_t) (first + i)] += (float) (note.amplitude * envelope * v / norm);
            gate[(size_t) (first + i)] = std::max (gate[(size_t) (first + i)], (float) envelope);
            phase += 2.0 * kPi * sungPitchHz (note, t) / rate;
            if (phase > 2.0 * kPi * 1000.0)
                phase = std::fmod (phase, 2.0 * kPi);
        }
    }

    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] += (float) (breath.floor + breath.aspiration * gate[i]) * dist (rng);
    return out;
}

/** A generated singing set of `count` notes between 90 and 700 Hz: about a third re-articulate the
    previous note after a short gap; vibrato up to 35 cents, scoops up to 30 cents, five vowels. */
inline std::vector<SungNote> singingSet (int count, unsigned seed = 5)
{
    constexpr int kLowest = 42, kHighest = 76;   // 92.5 Hz .. 659 Hz
    std::mt19937 rng (seed);
    const auto uniform = [&rng] (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (rng); };
    std::vector<SungNote> notes;
    double at = 0.3;
    int previous = 57;
    for (int n = 0; n < count; ++n)
    {
        SungNote note;
        const bool repeat = n > 0 && uniform (0.0, 1.0) < 0.33;
        note.midi = repeat ? previous : std::clamp (previous + (int) std::lround (uniform (-7.0, 7.0)), kLowest, kHighest);
        if (! repeat && note.midi == previous)
            note.midi = previous < kHighest ? previous + 2 : previous - 2;
        note.start = at + (repeat ? uniform (0.07, 0.12) : uniform (0.1, 0.3));
        note.length = uniform (0.25, 0.6);
        note.vibratoCents = uniform (0.0, 1.0) < 0.6 ? uniform (5.0, 35.0) : 0.0;
        note.vibratoHz = uniform (4.8, 6.5);
        note.scoopCents = uniform (0.0, 1.0) < 0.5 ? uniform (5.0, 30.0) : 0.0;
        note.amplitude = uniform (0.12, 0.4);
        note.vowel = (int) uniform (0.0, 4.99);
        notes.push_back (note);
        at = note.start + note.length;
        previous = note.midi;
    }
    return notes;
}
} // namespace testsignals
