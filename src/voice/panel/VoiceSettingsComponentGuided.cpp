// Voice settings panel: the guided setup's flow (recording and stopping steps, level history,
// advancing through the sections, syncing with the profile, reset) and its VOLUME and PITCH
// measurements. The VOWELS holds are in ...GuidedVowels.cpp.
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "platform/PlatformFolders.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "tuning/PitchText.h"
#include "voice/VoiceCalibration.h"

#include <cmath>

namespace
{
// Keeps log10 away from zero. 1e-6 is -120 dB, so silence ends up at the -90 dB clamp rather than
// at minus infinity.
constexpr float kLevelFloor = 0.000001f;
// kNoLevelDb lies below anything levelDb() can return, so a step with no samples can't be confused
// with a very quiet one.
constexpr float kLowestShownDb = -90.0f, kNoLevelDb = -100.0f;
constexpr float kTargetLoudDb = -6.0f, kLowestGainDb = -12.0f, kHighestGainDb = 48.0f, kGainDeadband = 0.5f;
// The first two limits count histogram hits, not ticks: one tick adds a hit to each note between
// the lowest and highest pitch it saw.
constexpr int kMinPitchTotal = 8, kMinPeakNeighbourhood = 15, kMaxGap = 3, kMinRangeSemitones = 3;
// Semitones added below and above the sung range before it is stored in the profile.
constexpr float kLowMargin = 3.0f, kHighMargin = 5.0f;

// Linear level to dB, never below -90: 0.5 gives about -6.0, 0 gives -90.
float levelDb (float level)
{
    return juce::jmax (kLowestShownDb, 20.0f * std::log10 (juce::jmax (level, kLevelFloor)));
}

juce::String noteName (int note)
{
    return note >= 0 && note <= 127 ? noteNameForPitch (note) : juce::String();
}

// Equal temperament around note 69 = 440 Hz, to the nearest whole Hz: note 60 is 261.63 and gives
// 262.
int noteHz (int note)
{
    return (int) std::nearbyint (440.0 * std::pow (2.0, (note - 69) / 12.0));
}

/** Rounded to the nearest integer with ties to even, as text without decimals. */
juce::String roundedDb (float db)
{
    return juce::String ((int) std::nearbyint (db));
}

juce::String levelsLine (float room, float quiet, float loud)
{
    return "room " + juce::String (room, 1) + "   quiet " + juce::String (quiet, 1) + "   loud " + juce::String (loud, 1) + " dB";
}

bool enabledWithParents (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return false;
    return true;
}
} // namespace

//==================================================================================================
void VoiceSettingsComponent::armCalibrationInput()
{
    // The flag records that this panel switched the input on. releaseCalibrationInput() switches
    // it off only in that case, so monitoring that was already running survives a take.
    if (! editor.previewMonitor)
    {
        editor.setVoiceInputEnabled (true);
        calArmedVoiceInput = true;
    }
}

void VoiceSettingsComponent::releaseCalibrationInput()
{
    if (calArmedVoiceInput)
    {
        editor.setVoiceInputEnabled (false);
        calArmedVoiceInput = false;
    }
}

