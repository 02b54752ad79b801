// Editor window: construction in its fixed order, the copies of the roll's view state in and out of
// the processor, and destruction, which undoes construction before any child goes.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/ConfirmDialog.h"
#include "editor/DetachedSynthWindow.h"
#include "editor/EditorPaintState.h"
#include "editor/EditorStandaloneWindow.h"
#include "editor/EditorTakeTiming.h"
#include "files/sketch/SketchOpenDialog.h"
#include "fx/MappableParameter.h"
#include "hosting/PluginScanner.h"
#include "hosting/panels/MpeGuideDialog.h"
#include "midiio/panels/ModeOnboardingDialog.h"
#include "midiio/panels/RoutingDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/SavedViewSettings.h"
#include "settings/UserSettings.h"
#include "theme/GlassCallOutLookAndFeel.h"
#include "theme/UiFonts.h"
#include "voice/panel/VoiceSettingsWindow.h"

namespace
{
// Added to the total display area, so that the largest allowed window is a little larger than the
// screens together.
constexpr int kDisplayMargin = 64;
constexpr std::int64_t kReleasedNoteLookBackSamples = 1024;   // the note-off lands at the analysis window's start
} // namespace

// The order of the calls matters. The roll gets its view state and processor before the content
// around it is installed, and the saved view is restored only when the pages it may switch to
// exist and have their callbacks. The timer starts near the end, so the first tick finds a
// complete editor.
GlimmerodeAudioProcessorEditor::GlimmerodeAudioProcessorEditor (GlimmerodeAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      takeTiming (std::make_unique<EditorTakeTiming>()),
      processorRef (owner),
      mixerPanel (owner),
      pianoRoll (std::make_unique<PianoRollEditor> (owner.getNoteSequence())),
      sketchFiles (owner, chooserLauncher, userMessages),
      templateFiles (owner, chooserLauncher, userMessages),
      midiExport (owner, chooserLauncher, userMessages),
      midiImport (owner.getNoteSequence(), chooserLauncher, userMessages),
      audioExport (owner, *pianoRoll, *this, chooserLauncher, userMessages),
      builtInSynthShell (synthPanel, samplerPanel),
      fullscreenRestore (std::make_unique<EditorFullscreenRestore>()),
      deviceStateSaver (std::make_unique<DeviceStateSaver>()),
      paintState (std::make_unique<EditorPaintState>())
{
    // This first size may be outside the limits; applySizeLimits corrects it below.
    setSize (processorRef.savedView->editorW, processorRef.savedView->editorH);
    copyViewStateIntoRoll();
    applySizeLimits();
    installHeaderWidgets();
    linkProcessorAndRoll();
    loadVoiceSetupAtStart();
    installContent();
    installRollRequests();
    installFileCommands();
    restoreSavedViewState();

    // A fresh, empty instance is dressed by the user's default template, once per instance.
    templateFiles.applyDefaultTemplateIfFresh();

    // The size was set before the children existed: lay them out (and the status bar over the
    // roll) now that they do.
    resized();
    // The ratio labels of a restored tuning are sized from the row height, known only now.
    pianoRoll->updateKeyColumnWidth();

    // menuLook belongs to this editor, so the destructor has to detach it again.
    setLookAndFeel (&menuLook);
    installStandaloneServices();
    scheduleModeOnboarding();

    // The tick's per-editor memory starts from what the processor has already counted, so that a
    // reopened editor does not report an old recording start again.
    watch.recordingStarts = processorRef.midiRecorder.recordingStarts.load (std::memory_order_acquire);
    // Taken as the starting value for the same reason: edits counted before this editor opened are
    // not news to it.
    watch.externalEdits = processorRef.getExternalEditCount();

    timerStartMs = millisecondCounter();
    startTimer (kTimerIntervalMs);
    // Set last, because linkProcessorAndRoll reads this flag to recognise the first editor of an
    // instance. Set any earlier, it would keep the user's preferred MPE range from being applied.
    processorRef.firstEditorOpened.store (true, std::memory_order_release);
}

// Takes the editor down in stages: first whatever can call in by itself (timer, analysis thread,
// render), then the view state is saved while the roll is still whole, then the callbacks and the
// hosted plug-in's views go, and the children last. The processor lives on, so everything
// registered with it must be withdrawn here.
GlimmerodeAudioProcessorEditor::~GlimmerodeAudioProcessorEditor()
{
    // Switches off the paint timing whose fields linkProcessorAndRoll handed to the roll.
    processorRef.loadFigures.timingEnabled.store (false, std::memory_order_release);
    processorRef.cancelTriggerLearn();

    // The editor owns this listener, so it has to be unregistered before the pointer frees it.
    if (zOrderListener != nullptr)
        removeMouseListener (zOrderListener.get());

    // No tick may run from here on, since the steps below leave the editor half dismantled.
    stopTimer();
    removeStandaloneServices();

    // An open metronome box outlives this editor until the modal loop deletes it: it must not
    // keep the editor's look.
    if (metronomeCallOut != nullptr)
    {
        metronomeCallOut->setLookAndFeel (nullptr);
        metronomeCallOut->dismiss();
    }

    // The voice window's panel reaches into this editor while it goes.
    closeVoiceSettingsWindow();

    // A render in progress stops here, before anything it reaches goes.
    audioExport.shutDown();

    // The recorder's analysis thread must not call into this editor once it starts going; a note
    // the voice still holds would sound on without it.
    processorRef.getRecorder().stopTake();
    // Emptied only after the take has been stopped; the recorder belongs to the processor and
    // would otherwise keep a callback into a deleted editor.
    processorRef.getRecorder().setFrameCallback ({});
    processorRef.getVoiceEngine().releaseHeldNote (kReleasedNoteLookBackSamples);

    // Must come before the teardown below, while the roll still holds the scroll, zoom and other
    // view state to be copied.
    writeViewStateBack();

    // Clearing these callbacks keeps the rest of the teardown, and any later call from the synth
    // host, from reaching back into this editor.
    processorRef.getSynthHost().onBeforePluginRelease = nullptr;
    pianoRoll->onUnloadSynthView = nullptr;
    pianoRoll->onBeforeSynthSwap = nullptr;
    pianoRoll->onToggleFullscreen = nullptr;
    pianoRoll->isFullscreenActive = nullptr;
    pianoRoll->onUiScaleRescale = nullptr;
    pianoRoll->onQuickStartCardPressed = nullptr;
    pianoRoll->paintUnderBackdrop = nullptr;
    pianoRoll->onTogglePlayback = nullptr;
    pianoRoll->onExportMidi = nullptr;
    pianoRoll->onExportAudio = nullptr;
    pianoRoll->onSaveSketch = nullptr;
    userMessages.showToast = nullptr;
    hostedPluginPage.makePluginEditor = nullptr;
    processorRef.getSynthHost().removeInstrumentListener (&hostedPluginPage.getInstrumentListener());
    // A page that is going away needs no list: without its scanner, clearing it cannot start a scan.
    hostedPluginPage.setScanner (nullptr);
    // The floating window goes before the plug-in's editor that it may be showing.
    hostedPluginPage.destroyDetachedWindow();
    hostedPluginPage.clearPluginEditor();

    // Stopped and cut off from the processor, so that the strip does not refresh itself while its
    // surroundings go.
    parameterStrip.stopTimer();
    parameterStrip.setProcessor (nullptr);

    closeDetachedSynthWindow();

    // The strip's controls go home before the shell or the strip goes.
    builtInSynthShell.setVisible (false);
    // Run after the shell is hidden, so that the chrome is worked out for a state without the
    // built-in synth.
    updateSynthViewChrome();
    removeAllChildren();
    // A component must not keep a look-and-feel that is destroyed before it, and menuLook is a
    // member of this class.
    setLookAndFeel (nullptr);
}

//==================================================================================================
int GlimmerodeAudioProcessorEditor::maxEditorWidth()
{
    const auto area = totalDisplayArea();
    // Without displays the area is empty and the constant decides. With 3840 pixels of total width
    // the display side gives 3904, and the larger of the two wins.
    return juce::jmax (kMaxWidthWithoutDisplays, area.isEmpty() ? 0 : area.getWidth() + kDisplayMargin);
}

int GlimmerodeAudioProcessorEditor::maxEditorHeight()
{
    const auto area = totalDisplayArea();
    return juce::jmax (kMaxHeightWithoutDisplays, area.isEmpty() ? 0 : area.getHeight() + kDisplayMargin);
}

// The minimums grow and shrink with the UI scale, rounded down. The maximums take the larger of
// the display-based limit and the scaled constant, so a high scale can raise them beyond the
// screens.
GlimmerodeAudioProcessorEditor::SizeLimits GlimmerodeAudioProcessorEditor::scaledSizeLimits()
{
    const float s = currentUiScaleFactor();
    return { (int) (s * (float) kMinUnscaledWidth), (int) (s * (float) kMinUnscaledHeight),
             juce::jmax (maxEditorWidth(), (int) (s * (float) kMaxUnscaledWidthForScale)),
             juce::jmax (maxEditorHeight(), (int) (s * (float) kMaxUnscaledHeightForScale)) };
}

// Applies maximums chosen by the caller but keeps the minimums of the current scale. A maximum
// below its minimum is raised to it, so the two can't cross. The limits actually set are returned.
GlimmerodeAudioProcessorEditor::SizeLimits GlimmerodeAudioProcessorEditor::setResizeLimitsAtScale (int maxWidth, int maxHeight)
{
    auto limits = scaledSizeLimits();
    limits.maxWidth = juce::jmax (maxWidth, limits.minWidth);
    limits.maxHeight = juce::jmax (maxHeight, limits.minHeight);
    setResizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
    return limits;
}

// Sets the resize limits and the start size. The saved size is first raised to the minimum and
// then cut to the primary display, so on a small display the screen wins over the minimum.
void GlimmerodeAudioProcessorEditor::applySizeLimits()
{
    const auto limits = scaledSizeLimits();
    const int minW = limits.minWidth, minH = limits.minHeight;
    // Remembers the scale these limits were worked out for, so that a later change of scale can be
    // told from it.
    sizeLimitsScalePercent = UserSettings::instance().getUiScalePercent();

    setResizable (true, true);
    setResizeLimits (minW, minH, limits.maxWidth, limits.maxHeight);

    int w = juce::jmax (processorRef.savedView->editorW, minW);
    int h = juce::jmax (processorRef.savedView->editorH, minH);

    if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        const auto user = main->userArea;

        // A display that reports only a tiny usable area is not believed, and the size stays as it
        // was.
        if (user.getWidth() > kUserAreaMinSide && user.getHeight() > kUserAreaMinSide)
        {
            w = juce::jmin (w, user.getWidth());
            // Some height stays reserved at the bottom, so a tall saved window does not fill the
            // usable area completely.
            h = juce::jmin (h, user.getHeight() - kUserAreaBottomReserve);
        }
    }

    setBounds (getX(), getY(), w, h);

    // The wrapper may size its window after the constructor; take the start size again once it has.
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    juce::MessageManager::callAsync ([safe, w, h]
    {
        // The message may be delivered after the editor has been closed; the safe pointer is null
        // then.
        if (safe == nullptr)
            return;

        safe->setBounds (safe->getX(), safe->getY(), w, h);

        // Done here rather than in the constructor because the native window, the peer, may not
        // exist until the wrapper has put the editor on the desktop. Engine 0 is JUCE's software
        // renderer.
        if (UserSettings::instance().getUseSoftwareRenderer())
            if (auto* peer = safe->getTopLevelComponent()->getPeer())
                peer->setCurrentRenderingEngine (0);
    });
}

