// BuiltInSynth: construction, MIDI handling and block rendering.
#include "instruments/BuiltInSynth.h"

#include "instruments/BuiltInOutputStage.h"
#include "instruments/InstrumentMidi.h"

#include <algorithm>
#include <cmath>

namespace
{
// Any nonzero seed that differs per voice will do; a multiplicative hash spreads them apart.
constexpr std::uint32_t kSeedMultiplier = 2654435761u;
}

BuiltInSynth::BuiltInSynth()
{
    for (auto& k : keyHeld)
        k.store (0, std::memory_order_relaxed);

    BuiltInWavetables::buildSineWavetable (wavetables[BuiltInWavetables::sine]);
    BuiltInWavetables::buildSawWavetable (wavetables[BuiltInWavetables::saw]);
    BuiltInWavetables::buildTriangleWavetable (wavetables[BuiltInWavetables::triangle]);
    BuiltInWavetables::buildSquareWavetable (wavetables[BuiltInWavetables::square]);
    BuiltInWavetables::buildPulseWavetable (wavetables[BuiltInWavetables::pulse], BuiltInWavetables::pulseDuty);
    measureFundamentals();

    for (auto& v : polyVoices)
        v.init();
    monoVoice.init();
    channelOneNotes.fill (-1);

    routeList.reserve (maxSynthModRoutes);
    setDefaults();
    applyModRoutes();
    prepare (sampleRate);
}

BuiltInSynth::~BuiltInSynth() = default;

void BuiltInSynth::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    syncVoicesWithParameters (true);

    std::uint32_t index = 1;
    for (auto& v : polyVoices)
        v.prepare (newSampleRate, index++ * kSeedMultiplier);
    monoVoice.prepare (newSampleRate, index * kSeedMultiplier);
    // The controllers kept for a member channel's next note belong to the notes that were playing.
    memberChannels.fill ({});
    publishDisplay();
}

void BuiltInSynth::setSampleBySampleRendering (bool shouldRenderSampleBySample) noexcept
{
    for (auto& v : polyVoices)
        v.setSampleBySample (shouldRenderSampleBySample);
    monoVoice.setSampleBySample (shouldRenderSampleBySample);
}

void BuiltInSynth::measureFundamentals()
{
    constexpr double twoPi = 6.283185307179586476925;
    constexpr int topLevel = BuiltInWavetables::numLevels - 1;
    constexpr int size = BuiltInWavetables::tableSize;

    for (std::size_t w = 0; w < wavetables.size(); ++w)
    {
        const auto* top = wavetables[w].data() + topLevel * size;
        double re = 0.0, im = 0.0;
        for (int n = 0; n < size; ++n)
        {
            re += top[n] * std::cos (twoPi * n / size);
            im -= top[n] * std::sin (twoPi * n / size);
        }
        // t[n] = A sin (2 pi n / N + phi)  <=>  X1 = N A e^(j phi) / (2j)
        fundamentalGains[w] = (float) (2.0 * std::sqrt (re * re + im * im) / size);
        const auto phi = std::atan2 (im, re) + twoPi / 4.0;
        fundamentalPhases[w] = phi / twoPi - std::floor (phi / twoPi);
    }
}

const float* BuiltInSynth::wavetableFor (int waveNumber) const noexcept
{
    const auto index = (waveNumber >= 0 && waveNumber < BuiltInWavetables::numWaveforms) ? waveNumber
                                                                                          : (int) BuiltInWavetables::sine;
    return wavetables[(std::size_t) index].data();
}

