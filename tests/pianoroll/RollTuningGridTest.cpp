// Leaving equal temperament: a changed pitch grid offers to conform the notes in one undo step,
// and tuning snap bends notes onto a tuning table from the harmony sounding with them.
#include "RollTestSupport.h"
#include "editor/ConfirmDialog.h"
#include "TestTunings.h"
#include "pianoroll/core/RollCoreSteps.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollNoteEditSteps.h"

using namespace RollTestSupport;

namespace
{
// Makes the editor's confirm dialog pointer public. The dialog tests answer by calling onResult on
// it directly, and a null pointer is how they see that nothing was asked or that the dialog has
// been dismissed.
class GridRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::tuningConfirmDialog;
};

using TestTunings::fiveLimit;
using TestTunings::nineteenEqual;

NoteData noteAt (int number, double start, double length, std::vector<PitchPoint> points = {})
{
    NoteData n;
    n.noteNumber = number;
    n.startBeat = start;
    n.lengthBeats = length;
    n.pitchPoints = std::move (points);
    return n;
}

// Copies the point values out in point order. The result is empty for a note without points and
// also for an id that is not in the sequence, so an emptiness check does not tell these two apart.
std::vector<double> pointValues (NoteSequence& sequence, int id)
{
    std::vector<double> values;
    for (const auto& n : sequence.getNotes())
        if (n.id == id)
            for (const auto& p : n.pitchPoints)
                values.push_back (p.value);
    return values;
}
}

TEST (RollTuningGrid, AChangedGridAsksAndConformsEveryNoteInOneUndoStep)
{
    RollFixture<GridRoll> f;
    // The division is written straight into the grid state, which asks nothing by itself;
    // changeTuningGrid is the step that puts the question.
    f.roll->gridState.edoDivision = 19;
    RollCoreSteps { *f.roll }.changeTuningGrid();
    EXPECT_EQ (f.roll->tuningConfirmDialog, nullptr) << "an empty sketch is not asked";

    const int a = f.sequence.addNoteAt (61, 0.0, 1.0);
    const int b = f.sequence.addNoteAt (64, 1.0, 1.0);
    // The notes went into the sequence behind the roll's back, so the roll is brought up to date
    // before it is asked to conform them.
    f.roll->syncNotesFromModel();
    // auto drops any reference here, so this is a real copy that the coming edits cannot reach;
    // the undo check compares against it.
    const auto before = f.sequence.getNotes();

    RollCoreSteps { *f.roll }.changeTuningGrid();
    ASSERT_NE (f.roll->tuningConfirmDialog, nullptr);
    EXPECT_EQ (f.roll->tuningConfirmDialog->getTitle(), "Grid changed to 19-EDO");
    EXPECT_EQ (f.roll->tuningConfirmDialog->getParentComponent(), f.roll.get());
    EXPECT_EQ (f.roll->tuningConfirmDialog->getBounds(), f.roll->getLocalBounds());

    f.roll->tuningConfirmDialog->onResult (false);
    EXPECT_EQ (f.roll->tuningConfirmDialog, nullptr);
    EXPECT_EQ (f.sequence.getNotes()[0].microPitch, 0.0) << "Don't conform moves nothing";

    // The refusal cleared the dialog pointer, so the question has to be put again before it can be
    // accepted.
    RollCoreSteps { *f.roll }.changeTuningGrid();
    f.roll->tuningConfirmDialog->onResult (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);   // the dismissed dialog is deleted
    for (const auto& n : f.sequence.getNotes())
    {
        if (n.id == a)
        {
            EXPECT_EQ (n.noteNumber, 61);
            // One step is 1200 / 19 = 63.158 cents. 6100 cents is 96.58 steps, rounded to 97,
            // which is 6126.3 cents or 61.263. Dividing by 100 turns cents into semitones.
            EXPECT_NEAR (n.microPitch, 97 * 1200.0 / 19 / 100 - 61, 1e-9) << "61.0 goes to 61 + 0.263";
        }
        if (n.id == b)
        {
            // 6400 cents is 101.33 steps, rounded down to 101, giving 63.789. The whole pitch is
            // compared, so the check does not care how it is split between note number and fine
            // offset.
            EXPECT_NEAR (n.exactPitch(), 101 * 1200.0 / 19 / 100, 1e-9);
        }
    }

    // One undo has to bring back both notes, which proves that conforming them was a single step.
    // The comparison goes by index, so undo must also keep the order.
    f.sequence.undo();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (f.sequence.getNotes()[i].exactPitch(), before[i].exactPitch());

    f.roll->gridState.edoDivision = 12;
    f.sequence.setNoteMicroPitch (a, 0.3);
    // Called directly, without the dialog: 61.3 goes back to 61, while the other note already sits
    // on its semitone.
    RollCoreSteps { *f.roll }.conformNotesToGrid();
    for (const auto& n : f.sequence.getNotes())
        EXPECT_EQ (n.microPitch, 0.0) << "a 12-TET grid rounds every note to the semitone";
}

