// The record pipeline of the editor's tick: recorded notes into the sketch (batches, undo steps,
// the runaway guard, the raw copies), controller values into lanes as takes, the recording-start
// notice and the lane learn.
#include "EditorTestSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/InputRecorder.h"
#include "voice/TestSignals.h"
#include "voice/VoiceEngine.h"

using namespace editortest;
using Access = GlimmerodeAudioProcessorEditorTestAccess;

namespace
{
// A note without recorded curves, which the raw copy leaves alone. Half a beat long, so notes
// placed half a beat apart do not overlap.
NoteData plainNote (int number, double start)
{
    NoteData note;
    note.noteNumber = number;
    note.startBeat = start;
    note.lengthBeats = 0.5;
    return note;
}

// Fields other than time and value keep their defaults.
PitchPoint at (double time, double value)
{
    PitchPoint p;
    p.time = time;
    p.value = value;
    return p;
}
} // namespace

// The tests put notes and controller values where the audio thread would leave them, run the
// editor's tick by hand through Access, and then read the sketch or the status text. Nothing
// arrives in the sketch between ticks, so the number of ticks is part of what is tested. Time
// comes from the fixture's own clock, now, which moves when a test adds to it.
class RecordPipeline : public RecordingEditorFixture
{
protected:
    void TearDown() override
    {
        // Reset here and not in the test, so the shared setting is restored even when an ASSERT
        // leaves the test early.
        UserSettings::instance().recordRawAndSimplified = false;
        RecordingEditorFixture::TearDown();
    }

    juce::String statusText()
    {
        // The icon is an output argument of the call; the tests need just the text.
        const juce::Image* icon = nullptr;
        return editor->getPianoRoll()->getStatusHint (icon);
    }

    /** A controller value as the audio thread hands it over. */
    void recordController (int controller, int channel, double beat, double value)
    {
        // A failed ASSERT in a helper returns from the helper alone; the test itself goes on.
        ASSERT_TRUE (processor->midiRecorder.getControllerEventRing().push ({ controller, channel, beat, value }));
    }

    // Finds the lane by its id, not its position, and returns a copy of its points. An unknown id
    // gives an empty list, so a missing lane looks like one without points.
    std::vector<PitchPoint> lanePoints (int laneId)
    {
        for (const auto& lane : sequence().getCCLanes())
            if (lane.id == laneId)
                return lane.points;
        return {};
    }

    /** Ticks so that the recorder learns the armed lane's controller, feeds controller 7 (the lane's)
        and 8 (no lane) through the audio thread's recorder at beat 2, and expects only the first in
        the lane. */
    void expectArmedLaneRecords (int lane)
    {
        // This tick has to come before the block: the recorder keeps a controller value if it
        // already knows that a lane wants it.
        Access::tick (*editor);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 8, 100), 0);   // no lane: dropped
        MidiNoteRecorder::Block block;
        block.midi = &midi;
        block.playing = true;
        block.numSamples = 64;
        // The events sit at sample 0, so their beat is exactly the block's position.
        block.position = 2.0;
        processor->midiRecorder.midiRecordArmed.store (true);
        processor->midiRecorder.processBlock (block);
        // Disarmed again at once, so the recorder is armed for this one block.
        processor->midiRecorder.midiRecordArmed.store (false);

        // The block left its value in the recorder; it takes this second tick to bring it into the
        // lane.
        Access::tick (*editor);
        const auto points = lanePoints (lane);
        ASSERT_EQ (points.size(), 1u);
        EXPECT_DOUBLE_EQ (points[0].time, 2.0);
        EXPECT_NEAR (points[0].value, 100.0 / 127.0, 1e-9);
    }
};

