// The clipboard and selection keys and the note edits by keyboard: ranges of lanes and expression
// curves copied normalised and pasted stretched, notes copied, pasted, duplicated and deleted,
// transpositions with the scale lock and their brief audition.
#include "RollGestureSupport.h"

#include "pianoroll/core/RangeClipboard.h"
#include "pianoroll/view/RollExpressionEditor.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/core/RollClipboards.h"

#include <gtest/gtest.h>

#include <limits>
#include "pianoroll/core/RollNoteQueries.h"

using namespace RollTestSupport;

namespace
{
// Opens the editor's selection, panel, clipboard and playback state, so a test can set up what a
// key press acts on without drawing it with the mouse.
class ClipRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::tool;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::expressionPanel;
    using PianoRollEditor::clipboards;
    using PianoRollEditor::expressionEditor;
    using PianoRollEditor::toolbarState;
    using PianoRollEditor::playbackState;
    using PianoRollEditor::callAfterDelay;
    using PianoRollEditor::keyboardState;
};

class RollClipboardKeys : public ProcessorRollTest<ClipRoll>
{
protected:
    static constexpr int ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;

    // Returns whether the editor consumed the key. The text argument matters for letter keys such
    // as N, where the tests pass the typed character as well as the key code.
    bool press (int code, int mods = 0, juce::juce_wchar text = 0)
    {
        return roll->keyPressed (juce::KeyPress (code, juce::ModifierKeys (mods), text));
    }

    // Adds a controller 11 lane with these points and opens the expression panel on it. The side
    // effect on the panel is needed: it makes the lane the target of the copy, paste and delete
    // keys that follow.
    int laneWithPoints (std::vector<PitchPoint> points)
    {
        const int id = sequence().addCCLane (11, "Expression");
        sequence().reanchorCCLaneLfos (id, points);
        roll->expressionPanel.expressionPanelOpen = true;
        // Tab 4 shows a controller lane. The pressure test below uses tab 1 for pressure and tab 2
        // for slide.
        roll->expressionPanel.expressionTab = 4;
        roll->expressionPanel.expressionLaneId = id;
        return id;
    }

    // Returns a copy, which stays as it was when the lane is edited later. An unknown id gives an
    // empty list.
    std::vector<PitchPoint> lanePoints (int id)
    {
        for (const auto& lane : sequence().getCCLanes())
            if (lane.id == id)
                return lane.points;
        return {};
    }

    // Syncs the roll's local notes with the sequence before each lookup. The tests call it again
    // after every edit and do not keep the pointer.
    const NoteData* note (int id)
    {
        roll->syncNotesFromModel();
        return RollNoteQueries { *roll }.findLocalNote (id);
    }

    std::vector<NoteData> notes() { return sequence().getNotes(); }
};
} // namespace

