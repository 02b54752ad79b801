// The quick LFO: the last applied pitch LFO laid over the selected runs of every selected note in
// one undo step, and the LFO key that repeats it while Ctrl and the same key still ask.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "modulation/LfoShapes.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/tools/RollLfoEditing.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

#include <gtest/gtest.h>
#include "pianoroll/tools/RollLfoCommands.h"

using namespace RollTestSupport;

namespace
{
// Lays a stored LFO over note curves and reads the resulting spans back from the store. The quick
// command needs two things: a last LFO, which SetUp provides, and selected notes. Selected
// segments narrow it to their runs, and without them the whole curve is used. Some tests call the
// command directly, the others send key presses to the roll, which picks the command or the dialog
// by the Ctrl key.
class QuickLfo : public ProcessorRollTest<ProbeRoll>
{
protected:
    // The base class goes first because it provides the roll that the following lines fill.
    void SetUp() override
    {
        ProcessorRollTest<ProbeRoll>::SetUp();
        roll->lfoEditing->lastLfo.cycles = 3.0;
        roll->lfoEditing->lastLfo.depth = 1.0;
        roll->lfoEditing->lastLfo.shape = makeSineShapePoints();
        // The values above count just while this flag is set; one test clears it to switch the
        // command off.
        roll->lfoEditing->hasLastLfo = true;
    }

    // Order matters: the dialog is closed while the roll still exists, the loop then handles
    // queued messages, and the base class tears down last. This also runs after tests that opened
    // no dialog.
    void TearDown() override
    {
        RollToolSteps { *roll }.closeLfoDialog();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        ProcessorRollTest<ProbeRoll>::TearDown();
    }

    int addCurve (std::vector<PitchPoint> points)
    {
        const int id = sequence().addNote (makeNote (60, 0.0, 4.0, std::move (points)));
        roll->syncNotesFromModel();
        return id;
    }

    // Flat curves, so the tests deal with positions alone. evenPoints (7) has times 0, 1/6, 2/6
    // and so on up to 1. The count must be at least 2, as the step divides by count - 1.
    static std::vector<PitchPoint> evenPoints (int count)
    {
        std::vector<PitchPoint> points;
        for (int i = 0; i < count; ++i)
            points.emplace_back ((double) i / (count - 1), 0.0);
        return points;
    }

    const NoteData& note (int id) { return *sequence().findNote (id); }
};
} // namespace

TEST_F (QuickLfo, ANoteWithOnePointGetsAStartPointThenTheLfoOverItsWholeCurveInOneUndoStep)
{
    // A lone point forms no segment to carry an LFO. The command adds a point at time 0, and the
    // LFO then runs from there to 0.5.
    const int single = addCurve ({ { 0.5, 0.0 } });
    const int full = addCurve (evenPoints (3));
    sequence().clearUndoHistory();
    roll->noteSelection.selectedNoteIds = { single, full };

    RollLfoCommands { *roll }.quickApplyLfo();

    ASSERT_EQ (note (single).lfoSpans.size(), 1u);
    EXPECT_DOUBLE_EQ (note (single).pitchPoints.front().time, 0.0);
    EXPECT_DOUBLE_EQ (note (single).lfoSpans[0].t0, 0.0);
    EXPECT_DOUBLE_EQ (note (single).lfoSpans[0].t1, 0.5);
    EXPECT_DOUBLE_EQ (note (single).lfoSpans[0].cycles, 3.0);
    EXPECT_FALSE (note (single).lfoSpans[0].renderedPoints.empty());
    ASSERT_EQ (note (full).lfoSpans.size(), 1u);
    // The index of the last point covered: 2 in a curve of three points.
    EXPECT_EQ (note (full).lfoSpans[0].ai1, 2);

    // A single undo must take back the spans on both notes and the added start point.
    sequence().undo();
    EXPECT_FALSE (sequence().canUndo());
    EXPECT_EQ (note (single).pitchPoints.size(), 1u);
    EXPECT_TRUE (note (single).lfoSpans.empty());
    EXPECT_TRUE (note (full).lfoSpans.empty());
}