// Wires each header control to its action and gives it the processor's current state, so that it
// is right from the first paint. Positions are not set here; the layout follows once all children
// exist.
void GlimmerodeAudioProcessorEditor::installHeaderWidgets()
{
    auto& p = processorRef;
    const bool standalone = p.wrapperType == juce::AudioProcessor::wrapperType_Standalone;

    // Added without being made visible, so the banner stays hidden until something shows it.
    addChildComponent (updateBanner);

    synthTabButton.setLabel ("SYNTH");
    // One button serves both ways: from the roll it opens the synth view, from any other tab it
    // goes back to the roll.
    synthTabButton.onClick = [this] { setActiveTab (activeTab == Tab::pianoRoll ? Tab::synthView : Tab::pianoRoll); };
    synthTabButton.onRightClick = [this] { showSynthTabMenu(); };
    addAndMakeVisible (synthTabButton);

    fileButton.onClick = [this] { showFileMenu(); };
    addAndMakeVisible (fileButton);

    undoButton.isRedo = false;
    undoButton.setTooltip ("Undo (Ctrl+Z)");
    undoButton.onClick = [this] { undo(); };
    addAndMakeVisible (undoButton);

    redoButton.isRedo = true;
    redoButton.setTooltip ("Redo (Ctrl+Shift+Z)");
    redoButton.onClick = [this] { redo(); };
    addAndMakeVisible (redoButton);

    settingsButton.onClick = [this] { showSettingsMenu(); };
    addAndMakeVisible (settingsButton);

    fullscreenButton.onClick = [this]
    {
        toggleFullscreen();
        // The button asks isFullscreen through its callback and can't notice the change itself,
        // hence the explicit repaint.
        fullscreenButton.repaint();
    };
    fullscreenButton.isFullscreen = [this] { return isFullscreen; };
    // In a host the button gets its callbacks but no parent, so it is never shown.
    if (standalone)
        addAndMakeVisible (fullscreenButton);

    pianoRoll->onOpenMidiSettings = [this] { showRoutingDialog(); };

    followButton.onClick = [this] { toggleFollow(); };
    revealButton.onClick = [this] { toggleReveal(); };
    addAndMakeVisible (followButton);
    addAndMakeVisible (revealButton);

    recordButton.onClick = [this] { toggleMidiRecordArm(); };
    recordButton.onRightClick = [this] { showRecordOptionsMenu(); };
    recordButton.setTooltip (juce::String (juce::CharPointer_UTF8 ("Arm MIDI recording \xe2\x80\x94 right-click for record options")));

    // Asks for the opposite of what the button shows; the button's own flag is not changed here.
    micButton.onClick = [this] { requestVoiceInput (! micButton.voiceInputOn, true); };
    micButton.onRightClick = [this] { showVoiceSettingsDialog(); };
    addAndMakeVisible (micButton);
    addAndMakeVisible (statusBar);
    addAndMakeVisible (recordButton);

    playButton.onClick = [this]
    {
        // Stopping always works; starting needs a device that runs (the stand-alone app's own).
        if (! processorRef.internalPlaying.load (std::memory_order_acquire) && refusePlaybackWithoutAudio())
            return;
        pianoRoll->togglePlayback();
    };
    addAndMakeVisible (playButton);

    // The processor stores "muted" while the button stores "on", so the value is inverted.
    soundButton.soundOn = ! p.outputMuted.load (std::memory_order_acquire);
    soundButton.onClick = [this] { toggleMute(); };
    addAndMakeVisible (soundButton);

    // In a host the tempo belongs to the host: the display is told so, and a click on it gets the
    // hint below.
    bpmDisplay.tempoFromHost = ! standalone;
    bpmDisplay.onBpmChanged = [this] (double bpm) { setTempo (bpm); };
    bpmDisplay.onStretchRequested = [this] { openStretchPanel(); };
    bpmDisplay.onHostTempoClick = [this] { pianoRoll->showStatusText ("Tempo follows your DAW - change it there", 4000); };
    addAndMakeVisible (bpmDisplay);

    // Mode 1 is the pitch-wheel output, which shows the mono bend range; any other mode shows the
    // MPE range.
    outputModePill.isPitchWheel = p.midiOutputMode.load (std::memory_order_acquire) == 1;
    outputModePill.bendRange = outputModePill.isPitchWheel ? p.monoBendRange.load (std::memory_order_acquire)
                                                           : p.mpePitchBendRange.load (std::memory_order_acquire);
    // 0 stands for no manager bend, used while the MPE wheel is switched off.
    outputModePill.managerBendRange = p.mpeWheelEnabled.load (std::memory_order_acquire)
                                          ? p.mpeManagerBendRange.load (std::memory_order_acquire)
                                          : 0;
    outputModePill.onClick = [this] { showRoutingDialog(); };
    addAndMakeVisible (outputModePill);

    metronomeButton.enabled = p.metronomeOn.load (std::memory_order_acquire);
    metronomeButton.onClick = [this] { toggleMetronome(); };
    metronomeButton.onRightClick = [this] { showMetronomePopup(); };
    addAndMakeVisible (metronomeButton);
}

