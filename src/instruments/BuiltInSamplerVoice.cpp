/*
 * Plays one note from a sample record and adds it to a stereo buffer. startNote rewinds the read
 * position and the envelope, releaseNote and stopSound send the envelope into its release, and
 * render runs envelope, read, filter, pan and position step for one frame after another until the
 * release fades out and clears `active`. Pitch, pan, cutoff and loop points are worked out once
 * per render call, so edits are heard from the next call on. The envelope steps depend on both
 * rate and settings, so prepare and applySettings each refresh them.
 */
#include "instruments/BuiltInSamplerVoice.h"

#include "instruments/EnvelopeStages.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace EnvelopeStages;

constexpr double kFastReleaseSeconds = 0.003;
// The release multiplies the level and so only approaches zero; at this level, -80 dB, the voice
// counts as finished.
constexpr double kSilentLevel = 0.0001;
constexpr double kCutoffSmoothingSeconds = 0.015;
constexpr double kMixBypassThreshold = 0.999;
constexpr double kPressureOctaves = 2.0;
constexpr double kSlideOctaves = 2.5;

// Moves `index` into [start, end) by whole loop lengths.
int wrapInto (int index, int start, int end) noexcept
{
    // Needs start < end, since a zero length would make the remainder divide by zero. In [10, 14),
    // index 15 becomes 11.
    const auto loopLength = end - start;
    if (index >= end)
        return start + (index - start) % loopLength;
    // Counts back from the last frame to keep the remainder non-negative, as % on a negative
    // number would not: in [10, 14), 9 becomes 13 and 8 becomes 12.
    if (index < start)
        return end - 1 - (end - 1 - index) % loopLength;
    return index;
}
}

void BuiltInSamplerVoice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateEnvelopeSteps();
    filter.setSampleRate (newSampleRate);
    amplitude = 0.0;
    amplitudeStage = idle;
    active = false;
    fastRelease = false;
}

void BuiltInSamplerVoice::applySettings (const SamplerVoiceSettings& s) noexcept
{
    if (s.cutoff != settings.cutoff)
        filter.setCutoff (s.cutoff);
    if (s.resonance != settings.resonance)
        filter.setResonance (s.resonance);
    filter.setDrive (s.drive);
    filter.setMode (s.filterType);
    filter.setEnabled (s.filterEnabled);
    // Stored after the comparisons above, which need the old values, and before the envelope
    // update, which reads the new ones.
    settings = s;
    updateEnvelopeSteps();
}

void BuiltInSamplerVoice::updateEnvelopeSteps() noexcept
{
    // Release is not among these steps; stepEnvelope takes it straight from the settings.
    envelopeSteps = EnvelopeStages::stepsFor ({ settings.attack, settings.hold, settings.decay, settings.sustain }, sampleRate);
}

void BuiltInSamplerVoice::setPan (double value) noexcept
{
    pan = std::clamp (value, 0.0, 1.0);
}

void BuiltInSamplerVoice::startNote (int noteNumber, int velocity127, double bendSemitones,
                                     double pressureValue, double slideValue) noexcept
{
    note = noteNumber;
    active = true;
    amplitudeStage = attackStage;
    velocity = (float) velocity127 / 127.0f;
    amplitude = 0.0;
    holdCounter = 0.0;
    // Clears what the last note left in the filter, so it does not sound at the start of this one.
    filter.resetStates();
    bend = bendSemitones;
    pressure = pressureValue;
    slide = slideValue;
    // Starts at the plain cutoff, so the note does not glide from where the previous one ended;
    // pressure and slide then move it in render.
    smoothedCutoff = settings.cutoff;
    const auto start = sample != nullptr ? sample->getPlayRange().start : 0;
    position = start > 0 ? (double) start : 0.0;
    forward = true;
    ended = false;
    fastRelease = false;
}

void BuiltInSamplerVoice::releaseNote() noexcept
{
    // An idle voice must stay idle, so a late note-off does nothing.
    if (active)
        amplitudeStage = releaseStage;
}

void BuiltInSamplerVoice::stopSound() noexcept
{
    if (active)
    {
        // A sounding voice fades over the short fixed time instead of the release setting, which
        // avoids the click of a hard cut. It remains active until that fade ends.
        fastRelease = true;
        amplitudeStage = releaseStage;
    }
    else
    {
        amplitude = 0.0;
        amplitudeStage = idle;
    }
}

