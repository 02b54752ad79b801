// "Visualizer": a floating window over the roll that draws the plug-in's own output as a triggered
// wave, a Lissajous figure, a rotating phase trace or a groove clock of the note onsets. It polls
// the processor's rings on its own 33 ms timer; it never touches the audio thread. The roll owns
// it, installs its callbacks and closes it. One class over four files: state and tick
// (Oscilloscope.cpp), frame (OscilloscopeFrame.cpp), mouse and menu (OscilloscopeMouse.cpp), views
// (OscilloscopeViews.cpp). Message thread.
#pragma once

#include "processor/VisualizerRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class GlimmerodeAudioProcessor;

class Oscilloscope : public juce::Component, public juce::Timer
{
public:
    static constexpr int kRingSize = VisualizerRing::kSize;
    static constexpr int kMaxWindow = 8192;
    static constexpr int kMinWindow = 64;
    static constexpr int kFreeWindow = 4096;
    static constexpr int kTickMs = 33;
    static constexpr int kMaxGrooveDots = 160;
    static constexpr int kMaxOpen = 6;
    static constexpr float kMinFrequency = 20.0f;

    struct GrooveHit
    {
        float beatFraction = 0.0f;
        float velocity = 0.0f;
    };

    struct GrooveDot
    {
        float sinAngle = 0.0f, cosAngle = 0.0f, velocity = 0.0f;
        double timeMs = 0.0;
    };

