// The processor plays its notes in time with a host play head: the MIDI it hands back, decoded as
// a receiver would, with sample positions counted across blocks.
#include "PlaybackTestSupport.h"

#include <cmath>

using namespace MidiEvents;
using PlaybackTestSupport::makeNote;

namespace
{
    // Checks, to the exact sample, the MIDI that the processor renders from its note sequence
    // while a test host moves the transport. A test typically adds notes, sets the head playing,
    // runs blocks and compares the decoded events with a computed list. One beat is 24000 samples
    // (48000 Hz at 120 bpm), and a block is rendered once, so a note has to be added before the
    // block that holds its start is run. Some tests also read the active voice count, because an
    // empty MIDI output alone cannot show that notes still play inside.
    class ProcessorPlayback : public PlaybackTestSupport::HostLoop
    {
    protected:
        // A beat whose start falls in the middle of a sample, so that rounding of block positions
        // cannot move the expected sample.
        static double beatOfSample (double sample) { return (sample + 0.5) / kSamplesPerBeat; }

        // Gives the events of a note with default expression: centred bend, full pressure and 63
        // on controllers 74 and 10, all one sample ahead, then the note on at velocity 100. Lists
        // are compared in order, so this order is part of what is tested.
        std::vector<Event> defaultStart (int sample, int channel, int note) const
        {
            return { bend (sample - 1, channel, 8192), press (sample - 1, channel, 127), cc (sample - 1, channel, 74, 63),
                     cc (sample - 1, channel, 10, 63), on (sample, channel, note, 100) };
        }
    };
}

TEST_F (ProcessorPlayback, TheConfigurationAndBendRangesComeBeforeAnyNote)
{
    addNote (makeNote (60, 0.0, 1.0));
    head.set (0.0, true);
    const auto events = runBlock();

    const auto configuration = fullMpeConfiguration (0, 48);
    // A fatal assertion, because the iterator range below would run past the end of a shorter
    // list.
    ASSERT_GT (events.size(), configuration.size());
    EXPECT_EQ (std::vector<Event> (events.begin(), events.begin() + (long) configuration.size()), configuration);
    // The set-up takes sample 0 and a note's controllers go one sample ahead of it, so a note at
    // beat 0 sounds at sample 1. Being the last event also shows that nothing follows it in this
    // block.
    EXPECT_EQ (events.back(), on (1, 2, 60, 100));
}

TEST_F (ProcessorPlayback, ANoteStartingInALaterBlockGetsItsControllersJustBeforeItsNoteOn)
{
    // Sample 24448 lies in block 47 (from 24064), 384 samples in.
    addNote (makeNote (64, beatOfSample (24448), 0.5));
    head.set (0.0, true);
    const auto events = runBlocks (60);

    // Leaving out sample 0 drops the configuration sent on the same channel. The note off would
    // come at sample 36448, beyond the 30720 samples run, so only the start remains.
    const auto member = filter (events, [] (const Event& e) { return e.channel == 2 && e.sample > 0; });
    EXPECT_EQ (member, defaultStart (24448, 2, 64));
}

// Sample 10010 falls at offset 282 of a 512 block, 10 of a 100 block and 20 of a 37 block, so an
// error in turning the block position into an offset would show up as a different sample.
TEST_F (ProcessorPlayback, TheBlockSizeDoesNotMoveANoteOn)
{
    // The same note rendered with blocks of 512, 100 and 37 samples starts on the same sample.
    for (const int blockSize : { 512, 100, 37 })
    {
        SCOPED_TRACE (blockSize);
        // A new processor for each size, because the fixture's own is already prepared for blocks
        // of 512.
        GlimmerodeAudioProcessor fresh;
        fresh.useBuiltInSynth = false;
        PlaybackTestSupport::TestPlayHead host;
        fresh.setPlayHead (&host);
        fresh.prepareToPlay (kRate, blockSize);
        fresh.getNoteSequence().addNote (makeNote (67, beatOfSample (10010), 0.25));

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer out;
        std::vector<Event> ons;
        for (int start = 0; start < 12000; start += blockSize)
        {
            // The position is computed from the sample count each time, not added up, so rounding
            // errors do not build up over the many small blocks.
            host.set (start / kSamplesPerBeat, true);
            out.clear();
            fresh.processBlock (audio, out);
            for (const auto& e : ofKind (decode (out, start), noteOn))
                ons.push_back (e);
        }
        fresh.releaseResources();
        fresh.setPlayHead (nullptr);
        EXPECT_EQ (ons, std::vector<Event> { on (10010, 2, 67, 100) });
    }
}

