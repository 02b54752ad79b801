// The hand-offs between the audio thread and the message thread, run with both sides on their own
// threads: finished notes through the recorded-note ring, and the cue-key learn handshake.
#include "processor/ControllerEventRing.h"
#include "processor/RecordedNoteRing.h"
#include "processor/TriggerLearnHandshake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST (ServicesThreads, RecordedNotesArriveInOrderAndDropsAreCounted)
{
    RecordedNoteRing ring;
    constexpr int kNotes = 20000;
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        NoteData note;
        note.pitchPoints.resize (3);
        for (int i = 0; i < kNotes; ++i)
        {
            note.startBeat = i;
            note.pitchPoints[1].value = i;
            ring.push (note);
            if (i % 64 == 0)
                std::this_thread::yield();
        }
        done = true;
    });

    int received = 0;
    double lastStart = -1.0;
    bool ordered = true, consistent = true;
    NoteData note;
    while (! done.load() || ring.getNumWaiting() > 0)
    {
        while (ring.pop (note))
        {
            ordered = ordered && note.startBeat > lastStart;
            consistent = consistent && note.pitchPoints.size() == 3 && note.pitchPoints[1].value == note.startBeat;
            lastStart = note.startBeat;
            ++received;
        }
        std::this_thread::yield();
    }
    audio.join();

    EXPECT_TRUE (ordered);
    EXPECT_TRUE (consistent);
    EXPECT_EQ (ring.getPushCount(), kNotes);
    EXPECT_GT (received, 0);
    EXPECT_LE (received, kNotes);
}

TEST (ServicesThreads, ControllerEventsCrossWithoutTearing)
{
    ControllerEventRing ring;
    constexpr int kEvents = 50000;
    std::thread audio ([&]
    {
        for (int i = 0; i < kEvents; ++i)
            ring.push ({ i % 128, 1 + i % 16, (double) i, i / (double) kEvents });
    });

    int lastBeat = -1;
    bool consistent = true;
    while (ring.getPushCount() < kEvents || ring.getNumWaiting() > 0)
        ring.drain ([&] (const ControllerEvent& e)
        {
            consistent = consistent && (int) e.beat > lastBeat && e.controller == (int) e.beat % 128;
            lastBeat = (int) e.beat;
        });
    audio.join();
    EXPECT_TRUE (consistent);
}

TEST (ServicesThreads, LearnResultsNeverApplyToAnotherRequest)
{
    TriggerLearnHandshake learn;
    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        while (! stop.load())
        {
            const auto generation = learn.learnGeneration.load();
            const int cue = learn.armedLearnCue.load();
            if (generation == learn.learnGeneration.load() && (generation & 1) == 0 && cue >= 0)
                learn.postLearnedTriggerNote (cue, 60 + cue, 1, generation);
        }
    });

    int applied = 0;
    for (int round = 0; round < 20000; ++round)
    {
        const int armed = round % 8;
        learn.armTriggerLearn (armed);
        // A moment for the audio thread to answer, measured by the clock: a yield on a busy
        // machine hands the core away for a whole time slice, and 50 of them a round made the
        // test run for hours under load.
        int cue = -1, note = -1;
        const auto answerBy = std::chrono::steady_clock::now() + std::chrono::microseconds (100);
        while (! learn.takeLearnedTriggerNote (8, cue, note) && std::chrono::steady_clock::now() < answerBy)
        {
        }
        if (cue >= 0)
        {
            ++applied;
            ASSERT_EQ (cue, armed);
            ASSERT_EQ (note, 60 + armed);
        }
        learn.cancelTriggerLearn();
    }
    stop = true;
    audio.join();
    EXPECT_GT (applied, 100);
}
