// Where notes end whatever the host's block size: each note-off lands in the block that holds the
// note's end, on the end's sample, in both output modes; a channel that a note gives up in the middle
// of a block is handed to the next note only after the release.
#include "EngineTestSupport.h"

#include <string>
#include <map>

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
                          { return EngineTestSupport::outputModeName (testInfo.param.outputMode) + std::to_string (testInfo.param.blockSize); });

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
        return render (notes, 1.0, 1.5, 512);
    }
};

struct HandoverCase
{
    const char* name;
    int nextStartSample;
    int setupSample;   // where the new note's controllers land
    int newChannel;
};

class MpeChannelHandoverAt : public MpeChannelHandover, public ::testing::WithParamInterface<HandoverCase>
{
};

TEST_P (MpeChannelHandoverAt, TheEndingNotesChannelGoesToTheNextNoteAfterItsReleaseAndTheEndingNoteEndsOnItsSample)
{
    // Note 14 ends at sample 200 whatever starts around it. A note starting at or after that sample
    // takes its channel once it is off (on the release's sample, the controllers follow the
    // release); one starting before it, when no channel is free, steals the earliest-started voice
    // (note 1 on channel 2) as a fifteenth note does.
    const auto c = GetParam();
    const auto heard = handOver (200, c.nextStartSample);

    std::vector<Event> expected;
    if (c.newChannel == 2)
        expected = { bend (c.setupSample, 2, 8192), press (c.setupSample, 2, 0), off (c.setupSample, 2, 60, 0) };
    for (const auto& e : std::vector<Event> { bend (c.setupSample, c.newChannel, 8192), press (c.setupSample, c.newChannel, 127),
                                              cc (c.setupSample, c.newChannel, 74, 63), cc (c.setupSample, c.newChannel, 10, 63),
                                              on (c.nextStartSample, c.newChannel, 90, 100) })
        expected.push_back (e);

    if (c.newChannel == 15)
    {
        expected.insert (expected.begin(), { press (200, 15, 0), off (200, 15, 50, 33) });
        EXPECT_EQ (onChannel (heard, 15), expected);
    }
    else
    {
        EXPECT_EQ (onChannel (heard, 2), expected);
        EXPECT_EQ (onChannel (heard, 15), (std::vector<Event> { press (200, 15, 0), off (200, 15, 50, 33) }));
    }

    for (int slot = 1; slot < 13; ++slot)
        EXPECT_EQ (engine.getMpeVoice (slot).noteId, slot + 1);
}

INSTANTIATE_TEST_SUITE_P (NextStarts, MpeChannelHandoverAt,
                          ::testing::Values (HandoverCase { "afterTheEnd", 300, 299, 15 },
                                             HandoverCase { "oneSampleAfterTheEnd", 201, 200, 15 },
                                             HandoverCase { "onTheEnd", 200, 200, 15 },
                                             HandoverCase { "beforeTheEnd", 100, 99, 2 }),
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

TEST_F (MpeChannelHandover, AnEndingVoiceFollowsItsPitchCurveUntilItsReleaseWhenANoteStartsAfterIt)
{
    // The later note's start must not end the voice's curve early.
    auto note = makeNote (1, 60, 0.0, 0.5 + 300.5 / 1024.0);
    note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 4.0) };
    const std::vector<NoteData> notes { note, makeNote (2, 72, 0.5 + 400.5 / 1024.0, 1.0) };
    render (notes, 0.0, 0.5, 512);
    const auto events = onChannel (render (notes, 0.5, 1.0, 512), 2);

    const auto bends = ofKind (events, pitchBend);
    ASSERT_EQ (bends.size(), 10u) << "one at every update point from 0 to 288";
    EXPECT_EQ (bends.back().sample, 288);
    EXPECT_EQ (events.back(), off (300, 2, 60, 64));
}

namespace
{
    /** Each note-on on a channel is ended later by a note-off of the same note on that channel. */
    void expectNoNoteLeftHanging (const std::vector<Event>& heard)
    {
        for (int channel = 2; channel <= 15; ++channel)
        {
            std::map<int, int> sounding;
            for (const auto& e : onChannel (heard, channel))
            {
                if (e.kind == noteOn)
                    ++sounding[e.number];
                else if (e.kind == noteOff && sounding[e.number] > 0)
                    --sounding[e.number];
            }
            for (const auto& [number, count] : sounding)
                EXPECT_EQ (count, 0) << "note " << number << " left sounding on channel " << channel;
        }
    }
}

