// Voice takes through the editor: a stand-alone take started and ended by the transport on a
// device that sings (its file, and the notes, pad hits and lanes it prints), the failure without an
// input channel, the print rates, and voice routes printed into controller lanes.
#include "StandaloneSingerFixture.h"

#include "editor/TransportButtons.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/PlatformFolders.h"
#include "voice/InputRecorder.h"
#include "voice/VoiceEngine.h"
#include "voice/VoiceFrameIn.h"
#include "voice/pads/TriggerKitSync.h"
#include "voice/pads/TriggerPad.h"

#include <algorithm>

using namespace editortest;
using Access = GlimmerodeAudioProcessorEditorTestAccess;

namespace
{
constexpr double kRate = singerRate;

juce::String describeWithPython (const juce::File& file)
{
    juce::ChildProcess python;
    if (! python.start (juce::StringArray { "python3", "-c",
                                            "import wave,sys\nw=wave.open(sys.argv[1])\n"
                                            "print(w.getnchannels(), w.getsampwidth(), w.getframerate())",
                                            file.getFullPathName() }))
        return "python3 did not start";
    const auto out = python.readAllProcessOutput().trim();
    python.waitForProcessToFinish (10000);
    return out;
}

std::vector<float> silence (double seconds)
{
    return std::vector<float> ((size_t) (seconds * kRate), 0.0f);
}

/** A beatboxed kick: 40 ms of noise falling away quickly, then silence up to the next hit. */
std::vector<float> beatbox (int hits, double spacing)
{
    std::vector<float> out;
    for (int h = 0; h < hits; ++h)
    {
        juce::Random random (7);   // every hit the same sound
        for (int i = 0; i < (int) (0.04 * kRate); ++i)
            out.push_back (0.8f * std::exp (-(float) i / (0.01f * (float) kRate)) * (random.nextFloat() * 2.0f - 1.0f));
        const auto rest = silence (spacing - 0.04);
        out.insert (out.end(), rest.begin(), rest.end());
    }
    return out;
}

std::vector<float> join (std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> out;
    for (const auto& part : parts)
        out.insert (out.end(), part.begin(), part.end());
    return out;
}
} // namespace

class StandaloneVoiceTake : public StandaloneSingerFixture
{
protected:
    juce::File recordings() const { return documents.getChildFile ("Glimmerode Recordings"); }

    /** The editor on a device that sings into two inputs but was opened for output only. */
    GlimmerodeAudioProcessorEditor& openWithSingerForOutputOnly (double seconds)
    {
        openSingingDevice (2, seconds);
        auto setup = manager.getAudioDeviceSetup();
        setup.inputDeviceName = {};
        setup.inputChannels.clear();
        EXPECT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());
        EXPECT_NE (manager.getCurrentAudioDevice(), nullptr);
        if (auto* device = manager.getCurrentAudioDevice())
        {
            EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 0) << "opened for output only";
        }
        return openOnDevice();
    }

    /** An armed take recorded while the transport plays for at least this long, then ended by Stop. */
    void recordTake (GlimmerodeAudioProcessorEditor& shell, double seconds)
    {
        auto& rec = shell.getRecorder();
        processor->internalPlaying = true;
        Access::tick (shell);
        ASSERT_TRUE (rec.isWritingTakeFile()) << rec.lastError;
        ASSERT_TRUE (waitFor ([&rec, seconds] { return rec.recordedSamples.load() > (std::int64_t) (seconds * kRate); }));

        processor->internalPlaying = false;
        Access::tick (shell);
        EXPECT_FALSE (rec.isWritingTakeFile());
    }
};

