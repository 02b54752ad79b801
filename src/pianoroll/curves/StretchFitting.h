// The second pass over recorded expression curves and lanes: holds flattened to their mean, then
// each stretch between landmarks replaced by a line or one Bezier when that is close enough. The
// stretch fit is also the fitting step of the pitch polish. Pure, message thread.
#pragma once

#include "model/NoteData.h"

#include <vector>

/** Parameters of the hold and stretch pass (values in the curve's units, 0..1 for expression). */
struct SegmentPassSettings
{
    double holdRange = 0.0;      // largest spread inside a hold; flatness of the hold-edge test
    double straightRange = 0.0;  // ends closer than this try a straight line first
    double rmsTolerance = 0.0;   // rms allowed for a line; floor of the curved allowance
    double maxTolerance = 0.0;   // largest error allowed for a line; floor of the curved one
    double rmsPerUnit = 0.0;     // curved rms allowance per unit of rise
    double peakDepth = 0.0;      // how far a point must stand out of both neighbours to be a landmark
    double minHoldBeats = 0.0;   // shortest hold
    double edgeSnap = 0.0;       // a hold level this close to 0 or 1 becomes 0 or 1
    double lengthBeats = 1.0;    // beats per unit of curve time
    double maxSpanBeats = 0.0;   // longest hold and fitted stretch; 0 = no limit
};

/** The four values the stretch fit reads. */
struct StretchFitTolerances
{
    double straightRange = 0.0;
    double rmsTolerance = 0.0;
    double maxTolerance = 0.0;
    double rmsPerUnit = 0.0;
};

/** Rewrites the curve: holds become two points at their mean, stretches between landmarks become
    lines or fitted curves. True when a hold was flattened or a stretch fitted; a curve of fewer than
    3 points is left alone. */
bool flattenHoldsAndFitSegments (std::vector<PitchPoint>& curve, const SegmentPassSettings& settings);

/** Fits the stretch from point o to point a (o < a) of the curve. `output` already ends with its
    copy of point o; appends the points that stand for the rest of the stretch and may rewrite the
    last output point's out handle. True when a line or a curve was accepted (else the points
    o + 1 .. a are appended unchanged). */
bool fitStretchBetweenLandmarks (const std::vector<PitchPoint>& curve, int o, int a,
                                 const StretchFitTolerances& tolerances, std::vector<PitchPoint>& output);

/** The landmarks of a stretch pass: the ends, points standing out of both neighbours by more than
    peakDepth, and points where a flat side (within flatRange) meets a moving one. */
std::vector<bool> markStretchLandmarks (const std::vector<PitchPoint>& curve, double peakDepth, double flatRange);
