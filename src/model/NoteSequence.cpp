// The note store: message-thread operations under the mutex, snapshot publication and reclaiming,
// and the audio thread's lock-free take and release.
#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>

namespace
{
    using Lock = std::lock_guard<std::mutex>;

    // What an empty hold reads: initialised before main, so the audio thread never meets a guard.
    const NoteList noNotes;
}

// ====================================================================================== construction

NoteSequence::NoteSequence()
{
    // Readers always find a snapshot: an empty one of version 0 for the notes, and one of the initial
    // lanes version for the lanes, so the first note publication yields version 1.
    auto firstNotes = std::make_shared<PublishedNotes>();
    firstNotes->version = 0;
    currentNotesOwner = firstNotes;
    currentNotes.exchange (firstNotes.get(), std::memory_order_seq_cst);
    publishedNotesVersion.store (0, std::memory_order_release);

    auto firstLanes = std::make_shared<PublishedCCLanes>();
    // lanesVersion starts at 1, so the first lane change after construction publishes version 2.
    firstLanes->version = lanesVersion.load (std::memory_order_acquire);
    currentLanesOwner = firstLanes;
    currentLanes.exchange (firstLanes.get(), std::memory_order_seq_cst);
}

// Frees the current and retired snapshots without consulting the in-use slots, so the audio thread
// must have stopped reading by then.
NoteSequence::~NoteSequence() = default;

// ====================================================================================== publication

void NoteSequence::publishNotes()
{
    // Inside a batch neither the version nor the snapshot changes; only the flag records that a
    // publication is owed. Readers keep seeing the state from before the batch.
    if (batchDepth > 0)
    {
        publishPending = true;
        return;
    }

    const auto v = static_cast<std::uint64_t> (notesVersion + 1);

    // One allocation for the snapshot and its shared-ownership record; the notes are shared.
    auto fresh = std::make_shared<PublishedNotes>();
    fresh->version = v;
    fresh->notes = notes.share();
    // The runs are collected before the pointer is exchanged, so the snapshot is complete when the
    // audio thread can first see it and is never written afterwards.
    fresh->notes.collectRuns (fresh->storedRuns, fresh->playedRuns, fresh->playedCount);
    fresh->idsFindableFromParts = fresh->notes.idsFindableFromParts();

    // The old snapshot moves to the retired list instead of being dropped, because the audio
    // thread may still be reading it through its raw pointer.
    if (currentNotesOwner != nullptr)
        retiredNotes.push_back (std::move (currentNotesOwner));

    currentNotesOwner = fresh;
    currentNotes.exchange (fresh.get(), std::memory_order_seq_cst);
    notesVersion = static_cast<std::int64_t> (v);
    // Stored after the exchange: a poller that reads version v here can rely on currentNotes
    // already pointing at snapshot v or a later one.
    publishedNotesVersion.store (v, std::memory_order_release);

    reclaimRetiredNotes();
}

void NoteSequence::reclaimRetiredNotes()
{
    // Sequentially consistent load: ordered after the exchange of currentNotes in publishNotes, so
    // either this load sees the reader's announcement or the reader's re-read sees the new pointer.
    const auto* inUse = notesInUse.load (std::memory_order_seq_cst);

    // The single slot protects at most one snapshot, so at most one retired entry survives. When
    // the slot is null no owner matches it and the whole list is freed.
    retiredNotes.erase (std::remove_if (retiredNotes.begin(), retiredNotes.end(),
                                        [inUse] (const NotesOwner& owner) { return owner.get() != inUse; }),
                        retiredNotes.end());
}

void NoteSequence::publishCCLanes (std::int64_t version)
{
    auto fresh = std::make_shared<PublishedCCLanes>();
    fresh->version = version;
    // A deep copy, unlike the shared notes: later in-place edits of the live lanes cannot reach a
    // published snapshot.
    fresh->lanes = lanes;

    if (currentLanesOwner != nullptr)
        retiredLanes.push_back (std::move (currentLanesOwner));

    currentLanesOwner = fresh;
    currentLanes.exchange (fresh.get(), std::memory_order_seq_cst);
    // The copy above already contains any lane edited in place, so housekeep has nothing left to
    // publish for it.
    lanesDirty = false;

    reclaimRetiredCCLanes();
}

