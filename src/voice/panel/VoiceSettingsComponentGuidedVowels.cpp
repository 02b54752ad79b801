// Voice settings panel: the guided setup's VOWELS section: ten short holds fed by the timer, each
// written straight into the current profile, and the score of a complete pass.
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "voice/VoiceEngine.h"

#include <cmath>

namespace
{
// The same threshold separates sung from quiet in both directions: above it a tick counts towards
// the hold, at or below it a tick counts towards arming the next one.
constexpr float kHoldLevel = 0.04f;
constexpr int kHoldReadings = 6;          // F1 and F2 readings that complete a hold
constexpr int kSteadierAfterTicks = 46;   // about 1.5 s
// At about 30 ticks a second this asks for roughly 0.3 s of quiet between two holds.
constexpr int kArmQuietTicks = 9;

juce::String numberOrDashes (float value)
{
    // Zero stands for "no reading" and shows as dashes. Other values lose their fraction, so 512.9
    // reads 512.
    return value > 0.0f ? juce::String ((int) value) : juce::String ("--");
}

int roundHalfAway (float x)
{
    return (int) std::round (x);
}
} // namespace

void VoiceSettingsComponent::resetHoldAccumulators()
{
    // The minima start far above any formant so that the first reading replaces them. The maxima
    // can start at zero because tickVowelHold passes on positive readings alone.
    holdMinF1 = holdMinF2 = 1e9f;
    holdSumX = holdSumY = 0.0f;
    holdPosCount = 0;
    holdSumF1 = holdSumF2 = holdMaxF1 = holdMaxF2 = 0.0f;
    holdSumBrightness = holdSumReso = holdSumPitchHz = 0.0f;
    holdBandSum.fill (0.0f);
    holdBandCount = holdBothCount = holdF1Count = holdF2Count = 0;
    holdVoicedTicks = 0;
}

// Called with the current level, it moves a running take through three states: waiting for quiet
// after the previous hold, waiting for a voice, and collecting readings until finishVowelHold
// takes over.
void VoiceSettingsComponent::tickVowelHold (float level)
{
    if (! guidedTakeRunning)
        return;
    // After a hold, quiet ticks must use up the arm counter before the next one starts, which
    // keeps the tail of one vowel out of the next. A loud tick pauses the count but does not
    // restart it.
    if (holdArmTicks >= 1)
    {
        if (level <= kHoldLevel)
            --holdArmTicks;
        holdVoicedTicks = 0;
        return;
    }
    if (level <= kHoldLevel)
    {
        // A break in the sound discards the partial hold, so the averages come from one unbroken
        // vowel. The check avoids clearing again on each further quiet tick.
        if (holdVoicedTicks > 0)
            resetHoldAccumulators();
        return;
    }

    auto& eng = engine();
    ++holdVoicedTicks;
    holdSumX += eng.tunedVowelJaw.load();
    holdSumY += eng.tunedVowelTongue.load();
    ++holdPosCount;
    const float f1 = eng.currentF1Hz.load(), f2 = eng.currentF2Hz.load();

    juce::String hint;
    // After 46 sung ticks with fewer than six joint readings the label gives advice, chosen by
    // whether F2 is present at this moment.
    if (holdVoicedTicks >= kSteadierAfterTicks && holdBothCount <= 5)
        hint = f2 > 0.0f ? "   hold steadier" : "   no F2 - try a more open vowel or closer mic";
    // Progress is the weaker of the two counts: nine F1 and four F2 readings show as 4/6. The text
    // is built before this tick's readings are added.
    calStepLabel[CalibrationSection::vowels][0] = "F1 " + numberOrDashes (f1) + "   F2 " + numberOrDashes (f2) + "   "
                                                  + juce::String (juce::jmin (holdF2Count, holdF1Count)) + "/6" + hint;
    if (f1 > 0.0f)
    {
        // Brightness, resonance and pitch are summed just on ticks with an F1 reading, which is
        // why finishVowelHold divides them by the F1 count. Pitch is summed in Hz, so note 57 adds
        // 220.
        holdSumF1 += f1;
        holdMinF1 = juce::jmin (holdMinF1, f1);
        holdMaxF1 = juce::jmax (holdMaxF1, f1);
        ++holdF1Count;
        const float pitch = eng.currentPitch.load();
        holdSumBrightness += eng.currentBrightness.load();
        holdSumReso += eng.currentResonance.load();
        holdSumPitchHz += pitch > 0.0f ? 440.0f * std::pow (2.0f, (pitch - 69.0f) / 12.0f) : 0.0f;
    }
    if (f2 > 0.0f)
    {
        holdSumF2 += f2;
        holdMinF2 = juce::jmin (holdMinF2, f2);
        holdMaxF2 = juce::jmax (holdMaxF2, f2);
        ++holdF2Count;
    }
    if (f1 > 0.0f && f2 > 0.0f)
    {
        ++holdBothCount;
        float bands[VoiceEngine::kNumBands];
        // The bands can be unavailable on a tick, so they have a count of their own as divisor.
        if (eng.readBandValues (bands))
        {
            for (size_t i = 0; i < holdBandSum.size(); ++i)
                holdBandSum[i] += bands[i];
            ++holdBandCount;
        }
        // Completion is tested just on ticks where both formants were read. F1 and F2 may have
        // reached six readings on different ticks.
        if (holdF1Count >= kHoldReadings && holdF2Count >= kHoldReadings && holdPosCount > 0)
            finishVowelHold (juce::jlimit (0, kNumHolds - 1, nextHold));
    }
}