float BuiltInSamplerVoice::cubicInterpolate (float p0, float p1, float p2, float p3, float t) noexcept
{
    // Catmull-Rom cubic: t = 0 gives p1 and t = 1 gives p2, so neighbouring segments join. It can
    // overshoot: 0, 1, 1, 0 at t = 0.5 gives 1.125.
    return p1 + (0.5f * p2 - 0.5f * p0) * t
         + (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) * t * t
         + (-0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3) * t * t * t;
}

float BuiltInSamplerVoice::frameAt (int channel, int index) const noexcept
{
    // Silence outside the audio lets the interpolators ask for neighbours beyond either end
    // without checks of their own.
    if (index < 0 || index >= sample->getLength())
        return 0.0f;
    return sample->getAudio().getReadPointer (channel)[index];
}

float BuiltInSamplerVoice::sampleAtWrapped (int channel, int index, const LoopView& loop) const noexcept
{
    if (loop.active())
        index = wrapInto (index, loop.start, loop.end);
    return frameAt (channel, index);
}

float BuiltInSamplerVoice::readSample (int channel, int whole, float t) const noexcept
{
    if (settings.interpolation == linearInterpolation)
    {
        const auto a = frameAt (channel, whole);
        return a + (frameAt (channel, whole + 1) - a) * t;
    }
    return cubicInterpolate (frameAt (channel, whole - 1), frameAt (channel, whole),
                             frameAt (channel, whole + 1), frameAt (channel, whole + 2), t);
}

float BuiltInSamplerVoice::readSampleLooped (int channel, int whole, float t, const LoopView& loop) const noexcept
{
    // Neighbours wrap at the seam: in a loop [100, 200), frame 199 blends towards frame 100, not
    // 200.
    if (settings.interpolation == linearInterpolation)
    {
        const auto a = sampleAtWrapped (channel, whole, loop);
        return a + (sampleAtWrapped (channel, whole + 1, loop) - a) * t;
    }
    return cubicInterpolate (sampleAtWrapped (channel, whole - 1, loop), sampleAtWrapped (channel, whole, loop),
                             sampleAtWrapped (channel, whole + 1, loop), sampleAtWrapped (channel, whole + 2, loop), t);
}

void BuiltInSamplerVoice::stepEnvelope() noexcept
{
    if (EnvelopeStages::stepToSustain (amplitudeStage, amplitude, holdCounter, envelopeSteps))
        return;

    switch (amplitudeStage)
    {
        case releaseStage:
        {
            const auto seconds = fastRelease ? kFastReleaseSeconds : settings.release;
            // Multiplying fades from whatever level the note had reached, so a release during the
            // attack does not jump.
            amplitude *= EnvelopeStages::sixtyDbFactor (seconds, sampleRate);
            if (amplitude <= kSilentLevel)
            {
                amplitude = 0.0;
                active = false;
                amplitudeStage = idle;
                fastRelease = false;
            }
            break;
        }

        default:
            break;
    }
}

void BuiltInSamplerVoice::advance (double step, const LoopView& loop, int playEnd) noexcept
{
    position += forward ? step : -step;

    if (loop.active())
    {
        const auto start = (double) loop.start;
        const auto end = (double) loop.end;
        const auto loopLength = end - start;

        if (loop.mode == BuiltInSamplerSample::loopForward)
        {
            // Keeps the overshoot: in [100, 200), 203.5 becomes 103.5. Going back to exactly 100
            // would drop those frames and disturb the pitch.
            if (position >= end)
                position = start + std::fmod (position - start, loopLength);
            return;
        }

        // Tests only the end that lies in the direction of travel, so a note starting before the
        // loop plays its way in without being folded.
        if (loop.mode == BuiltInSamplerSample::loopPingPong
            && ((forward && position >= end) || (! forward && position < start)))
        {
            // Fold the travelled distance back into the loop however far one step went: the
            // position bounces between the loop ends with period 2 x length.
            const auto period = 2.0 * loopLength;
            const auto offset = position - start;
            // floor keeps the phase in [0, period) for negative offsets too. In [100, 200), rising
            // to 203 gives phase 103, so position 197 moving down; falling to 97 gives phase 197,
            // so position 103 moving up.
            const auto phase = offset - period * std::floor (offset / period);
            const bool onRisingHalf = phase < loopLength;
            position = onRisingHalf ? start + phase : start + (period - phase);
            const bool travellingUp = forward;
            forward = (travellingUp == onRisingHalf);
        }
        // An active loop never reaches the play-end test, so a looping note lasts until it is
        // released or stopped.
        return;
    }

    if (position >= playEnd)
    {
        // The position keeps moving during this release, so audio beyond the play end is still
        // heard as it fades.
        ended = true;
        if (amplitudeStage != releaseStage)
            amplitudeStage = releaseStage;
    }
}

