// Voice settings panel: the TUNE tab (targets from a key and scale or the roll, five correction
// knobs with presets, Tune Bind and Learn) and key detection, which listens to the raw sung pitch
// and ranks the keys against the Krumhansl-Kessler profiles.
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const kNoteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const char* const kScaleNames[] = { "Chromatic", "Major", "Minor", "Harm Minor", "Dorian", "Mixolydian", "Pent Major", "Pent Minor" };
// Clear of the note ids 1 to 12, which are the pitch class plus one. Id 0 cannot be used, since a
// ComboBox reports it for no selection.
constexpr int kKeyRollId = 100;
// These ids are positions in kScaleNames plus one, so reordering the names means changing them
// too.
constexpr int kScaleChromaticId = 1, kScaleMajorId = 2, kScaleMinorId = 3;

// Values are in the knobs' own units: per cent for autoTune, flex and humanize, milliseconds for
// retune, and the window size for smooth.
struct TunePreset
{
    const char* name;
    double autoTune, retune, flex, humanize, smooth;
};

// Each value has to lie on a step of its knob, such as multiples of 5 for retune and odd numbers
// for smooth. A slider snaps anything else, and a snap of 0.5 or more would make
// clearTunePresetIfEdited drop the name. The position in the list plus one is the item's id.
const TunePreset kTunePresets[] = {
    { "Natural",        55.0, 40.0,  50.0, 40.0, 5.0 },
    { "Flat holds",     100.0, 5.0,  0.0,  0.0,  7.0 },
    { "Hard tune",      100.0, 5.0,  0.0,  0.0,  3.0 },
    { "Expressive",     40.0, 90.0,  70.0, 70.0, 5.0 },
    { "Smooth glides",  70.0, 140.0, 90.0, 30.0, 9.0 },
    { "No correction",  0.0,  40.0,  50.0, 40.0, 5.0 },
};
constexpr int kNumTunePresets = (int) std::size (kTunePresets);
constexpr double kPresetTolerance = 0.5;

const char* const kTuneBindItems[] = { "Always on", "MIDI key - hold", "MIDI key - toggle", "Middle mouse - hold",
                                       "Middle mouse - toggle", "Ctrl - hold", "Alt - hold" };

// Krumhansl-Kessler probe-tone ratings, tonic first.
constexpr double kMajorProfile[12] = { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
constexpr double kMinorProfile[12] = { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };
// Both bonuses are added to a correlation, which lies between -1 and 1, so they decide between
// close candidates without overruling a clear winner.
constexpr double kFirstNoteBonus = 0.06;   // melodies tend to start ...
constexpr double kLastNoteBonus = 0.09;    // ... and, more so, end on the tonic
constexpr int kTicksBeforeCounting = 2;    // a note counts from its third tick on
constexpr float kLowestCountedPitch = 12.0f;
constexpr int kListeningRepaintEvery = 8;
constexpr int kMinNotesForAKey = 4;

const char* const kKeyTip = "Auto-tune targets. 'Roll' follows the piano roll's scale highlight (one source of truth). With a key set, "
                            "targets are ~2 semitones apart, so off-pitch singing still catches the RIGHT note.";
const char* const kScaleTip = "Scale used when a root note is chosen (ignored in Roll mode).";
const char* const kDetectTip = "Sing a melody and Glimmerode names the three most likely keys. It listens to your RAW pitch, never the "
                               "corrected one - detecting key from already-tuned pitch would only report the key it was correcting to. "
                               "Click a result to use it.";
const char* const kPresetTip = "Starting points for the five correction knobs below.\n"
                               "Natural keeps vibrato; Flat holds locks sustains steady; Hard tune snaps.\n"
                               "Expressive and Smooth glides protect scoops and slides.\n"
                               "The name clears when you tweak a knob afterwards.";
const char* const kTuneBindTip = "Live auto-tune control: hold = tuned only while pressed (glide free, land in tune); toggle flips on/off. "
                                 "Green = tuning active.";
const char* const kLearnTip = "Click, then press a key on your MIDI controller to bind it.";

/** The Tune Bind item that shows the editor's bind (source and mode). */
int tuneBindItemFor (int source, bool hold, bool midiToggle)
{
    // Each source reads only the flag that concerns it: midiToggle for the MIDI key, hold for the
    // middle mouse button. Ctrl and Alt exist only as hold. Any other source, including the -1
    // that the box stores for "Always on", shows the first item.
    switch (source)
    {
        case 0:  return midiToggle ? 3 : 2;
        case 1:  return hold ? 4 : 5;
        case 2:  return 6;
        case 3:  return 7;
        default: return 1;
    }
}

// Correlates the profile, its tonic placed on root, with the sung distribution h, whose mean the
// caller passes as hm. For root 7 the tonic rating meets h[7] and the rating five semitones up
// meets h[0], as (7 + 5) % 12 is 0. The sum hh needs no rotation because it covers all twelve bins
// anyway. The 1e-9 floor turns a perfectly flat histogram into a score of about 0 instead of a
// division by zero.
double pearsonOnRoot (const double (&profile)[12], const std::array<double, 12>& h, double hm, int root)
{
    double pm = 0.0;
    for (double p : profile)
        pm += p / 12.0;

    double num = 0.0, pp = 0.0, hh = 0.0;
    for (int j = 0; j < 12; ++j)
    {
        num += (profile[j] - pm) * (h[(size_t) ((root + j) % 12)] - hm);
        pp += (profile[j] - pm) * (profile[j] - pm);
        hh += (h[(size_t) j] - hm) * (h[(size_t) j] - hm);
    }
    return num / juce::jmax (std::sqrt (pp) * std::sqrt (hh), 1e-9);
}
} // namespace

