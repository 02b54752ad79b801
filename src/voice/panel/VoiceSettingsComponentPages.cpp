// Voice settings panel: the controls of the CAL, TRIG and OUT pages, the voice presets and the
// input-source strip, and the small guided-setup and pad services that the tab switch and the
// layout rely on. What the guided setup, pad teaching, kits, presets and the file source do with
// these controls arrives with those features; here they are built, shown and laid out.
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoiceTriggerFeedback.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"
#include "voice/VoiceEngine.h"
#include "voice/profiles/VoiceProfileFiles.h"

#include <algorithm>
#include <cmath>

namespace
{
// Controls are filled from state held by the engine, the editor and the user settings, and
// callbacks then write changes back. Starting values are set without notification, so showing a
// state does not count as an edit. Combo boxes carry meaning in their item ids, which map to
// notes, pad types, timing grids or list positions, so the order in which items are added matters.
// The later methods can run again whenever state changes; they derive the step buttons, section
// progress and pad fields from the guided-setup, capture and pad members.
const juce::String kRecordGlyph = juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f"));   // a filled circle
const juce::String kStopGlyph = juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xa0"));     // a filled square
const juce::Colour kRecording (0xffef4444);
const juce::Colour kIdleButton (0xff0f0f14);
const juce::Colour kSectionLabel (juce::Colours::white.withAlpha (0.45f));
// These notes double as combo box ids, which works because they stay above 0, the id JUCE reserves
// for no selection.
constexpr int kLowestPadNote = 24, kHighestPadNote = 84;
constexpr int kVowelShapes = 10;   // a low and a high hold for each of the five vowels

const char* const kIdentitySpeeds[] = { "Fastest - may jump a frame", "Balanced", "Accurate - waits when unsure" };
// The order is the stored pad type: the position here is the type number, and the combo box id is
// one more. Reordering would change the meaning of types already held by pads.
const char* const kPadTypes[] = { "Auto", "Kick", "Snare", "Hi-hat", "Click", "Reject" };

const char* const kNoteStyles[] = { "MPE - bends and curves", "Plain notes - no bends" };
const char* const kVelocitySources[] = { "Loudness", "Attack speed", "Blend of both" };
constexpr int kTimingDivisions[] = { 1, 2, 4, 8, 16, 32, 64, 128 };
// Ids run free, then straight, dotted and triplet for each division in turn. Id 17 is therefore
// straight 1/32: 17 - 2 = 15, 15 / 3 = 5 picks 32 from the table, and the remainder 0 means
// straight.
constexpr int kFreeTimingId = 1, kFirstRateId = 2, kStraight32Id = 17;
constexpr int kNumRates = 3 * (int) std::size (kTimingDivisions);
constexpr double kPlainSwitchCents = 60.0;
// Absorbs rounding in a stored step. The closest two rates, 1/128 and its triplet among them, are
// still about 0.01 beat or less apart but thousands of times further than this, so no step matches
// two items.
constexpr double kStepMatchTolerance = 1e-6;

/** The switch grid in beats of a Timing item: straight, dotted or triplet 1/n; 0 (free) below the rates. */
double renoteStepOfTimingId (int id)
{
    if (id < kFirstRateId)
        return 0.0;
    // Three ids share one division, with the remainder choosing the kind. Id 9 gives k = 7: 7 / 3
    // = 2 selects 1/4, or 1 beat, and remainder 1 makes it dotted, 1.5 beats. Id 10 is the
    // triplet, 2/3 of a beat.
    const int k = id - kFirstRateId;
    // The cap keeps an id past the last rate inside the table, where it reads as a 1/128.
    const int n = kTimingDivisions[juce::jmin (k / 3, (int) std::size (kTimingDivisions) - 1)];
    const double base = 4.0 / n;
    return k % 3 == 1 ? base * 1.5 : k % 3 == 2 ? base * 2.0 / 3.0 : base;
}

/** The Timing item that shows a stored grid; free when no rate matches it. */
int timingIdOfRenoteStep (double step)
{
    if (step > 0.0)
        for (int id = kFirstRateId; id < kFirstRateId + kNumRates; ++id)
            if (std::abs (renoteStepOfTimingId (id) - step) < kStepMatchTolerance)
                return id;
    return kFreeTimingId;
}
/** The desktop's trash folder, made when neither kind exists yet, so that a first trashing works. */
void ensureTrashFolder()
{
    const juce::File legacy ("~/.Trash"), shared ("~/.local/share/Trash/files");
    if (! legacy.isDirectory() && ! shared.isDirectory())
    {
        shared.createDirectory();
        // The freedesktop trash layout keeps an "info" folder beside "files", holding a record of
        // where each trashed item came from.
        shared.getSiblingFile ("info").createDirectory();
    }
}

} // namespace

