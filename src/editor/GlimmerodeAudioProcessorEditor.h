// The plug-in's editor window: the header with its buttons, tempo display and output-mode pill,
// the status bar, the piano roll, the synth view (Synth page, instrument shell, mapping strip), the
// floating mixer panel and the full-window cards. It owns every child; it only points into the
// processor. The host (or the stand-alone wrapper) owns the editor. Message thread only.
//
// Its member functions are spread over several files by concern: construction and destruction
// (GlimmerodeAudioProcessorEditor.cpp), layout, keys, tabs, the header's callbacks, the tick, the
// output-mode pill and the status bar.
#pragma once

#include "dialogs/PaintedDialogControls.h"
#include "editor/BpmDisplay.h"
#include "editor/EditorTickWatch.h"
#include "editor/FollowRevealButtons.h"
#include "editor/HeaderPanelButtons.h"
#include "editor/MetronomeButton.h"
#include "editor/OutputModePill.h"
#include "editor/StatusBar.h"
#include "editor/TransportButtons.h"
#include "editor/UpdateBanner.h"
#include "files/AlertWindowMessages.h"
#include "files/NativeFileChooserLauncher.h"
#include "files/audio/AudioExportCommands.h"
#include "files/midi/MidiExportCommands.h"
#include "files/midi/MidiImportCommands.h"
#include "files/sketch/SketchFileCommands.h"
#include "files/sketch/TemplateFileCommands.h"
#include "fx/panels/FxMixerPanel.h"
#include "fx/panels/ParamMappingStrip.h"
#include "hosting/panels/HostedPluginEditor.h"
#include "instrumentpanels/BuiltInSamplerPanel.h"
#include "instrumentpanels/BuiltInSynthPanel.h"
#include "instrumentpanels/BuiltInSynthShell.h"
#include "midiio/ControllerTake.h"
#include "platform/NativeWindows.h"
#include "theme/ScopedTooltipWindow.h"
#include "voice/VoiceProfile.h"
#include "voice/pads/TriggerPad.h"
#include "voice/panel/CurvePadPoint.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class ConfirmDialog;
class DetachedSynthWindow;
class FloatContentHost;
class GlassCallOutLookAndFeel;
class GlimmerodeAudioProcessor;
class InputRecorder;
class MetronomeVolumePopup;
class ModeOnboardingDialog;
class MpeGuideDialog;
class PianoRollEditor;
class RoutingDialog;
class SketchOpenDialog;
class VoiceEngine;
class VoiceSettingsWindow;
struct VoiceCalibration;
struct VoiceFrameIn;

// The concerns' own state, each declared in a header beside its code.
struct DeviceStateSaver;
struct EditorFullscreenRestore;
struct EditorPaintState;
struct EditorTakeTiming;

class GlimmerodeAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       private juce::Timer
{
public:
    /** The editor's tabs (state key "uiTab"). */
    enum class Tab
    {
        pianoRoll = 0,
        synthView = 1
    };

    static constexpr int kTimerIntervalMs = 33;
    static constexpr juce::uint32 kLogPollIntervalMs = 1000;
    static constexpr int kMinUnscaledWidth = 600;
    static constexpr int kMinUnscaledHeight = 400;
    static constexpr int kMaxWidthWithoutDisplays = 2000;
    static constexpr int kMaxHeightWithoutDisplays = 1200;
    static constexpr int kMaxUnscaledWidthForScale = 1200;    // times the UI scale, when that is more
    static constexpr int kMaxUnscaledHeightForScale = 800;
    static constexpr int kUserAreaMinSide = 200;              // a smaller display does not limit the size
    static constexpr int kUserAreaBottomReserve = 40;         // room for the desktop's title bar
    static constexpr int kResetWidth = 900, kResetHeight = 700;   // "Reset Size", at least the minimum

    explicit GlimmerodeAudioProcessorEditor (GlimmerodeAudioProcessor& owner);
    ~GlimmerodeAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    //==============================================================================================
    /** The header's output-mode pill and the status bar, each in a header of its own. */
    using OutputModePill = ::OutputModePill;
    using StatusBar = ::StatusBar;

    /** Catches clicks over the editor while the synth-section notice card shows. */
    struct ModalOverlay : public juce::Component
    {
        explicit ModalOverlay (GlimmerodeAudioProcessorEditor& owner) : editor (owner) { setAlwaysOnTop (true); }
        void paint (juce::Graphics&) override {}
        void mouseDown (const juce::MouseEvent& event) override;
        void mouseMove (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        GlimmerodeAudioProcessorEditor& editor;
        PaintedDialogControls::PointerHover hover;   // the notice's "Got it" and tick box light under it
    };

    /** While the pointer is over the editor, a floating synth window that is not pinned goes
        directly behind the editor's window; when the pointer leaves, it comes back on top. */
    struct SmartZOrderListener : public juce::MouseListener
    {
        explicit SmartZOrderListener (GlimmerodeAudioProcessorEditor& owner) : editor (owner) {}
        void mouseEnter (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        GlimmerodeAudioProcessorEditor& editor;
    };

