// Where notes end whatever the host's block size: each note-off lands in the block that holds the
// note's end, on the end's sample, in both output modes; a channel that a note gives up in the middle
// of a block is handed to the next note only after the release.
#include "EngineTestSupport.h"

#include <string>

using namespace MidiEvents;
using EngineTestSupport::makeNote;

namespace
{
    constexpr double kSamplesPerBeat = 24000.0;   // 120 bpm at 48 kHz

    // Starts and ends half a sample after a whole sample, so that the expected sample does not hang
    // on the rounding of block positions.
    NoteData noteBetweenSamples (int id, int noteNumber, int startSample, int endSample)
    {
        auto note = makeNote (id, noteNumber, (startSample + 0.5) / kSamplesPerBeat, (endSample - startSample) / kSamplesPerBeat);
        note.releaseVelocity = 20 + id;
        return note;
    }

    struct EndCase
    {
        int outputMode;
        int blockSize;
    };

    class NoteEndTiming : public EngineTestSupport::EngineFixture, public ::testing::WithParamInterface<EndCase>
    {
    protected:
        /** Plays [0, totalSamples) in blocks of the case's size; samples count from the first block. */
        std::vector<Event> playInBlocks (const std::vector<NoteData>& notes, int totalSamples)
        {
            engine.setOutputMode (GetParam().outputMode);
            const int n = GetParam().blockSize;
            std::vector<Event> heard;
            for (int start = 0; start < totalSamples; start += n)
            {
                out.clear();
                engine.renderBlock (out, notes, start / kSamplesPerBeat, (start + n) / kSamplesPerBeat, n, true);
                for (const auto& e : decode (out, start))
                    heard.push_back (e);
            }
            return heard;
        }
    };
}

TEST_P (NoteEndTiming, EveryNoteOffLandsOnTheSampleOfItsNotesEnd)
{
    // A long note, a note crossing a block edge, one that starts and ends inside one 512- or
    // 1024-sample block, and two notes of one pitch where the second starts as the first ends.
    const std::vector<NoteData> notes { noteBetweenSamples (1, 60, 100, 5000), noteBetweenSamples (2, 62, 2000, 2300),
                                        noteBetweenSamples (3, 64, 3100, 3400), noteBetweenSamples (4, 67, 6000, 7000),
                                        noteBetweenSamples (5, 67, 7000, 8000) };
    const auto heard = playInBlocks (notes, 9216);

    const auto offs = ofKind (heard, noteOff);
    ASSERT_EQ (offs.size(), notes.size());
    for (const auto& note : notes)
    {
        const int endSample = (int) std::floor ((note.startBeat + note.lengthBeats) * kSamplesPerBeat);
        const auto ended = filter (offs, [&] (const Event& e) { return e.sample == endSample && e.number == note.noteNumber; });
        ASSERT_EQ (ended.size(), 1u) << "note " << note.id << " ends at sample " << endSample;
        EXPECT_EQ (ended[0].value, note.releaseVelocity);

        // The MPE voice is quietened on the same sample just before its note-off.
        if (GetParam().outputMode == PlaybackEngine::kOutputModeMpe)
        {
            const auto channel = onChannel (heard, ended[0].channel);
            const auto at = std::find (channel.begin(), channel.end(), ended[0]);
            ASSERT_NE (at, channel.begin());
            EXPECT_EQ (*(at - 1), press (endSample, ended[0].channel, 0));
        }
    }

    // Where one note of pitch 67 hands over to the next on one sample, the first ends before the second starts.
    const auto handover = filter (heard, [] (const Event& e) { return e.sample == 7000 && (e.kind == noteOn || e.kind == noteOff); });
    ASSERT_EQ (handover.size(), 2u);
    EXPECT_EQ (handover[0].kind, noteOff);
    EXPECT_EQ (handover[1].kind, noteOn);
    EXPECT_EQ (engine.getActiveVoiceCount(), 0);
}

