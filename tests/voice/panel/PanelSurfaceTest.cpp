// The OUT tab's controls and the presses and drags on the panel's painted surface, on a real panel:
// what each control writes, the capture matrix and menu with the engine's mutes, the pills, the
// guided setup's cards and steps, the card splitters and grip, the gate set by dragging, the preset
// selector, the Delay read-out and the PITCH card's readings.
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/panel/PanelTestSupport.h"

#include "settings/UserSettings.h"
#include "voice/profiles/VoiceProfileFiles.h"
#include "voice/VoiceEngine.h"

#include <cmath>

using namespace paneltest;

namespace
{
// The helpers call the panel's mouse handlers directly, so what a press starts lasts until the
// test releases it. A double click is a single press with a click count of 2.
class PanelSurface : public PanelFixture
{
protected:
    void press (VoiceSettingsComponent& p, juce::Point<int> at, juce::ModifierKeys mods = leftButton, int clicks = 1)
    {
        p.mouseDown (mouseAt (p, at.toFloat(), mods, clicks));
    }
    void drag (VoiceSettingsComponent& p, juce::Point<int> to) { p.mouseDrag (mouseAt (p, to.toFloat(), leftButton)); }
    void release (VoiceSettingsComponent& p, juce::Point<int> at) { p.mouseUp (mouseAt (p, at.toFloat(), leftButton)); }
};
} // namespace

TEST_F (PanelSurface, outControlsWriteTheirSettingsAndPlainRecordingOpensInPlainNotes)
{
    openEditor();
    // Both are set before the panel opens, because it is the opening that turns policy 0 into 1.
    // The box's ids run one ahead of the policy, so policy 1 shows as id 2.
    editor->flatNotes = true;
    engine().bendPolicy.store (0);
    auto& p = openPanel();
    EXPECT_EQ (engine().bendPolicy.load(), 1) << "plain-notes recording implies plain notes";
    EXPECT_EQ (p.noteStyleBox.getSelectedId(), 2);

    p.setActiveTab (VoiceSettingsComponent::tabOut);
    p.velocityBox.setSelectedId (3, juce::sendNotificationSync);
    // The id is one more than the stored value, as a combo box keeps id 0 for no selection.
    EXPECT_EQ (engine().velSource.load(), 2);
    // Each switch is flipped from whatever state it had, so the check does not depend on the
    // defaults, and a switch that wrote nothing would be noticed.
    for (auto* toggle : { &p.legatoToggle, &p.keepInKeyToggle, &p.spectrogramToggle, &p.liveTraceToggle })
        toggle->setToggleState (! toggle->getToggleState(), juce::sendNotificationSync);
    EXPECT_EQ (engine().renoteLegato.load(), p.legatoToggle.getToggleState());
    EXPECT_EQ (engine().noteSnapKey.load(), p.keepInKeyToggle.getToggleState());
    EXPECT_EQ (editor->scan, p.spectrogramToggle.getToggleState());
    EXPECT_EQ (editor->voiceTrace, p.liveTraceToggle.getToggleState());

    const bool polish = UserSettings::instance().getVoicePolishPass();
    p.polishToggle.setToggleState (! polish, juce::sendNotificationSync);
    EXPECT_EQ (UserSettings::instance().getVoicePolishPass(), ! polish);
    // Puts the old value back in memory only. If the load then brings the new one, it can only
    // have come from the file.
    UserSettings::instance().voicePolishPass = polish;
    UserSettings::instance().load();
    EXPECT_EQ (UserSettings::instance().getVoicePolishPass(), ! polish) << "saved to the settings file at once";
}