TEST_F (RecordPipeline, fortyNineWaitingNotesDrainFortyEightInOneTickAndOneInTheNextEachTickOneUndoStep)
{
    // Pitches run from 40 to 79 and then repeat, with starts half a beat apart. Note 40 comes back
    // at beat 20, long after its first use, so no two notes collide.
    for (int i = 0; i < 49; ++i)
        processor->pushRecordedNote (plainNote (40 + i % 40, i * 0.5));

    Access::tick (*editor);
    EXPECT_EQ (sequence().getNoteCount(), 48);
    Access::tick (*editor);
    EXPECT_EQ (sequence().getNoteCount(), 49);

    // The first undo takes back the second tick's single note, the next one the first tick's 48.
    // That nothing is left to undo shows the ticks added no further steps.
    sequence().undo();
    EXPECT_EQ (sequence().getNoteCount(), 48);
    sequence().undo();
    EXPECT_EQ (sequence().getNoteCount(), 0);
    EXPECT_FALSE (sequence().canUndo());
}

TEST_F (RecordPipeline, theFirstTickOfANewEditorLeavesRecordedNotesWaiting)
{
    processor->pushRecordedNote (plainNote (60, 0.0));
    // A second editor on the same processor. The fixture's own editor is not ticked in this test,
    // so it cannot take the waiting note first.
    auto second = std::unique_ptr<juce::AudioProcessorEditor> (processor->createEditor());
    auto& fresh = dynamic_cast<GlimmerodeAudioProcessorEditor&> (*second);

    Access::tick (fresh);
    EXPECT_EQ (sequence().getNoteCount(), 0);
    Access::tick (fresh);
    EXPECT_EQ (sequence().getNoteCount(), 1);
}

TEST_F (RecordPipeline, theRunawayNoticeAppearsAboveSixtyNotesInOneWindowAndNeverAtSixty)
{
    for (const int emitted : { 60, 61 })
    {
        // Clears the text of the round before, which would otherwise be read again.
        editor->getPianoRoll()->showStatusText ({}, 0);
        Access::tick (*editor);   // the window starts (or restarts) here
        for (int i = 0; i < emitted; ++i)
            processor->pushRecordedNote (plainNote (60, i));

        now += 999;
        // Two ticks, because one takes at most 48 notes and both 60 and 61 need a second. The
        // whole count is thus in before the window ends.
        Access::tick (*editor, 2);
        EXPECT_FALSE (statusText().contains ("runaway")) << "the window is not over before 1000 ms";

        now += 1;
        Access::tick (*editor);
        // Compared in both directions: the notice has to be there for 61 and must be absent for
        // 60.
        EXPECT_EQ (statusText() == "Recorder emitted 61 notes/s - runaway capture, stop recording", emitted == 61) << emitted;
        // Moves the clock far past this window, so the first tick of the next round starts a new
        // one.
        now += 10000;
    }
}

TEST_F (RecordPipeline, withRawCopiesOnARecordedTakeNoteArrivesTwiceOnceAsARedGhost)
{
    UserSettings::instance().recordRawAndSimplified = true;

    auto recorded = plainNote (62, 1.0);
    // This flag, together with the curve below, sets the note apart from the plain one pushed
    // after it.
    recorded.hasRecordedCurves = true;
    recorded.pitchPoints = { at (0.0, 0.0), at (0.3, 0.2), at (0.6, -0.1), at (1.0, 0.0) };
    processor->pushRecordedNote (recorded);
    processor->pushRecordedNote (plainNote (64, 2.0));

    Access::tick (*editor);
    const auto notes = sequence().getNotes();
    ASSERT_EQ (notes.size(), 3u) << "the plain note is not copied";

    // Counted separately, because the checks inside the loop would pass unnoticed if there were no
    // ghost at all.
    int ghosts = 0;
    for (const auto& note : notes)
    {
        if (! note.ghosted)
            continue;
        ++ghosts;
        EXPECT_EQ (note.noteNumber, 62);
        EXPECT_EQ (note.colourA, 0xFFEF4444u);
        EXPECT_EQ (note.colourB, 0xFFB91C1Cu);
        EXPECT_TRUE (note.hasCustomColours);
        EXPECT_FLOAT_EQ (note.lineWidth, 0.12f);
        // The copy keeps the curve's points but no longer counts as a recorded take.
        EXPECT_FALSE (note.hasRecordedCurves);
        EXPECT_EQ (note.pitchPoints.size(), 4u) << "the raw curve as recorded";
    }
    EXPECT_EQ (ghosts, 1);
}