void VoiceSettingsComponent::finishVowelHold (int h)
{
    // Done and "has data" are separate: done steers the search for the next hold, while
    // holdHasData decides what may enter the profile and the score.
    holdDone[(size_t) h] = true;
    lastHold = h;
    if (holdPosCount > 0 && holdF1Count > 0 && holdF2Count > 0)
    {
        auto& m = holds[(size_t) h];
        m.x = holdSumX / (float) holdPosCount;
        m.y = holdSumY / (float) holdPosCount;
        m.f1 = holdSumF1 / (float) holdF1Count;
        m.f2 = holdSumF2 / (float) holdF2Count;
        m.f1Range = holdMaxF1 - holdMinF1;
        m.f2Range = holdMaxF2 - holdMinF2;
        m.brightness = holdSumBrightness / (float) holdF1Count;
        m.reso = holdSumReso / (float) holdF1Count;
        m.pitchHz = holdSumPitchHz / (float) holdF1Count;
        // Without a band reading the shape keeps its former values, which also avoids a division
        // by zero.
        if (holdBandCount > 0)
            for (size_t i = 0; i < m.shape.size(); ++i)
                m.shape[i] = holdBandSum[i] / (float) holdBandCount;
        // Must be set before reviewVowelCalibration, which ignores holds without this flag.
        holdHasData[(size_t) h] = true;
        calStepLabel[CalibrationSection::vowels][0] = vowelHoldLabel (h);
        reviewVowelCalibration();
    }

    int next = -1;
    // Searches onwards from this hold and wraps round. After hold 7 with 2 and 9 open it picks 9;
    // with just 2 open, (7 + 5) % 10 gives 2. If none is open, next stays -1 and the take ends.
    for (int k = 1; k <= kNumHolds && next < 0; ++k)
        if (! holdDone[(size_t) ((h + k) % kNumHolds)])
            next = (h + k) % kNumHolds;

    if (next >= 0)
    {
        nextHold = next;
        holdArmTicks = kArmQuietTicks;
    }
    else
    {
        guidedTakeRunning = false;
        guidedTakeSection = guidedTakeStep = -1;
        releaseCalibrationInput();
        if (holdsMissingAtStart < 2)
        {
            // One hold redone: nothing else saves the profile before the next start, which would
            // bring the vowels back as they were before the redo.
            editor.saveCurrentVoiceProfile();
            toast ("Take replaced", vowelHoldLabel (h) + (vowelScore >= 0 ? "   score " + juce::String (vowelScore) + "/100" : juce::String()));
        }
        else if (advanceGuidedSetup())
        {
            // When the guide has moved on, the tab is set up again and the button update and
            // repaint below are skipped, but the sums still have to be cleared.
            setActiveTab (activeTab);
            resetHoldAccumulators();
            return;
        }
    }
    updateCalibrationStepButtons();
    repaint();
    // Clearing comes last because the averages above are taken from these sums.
    resetHoldAccumulators();
}

