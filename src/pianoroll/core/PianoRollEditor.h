// The piano roll: one component that paints and edits the sketch. Its member functions are spread
// over src/pianoroll/ by concern (core, paint, mouse, view, panels, stamps, curves, tools). This
// header holds the class, its public interface, the layer painters and hooks that tests override and
// the concerns' members; the shared state and its plug-in state accessors come from
// core/RollSharedState.h, and the steps only the roll's own folders call are declared by concern in
// headers beside their code (core/RollCoordinateSteps.h, mouse/RollHitTestSteps.h, ...).
//
// Threading: message thread only. The roll reads the NoteSequence through its own copies
// (localNotes, localLanes), taken under the sequence's mutex when the store's version moved, and
// edits notes only through the sequence's operations. Fields written by other threads or by the
// editor window's tick are std::atomic.
#pragma once

#include <climits>

#include "model/CCLane.h"
#include "model/NoteData.h"
#include "pianoroll/core/PianoRollTypes.h"
#include "pianoroll/core/RollSharedState.h"
#include "processor/KeyNoteSettings.h"
#include "processor/SavedExpressionGradient.h"
#include "processor/SavedNoteDesign.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ConfirmDialog;
class CustomNoteSettingsDialog;
class GlimmerodeAudioProcessor;
class NoteSequence;
class ScaleHighlightDialog;
class ScanPanelsState;
class TuneDialog;
struct ButtonEdges;
struct GamepadState;
struct GrooveSettings;
struct MidiExportSource;
struct NoteToolState;

// The concerns' own state, each declared in a header beside its code.
struct RollCardBounds;
struct RollChopCache;
struct RollClipboards;
struct RollCurveRunner;
struct RollCurveTools;
struct RollCursors;
struct RollDesignPanel;
struct RollDropPreview;
struct RollExportPanel;
struct RollExpressionEditor;
struct RollFollowCamera;
struct RollGamepad;
struct RollGesture;
struct RollHelpOverlay;
struct RollHoverHints;
struct RollImageOverlay;
struct RollKeyboardState;
struct RollLayerShifts;
struct RollLfoEditing;
struct RollLfoOverlay;
struct RollLinkPanel;
struct RollMenuRequests;
struct RollNavigationView;
struct RollNoteDesignPanel;
struct RollNoteLayerCache;
struct RollNoteToolPreviews;
struct RollPaintCaches;
struct RollPaintOverlays;
struct RollPerformTake;
struct RollRecordingPanels;
struct RollSettingsPanels;
struct RollSpectrogramTrace;
struct RollStampTool;
struct RollTickState;
struct RollToolbarState;
struct RollVoiceTrace;

