// One of the 128 host parameters that can be bound to a parameter of a hosted plug-in, of the
// built-in synthesizer or to an effect slot's mix.
//
// The host may set the value from any thread; valueChanged forwards it to the value callback.
// The callback is installed once by the processor before the host can see the parameter and is
// switched off (not destroyed) when the processor goes away, so a late change never reaches it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

class MappableParameter : public juce::AudioParameterFloat
{
public:
    using ValueCallback = std::function<void (int paramIndex, float newValue)>;

    static constexpr float kStepSize = 0.0001f;
    static constexpr int kTargetUnbound = -1;
    static constexpr int kTargetEffectMix = -2;
    static constexpr int kSourceInstrument = -1;

    /** Id "mappedParam" + index, name "Param " + (index + 1), 0..1 in steps of 0.0001. */
    explicit MappableParameter (int index);

    static juce::String idForIndex (int index);
    static juce::String defaultNameForIndex (int index);

    int getIndex() const noexcept { return index; }

    /** Message thread, before the parameter is shared. */
    void setValueCallback (ValueCallback callback);
    /** Any later value change is no longer forwarded. */
    void removeValueCallback() noexcept { callbackEnabled.store (false, std::memory_order_release); }
    bool hasValueCallback() const noexcept { return callbackEnabled.load (std::memory_order_acquire); }

    /** Binds the parameter; an empty name shows as "Param " + (index + 1). */
    void setMapping (int targetIndex, const juce::String& targetName, int source);
    void clearMapping();
    bool isMapped() const noexcept { return getTargetParameterIndex() >= 0; }
    int getTargetParameterIndex() const noexcept { return targetIndex.load (std::memory_order_acquire); }
    int getTargetSource() const noexcept { return targetSource.load (std::memory_order_acquire); }
    const juce::String& getTargetName() const noexcept { return targetName; }
    const juce::String& getDisplayName() const noexcept { return displayName; }

protected:
    void valueChanged (float newValue) override;

private:
    const int index;
    std::atomic<int> targetIndex { kTargetUnbound };
    std::atomic<int> targetSource { kSourceInstrument };
    juce::String targetName;     // message thread only
    juce::String displayName;    // message thread only
    ValueCallback valueCallback;
    std::atomic<bool> callbackEnabled { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappableParameter)
};
