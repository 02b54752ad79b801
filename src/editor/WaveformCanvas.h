// The curve editor of the curve-generator and note-tool dialogs: one curve of PitchPoints over a
// normalised time axis 0..1, with Bezier handles, drawn and edited with the mouse. Owners read the
// points back through the change callback. Message thread.
#pragma once

#include "model/NoteData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class WaveformCanvas : public juce::Component
{
public:
    /** Starts with the one-cycle sine shape over -1..1. */
    WaveformCanvas();

    /** Replaces the points with the list as given (neither sorted nor clamped), clears the
        selection, repaints, calls onChange. */
    void setPoints (std::vector<PitchPoint> newPoints);
    const std::vector<PitchPoint>& getPoints() const noexcept { return points; }

    void setRange (double newMinimum, double newMaximum);
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }

    /** The two corner captions, top left and bottom left; both empty hides them. */
    void setLabels (const juce::String& top, const juce::String& bottom);
    const juce::String& getTopLabel() const noexcept { return topLabel; }
    const juce::String& getBottomLabel() const noexcept { return bottomLabel; }

    void setCurveColour (juce::Colour colour);
    juce::Colour getCurveColour() const noexcept { return curveColour; }

    void setEndsLinked (bool linked);
    bool areEndsLinked() const noexcept { return endsLinked; }

    /** Grid divisions across time (vertical lines) and value (horizontal lines); at least 1 each. */
    void setDivisions (int vertical, int horizontal);
    int getVerticalDivisions() const noexcept { return verticalDivisions; }
    int getHorizontalDivisions() const noexcept { return horizontalDivisions; }

    int getSelectedIndex() const noexcept { return selectedIndex; }
    bool isDragging() const noexcept { return dragging; }
    /** Where the last paint put the ends-linked toggle; empty when it drew none. */
    juce::Rectangle<float> getLinkToggleBounds() const noexcept { return linkToggleBounds; }

    /** The canvas mapping: time 0..1 to x, value to y (5 % margins), and back (value clamped). */
    float xForTime (double t) const noexcept;
    float yForValue (double v) const noexcept;
    double timeAtX (float x) const noexcept;
    double valueAtY (float y) const noexcept;

    /** Mirrors the curve in time (each point's handles swap sides) and sorts it by time, clears
        the selection, repaints, calls onChange. */
    void flipHorizontal();

    std::function<void()> onChange;
    std::function<void (int index, double time, double value)> onPointMoved;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** Target of a drag. */
    enum DragTarget { inHandle = -1, point = 0, outHandle = 1 };

private:
    float scale() const;
    void changed();
    int pointNear (juce::Point<float> where, float radius) const;
    juce::Point<float> handleEnd (const PitchPoint& p, bool out) const noexcept;
    void dragPoint (const juce::MouseEvent& event);
    void dragHandle (const juce::MouseEvent& event);
    void paintGrid (juce::Graphics& g, float w, float h, float s) const;
    void paintLabels (juce::Graphics& g, float w, float h, float s) const;
    void paintCurve (juce::Graphics& g, int w, float s) const;
    void paintHandlesAndPoints (juce::Graphics& g, float s) const;
    void paintLinkToggle (juce::Graphics& g, float w, float s);

    std::vector<PitchPoint> points;
    double minimum = -1.0, maximum = 1.0;
    juce::String topLabel, bottomLabel;
    juce::Colour curveColour;
    bool endsLinked = false;
    juce::Rectangle<float> linkToggleBounds;
    int verticalDivisions = 8, horizontalDivisions = 8;

    int selectedIndex = -1;
    bool dragging = false;
    int dragTarget = point;
    bool axisLockDecided = false, lockedHorizontal = false;
    bool handleGesture = false, moved = false;
    juce::Point<float> pressPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformCanvas)
};