TEST_F (PanelSurface, theCaptureMatrixCyclesItsRowAndTheMenuInvertsOneFlag)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabOut);
    ASSERT_FALSE (p.outMatrixBoxes[0].isEmpty());
    // With live monitoring on, the notes' mute is simply the opposite of their monitor flag, which
    // the loop below relies on.
    editor->previewMonitor = true;

    // both -> off -> monitor -> record -> both
    const std::pair<bool, bool> cycle[] = { { false, false }, { false, true }, { true, false }, { true, true } };
    for (const auto& [record, monitor] : cycle)
    {
        click (p, p.outMatrixBoxes[0].getCentre().toFloat());
        EXPECT_EQ (editor->recNotes, record);
        EXPECT_EQ (editor->monNotes, monitor);
        EXPECT_EQ (editor->recNotesOff, ! record);
        EXPECT_EQ (engine().muteNotes.load(), ! monitor) << "the mutes follow at once";
    }

    const bool trigs = editor->monTrigs;
    // The first argument picks the set, true for monitor and false for record. The second is the
    // menu item: 1 notes, 2 expression, 3 trigger hits, and 0 when the menu was closed without a
    // choice.
    p.applyCaptureMenuChoice (true, 0);
    EXPECT_EQ (editor->monTrigs, trigs) << "a dismissed menu changes nothing";
    p.applyCaptureMenuChoice (true, 3);
    EXPECT_EQ (editor->monTrigs, ! trigs);
    // The flag is now the opposite of trigs and the mute is the opposite of the flag, so the mute
    // equals the old value.
    EXPECT_EQ (engine().muteTriggers.load(), trigs);

    // Without monitoring, notes stay muted; trigger hits sound while takes are armed.
    editor->previewMonitor = false;
    editor->monTrigs = true;
    editor->voiceRecordArmed = true;
    p.applyCaptureMenuChoice (false, 2);
    // The editor's fields were set directly above, so the switches are applied once more to carry
    // them to the engine.
    p.applyMonitorSwitches();
    EXPECT_TRUE (engine().muteNotes.load());
    EXPECT_FALSE (engine().muteTriggers.load());
    EXPECT_EQ (editor->recExpr, false) << "the record set's Expression was inverted";
}

TEST_F (PanelSurface, aRightClickOnTheRecordPillOpensTheCaptureMenuAndArmsNothing)
{
    auto& p = openPanel();
    editor->voiceRecordArmed = false;
    press (p, p.recordPillArea.getCentre(), rightButton);   // headless: the menu has no screen to open on
    EXPECT_FALSE (editor->voiceRecordArmed);

    editor->recNotes = true;
    editor->recExpr = false;
    std::vector<std::pair<juce::String, bool>> items;
    const auto menu = p.buildCaptureFlagsMenu (false);
    // Text and tick are collected in menu order, so the comparison checks the order of the items
    // as well as their flags.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.emplace_back (it.getItem().text, it.getItem().isTicked);
    const std::vector<std::pair<juce::String, bool>> expected { { "Notes", true }, { "Expression", false }, { "Trigger hits", true } };
    EXPECT_EQ (items, expected) << "the record set, ticked from its flags";

    press (p, p.recordPillArea.getCentre());
    EXPECT_TRUE (editor->voiceRecordArmed) << "a left click arms";
}

TEST_F (PanelSurface, splittersStopAtAThirdOfAWeightAndADoubleClickRestoresTheCards)
{
    auto& p = openPanel();
    const auto splitter = p.splitterArea (0).getCentre();
    press (p, splitter);
    // Far left of the splitter, the left card stops at 0.35. The two cards share 1.75 + 0.7 =
    // 2.45, which leaves 2.1 for the right one, and the third card keeps its weight.
    drag (p, { 0, splitter.y });
    EXPECT_FLOAT_EQ (editor->cardAudio, 0.35f);
    EXPECT_FLOAT_EQ (editor->cardVowel, 1.75f + 0.7f - 0.35f);
    // The same drag goes on without a release, now far past the right edge, so the other card of
    // the pair reaches the lower limit.
    drag (p, { p.getWidth() * 4, splitter.y });
    EXPECT_FLOAT_EQ (editor->cardVowel, 0.35f);
    release (p, splitter);
    EXPECT_EQ (p.splitterDrag, -1);

    // A double click on the other splitter restores all three weights, not just the pair beside
    // it.
    press (p, p.splitterArea (1).getCentre(), leftButton, 2);
    EXPECT_FLOAT_EQ (editor->cardAudio, 1.75f);
    EXPECT_FLOAT_EQ (editor->cardVowel, 0.7f);
    EXPECT_FLOAT_EQ (editor->cardPitch, 1.05f);
}

