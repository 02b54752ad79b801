// The mouse code's own steps of the piano roll: the press chain's handlers of the panels, the
// toolbar, the lanes and the note grid, the drag and release steps of each gesture, the hit tests
// and menus only they use. Declared apart from the roll's class so that only the mouse code
// includes this list; the roll keeps the overrides that the framework calls and forwards into it.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollPanelStack.h"
#include "theme/PanelFit.h"

#include <utility>
#include <vector>

/** Made on the spot around the roll (`RollMouseHandlers { *this }.pressX (e)`) and holding nothing
    but the reference: a callback that runs later (a menu's result, an async call) captures the roll
    and makes a new one. */
struct RollMouseHandlers
{
    PianoRollEditor& roll;

    /** The open panel whose body is painted on top at `at`; none where no open panel lies. */
    RollPanel topPanelAt (juce::Point<float> at) const;
    /** The bodies of the open panels in the roll, the last painted first (the Scan Audio panel's is the whole roll). */
    std::vector<std::pair<RollPanel, juce::Rectangle<float>>> openPanelBodies() const;
    /** How an open panel laid out at its own size shows in the roll: shrunk into a roll too small for
        it (the window's smallest sizes), else the identity. Its paint runs under `toArea`, a press
        on it is mapped back through `toPanel`. The Export panel places itself. */
    PanelFit panelFit (RollPanel panel) const;
    /** The event in the coordinates of `panel` as laid out (see panelFit). */
    juce::MouseEvent inPanel (RollPanel panel, const juce::MouseEvent& e) const;
    /** True when an open panel painted after `panel` lies at `at`: a press or a move there is not `panel`'s. */
    bool panelCoveredAt (RollPanel panel, juce::Point<float> at) const;
    /** True when an open panel lies over the navigation at `at`: the docked strip is painted under
        every panel, the floating navigation panel under the ones painted after it. */
    bool navigationCoveredAt (juce::Point<float> at) const;

    using DragPoint = PianoRollEditor::DragPoint;
    using PressPoint = PianoRollEditor::PressPoint;
    /** How a point drag sounds its point (always at its value plus the note's fine pitch): alone, or
        from a selected segment, with the expression defaults first and the audition pitch left alone. */
    enum class PointAudition { atPoint, fromSelectedSegment };

    // The toolbar's snapping and grid menus, at a roll point.
    void showSnappingMenu (juce::Point<int> at);
    void showGridMenu (juce::Point<int> at);

    // Hit tests, hover, the wheel, double clicks and the link panel's rename field.
    /** Whether a Bezier handle of any note's pitch point lies under (x, y). */
    bool hitTestAnyNoteHandle (float x, float y) const;
    /** The handle under (x, y) of the first note, in the order of the roll's notes, that has one. */
    PitchHandleHit hitTestFirstPitchPointHandle (float x, float y) const;
    /** (note id, span index) of the LFO span whose drawn curve passes within 7 px of (x, y); the span
        in edit first. Nothing below 8 px per beat; ghosted notes are skipped. */
    std::pair<int, int> hitTestLfoRegion (float x, float y) const;
    /** The hover stage over the LFO furniture; true when a zone took the move. */
    bool hoverLfoFurniture (const juce::MouseEvent& e);
    void wheelNavigate (const juce::MouseEvent& e, float dx, float dy, bool trackpad);
    /** Scrolls time to newStart, past the end of the timeline at a quarter of the speed, never before 0. */
    void scrollBeatWithOverscroll (float newStart);
    bool doubleClickLfoEnvelope (const juce::MouseEvent& e);
    bool doubleClickLfoWindow (const juce::MouseEvent& e);
    bool doubleClickPitchPoint (const juce::MouseEvent& e);
    void beginLinkRename (juce::Rectangle<float> nameRow);

    // Drag and release steps, in the order the chains try them.
    static DragPoint dragPointOf (const juce::MouseEvent& e) noexcept;

