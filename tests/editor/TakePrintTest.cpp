// Printing takes and audio files: where a take's frames lie in beats (host marks, loops), how the
// frames arriving during a take are cut into gated stretches and trimmed, a take sung through the
// audio block across the loop end, and a loaded audio file printed at the playhead, with its busy
// and closed-editor outcomes.
#include "EditorTestSupport.h"

#include "editor/EditorTakeTiming.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/AudioFileJobs.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"
#include "voice/VoiceFrameIn.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include "voice/TestAudioFiles.h"
#include "voice/TestSignals.h"

#include <algorithm>

using namespace editortest;

namespace
{
constexpr double kRate = 48000.0;

bool pumpUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 3000 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return condition();
}

class TakePrint : public EditorFixture
{
protected:
    /** A second of silence, then a held A4 for two seconds, loaded into the recorder. */
    void loadSungFile (GlimmerodeAudioProcessorEditor& shell)
    {
        auto audio = std::vector<float> ((size_t) kRate, 0.0f);
        const auto sung = testsignals::sine (440.0, kRate, (int) (2.0 * kRate), 0.5);
        audio.insert (audio.end(), sung.begin(), sung.end());
        const auto file = temp.file ("sung.wav");
        ASSERT_TRUE (testfiles::write (file, testfiles::Format::wav, kRate, { audio }));

        auto& rec = shell.getRecorder();
        ASSERT_TRUE (rec.prepare (kRate, false));
        bool decoded = false;
        startAudioFileDecode (rec, file.getFullPathName(), kRate, [&] (bool ok, const juce::String&) { decoded = ok; });
        ASSERT_TRUE (pumpUntil ([&] { return decoded; }));
        rec.fileMode = true;
    }

    testfiles::TempFolder temp;
};

/** Returns once the analysis thread has analysed all the audio queued for it (the bound only ends
    a hung test). A pause in the frames is no sign of that: a busy machine may hold the thread. */
void waitForAnalysis (const InputRecorder& rec)
{
    for (int i = 0; i < 30000 && rec.getAnalysisBacklog() > 0; ++i)
        juce::Thread::sleep (1);
}

/** A host that plays and records from a beat on, one block after the other, never looping itself:
    the loop is the processor's own region. */
class RecordingHost : public juce::AudioPlayHead
{
public:
    double ppq = 0.0, bpm = 120.0;
    bool recording = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setPpqPosition (ppq);
        info.setBpm (bpm);
        info.setIsPlaying (true);
        info.setIsRecording (recording);
        return info;
    }
};
}

/** Stands in for the analysis thread: appends frames to the take as it does. */
struct InputRecorderTestAccess
{
    static void append (InputRecorder& rec, const PitchTracker::Frame& frame)
    {
        rec.takeFrames.push_back (frame);
        rec.takeFrameCount.store ((std::int64_t) rec.takeFrames.size(), std::memory_order_release);
    }
};

namespace
{
/** A device take at 120 bpm whose frames, one per 256 samples, the test writes itself. */
class TakeSegments : public EditorFixture
{
protected:
    static constexpr int kHop = 256;

    GlimmerodeAudioProcessorEditor& openTake()
    {
        processor->getOwnPlayHead().tempo = 120.0;
        processor->effectiveLoopEnd = 0.0;
        auto& shell = openEditor();
        auto& rec = shell.getRecorder();
        EXPECT_TRUE (rec.prepare (kRate, false));
        rec.startTake (0.0);
        auto& engine = shell.getVoiceEngine();
        engine.gateOn = 0.1f;
        engine.gateOff = 0.05f;
        engine.sensitivity = 0.45f;
        shell.voiceInputOn = true;   // voice mode: takes are analysed
        shell.recNotes = true;
        shell.beginTakeTiming();
        return shell;
    }

