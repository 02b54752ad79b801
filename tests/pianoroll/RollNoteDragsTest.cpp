// Notes moved, resized, copied and reshaped by synthesised drags on the default view, where the
// adaptive grid snaps to whole beats.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/mouse/RollGesture.h"

using namespace RollTestSupport;

namespace
{
using NoteDrags = Gestures;

const juce::ModifierKeys kNone {};
const juce::ModifierKeys kAlt { juce::ModifierKeys::altModifier };
const juce::ModifierKeys kShift { juce::ModifierKeys::shiftModifier };
} // namespace

// Each step is measured from the press, not from the step before: the third returns the note to
// beat 2 although the second had left it at 3.408.
TEST_F (NoteDrags, aMovedNoteFollowsTheMouseOnTheGridUnlessAltFreesIt)
{
    const int id = add (makeNote (60, 2.0, 1.0));
    const juce::Point<float> press { 124.0f, yOfPitch (60) };   // mouse positions are whole pixels
    pressMove (id, press);

    // dx and dy are pixels from the press. A beat is 31.25 pixels wide and a row 20 high, with y
    // growing downwards, so -41 raises the note two rows and 20 lowers it one.
    struct Step { float dx, dy; juce::ModifierKeys keys; double start; int note; };
    const Step steps[] = {
        { 44.0f, -41.0f, kNone, 3.0, 62 },                 // 1.408 beats snap to 1; 2.05 rows round to 2
        { 44.0f, -41.0f, kAlt, 2.0 + 44.0 / 31.25, 62 },   // Alt: the beat as the mouse gives it
        { 10.0f, 0.0f, kNone, 2.0, 60 },                   // 0.32 beats round back to the press
        { -94.0f, 20.0f, kNone, 0.0, 59 },                 // three beats left of beat 2 stop at 0
    };

    for (const auto& step : steps)
    {
        drag (press + juce::Point<float> (step.dx, step.dy), press, step.keys);
        const auto note = stored (id);
        EXPECT_NEAR (note.startBeat, step.start, 1.0e-4) << step.dx << ", " << step.dy;
        EXPECT_EQ (note.noteNumber, step.note) << step.dx << ", " << step.dy;
        EXPECT_EQ (roll->getLocalNotes().front().startBeat, note.startBeat) << "the roll's copy follows";
    }

    // The release is where the last step ended, so it adds no movement. The four steps must count
    // as one undo step, which rules out a snapshot per step.
    release (press + juce::Point<float> (-94.0f, 20.0f), press);
    EXPECT_EQ (store().getUndoCount(), 1u);
    EXPECT_EQ (roll->gesture->dragMode, kDragIdle);
    EXPECT_FALSE (roll->gesture->noteMoveActive);

    store().undo();
    EXPECT_EQ (stored (id).startBeat, 2.0);
    EXPECT_EQ (stored (id).noteNumber, 60);
}

TEST_F (NoteDrags, selectedNotesMoveTogetherAndReachTheAudioThreadAsOneEditPerStep)
{
    const int a = add (makeNote (60, 2.0, 1.0));
    const int b = add (makeNote (64, 4.0, 1.0));
    const juce::Point<float> press { xOfBeat (2.5), yOfPitch (60) };
    pressMove (a, press);
    // pressMove was given note a alone, so the selection and the origins are widened to both notes
    // here. An origin holds the note number and start beat at the press.
    roll->noteSelection.selectedNoteIds = { a, b };
    roll->gesture->noteMoveOrigins = { { a, { 60, 2.0 } }, { b, { 64, 4.0 } } };

    // The version must rise by one per drag step, not by one per note: with two edits a reader
    // could pick up a state in which just one of the notes has moved.
    const auto versionBefore = store().getNotesVersion();
    drag (press + juce::Point<float> (2.0f * kPixelsPerBeat, -kRowHeight), press);

    EXPECT_EQ (store().getNotesVersion(), versionBefore + 1);
    EXPECT_EQ (stored (a).startBeat, 4.0);
    EXPECT_EQ (stored (a).noteNumber, 61);
    EXPECT_EQ (stored (b).startBeat, 6.0);
    EXPECT_EQ (stored (b).noteNumber, 65);
}

