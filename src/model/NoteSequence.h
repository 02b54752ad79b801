// The note store of one plug-in instance.
//
// Message-thread writers lock the store's mutex, edit the live list and publish an immutable
// snapshot {version + 1, a frozen share of the list}. The list shares its unchanged notes with every
// snapshot and undo entry (NoteList.h), and freezing builds on the writer's thread everything
// playback reads: the chop-expanded notes and the runs over them. The audio thread is the single
// lock-free reader: it announces the snapshot it reads in the in-use slot (NoteSnapshotUse) and
// clears the slot at the end of the block. Retired snapshots are freed only by writers (each
// publish and housekeep), never while the audio thread has them announced.
#pragma once

#include "model/CCLane.h"
#include "model/NoteData.h"
#include "model/NoteList.h"
#include "model/NoteRuns.h"
#include "model/UndoSnapshot.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class NoteSnapshotUse;

/** One move of NoteSequence::movePitchPoints: the point's index before the move, its new time
    (0..1) and value (semitones). */
struct PitchPointMove
{
    double value = 0.0;
    double time = 0.0;
    int index = 0;
};

class NoteSequence
{
public:
    /** The groove playback applies: the roll writes it from its live groove and reads it back. */
    using PlaybackGroove = ::PlaybackGroove;

    /** Immutable once published: the notes as they were, and the runs playback reads. */
    struct PublishedNotes
    {
        std::uint64_t version = 0;
        NoteList notes;
        std::vector<const NoteRun*> storedRuns;   // one per chunk: the notes as stored
        std::vector<const NoteRun*> playedRuns;   // one per chunk: chopped notes replaced by their parts
        std::size_t playedCount = 0;
        bool idsFindableFromParts = true;

        /** The notes as stored, in list order. */
        NoteRuns stored() const noexcept;
        /** The notes as played, in list order: each chopped note replaced in place by its parts. */
        NoteRuns played() const noexcept;
    };

    /** Immutable once published: a full copy of the live controller lanes. */
    struct PublishedCCLanes
    {
        std::int64_t version = 0;
        std::vector<CCLane> lanes;
    };

    static constexpr std::int32_t minVelocity = 1;
    static constexpr std::int32_t maxVelocity = 127;
    static constexpr std::int32_t minReleaseVelocity = 0;
    static constexpr std::int32_t maxReleaseVelocity = 127;
    static constexpr std::int32_t minNoteNumber = 0;
    static constexpr std::int32_t maxNoteNumber = 127;
    /** The fine pitch the roll's setter allows, in semitones either way. */
    static constexpr double maxMicroPitch = 0.5;
    /** Entries kept by each of the undo and redo histories; a push beyond drops the oldest. */
    static constexpr std::size_t maxUndoEntries = 100;
    /** Controller-lane rendering: events per block, evaluation points per block, lanes rendered. */
    static constexpr int maxCCEventsPerBlock = 128;
    static constexpr int maxCCEvaluationPoints = 8;
    static constexpr std::size_t ccOutputCacheSize = 1024;
    /** Factors this close to 1 leave the times alone (no lock, no publication). */
    static constexpr double scaleIdentityTolerance = 1.0e-12;

    /** Publishes the first empty note snapshot (version 0) and lane snapshot (version 1). The owner
        makes sure that the audio thread no longer reads before destroying the store. */
    NoteSequence();
    ~NoteSequence();

