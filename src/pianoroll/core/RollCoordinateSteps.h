// The roll's coordinate steps: beats and pitches to pixels and back, the grid area, the scroll
// limits, the timeline length and the pitch division's snapping (PianoRollCoordinates.cpp). They
// only read the roll; RollLayoutUpdates stores the timeline length and the header's heights.
#pragma once

#include "pianoroll/core/RollSteps.h"

struct RollCoordinateSteps : RollReadSteps
{
    using RollReadSteps::RollReadSteps;

    float getVisibleBeats() const noexcept;
    float getVisibleKeyCount() const noexcept;
    float getPixelsPerBeat() const noexcept;
    float getKeyHeight() const noexcept;
    double xToBeat (float x) const noexcept;
    /** Where beat 0 and the top of the top row (note 127) lie: the scroll's own origin placed on
        the nearest device pixel of the last paint's scale. Every scroll then moves the picture by
        whole device pixels; painting and hit-testing both map through it. */
    juce::Point<double> getViewOrigin() const noexcept;
    /** Rows below the top of note 127's row at y (fractional), and the y of such a row count. */
    double yToRow (float y) const noexcept;
    float rowToY (double row) const noexcept;
    float pitchToY (int note) const noexcept;
    float fractionalPitchToY (double pitch) const noexcept;
    int yToPitch (float y) const noexcept;
    float semitonesToPixels (double semitones) const noexcept;
    /** The pitch at y: its integer part the row's note, its fraction the place inside the row. */
    double yToFractionalPitch (float y) const noexcept;
    /** -dy / keyHeight: upward offsets give positive semitones. */
    double pixelsToSemitones (float dy) const noexcept;
    /** The grip along the key column's right edge, below the header. */
    bool isOnKeyColumnEdge (float x, float y) const noexcept;
    juce::Rectangle<int> getGridArea() const noexcept;
    /** The expression panel's body height as shown: its set height, less what a short roll needs
        to keep some of the note grid in sight below the header while the panel is open (never
        below the body's own minimum). */
    int getShownExpressionBodyHeight() const noexcept;
    float getScrollMarginBeats() const noexcept;
    float clampScrollBeat (float value, float maxStart) const noexcept;
    float clampScrollKey (float value) const noexcept;
    /** The timeline length for notes ending at contentEnd: the content plus 8 bars and the visible
        end plus 4 beats, each rounded up to a bar, at least 64 beats. */
    int timelineLengthFor (double contentEnd) const noexcept;
    double snapPitchToDivision (double pitch) const noexcept;
    double snapPitchOffsetToDivision (double base, double offset) const noexcept;
    bool usesPitchDivision() const noexcept;
    /** Drawn pitches snap to the highlighted scale: scale lock and highlight on, a 12-tone grid,
        Ctrl up. */
    bool snapsToScale (bool ctrlDown) const noexcept;
    /** The pitch under y, between rows: the row's note plus the offset from its centre. */
    double fractionalPitchAt (float y) const;
};
