// The INPUT, TRACK and TUNE tabs against the real recorder and voice engine, the tab switch's
// rules, and key detection fed with scripted sung notes through the panel's timer.
#include "PanelTestSupport.h"
#include "pianoroll/core/PianoRollEditor.h"

#include <cmath>

using namespace paneltest;

namespace
{
// Turns decibels into the linear amplitude the engine's gates are stored in: -20 dB gives 0.1 and
// -60 dB gives 0.001. The power is taken in double and narrowed once at the end, so the result can
// be compared with the engine's floats by EXPECT_FLOAT_EQ.
float gateOf (double db)
{
    return (float) std::pow (10.0, db / 20.0);
}
} // namespace

class PanelTabs : public PanelFixture {};

TEST_F (PanelTabs, openingThePanelWritesOnlyWhatTheLinkedGatesAsk)
{
    // The engine and recorder values have to be in place before the panel opens, because the test
    // is about how the panel shows values it finds there.
    engine().gateOn = gateOf (-30.0);
    engine().gateOff = 0.0f;                    // below the knob's floor: opens at -60 dB
    processor->getRecorder().lpfHz = 900.0f;    // below 1 kHz: opens at "Off"
    openEditor();
    // Both links are cleared after the editor exists but before the panel does. With either one
    // on, opening the panel could move the other levels to match NOTE ON, and the stored 0.0 could
    // not be expected to survive.
    editor->gateSame = false;
    editor->anchorQuiet = false;
    auto& panel = openPanel();

    EXPECT_DOUBLE_EQ (panel.noteOnKnob.getValue(), -30.0);
    EXPECT_DOUBLE_EQ (panel.noteOffKnob.getValue(), -60.0);
    EXPECT_FLOAT_EQ (engine().gateOff.load(), 0.0f) << "nothing is written without a link";
    // The knob shows 20000, its "Off" position, while the recorder still holds 900: display and
    // stored value may differ until the user moves the knob.
    EXPECT_DOUBLE_EQ (panel.highCutKnob.getValue(), 20000.0);
    EXPECT_EQ (panel.highCutKnob.getTextFromValue (20000.0), "Off");
    EXPECT_FLOAT_EQ (processor->getRecorder().lpfHz.load(), 900.0f) << "kept until the knob moves";
    // With no link in force, NOTE OFF and QUIET are the user's own to set, so both knobs must
    // accept input.
    EXPECT_TRUE (panel.noteOffKnob.isEnabled());
    EXPECT_TRUE (panel.quietKnob.isEnabled());
}

