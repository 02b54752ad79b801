// Voice settings panel: construction in its fixed order, the tab switch, the card-view buttons,
// the knob and caption builders, and teardown.
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoiceFileInputState.h"
#include "voice/panel/VoicePanelWatches.h"
#include "voice/panel/VoiceTriggerFeedback.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"
#include "voice/VoiceCalibration.h"

namespace
{
// Indexed by VoiceTab: buildTabButtons reads one caption for each value below numTabs, so order
// and length must follow that enum.
const char* const kTabCaptions[] = { "CAL", "INPUT", "TRACK", "TUNE", "ROUTES", "TRIG", "OUT" };
// Given at UI scale 1. initialSize scales it before subtracting, so a panel at scale 2 leaves 80
// pixels free.
constexpr int kScreenMargin = 40;
constexpr float kTextBoxWidth = 74.0f, kTextBoxHeight = 20.0f;
constexpr float kCaptionFont = 13.0f;

const char* const kAudioViewTip = "What the AUDIO card shows: the waveform, or the frequency spectrum with your filters shaded on it.";
const char* const kPitchViewTip = "What the PITCH card shows: the roll, which is how pitch moves over TIME, or the wheel, which is "
                                  "where you are in the octave right now and how far off the note.";

// Stands in when the editor has no pads, so that selectedPad, which starts at 0, has a pad to
// refer to.
TriggerPad makeDefaultPad()
{
    TriggerPad pad;
    pad.name = "Kick";
    pad.note = TriggerPad::kDefaultNote;
    pad.vel = true;
    pad.simLo = TriggerPad::kUntaughtSimilarity;
    pad.guardMs = TriggerPad::kDefaultGuardMs;
    return pad;
}

// The fold over the comma operator makes one setVisible call per argument, so controls of
// unrelated types can share one list.
template <typename... Components>
void setAllVisible (bool show, Components&... components)
{
    (components.setVisible (show), ...);
}
} // namespace

//==================================================================================================
VoiceSettingsComponent::VoiceSettingsComponent (GlimmerodeAudioProcessorEditor& owner)
    : pads (owner.voiceTriggerPads),
      kitFile (owner.voiceKitFile),
      triggerFeedback (std::make_unique<VoiceTriggerFeedback>()),
      editor (owner),
      fileInput (std::make_unique<VoiceFileInputState>()),
      watches (std::make_unique<VoicePanelWatches>())
{
    // pads is a reference to the editor's own list, so a pad added here is still there after the
    // panel closes.
    if (pads.empty())
        pads.push_back (makeDefaultPad());
    setLookAndFeel (&lookAndFeel);
    // Must be set before the builders run, because buildKnob multiplies its text box size by it. A
    // stored factor of 3.0 is held to 2.5.
    uiScale = juce::jlimit (kMinUiScale, kMaxUiScale, UserSettings::getUiScaleFactor (UserSettings::instance()));

    buildTabButtons();
    buildInputControls();
    buildTrackControls();
    buildTuneControls();
    buildRouteControls();
    buildCardViewButtons();
    buildCalPage();
    buildTrigPage();
    buildDynamicsControls();
    buildPrintDetail();
    buildRouteDetailControls();
    buildOutControls();
    applyMonitorSwitches();
    buildPresetControls();
    buildSourceStrip();

    ensureVoiceInputLive();
    // The box is set silently, so the preset is applied by the explicit call that follows and does
    // not depend on a change callback.
    curvePresetBox.setSelectedId (editor.curvePreset, juce::dontSendNotification);
    applyCurvePreset();

    dynamicsPad.bindPoints (&editor.PadDyn);
    for (int route = 0; route < kNumRoutes; ++route)
        routePads[(size_t) route].bindPoints (&editor.routeCurvePoints (route));

    // A voice note or trigger note held when the panel opens would hang while the settings change
    // under it: the next analysed frame releases it.
    if (editor.panelReleasesHeldVoiceNote)
        engine().releaseRequested.store (true);
    // With the capacity taken up front, appending up to kMaxPads pads never reallocates the
    // vector, so pointers to its elements survive an append. Erasing still shifts them.
    pads.reserve ((size_t) TriggerPad::kMaxPads);
    syncGuidedSetupFromProfile();
    buildCalPageHandlers();
    // A section counts as complete once its progress reaches 1.0. A single unfinished section is
    // enough to open the guided setup, and the button then reads EXIT.
    int complete = 0;
    for (int s = 0; s < CalibrationSection::kNumSections; ++s)
        complete += isCalibrationSectionComplete (s) ? 1 : 0;
    guidedSetupOpen = complete < CalibrationSection::kNumSections;
    startGuidedButton.setButtonText (guidedSetupOpen ? "EXIT" : "START GUIDED SETUP");
    // The builders leave the controls they add visible, whatever their tab. This call hides the
    // other tabs' groups, so it has to come after every builder.
    setActiveTab (tabCal);
    startTimerHz (kTimerHz);

    // Serves as an optional rectangle: it stays null when no primary display is reported, and
    // initialSize then applies no screen limit.
    std::unique_ptr<juce::Rectangle<int>> userArea;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = std::make_unique<juce::Rectangle<int>> (display->userArea);
    const auto size = initialSize (uiScale, userArea.get());
    setSize (size.x, size.y);
}