    /** Appends count frames: sung at pitch (0: unvoiced) with the given peak and onset strength. */
    void add (GlimmerodeAudioProcessorEditor& shell, int count, float pitch, float peak, float punch = 0.0f)
    {
        for (int i = 0; i < count; ++i)
        {
            PitchTracker::Frame f;
            f.samplePos = (std::int64_t) written++ * kHop;
            f.pitch = pitch;
            f.confidence = pitch > 0.0f ? 0.9f : 0.1f;
            f.level = peak > 0.05f ? 0.002f : 0.0f;   // -54 dB: the level alone gives the lowest velocity
            f.peak = peak;
            f.punch = punch;
            InputRecorderTestAccess::append (shell.getRecorder(), f);
        }
    }

    /** A frame's beat: its level window (21 ms) ends 1024 samples into it, and the frame stands for
        the window's middle. */
    static double beatOfFrame (int frame)
    {
        const int window = (int) std::lround (0.021 * kRate);
        return (double) (frame * kHop + 1024 - window / 2) * 2.0 / kRate;
    }

    std::vector<NoteData> notesByStart() const
    {
        auto notes = processor->getNoteSequence().getNotes();
        std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
        return notes;
    }

    static constexpr float kAbove = 0.3f, kBelow = 0.01f;
    int written = 0;
};
} // namespace

TEST_F (TakeSegments, aStretchClosesOnTheThirdFrameInARowBelowTheOffGateAndOneLeftOpenWaitsForTheFinalFlush)
{
    auto& shell = openTake();
    const auto undoBefore = processor->getNoteSequence().getUndoCount();
    add (shell, 40, 60.0f, kAbove);
    shell.flushTakeSegments (false);
    EXPECT_EQ (shell.takeTiming->takeState.segmentStart, 0);

    // Two frames below and one above keep it open.
    add (shell, 2, 0.0f, kBelow);
    add (shell, 41, 60.0f, kAbove);
    shell.flushTakeSegments (false);
    EXPECT_EQ (shell.takeTiming->takeState.segmentStart, 0);
    add (shell, 2, 0.0f, kBelow);
    shell.flushTakeSegments (false);
    EXPECT_EQ (shell.takeTiming->takeState.segmentStart, 0);
    EXPECT_EQ (shell.takeTiming->takeState.notesPlaced, 0);

    add (shell, 1, 0.0f, kBelow);   // frames arrive one at a time as well
    shell.flushTakeSegments (false);
    EXPECT_EQ (shell.takeTiming->takeState.segmentStart, -1);
    EXPECT_EQ (shell.takeTiming->takeState.notesPlaced, 1);
    auto notes = notesByStart();
    ASSERT_EQ (notes.size(), 1u) << "two frames below the gate stay inside the note";
    EXPECT_EQ (notes[0].noteNumber, 60);
    EXPECT_EQ (shell.takeTiming->takeState.scanPos, written);

    // A stretch still sounding when the take ends is printed only by the final flush.
    add (shell, 40, 64.0f, kAbove);
    shell.flushTakeSegments (false);
    EXPECT_EQ (shell.takeTiming->takeState.notesPlaced, 1);
    shell.flushTakeSegments (true);
    EXPECT_EQ (shell.takeTiming->takeState.notesPlaced, 2);
    EXPECT_EQ (shell.takeTiming->takeState.segmentStart, -1);
    notes = notesByStart();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[1].noteNumber, 64);
    auto& sequence = processor->getNoteSequence();
    EXPECT_EQ (sequence.getUndoCount(), undoBefore + 2) << "one undo step per stretch";
    sequence.undo();
    EXPECT_EQ (sequence.getNotes().size(), 1u);
    EXPECT_NEAR (notes[1].startBeat, beatOfFrame (written - 40), 1e-9);
}

