// GlimmerodeAudioProcessor: the host parameters' bindings (defaults, bind, unbind) and the
// forwarding of a parameter's value to its target.
#include "processor/GlimmerodeAudioProcessor.h"

#include "fx/MappableParameter.h"
#include "processor/DefaultParameterMappings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
    constexpr int kNumEffectSlots = FxChain::kNumSlots;

    // A target that moved by less than one step of the parameter is not worth telling the host.
    constexpr float kReportTolerance = MappableParameter::kStepSize;
    // What an unbound parameter of a fresh instance shows.
    constexpr float kUnboundValue = 0.0f;

    // The value map of applyBuiltInSynthParam read backwards: the parameter value that gives the
    // synthesizer what it holds now. Values outside a map's range show as its nearer end.
    std::optional<float> builtInSynthParamValue (const BuiltInSynth& synth, int id)
    {
        const auto squareRootOf = [] (double x, double maximum) { return std::sqrt (std::max (0.0, x) / maximum); };

        double v = 0.0;
        switch (id)
        {
            case paramCutoff:           v = std::log (std::max (synth.getFilterCutoff(), 1.0e-9) / 20.0) / std::log (1000.0); break;
            case paramResonance:        v = synth.getFilterResonance(); break;
            case paramAttack:           v = squareRootOf (synth.getAttack(), 32.0); break;
            case paramDecay:            v = squareRootOf (synth.getDecay(), 32.0); break;
            case paramSustain:          v = synth.getSustain(); break;
            case paramRelease:          v = squareRootOf (synth.getRelease(), 32.0); break;
            case paramDetune:           v = synth.getDetune() / 100.0; break;
            case paramLevel:            v = ((double) synth.getLevelDb() + 60.0) / 66.0; break;
            case paramMacro1: case paramMacro2: case paramMacro3: case paramMacro4:
                                        v = synth.getMacro (id - paramMacro1); break;
            case paramGlide:            v = squareRootOf (synth.getGlide(), 2.0); break;
            case paramFilterEnvAmount:  v = (synth.getFilterEnvAmount() / 4.0 + 1.0) / 2.0; break;
            case paramFilterEnvAttack:  v = squareRootOf (synth.getFilterEnvAttack(), 4.0); break;
            case paramFilterEnvDecay:   v = squareRootOf (synth.getFilterEnvDecay(), 4.0); break;
            case paramFilterEnvSustain: v = synth.getFilterEnvSustain(); break;
            case paramFilterEnvRelease: v = squareRootOf (synth.getFilterEnvRelease(), 4.0); break;
            case paramVelocityAmount:   v = synth.getVelocityAmount(); break;
            case paramVelocityToCutoff: v = synth.getVelocityToCutoff() / 3.0; break;
            default: return std::nullopt;
        }

        if (! std::isfinite (v))
            return std::nullopt;
        return (float) std::clamp (v, 0.0, 1.0);
    }
}

static_assert (SynthHost::kParameterSlots >= GlimmerodeAudioProcessor::kNumMappableParameters,
               "every mappable parameter needs its own slot for the hosted instrument's next block");

void GlimmerodeAudioProcessor::applyMappedParameter (int index, double value) noexcept
{
    const auto* param = getMappableParameter (index);
    if (param == nullptr)
        return;

    const auto [target, source] = param->getBinding();
    const auto v = (float) value;

    if (target == MappableParameter::kTargetUnbound)
        return;

    if (target == MappableParameter::kTargetEffectMix)
    {
        if (juce::isPositiveAndBelow (source, kNumEffectSlots))
            fxChain.getSlot (source).mix.store (juce::jlimit (0.0f, 1.0f, v), std::memory_order_release);
        return;
    }

    if (target < 0)
        return;

    if (source == MappableParameter::kSourceInstrument)
    {
        // A loaded hosted instrument takes the binding; the built-in synthesizer hears nothing then.
        if (synthHost.isPluginLoaded())
        {
            applyToHostedInstrument (index, target, v);
            return;
        }

        if (useBuiltInSynth.load (std::memory_order_acquire))
            applyBuiltInSynthParam (builtInSynth, target, v);
        return;
    }

    if (! juce::isPositiveAndBelow (source, kNumEffectSlots))
        return;

    // One try only: a loader holding the chain swaps plug-ins, and this may run on the audio thread.
    const SpinLock::ScopedTry lock (fxChain.getSlotLock());
    if (! lock.isLocked())
        return;

    if (auto* plugin = fxChain.getSlot (source).plugin.get())
    {
        const auto& parameters = plugin->getParameters();
        if (juce::isPositiveAndBelow (target, parameters.size()))
            parameters[target]->setValue (v);
    }
}