TEST_F (RollClipboardKeys, ALaneRangeCopiesNormalisedAndPastesStretchedAtTheCursor)
{
    const int lane = laneWithPoints ({ { 1.0, 0.0 }, { 3.0, 1.0 }, { 7.0, 0.0 }, { 10.0, 0.2 }, { 16.0, 0.3 } });
    roll->expressionEditor->laneRangeShown = true;
    // Start lies after end, as after a drag to the left, so the copy has to put the two in order
    // itself.
    roll->expressionEditor->laneRangeStart = 6.0;
    roll->expressionEditor->laneRangeEnd = 2.0;
    roll->expressionEditor->laneRangeDragging = false;   // dragged right to left

    EXPECT_TRUE (press ('c', ctrl));
    // The point at 3 and one computed point for each edge, at 2 and at 6, where the lane has none
    // of its own.
    ASSERT_EQ (roll->clipboards->laneClipboard.size(), 3u);
    EXPECT_DOUBLE_EQ (roll->clipboards->laneClipboard[0].time, 0.0);
    EXPECT_DOUBLE_EQ (roll->clipboards->laneClipboard[0].value, 0.5);    // between 1 and 3
    // Times are fractions of the 4 copied beats: (3 - 2) / 4.
    EXPECT_DOUBLE_EQ (roll->clipboards->laneClipboard[1].time, 0.25);
    EXPECT_DOUBLE_EQ (roll->clipboards->laneClipboard[2].time, 1.0);
    // Beat 6 is three quarters of the way from 3 to 7, where the value falls from 1 to 0.
    EXPECT_DOUBLE_EQ (roll->clipboards->laneClipboard[2].value, 0.25);   // between 3 and 7

    // The range has to go before the marker can be the target, because a shown range takes the
    // paste, as the last part of this test relies on.
    roll->expressionEditor->laneRangeShown = false;
    roll->expressionEditor->laneMarkerShown = true;
    // The copy keeps its length of 4 beats and lands on 10 to 14, with the inner point at 10 +
    // 0.25 * 4 = 11.
    roll->expressionEditor->laneMarkerBeat = 10.0;
    roll->expressionEditor->laneMarkerDragging = false;
    const auto undoBefore = sequence().getUndoCount();
    EXPECT_TRUE (press ('v', ctrl));
    EXPECT_EQ (sequence().getUndoCount(), undoBefore + 1);

    std::vector<double> times;
    for (const auto& p : lanePoints (lane))
        times.push_back (p.time);
    // The pasted start lands on the kept point at 10 and moves 0.002 toward the range's middle.
    EXPECT_EQ (times, (std::vector<double> { 1.0, 3.0, 7.0, 10.0, 10.002, 11.0, 14.0, 16.0 }));

    // Over a selected range of another length the copy stretches to it.
    roll->expressionEditor->laneRangeShown = true;
    // The marker at 10 is still shown, but the selected range wins. Its 8 beats stretch the
    // fractions 0, 0.25 and 1 to 20, 22 and 28.
    roll->expressionEditor->laneRangeStart = 20.0;
    roll->expressionEditor->laneRangeEnd = 28.0;
    roll->expressionEditor->laneRangeDragging = false;
    EXPECT_TRUE (press ('v', ctrl));
    std::vector<double> stretched;
    for (const auto& p : lanePoints (lane))
        if (p.time > 19.0)
            stretched.push_back (p.time);
    EXPECT_EQ (stretched, (std::vector<double> { 20.0, 22.0, 28.0 }));
}

TEST_F (RollClipboardKeys, ALaneRangeCarriesItsHandlesAtTheirLengthInBeats)
{
    PitchPoint bent (2.0, 0.5);
    bent.handleInX = -0.5;
    bent.handleInY = 0.1;
    bent.handleOutX = 1.0;
    bent.handleOutY = -0.1;
    const int lane = laneWithPoints ({ { 0.0, 0.2 }, bent, { 4.0, 0.8 } });

    // Copied over 4 beats the section's handles are fractions of it: -0.5 / 4 and 1 / 4.
    roll->expressionEditor->laneRangeShown = true;
    roll->expressionEditor->laneRangeStart = 0.0;
    roll->expressionEditor->laneRangeEnd = 4.0;
    roll->expressionEditor->laneRangeDragging = false;
    EXPECT_TRUE (press ('c', ctrl));
    ASSERT_EQ (roll->clipboards->laneClipboard.size(), 3u);
    // The point at beat 2 is halfway through the 4 copied beats.
    EXPECT_DOUBLE_EQ (roll->clipboards->laneClipboard[1].time, 0.5);
    EXPECT_DOUBLE_EQ (roll->clipboards->laneClipboard[1].handleInX, -0.125);
    EXPECT_DOUBLE_EQ (roll->clipboards->laneClipboard[1].handleOutX, 0.25);

    // Pasted over 4 beats again, the point comes back with its handles as they were.
    roll->expressionEditor->laneRangeShown = false;
    roll->expressionEditor->laneMarkerShown = true;
    // The middle point returns at 8 + 0.5 * 4 = 10, and its handles are multiplied by the same 4
    // beats: -0.125 becomes -0.5 and 0.25 becomes 1.
    roll->expressionEditor->laneMarkerBeat = 8.0;
    roll->expressionEditor->laneMarkerDragging = false;
    EXPECT_TRUE (press ('v', ctrl));
    const auto points = lanePoints (lane);
    const auto pasted = std::find_if (points.begin(), points.end(), [] (const PitchPoint& p) { return std::abs (p.time - 10.0) < 1e-9; });
    // Checked with ASSERT because the lines below dereference the iterator.
    ASSERT_NE (pasted, points.end());
    EXPECT_DOUBLE_EQ (pasted->handleInX, -0.5);
    EXPECT_DOUBLE_EQ (pasted->handleOutX, 1.0);
    // Handle heights are values and not times, so neither the copy nor the paste scales them.
    EXPECT_DOUBLE_EQ (pasted->handleInY, 0.1);
    EXPECT_DOUBLE_EQ (pasted->handleOutY, -0.1);
}