TEST_F (TakeSegments, unvoicedFramesOpeningAStretchAreTrimmedByAtMostTwentyFourAndHalfTheStretch)
{
    // Thirty unvoiced frames open the stretch: the first 24 with a strong onset, the last 6 with a
    // weak one. What is left of them before the voice counts as its onset: a strong one gives
    // velocity 127, a weak one 73, none 25 (the level alone is too quiet).
    struct Case { bool noiseStartsNotes; int voicedFrames; int velocity; const char* why; };
    for (const auto& c : { Case { false, 70, 73, "the first 24 frames are trimmed" },
                           Case { false, 10, 127, "40 frames: the trim stops after 19" },
                           Case { true, 70, 127, "a noise may start a note: nothing is trimmed" } })
    {
        editor.reset();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        written = 0;
        auto& shell = openTake();
        shell.getVoiceEngine().noiseStartsNotes = c.noiseStartsNotes;
        add (shell, 24, 0.0f, kAbove, 1.0f);
        add (shell, 6, 0.0f, kAbove, 0.2f);
        add (shell, c.voicedFrames, 62.0f, kAbove);
        shell.flushTakeSegments (true);
        const auto notes = notesByStart();
        ASSERT_EQ (notes.size(), 1u) << c.why;
        EXPECT_EQ (notes[0].noteNumber, 62) << c.why;
        EXPECT_NEAR (notes[0].startBeat, beatOfFrame (30), 1e-9) << c.why;
        EXPECT_EQ (notes[0].velocity, c.velocity) << c.why;
    }
}

TEST_F (TakeSegments, onlyVoiceModeLetsATakePrintNotesTheLiveMonitorDoesNot)
{
    struct Case { bool voiceMode; bool monitor; size_t notes; };
    for (const auto& c : { Case { true, false, 1 }, Case { false, true, 0 }, Case { false, false, 0 } })
    {
        editor.reset();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        written = 0;
        auto& shell = openTake();
        shell.voiceInputOn = c.voiceMode;
        shell.previewMonitor = c.monitor;
        add (shell, 60, 62.0f, kAbove);
        shell.flushTakeSegments (true);
        EXPECT_EQ (notesByStart().size(), c.notes) << "voice mode " << c.voiceMode << ", monitor " << c.monitor;
    }
}

TEST_F (TakeSegments, aBeatboxedStretchTakesTheLastClearlySungPitchOrMiddleC)
{
    auto& shell = openTake();
    shell.getVoiceEngine().noiseStartsNotes = true;
    add (shell, 40, 64.0f, kAbove);
    add (shell, 3, 0.0f, kBelow);
    add (shell, 40, 0.0f, kAbove);   // no pitch of its own
    shell.flushTakeSegments (true);
    auto notes = notesByStart();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].noteNumber, 64);
    EXPECT_EQ (notes[1].noteNumber, 64) << "the sung pitch before it";

    // A take with nothing sung before the noise.
    processor->getNoteSequence().clearNotes();
    written = 0;
    shell.getRecorder().startTake (0.0);
    shell.beginTakeTiming();
    add (shell, 40, 0.0f, kAbove);
    shell.flushTakeSegments (true);
    notes = notesByStart();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 60);
}

TEST_F (TakePrint, aFrameBetweenHostMarksGetsTheBeatBetweenThemUnlessTheHostJumpedBack)
{
    auto& shell = openEditor();
    auto& rec = shell.getRecorder();
    shell.takeTiming->takeState = {};
    shell.takeTiming->takeBeats = {};
    shell.takeTiming->takeBeats.hostCount = 1256;
    shell.takeTiming->takeBeats.lastHostPos = 4.25;
    shell.takeTiming->takeBeats.beatsPerSample = 2.0 / kRate;
    rec.hostCountRing[0] = 1000;
    rec.hostPosRing[0] = 4.0;
    rec.hostCountRing[1] = 1256;
    rec.hostPosRing[1] = 4.25;
    rec.hostRingCount = 2;

    struct Case { std::int64_t sample; double beat; };
    for (const auto& c : { Case { 1128, 4.125 }, Case { 1000, 4.0 }, Case { 1256, 4.25 },
                           Case { 1256 - 24000, 4.25 - 1.0 } })   // before every mark: back from the newest
        EXPECT_NEAR (shell.takeSampleToBeat (c.sample), c.beat, 1e-9) << c.sample;

    rec.hostPosRing[1] = 0.5;   // the host looped back between the marks
    EXPECT_DOUBLE_EQ (shell.takeSampleToBeat (1128), 4.0);

    // Before every mark, inside a loop: the beat wraps into the loop instead of going below it.
    shell.takeTiming->takeState.loopWrap = true;
    shell.takeTiming->takeState.loopStart = 2.0;
    shell.takeTiming->takeState.loopEnd = 6.0;
    EXPECT_NEAR (shell.takeSampleToBeat (1256 - 96000), 4.25, 1e-9) << "0.25 folds into 2..6";
    EXPECT_DOUBLE_EQ (shell.wrapTakeBeat (6.5), 2.5);
    EXPECT_DOUBLE_EQ (shell.wrapTakeBeat (5.5), 5.5);

    // A device take counts from its start.
    shell.takeTiming->takeBeats.hostCount = -1;
    shell.takeTiming->takeBeats.takeStartValue = 3.0;
    shell.takeTiming->takeBeats.takeStartCount = 100;
    EXPECT_DOUBLE_EQ (shell.takeSampleToBeat (50), 3.0);
    EXPECT_DOUBLE_EQ (shell.takeSampleToBeat (100 + 24000), 4.0);
}