void GlimmerodeAudioProcessor::applyToHostedInstrument (int paramIndex, int target, float value) noexcept
{
    // The message thread is the one that loads and unloads the hosted instance, so there it can
    // be reached directly; a value of this parameter still waiting for the next block is older and
    // must not overwrite it. Any other thread (host automation, the audio thread for lanes) could
    // meet an instance that the message thread is freeing: its value goes to the next block, which
    // sets it before the instrument renders, while it holds the instance. So automation reaches the
    // instrument with the editor closed, and in a bounce with the block it belongs to.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        synthHost.forgetParameterInNextBlock (paramIndex);
        setHostedParameterNow (target, value);
        return;
    }

    synthHost.setParameterInNextBlock (paramIndex, target, value);
}

void GlimmerodeAudioProcessor::setHostedParameterNow (int target, float value)
{
    if (auto* plugin = synthHost.getPluginInstance())
    {
        const auto& parameters = plugin->getParameters();
        if (juce::isPositiveAndBelow (target, parameters.size()))
            parameters[target]->setValue (value);
    }
}

bool GlimmerodeAudioProcessor::isLaneDriven (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, kNumMappableParameters)
        && (laneDrivenParameters[(size_t) index / 64].load (std::memory_order_acquire) & (std::uint64_t { 1 } << (index % 64))) != 0;
}

void GlimmerodeAudioProcessor::forwardMappedParameter (int index, float value) noexcept
{
    // A host or user moving a parameter that a lane of the sketch is driving: the editor can tell
    // which one, and that it happened again.
    if (isLaneDriven (index))
    {
        lastLaneParameterMovedFromOutside.store (index, std::memory_order_release);
        laneParameterOutsideMoves.fetch_add (1, std::memory_order_acq_rel);
    }

    applyMappedParameter (index, value);
}

std::optional<float> GlimmerodeAudioProcessor::boundTargetValue (int index)
{
    const auto* param = getMappableParameter (index);
    if (param == nullptr)
        return std::nullopt;

    const auto [target, source] = param->getBinding();
    if (target < 0)
        return std::nullopt;

    const auto valueOf = [target = target] (juce::AudioProcessor& plugin) -> std::optional<float>
    {
        const auto& parameters = plugin.getParameters();
        if (! juce::isPositiveAndBelow (target, parameters.size()))
            return std::nullopt;
        return juce::jlimit (0.0f, 1.0f, parameters[target]->getValue());
    };

    if (source == MappableParameter::kSourceInstrument)
    {
        // A hosted instrument on its way in takes these bindings once it is there; until then
        // neither it nor the built-in synthesizer, which it replaces, holds their values.
        if (synthHost.isLoading())
            return std::nullopt;

        if (synthHost.isPluginLoaded())
        {
            if (auto* plugin = synthHost.getPluginInstance())
                return valueOf (*plugin);
            return std::nullopt;
        }

        if (useBuiltInSynth.load (std::memory_order_acquire))
            return builtInSynthParamValue (builtInSynth, target);
        return std::nullopt;
    }

    if (! juce::isPositiveAndBelow (source, kNumEffectSlots))
        return std::nullopt;

    // A loader swapping the slot's plug-in holds the chain: look again at the next tick.
    const SpinLock::ScopedTry lock (fxChain.getSlotLock());
    if (! lock.isLocked())
        return std::nullopt;
    if (auto* plugin = fxChain.getSlot (source).plugin.get())
        return valueOf (*plugin);
    return std::nullopt;
}

bool GlimmerodeAudioProcessor::takeBoundTargetValue (MappableParameter& param)
{
    const auto index = param.getIndex();
    const auto value = boundTargetValue (index);
    lastBoundTargetValues[(size_t) index] = value.has_value() ? *value : std::numeric_limits<float>::quiet_NaN();

    auto& asParameter = static_cast<juce::AudioProcessorParameter&> (param);
    const bool moved = value.has_value() && std::abs (*value - asParameter.getValue()) >= kReportTolerance;
    if (moved)
        param.setValueWithoutForwarding (*value);

    // Whatever the parameter shows now was not the host's doing.
    lastShownValues[(size_t) index] = asParameter.getValue();
    return moved;
}

