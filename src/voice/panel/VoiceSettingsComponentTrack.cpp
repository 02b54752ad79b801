// Voice settings panel: the TRACK tab (how tracked pitch becomes notes: style, clarity, breath,
// velocity window, split, release, note entry), the transpose sliders that OUT shows, and the
// trusted pitch range LOW / HIGH that TUNE shows.
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "tuning/PitchText.h"

namespace
{
// One row of the style list. The slew and clarity figures are copied into the engine when the user
// picks the style, while speech acts once, at that moment, by setting the auto-tune amount to
// zero.
struct StylePreset
{
    const char* name;
    float maxSlew;
    float solidClarity;
    bool speech;   // speech is never pitch-corrected
};

// Row order is part of the stored state: the combo box id is the row index plus one, and
// editor.style keeps that id. Moving a row or inserting one above others makes an id already held
// in editor.style mean a different style.
const StylePreset kStyles[] = {
    { "Vocal",         45.0f,  0.75f, false },
    { "Instrument",    200.0f, 0.55f, false },
    { "Whistle",       80.0f,  0.85f, false },
    { "Bass / low",    25.0f,  0.70f, false },
    { "Talk (speech)", 120.0f, 0.60f, true },
};
constexpr int kNumStyles = (int) std::size (kStyles);

// The index here is the engine's noteEntryMode value and also picks the text in kNoteEntryHelps,
// so both arrays need the same length and order. The upper limit 3 in updateNoteEntryHelp is tied
// to these four entries as well.
const char* const kNoteEntryModes[] = { "Instant - lowest delay", "Smooth - balanced", "Melody - best pitch", "Staccato - one per hit" };

const char* const kNoteEntryHelps[] = {
    "INSTANT - fires the moment it hears you and sends the slide with the note, so the scoop becomes part of the performance. "
    "The pitch is committed mid-slide, which is why it can land sharp.",
    "SMOOTH - waits about 46 ms, holds the attack back, and takes the note from where you landed rather than where you started. "
    "Still feels live.",
    "MELODY - waits about 93 ms, the longest wait and the most likely to give you the note you actually meant. "
    "For writing lines rather than playing along.",
    "STACCATO - a different rule, not a longer wait: one gate is one note, flat, with no bend at all. "
    "For percussive singing where every hit should be its own clean note.",
};

const char* const kStyleTip = "Sets hidden physics assumptions for the source - how fast pitch can legitimately move at a given confidence.\n"
                              "Vocal: protects against breath sweeps.\n"
                              "Instrument: allows fast bends.\n"
                              "Whistle: demands clean tone.\n"
                              "Bass: slow, with a strong octave guard.";
const char* const kLowTip = "Bottom of the range the tracker trusts. Set by calibration, a profile, or a dropped file - or drag it "
                            "yourself. Notes an octave outside get folded back in as octave errors.";
const char* const kHighTip = "Top of the trusted range. The pitch lane dims outside it and flags RANGE when you sing past either end.";

constexpr double kMinRangeSpan = 3.0;   // LOW and HIGH stay at least this many semitones apart
} // namespace