// Look-and-feels must be detached before they are destroyed. Members die in reverse order, so the
// button look-and-feels go before earlier members such as startGuidedButton, saveAsButton and
// calibrateButton, which would otherwise still refer to them.
VoiceSettingsComponent::~VoiceSettingsComponent()
{
    // getLookAndFeel also reports an inherited one, so the comparison clears the setting only
    // while the panel's own is in force.
    if (&getLookAndFeel() == &lookAndFeel)
        setLookAndFeel (nullptr);

    // These borrow look-and-feels that are members of this panel.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &saveAsButton, &scanButton, &resetButton, &startGuidedButton,
                                                                         &calibrateButton, &anchorToggle, &gateLinkToggle })
        c->setLookAndFeel (nullptr);
    tooltipWindow.setLookAndFeel (nullptr);

    // The calibration is reached through the editor and does not end with the panel. Left running,
    // it would lose the timer that turns a finished run into the current profile.
    auto& calibration = editor.getVoiceCalibration();
    if (calibration.isRunning())
        calibration.cancel();
}

// Scales the base size, then limits each side to the user area less the margin. At scale 1 on a
// 1366 x 768 area the width stays 480 and the height drops from 850 to 728. At scale 2 on 1920 x
// 1080 the result is 960 x 1000.
juce::Point<int> VoiceSettingsComponent::initialSize (float scale, const juce::Rectangle<int>* userArea)
{
    const auto s = [scale] (int n) { return (int) std::round ((float) n * scale); };
    int w = s (kBaseWidth), h = s (kBaseHeight);
    if (userArea != nullptr)
    {
        w = juce::jmin (w, userArea->getWidth() - s (kScreenMargin));
        h = juce::jmin (h, userArea->getHeight() - s (kScreenMargin));
    }
    return { w, h };
}

//==================================================================================================
InputRecorder& VoiceSettingsComponent::recorder() const { return editor.getRecorder(); }
VoiceEngine& VoiceSettingsComponent::engine() const { return editor.getVoiceEngine(); }
bool VoiceSettingsComponent::isPlugin() const { return editor.isRunningAsPlugin(); }

// The piano roll displays the message, so without one it is silently dropped.
void VoiceSettingsComponent::toast (const juce::String& title, const juce::String& message)
{
    if (auto* roll = editor.getPianoRoll())
        roll->showToast (title, message);
}

// Shared by VoiceKnob and plain sliders. The range goes in before the value because setValue
// constrains to the current range, and a value outside the slider's default range would be
// altered. The value is set without notification, so building a control does not write its setting
// back.
void VoiceSettingsComponent::buildKnob (juce::Slider& slider, double min, double max, double step, double value,
                                        const juce::String& suffix, const juce::String& tooltip)
{
    slider.setRange (min, max, step);
    slider.setValue (value, juce::dontSendNotification);
    // A VoiceKnob keeps its own style. Only plain sliders become horizontal with an editable box
    // on the right, 111 x 30 pixels at scale 1.5.
    if (dynamic_cast<VoiceKnob*> (&slider) == nullptr)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, juce::roundToInt (kTextBoxWidth * uiScale),
                                juce::roundToInt (kTextBoxHeight * uiScale));
    }
    slider.setTextValueSuffix (suffix);
    slider.setTooltip (tooltip);
    addAndMakeVisible (slider);
}

void VoiceSettingsComponent::buildCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeUiFontSemiBold (kCaptionFont));
    addAndMakeVisible (label);
}