//==================================================================================================
void VoiceSettingsComponent::buildCalPage()
{
    profileBox.setTextWhenNothingSelected ("Calibration...");
    profileBox.setTooltip ("Whose voice the jaw/tongue axes are scaled to. Factory entries are published population averages - a "
                           "reasonable start, and a sanity reference. Calibrating measures YOUR mouth, which is always better.");
    addAndMakeVisible (profileBox);

    // A component does not own its look-and-feel, so these objects must outlive the buttons or be
    // detached from them first.
    saveAsButton.setLookAndFeel (&greenButtonLnF);
    saveAsButton.setTooltip ("Save this calibration, choosing the name in the profiles folder - keep the name to overwrite, type a new "
                             "one to add. Profiles are ordinary files; rename or delete them there, then SCAN.");
    scanButton.setLookAndFeel (&greyButtonLnF);
    scanButton.setTooltip ("Re-read the profiles folder. Use after adding, renaming or deleting files there yourself.");
    resetButton.setLookAndFeel (&redButtonLnF);
    resetButton.setTooltip ("Clear every measurement and start over, exactly as this tab looks the first time it is opened. Your SAVED "
                            "profiles are not touched - they stay in the folder and in the list, so pick one to come back.");
    startGuidedButton.setLookAndFeel (&greenButtonLnF);
    startGuidedButton.setTooltip ("Walks the three measurements in order, one step at a time. Every take applies itself; nothing else to "
                                  "decide until it is done.");
    calibrateButton.setLookAndFeel (&greyButtonLnF);
    for (auto* b : { &saveAsButton, &scanButton, &resetButton, &startGuidedButton, &calibrateButton })
    {
        b->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (*b);
    }

    for (auto& step : stepButtons)
    {
        step.getProperties().set ("vsGlyph", true);
        step.setButtonText (kRecordGlyph);
        step.setColour (juce::TextButton::buttonColourId, kIdleButton);
        step.setColour (juce::TextButton::textColourOffId, kRecording);
        addChildComponent (step);
    }
    for (auto& redo : stepRedoButtons)
    {
        redo.setButtonText ("REDO");
        redo.setTooltip ("Throw this take away and record it again.");
        addChildComponent (redo);
    }

    resetAllButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff7f1d1d));
    resetAllButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    resetAllButton.setTooltip ("Wipe all ten vowel takes and their measurements - a completely fresh vowel pass. Nothing else is touched.");
    addChildComponent (resetAllButton);

    inputAdviceLabel.setFont (makeUiFontSemiBold (11.0f));
    inputAdviceLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff87171));
    inputAdviceLabel.setJustificationType (juce::Justification::centredLeft);
    // Lets the text squeeze to 70 percent of its width before it is cut off with an ellipsis.
    inputAdviceLabel.setMinimumHorizontalScale (0.7f);
    addChildComponent (inputAdviceLabel);
    fixGainButton.setTooltip ("Lower the input gain by the recommended amount.");
    addChildComponent (fixGainButton);
}

