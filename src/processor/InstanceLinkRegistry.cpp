#include "processor/InstanceLinkRegistry.h"

#include <algorithm>

namespace
{
    const char* const kDefaultInstanceName = "Glimmerode";

    constexpr std::uint32_t kSwatches[InstanceLinkRegistry::kNumSwatches] = {
        0xFF6366F1, 0xFFEC4899, 0xFF14B8A6, 0xFFF97316,
        0xFF8B5CF6, 0xFF22D3EE, 0xFFA3E635, 0xFFFBBF24
    };
}

InstanceLinkRegistry& InstanceLinkRegistry::instance()
{
    static InstanceLinkRegistry registry;
    return registry;
}

void InstanceLinkRegistry::registerInstance (Instance inst, VersionSource versionSource, NotesSource notesSource)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (inst == nullptr || entries.count (inst) != 0)
        return;

    ++nameCounter;

    InstanceEntry entry;
    entry.name = juce::String (kDefaultInstanceName) + " " + juce::String (nameCounter);
    entry.colour = kSwatches[entries.size() % kNumSwatches];
    entry.versionSource = std::move (versionSource);
    entry.notesSource = std::move (notesSource);
    entries.emplace (inst, std::move (entry));

    for (auto& [owner, set] : hiddenSets)
        if (owner != inst && set.stored)
            set.hidden.insert (inst);
}

void InstanceLinkRegistry::updateInstance (Instance inst, const juce::String& newName)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (auto it = entries.find (inst); it != entries.end())
        it->second.name = newName.isEmpty() ? juce::String (kDefaultInstanceName) : newName;
}

bool InstanceLinkRegistry::isRegistered (Instance inst) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return entries.count (inst) != 0;
}

juce::String InstanceLinkRegistry::getName (Instance inst) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = entries.find (inst);
    return it != entries.end() ? it->second.name : juce::String();
}

std::uint32_t InstanceLinkRegistry::getColour (Instance inst) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = entries.find (inst);
    return it != entries.end() ? it->second.colour : 0u;
}

int InstanceLinkRegistry::getNumInstances() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return static_cast<int> (entries.size());
}

const std::vector<NoteData>& InstanceLinkRegistry::refreshedNotes (InstanceEntry& entry)
{
    if (entry.versionSource && entry.notesSource)
    {
        const auto version = static_cast<std::int64_t> (entry.versionSource());
        if (version != entry.cachedVersion)
        {
            entry.cachedNotes = entry.notesSource();
            entry.cachedVersion = version;
        }
    }
    return entry.cachedNotes;
}

int InstanceLinkRegistry::getNumOtherInstances (Instance self) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return static_cast<int> (entries.size()) - static_cast<int> (entries.count (self));
}

std::vector<InstanceLinkRegistry::InstanceInfo> InstanceLinkRegistry::getInstanceList (Instance self) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    std::vector<InstanceInfo> list;
    list.reserve (entries.size());
    for (auto& [inst, entry] : entries)
        list.push_back ({ inst, entry.name, entry.colour, static_cast<int> (refreshedNotes (entry).size()), inst == self });
    return list;
}

std::vector<InstanceLinkRegistry::TaggedNotes> InstanceLinkRegistry::getVisibleOtherNotes (Instance self, const std::set<Instance>& hidden) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    std::vector<TaggedNotes> result;
    for (auto& [inst, entry] : entries)
        if (inst != self && hidden.count (inst) == 0)
            result.push_back ({ inst, entry.name, entry.colour, refreshedNotes (entry) });
    return result;
}

void InstanceLinkRegistry::setHiddenInstances (Instance owner, const std::set<Instance>& hidden)
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto& set = hiddenSets[owner];
    set.stored = true;
    set.hidden = hidden;
}

std::set<InstanceLinkRegistry::Instance> InstanceLinkRegistry::getHiddenInstances (Instance owner) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = hiddenSets.find (owner);
    return it != hiddenSets.end() ? it->second.hidden : std::set<Instance>();
}

void InstanceLinkRegistry::addRemovalListener (Instance owner, RemovedCallback callback)
{
    const std::lock_guard<std::mutex> lock (mutex);
    removalListeners.push_back ({ owner, std::move (callback) });
}

void InstanceLinkRegistry::unregisterInstance (Instance inst)
{
    std::vector<InstanceRemovedListener> others;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        removalListeners.erase (std::remove_if (removalListeners.begin(), removalListeners.end(),
                                                [inst] (const InstanceRemovedListener& l) { return l.owner == inst; }),
                                removalListeners.end());
        others = removalListeners;
    }

    // Listeners end links into the departing instance, which may call back into the registry.
    for (auto& listener : others)
        if (listener.callback)
            listener.callback (inst);

    const std::lock_guard<std::mutex> lock (mutex);
    entries.erase (inst);
    hiddenSets.erase (inst);
    for (auto& [owner, set] : hiddenSets)
        set.hidden.erase (inst);
}
