// A sung voice whose second and third partials are stronger than its fundamental, sung legato or
// with short gaps, and the live voice chain that a host feeds it through: the case in which a
// tracker that holds on to its previous lag follows the voice an octave low.
#pragma once

#include "TestSignals.h"
#include "voice/InputRecorder.h"

#include <juce_core/juce_core.h>

#include <random>

namespace testsignals
{
/** One note of the voice: its fundamental and when it starts and starts to fade (seconds); the
    release then takes kVoiceEdgeSeconds more. */
struct VoiceNote
{
    double hz = 349.23;
    double start = 0.0, length = 1.0;
};

constexpr double kVoiceEdgeSeconds = 0.02;      // raised-cosine attack and release
constexpr double kVoiceVibratoHz = 5.5, kVoiceVibratoCents = 35.0;
constexpr double kVoiceVibratoFadeSeconds = 0.3;
constexpr double kVoiceBreathRms = 0.003;
/** Partials 1 to 6; a tenth of these amplitudes puts the voice at about -20 dB RMS. */
constexpr double kVoicePartials[] = { 0.5, 1.0, 0.8, 0.3, 0.2, 0.1 };
constexpr double kVoiceScale = 0.1;

/** The fundamental t seconds into a note: vibrato whose depth fades in over its first 0.3 s. */
inline double voicePitchHz (const VoiceNote& note, double t)
{
    const double depth = kVoiceVibratoCents * std::clamp (t / kVoiceVibratoFadeSeconds, 0.0, 1.0);
    return note.hz * std::pow (2.0, depth * std::sin (2.0 * kPi * kVoiceVibratoHz * t) / 1200.0);
}

/** The notes over `seconds` of audio, with Gaussian breath noise over all of it. */
inline std::vector<float> renderVoice (const std::vector<VoiceNote>& notes, double rate, double seconds, unsigned seed = 17)
{
    std::vector<float> out ((size_t) (seconds * rate), 0.0f);
    for (const auto& note : notes)
    {
        const int first = (int) std::lround (note.start * rate);
        const int count = (int) ((note.length + kVoiceEdgeSeconds) * rate);
        double phase = 0.0;
        for (int i = 0; i < count && first + i < (int) out.size(); ++i)
        {
            const double t = i / rate;
            double envelope = 1.0;
            if (t < kVoiceEdgeSeconds)
                envelope = 0.5 - 0.5 * std::cos (kPi * t / kVoiceEdgeSeconds);
            else if (t > note.length)
                envelope = 0.5 + 0.5 * std::cos (kPi * std::min (1.0, (t - note.length) / kVoiceEdgeSeconds));
            double v = 0.0;
            for (size_t k = 0; k < std::size (kVoicePartials); ++k)
                v += kVoicePartials[k] * std::sin ((double) (k + 1) * phase);
            if (first + i >= 0)
                out[(size_t) (first + i)] += (float) (kVoiceScale * envelope * v);
            phase += 2.0 * kPi * voicePitchHz (note, t) / rate;
            if (phase > 2.0 * kPi * 1000.0)
                phase = std::fmod (phase, 2.0 * kPi);
        }
    }
    std::mt19937 rng (seed);
    std::normal_distribution<float> breath (0.0f, (float) kVoiceBreathRms);
    for (auto& v : out)
        v += breath (rng);
    return out;
}

/** Feeds audio to a host-fed recorder in host blocks, marking the host time after each block as
    the processor does, and waits whenever the analysis thread falls behind so that the recorder's
    FIFO never overflows. Returns the number of samples pushed. */
inline std::int64_t feedHostBlocks (InputRecorder& recorder, const std::vector<float>& audio, int block, int hop,
                                    double beatsPerSample)
{
    constexpr std::int64_t kSamplesBetweenWaits = 16384;   // a quarter of the FIFO
    std::int64_t pushed = 0, nextWait = kSamplesBetweenWaits;
    for (size_t start = 0; start + (size_t) block <= audio.size(); start += (size_t) block)
    {
        const float* channels[] = { audio.data() + start };
        recorder.pushHostInput (channels, 1, block);
        pushed += block;
        recorder.markHostTime ((double) pushed * beatsPerSample);
        if (pushed >= nextWait || start + 2 * (size_t) block > audio.size())
        {
            nextWait = pushed + kSamplesBetweenWaits;
            const auto deadline = juce::Time::getMillisecondCounter() + 5000;
            while (recorder.lastFrameEnd.load() < pushed - PitchTracker::kWindow - hop
                   && juce::Time::getMillisecondCounter() < deadline)
                juce::Thread::sleep (1);
        }
    }
    return pushed;
}
} // namespace testsignals