TEST_F (MpeChannelHandover, AChordEndingWhereTheNextStartsHandsEveryChannelOverWithTheNewNotesOwnPressure)
{
    // Eight notes end on the sample where eight others start: sixteen notes for fourteen channels,
    // so two new notes take channels of ending ones.
    std::vector<NoteData> notes;
    const double change = 1.0 + 300.5 / 1024.0;
    for (int i = 0; i < 8; ++i)
        notes.push_back (makeNote (i + 1, 60 + i, 0.0, change));
    for (int i = 0; i < 8; ++i)
        notes.push_back (makeNote (i + 11, 70 + i, change, 2.0));

    render (notes, 0.0, 0.5, 512);
    render (notes, 0.5, 1.0, 512);
    const auto heard = render (notes, 1.0, 1.5, 512);

    const auto offs = ofKind (heard, noteOff);
    ASSERT_EQ (offs.size(), 8u);
    for (const auto& e : offs)
    {
        EXPECT_EQ (e.sample, 300) << e;
        EXPECT_LT (e.number, 70) << "only the ending chord ends: " << e;
    }

    const auto ons = ofKind (heard, noteOn);
    ASSERT_EQ (ons.size(), 8u);
    for (const auto& noteOnEvent : ons)
    {
        int pressureAtNoteOn = -1;
        for (const auto& e : onChannel (heard, noteOnEvent.channel))
        {
            if (e == noteOnEvent)
                break;
            if (e.kind == pressure)
                pressureAtNoteOn = e.value;
        }
        EXPECT_EQ (pressureAtNoteOn, 127) << noteOnEvent;
    }
}

TEST_F (MpeChannelHandover, FifteenNotesStartingTogetherLeaveNoNoteHanging)
{
    // In the note-on pass and in a chase, the fifteenth note steals a voice that started on the same
    // sample; the stolen note still gets its note-off.
    std::vector<NoteData> notes;
    for (int i = 0; i < 15; ++i)
        notes.push_back (makeNote (i + 1, 60 + i, 1.0 + 100.5 / 1024.0, 0.25));

    std::vector<Event> heard;
    render (notes, 0.5, 1.0, 512);
    for (double start = 1.0; start < 2.0; start += 0.5)
        for (const auto& e : render (notes, start, start + 0.5, 512))
            heard.push_back (e);
    expectNoNoteLeftHanging (heard);

    PlaybackEngine chasing;
    juce::MidiBuffer buffer;
    chasing.renderBlock (buffer, notes, 1.1, 1.6, 512, true);
    expectNoNoteLeftHanging (decode (buffer));
}

TEST (MpeVoiceStealing, TheStolenVoiceDoesNotHangOnTheHostsBlockSize)
{
    // Thirteen long notes and note 14, which ends 1000 samples into beat 1 (2048 samples a beat);
    // note 15 starts 10 samples into beat 1. The earliest-started voice (note 1) is stolen on the
    // sample before note 15, and note 14 ends on its own sample, at 64 and at 1024 samples a block.
    constexpr double kSamplesPerBeat = 2048.0;
    std::vector<NoteData> notes;
    for (int i = 0; i < 13; ++i)
        notes.push_back (makeNote (i + 1, 60 + i, i * 0.01, 10.0));
    notes.push_back (makeNote (14, 50, 0.5, 0.5 + 1000.5 / kSamplesPerBeat));
    notes.push_back (makeNote (15, 90, 1.0 + 10.5 / kSamplesPerBeat, 1.0));

    for (const int blockSize : { 64, 1024 })
    {
        PlaybackEngine engine;
        juce::MidiBuffer buffer;
        std::vector<Event> heard;
        for (int start = 0; start < 3 * (int) kSamplesPerBeat; start += blockSize)
        {
            buffer.clear();
            engine.renderBlock (buffer, notes, start / kSamplesPerBeat, (start + blockSize) / kSamplesPerBeat, blockSize, true);
            for (const auto& e : decode (buffer, start))
                heard.push_back (e);
        }
        EXPECT_EQ (ofKind (heard, noteOff), (std::vector<Event> { off (2057, 2, 60, 0), off (3048, 15, 50, 64), off (4106, 2, 90, 64) }))
            << "blocks of " << blockSize;
    }
}

//==================================================================================================
class NoteEndOnABlockEdge : public EngineTestSupport::EngineFixture, public ::testing::WithParamInterface<int>
{
};

TEST_P (NoteEndOnABlockEdge, EndsOnTheFirstSampleOfTheNextBlock)
{
    engine.setOutputMode (GetParam());
    const std::vector<NoteData> notes { makeNote (1, 60, 0.25, 0.75) };
    render (notes, 0.0, 0.5, 512);
    EXPECT_TRUE (ofKind (render (notes, 0.5, 1.0, 512), noteOff).empty());

    const auto next = render (notes, 1.0, 1.5, 512);
    if (GetParam() == PlaybackEngine::kOutputModeMpe)
        EXPECT_EQ (next, (std::vector<Event> { press (0, 2, 0), off (0, 2, 60, 64) }));
    else
        EXPECT_EQ (ofKind (next, noteOff), (std::vector<Event> { off (0, 1, 60, 64) }));
}

INSTANTIATE_TEST_SUITE_P (Modes, NoteEndOnABlockEdge,
                          ::testing::Values (PlaybackEngine::kOutputModeMpe, PlaybackEngine::kOutputModePitchWheel),
                          [] (const auto& testInfo) { return EngineTestSupport::outputModeName (testInfo.param); });

