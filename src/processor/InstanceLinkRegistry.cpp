/*
 * Tracks the plug-in instances open in one process and lets each read the others' notes.
 * Registration stores two callbacks per instance, and reads pull notes through them on demand,
 * refetching when the reported version differs from the cached one. Hidden sets are kept per
 * viewer and are adjusted as instances come and go. The mutex is not recursive, so a method
 * holding it must not call another that locks it.
 */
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

    // Counts registrations and never goes down, so a departed instance's number is not given out
    // again. A duplicate registration has already returned and uses up no number.
    ++nameCounter;

    InstanceEntry entry;
    entry.name = juce::String (kDefaultInstanceName) + " " + juce::String (nameCounter);
    // Picked by how many entries exist before this one: the first takes swatch 0, and a ninth open
    // at once takes 8 % 8 = 0 again.
    entry.colour = kSwatches[entries.size() % kNumSwatches];
    entry.versionSource = std::move (versionSource);
    entry.notesSource = std::move (notesSource);
    entries.emplace (inst, std::move (entry));

    for (auto& [viewer, state] : hiddenSets)
        if (viewer != inst && state.stored)
            state.hidden.insert (inst);
}

void InstanceLinkRegistry::updateInstance (Instance inst, const juce::String& newName)
{
    const std::lock_guard<std::mutex> lock (mutex);

    // Only an empty name is replaced here; trimming and the length limit are applied by tidyName,
    // which this does not call.
    if (auto it = entries.find (inst); it != entries.end())
        it->second.name = newName.isEmpty() ? juce::String (kDefaultInstanceName) : newName;
}

juce::String InstanceLinkRegistry::tidyName (const juce::String& typed)
{
    // Leading blanks go before the cut so they don't use up the limit, trailing ones after it
    // because the cut may end on a blank: 31 letters, a space and more text give 31 characters.
    const auto trimmed = typed.trimStart().substring (0, kMaxNameLength).trimEnd();
    return trimmed.isEmpty() ? juce::String (kDefaultInstanceName) : trimmed;
}

bool InstanceLinkRegistry::isRegistered (Instance inst) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return entries.count (inst) != 0;
}

juce::String InstanceLinkRegistry::getInstanceName (Instance inst) const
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

// The reference points into the entry, so callers copy the pointer or read the size before they
// release the mutex.
const std::shared_ptr<const std::vector<NoteData>>& InstanceLinkRegistry::refreshedNotes (InstanceEntry& entry)
{
    if (entry.versionSource && entry.notesSource)
    {
        // Read before the notes: if they change in between, the older version is cached and the
        // next call fetches again. The initial -1 makes the first call fetch.
        const auto version = static_cast<std::int64_t> (entry.versionSource());
        if (version != entry.cachedVersion)
        {
            // A new vector rather than an assignment: sets handed out earlier keep the old notes.
            entry.cachedNotes = std::make_shared<const std::vector<NoteData>> (entry.notesSource());
            entry.cachedVersion = version;
        }
    }
    return entry.cachedNotes;
}

int InstanceLinkRegistry::countOtherInstances (Instance self) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // The second count is 0 or 1, so an unregistered self subtracts nothing: three entries give 2
    // for a registered caller, 3 for any other.
    return static_cast<int> (entries.size()) - static_cast<int> (entries.count (self));
}

std::vector<InstanceLinkRegistry::InstanceInfo> InstanceLinkRegistry::listInstances (Instance self) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    std::vector<InstanceInfo> list;
    list.reserve (entries.size());
    for (auto& [inst, entry] : entries)
        list.push_back ({ inst, entry.name, entry.colour, static_cast<int> (refreshedNotes (entry)->size()), inst == self });
    return list;
}

std::vector<InstanceLinkRegistry::ForeignNote> InstanceLinkRegistry::collectForeignNotes (Instance self, const std::set<Instance>& excluded) const
{
    // The lock is released again on return; the notes are copied without it, kept alive by the
    // shared pointers in the sets.
    const auto sets = collectForeignNoteSets (self, excluded);
    size_t total = 0;
    for (const auto& set : sets)
        total += set.notes->size();

    std::vector<ForeignNote> result;
    result.reserve (total);
    for (const auto& set : sets)
        for (const auto& note : *set.notes)
            result.push_back ({ note, set.colour, set.sourceName, set.source });
    return result;
}

std::vector<InstanceLinkRegistry::ForeignNoteSet> InstanceLinkRegistry::collectForeignNoteSets (Instance self, const std::set<Instance>& excluded) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    std::vector<ForeignNoteSet> sets;
    for (auto& [inst, entry] : entries)
        if (inst != self && excluded.count (inst) == 0)
            sets.push_back ({ refreshedNotes (entry), entry.colour, entry.name, inst });
    return sets;
}

std::set<InstanceLinkRegistry::Instance> InstanceLinkRegistry::refreshViewerState (Instance viewer)
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto& state = hiddenSets[viewer];
    state.stored = true;
    for (const auto& [inst, entry] : entries)
        if (inst != viewer && state.seen.insert (inst).second)
            state.hidden.insert (inst);
    return state.hidden;
}

void InstanceLinkRegistry::setHiddenInstances (Instance viewer, const std::set<Instance>& hidden)
{
    const std::lock_guard<std::mutex> lock (mutex);
    auto& state = hiddenSets[viewer];
    state.stored = true;
    state.hidden = hidden;
}

std::set<InstanceLinkRegistry::Instance> InstanceLinkRegistry::getHiddenInstances (Instance viewer) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = hiddenSets.find (viewer);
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
        // A copy, so the callbacks can run unlocked. The departing entry still exists while they
        // run, and its name can still be looked up.
        others = removalListeners;
    }

    // Listeners end links into the departing instance, which may call back into the registry.
    for (auto& listener : others)
        if (listener.callback)
            listener.callback (inst);

    const std::lock_guard<std::mutex> lock (mutex);
    entries.erase (inst);
    hiddenSets.erase (inst);
    for (auto& [viewer, state] : hiddenSets)
    {
        state.hidden.erase (inst);
        // A later instance may be allocated at the same address; left in place, the old pointer
        // would make it count as already seen.
        state.seen.erase (inst);
    }
}
