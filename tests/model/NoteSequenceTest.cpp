// The note store: snapshot versions, reclaiming of retired snapshots, and the note operations.
#include <gtest/gtest.h>

#include "model/NoteSequence.h"

#include <type_traits>

namespace
{
    // The anonymous namespace keeps this helper local to its file, so it cannot clash at link time
    // with a helper of the same name in another test file.
    PitchPoint pt (double t, double v)
    {
        return PitchPoint (t, v);
    }

    // EXPECT_EQ deduces the types of its arguments, which fails for a bare braced list. This gives
    // the list the vector type it is compared with.
    std::vector<std::uint64_t> versions (std::initializer_list<std::uint64_t> v)
    {
        return v;
    }
} // namespace

// ======================================================================================== construction

TEST (NoteSequence, ConstructionPublishesEmptySnapshotVersionZero)
{
    static_assert (std::is_default_constructible_v<NoteSequence>);

    NoteSequence seq;
    // A snapshot exists from construction on, so a reader can take one before the first edit and
    // gets an empty list instead of nothing.
    EXPECT_EQ (seq.getNotesVersion(), 0u);
    EXPECT_EQ (seq.getNoteCount(), 0);
    EXPECT_EQ (seq.getNextNoteId(), 1);
    EXPECT_EQ (seq.getNextStackGroupId(), 1);
    // Lanes have a version counter of their own. It starts at 1, while the notes version starts at
    // 0.
    EXPECT_EQ (seq.getCCLanesVersion(), 1);
    EXPECT_TRUE (seq.getRetiredNoteVersions().empty());
    EXPECT_EQ (seq.getNotesInUse(), nullptr);

    // Taking a snapshot also announces it: getNotesInUse() returns the same pointer until the hold
    // is released. The store relies on this to know which snapshot it must not free.
    auto use = seq.takeNotesSnapshot();
    ASSERT_TRUE (use.isHeld());
    EXPECT_EQ (use.version(), 0u);
    EXPECT_TRUE (use.notes().empty());
    EXPECT_EQ (seq.getNotesInUse(), use.get());
    use.release();
    EXPECT_FALSE (use.isHeld());
    EXPECT_EQ (seq.getNotesInUse(), nullptr);

    seq.addNoteAt (60, 0.0, 1.0);
    EXPECT_EQ (seq.getNotesVersion(), 1u);
}

TEST (NoteSequence, VersionAdvancesOncePerPublish)
{
    NoteSequence seq;
    std::uint64_t expected = 0;
    // Compares the store's counter with the version stamped on a freshly taken snapshot. The hold
    // ends with the lambda, so it does not keep a snapshot alive across the next operation.
    const auto expectStep = [&] (const char* what)
    {
        ++expected;
        EXPECT_EQ (seq.getNotesVersion(), expected) << what;
        auto use = seq.takeNotesSnapshot();
        EXPECT_EQ (use.version(), expected) << what;
    };

    const auto id = seq.addNoteAt (60, 0.0, 1.0);
    expectStep ("addNoteAt");
    seq.addNote (NoteData {});
    expectStep ("addNote");
    seq.setNoteVelocity (id, 90);
    expectStep ("setNoteVelocity");
    seq.setPitchPoints (id, { pt (0.0, 0.0), pt (1.0, 2.0) });
    expectStep ("setPitchPoints");
    seq.scaleTimeAround (0.0, 2.0);
    expectStep ("scaleTimeAround");
    seq.ensureStackGroup (id);
    expectStep ("ensureStackGroup");
    // One publication covers the whole list, however many notes are replaced.
    seq.replaceAllNotes (seq.getNotes());
    expectStep ("replaceAllNotes");
    seq.clearNotes();
    expectStep ("clearNotes");
    seq.clearNotes();
    expectStep ("clearNotes of nothing");

    // Unknown ids publish nothing; housekeeping publishes no notes.
    seq.setNoteVelocity (999, 10);
    seq.setPitchPoints (999, { pt (0.0, 1.0) });
    EXPECT_EQ (seq.ensureStackGroup (999), 0);
    seq.housekeep();
    // Factors of 1, -1 and 0 are turned away before anything is published. The reason is the
    // factor and not the empty store, since scaling by 2 publishes even when there are no notes.
    seq.scaleTimeAround (0.0, 1.0);
    seq.scaleTimeAround (0.0, -1.0);
    seq.scaleTimeAround (0.0, 0.0);
    EXPECT_EQ (seq.getNotesVersion(), expected);
}