TEST_F (RecordPipeline, aRecordingThatStartsWithAKeyHeldSaysWhichKeyAndChannel)
{
    auto& recorder = processor->midiRecorder;
    // Key and channel share one number: the key plus 256 times the channel. Here that is 60 + 512
    // = 572, which splits back into key 60 and channel 2. Key 60 is named C5 in the notice.
    recorder.lastPickedUpKey.store (60 + 2 * 256);
    recorder.recordingStarts.fetch_add (1);
    Access::tick (*editor);
    EXPECT_EQ (statusText(), "Recording started with C5 held (ch 2)");

    editor->getPianoRoll()->showStatusText ({}, 0);
    // -1 stands for no key held. The start counter still goes up below, so it is the missing key
    // that keeps the notice away.
    recorder.lastPickedUpKey.store (-1);
    recorder.recordingStarts.fetch_add (1);
    Access::tick (*editor);
    EXPECT_FALSE (statusText().startsWith ("Recording started")) << "nothing held, nothing said";
}

TEST_F (RecordPipeline, anArmedLaneRecordsTheControllerThatTheAudioThreadSees)
{
    // The lane's "Rec" arm in the roll and its entry in the Record options menu are one arm.
    for (const bool armedFromTheMenu : { false, true })
    {
        SCOPED_TRACE (armedFromTheMenu ? "armed from the Record options menu" : "armed in the roll");
        std::vector<CCLane> noLanes;
        // Removes the lane of the round before, so the new lane is the first one in the menu's
        // list and starts without points.
        sequence().setCCLanes (noLanes);
        const int lane = sequence().addCCLane (7, "Volume");
        if (armedFromTheMenu)
        {
            // Built before the result is handled, because the result number refers to the list of
            // lanes in this menu.
            editor->buildRecordOptionsMenu();
            editor->handleRecordOptionsResult (100);   // the first lane of the menu's list
        }
        else
        {
            editor->getPianoRoll()->recordArms.laneRecordArmed[lane] = true;
        }
        expectArmedLaneRecords (lane);
    }
}
TEST_F (RecordPipeline, aLaneArmedForRecordingIsStillArmedWhenTheWindowIsClosedAndOpenedAgain)
{
    const int lane = sequence().addCCLane (7, "Volume");
    editor->getPianoRoll()->recordArms.laneRecordArmed[lane] = true;
    // The arm was set in the roll, which goes away with its editor. This tick lets the editor pass
    // it on before it is closed.
    Access::tick (*editor);

    // The old editor is destroyed before the new one opens, so the arm cannot come from a roll
    // that is still alive.
    editor.reset();
    auto& shell = openEditor();
    // The new editor needs the test's clock as well.
    Access::useClock (shell, now);
    Access::tick (shell);

    const auto& armed = shell.getPianoRoll()->recordArms.laneRecordArmed;
    // Looked up with find: the map is const here, and a missing entry has to fail the check and
    // not be created by it.
    const auto entry = armed.find (lane);
    EXPECT_TRUE (entry != armed.end() && entry->second) << "the roll shows the lane armed again";
    // The helper ticks the fixture's editor, which openEditor has filled again after the reset
    // above.
    expectArmedLaneRecords (lane);
}