// Builds the trigger page in a fixed order: the combo boxes get their items first, then
// refreshPadEditor() selects among them, and the edit handlers are attached last.
void VoiceSettingsComponent::buildTrigPage()
{
    triggerFeedback->lastPadHitSeen = engine().padFireCount.load (std::memory_order_acquire);   // hits before the panel opened do not flash
    triggersActiveToggle.setToggleState (editor.triggersActiveRemembered, juce::dontSendNotification);
    triggersActiveToggle.setTooltip ("Master switch for voice triggers. Off, nothing here listens or fires; your sung notes are untouched "
                                     "either way.");
    triggersActiveToggle.onClick = [this]
    {
        const bool on = triggersActiveToggle.getToggleState();
        // Kept in the editor so that a panel built later starts with the same switch position.
        editor.triggersActiveRemembered = on;
        if (on)
        {
            // Publishing the kit also decides whether the engine listens: only with a taught pad.
            syncTriggerKitToEngine();
        }
        else
        {
            // An armed capture is ended before the triggers go off, so that it is not left waiting
            // for hits.
            if (takeCaptureArmed)
                disarmTakeCapture();
            engine().triggersActive.store (false);
        }
        setActiveTab (activeTab);
    };
    addAndMakeVisible (triggersActiveToggle);

    for (int i = 0; i < (int) std::size (kIdentitySpeeds); ++i)
        identitySpeedBox.addItem (kIdentitySpeeds[i], i + 1);
    // Item ids equal the engine's wait setting, 1 to 3, with no offset. The clamp brings a stored
    // value outside that range to the nearest item.
    identitySpeedBox.setSelectedId (juce::jlimit (1, 3, engine().trigWait.load()), juce::dontSendNotification);
    identitySpeedBox.setTooltip ("How long identity waits after a hit opens.\nFaster settings lean harder on the learned velocity bloom "
                                 "and judge the shape on fewer frames; Accurate is steadiest. Teaching measures at the same moment, so "
                                 "re-teach a pad after a change for exact velocity.");
    // With nothing selected the id is 0, which the clamp turns into 1.
    identitySpeedBox.onChange = [this] { engine().trigWait.store (juce::jlimit (1, 3, identitySpeedBox.getSelectedId())); };
    addAndMakeVisible (identitySpeedBox);

    padNameEditor.setFont (makeUiFontSemiBold (12.0f));
    padNameEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffcbd5e1));
    padNameEditor.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff22c55e));
    padNameEditor.setTextToShowWhenEmpty ("trigger name", juce::Colour (0xff64748b));
    addAndMakeVisible (padNameEditor);

    // The note number is the item id, so handlers and refreshPadEditor() use it without
    // conversion.
    for (int note = kLowestPadNote; note <= kHighestPadNote; ++note)
        padNoteBox.addItem (noteNameForPitch (note) + "   " + juce::String (note), note);
    padNoteBox.setTooltip ("The MIDI note this trigger fires.");
    addAndMakeVisible (padNoteBox);

    padVelocityToggle.setTooltip ("On, the takes' loudness spread becomes velocity - play softer, get a softer note. Off, every hit fires "
                                  "at one fixed velocity, which is what you want for a sound that should never vary.");
    addAndMakeVisible (padVelocityToggle);

    // Ids start at 1 because 0 means no selection, so "Snare", at position 2, gets id 3. The pad
    // type handler subtracts the one again.
    for (int i = 0; i < (int) std::size (kPadTypes); ++i)
        padTypeBox.addItem (kPadTypes[i], i + 1);
    padTypeBox.setTooltip ("What KIND of sound this pad is. Auto reads it from the takes; the type sets how fast the pad may fire, how "
                           "the voice veto treats it, and the guard default.");
    addAndMakeVisible (padTypeBox);

    padCutSelfToggle.setTooltip ("A new hit of THIS pad stops its own ringing tail. Off = tails overlap naturally. Pads never cut each other.");
    addAndMakeVisible (padCutSelfToggle);

    for (auto* label : { &trigInputLabel, &trigOutputLabel })
    {
        label->setFont (makeUiFontBold (11.0f));
        label->setColour (juce::Label::textColourId, kSectionLabel);
        addAndMakeVisible (*label);
    }
    trigInputLabel.setText ("INPUT - how it hears", juce::dontSendNotification);
    trigOutputLabel.setText ("OUTPUT - what it plays", juce::dontSendNotification);

    kitNameLabel.setFont (makeUiFont (11.0f));
    kitNameLabel.setColour (juce::Label::textColourId, kSectionLabel);
    kitNameLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (kitNameLabel);

    deletePadButton.setTooltip ("Remove this trigger and its takes.");
    padSampleButton.setTooltip ("Assign a one-shot sample to this trigger. Stored in the kit; the built-in playback engine is the next "
                                "milestone, so for now the trigger fires its MIDI note and your synth makes the sound.");
    saveKitButton.setTooltip ("Save the open kit (overwrites it). Right-click: Save as a new kit. Kits carry every pad's teaching, "
                              "settings, samples and take audio.");
    clearTakesButton.setTooltip ("Throw away this trigger's takes and start again.");
    for (auto* b : { &addTriggerButton, &deletePadButton, &padSampleButton, &saveKitButton, &loadKitButton, &clearTakesButton })
        addAndMakeVisible (*b);

    buildKnob (padGuardKnob, 30.0, 250.0, 5.0, 80.0, " ms",
               "Retrigger guard for THIS pad: after it fires it cannot fire again for this long.\nRing-out and reflections double-fire "
               "inside about 50 ms while the fastest vocal rolls sit near 80-100 ms: lower it for fast rolls, raise it against "
               "accidental doubles.");

    takeCaptureButton.getProperties().set ("vsGlyph", true);
    takeCaptureButton.setColour (juce::TextButton::textColourOffId, kRecording);
    takeCaptureButton.setColour (juce::TextButton::buttonColourId, kIdleButton);
    addAndMakeVisible (takeCaptureButton);
    updateTakeCaptureButton();

    refreshKitName();
    // Runs after the note and type boxes are filled, because selecting an id needs its item to
    // exist, and before the handlers are attached, so that filling the fields cannot write back to
    // the pad.
    refreshPadEditor();
    buildPadEditorHandlers();
}