TEST (NoteSequence, SnapshotIsAFullImmutableCopy)
{
    NoteSequence seq;
    const auto a = seq.addNoteAt (62, 1.0, 2.0);
    // The hold spans both edits below. They change the live notes and publish new snapshots, while
    // this one keeps its single note with the default velocity of 100.
    auto use = seq.takeNotesSnapshot();
    ASSERT_EQ (use.notes().size(), 1u);
    EXPECT_EQ (use.notes()[0].id, a);
    EXPECT_EQ (use.notes()[0].noteNumber, 62);

    seq.setNoteVelocity (a, 5);
    seq.addNoteAt (64, 0.0, 1.0);

    // The held snapshot is unchanged; a new take sees the change.
    EXPECT_EQ (use.notes().size(), 1u);
    EXPECT_EQ (use.notes()[0].velocity, 100);
    use.release();

    auto fresh = seq.takeNotesSnapshot();
    ASSERT_EQ (fresh.notes().size(), 2u);
    EXPECT_EQ (fresh.notes()[0].velocity, 5);
}

TEST (NoteSequence, CopyIntoAVectorOfAnySizeLeavesExactlyTheLiveNotes)
{
    NoteSequence seq;
    for (int i = 0; i < 5; ++i)
        seq.addNoteAt (60 + i, i, 1.0);
    // Only the third note gets a pitch curve. The others must end up with none, so a curve left
    // over from an element that is reused would be noticed.
    seq.setPitchPoints (seq.getNotes()[2].id, { pt (0.0, 0.0), pt (1.0, 2.0) });

    // A vector that held fewer, as many and more notes (with curves of their own) before.
    for (const std::size_t held : { 0u, 3u, 5u, 9u })
    {
        std::vector<NoteData> into (held);
        // Three points per old note differ from both right answers, two for the third note and
        // none for the rest, so leftovers show in the size check.
        for (auto& n : into)
            n.pitchPoints = { pt (0.0, 5.0), pt (0.5, 6.0), pt (1.0, 7.0) };

        seq.copyNotesInto (into);
        const auto expected = seq.getNotes();
        ASSERT_EQ (into.size(), 5u) << held;
        for (std::size_t i = 0; i < into.size(); ++i)
        {
            EXPECT_EQ (into[i].id, expected[i].id) << held;
            EXPECT_EQ (into[i].noteNumber, 60 + (int) i) << held;
            EXPECT_EQ (into[i].pitchPoints.size(), expected[i].pitchPoints.size()) << held << ", note " << i;
        }
        EXPECT_EQ (into[2].pitchPoints.back().value, 2.0) << held;
    }
}

// ======================================================================================== reclaiming

TEST (NoteSequence, RetiredSnapshotsAreFreedAtOnceWhenNotAnnounced)
{
    // Each add retires the snapshot before it. Nobody has announced one, so the same publication
    // can free it and nothing piles up.
    NoteSequence seq;
    for (int i = 0; i < 5; ++i)
        seq.addNoteAt (60 + i, i, 1.0);

    EXPECT_TRUE (seq.getRetiredNoteVersions().empty());
}