//==================================================================================================
void VoiceSettingsComponent::buildTuneControls()
{
    auto& eng = engine();

    keyBox.addItem ("Roll", kKeyRollId);
    for (int i = 0; i < 12; ++i)
        keyBox.addItem (kNoteNames[i], i + 1);
    // Set silently: this only shows the editor's current key, and a notification would run the
    // handler below and rewrite the tuning targets.
    keyBox.setSelectedId (editor.keySel, juce::dontSendNotification);
    keyBox.setTooltip (kKeyTip);
    keyBox.onChange = [this]
    {
        editor.keySel = keyBox.getSelectedId();
        syncTuneTargets();
    };
    addAndMakeVisible (keyBox);
    buildCaption (keyLabel, "Key");

    for (int i = 0; i < (int) std::size (kScaleNames); ++i)
        scaleBox.addItem (kScaleNames[i], i + 1);
    scaleBox.setSelectedId (editor.scale, juce::dontSendNotification);
    scaleBox.setTooltip (kScaleTip);
    scaleBox.onChange = [this]
    {
        editor.scale = scaleBox.getSelectedId();
        syncTuneTargets();
    };
    addAndMakeVisible (scaleBox);

    detectButton.setTooltip (kDetectTip);
    detectButton.onClick = [this] { toggleKeyDetection(); };
    addAndMakeVisible (detectButton);

    tunePresetBox.setTextWhenNothingSelected ("Presets...");
    for (int i = 0; i < kNumTunePresets; ++i)
        tunePresetBox.addItem (kTunePresets[i].name, i + 1);
    tunePresetBox.setTooltip (kPresetTip);
    tunePresetBox.onChange = [this]
    {
        const int id = tunePresetBox.getSelectedId();
        // Id 0 arrives when nothing is selected, and it would index before the start of the table.
        if (id < 1 || id > kNumTunePresets)
            return;
        const auto& preset = kTunePresets[id - 1];
        // The synchronous notification runs each knob's onValueChange at once, and that handler is
        // what stores the value in the engine. Setting the knobs silently would move them on
        // screen and leave the sound as it was.
        autoTuneKnob.setValue (preset.autoTune, juce::sendNotificationSync);
        retuneKnob.setValue (preset.retune, juce::sendNotificationSync);
        flexKnob.setValue (preset.flex, juce::sendNotificationSync);
        humanizeKnob.setValue (preset.humanize, juce::sendNotificationSync);
        smoothKnob.setValue (preset.smooth, juce::sendNotificationSync);
        toast (juce::String (preset.name) + " loaded", "Five correction knobs set. Adjust freely.");
    };
    addAndMakeVisible (tunePresetBox);
    buildCaption (presetLabel, "Preset");

    // The engine keeps this amount as a fraction and the knob shows per cent, hence the factor of
    // 100 both ways: 55 % is stored as 0.55. Flex and humanize work alike, while retune and smooth
    // pass through unscaled.
    buildKnob (autoTuneKnob, 0.0, 100.0, 1.0, eng.autoTuneAmount.load() * 100.0, " %", {});
    autoTuneKnob.onValueChange = [this] { engine().autoTuneAmount.store ((float) autoTuneKnob.getValue() / 100.0f); };
    buildKnob (retuneKnob, 5.0, 400.0, 5.0, eng.retuneMs.load(), " ms", {});
    retuneKnob.onValueChange = [this] { engine().retuneMs.store ((float) retuneKnob.getValue()); };
    // Starting at 1 in steps of 2, the knob offers only odd window sizes.
    buildKnob (smoothKnob, 1.0, 13.0, 2.0, eng.pitchSmoothWin.load(), {}, {});
    smoothKnob.onValueChange = [this] { engine().pitchSmoothWin.store ((int) smoothKnob.getValue()); };
    buildKnob (flexKnob, 0.0, 100.0, 1.0, eng.flexAmount.load() * 100.0, " %", {});
    flexKnob.onValueChange = [this] { engine().flexAmount.store ((float) flexKnob.getValue() / 100.0f); };
    buildKnob (humanizeKnob, 0.0, 100.0, 1.0, eng.humanizeAmt.load() * 100.0, " %", {});
    humanizeKnob.onValueChange = [this] { engine().humanizeAmt.store ((float) humanizeKnob.getValue() / 100.0f); };

    for (int i = 0; i < (int) std::size (kTuneBindItems); ++i)
        tuneBindBox.addItem (kTuneBindItems[i], i + 1);

    // The box opens at the bind the editor applies now: opening it at "Always on" while a key or
    // modifier still gates correction would show a state that is not in force.
    auto& gateKey = editor.getProcessor().getVoiceGateKey();
    tuneBindBox.setSelectedId (tuneBindItemFor (editor.tuneBindSource, editor.tuneBindHold,
                                                gateKey.tuneBindToggle.load() == VoiceGateKey::modeToggle),
                               juce::dontSendNotification);
    tuneBindBox.setTooltip (kTuneBindTip);
    tuneBindBox.onChange = [this]
    {
        auto& key = editor.getProcessor().getVoiceGateKey();
        // Every choice sets the latch again, so one left off under an earlier bind does not carry
        // over to the new one.
        editor.tuneBindLatched = true;
        switch (tuneBindBox.getSelectedId())
        {
            case 1:
                editor.tuneBindSource = -1;
                // Ends a learn still waiting for a key, since no key is wanted once the tuning is
                // always on.
                key.setLearning (false);
                break;
            case 2: editor.tuneBindSource = 0; key.tuneBindToggle.store (VoiceGateKey::modeHold); break;
            case 3: editor.tuneBindSource = 0; key.tuneBindToggle.store (VoiceGateKey::modeToggle); break;
            case 4: editor.tuneBindSource = 1; editor.tuneBindHold = true; break;
            case 5: editor.tuneBindSource = 1; editor.tuneBindHold = false; break;
            case 6: editor.tuneBindSource = 2; editor.tuneBindHold = true; break;
            case 7: editor.tuneBindSource = 3; editor.tuneBindHold = true; break;
            default: break;
        }
        // Learn binds a MIDI key, so it is available only while that is the source. The same test
        // sets the button's first state below.
        learnButton.setEnabled (editor.tuneBindSource == 0);
    };
    addAndMakeVisible (tuneBindBox);
    buildCaption (tuneBindLabel, "Tune Bind");

    learnButton.setTooltip (kLearnTip);
    learnButton.setEnabled (editor.tuneBindSource == 0);
    learnButton.onClick = [this] { editor.getProcessor().getVoiceGateKey().tuneBindLearn.store (true); };
    addAndMakeVisible (learnButton);
}

