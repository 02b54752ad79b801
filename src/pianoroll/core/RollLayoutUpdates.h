// The view model's sizes that the roll works out and stores (PianoRollCoordinates.cpp): the
// timeline's length and the header's heights.
#pragma once

#include "pianoroll/core/RollSteps.h"

struct RollLayoutUpdates : RollSteps
{
    using RollSteps::RollSteps;

    /** The timeline length for the current notes and view; grows storedTimelineBeats unless the
        timeline follows the content both ways. */
    int updateTimelineLength();
    /** The ruler's and toolbar's heights at the current UI scale, the docked overview strip's, and
        the header's total. */
    void updateHeaderLayout();
};
