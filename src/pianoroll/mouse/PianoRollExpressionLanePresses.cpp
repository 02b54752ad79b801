// Mouse handling: the Pencil in the expression lanes of the note grid (1 pan, 2 pressure, 3 slide).
// Each curve stands on its note's lowest pitch, value 0 on the centre of that row and value 1 five
// rows above it; a press adds a point to the primary note's curve, grabs or removes a point, or
// picks the note the press belongs to. One path serves the three lanes through the table below.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/NoteSequence.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

namespace
{
// With keys 16 px high, value 1 is drawn 80 px above value 0.
constexpr float kLaneRows = 5.0f;            // key heights from value 0 to value 1
constexpr float kPointReach = 8.0f;          // px across and up or down from an expression point
// In the curve's own time, which runs from 0 to 1 over the note, not in beats.
constexpr double kSameTime = 0.002;          // finds the inserted point again by its time

// One row of the lane table. The member pointers let the hit test and the press run the same code
// for pan, pressure and slide; a new lane needs a full row here and its own drag state in
// pressExpressionLane().
struct LaneKind
{
    std::vector<PitchPoint> NoteData::*curve;
    // Takes the note id, the time within the note and the value. It returns no index, so the press
    // has to search for the new point afterwards.
    void (NoteSequence::*insert) (std::int32_t, double, double);
    void (NoteSequence::*remove) (std::int32_t, int);
    PianoRollDragMode dragMode;
    bool segmentTest;                        // a press on the note's curve segments counts as on the note
    // Turns pixels below the baseline into a value; dragOffset goes the other way. The two must
    // stay inverse, or a point would be drawn away from where it was pressed.
    double (RollMouseHandlers::*valueFromDrag) (float) const;
    float (RollMouseHandlers::*dragOffset) (double) const;
};

/** Lanes 1 pan, 2 pressure, 3 slide. */
const LaneKind& laneKind (int lane)
{
    static const LaneKind kinds[] = {
        { &NoteData::panPoints, &NoteSequence::insertPanPoint, &NoteSequence::removePanPoint, 10, true,
          &RollMouseHandlers::panValueFromDrag, &RollMouseHandlers::panDragOffset },
        { &NoteData::pressurePoints, &NoteSequence::insertPressurePoint, &NoteSequence::removePressurePoint, 8, true,
          &RollMouseHandlers::pressureValueFromDrag, &RollMouseHandlers::pressureDragOffset },
        { &NoteData::slidePoints, &NoteSequence::insertSlidePoint, &NoteSequence::removeSlidePoint, 9, false,
          &RollMouseHandlers::slideValueFromDrag, &RollMouseHandlers::slideDragOffset },
    };
    // The clamp keeps the index inside the table for any lane number: 0 gives the first row and 7
    // the last.
    return kinds[std::clamp (lane, 1, 3) - 1];
}
} // namespace

// The three lanes share one scale today; each keeps its own pair so that the lane table names them.
double RollMouseHandlers::panValueFromDrag (float dy) const
{
    // Screen y grows downward, so the sign is turned: with 16 px keys, a dy of -40 gives 40 / 80 =
    // 0.5. Presses below the baseline give 0 and those more than five rows above it give 1.
    return std::clamp (-static_cast<double> (dy) / (static_cast<double> (RollCoordinateSteps { roll }.getKeyHeight()) * kLaneRows), 0.0, 1.0);
}

double RollMouseHandlers::pressureValueFromDrag (float dy) const { return panValueFromDrag (dy); }
double RollMouseHandlers::slideValueFromDrag (float dy) const { return panValueFromDrag (dy); }

float RollMouseHandlers::panDragOffset (double value) const
{
    // The inverse of panValueFromDrag(), without its clamp: value 0.5 with 16 px keys gives -40,
    // which is 40 px above the baseline.
    return -(RollCoordinateSteps { roll }.getKeyHeight() * kLaneRows * static_cast<float> (value));
}