void GlimmerodeAudioProcessorEditor::linkProcessorAndRoll()
{
    pianoRoll->setProcessor (&processorRef);
    // The roll receives pointers into the processor and reads the live values through them. That
    // holds because the processor outlives its editor.
    pianoRoll->tempoSource = &processorRef.getOwnPlayHead().tempo;
    pianoRoll->setPaintTimingFields (&processorRef.loadFigures.timingEnabled, &processorRef.loadFigures.paintTotalPeakMs);

    // A fresh instance takes the user's preferred MPE range; a restored project keeps its own.
    const auto& settings = UserSettings::instance();
    // Both flags must be clear: a second editor of the same instance must not overwrite a range
    // changed since, nor may the first editor of a restored project.
    if (! processorRef.firstEditorOpened.load (std::memory_order_acquire) && ! processorRef.stateRestored.load (std::memory_order_acquire))
        processorRef.mpePitchBendRange.store (settings.pitchBendRange, std::memory_order_release);
    processorRef.midiRecorder.recordHighResolution.store (settings.mpeHighSampleRecording, std::memory_order_release);

    // Plain pointers to objects the processor owns, kept as shortcuts; nothing here deletes them.
    recorder = &processorRef.getRecorder();
    voiceEngine = &processorRef.getVoiceEngine();
    voiceCalibration = &processorRef.getVoiceCalibration();
}

