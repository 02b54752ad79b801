// Thread tests of the note store under ThreadSanitizer: one audio-thread reader (take, read,
// release in a loop) against a message-thread writer. Any data race or use after free is a report,
// and TSAN_OPTIONS=halt_on_error=1 makes it fail the test.
#include <gtest/gtest.h>

#include "model/NoteSequence.h"

#include <array>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <thread>

namespace
{
    /** Reads every field a renderer would touch; returns a checksum so nothing is optimised out. */
    double readAll (const std::vector<NoteData>& notes)
    {
        double sum = 0.0;
        for (const auto& n : notes)
        {
            sum += n.noteNumber + n.startBeat + n.lengthBeats + n.velocity;
            sum += n.pitchAtBeat (n.startBeat + 0.5 * n.lengthBeats);
            sum += n.pressureAtBeat (n.startBeat) + n.slideAtBeat (n.startBeat) + n.panAtBeat (n.endBeat());
        }
        return sum;
    }
} // namespace

TEST (NoteSequenceTsan, ReaderAndWriterRunTogether)
{
    NoteSequence seq;
    std::atomic<bool> writerDone { false };
    std::atomic<std::uint64_t> takes { 0 };
    std::atomic<bool> readerSawBadSnapshot { false };

    std::thread audio ([&]
    {
        std::uint64_t lastVersion = 0;
        double checksum = 0.0;

        while (! writerDone.load (std::memory_order_acquire))
        {
            auto use = seq.takeNotesSnapshot();
            const auto v = use.version();

            // Versions never go back; a snapshot made only by adds holds exactly v notes, in order.
            if (v < lastVersion)
                readerSawBadSnapshot.store (true, std::memory_order_relaxed);

            lastVersion = v;
            const auto& notes = use.notes();

            if (notes.size() != v)
                readerSawBadSnapshot.store (true, std::memory_order_relaxed);

            for (std::size_t i = 0; i < notes.size(); ++i)
                if (notes[i].startBeat != static_cast<double> (i) || notes[i].id != static_cast<int> (i + 1))
                    readerSawBadSnapshot.store (true, std::memory_order_relaxed);

            checksum += readAll (notes);
            use.release();
            takes.fetch_add (1, std::memory_order_relaxed);
        }

        EXPECT_GE (checksum, 0.0);
    });

    // Message thread: the writer.
    for (int i = 0; i < 400; ++i)
    {
        seq.addNoteAt (40 + i % 60, i, 0.5 + (i % 4) * 0.25);
        if (i % 16 == 0)
            seq.housekeep();
        if (i % 64 == 0)
            std::this_thread::yield();
    }

    // Let the reader see the final state at least a few times before stopping.
    const auto seen = takes.load (std::memory_order_relaxed);
    while (takes.load (std::memory_order_relaxed) < seen + 3)
        std::this_thread::yield();

    writerDone.store (true, std::memory_order_release);
    audio.join();

    EXPECT_FALSE (readerSawBadSnapshot.load());
    EXPECT_GT (takes.load(), 0u);
    seq.housekeep();
    EXPECT_TRUE (seq.getRetiredNoteVersions().empty());
    EXPECT_EQ (seq.getNotesVersion(), 400u);
}

TEST (NoteSequenceTsan, MixedMutatorsAgainstReader)
{
    NoteSequence seq;
    std::atomic<bool> stop { false };
    std::atomic<std::uint64_t> takes { 0 };

    std::thread audio ([&]
    {
        double checksum = 0.0;
        while (! stop.load (std::memory_order_acquire))
        {
            auto use = seq.takeNotesSnapshot();
            checksum += readAll (use.notes()) + static_cast<double> (use.version());
            // Early end of the block: the destructor releases.
            if ((takes.fetch_add (1, std::memory_order_relaxed) & 7) == 0)
                continue;
            use.release();
        }
        EXPECT_GE (checksum, 0.0);
    });

    for (int round = 0; round < 60; ++round)
    {
        for (int i = 0; i < 20; ++i)
        {
            const auto id = seq.addNoteAt (60 + i, i * 0.5, 1.0);
            seq.setNoteVelocity (id, 20 + i);
            seq.setPitchPoints (id, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.0 + i), PitchPoint (1.0, 0.0) });
            if (i % 5 == 0)
                seq.ensureStackGroup (id);
        }

        seq.scaleTimeAround (2.0, round % 2 == 0 ? 2.0 : 0.5);
        auto copy = seq.getNotes();
        seq.replaceAllNotes (copy);
        seq.housekeep();

        if (round % 10 == 9)
            seq.clearNotes();
    }

    while (takes.load (std::memory_order_relaxed) < 10)
        std::this_thread::yield();

    stop.store (true, std::memory_order_release);
    audio.join();

    seq.housekeep();
    EXPECT_TRUE (seq.getRetiredNoteVersions().empty());
}