// Shows the engine's and editor's output settings, then attaches the handlers that store changes.
// The conflict between plain notes and bends is settled first, because the note style box and the
// enabled state of two other controls are both read from bendPolicy afterwards.
void VoiceSettingsComponent::buildOutControls()
{
    auto& eng = engine();

    // A preset may hold plain-notes recording with MPE output; plain notes win.
    if (editor.flatNotes && eng.bendPolicy.load() == 0)
        eng.bendPolicy.store (1);

    for (int i = 0; i < (int) std::size (kNoteStyles); ++i)
        noteStyleBox.addItem (kNoteStyles[i], i + 1);
    // Policy 1 is the plain-notes item, id 2; other values show as MPE, id 1.
    noteStyleBox.setSelectedId (eng.bendPolicy.load() == 1 ? 2 : 1, juce::dontSendNotification);
    addAndMakeVisible (noteStyleBox);

    buildKnob (switchSlider, 20.0, 95.0, 1.0, eng.renoteCents.load(), " cents", {});
    buildCaption (switchAtLabel, "Switch at");

    timingBox.addItem ("Free - switch anytime", 1);
    // The nesting must follow the arithmetic in renoteStepOfTimingId(): 1/1 takes ids 2, 3 and 4,
    // 1/2 takes 5, 6 and 7, and so on up to 25 for the 1/128 triplet. A different order would
    // store a grid other than the one named.
    int id = 2;
    for (int division : kTimingDivisions)
        for (const char* kind : { "", " dotted", " triplet" })
            timingBox.addItem ("1/" + juce::String (division) + kind, id++);
    timingBox.setSelectedId (timingIdOfRenoteStep (eng.renoteStepBeats.load()), juce::dontSendNotification);
    addAndMakeVisible (timingBox);
    // The switch distance and the grid can be edited only with plain notes selected; the note
    // style handler keeps the two controls in step with that choice.
    const bool plain = eng.bendPolicy.load() == 1;
    switchSlider.setEnabled (plain);
    timingBox.setEnabled (plain);
    buildCaption (timingLabel, "Timing");

    for (int i = 0; i < (int) std::size (kVelocitySources); ++i)
        velocityBox.addItem (kVelocitySources[i], i + 1);
    // The engine's source is counted from 0 and item ids from 1, so source 2 selects "Blend of
    // both".
    velocityBox.setSelectedId (eng.velSource.load() + 1, juce::dontSendNotification);
    addAndMakeVisible (velocityBox);
    buildCaption (velocityLabel, "Velocity");

    // These switches come from three places: the first two from the engine, polish from the user
    // settings, and the others from the editor.
    legatoToggle.setToggleState (eng.renoteLegato.load(), juce::dontSendNotification);
    keepInKeyToggle.setToggleState (eng.noteSnapKey.load(), juce::dontSendNotification);
    spectrogramToggle.setToggleState (editor.scan, juce::dontSendNotification);
    polishToggle.setToggleState (UserSettings::instance().getVoicePolishPass(), juce::dontSendNotification);
    liveTraceToggle.setToggleState (editor.voiceTrace, juce::dontSendNotification);
    livePreviewToggle.setToggleState (editor.previewPlayback, juce::dontSendNotification);
    for (auto* toggle : { &legatoToggle, &keepInKeyToggle, &spectrogramToggle, &polishToggle, &liveTraceToggle, &livePreviewToggle })
        addAndMakeVisible (*toggle);
    noteStyleBox.onChange = [this]
    {
        const bool plainNotes = noteStyleBox.getSelectedId() == 2;
        engine().bendPolicy.exchange (plainNotes ? 1 : 0);
        editor.flatNotes = plainNotes;
        fitTab = -1;
        resized();
        switchSlider.setEnabled (plainNotes);
        timingBox.setEnabled (plainNotes);
        // Plain notes from free switching would re-fire on every wobble: start from a 1/32 grid
        // and a 60-cent switch. A rate the singer already chose stays.
        if (plainNotes && timingBox.getSelectedId() <= kFreeTimingId)
        {
            // The synchronous notification runs timingBox.onChange before the call returns, which
            // stores the 1/32 grid, 0.125 beat, in the engine. A silent change would move the
            // control and leave the engine switching freely. The next line works the same way for
            // the 60 cents.
            timingBox.setSelectedId (kStraight32Id, juce::sendNotificationSync);
            switchSlider.setValue (kPlainSwitchCents, juce::sendNotificationSync);
        }
    };
    timingBox.onChange = [this] { engine().renoteStepBeats.exchange (renoteStepOfTimingId (timingBox.getSelectedId())); };
    switchSlider.onValueChange = [this] { engine().renoteCents.exchange ((float) switchSlider.getValue()); };
    buildOutHandlers();
}