// Adds the pages, panels and strip and connects them. The hosted page, the built-in shell and the
// parameter strip are added hidden; switching to the synth view decides which of them appear.
void GlimmerodeAudioProcessorEditor::installContent()
{
    auto& p = processorRef;
    addAndMakeVisible (*pianoRoll);
    addChildComponent (hostedPluginPage);
    addChildComponent (builtInSynthShell);

    builtInSynthShell.onPopOut = [this] { detachBuiltInSynth(); };
    builtInSynthShell.onClose = [this] { showHostedPluginPage(); };
    builtInSynthShell.onRedock = [this] { closeDetachedSynthWindow(); };
    builtInSynthShell.onSpaceModeChanged = [this]
    {
        parameterStrip.refreshParameterNames();
        // This content exists only while the built-in synth floats; docked, there is nothing extra
        // to repaint.
        if (detachedSynthContent != nullptr)
            detachedSynthContent->repaint();
        repaint();
    };

    synthPanel.setEngine (&p.getBuiltInSynth());
    synthPanel.onBack = [this] { showHostedPluginPage(); };
    synthPanel.onSwitchToSampler = [this] { showBuiltInSampler(); };
    synthPanel.onMidiSettings = [this] { showRoutingDialog(); };
    synthPanel.midiOutputEnabled = p.midiOutputEnabled.load (std::memory_order_acquire);

    samplerPanel.setEngine (&p.getBuiltInSampler());
    samplerPanel.onBack = [this] { showHostedPluginPage(); };
    samplerPanel.onSwitchToSynth = [this] { showBuiltInSynth(); };

    installSynthPageCallbacks();
    addChildComponent (mixerPanel);
    mixerPanel.setSize (mixerPanelWidth(), mixerPanel.getContentHeight());
    mixerPanel.dockedEditorHost = this;
    mixerPanel.onCloseRequested = [this] { setMixerPanelOpen (false); };
    mixerPanel.onInstrumentClicked = [this] { setActiveTab (Tab::synthView); };
    mixerPanel.onMixAutomated = [this] (int parameterIndex, const juce::String& name)
    {
        showParameterLane (parameterIndex, name);
        pianoRoll->repaint();
    };
    // A drag of the mixer's title bar stops at the header's foot: the header's controls stay clear.
    const auto keepBelowHeader = [this] (juce::Point<int> where)
    {
        where.y = juce::jmax (where.y, juce::jmin (headerHeight, getHeight()));
        // Moves the panel only if the clamp changed something. With a header 60 high, a drop at y
        // = 20 is put back to 60, while y = 200 passes unchanged. In a window lower than its
        // header the window's height is the bound.
        if (where != mixerPanel.getPosition())
            mixerPanel.setTopLeftPosition (where);
        return where;
    };
    // During the drag only the settings in memory follow; saving waits for onMoveFinished, so a
    // drag does not save at every step.
    mixerPanel.onMoved = [keepBelowHeader] (juce::Point<int> where)
    {
        where = keepBelowHeader (where);
        UserSettings::instance().mixerPanelX = where.x;
        UserSettings::instance().mixerPanelY = where.y;
    };
    mixerPanel.onMoveFinished = [keepBelowHeader] (juce::Point<int> where)
    {
        where = keepBelowHeader (where);
        UserSettings::instance().mixerPanelX = where.x;
        UserSettings::instance().mixerPanelY = where.y;
        UserSettings::instance().save();
    };

    // The stored setting, not the panel's visibility, is the state being flipped; the strip's
    // mixer button below does the same and the button's active look reads it too.
    mixerButton.onClick = [this] { setMixerPanelOpen (! UserSettings::instance().mixerPanelOpen); };
    mixerButton.isActive = [] { return UserSettings::instance().mixerPanelOpen; };
    addAndMakeVisible (mixerButton);
    mixerPanel.setVisible (UserSettings::instance().mixerPanelOpen);

    parameterStrip.setProcessor (&p);
    parameterStrip.refreshParameterNames();
    parameterStrip.onMidiSettings = [this] { showRoutingDialog(); };
    parameterStrip.onNewSynth = [this] { confirmSwitchSynth(); };
    parameterStrip.onMixer = [this] { setMixerPanelOpen (! UserSettings::instance().mixerPanelOpen); };
    // Looked up at the moment of the click. installSynthPageCallbacks points it at
    // resetEditorSize.
    parameterStrip.onResetSize = [this]
    {
        if (hostedPluginPage.onRestoreEditorSize)
            hostedPluginPage.onRestoreEditorSize();
    };
    parameterStrip.onToggleDetach = [this] { toggleSynthDetached(); };
    parameterStrip.onShowMpeGuide = [this] (const juce::String& name, const juce::String& text) { showMpeGuide (name, text); };
    parameterStrip.onShowHelp = [this] { showParameterAutomationHelp(); };
    parameterStrip.midiOutputEnabled = p.midiOutputEnabled.load (std::memory_order_acquire);

    zOrderListener = std::make_unique<SmartZOrderListener> (*this);
    // The second argument makes the listener hear clicks on nested children too, not just on the
    // editor's own surface.
    addMouseListener (zOrderListener.get(), true);
    addChildComponent (parameterStrip);
}

