// BuiltInSynthVoice: settings, notes, unison layout, routes, the per-span plan and the plain
// per-sample rendering that the block kernels are checked against.
#include "instruments/BuiltInSynthVoice.h"

#include "instruments/BuiltInWavetables.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns notes, settings and modulation routes into the sound of one voice. The note methods only
// move the envelope stages and reset state; sound is made in render, which has planSpan work out
// pitch, gains and filter settings once for the span and then passes that plan to the per-sample
// or the block renderer. Both renderers add to the output and carry on from the same phases,
// envelopes and filter state. Changes to settings or routes mark the unison layout dirty, and it
// is rebuilt before the next fresh note or span uses it.
constexpr double kPi = 3.14159265358979323846;
// At or below this glide time the pitch jumps straight to the note, which also keeps a zero time
// out of the divisor.
constexpr double kMinGlideSeconds = 0.0001;
constexpr double kCutoffSmoothingSeconds = 0.015;
// A mix at or above this counts as fully filtered, so the renderers skip the dry/wet blend.
constexpr double kMixBypassThreshold = 0.999;
constexpr double kPressureOctaves = 2.0;
constexpr double kSlideOctaves = 2.5;
constexpr double kCutoffRouteOctaves = 4.0;
constexpr double kDetuneRouteCents = 100.0;
// A route sum of 1 multiplies the level by 2^2 = 4, and a sum of -1 divides it by 4.
constexpr double kLevelRouteOctaves = 2.0;
constexpr double kDetuneChangeThreshold = 0.001;
constexpr double kSpreadChangeThreshold = 0.0001;
// Phase spread of the non-centre unison oscillators: i/7 x 0.15 of a cycle on top of the random part.
constexpr double kPhaseSpreadPerSlot = 0.15 / 7.0;
// Maps the 24 bits left after the shift by 8 to 0 up to just below 1.
constexpr double kRandomScale = 1.0 / 16777216.0; // 2^-24
constexpr double kNyquistCycles = 0.5;             // cycles per sample
constexpr double kMinHarmonicsInTopLevel = 2.0;

double shaped (double value, double curve) noexcept
{
    return curve == 1.0 ? value : std::pow (value, curve);
}
}

// This also drops the wavetable pointer and the routes, so render stays silent until applySettings
// supplies a table.
void BuiltInSynthVoice::init() noexcept
{
    *this = BuiltInSynthVoice();
}

void BuiltInSynthVoice::prepare (double newSampleRate, std::uint32_t seed) noexcept
{
    sampleRate = newSampleRate;
    // Must follow the new sample rate, since the envelope steps are per sample.
    updateEnvelopeSteps();
    filter.setSampleRate (newSampleRate);
    smoothedCutoff = settings.cutoff;
    amplitude = 0.0;
    amplitudeStage = idle;
    filterEnvStage = idle;
    filterEnvLevel = 0.0;
    fastRelease = false;
    active = false;
    // Seed 0 is replaced by 1, so both seeds give the same sequence of phases.
    randomState = seed != 0 ? seed : 1u;
}

void BuiltInSynthVoice::applySettings (const SynthVoiceSettings& s) noexcept
{
    // The comparisons need the old values, so they have to come before settings is overwritten
    // below.
    if (s.unison != settings.unison || s.detune != settings.detune || s.blend != settings.blend
        || s.width != settings.width || s.macros != settings.macros)
        layoutDirty = true;

    if (s.cutoff != settings.cutoff)
        filter.setCutoff (s.cutoff);
    if (s.resonance != settings.resonance)
        filter.setResonance (s.resonance);

    // planSpan sets resonance and drive again with their modulation added, and the cutoff too
    // while the filter is on. Mode and enabled state are set only here.
    filter.setDrive (s.drive);
    filter.setMode (s.filterType);
    filter.setEnabled (s.filterEnabled);
    settings = s;
    updateEnvelopeSteps();
}