void BuiltInSamplerVoice::render (float* left, float* right, int numSamples) noexcept
{
    // The output is added to, not overwritten, so returning here leaves what other voices wrote.
    if (! active || sample == nullptr || sample->getLength() <= 0 || sample->getNumChannels() <= 0)
        return;

    // Per-span work: cutoff, pitch step, pan, and one consistent read of the in-place sample fields.
    if (settings.filterEnabled)
    {
        // The controllers shift the cutoff in octaves: pressure 1 at full depth with no slide adds
        // 2 octaves, taking 1000 Hz to 4000 Hz.
        const auto target = std::clamp (settings.cutoff * std::pow (2.0, kPressureOctaves * pressure * pressureToCutoff
                                                                          + kSlideOctaves * slide * slideToCutoff),
                                        BuiltInSynthFilter::minCutoffHz, BuiltInSynthFilter::maxCutoffHz);
        // The exponent includes the span length, so the glide takes the same time however the
        // block is split. At 48 kHz the time constant is 720 samples, and a span that long covers
        // about 63% of the distance.
        smoothedCutoff += (target - smoothedCutoff) * (1.0 - std::exp (-numSamples / (kCutoffSmoothingSeconds * sampleRate)));
        filter.setCutoff (smoothedCutoff);
    }

    const auto length = sample->getLength();
    const auto ratio = std::pow (2.0, (note + bend + 12.0 * settings.octave + settings.semitones - sample->getRootNote()) / 12.0);
    // Frames to move per output sample. Note 72 on root 60 has ratio 2; a 44.1 kHz file at 48 kHz
    // then steps 1.8375 frames.
    const auto step = ratio * sample->getSampleRate() / sampleRate;

    const auto p = std::clamp ((pan - 0.5) * 2.0, -1.0, 1.0);
    // A balance law: the centre leaves both sides at full gain and panning only lowers the far
    // side. Pan 0.25 gives left 1 and right 0.5.
    const auto leftGain = (float) std::min (1.0 - p, 1.0);
    const auto rightGain = (float) std::min (1.0 + p, 1.0);

    const auto loopPoints = sample->getLoop();
    const LoopView loop { sample->getLoopMode(), loopPoints.start, loopPoints.end };
    const auto range = sample->getPlayRange();
    const auto playEnd = range.end > 0 ? range.end : length;
    const auto rightChannel = sample->getNumChannels() >= 2 ? 1 : 0;
    const bool blendFilter = settings.filterMix < kMixBypassThreshold;
    const auto mix = (float) settings.filterMix;

    for (int n = 0; n < numSamples; ++n)
    {
        // Stepped before the read, so a voice whose fade ends here adds nothing more and leaves
        // the rest of the span alone.
        stepEnvelope();
        if (! active)
            return;

        float l = 0.0f, r = 0.0f;
        // Outside the audio the input is zero, but the filter still runs, so its ringing can fade
        // out with the envelope.
        if (position >= 0.0 && position < (double) length)
        {
            const auto whole = (int) position;
            const auto fraction = (float) (position - whole);
            // Frames before the loop are read without wrapping; wrapInto would otherwise replace
            // the lead-in with audio from inside the loop.
            if (loop.active() && whole >= loop.start)
            {
                l = readSampleLooped (0, whole, fraction, loop);
                r = rightChannel == 0 ? l : readSampleLooped (rightChannel, whole, fraction, loop);
            }
            else
            {
                l = readSample (0, whole, fraction);
                r = rightChannel == 0 ? l : readSample (rightChannel, whole, fraction);
            }
        }

        if (settings.filterEnabled)
        {
            const auto filteredL = filter.processSample (l, 0);
            const auto filteredR = filter.processSample (r, 1);
            l = blendFilter ? l + (filteredL - l) * mix : filteredL;
            r = blendFilter ? r + (filteredR - r) * mix : filteredR;
        }

        const auto gain = (float) (amplitude * velocity);
        left[n] += gain * l * leftGain;
        right[n] += gain * r * rightGain;

        // Moves on after the frame is written, so the note's first frame is the one at the start
        // position.
        advance (step, loop, playEnd);
    }
}