TEST_F (RollClipboardKeys, APressureRangePastesIntoASlideCurveAndIntoALane)
{
    const int id = sequence().addNoteAt (60, 0.0, 4.0);
    // Times on a note's curve are fractions of the note, so 0.5 is beat 2 of this 4-beat note.
    sequence().setPressurePoints (id, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } });
    roll->expressionPanel.expressionPanelOpen = true;
    roll->expressionPanel.expressionTab = 1;
    roll->expressionEditor->noteRangeShown = true;
    // The copied span runs from 0.25 to 0.75 of the note, a length of 0.5 with the peak in its
    // middle.
    roll->expressionEditor->noteRangeStart = 0.25;
    roll->expressionEditor->noteRangeEnd = 0.75;
    roll->expressionEditor->noteRangeDragging = false;
    roll->expressionEditor->noteRangeNoteId = id;

    EXPECT_TRUE (press ('c', ctrl));
    ASSERT_EQ (roll->clipboards->laneClipboard.size(), 3u);
    // At 0.25 the curve is halfway up from 0 to the peak at 0.5.
    EXPECT_DOUBLE_EQ (roll->clipboards->laneClipboard[0].value, 0.5);
    EXPECT_DOUBLE_EQ (roll->clipboards->laneClipboard[1].time, 0.5);
    EXPECT_DOUBLE_EQ (roll->clipboards->laneClipboard[1].value, 1.0);

    roll->expressionEditor->noteRangeShown = false;
    roll->expressionPanel.expressionTab = 2;
    roll->noteSelection.primaryNoteId = id;
    // The marker at the note's start puts the paste at 0 to 0.5 of the note, so the peak falls at
    // 0.5 * 0.5 = 0.25.
    roll->playbackState.playheadMarkerBeat = 0.0;
    EXPECT_TRUE (press ('v', ctrl));
    const auto slide = note (id)->slidePoints;
    ASSERT_FALSE (slide.empty());
    // Pasted at the note's start over the copied span (0.5): peak at 0.25.
    bool peak = false;
    for (const auto& p : slide)
        peak = peak || (std::abs (p.time - 0.25) < 1e-9 && p.value == 1.0);
    EXPECT_TRUE (peak);

    // Also moves the panel from the slide tab to the lane. The points at 0 and 40 lie outside the
    // pasted stretch and must survive.
    const int lane = laneWithPoints ({ { 0.0, 0.1 }, { 40.0, 0.1 } });
    roll->noteSelection.primaryNoteId = -1;
    roll->expressionEditor->laneMarkerShown = true;
    roll->expressionEditor->laneMarkerBeat = 8.0;
    roll->expressionEditor->laneMarkerDragging = false;
    EXPECT_TRUE (press ('v', ctrl));
    std::vector<double> times;
    for (const auto& p : lanePoints (lane))
        times.push_back (p.time);
    EXPECT_EQ (times, (std::vector<double> { 0.0, 8.0, 8.25, 8.5, 40.0 })) << "a span of 0.5 note time pastes as 0.5 beats";
}

