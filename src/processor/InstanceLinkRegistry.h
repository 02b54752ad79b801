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
#include <memory>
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
        is already registered. A new instance starts hidden in every roll that stored a set, but its own. */
    void registerInstance (Instance inst, VersionSource versionSource, NotesSource notesSource);
    /** Renames the instance ("Glimmerode" for an empty name); unknown instances are ignored. */
    void updateInstance (Instance inst, const juce::String& newName);
    /** The longest name an instance keeps, in characters: what the Link panel's rename field takes. */
    static constexpr int kMaxNameLength = 32;
    /** A typed or stored name as the instance keeps it: trimmed, cut to kMaxNameLength characters
        (a stored name may come from a hand-edited or damaged document), "Glimmerode" when blank. */
    static juce::String tidyName (const juce::String& typed);
    bool isRegistered (Instance inst) const;
    /** The display name, empty when the instance is not registered. */
    juce::String getInstanceName (Instance inst) const;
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

    /** One note of another instance, as the roll's ghost layer and the merge drag take it. */
    struct ForeignNote
    {
        NoteData note;
        std::uint32_t colour = 0;
        juce::String sourceName;
        Instance source = nullptr;
    };

    /** The notes of one instance as the registry caches them. The vector is never changed once
        handed out: a change of the instance's notes replaces it, so a holder may read it unlocked. */
    struct ForeignNoteSet
    {
        std::shared_ptr<const std::vector<NoteData>> notes;
        std::uint32_t colour = 0;
        juce::String sourceName;
        Instance source = nullptr;
    };

    /** What one roll hides. Only a set that its roll stored gets newly registered instances added
        to `hidden`; `seen` holds every instance the viewer has been told about. */
    struct HiddenInstanceSet
    {
        bool stored = false;
        std::set<Instance> hidden;
        std::set<Instance> seen;
    };

    /** Instances registered besides `self`; reads no notes. */
    int countOtherInstances (Instance self) const;
    /** Every registered instance in entry order, with its current note count. */
    std::vector<InstanceInfo> listInstances (Instance self) const;
    /** A copy of each note of every instance other than `self` that `excluded` does not name, in
        entry order, tagged with its owner. */
    std::vector<ForeignNote> collectForeignNotes (Instance self, const std::set<Instance>& excluded) const;
    /** The same notes without a copy of any note: one shared cached set per instance, in entry order. */
    std::vector<ForeignNoteSet> collectForeignNoteSets (Instance self, const std::set<Instance>& excluded) const;

    /** Marks the viewer's set stored, hides every other instance it has not been told about yet and
        returns the instances it hides. */
    std::set<Instance> refreshViewerState (Instance viewer);
    /** The viewer (its set now stored) hides exactly `hidden`. */
    void setHiddenInstances (Instance viewer, const std::set<Instance>& hidden);
    /** The instances that `viewer` hides (empty before it stored a set). */
    std::set<Instance> getHiddenInstances (Instance viewer) const;

    /** The callback is told about every other instance that leaves, until `owner` leaves itself. */
    void addRemovalListener (Instance owner, RemovedCallback callback);
    /** Drops the instance's listeners, tells the other instances (outside the lock) that it leaves,
        then erases its entry and its traces in every hidden-instance set. */
    void unregisterInstance (Instance inst);

private:
    InstanceLinkRegistry() = default;

    struct InstanceEntry;
    /** Refreshes the entry's cached notes when its version moved; expects the mutex held. */
    static const std::shared_ptr<const std::vector<NoteData>>& refreshedNotes (InstanceEntry& entry);

    struct InstanceEntry
    {
        juce::String name;
        std::uint32_t colour = 0;
        VersionSource versionSource;
        NotesSource notesSource;
        std::shared_ptr<const std::vector<NoteData>> cachedNotes = std::make_shared<const std::vector<NoteData>>();
        std::int64_t cachedVersion = -1;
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
