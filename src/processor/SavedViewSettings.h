// The editor window's size and tab and the roll's view, tool and design settings, which the
// processor keeps only so that they live in the plug-in state. The audio block never reads them;
// the editor copies them to and from the roll and the state document saves and restores them,
// around which the processor's ViewStateExchange holds its lock. Held through a pointer, so that
// only the files that use them rebuild when they change.
#pragma once

#include "processor/KeyNoteSettings.h"
#include "processor/SavedExpressionGradient.h"
#include "processor/SavedNoteDesign.h"

#include <cstdint>
#include <map>
#include <vector>

struct SavedViewSettings
{
    int editorW = 1400, editorH = 850;
    bool gridTuningOn = false;
    int gridTuningEdo = 12, gridTuningRoot = 0;
    bool scaleHighlight = false;
    int scaleRoot = 0, scaleMode = 0;
    bool scaleLock = false, scalePredictor = false;
    float viewScrollX = 0.0f, viewScrollY = 55.0f, viewZoomX = 2.0f, viewZoomY = 5.12f;
    double joinLen = 0.5;
    bool joinRand = false;
    double joinRMin = 0.01, joinRMax = 1.0;
    float noteWidthFactor = 0.35f, pitchPointSize = 12.0f;
    std::uint32_t playheadColor = 0xFFFBBF24u;
    float playheadOpacity = 1.0f, playheadThickness = 2.0f;
    bool spaceBarDAW = false;
    int uiTool = 0;
    bool uiTriplet = false;
    int uiGridFixed = -1;
    bool uiGridVis = true;
    float uiGridOp = 0.5f;
    bool uiClean = false, uiReveal = false, uiLinkPanel = false;
    int uiFollow = 0;
    double uiMarker = 0.0;
    int uiExprH = 150, uiEDO = 12, uiTab = 0;
    bool tuneSnapOn = false;
    int tuneSnapIdx = 0;
    double tuneSnapHz = 440.0;
    double uiRampD = 7.0, uiRampT = 0.25;
    bool uiRampExt = false, uiRampEnd = false;
    double uiStrumAmt = 0.125;
    int uiStrumDir = 0;
    bool uiStrumKeep = true;
    double uiNoteLen = 1.0;
    int uiKbOctave = 3;
    int uiCurveLayer = 0;                               // the roll's point-gesture curve; not saved
    bool autoColor = true, exprPitchGlobal = false;
    std::map<int, KeyNoteSettings> customNoteSettings;  // keyed by MIDI note
    std::vector<SavedNoteDesign> savedDesigns;          // the roll's, mirrored for the state document
    std::vector<SavedExpressionGradient> savedExprGradients;
    // The roll's controller lanes armed for recording, by lane id: kept while the instance lives so
    // that a closed and reopened window still records them; not saved with the project.
    std::map<int, bool> laneRecordArmed;
};
