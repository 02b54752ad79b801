// What the roll's menus and prompts do with their answers: a pitch landed on plain and curved notes, the
// add-lane requests, notes handed back by an audio extraction, copies from a time range pasted back, and
// the typed audio offset.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/AudioOffsetText.h"
#include "pianoroll/mouse/PitchTargets.h"
#include "pianoroll/core/RollClipboards.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/view/LaneMenuIds.h"
#include "pianoroll/view/RollViewSteps.h"

#include <algorithm>
#include "pianoroll/core/RollNoteEditSteps.h"

using namespace RollTestSupport;

namespace
{
// Runs the code behind menu items and prompts directly with the answer a user would have given, so
// no menu has to open. The fixture owns a note store and a roll built on it. Notes enter through
// add, which stores them and syncs the roll, then a command runs and the test reads the result
// back from the store, the selection, the clipboard or the toast. Tests that look at undo clear
// the history after adding their notes, so that only the command's own steps count.
class MenuRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
};

class MenuResults : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        roll = std::make_unique<MenuRoll> (store);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
    }

    // Takes things down in the reverse of the order in SetUp, so the roll goes while its settings
    // and folders are still in place.
    void TearDown() override
    {
        roll.reset();
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    // The roll is synced after the store changes, so that commands run on the roll find the new
    // note. The returned id is the store's.
    int add (NoteData note)
    {
        const int id = store.addNote (std::move (note));
        roll->syncNotesFromModel();
        return id;
    }

    // Returns a copy, which later edits of the store do not touch. The id must belong to a note in
    // the store.
    NoteData stored (int id) { return *store.findNote (id); }

    // Declared before the roll that is built on it, and therefore destroyed after it.
    NoteSequence store;
    std::unique_ptr<PinnedSettings> pinned;
    std::unique_ptr<MenuRoll> roll;
};
} // namespace

TEST_F (MenuResults, setPitchMovesPlainNotesToTheNearestNoteAndLandsEveryCurvePointOnTheTarget)
{
    const int plain = add (makeNote (60, 1.0, 1.0));
    const int curved = add (makeNote (60, 3.0, 1.0, { { 0.0, 0.4 }, { 0.5, 2.0 }, { 1.0, -1.0 } }));
    store.clearUndoHistory();

    // The plain note goes to the nearest whole pitch, 48. The curve's values are offsets in
    // semitones from note 60, so its points all become 48.4 - 60 = -11.6.
    landNotesOnPitch (store, { plain, curved }, 48.4);   // "C4 +40"

    EXPECT_EQ (stored (plain).noteNumber, 48);
    EXPECT_DOUBLE_EQ (stored (plain).startBeat, 1.0);
    const auto points = stored (curved).pitchPoints;
    ASSERT_EQ (points.size(), 3u);
    for (const auto& p : points)
        EXPECT_NEAR (p.value, 48.4 - 60.0, 1.0e-9);
    EXPECT_DOUBLE_EQ (points[1].time, 0.5) << "times are kept";
    EXPECT_EQ (store.getUndoCount(), 0u) << "the caller takes the undo step";
}

TEST_F (MenuResults, addLaneRequestsMakeTheRightLaneAndAParameterKeepsOne)
{
    // The lane counts are cumulative, because one store serves the whole loop. In these cases item
    // 107 stands for controller 7, and item 5004 for the parameter stored as -1004 and named from
    // 1, hence "Param 5".
    struct Case
    {
        int item;
        int cc;
        juce::String name;
        size_t lanes;
    };

    // Item ids of the add-lane menu, in the order a musician might pick them.
    const Case cases[] = {
        { 1, -1, ccControllerName (-1), 1 },          // "CC-1": the chip still reads "Pitch Bend"
        { 2, -2, ccControllerName (-2), 2 },
        { 107, 7, ccControllerName (7), 3 },
        { 107, 7, ccControllerName (7), 4 },          // a controller chosen twice gets two lanes
        { 5004, -1004, "Param 5", 5 },
        { 5004, -1004, "Param 5", 5 },                // a parameter chosen twice reuses its lane
        { 3, 1, "Learning...", 6 },
    };

    int parameterLane = -1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        // Puts the editor back on tab 0, so that finding tab 4 below shows that the request
        // switched it.
        roll->expressionPanel.expressionTab = 0;
        RollViewSteps { *roll }.addLaneFromMenu (laneIdForMenuResult (c.item).value());

        const auto lanes = store.getCCLanes();
        ASSERT_EQ (lanes.size(), c.lanes);
        const auto shown = std::find_if (lanes.begin(), lanes.end(), [&] (const CCLane& l) { return l.id == roll->expressionPanel.expressionLaneId; });
        ASSERT_NE (shown, lanes.end());
        EXPECT_EQ (shown->cc, c.cc);
        EXPECT_EQ (shown->name, c.name);
        EXPECT_EQ (roll->expressionPanel.expressionTab, 4);

        // The first pass remembers the parameter's lane id and the second must show the same one.
        if (c.cc == -1004)
        {
            if (parameterLane < 0)
                parameterLane = shown->id;
            EXPECT_EQ (shown->id, parameterLane);
        }
    }

    // The last case asked for the learning lane, so that is the lane still shown.
    EXPECT_EQ (roll->recordArms.learnLaneId, roll->expressionPanel.expressionLaneId);
    EXPECT_FALSE (laneIdForMenuResult (0).has_value()) << "a dismissed menu asks for nothing";
}

