#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** The folder "Glimmerode" in the roaming application-data folder, where the settings file and
    every other per-user file of the product live. Not created here. */
juce::File userSettingsFolder();

/** "settings.json" inside userSettingsFolder(); creates that folder (and its parents) when missing. */
juce::File userSettingsFile();

/** The per-user preferences, shared by every plug-in instance in the process and persisted as one
    JSON line in "settings.json".

    Threading: the record has no lock. Its users run on the message thread (the processor's
    prepareToPlay reads recordOffsetMs as a plain value); first use from any thread is safe because
    the function-local static initialises once. Saving runs synchronously on the caller's thread.

    Callers either use a setter (which clamps and, unless documented otherwise, saves) or assign a
    field directly and then call save(). */
class UserSettings
{
public:
    /** The process-wide record: built with the defaults and loaded from the settings file on the
        first call; the file is never read again in this process. Destroyed at exit without saving. */
    static UserSettings& instance();

    /** A record holding the defaults, not loaded. The process uses instance(); separate records
        exist so that the file's rules can be exercised against a redirected product folder. */
    UserSettings();

    /** Reads "settings.json" into this record (missing keys, clamps and migrations as documented
        with each field). A missing file sets settingsFileMissing; one that holds no JSON object is
        moved aside as "settings.json.damaged" (DamagedSettingsNotice tells the musician once) and
        the current values are kept. Never throws; writes nothing but that move. */
    void load();

    /** Rewrites the whole settings file as one JSON line through a temporary sibling. On failure
        the old file stays as it was and this record keeps its values; nothing is reported. */
    void save();

    //==============================================================================================
    // Derived values and folder helpers
    int getUiScalePercent() const;
    static float getUiScaleFactor (const UserSettings& settings);

    /** lastBrowseDirectory when it is an existing folder, else the Documents folder (empty when
        that cannot be determined). */
    juce::File getMidiDirectory() const;
    /** Remembers a chosen file's folder (or the folder itself) and saves. */
    void setMidiDirectory (const juce::File& chosen);

    bool isSettingsFileMissing() const { return settingsFileMissing; }
    void markMidiInputsChosen();

    //==============================================================================================
    // Plain getters
    int getRecordOffsetMs() const { return recordOffsetMs; }
    int getAssignWidthSource() const { return assignWidthSource; }
    bool getShowWhatsNewOnStartup() const { return showWhatsNewOnStartup; }
    bool getSynthSpaceLock() const { return synthSpaceLock; }
    bool getSynthOpensDetached() const { return synthOpensDetached; }
    bool getRecordRawAndSimplified() const { return recordRawAndSimplified; }
    bool getPreserveFineTuning() const { return preserveFineTuning; }
    bool getRecordCaptureLfos() const { return recordCaptureLFOs; }
    bool getVoicePolishPass() const { return voicePolishPass; }
    float getRecordSimplifyStrength() const { return recordSimplifyStrength; }
    float getRecordSimplifyStrengthExpr() const { return recordSimplifyStrengthExpr; }
    int getRecordSimplifyMode() const { return recordSimplifyMode; }
    bool getUseSoftwareRenderer() const { return useSoftwareRenderer; }
    bool getShowQuickStartOnOpen() const { return showQuickStartOnOpen; }
    bool getScanOverlayOnTop() const { return scanOverlayOnTop; }
    int getRightClickMode() const { return rightClickMode; }
    bool getAutoExpandTimeline() const { return autoExpandTimeline; }
    float getCameraFollowSmoothing() const { return cameraFollowSmoothing; }
    bool getCameraRightClickFollow() const { return cameraRightClickFollow; }
    float getCameraShakeAmount() const { return cameraShakeAmount; }
    bool getRecordCountIn() const { return recordCountIn; }
    double getFollowOffset() const { return followOffset; }
    bool getHideGhostsDuringPlayback() const { return hideGhostsDuringPlayback; }
    bool getBrushSnapStart() const { return brushSnapStart; }
    bool getUsageTelemetryEnabled() const { return usageTelemetryEnabled; }

