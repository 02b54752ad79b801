// Small value types shared by the roll's core, painters and mouse handlers.
#pragma once

#include "model/NoteData.h"
#include "model/PianoRollTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

/** The roll's current gesture kind: 0 idle, 1 to 15 the gestures of the mouse handlers
    (3 moving notes, 4 drawing a new note, ...). Set and cleared through setDragMode and
    clearDragMode; never stored, so the numbers are free to follow the gestures' table. */
using PianoRollDragMode = std::int32_t;
inline constexpr PianoRollDragMode kDragIdle = 0;
inline constexpr PianoRollDragMode kDragNoteMove = 3;
inline constexpr PianoRollDragMode kDragNoteDraw = 4;
/** Dragging an existing note's edge is drawn like a new note's length: its voice is held, and its
    stacked copies take the new length at the release rather than on every step. */
inline constexpr PianoRollDragMode kDragNoteResize = kDragNoteDraw;

/** A named colour gradient that colours notes by an expression value (0..1 along the stops). */
struct GradientPreset
{
    juce::String name;
    std::vector<GradientStop> stops;
};

inline constexpr PianoRollDragMode kDragCurveEdit = 2;
inline constexpr PianoRollDragMode kDragPitchEdit = 5;
inline constexpr PianoRollDragMode kDragLanePoint = 7;
inline constexpr PianoRollDragMode kDragBoxSelect = 12;

/** A right press on a note that opens the note menu when the mouse comes up unmoved. */
struct PendingNoteMenu
{
    bool active = false;
    int noteId = -1;
    float x = 0.0f;
};

/** Where on the clicked note a note menu was opened, kept by the menu's result callback. */
struct NoteMenuContext
{
    int noteId = -1;
    int segmentStart = -1, segmentEnd = -1;   // pitch points around the click; -1 when the note is gone
    bool flatCurve = false;                   // fewer than two pitch points
    int lfoSpanIndex = -1;                    // the LFO span under the click
    int chopStart = -1, chopEnd = -1;         // the pitch segment under the click, for the chop dialog
};

/** A right press on a pitch point that opens the point menu when the mouse comes up unmoved. */
struct PendingPointMenu
{
    bool active = false;
    int noteId = -1;
    int pointIndex = -1;
    float x = 0.0f, y = 0.0f;
};

/** A note auditioned on its own channel that still sounds; baseBend is the wheel it started with.
    noteId, fraction and semitonesAboveRow name the sketch's note, the point of it that sounds and
    its pitch there above its row when it was struck, so a drag can follow what retuning changes
    in that pitch (noteId -1: not a note of the sketch). */
struct HeldAuditionNote
{
    int note = 0;
    int channel = 1;
    int baseBend = 8192;
    int noteId = -1;
    double fraction = 0.0;
    double semitonesAboveRow = 0.0;
};

/** The transform box around the selected notes, with every boxed note as it was at the press. */
struct NoteTransformBox
{
    struct Note
    {
        double start = 0.0, length = 0.0;
        int noteNumber = 60;
        std::vector<PitchPoint> points;
    };

    double startBeat = 0.0, endBeat = 0.0;
    double lowPitch = 0.0, highPitch = 0.0;
    int handle = -1;                  // 0..7 clockwise from the top-left corner
    std::map<int, Note> notes;        // by note id
};

/** The transform box around the selected pitch points, with their notes as they were at the press. */
struct PointTransformBox
{
    struct Point
    {
        PitchPoint point;
        bool selected = false;
    };

    struct Note
    {
        double start = 0.0, length = 0.0;
        int noteNumber = 60;
        std::vector<Point> points;
    };

    double startBeat = 0.0, endBeat = 0.0;
    double lowPitch = 0.0, highPitch = 0.0;   // absolute pitches
    int handle = -1;                  // 0..7 clockwise from the top-left corner, 8 inside
    std::map<int, Note> notes;        // by note id
};

/** A run of pitch-curve segments to which an LFO can be added, as its painter laid it out. */
struct SegmentBracket
{
    int noteId = -1;
    int firstPoint = -1;              // -1: the run starts at the note's start
    int endPoint = -1;                // -1: the run ends at the note's last point
    juce::Rectangle<float> bounds;
};

