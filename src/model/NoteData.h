// The note records: curve points, LFO spans, chop settings and the note itself.
// Plain values: copying copies every field and every vector (no sharing), a move leaves the source's
// vectors empty, and no record points at another. Inside the store they change only under its mutex;
// inside a published snapshot never, so any thread may read them there.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

/** One point of any curve: pitch, expression, LFO shapes, chop curves, controller lanes. */
struct PitchPoint
{
    double time = 0.0;        // normalised note time for note curves, beats for lanes
    double value = 0.0;       // semitones (pitch) or 0..1 (expression, lanes)
    double handleInX = 0.0;   // incoming Bezier handle, offset from the point (normally <= 0)
    double handleInY = 0.0;
    double handleOutX = 0.0;  // outgoing Bezier handle (normally >= 0)
    double handleOutY = 0.0;
    bool handlesBroken = false;
    bool origin = false;      // automatic end point appended by the store

    PitchPoint() = default;
    PitchPoint (double t, double v) noexcept : time (t), value (v) {}

    /** True when any handle offset is not equal to 0 (a NaN counts as not equal). */
    bool hasHandles() const noexcept
    {
        return handleInX != 0.0 || handleInY != 0.0 || handleOutX != 0.0 || handleOutY != 0.0;
    }
};

/** One stop of a note's own colour gradient. */
struct GradientStop
{
    float position = 0.0f;      // 0..1 along the gradient
    std::uint32_t colour = 0;   // ARGB
};

/** Which expression curve of a note is meant. */
enum class ExpressionKind : std::int32_t
{
    pressure = 0, // channel pressure
    slide = 1,    // controller 74
    pan = 2       // controller 10
};

/** An LFO laid over a span of a pitch curve or of a controller lane. */
struct LfoSpan
{
    double t0 = 0.0, t1 = 1.0;
    double startValue = 0.0, endValue = 0.0;
    std::int32_t ai0 = -1, ai1 = -1;
    double cycles = 2.0;
    double depth = 2.0;
    bool tiedEndpoints = true;
    bool perpMode = false;
    std::vector<PitchPoint> shape;
    std::vector<PitchPoint> depthEnv;
    std::vector<PitchPoint> speedEnv;
    std::vector<PitchPoint> renderedPoints;
};

/** An LFO laid over a span of one expression curve of a note. `type` is an ExpressionKind value. */
struct ExpressionLfoSpan
{
    std::int32_t type = 0;
    double t0 = 0.0, t1 = 1.0;
    double startValue = 0.5, endValue = 0.5;   // the middle of the expression range
    std::int32_t ai0 = -1, ai1 = -1;
    double cycles = 2.0;
    double depth = 2.0;
    bool tiedEndpoints = true;
    bool perpMode = false;
    std::vector<PitchPoint> shape;
    std::vector<PitchPoint> depthEnv;
    std::vector<PitchPoint> speedEnv;
    std::vector<PitchPoint> renderedPoints;
};

/** A note's chop generator settings. */
struct ChopSettings
{
    struct Range
    {
        double start = 0.0;
        double end = 0.0;
    };

    std::int32_t mode = 0;
    std::int32_t slices = 4;
    double gap = 0.1;
    bool curve = true;
    std::vector<PitchPoint> shapePoints;
    std::vector<PitchPoint> velocityPoints;
    std::vector<PitchPoint> gapPoints;
    std::vector<double> sliceTimes;
    std::vector<Range> ranges;
    double rhythmLength = 4.0;
    double rhythmRate = 1.0;
    double rangeStart = 0.0;
    double rangeEnd = 1.0;
    std::int32_t ra0 = -1, ra1 = -1;

    /** The gap of a slice centred at t (0..1 of the chop range): `gap`, scaled by the gap curve
        (read as straight lines, 0..1) when it has at least 2 points. */
    double gapAt (double t) const noexcept;
};

/** One note. */
struct NoteData
{
    /** The shortest length the store's operations leave a note with. */
    static constexpr double minLengthBeats = 1.0 / 64.0;
    /** Below this length the readers do not divide by it: pitch reads 0, expression reads at note time 0. */
    static constexpr double minReadableLength = 1.0e-4;
    static constexpr double defaultPressure = 1.0;
    static constexpr double defaultSlide = 0.5;
    static constexpr double defaultPan = 0.5;

