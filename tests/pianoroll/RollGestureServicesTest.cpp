// The small services the mouse handlers lean on: the box selection's view restore, the pitch under
// a y coordinate, the key column's grip, the pitch-wheel value that auditions a
// point of a note's curve, and the note-width slider's law. On a roll of the default view: key
// height 20 px, grid top 100, scrollKey 55, a 46 px key column.
#include "RollGestureSupport.h"

#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/panels/PanelLayout.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"

using namespace RollTestSupport;

namespace
{
// Checks the helpers behind the mouse handlers on a roll joined to a real processor. Some tests
// call a helper directly and compare its result; others send mouse events and then read the
// gesture state, the note store or the playback engine's noteDragActive flag, which is set while
// notes are moved or drawn and cleared on release. Notes go into the sequence first, then into the
// roll by syncNotesFromModel(), and a paint comes before the presses.
class ServicesRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::gesture;
};

class RollGestureServices : public ProcessorRollTest<ServicesRoll>
{
protected:
    // Builds a left-button event with one click; the last argument marks it as dragged when the
    // pointer has left the press point.
    juce::MouseEvent leftAt (juce::Point<float> at, juce::Point<float> pressedAt)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(), now, pressedAt, now, 1, at != pressedAt };
    }

    // The image is thrown away: what counts is that painting leaves behind the rectangles that
    // presses are tested against.
    void paintOnce()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
    }
};
} // namespace

TEST_F (RollGestureServices, ABoxSelectionRestoresTheViewOnlyWhenNothingIsFollowedAndNeverHoldsVoices)
{
    auto& dragging = processor->getPlaybackEngine().noteDragActive;

    for (const int follow : { followOff, followPlayhead })
    {
        SCOPED_TRACE (follow);
        roll->setFollowMode (follow);
        roll->viewModel.scrollBeat = 3.0f;
        // The flag starts raised, so finding it lowered afterwards proves that setDragMode()
        // cleared it.
        dragging.store (true);
        RollMouseHandlers { *roll }.setDragMode (kDragBoxSelect);
        EXPECT_EQ (roll->gesture->boxRestoreScroll, follow == followOff);
        EXPECT_EQ (roll->gesture->boxScrollOrigin, juce::Point<float> (3.0f, roll->viewModel.scrollKey));
        EXPECT_FALSE (dragging.load());
    }
}

TEST_F (RollGestureServices, MovingNotesAndDrawingANewOneAreNoteDragsThatHoldTheirVoices)
{
    sequence().addNote (makeNote (60, 1.0, 2.0));
    roll->syncNotesFromModel();
    roll->tool = PianoRollTool::pencil;
    paintOnce();
    auto& dragging = processor->getPlaybackEngine().noteDragActive;

    // The gestures' numbers: 3 moving notes, 4 drawing a new note (an edge drag counts as drawing).
    struct Case { const char* gesture; juce::Point<float> at; PianoRollDragMode mode; };
    const Case cases[] = {
        { "press on the middle of a note: move", { xOfBeat (2.0), yOfPitch (60) }, 3 },
        { "Pencil press on the empty grid: a new note drawn", { xOfBeat (8.0), yOfPitch (67) }, 4 },
        { "press on the note's right edge: its length drawn", { xOfBeat (3.0) - 2.0f, yOfPitch (60) }, 4 },
    };

    // The cases share one roll. The move is released where it was pressed, so the note still ends
    // at beat 3 for the edge press, and the drawn note lies away from it at beat 8.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gesture);
        roll->mouseDown (leftAt (c.at, c.at));
        EXPECT_EQ (roll->gesture->dragMode, c.mode);
        EXPECT_TRUE (dragging.load());
        roll->mouseUp (leftAt (c.at, c.at));
        EXPECT_EQ (roll->gesture->dragMode, kDragIdle);
        EXPECT_FALSE (dragging.load());
    }
}