void NoteSequence::reclaimRetiredCCLanes()
{
    // The same handshake as for the notes: this load must follow the exchange of currentLanes, or
    // a snapshot just announced by the reader could be freed.
    const auto* inUse = lanesInUse.load (std::memory_order_seq_cst);

    retiredLanes.erase (std::remove_if (retiredLanes.begin(), retiredLanes.end(),
                                        [inUse] (const LanesOwner& owner) { return owner.get() != inUse; }),
                        retiredLanes.end());
}

void NoteSequence::advanceAndPublishCCLanes()
{
    // fetch_add returns the value before the addition; the 1 added afterwards makes v the version
    // now stored.
    const auto v = lanesVersion.fetch_add (1, std::memory_order_acq_rel) + 1;
    publishCCLanes (v);
}

// ====================================================================================== helpers

void NoteSequence::giveDefaultExpressionCurves (NoteData& note)
{
    note.ensurePressureCurve();
    note.ensureSlideCurve();
    note.ensurePanCurve();
}

NoteData* NoteSequence::findNoteLocked (std::int32_t id)
{
    return notes.edit (id);
}

// ====================================================================================== notes

std::int32_t NoteSequence::addNote (NoteData note)
{
    Lock lock (mutex);
    // Any id the caller put in the note is overwritten; restoreNote is the way to keep one.
    note.id = nextNoteId++;
    giveDefaultExpressionCurves (note);
    const auto id = note.id;
    notes.append (std::move (note));
    publishNotes();
    return id;
}

std::int32_t NoteSequence::restoreNote (NoteData note)
{
    Lock lock (mutex);
    // The old id is kept only when it is positive and free. The counter then moves past it: with
    // nextNoteId 5, restoring id 7 makes it 8, while with nextNoteId 12 it stays 12, so no later
    // note gets the same id.
    if (note.id <= 0 || findNoteLocked (note.id) != nullptr)
        note.id = nextNoteId++;
    else
        nextNoteId = std::max (nextNoteId, note.id + 1);

    // Keeps a restored group from being handed out again by ensureStackGroup: group 4 with a
    // counter of 3 raises the counter to 5.
    if (note.stackGroup >= nextStackGroupId)
        nextStackGroupId = note.stackGroup + 1;

    const auto id = note.id;
    notes.append (std::move (note));
    publishNotes();
    return id;
}

std::int32_t NoteSequence::addNoteAt (std::int32_t noteNumber, double startBeat, double lengthBeats)
{
    // The note is built before the mutex is taken; only the id, the append and the publication
    // need the lock.
    NoteData note;
    note.noteNumber = noteNumber;
    note.startBeat = startBeat;
    note.lengthBeats = lengthBeats;
    giveDefaultExpressionCurves (note);

    Lock lock (mutex);
    note.id = nextNoteId++;
    const auto id = note.id;
    notes.append (std::move (note));
    publishNotes();
    return id;
}

std::vector<NoteData> NoteSequence::getNotes() const
{
    Lock lock (mutex);
    return notes.toVector();
}

NoteList NoteSequence::shareNotes()
{
    Lock lock (mutex);
    return notes.share();
}

void NoteSequence::copyNotesInto (std::vector<NoteData>& into) const
{
    Lock lock (mutex);
    into.resize (notes.size());
    auto target = into.begin();
    for (const auto& note : notes)
        *target++ = note;
}

std::int32_t NoteSequence::getNoteCount() const
{
    Lock lock (mutex);
    return static_cast<std::int32_t> (notes.size());
}

NoteData* NoteSequence::findNote (std::int32_t id)
{
    Lock lock (mutex);
    return findNoteLocked (id);
}

void NoteSequence::clearNotes()
{
    Lock lock (mutex);
    notes.clear();
    publishNotes();
}

void NoteSequence::replaceAllNotes (const std::vector<NoteData>& source)
{
    // The copy is made before the other overload locks the mutex. Locking here as well would
    // deadlock, since std::mutex is not recursive.
    replaceAllNotes (std::vector<NoteData> (source));
}

void NoteSequence::replaceAllNotes (std::vector<NoteData>&& source)
{
    Lock lock (mutex);
    notes.clear();

    for (auto& note : source)
    {
        // Numbering continues from the counter instead of restarting at 1, so an id remembered
        // from before the replacement does not name one of the new notes. With nextNoteId 11,
        // three notes become 11, 12 and 13.
        note.id = nextNoteId++;
        if (note.stackGroup >= nextStackGroupId)
            nextStackGroupId = note.stackGroup + 1;
        notes.append (std::move (note));
    }
    source.clear();

    publishNotes();
}

