// FxChain: asynchronous slot loads, clearing and swapping slots, and the learn listeners.
#include "fx/FxChain.h"
#include "fx/FxPluginLoad.h"

void FxChain::FxLearnGesture::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    if (result == nullptr)
        return;
    int expected = kNothingLearned;
    // Slot 2 with parameter 37 is stored as 200037. A later gesture then finds 200037 where it
    // expects -1, so the exchange fails and the first one stays.
    result->compare_exchange_strong (expected, slotIndex * kLearnSlotFactor + parameterIndex, std::memory_order_acq_rel);
}

bool FxChain::isCurrentLoad (int slot, std::int64_t generation) const noexcept
{
    return loadGeneration[(size_t) slot].load (std::memory_order_acquire) == generation;
}

void FxChain::loadSlotFromFile (int slot, const juce::File& file, juce::AudioPluginFormatManager& formats, LoadCallback callback)
{
    if (slot < 0 || slot >= kNumSlots)
    {
        if (callback)
            callback (false, "bad slot");
        return;
    }

    // Looked up before the generation is raised, so a file without a plug-in does not cancel a
    // load already under way for this slot.
    const auto description = FxPluginLoad::firstDescriptionIn (file, formats);
    if (description == nullptr)
    {
        if (callback)
            callback (false, FxPluginLoad::noPluginMessage (file));
        return;
    }

    // fetch_add returns the old value, so adding one gives this load's own number. If loads 1 and
    // 2 overlap, the completion of load 1 compares 1 with 2 and drops its instance.
    const auto generation = loadGeneration[(size_t) slot].fetch_add (1, std::memory_order_acq_rel) + 1;
    // The completion holds its own share of the token, so the flag can still be read after the
    // chain is destroyed.
    const std::shared_ptr<std::atomic<bool>> alive = aliveToken;

    FxPluginLoad::createAsync (formats, *description, sampleRate, blockSize,
        [this, alive, slot, generation, file, callback] (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error)
        {
            // The token must be tested first: isCurrentLoad reads a member, which is only valid
            // while the chain exists.
            if (! alive->load (std::memory_order_acquire) || ! isCurrentLoad (slot, generation))
                return;   // superseded or the chain is gone: the instance dies here, unheard

            if (instance == nullptr)
            {
                if (callback)
                    callback (false, error);
                return;
            }

            installLoaded (slot, std::move (instance), file);
            if (callback)
                callback (true, {});
        });
}

void FxChain::installLoaded (int slot, std::unique_ptr<juce::AudioPluginInstance> instance, const juce::File& file)
{
    // Done before the instance enters the slot, so the possibly slow preparation runs without the
    // slot lock and the audio thread never meets an unprepared effect. It uses the current rate
    // and block size, which may have changed since the load was requested.
    FxPluginLoad::configure (*instance, sampleRate, blockSize, prepared.load (std::memory_order_acquire));

    // Must come before the swap and the reset below, because the listener is removed through a raw
    // pointer to the old plug-in.
    detachLearnListener (slot);
    if (onSlotWillChange)
        onSlotWillChange (slot);

    auto& target = slots[(size_t) slot];
    // Read before the swap; afterwards the local pointer holds the previous plug-in, or null.
    target.name = instance->getPluginDescription().name;
    {
        const SpinLock::ScopedAcquire lock (slotLock);
        std::swap (target.plugin, instance);
    }
    instance.reset();

    target.file = file.getFullPathName();
    target.missing = false;
    target.keptState.clear();
    // A new plug-in starts with default settings. A restore depends on this order: its callback
    // runs after this method and puts the saved values over these defaults.
    target.bypass.store (false, std::memory_order_release);
    target.recvMidi.store (false, std::memory_order_release);
    target.mix.store (1.0f, std::memory_order_release);
    target.gain.store (1.0f, std::memory_order_release);
    version.fetch_add (1, std::memory_order_acq_rel);
}

// Also works on a slot without a plug-in, where it drops a missing entry along with its kept
// state. The callback runs while the old plug-in is still in place.
void FxChain::emptySlot (int slot)
{
    detachLearnListener (slot);
    if (onSlotWillChange)
        onSlotWillChange (slot);

    auto& target = slots[(size_t) slot];
    std::unique_ptr<juce::AudioPluginInstance> retired;
    {
        const SpinLock::ScopedAcquire lock (slotLock);
        retired = std::move (target.plugin);
    }
    retired.reset();

    target.name.clear();
    target.file.clear();
    target.keptState.clear();
    target.missing = false;
    version.fetch_add (1, std::memory_order_acq_rel);
}

void FxChain::clearSlot (int slot)
{
    if (slot >= 0 && slot < kNumSlots)
        emptySlot (slot);
}