TEST_F (RollClipboardKeys, NotesCopyCutPasteAndDuplicateAsOneUndoStepEach)
{
    const int a = sequence().addNoteAt (60, 0.0, 1.0);
    const int b = sequence().addNoteAt (64, 2.0, 1.0);
    const int ghost = sequence().addNoteAt (67, 0.0, 1.0);
    // Ghosted so that Ctrl+A has a note to pass over.
    sequence().setNoteGhosted (ghost, true);
    roll->tool = PianoRollTool::select;

    EXPECT_TRUE (press ('a', ctrl));
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, (std::set<int> { a, b })) << "ghosted notes are not selected";
    EXPECT_EQ (roll->noteSelection.primaryNoteId, a);

    EXPECT_TRUE (press ('b', ctrl));
    auto all = notes();
    ASSERT_EQ (all.size(), 5u);
    // The selection spans beats 0 to 3, so the copies move by 3: 0 to 3 and 2 to 5. They follow
    // the three existing notes in the list, hence indices 3 and 4.
    EXPECT_DOUBLE_EQ (all[3].startBeat, 3.0);
    EXPECT_DOUBLE_EQ (all[4].startBeat, 5.0);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds.size(), 2u);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, all[3].id);

    // Duplicating selected the copies, so the originals are selected again to measure from the
    // same place.
    roll->noteSelection.selectedNoteIds = { a, b };
    roll->toolbarState->timeRangeShown = true;
    roll->toolbarState->timeRangeStart = 0.0;
    roll->toolbarState->timeRangeEnd = 4.0;
    EXPECT_TRUE (press ('b', ctrl));
    all = notes();
    // With a ruler selection of 0 to 4 the shift is 4 beats, although the notes themselves fill 3.
    EXPECT_DOUBLE_EQ (all[5].startBeat, 4.0) << "the ruler selection's length";

    roll->toolbarState->timeRangeShown = false;
    roll->noteSelection.selectedNoteIds = { b };
    EXPECT_TRUE (press ('c', ctrl));
    roll->playbackState.playheadMarkerBeat = 10.0;
    const auto undo = sequence().getUndoCount();
    EXPECT_TRUE (press ('v', ctrl));
    EXPECT_EQ (sequence().getUndoCount(), undo + 1);
    all = notes();
    EXPECT_DOUBLE_EQ (all.back().startBeat, 10.0);
    // Note b, copied from beat 2, now starts exactly at the marker.
    EXPECT_EQ (all.back().noteNumber, 64);
    EXPECT_EQ (all.back().stackGroup, 0) << "Ctrl+V pastes a free copy";

    EXPECT_TRUE (press ('v', ctrl | shift));
    all = notes();
    EXPECT_NE (all.back().stackGroup, 0);
    EXPECT_EQ (all.back().stackGroup, note (b)->stackGroup) << "Ctrl+Shift+V stays in the original's group";

    // The pastes changed what the keys act on, so the note to cut is chosen afresh.
    roll->noteSelection.selectedNoteIds = { a };
    const auto count = notes().size();
    EXPECT_TRUE (press ('x', ctrl));
    EXPECT_EQ (notes().size(), count - 1);
    EXPECT_TRUE (roll->noteSelection.selectedNoteIds.empty());
    sequence().undo();
    // One undo brings the note back, so the cut is a single step.
    EXPECT_EQ (notes().size(), count);

    roll->noteSelection.selectedNoteIds.clear();
    EXPECT_TRUE (press ('c', ctrl));
    EXPECT_TRUE (roll->clipboards->noteClipboard.empty()) << "copying nothing empties the clipboard";
    EXPECT_TRUE (press ('d', ctrl));
    // -1 stands for no primary note.
    EXPECT_EQ (roll->noteSelection.primaryNoteId, -1);
}

