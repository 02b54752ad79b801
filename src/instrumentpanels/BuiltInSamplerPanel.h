// The page of the built-in one-sample sampler on a fixed 960 x 600 design canvas: loading a sample
// (chooser or drop), the waveform view with zoom, panning and draggable markers, the root key, loop
// mode, pitch, level, interpolation, envelope and filter. No child components: paint draws every
// control and records the hit rectangles that the next mouse events test, so a click acts on what
// was last shown. It keeps no sound state: gestures call the sampler's setters (or, for the root
// key and the crossfade length, write the current sample's fields in place). Message thread only.
//
// Split over files by concern: BuiltInSamplerPanel.cpp (canvas, controls and their painting, the
// value table), BuiltInSamplerPanelMouse.cpp (mouse, menus, chooser, drops, keys) and
// BuiltInSamplerWaveformView.cpp (the waveform view and its gestures).
#pragma once

#include "files/FileChooserLauncher.h"
#include "instrumentpanels/BuiltInPanelPainting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class BuiltInSampler;
class BuiltInSamplerSample;

/** Seconds as the sampler's knobs show them: whole milliseconds below one second ("5ms"), else
    seconds with two decimals ("1.50s"). */
juce::String formatSamplerTime (double seconds);
/** A MIDI note's name with its octave, note 0 being "C0" and 60 "C5". */
juce::String samplerNoteName (int note);

class BuiltInSamplerPanel : public juce::Component,
                            public juce::FileDragAndDropTarget,
                            private juce::Timer
{
public:
    static constexpr float designWidth = 960.0f;
    static constexpr float designHeight = 600.0f;
    static constexpr int timerIntervalMs = 50;
    /** The narrowest zoom window, in frames. */
    static constexpr int minViewFrames = 256;

    /** The controls that knobs and buttons stand for. */
    enum SamplerControlId
    {
        controlLoopMode = 2,
        controlOctave = 3,
        controlSemitones = 4,
        controlLevel = 5,
        controlInterpolation = 6,
        controlAttack = 10,
        controlHold = 11,
        controlDecay = 12,
        controlSustain = 13,
        controlRelease = 14,
        controlFilterPower = 20,
        controlFilterType = 21,
        controlCutoff = 22,
        controlResonance = 23,
        controlMix = 24
    };

    /** The waveform marker held by a drag. */
    enum SamplerMarkerDrag
    {
        markerNone = 0,
        markerStart = 1,
        markerEnd = 2,
        markerLoopStart = 3,
        markerLoopEnd = 4,
        markerCrossfade = 5
    };

    struct SamplerButtonHit
    {
        juce::Rectangle<float> bounds;
        juce::String label, value;
        juce::uint32 colour = 0;
        int control = -1;
    };

    struct SamplerKnobHit
    {
        juce::Rectangle<float> bounds;
        int control = -1;
    };

    /** Minimum and maximum of channel 0 per block of frames, so that a long sample in full view
        costs a paint a few blocks per column instead of every frame. Rebuilt when another sample
        shows. */
    struct WaveformPeaks
    {
        static constexpr int blockFrames = 256;

        void update (const BuiltInSamplerSample& sample);
        /** Lowest and highest frame in [first, end), starting from 0 for both. */
        void scan (const float* frames, int first, int end, float& lo, float& hi) const noexcept;

        const BuiltInSamplerSample* sample = nullptr;
        const float* data = nullptr;
        int length = 0;
        double fingerprint = 0.0;
        std::vector<float> mins, maxs;
    };

    BuiltInSamplerPanel();
    ~BuiltInSamplerPanel() override;

    /** Stores the sampler (not owned; null paints only the background) and repaints. */
    void setEngine (BuiltInSampler* engine);
    BuiltInSampler* getEngine() const noexcept { return engine; }

    /** The chooser LOAD opens; the panel's own native one unless another is given (kept by the caller). */
    void setChooserLauncher (FileChooserLauncher* launcher) noexcept;

    /** Run by a click on the SYNTH tab; the owner switches the sounding instrument. */
    std::function<void()> onSwitchToSynth;
    /** A request slot the editor fills for its own synth-view controls; nothing on this page raises it. */
    std::function<void()> onBack;

    /** What LOAD asks the chooser for. */
    static FileChooserRequest loadSampleRequest();
    /** Whether a path names an audio file the sampler loads (by its extension, any case). */
    static bool isSampleFile (const juce::String& path);

    //==============================================================================================
    /** Changes one control by a movement of d design units (up is positive), through the sampler's setter. */
    void adjustControl (int control, float d);

    juce::PopupMenu buildGearMenu() const;
    void handleGearMenuResult (int result);
    juce::PopupMenu buildRootMenu() const;
    void handleRootMenuResult (int result);

    /** A component position in design units, as the last paint mapped the canvas. */
    juce::Point<float> toDesign (juce::Point<float> componentPosition) const noexcept;

    //==============================================================================================
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    friend class BuiltInSamplerPanelTestAccess;

    void timerCallback() override;

    // Painting (BuiltInSamplerPanel.cpp).
    void drawHeader (juce::Graphics& g, juce::Colour accent);
    void drawSampleRow (juce::Graphics& g);
    void drawEnvelopeSection (juce::Graphics& g);
    void drawFilterSection (juce::Graphics& g);
    void drawKnob (juce::Graphics& g, float centreX, float top, const juce::String& label, const juce::String& valueText,
                   float position, juce::Colour colour, int control);
    void drawSelectorButton (juce::Graphics& g, float x, float y, float w, float h, const juce::String& label,
                             const juce::String& value, juce::Colour colour, int control);
    void drawFilterResponse (juce::Graphics& g, float x, float y, float w, float h);

    // The waveform view (BuiltInSamplerWaveformView.cpp).
    void drawWaveformView (juce::Graphics& g, float x, float y, float w, float h, const BuiltInSamplerSample& sample);
    void beginMarkerDrag (int marker);
    void beginPanning (float x);
    void dragWaveform (juce::Point<float> p, bool shiftHeld);
    void zoomWaveform (float mouseX, float wheelDeltaY);
    /** The visible frame count for a sample of this length. */
    int visibleFrames (int length) const noexcept;

    // Mouse and menus (BuiltInSamplerPanelMouse.cpp).
    void launchLoadChooser();
    void showGearMenu();
    void showRootMenu();
    void pressButton (const SamplerButtonHit& hit);

    //==============================================================================================
    BuiltInSampler* engine = nullptr;
    float scale = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
    static constexpr juce::Point<float> kNoHover { -100.0f, -100.0f };   // far from every knob and button
    juce::Point<float> hoverPos = kNoHover;
    juce::Rectangle<float> loadButtonArea, waveformArea, rootBoxArea, filterPowerArea, synthTabArea, samplerTabArea, gearButtonArea;
    juce::Rectangle<float> startMarkerArea, endMarkerArea, loopStartMarkerArea, loopEndMarkerArea, crossfadeHandleArea;
    std::vector<SamplerButtonHit> buttonHits;
    std::vector<SamplerKnobHit> knobHits;
    int dragControl = -1;
    float lastDragY = 0.0f;
    bool isFileDragOver = false;
    int dragMarker = markerNone;
    std::unique_ptr<FileChooserLauncher> ownChooser;
    FileChooserLauncher* chooser = nullptr;
    WaveformPeaks peaks;
    PanelBackdrop backdrop;
    int viewStart = 0, viewEnd = 0;
    bool isPanning = false;
    float panStartX = 0.0f;
    int panStartOffset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuiltInSamplerPanel)
};