TEST_F (MenuResults, extractedNotesArriveAsOneUndoStepSelectedWithAToast)
{
    add (makeNote (40, 0.0, 1.0));
    store.clearUndoHistory();

    std::vector<NoteData> found;
    for (int i = 0; i < 12; ++i)
        found.push_back (makeNote (60 + i % 5, 1.0 + i, 0.5));

    RollMouseHandlers { *roll }.onExtractMidiFinished (found);

    EXPECT_EQ (store.getNotes().size(), 13u);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds.size(), 12u);
    EXPECT_EQ (roll->getToastTitle(), "12 notes extracted");
    EXPECT_EQ (roll->getToastMessage(), "Cleaned like a voice take - undo to revert");

    // The history was cleared after the first note, so this undo uses up the only step. The empty
    // extraction that follows must then leave nothing to undo.
    store.undo();
    EXPECT_EQ (store.getNotes().size(), 1u) << "one undo removes them all";

    RollMouseHandlers { *roll }.onExtractMidiFinished ({});
    EXPECT_FALSE (store.canUndo()) << "nothing found, nothing done";
}

TEST_F (MenuResults, aCopyFromATimeRangeKeepsTheNotesTimingAndOnlyThePasteStopsAtBeatZero)
{
    const int early = add (makeNote (60, 3.0, 2.0));
    const int inside = add (makeNote (62, 5.0, 1.0));

    // The selection menu's Copy with a ruler range [4, 8] shown: starts relative to beat 4.
    RollNoteEditSteps { *roll }.copyNotesToClipboard ({ early, inside }, 4.0);

    ASSERT_EQ (roll->clipboards->noteClipboard.size(), 2u);
    EXPECT_DOUBLE_EQ (roll->clipboards->noteClipboard[0].startBeat, -1.0);
    EXPECT_DOUBLE_EQ (roll->clipboards->noteClipboard[1].startBeat, 1.0);

    struct Case { double marker; double first; double second; };
    // Pasting adds the marker to the stored starts of -1 and 1. Marker 10 gives 9 and 11. Marker 0
    // would give -1 and 1, and the first is raised to 0, so the two notes end up one beat apart
    // instead of two.
    for (const auto c : { Case { 10.0, 9.0, 11.0 }, Case { 0.0, 0.0, 1.0 } })
    {
        roll->playbackState.playheadMarkerBeat = c.marker;
        RollNoteEditSteps { *roll }.pasteNotes (false);

        std::vector<double> pasted;
        // The paste leaves the new notes selected. They are sorted afterwards because the check
        // should not depend on the order of the selection.
        for (const int id : roll->noteSelection.selectedNoteIds)
            pasted.push_back (store.findNote (id)->startBeat);
        std::sort (pasted.begin(), pasted.end());
        EXPECT_EQ (pasted, (std::vector<double> { c.first, c.second })) << "marker " << c.marker;
    }
}

TEST (AudioOffsetText, nonNumbersCountAsZeroAndHugeOffsetsAreKeptInReach)
{
    // Surrounding spaces are ignored. A finite number beyond the limit is held at 100000 on its
    // own side of zero, while "inf" and "nan" read as 0.
    const std::pair<const char*, double> cases[] = {
        { "2.5", 2.5 }, { " -4 ", -4.0 }, { "abc", 0.0 }, { "", 0.0 },
        { "1e300", 100000.0 }, { "-1e300", -100000.0 }, { "inf", 0.0 }, { "nan", 0.0 },
    };

    for (const auto& [text, beats] : cases)
        EXPECT_DOUBLE_EQ (readAudioOffsetBeats (text), beats) << text;
}