    //==============================================================================================
    // Read by tests and by the editor's own parts.
    PianoRollEditor* getPianoRoll() noexcept { return pianoRoll.get(); }
    Tab getActiveTab() const noexcept { return activeTab; }
    bool isFullscreenNow() const noexcept { return isFullscreen; }
    ConfirmDialog* getActiveDialog() const noexcept { return activeDialog.get(); }
    /** The "Switch Synth?" question (owned in the dialog slot; a new one replaces the old one). */
    void confirmSwitchSynth();

    /** Switches the content between the roll (0) and the synth view (1). */
    void setActiveTab (Tab tab);
    /** setActiveTab (piano roll) unless the roll already shows. */
    void showPianoRollTab();
    /** Docks the floating built-in instrument; nothing when none floats. */
    void closeDetachedSynthWindow();
    /** Floats the built-in instrument shell's page in a window of its own. */
    void detachBuiltInSynth();
    /** Toggles the stand-alone window's fullscreen state; nothing inside a host. */
    void toggleFullscreen();
    void layoutMixerPanel();
    /** Grows the window round the docked plug-in editor (never in fullscreen or while it floats). */
    void fitToHostedPluginEditor();
    /** The Synth page floated or docked the plug-in's editor; docking fits the window round it. */
    void onHostedEditorDetachedChanged (bool isDetached);
    /** The Synth page's request for the plug-in's editor: null without a hosted instrument; else
        the page takes the instrument's name to show, and a new editor (or null) is returned. */
    juce::Component* createHostedEditor();
    /** The hosted instrument renamed or re-described its parameters: bindings to it take the
        names it gives now, and the strip shows them. */
    void hostedParametersChanged();
    void setMixerPanelOpen (bool open);
    /** A click on the synth-section notice card: "Got it" or outside closes it, the tick area
        toggles "Don't show again"; closing deletes the overlay. */
    void handleMpeNoticeClick (int x, int y);
    /** Opens the synth-section notice card over everything (the help button asks without conditions). */
    void showMpeNotice();
    bool isMpeNoticeVisible() const noexcept { return mpeNotice.visible; }
    /** The notice's "Got it" button, in the editor's coordinates. */
    juce::Rectangle<float> getNoticeGotItBounds() const;
    bool isNoticeDontShowAgainTicked() const noexcept { return mpeNotice.dontShowAgain; }
    ModalOverlay* getNoticeOverlay() const noexcept { return mpeNoticeOverlay.get(); }
    DetachedSynthWindow* getDetachedSynthWindow() const noexcept { return detachedSynthWindow.get(); }
    FloatContentHost* getDetachedSynthHost() const noexcept { return detachedSynthContent.get(); }
    MpeGuideDialog* getGuideDialog() const noexcept { return activeGuideDialog.get(); }
    /** Shows a setup card over the editor (replacing an earlier one); it closes itself. */
    void showMpeGuide (const juce::String& synthName, const juce::String& setupNote);
    /** The mapping strip's help: the steps of binding a parameter on the same card. */
    void showParameterAutomationHelp();

    //==============================================================================================
    // The synth menu, loading from the editor and the scan-paths menu.
    /** The menu under the Synth page's "Browse..." button, as it would show now. */
    juce::PopupMenu buildSynthMenu();
    /** Opens the synth menu (starting a quick scan when there is no list and no cache). */
    void showSynthMenu();
    void handleSynthMenuResult (int itemId);
    /** The "Select a VST3 plugin" chooser; the chosen file is loaded. */
    void browseForVst3Plugin();
    /** Loads a plug-in file from the editor: the page shows the loading view until the result. */
    void loadHostedPluginFile (const juce::String& path, bool fromDetectedList);
    /** The editor's side of a finished load: the plug-in's editor, the window fitted around it,
        cleared mappings, the tab label and the MPE hint; a failure shows why. */
    void onPluginLoaded (bool success, const juce::String& message);
    /** The setup note the scanner knows for a plug-in of this name, else the fallback sentence. */
    juce::String findSetupNote (const juce::String& pluginName);
    /** The tab button's menu while a hosted plug-in is loaded. */
    juce::PopupMenu buildSynthTabMenu();
    void handleSynthTabMenuResult (int itemId);
    juce::PopupMenu buildScanPathsMenu();
    void showPluginScanPathsDialog();
    void handleScanPathsMenuResult (int itemId);
    /** Adds a chosen folder to the custom scan paths (once) and offers a deep scan. */
    void onScanFolderChosen (const juce::File& folder);

    /** Lends the strip's four controls to the built-in shell while it shows, and takes them back. */
    void updateSynthViewChrome();
    /** Largest window sizes: 2000 x 1200, or the displays' union plus 64 when larger. */
    static int maxEditorWidth();
    static int maxEditorHeight();
    /** The editor's size limits at the current UI scale s: at least 600 s x 400 s; at most the
        largest of 2000 x 1200, 1200 s x 800 s and the displays' union plus 64. */
    struct SizeLimits
    {
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    };
    static SizeLimits scaledSizeLimits();
    /** New maximum sizes, with the minimum of the current UI scale (a smaller window lets the
        controls cover each other); returns the limits set. */
    SizeLimits setResizeLimitsAtScale (int maxWidth, int maxHeight);
    /** The union of the user areas of all displays (empty ones skipped); empty without displays. */
    static juce::Rectangle<int> totalDisplayArea();