// Sets up preset saving and loading and the close button. The list is filled before the box gets
// its handler, and picking an entry loads it through the editor, which can outlive this panel.
void VoiceSettingsComponent::buildPresetControls()
{
    presetSaveButton.setTooltip ("Save the whole panel as a preset - what it does, not who is singing.\nNot saved: mic gain, "
                                 "calibration, song key, record armed.\nTIP: so switching presets never changes your levels or "
                                 "your key.");
    presetSaveButton.onClick = [this] { editor.saveVoicePresetAs(); };
    voicePresetBox.setTextWhenNothingSelected ("Preset...");
    voicePresetBox.setTooltip ("Load a preset: every tab at once.\nLeaves alone: your mic gain, your calibration, the song key, and "
                               "whether record is armed.");
    fillPresetSelector();
    voicePresetBox.onChange = [this]
    {
        // The item index is also the index into presetFiles, since fillPresetSelector() adds to
        // both in the same pass. It is -1 when nothing is selected.
        const int index = voicePresetBox.getSelectedItemIndex();
        if (index < 0 || index >= presetFiles.size())
            return;
        // The load rebuilds the panel that owns this box, so it runs after this callback returns.
        juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (&editor);
        // The path is copied into the callback because this panel, and presetFiles with it, may be
        // gone by the time it runs. The safe pointer covers the editor closing first.
        juce::MessageManager::callAsync ([safe, path = presetFiles[index]]
        {
            if (safe != nullptr)
                safe->loadVoicePreset (juce::File (path), false);
        });
    };
    addAndMakeVisible (voicePresetBox);
    addAndMakeVisible (presetSaveButton);

    closeButton.setGlyph (GlyphButton::cross);
    closeButton.setTooltip ("Close (Esc)");
    // The window defers its own deletion, so the button may ask from inside its click.
    closeButton.onClick = [this]
    {
        // Null when the panel does not sit inside a document window; the click then does nothing.
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->closeButtonPressed();
    };
    addAndMakeVisible (closeButton);
}

