// Snapshots and undo entries share the notes an edit did not touch: an edit copies only what it
// changes, never writes into a shared note, and what a snapshot plays (chopped notes replaced by
// their parts, found again by id) is the expansion of exactly the notes it holds.
#include "ModelTestSupport.h"

#include "model/ChopExpansion.h"

#include <functional>

using namespace modeltest;

namespace
{
    /** Enough notes for several chunks; every fifth chopped, starts not in list order. */
    std::vector<NoteData> sketch (int count)
    {
        std::vector<NoteData> notes;
        for (int i = 0; i < count; ++i)
        {
            NoteData n;
            n.noteNumber = 40 + i % 40;
            n.startBeat = (i * 37) % count * 0.25;
            n.lengthBeats = 0.5 + (i % 3) * 0.25;
            n.pitchPoints = { pt (0.0, 0.0), pt (0.5, (i % 5) * 0.5), pt (1.0, 0.0) };
            if (i % 5 == 0)
            {
                n.hasChop = true;
                n.chop.sliceTimes = { 0.0, 0.3, 0.6, 1.0 };
                n.chop.rangeStart = 0.1;
            }
            notes.push_back (n);
        }
        return notes;
    }

    std::vector<NoteData> copyOf (const NoteRuns& runs)
    {
        std::vector<NoteData> notes;
        runs.forEach ([&] (const NoteData& n) { notes.push_back (n); });
        return notes;
    }

    struct Edit
    {
        const char* name;
        std::function<void (NoteSequence&)> apply;
    };

    const std::vector<Edit> edits {
        { "velocity", [] (NoteSequence& s) { s.setNoteVelocity (70, 3); } },
        { "move", [] (NoteSequence& s) { s.moveNote (5, 72, 1.5); } },
        { "pitch points", [] (NoteSequence& s) { s.insertPitchPoint (11, 0.25, 4.0); } },
        { "chop off", [] (NoteSequence& s) { s.clearChop (1); } },
        { "add", [] (NoteSequence& s) { s.addNoteAt (90, 3.0, 1.0); } },
        { "remove a run", [] (NoteSequence& s) { for (int id = 60; id < 130; ++id) s.removeNote (id); } },
        { "replace", [] (NoteSequence& s) { std::vector<NoteData> added (3); s.replaceNotes ({ 2, 3, 4 }, added); } },
        { "split", [] (NoteSequence& s) { s.splitNoteAt (21, s.getNotes()[20].startBeat + 0.25); } },
        { "bake chop", [] (NoteSequence& s) { s.bakeChop (6); } },
        { "stretch", [] (NoteSequence& s) { s.scaleTimeAround (4.0, 1.5); } },
        { "stack group", [] (NoteSequence& s)
          {
              auto member = s.getNotes()[12];
              member.stackGroup = s.ensureStackGroup (9);
              s.replaceNote (13, member);
              s.propagateToStackGroup (9);
          } },
        { "edit through the pointer", [] (NoteSequence& s) { s.findNote (33)->lengthBeats = 7.0; s.setNoteVelocity (33, 9); } },
        { "batch", [] (NoteSequence& s) { s.beginBatch(); s.setNoteTiming (40, 2.0, 2.0); s.removeNote (41); s.endBatch(); } },
        { "undo", [] (NoteSequence& s) { s.undo(); } },
        { "replace all", [] (NoteSequence& s) { s.replaceAllNotes (sketch (20)); } },
        { "clear", [] (NoteSequence& s) { s.clearNotes(); } },
    };

    /** 300 notes, one undo step back to velocity 100 on note 8, which now has velocity 11. */
    void fillWithOneStepToUndo (NoteSequence& seq)
    {
        seq.replaceAllNotes (sketch (300));
        seq.pushUndoSnapshot();
        seq.setNoteVelocity (8, 11);
    }
}

// The audio thread's snapshot and every undo entry keep exactly what they saw, whatever edit follows.
TEST (NoteSharing, NoEditChangesAHeldSnapshotOrAnUndoEntry)
{
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        NoteSequence seq;
        fillWithOneStepToUndo (seq);
        const auto seen = seq.getNotes();
        const auto pushed = [&] { auto n = seen; n[7].velocity = 100; return n; }();

        auto use = seq.takeNotesSnapshot();
        const auto playedBefore = copyOf (use.played());
        seq.pushUndoSnapshot();
        edit.apply (seq);

        expectSameNotes (use.notes(), seen);
        expectSameNotes (copyOf (use.played()), playedBefore);
        use.release();

        if (edit.name != std::string ("undo"))
        {
            seq.undo();
            expectSameNotes (seq.getNotes(), seen);
        }
        seq.undo();
        expectSameNotes (seq.getNotes(), pushed);
    }
}

