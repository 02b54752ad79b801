// Process-wide list of the open plug-in instances: their display names and colours, their notes as
// seen by the others, and who hides whom. Every processor registers at construction and leaves at
// destruction; the others hear of the departure through removal listeners.
//
// One mutex guards every field. The version and notes callbacks run with it held (they must not
// come back into the registry); removal listeners run without it.
#pragma once

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class GlimmerodeAudioProcessor;

class InstanceLinkRegistry
{
public:
    using Instance = GlimmerodeAudioProcessor*;
    using VersionSource = std::function<std::uint64_t()>;
    using NotesSource = std::function<std::vector<NoteData>()>;
    using RemovedCallback = std::function<void (Instance removed)>;

    static constexpr int kNumSwatches = 8;

    /** The registry of this process, created on first use. */
    static InstanceLinkRegistry& instance();

    /** Adds an entry named "Glimmerode " + the registration count; does nothing when the instance
        is already registered. A new instance starts hidden in every roll that has stored its set. */
    void registerInstance (Instance inst, VersionSource versionSource, NotesSource notesSource);
    /** Renames the instance ("Glimmerode" for an empty name); unknown instances are ignored. */
    void updateInstance (Instance inst, const juce::String& newName);
    bool isRegistered (Instance inst) const;
    /** The display name, empty when the instance is not registered. */
    juce::String getName (Instance inst) const;
    /** The ARGB swatch of the instance, 0 when it is not registered. */
    std::uint32_t getColour (Instance inst) const;
    int getNumInstances() const;

    /** One row of the link panel's list. */
    struct InstanceInfo
    {
        Instance instance = nullptr;
        juce::String name;
        std::uint32_t colour = 0;
        int noteCount = 0;
        bool isSelf = false;
    };

    /** Notes of another instance, as the roll's overlay draws them. */
    struct TaggedNotes
    {
        Instance instance = nullptr;
        juce::String name;
        std::uint32_t colour = 0;
        std::vector<NoteData> notes;
    };

    /** Instances registered besides `self`. */
    int getNumOtherInstances (Instance self) const;
    /** Every registered instance in entry order, with its current note count. */
    std::vector<InstanceInfo> getInstanceList (Instance self) const;
    /** The notes of every other instance that `hidden` does not name, each tagged with its owner. */
    std::vector<TaggedNotes> getVisibleOtherNotes (Instance self, const std::set<Instance>& hidden) const;
    /** The link panel's list: every registered instance, as getInstanceList gives it. */
    void listInstances (std::vector<InstanceInfo>& out, Instance self) const { out = getInstanceList (self); }
    /** The notes of the other instances that `excluded` does not name, tagged with their owner. */
    void collectForeignNotes (std::vector<TaggedNotes>& out, Instance self, const std::set<Instance>& excluded) const
    {
        out = getVisibleOtherNotes (self, excluded);
    }
    juce::String getInstanceName (Instance inst) const { return getName (inst); }

    /** The roll of `owner` stores which instances it hides; from then on new instances start hidden there. */
    void setHiddenInstances (Instance owner, const std::set<Instance>& hidden);
    /** The instances that `owner` hides (empty before it stored a set). */
    std::set<Instance> getHiddenInstances (Instance owner) const;

    /** The callback is told about every other instance that leaves, until `owner` leaves itself. */
    void addRemovalListener (Instance owner, RemovedCallback callback);
    /** Drops the instance's listeners, tells the other instances (outside the lock) that it leaves,
        then erases its entry and its traces in every hidden-instance set. */
    void unregisterInstance (Instance inst);

private:
    InstanceLinkRegistry() = default;

    struct InstanceEntry;
    /** Refreshes the entry's cached notes when its version moved; expects the mutex held. */
    static const std::vector<NoteData>& refreshedNotes (InstanceEntry& entry);

    struct InstanceEntry
    {
        juce::String name;
        std::uint32_t colour = 0;
        VersionSource versionSource;
        NotesSource notesSource;
        std::vector<NoteData> cachedNotes;
        std::int64_t cachedVersion = -1;
    };

    struct HiddenInstanceSet
    {
        bool stored = false;
        std::set<Instance> hidden;
    };

    struct InstanceRemovedListener
    {
        Instance owner = nullptr;
        RemovedCallback callback;
    };

    std::map<Instance, HiddenInstanceSet> hiddenSets;
    mutable std::mutex mutex;
    mutable std::map<Instance, InstanceEntry> entries;   // caches refresh under the mutex
    int nameCounter = 0;
    std::vector<InstanceRemovedListener> removalListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceLinkRegistry)
};