TEST (NoteSequence, AnnouncedSnapshotSurvivesUntilReleasedThenNextPublishFreesIt)
{
    NoteSequence seq;
    seq.addNoteAt (60, 0.0, 1.0);
    seq.addNoteAt (61, 1.0, 1.0);
    seq.addNoteAt (62, 2.0, 1.0);
    ASSERT_EQ (seq.getNotesVersion(), 3u);

    // Version 3 is announced from here on. Publishing 4 retires it but must keep it; publishing 5
    // and 6 retires 4 and 5, which nobody holds, so they go at once.
    auto use = seq.takeNotesSnapshot();
    ASSERT_EQ (use.version(), 3u);
    const auto* held = use.get();

    seq.addNoteAt (63, 3.0, 1.0); // 4
    seq.addNoteAt (64, 4.0, 1.0); // 5
    seq.addNoteAt (65, 5.0, 1.0); // 6
    EXPECT_EQ (seq.getNotesVersion(), 6u);
    EXPECT_EQ (seq.getRetiredNoteVersions(), versions ({ 3 })); // 4 and 5 freed, 6 current

    // Housekeeping keeps it too while it is announced.
    seq.housekeep();
    EXPECT_EQ (seq.getRetiredNoteVersions(), versions ({ 3 }));

    // Still intact: readable, same content.
    EXPECT_EQ (use.get(), held);
    ASSERT_EQ (use.notes().size(), 3u);
    EXPECT_EQ (use.notes()[2].noteNumber, 62);

    // Releasing only withdraws the announcement. The memory is freed later by a publication or by
    // housekeep(), which keeps deallocation off the thread that reads the notes.
    use.release();
    EXPECT_EQ (seq.getRetiredNoteVersions(), versions ({ 3 })); // the audio thread frees nothing

    seq.addNoteAt (66, 6.0, 1.0); // 7: frees 3
    EXPECT_TRUE (seq.getRetiredNoteVersions().empty());
}

TEST (NoteSequence, HousekeepFreesReleasedSnapshot)
{
    NoteSequence seq;
    seq.addNoteAt (60, 0.0, 1.0);
    auto use = seq.takeNotesSnapshot();
    seq.addNoteAt (61, 0.0, 1.0);
    seq.addNoteAt (62, 0.0, 1.0);
    // Version 1 is held and version 2 was freed when 3 was published, so only 1 is waiting.
    EXPECT_EQ (seq.getRetiredNoteVersions(), versions ({ 1 }));
    use.release();
    // Frees retired snapshots without an edit. Otherwise a released snapshot would stay in memory
    // until the next publication.
    seq.housekeep();
    EXPECT_TRUE (seq.getRetiredNoteVersions().empty());
    EXPECT_EQ (seq.getNotesVersion(), 3u); // housekeeping published nothing
}

TEST (NoteSequence, HeldCurrentSnapshotIsNeverRetired)
{
    NoteSequence seq;
    seq.addNoteAt (60, 0.0, 1.0);
    auto use = seq.takeNotesSnapshot();
    // A snapshot joins the retired list when a newer one replaces it, so the current one is not on
    // the list, whether held or not.
    seq.housekeep();
    EXPECT_TRUE (seq.getRetiredNoteVersions().empty());
    EXPECT_EQ (use.version(), 1u);
}

TEST (NoteSequence, SnapshotUseMovesAndReleasesOnDestruction)
{
    NoteSequence seq;
    seq.addNoteAt (60, 0.0, 1.0);

    {
        auto a = seq.takeNotesSnapshot();
        // The announcement moves along with the hold: getNotesInUse() keeps returning the same
        // snapshot, now owned by b. At no point is it unprotected.
        NoteSnapshotUse b = std::move (a);
        EXPECT_FALSE (a.isHeld()); // NOLINT(bugprone-use-after-move)
        // An empty hold reports version 0, the same number as the snapshot made at construction.
        // Use isHeld() to tell the two apart.
        EXPECT_EQ (a.version(), 0u);
        EXPECT_TRUE (a.notes().empty());
        ASSERT_TRUE (b.isHeld());
        EXPECT_EQ (seq.getNotesInUse(), b.get());
        // The emptied source must not withdraw the announcement that b now owns, or the store
        // could free a snapshot that is still being read.
        a.release(); // releasing an empty hold does nothing
        EXPECT_EQ (seq.getNotesInUse(), b.get());
    }

    // The destructor of b released the hold at the end of the block, with no explicit call.
    EXPECT_EQ (seq.getNotesInUse(), nullptr);

    NoteSnapshotUse c;
    EXPECT_FALSE (c.isHeld());
    c = seq.takeNotesSnapshot();
    EXPECT_TRUE (c.isHeld());
    c.release();
    // A second release has no effect, so a caller may release early and still leave the destructor
    // to run.
    c.release();
    EXPECT_EQ (seq.getNotesInUse(), nullptr);
}