TEST_F (QuickLfo, EachSelectedRunGetsItsOwnSpanAndACoveredCurveGetsNone)
{
    const int runs = addCurve (evenPoints (7));
    roll->noteSelection.selectedNoteIds = { runs };
    // Seven points make six segments. Segments 0, 2 and 4 don't adjoin, so they are three runs and
    // not one.
    roll->noteSelection.selectedSegments = { { runs, 0 }, { runs, 2 }, { runs, 4 } };
    RollLfoCommands { *roll }.quickApplyLfo();
    ASSERT_EQ (note (runs).lfoSpans.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (note (runs).lfoSpans[(size_t) i].ai0, 2 * i);
        // Run i goes from point 2i to point 2i + 1. For i = 1 that is points 2 and 3, ending at
        // 3/6 = 0.5.
        EXPECT_NEAR (note (runs).lfoSpans[(size_t) i].t1, (2 * i + 1) / 6.0, 1e-9);
    }

    const int covered = addCurve (evenPoints (4));
    // Covers the curve from 0 to 1, leaving no free stretch for another span.
    LfoSpan existing;
    existing.t0 = 0.0;
    existing.t1 = 1.0;
    sequence().addNoteLfoSpan (covered, existing);
    roll->syncNotesFromModel();
    sequence().clearUndoHistory();
    // The segments of the earlier note are dropped, so that the whole curve of `covered` is asked
    // for.
    roll->noteSelection.selectedSegments.clear();
    roll->noteSelection.selectedNoteIds = { covered };
    RollLfoCommands { *roll }.quickApplyLfo();
    EXPECT_EQ (note (covered).lfoSpans.size(), 1u);
    EXPECT_TRUE (sequence().canUndo()) << "the step is recorded all the same";
}

TEST_F (QuickLfo, NothingWithoutASelectionOrALastLfo)
{
    const int id = addCurve (evenPoints (3));
    sequence().clearUndoHistory();
    // The two conditions are tried apart: here there is a last LFO but no selection, and in the
    // second call a selection but no last LFO.
    RollLfoCommands { *roll }.quickApplyLfo();
    roll->lfoEditing->hasLastLfo = false;
    roll->noteSelection.selectedNoteIds = { id };
    RollLfoCommands { *roll }.quickApplyLfo();
    EXPECT_FALSE (sequence().canUndo());
    EXPECT_TRUE (note (id).lfoSpans.empty());
}

TEST_F (QuickLfo, ThePlainKeyRepeatsTheLastLfoAndCtrlWithItOpensTheDialog)
{
    // Taken from the registry, so the test follows the binding. A key of 0 would leave nothing to
    // press.
    const int key = ShortcutRegistry::instance().getBinding (ShortcutAction::quickLFO).key;
    ASSERT_NE (key, 0);
    const int id = addCurve (evenPoints (3));

    roll->noteSelection.selectedNoteIds = { id };
    roll->keyPressed (juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_NE (RollLfoCommands { *roll }.getLfoDialog(), nullptr);
    // Ctrl with the key asks first: the dialog is open and the note still has no span.
    EXPECT_TRUE (note (id).lfoSpans.empty());
    // Closed so that the null check below speaks for the plain key alone.
    RollToolSteps { *roll }.closeLfoDialog();

    roll->noteSelection.selectedNoteIds = { id };
    roll->keyPressed (juce::KeyPress (key, {}, static_cast<juce::juce_wchar> (key)));   // shortcuts match the typed character
    EXPECT_EQ (RollLfoCommands { *roll }.getLfoDialog(), nullptr);
    EXPECT_EQ (note (id).lfoSpans.size(), 1u);
}

TEST_F (QuickLfo, ThePrimaryNoteJoinsTheSelectionBeforeTheLfoKeysAct)
{
    const int key = ShortcutRegistry::instance().getBinding (ShortcutAction::quickLFO).key;
    ASSERT_NE (key, 0);
    const int primary = addCurve (evenPoints (3));
    const int chosen = addCurve (evenPoints (3));
    const juce::KeyPress plain (key, {}, static_cast<juce::juce_wchar> (key));

    // The plain key repeats the last LFO over the selection, the primary note now in it.
    roll->noteSelection.selectedNoteIds = { chosen };
    // The primary note is deliberately left out of the selection, so its span below shows that the
    // key press brought it in.
    roll->noteSelection.primaryNoteId = primary;
    roll->keyPressed (plain);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, (std::set<int> { primary, chosen }));
    EXPECT_EQ (note (chosen).lfoSpans.size(), 1u);
    EXPECT_EQ (note (primary).lfoSpans.size(), 1u);

    roll->noteSelection.selectedNoteIds.clear();
    // Both curves already have their span from the first press, so this one checks the selection
    // alone.
    roll->keyPressed (plain);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { primary }) << "with nothing selected the primary note is the selection";

    // Ctrl with the key opens the dialog on the selected note with the lowest id: the primary one.
    roll->noteSelection.selectedNoteIds = { chosen };
    roll->noteSelection.primaryNoteId = primary;
    roll->keyPressed (juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, (std::set<int> { primary, chosen }));
    ASSERT_NE (RollLfoCommands { *roll }.getLfoDialog(), nullptr);
    // The primary note wasn't selected before the key press, so finding it here shows that it
    // joined before the dialog picked its note.
    EXPECT_EQ (roll->lfoOverlay->lfoEditNoteId, primary);
}