TEST_F (RecordPipeline, repeatedControllerValuesAreStoredOnce)
{
    const int lane = sequence().addCCLane (1, "Mod");
    Access::tick (*editor);

    // At 120 bpm one millisecond is 0.002 beats.
    const struct
    {
        double beat, value;
        bool stored;
    } cases[] = {
        { 1.0, 0.5, true },
        { 1.0005, 0.5, false },            // the same value at once
        { 500.0, 0.5, false },             // the same value however much later
        { 500.0, 0.6, true },
        { 500.001, 0.602, false },         // less than half a MIDI step within a millisecond
        { 500.0025, 0.603, true },         // a small step a little later
        { 500.003, 0.7, true },            // a real step at once
    };

    size_t expected = 0;
    // The order matters, since a value is judged against those before it. Half a MIDI step is 0.5
    // / 127 = 0.0039, so 0.602 and 0.603 are both small steps from 0.6. The one at 500.0025 is
    // kept because it comes 1.25 ms after the last stored value. It is just 0.75 ms after the
    // dropped one, so a dropped value must not restart the measuring.
    for (const auto& c : cases)
    {
        recordController (1, 1, c.beat, c.value);
        // One tick per value, so the count after it shows what became of this value alone.
        Access::tick (*editor);
        expected += c.stored ? 1 : 0;
        EXPECT_EQ (lanePoints (lane).size(), expected) << c.beat << " " << c.value;
    }
}

TEST_F (RecordPipeline, aControllerTakeOutsideRecordingEndsAfterOneHundredFiftyIdleTicksAsOneUndoStep)
{
    const int lane = sequence().addCCLane (11, "Expression");
    // One point before and one after the take's range of beats 1 to 2; both have to survive the
    // take.
    sequence().insertCCLanePoint (lane, 0.5, 0.9);
    sequence().insertCCLanePoint (lane, 3.5, 0.1);
    Access::tick (*editor);

    recordController (11, 1, 1.0, 0.2);
    recordController (11, 1, 2.0, 0.4);
    Access::tick (*editor);
    ASSERT_TRUE (Access::controllerTake (*editor).active);
    EXPECT_EQ (lanePoints (lane).size(), 4u) << "the take shows in the lane as it comes";

    // The tick above took the two values, so counting idle ticks begins here. After 150 of them
    // the take is still open, and the next one closes it.
    Access::tick (*editor, 150);
    EXPECT_TRUE (Access::controllerTake (*editor).active);
    Access::tick (*editor);
    EXPECT_FALSE (Access::controllerTake (*editor).active);

    const auto points = lanePoints (lane);
    ASSERT_EQ (points.size(), 4u);
    // Points are in order of time: the hand-made ones stay at the two ends, with the take's values
    // between them.
    EXPECT_DOUBLE_EQ (points[1].value, 0.2);
    EXPECT_DOUBLE_EQ (points[2].value, 0.4);

    sequence().undo();
    // Both values were already visible in the lane before the take closed, yet a single undo
    // removes them and leaves the two points set by hand.
    EXPECT_EQ (lanePoints (lane).size(), 2u) << "the whole take is one undo step";
}

TEST_F (RecordPipeline, aControllerTakeWhileTheHostRecordsEndsWhenRecordingStopsAndReplacesTheLaneInsideItsRange)
{
    const int lane = sequence().addCCLane (11, "Expression");
    sequence().insertCCLanePoint (lane, 0.5, 0.9);
    sequence().insertCCLanePoint (lane, 1.5, 0.7);   // inside the take's range: replaced
    sequence().insertCCLanePoint (lane, 3.5, 0.1);
    Access::tick (*editor);

    // The recorder's arm and the host's recording flag are both raised, so the ticks below count
    // as recording.
    processor->midiRecorder.midiRecordArmed.store (true);
    processor->hostRecording.store (true);
    recordController (11, 1, 1.0, 0.2);
    recordController (11, 1, 2.0, 0.4);
    // Well over the 150 idle ticks that would end a take outside recording.
    Access::tick (*editor, 200);
    EXPECT_TRUE (Access::controllerTake (*editor).active) << "idle ticks do not count while recording";

    processor->hostRecording.store (false);
    Access::tick (*editor);
    EXPECT_FALSE (Access::controllerTake (*editor).active);

    const auto points = lanePoints (lane);
    ASSERT_EQ (points.size(), 4u);
    // In order of time, beats 0.5, 1, 2 and 3.5. The 0.7 at beat 1.5 is gone because it lay
    // between the take's first and last value.
    const double expected[] = { 0.9, 0.2, 0.4, 0.1 };
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_DOUBLE_EQ (points[i].value, expected[i]) << i;
    processor->midiRecorder.midiRecordArmed.store (false);
}