// Each control starts from the value the engine or editor already holds, and its handler then
// writes user changes back. Handlers are installed after the starting value is set, so opening the
// panel doesn't write those values back through them.
void VoiceSettingsComponent::buildTrackControls()
{
    auto& eng = engine();

    for (int i = 0; i < kNumStyles; ++i)
        styleBox.addItem (kStyles[i].name, i + 1);
    // Restoring the selection silently means no preset is pushed here: the engine keeps its
    // current slew, clarity and auto-tune amount until the user picks a style.
    styleBox.setSelectedId (editor.style, juce::dontSendNotification);
    styleBox.setTooltip (kStyleTip);
    styleBox.onChange = [this]
    {
        editor.style = styleBox.getSelectedId();
        // Ids start at 1, so id 5 gives row 4, the speech row. With nothing selected the id is 0,
        // and the clamp turns index -1 into row 0.
        const auto& preset = kStyles[juce::jlimit (0, kNumStyles - 1, editor.style - 1)];
        auto& e = engine();
        e.styleMaxSlew.store (preset.maxSlew);
        e.styleSolidClarity.store (preset.solidClarity);
        // The knob is moved without notification because the engine already has the zero. Picking
        // another style later doesn't bring the earlier amount back.
        if (preset.speech)
        {
            e.autoTuneAmount.store (0.0f);
            autoTuneKnob.setValue (0.0, juce::dontSendNotification);
        }
    };
    addAndMakeVisible (styleBox);
    buildCaption (styleLabel, "Style");

    buildKnob (splitKnob, 3.0, 24.0, 1.0, eng.splitInterval.load(), " st", {});
    splitKnob.onValueChange = [this] { engine().splitInterval.store ((float) splitKnob.getValue()); };

    buildKnob (releaseKnob, 0.0, 400.0, 5.0, eng.releaseMs.load(), " ms", {});
    releaseKnob.onValueChange = [this] { engine().releaseMs.store ((float) releaseKnob.getValue()); };

    // The knob works in percent and the engine in fractions: a sensitivity of 0.45 shows as 45,
    // and turning to 50 stores 0.5. The breath knob below converts the same way.
    buildKnob (clarityKnob, 20.0, 70.0, 1.0, eng.sensitivity.load() * 100.0, " %", {});
    clarityKnob.onValueChange = [this] { engine().sensitivity.store ((float) clarityKnob.getValue() / 100.0f); };

    buildKnob (breathKnob, 0.0, 100.0, 1.0, eng.breathGuard.load() * 100.0, " %", {});
    breathKnob.onValueChange = [this] { engine().breathGuard.store ((float) breathKnob.getValue() / 100.0f); };

    for (int i = 0; i < (int) std::size (kNoteEntryModes); ++i)
        noteEntryBox.addItem (kNoteEntryModes[i], i + 1);
    noteEntryBox.setSelectedId (eng.noteEntryMode.load() + 1, juce::dontSendNotification);
    noteEntryBox.onChange = [this]
    {
        // The mode counts from 0 and the ids from 1, because a combo box uses id 0 for no
        // selection. The lower limit keeps that case from storing mode -1.
        engine().noteEntryMode.store (juce::jmax (0, noteEntryBox.getSelectedId() - 1));
        updateNoteEntryHelp();
    };
    addAndMakeVisible (noteEntryBox);
    // The silent selection above doesn't run the handler, so the first tooltip has to be set by
    // hand.
    updateNoteEntryHelp();
    buildCaption (noteEntryLabel, "Note Entry");

    buildKnob (octaveSlider, -2.0, 2.0, 1.0, eng.octaveShift.load(), {}, {});
    // The slider moves in steps of 1 from -2, so the cast to int drops no fraction.
    octaveSlider.onValueChange = [this] { engine().octaveShift.store ((int) octaveSlider.getValue()); };
    buildCaption (octaveLabel, "Octave");

    buildKnob (semitoneSlider, -12.0, 12.0, 1.0, eng.semitoneShift.load(), " st", {});
    semitoneSlider.onValueChange = [this] { engine().semitoneShift.store ((int) semitoneSlider.getValue()); };
    buildCaption (semitonesLabel, "Semitones");

    buildKnob (velWinKnob, 0.0, 60.0, 1.0, eng.velLookaheadMs.load(), " ms", {});
    velWinKnob.onValueChange = [this] { engine().velLookaheadMs.store ((float) velWinKnob.getValue()); };

    const auto noteName = [] (double v) { return noteNameForPitch (juce::roundToInt (v)); };

    buildKnob (lowKnob, 24.0, 96.0, 1.0, eng.pitchRangeLow.load(), {}, kLowTip);
    lowKnob.textFromValueFunction = noteName;
    // The text function arrives after the knob got its value, so the text must be rebuilt, or the
    // knob could go on showing a plain number until it is moved.
    lowKnob.updateText();
    lowKnob.onValueChange = [this]
    {
        auto& e = engine();
        double b = lowKnob.getValue();
        // The knob being dragged gives way and HIGH stays put. With HIGH at 60, dragging LOW to 59
        // puts it back to 57. The correction is silent so that this handler isn't entered again.
        if (b > e.pitchRangeHigh.load() - kMinRangeSpan)
        {
            b = e.pitchRangeHigh.load() - kMinRangeSpan;
            lowKnob.setValue (b, juce::dontSendNotification);
        }
        // The corrected value goes to both the engine and the current voice profile. Storing just
        // one would let the profile disagree with the range in use.
        e.pitchRangeLow.store ((float) b);
        editor.currentVoiceProfile.pitchLoNote = (float) b;
    };

    buildKnob (highKnob, 24.0, 96.0, 1.0, eng.pitchRangeHigh.load(), {}, kHighTip);
    highKnob.textFromValueFunction = noteName;
    highKnob.updateText();
    highKnob.onValueChange = [this]
    {
        auto& e = engine();
        double b = highKnob.getValue();
        // Mirror of the LOW rule: with LOW at 48, dragging HIGH to 50 moves it to 51 and leaves
        // LOW alone.
        if (b < e.pitchRangeLow.load() + kMinRangeSpan)
        {
            b = e.pitchRangeLow.load() + kMinRangeSpan;
            highKnob.setValue (b, juce::dontSendNotification);
        }
        e.pitchRangeHigh.store ((float) b);
        editor.currentVoiceProfile.pitchHiNote = (float) b;
    };
}

void VoiceSettingsComponent::updateNoteEntryHelp()
{
    // The clamp keeps the index inside kNoteEntryHelps, and an empty selection (id 0) shows the
    // first mode's text, matching the mode 0 that the change handler would store.
    const int mode = juce::jlimit (0, 3, noteEntryBox.getSelectedId() - 1);
    noteEntryBox.setTooltip (juce::String ("How long to wait before believing your pitch. Humming SLIDES INTO a note, so the start "
                                           "of one is approach, not intent.")
                             + "\n\n" + kNoteEntryHelps[mode]
                             + "\n\nTIP: the Delay readout at the bottom shows what this costs here. Live play only - recorded "
                               "takes are always re-analysed at full accuracy.");
}