TEST_F (StandaloneVoiceTake, anArmedTakeRecordsWhileTheTransportPlaysIntoATwentyFourBitMonoFile)
{
    auto& shell = openSinging (1, 6.0);
    auto& rec = shell.getRecorder();

    // Armed without playing: nothing opens.
    shell.requestVoiceInput (true, false);
    shell.voiceRecordArmed = true;
    Access::tick (shell);
    EXPECT_FALSE (rec.isWritingTakeFile());

    // The tone sung since the device opened may be over by now on a busy machine: the singer
    // starts it again for the take.
    song->sing (testsignals::sine (220.0, kRate, (int) (6.0 * kRate), 0.4));
    recordTake (shell, 0.3);
    ASSERT_FALSE (HasFatalFailure());

    const juce::File take (shell.lastTakeFile);
    EXPECT_EQ (take.getParentDirectory(), recordings());
    EXPECT_TRUE (take.getFileName().matchesWildcard ("take_????????_??????.wav", false)) << take.getFileName();
    EXPECT_EQ (describeWithPython (take), "1 3 44100");
    // Kept by the processor too, for the take row of a window opened after this one closed.
    EXPECT_EQ (processor->takePath, take.getFullPathName());
    // The singer's tone is printed as notes, and the toast counts them.
    EXPECT_TRUE (shell.getPianoRoll()->getToastTitle().contains (" placed from voice  (")) << shell.getPianoRoll()->getToastTitle();
}

TEST_F (StandaloneVoiceTake, aTakeOfATuneAndBeatboxedHitsPrintsItsNoteThePadHitsAndTheLoudnessLane)
{
    auto& shell = openSinging (1, 6.0);
    auto& engine = shell.getVoiceEngine();
    auto& rec = shell.getRecorder();

    // A pad is taught one kick through the live input, as the voice panel's take capture does.
    song->sing (join ({ silence (0.2), beatbox (1, 0.3) }));
    shell.requestVoiceInput (true, false);
    engine.teachArmed = true;
    TeachCapture capture;
    ASSERT_TRUE (waitFor ([&]
    {
        int seq = engine.teachCaptureSeq.load();
        return seq > 0 && (seq & 1) == 0 && engine.teachCapture.read (engine.teachCaptureSeq, capture, seq);
    }));
    engine.teachArmed = false;
    std::vector<TriggerPad> pads (1);
    auto& pad = pads[0];
    pad.name = "Kick";
    pad.note = 36;
    std::copy (capture.features, capture.features + TriggerPad::kFeatures, pad.bank[0].begin());
    std::copy (capture.features, capture.features + TriggerPad::kTemplateSize, pad.tmpl.begin());
    pad.takeDb[0] = takeLevelDb (capture.peakLevel);
    pad.takeDbE[0] = takeLevelDb (capture.identityLevel);
    pad.takeBr[0] = capture.brightness;
    pad.takeCount = pad.tmplN = 1;
    syncTriggerKit (pads, true, engine);
    ASSERT_TRUE (engine.triggersActive.load());

    // The take prints notes, pad hits and the loudness on CC 11. A noise starts no note here, so
    // the kicks print only as pad hits.
    engine.noiseStartsNotes = false;
    engine.routeOnFlag (VoiceEngine::routeLoud).store (true);
    engine.routeTarget (VoiceEngine::routeLoud).store (11);
    shell.recNotes = shell.recTrigs = shell.recExpr = true;
    const auto take = join ({ silence (0.2), testsignals::sine (220.0, kRate, (int) kRate, 0.4), silence (0.3), beatbox (4, 0.4),
                              silence (0.2) });
    song->sing (take);
    shell.voiceRecordArmed = true;
    processor->internalPlaying = true;
    Access::tick (shell);
    ASSERT_TRUE (rec.isWritingTakeFile()) << rec.lastError;
    ASSERT_TRUE (waitFor ([&] { return song->played.load() > (std::int64_t) take.size(); }, 20000));
    processor->internalPlaying = false;
    Access::tick (shell);
    ASSERT_FALSE (rec.isWritingTakeFile());

    std::vector<NoteData> sung, hits;
    for (const auto& n : processor->getNoteSequence().getNotes())
        (n.noteNumber == 36 ? hits : sung).push_back (n);
    ASSERT_EQ (sung.size(), 1u);
    EXPECT_EQ (sung[0].noteNumber, 57);
    EXPECT_NEAR (sung[0].lengthBeats, 2.0, 0.2) << "one second at 120 bpm";
    ASSERT_EQ (hits.size(), 4u);
    for (const auto& h : hits)
    {
        EXPECT_DOUBLE_EQ (h.lengthBeats, 0.15);
        EXPECT_TRUE (h.pitchPoints.empty());
        EXPECT_GE (h.velocity, 25);
    }
    const auto title = shell.getPianoRoll()->getToastTitle();
    EXPECT_TRUE (title.startsWith ("5 notes placed from voice  (3.") && title.endsWith ("s take)")) << title;

    const CCLane* loudness = nullptr;
    const auto lanes = processor->getNoteSequence().getCCLanes();
    for (const auto& lane : lanes)
        if (lane.cc == 11)
            loudness = &lane;
    ASSERT_NE (loudness, nullptr);
    EXPECT_EQ (loudness->name, "Voice LOUD (global CC11)");
    ASSERT_GE (loudness->points.size(), 2u);
    float loudest = 0.0f;
    for (const auto& p : loudness->points)
        loudest = std::max (loudest, (float) p.value);
    EXPECT_GT (loudest, 0.3f) << "the tune is loud on the lane";
    EXPECT_LT (loudness->points.front().value, 0.1) << "the take opens with silence";
}