TEST_F (RecordPipeline, aGeometricControllerTakeIsReducedWithTheStrengthsToleranceNotTheHighSampleOne)
{
    auto& settings = UserSettings::instance();
    // The settings are shared by the whole test program, so the old values are kept and put back
    // at the end.
    const auto savedMode = settings.recordSimplifyMode;
    const auto savedStrength = settings.recordSimplifyStrengthExpr;
    settings.recordSimplifyMode = 1;   // Geometric
    settings.recordSimplifyStrengthExpr = 0.5f;

    const int lane = sequence().addCCLane (11, "Expression");
    Access::tick (*editor);

    // A hundred values trembling 0.005 around 0.5: none lies further than 0.01 from the line
    // between the first and the last, inside the tolerance (0.05 x 0.5 + 0.008) x (0.45 x 0.5 + 0.15)
    // = 0.0124, so only the two ends stay.
    for (int i = 0; i < 100; ++i)
        recordController (11, 1, 1.0 + 0.02 * i, i % 2 == 0 ? 0.495 : 0.505);
    Access::tick (*editor);
    // A single tick takes in a hundred controller values; the limit of 48 applies to notes. The
    // take is still open here and therefore not yet reduced.
    ASSERT_EQ (lanePoints (lane).size(), 100u);

    // 151 idle ticks: the 150 a take may stay open and the one that ends it.
    Access::tick (*editor, 151);
    EXPECT_FALSE (Access::controllerTake (*editor).active);
    const auto points = lanePoints (lane);
    ASSERT_EQ (points.size(), 2u);
    EXPECT_DOUBLE_EQ (points[0].time, 1.0);
    EXPECT_DOUBLE_EQ (points[1].time, 1.0 + 0.02 * 99);
    EXPECT_EQ (statusText(), "CC take reduced: 100 -> 2 points (-98%)");

    settings.recordSimplifyMode = savedMode;
    settings.recordSimplifyStrengthExpr = savedStrength;
}

TEST_F (RecordPipeline, aLaneWaitingForLearnTakesTheNextMovedController)
{
    auto& roll = *editor->getPianoRoll();
    const int lane = sequence().addCCLane (1, "Learning...");
    auto& moved = processor->lastControllerMoved;
    roll.recordArms.learnLaneId = lane;
    // Learning waits for the counter to differ from this snapshot, so a controller moved earlier
    // does not count.
    roll.recordArms.learnCounterSnapshot = moved.counter.load();

    Access::tick (*editor);
    EXPECT_EQ (roll.recordArms.learnLaneId, lane) << "nothing moved yet";

    // Controller and channel are written before the counter goes up, so whoever sees the new count
    // finds the matching values.
    moved.controller.store (74);
    moved.channel.store (3);
    moved.counter.fetch_add (1);
    Access::tick (*editor);
    // -1 means that no lane is waiting any more, so a later move cannot change this lane.
    EXPECT_EQ (roll.recordArms.learnLaneId, -1);

    const auto lanes = sequence().getCCLanes();
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].cc, 74);
    EXPECT_EQ (lanes[0].channel, 3);
    // The placeholder name gives way to the name of the learned controller.
    EXPECT_EQ (lanes[0].name, ccControllerName (74));
}

//==================================================================================================
// Voice takes in a host: the take brings its own capture and engine when voice input is off.
class HostVoiceTake : public RecordPipeline
{
protected:
    void SetUp() override
    {
        RecordPipeline::SetUp();
        // Gives the processor the sample rate of the test tone and the block size in which it is
        // fed.
        processor->prepareToPlay (kRate, 256);
        editor->setVoiceInputEnabled (false);
        editor->voiceInputOn = true;   // voice mode on, its input off
        editor->recNotes = true;
        editor->voiceRecordArmed = true;
    }