TEST_F (PanelTabs, theInputChainReachesTheRecorder)
{
    auto& panel = openPanel();
    auto& recorder = processor->getRecorder();

    struct HighCut
    {
        double knob;
        float stored;
        const char* text;
    };
    // The first case is a knob near its top: 19500 is stored as 0, the recorder's value for no
    // filter, and reads "Off". The other two pass through unchanged, with the text switching to a
    // "k" form for 5000 but not for 850.
    for (const auto& c : { HighCut { 19500.0, 0.0f, "Off" }, HighCut { 5000.0, 5000.0f, "5.0k" }, HighCut { 850.0, 850.0f, "850" } })
    {
        // Sending synchronously runs the knob's callback inside setValue, so the recorder can be
        // read on the next line without pumping messages. The other tests here rely on the same
        // thing.
        panel.highCutKnob.setValue (c.knob, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (recorder.lpfHz.load(), c.stored) << c.knob;
        EXPECT_EQ (panel.highCutKnob.getTextFromValue (c.knob), c.text);
    }

    panel.gainKnob.setValue (12.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (recorder.inputGainDb.load(), 12.5f);
    EXPECT_FALSE (recorder.autoGain.load()) << "the panel takes the gain by hand";

    panel.averagingKnob.setValue (8.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (recorder.levelWindowMs.load(), 8.0f);

    // A curve drawn by hand first, then the "Linear (off)" preset: the recorder reads i / 64.
    panel.curvePresetBox.setSelectedId (3, juce::sendNotificationSync);
    // Entry 16 of 64 lies at input 0.25, where a straight line would also give 0.25. Requiring a
    // clear difference proves that preset 3 bent the curve, so the linear check below cannot pass
    // merely because nothing was ever written.
    EXPECT_GT (std::abs (recorder.getInputCurveValue (16) - 0.25f), 0.05f);
    panel.curvePresetBox.setSelectedId (1, juce::sendNotificationSync);
    for (int i = 0; i <= 64; ++i)
        EXPECT_NEAR (recorder.getInputCurveValue (i), (float) i / 64.0f, 1.0e-6f) << i;
    EXPECT_EQ (editor->curvePreset, 1);
    // The curve and the preset number are held by the editor, which outlives the panel window.
    EXPECT_EQ (editor->PadDyn.size(), 5u) << "the editor keeps the curve for the next panel";
}

TEST_F (PanelTabs, theAnchorAndTheLinkMakeNoteOnDriveTheOtherLevels)
{
    auto& panel = openPanel();
    // Everything below rests on both links being on by default, so the test stops here if they are
    // not.
    ASSERT_TRUE (editor->anchorQuiet && editor->gateSame);
    EXPECT_FALSE (panel.quietKnob.isEnabled());
    EXPECT_FALSE (panel.noteOffKnob.isEnabled());

    struct Case
    {
        double noteOn, fullBefore, quiet, full;
    };
    // FULL moves only when NOTE ON comes closer than 6 dB to it. At -20 the gap to -10 is 10 dB
    // and FULL stays; at -8 it would be 2 dB, so FULL rises to -8 + 6 = -2; at -6 it rises to 0.
    for (const auto& c : { Case { -20.0, -10.0, -20.0, -10.0 }, Case { -8.0, -10.0, -8.0, -2.0 }, Case { -6.0, -10.0, -6.0, 0.0 } })
    {
        // FULL is set again on each pass because an earlier pass may have pushed it up, and the
        // expected values assume a start at -10.
        engine().loudRangeHighDb = (float) c.fullBefore;
        panel.noteOnKnob.setValue (c.noteOn, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (engine().loudRangeLowDb.load(), (float) c.quiet) << c.noteOn;
        EXPECT_FLOAT_EQ (engine().loudRangeHighDb.load(), (float) c.full) << c.noteOn;
        EXPECT_DOUBLE_EQ (panel.quietKnob.getValue(), c.quiet);
        EXPECT_DOUBLE_EQ (panel.noteOffKnob.getValue(), c.noteOn) << "NOTE OFF follows";
        EXPECT_FLOAT_EQ (engine().gateOff.load(), gateOf (c.noteOn));
        EXPECT_FLOAT_EQ (engine().gateOn.load(), gateOf (c.noteOn));
    }

    // Without the anchor, FULL pushes QUIET down to stay 6 dB above it.
    panel.anchorToggle.triggerClick();
    // triggerClick only posts the click as a message, so the toggle has not changed until the
    // message loop has run.
    pumpMessages (5);
    EXPECT_FALSE (editor->anchorQuiet);
    engine().loudRangeLowDb = -30.0f;
    // QUIET and FULL would both be at -30 here. Since QUIET is no longer tied to NOTE ON it is the
    // one that gives way, to -30 - 6 = -36, and FULL keeps the value asked for.
    panel.fullKnob.setValue (-30.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine().loudRangeLowDb.load(), -36.0f);
    EXPECT_FLOAT_EQ (engine().loudRangeHighDb.load(), -30.0f);

    // Dragging the pad's gate line goes through the knob, so the link holds there too.
    panel.setActiveTab (VoiceSettingsComponent::tabInput);
    // The pad's callback is called directly in place of a mouse drag. Position 0.5 comes out as
    // -30 dB, the midpoint between -60 and 0, and NOTE OFF has to follow as it does when the knob
    // itself is turned.
    panel.dynamicsPad.onGateMoved (0, 0.5f);
    EXPECT_DOUBLE_EQ (panel.noteOnKnob.getValue(), -30.0);
    EXPECT_DOUBLE_EQ (panel.noteOffKnob.getValue(), -30.0);
}

TEST_F (PanelTabs, theTrackTabWritesTheEngine)
{
    auto& panel = openPanel();
    // A non-zero start value, so that the 0 read after choosing "Talk" must have been written by
    // the style.
    engine().autoTuneAmount = 0.55f;

    panel.styleBox.setSelectedId (5, juce::sendNotificationSync);   // "Talk (speech)"
    EXPECT_FLOAT_EQ (engine().styleMaxSlew.load(), 120.0f);
    EXPECT_FLOAT_EQ (engine().autoTuneAmount.load(), 0.0f);
    EXPECT_DOUBLE_EQ (panel.autoTuneKnob.getValue(), 0.0);
    // Styles are not symmetrical: "Talk" switches auto-tune off, but going back to "Vocal"
    // restores only the style's own values. The clarity check shows that the style was applied at
    // all.
    panel.styleBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine().styleSolidClarity.load(), 0.75f);
    EXPECT_FLOAT_EQ (engine().autoTuneAmount.load(), 0.0f) << "Vocal does not bring auto-tune back";

    // The knobs work in percent and the engine in fractions, so 70 becomes 0.7. The octave and
    // semitone sliders are stored as separate signed integers and are not merged into one
    // transpose.
    panel.clarityKnob.setValue (70.0, juce::sendNotificationSync);
    panel.breathKnob.setValue (0.0, juce::sendNotificationSync);
    panel.octaveSlider.setValue (-2.0, juce::sendNotificationSync);
    panel.semitoneSlider.setValue (7.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine().sensitivity.load(), 0.7f);
    EXPECT_FLOAT_EQ (engine().breathGuard.load(), 0.0f);
    EXPECT_EQ (engine().octaveShift.load(), -2);
    EXPECT_EQ (engine().semitoneShift.load(), 7);

    // JUCE reserves combo box id 0 for "nothing selected", so item ids start at 1 and id 4 stands
    // for mode 3.
    panel.noteEntryBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (engine().noteEntryMode.load(), 3);
    EXPECT_TRUE (panel.noteEntryBox.getTooltip().contains ("STACCATO - a different rule"));
    EXPECT_TRUE (panel.noteEntryBox.getTooltip().endsWith ("re-analysed at full accuracy."));

    EXPECT_EQ (panel.tuneBindLabel.getText(), "Bind") << "the first layout installs the help texts";
    // The help texts are checked by their number of lines, so rewording a line is harmless but
    // adding or dropping one fails here.
    EXPECT_EQ (juce::StringArray::fromLines (panel.highCutKnob.getTooltip()).size(), 3);
    EXPECT_EQ (juce::StringArray::fromLines (panel.gainKnob.getTooltip()).size(), 4);
}

TEST_F (PanelTabs, theTabSwitchShowsOnlyTheTabsControls)
{
    auto& panel = openPanel();
    struct Case
    {
        int tab;
        juce::Component* shown;
        juce::Component* hidden;
    };
    // Several controls appear as shown in one row and hidden in another. keepInKeyToggle is hidden
    // on TRACK, shown on TUNE and hidden again on OUT, which catches a switch that shows the new
    // controls but forgets to hide the old ones. The order of the rows therefore matters.
    const Case cases[] = {
        { VoiceSettingsComponent::tabCal, &panel.profileBox, &panel.gainKnob },
        { VoiceSettingsComponent::tabInput, &panel.dynamicsPad, &panel.clarityKnob },
        { VoiceSettingsComponent::tabTrack, &panel.holdThroughConsonantsToggle, &panel.keepInKeyToggle },
        { VoiceSettingsComponent::tabTune, &panel.keepInKeyToggle, &panel.octaveSlider },
        { VoiceSettingsComponent::tabOut, &panel.cc14BitToggle, &panel.keepInKeyToggle },
        { VoiceSettingsComponent::tabTrig, &panel.triggersActiveToggle, &panel.padNameEditor },
    };
    for (const auto& c : cases)
    {
        panel.setActiveTab (c.tab);
        // Visibility alone is not enough: a control that was never laid out would be visible with
        // empty bounds.
        EXPECT_TRUE (c.shown->isVisible() && ! c.shown->getBounds().isEmpty()) << c.tab;
        EXPECT_FALSE (c.hidden->isVisible()) << c.tab;
    }

    // A guided take holds voice input on CAL; leaving CAL releases it, leaving TRIG disarms capture.
    panel.takeCaptureArmed = true;
    // These two lines stand in for a guided take that has switched voice input on. The flag marks
    // the input as held by the panel, and previewMonitor is where the test reads whether it is on.
    panel.panelHoldsVoiceInput = true;
    editor->setVoiceInputEnabled (true);
    panel.setActiveTab (VoiceSettingsComponent::tabCal);
    EXPECT_FALSE (panel.takeCaptureArmed);
    EXPECT_TRUE (editor->previewMonitor);
    // A section in progress must be dropped together with the voice input when CAL is left; -1 is
    // the value expected once no section is running.
    panel.guidedTakeSection = 2;
    panel.setActiveTab (VoiceSettingsComponent::tabRoutes);
    EXPECT_FALSE (editor->previewMonitor);
    EXPECT_EQ (panel.guidedTakeSection, -1);
}

//==================================================================================================
TEST_F (PanelTabs, plainNotesFromFreeSwitchingStartOnA32ndGridAndAStoredGridIsShownBack)
{
    openEditor();
    // Grids are stored in quarter-note beats. An eighth is 0.5, and dotted makes it 0.5 * 1.5 =
    // 0.75.
    engine().renoteStepBeats.store (0.75);
    // A pointer rather than a reference, because the window is closed and opened again below and p
    // must then be aimed at the new panel.
    auto* p = &openPanel();
    EXPECT_EQ (p->timingBox.getText(), "1/8 dotted");
    EXPECT_FALSE (p->timingBox.isEnabled()) << "the grid only matters for plain notes";
    editor->closeVoiceSettingsWindow();
    pumpMessages (5);

    // 0.7 falls between a quarter triplet (2/3) and a dotted eighth (0.75) and equals neither, so
    // the box has to fall back to its first item.
    engine().renoteStepBeats.store (0.7);
    p = &openPanel();
    EXPECT_EQ (p->timingBox.getSelectedId(), 1) << "a grid no rate matches reads as Free";

    // Choosing plain notes while the grid is Free must also pick a grid. A 1/32 note is 4 / 32 =
    // 0.125 beats, and the box, the engine's step and the switch slider all have to agree on the
    // new state.
    p->noteStyleBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (engine().bendPolicy.load(), 1);
    EXPECT_TRUE (editor->flatNotes);
    EXPECT_EQ (p->timingBox.getText(), "1/32");
    EXPECT_DOUBLE_EQ (engine().renoteStepBeats.load(), 0.125);
    EXPECT_FLOAT_EQ (engine().renoteCents.load(), 60.0f);
    EXPECT_TRUE (p->switchSlider.isEnabled());

    // Leaves plain notes, picks a real rate and returns, to show that the 1/32 default is only a
    // replacement for Free. A whole-note triplet is 4 beats * 2 / 3, about 2.667.
    p->noteStyleBox.setSelectedId (1, juce::sendNotificationSync);
    p->timingBox.setSelectedId (4, juce::sendNotificationSync);   // 1/1 triplet
    EXPECT_NEAR (engine().renoteStepBeats.load(), 4.0 * 2.0 / 3.0, 1e-9);
    p->noteStyleBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (p->timingBox.getSelectedId(), 4) << "a rate already chosen stays";
}

// Plays the singer by writing the engine's held note and raw pitch and calling the panel's timer
// by hand. Time is thus counted in exact ticks, and the results do not depend on how fast the test
// runs.
class KeyDetection : public PanelFixture
{
protected:
    /** One sung note: held for `ticks` panel ticks at a pitch. */
    void sing (VoiceSettingsComponent& panel, float pitch, int ticks)
    {
        // The held note is the nearest whole semitone while the raw pitch keeps its fraction: 60.3
        // is held as 60.
        engine().heldNote = (int) std::lround (pitch);
        engine().rawPitch = pitch;
        for (int i = 0; i < ticks; ++i)
            panel.timerCallback();
    }

    // Ends the note by setting both values to -1 for one tick, so that the panel sees the gap and
    // treats the next sung pitch as a new note.
    void rest (VoiceSettingsComponent& panel)
    {
        engine().heldNote = -1;
        engine().rawPitch = -1.0f;
        panel.timerCallback();
    }
};

TEST_F (KeyDetection, aMelodysFirstAndLastNotesDecideBetweenCloseKeys)
{
    struct Case
    {
        std::vector<float> melody;
        const char* names[3];
        double scores[3];
    };
    // Both melodies use the same three pitches for the same number of ticks, so their histograms
    // are equal and only the order differs. Starting on C and ending on G favours C major, 0.894
    // to 0.760; starting on G and ending on E tips it to E minor, 0.850 to 0.834.
    const Case cases[] = {
        { { 60.0f, 64.0f, 67.0f }, { "C major", "E minor", "G major" }, { 0.894, 0.760, 0.646 } },
        { { 67.0f, 60.0f, 64.0f }, { "E minor", "C major", "G major" }, { 0.850, 0.834, 0.616 } },
    };
    for (const auto& c : cases)
    {
        auto& panel = openPanel();
        panel.toggleKeyDetection();
        ASSERT_TRUE (panel.keyDetect.listening);
        EXPECT_EQ (panel.detectButton.getButtonText(), "LISTENING");
        EXPECT_TRUE (editor->previewMonitor) << "detection switches the voice on itself";
        // Checked before the first timer tick: if muting waited for the timer, the singer could
        // trigger notes in the meantime.
        EXPECT_TRUE (engine().muteNotes.load()) << "and keeps it silent from then on, before any tick";
        EXPECT_TRUE (engine().muteExpression.load());

        // Two rounds give six notes, since three are too few for a result, as the next test shows.
        for (int repeat = 0; repeat < 2; ++repeat)
        {
            for (float pitch : c.melody)
            {
                // Sung 0.3 semitones sharp, which still rounds to the intended note, so slightly
                // off singing must not change the key found.
                sing (panel, pitch + 0.3f, 12);
                rest (panel);
            }
        }
        EXPECT_TRUE (engine().muteNotes.load()) << "the voice stays silent while it listens";

        // The second toggle ends the listening, switches the voice off again and ranks the keys,
        // with the best match at index 0.
        panel.toggleKeyDetection();
        EXPECT_FALSE (editor->previewMonitor);
        ASSERT_EQ (panel.keyDetect.resultCount, 3);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (panel.keyResultName (i), c.names[i]);
            EXPECT_NEAR (panel.keyDetect.results[(size_t) i].score, c.scores[i], 0.0005);
        }

        panel.applyKeyResult (0);
        // The editor's key selection is one above the root: C is root 0 and selection 1, E is root
        // 4 and selection 5. The tuning root is stored without that offset.
        EXPECT_EQ (editor->keySel, panel.keyDetect.results[0].root + 1);
        EXPECT_EQ (editor->tuneKeyRoot, panel.keyDetect.results[0].root);
        EXPECT_EQ (editor->scaleSel, panel.keyDetect.results[0].scaleId);
        EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "Key set");
        editor->closeVoiceSettingsWindow();
    }
}

TEST_F (KeyDetection, aNoteCountsFromItsThirdTickAndThreeNotesAreNotEnough)
{
    auto& panel = openPanel();
    panel.toggleKeyDetection();
    // Ten ticks less the first two leave a count of 8. The pitch class is the rounded note modulo
    // 12: 69.4 becomes 69, and 69 % 12 = 9.
    sing (panel, 69.4f, 10);
    EXPECT_DOUBLE_EQ (panel.keyDetect.histogram[9], 8.0);
    EXPECT_EQ (panel.keyDetect.notesHeard, 1);
    rest (panel);
    // Two ticks stay below the threshold, so this note must be missing both from the histogram and
    // from the count of notes in the message below.
    sing (panel, 71.0f, 2);
    EXPECT_DOUBLE_EQ (panel.keyDetect.histogram[11], 0.0) << "two ticks count nothing";
    rest (panel);
    sing (panel, 72.0f, 4);
    rest (panel);
    // No rest follows, so listening stops while this note is still held. It is counted all the
    // same: 69, 72 and 74 make the three notes reported, and the short 71 is left out.
    sing (panel, 74.0f, 4);

    panel.toggleKeyDetection();
    EXPECT_EQ (panel.keyDetect.resultCount, 0);
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "Not enough to go on");
    EXPECT_TRUE (editor->getPianoRoll()->getToastMessage().startsWith ("Only 3 notes heard."));
}