    // ---------------------------------------------------------------- message thread: notes
    /** Gives the note the next id and default expression curves where empty; appends; publishes. */
    std::int32_t addNote (NoteData note);
    /** Adds a note that was taken out earlier under its old id when no note holds that id now,
        else under a new one; returns the id it got. */
    std::int32_t restoreNote (NoteData note);
    /** Appends a default note with these values (unchanged, not clamped), next id, default curves. */
    std::int32_t addNoteAt (std::int32_t noteNumber, double startBeat, double lengthBeats);
    /** A copy of the live notes, taken under the mutex. */
    std::vector<NoteData> getNotes() const;
    /** The live notes as a list that shares every note with the store, taken under the mutex: it
        freezes them as a publication does, so later edits copy what they change and the list
        keeps the notes as they were. A reader that only reads (the state writer) copies no note;
        the notes it holds last are freed on its thread. */
    NoteList shareNotes();
    /** The same copy assigned over the notes `into` holds, so their buffers are reused: a mirror
        of a big sketch kept in step allocates nothing while its notes keep their sizes. */
    void copyNotesInto (std::vector<NoteData>& into) const;
    std::int32_t getNoteCount() const;
    /** Pointer to the live note for an edit in place (message thread only). Valid until the next
        call on the store; the edit reaches the snapshot with the next publication. */
    NoteData* findNote (std::int32_t id);
    void clearNotes();
    /** Replaces every note by copies with fresh ids; raises nextStackGroupId above the groups in use. */
    void replaceAllNotes (const std::vector<NoteData>& source);
    /** The same, taking the notes over instead of copying them. */
    void replaceAllNotes (std::vector<NoteData>&& source);
    /** The same, taking over the notes of the list in its order (a list that shares nothing with
        another gives them up without a copy). */
    void replaceAllNotes (NoteList&& source);
    void setPitchPoints (std::int32_t id, const std::vector<PitchPoint>& points);
    void setNoteVelocity (std::int32_t id, std::int32_t velocity);
    /** Scales every note and lane time around a pivot beat (stretch to tempo). */
    void scaleTimeAround (double pivotBeat, double factor);
    /** Gives the note the next stack group when it has none (0 or below); publishes; returns its
        group. An unknown id returns 0 and publishes nothing. */
    std::int32_t ensureStackGroup (std::int32_t id);

    // ---------------------------------------------------------------- message thread: note mutators
    // Common rules: the id comes first; the mutex is held for the call; the first note with the id
    // is edited; an unknown id or an index out of range changes and publishes nothing; values are
    // clamped, never rejected; a change publishes (deferred while a batch is open). None pushes an
    // undo snapshot: the caller pushes one before each user-visible edit (a drag at its start).

    /** Copies every field of `content` into the note, which keeps its own id. */
    void replaceNote (std::int32_t id, const NoteData& content);
    /** Removes the notes named in `removeIds` and appends `added` as new notes (fresh ids, default
        expression curves where empty); `added` is updated in place to mirror what was stored.
        Publishes once; returns the new ids. */
    std::set<std::int32_t> replaceNotes (const std::set<std::int32_t>& removeIds, std::vector<NoteData>& added);
    /** Moves and resizes the note (start >= 0, length >= 1/64) so that its curves, spans and free
        chop range keep their beats. */
    void setNoteTiming (std::int32_t id, double startBeat, double lengthBeats);
    /** Sets the length (>= 1/64) and leaves the curves alone: they stretch with the note. */
    void setNoteLengthOnly (std::int32_t id, double lengthBeats);
    /** Copies the note onto the other notes of its stack group; each keeps its id, noteNumber and
        startBeat. Publishes only when a note was overwritten. */
    void propagateToStackGroup (std::int32_t id);

    /** Batches nest; note publications inside one are deferred to the outermost endBatch, which
        publishes once when anything changed. Lane publications are never deferred. */
    void beginBatch();
    void endBatch();

    void setReleaseVelocity (std::int32_t id, std::int32_t releaseVelocity);
    void setNoteColours (std::int32_t id, std::uint32_t colourA, std::uint32_t colourB);
    void clearNoteColours (std::int32_t id);
    void setNoteUsesDefaultDesign (std::int32_t id, bool usesDefault);
    void setNoteExpressionColouring (std::int32_t id, std::int32_t mode, std::int32_t gradient);
    /** Stores the stops and selects them (expressionGradient = -1). */
    void setGradientStops (std::int32_t id, const std::vector<GradientStop>& stops);
    void setNoteExpressionCCLane (std::int32_t id, std::int32_t laneId);
    void setNoteLineWidth (std::int32_t id, float width);
    void setNotePointColour (std::int32_t id, std::uint32_t colour);
    void clearNotePointColour (std::int32_t id);