// Translates the two boxes into the editor's root and scale. scaleSel 1 stands for Roll and is
// free because Chromatic, id 1 in the box, is stored as 0; the other scales keep their ids. Key A
// (id 10) with Minor (id 3) gives root 9 and scaleSel 3. In Roll mode the root is left as it was.
void VoiceSettingsComponent::syncTuneTargets()
{
    if (editor.keySel == kKeyRollId)
    {
        editor.scaleSel = 1;
        return;
    }
    editor.tuneKeyRoot = editor.keySel - 1;
    editor.scaleSel = editor.scale == kScaleChromaticId ? 0 : editor.scale;
}

void VoiceSettingsComponent::clearTunePresetIfEdited()
{
    const int id = tunePresetBox.getSelectedId();
    if (id < 1 || id > kNumTunePresets)
        return;

    const auto& preset = kTunePresets[id - 1];
    const std::pair<const juce::Slider*, double> checks[] = { { &autoTuneKnob, preset.autoTune }, { &retuneKnob, preset.retune },
                                                              { &flexKnob, preset.flex }, { &humanizeKnob, preset.humanize },
                                                              { &smoothKnob, preset.smooth } };
    for (const auto& [knob, value] : checks)
    {
        if (std::abs (knob->getValue() - value) >= kPresetTolerance)
        {
            tunePresetBox.setSelectedId (0, juce::dontSendNotification);
            return;
        }
    }
}