void GlimmerodeAudioProcessorEditor::installSynthPageCallbacks()
{
    auto& page = hostedPluginPage;
    auto& scanner = processorRef.getPluginScanner();
    page.setScanner (&scanner);

    // The scanner belongs to the processor and can outlive this page, so its callback holds the
    // page weakly.
    juce::Component::SafePointer<HostedPluginEditor> safePage (&page);
    auto scannerListChanged = [safePage]
    {
        // The destructor takes the scanner from the page before the page itself goes, so a living
        // page without a scanner is possible and must be skipped.
        if (safePage != nullptr && safePage->getScanner() != nullptr && safePage->getScanner()->hasList())
            safePage->refreshSynthList();
    };
    scanner.setListChangedCallback (std::move (scannerListChanged));

    page.onBrowse = [this] { showSynthMenu(); };
    page.onLoadPluginFile = [this] (const juce::File& file) { loadHostedPluginFile (file.getFullPathName(), false); };
    page.onOpenScanPaths = [this] { showPluginScanPathsDialog(); };
    page.onChooseBuiltInSynth = [this] { chooseBuiltInSynth(); };
    // The page's second built-in entry leads to the same choice.
    page.onChooseBuiltInSampler = [this] { chooseBuiltInSynth(); };
    page.onShowHelp = [this] { showMpeNotice(); };
    page.onRestoreEditorSize = [this] { resetEditorSize(); };
    page.makePluginEditor = [this] { return createHostedEditor(); };
    page.onCloseRequested = [this]
    {
        // The plug-in's window is hidden first, so that it is out of the way when the question
        // appears.
        hostedPluginPage.hidePluginWindow();
        confirmSwitchSynth();
    };
    page.onDetachedChanged = [this] (bool isDetached) { onHostedEditorDetachedChanged (isDetached); };
    page.onSpaceModeChanged = [this] { parameterStrip.refreshParameterNames(); };
    page.onParametersChanged = [this] { hostedParametersChanged(); };
    // Paired with removeInstrumentListener in the destructor; the host would otherwise keep a
    // pointer into a deleted page.
    processorRef.getSynthHost().addInstrumentListener (&page.getInstrumentListener());
}

