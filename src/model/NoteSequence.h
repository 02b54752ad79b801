// The note store of one plug-in instance.
//
// Message-thread writers lock the store's mutex, edit the live vectors and publish an immutable
// snapshot {version + 1, full copy}. The audio thread is the single lock-free reader: it announces
// the snapshot it reads in the in-use slot (NoteSnapshotUse) and clears the slot at the end of the
// block. Retired snapshots are freed only by writers (each publish and housekeep), never while the
// audio thread has them announced.
#pragma once

#include "model/CCLane.h"
#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class NoteSnapshotUse;

class NoteSequence
{
public:
    /** Immutable once published: a full copy of the live notes. */
    struct PublishedNotes
    {
        std::uint64_t version = 0;
        std::vector<NoteData> notes;
    };

    /** Immutable once published: a full copy of the live controller lanes. */
    struct PublishedCCLanes
    {
        std::int64_t version = 0;
        std::vector<CCLane> lanes;
    };

    static constexpr std::int32_t minVelocity = 1;
    static constexpr std::int32_t maxVelocity = 127;
    /** Factors this close to 1 leave the times alone (no lock, no publication). */
    static constexpr double scaleIdentityTolerance = 1.0e-12;

    /** Publishes the first empty note snapshot (version 0) and lane snapshot (version 1). The owner
        makes sure that the audio thread no longer reads before destroying the store. */
    NoteSequence();
    ~NoteSequence();

    // ---------------------------------------------------------------- message thread: notes
    /** Gives the note the next id and default expression curves where empty; appends; publishes. */
    std::int32_t addNote (NoteData note);
    /** Appends a default note with these values (unchanged, not clamped), next id, default curves. */
    std::int32_t addNoteAt (std::int32_t noteNumber, double startBeat, double lengthBeats);
    /** A copy of the live notes, taken under the mutex. */
    std::vector<NoteData> getNotes() const;
    std::int32_t getNoteCount() const;
    /** Pointer to the live note (message thread only, valid until notes are added or removed). */
    NoteData* findNote (std::int32_t id);
    void clearNotes();
    /** Replaces every note by copies with fresh ids; raises nextStackGroupId above the groups in use. */
    void replaceAllNotes (const std::vector<NoteData>& source);
    void setPitchPoints (std::int32_t id, const std::vector<PitchPoint>& points);
    void setNoteVelocity (std::int32_t id, std::int32_t velocity);
    /** Scales every note and lane time around a pivot beat (stretch to tempo). */
    void scaleTimeAround (double pivotBeat, double factor);
    /** Gives the note the next stack group when it has none (0 or below); publishes; returns its
        group. An unknown id returns 0 and publishes nothing. */
    std::int32_t ensureStackGroup (std::int32_t id);

    /** Version of the last published note snapshot (lock-free, any thread). */
    std::uint64_t getNotesVersion() const noexcept { return publishedNotesVersion.load (std::memory_order_acquire); }

    // ---------------------------------------------------------------- message thread: lanes
    /** The lanes become `newLanes` (moved in); nextLaneId is raised above their ids; lanes published. */
    void setCCLanes (std::vector<CCLane>& newLanes);
    std::vector<CCLane> getCCLanes() const;
    std::int64_t getCCLanesVersion() const noexcept { return lanesVersion.load (std::memory_order_acquire); }

    // ---------------------------------------------------------------- message thread: housekeeping
    /** Publishes lanes edited in place and frees the retired snapshots that the audio thread let go. */
    void housekeep();

    // ---------------------------------------------------------------- audio thread (single reader)
    /** Takes the current note snapshot: announce in the in-use slot, re-read until stable. Lock-free,
        never allocates; release the hold at the end of the block (NoteSnapshotUse::release). */
    NoteSnapshotUse takeNotesSnapshot() noexcept;