    // The roll's whole-note edits.
    /** Removes every note with the id; publishes even when none had it. */
    void removeNote (std::int32_t id);
    /** Sets the length (>= 1/64) keeping points at their beats where they fit; expression curves
        never edited are reset to their flat defaults. */
    void setNoteLength (std::int32_t id, double lengthBeats);
    void setNoteGhosted (std::int32_t id, bool ghosted);
    /** noteNumber clamped to 0..127, start to 0 or more (a NaN start becomes 0). */
    void moveNote (std::int32_t id, std::int32_t noteNumber, double startBeat);
    /** microPitch clamped to -0.5..0.5. */
    void setNoteMicroPitch (std::int32_t id, double semitones);
    /** Folds the rounded pitch at the curve's start into noteNumber (when it stays inside 0..127)
        and shifts the curve and pitch LFO spans back; true when the note changed. */
    bool rebaseNoteToCurveStart (std::int32_t id);
    /** Gives the pitch curve a point (0, 0) when it is empty or starts after 0.01, shifting anchors. */
    void ensurePitchStartPoint (std::int32_t id);
    /** Cuts the note in two at a beat (not within 0.01 beat of either end): the note is removed and
        the left and right parts are appended with fresh ids. Returns (left id, right id), or
        (-1, -1) when nothing was cut. */
    std::pair<std::int32_t, std::int32_t> splitNoteAt (std::int32_t id, double beat);

    // ---------------------------------------------------------------- message thread: pitch points
    /** Inserts a plain point before points of equal time (time and value unclamped); shifts the
        anchors at or after it; returns its index, -1 for an unknown id. */
    int insertPitchPoint (std::int32_t id, double time, double value);
    /** Gives the curve a start point and an automatic end point; publishes only when it changed. */
    void ensurePitchCurveEnds (std::int32_t id);
    /** Time clamped to 0..1; reorders (remapping anchors) when the point passed a neighbour;
        returns the point's index after the move, -1 for an unknown id or index. */
    int movePitchPoint (std::int32_t id, int index, double time, double value);
    /** Time kept 0.001 inside the neighbours; the order never changes. */
    void movePitchPointBetweenNeighbours (std::int32_t id, int index, double time, double value);
    /** Moves several points, each bounded by the points that do not move; moves with an invalid
        index are ignored. */
    void movePitchPoints (std::int32_t id, const std::vector<PitchPointMove>& moves);
    /** Deletes the point; removing the first or last point trims the note so that nothing moves
        in time. */
    void removePitchPoint (std::int32_t id, int index);
    /** Sets the value and makes the point an ordinary one (origin cleared). */
    void setPitchPointValue (std::int32_t id, int index, double value);
    void clearPitchPointOrigin (std::int32_t id, int index);
    void setPitchPointHandles (std::int32_t id, int index, double handleInX, double handleInY,
                               double handleOutX, double handleOutY);
    void setPitchPointHandle (std::int32_t id, int index, bool incoming, double x, double y);
    /** Never publishes: the flag reaches the snapshot with the next publication. */
    void setPitchPointHandlesBroken (std::int32_t id, int index, bool broken);
    /** Zero handles (publishes) then handles not broken, each under its own lock. */
    void clearPitchPointHandles (std::int32_t id, int index);
    /** Adds the offset to every pitch point's value (LFO spans untouched); publishes also for an
        empty curve. */
    void offsetPitchCurve (std::int32_t id, double semitones);
    /** Moves noteNumber to the semitone nearest to the curve's first point value. */
    void rebaseNoteToNearestSemitone (std::int32_t id);

    // ---------------------------------------------------------------- message thread: expression curves
    // Each sets the curve's edited flag. Inserting or replacing a curve leaves the expression LFO
    // anchors as they are; removing a point fixes the anchors of spans of that curve.
    void setPressurePoints (std::int32_t id, const std::vector<PitchPoint>& points);
    void setSlidePoints (std::int32_t id, const std::vector<PitchPoint>& points);
    void setPanPoints (std::int32_t id, const std::vector<PitchPoint>& points);
    /** Appends (time unclamped, value clamped 0..1) and sorts by time. */
    void insertPressurePoint (std::int32_t id, double time, double value);
    void insertSlidePoint (std::int32_t id, double time, double value);
    void insertPanPoint (std::int32_t id, double time, double value);
    /** Time kept 0.001 inside the neighbours, value clamped 0..1. */
    void movePressurePoint (std::int32_t id, int index, double time, double value);
    void moveSlidePoint (std::int32_t id, int index, double time, double value);
    void movePanPoint (std::int32_t id, int index, double time, double value);
    void removePressurePoint (std::int32_t id, int index);
    void removeSlidePoint (std::int32_t id, int index);
    void removePanPoint (std::int32_t id, int index);