// Rebuilds the preset list and its parallel array of full paths from the presets folder, without
// looking into subfolders. Both are emptied first, so it can be called again after files change.
// An empty folder leaves an empty box showing its placeholder text.
void VoiceSettingsComponent::fillPresetSelector()
{
    presetFiles.clear();
    // Silent, so that clearing the box does not look like a choice.
    voicePresetBox.clear (juce::dontSendNotification);
    std::vector<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (voicePresetsFolder(), false, "*.gvp", juce::File::findFiles))
        files.push_back (entry.getFile());
    // By file name in code-point order, so upper case comes before lower case.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compare (b.getFileName()) < 0; });
    for (const auto& file : files)
    {
        presetFiles.add (file.getFullPathName());
        // The size after the add serves as the id, giving 1 for the first file and keeping clear
        // of the reserved 0.
        voicePresetBox.addItem (file.getFileNameWithoutExtension(), presetFiles.size());
    }
}

// Prepares the input-source controls, which are added hidden, and connects the take row to the
// path of the latest take.
void VoiceSettingsComponent::buildSourceStrip()
{
    inputDeviceButton.setTooltip ("Click to change the input device / mic");
    addChildComponent (inputDeviceButton);

    trashButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff87171));
    trashButton.setTooltip ("Move this take to the Trash (recoverable). The spectrogram already loaded on the roll is unaffected.");
    addChildComponent (trashButton);

    addChildComponent (playButton);
    printFileButton.onClick = [this] { editor.printAudioFileAtPlayhead(); };
    addChildComponent (printFileButton);
    fileLabel.setFont (makeUiFontSemiBold (11.0f));
    addChildComponent (fileLabel);
    monitorButton.setGlyph (GlyphButton::mutedSpeaker);
    addChildComponent (monitorButton);
    addChildComponent (takeRow);

    delayLabel.setFont (makeUiFontSemiBold (10.0f));
    delayLabel.setColour (juce::Label::textColourId, juce::Colour (0xff64748b));
    addChildComponent (delayLabel);

    roundTripButton.setTooltip ("Plays a short test note through your synth and times how long it takes to reach the mic "
                                "(speakers on, mic near them). Shows the whole chain, the interface's own delay included.");
    roundTripButton.onClick = [this] { startRoundTripTest(); };
    addChildComponent (roundTripButton);

    hitTripButton.setTooltip ("Make one hit a pad knows (speakers on, mic near them): times how long its drum takes to come "
                              "back to the mic. Needs \"Triggers active\".");
    hitTripButton.onClick = [this] { startHitTripTest(); };
    addChildComponent (hitTripButton);

    inputDeviceButton.onClick = [this] { editor.showAudioSettingsDialog(); };
    // The editor's take is forgotten with the editor or when its file goes; the processor's path
    // outlives both and is offered as it is.
    takeRow.takePathSource = [this]
    {
        return VoiceTakeDragRow::namesTake (editor.lastTakeFile) ? editor.lastTakeFile : editor.getProcessor().takePath;
    };
    buildFileInputHandlers();
}