void FxChain::swapSlots (int a, int b)
{
    if (a < 0 || a >= kNumSlots || b < 0 || b >= kNumSlots || a == b)
        return;

    auto& first = slots[(size_t) a];
    auto& second = slots[(size_t) b];
    {
        // Both pointers change under one lock, so no audio block can find the same plug-in in
        // neither or both slots.
        const SpinLock::ScopedAcquire lock (slotLock);
        std::swap (first.plugin, second.plugin);
    }
    std::swap (first.name, second.name);
    std::swap (first.file, second.file);

    // Atomics cannot be moved, so std::swap does not accept them and the values pass through a
    // local copy.
    const auto swapAtomic = [] (auto& x, auto& y)
    {
        const auto kept = x.load (std::memory_order_acquire);
        x.store (y.load (std::memory_order_acquire), std::memory_order_release);
        y.store (kept, std::memory_order_release);
    };
    swapAtomic (first.bypass, second.bypass);
    swapAtomic (first.mix, second.mix);
    swapAtomic (first.gain, second.gain);
    version.fetch_add (1, std::memory_order_acq_rel);
}

// Must run before a slot's plug-in is destroyed, as the stored pointer does not own it. The
// reference lets the last line clear the array entry, which makes a second call harmless.
void FxChain::detachLearnListener (int slot)
{
    auto*& attached = learnAttachedTo[(size_t) slot];
    if (attached != nullptr)
        attached->removeListener (&learnGestures[(size_t) slot]);
    attached = nullptr;
}

void FxChain::cancelLearn()
{
    for (int slot = 0; slot < kNumSlots; ++slot)
        detachLearnListener (slot);
    learning = false;
    learnResult.store (kNothingLearned, std::memory_order_release);
}

void FxChain::beginLearn()
{
    learning = true;
    learnPollCount = 0;
    // Reset before any listener is attached, so a gesture that arrives during the loop is not
    // wiped.
    learnResult.store (kNothingLearned, std::memory_order_release);

    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        const auto k = (size_t) slot;
        detachLearnListener (slot);
        learnSnapshot[k].clear();
        learnSelfMoving[k].clear();
        auto* plugin = slots[k].plugin.get();
        if (plugin == nullptr)
            continue;
        for (auto* parameter : plugin->getParameters())
            learnSnapshot[k].push_back (parameter->getValue());
        learnSelfMoving[k].assign (learnSnapshot[k].size(), false);
        // The target and slot index are filled in before addListener, because a gesture may arrive
        // on another thread as soon as the listener is attached.
        learnGestures[k].result = &learnResult;
        learnGestures[k].slotIndex = slot;
        plugin->addListener (&learnGestures[k]);
        learnAttachedTo[k] = plugin;
    }
}

namespace
{
    constexpr int kLearnWarmUpPolls = 8;
    constexpr float kSelfMovingStep = 0.0005f;
    // Parameter values are normalised from 0 to 1, so this is two percent of the full range.
    constexpr float kLearnMove = 0.02f;
    constexpr int kLearnNameLength = 128;
}

int FxChain::takeLearnedGesture (int& slotOut, juce::String& nameOut)
{
    // Reading and clearing in one step means a gesture is handed out once. If a check below
    // rejects it, the learn stays armed and the next gesture can be recorded.
    const int taken = learnResult.exchange (kNothingLearned, std::memory_order_acq_rel);
    if (taken < 0)
        return -1;
    // Undoes the packing: 200037 gives slot 2 and parameter 37.
    const int slot = taken / kLearnSlotFactor, parameter = taken % kLearnSlotFactor;
    if (slot >= kNumSlots || slots[(size_t) slot].plugin == nullptr)
        return -1;
    const auto& parameters = slots[(size_t) slot].plugin->getParameters();
    if (parameter >= parameters.size())
        return -1;

    nameOut = parameters[parameter]->getName (kLearnNameLength);
    slotOut = slot;
    cancelLearn();
    return parameter;
}

int FxChain::pollLearn (int& slotOut, juce::String& nameOut)
{
    // Counts 0 to 7 are warm-up, so the ninth poll is the first that can return a parameter.
    const bool warmingUp = learnPollCount < kLearnWarmUpPolls;
    if (warmingUp)
        ++learnPollCount;

    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        const auto k = (size_t) slot;
        auto* plugin = slots[k].plugin.get();
        if (plugin == nullptr)
            continue;
        const auto& parameters = plugin->getParameters();
        // A plug-in loaded after beginLearn may have no snapshot or one of another length; the
        // smaller count keeps both indexes in range.
        const int count = juce::jmin (parameters.size(), (int) learnSnapshot[k].size());
        for (int i = 0; i < count; ++i)
        {
            const float value = parameters[i]->getValue();
            auto& snapshot = learnSnapshot[k][(size_t) i];
            const float moved = std::abs (value - snapshot);
            if (warmingUp || learnSelfMoving[k][(size_t) i])
            {
                // A warm-up step from 0.500 to 0.501 moves 0.001, which is above 0.0005, so that
                // parameter is ignored for the rest of this learn.
                if (warmingUp && moved > kSelfMovingStep)
                    learnSelfMoving[k][(size_t) i] = true;
                // Only warm-up polls and marked parameters move the snapshot. For the others it
                // stays at the last warm-up value, so slow drags add up: from 0.500, a poll at
                // 0.515 is too small, but one at 0.521 is 0.021 away and counts.
                snapshot = value;
                continue;
            }
            if (moved > kLearnMove)
            {
                nameOut = parameters[i]->getName (kLearnNameLength);
                slotOut = slot;
                cancelLearn();
                return i;
            }
        }
    }
    return -1;
}