TEST_F (TakePrint, aTakeFrameIsPlacedAtTheMiddleOfTheLevelWindowTheTrackerMeasures)
{
    // 20.99 ms at 48 kHz is 1007.52 samples: the tracker measures over 1007, so the middle of its
    // window lies 1024 - 503 samples after the start of the analysed block.
    auto& shell = openEditor();
    auto& rec = shell.getRecorder();
    ASSERT_TRUE (rec.prepare (kRate, false));
    rec.setLevelWindowMs (20.99f);
    ASSERT_EQ (rec.tracker.levelWindow.load(), 1007);
    shell.voiceInputOn = true;
    shell.recNotes = true;
    shell.flushTakeSegments (false);
    EXPECT_EQ (shell.takeTiming->takeBeats.offset, 521);
}

TEST_F (TakePrint, aTakeStartsWithTheLoopItsBeatsWrapIn)
{
    auto& shell = openEditor();
    processor->getOwnPlayHead().tempo = 0.0;
    processor->effectiveLoopEnd = 16.0;
    shell.beginTakeTiming();
    EXPECT_DOUBLE_EQ (shell.takeTiming->takeState.takeTempo, 120.0);
    EXPECT_TRUE (shell.takeTiming->takeState.loopWrap);
    EXPECT_DOUBLE_EQ (shell.takeTiming->takeState.loopStart, 0.0);
    EXPECT_DOUBLE_EQ (shell.takeTiming->takeState.loopEnd, 16.0);

    processor->getOwnPlayHead().tempo = 90.0;
    processor->loopRegion.store ({ true, 4.0, 8.0 });
    shell.beginTakeTiming();
    EXPECT_DOUBLE_EQ (shell.takeTiming->takeState.takeTempo, 90.0);
    EXPECT_DOUBLE_EQ (shell.takeTiming->takeState.loopStart, 4.0);
    EXPECT_DOUBLE_EQ (shell.takeTiming->takeState.loopEnd, 8.0);
    EXPECT_EQ (shell.takeTiming->takeState.segmentStart, -1);
}

TEST_F (TakePrint, aFilePrintedAtBeatEightLandsItsSecondSecondOnBeatTenAndASecondPrintFindsTheRecorderBusy)
{
    auto& shell = openEditor();
    auto* roll = shell.getPianoRoll();
    processor->getOwnPlayHead().tempo = 120.0;

    shell.printAudioFileAtPlayhead();
    EXPECT_EQ (roll->getToastTitle(), "No audio file loaded");
    EXPECT_EQ (roll->getToastMessage(), "Drop an audio file on the voice panel first");

    loadSungFile (shell);
    processor->internalPosition = 8.0;
    shell.printAudioFileAtPlayhead();
    EXPECT_EQ (roll->getToastTitle(), "Printing sung.wav");
    shell.printAudioFileAtPlayhead();
    ASSERT_TRUE (pumpUntil ([&] { return roll->getToastTitle() == "Recorder is busy"; }));
    EXPECT_EQ (roll->getToastMessage(), "A file is still loading - try again.");

    ASSERT_TRUE (pumpUntil ([&] { return roll->getToastTitle().contains ("printed from"); }));
    EXPECT_EQ (roll->getToastTitle(), "1 note(s) printed from sung.wav");
    EXPECT_EQ (roll->getToastMessage(), "Placed at the playhead with the current settings");
    const auto notes = processor->getNoteSequence().getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 69);
    EXPECT_NEAR (notes[0].startBeat, 10.0, 0.06) << "the sound starts at sample 48000";
}