void BuiltInSynthVoice::applyRoutes (const SynthModRoute* newRoutes, int count) noexcept
{
    // A negative count leaves no routes, and entries beyond maxSynthModRoutes are ignored, so the
    // copy stays inside the array.
    routeCount = std::clamp (count, 0, maxSynthModRoutes);
    routesUseFilterEnvelope = false;
    for (int i = 0; i < routeCount; ++i)
    {
        routes[(std::size_t) i] = newRoutes[i];
        // The enabled flag is not looked at, so even a disabled route from this source keeps the
        // filter envelope stepping.
        routesUseFilterEnvelope = routesUseFilterEnvelope || newRoutes[i].source == modSourceFilterEnv;
    }
    layoutDirty = true;
}

// The amount fades between a constant 1 and the shaped velocity. Velocity 0.5 with curve 2 is
// shaped to 0.25; with amount 0.5 the result is 1 - 0.75 * 0.5 = 0.625.
double BuiltInSynthVoice::velocityModValue() const noexcept
{
    return 1.0 - (1.0 - shaped ((double) velocity, settings.velocityCurve)) * settings.velocityAmount;
}

// Uses the stored modulation values, not fresh route sums, so planSpan stores new sums before
// calling this. A detune modulation of 0.1 adds 10 to the detune setting.
void BuiltInSynthVoice::updateUnisonLayout() noexcept
{
    layoutDirty = false;
    layout = computeUnisonLayout (settings.unison,
                                  settings.detune + detuneModulation * kDetuneRouteCents,
                                  settings.blend + blendModulation,
                                  settings.width + widthModulation);
}

// Routes to the same target add up without a limit here; planSpan clamps the sums where a range
// matters.
BuiltInSynthVoice::ModSums BuiltInSynthVoice::evaluateRoutes() const noexcept
{
    ModSums sums;
    for (int i = 0; i < routeCount; ++i)
    {
        const auto& route = routes[(std::size_t) i];
        // The target indexes byTarget below, so one outside the range has to be skipped.
        if (! route.enabled || route.target < 0 || route.target >= numSynthModTargets)
            continue;

        double value;
        switch (route.source)
        {
            case modSourceMacro1: case modSourceMacro2: case modSourceMacro3: case modSourceMacro4:
                // The source number is itself the macro index, so the four macro sources must stay
                // numbered 0 to 3.
                value = settings.macros[(std::size_t) route.source];
                break;
            case modSourceVelocity: value = velocityModValue(); break;
            case modSourcePressure: value = pressure; break;
            case modSourceSlide:    value = slide; break;
            // planSpan runs before the samples are rendered, so this is the level the envelope had
            // at the end of the previous span.
            default:                value = filterEnvLevel; break;
        }

        // Stretches 0..1 to -1..1, so that 0.5 has no effect and 0.25 becomes -0.5.
        if (route.b)
            value = 2.0 * value - 1.0;

        sums.byTarget[(std::size_t) route.target] += value * route.depth;
    }
    return sums;
}

// Centre and unused slots start exactly at the phase setting; the others get a random part and a
// fixed spread. Slot 6 with phase 0.9 and randomness 0 gives 0.9 + 0.1286 = 1.0286, which wraps to
// 0.0286.
void BuiltInSynthVoice::resetOscillatorPhases() noexcept
{
    for (int i = 0; i < maxUnisonVoices; ++i)
    {
        auto x = settings.phase;
        if (i < layout.count && ! layout.slots[(std::size_t) i].centre)
        {
            randomState = randomState * 1664525u + 1013904223u;
            // Takes the upper 24 bits, because the low bits of a generator of this kind repeat
            // after short periods.
            x = (double) (randomState >> 8) * kRandomScale * settings.phaseRandomness
              + i * kPhaseSpreadPerSlot + settings.phase;
        }
        oscillatorPhases[(std::size_t) i] = x - std::floor (x);
    }
}