TEST_F (KeyDetection, theHistogramCountsTransposedPitch)
{
    auto& panel = openPanel();
    // The transpose is set before listening starts, as the engine's pitch will already contain it.
    panel.semitoneSlider.setValue (7.0, juce::sendNotificationSync);
    panel.toggleKeyDetection();
    // The engine reports raw pitch with the transpose added: a C-major line sung is heard a fifth up.
    for (const float sung : { 60.0f, 62.0f, 64.0f, 65.0f, 67.0f, 69.0f, 71.0f, 72.0f, 67.0f, 60.0f })
    {
        // Adding 7 turns the C major notes into those of G major; the sung 71 arrives as 78, an F
        // sharp, which C major does not have. Taking the transpose off again would give C major
        // and fail the check below.
        sing (panel, sung + 7.0f, 8);
        rest (panel);
    }
    panel.toggleKeyDetection();
    EXPECT_EQ (panel.keyResultName (0), "G major");
}

//==================================================================================================
class TuneTab : public PanelFixture {};

TEST_F (TuneTab, keyScaleAndTheRollBecomeTheEnginesTargets)
{
    auto& panel = openPanel();
    panel.scaleBox.setSelectedId (1, juce::sendNotificationSync);   // Chromatic
    // Key ids are the root plus one, so id 3 is root 2. Scale ids are shifted in the same way:
    // Chromatic, id 1, is stored as 0.
    panel.keyBox.setSelectedId (3, juce::sendNotificationSync);     // D
    EXPECT_EQ (editor->tuneKeyRoot, 2);
    EXPECT_EQ (editor->scaleSel, 0);

    panel.scaleBox.setSelectedId (2, juce::sendNotificationSync);   // Major
    // Polled by hand so that the editor's key and scale reach the engine now, without waiting for
    // a timer.
    editor->pollVoiceState();
    // One bit per semitone above the root, lowest bit first: 0xAB5 has bits 0, 2, 4, 5, 7, 9 and
    // 11 set, the steps of a major scale. The mask is not rotated for D; the root is passed on
    // separately.
    EXPECT_EQ (engine().tuneScaleMask.load(), 0xAB5);
    EXPECT_EQ (engine().tuneKeyRoot.load(), 2);

    // Roll takes the target notes from the piano roll's highlighted scale. The editor's own scale
    // and root keep their values but stop reaching the engine, which gets all twelve notes and
    // root 0.
    panel.keyBox.setSelectedId (100, juce::sendNotificationSync);   // Roll
    EXPECT_EQ (editor->scaleSel, 1);
    EXPECT_EQ (editor->tuneKeyRoot, 2) << "Roll leaves the key root alone";
    editor->pollVoiceState();
    EXPECT_EQ (engine().tuneScaleMask.load(), 0xFFF) << "the roll highlights no scale";
    EXPECT_EQ (engine().tuneKeyRoot.load(), 0);
}