    // ---------------------------------------------------------------- inspection (tests, diagnostics)
    /** The counters that hand out note ids and stack groups, read under the mutex. */
    std::int32_t getNextNoteId() const;
    std::int32_t getNextStackGroupId() const;
    /** Versions of the retired note snapshots still kept (in list order), read under the mutex. */
    std::vector<std::uint64_t> getRetiredNoteVersions() const;
    std::size_t getRetiredLaneSnapshotCount() const;
    /** The snapshot named by the in-use slot, or null. */
    const PublishedNotes* getNotesInUse() const noexcept { return notesInUse.load (std::memory_order_acquire); }

private:
    friend class NoteSnapshotUse;

    using NotesOwner = std::shared_ptr<const PublishedNotes>;
    using LanesOwner = std::shared_ptr<const PublishedCCLanes>;

    // Helpers that expect the mutex held (no store operation calls another while holding it).
    void publishNotes();
    void reclaimRetiredNotes();
    void publishCCLanes (std::int64_t version);
    void reclaimRetiredCCLanes();
    void advanceAndPublishCCLanes();
    static void giveDefaultExpressionCurves (NoteData& note);
    NoteData* findNoteLocked (std::int32_t id) noexcept;

    void releaseNotesSnapshot (const PublishedNotes* snapshot) noexcept;

    std::int32_t nextStackGroupId = 1;
    mutable std::mutex mutex;
    std::vector<NoteData> notes;
    std::int64_t notesVersion = 0;
    NotesOwner currentNotesOwner;
    std::vector<NotesOwner> retiredNotes;
    std::atomic<const PublishedNotes*> currentNotes { nullptr };
    std::atomic<const PublishedNotes*> notesInUse { nullptr };
    std::int32_t nextNoteId = 1;
    std::int32_t batchDepth = 0;      // open batches defer publishNotes to the outermost end
    bool publishPending = false;      // a publication was deferred by an open batch
    // (the undo and redo histories follow here)
    std::vector<CCLane> lanes;
    std::atomic<std::int64_t> lanesVersion { 1 };
    std::int32_t nextLaneId = 1;
    LanesOwner currentLanesOwner;
    std::vector<LanesOwner> retiredLanes;
    std::atomic<const PublishedCCLanes*> currentLanes { nullptr };
    std::atomic<const PublishedCCLanes*> lanesInUse { nullptr };
    bool lanesDirty = false;
    // (the audio thread's controller output cache follows here)

    // Lock-free mirror of the published note version, for pollers on any thread.
    std::atomic<std::uint64_t> publishedNotesVersion { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteSequence)
};

/** The audio thread's hold on the current PublishedNotes for one block. Move-only; the destructor
    releases a hold that is still open. The store has one in-use slot: one hold at a time, taken and
    released by the single audio-thread reader; every other reader copies (NoteSequence::getNotes). */
class NoteSnapshotUse
{
public:
    NoteSnapshotUse() noexcept = default;
    NoteSnapshotUse (NoteSnapshotUse&& other) noexcept;
    NoteSnapshotUse& operator= (NoteSnapshotUse&& other) noexcept;
    NoteSnapshotUse (const NoteSnapshotUse&) = delete;
    NoteSnapshotUse& operator= (const NoteSnapshotUse&) = delete;
    ~NoteSnapshotUse() { release(); }

    bool isHeld() const noexcept { return snapshot != nullptr; }
    /** The held snapshot's version (0 when nothing is held). */
    std::uint64_t version() const noexcept { return snapshot != nullptr ? snapshot->version : 0; }
    /** The held snapshot's notes (an empty vector when nothing is held). */
    const std::vector<NoteData>& notes() const noexcept;
    const NoteSequence::PublishedNotes* get() const noexcept { return snapshot; }
    /** Ends the hold: stores null into the in-use slot (release order); forgets sequence and pointer. */
    void release() noexcept;

private:
    friend class NoteSequence;
    NoteSnapshotUse (NoteSequence* s, const NoteSequence::PublishedNotes* p) noexcept : sequence (s), snapshot (p) {}

    NoteSequence* sequence = nullptr;
    const NoteSequence::PublishedNotes* snapshot = nullptr;
};