TEST_F (PanelSurface, theGripGrowsTheCardRowAtMostTwoRowsAndADoubleClickResetsIt)
{
    auto& p = openPanel();
    const auto grip = p.cardGripArea.getCentre();
    const int height = p.getHeight();
    press (p, grip);
    // Far beyond the limit, so the height stops at two extra rows of 110 scaled pixels each, and
    // the panel grows by exactly that much.
    drag (p, grip.translated (0, 5000));
    EXPECT_EQ (p.cardRowExtra, 2 * p.scaled (110));
    EXPECT_EQ (p.getHeight(), height + 2 * p.scaled (110));
    EXPECT_TRUE (editor->stripPinned);
    release (p, grip);

    // The grip's area is read again because it moved down with the taller row; the centre saved
    // above is out of date.
    press (p, p.cardGripArea.getCentre(), leftButton, 2);
    EXPECT_EQ (p.cardRowExtra, 0);
    EXPECT_FALSE (editor->stripPinned);
}

TEST_F (PanelSurface, theGateFollowsADragFromTheCentreLineAndTheMetersHandle)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    // With an odd height such as 41 the centre lies at 20.5, between two pixel rows, and no press
    // could hit distance 0.
    if (p.gateDragArea.getHeight() % 2 != 0)
    {
        // One pixel more of card row gives the area a pixel row on its centre line.
        press (p, p.cardGripArea.getCentre());
        drag (p, p.cardGripArea.getCentre().translated (0, 1));
        release (p, {});
    }
    const auto area = p.gateDragArea;
    ASSERT_FALSE (area.isEmpty());
    ASSERT_EQ (area.getHeight() % 2, 0);
    const int centreLine = area.getY() + area.getHeight() / 2;

    // At distance 0 from the centre line the gate stops at its floor of 0.00025. That is -72.04
    // dB, which the knob shows within the 0.05 allowed.
    press (p, { area.getX() + 4, centreLine });
    EXPECT_FLOAT_EQ (engine().gateOn.load(), 0.00025f);
    EXPECT_NEAR (p.noteOnKnob.getValue(), -72.0, 0.05);
    // The area's top edge is the largest distance, where the gate is held at 0.9 and not at full
    // scale.
    drag (p, { area.getX() + 4, area.getY() });
    EXPECT_FLOAT_EQ (engine().gateOn.load(), 0.9f);
    release (p, area.getCentre());

    // The lowest pixel row: a distance below the centre line opens the gate as one above it does.
    press (p, { area.getRight() - 4, area.getBottom() - 1 });
    EXPECT_GT (engine().gateOff.load(), 0.8f) << "the right half moves gate off";
    release (p, area.getCentre());

    paintPanel (p);   // places the meter's handles
    press (p, p.gateOnHandleArea.getCentre());
    EXPECT_EQ (p.gateHandleDrag, 1);
    // Left of the meter the handle stops at the meter's low end, -60 dB, which is 0.001 in
    // amplitude. The centre-line drag reaches lower, to -72 dB.
    drag (p, { 0, p.gateOnHandleArea.getCentreY() });
    EXPECT_DOUBLE_EQ (p.noteOnKnob.getValue(), -60.0);
    EXPECT_NEAR (engine().gateOn.load(), 0.001f, 1e-5f);
    release (p, {});
}