TEST_F (RollGestureServices, WhileAStackedNoteIsMovedEachStepsEditReachesTheRestOfItsGroup)
{
    const int primary = sequence().addNote (makeNote (60, 1.0, 2.0));
    auto linked = makeNote (64, 5.0, 2.0);
    linked.stackGroup = sequence().ensureStackGroup (primary);
    const int copy = sequence().addNote (linked);
    roll->syncNotesFromModel();
    roll->tool = PianoRollTool::pencil;
    paintOnce();

    const juce::Point<float> at { xOfBeat (2.0), yOfPitch (60) };
    roll->mouseDown (leftAt (at, at));
    ASSERT_EQ (roll->noteSelection.primaryNoteId, primary);

    // The previous step changed the primary; the next drag step hands that on to the group.
    sequence().setNoteLengthOnly (primary, 3.0);
    // The pointer has not moved, so the new length is all this step can pass on; the copy takes it
    // but keeps its own start at beat 5.
    roll->mouseDrag (leftAt (at, at));
    EXPECT_DOUBLE_EQ (sequence().findNote (copy)->lengthBeats, 3.0);
    EXPECT_DOUBLE_EQ (sequence().findNote (copy)->startBeat, 5.0);
    roll->mouseUp (leftAt (at, at));
}

TEST_F (RollGestureServices, ThePitchUnderAYAndTheKeyColumnGrip)
{
    ASSERT_FLOAT_EQ (RollCoordinateSteps { *roll }.getKeyHeight(), 20.0f);
    // Pitch falls by one for every 20 pixels: 72.5 - (y - 100) / 20, so y 110 gives 72.
    EXPECT_DOUBLE_EQ (RollCoordinateSteps { *roll }.yToFractionalPitch (100.0f), 72.5) << "the top of row 72";
    EXPECT_DOUBLE_EQ (RollCoordinateSteps { *roll }.yToFractionalPitch (110.0f), 72.0) << "its centre";

    struct Grip { float x, y; bool on; };
    // The grip is the last 6 pixels of the 46-pixel column, 40 included and 46 excluded, and it
    // does not reach above the grid's top at 100.
    const Grip grips[] = { { 40.0f, 200.0f, true }, { 45.9f, 200.0f, true }, { 39.9f, 200.0f, false },
                           { 46.0f, 200.0f, false }, { 42.0f, 99.0f, false } };
    for (const auto& g : grips)
        EXPECT_EQ (RollCoordinateSteps { *roll }.isOnKeyColumnEdge (g.x, g.y), g.on) << g.x << ", " << g.y;
}

TEST_F (RollGestureServices, ThePitchWheelSoundsTheCurveAtAPointWithinTheBendRange)
{
    processor->mpePitchBendRange.store (48);

    // The note's micro-pitch plus its curve at the point, 8192 / 48 units a semitone, clamped.
    struct Case { double microPitch; std::vector<PitchPoint> curve; double t; int wheel; };
    // One semitone is 170.67 units, so 8192 + 170.67 rounds to 8363; 48 semitones would give 16384
    // and is held at 16383. In the fourth case micro-pitch 0.5 and the curve's 0.5 at its middle
    // add up to the same semitone.
    const Case cases[] = {
        { 1.0, {}, 0.5, 8363 },
        { 48.0, {}, 0.5, 16383 },
        { -48.0, {}, 0.5, 0 },
        { 0.5, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 1.0) }, 0.5, 8363 },
        { 0.5, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 1.0) }, 2.0, 8192 + 256 },   // past the end: the end
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.microPitch);
        sequence().clearNotes();
        auto note = makeNote (60, 0.0, 4.0, c.curve);
        note.microPitch = c.microPitch;
        const int id = sequence().addNote (note);
        roll->syncNotesFromModel();
        EXPECT_EQ (RollNoteEditSteps { *roll }.getNoteBendAt (id, c.t), c.wheel);
        EXPECT_EQ (RollNoteEditSteps { *roll }.getNoteBendAt (id + 99, c.t), 8192) << "no such note: the centre";
    }
}

TEST (NoteWidthSlider, ThinWidthsGetMostOfTheTravel)
{
    // The values fit 0.02 + 1.98 * position squared: 0.5 gives 0.02 + 0.495 = 0.515, so half the
    // travel covers about a quarter of the range. Positions outside 0 to 1 give the end values.
    const std::pair<float, float> cases[] = { { 0.5f, 0.515f }, { -1.0f, 0.02f }, { 0.0f, 0.02f }, { 1.0f, 2.0f }, { 2.0f, 2.0f } };
    for (const auto& [position, width] : cases)
        EXPECT_FLOAT_EQ (dragGainCurve (position), width) << position;
}