TEST_F (StandaloneVoiceTake, eachTakeTimesItsNotesAtTheTempoOfItsOwnStartAndFollowsTheLoop)
{
    auto& shell = openSinging (1, 6.0);
    auto& rec = shell.getRecorder();
    auto& sequence = processor->getNoteSequence();
    shell.requestVoiceInput (true, false);
    shell.voiceRecordArmed = true;
    shell.recNotes = true;
    shell.recTrigs = shell.recExpr = false;

    // Nothing else moves the play position here: a take's beats start where the position was set.
    // The singer sings from the moment it is given the song, the take starts at the tick that
    // starts the transport: on a busy machine part of the lead-in silence is sung before the take
    // begins, and the tone comes that much earlier in the take. `late` is how far the song was
    // when the take began, in seconds, and `slack` how uncertain that is.
    double late = 0.0, slack = 0.0;
    const auto runTake = [&] (double startBeat, double toneSeconds)
    {
        const auto before = sequence.getNotes();
        const auto take = join ({ silence (0.2), testsignals::sine (220.0, kRate, (int) (toneSeconds * kRate), 0.4), silence (0.3) });
        song->sing (take);
        processor->internalPosition = startBeat;
        processor->internalPlaying = true;
        const auto sungBefore = song->played.load();
        Access::tick (shell);
        const auto sungAfter = song->played.load();
        late = (double) (sungBefore + sungAfter) / 2.0 / kRate;
        slack = (double) (sungAfter - sungBefore) / 2.0 / kRate + 512.0 / kRate;
        EXPECT_TRUE (rec.isWritingTakeFile()) << rec.lastError;
        EXPECT_TRUE (waitFor ([&] { return song->played.load() > (std::int64_t) take.size(); }, 20000));
        processor->internalPlaying = false;
        Access::tick (shell);
        EXPECT_FALSE (rec.isWritingTakeFile());

        std::vector<NoteData> added;
        for (const auto& n : sequence.getNotes())
            if (std::none_of (before.begin(), before.end(), [&n] (const NoteData& b) { return b.id == n.id; }))
                added.push_back (n);
        std::sort (added.begin(), added.end(), [] (const NoteData& a, const NoteData& b) { return a.startBeat < b.startBeat; });
        return added;
    };

    // At 60 bpm one second is one beat, for the second take as much as for the first.
    processor->getOwnPlayHead().tempo = 60.0;
    for (const double start : { 0.0, 8.0 })
    {
        const auto notes = runTake (start, 1.0);
        ASSERT_EQ (notes.size(), 1u) << "take at beat " << start;
        EXPECT_EQ (notes[0].noteNumber, 57);
        EXPECT_NEAR (notes[0].startBeat, start + 0.2 - late, 0.1 + slack) << "take at beat " << start << ", begun " << late << " s into the song";
        EXPECT_NEAR (notes[0].lengthBeats, 1.0, 0.15) << "take at beat " << start;
        EXPECT_EQ (shell.getPianoRoll()->getToastTitle().upToFirstOccurrenceOf ("(", false, false), "1 note placed from voice  ");
    }

    // A take from beat 3 in the loop 2..4: the tone reaches the loop end at 0.8 s and goes on from
    // the loop start, so it prints as a note up to beat 4 and one from beat 2.
    processor->loopRegion.store ({ true, 2.0, 4.0 });
    const auto looped = runTake (3.0, 1.5);
    ASSERT_EQ (looped.size(), 2u);
    EXPECT_NEAR (looped[0].startBeat, 2.0, 0.05);
    EXPECT_NEAR (looped[0].lengthBeats, 0.7 - late, 0.15 + slack) << "begun " << late << " s into the song";
    EXPECT_NEAR (looped[1].startBeat, 3.2 - late, 0.1 + slack) << "begun " << late << " s into the song";
    EXPECT_NEAR (looped[1].startBeat + looped[1].lengthBeats, 4.0, 0.02);
}