TEST (RollTuningGrid, RetuningTakesTheRootFromTheHarmonyOrTheGrid)
{
    NoteSequence sequence;
    const auto ji = fiveLimit();

    // A lone note has no harmony to take a root from, even with the scale's root given.
    const int lone = sequence.addNote (noteAt (64, 0.0, 1.0));
    EXPECT_FALSE (RollCoreSteps::retuneNoteToTuning (sequence, lone, ji, sequence.getNotes(), 440.0, 0));
    EXPECT_TRUE (pointValues (sequence, lone).empty());

    // With C below it, E takes the 5:4 third; C itself is the root and stays.
    const int c = sequence.addNote (noteAt (60, 0.0, 1.0));
    // The copy is taken once both notes exist and stays as it was while the E is retuned, so the
    // later call for C still sees the unretuned harmony.
    auto context = sequence.getNotes();
    EXPECT_TRUE (RollCoreSteps::retuneNoteToTuning (sequence, lone, ji, context, 440.0, -1));
    const auto third = pointValues (sequence, lone);
    ASSERT_EQ (third.size(), 2u);
    // The table's -13.69 cents become -0.1369 semitones. A note without points gets two equal
    // ones, so the offset holds over its whole length.
    EXPECT_NEAR (third[0], -0.1369, 1e-12);
    EXPECT_NEAR (third[1], -0.1369, 1e-12);
    // False means that nothing was changed: the root's own offset is zero.
    EXPECT_FALSE (RollCoreSteps::retuneNoteToTuning (sequence, c, ji, context, 440.0, -1));

    // A curved note: a point near the root goes exactly onto it, one on G takes the fifth.
    const int curved = sequence.addNote (noteAt (48, 0.0, 1.0, { { 0.0, 0.3 }, { 1.0, 7.2 } }));
    EXPECT_TRUE (RollCoreSteps::retuneNoteToTuning (sequence, curved, ji, sequence.getNotes(), 440.0, -1));
    const auto curvedValues = pointValues (sequence, curved);
    ASSERT_EQ (curvedValues.size(), 2u);
    EXPECT_EQ (curvedValues[0], 0.0);
    EXPECT_NEAR (curvedValues[1], 7.0196, 1e-9);

    // An equal division ignores the table: 1190 cents goes up to the next octave's C, and a
    // 432 Hz reference moves every step by 12 log2 (432/440).
    NoteSequence edo;
    // This note sounds alone and is still retuned, unlike the lone E above: an equal division
    // needs no root. 1190 cents is 18.84 steps of 63.158, so the point goes to step 19, the full
    // 1200 cents.
    const int wide = edo.addNote (noteAt (60, 0.0, 1.0, { { 0.0, 11.9 }, { 1.0, 0.0 } }));
    EXPECT_TRUE (RollCoreSteps::retuneNoteToTuning (edo, wide, nineteenEqual(), edo.getNotes(), 440.0, -1));
    EXPECT_EQ (pointValues (edo, wide), (std::vector<double> { 12.0, 0.0 }));
    EXPECT_TRUE (RollCoreSteps::retuneNoteToTuning (edo, wide, nineteenEqual(), edo.getNotes(), 432.0, -1));
    // The step is picked first and the reference shift of -31.77 cents added after. Searching the
    // shifted grid instead would find 63.16 - 31.77 = 31.39 cents closer to the point at zero and
    // give +0.3139.
    EXPECT_NEAR (pointValues (edo, wide)[1], 12.0 * std::log2 (432.0 / 440.0), 1e-9);
    EXPECT_NEAR (pointValues (edo, wide)[1], -0.3177, 1e-4);
}