    void TearDown() override
    {
        editor->voiceRecordArmed = false;
        processor->hostRecording = false;
        // With the arm and the host's flag down, this tick closes a take that is still running. It
        // has to happen before the base class takes the editor away, and it also covers a test
        // that an ASSERT ended early.
        Access::tick (*editor);
        RecordPipeline::TearDown();
    }

    /** The voice MIDI waiting for the next audio block, as bytes. */
    std::vector<std::vector<juce::uint8>> queuedVoiceMidi()
    {
        // Cleared first, so the list holds nothing but what the drain adds. Draining empties the
        // queue, so a second call returns just what was sent since.
        processor->getBlockMidiOut().clear();
        processor->drainTimedRing ({ false, false });
        std::vector<std::vector<juce::uint8>> out;
        for (const auto metadata : processor->getBlockMidiOut())
        {
            const auto m = metadata.getMessage();
            // The bytes are copied, because m and its data are gone after this pass of the loop.
            out.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
        }
        return out;
    }

    static constexpr double kRate = 44100.0;
};

TEST_F (HostVoiceTake, aTakeStartedWithVoiceInputOffPreparesTheEngineAndFeedsItEveryFrame)
{
    auto& rec = editor->getRecorder();
    auto& engine = editor->getVoiceEngine();
    ASSERT_FALSE (editor->previewMonitor);

    processor->hostRecording = true;
    // The flag alone starts nothing; the take begins in the tick that sees it.
    Access::tick (*editor);
    ASSERT_TRUE (rec.isRunning() && rec.recording.load()) << "the take started";
    EXPECT_TRUE (rec.isHostFed());
    EXPECT_EQ (rec.hopSamples.load(), 128);
    EXPECT_TRUE (engine.midiCallback != nullptr) << "the engine's voice MIDI reaches the processor";

    // Half a second of singing through the host's block: its frames reach the engine.
    const auto tone = testsignals::sine (220.0, kRate, (int) (kRate / 2), 0.4);
    // Whole blocks of 256 alone are pushed: 22050 samples make 86 blocks, and the last 34 samples
    // are left out.
    for (size_t at = 0; at + 256 <= tone.size(); at += 256)
    {
        const float* channels[] = { tone.data() + at };
        rec.pushHostInput (channels, 1, 256);
    }
    // The frames are worked off on another thread, so the test polls for up to five seconds and
    // does not expect the result at once.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (engine.timeBase.load() == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    EXPECT_GT (engine.timeBase.load(), 0) << "the frame body stamps the engine's time before every frame";
}

TEST_F (HostVoiceTake, closingATakeWithVoiceInputOffEndsTheNoteTheVoiceHolds)
{
    auto& engine = editor->getVoiceEngine();
    processor->hostRecording = true;
    Access::tick (*editor);
    ASSERT_TRUE (editor->getRecorder().recording.load());
    // Throws away what the start of the take queued, so the list read later holds just what
    // closing it sends.
    queuedVoiceMidi();

    // The held note is set directly; no singing is needed to reach this state.
    engine.heldNote.store (62);
    processor->hostRecording = false;
    Access::tick (*editor);

    EXPECT_EQ (engine.heldNote.load(), -1);
    // The note was only held: notes are muted while the take runs, so the synth never got it and
    // no note-off is owed; the voice channel's bend goes back to the centre.
    const auto sent = queuedVoiceMidi();
    ASSERT_FALSE (sent.empty());
    // 0xEF is a pitch bend on channel 16, as channels count from zero in the status byte. The data
    // bytes 0 and 64 make 64 x 128 = 8192, the centre of the 14-bit range.
    EXPECT_EQ (sent.front(), (std::vector<juce::uint8> { 0xEF, 0, 64 })) << "bend centred on the voice channel 16";
    // The upper four bits hold the kind of message, and 0x90 is a note-on, whatever its channel.
    for (const auto& m : sent)
        EXPECT_NE (m.front() & 0xF0, 0x90) << "no note starts as the take closes";
}

