// Editor window: the tick. It runs its stages in a fixed order: latency and hand-overs, the feedback
// watch, voice takes, the once-a-second diagnostics, the header widgets, the toasts and status bar,
// the hosted synth's editor, then the view exchange, the playhead and the record pipeline. Each
// stage compares what it watches with its last copy and acts only on a change.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/ConfirmDialog.h"
#include "editor/EditorPaintState.h"
#include "editor/FeedbackDetector.h"
#include "editor/StandaloneWrapper.h"
#include "files/UserMessages.h"
#include "files/sketch/SketchOpenDialog.h"
#include "hosting/panels/MpeGuideDialog.h"
#include "midiio/panels/ModeOnboardingDialog.h"
#include "midiio/panels/RoutingDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/SpectrogramOverlayRefresh.h"
#include "pianoroll/core/RollPanelFlags.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "platform/PlatformFolders.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/StageTimer.h"
#include "settings/DamagedSettingsNotice.h"
#include "settings/DiagnosticLog.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/TuningFiles.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// Added to the record button's phase, in radians, on each tick it pulses, so one full pulse takes
// about 25 ticks (2 pi / 0.25).
constexpr float kPulseStep = 0.25f;
// 120.0004 BPM still counts as a whole tempo, 120.001 does not.
constexpr double kWholeTempoTolerance = 0.0005;
constexpr double kFeedbackThreshold = 0.72;
// Counted in feedback checks, not in ticks: one check happens every kFeedbackCheckTicks ticks.
constexpr int kFeedbackHoldOffChecks = 20;
constexpr double kPitchSumTolerance = 0.002;
constexpr int kKeyStripExtra = 24;
// From 0 the notice is fully shown after 13 ticks: twelve steps reach 0.96 and the thirteenth is
// capped at 1.
constexpr float kMpeNoticeFadeStep = 0.08f;
constexpr int kTransportStripHeight = 40;
constexpr juce::uint32 kQuickStartDelayMs = 1400;
constexpr int kMaxPolyphony = 15;
constexpr int kPolyphonyCooldownTicks = 180;
constexpr int kStuckNoteTicks = 90;
constexpr int kStuckNoteCooldownTicks = 300;
constexpr int kChordRefreshTicks = 15;
constexpr int kKeyColumnExtra = 4;
constexpr float kUnscaledStatusBarHeight = 22.0f;
constexpr float kUnscaledStatusBarMinWidth = 100.0f;
constexpr int kOverlayRepaintMargin = 2;
constexpr float kLightThemeBrightness = 0.5f;
constexpr const char* kDumpStateMarker = "DUMP_STATE";
constexpr const char* kPluginStateFile = "glimmerode_plugin_state.bin";

// Tells whether a tempo has decimals. transportAndTempoStages lays the editor out again only when
// this answer changes.
bool hasFraction (double bpm)
{
    return std::abs (bpm - std::round (bpm)) > kWholeTempoTolerance;
}

// Writes a button's state field and repaints only on a real change, so it can be called on every
// tick. Field and value share one template type, so the argument must have exactly the field's
// type or the call does not compile.
template <typename Button, typename Value>
void setAndRepaint (Button& button, Value& field, Value value)
{
    if (field == value)
        return;

    field = value;
    button.repaint();
}
} // namespace