//==================================================================================================
void VoiceSettingsComponent::toggleKeyDetection()
{
    auto& k = keyDetect;

    if (! k.listening)
    {
        k.listening = true;
        // The input is switched on only if it was off, and inputSwitchedOn remembers that, so
        // stopping never turns off an input the user had already enabled.
        if (! editor.previewMonitor)
        {
            editor.setVoiceInputEnabled (true);
            k.inputSwitchedOn = true;
        }
        k.histogram.fill (0.0);
        k.notesHeard = k.countedTicks = k.noteTicks = 0;
        // With lastHeldNote at -1, a note already sounding when listening starts is seen as new
        // and has to last as long as any other before it counts.
        k.firstClass = k.lastClass = k.lastHeldNote = -1;
        k.resultCount = 0;
        detectButton.setButtonText ("LISTENING");
        toast ("Key detect", "Sing a melody - a phrase or two is plenty.");
        repaint();
        return;
    }

    k.listening = false;
    detectButton.setButtonText ("DETECT");
    if (k.inputSwitchedOn)
    {
        k.inputSwitchedOn = false;
        editor.setVoiceInputEnabled (false);
    }

    // Scoring comes before the check on notesHeard because it fills in resultCount; the other way
    // round, the results just withdrawn would reappear.
    scoreKeyHistogram();

    if (k.notesHeard < kMinNotesForAKey)
    {
        k.resultCount = 0;
        toast ("Not enough to go on",
               k.notesHeard > 0 ? "Only " + juce::String (k.notesHeard)
                                      + " notes heard. Sing a phrase or two so the key has something to stand on."
                                : juce::String ("No sung notes were heard - check the mic and try again."));
    }
    repaint();
}