// One entry point both starts and stops a step: calling it for the step being recorded stops it,
// and calling it for another step starts that one in its place. tickGuidedSetup() also calls it to
// end a pitch take when the countdown runs out.
void VoiceSettingsComponent::toggleCalibrationStep (int step)
{
    // Copied because advanceGuidedSetup() may change guidedSection while the stop branch is still
    // working on this section.
    const int s = guidedSection;
    if (s < 0)
        return;
    const bool stopping = guidedTakeSection == s && guidedTakeStep == step;
    const int steps = calibrationSectionText (s).steps;

    if (s == CalibrationSection::vowels)
    {
        guidedTakeRunning = ! stopping;
        holdArmTicks = 0;
        if (! stopping)
        {
            // Remembered at the start so that advanceGuidedSetup() can later tell a section
            // completed just now from one that was merely redone.
            calSectionWasComplete = isCalibrationSectionComplete (s);
            holdsMissingAtStart = 0;
            for (bool done : holdDone)
                holdsMissingAtStart += done ? 0 : 1;
        }
        holdSumX = holdSumY = 0.0f;
        holdPosCount = 0;
        if (stopping)
        {
            releaseCalibrationInput();
            guidedTakeSection = guidedTakeStep = -1;
        }
        else
        {
            guidedTakeSection = s;
            guidedTakeStep = step;
            calStepLevelCount[s][step] = 0;
            armCalibrationInput();
        }
    }
    else if (stopping)
    {
        // Cleared before the results are worked out, so tickGuidedSetup() adds no more levels or
        // pitches to this take.
        guidedTakeSection = guidedTakeStep = -1;
        calStepCaptured[(size_t) s][(size_t) step] = calStepLevelCount[s][step] > 0;
        if (s == CalibrationSection::pitch)
        {
            // Must run before stepResultText(), which reads the note and the refusal text that
            // this call sets.
            evaluatePitchTake (step);
            if (calPitchRefusal.isNotEmpty())
                toast ("Take not usable - " + calPitchRefusal,
                       "Nothing was changed. Hold your lowest note for about a second, glide up, then hold your highest - the order "
                       "does not matter, only that both are held.");
        }
        calStepLabel[(size_t) s][(size_t) step] = stepResultText (s, step);
        calStepDb[s][step] = stepLevelDb (s, step);
        // Moves the selection to the following step and stays on the last one; the inner jmax
        // keeps the index at 0 if a section has no steps.
        calSelectedStep[(size_t) s] = juce::jmin (calSelectedStep[(size_t) s] + 1, juce::jmax (steps - 1, 0));
        calCountdown = 0;
        releaseCalibrationInput();
        // True means the setup has moved to another section or finished. The tab is then set up
        // again as a whole, and the refresh at the end of this method is skipped.
        if (advanceGuidedSetup())
        {
            setActiveTab (activeTab);
            return;
        }
    }
    else
    {
        // Read before this step's results are cleared below, so that redoing a step in a finished
        // section still counts as a redo.
        calSectionWasComplete = isCalibrationSectionComplete (s);
        guidedTakeSection = s;
        guidedTakeStep = step;
        calStepLevelCount[s][step] = 0;
        calStepCaptured[(size_t) s][(size_t) step] = false;
        calSelectedStep[(size_t) s] = step;
        if (s == CalibrationSection::pitch)
        {
            // Take 0 is the low note and take 1 the high note.
            const int take = juce::jlimit (0, 1, step);
            calPitchRefusal.clear();
            calPitchFrames = calPitchTicks = 0;
            // Only this take's histogram is emptied. The other take keeps its counts and its note,
            // so either note can be sung again alone. The trace is shared and starts afresh each
            // time.
            std::fill (std::begin (calPitchHist[take]), std::end (calPitchHist[take]), 0);
            std::fill (std::begin (calPitchTrace), std::end (calPitchTrace), 0.0f);
            calPitchNote[take] = -1;
            calCountdown = kPitchCountdownTicks;
            calLivePitch = 0.0f;
            float lo = 0.0f, hi = 0.0f;
            // The pitches returned here are dropped, so they never reach the new histogram.
            engine().takePitchSeen (lo, hi);
        }
        armCalibrationInput();
    }

    updateCalibrationStepButtons();
    resized();
    repaint();
}

// Appends to the running step's history. Once kLevelHistory values are held, the oldest drops out
// for each new one, so the mean and peak of a long take cover only its latest part.
void VoiceSettingsComponent::pushStepLevel (float level)
{
    if (guidedTakeSection < 0 || guidedTakeStep < 0)
        return;
    auto* levels = calStepLevels[guidedTakeSection][guidedTakeStep];
    auto& count = calStepLevelCount[guidedTakeSection][guidedTakeStep];
    if (count < kLevelHistory)
    {
        levels[count++] = level;
        return;
    }
    std::move (levels + 1, levels + kLevelHistory, levels);
    levels[kLevelHistory - 1] = level;
}