    // Rules the handlers share.
    int getOutputBendRange() const noexcept;
    /** Clamps to the output bend range; true when the value had to be clamped. */
    bool limitToBendRange (double& semitones) const noexcept;
    /** The status hint of the bend range: shown while the drag is clamped, cleared otherwise. */
    void showBendRangeHint (bool clamped);
    /** While an audition sounds: a pitch wheel that sounds `pitch`, remembered as the last pitch. */
    void followAudition (double pitch);
    /** While an audition sounds: the bend sounds the note as it plays at note time t (0..1). */
    void followNoteAt (const NoteData& note, double t);
    /** While an audition sounds: the bend follows a moved note to its own pitch. */
    void followMovedNote (const NoteData& note);
    /** Auto-scroll, then the press position moves with the view so the drag keeps its anchor. */
    void autoScrollKeepingAnchor (float x, float y, juce::Point<float>& anchor);
    /** After a curve edit: the spans follow it unless the LFO dialog shows that note. */
    void followUpNoteLfos (int noteId);

    // Note drags.
    void dragNewLfoDepth (const DragPoint& p);
    void dragPencilNote (const DragPoint& p);
    void dragNoteMove (const DragPoint& p);
    void dragGroup (const DragPoint& p);
    void dragEndBadge (const juce::MouseEvent& e);
    void dragResize (const DragPoint& p);
    void dragNoteTransformBox (const DragPoint& p);
    void dragGhostPaint (const DragPoint& p);
    void dragEraseStroke (const DragPoint& p);
    void followLanePoints (double deltaBeats, const std::vector<std::pair<int, double>>& ranges, double minStart);

    // Pitch-curve drags.
    /** False while the press has not yet moved far enough: the drag step ends there. */
    bool dragPitchPointPress (const juce::MouseEvent& e);
    void dragPointHandle (const DragPoint& p);
    /** Returns true when the bend acted (or ended the step), false to let the later rows try. */
    bool dragSegmentBend (const DragPoint& p);
    void dragSegmentMove (const DragPoint& p);
    void dragPitchPoint (const DragPoint& p);
    void dragPitchPointGroup (const DragPoint& p, const NoteData& grabbed, double v);
    void dragPointTransformBox (const DragPoint& p);

    // Release steps.
    /** Every step of the release up to the closing step; returns where a step ends the release. */
    void releaseDispatch (const juce::MouseEvent& e);
    void releaseSegmentPress (const juce::MouseEvent& e);
    /** A span just added from a chip stays when it was given depth; a pressed span becomes the one
        whose envelopes are edited. */
    void releaseNewLfoSpan();
    void releaseLfoSpanPress();
    /** The ends of the group drag, the transform boxes and ghost painting, and the markers and the
        eraser; false when the release ends there. */
    bool releaseGestureEnds();
    /** The commits of note and pitch-curve gestures. */
    void releaseNoteCommits (const juce::MouseEvent& e);
    /** After every release: a stacked primary note is re-based once the store changed. */
    void closeRelease();

    // Press steps, in the order the chain of mouseDown offers the press. A step that returns bool
    // answers true when the press ended there.
    /** Right of the key column, below the header and above the lane strip. */
    bool isInNoteGrid (float x, float y) const noexcept;
    bool isSegmentSelected (int noteId, int segmentIndex) const { return roll.noteSelection.selectedSegments.count ({ noteId, segmentIndex }) != 0; }
    /** A gesture whose release was lost must not steer the next drag. */
    void clearStaleGestureFlags();

    // Pitch curves before any panel: the point time rail, the pressed segment, the point marquee,
    // and the LFO region open for editing.
    bool pressPointTimeRail (const PressPoint& p);
    void recordPressedSegment (const PressPoint& p);
    bool pressPointMarquee (const PressPoint& p);
    bool pressLfoRegionEdit (const juce::MouseEvent& e);