juce::String VoiceSettingsComponent::vowelHoldLabel (int h) const
{
    const auto& m = holds[(size_t) juce::jlimit (0, kNumHolds - 1, h)];
    // Hold 7 is vowel 3, high. The percentages are the averaged position, not Hz: 0.426 reads 43%.
    return juce::String (VoiceProfile::vowelName (h / 2)) + ((h & 1) != 0 ? " high" : " low") + "   F1 "
           + juce::String (roundHalfAway (100.0f * m.x)) + "%   F2 " + juce::String (roundHalfAway (100.0f * m.y)) + "%";
}

// Rebuilds the vowels from the raw holds on each call, so redoing one hold replaces its share
// instead of adding to it.
void VoiceSettingsComponent::reviewVowelCalibration()
{
    auto& profile = editor.currentVoiceProfile;
    for (int v = 0; v < VoiceProfile::numVowels; ++v)
    {
        auto& vowel = profile.vowels[(size_t) v];
        float f1 = 0.0f, f2 = 0.0f, brightness = 0.0f, reso = 0.0f, f0 = 0.0f, f1Spread = 0.0f, f2Spread = 0.0f;
        int n = 0;
        for (int reg = 0; reg < 2; ++reg)
        {
            const int h = 2 * v + reg;
            auto& shape = vowel.shapes[(size_t) reg];
            if (! holdHasData[(size_t) h])
            {
                // A hold without data keeps its shape values but no longer counts.
                shape.reps = 0;
                shape.f0 = 0.0f;
                continue;
            }
            const auto& m = holds[(size_t) h];
            f1 += m.f1;
            f2 += m.f2;
            brightness += m.brightness;
            reso += m.reso;
            f0 += m.pitchHz;
            // Formants are averaged over the registers, but the spread keeps the worse one: ranges
            // of 30 and 50 Hz give 50, so a steady hold cannot hide a wandering one.
            f1Spread = juce::jmax (f1Spread, m.f1Range, 0.0f);
            f2Spread = juce::jmax (f2Spread, m.f2Range, 0.0f);
            std::copy (m.shape.begin(), m.shape.end(), shape.v.begin());
            shape.reps = 1;
            shape.f0 = m.pitchHz;
            ++n;
        }
        if (n == 0)
        {
            // Mended: a vowel without any hold data keeps its record (after a rebuild, say) rather
            // than being wiped by a redo of another vowel; RESET ALL clears the vowels through the
            // reset of the whole profile.
            continue;
        }
        vowel.f1 = f1 / (float) n;
        vowel.f2 = f2 / (float) n;
        vowel.brightness = brightness / (float) n;
        vowel.reso = reso / (float) n;
        vowel.f0 = f0 / (float) n;
        vowel.f1Spread = f1Spread;
        vowel.f2Spread = f2Spread;
        vowel.reps = n;
    }
    // The profile is applied after each hold, before scoring, so a partial pass already takes
    // effect.
    editor.applyVoiceProfile();

    vowelScore = -1;
    vowelReview.clear();
    if (std::all_of (holdHasData.begin(), holdHasData.end(), [] (bool b) { return b; }))
        scoreVowelCalibration();
}