// The room step uses the mean, because it describes steady background; the other steps use the
// peak. The mean is taken over linear levels and converted afterwards: 0.01 and 0.03 average to
// 0.02, about -34.0 dB, whereas averaging their dB values would give about -35.2.
float VoiceSettingsComponent::stepLevelDb (int section, int step) const
{
    const int n = calStepLevelCount[section][step];
    if (n <= 0)
        return kNoLevelDb;
    const auto* levels = calStepLevels[section][step];
    float value = 0.0f;
    if (section == CalibrationSection::volume && step == 0)
    {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += levels[i];
        value = (float) (sum / n);
    }
    else
    {
        value = *std::max_element (levels, levels + n);
    }
    return levelDb (value);
}

juce::String VoiceSettingsComponent::stepResultText (int section, int step) const
{
    if (section == CalibrationSection::pitch)
    {
        // The refusal text is shared by both takes and wins over a note, so it describes the take
        // evaluated last.
        if (calPitchRefusal.isNotEmpty())
            return calPitchRefusal;
        const int note = calPitchNote[juce::jlimit (0, 1, step)];
        if (note < 0)
            return "not captured";
        return noteName (note) + "   " + juce::String (noteHz (note)) + " Hz";
    }
    if (calStepLevelCount[section][step] <= 0)
        return "no signal";
    const auto value = juce::String (stepLevelDb (section, step), 1) + " dB";
    if (section == CalibrationSection::volume)
        return juce::String (step == 0 ? "room " : step == 1 ? "quiet " : "loud ") + value;
    return "peak " + value;
}

// Takes and holds from the panel's own state come first; the stored profile is used only where
// there are none.
juce::String VoiceSettingsComponent::calibrationSectionStatus (int section) const
{
    const auto& profile = editor.currentVoiceProfile;
    if (section == CalibrationSection::volume)
    {
        int n = 0;
        for (int step = 0; step < 3; ++step)
            n += calStepCaptured[0][(size_t) step] ? 1 : 0;
        if (n == 3)
            return levelsLine (calStepDb[0][0], calStepDb[0][1], calStepDb[0][2]);
        if (n > 0)
            return juce::String (n) + " of 3 takes";
        return profile.haveLevels ? levelsLine (profile.noiseFloorDb, profile.quietPeakDb, profile.loudPeakDb) : juce::String ("Not measured");
    }
    if (section == CalibrationSection::pitch)
    {
        float lo = calRangeLow, hi = calRangeHigh;
        // A stored range counts only when it spans more than one semitone.
        if (hi <= lo && profile.pitchHiNote > profile.pitchLoNote + 1.0f)
        {
            lo = profile.pitchLoNote;
            hi = profile.pitchHiNote;
        }
        if (hi <= lo)
            return "Not measured";
        // Both ends are rounded before the names, frequencies and span are derived, so the three
        // agree: 48 to 67 reads 131-392 Hz and 19 st.
        const int l = (int) std::nearbyint (lo), h = (int) std::nearbyint (hi);
        return juce::String (noteHz (l)) + "-" + juce::String (noteHz (h)) + " Hz   " + noteName (l) + "-" + noteName (h) + "   "
               + juce::String (h - l) + " st";
    }
    int n = 0;
    for (bool done : holdDone)
        n += done ? 1 : 0;
    // With no hold marked done here, the count comes from the shapes already in the profile.
    if (n == 0)
        n = countProfileShapes();
    return n == 0 ? juce::String ("Not measured") : juce::String (n) + " of 10 holds";
}

