// The CAL page's guided setup on a real panel: scripted levels, pitch spans and vowel readings
// drive the steps as the panel's timer would, and the results land in the profile, the engine,
// the knobs, the toasts and the files.
#include "pianoroll/core/PianoRollEditor.h"
#include "support/PicturesForPeople.h"
#include "theme/ThemeManager.h"
#include "voice/VoiceCalibration.h"
#include "voice/panel/GlyphRecorder.h"
#include "voice/panel/PanelTestSupport.h"
#include "voice/profiles/VoiceProfileFiles.h"

#include <cmath>
#include <set>

using namespace paneltest;

namespace
{
// Amplitude for a level in dB: -20 dB gives 0.1. Steps are fed amplitudes, while the results are
// checked in dB.
float linear (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

// Five vowels at least 25 % apart in both formants, each high take an octave above its low one.
constexpr float kF1[] = { 300.0f, 420.0f, 700.0f, 560.0f, 250.0f };
// Indexed like the profile's vowels, with two holds to a vowel: holds 8 and 9 are the low and high
// take of index 4, which is EE.
constexpr float kF2[] = { 700.0f, 950.0f, 1300.0f, 1800.0f, 2500.0f };

// Drives the panel by hand instead of by timer and microphone: the helpers write readings into the
// engine, push levels or tick the panel, and the tests then read the panel, the profile, the
// toasts and the saved file. A helper that opens a new panel or editor makes earlier references to
// the old one stale.
class GuidedSetup : public PanelFixture
{
protected:
    // Opens the panel with voice input already counted as on, so a take does not switch it on for
    // itself. A test about that switching has to call openPanel directly.
    VoiceSettingsComponent& panel()
    {
        auto& p = openPanel();
        editor->previewMonitor = true;   // voice input counts as on: the page arms nothing
        editor->gateSame = false;
        editor->anchorQuiet = false;
        return p;
    }

    /** Records one VOLUME or PITCH step of the open section with the given levels. */
    static void recordStep (VoiceSettingsComponent& p, int step, std::initializer_list<float> levels)
    {
        // The same call starts and stops a take, and it acts on the section in guidedSection, so
        // the caller sets that first.
        p.toggleCalibrationStep (step);
        for (float level : levels)
            p.pushStepLevel (level);
        // Stopping is what evaluates the pushed levels; without it the step would stay open and
        // yield no result.
        p.toggleCalibrationStep (step);
    }

    /** Sings one vowel hold: readings held for six ticks, then nine quiet ticks arm the next. */
    void singHold (VoiceSettingsComponent& p, float f1, float f2, float pitch)
    {
        // The readings stay in the engine after the call, so the next hold has to store its own
        // before it ticks. Jaw 0.5 and tongue 0.25 are what the toast later shows as "F1 50%   F2
        // 25%".
        auto& e = engine();
        e.currentF1Hz.store (f1);
        e.currentF2Hz.store (f2);
        e.currentPitch.store (pitch);
        e.tunedVowelJaw.store (0.5f);
        e.tunedVowelTongue.store (0.25f);
        for (int t = 0; t < 6; ++t)
            p.tickVowelHold (0.2f);
        // The quiet stretch separates two holds; without it the next vowel would follow on
        // directly from this one.
        for (int t = 0; t < 9; ++t)
            p.tickVowelHold (0.0f);
    }

    /** The VOWELS step in one run: the ten holds of the five vowels above. */
    void singTenHolds (VoiceSettingsComponent& p)
    {
        // Must come before the toggle, which starts the take of whichever section is open.
        p.guidedSection = CalibrationSection::vowels;
        p.toggleCalibrationStep (0);
        // A failed ASSERT leaves this helper but not the test that called it. It also needs a
        // function returning void, which is why the panel is passed in rather than returned.
        ASSERT_TRUE (p.guidedTakeRunning);
        // Hold h sings vowel h / 2, low at note 57 when h is even and high at 69 when odd: h = 5
        // is vowel 2, high.
        for (int h = 0; h < 10; ++h)
            singHold (p, kF1[h / 2], kF2[h / 2], (h & 1) != 0 ? 69.0f : 57.0f);
    }

    /** A later run on a fresh panel, which knows the holds only as done, redoing EE high alone. */
    VoiceSettingsComponent& redoEeHigh()
    {
        // The new panel has no readings from the earlier run, just the marks that holds are done.
        // Callers go on with the returned panel, not with the one they had.
        editor->rebuildVoiceSettingsPanel();
        auto& fresh = *editor->getVoiceSettingsWindow()->getPanel();
        fresh.guidedSection = CalibrationSection::vowels;
        // Hold 9 is the high take of vowel 4. As the sole hold missing, it completes the run as
        // soon as it is sung.
        fresh.holdDone[9] = false;
        fresh.nextHold = 9;
        fresh.toggleCalibrationStep (0);
        // Each reading differs from the first run (250, 2500 and 69), so a replaced take can be
        // told from a kept one.
        singHold (fresh, 260.0f, 2600.0f, 70.0f);
        return fresh;
    }

    /** Quits as the user would, with nothing else done, and starts again: a new processor and
        editor, which read the current profile back from its file. */
    void quitAndStartAgain()
    {
        // Order matters: the window belongs to the editor and the editor refers to its processor,
        // so they go in that order. References to the panel, editor or profile taken before this
        // call are dangling afterwards.
        editor->closeVoiceSettingsWindow();
        editor.reset();
        processor.reset();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        openEditor();
    }

    // Asks the current editor, so both helpers also work after quitAndStartAgain.
    juce::String toastTitle() { return editor->getPianoRoll()->getToastTitle(); }
    juce::String toastMessage() { return editor->getPianoRoll()->getToastMessage(); }
};

} // namespace

// Three VOLUME takes (room, quiet, loud) yield the gates and the loudness floor, first with GAIN
// disabled and then with it enabled.
TEST_F (GuidedSetup, volumeStepsSetTheGatesTheLoudnessFloorAndTheGain)
{
    auto& p = panel();
    // While the knob is disabled the loud take leaves inputGainDb at 999; once enabled, further
    // down, the same kind of take writes 14 there.
    p.gainKnob.setEnabled (false);
    p.guidedSection = CalibrationSection::volume;
    // Marks the section as not yet complete, so that the third take counts as finishing it and the
    // next section opens. The redo at the end finds it complete and stays.
    p.calSectionWasComplete = false;

    recordStep (p, 0, { linear (-70.0f), linear (-70.0f) });
    EXPECT_EQ (p.calibrationSectionStatus (0), "1 of 3 takes");
    EXPECT_EQ (p.calStepLabel[0][0], "room -70.0 dB");
    // The quiet take has two different levels. The results below lie at fixed distances from the
    // louder one, -40: start 8 dB under it, stop 14 dB and floor 3 dB.
    recordStep (p, 1, { linear (-50.0f), linear (-40.0f) });
    recordStep (p, 2, { linear (-10.0f) });

    const auto& profile = editor->currentVoiceProfile;
    EXPECT_NEAR (profile.gateOnDb, -48.0f, 0.01f);
    EXPECT_NEAR (profile.gateOffDb, -54.0f, 0.01f);
    EXPECT_NEAR (profile.loudFloorDb, -43.0f, 0.01f);
    EXPECT_FLOAT_EQ (profile.inputGainDb, 999.0f);
    EXPECT_NEAR (engine().gateOn.load(), linear (-48.0f), 1e-6f);
    EXPECT_NEAR (engine().loudRangeLowDb.load(), -43.0f, 0.01f);
    // The tolerance of about half a dB leaves room for a knob that rounds its value, unlike the
    // profile, which is checked to 0.01.
    EXPECT_NEAR (p.noteOffKnob.getValue(), -54.0, 0.51);
    EXPECT_EQ (toastTitle(), "Gates set from your voice");
    EXPECT_EQ (toastMessage(), "Note starts at -48 dB, stops at -54 dB. Expression spans -43 to 0 dB.");
    EXPECT_EQ (p.guidedSection, CalibrationSection::pitch) << "the next unfinished section opens";
    // The match stops after "-48" so that the decimals written to the file do not matter.
    EXPECT_TRUE (currentVoiceProfileFile().loadFileAsString().contains ("gateOnDb=\"-48"));

    // With the gain under the panel's control a loud take of -20 dB moves GAIN from 0 to +14.
    p.gainKnob.setEnabled (true);
    // Set without notification, so that the take alone accounts for the knob's move.
    p.gainKnob.setValue (0.0, juce::dontSendNotification);
    p.guidedSection = CalibrationSection::volume;
    recordStep (p, 2, { linear (-20.0f) });
    EXPECT_NEAR (p.gainKnob.getValue(), 14.0, 0.01);
    // The stored take is shifted by the gain it caused: -20 + 14 = -6 dB. A level left at -20
    // would no longer describe the input after the change.
    EXPECT_NEAR (p.calStepDb[0][2], -6.0f, 0.01f);
    EXPECT_NEAR (editor->currentVoiceProfile.inputGainDb, 14.0f, 0.01f);
    EXPECT_EQ (p.guidedSection, CalibrationSection::volume) << "a redo of a finished section stays where it is";
}

// First evaluates hand-made histograms directly, then runs one real take to show that stopping it
// leads to the same evaluation.
TEST_F (GuidedSetup, pitchTakesPickTheNotesHeldSteadilyAndSetTheRange)
{
    auto& p = panel();
    p.guidedSection = CalibrationSection::pitch;

    // Writes note counts straight into the histogram of a take, 0 for low and 1 for high, and
    // returns the note picked, or -1 when the take is refused.
    const auto takeWith = [&p] (int take, std::initializer_list<std::pair<int, int>> bins)
    {
        // Counts from the former call would otherwise mix with the new ones.
        std::fill (std::begin (p.calPitchHist[take]), std::end (p.calPitchHist[take]), 0);
        for (auto [note, count] : bins)
            p.calPitchHist[take][note] = count;
        p.evaluatePitchTake (take);
        return p.calPitchNote[take];
    };

    // The low take goes below the most held note, 45, as far as notes with enough counts reach.
    // Note 38, seven semitones down with 5 counts, is still taken. In the next line the same 5
    // counts sit at 37, eight down, and are passed over, as is 42 with 2 counts, which leaves 43.
    EXPECT_EQ (takeWith (0, { { 45, 30 }, { 44, 10 }, { 43, 6 }, { 42, 2 }, { 38, 5 } }), 38);
    EXPECT_EQ (takeWith (0, { { 45, 30 }, { 44, 10 }, { 43, 6 }, { 42, 2 }, { 37, 5 } }), 43);
    // Equal counts on two notes give the lower one in a low take.
    EXPECT_EQ (takeWith (0, { { 50, 20 }, { 52, 20 } }), 50);
    // Seven counts are too few for a note, so the take is refused and the reason is kept as text.
    EXPECT_EQ (takeWith (0, { { 50, 7 } }), -1);
    EXPECT_EQ (p.calPitchRefusal, "no pitch heard - sing during the countdown");

    // Notes 57 and 59 are two semitones apart and still count as the same. The refused pair leaves
    // the range unset and the section unfinished.
    takeWith (0, { { 57, 40 } });
    takeWith (1, { { 59, 40 } });
    EXPECT_EQ (p.calPitchRefusal, "both notes were the same - redo the high one");
    EXPECT_FLOAT_EQ (p.calRangeHigh, 0.0f);
    EXPECT_LT (p.calibrationSectionProgress (1), 1.0f);

    // The stop of a take evaluates it; an accepted pair completes and applies the section.
    takeWith (0, { { 45, 40 } });
    // The histogram is filled after the start, as singing would fill it, and before the stop,
    // which reads it. Just note 69 gets counts.
    p.toggleCalibrationStep (1);
    for (int n = 69; n >= 60; --n)
        p.calPitchHist[1][n] = n == 69 ? 40 : 0;
    p.pushStepLevel (0.1f);
    p.toggleCalibrationStep (1);
    // The range is wider than the notes sung: 45 - 3 = 42 and 69 + 5 = 74. The status line further
    // down shows the sung notes themselves, 69 - 45 = 24 semitones.
    EXPECT_FLOAT_EQ (editor->currentVoiceProfile.pitchLoNote, 42.0f);
    EXPECT_FLOAT_EQ (editor->currentVoiceProfile.pitchHiNote, 74.0f);
    EXPECT_FLOAT_EQ (engine().pitchRangeHigh.load(), 74.0f);
    // Octave numbers here count note 60 as C5, so 42 is F#3, 74 is D6 and 45, at 110 Hz, is A3.
    EXPECT_EQ (toastMessage(), "Notes outside F#3 to D6 are now treated as octave errors rather than notes.");
    EXPECT_EQ (p.calibrationSectionStatus (1), "110-440 Hz   A3-A5   24 st");

    // The refusal came from a direct evaluatePitchTake call, so the log is written by the
    // evaluation and not by the take's start or stop. Its lines end in CR LF.
    const auto log = productFolder().getChildFile ("pitch_calib.log").loadFileAsString();
    EXPECT_TRUE (log.contains ("  REFUSED: both notes were the same - redo the high one\r\n"));
    EXPECT_TRUE (log.contains ("  [HIGH]\r\n    A5 (440 Hz)  40\r\n"));
}

// Runs ten holds on one panel, then replaces one on a new panel that lacks the readings of the
// others.
TEST_F (GuidedSetup, tenSeparatedHoldsScoreFullMarksAndARedoKeepsTheOtherVowels)
{
    auto& p = panel();
    singTenHolds (p);

    // Nothing stopped the take by hand: the tenth hold ends it.
    EXPECT_FALSE (p.guidedTakeRunning);
    EXPECT_EQ (p.vowelScore, 100);
    EXPECT_EQ (p.vowelReview, "clean separation, steady holds");
    // A reference, so the checks after the redo see the changed profile without fetching it again.
    const auto& profile = editor->currentVoiceProfile;
    EXPECT_TRUE (profile.hasAllVowels());
    EXPECT_FLOAT_EQ (profile.vowels[2].f1, 700.0f);
    EXPECT_EQ (p.calibrationSectionStatus (2), "10 of 10 holds");
    EXPECT_TRUE (currentVoiceProfileFile().loadFileAsString().contains ("f1=\"700.0\""));

    // Redoing one hold keeps every other vowel and saves what it changed.
    auto& fresh = redoEeHigh();
    EXPECT_EQ (toastTitle(), "Take replaced");
    EXPECT_TRUE (toastMessage().startsWith ("EE high   F1 50%   F2 25%"));
    EXPECT_FLOAT_EQ (profile.vowels[2].f1, 700.0f) << "a vowel without hold data keeps its record";
    // The new reading stands alone: mixed with the earlier low take of 250 it would have come to
    // 255.
    EXPECT_FLOAT_EQ (profile.vowels[4].f1, 260.0f);
    EXPECT_TRUE (currentVoiceProfileFile().loadFileAsString().contains ("f1=\"260.0\"")) << "the replaced take is saved";

    // Clears the profile's vowels too, including vowel 2, for which this panel holds no readings.
    fresh.resetAllVowelHolds();
    EXPECT_EQ (fresh.countProfileShapes(), 0);
    EXPECT_FALSE (editor->currentVoiceProfile.vowels[2].isValid());
}

// Checks the file through a restart: a value that lived just in the editor's memory would be lost
// with the old editor.
TEST_F (GuidedSetup, aReplacedVowelTakeIsStillTheProfileAtTheNextStart)
{
    singTenHolds (panel());
    ASSERT_FLOAT_EQ (editor->currentVoiceProfile.vowels[4].f1, 250.0f);

    // One hold redone in a later run ends with "Take replaced"; then the app is quit as the user
    // would, with nothing else done.
    redoEeHigh();
    ASSERT_EQ (toastTitle(), "Take replaced");
    ASSERT_FLOAT_EQ (editor->currentVoiceProfile.vowels[4].f1, 260.0f);
    // Both values below come from the new editor, which had to read them back: 260 from the redo,
    // 700 from the first run.
    quitAndStartAgain();
    EXPECT_FLOAT_EQ (editor->currentVoiceProfile.vowels[4].f1, 260.0f) << "the next start keeps the replaced take";
    EXPECT_FLOAT_EQ (editor->currentVoiceProfile.vowels[2].f1, 700.0f);
}

// Opens the panel with openPanel, because panel() would mark voice input as on and the take would
// then have nothing to switch on or off.
TEST_F (GuidedSetup, leavingCalDuringAVowelTakeStopsItAndSwitchesOffTheInputItSwitchedOn)
{
    auto& p = openPanel();
    editor->setVoiceInputEnabled (false);
    p.guidedSection = CalibrationSection::vowels;
    p.toggleCalibrationStep (0);
    ASSERT_TRUE (p.guidedTakeRunning);
    ASSERT_TRUE (editor->previewMonitor) << "the take switched voice input on for itself";

    // Changing the tab stops the take without a second toggle, and the input returns to off, as it
    // was before the take.
    p.setActiveTab (VoiceSettingsComponent::tabTrig);
    EXPECT_FALSE (p.guidedTakeRunning);
    EXPECT_EQ (p.guidedTakeSection, -1);
    EXPECT_FALSE (editor->previewMonitor);
}

// Two ways a hold fails: the voice drops before the sixth tick, or the second formant is missing.
TEST_F (GuidedSetup, aHoldThatBreaksOffOrLacksF2NeverCompletes)
{
    auto& p = panel();
    p.guidedSection = CalibrationSection::vowels;
    p.toggleCalibrationStep (0);
    engine().currentF1Hz.store (500.0f);
    engine().currentF2Hz.store (1500.0f);
    // Five loud ticks are one short of a hold. The quieter tick after them sets the count back to
    // 0, so the five cannot be made up by one more later.
    for (int t = 0; t < 5; ++t)
        p.tickVowelHold (0.2f);
    p.tickVowelHold (0.04f);
    EXPECT_EQ (p.holdF1Count, 0);
    EXPECT_FALSE (p.holdDone[0]);

    engine().currentF2Hz.store (0.0f);
    // Fifty ticks are far beyond the six a hold needs, so time alone does not complete it while F2
    // reads 0.
    for (int t = 0; t < 50; ++t)
        p.tickVowelHold (0.2f);
    EXPECT_FALSE (p.holdDone[0]);
    EXPECT_TRUE (p.calStepLabel[2][0].endsWith ("   no F2 - try a more open vowel or closer mic"));
}

// Resetting clears the panel, the profile and its file together. The second half checks how many
// levels a step keeps.
TEST_F (GuidedSetup, resetClearsTheMeasurementsAndTheSavedCurrentProfile)
{
    auto& p = panel();
    editor->currentVoiceProfile.quietPeakDb = -40.0f;
    editor->currentVoiceProfile.haveLevels = true;
    // Carries the profile's levels into the panel, which then shows the quiet step as captured and
    // opens PITCH.
    p.syncGuidedSetupFromProfile();
    EXPECT_TRUE (p.calStepCaptured[0][1]);
    EXPECT_EQ (p.guidedSection, CalibrationSection::pitch);

    p.resetCalibration();
    EXPECT_FALSE (p.calStepCaptured[0][1]);
    EXPECT_FALSE (editor->currentVoiceProfile.haveLevels);
    EXPECT_EQ (toastTitle(), "Calibration cleared");
    EXPECT_TRUE (currentVoiceProfileFile().loadFileAsString().contains ("haveLevels=\"0\""));

    for (int i = 0; i < 200; ++i)
    {
        // Names the running take by hand, so the levels go to the quiet step of VOLUME without a
        // start or stop.
        p.guidedTakeSection = 0;
        p.guidedTakeStep = 1;
        p.pushStepLevel ((float) i);
    }
    // A step keeps the last 110 levels and drops the oldest: of 0 to 199, the first one left is
    // 200 - 110 = 90.
    EXPECT_EQ (p.calStepLevelCount[0][1], 110);
    EXPECT_FLOAT_EQ (p.calStepLevels[0][1][0], 90.0f);
}

// Paints the real page in three states and keeps the pictures for people to look at. Pixels are
// checked for the first two; the third is just kept.
TEST_F (GuidedSetup, thePageDrawsTheSectionsTheRecordingStepAndTheHolds)
{
    auto& p = panel();
    p.setActiveTab (VoiceSettingsComponent::tabCal);
    p.guidedSection = CalibrationSection::volume;
    recordStep (p, 0, { linear (-60.0f), linear (-58.0f) });
    p.guidedSection = CalibrationSection::pitch;
    // Starts the low take and leaves it running, since the bar is to be painted while recording.
    p.toggleCalibrationStep (0);
    p.calLivePitch = 45.0f;
    p.calCountdown = 87;
    pumpMessages (30);
    const auto pitch = paintPanel (p);
    testpictures::keep (pitch, "guided-pitch");
    // An empty rectangle would make the pixel check below read a meaningless spot, hence the
    // assertion.
    const auto bar = p.stepTextArea;
    ASSERT_FALSE (bar.isEmpty());
    // Samples a quarter of the way along the bar at mid height, which lies left of the live note
    // 45.
    EXPECT_EQ (pitch.getPixelAt (bar.getX() + bar.getWidth() / 4, bar.getCentreY()).getGreen() > 20, true)
        << "the bar left of the live low note is lit green";
    // Ends the recording before the page turns to VOWELS.
    p.toggleCalibrationStep (0);

    p.guidedSection = CalibrationSection::vowels;
    p.holdDone[0] = p.holdDone[1] = p.holdDone[2] = true;
    // The tab is chosen again after guidedSection and the holds were set directly, so that the
    // page follows them before it is painted.
    p.setActiveTab (VoiceSettingsComponent::tabCal);
    pumpMessages (30);
    const auto vowels = paintPanel (p);
    testpictures::keep (vowels, "guided-vowels");
    // The sample point lies two pixels below the top of the second circle, inside its fill but
    // away from its centre.
    const auto done = p.vowelHoldCircles[1];
    EXPECT_EQ (vowels.getPixelAt (done.getCentreX(), done.getY() + 2), ThemeManager::instance().getAccentColour())
        << "a done hold is filled with the accent";

    // Sent synchronously, so listeners have run before the tab is changed and painted.
    p.triggersActiveToggle.setToggleState (true, juce::sendNotificationSync);
    p.setActiveTab (VoiceSettingsComponent::tabTrig);
    p.pads[0].takeCount = p.pads[0].tmplN = 5;
    pumpMessages (30);
    testpictures::keep (paintPanel (p), "trig-taught");
}

// Plays the end of a quick calibration without audio: the results are written by hand and finished
// is raised last, then one tick of the panel takes them over.
TEST_F (GuidedSetup, aFinishedQuickCalibrationBecomesTheSavedCurrentProfile)
{
    auto& p = panel();
    auto& calibration = processor->getVoiceCalibration();
    calibration.begin();
    calibration.profile.loudPeakDb = -9.0f;
    calibration.profile.haveLevels = true;
    calibration.mode.store (VoiceCalibration::kDone);
    calibration.finished.store (true);
    // The tick lowers the finished flag, so the same result is not taken over again by the next
    // one.
    p.tickQuickCalibration();
    EXPECT_FALSE (calibration.finished.load());
    EXPECT_FALSE (calibration.isRunning());
    EXPECT_FLOAT_EQ (editor->currentVoiceProfile.loudPeakDb, -9.0f);
    EXPECT_EQ (editor->currentVoiceProfile.name, "My Voice") << "a measured profile without a name is called My Voice";
    const auto stored = currentVoiceProfileFile().loadFileAsString();
    EXPECT_TRUE (stored.contains ("loudPeakDb=\"-9.0\""));
    // The name comes after the save: the stored copy stays unnamed, so the next start does not
    // take a saved "My Voice" profile for it.
    EXPECT_FALSE (stored.contains ("My Voice")) << stored;
}

// Follows a save, a cancelled save and a failed save, then loads the saved profile from the list.
TEST_F (GuidedSetup, saveAsNamesTheProfileAfterTheChosenFileAndTheListOffersIt)
{
    auto& p = panel();
    // Just the file name counts: the folder "elsewhere" is ignored and the file lands in the
    // profiles folder. Only the last extension is cut, so "Alto.take" keeps its dot.
    p.finishSaveCalibrationAs (documents.getChildFile ("elsewhere").getChildFile ("Alto.take.gvc"));
    EXPECT_EQ (toastTitle(), "Profile saved");
    EXPECT_EQ (editor->currentVoiceProfile.name, "Alto.take");
    EXPECT_TRUE (voiceProfilesFolder().getChildFile ("Alto.take.gvc").existsAsFile());
    EXPECT_EQ (p.profileBox.getText(), "Alto.take");

    // An empty File stands for a file dialog closed without a choice.
    p.finishSaveCalibrationAs ({});
    EXPECT_EQ (toastTitle(), "Not saved");

    // A name whose file cannot be written (a folder stands in its way) keeps the profile's name.
    ASSERT_TRUE (voiceProfilesFolder().getChildFile ("Blocked.gvc").createDirectory().wasOk());
    p.finishSaveCalibrationAs (documents.getChildFile ("Blocked.gvc"));
    EXPECT_EQ (toastTitle(), "Profile not saved");
    EXPECT_EQ (editor->currentVoiceProfile.name, "Alto.take");

    // Changed after the save, so that loading shows: the stored profile has 0 here.
    editor->currentVoiceProfile.pitchHiNote = 80.0f;
    // The box reports a change of selection, not a repeated one. Clearing it silently first makes
    // sure that choosing 100 is a change; 100 is the saved profile's id here.
    p.profileBox.setSelectedId (0, juce::dontSendNotification);
    p.profileBox.setSelectedId (100, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (editor->currentVoiceProfile.pitchHiNote, 0.0f) << "choosing the saved profile loads it";
}

// Checks the list's content and order, then that a typical voice fills the profile and is selected
// again when the list is rebuilt.
TEST_F (GuidedSetup, theProfileMenuOffersTypicalVoicesThenSavedProfilesInNaturalOrder)
{
    auto& p = panel();
    p.chooseVoiceProfile();
    ASSERT_EQ (p.profileBox.getNumItems(), 5) << "without profile files only the typical voices";
    EXPECT_EQ (p.profileBox.getItemText (0), "Adult male");
    EXPECT_EQ (p.profileBox.getItemText (4), "Child");

    // Alto exists with both extensions and is to be listed once. Voice 2 and Voice 10 tell natural
    // order from plain text order, which would put 10 first.
    for (const char* file : { "Alto.gvc", "Alto.xml", "Voice 10.gvc", "Voice 2.xml" })
        voiceProfilesFolder().getChildFile (file).replaceWithText ("<VoiceProfile/>");
    p.chooseVoiceProfile();
    juce::StringArray saved;
    // Saved profiles follow the five typical voices, so they start at index 5.
    for (int i = 5; i < p.profileBox.getNumItems(); ++i)
        saved.add (p.profileBox.getItemText (i));
    EXPECT_EQ (saved, juce::StringArray ({ "Alto", "Voice 2", "Voice 10" }));

    // Ids count from 1 while item indices count from 0, so id 1 is the item at index 0.
    p.profileBox.setSelectedId (1, juce::sendNotificationSync);
    const auto& profile = editor->currentVoiceProfile;
    EXPECT_EQ (profile.name, "Adult male");
    EXPECT_FLOAT_EQ (profile.vowels[VoiceProfile::vowelOO].f1, 300.0f);
    EXPECT_FLOAT_EQ (profile.vowels[VoiceProfile::vowelOO].f2, 870.0f);
    EXPECT_FLOAT_EQ (profile.vowels[VoiceProfile::vowelEE].f1, 270.0f);
    EXPECT_FLOAT_EQ (profile.vowels[VoiceProfile::vowelEE].f2, 2290.0f);
    EXPECT_EQ (profile.vowels[VoiceProfile::vowelAH].reps, 1);
    EXPECT_FLOAT_EQ (profile.pitchLoNote, 38.0f);
    EXPECT_FLOAT_EQ (profile.pitchHiNote, 72.0f);
    p.chooseVoiceProfile();
    EXPECT_EQ (p.profileBox.getSelectedId(), 1) << "a typical voice is found again by its name";
}

// Needs no fixture, as the time is passed in. Spaces around a name are trimmed, so a name of
// spaces counts as none, and the time is written without a colon, which some file systems do not
// allow in names.
TEST (ProfileNameProposal, aNamedProfileProposesItsNameAndAnUnnamedOneTheDateAndTime)
{
    const juce::Time may1st (2024, 4, 1, 14, 32);   // months count from 0
    EXPECT_EQ (proposedVoiceProfileName ("  Alto ", may1st), "Alto");
    EXPECT_EQ (proposedVoiceProfileName ("", may1st), "Voice 2024-05-01 1432");
    EXPECT_EQ (proposedVoiceProfileName ("   ", may1st), "Voice 2024-05-01 1432");
}

TEST_F (GuidedSetup, aProfileNameReadFromAFileNeverLeadsOutsideTheProfilesFolder)
{
    panel();
    const auto folder = voiceProfilesFolder();
    EXPECT_EQ (voiceProfileFile ("Alto").getParentDirectory(), folder);
    // The three names try a way up with "..", a backslash and an absolute path. JUCE's
    // getChildFile would follow ".." and take an absolute path as it is, so the folder stays the
    // parent only if the name is reduced first.
    for (const char* name : { "../../Voice Presets/VoiceProfile", "..\\escape", "/etc/passwd" })
        EXPECT_EQ (voiceProfileFile (name).getParentDirectory(), folder) << name;
}

// Compares exact ARGB values, so the checks rest on flat fills and strokes; blended edge pixels
// simply count as other colours.
TEST_F (GuidedSetup, theCardsRingsArrowsAndPitchBarTakeTheirOwnColours)
{
    auto& p = panel();
    p.setActiveTab (VoiceSettingsComponent::tabCal);
    p.guidedSection = CalibrationSection::volume;
    recordStep (p, 0, { linear (-60.0f), linear (-58.0f) });   // VOLUME one third done
    p.guidedSection = CalibrationSection::pitch;
    p.setActiveTab (VoiceSettingsComponent::tabCal);
    pumpMessages (30);
    const auto image = paintPanel (p);
    testpictures::keep (image, "guided-colours");

    // The colours a rectangle holds, as exact ARGB values.
    const auto coloursIn = [&image] (juce::Rectangle<int> r)
    {
        std::set<juce::uint32> found;
        // Points outside the image would read as transparent and add a colour the page never drew.
        r = r.getIntersection (image.getBounds());
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                found.insert (image.getPixelAt (x, y).getARGB());
        return found;
    };
    // The whole 32-bit value has to match, alpha included, which is why the expected colours start
    // with ff.
    const auto holds = [] (const std::set<juce::uint32>& found, juce::uint32 argb) { return found.count (argb) > 0; };

    const auto open = p.sectionCards[CalibrationSection::pitch];
    ASSERT_FALSE (open.isEmpty());
    // The point sits near the card's lower left corner, inside its edge.
    EXPECT_EQ (image.getPixelAt (open.getX() + 4, open.getBottom() - 12).getARGB(), 0xff04060au) << "the open card's fill";

    const auto volume = coloursIn (p.sectionHeaders[CalibrationSection::volume]);
    EXPECT_TRUE (holds (volume, 0xffeab308u)) << "the progress arc is amber";
    EXPECT_TRUE (holds (volume, 0xff14141cu)) << "an incomplete ring's fill";
    EXPECT_TRUE (holds (volume, 0xff4b5563u)) << "a closed card's arrow";
    EXPECT_FALSE (holds (volume, 0xfff59e0bu));
    EXPECT_TRUE (holds (coloursIn (p.sectionHeaders[CalibrationSection::pitch]), 0xff94a3b8u)) << "the open card's arrow";

    const auto bar = p.stepTextArea;
    ASSERT_FALSE (bar.isEmpty());
    const auto barColours = coloursIn (bar);
    EXPECT_TRUE (holds (barColours, 0xff07090du)) << "the pitch bar's fill";
    EXPECT_TRUE (holds (barColours, 0xff1e242eu)) << "the pitch bar's frame when not recording";

    // The card under the mouse is drawn as a selected glass face, its arrow lit.
    EXPECT_FALSE (holds (coloursIn (p.sectionCards[CalibrationSection::vowels]), ThemeManager::instance().getAccentColour().getARGB()));
    // Set directly, without a mouse event. The accent was absent from this card just before, so
    // its presence in the next picture is due to the hover.
    p.calHoverSection = CalibrationSection::vowels;
    const auto hovered = paintPanel (p);
    std::set<juce::uint32> vowels;
    const auto card = p.sectionCards[CalibrationSection::vowels];
    // Repeats the scan because coloursIn is bound to the first picture, not to the hovered one.
    for (int y = card.getY(); y < card.getBottom(); ++y)
        for (int x = card.getX(); x < card.getRight(); ++x)
            vowels.insert (hovered.getPixelAt (x, y).getARGB());
    EXPECT_TRUE (holds (vowels, ThemeManager::instance().getAccentColour().getARGB())) << "the selected face's outline";
    EXPECT_TRUE (holds (vowels, 0xff94a3b8u)) << "the hovered card's arrow";
}

// Reads the painted row back as text through GlyphRecorder, so it checks what really appears,
// including where the row cuts the review short.
TEST_F (GuidedSetup, theVowelsSummaryShowsTheFormantSpanThenTheScoreAndItsReview)
{
    auto& p = panel();
    auto& profile = editor->currentVoiceProfile;
    const float f1[] = { 300.0f, 400.0f, 500.0f, 600.0f, 700.0f }, f2[] = { 800.0f, 1100.0f, 1400.0f, 1700.0f, 2000.0f };
    // Paints the page anew on each call, so the two results reflect the profile before and after
    // it is filled.
    const auto summary = [&p]
    {
        p.guidedSection = CalibrationSection::vowels;
        p.setActiveTab (VoiceSettingsComponent::tabCal);
        juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
        GlyphRecorder recorder (image);
        {
            // The inner scope ends the Graphics object before the recorder's glyphs are read.
            juce::Graphics g (recorder);
            p.paintEntireComponent (g, true);
        }
        // Texts on different baselines would be joined by "|"; the expected strings have none, so
        // the row is one line.
        return recorder.textsIn (p.vowelStatusRow.toFloat()).joinIntoString ("|");
    };

    // A "?" is a drawn glyph outside the recorder's alphabet, such as the sign between 74 and 100
    // further down. Spaces leave no trace.
    EXPECT_EQ (summary(), "F1?250-900HzF2?700-2500Hz") << "an incomplete profile shows the default span and no score";

    // The vowels rise evenly, so the lowest and highest values that set the span are those of the
    // first and last vowel.
    for (int v = 0; v < VoiceProfile::numVowels; ++v)
    {
        profile.vowels[(size_t) v].f1 = f1[v];
        profile.vowels[(size_t) v].f2 = f2[v];
        profile.vowels[(size_t) v].reps = 2;
    }
    p.vowelScore = 74;
    p.vowelReview = "holds wandered - keep the mouth shape frozen";
    // 300 / 1.12 = 267.9 and 700 x 1.12 = 784; 800 / 1.12 = 714.3 and 2000 x 1.12 = 2240, each truncated.
    // A review too long for the row is cut short at its end.
    const auto text = summary();
    // Compares the beginning alone, since where the review is cut depends on the row's width and
    // font.
    EXPECT_TRUE (text.startsWith ("F1?267-784HzF2?714-2240Hzscore74?100-holdswandered-keep")) << text;
}

// Replaces the same hold twice on one panel, to show that the second replacement is saved like the
// first.
TEST_F (GuidedSetup, aSecondTakeReplacedInARowIsTheProfileAtTheNextStart)
{
    singTenHolds (panel());
    auto& fresh = redoEeHigh();
    ASSERT_EQ (toastTitle(), "Take replaced");
    ASSERT_FLOAT_EQ (editor->currentVoiceProfile.vowels[4].f1, 260.0f);

    // REDO on the hold just replaced, then the hold sung once more.
    fresh.stepRedoButtons[0].onClick();
    EXPECT_FALSE (fresh.holdDone[9]);
    EXPECT_EQ (fresh.nextHold, 9);
    // A toggle during a running take would stop it, so the take is started just when REDO has not
    // done so.
    if (! fresh.guidedTakeRunning)
        fresh.toggleCalibrationStep (0);
    // One hold was missing when the take began, so singing it replaces a take and does not finish
    // a first run.
    EXPECT_EQ (fresh.holdsMissingAtStart, 1);
    // Without the blank toast, "Take replaced" from the first redo would satisfy the check below.
    editor->getPianoRoll()->showToast ("", "");
    singHold (fresh, 270.0f, 2700.0f, 71.0f);
    EXPECT_EQ (toastTitle(), "Take replaced");
    EXPECT_FLOAT_EQ (editor->currentVoiceProfile.vowels[4].f1, 270.0f);

    // 270 must come from the file; 260 would mean that the first replacement was the last one
    // saved.
    quitAndStartAgain();
    EXPECT_FLOAT_EQ (editor->currentVoiceProfile.vowels[4].f1, 270.0f) << "the second replacement is what the next start reads";
    EXPECT_FLOAT_EQ (editor->currentVoiceProfile.vowels[2].f1, 700.0f);
}