// ======================================================================================== note operations

TEST (NoteSequence, AddNoteAtUsesValuesUnchangedAndDefaultCurves)
{
    NoteSequence seq;
    // The store does not limit what it is given here: a note number above the MIDI maximum of 127,
    // a negative start and lengths of 0 or below are kept as they are. setNoteVelocity() and
    // scaleTimeAround() do clamp.
    const auto a = seq.addNoteAt (130, -2.0, 0.0);
    const auto b = seq.addNoteAt (60, 1.0, -1.0);
    EXPECT_EQ (a, 1);
    EXPECT_EQ (b, 2);

    const auto notes = seq.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].noteNumber, 130);
    EXPECT_EQ (notes[0].startBeat, -2.0);
    EXPECT_EQ (notes[0].lengthBeats, 0.0);
    EXPECT_EQ (notes[1].lengthBeats, -1.0);
    EXPECT_EQ (notes[0].velocity, 100);
    ASSERT_EQ (notes[0].pressurePoints.size(), 2u);
    EXPECT_EQ (notes[0].pressurePoints[0].value, 1.0);
    ASSERT_EQ (notes[0].slidePoints.size(), 2u);
    EXPECT_EQ (notes[0].slidePoints[1].value, 0.5);
    ASSERT_EQ (notes[0].panPoints.size(), 2u);
    // Pitch is the exception: pressure, slide and pan get default curves, while the pitch curve
    // stays empty.
    EXPECT_TRUE (notes[0].pitchPoints.empty());

    // The readers cope with these lengths (mended fault).
    EXPECT_DOUBLE_EQ (notes[0].pressureAtBeat (0.0), 1.0);
    EXPECT_DOUBLE_EQ (notes[1].slideAtBeat (3.0), 0.5);
    EXPECT_DOUBLE_EQ (notes[1].panAtBeat (3.0), 0.5);
}

TEST (NoteSequence, AddNoteKeepsExistingCurvesAndAddsMissingDefaults)
{
    NoteSequence seq;
    NoteData n;
    n.id = 77; // replaced
    // A three-point curve can be told from the two-point default, so the size check below shows
    // whether it was kept.
    n.pressurePoints = { pt (0.0, 0.3), pt (0.5, 0.4), pt (1.0, 0.2) };
    const auto id = seq.addNote (n);
    EXPECT_EQ (id, 1);

    const auto* live = seq.findNote (id);
    ASSERT_NE (live, nullptr);
    EXPECT_EQ (live->id, 1);
    EXPECT_EQ (live->pressurePoints.size(), 3u);
    EXPECT_EQ (live->pressurePoints[1].value, 0.4);
    EXPECT_EQ (live->slidePoints.size(), 2u);
    EXPECT_EQ (live->panPoints.size(), 2u);
    // The counter moves from 1 to 2 and does not jump past the 77 that the caller passed in.
    EXPECT_EQ (seq.getNextNoteId(), 2);
}

TEST (NoteSequence, IdsAreNeverReused)
{
    NoteSequence seq;
    seq.addNoteAt (60, 0.0, 1.0);
    seq.addNoteAt (60, 0.0, 1.0);
    // Clearing removes the notes but does not reset the counter, so an id kept from before, such
    // as 1 or 2, cannot come to mean a different note.
    seq.clearNotes();
    EXPECT_EQ (seq.addNoteAt (60, 0.0, 1.0), 3);
}

