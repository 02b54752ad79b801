// Small value types shared by the roll's core, painters and mouse handlers.
#pragma once

#include "model/NoteData.h"
#include "model/PianoRollTool.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <vector>

/** The roll's current gesture kind: 0 idle, 1 to 15 the gestures of the mouse handlers
    (3 note resize, 4 note move, ...). Set and cleared through setDragMode and clearDragMode. */
using PianoRollDragMode = std::int32_t;
inline constexpr PianoRollDragMode kDragIdle = 0;
inline constexpr PianoRollDragMode kDragNoteResize = 3;
inline constexpr PianoRollDragMode kDragNoteMove = 4;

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

/** A right press on a pitch point that opens the point menu when the mouse comes up unmoved. */
struct PendingPointMenu
{
    bool active = false;
    int noteId = -1;
    int pointIndex = -1;
    float x = 0.0f, y = 0.0f;
};

/** A right press on a pitch point in quick-delete mode: a short click deletes the point. */
struct QuickDeletePointPress
{
    bool active = false;
    int noteId = -1;
    int pointIndex = -1;
    float x = 0.0f, y = 0.0f;
    std::int64_t timeMs = 0;          // wall clock at the press
};

/** A note auditioned on its own channel that still sounds; baseBend is the wheel it started with. */
struct HeldAuditionNote
{
    int note = 0;
    int channel = 1;
    int baseBend = 8192;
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