TEST_F (ProcessorPlayback, TheFifteenthSimultaneousNoteStealsTheEarliestStartedVoice)
{
    // Notes 50 to 64 start 1000 samples apart, at 100, 1100 and so on to 14100. Each lasts 8
    // beats, or 192000 samples, so none ends by itself within the 15360 samples run.
    for (int i = 0; i < 15; ++i)
        addNote (makeNote (50 + i, beatOfSample (1000.0 * i + 100), 8.0));
    head.set (0.0, true);
    const auto events = runBlocks (30);

    // Note 15 starts at sample 14100 and takes channel 2 from note 1 (started first).
    const auto channelTwo = filter (onChannel (events, 2), [] (const Event& e) { return e.sample >= 14000; });
    // The stolen voice is closed on the sample before the new note: bend to centre, pressure to 0,
    // note off with velocity 0. The new note's controllers follow on that same sample, so the old
    // note must end first or it would take on their values.
    std::vector<Event> expected { bend (14099, 2, 8192), press (14099, 2, 0), off (14099, 2, 50, 0) };
    for (const auto& e : defaultStart (14100, 2, 64))
        expected.push_back (e);
    EXPECT_EQ (channelTwo, expected);
    EXPECT_EQ (processor.getPlaybackEngine().getActiveVoiceCount(), 14);
}

TEST_F (ProcessorPlayback, BendsFollowThePitchCurveRoundedToTheNearestStep)
{
    // 12 semitones over 4 beats; the block's 16 update points are 32 samples apart.
    auto note = makeNote (60, 0.0, 4.0);
    // Point times are fractions of the note's length, so 12 semitones over 4 beats is 3 semitones
    // per beat.
    note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 12.0) };
    addNote (note);
    head.set (0.0, true);
    const auto bends = ofKind (onChannel (runBlocks (4), 2), pitchBend);

    // By the last update point, sample 2016, the curve has climbed about 43 steps, so more than 30
    // bends are due even if repeated values are left out.
    ASSERT_GT (bends.size(), 30u);
    for (const auto& b : bends)
    {
        const double beat = b.sample / kSamplesPerBeat;
        // At sample 1600 the curve stands at 0.2 semitones; 0.2 / 48 * 8192 is 34.13, which gives
        // 34 steps above centre, or 8226.
        EXPECT_EQ (b.value, (int) std::nearbyint (3.0 * beat / 48.0 * 8192.0) + 8192) << b;
        EXPECT_EQ (b.sample % 32, 0) << b;
    }
}

TEST_F (ProcessorPlayback, PitchWheelModeGlidesIntoAJumpAndReleasesOnTheExactSample)
{
    processor.midiOutputMode = 1;
    auto low = makeNote (60, 0.0, beatOfSample (3000));
    // The length is a difference of two such beats, so the half-sample offset cancels out and the
    // end lands in the middle of sample 2000.
    auto high = makeNote (72, beatOfSample (1100), beatOfSample (2000) - beatOfSample (1100));
    high.microPitch = 12.0;
    high.releaseVelocity = 33;
    addNote (low);
    addNote (high);
    head.set (0.0, true);
    const auto events = runBlocks (8);

    // The jump to the top of the 12-semitone range ramps over the 8 samples before the setup sample.
    std::vector<Event> expected;
    // The ramp divides the way up into 9 parts and sends the first 8: 9102 at sample 1091, up to
    // 15472 at 1098. The exact target follows at 1099. The span is 8191, not 8192, because the top
    // bend value is 16383.
    for (int k = 0; k < 8; ++k)
        expected.push_back (bend (1091 + k, 1, 8192 + (int) ((k + 1) / 9.0 * 8191.0)));
    expected.push_back (bend (1099, 1, 16383));
    // The window opens one sample before the ramp, so a bend that starts too early fails the test.
    const auto around = filter (events, [] (const Event& e) { return e.sample >= 1090 && e.sample <= 1100; });
    auto expectedAround = expected;
    expectedAround.push_back (on (1100, 1, 72, 100));
    EXPECT_EQ (around, expectedAround);

    // Each note ends on the sample of its end beat (both ends fall inside a block).
    EXPECT_EQ (ofKind (events, noteOff), (std::vector<Event> { off (2000, 1, 72, 33), off (3000, 1, 60, 64) }));
}

TEST_F (ProcessorPlayback, NotesAddedWhilePlayingArePickedUpAtTheNextBlock)
{
    head.set (0.0, true);
    // Samples 0 to 1023 are already rendered when the note is added; its start at 2000 lies two
    // blocks further on, in the block from 1536.
    runBlocks (2);
    addNote (makeNote (62, beatOfSample (2000), 0.5));
    const auto ons = ofKind (runBlocks (4), noteOn);
    EXPECT_EQ (ons, std::vector<Event> { on (2000, 2, 62, 100) });
}