// Supplies the page with the plug-in's editor on demand. Null means that no plug-in is loaded;
// otherwise the page gets the plug-in's name before the editor is made.
juce::Component* GlimmerodeAudioProcessorEditor::createHostedEditor()
{
    auto& host = processorRef.getSynthHost();
    if (! host.isPluginLoaded())
        return nullptr;

    hostedPluginPage.setPluginName (host.getPluginName());
    return host.createPluginEditor();
}

void GlimmerodeAudioProcessorEditor::hostedParametersChanged()
{
    // A binding keeps the name the instrument gave when it was made; the instrument has since
    // relabelled its knobs (a preset, a mode), and the strip and the host should show the new ones.
    if (auto* instrument = processorRef.getSynthHost().getPluginInstance())
    {
        const auto& parameters = instrument->getParameters();
        for (int i = 0; i < GlimmerodeAudioProcessor::kNumMappableParameters; ++i)
        {
            const auto* mapping = processorRef.getMappableParameter (i);
            // Slots bound to anything but the hosted instrument, or not bound at all, keep their
            // names.
            if (mapping == nullptr || mapping->getTargetSource() != MappableParameter::kSourceInstrument)
                continue;

            const int target = mapping->getTargetParameterIndex();
            // A binding may point past the end of the list if the instrument now has fewer
            // parameters; it is left as it is.
            if (! juce::isPositiveAndBelow (target, parameters.size()))
                continue;

            const auto name = parameters[target]->getName (SynthHost::kMaxParameterNameLength);
            // An empty name is no improvement on the old one, and an unchanged one is not written
            // again, so only real renames touch the mapping.
            if (name.isNotEmpty() && name != mapping->getTargetName())
                processorRef.setParameterMapping (i, target, name, MappableParameter::kSourceInstrument);
        }
    }

    // Runs without an instrument as well, so the strip is up to date in either case.
    parameterStrip.refreshParameterNames();
}