//==================================================================================================
void VoiceSettingsComponent::trashLastTake()
{
    const juce::String path = takeRow.currentTakePath();
    // A juce::File must be built from an absolute path, so a relative one becomes an empty File
    // and is turned away by the check below.
    const juce::File file (juce::File::isAbsolutePath (path) ? path : juce::String());
    // A take that is already gone is not reported as moved.
    if (path.isEmpty() || file == juce::File() || ! file.existsAsFile())
        return;
    const auto name = VoiceTakeDragRow::fileNameOf (path);
    ensureTrashFolder();
    if (file.moveToTrash())
    {
        // The editor's path is cleared only if it names the trashed file; a path to another take
        // stays.
        if (editor.lastTakeFile == file.getFullPathName())
            editor.lastTakeFile = {};
        toast ("Moved to Trash: " + name, "Recoverable from the Trash if you need it back.");
    }
    else
    {
        toast ("Could not delete " + name, "The file may be open in another program.");
    }
    takeRow.refreshOverview();
    takeRow.repaint();
}


//==================================================================================================
void VoiceSettingsComponent::updateCalibrationStepButtons()
{
    const bool open = activeTab == tabCal && guidedSection >= 0;
    const int steps = guidedSection >= 0 ? calibrationSectionText (guidedSection).steps : 0;
    // The remembered step may lie past the section's end: with 3 steps, a stored 5 becomes 2. The
    // inner jmax keeps the upper limit from going negative when a section has no steps, and -1,
    // with no section open, matches no button.
    const int selected = guidedSection >= 0 ? juce::jlimit (0, juce::jmax (steps - 1, 0), calSelectedStep[(size_t) guidedSection]) : -1;
    const bool nothingRecords = guidedTakeSection < 0;

    // Goes through the full button array, not just this section's steps, so buttons left over from
    // a longer section are hidden too.
    for (int i = 0; i < CalibrationSection::kMaxSteps; ++i)
    {
        auto& record = stepButtons[(size_t) i];
        auto& redo = stepRedoButtons[(size_t) i];
        const bool shown = open && steps >= 1 && i == selected;

        if (guidedSection >= 0)
        {
            const bool recording = guidedTakeSection == guidedSection && guidedTakeStep == i;
            record.setButtonText (recording ? kStopGlyph : kRecordGlyph);
            record.setTooltip ({});
            // While a take runs, only its own button stays enabled, and that one then shows the
            // stop glyph.
            record.setEnabled (nothingRecords || recording);
            record.setColour (juce::TextButton::buttonColourId, recording ? kRecording : kIdleButton);

            // A vowel hold is redone while its take runs or once it is selected, whatever the step's state.
            const bool vowelRedo = guidedSection == CalibrationSection::vowels && (guidedTakeRunning || lastHold >= 0);
            // Outside the vowel case, redo needs a captured step and no take in progress.
            const bool usable = (nothingRecords && calStepCaptured[(size_t) guidedSection][(size_t) i]) || vowelRedo;
            redo.setEnabled (usable);
            // The cast picks the 0 to 255 overload of withAlpha: 41 is about 16 percent and 13
            // about 5. A plain int could not choose between that and the 0 to 1 float version.
            redo.setColour (juce::TextButton::buttonColourId, kRecording.withAlpha ((juce::uint8) (usable ? 41 : 13)));
            redo.setColour (juce::TextButton::textColourOffId, juce::Colour (usable ? 0xfff87171 : 0xff6b3a3a));
        }

        record.setVisible (shown);
        redo.setVisible (shown);
        if (! shown)
        {
            record.setBounds ({});
            redo.setBounds ({});
        }
    }
}

// Returns how far a section has got as a fraction, the larger of what was measured in this session
// and what the loaded profile already holds. A section with no case of its own reports 0.
float VoiceSettingsComponent::calibrationSectionProgress (int section) const
{
    const auto& profile = editor.currentVoiceProfile;
    switch (section)
    {
        case CalibrationSection::volume:
        {
            int captured = 0;
            for (int step = 0; step < 3; ++step)
                captured += calStepCaptured[0][(size_t) step] ? 1 : 0;
            // Two captured steps of three give 0.67, while a profile that has levels counts as
            // complete whatever was captured now.
            return juce::jmax ((float) captured / 3.0f, profile.haveLevels ? 1.0f : 0.0f);
        }
        case CalibrationSection::pitch:
        {
            // One picked note gives 0.4 and both give 0.8; only a high end above the low one
            // completes the section.
            float picked = calRangeHigh > calRangeLow ? 1.0f : 0.4f * (float) ((calPitchNote[0] >= 0) + (calPitchNote[1] >= 0));
            // The profile's two notes must be at least two apart to count: 48 and 50 do, 48 and 49
            // do not.
            return juce::jmax (picked, profile.pitchHiNote > profile.pitchLoNote + 1 ? 1.0f : 0.0f);
        }
        case CalibrationSection::vowels:
        {
            int done = 0;
            for (bool d : holdDone)
                done += d ? 1 : 0;
            // Takes the larger count instead of the sum, since the same shape can be in both: 4
            // holds done and 6 shapes in the profile give 0.6, not 1.0.
            return juce::jmax ((float) done, (float) countProfileShapes()) / (float) kVowelShapes;
        }
        default:
            return 0.0f;
    }
}