// Also runs on every timer tick, so it returns at once when the recorder is already fed. A failed
// start is not reported here; a later tick simply tries again.
void VoiceSettingsComponent::ensureVoiceInputLive()
{
    auto& rec = recorder();
    if (rec.isHostFed() || rec.isRunning())
        return;

    // With the preview monitor on, input is switched on through the editor and the direct device
    // start below is skipped.
    if (editor.previewMonitor)
    {
        editor.setVoiceInputEnabled (true);
        return;
    }

    // Without a device manager nothing happens. If the first start fails, it is retried once, and
    // only when the editor could provide input channels.
    if (auto* devices = editor.findStandaloneDeviceManager())
        if (! rec.startDevice (*devices, true) && editor.ensureStandaloneInputChannels())
            rec.startDevice (*devices, true);
}

//==================================================================================================
void VoiceSettingsComponent::buildTabButtons()
{
    for (int i = 0; i < numTabs; ++i)
    {
        auto& button = tabButtons[(size_t) i];
        button.setButtonText (kTabCaptions[i]);
        button.getProperties().set ("vsTab", true);
        // The index is captured by value, so each button keeps its own tab number after the loop
        // ends.
        button.onClick = [this, i] { setActiveTab (i); };
        addAndMakeVisible (button);
    }
}

void VoiceSettingsComponent::buildCardViewButtons()
{
    // Wires two buttons as an either/or choice for one card. The handlers outlive this function,
    // so whatever is passed by reference must be a member of the panel, as the buttons and flags
    // below are.
    const auto pair = [this] (juce::TextButton& first, juce::TextButton& second, const char* tip, bool& flag, int card)
    {
        for (auto* b : { &first, &second })
        {
            // Clicks must not flip the state themselves: choose sets both buttons, so pressing the
            // lit one leaves it lit.
            b->setClickingTogglesState (false);
            b->setTooltip (tip);
            addAndMakeVisible (*b);
        }
        // The first button is lit without looking at the flag, which relies on both flags starting
        // as false.
        first.setToggleState (true, juce::dontSendNotification);

        const auto choose = [this, &first, &second, &flag, card] (bool secondView)
        {
            flag = secondView;
            first.setToggleState (! secondView, juce::dontSendNotification);
            second.setToggleState (secondView, juce::dontSendNotification);
            repaint (cardAreas[(size_t) card]);
        };
        first.onClick = [choose] { choose (false); };
        second.onClick = [choose] { choose (true); };
    };

    pair (waveButton, freqButton, kAudioViewTip, audioCardShowsSpectrum, 1);
    pair (rollButton, wheelButton, kPitchViewTip, pitchCardShowsWheel, 3);

    vowelMap.setEngine (&engine());
    addAndMakeVisible (vowelMap);
}

//==================================================================================================
void VoiceSettingsComponent::setActiveTab (int tab)
{
    // Order matters from here on: state belonging to the tab being left is dropped, then each
    // group is shown or hidden, then the ROUTES page is refreshed, and layout comes last.
    activeTab = tab;

    for (int i = 0; i < numTabs; ++i)
    {
        auto& button = tabButtons[(size_t) i];
        button.getProperties().set ("vsTabOn", i == tab);
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (i == tab ? kTabTextOn : kTabTextOff));
        button.repaint();
    }

    showCalControls (tab == tabCal);
    showTrigControls (tab == tabTrig);

    if (tab == tabTrig && triggersActiveToggle.getToggleState())
        refreshPadEditor();

    // Leaving TRIG disarms the take capture, so hits made on another tab are not taken as
    // teaching.
    if (tab != tabTrig)
        takeCaptureArmed = false;

    // Leaving CAL abandons a guided take in progress; -1 means that no section or step is being
    // recorded.
    if (tab != tabCal)
    {
        guidedTakeSection = -1;
        guidedTakeStep = -1;
        guidedTakeRunning = false;
        // Input is switched off only if the panel itself switched it on, so input the user enabled
        // stays on.
        if (panelHoldsVoiceInput)
        {
            panelHoldsVoiceInput = false;
            editor.setVoiceInputEnabled (false);
        }
        // The cancelled guided take no longer needs the input the page switched on for it.
        releaseCalibrationInput();
    }

    updateCalibrationStepButtons();

    // These two are in no visibility group. This switch only hides them and empties their bounds;
    // it never shows them.
    if (tab != tabInput)
    {
        for (juce::Component* c : std::initializer_list<juce::Component*> { &inputAdviceLabel, &fixGainButton })
        {
            c->setVisible (false);
            c->setBounds ({});
        }
    }

    // Every group is called on each switch, with true for one tab at most. A control listed in two
    // groups would be hidden again by the later call with false, so each belongs in one group
    // only.
    showInputControls (tab == tabInput);
    showTrackControls (tab == tabTrack);
    showTuneControls (tab == tabTune);
    showRouteControls (tab == tabRoutes);

    if (tab != tabRoutes)
    {
        // Ends a learn sweep when the tab is left. The row source boxes are hidden here because
        // showRouteControls does not cover them.
        sweepingRoute = -1;
        for (auto& box : rowSourceBoxes)
            box.setVisible (false);
        addRouteButton.setVisible (false);
    }

    showOutControls (tab == tabOut);

    // Runs after showRouteControls has made the controls of all eleven routes visible, so that
    // call cannot undo what these refreshes set.
    if (tab == tabRoutes)
    {
        refreshRouteRows();
        refreshRouteDetail();
    }

    // Called directly because a tab switch need not change the panel's size, and JUCE calls
    // resized by itself only when the size changes.
    resized();
    repaint();
}