TEST_F (PanelSurface, presetsAreListedByFileNameAndAChoiceLoadsOneAfterItsCallback)
{
    openEditor();
    const auto folder = voicePresetsFolder();
    // Names that differ only in case need a file system that tells them apart; elsewhere A.gvp and
    // a.gvp would be one file and the list one shorter.
    for (const char* name : { "b.gvp", "A.gvp", "a.gvp" })
        ASSERT_TRUE (editor->saveVoicePreset (folder.getChildFile (name)));
    // A folder with a preset's ending, a preset inside a subfolder and a file of another type:
    // none of the three may appear in the list.
    folder.getChildFile ("x.gvp").createDirectory();
    ASSERT_TRUE (folder.getChildFile ("deep").createDirectory());
    ASSERT_TRUE (editor->saveVoicePreset (folder.getChildFile ("deep").getChildFile ("c.gvp")));
    folder.getChildFile ("notes.txt").replaceWithText ("not a preset");

    auto* p = &openPanel();
    juce::StringArray names;
    for (int i = 0; i < p->voicePresetBox.getNumItems(); ++i)
        names.add (p->voicePresetBox.getItemText (i));
    // Sorted without regard to case, with the capital first among names that are otherwise equal.
    EXPECT_EQ (names, juce::StringArray ({ "A", "a", "b" }));
    EXPECT_EQ (p->voicePresetBox.getText(), "");

    // Changed after the presets were saved, so they hold a different spacing and a load shows up
    // as a change from 40.
    editor->exprSpacingMs = 40;
    p->voicePresetBox.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (editor->exprSpacingMs, 40) << "the load waits until the box's callback has returned";
    pumpMessages (50);
    EXPECT_EQ (editor->getPianoRoll()->getToastTitle(), "Preset loaded: b");
    EXPECT_NE (editor->exprSpacingMs, 40) << "the preset's spacing is back";
    // The load rebuilds the panel, so the old pointer must not be used any more. This is why p is
    // a pointer here and not a reference as in the other tests.
    p = editor->getVoiceSettingsWindow()->getPanel();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->voicePresetBox.getSelectedId(), 0) << "a rebuilt panel chooses nothing, so b can be loaded again";

    const auto bright = folder.getChildFile ("Bright.gvp");
    ASSERT_TRUE (editor->saveVoicePreset (bright));
    // Reads the file with a separate XML tool, which must be installed where the tests run. The
    // query prints the name of the root element.
    juce::ChildProcess xmllint;
    juce::StringArray args ({ "xmllint", "--xpath", "name(/*)" });
    args.add (bright.getFullPathName());
    ASSERT_TRUE (xmllint.start (args));
    EXPECT_EQ (xmllint.readAllProcessOutput().trim(), "GLVoicePreset");
}

