// LFO region geometry and hit tests (PianoRollLfoRegions.cpp). A span index outside the note's
// spans gives false or the empty result.
#pragma once

#include "pianoroll/core/RollSteps.h"

struct RollLfoGeometry : RollReadSteps
{
    using RollReadSteps::RollReadSteps;


    bool getLfoRegionLabelAnchor (const NoteData& note, int spanIndex, float& x, float& y, double& time) const;
    bool getLfoRegionExtent (const NoteData& note, int spanIndex, float& x0, float& x1, float& badgeY) const;
    bool getLfoBadgePosition (const NoteData& note, int spanIndex, float& x, float& top, float& bottom) const;
    float getLfoDepthCurveY (const NoteData& note, int spanIndex, float x) const;
    bool getSegmentPointScreenPos (const NoteData& note, int spanIndex, int pointIndex, float& x, float& y) const;
    bool isLfoRegionShown (const NoteData& note, int spanIndex) const;
};