void BuiltInSynthVoice::startNote (int noteNumber, int velocity127) noexcept
{
    const auto newVelocity = (float) velocity127 / 127.0f;

    // stopSound also uses the release stage, so this branch catches a voice in its fast fade as
    // well, and clearing fastRelease ends that fade. Amplitude, phases and filter state are kept,
    // so the new attack starts from the current level without a jump.
    if (active && amplitudeStage == releaseStage)
    {
        note = noteNumber;
        velocity = newVelocity;
        amplitudeStage = attackStage;
        fastRelease = false;
        holdCounter = 0.0;
        return;
    }

    // Relies on the attack, hold, decay and sustain stages being numbered in that order. Since
    // glideNote is left alone, planSpan slides from the old pitch to the new note.
    if (active && amplitudeStage >= attackStage && amplitudeStage <= sustainStage)
    {
        note = noteNumber;
        velocity = newVelocity;
        return;
    }

    note = noteNumber;
    velocity = newVelocity;
    active = true;
    fastRelease = false;
    amplitudeStage = attackStage;
    amplitude = 0.0;
    filterEnvStage = attackStage;
    filterEnvLevel = 0.0;
    holdCounter = 0.0;
    // Bend, pressure and slide are cleared for a fresh note, so values meant for it must be set
    // after this call. The pan controller keeps its value.
    bend = 0.0;
    // Starting at the target means that a fresh note does not glide.
    glideNote = noteNumber;
    filter.resetStates();
    smoothedCutoff = settings.cutoff;
    pressure = 0.0;
    slide = 0.0;
    // The phase reset reads the slot count and the centre flags, so the layout must be current
    // first.
    if (layoutDirty)
        updateUnisonLayout();
    resetOscillatorPhases();
    highPassLeft = 0.0;
    highPassRight = 0.0;
}

void BuiltInSynthVoice::releaseNote() noexcept
{
    if (! active)
        return;
    // A second call during the release takes the current level as the new start and puts the
    // progress back to 0.
    releaseStartLevel = amplitude;
    releaseProgress = 0.0;
    amplitudeStage = releaseStage;
    filterEnvStage = releaseStage;
}

// A sounding voice stays active and fades out during later render calls; an inactive one is merely
// reset.
void BuiltInSynthVoice::stopSound() noexcept
{
    if (active)
    {
        fastRelease = true;
        filterEnvStage = idle;
        filterEnvLevel = 0.0;
        amplitudeStage = releaseStage;
    }
    else
    {
        amplitude = 0.0;
        amplitudeStage = idle;
    }
}