    // ---------------------------------------------------------------- message thread: LFO spans
    /** Appends the span after deleting every span it overlaps (spans that only touch stay). */
    void addNoteLfoSpan (std::int32_t id, const LfoSpan& span);
    void removeNoteLfoSpan (std::int32_t id, int index);
    /** Writes the span's rendered points into the pitch curve (replacing the points inside it) and
        deletes the span; a span without rendered points is only deleted. */
    void bakeNoteLfoSpan (std::int32_t id, int index);
    void setNoteLfoRenderedPoints (std::int32_t id, int index, const std::vector<PitchPoint>& points);
    void setNoteLfoShapePoints (std::int32_t id, int index, const std::vector<PitchPoint>& points);
    void setNoteLfoDepthPoints (std::int32_t id, int index, const std::vector<PitchPoint>& points);
    void setNoteLfoSpeedPoints (std::int32_t id, int index, const std::vector<PitchPoint>& points);
    void setNoteLfoCycles (std::int32_t id, int index, double cycles);
    void setNoteLfoDepth (std::int32_t id, int index, double depth);
    /** Appends the span after deleting every span of the same type that it overlaps. */
    void addExpressionLfoSpan (std::int32_t id, const ExpressionLfoSpan& span);
    void removeExpressionLfoSpan (std::int32_t id, int index);

    // ---------------------------------------------------------------- message thread: chop
    /** Chop off and default chop settings; the curves stay. */
    void clearChop (std::int32_t id);
    /** Replaces a chopped note by real notes (before part, slices, after part) appended with fresh
        ids; returns them. Empty, and nothing changed, for an unknown id, a note without chop, or too
        few slice times. Holds the mutex only to copy the note and to commit. */
    std::set<std::int32_t> bakeChop (std::int32_t id);

    // ---------------------------------------------------------------- message thread: undo
    /** Remembers the current notes and lanes (at most 100 entries); empties the redo history. */
    void pushUndoSnapshot();
    /** The same, with state outside the store that undo and redo of this step turn back too. */
    void pushUndoSnapshot (std::shared_ptr<UndoAttachment> attachment);
    /** Remembers the notes, lanes and groove at the start of a gesture that may end up changing
        nothing, without touching either history. While one is held a second call keeps the first,
        so that the whole gesture forms one step. */
    void holdUndoSnapshot();
    /** Ends the held snapshot: it becomes an undo step (and the redo history is emptied) when the
        notes, lanes or groove now differ from it; otherwise it is forgotten. pushUndoSnapshot, undo
        and redo settle it first, so steps keep their order. */
    void settleHeldUndoSnapshot();
    /** Takes back what the gesture changed since its held start: the notes, lanes and groove become
        the held ones again and the start stays held; neither history changes. False, with nothing
        changed, when no start is held. */
    bool restoreHeldUndoSnapshot();
    void undo();
    void redo();
    /** The serial of the newest undo entry (0 when there is none), to be handed to undoIfNewest. */
    std::uint64_t getNewestUndoSerial() const;
    /** Undoes as undo does, but only when the newest entry (after a held start is settled) is the
        one with this serial; false, with nothing changed, when another step came after it. */
    bool undoIfNewest (std::uint64_t serial);
    /** True when the undo history holds a step, or a held start differs from the state now (undo
        then settles it first). */
    bool canUndo() const;
    bool canRedo() const;

    void setPlaybackGroove (const PlaybackGroove& groove);
    PlaybackGroove getPlaybackGroove() const;
    /** Empties both histories; a restored project starts without the previous one's steps. */
    void clearUndoHistory();

    /** Version of the last published note snapshot (lock-free, any thread). */
    std::uint64_t getNotesVersion() const noexcept { return publishedNotesVersion.load (std::memory_order_acquire); }