    // Panels, strips and overlays that lie over the roll.
    void pressScanAudioPanel (const juce::MouseEvent& e);
    bool pressNoteToolStrip (const juce::MouseEvent& e);
    void pressSaveAsPatternPanel (const juce::MouseEvent& e);
    bool pressCustomChordRow (const juce::MouseEvent& e);
    bool pressSettingsPanel (const juce::MouseEvent& e);
    /** The Perform tool lights the row under `at` when `at` lies on the grid, right of the keys. */
    void followPerformRowAt (juce::Point<int> at);
    bool pressSettingsPanelsInOrder (const juce::MouseEvent& e);
    /** The Stretch and Playback Settings panels take a press at `at` (outside the panel or on its close: Cancel). */
    void pressStretchPanel (juce::Point<float> at);
    void pressPlaybackSettingsPanel (juce::Point<float> at);
    bool pressLinkPanels (const juce::MouseEvent& e);
    void pressDesignPanels (const juce::MouseEvent& e);
    bool pressHelpOverlayButtons (const juce::MouseEvent& e);
    bool pressToolbarHelpButtons (const juce::MouseEvent& e);
    bool pressScanOverlays (const juce::MouseEvent& e);
    void pressShortcutOverlay (const juce::MouseEvent& e);

    // The toolbar row, its tool buttons and the bottom playback switch.
    bool isInToolButtonRow (const PressPoint& p) const;
    bool pressToolbarRow (const PressPoint& p);
    bool pressSnappingButton (const PressPoint& p);
    bool pressToolButton (const PressPoint& p);
    /** firstTest: a press on the expanded switch that hits no button is passed on, not ended. */
    bool pressBottomPlaybackSwitch (const PressPoint& p, bool firstTest);

    // The lanes under the grid, the header band and the key column.
    bool pressExpressionEditor (const juce::MouseEvent& e);
    bool pressMiddleButton (const juce::MouseEvent& e);
    bool pressGhostPainting (const juce::MouseEvent& e);
    /** The clock of the segment double press, in ms; follows rollClockMs so tests can set it. */
    std::int64_t segmentPressClockMs() const;
    /** A segment press close enough in time and place to the last one straightens the segment (true);
        any other is recorded as the first of a pair (false). */
    bool straightenOnSecondSegmentPress (int noteId, int segment, juce::Point<float> at);
    /** One undo step that zeroes the handles on both ends of the segment; resets the double press. */
    void straightenPressedSegment (int noteId, int segment, juce::Point<float> at);
    /** Selects the point alone and starts pulling both handles out of it, one undo step. */
    void startHandlePullOut (int noteId, int pointIndex, const PressPoint& p);
    bool pressHeaderAndKeys (const juce::MouseEvent& e);
    bool pressHeaderBand (const PressPoint& p);
    /** near: the press lies within reach of one of the selected cue's markers. */
    bool pressCueMarkers (const PressPoint& p, bool near);
    bool pressKeyColumn (const PressPoint& p);
    /** The selected cue's start, end and (when set) return marker, in beats; empty without a cue. */
    std::vector<double> selectedCueMarkerBeats() const;

    // The note grid: what every tool shares, then the tools.
    bool pressNoteAreaBeforeTools (const juce::MouseEvent& e);
    /** Above note 127's row or below note 0's. */
    bool isYOutsideKeyRange (float y) const noexcept;
    bool pressOutsideTheRows (const PressPoint& p);
    bool pressAltPitchHandle (const PressPoint& p);
    bool pressLinkBadge (const PressPoint& p);
    bool pressSmartCopy (const PressPoint& p);
    void askToUnlinkSmartCopies (const std::set<int>& ids);
    /** One undo step: the notes leave their stack groups, and a group left with one member is dissolved. */
    void unlinkSmartCopies (const std::set<int>& ids);
    /** The Pencil's transform boxes and its move of the whole selection (not for the right button). */
    bool pressPencilBoxes (const PressPoint& p);
    void startNoteBoxDrag (int handle);
    void startPointBoxDrag (int handle);
    bool isOnSelectedNoteEndZone (const PressPoint& p) const;
    bool pressAddPitchPoint (const PressPoint& p);
    /** The offset from the note's exact pitch that a press at y gives a new pitch point: snapped to
        the pitch division unless Ctrl, and with the scale lock to the scale. */
    double pitchPointOffsetAt (const NoteData& note, float y, bool ctrl) const;
    bool pressSelectionButtons (const PressPoint& p);

