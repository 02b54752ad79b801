// The one component of the "Voice / Input Settings" window. It owns every control of the seven
// tabs (CAL, INPUT, TRACK, TUNE, ROUTES, TRIG, OUT), its own look-and-feels, the trigger pads of
// the TRIG tab and the guided setup's transient state; everything it edits lives in the processor's
// recorder, voice engine and calibration or in the editor, which it reaches through the editor it
// was built for. Controls write their settings at once (single atomic stores into the engine and
// recorder), so a change is heard on the next analysis frame.
//
// Message thread only. The members are built in declaration order and torn down in reverse. The
// body is split by concern: VoiceSettingsComponent.cpp (construction, tabs, teardown, builders),
// ...Layout.cpp (resized and the page layouts), ...Paint.cpp, ...Input.cpp, ...Track.cpp,
// ...Tune.cpp (with key detection), ...Routes.cpp, ...RouteMenu.cpp (destinations, row menu,
// print detail, learn sweep), ...Help.cpp, ...Timer.cpp, ...Pages.cpp (CAL, TRIG, OUT, presets
// and the input source: their controls and the small guided-setup and pad services they need).
#pragma once

#include "voice/calibration/CalibrationSection.h"
#include "voice/pads/TriggerPad.h"
#include "voice/PitchTracker.h"
#include "voice/panel/CurvePad.h"
#include "voice/panel/GlyphButton.h"
#include "voice/panel/TakeDragRow.h"
#include "voice/panel/VoiceKnob.h"
#include "voice/panel/VoiceLnF.h"
#include "voice/panel/VowelMap.h"
#include "theme/LinkLnF.h"
#include "theme/ScopedTooltipWindow.h"
#include "theme/ModalBtnLF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class GlimmerodeAudioProcessorEditor;
class InputRecorder;
class VoiceEngine;
struct VoiceFileInputState;
struct VoicePanelWatches;
struct VoiceTriggerFeedback;