TEST_F (TuneTab, presetsDriveTheKnobsAndAnEditClearsTheName)
{
    auto& panel = openPanel();
    panel.setActiveTab (VoiceSettingsComponent::tabTune);
    panel.tunePresetBox.setSelectedId (3, juce::sendNotificationSync);   // "Hard tune"
    EXPECT_FLOAT_EQ (engine().autoTuneAmount.load(), 1.0f);
    EXPECT_FLOAT_EQ (engine().retuneMs.load(), 5.0f);
    EXPECT_FLOAT_EQ (engine().flexAmount.load(), 0.0f);
    EXPECT_FLOAT_EQ (engine().humanizeAmt.load(), 0.0f);
    EXPECT_EQ (engine().pitchSmoothWin.load(), 3);
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "Hard tune loaded");

    // A tick with nothing edited must leave the preset's name standing; only then does the
    // clearing below prove that it was caused by the edit.
    panel.timerCallback();
    EXPECT_EQ (panel.tunePresetBox.getSelectedId(), 3);
    // The preset set 5 ms, so 10 no longer matches it and the name has to go by the next tick.
    // Selection id 0 makes the box show its placeholder text.
    panel.retuneKnob.setValue (10.0, juce::sendNotificationSync);
    panel.timerCallback();
    EXPECT_EQ (panel.tunePresetBox.getSelectedId(), 0);
    EXPECT_EQ (panel.tunePresetBox.getTextWhenNothingSelected(), "Presets...");
}