void NoteSequence::replaceAllNotes (NoteList&& source)
{
    Lock lock (mutex);

    // Renumbered in list order, so the ids stay ascending.
    source.editEach ([this] (NoteData& note)
                     {
                         note.id = nextNoteId++;
                         if (note.stackGroup >= nextStackGroupId)
                             nextStackGroupId = note.stackGroup + 1;
                     });
    notes = std::move (source);

    publishNotes();
}

void NoteSequence::setPitchPoints (std::int32_t id, const std::vector<PitchPoint>& points)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    // Taken before the points are replaced, because the decision to re-anchor the LFO spans rests
    // on the change in count. Swapping three points for three others skips re-anchoring and only
    // refits the spans.
    const auto oldCount = note->pitchPoints.size();
    note->pitchPoints = points;
    note->sortPitchPoints();

    if (note->pitchPoints.size() != oldCount)
        note->reanchorLfoSpans();

    note->refitLfoSpans();
    publishNotes();
}

void NoteSequence::setNoteVelocity (std::int32_t id, std::int32_t velocity)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return;

    note->velocity = std::clamp (velocity, minVelocity, maxVelocity);
    publishNotes();
}

void NoteSequence::scaleTimeAround (double pivotBeat, double factor)
{
    const double f = factor;
    const double a = pivotBeat;

    // A factor that is not a finite number is treated like a non-positive one: nothing to do.
    if (! std::isfinite (f) || f <= 0.0 || std::abs (f - 1.0) < scaleIdentityTolerance)
        return;

    // Maps a beat around the pivot and stops at beat 0. With pivot 4 and factor 2, beat 6 becomes
    // 8, while beat 1 would become -2 and is held at 0.
    const auto s = [a, f] (double x) { return std::max (0.0, (x - a) * f + a); };

    Lock lock (mutex);

    notes.editEach ([&s, f] (NoteData& n)
    {
        n.startBeat = s (n.startBeat);
        // A length is a distance, so it takes the factor without the pivot. It is not shortened
        // when the start was held at 0. The note's pitch points need no change because their times
        // are fractions of the note.
        n.lengthBeats = std::max (NoteData::minLengthBeats, f * n.lengthBeats);

        // A negative origin is left as it is; passing it through s could turn it into a real beat,
        // such as 0.
        if (n.curveOriginBeat >= 0.0)
            n.curveOriginBeat = s (n.curveOriginBeat);
    });

    // Lane points lie in beats, so their times follow the pivot mapping. The horizontal handles
    // scale as distances by the factor alone, and values and vertical handles stay.
    const auto scalePoint = [&s, f] (PitchPoint& p)
    {
        p.time = s (p.time);
        p.handleInX *= f;
        p.handleOutX *= f;
    };

    for (auto& lane : lanes)
    {
        for (auto& p : lane.points)
            scalePoint (p);

        for (auto& span : lane.lfoSpans)
        {
            span.t0 = s (span.t0);
            span.t1 = s (span.t1);

            // The rendered points are stored in beats of their own, so they must move together
            // with the span's ends.
            for (auto& p : span.renderedPoints)
                scalePoint (p);
        }
    }

    // Without lanes the lane version stays put. With lanes they are published at once even inside
    // a batch, where the note publication below is deferred.
    if (! lanes.empty())
        advanceAndPublishCCLanes();

    publishNotes();
}

std::int32_t NoteSequence::ensureStackGroup (std::int32_t id)
{
    Lock lock (mutex);
    auto* note = findNoteLocked (id);
    if (note == nullptr)
        return 0;

    // Groups are numbered from 1, so 0 and negative values mean that the note has none. A note
    // already in a group keeps it and uses up no number.
    if (note->stackGroup < 1)
        note->stackGroup = nextStackGroupId++;

    const auto group = note->stackGroup;
    publishNotes();
    return group;
}

std::int32_t NoteSequence::getNextNoteId() const
{
    Lock lock (mutex);
    return nextNoteId;
}

std::int32_t NoteSequence::getNextStackGroupId() const
{
    Lock lock (mutex);
    return nextStackGroupId;
}

// ====================================================================================== lanes