class PianoRollEditor : public juce::Component,
                        public juce::FileDragAndDropTarget,
                        public juce::SettableTooltipClient,
                        public juce::Timer,
                        public RollSharedState
{
public:
    //==============================================================================================
    // Design numbers of the view model.
    static constexpr int kNumKeys = 128;
    static constexpr int kTimelineMarginBars = 8;
    static constexpr int kVisibleEndMarginBeats = 4;
    static constexpr int kTimerPeriodMs = 33;
    static constexpr int kExpressionPanelChrome = 18;
    static constexpr int kPitchWheelCentre = 8192;

    /** The sections whose paint time is kept as a decaying peak, in report order. */
    enum PaintSection
    {
        sectionPrep = 0, sectionGrid, sectionGhosts, sectionSpectro, sectionImage, sectionHeadnav,
        sectionNotes, sectionLfo, sectionControl, sectionExpr, sectionDialogs, numPaintSections
    };

    /** A roll on the processor's note store; the editor sets the processor and the pointers into
        it right afterwards. The sequence must outlive the roll. */
    explicit PianoRollEditor (NoteSequence& sequence);
    ~PianoRollEditor() override;

    //==============================================================================================
    // Component, file drop and timer overrides.
    void paint (juce::Graphics& g) override;
    /** Empty: every layout value is computed from the current bounds while painting. */
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void timerCallback() override;
    /** Routes a press to the first target that takes it: one fixed chain over the panels, the
        toolbar, the lanes and the note grid, where the current tool acts. */
    void mouseDown (const juce::MouseEvent& event) override;
    /** Hover: cursor, the two hint slots and the hover state the painters highlight. */
    void mouseMove (const juce::MouseEvent& event) override;
    /** Advances the gesture the press started: one fixed chain, first match wins. */
    void mouseDrag (const juce::MouseEvent& event) override;
    /** Commits and resets the gesture, ends its auditions, then re-bases a stacked primary note. */
    void mouseUp (const juce::MouseEvent& event) override;
    /** The Stamp tool steps its chord, family or inversion; other tools leave the wheel alone. */
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    //==============================================================================================
    // Links to the rest of the system, set by the editor window after construction.
    void setProcessor (GlimmerodeAudioProcessor* owner) noexcept { processor = owner; }
    GlimmerodeAudioProcessor* getProcessor() const noexcept { return processor; }
    /** The processor's performance-overlay switch and its total paint peak (ms). */
    void setPaintTimingFields (std::atomic<bool>* overlayEnabled, std::atomic<float>* totalMs) noexcept;

    /** Called with a start beat to start the plug-in's own playback, with 0 while it runs to stop. */
    std::function<void (double)> onTogglePlayback;

    //==============================================================================================
    // What the editor window reads, writes and asks of the roll (PianoRollEditorRequests.cpp).
    /** The Space action: starts the plug-in's own playback at the marker, or stops it; refused with
        a toast while the output is disabled. */
    void togglePlayback();
    void showToast (const juce::String& title, const juce::String& message);
    void toastOutputDisabled();
    void toastPauseHost();
    const juce::String& getToastTitle() const noexcept;
    const juce::String& getToastMessage() const noexcept;
    /** The status-bar hint: a status text until it expires, else the hint of the widget under the
        mouse, else that of the grid item under it, else the current tool's hint; the icon (null
        for none) through the second output. */
    juce::String getStatusHint (const juce::Image*& icon);
    void setFollowMode (int mode) noexcept;
    void setTimeSignature (int numerator, int denominator) noexcept { gridState.timeSigNumerator = numerator; gridState.timeSigDenominator = denominator; }
    /** A meter chosen by the user (fromHost false) or reported by the host: refuses a numerator outside
        1..32 or a denominator that is not 1, 2, 4, 8, 16 or 32, and any change while something plays
        (with a status text); otherwise stores it in the processor too, and a chosen one ends following
        the host. True when the roll's meter now equals the pair. */
    bool setTimeSignature (int numerator, int denominator, bool fromHost);

    std::function<void()> onOpenMidiSettings;
    std::function<void (juce::Rectangle<int>)> onStatusArea;
    std::function<void()> onUnloadSynthView;
    std::function<void()> onToggleFullscreen;
    std::function<bool()> isFullscreenActive;

    //==============================================================================================
    // The Export panel (src/pianoroll/view/PianoRollExportPanel.cpp) and what the exports read of
    // the roll. The panel is painted over the roll's content and takes the roll's input while open;
    // its handlers answer true when the event ended at the panel.
    static constexpr int kExportTabMidi = 0, kExportTabAudio = 1, kExportTabSketch = 2;
    static constexpr int kExportFollowOutputMode = -1, kExportStandardMidi = 0, kExportMpeMidi = 1;

    /** The File menu's "Export...": the format follows the output mode again; the tab is kept. */
    void openExportPanelFromMenu();
    bool keyPressed (const juce::KeyPress& key) override;

    /** What the MIDI exports of this roll write: the store's notes and lanes, the processor's
        settings, the roll's time signature and the panel's MPE settings. */
    MidiExportSource collectMidiExportSource() const;
    /** The sketch written into the temporary folder, plain or MPE; an empty file when nothing was
        written (no notes). The caller never deletes it. */
    juce::File exportMidiFile();
    juce::File exportMpeMidiFile();

    /** Where playback wraps: kLoopEndDisabled while the loop marker is ghosted, else the content's
        end (a manual end when set, 4 bars without notes, else the last note end rounded up to a bar). */
    double getLoopEndBeat() const;
    /** The earliest start and latest end of the selected notes that exist; false (outputs left
        alone) when there are none. */
    bool getSelectionBeatRange (double& startBeat, double& endBeat) const;

    /** Installed by the editor: "Export to File..." with the format, "Export Audio...", "Save Sketch...". */
    std::function<void (int format)> onExportMidi;
    std::function<void()> onExportAudio;
    std::function<void()> onSaveSketch;

    //==============================================================================================
    // The copy of the note store.
    /** Copies notes and lanes when the store's note version moved since the last copy. */
    void syncNotesFromModel();
    const std::vector<NoteData>& getLocalNotes() const noexcept { return localNotes; }
    const std::vector<CCLane>& getLocalLanes() const noexcept { return localLanes; }

    //==============================================================================================
    // The view: coordinates, grid and scale, the view state (mirrored into the processor by the
    // editor's tick) and the tool.
    float beatToX (double beat) const noexcept;
    void updateKeyColumnWidth();
    double getPitchDivisionStep() const noexcept;
    int getScaleMaskBits() const noexcept;
    /** Stores the three values unclamped and repaints the whole roll. */
    void setScaleHighlight (bool on, int root, int mode);
    /** Stores the four values unclamped (the next paint clamps) and syncs the note copy. */
    void setViewState (float newScrollBeat, float newScrollKey, float newHorizontalZoom, float newVerticalZoom);
    PianoRollTool getTool() const noexcept { return tool; }
    /** Restores the tool without the side effects of picking it from the toolbar. */
    void setToolValue (PianoRollTool newTool) noexcept { tool = newTool; }

    /** Shows a one-line status text until durationMs from now and repaints. */
    void showStatusText (const juce::String& text, int durationMs);
    /** Takes the grid opacity and grid tone of the current theme (or the user's per-theme values). */
    void applyThemeGridLook();
    void setGrooveSettings (const GrooveSettings& g);
    /** Takes the playback groove back from the store (undo, redo and the hold revert use it). */
    void loadGrooveFromSequence();
    const GrooveSettings& getGrooveSettings() const noexcept;

    //==============================================================================================
    // Note edits of the roll.
    /** Inserts (time, value) before the first point at or after that time, shifting the LFO and
        chop anchors at or after it; into an empty curve it also adds the start point (0, 0) and
        an automatic end point (1, value) where they are not too close. Publishes once. */
    void insertPitchPoint (int noteId, double time, double value);

    /** The key's custom name when it has one, else the note name ("C5" for 60). */
    juce::String getKeyLabel (int note) const;

    // What a new note takes from the roll.
    /** The theme's note colours, marked as following the current design. */
    void applyCurrentDesignToNote (int noteId);
    /** The key's colour when its notes are coloured automatically. */
    void applyKeyColourToNote (int noteId, int key);

    //==============================================================================================
    // The Visualizer windows over the note grid (src/pianoroll/tools).
    std::vector<std::unique_ptr<juce::Component>> visualizerWindows;   // at most six
    /** Opens one more Visualizer over the note grid; refused while six are open or without a processor. */
    void showVisualizer();
    /** The Visualizer key: with closeAll every Visualizer closes; otherwise one more opens and the
        newest locks to the selected note with the lowest id. */
    void toggleOscilloscope (bool closeAll);

    //==============================================================================================
    // What the editor's tick exchanges with the roll and asks of it on every tick
    // (src/pianoroll/core/PianoRollExchange.cpp). The view values mirror keys of the plug-in state.

    static constexpr double kLoopEndDisabled = 999999.0;

    RollJoinSettings getJoinSettings() const noexcept { return { quickSettings.joinLength, quickSettings.joinRandom, quickSettings.joinRandomMin, quickSettings.joinRandomMax }; }
    void setJoinSettings (const RollJoinSettings& j) noexcept;

    RollLookSettings getLookSettings() const noexcept { return { displaySettings.noteWidthFactor, displaySettings.pitchPointSize, displaySettings.playheadColour, displaySettings.playheadOpacity, displaySettings.playheadThickness }; }
    void setLookSettings (const RollLookSettings& look) noexcept;

    void setSavedDesigns (std::vector<SavedNoteDesign> designs) { noteLook.savedDesigns = std::move (designs); }
    void setSavedExpressionGradients (std::vector<SavedExpressionGradient> g) { noteLook.savedGradients = std::move (g); }
    void setKeyNoteSettings (std::map<int, KeyNoteSettings> settings) { noteLook.keyNoteSettings = std::move (settings); }

    RollTuningSnap getTuningSnap() const noexcept { return { tuningState.tuneSnapOn, tuningState.tuningPresetIndex, tuningState.tuneSnapHz }; }
    void setTuningSnap (const RollTuningSnap& t) noexcept;
    /** Takes the chosen tuning preset into the roll's tuning state. */
    void applyTuningPreset();

    /** The stand-alone MIDI-input panel; while it shows, the editor keeps the enabled inputs. */
    bool midiInputPanelOpen = false;

    // Per-tick services.
    void advanceToast();
    void toastMaxPolyphony();
    void toastStuckNotes();
    void toastPitchModeNeeded();
    void revertHeldPreview();
    void firePendingMenus();
    void advanceOverlayAnimation();
    /** The chord or key at the playhead for the status bar; empty when there is none. */
    juce::String getChordKeyReadout() const;
    /** True while any of the roll's own panels, cards or tool dialogs shows. */
    bool isAnyPanelOpen() const noexcept;
    /** True from the press to the release of any drag of the roll: its own note, point, selection,
        scroll and panel drags, the navigation view's, and the expression editor's. */
    bool isGestureActive() const noexcept;
    /** Opens the Help panel as the Quick Start once when it waits to be shown; true when it opened. */
    bool showQuickStartIfPending();

    //==============================================================================================
    // The roll's own tick (PianoRollTimer.cpp), toasts and deferred actions (PianoRollToasts.cpp),
    // the pitch grid control and the helpers other parts call on new and recorded notes.
    void setTickClocks (RollTickClocks clocks) { tickClocks = std::move (clocks); }
    /** The controller lane of a learned plug-in parameter (made once), shown in the expression editor. */
    void ensureParameterLane (int parameterIndex, const juce::String& name);
    void openRecordingPanel();
    /** Takes the processor's record arm at once: its edges open and close the lane panel under the
        "REC ARMED" chip, and the tick runs while armed, for the chip's pulse. */
    void takeRecordArm();
    /** The computer keyboard as MIDI: the releases of its notes, found by asking for the keys. */
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType cause) override;
    /** The note menu for the pending request and the pitch-point menu. Virtual so that the
        deferred requests can be observed without a menu. */
    virtual void showNoteContextMenu();
    virtual void showPitchPointMenu (int noteId, int pointIndex, float x, float y);

    /** A voice take starts: the roll forgets the trace of the previous one and keeps which
        controller the new frames' routed value holds. */
    void beginVoiceFrames (int routeKind);
    /** What a take's trace routes: the expression kind (1 pressure, 2 slide, 3 pan, 4 lane) while
        the expression editor shows one, else -1. */
    int getVoiceTakeTarget() const noexcept;

    //==============================================================================================
    // Voice frames printed as notes (PianoRollVoiceTake.cpp).
    using TakeRouteFunction = std::function<float (const VoiceFrameIn&)>;
    /** Turns analysed frames with beat times into notes with pitch and expression curves; all its
        notes are one undo step and one publication. The route functions (may be empty) give the
        pressure, slide and pan curves. Returns the number of segments that became a note. */
    int placeVoiceTakeNotes (const std::vector<VoiceFrameIn>& frames, float gateOn, float gateOff, float autoTuneAmount,
                             float retuneMs, bool flatNotes, int transpose, float velLookaheadMs,
                             std::uint16_t tuneScaleMask, int tuneKeyRoot, TakeRouteFunction pressureFn,
                             TakeRouteFunction slideFn, TakeRouteFunction panFn, float velocityFloorDb,
                             float velocityCeilingDb);
    /** The live voice marker beside the keys, smoothed and raw pitch: stores both (-1 for none) and
        repaints the key column with its margin when either moved. */
    void setVoicePitchMarkers (float smoothed, float raw);

    const std::atomic<double>* tempoSource = nullptr;   // bpm, set by the editor

    //==============================================================================================
    // The live voice trace: frames of the take being sung (PianoRollVoiceFrames.cpp) and their
    // painter (PianoRollLiveTrace.cpp).
    static constexpr int kMaxVoiceTracePoints = 8192;
    /** Appends one frame (dropped once the take holds kMaxVoiceTracePoints) and repaints the 48 px
        strip around it; another route kind first turns the earlier routed values to -1. */
    void appendVoiceFrame (double beat, float heldPitch, float livePitch, float routedValue, int routeKind,
                           float pressure, float slide, float pan);
    bool isLiveTraceOn() const noexcept;
    /** The "Live trace" toggle; off empties the trace. */
    void setLiveTraceOn (bool on);

    //==============================================================================================
    // What the editor window's tick reads (the paint timing) and writes (the transport mirror).
    std::array<float, numPaintSections> paintSectionMs {};
    std::atomic<double> playheadBeat { 0.0 };
    std::atomic<bool> isPlaying { false };

    //==============================================================================================
    // The roll around the notes: scrolling, navigation, toolbars and the spectrogram trace.
    /** The 5 px column of the docked overview where `beat` lies, for repainting the playhead; empty
        while the overview floats or is hidden, or when the beat lies outside the timeline. */
    juce::Rectangle<int> getOverviewMarkerBounds (double beat) const noexcept;