// Returns true only when the section has just been completed for the first time and the setup has
// moved on. An incomplete section returns false with nothing applied.
bool VoiceSettingsComponent::advanceGuidedSetup()
{
    const int a = guidedSection;
    if (a < 0 || ! isCalibrationSectionComplete (a))
        return false;
    // Applying and saving come before the redo test, so redoing a step in a finished section still
    // updates the profile but leaves the user where they are.
    applyCalibrationSection (a);
    editor.saveCurrentVoiceProfile();
    if (calSectionWasComplete)
        return false;

    // Searches forward from the current section and wraps round, so skipped sections are found
    // again: with three sections, starting at 1, the order is 2, 0, 1. If all are complete, next
    // stays -1 and the setup ends.
    int next = -1;
    for (int k = 1; k <= CalibrationSection::kNumSections && next < 0; ++k)
        if (const int candidate = (a + k) % CalibrationSection::kNumSections; ! isCalibrationSectionComplete (candidate))
            next = candidate;
    guidedSection = next;
    guidedTakeSection = guidedTakeStep = -1;
    guidedTakeRunning = false;
    resized();

    if (next < 0 && guidedSetupOpen)
    {
        guidedSetupOpen = false;
        startGuidedButton.setButtonText ("START GUIDED SETUP");
        toast ("Setup complete", "Everything is applied. SAVE at the bottom keeps it as a profile.");
    }
    return true;
}

// Turns measurements into settings for both the engine and the profile. Only pitch and volume are
// handled; another section returns without a change.
void VoiceSettingsComponent::applyCalibrationSection (int section)
{
    auto& profile = editor.currentVoiceProfile;
    auto& eng = engine();
    if (section == CalibrationSection::pitch)
    {
        // An empty or zeroed range, as a refused pitch take can leave, must not overwrite the
        // stored one.
        if (! (calRangeLow < calRangeHigh))
            return;
        // The range is widened before it is stored: notes 48 to 67 become 45 to 72.
        profile.pitchLoNote = calRangeLow - kLowMargin;
        profile.pitchHiNote = calRangeHigh + kHighMargin;
        eng.pitchRangeLow.store (profile.pitchLoNote);
        eng.pitchRangeHigh.store (profile.pitchHiNote);
        toast ("Range set from your voice", "Notes outside " + noteName ((int) profile.pitchLoNote) + " to "
                                                + noteName ((int) profile.pitchHiNote)
                                                + " are now treated as octave errors rather than notes.");
        return;
    }
    if (section != CalibrationSection::volume)
        return;

    float room = calStepDb[0][0], quiet = calStepDb[0][1], loud = calStepDb[0][2];
    // The gain is adjusted only while its knob is enabled. Otherwise the levels are used as
    // measured and the profile records that no gain was measured.
    const bool gainOwned = enabledWithParents (gainKnob);
    if (gainOwned)
    {
        const double g = gainKnob.getValue();
        // Moves the gain by whatever brings the loud take to -6 dB, within the knob limits. At
        // gain 0 with loud at -18 the target is 12, so d is 12.
        const double target = juce::jlimit ((double) kLowestGainDb, (double) kHighestGainDb, g + ((double) kTargetLoudDb - loud));
        const auto d = (float) (target - g);
        if (std::abs (d) > kGainDeadband)
        {
            gainKnob.setValue (target, juce::sendNotificationAsync);
            // The takes were measured at the old gain, so they are shifted to what they would read
            // at the new one: quiet -30 becomes -18. Writing them back to calStepDb also keeps a
            // second call from adding the same correction again, since loud then already sits at
            // the target.
            room += d;
            quiet += d;
            loud += d;
            calStepDb[0][0] = room;
            calStepDb[0][1] = quiet;
            calStepDb[0][2] = loud;
            calStepLabel[0][2] = stepResultText (0, 2);
        }
    }

    // The gate opens 8 dB below the quiet voice, unless that is less than 10 dB above the room;
    // then it opens halfway between them. Quiet -18 and room -48 give -26; quiet -30 and room -40
    // give -35 instead of -38.
    float on = quiet - 8.0f;
    if (on < room + 10.0f)
        on = (quiet + room) * 0.5f;
    const int roomCount = calStepLevelCount[0][0];
    const float roomPeak = levelDb (roomCount > 0 ? *std::max_element (calStepLevels[0][0], calStepLevels[0][0] + roomCount) : 0.0f);
    // Closing below the opening level stops the gate chattering. The level is the highest of three
    // candidates but stays at least 2 dB under the opening one. With on -26, room -48 and room
    // peak -45 the candidates are -42, -44 and -32, so it closes at -32. With gateSame both levels
    // are equal.
    const float off = editor.gateSame ? on : juce::jmin (on - 2.0f, juce::jmax (roomPeak + 3.0f, room + 4.0f, on - 6.0f));
    // The gate levels are stored as linear amplitude, so -20 dB becomes 0.1, while the loudness
    // range below stays in dB. Anything at or below kNoLevelDb becomes 0.
    const auto linear = [] (float db) { return db > kNoLevelDb ? std::pow (10.0f, db * 0.05f) : 0.0f; };
    eng.gateOn.store (linear (on));
    eng.gateOff.store (linear (off));
    const float bottom = editor.anchorQuiet ? on : quiet - 3.0f;
    eng.loudRangeLowDb.store (bottom);
    eng.loudRangeHighDb.store (0.0f);

    profile.noiseFloorDb = room;
    profile.quietPeakDb = quiet;
    profile.loudPeakDb = loud;
    profile.haveLevels = true;
    profile.gateOnDb = on;
    profile.gateOffDb = off;
    profile.loudFloorDb = bottom;
    // setValue() changes the knob's value at once and only the listeners are told later, so this
    // already reads the corrected gain.
    profile.inputGainDb = gainOwned ? (float) gainKnob.getValue() : VoiceProfile::kInputGainNotMeasured;
    profile.haveChain = true;

    // The engine has been given these values above, so the knobs are moved for display without
    // notifying their listeners.
    noteOnKnob.setValue (on, juce::dontSendNotification);
    noteOffKnob.setValue (off, juce::dontSendNotification);
    quietKnob.setValue (bottom, juce::dontSendNotification);
    fullKnob.setValue (0.0, juce::dontSendNotification);
    toast ("Gates set from your voice", "Note starts at " + roundedDb (on) + " dB, stops at " + roundedDb (off) + " dB. Expression spans "
                                            + roundedDb (bottom) + " to 0 dB.");
}