    //==============================================================================================
    // The tick and what it drives: the playhead, the record pipeline, the view exchange, painting
    // and the performance overlay, the stand-alone window and the MIDI settings card.
    static constexpr int kFastTimerIntervalMs = 16;
    static constexpr int kFeedbackCheckTicks = 30;
    static constexpr int kMaxNotesDrainedPerTick = 48;
    static constexpr int kRunawayNotesPerWindow = 60;     // more in one window is a runaway
    static constexpr juce::uint32 kRunawayWindowMs = 1000;
    static constexpr int kControllerTakeIdleTicks = 150;
    static constexpr juce::uint32 kVoiceTakeStallMs = 2000;

    /** The overlay's figures as text for the clipboard. */
    juce::String buildPerfReport() const;
    bool isPerfOverlayOn() const noexcept { return perfOverlayEnabled; }
    /** The overlay's frame colour for a load in percent and the overrun indicator. */
    static juce::Colour perfFrameColour (double loadPercent, float overrunIndicator) noexcept;

    /** Opens the "MIDI Settings" dialog (or brings the open one back) on the processor's routing values. */
    void showRoutingDialog();
    /** The MIDI settings' output choice: an empty name sends to the host only. A port that is
        switched on as an input is refused; every refusal, failure and opened port is told in a toast. */
    void selectMidiOutputPort (const juce::String& portName);
    /** The MIDI settings' passthrough switch; switching it on warns about loops in a toast. */
    void setMidiPassthrough (bool on);
    /** The MIDI settings' input switch. The open output port is refused as an input; a port that
        cannot be opened is marked failed and told in a toast. */
    void toggleMidiInputPort (const juce::String& portName, bool enable);
    /** Fills the open dialog's port model from the system, the processor and the output bridge. */
    void refreshRoutingDialogPorts();
    void applyRoutingDialog();
    void closeRoutingDialog();
    void setMidiOutputRate (int rate);
    void applyDawInputMute();
    RoutingDialog* getRoutingDialog() const noexcept { return routingDialog.get(); }

    /** A fresh instance asks for its output mode this long after its editor opened. */
    static constexpr int kModeOnboardingDelayMs = 600;
    void scheduleModeOnboarding();
    /** Shows the output-mode chooser unless it is open, the instance restored a project, or the
        question was answered here already. */
    void showModeOnboarding();
    void applyOnboardingChoice (int mode);
    ModeOnboardingDialog* getModeOnboardingDialog() const noexcept { return modeOnboardingDialog.get(); }

    /** Posted after a restore in fullscreen: the window covers its display again. */
    void reassertFullscreenBounds();
    /** After a UI scale change: the size limits follow the new scale and the editor is resized
        by the change of scale within them, its window kept on its display. True: the roll only
        lays the editor out again. */
    bool rescaleForUiScale();
    /** The stand-alone window's limits, and so the window manager's, follow the editor's: the
        window's own frame and the desktop's around the editor's limits. */
    void keepWindowLimitsWithEditor();

    /** The clock the tick reads (ms); tests put one of their own here. */
    std::function<juce::uint32()> millisecondCounter = [] { return juce::Time::getMillisecondCounter(); };

    //==============================================================================================
    // Voice input and the "Voice / Input Settings" window (GlimmerodeAudioProcessorEditorVoice.cpp).

    /** Opens the voice settings window, or brings the open one to the front. */
    void showVoiceSettingsDialog();
    /** The open window, or null. */
    VoiceSettingsWindow* getVoiceSettingsWindow() const noexcept { return voiceSettingsWindow.get(); }
    /** Deletes the window and its panel; the window's close button asks for it on a later turn. */
    void closeVoiceSettingsWindow();
    /** Replaces the open window's panel by a new one; nothing without a window. */
    void rebuildVoiceSettingsPanel();
    /** Switches voice input: capture, the engine's MIDI and the recorder's frames. The engine's
        monitor mutes follow the switch before any frame of the new capture reaches it. */
    void setVoiceInputEnabled (bool enable);
    /** The engine's three monitor mutes from the monitor switches, the live preview and the take's
        arm: notes and expression sound only while previewed, and never while the key detection
        listens; trigger hits sound while previewed or armed. */
    void storeVoiceMonitorMutes (bool keyDetectListening);
    /** Stand-alone, part of the voice step: voice input asked for while the device had no input
        goes on once an input is active, and the audio settings stop saying there is none. */
    void startVoiceInputOnceAnInputExists();
    /** The microphone button's toggle: switching on opens the window when openPanel is set, once
        input is on, so that the window's mutes are in place before a frame is heard. */
    void requestVoiceInput (bool enable, bool openPanel);
    /** The tuning targets and the Tune Bind gate into the engine (part of the voice step). */
    void pollVoiceState();
    /** Copies the route list and the per-route print spacing into the processor's state. */
    void storeRouteSlotsAndSpacing();

