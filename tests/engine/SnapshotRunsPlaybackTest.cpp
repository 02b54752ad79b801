// Playing a published snapshot's runs sends exactly what playing the same notes, chop-expanded into
// one plain list, sends: the runs the engine skips, the notes it finds by id and the hints it keeps
// across new snapshots change nothing a receiver hears, through edits, undo and jumps.
#include "EngineTestSupport.h"

#include "model/ChopExpansion.h"
#include "model/NoteSequence.h"

namespace
{
    constexpr double kRate = 48000.0;
    constexpr double kBeatsPerSecond = 2.0;

    constexpr int kNotes = 600;
    constexpr double kHeldPast = 6.0;   // beats some notes are held past their end

    bool isHeldPastItsEnd (int index) { return index % 31 == 0; }

    /** Notes mostly in time order, so that runs lie apart in time, with a stretch of notes out of
        order, overlapping notes, chopped and ghosted ones, and notes held past their end. */
    std::vector<NoteData> sketch()
    {
        std::vector<NoteData> notes;
        for (int i = 0; i < kNotes; ++i)
        {
            NoteData n;
            n.noteNumber = 36 + (i * 11) % 48;
            n.startBeat = (i >= 300 && i < 340 ? (i * 53) % kNotes : i) * 0.05;
            n.lengthBeats = 0.25 + (i % 9) * 0.2;
            n.velocity = 20 + i % 100;
            n.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.6, (i % 7) - 3.0), PitchPoint (1.0, 0.5) };
            n.pressurePoints = { PitchPoint (0.0, 0.2), PitchPoint (1.0, 0.9) };
            n.pressureEdited = i % 2 == 0;
            n.ghosted = i % 23 == 0;
            if (isHeldPastItsEnd (i))
                n.playEndBeat = n.endBeat() + kHeldPast;
            if (i % 5 == 0)
            {
                n.hasChop = true;
                n.chop.sliceTimes = { 0.0, 0.2, 0.5, 0.7, 1.0 };
                n.chop.gap = 0.15;
            }
            notes.push_back (n);
        }
        return notes;
    }

    struct Case
    {
        int outputMode;
        int blockSize;
    };

    class SnapshotRunsPlayback : public ::testing::TestWithParam<Case>
    {
    };

    /** The id of a stored note that sounds at the beat, or 0. */
    int soundingNote (const NoteSequence& seq, double beat)
    {
        for (const auto& n : seq.getNotes())
            if (n.startBeat <= beat && beat < n.endBeat())
                return n.id;
        return 0;
    }
}

TEST_P (SnapshotRunsPlayback, SendsWhatTheExpandedListSends)
{
    const auto c = GetParam();
    const auto notes = sketch();
    NoteSequence seq;
    seq.replaceAllNotes (notes);

    PlaybackEngine fromRuns, fromList;
    for (auto* engine : { &fromRuns, &fromList })
    {
        engine->setSampleRate (kRate);
        engine->setOutputMode (c.outputMode);
    }

    juce::MidiBuffer runsOut, listOut;
    runsOut.ensureSize (1 << 16);
    listOut.ensureSize (1 << 16);

    const double blockBeats = c.blockSize / kRate * kBeatsPerSecond;
    double beat = 1.0;
    std::uint64_t listVersion = ~0ull;
    std::vector<NoteData> list;
    int eventsSent = 0;

    for (int block = 0; block < 900; ++block)
    {
        // The message thread edits between blocks, the host jumps now and then.
        switch (block % 60)
        {
            case 5:  seq.pushUndoSnapshot(); seq.setNoteVelocity (soundingNote (seq, beat), 1 + block % 127); break;
            case 15: seq.pushUndoSnapshot(); seq.moveNote (soundingNote (seq, beat), 50, beat - 0.5); break;
            case 25: seq.pushUndoSnapshot(); seq.removeNote (soundingNote (seq, beat)); break;
            case 30: seq.addNoteAt (70, beat + blockBeats * 0.5, 1.0); break;
            case 35: seq.insertPitchPoint (soundingNote (seq, beat), 0.3, 5.0); break;
            case 40: seq.clearChop (1 + block % 600); break;
            case 45: seq.undo(); break;
            case 50: seq.redo(); break;
            case 59:
            {
                // Into the time only a held note reaches, where the engine must still find it.
                const int held = 31 * (1 + (block / 60) % 18);
                beat = notes[(std::size_t) held].endBeat() + kHeldPast * 0.5;
                break;
            }
            default: break;
        }

        auto use = seq.takeNotesSnapshot();
        if (use.version() != listVersion)
        {
            list = expandChoppedNotes (seq.getNotes());
            listVersion = use.version();
        }

        runsOut.clear();
        listOut.clear();
        fromRuns.renderBlock (runsOut, use.played(), beat, beat + blockBeats, c.blockSize, true);
        fromList.renderBlock (listOut, list, beat, beat + blockBeats, c.blockSize, true);
        use.release();

        const auto sent = MidiEvents::decode (runsOut);
        ASSERT_EQ (sent, MidiEvents::decode (listOut)) << "block " << block << " at beat " << beat;
        eventsSent += (int) sent.size();
        beat += blockBeats;
    }

    EXPECT_GT (eventsSent, 2000) << "the sketch keeps the voices busy";
}

INSTANTIATE_TEST_SUITE_P (ModesAndBlocks, SnapshotRunsPlayback,
                          ::testing::Values (Case { PlaybackEngine::kOutputModeMpe, 512 },
                                             Case { PlaybackEngine::kOutputModeMpe, 64 },
                                             Case { PlaybackEngine::kOutputModePitchWheel, 512 },
                                             Case { PlaybackEngine::kOutputModePitchWheel, 64 }),
                          [] (const auto& testInfo)
                          { return EngineTestSupport::outputModeName (testInfo.param.outputMode) + std::to_string (testInfo.param.blockSize); });