void GlimmerodeAudioProcessorEditor::toggleSynthDetached()
{
    // While the built-in shell is showing, the button concerns that synth and not the hosted
    // plug-in. Whether it floats is told by its window existing.
    if (builtInSynthShell.isVisible())
    {
        if (detachedSynthWindow != nullptr)
            closeDetachedSynthWindow();
        else
            detachBuiltInSynth();
        return;
    }

    hostedPluginPage.setDetached (! hostedPluginPage.isDetached());
    // Reasserts the window's place on top after the switch.
    hostedPluginPage.restoreTopmost();
}

void GlimmerodeAudioProcessorEditor::onHostedEditorDetachedChanged (bool isDetached)
{
    parameterStrip.detached = isDetached;
    // Laid out again at once, because the strip's own bounds may not change and would then trigger
    // no layout.
    parameterStrip.resized();
    repaint();

    // A docked editor arrives with its own size: the window grows round it once the page has it.
    if (! isDetached)
    {
        juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                safe->fitToHostedPluginEditor();
        });
    }
}

// Grows the window until the docked plug-in's editor fits, never shrinking it for a smaller one.
// Fullscreen, a floating editor and a missing or sizeless one leave everything alone.
void GlimmerodeAudioProcessorEditor::fitToHostedPluginEditor()
{
    constexpr int kLargeEditorWidth = 1400, kLargeEditorHeight = 900;
    constexpr int kPageChromeWidth = 26, kPageChromeHeight = 53;   // the page's margins and header round the plug-in's editor
    constexpr int kMinFitWidth = 900, kMinFitHeight = 400;
    constexpr int kLimitGrowth = 200;

    auto* pluginEditor = hostedPluginPage.getPluginEditor();
    if (isFullscreen || hostedPluginPage.isDetached() || pluginEditor == nullptr)
        return;

    int a = pluginEditor->getWidth(), b = pluginEditor->getHeight();
    if (a <= 0 || b <= 0)
        return;

    // The display under the window's centre counts, not the primary one. It can be null, so each
    // use below is guarded.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (getScreenBounds().getCentre());

    // A plug-in that sizes itself in physical pixels on a scaled display would ask for too much.
    if (display != nullptr && display->scale > 1.0 && (a > kLargeEditorWidth || b > kLargeEditorHeight))
    {
        // One large side is enough for both to be divided, which keeps the proportions: 2000 x 600
        // at scale 1.5 becomes 1333 x 400.
        a = (int) (a / display->scale);
        b = (int) (b / display->scale);
    }

    const int W = getWidth(), H = getHeight();
    // The shortfall of the page against the editor plus its chrome. For a 1200 x 800 window with a
    // 1180 x 700 page and a 1300 x 650 editor, it is 1300 - 1180 + 26 = 146 and 650 - 700 + 53 =
    // 3, giving 1346 x 803. A negative shortfall means there is room already.
    const int extraWidth = a - hostedPluginPage.getWidth() + kPageChromeWidth;
    const int extraHeight = b - hostedPluginPage.getHeight() + kPageChromeHeight;
    int w = juce::jmax (kMinFitWidth, extraWidth > 0 ? W + extraWidth : W);
    int h = juce::jmax (kMinFitHeight, extraHeight > 0 ? H + extraHeight : H);

    if (display != nullptr)
    {
        // Applied after the minimums, so on a very small display the usable area has the last
        // word.
        w = juce::jmin (w, display->userArea.getWidth());
        h = juce::jmin (h, display->userArea.getHeight());
    }

    // The limits are widened before the size is set, so the new size lies within them and the user
    // can still drag the window at least 200 pixels larger.
    setResizeLimitsAtScale (juce::jmax (maxEditorWidth(), w + kLimitGrowth), juce::jmax (maxEditorHeight(), h + kLimitGrowth));
    if (w != W || h != H)
        setSize (w, h);
    // Called directly because setSize triggers no layout when the size stays the same, and the
    // newly docked editor still has to be placed.
    resized();
}