    GlimmerodeAudioProcessor& getProcessor() noexcept { return processorRef; }
    InputRecorder& getRecorder() noexcept { return *recorder; }
    VoiceEngine& getVoiceEngine() noexcept { return *voiceEngine; }
    VoiceCalibration& getVoiceCalibration() noexcept { return *voiceCalibration; }
    /** The processor's rate (44100 when it reports none) and block size (512 when it reports none). */
    double getVoiceSampleRate() const;
    int getVoiceBlockSize() const;
    /** False in the stand-alone application. */
    bool isRunningAsPlugin() const;
    int getVoiceBusIndex() const;
    void setVoiceBusIndex (int index);
    /** Hands voice MIDI to the audio thread through the processor's timed ring. */
    void sendVoiceMidi (const juce::MidiMessage& message);
    /** The stand-alone application's audio devices; null inside a host. */
    juce::AudioDeviceManager* findStandaloneDeviceManager() const;
    /** Stand-alone only: true when the current device has an active input channel, after turning
        the default inputs on when it had none. */
    bool ensureStandaloneInputChannels();
    /** The editor's point list of a route's curve pad (route 0 LOUD .. 10 PUNCH). */
    CurvePadPoints& routeCurvePoints (int route);
    /** Stand-alone only: the device, rate, buffer and channel dialog on the holder's devices.
        Opened for a reason (playback refused, no input), it says so above the selector: the
        roll's toast sits where the window opens. An open window is brought forward with the
        new reason. */
    void showAudioSettingsDialog (const juce::String& reasonTitle = {}, const juce::String& reasonLine = {});
    /** The open audio settings dialog, or null. */
    juce::DialogWindow* getAudioSettingsDialog() const noexcept { return audioSettingsDialog.getComponent(); }
    /** Makes the stand-alone device manager one of the caller's (tests sing into the editor
        through a device of their own); null returns to the holder's. */
    void useStandaloneDeviceManager (juce::AudioDeviceManager* devices) noexcept { standaloneDevicesOverride = devices; }
    /** Whether the stand-alone application's audio device can play: none open, one that stopped
        or never started, or one that runs. Inside a host (and without a device manager to ask)
        the host's audio always counts as running. */
    enum class AudioOutputState
    {
        running,
        noDevice,
        deviceStopped
    };
    AudioOutputState getAudioOutputState() const;
    /** Starting playback without a running device would only pretend to play: says why, opens
        the audio settings and answers true (refused). False when playback may start. */
    bool refusePlaybackWithoutAudio();
    /** Says why nothing can play (a toast and the audio settings window with the reason). */
    void explainNoAudio (AudioOutputState state);
    /** The transport chip's state text as the header paints it ("PLAYING", "DAW", "IDLE", "NO AUDIO"). */
    juce::String getTransportChipText() const;
    /** Whether the play button shows the playing state (its pause bars). */
    bool isPlayButtonShowingPlaying() const noexcept { return playButton.playing && playButton.audioRunning; }
    /** Where the header painted the transport chip; empty when it did not fit. */
    juce::Rectangle<float> getTransportChipBounds() const noexcept;
    /** The tooltip the editor's window shows now, empty when none shows. */
    juce::String getShownTooltip();
    static constexpr int kTooltipDelayMs = 700;

    /** The header's height: one row, or two when the centre block does not fit beside the others. */
    int getHeaderHeight() const noexcept { return headerHeight; }

    /** Arms or disarms voice takes; arming without voice input asks for it first (no window). */
    void setVoiceRecordArmed (bool armed);
    /** Ends the note the voice holds on channel 16 (note-off, bend centre, pressure 0); nothing
        when none is held. */
    void sendVoiceAllNotesOff();
    /** The round-trip latency probe: note 81 on channel 16 at full velocity, or its note-off. */
    void sendRoundTripTestNote (bool on);

    //==============================================================================================
    // Voice takes (GlimmerodeAudioProcessorEditorVoiceTake.cpp).
    using TakeRouteFunction = std::function<float (const VoiceFrameIn&)>;
    /** The tick's voice step: stand-alone takes follow the transport, the engine is muted during
        playback, the tuning targets, and the live pitch marker beside the keys. */
    void voiceTimerStep();
    /** Stand-alone only: opens a take file on the holder's device; on failure says why and opens
        the audio settings. */
    void startVoiceTake();
    /** Closes a stand-alone take file and releases the voice. */
    void finishVoiceTake();
    /** Ends the stand-alone take as the transport or the disarm asks, then lets live input go on. */
    void endVoiceTakeAndResumeLiveInput();
    /** A route's value for stored frames, with state of its own for one print. */
    TakeRouteFunction makeTakeRouteFunction (int routeIndex);
    /** The first route that is on and sends to this target, or an empty function. */
    TakeRouteFunction takeRouteFunctionForTarget (int target);
    /** The roll's point densities for printing at the tempo from the expression spacing. */
    void updatePrintRates (double tempo);
    /** The controller routes of the frames into the sketch's lanes, replacing the frames' span. */
    void printVoiceLanes (const std::vector<VoiceFrameIn>& frames);
    /** One frame of the live trace from the engine's held note, smoothed pitch and route values. */
    void appendLiveTraceFrame();

    //==============================================================================================
    // Take printing (GlimmerodeAudioProcessorEditorTakePrint.cpp): gated stretches of a take's
    // frames become notes while it records; an ended take prints its hits and lanes and is scanned.
    std::unique_ptr<EditorTakeTiming> takeTiming;   // by pointer: only the take code sees its state