TEST_F (RollClipboardKeys, DeleteKeepsTwoLanePointsAndRemovesPointsOrNotes)
{
    const int lane = laneWithPoints ({ { 0.0, 0.1 }, { 1.0, 0.2 }, { 2.0, 0.3 } });
    // All three points are selected, yet the first two stay and the last alone is removed.
    roll->expressionEditor->selectedLanePoints = { 0, 1, 2 };
    roll->expressionEditor->selectedLanePointsLaneId = lane;
    EXPECT_TRUE (press (juce::KeyPress::deleteKey));
    const auto left = lanePoints (lane);
    ASSERT_EQ (left.size(), 2u);
    EXPECT_DOUBLE_EQ (left[0].time, 0.0);
    EXPECT_DOUBLE_EQ (left[1].time, 1.0);
    // With the panel closed, Delete acts on the roll's points and notes instead of on the lane.
    roll->expressionPanel.expressionPanelOpen = false;

    const int id = sequence().addNoteAt (60, 0.0, 2.0);
    sequence().setPitchPoints (id, { { 0.0, 0.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } });
    roll->tool = PianoRollTool::point;
    // A selected point is a note id with the index of a point on its curve, here the middle one of
    // three.
    roll->noteSelection.selectedPoints = { { id, 1 } };
    EXPECT_TRUE (press (juce::KeyPress::backspaceKey));
    EXPECT_EQ (note (id)->pitchPoints.size(), 2u);

    roll->noteSelection.selectedNoteIds = { id };
    EXPECT_TRUE (press (juce::KeyPress::deleteKey)) << "no point selected: the notes go";
    EXPECT_TRUE (notes().empty());

    const auto undo = sequence().getUndoCount();
    EXPECT_TRUE (press (juce::KeyPress::deleteKey)) << "nothing selected: consumed";
    // A Delete with nothing to remove must not leave an empty undo step.
    EXPECT_EQ (sequence().getUndoCount(), undo);
}

TEST_F (RollClipboardKeys, ArrowsTransposeWithinTheRangeAndTheScale)
{
    // E and B in C major. The next scale note is one semitone up for both, 65 and 72.
    const int e = sequence().addNoteAt (64, 0.0, 1.0);
    const int b = sequence().addNoteAt (71, 0.0, 1.0);
    roll->setScaleHighlight (true, 0, 0);
    roll->gridState.scaleLock = true;
    roll->noteSelection.selectedNoteIds = { e, b };

    EXPECT_TRUE (press (juce::KeyPress::upKey, shift));
    EXPECT_EQ (note (e)->noteNumber, 65);
    EXPECT_EQ (note (b)->noteNumber, 72);

    roll->viewModel.scrollKey = 40.0f;
    EXPECT_TRUE (press (juce::KeyPress::upKey, ctrl));
    EXPECT_EQ (note (e)->noteNumber, 77) << "an octave regardless of the scale";
    // The notes rise by 12 keys, and the view's key offset falls from 40 by the same 12.
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, 28.0f) << "the view follows the notes";

    const int top = sequence().addNoteAt (127, 4.0, 1.0);
    // Note e at 77 has room to move, but 127 has none, and the selection moves as a whole or not
    // at all.
    roll->noteSelection.selectedNoteIds = { e, top };
    EXPECT_TRUE (press (juce::KeyPress::upKey, shift));
    EXPECT_EQ (note (e)->noteNumber, 77) << "nothing moves when one note would leave 0..127";

    // The primary note is cleared too, so that nothing at all counts as selected.
    roll->noteSelection.selectedNoteIds.clear();
    roll->noteSelection.primaryNoteId = -1;
    // Without the lock a step is a plain semitone: 127 to 126, and note b from 84 to 83.
    roll->gridState.scaleLock = false;
    EXPECT_TRUE (press (juce::KeyPress::downKey, shift));
    EXPECT_EQ (note (top)->noteNumber, 126) << "nothing selected: every note";
    EXPECT_EQ (note (b)->noteNumber, 83);

    roll->tool = PianoRollTool::point;
    sequence().setPitchPoints (b, { { 0.0, 0.0 }, { 1.0, 0.5 } });
    roll->noteSelection.selectedPoints = { { b, 1 } };
    EXPECT_TRUE (press (juce::KeyPress::downKey, ctrl));
    // Curve values count semitones, so an octave down takes 12 from 0.5.
    EXPECT_DOUBLE_EQ (note (b)->pitchPoints[1].value, -11.5);
    EXPECT_FALSE (press (juce::KeyPress::upKey, juce::ModifierKeys::altModifier));
}