void VoiceSettingsComponent::showCalControls (bool show)
{
    setAllVisible (show, profileBox, saveAsButton, scanButton, resetButton, startGuidedButton, calibrateButton);
    // RESET ALL appears only while the vowels section is open; with no section open guidedSection
    // is -1 and it stays hidden.
    resetAllButton.setVisible (show && guidedSection == CalibrationSection::vowels);
}

void VoiceSettingsComponent::showTrigControls (bool show)
{
    setAllVisible (show, triggersActiveToggle, identitySpeedBox);
    // With triggers inactive, only the switch itself and the speed box remain on the page.
    // setActiveTab tests the same toggle before it refreshes the pad editor.
    const bool editorShown = show && triggersActiveToggle.getToggleState();
    setAllVisible (editorShown, clearTakesButton, padNameEditor, padNoteBox, padVelocityToggle, padTypeBox, deletePadButton,
                   addTriggerButton, takeCaptureButton, padSampleButton, saveKitButton, loadKitButton, padCutSelfToggle, trigInputLabel,
                   trigOutputLabel, kitNameLabel, padGuardKnob);
}

void VoiceSettingsComponent::showInputControls (bool show)
{
    setAllVisible (show, gainKnob, lowCutKnob, highCutKnob, dynamicsPad, curvePresetBox, quietKnob, fullKnob, averagingKnob,
                   anchorToggle, gateLinkToggle, noteOnKnob, noteOffKnob);
    // Outside a plugin the bus box is left untouched, so this group never makes it visible there.
    if (isPlugin())
        busBox.setVisible (show);
}

void VoiceSettingsComponent::showTrackControls (bool show)
{
    setAllVisible (show, holdThroughConsonantsToggle, voicelessStartsToggle, noteEntryLabel, noteEntryBox, styleLabel, styleBox,
                   clarityKnob, breathKnob, velWinKnob, splitKnob, releaseKnob);
}

void VoiceSettingsComponent::showTuneControls (bool show)
{
    setAllVisible (show, keyLabel, keyBox, scaleBox, smoothKnob, autoTuneKnob, retuneKnob, flexKnob, humanizeKnob, tuneBindLabel,
                   tuneBindBox, learnButton, lowKnob, highKnob, tunePresetBox, presetLabel, detectButton, keepInKeyToggle);
}

void VoiceSettingsComponent::showRouteControls (bool show)
{
    for (int r = 0; r < kNumRoutes; ++r)
        setAllVisible (show, routeSwitches[(size_t) r], routeDestinationBoxes[(size_t) r], routeSmoothKnobs[(size_t) r],
                       routePads[(size_t) r]);
    setAllVisible (show, vowelKnob, invertCcToggle, lockKnob, dynamicsKnob, addRouteButton);
}

// Groups follow the page a control appears on, not its place among the members: cc14BitToggle is
// declared with the ROUTES switches but shown here, while keepInKeyToggle sits among the OUT
// options and is shown by showTuneControls.
void VoiceSettingsComponent::showOutControls (bool show)
{
    setAllVisible (show, octaveLabel, semitonesLabel, octaveSlider, semitoneSlider, liveTraceToggle, polishToggle, livePreviewToggle, spectrogramToggle,
                   printDetailLabel, printDetailBox, switchAtLabel, timingLabel, velocityLabel, noteStyleBox, switchSlider,
                   timingBox, velocityBox, legatoToggle, cc14BitToggle);
}