TEST_F (TakePrint, aPrintedStretchIsTunedToTheKeyTheVoiceIsTunedTo)
{
    // The tuning follows the roll's D major; the key box of the fixed scales still says C. A voice
    // at 65.3 lies between E (64) and F# (66) in D major, and on F (65) in C major.
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    auto& engine = shell.getVoiceEngine();
    roll.setScaleHighlight (true, 2, 0);
    shell.scaleSel = 1;
    shell.tuneKeyRoot = 0;
    shell.voiceTimerStep();
    ASSERT_EQ (engine.tuneKeyRoot.load(), 2);
    engine.autoTuneAmount = 1.0f;
    engine.noteEntryMode = 1;
    roll.takePrint.takeRenote.enabled = false;

    std::vector<VoiceFrameIn> chunk;
    for (int i = 0; i <= 100; ++i)
    {
        VoiceFrameIn f;
        f.beat = 4.0 + i * 0.01;
        f.pitch = 65.3f;
        f.confidence = 0.9f;
        f.level = 0.2f;
        f.peak = 0.3f;
        chunk.push_back (f);
    }
    shell.printTakeChunk (chunk);

    const auto notes = processor->getNoteSequence().getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 66);
}

TEST_F (TakePrint, aLoadedFileOffersPrintAndThePanelsPrintPlacesTheWholeFileAtThePlayhead)
{
    auto& shell = openEditor();
    auto* roll = shell.getPianoRoll();
    processor->getOwnPlayHead().tempo = 120.0;
    VoiceSettingsComponent panel (shell);
    EXPECT_FALSE (panel.printFileButton.isVisible()) << "PRINT belongs to file input";

    loadSungFile (shell);
    panel.onInputFileDecoded (temp.file ("sung.wav"), true, {});
    EXPECT_EQ (roll->getToastTitle(), "Loaded: sung.wav");
    EXPECT_EQ (roll->getToastMessage(), "Play + PRINT, or arm record to place sections at the playhead.");
    ASSERT_TRUE (panel.printFileButton.isVisible());
    EXPECT_FALSE (panel.printFileButton.getBounds().isEmpty());
    EXPECT_TRUE (panel.inputRowArea.contains (panel.printFileButton.getBounds())) << "PRINT sits in the file-input row";

    // The range the panel reads from a new file comes first; the recorder runs one job at a time.
    ASSERT_TRUE (pumpUntil ([&] { return roll->getToastTitle() == "Range set from file"; }));
    processor->internalPosition = 8.0;
    panel.printFileButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return roll->getToastTitle() == "Printing sung.wav"; }));
    EXPECT_EQ (roll->getToastMessage(), "Analyzing in the background - notes land at the playhead when done.");
    ASSERT_TRUE (pumpUntil ([&] { return roll->getToastTitle().contains ("printed from"); }));
    EXPECT_EQ (roll->getToastTitle(), "1 note(s) printed from sung.wav");
    const auto notes = processor->getNoteSequence().getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_NEAR (notes[0].startBeat, 10.0, 0.06);
}

TEST_F (TakePrint, anEditorClosedWhileTheFileIsAnalysedDropsTheResult)
{
    auto& shell = openEditor();
    loadSungFile (shell);
    auto& rec = shell.getRecorder();
    shell.printAudioFileAtPlayhead();
    editor.reset();

    // The worker finishes and its posted completion finds no editor. The probe is retried until the
    // worker takes it; once one has finished nothing more is started, so the latch stays set and no
    // completion outlives the test.
    bool idle = false;
    ASSERT_TRUE (pumpUntil ([&]
    {
        if (! idle)
            analyseLoadedAudioFile (rec, 128, [&] (std::shared_ptr<std::vector<PitchTracker::Frame>> frames)
            {
                idle = idle || frames != nullptr;
            });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return idle;
    }));
    EXPECT_TRUE (processor->getNoteSequence().getNotes().empty());
}