    // Right-button presses in the note area.
    void pressStampErase (const PressPoint& p);
    bool pressGhostNoteMenu (int targetNote, const PressPoint& p);
    /** Inside the box around the selected notes (two or more). */
    bool isInSelectionBox (float x, float y) const;
    bool pressExpressionPointErase (const PressPoint& p);
    void pressPitchRightButton (int targetNote, const PressPoint& p);
    /** Removes the camera point nearest to (x, y) within 14 px; false when none lies that near. */
    bool removeCameraPointNear (float x, float y);
    juce::PopupMenu buildGhostNoteMenu (int ghostId);
    /** The context menu of two or more selected notes; clickedNoteId lends its design to "Change Design". */
    juce::PopupMenu buildSelectionMenu (int clickedNoteId);
    void cutSelectedNotes();
    void pasteClipboardNotes();

    // The Cut, Brush and Camera tools.
    void pressCutLine (const PressPoint& p);
    bool pressBrushPanel (const PressPoint& p);
    void pressBrushStroke (const PressPoint& p);
    /** A Brush or Pencil press over the scanned spectrogram (Ctrl up) starts a trace; false elsewhere. */
    bool startSpectrogramPaint (const PressPoint& p);
    void pressCamera (const PressPoint& p);
    juce::Point<float> cameraPointPosition (const PitchPoint& point) const;

    // Expression lanes (edit lanes 1 pan, 2 pressure, 3 slide).
    /** (note id, point index) of the point of that lane's curve under (x, y). */
    std::pair<int, int> hitTestExpressionPoint (int lane, float x, float y) const;
    std::pair<int, int> hitTestPanPoint (float x, float y) const { return hitTestExpressionPoint (1, x, y); }
    std::pair<int, int> hitTestPressurePoint (float x, float y) const { return hitTestExpressionPoint (2, x, y); }
    std::pair<int, int> hitTestSlidePoint (float x, float y) const { return hitTestExpressionPoint (3, x, y); }
    /** A lane's value from a vertical offset dy from the note's baseline (px, up negative): 0..1,
        value 1 five key heights up. */
    double panValueFromDrag (float dy) const;
    double pressureValueFromDrag (float dy) const;
    double slideValueFromDrag (float dy) const;
    /** The offset of a lane's value from the note's baseline (px, up negative). */
    float panDragOffset (double value) const;
    float pressureDragOffset (double value) const;
    float slideDragOffset (double value) const;
    /** The centre of the note's lowest pitch: value 0 of its expression curves. */
    float expressionBaseline (const NoteData& note) const;
    void pressNoteAreaRightButton (const juce::MouseEvent& e);
    void pressExpressionLane (const juce::MouseEvent& e);
    void pressCutBrushCamera (const juce::MouseEvent& e);
    void pressStampTool (const juce::MouseEvent& e);
    void pressPerformTool (const PressPoint& p);
    void pressSelectTool (const PressPoint& p);
    void pressPointTool (const PressPoint& p);
    void pressPencil (const PressPoint& p);