// Besides filling the plan this advances the glide and the cutoff smoothing by numSamples, so it
// must run exactly once per span.
BuiltInSynthVoice::SpanPlan BuiltInSynthVoice::planSpan (int numSamples) noexcept
{
    if (layoutDirty)
        updateUnisonLayout();

    if (settings.glide > kMinGlideSeconds)
        glideNote = note + (glideNote - note) * std::exp (-numSamples / (settings.glide * sampleRate));
    else
        glideNote = note;

    // Note 69 with no offsets gives the tuning frequency itself, and one octave up doubles it.
    const auto f0 = settings.tuning
                  * std::pow (2.0, (settings.octave * 12 + glideNote + bend + settings.semitones - 69) / 12.0);

    const auto sums = evaluateRoutes();
    const auto detuneSum = sums.byTarget[modTargetDetune];
    const auto blendSum = sums.byTarget[modTargetBlend];
    const auto widthSum = sums.byTarget[modTargetWidth];
    // Compares with the values last applied, not those of the previous span, so a slow drift adds
    // up until it triggers a rebuild.
    if (std::abs (detuneSum - detuneModulation) > kDetuneChangeThreshold
        || std::abs (blendSum - blendModulation) > kSpreadChangeThreshold
        || std::abs (widthSum - widthModulation) > kSpreadChangeThreshold)
    {
        detuneModulation = detuneSum;
        blendModulation = blendSum;
        widthModulation = widthSum;
        updateUnisonLayout();
    }

    SpanPlan plan;
    plan.count = layout.count;
    for (int i = 0; i < layout.count; ++i)
    {
        const auto slot = (std::size_t) i;
        // In cycles per sample: 440 Hz at 44100 Hz gives about 0.00998.
        const auto increment = f0 * layout.slots[slot].ratio / sampleRate;
        plan.increments[slot] = increment;
        // The levels lie one after another in a single array, so this points at the start of the
        // chosen one. Each slot picks its own, as detuning changes its increment.
        plan.tables[slot] = settings.wavetable + BuiltInWavetables::levelForIncrement (increment) * BuiltInWavetables::tableSize;
        plan.leftGains[slot] = layout.slots[slot].leftGain;
        plan.rightGains[slot] = layout.slots[slot].rightGain;

        // At 44100 Hz this starts above 11025 Hz, and from 22050 Hz on the gain is 0.
        if (increment * kMinHarmonicsInTopLevel > kNyquistCycles && settings.sineTable != nullptr)
        {
            // Not even the top level's two harmonics fit below Nyquist: play the fundamental alone,
            // or nothing once the fundamental itself is above Nyquist.
            const auto gain = increment < kNyquistCycles ? settings.fundamentalGain : 0.0f;
            plan.tables[slot] = settings.sineTable;
            plan.phaseOffsets[slot] = settings.fundamentalPhase;
            plan.leftGains[slot] *= gain;
            plan.rightGains[slot] *= gain;
        }
    }

    // The block renderer decides on the high-pass by its own test for two or more oscillators, so
    // both conditions must agree.
    plan.useHighPass = layout.count >= 2;
    plan.highPassCoefficient = plan.useHighPass ? 1.0 - std::exp (-2.0 * kPi * f0 / sampleRate) : 0.0;

    filter.setResonance (std::clamp (settings.resonance + sums.byTarget[modTargetResonance], 0.0, 1.0));
    filter.setDrive (std::clamp (settings.drive + sums.byTarget[modTargetDrive], 0.0, 1.0));
    const auto mix = std::clamp (settings.filterMix + sums.byTarget[modTargetFilterMix], 0.0, 1.0);
    const auto levelSum = sums.byTarget[modTargetLevel];
    plan.levelFactor = levelSum == 0.0 ? 1.0 : std::pow (2.0, kLevelRouteOctaves * levelSum);

    // Controller 0.5 is the centre. Moving off it only lowers the opposite side: controller 0.75
    // with pan 0 gives p = 0.5, so left is 0.5 and right stays 1.
    const auto p = std::clamp ((panController - 0.5) * 2.0 + settings.pan, -1.0, 1.0);
    plan.leftPanGain = (float) std::min (1.0 - p, 1.0);
    plan.rightPanGain = (float) std::min (1.0 + p, 1.0);

    if (settings.filterEnabled)
    {
        const auto shapedPressure = shaped (pressure, settings.pressureCurve);
        const auto shapedSlide = shaped (slide, settings.slideCurve);
        // The terms are summed in octaves: full pressure alone at amount 1 gives 2, which moves a
        // 1000 Hz cutoff to 4000 Hz.
        const auto exponent = settings.filterEnvAmount * filterEnvLevel
                            + kPressureOctaves * shapedPressure * settings.pressureToCutoff
                            + kSlideOctaves * shapedSlide * settings.slideToCutoff
                            + kCutoffRouteOctaves * sums.byTarget[modTargetCutoff]
                            + velocityModValue() * settings.velocityToCutoff;
        const auto target = std::clamp (settings.cutoff * std::pow (2.0, exponent),
                                        BuiltInSynthFilter::minCutoffHz, BuiltInSynthFilter::maxCutoffHz);
        // Approaches the target with a 15 ms time constant whatever the span length; 64 samples at
        // 44100 Hz cover about 9 % of the distance.
        smoothedCutoff += (target - smoothedCutoff) * (1.0 - std::exp (-numSamples / (kCutoffSmoothingSeconds * sampleRate)));
        filter.setCutoff (smoothedCutoff);
    }

    plan.stepFilterEnv = usesFilterEnvelope();
    plan.filterOn = settings.filterEnabled;
    plan.blendFilter = mix < kMixBypassThreshold;
    plan.mix = (float) mix;
    return plan;
}