void NoteSequence::setCCLanes (std::vector<CCLane>& newLanes)
{
    Lock lock (mutex);
    lanes = std::move (newLanes);
    newLanes.clear();

    // Raises the counter above each incoming id, so a lane with id 6 makes the next id at least 7.
    // The counter is never lowered.
    for (const auto& lane : lanes)
        if (lane.id >= nextLaneId)
            nextLaneId = lane.id + 1;

    advanceAndPublishCCLanes();
}

std::vector<CCLane> NoteSequence::getCCLanes() const
{
    Lock lock (mutex);
    return lanes;
}

// ====================================================================================== housekeeping

void NoteSequence::housekeep()
{
    Lock lock (mutex);

    // Publishes under the version as it stands, without advancing it: editCCLane raises it when it
    // marks the lanes dirty.
    if (lanesDirty)
        publishCCLanes (lanesVersion.load (std::memory_order_acquire));

    // Runs even when nothing was published, since a snapshot spared earlier because it was in use
    // can be freed once the reader has let go.
    reclaimRetiredNotes();
    reclaimRetiredCCLanes();
}

std::vector<std::uint64_t> NoteSequence::getRetiredNoteVersions() const
{
    Lock lock (mutex);
    std::vector<std::uint64_t> versions;
    versions.reserve (retiredNotes.size());

    for (const auto& owner : retiredNotes)
        versions.push_back (owner->version);

    return versions;
}

std::size_t NoteSequence::getRetiredLaneSnapshotCount() const
{
    Lock lock (mutex);
    return retiredLanes.size();
}

// ====================================================================================== audio thread

NoteSnapshotUse NoteSequence::takeNotesSnapshot() noexcept
{
    for (;;)
    {
        // p is only a candidate here and must not be dereferenced until the re-read below confirms
        // it, as a writer may retire and free it before the announcement is seen.
        const auto* p = currentNotes.load (std::memory_order_seq_cst);
        // Sequential consistency keeps this store ahead of the re-read. With release order alone
        // the re-read could come first, and both sides could miss each other.
        notesInUse.store (p, std::memory_order_seq_cst);

        // An unchanged pointer means that p was still current after being announced, so later
        // reclaims spare it. Another pass is needed only when a writer published in between.
        if (currentNotes.load (std::memory_order_seq_cst) == p)
            return NoteSnapshotUse (this, p);
    }
}

void NoteSequence::releaseNotesSnapshot (const PublishedNotes*) noexcept
{
    // Release order makes the block's reads of the snapshot happen before a writer that sees null
    // frees it.
    notesInUse.store (nullptr, std::memory_order_release);
}

// ====================================================================================== NoteSnapshotUse

NoteSnapshotUse::NoteSnapshotUse (NoteSnapshotUse&& other) noexcept
    : sequence (other.sequence), snapshot (other.snapshot)
{
    // The source must forget the hold, or its destructor would clear the slot while this object
    // still reads the snapshot.
    other.sequence = nullptr;
    other.snapshot = nullptr;
}

NoteSnapshotUse& NoteSnapshotUse::operator= (NoteSnapshotUse&& other) noexcept
{
    // Without this test a self-assignment would release the hold and lose the snapshot.
    if (this != &other)
    {
        release();
        sequence = other.sequence;
        snapshot = other.snapshot;
        other.sequence = nullptr;
        other.snapshot = nullptr;
    }

    return *this;
}

const NoteList& NoteSnapshotUse::notes() const noexcept
{
    // The reference into a held snapshot is good only until release; the empty list lives for the
    // whole program.
    return snapshot != nullptr ? snapshot->notes : noNotes;
}

// ====================================================================================== PublishedNotes

NoteRuns NoteSequence::PublishedNotes::stored() const noexcept
{
    return NoteRuns (storedRuns.data(), storedRuns.size(), notes.size(), idsFindableFromParts);
}

NoteRuns NoteSequence::PublishedNotes::played() const noexcept
{
    // playedCount differs from notes.size() once a note is chopped: three notes, one of them cut
    // into four parts, give 3 stored and 6 played. The view points into this snapshot and must not
    // outlive the hold.
    return NoteRuns (playedRuns.data(), playedRuns.size(), playedCount, idsFindableFromParts);
}

void NoteSnapshotUse::release() noexcept
{
    // Both members are cleared below, so a second call, or the destructor after an explicit
    // release, leaves the slot alone and cannot end a newer hold.
    if (sequence != nullptr)
        sequence->releaseNotesSnapshot (snapshot);

    sequence = nullptr;
    snapshot = nullptr;
}