// The audio thread holds one snapshot while the writer publishes many more on its own thread; the
// held snapshot stays intact (reading it after the publishes would be a TSan use-after-free report
// otherwise), and only the writer frees it, at its first publish after the release.
TEST (NoteSequenceTsan, HeldSnapshotSurvivesPublishesAndIsFreedByTheWriter)
{
    NoteSequence seq;
    for (int i = 0; i < 10; ++i)
        seq.addNoteAt (60, i, 1.0);

    std::atomic<int> phase { 0 }; // 0: audio takes; 1: writer publishes; 2: audio released; 3: done
    const NoteSequence::PublishedNotes* held = nullptr;

    std::thread audio ([&]
    {
        auto use = seq.takeNotesSnapshot();
        held = use.get();
        phase.store (1, std::memory_order_release);

        double checksum = 0.0;
        while (phase.load (std::memory_order_acquire) == 1)
            checksum += readAll (use.notes()); // read while the writer publishes

        // phase 2 was requested by the writer after its publishes: read once more, then release.
        EXPECT_EQ (use.version(), 10u);
        EXPECT_EQ (use.notes().size(), 10u);
        checksum += readAll (use.notes());
        use.release();
        phase.store (3, std::memory_order_release);
        EXPECT_GT (checksum, 0.0);
    });

    while (phase.load (std::memory_order_acquire) != 1)
        std::this_thread::yield();

    for (int i = 0; i < 50; ++i)
    {
        seq.addNoteAt (61, 10 + i, 1.0);
        seq.housekeep();
    }

    // Only the held snapshot is kept among the retired ones.
    EXPECT_EQ (seq.getRetiredNoteVersions(), std::vector<std::uint64_t> { 10 });
    EXPECT_EQ (seq.getNotesInUse(), held);

    phase.store (2, std::memory_order_release);
    while (phase.load (std::memory_order_acquire) != 3)
        std::this_thread::yield();

    EXPECT_EQ (seq.getRetiredNoteVersions(), std::vector<std::uint64_t> { 10 }); // not freed by the release
    seq.addNoteAt (62, 100.0, 1.0);
    EXPECT_TRUE (seq.getRetiredNoteVersions().empty()); // freed by the writer's publish

    audio.join();
}

// The audio thread renders the lanes block after block (each call announces and releases the lane
// snapshot) and reads note snapshots, while the message thread edits lanes every way there is,
// edits notes in batches, undoes and redoes, and housekeeps. A lane snapshot freed while rendered,
// or a cache entry written from two threads, would be a report.
TEST (NoteSequenceTsan, LaneRenderingAgainstLaneEditsUndoAndHousekeeping)
{
    NoteSequence seq;
    std::atomic<bool> stop { false };
    std::atomic<std::uint64_t> blocks { 0 };
    std::atomic<bool> tooManyEvents { false };

    std::thread audio ([&]
    {
        std::array<CCLaneEvent, NoteSequence::maxCCEventsPerBlock> events {};
        std::array<std::int32_t, NoteSequence::maxCCEventsPerBlock> offsets {};
        std::array<double, NoteSequence::maxCCEvaluationPoints> beats {};
        std::array<std::int32_t, NoteSequence::maxCCEvaluationPoints> sampleOffsets {};
        double position = 0.0;
        std::int64_t checksum = 0;

        while (! stop.load (std::memory_order_acquire))
        {
            for (std::size_t k = 0; k < beats.size(); ++k)
            {
                beats[k] = position + 0.01 * static_cast<double> (k);
                sampleOffsets[k] = static_cast<std::int32_t> (64 * k);
            }

            auto use = seq.takeNotesSnapshot();
            checksum += static_cast<std::int64_t> (readAll (use.notes()));
            const auto count = seq.renderCCLanes (beats.data(), sampleOffsets.data(), static_cast<int> (beats.size()),
                                                  events.data(), offsets.data());
            if (count > NoteSequence::maxCCEventsPerBlock)
                tooManyEvents.store (true, std::memory_order_relaxed);

            for (int i = 0; i < count; ++i)
                checksum += events[(std::size_t) i].value;

            if ((blocks.fetch_add (1, std::memory_order_relaxed) & 31) == 0)
                seq.resetCCCache();   // the stop/reset path runs on the audio thread too

            use.release();
            position = position > 16.0 ? 0.0 : position + 0.08;
        }

        EXPECT_GE (checksum, 0);
    });

    for (int round = 0; round < 40; ++round)
    {
        seq.pushUndoSnapshot();
        const auto lane = seq.addCCLane (round % 3 == 0 ? -1 : (round % 3 == 1 ? -1003 : 11), "lane");
        seq.addCCLanePoints (lane, { PitchPoint (0.0, 0.0), PitchPoint (8.0, 1.0), PitchPoint (16.0, 0.2) });
        seq.insertCCLanePoint (lane, 4.0, 0.7);
        seq.moveCCLanePoint (lane, 1, 4.5, 0.6);
        const auto refs = seq.findCCLanePointsInRange (lane, 0.0, 5.0);
        seq.commitCCLanePointDrag (lane, refs, 0.0, 0.25);

        if (auto* live = seq.editCCLane (lane))
        {
            LfoSpan s;
            s.t0 = 8.0;
            s.t1 = 16.0;
            s.ai0 = 2;
            s.ai1 = 3;
            s.renderedPoints = { PitchPoint (8.0, 1.0), PitchPoint (12.0, 0.0), PitchPoint (16.0, 0.2) };
            live->lfoSpans.push_back (s);
        }
        seq.housekeep();

        const auto id = seq.addNoteAt (60 + round % 12, round * 0.5, 1.0);
        seq.beginBatch();
        for (int i = 0; i < 10; ++i)
            seq.setNoteTiming (id, round * 0.5 + 0.01 * i, 1.0 + 0.1 * i);
        seq.insertPitchPoint (id, 0.5, 2.0);
        seq.endBatch();

        if (round % 5 == 4)
        {
            seq.undo();
            seq.undo();
            seq.redo();
            seq.removeCCLane (lane);
        }

        if (round % 8 == 7)
        {
            auto copy = seq.getCCLanes();
            seq.setCCLanes (copy);
        }
    }

    while (blocks.load (std::memory_order_relaxed) < 20)
        std::this_thread::yield();

    stop.store (true, std::memory_order_release);
    audio.join();

    EXPECT_FALSE (tooManyEvents.load());
    seq.housekeep();
    EXPECT_TRUE (seq.getRetiredNoteVersions().empty());
    EXPECT_EQ (seq.getRetiredLaneSnapshotCount(), 0u);
}