/** A Bezier handle end of a pitch point under the mouse; noteId -1 for none. */
struct PitchHandleHit
{
    int noteId = -1;
    int pointIndex = -1;
    bool incoming = false;
};

/** Beat and pitch bounds of a selection; all 0 when nothing contributes. */
struct SelectionBounds
{
    double beatMin = 0.0, beatMax = 0.0;
    double pitchMin = 0.0, pitchMax = 0.0;
};

/** The expression values a new note's flat curves take, and that an audition sends with it. */
struct ExpressionDefaults
{
    double pressure = NoteData::defaultPressure;
    double slide = NoteData::defaultSlide;
    double pan = NoteData::defaultPan;
};

/** Where the seven tool buttons sit in the toolbar row; the painter and the press share it. */
struct ToolButtonRow
{
    static constexpr int numButtons = 7;
    static constexpr float gap = 5.0f;          // not scaled with the UI
    static constexpr float cornerRadius = 2.5f;

    float x0 = 0.0f, y = 0.0f;
    float buttonWidth = 36.0f, height = 24.0f;

    juce::Rectangle<float> button (int index) const noexcept
    {
        return { x0 + static_cast<float> (index) * (buttonWidth + gap), y, buttonWidth, height };
    }

    /** The whole row, the gaps included. */
    juce::Rectangle<float> row() const noexcept
    {
        return { x0, y, button (numButtons - 1).getRight() - x0, height };
    }
};

/** The playback strip's controls in the toolbar row, stored by their painter; empty while hidden. */
struct PlaybackStripBounds
{
    juce::Rectangle<float> spacePill, autoButton, triggerButton, offButton, gearButton;
    juce::Rectangle<float> grooveButton, snappingButtonBounds, scaleButton, helpButton;
};

/** The Perform tool's settings panel, stored by its painter; empty while hidden. */
struct PerformPanelBounds
{
    juce::Rectangle<float> toggle, panel;
    std::array<juce::Rectangle<float>, 3> modeButtons {};
    juce::Rectangle<float> pitchSlider, expressionSlider, captureLfosToggle;
};

/** One sample of a Perform take: play position, pitch under the mouse and expression value. */
struct PitchPaintPoint
{
    double beat = 0.0;
    double pitch = 0.0;
    double value = 0.0;
};

/** The look new notes take from the Note Design panel once a design was applied (valid). */
struct CurrentNoteDesign
{
    std::uint32_t colourA = 0xFF22C55Eu, colourB = 0xFF16A34Au;
    bool isGradient = false;
    float lineWidth = -1.0f;                    // negative: the roll's global width
    bool hasCustomPointColour = false;
    std::uint32_t pointColour = 0xFFFBBF24u;
    int exprColourMode = 0, exprGradientIndex = 0;
    std::vector<GradientStop> exprGradientStops;
    int exprCCLane = -1;                        // -1: none
    bool valid = false;
};

/** The count-in before the roll's own playback (or the host's) starts. */
struct CountIn
{
    bool active = false;
    int beatsLeft = 0;
    double startBeat = 0.0;
    std::int64_t nextClickMs = 0;               // wall clock
    double beatMs = 500.0;
    bool forHost = false;
};

/** The Stamp tool's chord preview: what sounds on which channel, and its arpeggio. */
/** One step of the ghost's timed arpeggio during playback: a note over [start, end) beats. */
struct ArpScheduleEntry
{
    int note = 0;
    double start = 0.0, end = 0.0;
};

struct StampChordPreview
{
    std::vector<int> heldPreviewNotes, heldPreviewChannels;   // same index: note and channel 1..16
    int previewRow = -1;
    bool previewArmed = false, previewSounding = false, chordHeld = false;
    std::int64_t lastSpaceMs = 0;               // wall clock of the last Space the preview accepted
    bool spaceHoldPending = false;
    std::int64_t spaceDownMs = 0;               // wall clock of the Space press
    bool arpRunning = false;
    int arpStep = 0;
    std::vector<int> arpNotes;
    std::int64_t arpLastStepMs = 0;
    int arpNote = -1, arpChannel = -1;
    int bassNote = -1, bassChannel = -1;
    std::vector<ArpScheduleEntry> arpSchedule;
    int arpScheduleIndex = -1, arpScheduleChannel = -1;
};