TEST_F (RollClipboardKeys, ATransposedChordIsAuditionedBrieflyAndAnOlderNoteOffDoesNothing)
{
    std::vector<std::pair<int, std::function<void()>>> delayed;
    // Collects the delayed calls instead of running them, so the test chooses when each note-off
    // comes and in which order.
    roll->callAfterDelay = [&] (int ms, std::function<void()> f) { delayed.emplace_back (ms, std::move (f)); };

    const int c = sequence().addNoteAt (60, 0.0, 4.0);
    const int e = sequence().addNoteAt (64, 0.0, 1.0 / 16.0);
    const int g = sequence().addNoteAt (67, 0.0, 1.0);
    // Starts a beat after the other three. It is transposed with them but not auditioned, which is
    // why three note-ons are expected for four notes.
    const int later = sequence().addNoteAt (72, 1.0, 1.0);
    roll->noteSelection.selectedNoteIds = { c, e, g, later };
    queued();

    EXPECT_TRUE (press (juce::KeyPress::upKey, shift));
    std::vector<std::pair<int, int>> ons;
    for (const auto& m : queued())
        if (m.isNoteOn())
        {
            ons.emplace_back (m.getNoteNumber(), m.getChannel());
            EXPECT_EQ (m.getVelocity(), 80);
        }
    EXPECT_EQ (ons, (std::vector<std::pair<int, int>> { { 61, 2 }, { 65, 3 }, { 68, 4 } }));
    ASSERT_EQ (delayed.size(), 3u);
    // 4 beats at 120 bpm would be 2000 ms.
    EXPECT_EQ (delayed[0].first, 250) << "4 beats at 120 bpm, capped";
    // A sixteenth of a beat is 31.25 ms, which is raised to the minimum.
    EXPECT_EQ (delayed[1].first, 40) << "a 1/16-beat note, at least 40 ms";
    EXPECT_EQ (delayed[2].first, 250);

    EXPECT_TRUE (press (juce::KeyPress::upKey, shift));
    auto second = queued();
    EXPECT_TRUE (second[0].isNoteOff()) << "the first audition is released first";

    // This call belongs to the first audition, which the second has already released. If it still
    // acted, it would disturb the notes sounding now.
    delayed[0].second();   // the first audition's note-off comes late
    EXPECT_TRUE (queued().empty());
    EXPECT_EQ (roll->keyboardState->auditionList.size(), 3u);

    // Entries 3 to 5 belong to the second audition. Entry 3 is the note that began at 60 and has
    // moved up twice to 62.
    delayed[3].second();
    auto off = queued();
    ASSERT_EQ (off.size(), 2u);
    EXPECT_TRUE (off[0].isNoteOff());
    EXPECT_EQ (off[0].getNoteNumber(), 62);
    EXPECT_EQ (roll->keyboardState->auditionList.size(), 2u);
}

TEST_F (RollClipboardKeys, NFoldsCurveStartsOnlyWithASelection)
{
    const int id = sequence().addNoteAt (60, 0.0, 1.0);
    // The curve starts 2 semitones above the note, so folding that start into the pitch gives 60 +
    // 2 = 62.
    sequence().setPitchPoints (id, { { 0.0, 2.0 }, { 1.0, 3.0 } });

    EXPECT_FALSE (press ('N', 0, 'n')) << "nothing selected";
    roll->noteSelection.selectedNoteIds = { id };
    // With Shift held the key is left alone even though a note is selected.
    EXPECT_FALSE (press ('N', shift, 'N'));
    EXPECT_TRUE (press ('N', 0, 'n'));
    EXPECT_EQ (note (id)->noteNumber, 62);
}