    /** A take starts: the state resets and the loop the take's beats wrap in is read. */
    void beginTakeTiming();
    double wrapTakeBeat (double beat) const;
    double takeSampleToBeat (std::int64_t samplePos) const;
    /** Prints every gated stretch that closed since the last call; `final` also prints the open one. */
    void flushTakeSegments (bool final);
    void placeTakeSegment (std::int64_t first, std::int64_t last);
    void printTakeChunk (const std::vector<VoiceFrameIn>& chunk);
    /** The voice panel's print command: the loaded audio file, analysed in the background, lands
        as notes and lanes at the playhead. */
    void printAudioFileAtPlayhead();

    //==============================================================================================
    // The singer's profile, voice presets and the route slots (GlimmerodeAudioProcessorEditorVoiceFiles.cpp).

    /** The current profile into the tracker and the engine. */
    void applyVoiceProfile();
    /** The current profile into "VoiceProfile.xml"; a failed write keeps the old file. */
    void saveCurrentVoiceProfile();
    /** Reads "VoiceProfile.xml" (and the named profile it names) and applies it; the constructor's. */
    void loadCurrentVoiceProfile();
    /** Saves the current profile under a cleaned name; true when the named file was written. */
    bool saveVoiceProfileAs (const juce::String& name);
    /** Reads a named profile over the current one, applies and saves it; false when there is no such
        profile file or it is not a profile. */
    bool loadVoiceProfileFile (const juce::String& name);
    /** The route slots as "3,0,5". */
    juce::String routeSlotsToString() const;
    /** Replaces the route slots by those the text lists, then mirrors them into the processor. */
    void setRouteSlotsFromString (const juce::String& text);
    /** Takes the slots and spacing back from the processor after a state load. */
    void restoreRouteSlotsAndSpacing();
    /** Writes every voice-panel setting to the file; says so on the roll either way. True when written. */
    bool saveVoicePreset (const juce::File& file);
    /** Applies a preset; a silent load shows nothing and leaves voice input as it is. False for a
        file that is not a voice preset. */
    bool loadVoicePreset (const juce::File& file, bool silent);
    /** The "Save voice preset" chooser, starting at "MyVoice.gvp" in the presets folder. */
    void saveVoicePresetAs();

    // The voice window's settings, kept here so that they outlive it (message thread only).
    int style = 1;                  // Style box id 1..5
    int keySel = 100;               // Key box id: 100 follows the roll, 1..12 C..B
    int scale = 1;                  // Scale box id 1..8
    int curvePreset = 1;            // dynamics-curve preset id 1..6
    int scaleSel = 1;               // 0 chromatic, 1 the roll's scale highlight, 2..8 a scale id
    int tuneKeyRoot = 0;            // 0..11
    bool anchorQuiet = true;        // the loudness range's bottom rides the note gate
    bool gateSame = true;           // NOTE OFF follows NOTE ON
    int tuneBindSource = -1;        // -1 always on, 0 MIDI key, 1 middle mouse, 2 Ctrl, 3 Alt
    bool tuneBindHold = true;
    bool tuneBindLatched = true;
    bool tuneBindLastDown = false;
    bool recNotes = true, recExpr = true, recTrigs = true;
    bool monNotes = true, monExpr = true, monTrigs = true;
    bool scan = false, flatNotes = false;
    bool previewMonitor = false;    // voice input is on
    bool panelReleasesHeldVoiceNote = true;   // a voice panel that opens ends the note held before it
    bool previewPlayback = true;
    bool voiceTrace = true;         // the roll's "Live trace", mirrored on every voice step
    bool voiceRecordArmed = false;   // voice takes record while the transport runs
    bool voiceInputOn = false;      // voice mode: asked for by the mic button or an armed take
    bool voiceInputWaitsForInput = false;   // asked for on a device without an input: goes on once one is picked
    bool recNotesOff = false;
    bool triggersActiveRemembered = false;
    // The TRIG page's pads and its open kit: a rebuilt or reopened voice panel shows them again.
    std::vector<TriggerPad> voiceTriggerPads;
    juce::File voiceKitFile;
    float cardAudio = 1.75f, cardVowel = 0.7f, cardPitch = 1.05f;
    int stripExtra = 0;             // unscaled pixels added to the card row
    bool stripPinned = false;
    std::vector<int> routeSlots;    // the routes listed on ROUTES, in display order
    int exprSpacingMs = 15;
    std::array<int, 11> routeSpacingMs {};
    CurvePadPoints PadDyn, PadLoud, PadMouth, PadNoise, PadTongue, PadJaw, PadPitch, PadGrowl, PadReso, PadBend, PadClip, PadPunch;
    VoiceProfile currentVoiceProfile;
    float rememberedPitchLow = 0.0f, rememberedPitchHigh = 0.0f;
    juce::String lastTakeFile;
    // The File menu and the file commands (GlimmerodeAudioProcessorEditorFileMenu.cpp).
    /** The File menu's item ids. */
    enum FileMenuItem
    {
        fileMenuImportMidi = 1,
        fileMenuNewWorkspace = 16,
        fileMenuUndo = 4,
        fileMenuRedo = 5,
        fileMenuMergeMidi = 13,
        fileMenuOpenSketch = 20,
        fileMenuSaveSketch = 21,
        fileMenuExport = 23,
        fileMenuOpenTemplate = 26,
        fileMenuSaveTemplate = 27,
        fileMenuWhatsNew = 28,
        fileMenuReportProblem = 29,
        fileMenuScanAudio = 7,
        fileMenuClearScan = 8,
        fileMenuImportImage = 10,
        fileMenuClearImage = 11,
        fileMenuHelp = 14
    };