class VoiceSettingsComponent : public juce::Component,
                               public juce::SettableTooltipClient,
                               public juce::FileDragAndDropTarget,
                               public juce::Timer
{
public:
    using CurvePad = VoiceCurvePad;
    using VowelMap = VoiceVowelMap;
    using TakeDragRow = VoiceTakeDragRow;

    /** The tabs in tab-button order. */
    enum VoiceTab { tabCal = 0, tabInput, tabTrack, tabTune, tabRoutes, tabTrig, tabOut, numTabs };

    static constexpr int kNumRoutes = 11;
    static constexpr int kTimerHz = 30;
    static constexpr int kBaseWidth = 480, kBaseHeight = 850;
    static constexpr float kMinUiScale = 0.75f, kMaxUiScale = 2.5f;
    static constexpr juce::uint32 kTabTextOn = 0xffffffff, kTabTextOff = 0xff8b97a8;

    explicit VoiceSettingsComponent (GlimmerodeAudioProcessorEditor& editor);
    ~VoiceSettingsComponent() override;

    /** Shows the tab's controls (0..6, VoiceTab), applies the tab's rules and lays the panel out. */
    void setActiveTab (int tab);
    int getActiveTab() const noexcept { return activeTab; }

    /** n pixels at UI scale 1 in this panel's scale. */
    int scaled (int n) const noexcept { return (int) std::round ((float) n * uiScale); }
    float getUiScale() const noexcept { return uiScale; }

    /** Minutes, a colon and seconds with one decimal padded to four characters (65.3 gives "1:05.3"). */
    static juce::String formatMinutesSeconds (double seconds);
    /** The TUNE roll's zoom as its read-out shows it: a plain number of at most six significant digits. */
    static juce::String formatRollZoom (float semitones);
    /** The value with one decimal and " ms". */
    static juce::String formatMilliseconds (double ms);

    /** Segment `index` of `count` equal segments of `area`: each area.width / count wide (whole
        pixels), the last taking what remains. */
    static juce::Rectangle<int> segmentBounds (juce::Rectangle<int> area, int index, int count);
    /** A glass switch of equal segments, the selected one filled and outlined in `colour`. */
    static void drawSegmentedSwitch (juce::Graphics&, juce::Rectangle<int> area, const juce::StringArray& labels, int selectedIndex,
                                     juce::Colour colour);

    /** The header's painted switches by caption ("MONITOR", "RECORD") and where they are. */
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> paintedSwitches() const
    {
        return { { "MONITOR", monitorPillArea }, { "RECORD", recordPillArea } };
    }

    /** The panel's starting size for a UI scale, limited by a display's user area when there is one. */
    static juce::Point<int> initialSize (float uiScale, const juce::Rectangle<int>* userArea);

    //==============================================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int, int) override;

    //==============================================================================================
    // Operations the tabs share (all on the message thread).

    /** INPUT: the dynamics-curve preset of the preset box onto the dynamics pad. */
    void applyCurvePreset();
    /** INPUT: the bottom of the loudness range, keeping the top at least 6 dB above it. */
    void setQuietLevel (double db);
    /** TRACK: the Note Entry box's tooltip for the selected mode. */
    void updateNoteEntryHelp();
    /** TUNE: key and scale into the editor's tuning targets. */
    void syncTuneTargets();
    /** TUNE: empties the correction preset box once a knob no longer matches the preset. */
    void clearTunePresetIfEdited();
    /** TUNE: the key-detection button (start or stop listening). */
    void toggleKeyDetection();
    /** TUNE: one timer tick of listening. */
    void tickKeyDetection();
    /** TUNE: ranks the 24 keys against the histogram of heard pitch classes. */
    void scoreKeyHistogram();
    juce::String keyResultName (int index) const;
    void applyKeyResult (int index);

    /** ROUTES: rows, detail area, adding, swapping and switching routes. */
    void refreshRouteRows();
    void refreshRouteDetail();
    void setRouteEnabled (int route, bool on);
    void showAddRouteMenu();
    void addRoute (int itemId);
    void swapRowRoute (int row);
    bool isSelectedRouteListed() const;
    bool isSelectedRouteVowelAxis() const { return selectedRoute == 2 || selectedRoute == 3; }

    /** ROUTES: the row menu, its result, and the learn sweep. */
    juce::PopupMenu buildRouteMenu (int row) const;
    void showRouteMenu (int row);
    void applyRouteMenuChoice (int row, int route, int itemId);
    bool canSweepRoute (int route) const;
    void stepRouteSweep();
    void sendRouteValue (int route, float x);

    /** The long help texts; once, from the first layout pass. */
    void installHelpTexts();

    // Services of the guided setup and the pads that the tabs use.
    void updateCalibrationStepButtons();
    float calibrationSectionProgress (int section) const;
    struct InputNotice
    {
        juce::String text;
        juce::Colour colour;
    };
    InputNotice calibrationInputNotice() const;
    TriggerPad* getSelectedPad();
    void refreshPadEditor();
    void refreshKitName();
    void updateTakeCaptureButton();
    void applyMonitorSwitches();

    //==============================================================================================
    // The guided setup (VoiceSettingsComponentGuided.cpp, ...GuidedVowels.cpp).
    static constexpr int kLevelHistory = 110;
    static constexpr int kNumHolds = 10;
    static constexpr int kPitchCountdownTicks = 150;

    void toggleCalibrationStep (int step);
    void pushStepLevel (float level);
    float stepLevelDb (int section, int step) const;
    juce::String stepResultText (int section, int step) const;
    juce::String calibrationSectionStatus (int section) const;
    bool advanceGuidedSetup();
    void applyCalibrationSection (int section);
    void syncGuidedSetupFromProfile();
    void resetCalibration();
    void armCalibrationInput();
    void releaseCalibrationInput();
    void evaluatePitchTake (int take);
    void writePitchCalibLog() const;
    void tickVowelHold (float level);
    void finishVowelHold (int hold);
    void resetHoldAccumulators();
    juce::String vowelHoldLabel (int hold) const;
    void reviewVowelCalibration();
    void scoreVowelCalibration();
    /** RESET ALL: every hold and every vowel of the profile cleared, the capture stopped. */
    void resetAllVowelHolds();
    int countProfileShapes() const;
    /** The CAL page's guided setup (VoiceSettingsComponentGuidedPaint.cpp). */
    void paintGuidedSetup (juce::Graphics&);
    /** The CAL page's vowel-hold grid: per vowel its low and high hold, its name and its hint. */
    void paintVowelHoldGrid (juce::Graphics&);
    /** The VOWELS caption: the formant span the profile gives the tracker, then the pass's score and review. */
    juce::String vowelSummaryText() const;
    // The profile list, a choice in it, SAVE AS and the CAL page's buttons (...Profiles.cpp).
    /** Rebuilds the profile box from the typical voices and the profiles folder and selects the
        current profile's entry. */
    void chooseVoiceProfile();
    /** The profile box's answer: the chosen profile becomes the current one. */
    void applyChosenProfile();
    void saveProfileAs();
    /** The SAVE AS chooser's answer: an empty file is a cancel. */
    void finishSaveCalibrationAs (const juce::File& chosen);
    void buildCalPageHandlers();
    /** The timer's part of the quick calibration: it watches for frames that stop arriving, and a
        finished one becomes the current profile. */
    void tickQuickCalibration();
    /** CALIBRATE starts the quick calibration (switching voice input on when nothing feeds the
        recorder); CANCEL, its caption while one runs, drops it without touching the profile. */
    void toggleQuickCalibration();
    /** The CALIBRATE / CANCEL caption for the calibration's state. */
    void refreshCalibrationStatus();
    /** Over every page while the quick calibration measures: its prompt, holds, level and vowels. */
    void paintCalibrationOverlay (juce::Graphics&);
    /** Ticks in which the running quick calibration saw no new frame; the frame count last seen
        (-1 while none runs). */
    int calStallTicks = 0, calLastFramesSeen = -1;
    /** One timer tick of a recording step: its level, and the pitch or vowel work of its section. */
    void tickGuidedSetup();
    bool isCalibrationSectionComplete (int section) const { return calibrationSectionProgress (section) >= 1.0f; }

    // State of the guided setup's steps and of the PITCH and VOWELS sections.
    float calStepLevels[CalibrationSection::kNumSections][CalibrationSection::kMaxSteps][kLevelHistory] {};
    int calStepLevelCount[CalibrationSection::kNumSections][CalibrationSection::kMaxSteps] {};
    float calStepDb[CalibrationSection::kNumSections][CalibrationSection::kMaxSteps] {};
    bool calSectionWasComplete = false, calArmedVoiceInput = false;
    float calRangeLow = 0.0f, calRangeHigh = 0.0f, calLivePitch = 0.0f;
    int calPitchHist[2][128] {};
    int calPitchNote[2] { -1, -1 };
    int calPitchFrames = 0, calCountdown = 0, calPitchTicks = 0;
    juce::String calPitchRefusal;
    float calPitchTrace[700] {};

    struct VowelHold
    {
        float x = 0.0f, y = 0.0f;             // jaw and tongue position
        float f1 = 0.0f, f2 = 0.0f;           // mean formants, Hz
        float f1Range = 0.0f, f2Range = 0.0f;
        float brightness = 0.0f, reso = 0.0f, pitchHz = 0.0f;
        std::array<float, 16> shape {};
    };
    std::array<bool, kNumHolds> holdDone {}, holdHasData {};
    std::array<VowelHold, kNumHolds> holds {};
    int nextHold = 0, lastHold = -1, holdsMissingAtStart = kNumHolds, holdArmTicks = 0, holdVoicedTicks = 0;
    float holdSumX = 0.0f, holdSumY = 0.0f;
    int holdPosCount = 0;
    float holdSumF1 = 0.0f, holdSumF2 = 0.0f, holdMinF1 = 1e9f, holdMinF2 = 1e9f, holdMaxF1 = 0.0f, holdMaxF2 = 0.0f;
    float holdSumBrightness = 0.0f, holdSumReso = 0.0f, holdSumPitchHz = 0.0f;
    std::array<float, 16> holdBandSum {};
    int holdBandCount = 0, holdBothCount = 0, holdF1Count = 0, holdF2Count = 0;
    int vowelScore = -1;
    juce::String vowelReview;

    // Pad teaching and kits (VoiceSettingsComponentTeach.cpp).
    void syncTriggerKitToEngine();
    /** The pad's own type, or the type its takes sound like when it is Auto. */
    static TriggerPadType effectivePadType (const TriggerPad& pad);
    /** Selects a pad; another pad than the selected one drops the held-back capture and the redo. */
    void selectPad (int index);
    /** One new hit of the engine's into a take of the selected pad (the timer, while armed). */
    void pollTeachCapture();
    /** Arms the take capture, switching voice input on for it when it was off. */
    void armTakeCapture();
    void disarmTakeCapture();
    /** The newest 24000 input samples, trimmed to the hit. */
    void copyRecentInput (juce::AudioBuffer<float>& take) const;
    /** Appends one "Trig" element per pad to a "GLKit" root. */
    void writeKitXml (juce::XmlElement& root) const;
    /** Writes the kit to the file: "Kit saved" after a written file, else "Kit not saved". */
    bool saveKitTo (const juce::File& file);
    /** The save chooser's result: written as ".glkit", which becomes the open kit either way. */
    bool saveKitAs (const juce::File& chosen);
    /** Replaces the pads from a kit file; anything else changes nothing and says nothing. */
    bool loadKitFrom (const juce::File& file);
    bool writeKitTo (const juce::File& file) const;
    void reportKitWrite (const juce::File& file, bool written);

    // The pad editor and the kit choosers (VoiceSettingsComponentPadEditor.cpp).
    void buildPadEditorHandlers();
    /** CLEAR: the selected pad's takes and teaching thrown away. */
    void clearPadTakes();
    /** The pad's sample file into its slot of the processor; a file that is no audio says so. */
    bool loadPadSampleFile (int index);
    /** Slots first..7 filled again from the pads now at those positions; a slot without a pad or
        sample is emptied. */
    void reloadPadSamplesFrom (int first);
    /** SAVE KIT: overwrites the open kit, or asks for a file when there is none. */
    void saveKit();
    /** Save as a new kit (SAVE KIT's right click, and saveKit without an open kit). */
    void chooseKitToSave();
    void chooseKitToLoad();
    void saveKitToChosenFile (const juce::FileChooser& chooser);
    void loadKitFile (const juce::FileChooser& chooser);
    /** "Kits" in the voice profiles folder. */
    static juce::File kitsFolder();

    // What the timer makes of the engine's trigger reports (VoiceSettingsComponentTrigFeedback.cpp):
    // the capture pulse, a guard measured from two hits, and the last decision as a line and a tip.
    void tickTriggerFeedback();
    void applyMeasuredGuard();
    void readTriggerDiagnostic();
    /** The engine's last pad hit makes its cell flash for a few ticks. */
    void tickHitFlash();

    // The TRIG page's drawing (VoiceSettingsComponentTrigPaint.cpp).
    void paintTriggerPage (juce::Graphics&);
    void paintTriggersOff (juce::Graphics&);
    void paintTriggerBanner (juce::Graphics&, const TriggerPad* selected, juce::Colour accent);
    void paintPadCells (juce::Graphics&, juce::Colour accent);
    void paintTakeStrip (juce::Graphics&, const TriggerPad* selected, juce::Colour accent);
    /** Where take slot k (0..11) lies in the take strip; empty without a strip. */
    juce::Rectangle<float> takeSlotArea (int k) const;
    /** The take slots as last painted; presses on the strip are tested against them. */
    std::array<juce::Rectangle<int>, TriggerPad::kMaxTakes> takeSlotBounds {};

    // Presses and drops on the TRIG page's painted pad grid and take strip (VoiceSettingsComponentTrigMouse.cpp).
    /** Appends a pad (at most eight): "Trigger n" on note 38, or the Reject pad; selects it. */
    void addPad (bool reject);
    /** Take cell k (0..11) as last painted; empty before a paint or out of range. */
    juce::Rectangle<float> takeCellArea (int k) const;
    bool pressPadGrid (juce::Point<int> position);
    bool pressTakeStrip (const juce::MouseEvent& e);
    /** The GUARD knob's right-click menu and the answer to it. */
    static constexpr int kGuardMenuMeasure = 1;
    juce::PopupMenu buildGuardMenu() const;
    void showGuardMenu();
    void handleGuardMenuResult (int result);
    /** A left click on a take: the next hit replaces it; capture is armed for it. */
    void redoTake (int k);
    /** A right click on a take: it plays through the processor's preview slot. */
    void auditionTake (int k);
    /** An audio file dropped on pad cell i becomes that pad's sample. */
    bool dropSampleOnPad (const juce::File& file, juce::Point<int> position);

    // Presses, drags and hover on the rest of the painted surface (VoiceSettingsComponentMouse.cpp):
    // the header pills, the card splitters and grip, the gate meter and the gate-drag area, the
    // OUT matrix. The FREQ filter handles and the file strip come with their views.
    bool pressSurface (const juce::MouseEvent& e);
    /** The gate level a drag at height y in the gate-drag area means: the distance from its centre
        line, 0.00025 on the line to 0.9 at the edges; stored into gate off or gate on. */
    void setGateFromDragHeight (int y);
    /** x of a level on the gate meter strip: -60 dB at its left end, 0 dB at its right. */
    float meterLevelX (float db) const;
    /** The bar of the gate meter strip that levels are drawn on. */
    juce::Rectangle<float> gateMeterBar() const;
    /** The strip under the cards: level zones and fill, ticks, gate handles and markers, the held
        peak with its read-out, and the clip mark. */
    void paintGateMeter (juce::Graphics&);
    /** A gate handle (1 on, 2 off) lights while it is dragged or the mouse is over it. */
    bool isGateHandleHot (int handle) const;
    /** Where the mouse last moved over the panel, for the painted hover states. */
    juce::Point<int> panelMousePosition;
    bool mouseOverPanel = false;
    /** Remembers the mouse for the hover states and repaints a gate handle whose light changed. */
    void trackPanelMouse (juce::Point<int> position, bool inside);
    juce::Rectangle<int> splitterArea (int i) const;
    int calHoverSection = -1, hoveredRouteRow = -1, hoveredSplitter = -1, hoveredSpectrumBand = -1;
    bool gripHovered = false;
    int gateHandleDrag = 0, filterHandleDrag = 0, splitterDrag = -1, splitterDragStartX = 0;
    float splitterDragLeftWeight = 0.0f, splitterDragRightWeight = 0.0f;
    bool gripDrag = false;
    int gripDragStartY = 0, gripDragStartExtra = 0;
    bool gateAreaDrag = false, gateAreaDragsGateOff = false;
    juce::Rectangle<int> gateOnHandleArea, gateOffHandleArea, lowCutHandleArea, highCutHandleArea, freqViewArea;
    juce::MouseCursor::StandardCursorType shownCursor = juce::MouseCursor::NormalCursor;

    /** The PITCH card's wheel of the twelve pitch classes (VoiceSettingsComponentCards.cpp). */
    void paintPitchWheel (juce::Graphics&, juce::Rectangle<float> area);
    /** The wheel's needle, as a pitch-class position 0..12 that follows the voice; -1 unset. */
    float wheelAngle = -1.0f;

    // The AUDIO card's WAVE and FREQ views and the pitch roll (VoiceSettingsComponentCardViews.cpp).
    static constexpr int kSpectrumBands = 40;
    /** The recent input as columns coloured by level and gate state, the gate events and lines. */
    void paintWaveform (juce::Graphics&, juce::Rectangle<float> area);
    /** One gate level as a dashed pair of lines either side of the centre, fading toward one end. */
    void drawGateThresholdLine (juce::Graphics&, juce::Rectangle<float> area, float level, juce::Colour colour, bool onLeft,
                                const juce::String& label);
    /** The last 1024 input samples as 40 log bands from 60 Hz to 14 kHz, the input filters'
        response and handles, and the hovered band's readout. */
    void paintSpectrum (juce::Graphics&, juce::Rectangle<float> area);
    /** Magnitude of one input filter (second order, Q 0.7071) at a frequency. */
    static double filterMagnitudeAt (double sampleRate, double frequency, double cutoff, bool highPass);
    /** The pitch history as a scrolling roll `zoom` semitones high; `centre` follows the voice. */
    void paintPitchRoll (juce::Graphics&, juce::Rectangle<float> area, float zoom, float& centre, bool showLabels,
                         bool showOutputTrace, bool onlyWhileNote);
    /** The spectrum band under x in the FREQ view, -1 outside it. */
    int spectrumBandAt (juce::Point<int> position) const;
    std::array<float, kSpectrumBands> spectrumSmoothedDb {};
    float cardRollCentre = -1.0f, tuneRollCentre = -1.0f, tuneRollZoom = 12.0f;
    /** Lit while correction pulls the voice (the Tune Bind button lit): the PITCH roll adds the
        corrected pitch. */
    bool learnLit = false;
    std::vector<float> waveSamples;
    std::array<float, 2048> spectrumFft {};

    // An audio file as the voice input (VoiceSettingsComponentFileInput.cpp).
    void buildFileInputHandlers();
    /** MIC (false) or FILE (true); a change stops playback and ends the held note. */
    void setFileInputMode (bool file);
    void refreshMonitorButton();
    void chooseInputFile();
    void onInputFileChosen (const juce::FileChooser& chooser);
    /** Decodes an accepted audio file in the background and then plays it into the chain. */
    void loadInputFile (const juce::File& file);
    void onInputFileDecoded (const juce::File& file, bool ok, const juce::String& error);
    void requestRangeFromFile (int attempt);
    void applyRangeFromFile (const std::vector<PitchTracker::Frame>& frames, int attempt);
    /** Moves the take row's file to the Trash. */
    void trashLastTake();
    /** Timer: the overview's peaks when its view changed, the play glyph and the transport read-out. */
    void tickFileInput();
    bool pressFileInput (const juce::MouseEvent& e);
    /** A drag on the file strip (seek, loop range, pan) or the gate area (scrub); false for none. */
    bool dragFileInput (int x);
    /** Ends the file drags; a right click that did not move clears the loop. */
    void releaseFileInput (int x);
    /** The file fraction under x on the overview strip. */
    double fileViewFraction (int x) const;
    void zoomFileOverview (double factor, int x);
    void paintFileOverview (juce::Graphics&);

    // Timer watches (VoiceSettingsComponentTimer.cpp): the voice stream's rate, the input caption, the
    // voice bus and the clip hint.
    void tickStreamRate();
    void tickInputCaption();
    void tickVoiceBusStatus();
    void tickClipHint();

    // The round-trip test (VoiceSettingsComponentInput.cpp): a test note goes out through the synth
    // and the input's latency probe times its return to the microphone.
    void startRoundTripTest();
    void tickRoundTripTest();
    void startHitTripTest();
    void tickHitTripTest();

    // The OUT tab's handlers and the capture flags (VoiceSettingsComponentOut.cpp).
    void buildOutHandlers();
    /** The monitor or the record set of Notes, Expression and Trigger hits as a menu over `area`. */
    void showVoiceOutputMenu (bool monitorSet, juce::Rectangle<int> area);
    /** That menu: items 1..3, each ticked while its flag is on. */
    juce::PopupMenu buildCaptureFlagsMenu (bool monitorSet) const;
    /** A choice of that menu (1..3; anything else changes nothing). */
    void applyCaptureMenuChoice (bool monitorSet, int itemId);
    /** OUT matrix row 0..2: off -> monitor -> record -> both -> off. */
    void stepCaptureRow (int row);

    // Pad teaching: the take slot being redone (-1 none) and a capture held back for confirmation.
    int redoTakeIndex = -1;
    int lastTeachCaptureSeq = 0;
    int heldBackPad = -1;
    TeachCapture heldBackTake;
    bool hasHeldBackTake = false;

    //==============================================================================================
    /** Key candidates of the key detection. */
    struct KeyCandidate
    {
        double score = 0.0;
        int root = 0;
        int scaleId = 2;   // 2 major, 3 minor (Scale box ids)
    };

    /** The state of the TUNE tab's key detection. */
    struct KeyDetectState
    {
        bool listening = false;
        bool inputSwitchedOn = false;   // the detection switched voice input on itself
        std::array<double, 12> histogram {};
        int countedTicks = 0;
        int firstClass = -1, lastClass = -1;
        int lastHeldNote = -1, noteTicks = 0, notesHeard = 0;
        std::array<KeyCandidate, 3> results {};
        int resultCount = 0;
    };

    /** A caption or heading the layout places and paint draws. */
    struct PlacedText
    {
        juce::Rectangle<int> area;
        juce::String text;
    };

    //==============================================================================================
    // Members in construction order (destroyed in reverse). The class is the subsystem's shared
    // context: its parts read and write these directly.

    // 1: the guided setup's open section, -1 none
    int guidedSection = -1;

    // 2: state of the guided setup and the rectangles the layout stores for paint and the mouse
    std::array<int, CalibrationSection::kNumSections> calSelectedStep {};
    std::array<std::array<juce::String, CalibrationSection::kMaxSteps>, CalibrationSection::kNumSections> calStepLabel;
    std::array<std::array<bool, CalibrationSection::kMaxSteps>, CalibrationSection::kNumSections> calStepCaptured {};
    std::array<juce::Rectangle<int>, 10> vowelHoldCircles;
    juce::Rectangle<int> presetRowArea, sourceSwitchArea, monitorPillArea, recordPillArea, inputRowArea;
    juce::Rectangle<int> fileOverviewArea, busStatusArea, calCaptureStrip;
    juce::Rectangle<int> cardRowArea, cardGripArea, gateMeterArea, pageArea, pageContent, tabBody, gateDragArea;
    juce::Rectangle<int> audioContent, pitchContent;
    juce::Rectangle<int> guidedHeaderArea, guidedNoticeArea, vowelStatusRow, vowelHoldGrid, stepReadoutArea, stepTextArea;
    std::array<juce::Rectangle<int>, CalibrationSection::kNumSections> sectionCards, sectionHeaders;
    std::array<juce::Rectangle<int>, CalibrationSection::kMaxSteps> stepRows;
    juce::Rectangle<int> trackWaveformBox, keyDetectRow, tuneRollBox;
    std::array<juce::Rectangle<int>, 3> keyChipAreas;
    juce::Rectangle<int> emptyRouteMessageArea, routeListViewport;
    std::array<juce::Rectangle<int>, kNumRoutes> routeRowAreas, routeValueBars, routeInvertBoxes, routeMenuGlyphs;
    juce::Rectangle<int> triggerMessageBounds, padGridBounds, teachBannerBounds, takeStripBounds;
    std::array<juce::Rectangle<int>, 2> padBackdropBounds;   // the pad's input and output boxes
    std::array<juce::Rectangle<int>, TriggerPad::kMaxPads> padCellBounds;
    std::array<juce::Rectangle<int>, 3> outMatrixBoxes;
    bool firstLayoutDone = false;
    int cardRowExtra = 0;
    bool cardRowPinned = false;
    int contentHeight = 0, bottomBandHeight = 0, refusedHeight = -1;
    std::vector<PlacedText> captionList, headingList;
    int routeListScroll = 0, routeListMaxScroll = 0;

    // 3: CAL and TRIG reset buttons
    juce::TextButton resetButton { "RESET" }, clearTakesButton { "CLEAR" };

    // 4: the guided setup's step circles and their companion (REDO) buttons
    std::array<juce::TextButton, CalibrationSection::kMaxSteps> stepButtons, stepRedoButtons;

    // 5: the guided-setup step being recorded
    int guidedTakeSection = -1, guidedTakeStep = -1;

    // 6: the TRIG tab's pads
    std::vector<TriggerPad>& pads;     // held by the editor, so they outlive this panel
    int selectedPad = 0;

    // 7: the TRIG pad editor
    juce::Label kitNameLabel;
    juce::TextEditor padNameEditor;
    juce::ComboBox padNoteBox;
    juce::ToggleButton padVelocityToggle { "Velocity from hit" };
    juce::ComboBox padTypeBox;
    juce::ToggleButton padCutSelfToggle { "Cut self" };
    juce::Label trigInputLabel, trigOutputLabel;
    juce::TextButton deletePadButton { "DELETE" }, padSampleButton { "SMP" };
    juce::TextButton addTriggerButton { "+ TRIGGER" };
    juce::TextButton saveKitButton { "SAVE KIT" }, loadKitButton { "LOAD KIT" }, resetAllButton { "RESET ALL" };
    VoiceKnob padGuardKnob { "GUARD" };
    juce::ComboBox identitySpeedBox;
    juce::File& kitFile;               // held by the editor, as the pads are
    /** The kit and pad-sample choosers of the TRIG page (the SAVE AS chooser is profileChooser). */
    std::unique_ptr<juce::FileChooser> activeChooser;

    // 8: guided setup and take capture
    juce::TextButton startGuidedButton { "START GUIDED SETUP" };
    bool guidedSetupOpen = false;
    /** A guided-setup take is being recorded (the vowel holds' pass runs while it is on). */
    bool guidedTakeRunning = false;
    bool takeCaptureArmed = false;
    juce::ToggleButton triggersActiveToggle { "Triggers active" };
    juce::TextButton takeCaptureButton;
    /** What the timer makes of the engine's trigger reports: the capture pulse, the last decision
        and the hit flash (VoiceTriggerFeedback.h). */
    std::unique_ptr<VoiceTriggerFeedback> triggerFeedback;

    // 9: voice input switched on by the panel for a guided take
    bool panelHoldsVoiceInput = false;

    // 10
    GlimmerodeAudioProcessorEditor& editor;
    float uiScale = 1.0f;

    // 11
    VoiceLnF lookAndFeel;
    // A child of the panel: it shows the panel's tips only, the editor's window has its own.
    ScopedTooltipWindow tooltipWindow { this, VoiceLnF::kTooltipDelayMs };

    // 12
    int activeTab = tabInput;

    // 13
    std::array<juce::TextButton, numTabs> tabButtons;

    // 14: AUDIO, splitter, VOWEL, splitter, PITCH and their title bands and contents
    std::array<juce::Rectangle<int>, 9> cardAreas;

    // 15: input-level advice
    juce::Label inputAdviceLabel;
    juce::TextButton fixGainButton { "FIX" };
    int gainWarningLevel = 0;
    float recommendedGainCutDb = 0.0f;

    // 16: what the AUDIO and PITCH cards show
    juce::TextButton waveButton { "WAVE" }, freqButton { "FREQ" };
    bool audioCardShowsSpectrum = false;
    juce::TextButton rollButton { "ROLL" }, wheelButton { "WHEEL" };
    bool pitchCardShowsWheel = false;

    // 17: route rows
    int selectedRoute = 0;
    int fitTab = -1, fittedHeight = -1;
    std::array<juce::ComboBox, kNumRoutes> rowSourceBoxes;
    int sweepingRoute = -1;
    float sweepPhase = 0.0f;
    juce::TextButton addRouteButton { "+ ADD ROUTE" };

    // 18: INPUT chain
    VoiceKnob gainKnob { "GAIN" }, lowCutKnob { "LOW CUT" }, highCutKnob { "HIGH CUT" };
    CurvePad dynamicsPad;
    juce::ComboBox curvePresetBox;
    float manualGainDb = 0.0f;

    // 19: TRACK and TUNE knobs
    juce::Label tuneBindLabel;
    VoiceKnob noteOnKnob { "NOTE ON" }, noteOffKnob { "NOTE OFF" }, clarityKnob { "CLARITY" }, breathKnob { "BREATH" };
    VoiceKnob velWinKnob { "VEL WIN" }, splitKnob { "SPLIT" }, releaseKnob { "RELEASE" };
    VoiceKnob autoTuneKnob { "AUTO-TUNE" }, retuneKnob { "RETUNE" }, lowKnob { "LOW" }, highKnob { "HIGH" };
    juce::Label noteEntryLabel;
    juce::ComboBox noteEntryBox;

    // 20: transpose (shown on OUT)
    juce::Label octaveLabel, semitonesLabel;
    juce::Slider octaveSlider, semitoneSlider;

    // 21: TUNE
    juce::ComboBox tuneBindBox;
    juce::TextButton learnButton { "Learn" };
    juce::Label keyLabel, styleLabel;
    juce::ComboBox styleBox;
    VoiceKnob flexKnob { "FLEX" }, humanizeKnob { "HUMANIZE" }, smoothKnob { "SMOOTH" };
    juce::ComboBox keyBox, scaleBox;
    juce::TextButton detectButton { "DETECT" };
    KeyDetectState keyDetect;
    juce::ComboBox tunePresetBox;
    juce::Label presetLabel;

    // 22: voice presets; item i + 1 of the selector loads presetFiles[i]
    juce::ComboBox voicePresetBox;
    juce::TextButton presetSaveButton { "SAVE" };
    /** Closes the window from inside it, for desktops that give the window no title bar. */
    GlyphButton closeButton;
    juce::StringArray presetFiles;
    /** The "*.gvp" files of the presets folder into the selector, by file name in code-point order. */
    void fillPresetSelector();

    // 23: ROUTES switches and destinations
    int learnGestureRoute = -1;
    std::array<juce::ToggleButton, kNumRoutes> routeSwitches;
    juce::ToggleButton invertCcToggle { "Invert CC" };
    juce::ToggleButton holdThroughConsonantsToggle { "Hold notes through consonants" };
    juce::ToggleButton voicelessStartsToggle { "Voiceless sounds start notes" };
    juce::ToggleButton cc14BitToggle { "14-bit CCs (MSB+LSB pairs)" };
    std::array<juce::ComboBox, kNumRoutes> routeDestinationBoxes;

    // 24: CAL profile and the quick calibration
    juce::ComboBox profileBox;
    juce::TextButton saveAsButton { "SAVE AS" };
    juce::TextButton calibrateButton { "CALIBRATE" };
    /** The SAVE AS chooser of the CAL page. */
    std::unique_ptr<juce::FileChooser> profileChooser;

    // 25: vowel lock, print detail, voice bus, dynamics and loudness range
    VoiceKnob lockKnob { "LOCK" };
    juce::Label printDetailLabel;
    juce::ComboBox busBox;
    VoiceKnob dynamicsKnob { "DYNAMICS" }, quietKnob { "QUIET" }, fullKnob { "FULL" }, averagingKnob { "AVERAGING" };

    // 26: look-and-feels lent to buttons of the CAL page and the link toggles
    VoiceStyle::ModalBtnLF greenButtonLnF { 0xff4ade80, true };
    VoiceStyle::ModalBtnLF greyButtonLnF { 0xff94a3b8, false };
    VoiceStyle::ModalBtnLF redButtonLnF { 0xffef4444, true };
    VoiceStyle::LinkLnF linkLnF;

    // 27: link toggles and OUT capture options
    juce::ToggleButton anchorToggle, gateLinkToggle;
    juce::ToggleButton polishToggle { "Polish printed notes" }, liveTraceToggle { "Live trace" };
    /** Shows and sets the editor's previewPlayback: the voice plays live while the transport runs
        without a take (the MONITOR pill sets it with voice input). */
    juce::ToggleButton livePreviewToggle { "Live preview WITHOUT recording" };
    juce::ComboBox printDetailBox;

    // 28: route detail widgets and the VOWEL card's map
    std::array<VoiceKnob, kNumRoutes> routeSmoothKnobs { VoiceKnob { "SMOOTH" }, VoiceKnob { "SMOOTH" }, VoiceKnob { "SMOOTH" },
                                                         VoiceKnob { "SMOOTH" }, VoiceKnob { "SMOOTH" }, VoiceKnob { "SMOOTH" },
                                                         VoiceKnob { "SMOOTH" }, VoiceKnob { "SMOOTH" }, VoiceKnob { "SMOOTH" },
                                                         VoiceKnob { "SMOOTH" }, VoiceKnob { "SMOOTH" } };
    VoiceKnob vowelKnob { "VOWEL" };
    std::array<CurvePad, kNumRoutes> routePads;
    VowelMap vowelMap;

    // 29: OUT options
    juce::ToggleButton spectrogramToggle { "Record spectrogram overlay" };
    juce::ComboBox noteStyleBox, timingBox, velocityBox;
    juce::Label switchAtLabel, timingLabel, velocityLabel;
    juce::Slider switchSlider;
    juce::ToggleButton keepInKeyToggle { "Keep notes in key" };
    juce::ToggleButton legatoToggle { "Legato switches (mono porta)" };

    // 30: input source strip, take row and delay read-out
    juce::TextButton inputDeviceButton, trashButton { "Trash" }, scanButton { "SCAN" };
    GlyphButton playButton;
    /** Prints the whole loaded file at the play head (file input only). */
    juce::TextButton printFileButton { "PRINT" };
    juce::Label fileLabel;
    GlyphButton monitorButton;
    /** The chooser, the overview's view and peaks, and the strip's drags (VoiceFileInputState.h). */
    std::unique_ptr<VoiceFileInputState> fileInput;
    TakeDragRow takeRow;
    juce::Label delayLabel;
    /** Beside the delay figure on INPUT: measures the whole chain out to the speaker and back. */
    juce::TextButton roundTripButton { "ROUND TRIP" };
    /** When the running test's note went out (high-resolution ticks; 0 while none runs) and how
        many timer ticks it still waits for the note to come back. */
    std::int64_t roundTripStartTicks = 0;
    int roundTripTicksLeft = 0;
    /** Beside the trigger delay on TRIG: times a hit from the mic to its pad's drum coming back to
        the mic; how many timer ticks it still waits (0 while none runs). */
    juce::TextButton hitTripButton { "HIT TRIP" };
    int hitTripTicksLeft = 0;

    // 31: what the timer's watches remember between ticks: the stream rate, the voice bus, the
    // meter's level and clip hold (VoicePanelWatches.h)
    std::unique_ptr<VoicePanelWatches> watches;

    /** One tick of the panel's 30 Hz timer. */
    void timerCallback() override;

private:
    /** Starts capture when nothing feeds the recorder (the panel's first duty, also on every tick). */
    void ensureVoiceInputLive();

    // Construction of each area (in the constructor's order).
    void buildTabButtons();
    void buildInputControls();
    void buildTrackControls();
    void buildTuneControls();
    void buildRouteControls();
    void buildCardViewButtons();
    void buildCalPage();
    void buildTrigPage();
    void buildDynamicsControls();
    void buildRouteDetailControls();
    void buildOutControls();
    void buildPresetControls();
    void buildSourceStrip();
    void addRouteDestinationBox (juce::ComboBox& box, int route);
    void buildPrintDetail();

    // The knob and caption builders shared by every tab.
    void buildKnob (juce::Slider& slider, double min, double max, double step, double value, const juce::String& suffix,
                    const juce::String& tooltip);
    void buildCaption (juce::Label& label, const juce::String& text);

    // Visibility groups of the tab switch.
    void showInputControls (bool show);
    void showTrackControls (bool show);
    void showTuneControls (bool show);
    void showRouteControls (bool show);
    void showOutControls (bool show);
    void showCalControls (bool show);
    void showTrigControls (bool show);

    // Layout (VoiceSettingsComponentLayout.cpp).
    void layoutHeader (juce::Rectangle<int>& area);
    void layoutCardRow (juce::Rectangle<int>& area);
    void layoutTabBar (juce::Rectangle<int>& area);
    void hideOtherPages();
    void layoutCalPage (juce::Rectangle<int> body);
    void layoutInputPage (juce::Rectangle<int> body);
    void layoutTrackPage (juce::Rectangle<int> body);
    void layoutTunePage (juce::Rectangle<int> body);
    void layoutRoutesPage (juce::Rectangle<int> body);
    void layoutTrigPage (juce::Rectangle<int> body);
    void layoutOutPage (juce::Rectangle<int> body);
    void fitHeightToContent();
    void layoutKnobCards (juce::Rectangle<int>& column, const juce::String& title, VoiceKnob* k1, VoiceKnob* k2,
                          VoiceKnob* k3, juce::Component* linkToggle, juce::Component* anchor);
    void layoutKnobGroup (juce::Rectangle<int>& captionRow, juce::Rectangle<int>& knobRow, const juce::String& title,
                          std::initializer_list<VoiceKnob*> knobs);
    juce::Rectangle<int> layoutOutCard (juce::Rectangle<int>& body, int height, const juce::String& title);
    void layoutLabelledRow (juce::Rectangle<int>& area, juce::Label& label, juce::Component& control);
    int buttonFitWidth (const juce::TextButton& button, int minimum) const;
    int comboFitWidth (const juce::ComboBox& box, int minimum) const;
    juce::Rectangle<int> cardContent (juce::Rectangle<int> card) const;
    juce::Rectangle<int> cardTitleBand (juce::Rectangle<int> card) const;
    void fitHeightRequest (int height);
    void growHeightRequest (int height);

    // Painting (VoiceSettingsComponentPaint.cpp; the cards in VoiceSettingsComponentCards.cpp).
    /** The MIC / FILE source switch and the MONITOR and RECORD pills. */
    void paintHeaderStrip (juce::Graphics&);
    void paintCards (juce::Graphics&);
    void paintCardFrame (juce::Graphics&, juce::Rectangle<int> card, const juce::String& title, const juce::String& value,
                         bool active, bool live);
    void paintKeyChips (juce::Graphics&);
    void paintRouteRows (juce::Graphics&);
    void paintOutMatrix (juce::Graphics&);
    void paintCalPage (juce::Graphics&);

    // Small helpers.
    InputRecorder& recorder() const;
    VoiceEngine& engine() const;
    bool isPlugin() const;
    void toast (const juce::String& title, const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceSettingsComponent)
};