    // Pieces of the Pencil chain that the Point and Select tools share.
    /** Draws the note a press on empty grid makes; nothing where a note already sounds there. */
    void pressNewNote (const PressPoint& p);
    bool pressPencilNoteEdges (const PressPoint& p);
    void pressNoteBody (const PressPoint& p, int noteId);
    void startNoteResizeFromEnd (int noteId, bool selectAlone);
    void startHandleDrag (int noteId, int pointIndex, bool incoming, bool pullOut, const PressPoint& p);
    /** The press's undo snapshot, then a drag of the handle; breakPair lets it leave its twin. */
    void grabPitchPointHandle (const PitchHandleHit& handle, bool breakPair, const PressPoint& p);
    /** A selected note's end badge under the press becomes the pressed badge; false when none. */
    bool pressNoteEndBadge (const PressPoint& p);
    void startSegmentBend (int noteId, int segment, const PressPoint& p);
    /** The point drag of the pressed point. The caller has pushed the gesture's undo snapshot. */
    void startPointDrag (int noteId, int pointIndex, const PressPoint& p, PointAudition audition);
    void startSelectionBox (const PressPoint& p);
    void startHoldOnCurve (const NoteData& note, const PressPoint& p, double fraction);
    /** A drag before the hold is decided keeps it from becoming a grab of the whole note; the
        release ends the hold, and a grab, altogether. */
    void endHoldByDrag();
    void endHoldByRelease();
    /** Gives every selected point that still follows the curve (an automatic end point) its value. */
    void materialiseSelectedPoints();
    std::pair<int, int> hitTestAnySegment (float x, float y) const;
    /** Note-off of the sounding audition, then the wheel, expression and note-on of the new one. */
    void auditionOnPreviewChannel (int noteNumber, int wheel, const std::function<void()>& expression);

    // The expression editor's point menus and the LFO region's controls.
    /** The point menus of the expression editor's body, built from the selection, and their
        dispatch. */
    juce::PopupMenu buildLanePointMenu() const;
    void handleLanePointMenuResult (int result, int laneId, const std::set<int>& chosen);
    juce::PopupMenu buildCurvePointMenu (double pressedValue) const;
    /** A right press on empty space in a curve tab: the menu of the primary note's LFO span under
        the press, else "Add LFO..." for the segment under it; false when neither is there. */
    bool pressCurveLfoRightButton (const juce::MouseEvent& e, const PressPoint& p, const NoteData& primary);
    void handleCurvePointMenuResult (int result, int noteId, int expressionKind, const std::set<int>& chosen);
    RollLfoRegionControls layoutLfoRegionControls (const NoteData& note, int spanIndex) const;

    // The ghost-note menu's actions and the time rail's drag.
    void unghostAllNotes();
    void deleteAllGhostNotes();
    /** The press point's drag along the time rail only. */
    void startPointRailDrag (int noteId, int index, const PressPoint& p);

    // The note-tool strip and the side panels.
    void flipSelection (bool vertical);
    /** Runs an item of a folded action column's menu (foldedActionMenu); 0 (dismissed) does nothing. */
    void runFoldedAction (int item);
    /** The LFO dialog for the first selected note (the primary note, or the notes of selected
        points, when no note is selected), over its first selected segment run. */
    void openLfoDialogForSelection();

    // Release steps of right-button presses, the ruler's time range and the Perform take.
    /** Quick delete of a note or pitch point, else its pending menu; true when the release ends here. */
    bool releaseRightButtonPresses();
    void releaseTimeRange();
    void releasePerformance (const juce::MouseEvent& e);
    /** The samples before the play position wrapped at the loop end, closed at the loop end. */
    std::vector<PitchPaintPoint> takeBeforeLoopWrap (std::vector<PitchPaintPoint> trail) const;

    // Controller-lane drags of the expression editor.
    bool dragControllerLane (const DragPoint& p);
    std::pair<double, double> laneDragTarget (const DragPoint& p) const;
    void dragLanePoint (const DragPoint& p);
    void dragLaneGroup (const DragPoint& p);
    void dragLaneHandle (const DragPoint& p);
    void dragLaneSegmentBend (const DragPoint& p);
    /** LFO spans anchored at a moved point take its place and value and are rendered anew. */
    void followLaneAnchors (int laneId, const std::set<int>& moved);
    static void rerenderLaneSpan (const std::vector<PitchPoint>& lanePoints, LfoSpan& span);
    /** The roll's copy of the lanes replaced by the store's, edits in place included. */
    void takeLanesFromStore();