void BuiltInSynthVoice::render (float* left, float* right, int numSamples) noexcept
{
    // Leaving before planSpan means that glide and cutoff smoothing stand still while nothing is
    // rendered.
    if (! active || settings.wavetable == nullptr || numSamples <= 0)
        return;

    const auto plan = planSpan (numSamples);
    if (sampleBySample)
        renderSampleBySample (plan, left, right, numSamples);
    else
        renderInBlocks (plan, left, right, numSamples);
}

void BuiltInSynthVoice::renderSampleBySample (const SpanPlan& plan, float* left, float* right, int numSamples) noexcept
{
    const auto& increments = plan.increments;
    const auto& tables = plan.tables;
    const auto& phaseOffsets = plan.phaseOffsets;
    const auto& leftGains = plan.leftGains;
    const auto& rightGains = plan.rightGains;
    const int count = plan.count;
    const auto mixF = plan.mix;

    for (int n = 0; n < numSamples; ++n)
    {
        stepAmplitudeEnvelope();
        if (plan.stepFilterEnv)
            stepFilterEnvelope();
        // The envelope step can end the voice, so this check comes before the oscillators move;
        // the rest of the buffer stays as it was.
        if (! active)
            return;

        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            const auto slot = (std::size_t) i;
            auto& phase = oscillatorPhases[slot];
            phase += increments[slot];
            phase -= std::floor (phase);
            auto readPhase = phase + phaseOffsets[slot];
            // One subtraction is enough only while the phase offset is between 0 and 1.
            if (readPhase >= 1.0)
                readPhase -= 1.0;
            const auto position = readPhase * BuiltInWavetables::tableSize;
            const auto index = (int) position;
            const auto fraction = (float) (position - index);
            const auto* t = tables[slot];
            const auto a = t[index & (BuiltInWavetables::tableSize - 1)];
            // The mask wraps the neighbour of entry 2047 back to entry 0 and needs a power-of-two
            // table size.
            const auto b = t[(index + 1) & (BuiltInWavetables::tableSize - 1)];
            const auto sample = a + (b - a) * fraction;
            l += sample * leftGains[slot];
            r += sample * rightGains[slot];
        }

        if (plan.useHighPass)
        {
            // One-pole high-pass at the fundamental: detuned unison copies would otherwise leave a
            // slowly wandering offset.
            highPassLeft += (l - highPassLeft) * plan.highPassCoefficient;
            l = (float) (l - highPassLeft);
            highPassRight += (r - highPassRight) * plan.highPassCoefficient;
            r = (float) (r - highPassRight);
        }

        if (plan.filterOn)
        {
            // The second argument selects the channel, so left and right keep separate filter
            // states.
            const auto filteredL = filter.processSample (l, 0);
            const auto filteredR = filter.processSample (r, 1);
            if (plan.blendFilter)
            {
                l += (filteredL - l) * mixF;
                r += (filteredR - r) * mixF;
            }
            else
            {
                l = filteredL;
                r = filteredR;
            }
        }

        // The envelope is applied after the filter, so the filter and its drive receive the
        // oscillators at full level.
        const auto gain = (float) (amplitude * plan.levelFactor);
        left[n] += gain * l * plan.leftPanGain;
        right[n] += gain * r * plan.rightPanGain;
    }
}