    std::int32_t noteNumber = 60;
    double microPitch = 0.0;
    double startBeat = 0.0;
    double lengthBeats = 1.0;
    std::int32_t velocity = 100;
    std::vector<PitchPoint> pitchPoints;
    std::vector<PitchPoint> pressurePoints;
    std::vector<PitchPoint> slidePoints;
    std::vector<PitchPoint> panPoints;
    bool pressureEdited = false, slideEdited = false, panEdited = false;
    std::int32_t releaseVelocity = 64;
    double playEndBeat = -1.0;
    double curveOriginBeat = -1.0;
    std::int32_t id = 0;
    bool ghosted = false;
    bool hasCustomColours = false;
    std::uint32_t colourA = 0xff22c55eu;
    std::uint32_t colourB = 0xff16a34au;
    bool usesDefaultDesign = false;
    std::int32_t expressionColourMode = 0;
    std::int32_t expressionGradient = 0;
    std::vector<GradientStop> gradientStops;
    std::int32_t exprCCLane = -1;
    float lineWidth = -1.0f;
    std::int32_t stackGroup = 0;
    bool hasRecordedCurves = false;
    float opacity = 1.0f;
    bool hasPointColour = false;
    std::uint32_t pointColour = 0xfffbbf24u;
    std::vector<LfoSpan> lfoSpans;
    std::vector<ExpressionLfoSpan> expressionLfoSpans;
    bool hasChop = false;
    ChopSettings chop;

    // ---- record operations (no lock of their own: the store calls them under its mutex) ----
    /** startBeat + lengthBeats; ignores playEndBeat. */
    double endBeat() const noexcept { return startBeat + lengthBeats; }
    /** noteNumber + microPitch. */
    double exactPitch() const noexcept { return static_cast<double> (noteNumber) + microPitch; }

    /** Copies the design fields (ghosted, colours and their flags, colour mode, gradient and stops,
        expression lane, line width, point colour) from another note. */
    void copyDesignFrom (const NoteData& other);

    /** Default expression curves, appended only to an empty curve. */
    void ensurePressureCurve();
    void ensureSlideCurve();
    void ensurePanCurve();

    /** Sorts pitchPoints by time, ascending (unstable). */
    void sortPitchPoints();

    /** Re-anchors the pitch LFO spans (and chop range anchors) after the pitch points were replaced. */
    void reanchorLfoSpans();

    /** Moves/refits the LFO spans (pitch and expression) and chop range to their anchors. */
    void refitLfoSpans();

    /** Anchor fix after pitch point k was deleted: spans anchored at k are deleted, anchors above k
        move down; the chop range anchors follow (a range that collapses switches the chop off). */
    void removePitchPointAnchors (std::int32_t removedIndex);

    /** Replaces every pitch anchor (LFO spans; chop range while hasChop) that lies in 0..size-1 of
        the table by its entry: the table maps old point indices to new ones after a reorder. */
    void remapPitchPointAnchors (const std::vector<std::int32_t>& oldToNew);

    /** Keeps automatic end points at the end: every point after the last ordinary (non-origin)
        point moves to time 1 with that point's value. A curve without an ordinary point stays. */
    void syncOriginEndPoints();

    /** For a chopped note whose range ends are both unanchored: each end x becomes
        (x - offset) * scale clamped to 0..1. Anything else is left alone. */
    void remapRelativeRange (double offset, double scale);

    // ---- curve readers (CurveEvaluation.cpp); pure, allocation-free, safe on the audio thread ----
    /** Normalised note time of a beat, clamped 0..1, measured from curveOriginBeat when it is 0 or
        above, else from startBeat. A length below minReadableLength reads as note time 0. */
    double normalizedTimeAtBeat (double beat) const noexcept;
    /** Pitch offset in semitones at a beat, without noteNumber and microPitch. */
    double pitchAtBeat (double beat) const noexcept;
    /** Pitch offset at normalised note time t (clamped 0..1). */
    double pitchAtNormalizedTime (double t) const noexcept;
    double pressureAtBeat (double beat) const noexcept;
    double slideAtBeat (double beat) const noexcept;
    double panAtBeat (double beat) const noexcept;
};
