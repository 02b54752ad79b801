// The roll's grid, snapping, scale and meter (PianoRollSnapping.cpp, PianoRollTuningGrid.cpp and
// the toolbar's menus). The values with a key in quotes are mirrored into the plug-in state.
// Message thread only.
#pragma once

struct RollGridState
{
    int gridDivision = -1;              // "uiGridFixed": -1 adaptive, 0 bar, 1 beat, k >= 2 finer
    bool tripletGrid = false;           // "uiTriplet"
    bool gridVisible = true;            // "uiGridVis"
    float gridOpacity = 0.65f;          // "uiGridOp"
    bool timeSnap = true;
    bool pitchSnap = true;
    int edoDivision = 12;               // "uiEDO"

    bool scaleHighlight = false;        // "scaleHighlight"
    int scaleRoot = 0;                  // "scaleRoot", 0 = C
    int scaleMode = 0;                  // "scaleMode", row of the scale table
    bool scaleLock = false;             // "scaleLock"
    bool scalePredictor = false;        // "scalePredictor"
    bool showScaleDegrees = false;      // the key column names the scale's rows 1-7; not saved

    // Kept equal to the processor's meter by the editor.
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
};