// The audio thread plays blocks as the engine does: it walks the runs of the notes as played that
// touch the block, keeps up to 14 sounding ids with their hints from block to block and reads those
// notes' curves, while the message thread edits single notes (shared notes copied on write),
// chops and unchops them, adds and removes, batches, pushes, undoes and redoes, and housekeeps. A
// shared note written in place, or a chunk freed while a block reads it, would be a report.
TEST (NoteSequenceTsan, PlayingBlocksAgainstEditsAndUndo)
{
    NoteSequence seq;
    {
        std::vector<NoteData> notes;
        for (int i = 0; i < 600; ++i)
        {
            NoteData n;
            n.noteNumber = 40 + i % 40;
            n.startBeat = i * 0.1;
            n.lengthBeats = 0.8;
            n.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.0), PitchPoint (1.0, 0.0) };
            n.hasChop = i % 4 == 0;
            n.chop.sliceTimes = { 0.0, 0.5, 1.0 };
            notes.push_back (n);
        }
        seq.replaceAllNotes (notes);
    }

    std::atomic<bool> stop { false };
    std::atomic<std::uint64_t> blocks { 0 };

    std::thread audio ([&]
    {
        std::array<std::int32_t, 14> voices {};
        std::array<NoteHint, 14> hints {};
        double position = 0.0, checksum = 0.0;

        while (! stop.load (std::memory_order_acquire))
        {
            auto use = seq.takeNotesSnapshot();
            const auto played = use.played();
            const double end = position + 0.05;

            for (std::size_t v = 0; v < voices.size(); ++v)
            {
                const auto* note = voices[v] != 0 ? played.find (voices[v], hints[v]) : nullptr;
                if (note == nullptr || note->endBeat() <= position)
                    voices[v] = 0;
                else
                    checksum += note->pitchAtBeat (position) + note->pressureAtBeat (position);
            }

            played.forEachTouching (position, end, [&] (const NoteData& note)
            {
                if (note.startBeat < position || note.startBeat >= end)
                    return;
                for (auto& voice : voices)
                    if (voice == 0)
                    {
                        voice = note.id;
                        break;
                    }
                checksum += note.slideAtBeat (note.startBeat);
            });

            use.stored().forEachTouching (position, end, [&] (const NoteData& note) { checksum += note.lengthBeats; });
            use.release();
            blocks.fetch_add (1, std::memory_order_relaxed);
            position = position > 60.0 ? 0.0 : position + 0.05;
        }

        EXPECT_TRUE (std::isfinite (checksum));
    });

    for (int round = 0; round < 300; ++round)
    {
        const auto id = 1 + (round * 37) % 600;
        seq.pushUndoSnapshot();
        switch (round % 6)
        {
            case 0: seq.setNoteVelocity (id, 1 + round % 127); break;
            case 1: seq.moveNote (id, 70, (round % 600) * 0.1); break;
            case 2: seq.insertPitchPoint (id, 0.25, 2.0); break;
            case 3: seq.clearChop (id); break;
            case 4: seq.removeNote (id); seq.addNoteAt (60, (round % 600) * 0.1, 0.5); break;
            default:
                seq.beginBatch();
                for (int k = 0; k < 20; ++k)
                    seq.setNoteTiming (1 + (id + k) % 600, ((id + k) % 600) * 0.1, 1.0);
                seq.endBatch();
                break;
        }

        if (round % 10 == 7)
        {
            seq.undo();
            seq.undo();
            seq.redo();
        }
        if (round % 5 == 0)
            seq.housekeep();
    }

    while (blocks.load (std::memory_order_relaxed) < 20)
        std::this_thread::yield();

    stop.store (true, std::memory_order_release);
    audio.join();

    seq.housekeep();
    EXPECT_TRUE (seq.getRetiredNoteVersions().empty());
}
