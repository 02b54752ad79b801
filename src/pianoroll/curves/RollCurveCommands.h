// Curve tools (src/pianoroll/curves): the Brush commit and the simplify commands.
#pragma once

#include "pianoroll/core/RollSteps.h"

struct RollCurveCommands : RollSteps
{
    using RollSteps::RollSteps;


    /** Turns brushStroke into one note (one of at least 2 samples) whose pitch curve follows the
        stroke with as few Bezier points as "brushSimplify" allows; selects it; empties the stroke. */
    void commitBrushStroke();
    /** Each opens the simplify dialog over what it names, after one undo snapshot, and previews at
        once; Apply keeps the preview, Cancel writes the saved points back. */
    void openPitchSimplify();
    void openSegmentSimplify (int noteId, const std::set<std::pair<int, int>>& selectedExpressionPoints);
    void openExpressionSimplify();
    void openCCLaneSimplify();
};