TEST (NoteSequence, FindNote)
{
    NoteSequence seq;
    const auto a = seq.addNoteAt (60, 0.0, 1.0);
    const auto b = seq.addNoteAt (67, 1.0, 1.0);
    EXPECT_EQ (seq.findNote (999), nullptr);
    // 0 is the id of a default NoteData and is not given out by the store, so looking it up finds
    // nothing.
    EXPECT_EQ (seq.findNote (0), nullptr);
    ASSERT_NE (seq.findNote (b), nullptr);
    EXPECT_EQ (seq.findNote (b)->noteNumber, 67);
    EXPECT_EQ (seq.findNote (a)->noteNumber, 60);
}

TEST (NoteSequence, ReplaceAllNotesGivesFreshIdsAndRaisesStackGroupCounter)
{
    NoteSequence seq;
    seq.addNoteAt (60, 0.0, 1.0);
    seq.addNoteAt (61, 0.0, 1.0);
    // The argument is a note id; the group number is what the call returns. Two new groups bring
    // the counter to 3.
    seq.ensureStackGroup (1); // group 1
    seq.ensureStackGroup (2); // group 2
    ASSERT_EQ (seq.getNextStackGroupId(), 3);

    NoteData x, y;
    // Both incoming notes carry the same id, which is also one the store has used. Renumbering to
    // 3 and 4 keeps ids unique all the same.
    x.id = 1;
    x.stackGroup = 2;
    y.id = 1;
    y.stackGroup = 7;
    y.noteNumber = 70;
    seq.replaceAllNotes ({ x, y });

    auto notes = seq.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].id, 3);
    EXPECT_EQ (notes[1].id, 4);
    EXPECT_EQ (notes[1].noteNumber, 70);
    EXPECT_TRUE (notes[0].pressurePoints.empty()); // copies keep their curves: no defaults added
    // The highest incoming group is 7, so the counter rises to 8. Left at 3, it would later hand
    // out 7 again and merge unrelated notes into one stack.
    EXPECT_EQ (seq.getNextStackGroupId(), 8);

    NoteData z, w;
    z.stackGroup = 0;
    w.stackGroup = 1;
    NoteSequence other;
    other.addNoteAt (60, 0.0, 1.0);
    other.addNoteAt (60, 0.0, 1.0);
    other.ensureStackGroup (1);
    other.ensureStackGroup (2);
    ASSERT_EQ (other.getNextStackGroupId(), 3);
    // The highest incoming group, 1, is below the counter. The counter stays at 3 because it only
    // ever moves up.
    other.replaceAllNotes ({ z, w });
    EXPECT_EQ (other.getNextStackGroupId(), 3);
}

TEST (NoteSequence, ReplaceAllNotesFromAListKeepsItsOrderWithFreshIdsAndRaisesStackGroupCounter)
{
    NoteSequence seq;
    seq.addNoteAt (60, 0.0, 1.0);
    seq.addNoteAt (61, 0.0, 1.0);
    seq.ensureStackGroup (1); // group 1
    ASSERT_EQ (seq.getNextStackGroupId(), 2);

    // Filled in place, in an order that is not the start order; the list's ids only order it.
    NoteList list;
    const struct { int noteNumber; double start; int stackGroup; } made[] = { { 72, 4.0, 0 }, { 64, 0.0, 9 }, { 67, 2.0, 3 } };
    for (std::int32_t i = 0; i < 3; ++i)
    {
        // The returned reference is filled in before the next append, so nothing here depends on
        // it outliving a growing list.
        auto& note = list.appendDefault (100 + i * 10);
        note.noteNumber = made[i].noteNumber;
        note.startBeat = made[i].start;
        note.stackGroup = made[i].stackGroup;
    }
    // The list is handed over by move and must not be read afterwards; the checks below compare
    // with the made array instead.
    seq.replaceAllNotes (std::move (list));

    const auto notes = seq.getNotes();
    ASSERT_EQ (notes.size(), 3u);
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].id, 3 + (int) i) << "ids continue after the two notes the store gave out";
        EXPECT_EQ (notes[i].noteNumber, made[i].noteNumber) << "the list's order is kept";
        // Lookup has to work with the new ids, not with the 100, 110 and 120 that the list was
        // built with.
        EXPECT_EQ (seq.findNote (notes[i].id)->noteNumber, made[i].noteNumber);
    }
    EXPECT_EQ (seq.getNextStackGroupId(), 10);
    EXPECT_EQ (seq.addNoteAt (50, 0.0, 1.0), 6);
}