TEST_F (StandaloneVoiceTake, withoutAnInputChannelTheTakeFailsWithItsCauseAndTheAudioSettingsOpen)
{
    if (! privateDisplay().ok())
        GTEST_SKIP() << privateDisplay().failure;

    auto& shell = openSinging (0, 6.0);
    auto* roll = shell.getPianoRoll();

    shell.requestVoiceInput (true, false);
    EXPECT_EQ (roll->getToastTitle(), "No audio inputs available on this device");
    ASSERT_NE (shell.getAudioSettingsDialog(), nullptr);
    // With nothing to listen to, input is asked for but not switched on: the mic button stays grey.
    EXPECT_FALSE (shell.previewMonitor);
    auto* mic = findChild<MicButton> (shell);
    ASSERT_NE (mic, nullptr);
    EXPECT_FALSE (mic->voiceInputOn);
    delete shell.getAudioSettingsDialog();

    shell.voiceRecordArmed = true;
    processor->internalPlaying = true;
    Access::tick (shell);

    EXPECT_FALSE (shell.getRecorder().isWritingTakeFile());
    EXPECT_EQ (roll->getToastTitle(), "Audio record failed: No input channels enabled");
    EXPECT_EQ (roll->getToastMessage(), "Enable an input in File > Audio Settings...");
    EXPECT_NE (shell.getAudioSettingsDialog(), nullptr);
    EXPECT_FALSE (shell.voiceRecordArmed);
    EXPECT_FALSE (recordings().exists() && recordings().getNumberOfChildFiles (juce::File::findFiles) > 0);
}

//==================================================================================================
class VoicePrinting : public EditorFixture
{
protected:
    std::vector<VoiceFrameIn> frames (double from, double to, float growl)
    {
        std::vector<VoiceFrameIn> out;
        for (double beat = from; beat <= to + 1e-9; beat += 0.01)
        {
            VoiceFrameIn f;
            f.beat = beat;
            f.growl = growl + (float) (beat - from);
            out.push_back (f);
        }
        return out;
    }

    const CCLane* laneFor (const std::vector<CCLane>& lanes, int cc)
    {
        for (const auto& lane : lanes)
            if (lane.cc == cc)
                return &lane;
        return nullptr;
    }
};

TEST_F (VoicePrinting, printRatesFollowTempoAndSpacing)
{
    auto& shell = openEditor();
    auto& roll = *shell.getPianoRoll();
    struct Case { double tempo; int spacing; int pointsPerBeat; double tolerance; };
    for (const auto& c : { Case { 120, 15, 33, 0.03 }, Case { 120, 2, 250, 0.005 }, Case { 120, 60, 8, 0.1 },
                           Case { 20, 2, 512, 0.005 }, Case { 400, 60, 4, 0.1 }, Case { 120, 30, 16, 0.06 } })
    {
        shell.exprSpacingMs = c.spacing;
        shell.updatePrintRates (c.tempo);
        EXPECT_EQ (roll.takePrint.printPointsPerBeat, c.pointsPerBeat) << c.tempo << " " << c.spacing;
        EXPECT_NEAR (roll.takePrint.pitchCurveTolerance, c.tolerance, 1e-12) << c.spacing;
    }
}