    struct ProjectedPoint
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        bool visible = false;
    };

    struct PhaseSegment
    {
        float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f, fade = 0.0f, cameraZ = 0.0f;
    };

    enum ViewMode { wave = 0, xy = 1, xyz = 2, groove = 3 };
    enum FrequencySource { follow = 0, midi = 1, snap = 2, free = 3 };
    static constexpr std::array<double, 5> snapDivisionBeats { 0.25, 0.5, 1.0, 2.0, 4.0 };

    explicit Oscilloscope (GlimmerodeAudioProcessor& owner);
    ~Oscilloscope() override;

    void setLockedNoteId (int id) noexcept { lockedNoteId = id; }
    void setLockedFrequency (float hz) noexcept { lockedFrequency = hz; }

    /** The ring oldest first into destination; destination[kRingSize - 1] is the newest sample. */
    static int copyScopeRingBuffer (const VisualizerRing& ring, float* destination) noexcept;
    /** Equal-tempered frequency of a (possibly fractional) MIDI note number, note 69 (A5) = 440 Hz. */
    static float noteFrequency (double noteNumber) noexcept;
    float getTriggerFrequency() const noexcept;
    float computeWindowRms (float start, float length) const noexcept;
    juce::Rectangle<float> getColourPickerBounds() const noexcept;

    /** One 33 ms step: sample rate, LEARN, live frequency, the current view's picture, repaint. */
    void tick();
    /** Starts the 33 ms timer (the roll does it once the window is placed). */
    void startTicking() { startTimer (kTickMs); }
    void stopTicking() { stopTimer(); }
    bool isTicking() const noexcept { return isTimerRunning(); }

    // The roll's callbacks; every use checks that one is set.
    std::function<float (int)> getNoteFrequency;
    std::function<void()> onCloseRequested;
    std::function<std::vector<GrooveHit> (double, double)> getGrooveHits;
    std::function<double()> getPlayheadBeat;
    std::function<std::pair<int, int>()> getLearnTarget;

    double timerPeakMs = 0.0, paintPeakMs = 0.0, paintGapPeakMs = 0.0, lastPaintMs = 0.0;
    GlimmerodeAudioProcessor* processor = nullptr;
    int frequencySource = follow;
    int viewMode = wave;
    std::vector<GrooveDot> grooveDots;
    double lastPolledBeat = -1.0;
    float grooveFadeSeconds = 1.2f;
    bool draggingFade = false;
    juce::Rectangle<float> fadeSliderBounds;
    float lockedFrequency = 0.0f;
    float liveFrequency = 0.0f;
    int lockedNoteId = -1;
    int lockedNoteNumber = -1;
    bool learnArmed = false;
    bool followHighest = false;
    double bpm = 120.0;
    double sampleRate = 44100.0;
    int snapDivision = 2;
    juce::Colour customColour { 0u };
    bool useCustomColour = false;
    std::array<float, kRingSize> leftSamples {};
    std::array<float, kRingSize> rightSamples {};
    float followFrequency = 0.0f;
    std::vector<float> triggerFilter;
    float offsetMs = 0.0f;
    float persist = 0.92f;
    float glow = 1.5f;
    float xyGain = 1.0f;
    juce::Image trailImage;
    juce::Path xyPath;
    std::array<juce::Rectangle<float>, 4> tabBounds;
    std::array<juce::Rectangle<float>, 3> xySliderBounds;
    int draggedXySlider = -1;
    float depth = 1.5f;
    float spin = 0.0f;
    float orbitPitch = 0.35f;
    float orbitYaw = 0.0f;
    bool orbiting = false;
    float orbitAnchorX = 0.0f, orbitAnchorY = 0.0f;
    float orbitStartPitch = 0.0f, orbitStartYaw = 0.0f;
    std::vector<PhaseSegment> phaseSegments;
    std::array<juce::Rectangle<float>, 4> xyzSliderBounds;
    int draggedXyzSlider = -1;
    juce::Rectangle<float> plotBounds;
    bool showAxes = true;
    float cameraDistance = 2.5f;
    std::array<juce::Rectangle<float>, 4> sourcePillBounds;
    std::array<juce::Rectangle<float>, 5> snapPillBounds;
    std::array<juce::Rectangle<float>, 2> followPillBounds;
    juce::Rectangle<float> closeButtonBounds;
    juce::Rectangle<float> learnButtonBounds;
    int dragAnchorX = 0, dragAnchorY = 0;
    bool draggingWindow = false;
    juce::Rectangle<float> swatchBounds;
    juce::Rectangle<float> resizeGripBounds;
    bool resizing = false;
    int resizeStartScreenX = 0, resizeStartScreenY = 0;
    juce::Rectangle<int> resizeStartBounds;
    bool controlsHidden = false;
    juce::Rectangle<float> toggleControlsBounds;
    bool locked = false;
    bool pickerOpen = false;
    juce::Rectangle<float> pickerSvBounds, pickerHueBounds;
    bool draggingSv = false, draggingHue = false;
    float pickerHue = 0.33f, pickerSaturation = 0.8f, pickerBrightness = 0.85f;
    juce::Rectangle<float> resetBounds;
    float waveStart = 0.0f;
    float waveLength = 4096.0f;
    juce::Colour traceColour { 0xFF4ADE80 };
    /** The roll sets it while the window is open and feeding is wanted. */
    bool listening = false;
    /** Pixel rectangles of the trail image drawn in the last frames (a ring, newest at trailFrame - 1):
        a fade touches only the part that may still hold a trace. */
    static constexpr int kTrailHistory = 256;
    std::array<juce::Rectangle<int>, kTrailHistory> trailHistory {};
    int trailFrame = 0;

    /** The red slow-frame line of the Wave view, or empty while every peak is within bounds. */
    juce::String slowFrameText() const;

    // The view preparations of one tick and the painters (OscilloscopeViews.cpp).
    void updateWaveTimeBase();
    void prepareXy();
    void prepareXyz();
    void collectGrooveDots (double nowMs);
    void paintWave (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float start, float length) const;
    void paintXy (juce::Graphics& g, juce::Rectangle<float> area);
    void paintXyControls (juce::Graphics& g, float x, float y, float width);
    void paintXyz (juce::Graphics& g, juce::Rectangle<float> area);
    void paintXyzControls (juce::Graphics& g, float x, float y, float width);
    void paintGroove (juce::Graphics& g, juce::Rectangle<float> area) const;
    void setXySlider (int index, float p);
    void setXyzSlider (int index, float p);

    /** The menu behind the right button; its result handler takes these ids (0 and others do nothing). */
    enum MenuId { menuLock = 1, menuControls = 2, menuClose = 3 };
    juce::PopupMenu buildMenu() const;
    void handleMenuResult (int id);
    void setControlsHidden (bool hidden);

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    /** The clock the tick and the paint read (high-resolution milliseconds); tests may replace it. */
    std::function<double()> nowMs = [] { return juce::Time::getMillisecondCounterHiRes(); };

private:
    void timerCallback() override { tick(); }
    void paintFrame (juce::Graphics& g);
    void paintHiddenFrame (juce::Graphics& g);
    void paintWaveControls (juce::Graphics& g, juce::Rectangle<float> row);
    void paintInfoRow (juce::Graphics& g, juce::Rectangle<float> row);
    void paintColourPicker (juce::Graphics& g);
    void applyPickedColour();
    bool pressPicker (const juce::MouseEvent& event);
    bool pressViewControls (juce::Point<float> at);
    void forwardToRoll (const juce::MouseEvent& event, int kind);
    /** Makes or keeps the trail image for w x h and fades what may still show; false when too small. */
    bool beginTrail (int w, int h, juce::Rectangle<int>& faded);
    /** Notes what this frame drew and puts the visible part of the trail image at the area's top left. */
    void endTrail (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<int> faded, juce::Rectangle<int> drawn);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Oscilloscope)
};