    /** The File menu as it reads now (undo and redo enabled by the note store). */
    juce::PopupMenu buildFileMenu();
    /** Runs a File menu item; 0 (dismissed) and unknown ids do nothing. */
    void handleFileMenuResult (int result);
    void launchImportMidiChooser() { midiImport.launchImportMidiChooser(); }
    void launchMergeMidiChooser() { midiImport.launchMergeMidiChooser(); }
    /** Opens the Export Audio card, or says why it cannot. */
    void exportAudioFile() { audioExport.exportAudioFile(); }
    AudioExportCommands& getAudioExport() noexcept { return audioExport; }

    /** Opens the What's New panel over the editor, on the News tab when asked and there is news;
        does nothing while one is open. */
    void showWhatsNew (bool openOnNews);
    /** The maker's support page with the running version, the system's name and the wrapper in its query. */
    juce::URL supportPageUrl() const;
    /** The system's name as the support page knows it: the Windows versions by name, any other
        system "Unknown OS". */
    static juce::String supportOsName (juce::SystemStats::OperatingSystemType type);
    void openSupportPage();
    /** Asks before clearing the workspace; the answer goes to newWorkspace. */
    void confirmNewWorkspace();
    /** Confirmed: notes, lanes, cues, hosted synth, effects and mappings go; the built-in synth
        sounds; the view starts over. Cancelled: nothing changes. The card goes either way. */
    void newWorkspace (bool confirmed);

    /** The Settings button's menu as it reads now (Audio Settings and Fullscreen only stand-alone). */
    juce::PopupMenu buildSettingsMenu();
    void handleSettingsMenuResult (int result);
    /** The Record button's right-click menu: "Notes" ticked while MIDI recording is armed. */
    juce::PopupMenu buildRecordOptionsMenu();
    void handleRecordOptionsResult (int result);
    /** The ids of the lanes the record options listed when they were last built, in menu order. */
    std::vector<int> recordOptionsLaneIds;

    /** Re-times notes, lanes, cues and the loop end from the recorded to the performed tempo in one
        undo step; with setTempoToo the tempo follows (stand-alone) or the user is told to set it. */
    void applyTempoStretch (double recordedBpm, double performedBpm, bool setTempoToo);
    /** The metronome popup as it opens: the processor's click sound and volume, sized to the scale. */
    std::unique_ptr<MetronomeVolumePopup> makeMetronomePopup();

    /** Scan Audio: a chosen file (not a folder) is confirmed first; the scan starts at the
        processor's tempo (120 when it has none) from beat 0. */
    void onScanAudioFileChosen (const juce::File& chosen);
    void onScanAudioConfirmed (bool confirmed, const juce::String& path, double tempo);
    /** Import Image: a chosen image becomes the roll's overlay; anything else changes nothing. */
    void onOverlayImageChosen (const juce::File& chosen);
    /** The roll's Stretch panel, its tempo fields at the current tempo, re-timing by applyTempoStretch. */
    void openStretchPanel();
    /** Shows a learned plug-in parameter's controller lane (made when missing) in the roll's expression editor. */
    void showParameterLane (int index, const juce::String& name);

private:
    /** Puts a confirmation card over the whole editor, hiding the plug-in window while it is up. */
    void showConfirmation (std::unique_ptr<ConfirmDialog> dialog);
    /** Takes the card down (deleted once its handler has returned) and shows the plug-in window again. */
    void dismissConfirmation();

    friend class GlimmerodeAudioProcessorEditorTestAccess;

    void timerCallback() override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;

    // Stages of the tick, in the order it runs them.
    void standaloneWindowStage();
    void padFeatureStage();
    void feedbackStage();
    void filePlaybackFramesStage();
    void firstRunMidiInputStage();
    void mpeConfigurationStage();
    void inputNoteStage();
    void liveVoiceStage();
    void voiceKeepAliveStage();
    void filePlaybackNoteOffStage();
    void onceASecondStage();
    void themeStage();
    void headerWidgetStages();
    void newsStage();
    void whatsNewStage();
    void quickStartStage();
    /** While the roll's Quick Start card is open, the card stands above a mixer panel that would
        cover its tabs or scale buttons; the mixer stays open and comes above the roll again when
        the card closes. While a roll panel with a backdrop is open, the mixer lies under it. */
    void quickStartCardAboveMixerStage();
    /** A roll panel with a backdrop (Export, Preferences, Playback Settings, ...) is open. */
    bool rollBackdropShown() const;
    bool mixerAboveRoll() const;
    /** Puts the mixer under a backdrop's roll (true) or lets it take presses again (false). */
    void placeMixerUnderBackdrop (bool under);
    /** The roll's painting of the mixer under its backdrop (the roll's pixels). */
    void paintMixerUnderBackdrop (juce::Graphics& g);
    /** A press on the Quick Start card: the card comes above a mixer that lies over it. */
    void bringQuickStartCardForward();
    void transportAndTempoStages();
    void voiceCountStages();
    void builtInSynthKeysStage();
    void statusBarStage();
    /** Stand-alone only: follows the audio device; playback that lost its device stops. */
    void audioOutputStage();
    /** The status bar's word on a missing or stopped device; empty while audio runs. */
    juce::String audioOutputNotice() const;
    void layoutStatusBar();
    void hostedSynthEditorStage();
    struct PlayheadSample
    {
        bool moving = false;
        bool triggerMode = false;
        bool hostPlaying = false;
        double position = 0.0;
    };
    PlayheadSample samplePlayhead() const;
    void playheadStage (PlayheadSample sample);
    void repaintPlayhead (bool moving, double position);
    void spaceHandOff();
    void standaloneMidiInputWatch();