float RollMouseHandlers::pressureDragOffset (double value) const { return panDragOffset (value); }
float RollMouseHandlers::slideDragOffset (double value) const { return panDragOffset (value); }

// Finds the y of value 0, the line that both the hit test and the insert measure from. It follows
// the lowest pitch the note's bend reaches, never higher than the note's own row.
float RollMouseHandlers::expressionBaseline (const NoteData& note) const
{
    double lowest = note.noteNumber;

    for (const auto& point : note.pitchPoints)
        lowest = std::min (lowest, note.noteNumber + point.value);

    // Splits the pitch into a whole row and a rest, since pitchToY() takes whole pitches. A note
    // at 60 with a bend point of -2.4 has its lowest pitch at 57.6: row 58 and a rest of -0.4
    // semitones. Half a key then leads to the centre of the row.
    const double row = std::round (lowest);
    return RollCoordinateSteps { roll }.pitchToY (static_cast<int> (row)) + RollCoordinateSteps { roll }.semitonesToPixels (lowest - row) + RollCoordinateSteps { roll }.getKeyHeight() / 2.0f;
}

// Returns the note id and point index of the closest point in reach, or -1 for both. Ghosted notes
// are passed over, so their points cannot be grabbed.
std::pair<int, int> RollMouseHandlers::hitTestExpressionPoint (int lane, float x, float y) const
{
    const auto& kind = laneKind (lane);
    std::pair<int, int> best { -1, -1 };
    float bestDistance = std::numeric_limits<float>::max();

    for (const auto& note : roll.localNotes)
    {
        if (note.ghosted)
            continue;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
        const float baseline = expressionBaseline (note);
        const auto& curve = note.*kind.curve;

        for (size_t i = 0; i < curve.size(); ++i)
        {
            // A point's time is a fraction of the note's width: 0.25 on a note 200 px wide lies 50
            // px from its left edge.
            const juce::Point<float> at (geo.x + static_cast<float> (curve[i].time) * geo.width,
                                         baseline + (this->*kind.dragOffset) (curve[i].value));
            const float distance = at.getDistanceFrom ({ x, y });

            // The primary note's points win over others drawn at the same place.
            const bool better = distance < bestDistance || (distance == bestDistance && note.id == roll.noteSelection.primaryNoteId);

            // The reach is a square, while the choice within it goes by straight distance: a point
            // 8 px across and 8 px up still counts, at about 11.3 px.
            if (std::abs (at.x - x) <= kPointReach && std::abs (at.y - y) <= kPointReach && better)
            {
                best = { note.id, static_cast<int> (i) };
                bestDistance = distance;
            }
        }
    }

    return best;
}