protected:
    //==============================================================================================
    // Layer painters of the other concerns. Each returns at once when its layer is closed or empty
    // and stores the hit rectangles of what it drew. Virtual so that a roll can be observed layer
    // by layer without a display.

    // Painting (src/pianoroll/paint).
    virtual void paintCachedBackground (juce::Graphics& g);
    virtual void paintOutOfRangeShading (juce::Graphics& g);
    virtual void paintRuler (juce::Graphics& g);
    virtual void paintCueBar (juce::Graphics& g);
    virtual void paintNavigationStrip (juce::Graphics& g);
    virtual void paintNavigationPanel (juce::Graphics& g);
    virtual void paintToolButtons (juce::Graphics& g);
    virtual void paintNoteBodies (juce::Graphics& g);
    // The note canvas: background cache, note renderer and its decorations.
    virtual void renderBackground (juce::Graphics& g);
    virtual void renderNote (juce::Graphics& g, const NoteData& note, bool highlighted);
    virtual void paintPitchCurves (juce::Graphics& g);
    virtual void resetPanelHitRects();
    virtual void paintRampPanel (juce::Graphics& g);
    virtual void paintGestureTrail (juce::Graphics& g);
    virtual void paintBrushStroke (juce::Graphics& g);
    virtual void paintPositionMarkers (juce::Graphics& g);
    virtual void paintKeyColumn (juce::Graphics& g);
    // The roll around the notes (src/pianoroll/paint).
    virtual void paintActionToolbar (juce::Graphics& g);
    virtual void paintTracePreview (juce::Graphics& g);
    virtual void paintOverviewNotes (juce::Graphics& g, juce::Rectangle<float> area, double startBeat, double endBeat,
                                     int pitchLow, int pitchHigh);
    virtual void paintFollowNoteMarker (juce::Graphics& g);
    virtual void paintTuningLabels (juce::Graphics& g);
    virtual void paintSnapToolbar (juce::Graphics& g);

    // Menus, overlays and expression editor (src/pianoroll/view).
    virtual void paintPlaybackStrip (juce::Graphics& g);
    virtual void paintLoopRegion (juce::Graphics& g);
    virtual void paintExpressionEditor (juce::Graphics& g);
    virtual void paintLiveVoiceTrace (juce::Graphics& g);
    virtual void paintImageOverlayPanel (juce::Graphics& g);

    // Stamps, chords and scales (src/pianoroll/stamps).
    virtual void paintStampPreview (juce::Graphics& g);
    virtual void paintSelectionSummary (juce::Graphics& g);
    virtual void paintStampPanel (juce::Graphics& g);
    virtual void paintSaveAsPatternPanel (juce::Graphics& g);

    // Curve tools (src/pianoroll/curves).
    virtual void paintBrushSettingsPanel (juce::Graphics& g);

    // Side panels (src/pianoroll/panels).
    virtual void paintForeignNotes (juce::Graphics& g);
    virtual void paintSpectrogramHeatmap (juce::Graphics& g);
    virtual void paintSpectrogramPanel (juce::Graphics& g);
    virtual void paintNoteDesignPanel (juce::Graphics& g);
    virtual void paintHelpPanel (juce::Graphics& g);
    virtual void paintDesignPanel (juce::Graphics& g);
    virtual void paintExportPanel (juce::Graphics& g);
    virtual void paintPreferencesPanel (juce::Graphics& g);
    virtual void paintCameraPanel (juce::Graphics& g);
    virtual void paintScanAudioPanel (juce::Graphics& g);
    virtual void paintLinkPanel (juce::Graphics& g);
    virtual void paintLinkMergePreview (juce::Graphics& g);
    virtual void paintCCRecordPanel (juce::Graphics& g);
    virtual void paintMpeDefaultsPanel (juce::Graphics& g);
    virtual void paintRecordingPanel (juce::Graphics& g);
    virtual void paintTuningSnapPanel (juce::Graphics& g);
    virtual void paintSetPitchPanel (juce::Graphics& g);
    virtual void paintStretchPanel (juce::Graphics& g);
    virtual void paintPlaybackSettingsPanel (juce::Graphics& g);

    // Core overlays, cards and badges (src/pianoroll/core).
    virtual void paintCameraPath (juce::Graphics& g);
    virtual void paintBoxSelection (juce::Graphics& g);
    virtual void paintNoteTransformBox (juce::Graphics& g);
    virtual void paintPointTransformBox (juce::Graphics& g);
    virtual void paintCutLine (juce::Graphics& g);
    virtual void paintPitchPaintHeader (juce::Graphics& g);
    virtual void paintSpectrogramScanCard (juce::Graphics& g);
    virtual void paintCornerButtons (juce::Graphics& g);
    virtual void paintPluginDisabledCard (juce::Graphics& g);
    virtual void paintToast (juce::Graphics& g);
    virtual void paintKeyboardBanner (juce::Graphics& g);
    virtual void paintShortcutOverlay (juce::Graphics& g);
    virtual void paintDropPreview (juce::Graphics& g);
    virtual void paintSynthSwapConfirmation (juce::Graphics& g);
    /** Returns true when the badge was drawn in this frame. */
    virtual bool paintRecordArmedBadge (juce::Graphics& g);

    //==============================================================================================
    // Links to the rest of the system.
    NoteSequence* sequence;                                  // never null, never owned
    GlimmerodeAudioProcessor* processor = nullptr;           // null until the editor sets it
    std::atomic<bool>* perfOverlayEnabled = nullptr;         // inside the processor
    std::atomic<float>* paintTotalMs = nullptr;              // inside the processor

