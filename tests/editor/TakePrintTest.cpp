// Printing takes and audio files: where a take's frames lie in beats (host marks, loops) and a
// loaded audio file printed at the playhead, with its busy and closed-editor outcomes.
#include "EditorTestSupport.h"

#include "model/NoteSequence.h"
#include "voice/AudioFileJobs.h"
#include "voice/InputRecorder.h"

#include "voice/TestAudioFiles.h"
#include "voice/TestSignals.h"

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
}

TEST_F (TakePrint, aFrameBetweenHostMarksGetsTheBeatBetweenThemUnlessTheHostJumpedBack)
{
    auto& shell = openEditor();
    auto& rec = shell.getRecorder();
    shell.takeState = {};
    shell.takeBeats = {};
    shell.takeBeats.hostCount = 1256;
    shell.takeBeats.lastHostPos = 4.25;
    shell.takeBeats.beatsPerSample = 2.0 / kRate;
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
    shell.takeState.loopWrap = true;
    shell.takeState.loopStart = 2.0;
    shell.takeState.loopEnd = 6.0;
    EXPECT_NEAR (shell.takeSampleToBeat (1256 - 96000), 4.25, 1e-9) << "0.25 folds into 2..6";
    EXPECT_DOUBLE_EQ (shell.wrapTakeBeat (6.5), 2.5);
    EXPECT_DOUBLE_EQ (shell.wrapTakeBeat (5.5), 5.5);

    // A device take counts from its start.
    shell.takeBeats.hostCount = -1;
    shell.takeBeats.takeStartValue = 3.0;
    shell.takeBeats.takeStartCount = 100;
    EXPECT_DOUBLE_EQ (shell.takeSampleToBeat (50), 3.0);
    EXPECT_DOUBLE_EQ (shell.takeSampleToBeat (100 + 24000), 4.0);
}

TEST_F (TakePrint, aTakeStartsWithTheLoopItsBeatsWrapIn)
{
    auto& shell = openEditor();
    processor->getOwnPlayHead().tempo = 0.0;
    processor->effectiveLoopEnd = 16.0;
    shell.beginTakeTiming();
    EXPECT_DOUBLE_EQ (shell.takeState.takeTempo, 120.0);
    EXPECT_TRUE (shell.takeState.loopWrap);
    EXPECT_DOUBLE_EQ (shell.takeState.loopStart, 0.0);
    EXPECT_DOUBLE_EQ (shell.takeState.loopEnd, 16.0);

    processor->getOwnPlayHead().tempo = 90.0;
    processor->loopRegion.store ({ true, 4.0, 8.0 });
    shell.beginTakeTiming();
    EXPECT_DOUBLE_EQ (shell.takeState.takeTempo, 90.0);
    EXPECT_DOUBLE_EQ (shell.takeState.loopStart, 4.0);
    EXPECT_DOUBLE_EQ (shell.takeState.loopEnd, 8.0);
    EXPECT_EQ (shell.takeState.segmentStart, -1);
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