TEST_F (TuneTab, theRangeKnobsKeepThreeSemitonesApart)
{
    auto& panel = openPanel();
    engine().pitchRangeLow = 38.0f;
    engine().pitchRangeHigh = 72.0f;
    panel.timerCallback();   // the knobs follow the engine
    EXPECT_DOUBLE_EQ (panel.lowKnob.getValue(), 38.0);

    // 70 would leave only two semitones below the upper limit of 72, so the knob being moved is
    // held at 72 - 3 = 69. The corrected value, not the one asked for, must reach the knob, the
    // engine and the voice profile alike.
    panel.lowKnob.setValue (70.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (panel.lowKnob.getValue(), 69.0);
    EXPECT_FLOAT_EQ (engine().pitchRangeLow.load(), 69.0f);
    EXPECT_EQ (editor->currentVoiceProfile.pitchLoNote, 69);

    // The low knob goes back down first, so that the high knob then meets a limit of 38 + 3 = 41.
    panel.lowKnob.setValue (38.0, juce::sendNotificationSync);
    panel.highKnob.setValue (40.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (panel.highKnob.getValue(), 41.0);
    // Octaves are numbered so that MIDI note 60 is C5, that is 60 / 12 = 5.
    EXPECT_EQ (panel.lowKnob.getTextFromValue (60.0), "C5");
}

TEST_F (TuneTab, tuneBindOpensAtTheBindInForceAndLearnFollowsTheSource)
{
    struct Case
    {
        int source;
        bool hold;
        int gateKeyMode;
        int shownId;
        bool learnEnabled;
    };
    // Source 0 is the only one that has a key to learn. Its two rows differ only in the gate key's
    // tuneBindToggle, which decides between ids 2 and 3 although tuneBindHold is true in both.
    const Case cases[] = {
        { -1, true, 0, 1, false }, { 0, true, 0, 2, true }, { 0, true, 1, 3, true },
        { 1, false, 0, 5, false }, { 2, true, 0, 6, false }, { 3, true, 0, 7, false },
    };
    for (const auto& c : cases)
    {
        openEditor();
        // The bind is written before the panel opens, as the box picks its item from the state it
        // finds then. Closing the window at the end of each pass makes the next one start afresh.
        editor->tuneBindSource = c.source;
        editor->tuneBindHold = c.hold;
        processor->getVoiceGateKey().tuneBindToggle = c.gateKeyMode;
        auto& panel = openPanel();
        EXPECT_EQ (panel.tuneBindBox.getSelectedId(), c.shownId) << c.source;
        EXPECT_EQ (panel.learnButton.isEnabled(), c.learnEnabled) << c.source;
        editor->closeVoiceSettingsWindow();
    }

    auto& panel = openPanel();
    auto& key = processor->getVoiceGateKey();
    // The last row left source 3 in force, with LEARN disabled, so the button can only be enabled
    // here by the new choice in the box.
    panel.tuneBindBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (panel.learnButton.isEnabled());
    panel.learnButton.triggerClick();
    pumpMessages (5);
    EXPECT_TRUE (key.tuneBindLearn.load());
    panel.timerCallback();
    EXPECT_EQ (panel.learnButton.getButtonText(), "press a key...");

    // Plays the part of the key press: learning ends and the note is stored. The button takes its
    // text from this state on the next tick, so the timer has to run before the text is read.
    key.tuneBindLearn = false;
    key.tuneBindNote = 61;
    panel.timerCallback();
    EXPECT_EQ (panel.learnButton.getButtonText(), "C#5") << "named as the roll's key column names it";

    panel.tuneBindBox.setSelectedId (1, juce::sendNotificationSync);   // "Always on"
    EXPECT_EQ (key.tuneBindNote.load(), -1) << "always on forgets the key";
    EXPECT_FALSE (panel.learnButton.isEnabled());
    // With no key left to hold, the poll has to keep the tuning gate open, otherwise "Always on"
    // would never tune.
    editor->pollVoiceState();
    EXPECT_TRUE (engine().tuneGate.load());
}