TEST_F (PanelSurface, aLongBufferTurnsTheDelayRedAndSaysWhatToSet)
{
    processor->setRateAndBufferSizeDetails (48000.0, 1024);   // as a host does before preparing
    processor->prepareToPlay (48000.0, 1024);
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    p.timerCallback();
    EXPECT_TRUE (p.delayLabel.getText().startsWith ("Delay  ~"));
    // 1024 samples at 48000 Hz last 21.3 ms, shown as 21. The 256 samples used further down last
    // 5.3 ms and bring no advice.
    EXPECT_TRUE (p.delayLabel.getText().endsWith ("buffer 21 ms/leg, set 128-256")) << p.delayLabel.getText();
    EXPECT_EQ (p.delayLabel.findColour (juce::Label::textColourId), juce::Colour (0xfff87171));

    p.setActiveTab (VoiceSettingsComponent::tabTrig);
    // The label is refreshed on a tick, so each change of tab or buffer size is followed by one.
    p.timerCallback();
    EXPECT_TRUE (p.delayLabel.getText().startsWith ("Trigger delay  ~")) << p.delayLabel.getText();

    processor->setRateAndBufferSizeDetails (48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    p.timerCallback();
    EXPECT_FALSE (p.delayLabel.getText().contains ("buffer"));
    EXPECT_EQ (p.delayLabel.findColour (juce::Label::textColourId), juce::Colour (0xff64748b));
}

TEST (PanelReadouts, thePitchCardNamesTheNearestNoteAndItsCents)
{
    // Named as the roll's key column names the row: 220 Hz (note 57) is A4 there, so A4 here.
    EXPECT_EQ (pitchReadout (69.2f), "A5 +20c");
    // The cents count from the nearest note, not from the one below: 68.9 is 10 under note 69, not
    // 90 over note 68.
    EXPECT_EQ (pitchReadout (68.9f), "A5 -10c");
    // A pitch exactly on a note shows no cents.
    EXPECT_EQ (pitchReadout (57.0f), "A4");
    EXPECT_EQ (pitchReadout (60.0f), "C5");
    // A negative pitch stands for no pitch at all.
    EXPECT_EQ (pitchReadout (-1.0f), "--");
}

TEST_F (PanelSurface, theWheelsNeedleIsGreenInTuneAndYellowOffAndATinyWheelDrawsNothing)
{
    auto& p = openPanel();
    // Paints the wheel alone for a pitch and returns a pixel near the needle's tip. Twelve
    // semitones make one turn clockwise from the top: 68.9 leaves 8.9, which is 267 degrees. On a
    // wheel of 100 pixels the radius is 48 and the probe falls at x 4, y 52.
    const auto needleAt = [&] (float pitch, float scale)
    {
        engine().rawPitch = pitch;
        p.wheelAngle = -1.0f;   // the needle snaps to a first pitch
        const int side = juce::roundToInt (100.0f * scale);
        juce::Image image (juce::Image::ARGB, side, side, true);
        juce::Graphics g (image);
        p.paintPitchWheel (g, image.getBounds().toFloat());
        const float radius = (float) side / 2.0f - 2.0f, angle = std::fmod (pitch, 12.0f) / 12.0f * juce::MathConstants<float>::twoPi;
        return image.getPixelAt (juce::roundToInt ((float) side / 2.0f + std::sin (angle) * 0.96f * radius),
                                 juce::roundToInt ((float) side / 2.0f - std::cos (angle) * 0.96f * radius));
    };
    for (const float scale : { 1.0f, 2.5f })
    {
        const auto inTune = needleAt (68.9f, scale), off = needleAt (69.2f, scale);
        // Yellow is strong in red and green alike, so green alone would not tell the two apart; it
        // has to exceed red by a clear margin.
        EXPECT_GT (inTune.getGreen(), inTune.getRed() + 80) << "68.9 is 10 cents off: green, scale " << scale;
        EXPECT_GT (off.getRed(), 150) << "69.2 is 20 cents off: yellow, scale " << scale;
        EXPECT_GT (off.getGreen(), 120);
    }

    // The image starts fully transparent, so a single painted pixel would show in its alpha.
    juce::Image tiny (juce::Image::ARGB, 27, 27, true);
    {
        juce::Graphics g (tiny);
        p.paintPitchWheel (g, tiny.getBounds().toFloat());
    }
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 27; ++x)
            ASSERT_EQ (tiny.getPixelAt (x, y).getAlpha(), 0) << "a wheel under 28 pixels draws nothing";
}

TEST_F (PanelSurface, aGuidedSetupCardOpensItsSectionAndItsHeaderFoldsIt)
{
    auto& p = openPanel();
    // -1 means that no section is open, the state in which the cards are there to be clicked.
    p.guidedSection = -1;
    p.setActiveTab (VoiceSettingsComponent::tabCal);
    ASSERT_FALSE (p.sectionCards[1].isEmpty());
    click (p, p.sectionCards[1].getCentre().toFloat());
    EXPECT_EQ (p.guidedSection, 1);
    ASSERT_FALSE (p.sectionHeaders[1].isEmpty());
    click (p, p.sectionHeaders[1].getCentre().toFloat());
    EXPECT_EQ (p.guidedSection, -1) << "the open section's header folds it";

    // The header's click has closed the section, so a card is needed again before the step rows
    // can be reached.
    click (p, p.sectionCards[0].getCentre().toFloat());
    ASSERT_EQ (p.guidedSection, 0);
    ASSERT_FALSE (p.stepRows[2].isEmpty());
    click (p, p.stepRows[2].getCentre().toFloat());
    EXPECT_EQ (p.calSelectedStep[0], 2) << "a step row becomes the step to record";
}