// Rebuilds the panel's state from the current profile, so sections it already covers count as
// measured and the guided setup resumes at the first incomplete one.
void VoiceSettingsComponent::syncGuidedSetupFromProfile()
{
    const auto& profile = editor.currentVoiceProfile;
    // A quiet peak under -1 dB is taken as the sign that the profile holds measured levels.
    if (profile.quietPeakDb < -1.0f)
    {
        const float levels[] = { profile.noiseFloorDb, profile.quietPeakDb, profile.loudPeakDb };
        for (int step = 0; step < 3; ++step)
        {
            calStepCaptured[0][(size_t) step] = true;
            calStepDb[0][step] = levels[step];
            calStepLabel[0][(size_t) step] = roundedDb (levels[step]) + " dB";
        }
    }
    if (profile.pitchHiNote > profile.pitchLoNote + 1.0f)
    {
        calRangeLow = profile.pitchLoNote;
        calRangeHigh = profile.pitchHiNote;
        calPitchNote[0] = (int) profile.pitchLoNote;
        calPitchNote[1] = (int) profile.pitchHiNote;
        calStepLabel[1][0] = noteName (calPitchNote[0]);
        calStepLabel[1][1] = noteName (calPitchNote[1]);
    }
    else
    {
        calRangeLow = calRangeHigh = 0.0f;
        calPitchNote[0] = calPitchNote[1] = -1;
    }
    // All or nothing: a profile with only some vowels marks no hold as done here, and
    // calibrationSectionStatus() then counts its shapes instead.
    holdDone.fill (profile.hasAllVowels());

    // Stays -1 when every section is complete, which toggleCalibrationStep() takes as no section
    // to record.
    guidedSection = -1;
    for (int s = 0; s < CalibrationSection::kNumSections && guidedSection < 0; ++s)
        if (! isCalibrationSectionComplete (s))
            guidedSection = s;
    if (guidedSection < 0 && guidedSetupOpen)
    {
        guidedSetupOpen = false;
        startGuidedButton.setButtonText ("START GUIDED SETUP");
    }
}