TEST (NoteSequence, ASharedCopyKeepsTheNotesAsTheyWereWhenTaken)
{
    NoteSequence seq;
    for (int i = 0; i < 70; ++i)     // more than one chunk
        seq.addNoteAt (40 + i % 40, i * 0.5, 1.0);

    // shareNotes() gives a copy that shares storage with the live notes until one is edited, while
    // getNotes() gives full copies. The second serves as the reference for the first after the
    // edits.
    const auto shared = seq.shareNotes();
    const auto before = seq.getNotes();
    ASSERT_EQ (shared.size(), 70u);

    seq.setNoteVelocity (2, 5);
    seq.removeNote (69);
    seq.addNoteAt (90, 1.0, 1.0);

    ASSERT_EQ (shared.size(), before.size());
    size_t i = 0;
    for (const auto& note : shared)
    {
        EXPECT_EQ (note.id, before[i].id);
        EXPECT_EQ (note.velocity, before[i].velocity);
        ++i;
    }
    EXPECT_EQ (shared.find (2)->velocity, 100) << "the edit of the live note copied it";
    EXPECT_NE (shared.find (69), nullptr);
    // One note removed and one added leaves 70 live notes, the same count as in the shared copy,
    // so the contents and not the size tell them apart.
    EXPECT_EQ (seq.getNoteCount(), 70);
    EXPECT_EQ (seq.findNote (2)->velocity, 5);
}

TEST (NoteSequence, SetPitchPointsSortsAndReanchorsOnlyWhenCountChanges)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);
    seq.setPitchPoints (id, { pt (1.0, 0.0), pt (0.0, 0.0), pt (0.5, 0.0) });

    {
        // Writes through this pointer change the live note directly and publish nothing. The span
        // is placed this way because setPitchPoints() replaces only the points.
        auto* n = seq.findNote (id);
        ASSERT_NE (n, nullptr);
        EXPECT_EQ (n->pitchPoints[0].time, 0.0);
        EXPECT_EQ (n->pitchPoints[1].time, 0.5);
        EXPECT_EQ (n->pitchPoints[2].time, 1.0);

        LfoSpan s;
        s.t0 = 0.5;
        s.t1 = 1.0;
        s.ai0 = 1;
        s.ai1 = 2;
        s.renderedPoints = { pt (0.5, 0.0), pt (1.0, 0.0) };
        n->lfoSpans = { s };
    }

    // Same count, points moved: no re-anchoring (the anchors stay 1 and 2), refit moves the span.
    seq.setPitchPoints (id, { pt (0.0, 0.0), pt (0.25, 1.0), pt (0.75, 1.0) });
    {
        const auto* n = seq.findNote (id);
        const auto& s = n->lfoSpans[0];
        EXPECT_EQ (s.ai0, 1);
        EXPECT_EQ (s.ai1, 2);
        EXPECT_DOUBLE_EQ (s.t0, 0.25);
        EXPECT_DOUBLE_EQ (s.t1, 0.75);
        EXPECT_DOUBLE_EQ (s.startValue, 1.0);
        EXPECT_DOUBLE_EQ (s.endValue, 1.0);
        EXPECT_DOUBLE_EQ (s.renderedPoints[1].time, 0.75);
        EXPECT_DOUBLE_EQ (s.renderedPoints[1].value, 1.0);
    }

    // Count changed: re-anchored to the nearest points (within 0.02) before the refit.
    seq.setPitchPoints (id, { pt (0.0, 0.0), pt (0.1, 0.0), pt (0.26, 1.0), pt (0.74, 1.0) });
    {
        const auto* n = seq.findNote (id);
        const auto& s = n->lfoSpans[0];
        EXPECT_EQ (s.ai0, 2);
        EXPECT_EQ (s.ai1, 3);
        EXPECT_DOUBLE_EQ (s.t0, 0.26);
        EXPECT_DOUBLE_EQ (s.t1, 0.74);
    }
}