void GlimmerodeAudioProcessor::reportBoundTargetValues()
{
    std::array<bool, kNumMappableParameters> toTell {};
    {
        const std::lock_guard<std::mutex> lock (boundValuesMutex);

        // A restore running on another thread, or calling out to its plug-ins, leaves the targets
        // half restored; its own notices tell the host once it has returned.
        if (restoreRunning.load (std::memory_order_acquire))
            return;

        // A host hears from the look only when a target moved: it starts from the parameters'
        // defaults, which are what a fresh instance's targets hold, and a call back that nothing
        // prompted could reach a host that is still setting the instance up or already taking it
        // down, on a thread of the plug-in's own.
        for (auto* param : mappableParameters)
        {
            if (param == nullptr || ! param->isMapped())
                continue;

            const auto index = param->getIndex();
            const auto value = boundTargetValue (index);
            auto& seen = lastBoundTargetValues[(size_t) index];
            auto& asParameter = static_cast<juce::AudioProcessorParameter&> (*param);

            // The host moved the parameter since the last look: its value leads, and may not have
            // reached the target yet (a hosted instrument takes it with the next block). The next
            // look compares the target with it again, so a knob moved meanwhile still shows.
            auto& shown = lastShownValues[(size_t) index];
            const bool movedByHost = ! std::isnan (shown) && ! (asParameter.getValue() == shown);
            shown = asParameter.getValue();
            if (movedByHost)
            {
                seen = std::numeric_limits<float>::quiet_NaN();
                continue;
            }

            // A lane of the sketch moves its target as the song plays; the host is not told about
            // the sketch's own automation until the lane stops, and then where it left the target.
            if (isLaneDriven (index))
            {
                seen = std::numeric_limits<float>::quiet_NaN();
                continue;
            }

            const bool targetMoved = value.has_value() && ! (*value == seen);
            if (targetMoved && takeBoundTargetValue (*param))
                toTell[(size_t) index] = true;
        }
    }

    for (auto* param : mappableParameters)
    {
        if (param == nullptr || ! toTell[(size_t) param->getIndex()])
            continue;
        auto& asParameter = static_cast<juce::AudioProcessorParameter&> (*param);
        asParameter.beginChangeGesture();
        asParameter.sendValueChangedMessageToListeners (asParameter.getValue());
        asParameter.endChangeGesture();
    }
}

void GlimmerodeAudioProcessor::markValueForRestoreNotice (int index) noexcept
{
    if (juce::isPositiveAndBelow (index, kNumMappableParameters))
        valuesForRestoreNotice[(size_t) index / 64].fetch_or (std::uint64_t { 1 } << (index % 64), std::memory_order_acq_rel);
}

void GlimmerodeAudioProcessor::sendRestoreNotices()
{
    if (std::exchange (latencyChangedWhileRestoring, false))
        updateLatency();

    updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));

    std::array<bool, kNumMappableParameters> toTell {};
    {
        const std::lock_guard<std::mutex> lock (boundValuesMutex);
        const std::array<std::uint64_t, 2> restored { valuesForRestoreNotice[0].exchange (0, std::memory_order_acq_rel),
                                                      valuesForRestoreNotice[1].exchange (0, std::memory_order_acq_rel) };

        // Targets restored after the restore returned (a hosted instrument loaded since, or one
        // that only this thread may reach) may hold other values than the document's parameters
        // said: the parameters show what the targets hold.
        for (auto* param : mappableParameters)
        {
            if (param == nullptr)
                continue;

            const auto index = param->getIndex();
            const bool restoredHere = (restored[(size_t) index / 64] & (std::uint64_t { 1 } << (index % 64))) != 0;
            lastBoundTargetValues[(size_t) index] = std::numeric_limits<float>::quiet_NaN();
            const bool moved = param->isMapped() && takeBoundTargetValue (*param);
            toTell[(size_t) index] = restoredHere || moved;
        }
    }

    for (auto* param : mappableParameters)
    {
        if (param == nullptr || ! toTell[(size_t) param->getIndex()])
            continue;
        auto& asParameter = static_cast<juce::AudioProcessorParameter&> (*param);
        asParameter.sendValueChangedMessageToListeners (asParameter.getValue());
    }
}

std::optional<float> GlimmerodeAudioProcessor::restoredTargetValue (int index)
{
    const auto* param = getMappableParameter (index);
    if (param == nullptr || param->getTargetSource() != MappableParameter::kSourceInstrument)
        return boundTargetValue (index);

    // Only the message thread may reach a loaded hosted instrument, and one that the document
    // names loads after the restore has returned: its parameters keep the document's values until
    // the notices after the restore, or the regular look once it has loaded, read the instrument.
    if (synthHost.isPluginLoaded() && ! juce::MessageManager::existsAndIsCurrentThread())
        return std::nullopt;
    return boundTargetValue (index);
}