TEST (RangeClipboard, LaneValuesAndRangeEdges)
{
    // A lane without points reads as the middle value.
    EXPECT_DOUBLE_EQ (laneValueAtBeat ({}, 3.0), 0.5);
    // Two points share beat 3, so a beat after the end must take the later one, 0.9.
    const std::vector<PitchPoint> lane { { 1.0, 0.2 }, { 3.0, 0.6 }, { 3.0, 0.9 } };
    EXPECT_DOUBLE_EQ (laneValueAtBeat (lane, 0.0), 0.2);
    // Halfway from 1 to 3: 0.2 + 0.5 * 0.4.
    EXPECT_DOUBLE_EQ (laneValueAtBeat (lane, 2.0), 0.4);
    EXPECT_DOUBLE_EQ (laneValueAtBeat (lane, 5.0), 0.9);

    PitchPoint handled (0.5, 1.0);
    handled.handleInX = -0.1;
    handled.handleOutX = 0.2;
    // The edge falls exactly on a point, so that point's outgoing handle is kept and scaled by the
    // last argument, 0.2 * 2 = 0.4. The third argument becomes the new time.
    const auto edge = boundaryPointAt ({ { 0.0, 0.0 }, handled }, 0.5, 1.0, 2.0);
    EXPECT_DOUBLE_EQ (edge.time, 1.0);
    EXPECT_DOUBLE_EQ (edge.handleOutX, 0.4);
    // This edge falls between two points. Its value is computed and it has no handles to carry.
    EXPECT_FALSE (boundaryPointAt ({ { 0.0, 0.0 }, { 1.0, 1.0 } }, 0.5, 0.0, 2.0).hasHandles());
}

TEST_F (RollClipboardKeys, APasteLeavesOutNotesEndingPastTheLatestBeatAndNotesWithoutAFiniteSpanAndSaysWhich)
{
    const int a = sequence().addNoteAt (60, 0.0, 1.0);
    const int b = sequence().addNoteAt (64, 2.0, 1.0);
    roll->tool = PianoRollTool::select;
    roll->noteSelection.selectedNoteIds = { a, b };
    EXPECT_TRUE (press ('c', ctrl));

    // Pasted at beat 999997.5, note 64 would end at 1000000.5.
    roll->playbackState.playheadMarkerBeat = 999997.5;
    EXPECT_TRUE (press ('v', ctrl));
    auto all = notes();
    // Two originals and note 60, which ends in time at 999998.5. The late note is left out by
    // itself and does not stop the rest of the paste.
    ASSERT_EQ (all.size(), 3u);
    EXPECT_EQ (all.back().noteNumber, 60);
    EXPECT_DOUBLE_EQ (all.back().startBeat, 999997.5);
    EXPECT_EQ (roll->getToastTitle(), "1 pasted note(s) left out");
    EXPECT_EQ (roll->getToastMessage(), "1 note(s) end past beat 1000000, the latest a note may end on.");

    // A note whose length is no finite number has no end at all: it is not "late".
    auto endless = roll->clipboards->noteClipboard.front();
    // Copied before the length of endless changes, so each of the two gets its own broken length.
    auto unknown = endless;
    endless.lengthBeats = std::numeric_limits<double>::infinity();
    unknown.lengthBeats = std::numeric_limits<double>::quiet_NaN();
    // Note 64 is still the clipboard's last entry, as the refused paste did not remove it. It
    // serves here as the one valid note among three.
    roll->clipboards->noteClipboard = { endless, unknown, roll->clipboards->noteClipboard.back() };
    roll->playbackState.playheadMarkerBeat = 4.0;
    EXPECT_TRUE (press ('v', ctrl));
    all = notes();
    ASSERT_EQ (all.size(), 4u);
    EXPECT_EQ (all.back().noteNumber, 64);
    // The infinite and the undefined length are counted together and share one message.
    EXPECT_EQ (roll->getToastTitle(), "2 pasted note(s) left out");
    EXPECT_EQ (roll->getToastMessage(), "2 note(s) have a start or length that is no finite number.");
}