TEST (RollTuningGrid, TuningTablesGiveCentsFromTheRootOrThePitchClass)
{
    const auto ji = fiveLimit();
    // The degree is counted from the root given second: 64 over root 0 is degree 4, while over
    // root 4 it is degree 0 and has no offset.
    EXPECT_DOUBLE_EQ (ji.centsForNote (64, 0, 440.0), -13.69);
    EXPECT_DOUBLE_EQ (ji.centsForNote (64, 4, 440.0), 0.0);
    EXPECT_NEAR (ji.centsForNote (67, 0, 432.0), 1.96 + 1200.0 * std::log2 (432.0 / 440.0), 1e-9);
    EXPECT_EQ (Tuning().centsForNote (61, 0, 432.0), 0.0) << "an empty table";
    auto shortTable = ji;
    // Three entries cover degrees 0 to 2 only, and 64 over C asks for degree 4.
    shortTable.centOffsets.resize (3);
    EXPECT_EQ (shortTable.centsForNote (64, 0, 432.0), 0.0) << "a degree beyond the table, no reference shift";

    auto fixed = ji;
    fixed.rootDependent = false;
    // 52 is pitch class 4, which gives the third's offset. Counted from the root 7 it would be
    // degree 9, so the root is plainly ignored.
    EXPECT_DOUBLE_EQ (fixed.centsForNote (52, 7, 440.0), -13.69) << "a fixed table reads the pitch class";

    RollFixture<GridRoll> f;
    const int id = f.sequence.addNoteAt (64, 0.0, 1.0);
    f.sequence.addNoteAt (60, 0.0, 1.0);
    f.roll->tuningState.tuneSnapOn = true;
    f.roll->tuningState.tuningLoaded = true;
    f.roll->tuningState.currentTuning = ji;
    f.roll->gridState.edoDivision = 19;
    RollNoteEditSteps { *f.roll }.retuneNote (id);
    EXPECT_TRUE (pointValues (f.sequence, id).empty()) << "an n-EDO grid and tuning snap never combine";
    f.roll->gridState.edoDivision = 12;
    RollNoteEditSteps { *f.roll }.retuneNote (id);
    // Only the division differs from the call before, so it was the 19-step grid that held tuning
    // snap back.
    EXPECT_EQ (pointValues (f.sequence, id).size(), 2u);
}

TEST (RollTuningGrid, TheGridControlTakesTwoTo128AndAsksOnlyWhenTheDivisionChanged)
{
    RollFixture<GridRoll> f;
    f.sequence.addNoteAt (61, 0.0, 1.0);
    f.roll->syncNotesFromModel();

    // 1 and 129 lie just outside the accepted range; zero and a negative number must be refused as
    // well, leaving the division untouched.
    for (const int refused : { 1, 0, -12, 129 })
    {
        EXPECT_FALSE (RollNoteEditSteps { *f.roll }.choosePitchDivision (refused));
        EXPECT_EQ (f.roll->gridState.edoDivision, 12);
    }
    EXPECT_EQ (f.roll->tuningConfirmDialog, nullptr);

    // The return value tells whether the number was accepted, not whether anything changed, so
    // choosing the current 12 is still true.
    EXPECT_TRUE (RollNoteEditSteps { *f.roll }.choosePitchDivision (12));
    EXPECT_EQ (f.roll->tuningConfirmDialog, nullptr) << "the same division asks nothing";

    EXPECT_TRUE (RollNoteEditSteps { *f.roll }.choosePitchDivision (19));
    ASSERT_NE (f.roll->tuningConfirmDialog, nullptr);
    EXPECT_EQ (f.roll->tuningConfirmDialog->getTitle(), "Grid changed to 19-EDO");
    EXPECT_EQ (f.roll->gridState.edoDivision, 19) << "the grid has changed before the answer";

    // Dismissing the dialog gives no answer and leaves the grid at 19, so choosing 19 again is no
    // change and asks nothing.
    RollCoreSteps { *f.roll }.dismissConfirmDialog (f.roll->tuningConfirmDialog);
    EXPECT_TRUE (RollNoteEditSteps { *f.roll }.choosePitchDivision (19));
    EXPECT_EQ (f.roll->tuningConfirmDialog, nullptr);
    EXPECT_TRUE (RollNoteEditSteps { *f.roll }.choosePitchDivision (128));
    ASSERT_NE (f.roll->tuningConfirmDialog, nullptr);
    EXPECT_EQ (f.roll->tuningConfirmDialog->getTitle(), "Grid changed to 128-EDO");
}