// What a snapshot plays is the chop expansion of its notes, in list order, after any edit.
TEST (NoteSharing, ThePlayedNotesAreTheExpansionOfTheStoredNotes)
{
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        NoteSequence seq;
        fillWithOneStepToUndo (seq);
        edit.apply (seq);

        auto use = seq.takeNotesSnapshot();
        expectSameNotes (copyOf (use.stored()), seq.getNotes());
        const auto expanded = expandChoppedNotes (seq.getNotes());
        expectSameNotes (copyOf (use.played()), expanded);
        EXPECT_EQ (use.played().size(), expanded.size());

        // Every played note, whole or part, is found again by its id; an unknown id is not.
        const auto played = use.played();
        NoteHint hint;
        for (const auto& n : expanded)
        {
            const auto* found = played.find (n.id, hint);
            ASSERT_NE (found, nullptr) << n.id;
            EXPECT_EQ (found->id, n.id);
            EXPECT_EQ (found->startBeat, n.startBeat);
        }
        EXPECT_EQ (played.find (99999, hint), nullptr);
        EXPECT_EQ (played.find (ChopPartIds::slicePartId (99999, 0), hint), nullptr);
    }
}

TEST (NoteSharing, AnEditCopiesOnlyTheNoteItChanges)
{
    NoteList list;
    for (int id = 1; id <= 200; ++id)
    {
        NoteData n;
        n.id = id;
        n.startBeat = id;
        list.append (n);
    }

    const auto shared = list.share();
    list.edit (150)->velocity = 5;

    EXPECT_EQ (shared.find (150)->velocity, 100) << "the share keeps the note as it was";
    EXPECT_NE (shared.find (150), list.find (150));
    for (const int untouched : { 1, 64, 149, 151, 200 })
        EXPECT_EQ (shared.find (untouched), list.find (untouched)) << "note " << untouched << " is shared, not copied";
}

TEST (NoteSharing, RemovalsKeepListOrderAndLookupsAcrossChunks)
{
    NoteList list;
    for (int id = 1; id <= 500; ++id)
    {
        NoteData n;
        n.id = id;
        list.append (n);
    }
    const auto before = list.share();

    // Emptying and thinning chunks makes neighbours merge; order and lookups must survive it.
    std::vector<int> kept;
    for (int id = 1; id <= 500; ++id)
        if (id % 7 == 0 || (id > 130 && id < 200))
            kept.push_back (id);
        else
            ASSERT_TRUE (list.remove (id));

    EXPECT_FALSE (list.remove (3));
    ASSERT_EQ (list.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        EXPECT_EQ (list[i].id, kept[i]);
        ASSERT_NE (list.find (kept[i]), nullptr);
    }
    EXPECT_EQ (list.find (3), nullptr);
    EXPECT_EQ (before.size(), 500u);
    EXPECT_EQ (before.find (3)->id, 3);
}

TEST (NoteSharing, AWindowShowsOnlyTheNotesThatOverlapIt)
{
    std::vector<NoteData> notes (4);
    const double starts[] = { 0.0, 1.0, 2.0, 3.0 };
    for (int i = 0; i < 4; ++i)
    {
        notes[(std::size_t) i].id = i + 1;
        notes[(std::size_t) i].startBeat = starts[i];
        notes[(std::size_t) i].lengthBeats = 1.0;
    }

    const auto window = NoteRuns (notes).overlapping (1.5, 3.0);
    std::vector<int> seen;
    window.forEach ([&] (const NoteData& n) { seen.push_back (n.id); });
    EXPECT_EQ (seen, (std::vector<int> { 2, 3 }));

    NoteHint hint { 0, 0 };
    EXPECT_EQ (window.find (1, hint), nullptr) << "a note outside the window is not found, hint or not";
    EXPECT_EQ (window.find (3, hint)->id, 3);
    EXPECT_DOUBLE_EQ (window.latestEnd (-1.0), 3.0);
}