TEST (NoteSequence, SetNoteVelocityClamps)
{
    NoteSequence seq;
    const auto id = seq.addNoteAt (60, 0.0, 1.0);
    // The lower limit is 1 and not 0, since MIDI reads a note-on with velocity 0 as a note-off.
    seq.setNoteVelocity (id, 0);
    EXPECT_EQ (seq.findNote (id)->velocity, 1);
    seq.setNoteVelocity (id, 200);
    EXPECT_EQ (seq.findNote (id)->velocity, 127);
    seq.setNoteVelocity (id, 64);
    EXPECT_EQ (seq.findNote (id)->velocity, 64);
}

TEST (NoteSequence, ScaleTimeAroundNotes)
{
    NoteSequence seq;
    const auto a = seq.addNoteAt (60, 6.0, 1.0);
    const auto b = seq.addNoteAt (60, 2.0, 1.0);
    const auto c = seq.addNoteAt (60, 1.0, 0.001);

    NoteData withOrigin;
    withOrigin.startBeat = 5.0;
    withOrigin.curveOriginBeat = 5.0;
    withOrigin.playEndBeat = 7.0;
    withOrigin.pitchPoints = { pt (0.3, 1.0) };
    const auto d = seq.addNote (withOrigin);

    const auto before = seq.getNotesVersion();
    // A beat maps to 4 + (beat - 4) * 2 and is held at 0 or above: 6 becomes 8, 2 becomes 0, and 1
    // would become -2 and so ends at 0. Lengths are multiplied but kept to at least 1/64, so 0.001
    // becomes 0.015625 rather than 0.002.
    seq.scaleTimeAround (4.0, 2.0);
    EXPECT_EQ (seq.getNotesVersion(), before + 1);

    EXPECT_EQ (seq.findNote (a)->startBeat, 8.0);
    EXPECT_EQ (seq.findNote (a)->lengthBeats, 2.0);
    EXPECT_EQ (seq.findNote (b)->startBeat, 0.0);
    EXPECT_EQ (seq.findNote (c)->startBeat, 0.0); // clamped
    EXPECT_EQ (seq.findNote (c)->lengthBeats, 1.0 / 64.0);
    EXPECT_EQ (seq.findNote (d)->curveOriginBeat, 6.0);
    // playEndBeat is left out of the scaling; 7 would otherwise have become 10. Pitch point times
    // are relative to the note, so they stretch with its length and keep their numbers.
    EXPECT_EQ (seq.findNote (d)->playEndBeat, 7.0);
    EXPECT_EQ (seq.findNote (d)->pitchPoints[0].time, 0.3);

    // Factors 1 and -1 change nothing and publish nothing.
    const auto after = seq.getNotesVersion();
    seq.scaleTimeAround (4.0, 1.0);
    seq.scaleTimeAround (4.0, -1.0);
    EXPECT_EQ (seq.getNotesVersion(), after);
    EXPECT_EQ (seq.findNote (a)->startBeat, 8.0);
}

