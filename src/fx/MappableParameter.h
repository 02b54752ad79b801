// One of the 128 host parameters that can be bound to a parameter of a hosted plug-in, of the
// built-in synthesizer or to an effect slot's mix.
//
// The host may set the value from any thread; valueChanged forwards it to the value callback.
// The binding's target index and source share one atomic word, so a forwarding that races with a
// binding change sees either the old binding or the new one, never the target of one with the
// source of the other. Its names are guarded by a small mutex because the host asks for the
// parameter's name from threads of its own. No name is read on the audio thread.
//
// The callback is installed once by the processor before the host can see the parameter and is
// switched off (not destroyed) when the processor goes away, so a late change never reaches it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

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

    /** Takes a value that the bound target already holds (or that a restore brings back) without
        handing it to the value callback, so the target is never driven back. Only this call on this
        thread is held back: a host moving the parameter at the same time still reaches the target.
        Tells no one; the caller announces the value when the host should hear it. */
    void setValueWithoutForwarding (float newValue);

    /** What a host starts from and resets to: the value the bound target holds in a fresh
        instance, so that a host shows it without being called back. Set before the host sees
        the parameter. */
    void setDefaultValueShown (float newDefault) noexcept { defaultShown.store (newDefault, std::memory_order_release); }
    float getDefaultValue() const override { return defaultShown.load (std::memory_order_acquire); }

    /** The display name, so that the host shows the bound target's name. */
    juce::String getName (int maximumStringLength) const override;

    /** Binds the parameter; an empty name shows as "Param " + (index + 1). */
    void setMapping (int targetIndex, const juce::String& targetName, int source);
    void clearMapping();
    /** Target parameter and source, read together. */
    struct Binding
    {
        int targetParameterIndex = kTargetUnbound;
        int targetSource = kSourceInstrument;
    };
    Binding getBinding() const noexcept { return unpack (binding.load (std::memory_order_acquire)); }

    /** True for a binding to a parameter; a slot-mix binding does not count. */
    bool isMapped() const noexcept { return getTargetParameterIndex() >= 0; }
    int getTargetParameterIndex() const noexcept { return getBinding().targetParameterIndex; }
    int getTargetSource() const noexcept { return getBinding().targetSource; }
    juce::String getTargetName() const;
    juce::String getDisplayName() const;

protected:
    void valueChanged (float newValue) override;

private:
    static std::uint64_t pack (int target, int source) noexcept
    {
        return ((std::uint64_t) (std::uint32_t) target << 32) | (std::uint32_t) source;
    }
    static Binding unpack (std::uint64_t word) noexcept
    {
        return { (int) (std::int32_t) (std::uint32_t) (word >> 32), (int) (std::int32_t) (std::uint32_t) word };
    }

    const int index;
    std::atomic<std::uint64_t> binding { pack (kTargetUnbound, kSourceInstrument) };
    mutable std::mutex nameMutex;
    juce::String targetName;     // under nameMutex
    juce::String displayName;    // under nameMutex
    ValueCallback onValueChanged;
    std::atomic<bool> callbackEnabled { false };
    std::atomic<float> defaultShown { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MappableParameter)
};