void VoiceSettingsComponent::resetCalibration()
{
    // A take under way ends with everything else, and gives back the input it switched on.
    guidedTakeRunning = false;
    releaseCalibrationInput();
    guidedTakeSection = guidedTakeStep = -1;
    calCountdown = 0;
    redoTakeIndex = -1;
    for (int s = 0; s < CalibrationSection::kNumSections; ++s)
    {
        calSelectedStep[(size_t) s] = 0;
        for (int step = 0; step < CalibrationSection::kMaxSteps; ++step)
        {
            calStepLabel[(size_t) s][(size_t) step].clear();
            calStepDb[s][step] = 0.0f;
            calStepLevelCount[s][step] = 0;
            calStepCaptured[(size_t) s][(size_t) step] = false;
        }
    }
    holdDone.fill (false);
    holdHasData.fill (false);
    lastHold = -1;
    nextHold = 0;
    holdVoicedTicks = holdArmTicks = 0;
    vowelScore = -1;
    vowelReview.clear();
    calRangeLow = calRangeHigh = 0.0f;
    calPitchFrames = 0;
    calPitchRefusal.clear();
    // Clears both takes in one run, relying on the two rows of 128 notes lying next to each other
    // in memory.
    std::fill (&calPitchHist[0][0], &calPitchHist[0][0] + 2 * 128, 0);
    calPitchNote[0] = calPitchNote[1] = -1;

    // The emptied profile is applied and saved too, so the old calibration does not return from
    // the stored copy.
    editor.currentVoiceProfile.moveFrom (VoiceProfile());
    editor.applyVoiceProfile();
    editor.saveCurrentVoiceProfile();

    guidedSetupOpen = false;
    startGuidedButton.setButtonText ("START GUIDED SETUP");
    guidedSection = -1;
    chooseVoiceProfile();
    refreshCalibrationStatus();
    toast ("Calibration cleared", "Back to a first-run setup. Saved profiles are still in the list.");
    setActiveTab (activeTab);
}

//==================================================================================================
void VoiceSettingsComponent::evaluatePitchTake (int take)
{
    // Finds the held note as the most frequent one in the take's histogram, then walks outwards
    // from it, down for the low take and up for the high one. The glide on the other side of the
    // held note therefore has no influence.
    take = juce::jlimit (0, 1, take);
    const int* count = calPitchHist[take];
    int total = 0, top = 0, peak = 0;
    for (int n = 0; n < 128; ++n)
    {
        total += count[n];
        // The strict comparison lets the lower note win a tie.
        if (count[n] > top)
        {
            top = count[n];
            peak = n;
        }
    }
    calPitchFrames = total;
    // The take's former note is dropped first, so a refused take leaves it missing; the two early
    // returns do not touch the range.
    calPitchNote[take] = -1;
    calPitchRefusal.clear();

    if (total < kMinPitchTotal)
    {
        calPitchRefusal = "no pitch heard - sing during the countdown";
        writePitchCalibLog();
        return;
    }
    // A held voice can waver across a semitone boundary, so both neighbours count towards
    // steadiness: 6, 9 and 2 hits make 17 and pass. The checks keep the index inside 0 to 127.
    const int near = count[peak] + (peak >= 1 ? count[peak - 1] : 0) + (peak <= 126 ? count[peak + 1] : 0);
    if (near < kMinPeakNeighbourhood)
    {
        calPitchRefusal = take == 0 ? "hold the low note steadier" : "hold the high note steadier";
        writePitchCalibLog();
        return;
    }

    // A note further out needs a sixth of the peak's hits, and at least 3, to become the result: a
    // peak of 30 asks for 5, a peak of 12 asks for 3.
    const int threshold = juce::jmax (3, top / 6);
    const int direction = take == 0 ? -1 : 1;
    int note = peak, gap = 0;
    for (int n = peak + direction; n >= 0 && n <= 127; n += direction)
    {
        // A single hit keeps the walk going but does not move the result; up to three empty notes
        // in a row are bridged and the fourth ends it. For a low take with 30 hits at 50, 6 at 49,
        // 1 at 48, none at 47 and 5 at 46, the result is 46.
        if (count[n] >= 1)
        {
            gap = 0;
            if (count[n] >= threshold)
                note = n;
        }
        else if (++gap > kMaxGap)
        {
            break;
        }
    }
    calPitchNote[take] = note;

    if (calPitchNote[0] >= 0 && calPitchNote[1] >= 0)
    {
        // Sorting the two notes means the takes may be sung in either order. They must lie at
        // least 3 semitones apart, and a closer pair zeroes the range so that there is nothing to
        // apply.
        const int lo = juce::jmin (calPitchNote[0], calPitchNote[1]), hi = juce::jmax (calPitchNote[0], calPitchNote[1]);
        if (hi - lo < kMinRangeSemitones)
        {
            calPitchRefusal = "both notes were the same - redo the high one";
            calRangeLow = calRangeHigh = 0.0f;
        }
        else
        {
            calRangeLow = (float) lo;
            calRangeHigh = (float) hi;
        }
    }
    writePitchCalibLog();
}