    // The record pipeline.
    void voiceTakeStage();
    void closeVoiceTake();
    void controllerTargetStage();
    void recordedNoteStage();
    void controllerPointStage();
    void laneLearnStage();
    bool isVoiceModeOn() const noexcept { return voiceInputOn; }

    // The view exchange.
    void viewExchangeStage();
    void pushRestoredViewIntoRoll();

    // Stand-alone window and the hosted synth's editor.
    void hideStandaloneOptionsButton();
    void installStandaloneServices();
    void removeStandaloneServices();
    void growForHostedEditor (juce::Component& pluginEditor);
    /** What the synth tab button reads: from the roll the sounding instrument (the hosted plug-in's
        name, "Sampler", "Built-in Synth", else "Synth"), from the synth view "Piano Roll". */
    juce::String synthTabLabel() const;

    // Construction steps.
    void copyViewStateIntoRoll();
    void applySizeLimits();
    void installHeaderWidgets();
    void linkProcessorAndRoll();
    void installContent();
    void installRollRequests();
    void installSynthPageCallbacks();
    void toggleSynthDetached();
    void restoreSavedViewState();
    void writeViewStateBack();

    // Layout.
    /** The right edge of the logo with its version block (header coordinates). */
    float brandBlockRight() const;
    void layoutHeader (int width);
    void layoutContent (int width, int height);
    int tempoDisplayWidth() const;

    // Header callbacks and requests (menus and dialogs arrive with their own features).
    void undo();
    void redo();
    void toggleFollow();
    void toggleReveal();
    void toggleMute();
    void toggleMetronome();
    void setTempo (double bpm);
    void toggleLocalPlayback (double beat);
    /** The Record button's click: flips the MIDI record arm and gives the roll the keyboard focus. */
    void toggleMidiRecordArm();
    /** Flips the MIDI record arm and the button's look, leaving the focus where it is. */
    void flipMidiRecordArm();
    void refreshMicButton();
    void fillRouteSlotsFromEngine();
    /** The constructor's voice set-up: "Default.gvp" for an instance's first editor, otherwise the
        route slots from the engine; then the current profile. */
    void loadVoiceSetupAtStart();
    void showFileMenu();
    void installFileCommands();
    void showSettingsMenu();
    void showSynthTabMenu();
    void showRecordOptionsMenu();
    void showMetronomePopup();
    void showHostedPluginPage();
    void showBuiltInSynth();
    void showBuiltInSampler();
    /** Makes the sampler (true) or the synthesizer the sounding built-in instrument and shows its page. */
    void showBuiltInPage (bool sampler);
    /** Unloads any hosted plug-in and makes the built-in synthesizer the sound source with cleared
        parameter mappings, then shows its page. */
    void chooseBuiltInSynth();
    /** The synth menu's sampler entry: unloads any hosted plug-in and makes the built-in sampler the
        sound source (the mappings stay), then shows its page. */
    void chooseBuiltInSampler();
    /** Closes the hosted plug-in's window and editor, then unloads it. */
    void unloadHostedPlugin();
    void paintSynthNotice (juce::Graphics& g);
    void closeSynthNotice();
    void appendEditorLogLine (const juce::String& text);
    void resetEditorSize();

