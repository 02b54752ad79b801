// The roll's press / drag / release gesture state: the drag mode, what a press records before a
// target takes it, the anchors and origins the drags follow, the marquee and transform boxes, the
// lane and slider drags, and the flags the painters read while a gesture runs. Message thread only.
#pragma once

#include "model/CCLane.h"
#include "pianoroll/core/PianoRollTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

class PianoRollEditor;

struct RollGesture
{
    explicit RollGesture (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    PianoRollDragMode dragMode = 0;

    // Gesture members shared by the mouse handlers and the painters (-1 = none).
    std::pair<int, int> pendingSegmentSelect { -1, -1 };   // (noteId, segmentIndex) of a press on a pitch-curve segment
    int pendingClickTarget = -1;
    juce::Point<float> pendingClickPos;
    /** The millisecond counter read by the double-click guard; tests set their own. */
    std::function<std::uint32_t()> doubleClickClockMs;
    bool groupDragActive = false;                 // selected notes moved (holds the timeline)
    bool pencilDragActive = false;                // note drawn, duplicated or resized (holds it too)
    int pencilNoteId = -1;
    bool noteMoveActive = false;
    int noteMovePrimary = -1;
    bool resizeActive = false;
    bool resizeFromLeft = false;
    int resizeNoteId = -1;
    bool pointDragActive = false;
    int pointDragIndex = -1;
    bool pointHandleDragActive = false;
    bool segmentMoveActive = false;
    bool segmentBendActive = false;
    bool boxSelectActive = false;
    bool boxSelectPoints = false;
    bool selectedPointsFound = false;             // the point box holds at least one point
    bool noteTransformBoxDragging = false;
    bool pointTransformBoxDragging = false;
    bool cutStrokeActive = false;
    bool brushStrokeActive = false;
    bool eraseStrokeActive = false;
    bool ghostPaintActive = false;
    bool panGestureActive = false;
    juce::Point<float> panPressPos;               // reference of the pan; each zoom step moves it
    juce::Point<float> panScrollAtPress;          // (scrollBeat, scrollKey) at the reference
    bool keyColumnResizing = false;
    bool timeRangeSelecting = false;
    bool playheadMarkerDragging = false;
    bool loopStartDragging = false;
    bool loopEndDragging = false;
    bool cueDragging = false;
    int cueDragPart = 0;                          // 0 start, 1 end, 2 return marker
    float loopEndPressX = 0.0f;
    double timeRangeAnchor = 0.0;                 // beats; the ruler press that began the selection

    // Auditions, the camera path's handles and the LFO region's drags.
    int auditionNote = -1;
    int keyAuditionNote = -1;
    int cameraDragKey = -1;
    bool cameraHandleDragActive = false;
    std::pair<int, int> activeLfoSpan { -1, -1 };     // (noteId, spanIndex)
    std::pair<int, int> draggedLfoSpan { -1, -1 };
    int lfoRegionDragPhase = 0;
    int lfoDepthPointDragged = -1;
    int lfoDepthHandleSide = 0;
    int lfoSpeedPointDragged = -1;
    std::pair<int, int> newLfoDepthDrag { -1, -1 };   // (noteId, spanIndex) just added by a chip
    juce::Point<float> lfoPressPos;
    bool lfoBadgeMoved = false;                 // draggedLfoSpan was taken by its badge, not its body
    LfoSpan lfoRegionSpanAtPress;
    std::vector<PitchPoint> lfoRegionBaseCurve;   // the note's pitch curve at the press
    bool cameraHandleIsOut = false;
    juce::Point<float> cameraHandlePressPos;

    // Press values of the note drags.
    bool pencilLengthChanged = false;             // Shift changed the drawn note's length
    int lastAuditionPitch = -1;                   // sounding pitch last sent as a bend
    std::vector<HeldAuditionNote> heldAuditionNotes;
    juce::Point<float> noteMovePressPos;          // follows auto-scroll
    int noteMovePrimaryNote = 60;
    double noteMovePrimaryStart = 0.0;
    double noteMovePrimaryMicro = 0.0;
    std::map<int, std::pair<int, double>> noteMoveOrigins;   // id -> (note, start) at the press
    std::map<int, double> noteMoveMicroOrigins;              // id -> fine pitch at the press
    bool noteClickPending = false;
    double fineOffsetApplied = 0.0;               // curve offset of a Ctrl move so far
    bool altDuplicatePending = false;
    bool altDuplicateActive = false;
    int pressedNoteId = -1;
    std::map<int, int> altDuplicateIds;           // source id -> copy id
    std::map<int, std::pair<int, double>> altDuplicateOrigins;
    std::map<int, double> altDuplicateMicroOrigins;
    int endBadgePressNoteId = -1;
    std::map<int, double> resizeGroup;            // id -> length at the press
    std::map<int, double> resizeGroupStarts;      // id -> start at the press
    std::map<int, double> resizeGroupEndPitches;  // id -> curve value at its end at the press
    std::map<int, int> resizeGroupEndPoints;      // id -> index of the point that follows the mouse
    bool groupDragDuplicate = false;              // Shift at the press: copy before moving
    bool groupDragCopied = false;
    juce::Point<float> groupDragPressPos;
    std::map<int, std::pair<int, double>> groupDragOrigins;
    std::map<int, int> groupDragCopyIds;
    std::vector<CCLanePointRef> lanePointsCaptured;   // lane points that follow moved notes
    double laneShiftApplied = 0.0;
    bool laneLock = false;                        // the expression panel's "Lock": lane points follow notes
    NoteTransformBox noteBox;
    bool ghostTargetState = false;
    bool ghostTargetDecided = false;
    std::set<int> ghostVisited;
    bool erasePushedUndo = false;
    PendingNoteMenu pendingNoteMenu;
    PendingPointMenu pendingPointMenu;

    // Press values of the pitch-curve drags.
    bool pendingPitchPointPress = false;
    int pendingPointNote = -1;
    double pendingPointIndex = -1.0;              // read back truncated
    int pointHandleNoteId = -1;
    int pointHandlePointIndex = -1;
    bool pointHandlePending = false;              // the handle side still follows the mouse
    bool pointHandleIsIn = false;
    juce::Point<float> pointHandlePressPos;
    juce::Point<float> pointDragPressPos;         // y follows auto-scroll
    double pointTimeAtPress = 0.0;
    double pointValueAtPress = 0.0;
    bool pointRailDrag = false;                   // pressed on the time rail: the value stays
    bool pointGroupDrag = false;                  // the selected points move together even when two
    std::map<std::pair<int, int>, std::pair<double, double>> pointGroupOrigins;   // (note, index) -> (time, value)
    std::map<int, std::pair<double, double>> pointGroupNoteOrigins;               // note -> (start, length)
    std::pair<int, int> pendingSegmentBend { -1, -1 };   // (noteId, segmentIndex)
    juce::Point<float> segmentPressPos;
    juce::Point<float> segmentAnchor;
    int segmentMoveNote = -1;
    int segmentMoveFirst = -1;
    int segmentMoveSecond = -1;
    juce::Point<float> segmentMovePressPos;       // follows auto-scroll
    double segmentMoveValueA = 0.0, segmentMoveValueB = 0.0;
    double segmentMoveTimeA = 0.0, segmentMoveTimeB = 0.0;
    double segmentMoveNoteStart = 0.0, segmentMoveNoteLength = 1.0;
    std::vector<std::pair<double, double>> segmentMoveOrigins;   // every point as (beat, value)
    std::vector<int> segmentMoveOrder;            // the press index of each point, in the curve's current order
    PointTransformBox pointBox;

    // Press values that only the release reads.
    float boxSelectEndX = 0.0f, boxSelectEndY = 0.0f;
    double boxAnchorBeat = 0.0;
    float boxAnchorRow = 0.0f;
    bool boxRestoreScroll = false;                // written by setDragMode for the box
    juce::Point<float> boxScrollOrigin;           // (scrollBeat, scrollKey)
    int curvePressNoteId = -1;
    juce::uint32 curvePressTime = 0;              // millisecond counter at the press
    bool transformBoxVisible = false;
    int cameraHandlePoint = -1;
    bool cameraHandlePending = false;
    std::int64_t stackRebaseVersion = -1;         // note store version at the last closing step

    // What the right-button, Cut, Brush, Camera, Stamp and expression-lane presses and the Pencil's
    // box move leave for their drags and releases.
    struct CurveEraseStroke
    {
        bool active = false, undoTaken = false;
    };
    CurveEraseStroke pressureEraseStroke, slideEraseStroke, panEraseStroke;
    struct NoteLanePointDrag
    {
        bool active = false;
        int noteId = -1, pointIndex = -1;
    };
    NoteLanePointDrag panPointDrag, pressurePointDrag, slidePointDrag;
    int cameraSelectedKey = -1;
    float cutStrokeStartX = 0.0f, cutStrokeStartY = 0.0f, cutStrokeEndX = 0.0f, cutStrokeEndY = 0.0f;
    bool brushSimplifyDragging = false, brushPanelMoving = false;
    juce::Point<float> brushPanelLastMouse;
    bool boxMoveActive = false, boxMoveShiftAtPress = false, boxMoved = false;
    juce::Point<float> boxMovePressPos;
    juce::Point<double> boxMoveOffset;            // (beats, semitones) applied so far
    std::map<int, NoteTransformBox::Note> boxMoveStartNotes;
    std::vector<NoteData> boxMoveAdded, boxMoveRemoved;   // the move's working collections
    int pointInsertNoteId = -1, pointInsertIndex = -1;    // the point the add-pitch-points press inserted
    double pointInsertTime = 0.0;
    bool pointInsertDragActive = false;

    // Press state: what every press records before a target takes it.
    int mouseDownNoteId = -1;                     // note under the press in the grid
    bool pressOnUnselectedNote = false;
    std::int64_t lastSegmentPressMs = 0;          // wall clock of the last press on a curve segment
    juce::Point<float> lastSegmentPressPos;

    // Slider and lane drags of the panels and the expression editor.
    bool panelScrollDragging = false;
    std::map<int, std::pair<double, double>> laneGroupOrigins;   // index -> (beat, value) at the press
    std::pair<double, double> laneGroupAnchor;

    std::pair<int, int> segmentBendTarget { -1, -1 };   // (noteId, segmentIndex) while segmentBendActive
    std::uint32_t lastPointInsertTime = 0;        // millisecond counter at the last double-click point
};