    // ---------------------------------------------------------------- message thread: lanes
    /** The lanes become `newLanes` (moved in); nextLaneId is raised above their ids; lanes published. */
    void setCCLanes (std::vector<CCLane>& newLanes);
    std::vector<CCLane> getCCLanes() const;
    std::int64_t getCCLanesVersion() const noexcept { return lanesVersion.load (std::memory_order_acquire); }
    /** Appends a lane (next id, channel 1, palette colour, default value 0.5); returns its id. */
    std::int32_t addCCLane (std::int32_t cc, const juce::String& name);
    /** Removes every lane with the id; publishes when the number of lanes changed. */
    void removeCCLane (std::int32_t laneId);
    /** Pointer to the live lane for an in-place edit on the message thread (valid until lanes are
        added or removed), or null. Marks the lanes dirty and advances the version; the next
        housekeep publishes them. */
    CCLane* editCCLane (std::int32_t laneId);
    /** Appends points (stable sort by time); span anchors follow their points. */
    void addCCLanePoints (std::int32_t laneId, const std::vector<PitchPoint>& points);
    /** The lane's points become `newPoints`; spans whose anchor times are not found among them are
        removed, the others re-anchored. */
    void reanchorCCLaneLfos (std::int32_t laneId, const std::vector<PitchPoint>& newPoints);

    // Lane point edits; each publishes the lanes for a known lane and a valid index.
    /** The points with from <= time <= to, in point order; changes nothing. */
    std::vector<CCLanePointRef> findCCLanePointsInRange (std::int32_t laneId, double from, double to) const;
    /** Inserts before the first point at or after the beat (value clamped 0..1); anchors follow. */
    void insertCCLanePoint (std::int32_t laneId, double beat, double value);
    void removeCCLanePoint (std::int32_t laneId, int index);
    /** Beat stored as passed (no re-sort), value clamped 0..1. */
    void moveCCLanePoint (std::int32_t laneId, int index, double beat, double value);
    /** One drag step: the collected points move from offset `previousOffset` to `newOffset` (never
        below beat 0), the points are re-sorted and their spans follow. */
    void commitCCLanePointDrag (std::int32_t laneId, const std::vector<CCLanePointRef>& refs,
                                double previousOffset, double newOffset);
    void setCCLaneLabel (std::int32_t laneId, const juce::String& label);

    // ---------------------------------------------------------------- message thread: housekeeping
    /** Publishes lanes edited in place and frees the retired snapshots that the audio thread let go. */
    void housekeep();

    // ---------------------------------------------------------------- audio thread (single reader)
    /** Takes the current note snapshot: announce in the in-use slot, re-read until stable. Lock-free,
        never allocates; release the hold at the end of the block (NoteSnapshotUse::release). */
    NoteSnapshotUse takeNotesSnapshot() noexcept;

    /** Renders the lanes at `pointCount` (at most 8) evaluation beats of the block into at most 128
        events, sending a lane's value only when its integer form changed since the last one sent.
        Takes and releases the lane snapshot within the call; lock-free, allocation-free. Returns the
        number of events; event i goes out at sample offset eventOffsets[i]. */
    int renderCCLanes (const double* beats, const std::int32_t* sampleOffsets, int pointCount,
                       CCLaneEvent* events, std::int32_t* eventOffsets) noexcept;
    /** Forgets every value sent, so that each lane sends its value again (stop or reset). */
    void resetCCCache() noexcept;

    // ---------------------------------------------------------------- inspection (tests, diagnostics)
    /** The counters that hand out note ids and stack groups, read under the mutex. */
    std::int32_t getNextNoteId() const;
    std::int32_t getNextStackGroupId() const;
    /** Versions of the retired note snapshots still kept (in list order), read under the mutex. */
    std::vector<std::uint64_t> getRetiredNoteVersions() const;
    std::size_t getRetiredLaneSnapshotCount() const;
    /** The undo steps, a held snapshot counted as one (at most maxUndoEntries). */
    std::size_t getUndoCount() const;
    std::size_t getRedoCount() const;
    /** The current lane snapshot (message thread; the shared owner keeps it alive while held). */
    std::shared_ptr<const PublishedCCLanes> getPublishedCCLanes() const;
    /** The snapshot named by the in-use slot, or null. */
    const PublishedNotes* getNotesInUse() const noexcept { return notesInUse.load (std::memory_order_acquire); }

private:
    friend class NoteSnapshotUse;

    using NotesOwner = std::shared_ptr<const PublishedNotes>;
    using LanesOwner = std::shared_ptr<const PublishedCCLanes>;