TEST_F (VoicePrinting, aGrowlRouteOnControllerSixteenMakesItsLaneAndReplacesOnlyTheTakesSpan)
{
    auto& shell = openEditor();
    auto& engine = shell.getVoiceEngine();
    auto& sequence = processor->getNoteSequence();
    engine.routeOnFlag (VoiceEngine::routeGrowl).store (true);
    engine.routeTarget (VoiceEngine::routeGrowl).store (16);
    // Routes to pressure, slide and pan shape notes, never lanes.
    engine.routeOnFlag (VoiceEngine::routeMouth).store (true);
    engine.routeTarget (VoiceEngine::routeMouth).store (74);
    shell.updatePrintRates (120.0);

    shell.printVoiceLanes (frames (1.0, 2.0, 0.1f));
    auto lanes = sequence.getCCLanes();
    ASSERT_EQ (lanes.size(), 1u);
    const auto* lane = laneFor (lanes, 16);
    ASSERT_NE (lane, nullptr);
    EXPECT_EQ (lane->name, "Voice GROWL (global CC16)");
    EXPECT_EQ (lane->channel, 0);
    ASSERT_FALSE (lane->points.empty());
    EXPECT_NEAR (lane->points.front().time, 1.0, 1e-9);
    EXPECT_NEAR (lane->points.back().time, 2.0, 1e-9);
    EXPECT_NEAR (lane->points.back().value, 1.0, 1e-6);   // growl 1.1 clamped
    const auto firstPrint = lane->points;

    // A point after the take and a second take elsewhere: the first take's points stay.
    sequence.insertCCLanePoint (lane->id, 4.0, 0.25);
    shell.printVoiceLanes (frames (3.0, 3.5, 0.3f));
    lanes = sequence.getCCLanes();
    ASSERT_EQ (lanes.size(), 1u);
    lane = laneFor (lanes, 16);
    std::vector<PitchPoint> before, inside, after;
    for (const auto& p : lane->points)
        (p.time <= 2.0 + 1e-9 ? before : p.time < 3.0 - 1e-9 ? after : p.time <= 3.5 + 1e-9 ? inside : after).push_back (p);
    ASSERT_EQ (before.size(), firstPrint.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_DOUBLE_EQ (before[i].value, firstPrint[i].value);
    ASSERT_EQ (after.size(), 1u);
    EXPECT_DOUBLE_EQ (after[0].time, 4.0);
    ASSERT_FALSE (inside.empty());
    EXPECT_NEAR (inside.front().value, 0.3, 1e-6);

    // Printing the first span again replaces its points: none of the first print's low values stay.
    shell.printVoiceLanes (frames (1.0, 2.0, 0.5f));
    lanes = sequence.getCCLanes();
    int inFirstSpan = 0;
    for (const auto& p : laneFor (lanes, 16)->points)
        if (p.time >= 1.0 - 1e-9 && p.time <= 2.0 + 1e-9)
        {
            ++inFirstSpan;
            EXPECT_GE (p.value, 0.5 - 1e-6);
        }
    EXPECT_GT (inFirstSpan, 2);
}

TEST_F (StandaloneVoiceTake, ensuringInputChannelsSwitchesOnTheFirstTwoAndOnADeviceWithoutInputsReportsNone)
{
    auto& shell = openSinging (4, 6.0);
    auto switchInputsOff = [this]
    {
        auto setup = manager.getAudioDeviceSetup();
        setup.useDefaultInputChannels = false;
        setup.inputChannels.clear();
        EXPECT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (manager.getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits(), 0);
    };

    // Inputs already on: left as they are.
    EXPECT_TRUE (shell.ensureStandaloneInputChannels());
    EXPECT_EQ (manager.getCurrentAudioDevice()->getActiveInputChannels().toInteger(), 0b1111);

    switchInputsOff();
    EXPECT_TRUE (shell.ensureStandaloneInputChannels());
    EXPECT_EQ (manager.getCurrentAudioDevice()->getActiveInputChannels().toInteger(), 0b11) << "the first two";
    EXPECT_FALSE (manager.getAudioDeviceSetup().useDefaultInputChannels);

    switchInputsOff();
    song->inputChannels = 0;   // the device now has no input at all
    EXPECT_FALSE (shell.ensureStandaloneInputChannels());

    shell.useStandaloneDeviceManager (nullptr);   // no device manager of the application's own
    EXPECT_FALSE (shell.ensureStandaloneInputChannels());
}

// A take ends and the voice goes on being heard: the capture, the analysis and the engine that
// ran before the take run again after it, without a click on the microphone.
TEST_F (StandaloneVoiceTake, liveVoiceGoesOnAfterATakeEndsAsBeforeIt)
{
    auto& shell = openSinging (1, 6.0);
    auto& rec = shell.getRecorder();
    auto& engine = shell.getVoiceEngine();
    song->sing (testsignals::sine (220.0, kRate, (int) kRate * 20, 0.4));

    shell.requestVoiceInput (true, false);
    ASSERT_TRUE (shell.previewMonitor);
    const auto heldA3 = [&engine] { return engine.getHeldNote() == 57; };
    ASSERT_TRUE (waitFor (heldA3)) << "the sung A3 plays before the take; held " << engine.getHeldNote();

    shell.voiceRecordArmed = true;
    recordTake (shell, 0.5);
    ASSERT_FALSE (HasFatalFailure());

    EXPECT_TRUE (rec.isRunning()) << "capture runs again after the take";
    EXPECT_TRUE (rec.isAnalysisRunning());
    const int analysed = rec.framesAnalysed.load();
    EXPECT_TRUE (waitFor ([&] { return rec.framesAnalysed.load() > analysed + 20; })) << "frames are analysed after the take";
    EXPECT_TRUE (waitFor (heldA3)) << "the engine plays the voice again; held " << engine.getHeldNote();
    auto* mic = findChild<MicButton> (shell);
    ASSERT_NE (mic, nullptr);
    EXPECT_TRUE (mic->voiceInputOn);

    // Live input switched off before the take stays off after it.
    shell.setVoiceInputEnabled (false);
    recordTake (shell, 0.2);
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_FALSE (rec.isRunning()) << "input the musician switched off stays off";
    EXPECT_FALSE (shell.previewMonitor);
}

// A take armed while the live voice sounds: its start hands the engine to the take, which starts
// its own note for the same voice; the note the live voice sent must end first, or the synth is
// left holding it.
TEST_F (StandaloneVoiceTake, aNoteSoundingWhenATakeStartsEndsBeforeTheTakeStartsItsOwn)
{
    auto& shell = openSinging (1, 6.0);
    song->sing (testsignals::sine (220.0, kRate, (int) kRate * 20, 0.4));

    shell.requestVoiceInput (true, false);
    ASSERT_TRUE (waitFor ([&] { drain(); return count (57, true) == 1; })) << "the sung A3 sounds before the take";

    shell.voiceRecordArmed = true;
    processor->internalPlaying = true;
    Access::tick (shell);
    ASSERT_TRUE (shell.getRecorder().isWritingTakeFile()) << shell.getRecorder().lastError;
    ASSERT_TRUE (waitFor ([&] { drain(); return count (57, true) == 2; })) << "the take plays the voice";

    processor->internalPlaying = false;
    Access::tick (shell);
    drain();
    ASSERT_GE (sent.size(), 3u);
    EXPECT_TRUE (sent[0].isNoteOn());
    EXPECT_TRUE (sent[1].isNoteOff()) << "the live note ends before the take's note starts";
    EXPECT_TRUE (sent[2].isNoteOn());
}

// The first click on the microphone, on a device opened for output only, takes the device's
// default input, as a start takes its default output.
TEST_F (StandaloneVoiceTake, theFirstMicClickWithNoInputChosenTakesTheDefaultInput)
{
    if (! privateDisplay().ok())
        GTEST_SKIP() << privateDisplay().failure;

    auto& shell = openWithSingerForOutputOnly (6.0);
    ASSERT_FALSE (HasFailure());

    shell.requestVoiceInput (true, false);
    EXPECT_NE (shell.getPianoRoll()->getToastTitle(), "No audio inputs available on this device");
    EXPECT_EQ (shell.getAudioSettingsDialog(), nullptr);
    EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, singing::kDeviceName);
    EXPECT_TRUE (shell.previewMonitor);
    EXPECT_TRUE (shell.getRecorder().isRunning());
}