public:
    //==============================================================================================
    // What the editor window sets and opens besides.
    /** Told when the strip's free area changes; the editor window places its widget there. */
    std::function<void (juce::Rectangle<int>)> onStripFreeAreaChanged;
    /** The loop end frozen while the plug-in's own playback records; 0 when none was captured. */
    void setCapturedLoopEndBeat (double beat) noexcept { capturedLoopEndBeat = beat; }
    double capturedLoopEndBeat = 0.0;
    /** Game controller control (one reading per 16 ms from the editor, stand-alone only). */
    void handleGamepadInput (const GamepadState& state, const ButtonEdges& edges);
    /** Closes the hosted plug-in's window before the synth link changes under it. */
    std::function<void()> onBeforeSynthSwap;
    /** The editor lays itself out for a new UI scale; false: the roll resizes the editor itself. */
    std::function<bool()> onUiScaleRescale;
    /** A press landed on the open Quick Start card (the editor brings the card above what covers it). */
    std::function<void()> onQuickStartCardPressed;
    /** Paints, in the roll's pixels, what the window floats over the roll while a panel's backdrop
        covers the roll: it lies under the backdrop, dimmed as the roll is. */
    std::function<void (juce::Graphics&)> paintUnderBackdrop;
    /** A panel whose backdrop covers the whole roll is open. */
    bool backdropShown() const noexcept;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    // What the editor's top-bar menus open or reset in the roll.
    void openHelpPanel();
    /** Empties the Help panel's practice mini-roll, forgets its gesture and runs the roll's
        33 ms timer. */
    void restartHelpDemo();
    void openShortcutEditor();
    void openDesignPanel();
    void openPreferencesPanel();
    void openCameraPanel();

    /** The image overlay: loads a still (or animated GIF) image over the roll at the current scroll,
        false when the file is no image; clearing releases it. */
    bool loadOverlayImage (const juce::File& file);
    bool hasOverlayImage() const noexcept;
    void clearOverlayImage();

    /** Back to the shortest timeline (64 beats), however far notes reached. */
    void resetTimelineLength();

    /** Reads and inverts the lane's entry of laneRecordArmed (an absent entry becomes true). */
    bool isLaneRecordArmed (int laneId) const;
    void toggleLaneRecordArm (int laneId);

    /** The Stretch panel: opens it with both tempo fields ("from", "to") at `tempo`; applying
        (mode 1 "Stretch", 2 "Stretch" and set the tempo, 0 cancel) calls onStretchMidi with the
        two tempos when both are 1 or more and closes the panel. */
    void openStretchPanel (double tempo = 120.0);
    std::function<void (double recordedBpm, double performedBpm, bool setTempo)> onStretchMidi;
    std::unique_ptr<juce::TextEditor> stretchFromField, stretchToField;

    /** The note tools' state, made on first use. */
    NoteToolState& getNoteToolState();

    /** Where the Perform tool's live take reads the mouse; empty: the framework's mouse position. */
    std::function<juce::Point<float>()> performMouseSource;
    /** The spectrogram image revision the roll last drew (-1: none; empty before the first look). */
    std::optional<int> spectrogramRevisionSeen;