SynthVoiceSettings BuiltInSynth::makeVoiceSettings() const noexcept
{
    constexpr auto acq = std::memory_order_acquire;
    SynthVoiceSettings s;
    const auto waveNumber = wave.load (acq);
    const auto tableIndex = (waveNumber >= 0 && waveNumber < BuiltInWavetables::numWaveforms) ? (std::size_t) waveNumber
                                                                                              : (std::size_t) BuiltInWavetables::sine;
    s.wavetable = wavetableFor (waveNumber);
    s.sineTable = wavetableFor (BuiltInWavetables::sine);
    s.fundamentalGain = fundamentalGains[tableIndex];
    s.fundamentalPhase = fundamentalPhases[tableIndex];
    s.attack = std::max (0.0, attack.load (acq));
    s.hold = std::max (0.0, hold.load (acq));
    s.decay = std::max (0.0, decay.load (acq));
    s.sustain = std::clamp (sustain.load (acq), 0.0, 1.0);
    s.release = std::max (0.0, release.load (acq));
    s.releaseCurve = releaseCurve.load (acq);
    s.octave = octave.load (acq);
    s.semitones = semitones.load (acq);
    s.unison = unison.load (acq);
    s.detune = detune.load (acq);
    s.phaseRandomness = phaseRandom.load (acq);
    s.phase = phase.load (acq);
    s.width = width.load (acq);
    s.blend = blend.load (acq);
    s.tuning = tuning.load (acq);
    s.filterEnabled = filterOn.load (acq);
    s.filterType = filterType.load (acq);
    s.cutoff = cutoff.load (acq);
    s.resonance = resonance.load (acq);
    s.drive = drive.load (acq);
    s.filterMix = filterMix.load (acq);
    s.pressureToCutoff = pressureToCutoff.load (acq);
    s.slideToCutoff = slideToCutoff.load (acq);
    for (std::size_t i = 0; i < (std::size_t) numMacros; ++i)
        s.macros[i] = macros[i].load (acq);
    s.glide = glide.load (acq);
    s.pan = pan.load (acq);
    s.filterEnvAttack = filterEnvAttack.load (acq);
    s.filterEnvDecay = filterEnvDecay.load (acq);
    s.filterEnvSustain = filterEnvSustain.load (acq);
    s.filterEnvRelease = filterEnvRelease.load (acq);
    s.filterEnvAmount = filterEnvAmount.load (acq);
    s.velocityAmount = velocityAmount.load (acq);
    s.pressureCurve = pressureCurve.load (acq);
    s.slideCurve = slideCurve.load (acq);
    s.velocityCurve = velocityCurve.load (acq);
    s.velocityToCutoff = velocityToCutoff.load (acq);
    return s;
}

void BuiltInSynth::syncVoicesWithParameters (bool force) noexcept
{
    const auto version = parameterVersion.load (std::memory_order_acquire);
    if (force || version != voicesParameterVersion)
    {
        // A setter racing with this copy bumps the version again, so the next block re-copies.
        voicesParameterVersion = version;
        const auto settings = makeVoiceSettings();
        for (auto& v : polyVoices)
            v.applySettings (settings);
        monoVoice.applySettings (settings);
    }

    const auto routesBefore = routeVersion.load (std::memory_order_acquire);
    const bool routesBeingWritten = (routesBefore & 1u) != 0;
    if (force || (routesBefore != voicesRouteVersion && ! routesBeingWritten))
    {
        std::array<SynthModRoute, maxSynthModRoutes> copy {};
        const auto count = std::clamp (publishedRouteCount.load (std::memory_order_acquire), 0, maxSynthModRoutes);
        for (int i = 0; i < count; ++i)
        {
            const auto& p = publishedRoutes[(std::size_t) i];
            copy[(std::size_t) i] = { p.source.load (std::memory_order_relaxed), p.target.load (std::memory_order_relaxed),
                                 p.depth.load (std::memory_order_relaxed), p.b.load (std::memory_order_relaxed),
                                 p.enabled.load (std::memory_order_relaxed) };
        }

        // Keep the previous copies when the table changed while it was read; the next block retries.
        std::atomic_thread_fence (std::memory_order_acquire);
        if (force || routeVersion.load (std::memory_order_relaxed) == routesBefore)
        {
            voicesRouteVersion = routesBefore;
            for (auto& v : polyVoices)
                v.applyRoutes (copy.data(), count);
            monoVoice.applyRoutes (copy.data(), count);
        }
    }
}

BuiltInSynthVoice& BuiltInSynth::voiceForMemberChannel (int channel) noexcept
{
    if (channel == monoChannel)
        return monoVoice;
    return polyVoices[(std::size_t) (channel - firstMemberChannel)];
}

void BuiltInSynth::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    buffer.clear();
    const auto numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() < 2 || numSamples <= 0)
        return;

    syncVoicesWithParameters (false);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    InstrumentMidi::renderBetweenEvents (left, right, numSamples, midi,
                                         [this] (float* l, float* r, int count) { renderVoices (l, r, count); },
                                         [this] (const std::uint8_t* data, int size) { handleEvent (data, size); });

    BuiltInOutputStage::apply (left, right, numSamples, gainTarget.load (std::memory_order_acquire), gainSmoothed);
    publishDisplay();
}

void BuiltInSynth::renderVoices (float* left, float* right, int numSamples) noexcept
{
    for (auto& v : polyVoices)
        if (v.isActive())
            v.render (left, right, numSamples);
    if (monoVoice.isActive())
        monoVoice.render (left, right, numSamples);
}

void BuiltInSynth::handleEvent (const std::uint8_t* data, int numBytes) noexcept
{
    const auto e = InstrumentMidi::decode (data, numBytes);
    if (e.kind == InstrumentMidi::ignored)
        return;

    if (e.channel == sharedChannel)
        handleSharedChannel (e.kind, e.data1, e.data2);
    else
        handleMemberChannel (e.channel, e.kind, e.data1, e.data2);
}

