// The response-curve editor of the voice settings: a plot from input 0..1 (across) to output 0..1
// (up) edited through 2 to 12 points, with a bend per segment. Every edit reports the curve as 33
// evenly spaced samples to its owner and mirrors the points into an editor-owned list, so that the
// curve outlives the window. While visible it also shows what the audio side does: the live input
// on the curve, an input meter with a decaying peak, the held output while no note sounds and, when
// the owner gives gate hooks, the two note gates as draggable lines. Message thread.
#pragma once

#include "voice/panel/CurvePadPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class VoiceCurvePad : public juce::Component,
                      private juce::Timer
{
public:
    using Pt = CurvePadPoint;

    static constexpr int kMinPoints = 2;
    static constexpr int kMaxPoints = 12;
    static constexpr int kReportSamples = 33;
    static constexpr float kMinPointGap = 0.02f;   // an interior point keeps this far from its neighbours
    static constexpr int kTimerMs = 50;

    VoiceCurvePad();
    ~VoiceCurvePad() override;

    /** Remembers the editor's list. An empty list takes the pad's points and nothing is reported;
        a filled one replaces the pad's points, which are then reported and repainted. */
    void bindPoints (CurvePadPoints* list);
    /** Five straight-segment points; reports and repaints. */
    void setPoints (const std::array<float, 5>& xs, const std::array<float, 5>& ys);
    /** The curve's value at x (clamped to 0..1); x itself with fewer than two points. */
    float evaluate (float x) const;
    /** The input at which the curve first reaches level v (stepping 1/128); 0 at or below the
        curve's start, 1 when it never gets there. */
    float inputReaching (float level) const;

    const CurvePadPoints& getPoints() const noexcept { return points; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    bool snapX = true;                 // the SNAP / FREE switch
    bool showAxisLabels = false;       // "OUTPUT" and "INPUT" captions and their margins

    std::function<void (const float* samples, int count)> onCurveChanged;
    std::function<float()> liveInput;
    std::function<bool()> noNoteSounding;
    std::function<float()> heldOutput;
    std::function<float (int gate)> gateLevel;                 // 0 note on, 1 note off; output units
    std::function<void (int gate, float level)> onGateMoved;

private:
    struct Geometry
    {
        float lm = 0.0f;      // left margin
        float ph = 0.0f;      // plot height; also the plot's bottom
        float w = 0.0f, h = 0.0f;
        juce::Point<float> toScreen (float x, float y) const;
        float valueX (float sx) const;
        float valueY (float sy) const;
    };

    Geometry geometry() const;
    bool hasGateHooks() const { return gateLevel != nullptr && onGateMoved != nullptr; }
    juce::Point<float> handleOf (int segment) const;
    int pointWithin (juce::Point<float> at, float radius) const;
    int handleWithin (juce::Point<float> at, float radius) const;
    int nearestPoint (juce::Point<float> at) const;
    void moveDraggedPoint (juce::Point<float> at);
    void report();
    float liveInputValue() const;
    void timerCallback() override;

    void paintGates (juce::Graphics&, const Geometry&, float live);
    void paintHeldOrCrosshair (juce::Graphics&, const Geometry&, float live);
    void paintMeter (juce::Graphics&, const Geometry&, float live);

    CurvePadPoints points;
    CurvePadPoints* boundPoints = nullptr;
    int dragPoint = -1, bendSegment = -1, activeGate = -1;
    float bendStart = 0.0f, dragStartY = 0.0f;
    std::array<juce::Rectangle<float>, 2> gateTabs;
    float peak = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceCurvePad)
};