// Each call is one tick and reads the engine's held note and raw pitch. The held note only tells
// when a note begins and ends; what is counted is the raw pitch, for as long as the note lasts, so
// long notes weigh more than short ones.
void VoiceSettingsComponent::tickKeyDetection()
{
    auto& k = keyDetect;
    const int held = engine().heldNote.load();
    const float pitch = engine().rawPitch.load();

    if (held != k.lastHeldNote)
    {
        k.lastHeldNote = held;
        k.noteTicks = 0;
        return;
    }
    if (held < 0)
        return;

    ++k.noteTicks;
    // The tick that sees a new note resets noteTicks to 0 and returns, the next makes it 1 and is
    // skipped, and the third makes it 2 and counts. A note held for five ticks at a usable pitch
    // therefore adds three to the histogram, and glides or blips shorter than three ticks add
    // nothing.
    if (k.noteTicks < kTicksBeforeCounting || pitch <= kLowestCountedPitch)
        return;

    // Rounds to the nearest semitone before folding into one octave: 57.6 becomes 58, which is
    // class 10, A#.
    const int pitchClass = (int) (((std::lround (pitch) % 12) + 12) % 12);
    k.histogram[(size_t) pitchClass] += 1.0;
    // The equality holds on a single tick of a held note, so the note is counted at most once
    // however long it lasts.
    if (k.noteTicks == kTicksBeforeCounting)
        ++k.notesHeard;
    ++k.countedTicks;
    if (k.firstClass < 0)
        k.firstClass = pitchClass;
    k.lastClass = pitchClass;

    // Only the detection row is redrawn, and only on every eighth counted tick, which keeps the
    // progress display cheap.
    if (k.countedTicks % kListeningRepaintEvery == 0)
        repaint (keyDetectRow);
}

void VoiceSettingsComponent::scoreKeyHistogram()
{
    auto& k = keyDetect;
    k.resultCount = 0;

    double total = 0.0;
    for (double bin : k.histogram)
        total += bin;
    // Bins grow in whole steps of 1, so a smaller total means nothing was counted. Returning here
    // avoids dividing by zero and leaves no results.
    if (total < 1.0)
        return;

    std::array<double, 12> h {};
    double hm = 0.0;
    for (size_t i = 0; i < 12; ++i)
    {
        h[i] = k.histogram[i] / total;
        hm += h[i] / 12.0;
    }

    std::vector<KeyCandidate> candidates;
    // The profiles go in by pointer to array, which keeps the length of 12 that pearsonOnRoot
    // requires. Two profiles on twelve roots make 24 candidates, the most that k.results could
    // take.
    for (const auto& [profile, scaleId] : { std::pair<const double (*)[12], int> { &kMajorProfile, kScaleMajorId },
                                            std::pair<const double (*)[12], int> { &kMinorProfile, kScaleMinorId } })
    {
        for (int root = 0; root < 12; ++root)
        {
            double r = pearsonOnRoot (*profile, h, hm, root);
            // The bonuses go to the major and the minor key on that root alike. A key scoring 0.80
            // whose tonic both opens and closes the melody reaches 0.95 and passes a rival at 0.90
            // that has neither.
            if (root == k.firstClass)
                r += kFirstNoteBonus;
            if (root == k.lastClass)
                r += kLastNoteBonus;
            candidates.push_back ({ r, root, scaleId });
        }
    }

    // Being stable, the sort leaves equal scores in the order they were added, major before minor
    // and lower roots first, so the same singing always gives the same ranking.
    std::stable_sort (candidates.begin(), candidates.end(), [] (const auto& a, const auto& b) { return a.score > b.score; });
    for (size_t i = 0; i < k.results.size(); ++i)
        k.results[i] = candidates[i];
    k.resultCount = (int) k.results.size();
}

// Gives an empty string for an index without a result. Only major and minor keys are ever scored,
// so anything that is not minor is named major.
juce::String VoiceSettingsComponent::keyResultName (int index) const
{
    const auto& k = keyDetect;
    if (index < 0 || index >= k.resultCount || k.results[(size_t) index].root < 0)
        return {};
    const auto& result = k.results[(size_t) index];
    return juce::String (kNoteNames[result.root % 12]) + (result.scaleId == kScaleMinorId ? " minor" : " major");
}

void VoiceSettingsComponent::applyKeyResult (int index)
{
    const auto& k = keyDetect;
    if (index < 0 || index >= k.resultCount || k.results[(size_t) index].root < 0)
        return;

    const auto result = k.results[(size_t) index];
    // Going through the boxes with synchronous notifications reuses their handlers, so the
    // editor's key and scale and the tuning targets are updated before the toast appears. The box
    // id is the root plus one: A, root 9, selects id 10.
    keyBox.setSelectedId (result.root + 1, juce::sendNotificationSync);
    scaleBox.setSelectedId (result.scaleId, juce::sendNotificationSync);
    toast ("Key set", keyResultName (index) + " - auto-tune targets follow it now.");
}