TEST_F (PanelSurface, theLowCutHandleSpansSixtyToEightHundredHertzAndTheHighCutStartsAtOneKilohertz)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    p.freqButton.triggerClick();
    // The button's click is delivered as a message, so the spectrum is not there until the
    // messages have run.
    pumpMessages();
    ASSERT_TRUE (p.audioCardShowsSpectrum);
    auto& rec = processor->getRecorder();
    rec.hpfHz = 120.0f;
    rec.lpfHz = 3000.0f;   // active below 0.45 of the rate (8 kHz while the recorder has none)
    paintPanel (p);   // places the handles
    ASSERT_FALSE (p.lowCutHandleArea.isEmpty());
    ASSERT_FALSE (p.highCutHandleArea.isEmpty());
    const int y = p.audioContent.getCentreY();

    press (p, { p.lowCutHandleArea.getCentreX(), y });
    EXPECT_EQ (p.filterHandleDrag, 1);
    // A point left of the content counts as its left edge, so the drag gives the axis' lowest
    // frequency, 60 Hz.
    drag (p, { p.audioContent.getX() - 50, y });
    EXPECT_FLOAT_EQ (rec.hpfHz.load(), 60.0f) << "the axis' low end, above the 30 Hz floor";
    drag (p, { p.audioContent.getRight() + 50, y });
    EXPECT_FLOAT_EQ (rec.hpfHz.load(), 800.0f) << "clamped from 14 kHz";
    // The stored cut may lie above the knob's range, so the knob stands at its maximum while the
    // recorder keeps 800 Hz.
    EXPECT_DOUBLE_EQ (p.lowCutKnob.getValue(), p.lowCutKnob.getMaximum()) << "the knob shows as far as its range goes";
    release (p, {});

    paintPanel (p);
    press (p, { p.highCutHandleArea.getCentreX(), y });
    EXPECT_EQ (p.filterHandleDrag, 2);
    // The left edge is 60 Hz on the axis, but the high cut may not go below 1000 Hz.
    drag (p, { p.audioContent.getX(), y });
    EXPECT_FLOAT_EQ (rec.lpfHz.load(), 1000.0f);
    release (p, {});
    EXPECT_EQ (p.filterHandleDrag, 0);
}

TEST_F (PanelSurface, theRecordMenusNotesItemKeepsTheNotesOffFlagItsInverse)
{
    auto& p = openPanel();
    editor->recNotes = true;
    editor->recNotesOff = false;
    p.applyCaptureMenuChoice (false, 1);
    EXPECT_FALSE (editor->recNotes);
    EXPECT_TRUE (editor->recNotesOff);
    // The second choice must bring both flags back, so the pair stays opposite in either
    // direction.
    p.applyCaptureMenuChoice (false, 1);
    EXPECT_TRUE (editor->recNotes);
    EXPECT_FALSE (editor->recNotesOff);
}

TEST_F (PanelSurface, theLivePreviewSwitchShowsWhatTheMonitorPillSetsAndSetsItItself)
{
    auto& p = openPanel();
    p.setActiveTab (VoiceSettingsComponent::tabOut);
    auto& toggle = p.livePreviewToggle;
    ASSERT_TRUE (toggle.isVisible());
    ASSERT_FALSE (toggle.getBounds().isEmpty());
    EXPECT_EQ (toggle.getButtonText(), "Live preview WITHOUT recording");

    // Both values are worked out before the first click. Starting from off, the list is on, off,
    // and the two clicks leave the monitor as it was found.
    for (const bool expected : { ! editor->previewMonitor, editor->previewMonitor })
    {
        click (p, p.monitorPillArea.getCentre().toFloat());
        EXPECT_EQ (editor->previewMonitor, expected);
        EXPECT_EQ (editor->previewPlayback, expected);
        EXPECT_EQ (toggle.getToggleState(), expected) << "the switch shows what the pill set";
    }

    const bool before = editor->previewPlayback;
    toggle.triggerClick();
    // triggerClick only posts the click, so the messages must run before the result is read.
    pumpMessages (30);
    EXPECT_EQ (editor->previewPlayback, ! before);
    EXPECT_EQ (toggle.getToggleState(), ! before);

    // The switch belongs to the OUT tab alone and must go when another tab opens.
    p.setActiveTab (VoiceSettingsComponent::tabInput);
    EXPECT_FALSE (toggle.isVisible());
}