// Input picked after the microphone found none: voice input goes on by itself (one click on the
// microphone is enough) and the audio settings stop saying that there is no input.
TEST_F (StandaloneVoiceTake, anInputPickedAfterTheNoInputNoticeSwitchesVoiceInputOnAndTheNoticeGoes)
{
    if (! privateDisplay().ok())
        GTEST_SKIP() << privateDisplay().failure;

    auto& shell = openSinging (0, 6.0);
    shell.requestVoiceInput (true, false);
    ASSERT_EQ (shell.getPianoRoll()->getToastTitle(), "No audio inputs available on this device");
    ASSERT_NE (shell.getAudioSettingsDialog(), nullptr);
    const auto dialogSays = [&shell] (const juce::String& text)
    {
        auto* dialog = shell.getAudioSettingsDialog();
        return dialog != nullptr && showsLabelSaying (*dialog, text);
    };
    ASSERT_TRUE (dialogSays ("No audio inputs available on this device"));
    Access::tick (shell);
    EXPECT_FALSE (shell.previewMonitor) << "still nothing to listen to";

    // The musician picks an input in the audio settings.
    song->inputChannels = 1;
    auto setup = manager.getAudioDeviceSetup();
    setup.inputDeviceName = singing::kDeviceName;
    setup.useDefaultInputChannels = false;
    setup.inputChannels.setRange (0, 1, true);
    ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());
    ASSERT_EQ (manager.getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits(), 1);
    Access::tick (shell);

    EXPECT_TRUE (shell.previewMonitor) << "voice input went on without a second click";
    EXPECT_TRUE (shell.getRecorder().isRunning());
    auto* mic = findChild<MicButton> (shell);
    ASSERT_NE (mic, nullptr);
    EXPECT_TRUE (mic->voiceInputOn);
    EXPECT_FALSE (dialogSays ("No audio inputs available on this device"));
}