TEST_F (NoteDrags, aResizedNoteTakesTheSnappedBeatAndTheNextNoteTakesItsLength)
{
    // Mouse x is whole pixels: beat 4.3 lies at x 180, which is beat 4.288.
    struct Case { bool fromStart; double beat; juce::ModifierKeys keys; double start, length; };
    // The note covers beats 2 to 3, and the end that isn't dragged stays put: a start at 1.2 snaps
    // to 1 and gives 3 - 1 = 2 beats, an end at 4.3 snaps to 4 and gives 4 - 2 = 2.
    const Case cases[] = {
        { false, 4.3, kNone, 2.0, 2.0 },
        { false, 4.3, kAlt, 2.0, 2.288 },
        { true, 1.2, kNone, 1.0, 2.0 },
        { true, 3.5, kNone, 3.0 - 1.0 / 64.0, 1.0 / 64.0 },   // the start stops 1/64 beat before the end
        { false, 1.0, kNone, 2.0, 1.0 / 64.0 },               // the end never passes the start
    };

    for (const auto& c : cases)
    {
        store().clearNotes();
        store().clearUndoHistory();
        const int id = add (makeNote (60, 2.0, 1.0));
        pressResize (id, c.fromStart);

        const juce::Point<float> press { xOfBeat (c.fromStart ? 2.0 : 3.0), yOfPitch (60) };
        // The cast drops the fraction, as whole-pixel mouse positions do: beat 4.3 lies at 180.375
        // and becomes 180, so the Alt case gives 4.288 - 2 = 2.288.
        const juce::Point<float> at { static_cast<float> (static_cast<int> (xOfBeat (c.beat))), press.y };
        drag (at, press, c.keys);
        release (at, press, c.keys);

        const auto note = stored (id);
        EXPECT_NEAR (note.startBeat, c.start, 1.0e-4) << c.fromStart << " " << c.beat;
        EXPECT_NEAR (note.lengthBeats, c.length, 1.0e-4) << c.fromStart << " " << c.beat;
        // The remembered length has a floor of 1/32 beat, although a note may be as short as 1/64:
        // the last two cases store 0.015625 but remember 0.03125.
        EXPECT_NEAR (roll->quickSettings.lastNoteLength, std::max (note.lengthBeats, 1.0 / 32.0), 1.0e-9);
        EXPECT_EQ (store().getUndoCount(), 1u);
    }
}

TEST_F (NoteDrags, aCurvedNoteResizedByItsEndBendsItsEndToTheMouseWithinTheBendRange)
{
    const int id = add (makeNote (60, 2.0, 1.0, { { 0.0, 0.0 }, { 1.0, 0.0 } }));
    pressResize (id, false);
    const juce::Point<float> press { xOfBeat (3.0), yOfPitch (60) };

    // The old end point keeps its beat; the end the store closed the curve with follows the mouse.
    drag ({ xOfBeat (4.0), yOfPitch (63) }, press);
    auto note = stored (id);
    // Point times are fractions of the length, so going from 1 beat to 2 turns the old end's 1.0
    // into 0.5, and a new point closes the curve at 1.0. Its value is the mouse row minus the note
    // number, 63 - 60 = 3.
    ASSERT_EQ (note.pitchPoints.size(), 3u);
    EXPECT_EQ (note.lengthBeats, 2.0);
    EXPECT_EQ (note.pitchPoints[1].time, 0.5);
    EXPECT_EQ (note.pitchPoints[1].value, 0.0);
    EXPECT_EQ (note.pitchPoints.back().time, 1.0);
    EXPECT_EQ (note.pitchPoints.back().value, 3.0);
    EXPECT_TRUE (roll->hoverHints->itemHint.isEmpty());

    // 60 rows up: above the 48 semitones the output can bend.
    drag ({ xOfBeat (4.0), yOfPitch (60) - 60.0f * kRowHeight }, press);
    // This drag continues the same press. The value stops at 48 instead of following the mouse to
    // 60, and the hint, empty while the bend was in range, now says why.
    EXPECT_EQ (stored (id).pitchPoints.back().value, 48.0);
    EXPECT_EQ (roll->hoverHints->itemHint, "Max pitch bend range reached (+/-48st)");
}