protected:
    PianoRollTool tool = PianoRollTool::pencil;   // "uiTool"

    // Copies of the note store.
    std::vector<NoteData> localNotes;
    std::int64_t localNotesVersion = -1;          // -1: never copied
    std::vector<CCLane> localLanes;
    std::int64_t localLanesVersion = 0;

    // The clocks the tick reads (PianoRollTimer.cpp); its own state is the tick concern's.
    RollTickClocks tickClocks;

    // Dialogs the roll owns as its children.
    std::unique_ptr<ConfirmDialog> tuningConfirmDialog;
    std::unique_ptr<TuneDialog> tuneDialog;     // the one Tune dialog, of either launcher
    std::unique_ptr<CustomNoteSettingsDialog> keyNoteDialog;   // the open key dialog

    /** Fits the view to the selected notes, or to all notes when none is selected. */
    void zoomToFit();

    /** Hands the file to the window system's drag (copy only); `whenDone` runs once it is over.
        Virtual so that a drag-out can be observed without one. */
    virtual void startExternalFileDrag (const juce::File& file, std::function<void()> whenDone);

    void mouseExit (const juce::MouseEvent& e) override;
    void mouseMagnify (const juce::MouseEvent& e, float scaleFactor) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** Shows a menu of the roll at the mouse; tests set it to read (and choose from) the menu instead. */
    std::function<void (const juce::PopupMenu&)> rollMenuShown;
    void showRollMenu (const juce::PopupMenu& menu);
    /** Shows a roll menu at a roll point, asynchronously; a dismissed menu calls nothing. Virtual
        so that a test takes the menu instead of a window. */
    virtual void showRollMenu (juce::PopupMenu menu, juce::Point<int> at, int minimumWidth,
                               std::function<void (int)> onResult);

    virtual RollScanCardState getScanCardState() const;
    /** The strip button's action (index as ActionButton). Virtual so that a test sees the dispatch
        without the dialogs. */
    virtual void runNoteToolButton (int index, bool shift);

    // The note canvas: what the note painters share with the mouse handlers.
    std::unique_ptr<RollLayerShifts> layerShifts; // how the background and note layer images follow the scroll
    std::vector<GradientPreset> gradientPresets = buildGradientPresets();
    /** The eight built-in expression colour gradients, in their fixed order. */
    static std::vector<GradientPreset> buildGradientPresets();

    // The clock of the fly-out slides and of the overview's edit throttle, in ms; tests set their own.
    double (*rollClockMs)() = &juce::Time::getMillisecondCounterHiRes;

    /** Schedules a call after a delay; tests replace it to run the calls themselves. */
    std::function<void (int ms, std::function<void()>)> callAfterDelay = [] (int ms, std::function<void()> f)
    { juce::Timer::callAfterDelay (ms, std::move (f)); };

    // The note tools (groove, quantize, join, ramp, strum, unison, chop, reverse, invert, stretch):
    // their dialogs and working state live in NoteToolState, their code in NoteTools (both in
    // pianoroll/tools), so that the tools grow without touching this header.
    std::unique_ptr<NoteToolState> noteToolState;

    std::unique_ptr<ScaleHighlightDialog> scaleHighlightDialog;
    std::unique_ptr<juce::Component> triggerDialog;   // owns the dialog that cueEditor points to

    //==============================================================================================
    // The concerns' own state and code, each declared in a header beside its code. The constructor
    // makes them and the destructor (PianoRollEditor.cpp, which sees every full type) frees them.
    // Declared after the rest of the roll's state, so that they go before it: the child components
    // they own (text fields, the LFO dialog) are gone while the state their callbacks read still
    // exists. scanPanels, below, goes before all of them.
    std::unique_ptr<RollStampTool> stamp;
    std::unique_ptr<RollPerformTake> performTake;
    std::unique_ptr<RollChopCache> chopCache;
    std::unique_ptr<RollExportPanel> exportPanelState;
    std::unique_ptr<RollDropPreview> fileDrop;
    std::unique_ptr<RollVoiceTrace> voiceTake;
    std::unique_ptr<RollFollowCamera> followCamera;
    std::unique_ptr<RollHelpOverlay> helpOverlay;
    std::unique_ptr<RollClipboards> clipboards;
    std::unique_ptr<RollKeyboardState> keyboardState;
    std::unique_ptr<RollTickState> tickState;
    std::unique_ptr<RollMenuRequests> menuRequests;
    std::unique_ptr<RollCurveTools> curveTools;
    std::unique_ptr<RollToolbarState> toolbarState;
    std::unique_ptr<RollHoverHints> hoverHints;
    std::unique_ptr<RollRecordingPanels> recordingPanels;
    std::unique_ptr<RollNoteDesignPanel> noteDesignPanel;
    std::unique_ptr<RollSettingsPanels> settingsPanels;
    std::unique_ptr<RollLinkPanel> linkPanelState;
    std::unique_ptr<RollDesignPanel> designPanel;
    std::unique_ptr<RollExpressionEditor> expressionEditor;
    std::unique_ptr<RollLfoOverlay> lfoOverlay;
    std::unique_ptr<RollLfoEditing> lfoEditing;
    std::unique_ptr<RollNavigationView> navigation;
    std::unique_ptr<RollImageOverlay> imageOverlay;
    std::unique_ptr<RollGamepad> gamepad;
    std::unique_ptr<RollGesture> gesture;
    std::unique_ptr<RollPaintOverlays> paintOverlays;
    std::unique_ptr<RollCardBounds> cardBounds;
    std::unique_ptr<RollCursors> cursors;
    std::unique_ptr<RollSpectrogramTrace> spectrogramTrace;
    std::unique_ptr<RollCurveRunner> curveRunner;
    std::unique_ptr<RollNoteToolPreviews> toolPreviews;
    std::unique_ptr<RollPaintCaches> paintCaches;
    std::unique_ptr<RollNoteLayerCache> noteLayerCache;   // made on the first paint of the note layer