// The stand-alone app's audio settings offer JACK, the device type the voice window recommends
// for the lowest delay.
TEST (StandaloneAudioDeviceTypes, jackIsOfferedBesideAlsa)
{
    juce::AudioDeviceManager devices;
    juce::StringArray types;
    for (auto* type : devices.getAvailableDeviceTypes())
        types.add (type->getTypeName());
    EXPECT_TRUE (types.contains ("ALSA")) << types.joinIntoString (", ");
    EXPECT_TRUE (types.contains ("JACK")) << types.joinIntoString (", ");
}

// Live voice after every take, however the take ends: two takes in a row, each ended by Stop or
// by disarming RECORD while the transport goes on. After each the capture, the analysis and the
// engine run again as before the take, and the microphone still shows voice input on.
TEST_F (StandaloneVoiceTake, liveVoiceGoesOnAfterEveryTakeWhetherStopOrTheDisarmEndsIt)
{
    auto& shell = openSinging (1, 6.0);
    auto& rec = shell.getRecorder();
    auto& engine = shell.getVoiceEngine();
    song->sing (testsignals::sine (220.0, kRate, (int) kRate * 30, 0.4));
    shell.requestVoiceInput (true, false);
    const auto heldA3 = [&engine] { return engine.getHeldNote() == 57; };
    ASSERT_TRUE (waitFor (heldA3));
    auto* mic = findChild<MicButton> (shell);
    ASSERT_NE (mic, nullptr);

    for (const bool byStop : { true, false })
        for (int take = 1; take <= 2; ++take)
        {
            const auto where = juce::String (byStop ? "Stop" : "disarm") + " ends take " + juce::String (take);
            shell.setVoiceRecordArmed (true);
            processor->internalPlaying = true;
            Access::tick (shell);
            ASSERT_TRUE (rec.isWritingTakeFile()) << where << ": " << rec.lastError;
            ASSERT_TRUE (waitFor ([&rec] { return rec.recordedSamples.load() > (std::int64_t) (0.3 * kRate); })) << where;

            if (byStop)
                processor->internalPlaying = false;
            else
                shell.setVoiceRecordArmed (false);
            Access::tick (shell);
            EXPECT_FALSE (rec.isWritingTakeFile()) << where;
            EXPECT_TRUE (juce::File (shell.lastTakeFile).existsAsFile()) << where;

            EXPECT_TRUE (rec.isRunning()) << where << ": capture runs again";
            const int analysed = rec.framesAnalysed.load();
            EXPECT_TRUE (waitFor ([&] { return rec.framesAnalysed.load() > analysed + 20; })) << where;
            EXPECT_TRUE (waitFor ([&engine] { return std::abs (engine.displayInputPitch.load() - 57.0f) < 0.5f; }))
                << where << ": the key marker follows the voice; at " << engine.displayInputPitch.load();
            EXPECT_TRUE (mic->voiceInputOn) << where;
            Access::tick (shell);
            EXPECT_FALSE (rec.isWritingTakeFile()) << where << ": no take starts again by itself";

            processor->internalPlaying = false;
            Access::tick (shell);
            EXPECT_TRUE (waitFor (heldA3)) << where << ": the engine plays the voice; held " << engine.getHeldNote();
        }
}