INSTANTIATE_TEST_SUITE_P (HostBlocks, NoteEndTiming,
                          ::testing::Values (EndCase { PlaybackEngine::kOutputModeMpe, 64 }, EndCase { PlaybackEngine::kOutputModeMpe, 512 },
                                             EndCase { PlaybackEngine::kOutputModeMpe, 1024 },
                                             EndCase { PlaybackEngine::kOutputModePitchWheel, 64 },
                                             EndCase { PlaybackEngine::kOutputModePitchWheel, 512 },
                                             EndCase { PlaybackEngine::kOutputModePitchWheel, 1024 }),
                          [] (const auto& testInfo)
                          {
                              return std::string (testInfo.param.outputMode == PlaybackEngine::kOutputModeMpe ? "Mpe" : "PitchWheel")
                                     + std::to_string (testInfo.param.blockSize);
                          });

//==================================================================================================
class MpeChannelHandover : public EngineTestSupport::EngineFixture
{
protected:
    // Thirteen long notes hold every member channel but one; note 14 (pitch 50) takes channel 15
    // and ends at `endSample` of the block [1.0, 1.5) at 512 samples; note 15 (pitch 90) starts
    // in that block at `nextStartSample`.
    std::vector<Event> handOver (int endSample, int nextStartSample)
    {
        std::vector<NoteData> notes;
        for (int i = 0; i < 13; ++i)
            notes.push_back (makeNote (i + 1, 60 + i, 0.0, 10.0));
        auto ending = makeNote (14, 50, 0.0, 1.0 + (endSample + 0.5) / 1024.0);
        ending.releaseVelocity = 33;
        notes.push_back (ending);
        notes.push_back (makeNote (15, 90, 1.0 + (nextStartSample + 0.5) / 1024.0, 1.0));

        render (notes, 0.0, 0.5, 512);
        render (notes, 0.5, 1.0, 512);
        return onChannel (render (notes, 1.0, 1.5, 512), 15);
    }
};

struct HandoverCase
{
    const char* name;
    int nextStartSample;
    int releaseSample;   // where the ending note's pressure 0 and note-off land
};

class MpeChannelHandoverAt : public MpeChannelHandover, public ::testing::WithParamInterface<HandoverCase>
{
};

TEST_P (MpeChannelHandoverAt, TheEndingNotesChannelGoesToTheNextNoteAfterItsReleaseAndNoSoundingNoteIsCut)
{
    // Note 14 ends at sample 200. A note starting after that takes its channel once it is off; one
    // starting before, when no channel is free, ends it a few samples early rather than cutting
    // one of the thirteen that go on sounding.
    const auto c = GetParam();
    const int setup = c.nextStartSample - 1;
    const std::vector<Event> expected { press (c.releaseSample, 15, 0), off (c.releaseSample, 15, 50, 33),
                                        bend (setup, 15, 8192),         press (setup, 15, 127),
                                        cc (setup, 15, 74, 63),         cc (setup, 15, 10, 63),
                                        on (c.nextStartSample, 15, 90, 100) };
    EXPECT_EQ (handOver (200, c.nextStartSample), expected);
    for (int slot = 0; slot < 13; ++slot)
        EXPECT_EQ (engine.getMpeVoice (slot).noteId, slot + 1);
}

INSTANTIATE_TEST_SUITE_P (NextStarts, MpeChannelHandoverAt,
                          ::testing::Values (HandoverCase { "afterTheEnd", 300, 200 }, HandoverCase { "onTheEnd", 200, 199 },
                                             HandoverCase { "beforeTheEnd", 100, 99 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (MpeChannelHandover, AnEndingVoiceFollowsItsPitchCurveUntilItsRelease)
{
    // Bends at the update points before the end sample, none after it.
    auto note = makeNote (1, 60, 0.0, 0.5 + 100.5 / 1024.0);
    note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 4.0) };
    render ({ note }, 0.0, 0.5, 512);
    const auto events = onChannel (render ({ note }, 0.5, 1.0, 512), 2);

    const auto bends = ofKind (events, pitchBend);
    ASSERT_FALSE (bends.empty());
    EXPECT_EQ (bends.back().sample, 96);
    EXPECT_EQ (events.back(), off (100, 2, 60, 64));
}