TEST_F (ProcessorPlayback, ChoppedNotesPlayAsTheirSlices)
{
    auto note = makeNote (60, beatOfSample (100), 1.0);
    note.hasChop = true;
    note.chop.sliceTimes = { 0.0, 0.5, 1.0 };
    note.chop.gap = 0.5;
    addNote (note);
    head.set (0.0, true);

    const auto events = runBlocks (60);
    EXPECT_EQ (ofKind (events, noteOn).size(), 2u);
    EXPECT_EQ (ofKind (events, noteOff).size(), 2u);
    // The second slice begins halfway through the 24000-sample note: 100 + 12000.
    EXPECT_EQ (ofKind (events, noteOn)[1].sample, 12100);
}

TEST_F (ProcessorPlayback, MemberExpressionIsPublishedForTheEditor)
{
    auto note = makeNote (60, 0.0, 2.0);
    note.slidePoints = { PitchPoint (0.0, 0.2), PitchPoint (1.0, 0.2) };
    addNote (note);
    head.set (0.0, true);
    runBlock();
    EXPECT_EQ (processor.lastMemberExpression[GlimmerodeAudioProcessor::memberPressure].load(), 127);
    // 0.2 of the controller range is 25.4, published as 25. Pressure and pan keep the defaults
    // seen at a note's start.
    EXPECT_EQ (processor.lastMemberExpression[GlimmerodeAudioProcessor::memberSlide].load(), 25);
    EXPECT_EQ (processor.lastMemberExpression[GlimmerodeAudioProcessor::memberPan].load(), 63);
}

TEST_F (ProcessorPlayback, MidiOutputOffKeepsTheRenderedMidiFromTheHost)
{
    processor.midiOutputEnabled = false;
    addNote (makeNote (60, 0.0, 1.0));
    head.set (0.0, true);
    EXPECT_TRUE (runBlocks (4).empty());
    // The note lasts 24000 samples and only 2048 have run, so its voice must still be active
    // although nothing came out.
    EXPECT_EQ (processor.getPlaybackEngine().getActiveVoiceCount(), 1);
}

TEST_F (ProcessorPlayback, MonitoringScannedAudioAloneClearsTheMidiOutputAndOnlyThen)
{
    // "AUDIO" while the scanned audio is not played: the notes go out as ever.
    processor.audioOnly = true;
    addNote (makeNote (60, 0.0, 4.0));
    head.set (0.0, true);
    EXPECT_FALSE (runBlocks (2).empty());

    // Played alone: nothing leaves the block, though the notes still play inside.
    processor.getSpectrogramScanner().audioPlayback = true;
    // Beat 0.1 is sample 2400, inside the four blocks from 1024 to 3071, so a note on is really
    // due while the output must stay empty.
    addNote (makeNote (64, 0.1, 1.0));
    EXPECT_TRUE (runBlocks (4).empty());
    EXPECT_EQ (processor.getPlaybackEngine().getActiveVoiceCount(), 2);

    // "BOTH": the notes go out again.
    processor.audioOnly = false;
    // Beat 0.2 is sample 4800, which the next eight blocks reach; without a new note there might
    // be nothing to send.
    addNote (makeNote (62, 0.2, 1.0));
    EXPECT_FALSE (runBlocks (8).empty());
    processor.getSpectrogramScanner().audioPlayback = false;
}

TEST_F (ProcessorPlayback, AnOfflineRenderSilencesTheBlockAndLeavesTheVoicesAlone)
{
    addNote (makeNote (60, 0.0, 4.0));
    head.set (0.0, true);
    runBlock();

    processor.offlineRenderActive = true;
    buffer.setSize (2, kBlock);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, kBlock);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // Called directly, because runBlock would clear the audio beforehand and the MIDI afterwards
    // and so hide whether the processor did it.
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (buffer.getMagnitude (0, kBlock), 0.0f);
    EXPECT_EQ (processor.getPlaybackEngine().getActiveVoiceCount(), 1);
    processor.offlineRenderActive = false;
}

TEST_F (ProcessorPlayback, ControllerLanesPlayEverySixtyFourSamplesOnlyWhilePlaying)
{
    std::vector<CCLane> lanes (1);
    lanes[0].cc = 7;
    lanes[0].channel = 3;
    lanes[0].points = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 1.0) };
    processor.getNoteSequence().setCCLanes (lanes);

    // The list is empty altogether, so the configuration is not sent by a stopped transport
    // either.
    EXPECT_TRUE (runBlocks (2).empty()) << "a stopped transport plays no lane";

    head.set (0.0, true);
    const auto values = filter (runBlocks (4), [] (const Event& e) { return e.kind == controller && e.number == 7; });
    ASSERT_GT (values.size(), 10u);
    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_EQ (values[i].channel, 3);
        // The lane starts at sample 1024, after the two stopped blocks.
        EXPECT_EQ ((values[i].sample - 1024) % 64, 0) << values[i];
        if (i > 0)
        {
            // A strict rise also shows that a value is not sent again while it stays the same.
            EXPECT_GT (values[i].value, values[i - 1].value);
        }
    }
}