// Adds a block about the latest take to a log in the application data folder. Any failure to find
// or open it is silent, as the calibration does not depend on the log.
void VoiceSettingsComponent::writePitchCalibLog() const
{
    const auto base = PlatformFolders::get (PlatformFolders::Kind::roamingAppData);
    if (base == juce::File())
        return;
    const auto folder = base.getChildFile (PlatformFolders::kProductFolderName);
    folder.createDirectory();
    // The JUCE stream opens an existing file at its end, so earlier blocks are kept.
    juce::FileOutputStream out (folder.getChildFile ("pitch_calib.log"), 16384);
    if (! out.openedOk())
        return;

    juce::String text;
    text << "\r\n--- glide " << juce::Time::getCurrentTime().toString (true, true) << "   ticks=" << calPitchTicks
         << "   frames=" << calPitchFrames << "   picked=" << juce::String (calRangeLow, 1) << ".." << juce::String (calRangeHigh, 1)
         << "\r\n";
    if (calPitchRefusal.isNotEmpty())
        text << "  REFUSED: " << calPitchRefusal << "\r\n";
    text << "  seq:";
    // Thins the trace to keep the line short: 120 ticks print every third value, 40 in all. The
    // tick count can run past the trace's size, hence the limit in the loop.
    const int k = juce::jmax (1, calPitchTicks / 40);
    for (int t = 0; t < juce::jmin (calPitchTicks, (int) std::size (calPitchTrace)); t += k)
        text << " " << juce::roundToInt (calPitchTrace[t]);
    text << "\r\n";
    for (int take = 0; take < 2; ++take)
    {
        if (std::none_of (std::begin (calPitchHist[take]), std::end (calPitchHist[take]), [] (int c) { return c > 0; }))
            continue;
        text << (take == 0 ? "  [LOW]" : "  [HIGH]") << "\r\n";
        for (int n = 0; n < 128; ++n)
            if (calPitchHist[take][n] > 0)
                text << "    " << noteName (n) << " (" << noteHz (n) << " Hz)  " << calPitchHist[take][n] << "\r\n";
    }
    // Written as UTF-8 with no line-ending conversion, so the "\r\n" pairs above reach the file
    // unchanged.
    out.writeText (text, false, false, nullptr);
}

//==================================================================================================
void VoiceSettingsComponent::toggleQuickCalibration()
{
    auto& calibration = editor.getVoiceCalibration();
    if (calibration.isRunning())
    {
        calibration.cancel();
    }
    else
    {
        // The sequence measures live frames: with nothing feeding the recorder it would wait forever.
        const auto& rec = recorder();
        if (! rec.isHostFed() && ! rec.isRunning())
            editor.setVoiceInputEnabled (true);
        calibration.begin();
        calStallTicks = 0;
        // Starting from the current count gives the first tick a valid value to compare with. A
        // value of 0 or more also tells tickQuickCalibration() that there is an overlay to remove
        // at the end.
        calLastFramesSeen = calibration.framesSeen.load();
    }
    refreshCalibrationStatus();
    repaint();
}