void BuiltInSynth::handleSharedChannel (int kind, int data1, int data2) noexcept
{
    auto forEachHeldVoice = [this] (auto&& action)
    {
        for (std::size_t i = 0; i < (std::size_t) numPolyVoices; ++i)
            if (channelOneNotes[i] != -1)
                action (polyVoices[i], i);
    };

    switch (kind)
    {
        case InstrumentMidi::noteOn:
        {
            int chosen = -1;
            for (int i = 0; i < numPolyVoices && chosen < 0; ++i)
                if (! polyVoices[(std::size_t) i].isActive())
                    chosen = i;
            if (chosen < 0)
                chosen = noteOnCounter % numPolyVoices;
            ++noteOnCounter;

            auto& voice = polyVoices[(std::size_t) chosen];
            voice.startNote (data1, data2);
            voice.setBend (channelOneBend);
            channelOneNotes[(std::size_t) chosen] = data1;
            keyHeld[(std::size_t) data1].store (1, std::memory_order_relaxed);
            break;
        }

        case InstrumentMidi::noteOff:
            for (std::size_t i = 0; i < (std::size_t) numPolyVoices; ++i)
            {
                if (polyVoices[i].isActive() && channelOneNotes[i] == data1)
                {
                    polyVoices[i].releaseNote();
                    channelOneNotes[i] = -1;
                }
            }
            keyHeld[(std::size_t) data1].store (0, std::memory_order_relaxed);
            break;

        case InstrumentMidi::pitchBend:
            channelOneBend = InstrumentMidi::bendSemitones (data1, channelOneBendRange);
            forEachHeldVoice ([this] (BuiltInSynthVoice& v, size_t) { v.setBend (channelOneBend); });
            break;

        case InstrumentMidi::channelPressure:
            forEachHeldVoice ([data1] (BuiltInSynthVoice& v, size_t) { v.setPressure (data1 / 127.0); });
            break;

        case InstrumentMidi::controller:
            switch (data1)
            {
                case InstrumentMidi::ccSlide:
                    forEachHeldVoice ([data2] (BuiltInSynthVoice& v, size_t) { v.setSlide (data2 / 127.0); });
                    break;
                case InstrumentMidi::ccPan:
                    forEachHeldVoice ([data2] (BuiltInSynthVoice& v, size_t) { v.setPanController (data2 / 127.0); });
                    break;
                case InstrumentMidi::ccRpnMsb: rpnMsb = data2; break;
                case InstrumentMidi::ccRpnLsb: rpnLsb = data2; break;
                case InstrumentMidi::ccDataEntry:
                    if (rpnMsb == 0 && rpnLsb == 0)
                        channelOneBendRange = data2;
                    break;
                case InstrumentMidi::ccAllNotesOff:
                    forEachHeldVoice ([this] (BuiltInSynthVoice& v, std::size_t i)
                    {
                        if (v.isActive())
                            v.releaseNote();
                        channelOneNotes[i] = -1;
                    });
                    for (auto& k : keyHeld)
                        k.store (0, std::memory_order_relaxed);
                    break;
                case InstrumentMidi::ccAllSoundOff:
                    for (std::size_t i = 0; i < (std::size_t) numPolyVoices; ++i)
                    {
                        polyVoices[i].stopSound();
                        channelOneNotes[i] = -1;
                    }
                    monoVoice.stopSound();
                    for (auto& k : keyHeld)
                        k.store (0, std::memory_order_relaxed);
                    break;
                default:
                    break;
            }
            break;

        default:
            break;
    }
}

void BuiltInSynth::handleMemberChannel (int channel, int kind, int data1, int data2) noexcept
{
    auto& voice = voiceForMemberChannel (channel);
    auto& state = memberChannels[(std::size_t) channel];

    switch (kind)
    {
        case InstrumentMidi::noteOn:
            voice.startNote (data1, data2);
            // A note started from idle would otherwise lose the bend, pressure and slide that MPE
            // sends just before its note-on.
            voice.setBend (state.bend);
            voice.setPressure (state.pressure);
            voice.setSlide (state.slide);
            break;

        case InstrumentMidi::noteOff:
            voice.releaseNote();
            break;

        case InstrumentMidi::pitchBend:
            state.bend = InstrumentMidi::bendSemitones (data1, memberBendRange.load (std::memory_order_relaxed));
            voice.setBend (state.bend);
            break;

        case InstrumentMidi::channelPressure:
            state.pressure = data1 / 127.0;
            voice.setPressure (state.pressure);
            break;

        case InstrumentMidi::controller:
            if (data1 == InstrumentMidi::ccSlide)
            {
                state.slide = data2 / 127.0;
                voice.setSlide (state.slide);
            }
            else if (data1 == InstrumentMidi::ccPan)
                voice.setPanController (data2 / 127.0);
            else if (data1 == InstrumentMidi::ccAllNotesOff || data1 == InstrumentMidi::ccAllSoundOff)
            {
                if (data1 == InstrumentMidi::ccAllNotesOff)
                    voice.releaseNote();
                else
                    voice.stopSound();
                // The next note on the channel must not start with the old notes' bend or pressure.
                state = {};
            }
            break;

        default:
            break;
    }
}