private:
    //==============================================================================================
    // Who reaches the roll's inner state: the concerns above, and the roll's steps, functions on the
    // roll that only its own folders call, declared by concern in headers beside their code
    // (mouse/RollMouseHandlers.h, core/RollCoordinateSteps.h, ...), so that a change to them
    // rebuilds only the files that include them.
    friend struct RollStampTool;
    friend struct RollDropPreview;
    friend struct RollHelpOverlay;
    friend struct RollCurveTools;
    friend struct RollToolbarState;
    friend struct RollRecordingPanels;
    friend struct RollNoteDesignPanel;
    friend struct RollSettingsPanels;
    friend struct RollLinkPanel;
    friend struct RollDesignPanel;
    friend struct RollExpressionEditor;
    friend struct RollLfoOverlay;
    friend struct RollLfoEditing;
    friend struct RollNavigationView;
    friend struct RollGamepad;
    friend class ScanPanelsState;
    friend struct NoteTools;
    friend struct RollMouseHandlers;
    friend struct RollCoreSteps;
    friend struct RollToolSteps;
    friend struct RollPaintSteps;
    friend struct RollViewSteps;
    friend struct RollCurveSteps;
    friend struct RollPanelSteps;
    friend struct RollCoordinateSteps;
    friend struct RollLayoutUpdates;
    friend struct RollSnapSteps;
    friend struct RollNoteQueries;
    friend struct RollNoteEditSteps;
    friend struct RollHitTestSteps;
    friend struct RollLfoGeometry;
    friend struct RollLfoCommands;
    friend struct RollAuditions;
    friend struct RollExpressionGeometry;
    friend struct RollExportSteps;
    friend struct RollToolCommands;
    friend struct RollPanelCommands;
    friend struct RollCurveCommands;
    friend struct RollPaintCommands;
    friend juce::String joinLengthName (const PianoRollEditor&);
    using DragPoint = RollDragPoint;
    using PressPoint = RollPressPoint;

    // Last, so that it goes first: its note extraction is stopped and joined before anything else
    // of the roll is taken down.
    std::unique_ptr<ScanPanelsState> scanPanels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollEditor)
};