void GlimmerodeAudioProcessor::showRestoredTargetValues()
{
    // The host reads every parameter back as soon as its restore call returns, on its own thread,
    // with no message loop in between; the notices that tell it come later. Nothing here calls
    // the host.
    // A document holds only the bound parameters: one that the restore leaves unbound goes back
    // to what a fresh instance shows, not what a host or a session set before, so the same
    // document always reads the same. It drives nothing.
    const std::lock_guard<std::mutex> lock (boundValuesMutex);
    for (auto* param : mappableParameters)
    {
        if (param == nullptr)
            continue;

        const auto index = param->getIndex();
        auto& asParameter = static_cast<juce::AudioProcessorParameter&> (*param);
        if (param->getTargetParameterIndex() == MappableParameter::kTargetUnbound)
        {
            if (! (asParameter.getValue() == kUnboundValue))
            {
                param->setValueWithoutForwarding (kUnboundValue);
                markValueForRestoreNotice (index);
            }
            continue;
        }

        if (! param->isMapped())
            continue;

        const auto value = restoredTargetValue (index);
        if (! value.has_value())
            continue;

        if (std::abs (*value - asParameter.getValue()) >= kReportTolerance)
            param->setValueWithoutForwarding (*value);
        markValueForRestoreNotice (index);
    }
}

void GlimmerodeAudioProcessor::announceMappingChange (MappableParameter& param)
{
    // Inside a restore the host hears of it after the restore has returned.
    if (restoreRunning.load (std::memory_order_acquire))
    {
        markValueForRestoreNotice (param.getIndex());
        return;
    }

    // The parameter now stands for its new target: it shows what that target holds.
    {
        const std::lock_guard<std::mutex> lock (boundValuesMutex);
        takeBoundTargetValue (param);
    }

    auto& asParameter = static_cast<juce::AudioProcessorParameter&> (param);
    asParameter.sendValueChangedMessageToListeners (asParameter.getValue());
    updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
}

void GlimmerodeAudioProcessor::applyDefaultParameterMappings (bool announce)
{
    for (const auto& row : defaultParameterMappings)
    {
        if (auto* param = getMappableParameter (row.parameterIndex))
        {
            param->setMapping (row.synthParamId, row.name, MappableParameter::kSourceInstrument);
            if (announce)
            {
                announceMappingChange (*param);
            }
            else
            {
                // Before the host sees the parameters: it starts from their defaults, so a fresh
                // instance shows what its targets hold without calling the host back.
                takeBoundTargetValue (*param);
                param->setDefaultValueShown (static_cast<juce::AudioProcessorParameter&> (*param).getValue());
            }
        }
    }
}

void GlimmerodeAudioProcessor::resetBindings (bool keepSlotMixes)
{
    for (auto* param : mappableParameters)
    {
        if (param == nullptr)
            continue;
        const auto target = param->getTargetParameterIndex();
        const bool slotMix = target == MappableParameter::kTargetEffectMix;
        if (target == MappableParameter::kTargetUnbound || (slotMix && keepSlotMixes))
            continue;

        param->clearMapping();
        announceMappingChange (*param);
    }

    applyDefaultParameterMappings (true);
}

void GlimmerodeAudioProcessor::resetParameterMappings()
{
    resetBindings (false);
}

void GlimmerodeAudioProcessor::rebindForNewInstrument()
{
    // The instrument changed, the effect slots did not: a slot's mix binding stays, so the lane or
    // host automation that moves that mix keeps moving it.
    resetBindings (true);
}

void GlimmerodeAudioProcessor::clearParameterMapping (int index)
{
    if (auto* param = getMappableParameter (index))
    {
        param->clearMapping();
        announceMappingChange (*param);
    }
}

int GlimmerodeAudioProcessor::mapFxSlotMix (int slot, const juce::String& slotName)
{
    if (! juce::isPositiveAndBelow (slot, kNumEffectSlots))
        return -1;

    // An unbound parameter first: taking another slot's mix parameter would hand that slot's
    // automation to this one. That parameter serves only when none is free.
    MappableParameter* unbound = nullptr;
    MappableParameter* otherSlotsMix = nullptr;
    for (auto* param : mappableParameters)
    {
        if (param == nullptr)
            continue;
        const auto binding = param->getBinding();

        if (binding.targetParameterIndex == MappableParameter::kTargetEffectMix)
        {
            // Already automated: the host keeps the parameter, its name and its value as they are.
            if (binding.targetSource == slot)
                return param->getIndex();
            if (otherSlotsMix == nullptr)
                otherSlotsMix = param;
        }
        else if (unbound == nullptr && binding.targetParameterIndex == MappableParameter::kTargetUnbound)
        {
            unbound = param;
        }
    }

    auto* chosen = unbound != nullptr ? unbound : otherSlotsMix;
    if (chosen == nullptr)
        return -1;

    const auto name = (slotName.isNotEmpty() ? slotName : "FX " + juce::String (slot + 1)) + " Mix";
    chosen->setMapping (MappableParameter::kTargetEffectMix, name, slot);
    announceMappingChange (*chosen);
    return chosen->getIndex();
}

void GlimmerodeAudioProcessor::setParameterMapping (int index, int targetIndex, const juce::String& name, int source)
{
    if (auto* param = getMappableParameter (index))
    {
        param->setMapping (targetIndex, name, source);
        announceMappingChange (*param);
    }
}