void VoiceSettingsComponent::scoreVowelCalibration()
{
    const auto& vowels = editor.currentVoiceProfile.vowels;
    double spread = 0.0;
    // Spread is relative to the formant. An F1 range of 30 at 500 Hz (0.06) and an F2 range of 100
    // at 1000 Hz (0.10) average to 0.08.
    for (const auto& v : vowels)
        spread += (v.f2Spread / juce::jmax (v.f2, 1.0f) + v.f1Spread / juce::jmax (v.f1, 1.0f)) * 0.5;

    double closest = 1e9;
    int ci = 0, cj = 1;
    for (int i = 0; i < VoiceProfile::numVowels; ++i)
        for (int j = i + 1; j < VoiceProfile::numVowels; ++j)
        {
            const auto& a = vowels[(size_t) i];
            const auto& b = vowels[(size_t) j];
            // Logarithms of ratios make the distance relative, so a 10 percent shift weighs the
            // same in F1 as in F2. The floor of 1 prevents division by zero.
            const double d = std::hypot (std::log (a.f1 / juce::jmax (b.f1, 1.0f)), std::log (a.f2 / juce::jmax (b.f2, 1.0f)));
            if (d < closest)
            {
                closest = d;
                ci = i;
                cj = j;
            }
        }

    int registers = 0;
    // A register pair counts when the high take is more than 15 percent above the low one: with
    // 200 Hz low, high must exceed 230 Hz.
    for (const auto& v : vowels)
        registers += v.shapes[0].reps > 0 && v.shapes[1].reps > 0 && v.shapes[1].f0 > 1.15f * v.shapes[0].f0 ? 1 : 0;

    // Worked example: a mean spread of 0.08 costs 10, a closest distance of 0.11 costs 20 and
    // three good register pairs cost 8, which leaves 62. Spread up to 0.04 and distances from 0.22
    // upwards cost nothing. The largest deductions, 40, 40 and 20, bring the score to exactly 0.
    const double wander = juce::jlimit (0.0, 40.0, (spread / 5.0 - 0.04) * 250.0);
    const double closeness = juce::jlimit (0.0, 40.0, (0.22 - closest) / 0.22 * 40.0);
    const double registerPenalty = (5 - registers) * 4.0;
    vowelScore = juce::jlimit (0, 100, (int) std::round (100.0 - wander - closeness - registerPenalty));

    // Only one piece of advice is given. Close vowels win a tie with wandering, and the register
    // hint appears from three missing pairs on, since two cost 8 and the test asks for more.
    if (closeness >= wander && closeness > 8.0)
        vowelReview = juce::String (VoiceProfile::vowelName (ci)) + " and " + VoiceProfile::vowelName (cj)
                      + " sit close - exaggerate one and redo it";
    else if (wander > 8.0)
        vowelReview = "holds wandered - keep the mouth shape frozen";
    else if (registerPenalty > 8.0)
        vowelReview = "sing the HIGH takes clearly higher than the low";
    else
        vowelReview = "clean separation, steady holds";
}

int VoiceSettingsComponent::countProfileShapes() const
{
    int n = 0;
    // Counts registers, not vowels, and needs both a repetition and a pitch, so a shape that
    // reviewVowelCalibration has marked as empty drops out.
    for (const auto& v : editor.currentVoiceProfile.vowels)
        for (const auto& s : v.shapes)
            n += s.reps > 0 && s.f0 > 0.0f ? 1 : 0;
    return n;
}

void VoiceSettingsComponent::resetAllVowelHolds()
{
    holdDone.fill (false);
    holdHasData.fill (false);
    // The vowels are reset here because reviewVowelCalibration leaves a vowel without hold data
    // untouched. Flags and vowels must be cleared before that call, which then applies the emptied
    // profile and withdraws the score.
    for (auto& vowel : editor.currentVoiceProfile.vowels)
        vowel = VoiceProfile::Vowel();
    reviewVowelCalibration();
    lastHold = -1;
    nextHold = 0;
    holdVoicedTicks = holdArmTicks = 0;
    calStepLabel[CalibrationSection::vowels][0].clear();
    if (guidedTakeRunning)
        toggleCalibrationStep (guidedTakeStep >= 0 ? guidedTakeStep : 0);
    repaint();
}
