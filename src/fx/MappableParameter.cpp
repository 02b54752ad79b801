/*
 * Publishes a host parameter whose id stays fixed while the name it shows follows the target it is
 * bound to. A value set by the host arrives in valueChanged, which passes index and value to the
 * installed callback unless this thread is inside setValueWithoutForwarding or the callback is
 * switched off. Names change under a mutex and the binding through one atomic word, so a mapping
 * change takes two separate steps. The callback has no lock of its own and must be in place before
 * other threads can change the value.
 */
#include "fx/MappableParameter.h"

namespace
{
    constexpr float kDefaultValue = 0.0f;
    // Hosts that key parameters by version (Audio Units) see every mapped parameter as of the
    // first release; a later parameter added beside them would carry a higher hint.
    constexpr int kParameterVersionHint = 1;

    // Set only around setValueWithoutForwarding, on the thread that runs it.
    thread_local bool settingWithoutForwarding = false;
}

MappableParameter::MappableParameter (int paramIndex)
    : juce::AudioParameterFloat (juce::ParameterID { idForIndex (paramIndex), kParameterVersionHint },
                                 defaultNameForIndex (paramIndex),
                                 juce::NormalisableRange<float> (0.0f, 1.0f, kStepSize),
                                 kDefaultValue),
      index (paramIndex),
      displayName (defaultNameForIndex (paramIndex))
{
    defaultShown.store (kDefaultValue, std::memory_order_relaxed);
}

juce::String MappableParameter::idForIndex (int paramIndex)
{
    return "mappedParam" + juce::String (paramIndex);
}

juce::String MappableParameter::defaultNameForIndex (int paramIndex)
{
    return "Param " + juce::String (paramIndex + 1);
}

void MappableParameter::setValueCallback (ValueCallback callback)
{
    // Forwarding is off while the std::function is replaced, since it must not be called during
    // its own assignment. The last store publishes the finished callback; an empty one leaves
    // forwarding off.
    callbackEnabled.store (false, std::memory_order_release);
    onValueChanged = std::move (callback);
    callbackEnabled.store (onValueChanged != nullptr, std::memory_order_release);
}

juce::String MappableParameter::getName (int maximumStringLength) const
{
    return getDisplayName().substring (0, juce::jmax (0, maximumStringLength));
}

juce::String MappableParameter::getTargetName() const
{
    const std::lock_guard<std::mutex> lock (nameMutex);
    return targetName;
}

juce::String MappableParameter::getDisplayName() const
{
    const std::lock_guard<std::mutex> lock (nameMutex);
    return displayName;
}

void MappableParameter::setMapping (int newTargetIndex, const juce::String& newTargetName, int source)
{
    {
        const std::lock_guard<std::mutex> lock (nameMutex);
        targetName = newTargetName;
        displayName = newTargetName.isEmpty() ? defaultNameForIndex (index) : newTargetName;
    }

    binding.store (pack (newTargetIndex, source), std::memory_order_release);
}

void MappableParameter::clearMapping()
{
    binding.store (pack (kTargetUnbound, kSourceInstrument), std::memory_order_release);

    const std::lock_guard<std::mutex> lock (nameMutex);
    targetName.clear();
    displayName = defaultNameForIndex (index);
}

void MappableParameter::setValueWithoutForwarding (float newValue)
{
    settingWithoutForwarding = true;
    // AudioParameterFloat keeps its setValue private, so the call goes through the base class. It
    // runs valueChanged on this same thread before it returns, while the flag is still set.
    static_cast<juce::AudioProcessorParameter&> (*this).setValue (newValue);
    settingWithoutForwarding = false;
}

void MappableParameter::valueChanged (float newValue)
{
    if (settingWithoutForwarding)
        return;
    if (callbackEnabled.load (std::memory_order_acquire) && onValueChanged)
        onValueChanged (index, newValue);
}