    // Helpers that expect the mutex held (no store operation calls another while holding it).
    void publishNotes();
    void reclaimRetiredNotes();
    template <typename Edit>
    void editNoteLfoSpan (std::int32_t id, int index, Edit&& edit);
    void publishCCLanes (std::int64_t version);
    void reclaimRetiredCCLanes();
    void advanceAndPublishCCLanes();
    static void giveDefaultExpressionCurves (NoteData& note);
    /** The live note made private for an edit (copied when a snapshot or undo entry shares it). */
    NoteData* findNoteLocked (std::int32_t id);
    CCLane* findLaneLocked (std::int32_t laneId) noexcept;
    std::shared_ptr<UndoAttachment> restoreFromHistory (std::deque<UndoSnapshot>& from, std::deque<UndoSnapshot>& to);
    void settleHeldUndoLocked();
    bool heldDiffersLocked (const UndoSnapshot& held) const;
    // The three expression curves share one implementation, chosen by kind.
    void setExpressionPoints (std::int32_t id, ExpressionKind kind, const std::vector<PitchPoint>& points);
    void insertExpressionPoint (std::int32_t id, ExpressionKind kind, double time, double value);
    void moveExpressionPoint (std::int32_t id, ExpressionKind kind, int index, double time, double value);
    void removeExpressionPoint (std::int32_t id, ExpressionKind kind, int index);

    void releaseNotesSnapshot (const PublishedNotes* snapshot) noexcept;

    std::int32_t nextStackGroupId = 1;
    mutable std::mutex mutex;
    NoteList notes;
    std::int64_t notesVersion = 0;
    NotesOwner currentNotesOwner;
    std::vector<NotesOwner> retiredNotes;
    std::atomic<const PublishedNotes*> currentNotes { nullptr };
    std::atomic<const PublishedNotes*> notesInUse { nullptr };
    std::int32_t nextNoteId = 1;
    std::int32_t batchDepth = 0;      // open batches defer publishNotes to the outermost end
    bool publishPending = false;      // a publication was deferred by an open batch
    std::deque<UndoSnapshot> undoHistory;   // newest at the back
    std::deque<UndoSnapshot> redoHistory;
    std::optional<UndoSnapshot> heldUndo;   // a gesture's start that is not a step yet
    std::uint64_t nextUndoSerial = 1;
    std::vector<CCLane> lanes;
    std::atomic<std::int64_t> lanesVersion { 1 };
    std::int32_t nextLaneId = 1;
    LanesOwner currentLanesOwner;
    std::vector<LanesOwner> retiredLanes;
    std::atomic<const PublishedCCLanes*> currentLanes { nullptr };
    std::atomic<const PublishedCCLanes*> lanesInUse { nullptr };
    bool lanesDirty = false;
    PlaybackGroove playbackGroove;

    // The audio thread's controller output cache: touched only by renderCCLanes and resetCCCache,
    // which run on the audio thread alone, so it needs neither the mutex nor atomics.
    struct CCOutputCacheEntry
    {
        std::int32_t laneId = -1;
        std::int32_t lastSent = -1;   // -1: nothing sent since the last (re)build or reset
    };
    std::array<CCOutputCacheEntry, ccOutputCacheSize> ccOutputCache {};
    std::size_t ccOutputCacheCount = 0;
    std::int64_t ccOutputCacheVersion = 0;

    // Lock-free mirror of the published note version, for pollers on any thread.
    std::atomic<std::uint64_t> publishedNotesVersion { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteSequence)
};

/** The audio thread's hold on the current PublishedNotes for one block. Move-only; the destructor
    releases a hold that is still open. The store has one in-use slot: one hold at a time, taken and
    released by the single audio-thread reader; every other reader copies (NoteSequence::getNotes)
    or shares the live notes (NoteSequence::shareNotes). */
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
    /** The held snapshot's notes (an empty list when nothing is held). */
    const NoteList& notes() const noexcept;
    /** The notes as stored and as played (empty views when nothing is held). */
    NoteRuns stored() const noexcept { return snapshot != nullptr ? snapshot->stored() : NoteRuns(); }
    NoteRuns played() const noexcept { return snapshot != nullptr ? snapshot->played() : NoteRuns(); }
    const NoteSequence::PublishedNotes* get() const noexcept { return snapshot; }
    /** Ends the hold: stores null into the in-use slot (release order); forgets sequence and pointer. */
    void release() noexcept;

private:
    friend class NoteSequence;
    NoteSnapshotUse (NoteSequence* s, const NoteSequence::PublishedNotes* p) noexcept : sequence (s), snapshot (p) {}

    NoteSequence* sequence = nullptr;
    const NoteSequence::PublishedNotes* snapshot = nullptr;
};