void VoiceSettingsComponent::refreshCalibrationStatus()
{
    const juce::String caption (editor.getVoiceCalibration().isRunning() ? "CANCEL" : "CALIBRATE");
    if (calibrateButton.getButtonText() != caption)
        calibrateButton.setButtonText (caption);
}

void VoiceSettingsComponent::tickQuickCalibration()
{
    auto& calibration = editor.getVoiceCalibration();
    if (calibration.isRunning())
    {
        // Frames stop arriving when no input reaches the analysis; a singer pausing between
        // holds still sends frames, so the frame count tells a dead input from a quiet one.
        const int frames = calibration.framesSeen.load();
        const bool stalled = frames == calLastFramesSeen;
        // Counts consecutive ticks without a new frame; a single new frame sets it back to 0.
        calStallTicks = stalled ? calStallTicks + 1 : 0;
        calLastFramesSeen = frames;
        repaint (pageArea);   // the overlay's prompt, level and progress move on every tick
    }
    else if (calLastFramesSeen >= 0)
    {
        // Once more, to take the overlay away.
        calStallTicks = 0;
        // Marks the overlay as removed, so later idle ticks skip this repaint.
        calLastFramesSeen = -1;
        repaint (pageArea);
    }
    refreshCalibrationStatus();
    if (! calibration.finished.load())
        return;
    // The analysis thread no longer touches the profile once it has set `finished`.
    editor.currentVoiceProfile = calibration.profile;
    // The copy above comes first, while `finished` is still set and the analysis thread leaves the
    // profile alone.
    calibration.consumeFinished();
    editor.applyVoiceProfile();
    editor.saveCurrentVoiceProfile();
    // Named only once it is stored: the stored copy stays unnamed, so the next start does not load
    // a saved profile of that name over it.
    if (editor.currentVoiceProfile.name.isEmpty())
        editor.currentVoiceProfile.name = "My Voice";
    chooseVoiceProfile();
    // Reads the current profile, so it has to follow the assignment above; the guided sections
    // then show what the quick calibration measured.
    syncGuidedSetupFromProfile();
    refreshCalibrationStatus();
    toast ("Profile captured", "Saved and applied");
    repaint();
}

void VoiceSettingsComponent::tickGuidedSetup()
{
    // Nothing is sampled unless a take is under way.
    if (guidedTakeSection < 0 || guidedTakeStep < 0)
        return;
    const float level = recorder().peakHold.load();
    pushStepLevel (level);

    if (guidedSection == CalibrationSection::vowels)
    {
        tickVowelHold (level);
    }
    else if (guidedSection == CalibrationSection::pitch)
    {
        const int take = juce::jlimit (0, 1, guidedTakeStep);
        float lo = 0.0f, hi = 0.0f;
        engine().takePitchSeen (lo, hi);
        if (lo > 0.0f && hi > 0.0f)
        {
            // Every note between the two pitches gets a hit, so a fast glide leaves no holes for
            // evaluatePitchTake() to stop at: 50.2 to 52.6 counts 50, 51, 52 and 53. Clamping
            // keeps the index inside the histogram.
            const int a = juce::jlimit (0, 127, juce::roundToInt (lo)), b = juce::jlimit (0, 127, juce::roundToInt (hi));
            for (int n = juce::jmin (a, b); n <= juce::jmax (a, b); ++n)
                ++calPitchHist[take][n];
            calLivePitch = take == 1 ? hi : lo;
        }
        // A tick without pitch repeats the last one heard. Recording stops when the trace is full,
        // while the tick count and the histogram carry on.
        if (calPitchTicks < (int) std::size (calPitchTrace))
            calPitchTrace[calPitchTicks] = calLivePitch;
        ++calPitchTicks;
        // Calling the toggle for the step being recorded stops and evaluates it, so a pitch take
        // ends by itself after kPitchCountdownTicks ticks.
        if (--calCountdown <= 0)
            toggleCalibrationStep (guidedTakeStep);
    }
    repaint();
}