TEST (RollTuningGrid, ABatchRetunesEachNoteAsTheWholeSketchWould)
{
    // Overlapping chords, lone notes far away, curved and flat notes, a long held bass.
    std::vector<NoteData> sketch;
    for (int i = 0; i < 60; ++i)
    {
        std::vector<PitchPoint> points;
        if (i % 3 == 0)
            points = { { 0.0, 0.3 }, { 0.5, (i % 5) * 0.9 }, { 1.0, -0.4 } };
        // For i = 7 this gives note 49, start 2 * 0.75 + 0.2 = 1.7 and length 2.0, without points.
        // The integer division i / 3 puts three notes in each group, and odd ones enter 0.2 beats
        // late.
        sketch.push_back (noteAt (48 + (i * 7) % 24, (i / 3) * 0.75 + (i % 2) * 0.2, 0.5 + (i % 4) * 0.5, points));
    }
    sketch.push_back (noteAt (36, 2.0, 12.0));
    sketch.push_back (noteAt (70, 400.0, 1.0, { { 0.0, 0.3 }, { 1.0, 2.2 } }));

    RollFixture<GridRoll> f;
    f.sequence.replaceAllNotes (sketch);
    NoteSequence expected;
    // The ids read from the roll's sequence are used on this one too, so both must number the same
    // list alike.
    expected.replaceAllNotes (sketch);

    f.roll->tuningState.tuneSnapOn = true;
    f.roll->tuningState.tuningLoaded = true;
    f.roll->tuningState.currentTuning = fiveLimit();
    std::set<int> ids;
    for (const auto& n : f.sequence.getNotes())
        ids.insert (n.id);
    RollNoteEditSteps { *f.roll }.retuneNotes (ids);

    // A copy from before the first retune. Each note is judged against the original harmony; with
    // a live list, notes already bent would affect the later ones, and the result would depend on
    // the order of ids.
    const auto context = expected.getNotes();
    for (const int id : ids)
        RollCoreSteps::retuneNoteToTuning (expected, id, fiveLimit(), context, 440.0, -1);

    // Compared exactly, without a tolerance: the batch must reach the very same values as the
    // one-by-one path.
    for (const int id : ids)
        EXPECT_EQ (pointValues (f.sequence, id), pointValues (expected, id)) << "note " << id;
}

TEST (RollTuningGrid, AKeyboardTranspositionRetunesTheMovedNoteToItsNewDegree)
{
    RollFixture<> f;
    auto& settings = UserSettings::instance();
    // The settings object is shared beyond this test, so the old root source is kept and put back
    // at the end.
    const int rootSource = settings.jiRootSource;
    settings.jiRootSource = 1;   // the root is the scale's: C
    f.roll->gridState.scaleRoot = 0;
    f.roll->tuningState.tuneSnapOn = true;
    f.roll->tuningState.tuningLoaded = true;
    f.roll->tuningState.currentTuning = fiveLimit();

    // E over C sounds as the just third, 13.69 cents flat.
    f.sequence.addNote (noteAt (60, 0.0, 2.0));
    const int e = f.sequence.addNote (noteAt (64, 0.0, 2.0));
    f.roll->syncNotesFromModel();
    RollNoteEditSteps { *f.roll }.retuneNotes ({ e });
    ASSERT_NEAR (pointValues (f.sequence, e).front(), -0.1369, 1e-9);

    // Shift+Up makes it F, the just fourth above C: 1.96 cents flat.
    f.roll->noteSelection.selectedNoteIds = { e };
    f.roll->noteSelection.primaryNoteId = e;
    EXPECT_TRUE (f.roll->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (f.sequence.findNote (e)->noteNumber, 65);
    const auto fourth = pointValues (f.sequence, e);
    // The loop below would pass without checking anything if the points were gone.
    ASSERT_FALSE (fourth.empty());
    // F is degree 5 over C, so the points must read -0.0196. Had the third's -0.1369 merely moved
    // along, F would sound at 64.8631 instead of 64.9804.
    for (const double value : fourth)
        EXPECT_NEAR (value, -0.0196, 1e-9);

    settings.jiRootSource = rootSource;
}