/** Where a note lies in component pixels, shared by the note painters and the hit tests. */
struct RollNoteGeometry
{
    float x = 0.0f, width = 0.0f, right = 0.0f;
    float rowTop = 0.0f, rowCentre = 0.0f, keyHeight = 0.0f;

    /** False for a damaged note (a length or fine pitch that is not a number, or infinite). */
    bool isFinite() const noexcept { return std::isfinite (x) && std::isfinite (right) && std::isfinite (rowTop); }
};

/** One sample of a Brush stroke: a beat and a fractional note number. */
struct RollBrushSample
{
    double beat = 0.0;
    double pitch = 0.0;
};

/** The Join tool's transition length, or a random one between the two bounds. */
struct RollJoinSettings
{
    double length = 0.5;
    bool random = false;
    double randomMin = 0.01, randomMax = 1.0;
};

/** The note and playhead look kept with the project. */
struct RollLookSettings
{
    float noteWidthFactor = 0.35f, pitchPointSize = 10.0f;
    juce::Colour playheadColour { 0xFFFBBF24 };
    float playheadOpacity = 1.0f, playheadThickness = 2.0f;
};

/** The snap to a tuning table: on, the table's index and the reference pitch. */
struct RollTuningSnap
{
    bool on = false;
    int index = 0;
    double referenceHz = 440.0;
};

/** What the tick reads of time and keys: the millisecond counter, the wall clock in ms and
    whether the key behind a key code is physically down. Tests install their own. */
struct RollTickClocks
{
    std::function<juce::uint32()> counterMs;
    std::function<std::int64_t()> wallMs;
    std::function<bool (int keyCode)> isKeyDown;
};

/** One frame of the live voice trace; -1 where a value is absent. */
struct VoiceTracePoint
{
    float beat = 0.0f, heldPitch = -1.0f, livePitch = -1.0f, routedValue = -1.0f;
    float pressure = -1.0f, slide = -1.0f, pan = -1.0f;
};

/** A point of the grid over the scanned spectrogram: its analysis column (fractional) and pitch. */
struct RollSpectrogramPosition
{
    double frame = 0.0;
    double pitch = 0.0;
};

/** The controls of an LFO region open for editing, as its painter draws them and the presses
    test them: the badge's label box, its Flip and LFO-dialog buttons beside it, the speed
    envelope box above it and the two anchor squares on the note's curve. Empty rectangles for
    a control that is not shown. */
struct RollLfoRegionControls
{
    juce::Rectangle<float> badge, flip, dialogButton, speedBox, startAnchor, endAnchor;
};

/** The scan card's view of the spectrogram scanner; a roll without a processor has none. */
struct RollScanCardState
{
    bool exists = false, running = false, failed = false;
    float progress = 0.0f;                    // 0..1
};

/** Where a drag step is and which modifier keys are down. */
struct RollDragPoint
{
    float x = 0.0f, y = 0.0f;
    bool shift = false, ctrl = false, alt = false;
};

/** A press: where, the buttons and modifier keys, and how many clicks. */
struct RollPressPoint
{
    float x = 0.0f, y = 0.0f;
    juce::ModifierKeys mods;
    int clicks = 1;

    bool left() const noexcept { return mods.isLeftButtonDown(); }
    bool right() const noexcept { return mods.isRightButtonDown(); }
    bool middle() const noexcept { return mods.isMiddleButtonDown(); }
    bool shift() const noexcept { return mods.isShiftDown(); }
    bool ctrl() const noexcept { return mods.isCtrlDown(); }
    bool alt() const noexcept { return mods.isAltDown(); }
    juce::Point<float> position() const noexcept { return { x, y }; }
};

/** The label of a dragged pitch point (or of several at one place). */
struct RollPitchPointLabel
{
    float x = 0.0f, y = 0.0f;
    juce::String name, offset, key;
    int count = 1;
};