void BuiltInSynth::publishDisplay() noexcept
{
    for (int i = 0; i < numVoices; ++i)
    {
        const auto& v = i < numPolyVoices ? polyVoices[(std::size_t) i] : monoVoice;
        auto& d = display[(std::size_t) i];
        d.velocity.store (v.velocityModValue(), std::memory_order_relaxed);
        d.pressure.store (v.getPressure(), std::memory_order_relaxed);
        d.slide.store (v.getSlide(), std::memory_order_relaxed);
        d.filterEnvLevel.store (v.getFilterEnvelopeLevel(), std::memory_order_relaxed);
        d.amplitude.store (v.getAmplitude(), std::memory_order_relaxed);
        d.releaseProgress.store (v.getReleaseProgress(), std::memory_order_relaxed);
        d.cutoff.store (v.getSmoothedCutoff(), std::memory_order_relaxed);
        d.panInput.store (v.getPanController(), std::memory_order_relaxed);
        d.noteVelocity.store (v.getNoteVelocity(), std::memory_order_relaxed);
        d.stage.store (v.getAmplitudeStage(), std::memory_order_relaxed);
        d.active.store (v.isActive(), std::memory_order_release);
    }
}

std::array<std::uint64_t, 2> BuiltInSynth::getKeyHeldMasks() const noexcept
{
    std::array<std::uint64_t, 2> masks {};
    for (std::size_t note = 0; note < keyHeld.size(); ++note)
        if (keyHeld[note].load (std::memory_order_relaxed) != 0)
            masks[note / 64] |= std::uint64_t { 1 } << (note % 64);
    return masks;
}

int BuiltInSynth::getDisplayEnvelopeStage() const noexcept
{
    for (int i = numPolyVoices - 1; i >= 0; --i)
        if (display[(std::size_t) i].active.load (std::memory_order_acquire))
            return display[(std::size_t) i].stage.load (std::memory_order_relaxed);

    const auto& mono = display[(std::size_t) numPolyVoices];
    return mono.active.load (std::memory_order_acquire) ? mono.stage.load (std::memory_order_relaxed) : 0;
}

int BuiltInSynth::getModSourceValues (int source, double* out16) const noexcept
{
    if (source >= modSourceMacro1 && source <= modSourceMacro4)
    {
        out16[0] = getMacro (source);
        return 1;
    }

    int count = 0;
    for (int i = 0; i < numVoices && count < maxSynthModRoutes; ++i)
    {
        const auto& d = display[(std::size_t) i];
        if (! d.active.load (std::memory_order_acquire))
            continue;

        switch (source)
        {
            case modSourceVelocity:  out16[count] = d.velocity.load (std::memory_order_relaxed); break;
            case modSourcePressure:  out16[count] = d.pressure.load (std::memory_order_relaxed); break;
            case modSourceSlide:     out16[count] = d.slide.load (std::memory_order_relaxed); break;
            case modSourceFilterEnv: out16[count] = d.filterEnvLevel.load (std::memory_order_relaxed); break;
            default:                 out16[count] = 0.0; break;
        }
        ++count;
    }
    return count;
}

BuiltInSynth::VoiceDisplayState BuiltInSynth::readDisplay (int voiceIndex) const noexcept
{
    const auto& d = display[(std::size_t) voiceIndex];
    VoiceDisplayState v;
    v.stage = d.stage.load (std::memory_order_relaxed);
    v.amplitude = d.amplitude.load (std::memory_order_relaxed);
    v.releaseProgress = d.releaseProgress.load (std::memory_order_relaxed);
    v.cutoff = d.cutoff.load (std::memory_order_relaxed);
    v.panInput = d.panInput.load (std::memory_order_relaxed);
    v.velocity = d.noteVelocity.load (std::memory_order_relaxed);
    return v;
}

int BuiltInSynth::getDisplayVoices (VoiceDisplayState* out16) const noexcept
{
    int count = 0;
    for (int i = 0; i < numVoices; ++i)
        if (display[(std::size_t) i].active.load (std::memory_order_acquire))
            out16[count++] = readDisplay (i);
    return count;
}

bool BuiltInSynth::getDisplayEnvelopeVoice (VoiceDisplayState& out) const noexcept
{
    for (int i = numPolyVoices - 1; i >= 0; --i)
    {
        if (display[(std::size_t) i].active.load (std::memory_order_acquire))
        {
            out = readDisplay (i);
            return true;
        }
    }

    if (! display[(std::size_t) numPolyVoices].active.load (std::memory_order_acquire))
        return false;
    out = readDisplay (numPolyVoices);
    return true;
}