// Points come first, then notes, then the band above each note's baseline. A press that belongs to
// another note only makes that note primary; a point is added to the primary note alone.
void RollMouseHandlers::pressExpressionLane (const juce::MouseEvent& e)
{
    const auto p = RollMouseHandlers::pressPointOf (e);
    const int lane = roll.quickSettings.curveLayer;
    const auto& kind = laneKind (lane);
    auto& drag = lane == 1 ? roll.gesture->panPointDrag : lane == 2 ? roll.gesture->pressurePointDrag : roll.gesture->slidePointDrag;

    const auto pickNote = [this] (int noteId)
    {
        roll.noteSelection.primaryNoteId = noteId;
        roll.noteSelection.selectedNoteIds.insert (noteId);
        roll.repaint();
    };

    if (const auto [pointNote, index] = hitTestExpressionPoint (lane, p.x, p.y); pointNote >= 0)
    {
        const NoteData* note = RollNoteQueries { roll }.findLocalNote (pointNote);

        if (note == nullptr || pointNote != roll.noteSelection.primaryNoteId)
        {
            pickNote (pointNote);
            return;
        }

        const auto& curve = note->*kind.curve;

        // The first point cannot be removed this way, and at least two points remain. When the
        // test fails, the double click goes on as a plain grab.
        if (p.clicks > 1 && index > 0 && curve.size() > 2)
        {
            roll.sequence->holdUndoSnapshot();
            (roll.sequence->*kind.remove) (pointNote, index);
            roll.syncNotesFromModel();
            roll.repaint();
            return;
        }

        drag = { true, pointNote, index };
        setDragMode (kind.dragMode);
        roll.setMouseCursor (roll.cursors->grabCursor);
        roll.sequence->holdUndoSnapshot();

        // Copied as a number, so the audition callback holds no reference into the curve.
        const double time = index < static_cast<int> (curve.size()) ? curve[(size_t) index].time : 0.0;
        // A structured binding cannot be captured before C++20 (clang refuses it).
        auditionOnPreviewChannel (note->noteNumber, RollAuditions { roll }.pitchWheelValueForNoteAt (*note, time),
                                  [this, previewNote = pointNote, time] { RollAuditions { roll }.previewNoteExpressionAt (previewNote, time); });

        roll.repaint();
        return;
    }

    int noteId = RollHitTestSteps { roll }.hitTestNote (p.x, p.y, ! kind.segmentTest, false);

    // A single click on a note only picks it. A double click or a Shift click goes on and adds a
    // point if the note is already primary.
    if (noteId >= 0 && p.clicks == 1 && ! p.shift())
    {
        pickNote (noteId);
        return;
    }

    const float kh = RollCoordinateSteps { roll }.getKeyHeight();

    // Runs only while no note has been found, and the first note in list order whose band holds
    // the press wins.
    for (size_t i = 0; noteId < 0 && i < roll.localNotes.size(); ++i)
    {
        const auto& note = roll.localNotes[i];

        if (note.ghosted)
            continue;

        const auto geo = RollNoteQueries { roll }.getNoteGeometry (note);
        const float baseline = expressionBaseline (note);
        // The band goes from the line of value 1 to half a key below value 0: with 16 px keys,
        // from 80 px above the baseline to 8 px below it.
        const bool inBand = geo.x <= p.x && p.x <= geo.right && baseline + (this->*kind.dragOffset) (1.0) <= p.y && p.y <= baseline + kh / 2.0f;

        if (inBand)
            noteId = note.id;
    }

    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);

    if (note == nullptr)
    {
        roll.toastPitchModeNeeded();
        return;
    }

    if (noteId != roll.noteSelection.primaryNoteId)
    {
        pickNote (noteId);
        return;
    }

    const auto geo = RollNoteQueries { roll }.getNoteGeometry (*note);
    const double start = note->startBeat, length = note->lengthBeats;
    double t = geo.width > 0.0f ? std::clamp (static_cast<double> ((p.x - geo.x) / geo.width), 0.0, 1.0) : 0.0;

    // Snaps in song beats and comes back to a fraction. A note at beat 4 with length 2 and t 0.3
    // gives beat 4.6; a half-beat grid makes that 4.5 and t 0.25. Alt skips this.
    if (! p.alt() && length > 0.0)
        t = std::clamp ((RollSnapSteps { roll }.snapBeat (t * length + start, false) - start) / length, 0.0, 1.0);

    const double value = (this->*kind.valueFromDrag) (p.y - expressionBaseline (*note));
    roll.sequence->holdUndoSnapshot();
    (roll.sequence->*kind.insert) (noteId, t, value);
    drag.active = true;
    drag.noteId = noteId;
    setDragMode (kind.dragMode);

    // Searches the sequence's own notes, because the roll's copy does not have the new point until
    // syncNotesFromModel() below.
    for (const auto& stored : roll.sequence->getNotes())
    {
        if (stored.id != noteId)
            continue;

        const auto& curve = stored.*kind.curve;

        for (size_t i = 0; i < curve.size(); ++i)
        {
            if (std::abs (curve[i].time - t) < kSameTime)
            {
                drag.pointIndex = static_cast<int> (i);
                break;
            }
        }
    }

    roll.syncNotesFromModel();
    roll.repaint();
}