TEST (NoteSequence, ScaleTimeAroundLanes)
{
    NoteSequence seq;
    seq.scaleTimeAround (0.0, 2.0);
    EXPECT_EQ (seq.getCCLanesVersion(), 1); // no lanes: no lane publication

    CCLane lane;
    lane.id = 3;
    PitchPoint p = pt (6.0, 0.5);
    // Handles are offsets from their point, so they are multiplied by the factor and not moved
    // around the pivot: -0.5 becomes -1.0 and 0.25 becomes 0.5.
    p.handleInX = -0.5;
    p.handleOutX = 0.25;
    lane.points = { pt (1.0, 0.2), p };
    LfoSpan span;
    span.t0 = 5.0;
    span.t1 = 7.0;
    span.shape = { pt (0.5, 0.5) };
    span.renderedPoints = { pt (5.0, 0.1), pt (7.0, 0.9) };
    lane.lfoSpans = { span };
    std::vector<CCLane> lanes { lane };
    seq.setCCLanes (lanes);
    // setCCLanes() takes the contents out of the caller's vector. A caller that still needs its
    // lanes has to keep a copy.
    EXPECT_TRUE (lanes.empty());
    EXPECT_EQ (seq.getCCLanesVersion(), 2);

    const auto notesBefore = seq.getNotesVersion();
    // Lane points lie on the beat axis of the sequence, unlike pitch points, so their times are
    // scaled: 1 ends clamped at 0, 6 becomes 8, and the span from 5 to 7 becomes 6 to 10.
    seq.scaleTimeAround (4.0, 2.0);
    EXPECT_EQ (seq.getCCLanesVersion(), 3);
    // Notes are published as well, although this store has none.
    EXPECT_EQ (seq.getNotesVersion(), notesBefore + 1);

    const auto out = seq.getCCLanes();
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].points[0].time, 0.0);
    EXPECT_EQ (out[0].points[1].time, 8.0);
    EXPECT_EQ (out[0].points[1].handleInX, -1.0);
    EXPECT_EQ (out[0].points[1].handleOutX, 0.5);
    EXPECT_EQ (out[0].lfoSpans[0].t0, 6.0);
    EXPECT_EQ (out[0].lfoSpans[0].t1, 10.0);
    EXPECT_EQ (out[0].lfoSpans[0].renderedPoints[0].time, 6.0);
    EXPECT_EQ (out[0].lfoSpans[0].renderedPoints[1].time, 10.0);
    EXPECT_EQ (out[0].lfoSpans[0].shape[0].time, 0.5); // other point lists stay
    EXPECT_EQ (seq.getRetiredLaneSnapshotCount(), 0u);
}

TEST (NoteSequence, EnsureStackGroup)
{
    NoteSequence seq;
    const auto a = seq.addNoteAt (60, 0.0, 1.0);
    const auto b = seq.addNoteAt (62, 0.0, 1.0);
    auto v = seq.getNotesVersion();

    EXPECT_EQ (seq.ensureStackGroup (a), 1);
    EXPECT_EQ (seq.getNextStackGroupId(), 2);
    EXPECT_EQ (seq.getNotesVersion(), ++v);

    // Already in a group: same group, counter unchanged, still publishes.
    EXPECT_EQ (seq.ensureStackGroup (a), 1);
    EXPECT_EQ (seq.getNextStackGroupId(), 2);
    EXPECT_EQ (seq.getNotesVersion(), ++v);

    EXPECT_EQ (seq.ensureStackGroup (b), 2);
    EXPECT_EQ (seq.getNextStackGroupId(), 3);

    // A group of 0 or below counts as none.
    NoteData neg;
    // A negative group is replaced by a fresh number, 3 here, exactly as 0 would be.
    neg.stackGroup = -4;
    const auto c = seq.addNote (neg);
    EXPECT_EQ (seq.ensureStackGroup (c), 3);

    // Unknown id: 0, nothing published.
    v = seq.getNotesVersion();
    EXPECT_EQ (seq.ensureStackGroup (12345), 0);
    EXPECT_EQ (seq.getNotesVersion(), v);
    EXPECT_EQ (seq.getNextStackGroupId(), 4);

    // The group numbers must reach the published snapshot as well as the live notes, since readers
    // see nothing else.
    auto use = seq.takeNotesSnapshot();
    EXPECT_EQ (use.notes()[0].stackGroup, 1);
    EXPECT_EQ (use.notes()[2].stackGroup, 3);
}