TEST_F (TakePrint, aTakeSungThroughTheBlockAcrossTheLoopEndPrintsTwoChunksTheFirstEndingAtTheLoopEnd)
{
    constexpr int kBlock = 512;
    processor->enableAllBuses();   // the voice arrives on the sidechain input
    processor->prepareToPlay (kRate, kBlock);
    auto& shell = openEditor();
    juce::uint32 now = juce::Time::getMillisecondCounter();
    GlimmerodeAudioProcessorEditorTestAccess::useClock (shell, now);   // the take never looks stalled
    processor->loopRegion.store ({ true, 0.0, 4.0 });

    RecordingHost host;
    host.ppq = 1.5;
    processor->setPlayHead (&host);
    shell.requestVoiceInput (true, false);
    auto& rec = shell.getRecorder();
    ASSERT_TRUE (rec.isHostFed());
    shell.recNotes = true;
    shell.recTrigs = shell.recExpr = false;
    shell.voiceRecordArmed = true;

    // Half a beat of silence, four beats of a held A3 from beat 2 (across the loop end at 4), half
    // a beat of silence.
    const double beatsPerSample = host.bpm / 60.0 / kRate;
    const auto sung = testsignals::sine (220.0, kRate, (int) (4.0 / beatsPerSample), 0.5);
    const auto sungFrom = (std::int64_t) std::lround (0.5 / beatsPerSample);
    const auto total = sungFrom + (std::int64_t) sung.size() + sungFrom;

    juce::AudioBuffer<float> buffer (std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), kBlock);
    juce::MidiBuffer midi;
    bool started = false;
    for (std::int64_t done = 0; done < total; done += kBlock)
    {
        buffer.clear();
        for (int i = 0; i < kBlock; ++i)
            if (const auto k = done + i - sungFrom; k >= 0 && k < (std::int64_t) sung.size())
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, i, sung[(size_t) k]);
        processor->processBlock (buffer, midi);
        midi.clear();
        host.ppq += kBlock * beatsPerSample;

        if (! started)
        {
            GlimmerodeAudioProcessorEditorTestAccess::tick (shell);   // the take starts with the host's recording
            ASSERT_TRUE (rec.recording.load());
            started = true;
        }
        // A block source faster than real time: every 64 blocks (half the recorder's queue) the
        // analysis thread is given the time to drain it.
        if ((done / kBlock) % 64 == 63)
            waitForAnalysis (rec);
    }

    // The take closes with the analysis behind by up to 64 blocks: it still prints them all.
    host.recording = false;
    buffer.clear();
    processor->processBlock (buffer, midi);
    GlimmerodeAudioProcessorEditorTestAccess::tick (shell);   // the host stopped recording: the take closes
    EXPECT_FALSE (rec.recording.load());
    EXPECT_EQ (rec.droppedSamples.load(), 0);

    auto notes = processor->getNoteSequence().getNotes();
    std::sort (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat > b.startBeat; });
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_NEAR (notes[0].startBeat, 2.0, 0.1) << "the chunk before the loop end";
    // The chunk's last frame lies exactly on the loop end, and a printed note reaches one frame
    // step past its last frame.
    EXPECT_NEAR (notes[0].startBeat + notes[0].lengthBeats, 4.0 + 256.0 * beatsPerSample, 1e-9);
    EXPECT_NEAR (notes[1].startBeat, 0.0, 0.1) << "the chunk after the wrap starts at the loop start";
    EXPECT_NEAR (notes[1].startBeat + notes[1].lengthBeats, 2.0, 0.15);
    for (const auto& n : notes)
        EXPECT_EQ (n.noteNumber, 57);

    shell.requestVoiceInput (false, false);
    processor->setPlayHead (nullptr);
}