// Runs on JUCE's message thread, so the stages may touch components directly, while state shared
// with other threads is read through atomics. Cooldowns and countdowns in the stages count calls
// of this method, so a different timer rate changes how long they last.
void GlimmerodeAudioProcessorEditor::timerCallback()
{
    auto& p = processorRef;

    p.reportLatencyIfChanged();
    if (p.takeVoiceRoutesRestored())
        restoreRouteSlotsAndSpacing();

    // Damaged files still load what they can, but never silently.
    if (const auto unread = p.unreadNoteElements.exchange (0); unread > 0)
        pianoRoll->showToast ("The saved sketch was damaged", juce::String (unread) + " note(s) could not be read.");
    {
        // Both counts are gathered first, so a sketch that lost notes for two reasons gives one
        // toast with the reasons joined by "; ". Each exchange reads and clears its counter in one
        // step: a loss is reported once, and a count written by another thread in between is not
        // wiped.
        juce::StringArray leftOut;
        if (const auto withoutNumbers = p.notesWithoutNumbers.exchange (0); withoutNumbers > 0)
            leftOut.add (describeNotesWithoutNumbers (withoutNumbers));
        if (const auto tooLate = p.notesEndingPastTimeline.exchange (0); tooLate > 0)
            leftOut.add (describeNotesEndingPastTimeline (tooLate));
        if (! leftOut.isEmpty())
            pianoRoll->showToast ("Notes of the saved sketch left out", leftOut.joinIntoString ("; ") + ".");
    }
    if (const auto refused = p.takeRefusedHostStateNotice(); refused.isNotEmpty())
        pianoRoll->showToast ("The host's saved state was not loaded", refused + ". This instance kept its project.");
    if (const auto notice = DamagedSettingsNotice::take(); notice.isNotEmpty())
        pianoRoll->showToast (DamagedSettingsNotice::kTitle, notice);
    if (const auto skipped = takeSkippedTuningFileNotices(); ! skipped.isEmpty())
        pianoRoll->showToast (skipped.size() == 1 ? "A tuning file was skipped" : "Tuning files were skipped",
                              skipped.joinIntoString ("\n"));

    // The tick's own time goes into the overlay's figures on every way out of it.
    const StageTimer tickTime (p.loadFigures.editorTickPeakMs, true);

    // Work the other threads hand back: retired note snapshots.
    p.getNoteSequence().housekeep();

    standaloneWindowStage();
    audioOutputStage();
    padFeatureStage();
    feedbackStage();
    if (p.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        voiceTakeStage();
    filePlaybackFramesStage();
    firstRunMidiInputStage();
    mpeConfigurationStage();
    inputNoteStage();
    liveVoiceStage();
    voiceKeepAliveStage();
    filePlaybackNoteOffStage();
    onceASecondStage();
    themeStage();
    headerWidgetStages();
    newsStage();
    whatsNewStage();
    quickStartStage();
    quickStartCardAboveMixerStage();
    transportAndTempoStages();
    pianoRoll->advanceToast();
    voiceCountStages();
    pianoRoll->revertHeldPreview();
    pianoRoll->firePendingMenus();
    builtInSynthKeysStage();
    pianoRoll->advanceOverlayAnimation();
    refreshSpectrogramOverlay (*pianoRoll, p.getSpectrogramScanner());
    statusBarStage();

    // Copied before hostedSynthEditorStage, which clears the flag. Read after that call it would
    // be false even on the first tick, and the early return below would not be taken.
    const bool firstTick = watch.firstTick;
    hostedSynthEditorStage();
    if (firstTick)
        return;

    // Sampled before viewExchangeStage, and the same sample is handed to playheadStage afterwards,
    // so time spent in the exchange does not shift it.
    const auto playhead = samplePlayhead();
    viewExchangeStage();
    playheadStage (playhead);
    recordedNoteStage();
    controllerPointStage();
    laneLearnStage();

    // The roll copies the notes itself when it paints; it only needs a repaint once they moved.
    const auto version = p.getNoteSequence().getNotesVersion();
    // The version was read after the record stages, so a change they make to the notes is
    // repainted in this same tick. The first tick returns before this point, which leaves the
    // comparison to the second.
    if (version != lastSeenNotesVersion)
    {
        lastSeenNotesVersion = version;
        pianoRoll->repaint();
    }
}

//==================================================================================================
void GlimmerodeAudioProcessorEditor::standaloneWindowStage()
{
    // Only the standalone owns its window. The size limits are kept up on every tick, while the
    // title bar is dealt with once, as soon as the editor sits in a window.
    if (processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    keepWindowLimitsWithEditor();

    if (watch.standaloneTitleBarSet)
        return;

    // getTopLevelComponent gives the editor itself while it has no parent, hence the comparison
    // with this. Until a real window is found the flag stays unset and the next tick looks again.
    if (auto* window = dynamic_cast<juce::TopLevelWindow*> (getTopLevelComponent()); window != nullptr && (juce::Component*) window != this)
    {
        // Set even when the window is full screen or already has a native title bar: the window
        // gets this one look and is left alone afterwards.
        watch.standaloneTitleBarSet = true;
        if (! isFullscreen && ! window->isUsingNativeTitleBar())
        {
            // The framework's frame gives its room to the editor; the editor keeps its size
            // instead, or each start would grow the window by the frame.
            const int w = getWidth(), h = getHeight();
            window->setUsingNativeTitleBar (true);
            if (getWidth() != w || getHeight() != h)
                setSize (w, h);
        }
    }
}

void GlimmerodeAudioProcessorEditor::padFeatureStage()
{
    // The late shape costs a second LPC fit per frame: only pads listening or learning need it.
    recorder->tracker.lateAnalysisEnabled.store (voiceEngine->triggersActive.load() || voiceEngine->teachArmed.load());
}

// Compares input and output only every kFeedbackCheckTicks ticks. The hold-off goes down by one
// per check, before the test: a toast at check n sets it to 20, it reaches 0 at check n + 20, and
// a loop that is still there is reported again then.
void GlimmerodeAudioProcessorEditor::feedbackStage()
{
    if (++watch.tickCounter < kFeedbackCheckTicks)
        return;

    watch.tickCounter = 0;
    if (watch.feedbackHoldOff > 0)
        --watch.feedbackHoldOff;

    const double correlation = FeedbackDetector::correlate (processorRef.outputMeters);

    if (correlation > kFeedbackThreshold && watch.feedbackHoldOff == 0)
    {
        watch.feedbackHoldOff = kFeedbackHoldOffChecks;
        pianoRoll->showToast ("Audio feedback loop detected",
                             "The audio reaching Glimmerode is its OWN output. Glimmerode FX is probably on the master bus - "
                             "move it to the mic track only.");
    }
}

void GlimmerodeAudioProcessorEditor::filePlaybackFramesStage()
{
    if (recorder->filePlaying.load (std::memory_order_acquire) && isVoiceModeOn())
        flushTakeSegments (false);
}

// Opens MIDI inputs once per editor, in one of two ways. With a saved list, just the ports on it
// are enabled. Without one, and if this installation was never asked, every available port is
// tried and the ones that opened are remembered. While there is no device manager the done flag
// stays unset, so the search goes on at the next tick.
void GlimmerodeAudioProcessorEditor::firstRunMidiInputStage()
{
    if (watch.firstRunMidiInputsDone || processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    auto* manager = findStandaloneDeviceManager();
    if (manager == nullptr)
        return;

    watch.firstRunMidiInputsDone = true;
    auto& devices = *manager;
    const auto available = juce::MidiInput::getAvailableDevices();
    const auto& saved = processorRef.getMidiInputIds();

    if (! saved.isEmpty())
    {
        // Saved entries are compared with both identifier and name, because the first run below
        // stores names. An identifier match alone would miss the list it leaves.
        for (const auto& device : available)
            if (saved.contains (device.identifier) || saved.contains (device.name))
                devices.setMidiInputDeviceEnabled (device.identifier, true);
        // Returns even if no saved port is connected, so a saved list never falls through to
        // opening everything.
        return;
    }

    auto& settings = UserSettings::instance();
    if (settings.midiInputsChosen)
        return;

    juce::StringArray opened, openedNames;
    for (const auto& device : available)
    {
        devices.setMidiInputDeviceEnabled (device.identifier, true);
        // Enabling can fail, for example when another program holds the port. The manager is asked
        // afterwards, and only ports that really opened are counted and remembered.
        if (devices.isMidiInputDeviceEnabled (device.identifier))
        {
            opened.add (device.identifier);
            openedNames.add (device.name);
        }
    }
    // Asked once per installation: a first start without any port has answered it as well.
    settings.markMidiInputsChosen();

    if (available.isEmpty())
        return;

    if (opened.isEmpty())
    {
        pianoRoll->showToast ("MIDI ports are in use by another program",
                             juce::String (available.size())
                                 + " port(s) found but none could be opened - close the DAW or standalone holding them, then enable them in MIDI Settings.");
        return;
    }

    // Reached only with at least one open port, so openedNames[0] in the toast below exists.
    processorRef.rememberMidiInputIds (openedNames);
    pianoRoll->showToast (opened.size() == 1 ? "MIDI input enabled: " + openedNames[0]
                                            : juce::String (opened.size()) + " MIDI inputs enabled",
                         "First run - your controllers are switched on. Change this any time in MIDI Settings.");
}

// Watches a counter that goes up with each configuration sent. While the copy is still 0, the
// first new count is only noted: going from 0 to 1 stays silent, going from 1 to 2 shows the
// toast. Several sends between two ticks give one toast.
void GlimmerodeAudioProcessorEditor::mpeConfigurationStage()
{
    const auto count = processorRef.getPlaybackEngine().mpeConfigSendCount.load (std::memory_order_acquire);
    if (count == watch.mpeConfigCount)
        return;

    const bool firstSeen = watch.mpeConfigCount == 0;
    watch.mpeConfigCount = count;
    if (firstSeen)
        return;

    pianoRoll->showToast (juce::String (juce::CharPointer_UTF8 ("MPE re-configured: \xc2\xb1"))
                             + juce::String (processorRef.mpePitchBendRange.load (std::memory_order_acquire)) + " st",
                         "The hosted synth's bend range was just re-programmed. Set the range in Glimmerode (MPE pill) - "
                         "synth-side settings are overwritten.");
}

// Repaints the key strip at the roll's left edge when the sounding notes, the sounding channels or
// their pitches change. The rest of the roll is left alone, since a bend can cause this on many
// ticks in a row.
void GlimmerodeAudioProcessorEditor::inputNoteStage()
{
    auto& p = processorRef;
    const std::array<std::uint64_t, 2> masks { p.soundingNoteMask[0].load (std::memory_order_acquire),
                                               p.soundingNoteMask[1].load (std::memory_order_acquire) };
    const auto channels = p.getSoundingInputChannels() & 0xFFFFu;

    // One sum stands for the pitches of all sounding channels, so a single number has to be kept
    // between ticks. Silent channels are left out, so an old bend on them has no effect.
    double pitchSum = 0.0;
    for (int channel = 0; channel < 16; ++channel)
        if ((channels & (1u << channel)) != 0)
            pitchSum += p.getInputChannelPitch (channel);

    // The copies are renewed only together with a repaint, so slow bends add up: with steps of
    // 0.0015 the first stays within the tolerance of 0.002, and the second, now 0.003 from the
    // copy, repaints.
    if (masks == watch.inputNoteMasks && channels == watch.inputChannelMask
        && std::abs (pitchSum - watch.inputPitchSum) <= kPitchSumTolerance)
        return;

    watch.inputNoteMasks = masks;
    watch.inputChannelMask = channels;
    watch.inputPitchSum = pitchSum;
    pianoRoll->repaint (0, 0, pianoRoll->viewModel.keyColumnWidth + kKeyStripExtra, pianoRoll->getHeight());
}

void GlimmerodeAudioProcessorEditor::liveVoiceStage()
{
    voiceTimerStep();
}

// Inside a host, with preview monitoring on, switches the voice input back on whenever its
// analysis has stopped. A playing file counts as a source of its own, so the input is not switched
// on over it.
void GlimmerodeAudioProcessorEditor::voiceKeepAliveStage()
{
    if (processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone || ! previewMonitor)
        return;

    if (! recorder->isAnalysisRunning() && ! recorder->filePlaying.load (std::memory_order_acquire))
        setVoiceInputEnabled (true);
}

// A file that stops in the middle of a note sends no end for it, so the held note is released
// here. A negative heldNote means that none is held. The test looks at the state, not at a change,
// so it repeats on each tick until the note is gone.
void GlimmerodeAudioProcessorEditor::filePlaybackNoteOffStage()
{
    if (recorder->fileMode.load (std::memory_order_acquire) && ! recorder->filePlaying.load (std::memory_order_acquire)
        && voiceEngine->heldNote.load (std::memory_order_acquire) >= 0)
        sendVoiceAllNotesOff();
}

void GlimmerodeAudioProcessorEditor::onceASecondStage()
{
    const auto now = millisecondCounter();
    // Measured by the clock, not in ticks. A lastSecondMs of 0 means the stage has not run yet, so
    // the first tick passes at once.
    if (watch.lastSecondMs != 0 && now - watch.lastSecondMs < kLogPollIntervalMs)
        return;

    watch.lastSecondMs = now;
    auto& log = DiagnosticLog::instance();
    pollMpeRecordLogMarkers (log);

    // Read after the marker poll, so if the poll changes whether the log is open, that counts in
    // this pass. The device list below is written once per opening, when the log goes from closed
    // to open.
    const bool open = log.isOpen();
    if (open && ! watch.logWasOpen)
    {
        if (auto* holder = findStandalonePluginHolder())
        {
            for (const auto& device : juce::MidiInput::getAvailableDevices())
                log.writeString ("MIDI-IN " + juce::String (holder->deviceManager.isMidiInputDeviceEnabled (device.identifier) ? "[ON ] " : "[off] ")
                                 + device.name);

            const auto outputId = holder->deviceManager.getDefaultMidiOutputIdentifier();
            // Starts as the identifier and is replaced by the name if the device is connected. A
            // chosen output that is unplugged is thus logged by its identifier, and "(none)"
            // appears only when no output is chosen.
            auto output = outputId;
            for (const auto& device : juce::MidiOutput::getAvailableDevices())
                if (device.identifier == outputId)
                    output = device.name;
            log.writeString (output.isNotEmpty() ? "MIDI-OUT " + output : juce::String ("MIDI-OUT (none)"));
        }
    }

    watch.logWasOpen = open;
    log.flush();

    const auto desktop = PlatformFolders::get (PlatformFolders::Kind::desktop);
    if (desktop != juce::File() && desktop.getChildFile (kDumpStateMarker).existsAsFile())
    {
        // Deleted before the dump is written, so one marker file gives one dump and not a new one
        // at every pass.
        desktop.getChildFile (kDumpStateMarker).deleteFile();
        processorRef.getSynthHost().writePluginStateToFile (desktop.getChildFile (kPluginStateFile));
    }
}

void GlimmerodeAudioProcessorEditor::themeStage()
{
    auto& themes = ThemeManager::instance();
    if (themes.getCurrentThemeIndex() == watch.themeIndex)
        return;

    watch.themeIndex = themes.getCurrentThemeIndex();
    const auto background = themes.getBackgroundColour();
    // The largest colour channel decides: 128 gives 0.502 and counts as light, 127 gives 0.498 and
    // counts as dark. A strong single colour such as red 200 with no green or blue is therefore
    // light too.
    const bool light = (float) juce::jmax (background.getRed(), background.getGreen(), background.getBlue()) / 255.0f
                       > kLightThemeBrightness;

    // Light themes get fixed greys for the menus, dark ones the theme's own colours. The
    // highlighted text is white in both cases, so the light branch needs its dark highlight to
    // keep that text readable.
    menuLook.setColour (juce::PopupMenu::backgroundColourId, light ? juce::Colour (0xFFF0F0F0) : themes.getPanelColour());
    menuLook.setColour (juce::PopupMenu::textColourId, light ? juce::Colour (0xFF111111) : themes.getTextColour());
    menuLook.setColour (juce::PopupMenu::highlightedBackgroundColourId, light ? juce::Colour (0xFF333333) : themes.getAccentColour());
    menuLook.setColour (juce::PopupMenu::headerTextColourId, light ? juce::Colour (0xFF444444) : themes.getSecondaryTextColour());
    menuLook.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xFFFFFFFF));
}

void GlimmerodeAudioProcessorEditor::headerWidgetStages()
{
    auto& p = processorRef;
    auto& sequence = p.getNoteSequence();
    setAndRepaint (undoButton, undoButton.enabled, sequence.canUndo());
    setAndRepaint (redoButton, redoButton.enabled, sequence.canRedo());

    const bool hostPlaying = p.hostPlaying.load (std::memory_order_acquire);
    const bool ownPlaying = p.internalPlaying.load (std::memory_order_acquire);
    if (hostPlaying != watch.hostPlaying || ownPlaying != watch.ownPlaying)
    {
        watch.hostPlaying = hostPlaying;
        watch.ownPlaying = ownPlaying;
        repaint (0, 0, getWidth(), headerHeight);
    }

    if (mpeNotice.visible && mpeNotice.animation < 1.0f)
    {
        mpeNotice.animation = juce::jmin (1.0f, mpeNotice.animation + kMpeNoticeFadeStep);
        repaint();
    }

    const bool armed = p.midiRecorder.midiRecordArmed.load (std::memory_order_acquire);
    // Only the host's transport makes the button pulse. Armed during the editor's own playback, it
    // shows as armed but not as recording.
    const bool live = armed && hostPlaying;
    setAndRepaint (recordButton, recordButton.recordingLive, live);
    if (live)
    {
        recordButton.pulsePhase = std::fmod (recordButton.pulsePhase + kPulseStep, juce::MathConstants<float>::twoPi);
        recordButton.repaint();
    }
    setAndRepaint (recordButton, recordButton.armed, armed);

    const bool pitchWheel = p.midiOutputMode.load (std::memory_order_acquire) == 1;
    const int range = pitchWheel ? p.monoBendRange.load (std::memory_order_acquire) : p.mpePitchBendRange.load (std::memory_order_acquire);
    // With the wheel off the manager range counts as 0, so switching the wheel on or off is seen
    // as a change below, just like a new range.
    const int manager = p.mpeWheelEnabled.load (std::memory_order_acquire) ? p.mpeManagerBendRange.load (std::memory_order_acquire) : 0;
    // resized() lays out the whole editor, so the three values are compared first. Without the
    // test that would happen on every tick.
    if (outputModePill.isPitchWheel != pitchWheel || outputModePill.bendRange != range || outputModePill.managerBendRange != manager)
    {
        outputModePill.isPitchWheel = pitchWheel;
        outputModePill.bendRange = range;
        outputModePill.managerBendRange = manager;
        outputModePill.repaint();
        resized();
    }
}

// After 1400 ms this calls the roll on every tick. The roll itself must remember whether the card
// is still pending.
void GlimmerodeAudioProcessorEditor::quickStartStage()
{
    if (millisecondCounter() - timerStartMs >= kQuickStartDelayMs)
        pianoRoll->showQuickStartIfPending();
}

bool GlimmerodeAudioProcessorEditor::rollBackdropShown() const
{
    return pianoRoll->backdropShown();
}

// Passing false only gives the mixer its mouse clicks back. Its place in the stacking order is
// left to the caller, because an open quick start card may need the mixer to stay behind the roll.
void GlimmerodeAudioProcessorEditor::placeMixerUnderBackdrop (bool under)
{
    // Under the roll, the mixer is painted by the roll beneath its backdrop: the musician sees it
    // dimmed where it stays, and a press there is the backdrop's. The edge it may have outside the
    // roll takes no press either.
    watch.mixerUnderBackdrop = under;
    mixerPanel.setInterceptsMouseClicks (! under, ! under);
    if (under && mixerAboveRoll())
        mixerPanel.toBehind (pianoRoll.get());
}

// Expects a graphics context in the roll's coordinates and leaves its clip and origin changed, so
// a caller that paints on afterwards must save and restore the state. It does nothing while the
// mixer is above the roll, since the mixer then paints itself.
void GlimmerodeAudioProcessorEditor::paintMixerUnderBackdrop (juce::Graphics& g)
{
    if (! watch.mixerUnderBackdrop || ! mixerPanel.isVisible() || mixerAboveRoll())
        return;

    // Both panels are children of the editor, so subtracting the roll's position turns the mixer's
    // bounds into roll coordinates: a mixer at (300, 200) with the roll at (0, 60) is painted at
    // (300, 140).
    const auto area = mixerPanel.getBounds() - pianoRoll->getPosition();
    // Clip before origin: the area is in roll coordinates, which no longer hold once the origin
    // has moved to the mixer's corner.
    g.reduceClipRegion (area);
    g.setOrigin (area.getPosition());
    mixerPanel.paintEntireComponent (g, false);
}

// JUCE draws children in index order, so the higher index lies in front.
bool GlimmerodeAudioProcessorEditor::mixerAboveRoll() const
{
    return getIndexOfChildComponent (&mixerPanel) > getIndexOfChildComponent (pianoRoll.get());
}

// Lowers the mixer if it touches any part of the open card. quickStartCardAboveMixerStage is less
// strict and acts only when one of the card's controls is covered.
void GlimmerodeAudioProcessorEditor::bringQuickStartCardForward()
{
    if (! pianoRoll->panelFlags.helpPanelOpen || ! mixerPanel.isVisible() || ! mixerAboveRoll())
        return;
    const auto card = RollSettingsPanels::quickStartCard (*pianoRoll) + pianoRoll->getPosition().toFloat();
    if (card.intersects (mixerPanel.getBounds().toFloat()))
        mixerPanel.toBehind (pianoRoll.get());
}

// Settles which of roll and mixer lies in front, in three cases: a backdrop is shown, a backdrop
// has just gone, or neither. Only the last looks for changes of the card or the mixer. The first
// two copy the card's state, so a card opened or closed under a backdrop is not taken for a new
// change later.
void GlimmerodeAudioProcessorEditor::quickStartCardAboveMixerStage()
{
    // At the window's smallest sizes the card spans the roll, and the mixer at the place a first
    // start gives it lies over the card's tabs and UI scale buttons. The card, the musician's way
    // in, stays usable; the mixer stays open behind it (its button closes it as ever, and opening
    // it from there brings it to the front).
    const bool cardOpen = pianoRoll->panelFlags.helpPanelOpen;
    const auto mixerCoversCardControls = [this]
    {
        for (const auto& control : RollSettingsPanels::quickStartCardControls (*pianoRoll))
            if ((control + pianoRoll->getPosition().toFloat()).intersects (mixerPanel.getBounds().toFloat()))
                return true;
        return false;
    };

    // A panel's backdrop lies over everything under the panel, the mixer too: the mixer waits
    // under the backdrop until the panel closes.
    if (rollBackdropShown())
    {
        watch.rollBackdropShown = true;
        watch.quickStartCardOpen = cardOpen;
        // Checked on each tick while the backdrop is up, so a mixer brought to the front in the
        // meantime goes under it again.
        if (mixerAboveRoll())
            placeMixerUnderBackdrop (true);
        return;
    }
    if (watch.rollBackdropShown)
    {
        watch.rollBackdropShown = false;
        watch.quickStartCardOpen = cardOpen;
        placeMixerUnderBackdrop (false);
        // The mixer returns to the front unless it would cover the controls of an open card.
        if (! mixerAboveRoll() && ! (cardOpen && mixerPanel.isVisible() && mixerCoversCardControls()))
            pianoRoll->toBehind (&mixerPanel);
        return;
    }

    // The mixer can take its place after the card opened (the header's rows settle, the window
    // takes its size): the card is looked at again whenever the mixer moves while it is open.
    const auto m = mixerPanel.getBounds();
    const std::array<int, 4> mixerBounds { m.getX(), m.getY(), m.getWidth(), m.getHeight() };
    // Moves count only while the card is open, but the copy below is renewed on each pass that
    // gets here, so a move made with the card closed is not reported when it opens.
    const bool mixerMoved = cardOpen && mixerBounds != watch.mixerBoundsWithCard;
    watch.mixerBoundsWithCard = mixerBounds;
    // With no change the order is left alone. That lets the musician bring the mixer in front of
    // an open card without the next tick pushing it back.
    if (cardOpen == watch.quickStartCardOpen && ! mixerMoved)
        return;
    watch.quickStartCardOpen = cardOpen;

    if (! cardOpen)
    {
        if (! mixerAboveRoll())
            pianoRoll->toBehind (&mixerPanel);
        return;
    }
    // This step only lowers the mixer. Moved clear of the controls, it still stays behind the roll
    // until the card closes or the mixer is brought forward elsewhere.
    if (mixerPanel.isVisible() && mixerAboveRoll() && mixerCoversCardControls())
        mixerPanel.toBehind (pianoRoll.get());
}

void GlimmerodeAudioProcessorEditor::transportAndTempoStages()
{
    auto& p = processorRef;
    const bool moving = p.hostPlaying.load (std::memory_order_acquire) || p.internalPlaying.load (std::memory_order_acquire);
    if (moving != watch.transportMoving)
    {
        watch.transportMoving = moving;
        repaint (0, 0, getWidth(), kTransportStripHeight);
    }

    const double tempo = p.getOwnPlayHead().tempo.load (std::memory_order_acquire);
    // A tempo of 0 or less is ignored, and a display not linked to the DAW keeps its own value.
    if (tempo > 0.0 && bpmDisplay.linkedToDaw && tempo != bpmDisplay.dawBpm)
    {
        // Must be worked out before dawBpm is overwritten. Going from 120 to 120.5 lays the editor
        // out again, going from 120.5 to 98.25 only repaints the display.
        const bool relayout = hasFraction (tempo) != hasFraction (bpmDisplay.dawBpm);
        bpmDisplay.dawBpm = tempo;
        bpmDisplay.repaint();
        if (relayout)
            resized();
    }

    if (perfOverlayEnabled && ! paintState->perfOverlayBounds.isEmpty())
        repaint (paintState->perfOverlayBounds.expanded (kOverlayRepaintMargin));
}

void GlimmerodeAudioProcessorEditor::voiceCountStages()
{
    auto& p = processorRef;
    const int voices = p.getPlaybackEngine().getActiveVoiceCount();
    auto& cooldowns = ToastCooldowns::shared();

    if (cooldowns.polyphonyCooldown > 0)
        --cooldowns.polyphonyCooldown;
    // The cooldown was lowered just above, so while the limit stays reached the toast returns
    // every 180 ticks.
    if (voices >= kMaxPolyphony && cooldowns.polyphonyCooldown == 0)
    {
        pianoRoll->toastMaxPolyphony();
        cooldowns.polyphonyCooldown = kPolyphonyCooldownTicks;
    }

    if (cooldowns.stuckCooldown > 0)
        --cooldowns.stuckCooldown;

    const bool moving = p.hostPlaying.load (std::memory_order_acquire) || p.internalPlaying.load (std::memory_order_acquire);
    // Sounding voices are expected while a transport runs or a trigger key is held, so those cases
    // restart the count. Only an unbroken run of ticks with unexplained voices adds up.
    if (voices == 0 || moving || p.triggerPlayer.heldTriggerKeysShown.load (std::memory_order_acquire) > 0)
    {
        cooldowns.stuckCounter = 0;
    }
    else if (++cooldowns.stuckCounter > kStuckNoteTicks && cooldowns.stuckCooldown == 0)
    {
        pianoRoll->toastStuckNotes();
        cooldowns.stuckCooldown = kStuckNoteCooldownTicks;
    }
}

void GlimmerodeAudioProcessorEditor::builtInSynthKeysStage()
{
    if (! processorRef.useBuiltInSynth.load (std::memory_order_acquire))
        return;

    const auto masks = processorRef.getBuiltInSynth().getKeyHeldMasks();
    if (masks == watch.synthKeyMasks)
        return;

    watch.synthKeyMasks = masks;
    pianoRoll->repaint (0, 0, pianoRoll->viewModel.keyColumnWidth + kKeyColumnExtra, pianoRoll->getHeight());
}

void GlimmerodeAudioProcessorEditor::statusBarStage()
{
    const int follow = pianoRoll->playbackState.followMode;
    // Modes outside 1 to 3 are shown as 0.
    setAndRepaint (followButton, followButton.followMode, (follow >= 1 && follow <= 3) ? follow : 0);
    setAndRepaint (revealButton, revealButton.revealOn, pianoRoll->playbackState.revealOn);

    auto& p = processorRef;
    const bool moving = p.hostPlaying.load (std::memory_order_acquire) || p.internalPlaying.load (std::memory_order_acquire);

    // The branches are in order of priority: an override, the audio output notice, an empty bar on
    // other tabs, the chord readout while playing, and last the roll's hint.
    if (statusOverride.isNotEmpty())
    {
        statusBar.showMessage ({}, statusOverride, {});
    }
    else if (const auto notice = audioOutputNotice(); notice.isNotEmpty())
    {
        // Nothing the roll hints at can sound without a device: this comes first.
        statusBar.showMessage ({}, notice, {});
    }
    else if (activeTab != Tab::pianoRoll)
    {
        statusBar.clearMessage();
    }
    else
    {
        // The readout is worked out once per 15 ticks of playback and kept in between. The
        // countdown stands still while the transport does.
        if (moving && --watch.chordCountdown <= 0)
        {
            watch.chordCountdown = kChordRefreshTicks;
            watch.chordReadout = pianoRoll->getChordKeyReadout();
        }

        if (moving && watch.chordReadout.isNotEmpty())
        {
            statusBar.showMessage (juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xab")), watch.chordReadout, {});
        }
        else
        {
            // getStatusHint can set this pointer through its reference parameter. If it stays
            // null, an empty image is passed and the hint shows without an icon.
            const juce::Image* icon = nullptr;
            const auto hint = pianoRoll->getStatusHint (icon);
            statusBar.showMessage ({}, hint, icon != nullptr ? *icon : juce::Image());
        }
    }

    // Fade and layout run on each tick, whatever the message, because a panel, dialog or tab
    // change has to hide the bar even if its text stays the same.
    statusBar.advanceFade();
    layoutStatusBar();
}

void GlimmerodeAudioProcessorEditor::layoutStatusBar()
{
    if (statusArea.isEmpty())
    {
        statusBar.setVisible (false);
        return;
    }

    const float s = currentUiScaleFactor();
    const int height = (int) (kUnscaledStatusBarHeight * s);
    // The minimum may make the bar wider than its area. At scale 1.5 the bar is 33 high and at
    // least 150 wide, centred vertically on the area.
    const int width = juce::jmax (statusArea.getWidth(), (int) (kUnscaledStatusBarMinWidth * s));
    statusBar.setBounds (statusArea.getX(), statusArea.getCentreY() - height / 2, width, height);

    // The bar sits in front of the roll; every full-window card would have it drawn over its backdrop.
    const bool overlayOpen = routingDialog != nullptr || modeOnboardingDialog != nullptr || audioExport.getExportSettingsModal() != nullptr
                          || audioExport.getAudioRenderModal() != nullptr || activeGuideDialog != nullptr
                          || whatsNewDialog != nullptr || sketchOpenDialog != nullptr || activeDialog != nullptr;
    statusBar.setVisible (! pianoRoll->isAnyPanelOpen() && activeTab == Tab::pianoRoll && ! overlayOpen && inlineEditBounds.isEmpty());
}

// Keeps the hosted plug-in's page in step with the synth host: on the first tick it adopts a
// plug-in that is already loaded, later it reacts to a load, a replacement or an unload. The load
// generation is needed for a replacement between two ticks, where the loaded flag reads true both
// times.
void GlimmerodeAudioProcessorEditor::hostedSynthEditorStage()
{
    auto& host = processorRef.getSynthHost();
    const bool loaded = host.isPluginLoaded();
    const auto generation = host.getLoadGeneration();

    const auto install = [this, &host]
    {
        hostedPluginPage.setPluginEditor (host.createPluginEditor(), host.getPluginName());
    };

    if (watch.firstTick)
    {
        watch.firstTick = false;
        // Adopting a plug-in only fills the page. It neither detaches the editor nor resizes the
        // window, as a fresh load below does.
        if (loaded && ! hostedPluginPage.hasPluginEditor())
        {
            install();
            synthTabButton.setLabel (synthTabLabel());
            parameterStrip.refreshParameterNames();
        }
    }
    else if (loaded && (! watch.synthLoaded || generation != watch.synthLoadGeneration))
    {
        synthTabButton.setLabel (synthTabLabel());
        parameterStrip.refreshParameterNames();
        // The detached window and the old editor go before install() creates the new one, so the
        // page does not hold two editors at once.
        hostedPluginPage.destroyDetachedWindow();
        hostedPluginPage.clearPluginEditor();
        install();

        // Null when the page has no editor after the install. There is then nothing to detach or
        // to make room for.
        if (auto* pluginEditor = hostedPluginPage.getPluginEditor())
        {
            if (UserSettings::instance().getSynthOpensDetached())
                hostedPluginPage.setDetached (true);

            // A detached editor has its own window, so the main window grows only for one shown
            // inside it.
            if (! hostedPluginPage.isDetached())
                growForHostedEditor (*pluginEditor);
        }
    }
    else if (! loaded && watch.synthLoaded)
    {
        hostedPluginPage.destroyDetachedWindow();
        hostedPluginPage.clearPluginEditor();
        // What sounds now may be a built-in instrument (New Workspace unloads into the synth).
        synthTabButton.setLabel (synthTabLabel());
    }

    // Stored on every path, the first tick included. Otherwise the second tick would take a
    // plug-in adopted on the first for a new load and build its editor again.
    watch.synthLoaded = loaded;
    watch.synthLoadGeneration = generation;
}

// Enlarges the window to fit the plug-in's editor plus the space around it. A 2100 x 1350 editor
// on a display with scale 1.5 counts as 1400 x 900 and asks for at least 1422 x 1029.
void GlimmerodeAudioProcessorEditor::growForHostedEditor (juce::Component& pluginEditor)
{
    constexpr int kLargeEditorWidth = 1400, kLargeEditorHeight = 900;
    constexpr int kChromeWidth = 22, kChromeHeight = 129;
    constexpr int kMinWidth = 900, kMinHeight = 400;
    constexpr int kLimitMargin = 200;

    int w = pluginEditor.getWidth(), h = pluginEditor.getHeight();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());

    // A plug-in that sizes itself in physical pixels on a scaled display would ask for too much.
    if (display != nullptr && display->scale > 1.0 && (w > kLargeEditorWidth || h > kLargeEditorHeight))
    {
        w = (int) (w / display->scale);
        h = (int) (h / display->scale);
    }

    int newW = juce::jmax (getWidth(), juce::jmax (kMinWidth, w + kChromeWidth));
    int newH = juce::jmax (getHeight(), juce::jmax (kMinHeight, h + kChromeHeight));
    if (display != nullptr)
    {
        // The display's usable area is applied last, so it wins over the minimum size and the
        // current one. Without a known display no cap applies.
        newW = juce::jmin (newW, display->userArea.getWidth());
        newH = juce::jmin (newH, display->userArea.getHeight());
    }

    // The limits are raised before the size is set, so the new size lies within them, and the
    // margin of 200 leaves room to drag the window larger. In full screen only the limits change.
    setResizeLimitsAtScale (juce::jmax (maxEditorWidth(), newW + kLimitMargin), juce::jmax (maxEditorHeight(), newH + kLimitMargin));
    if (! isFullscreen)
        setSize (newW, newH);
}