    //==============================================================================================
    // Setters: each clamps where noted and saves, except the ones documented as not saving
    // (slider drags call those on every movement and save once on mouse-up).
    void setShowQuickStartOnOpen (bool show);
    void setPointTimeRail (bool on);
    void setRealisticPianoKeys (bool on);
    void setViewBeforeBarOne (bool on);
    void setJiRootSource (int source);
    void setScanPanelSections (int sections);
    void setScanOverlayOnTop (bool onTop);
    /** On ("SPACE: ROLL"), the space bar on an instrument page goes on to the editor. */
    void setSynthSpaceLock (bool on);
    void setRightClickMode (int mode);                 // 0..1
    /** Sets uiScalePlugin inside a host, uiScale in the stand-alone app; percent 100..200. */
    void setUiScale (int percent);
    void setRecordOffsetMs (int ms);                   // -150..150
    void setTrackpadScrollSpeed (float speed);         // 1..5, does not save
    void setAutoExpandTimeline (bool on);
    void setCameraFollowSmoothing (float smoothing);   // 0..1, does not save
    void setCameraRightClickFollow (bool on);
    void setCameraShakeAmount (float amount);          // 0..1, does not save
    void setRecordCountIn (bool on);
    void setBrushSimplify (float amount);              // 0.05..1, does not save
    void setBrushSnapStart (bool on);
    /** 0 or less gives 0 (automatic width); 1..27 gives 28; above 240 gives 240. */
    void setPianoKeyUserWidth (int pixels);
    /** Stores the opacity (0..1) for the theme and as gridOpacity. */
    void setThemeGridOpacity (const juce::String& themeName, float opacity);
    void setHideGhostsDuringPlayback (bool hide);
    void setRecordRawAndSimplified (bool on);          // saves, but the field is never written
    void setPreserveFineTuning (bool on);
    void setRecordCaptureLfos (bool on);
    void setRecordSimplifyStrength (float strength, bool saveNow);      // 0..1
    void setRecordSimplifyStrengthExpr (float strength, bool saveNow);  // 0..1
    void setRecordSimplifyMode (int mode);             // 0..2
    void setMpeHighSampleRecording (bool on);
    void setQuickBarCollapsed (bool collapsed);
    void setUseSoftwareRenderer (bool on);
    void setAssignWidthSource (int source);            // 0..3; saves, but the field is never written
    void setUsageTelemetryEnabled (bool on);

    //==============================================================================================
    // Fields. Each persisted field's JSON key is its name.
    juce::Array<juce::File> customScanPaths;           // extra plug-in scan folders
    juce::File defaultMidiDirectory;
    bool showQuickStartOnOpen = true;
    int rightClickMode = 0;                            // 0 context menu, 1 quick delete
    int uiScale = 100;                                 // percent, stand-alone app
    int uiScalePlugin = -1;                            // percent inside a host; negative = unset
    bool isPluginInstance = false;                     // not persisted; set by the processor
    bool showSynthQuickStart = true;
    bool showModeOnboarding = true;
    bool realisticPianoKeys = true;
    bool pointTimeRail = false;
    bool scanOverlayOnTop = false;
    int scanPanelSections = 1;
    int jiRootSource = 0;
    bool viewBeforeBarOne = false;
    int pitchBendRange = 48;                           // semitones
    int recordOffsetMs = 0;                            // milliseconds; positive records later
    double followOffset = 0.0;
    float trackpadScrollSpeed = 4.0f;
    bool autoExpandTimeline = false;
    bool hideGhostsDuringPlayback = false;
    bool mpeHighSampleRecording = false;
    int recordSimplifyMode = 0;
    float recordSimplifyStrength = 1.0f;
    float recordSimplifyStrengthExpr = 0.75f;
    bool recordCaptureLFOs = true;
    bool midiInputsChosen = false;
    bool preserveFineTuning = false;
    bool voicePolishPass = true;
    bool recordRawAndSimplified = false;               // not persisted
    bool mixerPanelOpen = true;
    bool synthOpensDetached = true;
    int mixerPanelX = -1;                              // pixels; -1 = unset
    int mixerPanelY = -1;
    int keyAnalysisBars = 4;                           // 1, 4, 8, 16 or 32
    float cameraFollowSmoothing = 0.5f;
    bool cameraRightClickFollow = true;
    float cameraShakeAmount = 0.0f;
    bool recordCountIn = true;
    float brushSimplify = 0.3f;
    bool brushSnapStart = true;
    float gridOpacity = 0.65f;
    int pianoKeyUserWidth = 0;                         // pixels; 0 = automatic
    bool synthSpaceLock = false;
    std::map<juce::String, float> themeGridOpacity;    // theme name -> 0..1
    std::map<juce::String, float> themeGridTone;       // theme name -> -1..1
    int pluginHostingMode = 0;
    bool quickBarCollapsed = false;
    int assignWidthSource = 0;                         // not persisted (lives in the plug-in state)
    int keyboardLayout = 0;
    bool useSoftwareRenderer = false;
    int settingsSchemaVersion = 0;
    bool detachedSynthOnTop = true;
    juce::File lastBrowseDirectory;
    juce::StringArray seenNewsIds;                     // oldest first, no duplicates
    juce::String lastSeenWhatsNewVersion;
    bool showWhatsNewOnStartup = true;
    bool settingsFileMissing = false;                  // not persisted
    bool usageTelemetryEnabled = false;                // "Share Basic Usage Data"

private:
    juce::var toJson() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserSettings)
};