TEST_F (RecordPipeline, aControllerTakeIsReducedWithTheStrengthsToleranceInEveryModeAndKeptWhole)
{
    auto& settings = UserSettings::instance();
    const auto savedMode = settings.recordSimplifyMode;
    const auto savedStrength = settings.recordSimplifyStrengthExpr;
    const auto savedHighSample = settings.mpeHighSampleRecording;
    settings.mpeHighSampleRecording = true;   // a note setting: lanes never take its finer tolerance

    // A hundred values trembling 0.005 around 0.5. The tolerance is (0.05 s + 0.008) x (0.45 s + 0.15):
    // 0.0124 at strength 0.5 keeps the two ends; 0.0012 at strength 0 keeps every point.
    const struct
    {
        // Without a status text, a case expects the text shown before the take closed to stay as
        // it was.
        int mode;
        float strength;
        std::size_t points;
        const char* status;
    } cases[] = {
        { 1, 0.5f, 2, "CC take reduced: 100 -> 2 points (-98%)" },
        { 1, 0.0f, 100, "CC take reduced: 100 -> 100 points (-0%)" },
        { 2, 0.5f, 100, nullptr },   // the take stays as recorded and nothing is reported
    };

    // Each case gets a controller and a lane of its own, from 20 to 22, so no take runs into the
    // points of another.
    int controller = 20;
    for (const auto& c : cases)
    {
        settings.recordSimplifyMode = c.mode;
        settings.recordSimplifyStrengthExpr = c.strength;
        const int lane = sequence().addCCLane (controller, "Take " + juce::String (controller));
        Access::tick (*editor);
        for (int i = 0; i < 100; ++i)
            recordController (controller, 1, 1.0 + 0.02 * i, i % 2 == 0 ? 0.495 : 0.505);
        Access::tick (*editor);
        // Read while the take is still open, so a message given at its closing would show as a
        // difference.
        const auto before = statusText();
        Access::tick (*editor, 151);
        EXPECT_FALSE (Access::controllerTake (*editor).active) << "mode " << c.mode;
        // At strength 0 the trembling of about 0.01 is far outside the tolerance of 0.0012, so the
        // take is still reported but loses no point.
        EXPECT_EQ (lanePoints (lane).size(), c.points) << "mode " << c.mode << ", strength " << c.strength;
        EXPECT_EQ (statusText(), c.status != nullptr ? juce::String (c.status) : before) << "mode " << c.mode << ", strength " << c.strength;
        ++controller;
    }

    settings.recordSimplifyMode = savedMode;
    settings.recordSimplifyStrengthExpr = savedStrength;
    settings.mpeHighSampleRecording = savedHighSample;
}

TEST_F (RecordPipeline, aNoteRecordedWhereItEndsPastTheLatestBeatIsLeftOutAndSaid)
{
    // The recorder places notes at the host's position, which a host may put anywhere: a note
    // played from beat 999999.5 to 1000000.5 would end past the latest beat a sketch holds.
    const auto play = [this] (double position, const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        MidiNoteRecorder::Block block;
        block.midi = &midi;
        block.playing = true;
        block.numSamples = 64;
        block.position = position;
        processor->midiRecorder.processBlock (block);
    };

    processor->midiRecorder.midiRecordArmed.store (true);
    play (999998.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    play (999999.0, juce::MidiMessage::noteOff (1, 60));
    // This note starts before the limit of 1000000 and ends half a beat after it, so it is the end
    // that rules it out.
    play (999999.5, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    play (1000000.5, juce::MidiMessage::noteOff (1, 62));
    processor->midiRecorder.midiRecordArmed.store (false);

    Access::tick (*editor);
    const auto notes = sequence().getNotes();
    // The first note arrived in the same tick and stays: one note too late does not cost the
    // others of its batch.
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 60);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 999998.0);
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "1 recorded note(s) left out");
    EXPECT_EQ (editor->getPianoRoll()->getToastMessage(), "1 note(s) end past beat 1000000, the latest a note may end on.");
}