class NoteEndAcrossTransport : public EngineTestSupport::EngineFixture
{
};

TEST_F (NoteEndAcrossTransport, ANoteEndsOnItsSampleAfterTheTempoChanges)
{
    // The block after the change covers half the beats in the same samples.
    const std::vector<NoteData> notes { makeNote (1, 60, 0.0, 1.1) };
    render (notes, 0.0, 0.5, 512);
    render (notes, 0.5, 1.0, 512);
    EXPECT_EQ (render (notes, 1.0, 1.25, 512), (std::vector<Event> { press (204, 2, 0), off (204, 2, 60, 64) }));
}

TEST_F (NoteEndAcrossTransport, ALoopWrapEndsWhatSoundsOnceAndChasesWhatSoundsAtTheLoopStart)
{
    // Note 1 crosses the loop end at beat 8, note 3 ends before it, note 2 sounds from the loop start.
    const std::vector<NoteData> notes { makeNote (1, 60, 7.5, 1.0), makeNote (2, 62, 0.0, 1.0), makeNote (3, 64, 7.8, 0.1) };
    render (notes, 7.5, 7.75, 512);
    EXPECT_EQ (ofKind (render (notes, 7.75, 8.0, 512), noteOff), (std::vector<Event> { off (307, 3, 64, 64) }));

    const auto wrapped = render (notes, 0.0, 0.25, 512);
    EXPECT_EQ (ofKind (wrapped, noteOff), (std::vector<Event> { off (0, 2, 60, 0) }));
    EXPECT_EQ (ofKind (wrapped, noteOn), (std::vector<Event> { on (1, 4, 62, 100) }));
    EXPECT_EQ (engine.getActiveVoiceCount(), 1);
}

TEST_F (NoteEndAcrossTransport, EachOfThreeStartsCarriesTheSetUpOnceAndEachStopEndsTheNoteOnce)
{
    const std::vector<NoteData> notes { makeNote (1, 60, 0.0, 4.0) };
    for (int pass = 0; pass < 3; ++pass)
    {
        const auto first = render (notes, 0.0, 0.5, 512);
        const auto configuration = fullMpeConfiguration (0, 48);
        ASSERT_GE (first.size(), configuration.size());
        EXPECT_EQ (std::vector<Event> (first.begin(), first.begin() + (long) configuration.size()), configuration) << "pass " << pass;
        EXPECT_TRUE (ofKind (render (notes, 0.5, 1.0, 512), controller).empty()) << "pass " << pass;

        EXPECT_EQ (render (notes, 1.0, 1.5, 512, false), (std::vector<Event> { off (0, 2 + pass, 60, 0) }));
        EXPECT_TRUE (render (notes, 1.0, 1.5, 512, false).empty());
    }
    EXPECT_EQ (engine.mpeConfigSendCount.load(), 1);
}

TEST_F (NoteEndAcrossTransport, APitchWheelNoteInsideOneBlockEndsThereAndEveryStartCarriesTheRange)
{
    engine.setOutputMode (PlaybackEngine::kOutputModePitchWheel);
    const std::vector<NoteData> notes { makeNote (1, 60, 0.1, 0.2) };
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto heard = render (notes, 0.0, 0.5, 512);
        EXPECT_EQ (filter (heard, [] (const Event& e) { return e.kind == controller && e.number != 123; }),
                   (std::vector<Event> { cc (0, 1, 101, 0), cc (0, 1, 100, 0), cc (0, 1, 6, 12), cc (0, 1, 38, 0) }))
            << "pass " << pass;
        EXPECT_EQ (ofKind (heard, noteOn), (std::vector<Event> { on (102, 1, 60, 100) }));
        EXPECT_EQ (ofKind (heard, noteOff), (std::vector<Event> { off (307, 1, 60, 64) }));
        EXPECT_TRUE (ofKind (render (notes, 0.5, 1.0, 512), controller).empty()) << "once per start";
        render (notes, 1.0, 1.5, 512, false);
    }
}

TEST_F (NoteEndAcrossTransport, APitchWheelNoteEndingWhereItsRepeatStartsIsOffBeforeTheRepeatWhateverTheListOrder)
{
    // Both notes of pitch 60 start and end inside one block; the repeat is listed first.
    engine.setOutputMode (PlaybackEngine::kOutputModePitchWheel);
    const std::vector<NoteData> notes { makeNote (2, 60, 0.5 + 200.5 / 1024.0, 100.0 / 1024.0),
                                        makeNote (1, 60, 0.5 + 100.5 / 1024.0, 100.0 / 1024.0) };
    render (notes, 0.0, 0.5, 512);
    const auto heard = filter (render (notes, 0.5, 1.0, 512), [] (const Event& e) { return e.kind == noteOn || e.kind == noteOff; });
    EXPECT_EQ (heard, (std::vector<Event> { on (100, 1, 60, 100), off (200, 1, 60, 64), on (200, 1, 60, 100), off (300, 1, 60, 64) }));
}