/** How the selected pad's takes stand: per take, 0 (least consistent with its siblings) to 1 (most,
    and every take when they are about equally consistent), and whether another pad has a take as
    close to it as its own siblings are (at least 0.65). */
struct TakeStripQuality
{
    int takes = 0;
    std::array<float, TriggerPad::kMaxTakes> consistency {};
    std::array<bool, TriggerPad::kMaxTakes> confusable {};
};
TakeStripQuality measureTakeStrip (const std::vector<TriggerPad>& pads, int selected);
/** The teaching banner's upper line: the pad and the take the next hit becomes (at most 12). */
juce::String teachingBannerTitle (const TriggerPad& pad);

/** True for the audio files the panel takes as voice input ("wav;aif;aiff;mp3;flac;ogg"). */
bool isVoiceInputAudioFile (const juce::String& path);
/** The trusted pitch range a file's frames suggest: the 4th and 96th percentile of its confident
    pitches widened by 3 semitones; false with fewer than 30 such pitches or a range under 5. */
bool pitchRangeFromFrames (const std::vector<PitchTracker::Frame>& frames, float& low, float& high);

/** A pitch as the PITCH card reads it: the nearest note named as the roll's key column names it
    (60 is C5, 69 A5) and, when not 0, the cents off it ("A5 +20c", "A5 -10c"); "--" for no pitch
    (0 or below). */
juce::String pitchReadout (float pitch);

/** The title of a guided-setup step ("Record your room" ...). */
juce::String calibrationStepTitle (int section, int step);
/** The route's caption ("LOUD" .. "PUNCH"); below 0 gives "LOUD", above 10 "PUNCH". */
juce::String routeDisplayName (int route);
/** The route's help text and a line on swapping rows: the tooltip of a row's source box. */
juce::String routeRowTooltip (int route);
/** "Pressure (Z)", "Slide CC74 (Y)", "CC10 Pan", "CC1 Mod", "CC2 Breath" or "CC" + number. */
juce::String routeDestinationName (int destination);
/** The destination box item that shows a destination, 0 when the table has none for it. */
int routeDestinationItemId (int destination);
/** The destination that a destination box item stands for. */
int routeDestinationFromItemId (int itemId);
/** The editor's destination of a route; an index outside 0..9 gives PUNCH's. */
int voiceRouteCcNumber (GlimmerodeAudioProcessorEditor& editor, int route);