    // The gesture kind.
    /** Stores the gesture kind; while notes are moved or drawn the engine keeps their voices
        sounding, and the answer is true for exactly those two kinds. clearDragMode returns to idle. */
    bool setDragMode (PianoRollDragMode mode);
    void clearDragMode();

    // Hit tests of notes and pitch curves. Read-only; x and y in component
    // pixels; ids -1 and pairs (-1, -1) for none.
    int hitTestNoteStartHandle (float x, float y) const;
    std::pair<int, int> hitTestPitchPoint (float x, float y) const;
    /** Index of the point of the note whose Bezier handle end lies under (x, y); isIncoming tells which handle. */
    int hitTestPitchPointHandle (int noteId, float x, float y, bool& isIncoming) const;
    int hitTestPitchPointHandle (const NoteData& note, float x, float y, bool& isIncoming) const;
    /** (note id, segment index) of the nearest pitch-curve segment within 12 px. */
    std::pair<int, int> hitTestPitchSegment (float x, float y) const;
    std::pair<int, int> hitTestPointTimeRail (float x, float y) const;
    int hitTestNoteEndBadge (float x, float y) const;
    int hitTestStackGroupBadge (float x, float y) const;
    /** The Pencil's veto: a non-ghosted note already sounds this pitch at this beat. */
    bool isPitchOccupiedAt (double pitch, double beat) const;

    // LFO region hit tests. A span index outside the note's spans gives false or the empty result.
    std::pair<int, int> hitTestLfoBadge (float x, float y) const;
    std::pair<int, int> hitTestLfoDepthCurve (float x, float y) const;
    std::pair<int, int> hitTestLfoRegionBand (float x, float y) const;
    /** (note id, pitch segment index) of the base curve under an LFO region nearest to (x, y). */
    std::pair<int, int> hitTestLfoBaseSegment (float x, float y) const;

    // The link panel's rename field.
    void finishLinkRename (bool commit);

    // The toolbar's snapping and grid menus.
    /** The menus as the user sees them, built from the roll's state, and their one dispatch each. */
    juce::PopupMenu buildSnappingMenu() const;
    void handleSnappingMenuResult (int result);
    juce::PopupMenu buildGridMenu() const;
    void handleGridMenuResult (int result);

    // The settings panel's UI scale.
    /** Stores the UI scale (100..200 %), relays the header and resizes the editor that holds the
        roll by the same ratio; nothing for the scale already in use. */
    void applyUiScale (int percent);

    // Results of the roll's menus and prompts.
    /** The end of an audio extraction: the notes it found are added in one undo step, cleaned like a
        voice take and selected; none (stopped or nothing found) only repaints. */
    void onExtractMidiFinished (std::vector<NoteData> notes);

    // The Note Design panel's expression lane menu.
    void onExpressionCcLaneMenuResult (int result);

    // Press steps that the Stamp tool shares: the press point, the note moves, the selection box,
    // the edge scroll and the navigation panel.
    /** One scroll step while a drag lies in the 60 px band along an edge of the note grid. */
    void autoScrollNearEdges (float x, float y);
    /** Presses on the navigation strip and its floating panel; true when one took the press. */
    bool handleNavigationPanelPress (const juce::MouseEvent& event);
    static PressPoint pressPointOf (const juce::MouseEvent& e) noexcept;
    /** The move of a note grabbed by its body; the caller has pushed the gesture's undo snapshot. */
    void startNoteMove (const NoteData& note, juce::Point<float> pressPos, bool copying);
    /** The Select tool's move of every selected note, the pressed one leading; one undo step. */
    void startGroupDrag (const PressPoint& p, bool shiftAtPress);
    /** The Highlight Select toggle of the note under the press; on empty grid a selection box. */
    void toggleNoteOrStartBox (const PressPoint& p);
};
