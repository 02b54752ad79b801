// The musical reduction of a densely sampled curve: holds become flat lines at their mean, deep
// turning points and on-beat points stay, detail is kept above a tolerance, crowded points are
// thinned, and the rest is joined by least-squares Bezier segments. Pure, message thread.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** The parameters of one landmark reduction; the take reduction derives them from the user's
    strength settings. Times in beats unless noted. */
struct MusicalReductionSettings
{
    double holdRange = 0.0;      // largest value spread that still counts as one held value
    double minHoldBeats = 0.0;   // shortest hold
    double landmarkDepth = 0.0;  // smallest excursion that makes a turning point a landmark
    double tolerance = 0.0;      // detail tolerance (value units); base of the fit allowance
    double gridBeats = 0.0;      // beat grid for on-beat landmarks (below 1e-6: none)
    double minGapBeats = 0.0;    // closest spacing of kept points (0: no thinning)
    double gridSnapBeats = 0.0;  // how close to a grid line a point counts as on it
    double startBeat = 0.0;      // beat of curve time 0
    double lengthBeats = 1.0;    // beats per unit of curve time
    double straightRange = 0.0;  // a stretch whose ends differ less than this tries a line first
};

/** The handles that one fitted segment gives its end points (offsets from the points). */
struct BezierSegmentFit
{
    double handleOutX = 0.0, handleOutY = 0.0;   // of the segment's first point
    double handleInX = 0.0, handleInY = 0.0;     // of its last point
    bool hasOut = false, hasIn = false;
};

/** What fitBezierSegment fits over: the curve's times and values, the settings and the largest
    rms error a fit may have. `params` is working space that the caller keeps across fits. */
struct BezierFitContext
{
    const std::vector<double>& T;
    const std::vector<double>& V;
    const MusicalReductionSettings& settings;
    double maxError = 0.0;
    std::vector<double>& params;
};

/** Fits the samples s..e by one segment: a straight line when the ends differ less than
    straightRange and the line's rms error is within maxError, else a cubic Bezier whose inner
    controls are fitted by least squares. Returns the rms error and fills `fit`; 1e9 and no
    handles for a stretch that cannot be fitted (no duration, fewer than 3 or more than 4000
    steps, or a singular system). */
double fitBezierSegment (const BezierFitContext& context, int s, int e, BezierSegmentFit& fit);

/** The curve reduced to a few of its own points (some with a hold level as value and new
    handles). A copy of the input when it has at most 2 points or fewer than 2 would remain. */
std::vector<PitchPoint> reduceCurveByLandmarks (const std::vector<PitchPoint>& points, const MusicalReductionSettings& settings);