TEST_F (NoteDrags, everyNoteGestureIsExactlyOneUndoStep)
{
    const juce::Point<float> onBody { xOfBeat (2.5), yOfPitch (60) };
    const juce::Point<float> onEnd { xOfBeat (3.0), yOfPitch (60) };

    struct Case
    {
        const char* gesture;
        std::function<juce::Point<float> (int)> press;   // leaves the press state, returns where
        juce::Point<float> moveBy;
    };

    // A move of 64, -40 is 2.048 beats and two rows, so on the grid the note or its copy lands on
    // beat 4, note 62. The lambdas set by hand the fields that a press leaves behind; if a drag
    // comes to depend on another field, it has to be set here too.
    const Case cases[] = {
        { "move", [&] (int id) { pressMove (id, onBody); return onBody; }, { 64.0f, -40.0f } },
        { "resize", [&] (int id) { pressResize (id, false); return onEnd; }, { 64.0f, 0.0f } },
        { "copying move", [&] (int id) {
              pressMove (id, onBody);
              roll->gesture->altDuplicatePending = true;
              roll->gesture->altDuplicateOrigins = { { id, { 60, 2.0 } } };
              return onBody; }, { 64.0f, -40.0f } },
        { "copying group drag", [&] (int id) {
              // In this gesture the snapshot belongs to the press, so it is pushed here, and
              // neither the drag steps nor the release may push another.
              store().pushUndoSnapshot();
              roll->noteSelection.selectedNoteIds = { id };
              roll->noteSelection.primaryNoteId = id;
              roll->gesture->groupDragActive = true;
              roll->gesture->groupDragDuplicate = true;
              roll->gesture->groupDragPressPos = onBody;
              roll->gesture->groupDragOrigins = { { id, { 60, 2.0 } } };
              return onBody; }, { 64.0f, -40.0f } },
        { "end-badge resize", [&] (int id) {   // a press on the badge edits nothing: the drag takes the snapshot
              roll->noteSelection.primaryNoteId = id;
              roll->noteSelection.selectedNoteIds = { id };
              roll->gesture->endBadgePressNoteId = id;
              return onEnd + juce::Point<float> (12.0f, 0.0f); }, { 64.0f, 0.0f } },
        { "erase stroke", [&] (int) {          // as is the right press that starts the stroke
              // The stroke starts at beat 1, left of the note. Half of the 48 pixels reaches beat
              // 1.768, still short of it; the full move reaches 2.536, inside the note.
              roll->gesture->eraseStrokeActive = true;
              return juce::Point<float> { xOfBeat (1.0), yOfPitch (60) }; }, { 48.0f, 0.0f } },
        { "transform box", [&] (int id) {
              store().pushUndoSnapshot();
              roll->gesture->noteTransformBoxDragging = true;
              roll->gesture->noteBox.startBeat = 2.0;
              roll->gesture->noteBox.endBeat = 3.0;
              roll->gesture->noteBox.lowPitch = 60.0;
              roll->gesture->noteBox.highPitch = 61.0;
              roll->gesture->noteBox.handle = 3;
              roll->gesture->noteBox.notes = { { id, { 2.0, 1.0, 60, {} } } };
              return onEnd; }, { 64.0f, 0.0f } },
    };

    // Describes the notes by number, start and length in store order. Ids and curves are left out,
    // so a change in those goes unnoticed.
    const auto signature = [this]
    {
        juce::String text;
        for (const auto& n : store().getNotes())
            text << n.noteNumber << "@" << n.startBeat << "+" << n.lengthBeats << " ";
        return text;
    };

    for (const auto& c : cases)
    {
        store().clearNotes();
        store().clearUndoHistory();
        const int id = add (makeNote (60, 2.0, 1.0));
        const auto before = signature();

        const auto press = c.press (id);
        // Two steps are needed: a gesture that took a snapshot on each step would show up as an
        // undo count of 2.
        drag (press + c.moveBy * 0.5f, press);
        drag (press + c.moveBy, press);
        release (press + c.moveBy, press);

        // Without this check, a gesture that edited nothing would still pass the comparison after
        // the undo.
        EXPECT_NE (signature(), before) << c.gesture << " changed nothing";
        EXPECT_EQ (store().getUndoCount(), 1u) << c.gesture;

        store().undo();
        EXPECT_EQ (signature(), before) << c.gesture;
    }
}