void GlimmerodeAudioProcessorEditor::installRollRequests()
{
    auto& host = processorRef.getSynthHost();
    synthTabButton.setLabel (synthTabLabel());

    pianoRoll->onTogglePlayback = [this] (double beat) { toggleLocalPlayback (beat); };
    // The roll reports where its status area lies; the status bar is the editor's child, so the
    // area is kept for later layouts and applied at once.
    pianoRoll->onStatusArea = [this] (juce::Rectangle<int> area)
    {
        statusArea = area;
        layoutStatusBar();
    };
    pianoRoll->onUnloadSynthView = [this]
    {
        // The same order as in the destructor: first the window, then the editor it may show.
        hostedPluginPage.destroyDetachedWindow();
        hostedPluginPage.clearPluginEditor();
    };
    // A synth link swaps the instrument under the hosted plug-in's window: the window goes first.
    pianoRoll->onBeforeSynthSwap = pianoRoll->onUnloadSynthView;

    pianoRoll->onUiScaleRescale = [this] { return rescaleForUiScale(); };
    pianoRoll->onQuickStartCardPressed = [this] { bringQuickStartCardForward(); };
    pianoRoll->paintUnderBackdrop = [this] (juce::Graphics& g) { paintMixerUnderBackdrop (g); };

    // Only the stand-alone window can go full screen; without these the Preferences row stays hidden.
    if (processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
    {
        pianoRoll->onToggleFullscreen = [this]
        {
            toggleFullscreen();
            fullscreenButton.repaint();
        };
        pianoRoll->isFullscreenActive = [this] { return isFullscreen; };
    }

    // The host may release the plug-in from a loader thread; the page is touched only on the
    // message thread.
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    // A plug-in's editor must be deleted before the plug-in itself, so on the message thread both
    // the window and the editor go here, ahead of the release. The destructor clears this callback
    // again.
    host.onBeforePluginRelease = [safe]
    {
        if (safe == nullptr || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;

        safe->hostedPluginPage.destroyDetachedWindow();
        safe->hostedPluginPage.clearPluginEditor();
    };
}

void GlimmerodeAudioProcessorEditor::restoreSavedViewState()
{
    // The notes come in first, so that the scale highlight and grid look are applied to a roll
    // that already shows the sequence.
    pianoRoll->syncNotesFromModel();
    pianoRoll->setScaleHighlight (processorRef.savedView->scaleHighlight, processorRef.savedView->scaleRoot, processorRef.savedView->scaleMode);
    pianoRoll->applyThemeGridLook();

    // The synth view the user left open comes back with the window.
    if (processorRef.savedView->uiTab == 1)
        setActiveTab (Tab::synthView);
}

// The text of the tooltip now on screen, or an empty string if none is showing or the pointer is
// not over one of this editor's children.
juce::String GlimmerodeAudioProcessorEditor::getShownTooltip()
{
    if (! tooltipWindow.isVisible())
        return {};

    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    // isParentOf accepts children at any depth but not the editor itself. A component in another
    // window, such as a floating synth, gives an empty string.
    return under != nullptr && isParentOf (under) ? tooltipWindow.getTipFor (*under) : juce::String();
}