    //==============================================================================================
    // Members in construction order; the destructor runs the other way.
    bool perfOverlayEnabled = false;
    Tab activeTab = Tab::pianoRoll;
    struct MpeNoticeState
    {
        bool visible = false;
        bool dontShowAgain = false;       // the card's "Don't show again" tick
        bool shownInThisEditor = false;   // the synth view raises it by itself once per editor
        float animation = 0.0f;           // fades the card in
    } mpeNotice;
    std::unique_ptr<ModalOverlay> mpeNoticeOverlay;
    GlimmerodeAudioProcessor& processorRef;
    FxMixerPanel mixerPanel;
    SynthTabButton synthTabButton;
    FileButton fileButton;
    UndoRedoButton undoButton, redoButton;
    SettingsButton settingsButton;
    FullscreenButton fullscreenButton;
    MixerNavButton mixerButton;
    FollowButton followButton;
    RevealButton revealButton;
    RecordButton recordButton;
    MicButton micButton;
    PlayButton playButton;
    SoundButton soundButton;
    BpmDisplay bpmDisplay;
    MetronomeButton metronomeButton;
    juce::Rectangle<float> transportGroupBounds;
    OutputModePill outputModePill;
    StatusBar statusBar;
    juce::Rectangle<int> statusArea;
    std::unique_ptr<SmartZOrderListener> zOrderListener;
    NativeFileChooserLauncher chooserLauncher;
    AlertWindowMessages userMessages;
    std::unique_ptr<juce::Component> whatsNewDialog;
    juce::uint32 timerStartMs = 0;
    std::unique_ptr<PianoRollEditor> pianoRoll;   // by pointer: the editor's includers need not see the roll
    HostedPluginEditor hostedPluginPage;
    SketchFileCommands sketchFiles;
    TemplateFileCommands templateFiles;
    MidiExportCommands midiExport;
    MidiImportCommands midiImport;
    AudioExportCommands audioExport;
    BuiltInSynthPanel synthPanel;
    BuiltInSamplerPanel samplerPanel;
    BuiltInSynthShell builtInSynthShell;
    std::unique_ptr<FloatContentHost> detachedSynthContent;
    std::unique_ptr<DetachedSynthWindow> detachedSynthWindow;
    bool stripControlsLent = false;   // the shell's visibility the strip's controls last followed
    ParamMappingStrip parameterStrip;
    bool isFullscreen = false;
    int sizeLimitsScalePercent = 100;   // the UI scale the size limits were last set for
    struct ToldWindowManager
    {
        std::uintptr_t window = 0;
        juce::Rectangle<int> bounds;
        NativeWindows::SizeHints hints;
    } toldWindowManager;   // the stand-alone window's limits as last told to the window manager

    /** Tells the window manager the stand-alone window's limits again whenever the window moves
        or takes a new size: the framework writes the window's hints without them each time the
        app moves or sizes it, so they must follow that very change, not a later tick. */
    class WindowLimitsKeeper final : private juce::ComponentListener
    {
    public:
        explicit WindowLimitsKeeper (GlimmerodeAudioProcessorEditor& owner) : editor (owner) {}
        ~WindowLimitsKeeper() override { follow (nullptr); }
        /** Listens to this window from now on (nullptr: to none). */
        void follow (juce::Component* window);

    private:
        void componentMovedOrResized (juce::Component& window, bool, bool) override;

        GlimmerodeAudioProcessorEditor& editor;
        juce::Component::SafePointer<juce::Component> followed;

        JUCE_DECLARE_NON_COPYABLE (WindowLimitsKeeper)
    };
    WindowLimitsKeeper windowLimitsKeeper { *this };
    void parentHierarchyChanged() override;
    std::unique_ptr<EditorFullscreenRestore> fullscreenRestore;
    InputRecorder* recorder = nullptr;
    VoiceEngine* voiceEngine = nullptr;
    VoiceCalibration* voiceCalibration = nullptr;
    double voiceTempo = 120.0;
    std::unique_ptr<DeviceStateSaver> deviceStateSaver;   // stand-alone only: stores the device setup on change
    std::unique_ptr<juce::FileChooser> voicePresetChooser;
    std::unique_ptr<VoiceSettingsWindow> voiceSettingsWindow;
    juce::Component::SafePointer<juce::DialogWindow> audioSettingsDialog;
    juce::AudioDeviceManager* standaloneDevicesOverride = nullptr;
    /** Prepares the engine for live analysis at the rate with the live hop, its MIDI to the processor. */
    void prepareVoiceEngine (double rate);
    /** The one frame body for live input and takes: time base, engine, running calibration. */
    void installVoiceFrameCallback();
    std::unique_ptr<RoutingDialog> routingDialog;
    std::unique_ptr<ModeOnboardingDialog> modeOnboardingDialog;
    std::unique_ptr<MpeGuideDialog> activeGuideDialog;
    std::unique_ptr<SketchOpenDialog> sketchOpenDialog;
    std::unique_ptr<ConfirmDialog> activeDialog;
    UpdateBanner updateBanner;

    // Kept by the tick.
    std::uint64_t lastSeenNotesVersion = 0;
    juce::LookAndFeel_V4 menuLook;          // the editor's look; the tick keeps its menu colours on the theme
    EditorTickWatch watch;
    ControllerTake controllerTake;
    juce::String statusOverride;            // shown instead of the roll's hint while not empty
    juce::Rectangle<int> inlineEditBounds;  // the header's inline text field, empty when none
    AudioOutputState audioOutputState = AudioOutputState::running;
    int headerHeight = 48;                  // set by the layout: one or two rows
    int headerChipLimit = 0;                // the chip must end left of this x (set by the layout)
    bool whatsNewShown = false;             // the tick opens the panel by itself once per editor
    std::unique_ptr<GlassCallOutLookAndFeel> callOutLook;   // the editor's call-out boxes, made on first use
    juce::Component::SafePointer<juce::CallOutBox> metronomeCallOut;
    std::unique_ptr<EditorPaintState> paintState;
    // The header's buttons and the editor's other controls carry tooltips; the framework shows
    // them only through a tooltip window. A child of the editor, so that it exists wherever the
    // editor is shown, in a host's window as in the stand-alone app, and shows only the tips of
    // the editor's own window (a panel window keeps its own) outside the dialogs that show their
    // own tips.
    ScopedTooltipWindow tooltipWindow { this, kTooltipDelayMs };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlimmerodeAudioProcessorEditor)
};
