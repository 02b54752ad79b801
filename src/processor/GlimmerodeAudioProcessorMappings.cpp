// GlimmerodeAudioProcessor: the host parameters' bindings (defaults, bind, unbind) and the
// forwarding of a parameter's value to its target.
#include "processor/GlimmerodeAudioProcessor.h"

#include "fx/MappableParameter.h"
#include "processor/DefaultParameterMappings.h"

namespace
{
    constexpr int kNumEffectSlots = FxChain::kNumSlots;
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

void GlimmerodeAudioProcessor::forwardMappedParameter (int index, float value) noexcept
{
    // A host or user moving a parameter that a lane of the sketch is driving: the editor can tell
    // which one, and that it happened again.
    if (juce::isPositiveAndBelow (index, kNumMappableParameters)
        && (laneDrivenParameters[(size_t) index / 64].load (std::memory_order_acquire) & (std::uint64_t { 1 } << (index % 64))) != 0)
    {
        lastLaneParameterMovedFromOutside.store (index, std::memory_order_release);
        laneParameterOutsideMoves.fetch_add (1, std::memory_order_acq_rel);
    }

    applyMappedParameter (index, value);
}

void GlimmerodeAudioProcessor::announceMappingChange (MappableParameter& param)
{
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
                announceMappingChange (*param);
        }
    }
}

void GlimmerodeAudioProcessor::resetParameterMappings()
{
    // The instrument changed, the effect slots did not: a slot's mix binding stays, so the lane or
    // host automation that moves that mix keeps moving it.
    for (auto* param : mappableParameters)
    {
        if (param != nullptr && param->isMapped())
        {
            param->clearMapping();
            announceMappingChange (*param);
        }
    }

    applyDefaultParameterMappings (true);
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

    MappableParameter* chosen = nullptr;
    for (auto* param : mappableParameters)
    {
        if (param == nullptr)
            continue;
        const auto binding = param->getBinding();
        if (binding.targetParameterIndex == MappableParameter::kTargetEffectMix && binding.targetSource == slot)
        {
            chosen = param;
            break;
        }
        if (chosen == nullptr && binding.targetParameterIndex < 0)
            chosen = param;
    }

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