TEST_F (NoteDrags, aCopyingDragCopiesNothingWithinFivePixelsOfThePress)
{
    const int id = add (makeNote (60, 2.0, 1.0));
    const juce::Point<float> press { xOfBeat (2.5), yOfPitch (60) };
    pressMove (id, press);
    roll->gesture->altDuplicatePending = true;
    roll->gesture->altDuplicateOrigins = { { id, { 60, 2.0 } } };

    // An offset of 3, 3 is a distance of about 4.24 pixels, below the threshold of five, so the
    // copy stays pending.
    drag (press + juce::Point<float> (3.0f, 3.0f), press);
    EXPECT_EQ (store().getNoteCount(), 1);

    drag (press + juce::Point<float> (2.0f * kPixelsPerBeat, 0.0f), press);
    ASSERT_EQ (store().getNoteCount(), 2);
    EXPECT_EQ (stored (id).startBeat, 2.0) << "the original stays";
    EXPECT_NE (roll->noteSelection.primaryNoteId, id) << "the copy is the note the mouse holds";
    EXPECT_EQ (stored (roll->noteSelection.primaryNoteId).startBeat, 4.0);
}

TEST_F (NoteDrags, aNoteDrawnWithThePencilFollowsTheRowAndTheAuditionFollowsIt)
{
    attachProcessor();
    const int id = add (makeNote (60, 2.0, 1.0));
    roll->gesture->pencilDragActive = true;
    roll->gesture->pencilNoteId = id;
    // Marks note 60 as already sounding, which is why the change of row begins with its note-off.
    roll->gesture->auditionNote = 60;
    const juce::Point<float> press { xOfBeat (2.0), yOfPitch (60) };

    drag ({ xOfBeat (3.2), yOfPitch (62) }, press);
    EXPECT_EQ (stored (id).startBeat, 3.0);
    EXPECT_EQ (stored (id).noteNumber, 62);
    // The order matters: the old note ends first, then the channel gets its starting state, with
    // the wheel at its centre of 8192, and the note-on comes last so that the new note starts with
    // these values.
    EXPECT_EQ (describe (queuedAuditions()),
               (std::vector<std::string> { "ch16 note-off 60", "ch16 wheel 8192", "ch16 cc10 64", "ch16 cc74 64",
                                           "ch16 pressure 127", "ch16 note-on 62 v80" }));

    // With Shift the drag sets the length instead, on the grid; the release remembers it.
    drag ({ xOfBeat (5.4), yOfPitch (62) }, press, kShift);
    // The mouse is 2.4 beats past the note's start at 3, which the grid rounds to 2. The start
    // itself must stay, unlike in the drag without Shift.
    EXPECT_EQ (stored (id).lengthBeats, 2.0);
    EXPECT_EQ (stored (id).startBeat, 3.0);
    release ({ xOfBeat (5.4), yOfPitch (62) }, press, kShift);
    EXPECT_EQ (roll->quickSettings.lastNoteLength, 2.0);
}