// Voice input switched off during a take stays off after it: by the microphone (voice input off
// altogether) or by the voice window's MONITOR switch (no live listening); and listening switched
// on during a take that started without it goes on after the take.
TEST_F (StandaloneVoiceTake, whatTheMusicianSwitchesDuringATakeHoldsAfterIt)
{
    if (! privateDisplay().ok())
        GTEST_SKIP() << privateDisplay().failure;

    struct Case
    {
        const char* what;
        bool monitorBefore;
        std::function<void (GlimmerodeAudioProcessorEditor&)> during;
        bool liveAfter, voiceOnAfter;
    };
    const Case cases[] = {
        { "microphone off", true, [] (GlimmerodeAudioProcessorEditor& e) { e.requestVoiceInput (false, false); }, false, false },
        { "monitor off", true, [] (GlimmerodeAudioProcessorEditor& e) { e.setVoiceInputEnabled (false); }, false, true },
        { "monitor on", false, [] (GlimmerodeAudioProcessorEditor& e) { e.setVoiceInputEnabled (true); }, true, true },
    };
    auto& shell = openSinging (1, 6.0);
    auto& rec = shell.getRecorder();
    song->sing (testsignals::sine (220.0, kRate, (int) kRate * 30, 0.4));
    for (const auto& c : cases)
    {
        shell.requestVoiceInput (true, false);
        if (! c.monitorBefore)
            shell.setVoiceInputEnabled (false);
        shell.setVoiceRecordArmed (true);
        processor->internalPlaying = true;
        Access::tick (shell);
        ASSERT_TRUE (rec.isWritingTakeFile()) << c.what << ": " << rec.lastError;
        ASSERT_TRUE (waitFor ([&rec] { return rec.recordedSamples.load() > (std::int64_t) (0.2 * kRate); })) << c.what;

        c.during (shell);
        processor->internalPlaying = false;
        Access::tick (shell);
        Access::tick (shell);
        EXPECT_FALSE (rec.isWritingTakeFile()) << c.what;
        EXPECT_EQ (rec.isRunning(), c.liveAfter) << c.what;
        EXPECT_EQ (shell.previewMonitor, c.liveAfter) << c.what;
        EXPECT_EQ (shell.voiceInputOn, c.voiceOnAfter) << c.what;

        shell.requestVoiceInput (false, false);
        shell.setVoiceRecordArmed (false);
    }
}

// The microphone clicked on, off and on again on a device opened for output only: the first click
// takes the default input and listens, the second stops listening, the third listens again on the
// same input, and none says that the device has no input.
TEST_F (StandaloneVoiceTake, theMicrophoneClickedOnOffAndOnAgainListensEachTimeItIsOn)
{
    if (! privateDisplay().ok())
        GTEST_SKIP() << privateDisplay().failure;

    auto& shell = openWithSingerForOutputOnly (20.0);
    ASSERT_FALSE (HasFailure());
    auto* mic = findChild<MicButton> (shell);
    ASSERT_NE (mic, nullptr);
    auto& rec = shell.getRecorder();

    for (const bool on : { true, false, true })
    {
        click (*mic, mic->getLocalBounds().getCentre().toFloat());
        Access::tick (shell);
        EXPECT_EQ (mic->voiceInputOn, on);
        EXPECT_EQ (rec.isRunning(), on);
        EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, singing::kDeviceName);
        EXPECT_NE (shell.getPianoRoll()->getToastTitle(), "No audio inputs available on this device");
        EXPECT_EQ (shell.getAudioSettingsDialog(), nullptr);
        if (on)
        {
            const int analysed = rec.framesAnalysed.load();
            EXPECT_TRUE (waitFor ([&] { return rec.framesAnalysed.load() > analysed + 20; }));
        }
    }
}