// Turns the selection into a pad without trusting the index: a negative one means the first pad,
// and one past the end means the last, so 5 with three pads gives pad 2. Returns null only for an
// empty list. The pointer goes into the vector, so it must not be kept across adding or deleting
// pads.
TriggerPad* VoiceSettingsComponent::getSelectedPad()
{
    if (pads.empty())
        return nullptr;
    if (selectedPad < 0)
        return &pads.front();
    return &pads[(size_t) juce::jmin (selectedPad, (int) pads.size() - 1)];
}

// Copies the selected pad into the edit fields. Each field is set without notification, because
// its handler would otherwise write the value back and publish the kit again. With no pads the
// fields keep their contents and only the delete button is updated.
void VoiceSettingsComponent::refreshPadEditor()
{
    if (auto* pad = getSelectedPad())
    {
        padNameEditor.setText (pad->name, juce::dontSendNotification);
        padNoteBox.setSelectedId (pad->note, juce::dontSendNotification);
        refreshKitName();
        padVelocityToggle.setToggleState (pad->vel, juce::dontSendNotification);
        padGuardKnob.setValue (pad->guardMs, juce::dontSendNotification);
        // The first item names what the takes sound like, whatever type the pad is set to.
        const auto detected = pad->detectType();
        // Done before the selection is set, since setSelectedId() copies the item's text into the
        // box; the other way round, a pad on Auto could go on showing the old wording.
        padTypeBox.changeItemText (1, detected == TriggerPadType::automatic ? juce::String ("Auto")
                                                                            : juce::String ("Auto (") + triggerPadTypeName ((int) detected) + ")");
        padTypeBox.setSelectedId (pad->type + 1, juce::dontSendNotification);
        padCutSelfToggle.setToggleState (pad->cutSelf, juce::dontSendNotification);
        // A sample that was never decoded, or whose file has gone, offers loading one instead.
        const bool usable = pad->hasSamplePeaks && pad->sample.existsAsFile();
        padSampleButton.setButtonText (usable ? pad->sample.getFileName() : juce::String ("SMP - drop or click to load"));
    }
    // Matches the delete handler, which refuses to remove the last pad.
    deletePadButton.setEnabled (pads.size() > 1);
}

void VoiceSettingsComponent::refreshKitName()
{
    // A kit file deleted on disk is no open kit any more.
    kitNameLabel.setText (kitFile.existsAsFile() ? kitFile.getFileNameWithoutExtension() : juce::String ("Unsaved kit"),
                          juce::dontSendNotification);
}

// Derives the glyph, colour and tooltip from takeCaptureArmed alone, so it has to be called after
// that flag changes for the button to stay truthful.
void VoiceSettingsComponent::updateTakeCaptureButton()
{
    takeCaptureButton.setButtonText (takeCaptureArmed ? kStopGlyph : kRecordGlyph);
    takeCaptureButton.setColour (juce::TextButton::buttonColourId, takeCaptureArmed ? kRecording : kIdleButton);
    takeCaptureButton.setTooltip (takeCaptureArmed ? "Stop capturing"
                                                   : "Arm, then play the selected trigger's sound - every hit lands as its own take");
}

void VoiceSettingsComponent::applyMonitorSwitches()
{
    editor.storeVoiceMonitorMutes (keyDetect.listening);
}
