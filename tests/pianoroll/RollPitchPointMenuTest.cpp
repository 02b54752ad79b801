// The menu of selected pitch points: its items for one point, a run of one note and points of two
// notes, and what each chosen id does to the store (one undo step per edit), down to the Set Pitch
// panel that "Set Pitch..." opens and its Return.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/RollClipboards.h"
#include "pianoroll/panels/RollPanelSteps.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "pianoroll/mouse/RollLfoOverlay.h"
#include "pianoroll/panels/RollSettingsPanels.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/tools/RollLfoCommands.h"

using namespace RollTestSupport;

namespace
{
// Exercises the point menu without a popup on screen: the roll subclass keeps the menu and its
// result callback, and the fixture's choose() feeds an item id to that callback. A test adds
// curves to the store, syncs the roll, lets choose() set the selection and answer the menu, then
// reads the notes back from the store by id. The ids answered here are 1 delete, 2 set pitch, 3
// copy, 4 paste and 6 add LFO. Where undo is checked, the history is cleared after the setup, so
// that the steps seen belong to the command. Tests that leave a panel or dialog behind run the
// message loop before they end.
class PointMenuRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::clipboards;
    using PianoRollEditor::settingsPanels;

    // Keeps the menu and callback instead of showing them, so a test can read the items and answer
    // in the same call stack. A later menu replaces both.
    void showRollMenu (juce::PopupMenu menu, juce::Point<int>, int, std::function<void (int)> onResult) override
    {
        shown = std::move (menu);
        choose = std::move (onResult);
    }

    juce::PopupMenu shown;
    // Empty until the first menu is opened, which is why the fixture asserts on it before calling
    // it.
    std::function<void (int)> choose;
};

class PitchPointMenu : public ProcessorRollTest<PointMenuRoll>
{
protected:
    // Point times are fractions of the note's length and values are semitones from its number:
    // time 0.25 in a 4-beat note is beat 1. The sync gives the roll its own copy of the new note,
    // which the menu commands work from.
    int addCurve (int number, std::vector<PitchPoint> points, double length = 4.0)
    {
        const int id = sequence().addNote (makeNote (number, 0.0, length, std::move (points)));
        roll->syncNotesFromModel();
        return id;
    }

    /** Opens the menu on the given selection and answers it with `item`. */
    void choose (std::set<std::pair<int, int>> points, int item)
    {
        // Pairs are note id and point index. The menu opens on the first pair of the ordered set,
        // that is the lowest note id and its lowest index, so `points` must not be empty.
        roll->noteSelection.selectedPoints = std::move (points);
        roll->showPitchPointMenu (roll->noteSelection.selectedPoints.begin()->first, roll->noteSelection.selectedPoints.begin()->second, 100.0f, 100.0f);
        ASSERT_TRUE (roll->choose != nullptr);
        roll->choose (item);
    }

    // Reads the store, not the roll's copy. The id must exist, because the result of the lookup is
    // dereferenced unchecked; the tests look a note up again after an edit instead of keeping the
    // reference.
    const NoteData& note (int id) { return *sequence().findNote (id); }

    static std::vector<double> valuesOf (const NoteData& n)
    {
        std::vector<double> values;
        for (const auto& p : n.pitchPoints)
            values.push_back (p.value);
        return values;
    }

    // Each value equals the point's index, so after a delete the values left tell which points
    // survived. ramp (5) has times 0, 0.25, 0.5, 0.75 and 1 with values 0 to 4. The count must be
    // at least 2, as the step divides by count - 1.
    static std::vector<PitchPoint> ramp (int count)
    {
        std::vector<PitchPoint> points;
        for (int i = 0; i < count; ++i)
            points.emplace_back ((double) i / (count - 1), (double) i);
        return points;
    }
};

struct ItemRow
{
    int id;
    juce::String text;
    bool enabled;
};

// Separators are skipped, so an index into the result counts real items and doesn't shift when a
// separator is added or removed.
std::vector<ItemRow> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<ItemRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            rows.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled });
    return rows;
}
} // namespace

TEST_F (PitchPointMenu, ItemsFollowTheSelectionAndTheCopiedPitch)
{
    const int a = addCurve (60, ramp (5));
    const int b = addCurve (64, ramp (3));

    struct Case
    {
        std::set<std::pair<int, int>> points;
        // An absolute pitch, where a negative value means nothing has been copied: -1.0 leaves
        // Paste disabled, while 0.0 is a pitch like any other and enables it.
        double copied;
        juce::String deleteText;
        bool pasteEnabled, addLfo;
    };
    // One point spans no segment, points 1, 2 and 3 of one note form a run, and one point in each
    // of two notes forms none. Just the run gets the sixth item, Add LFO.
    const Case cases[] = {
        { { { a, 1 } }, -1.0, "Delete Point", false, false },
        { { { a, 1 }, { a, 2 }, { a, 3 } }, 62.0, "Delete 3 Points", true, true },
        { { { a, 1 }, { b, 1 } }, 0.0, "Delete 2 Points", true, false },
    };

    for (const auto& c : cases)
    {
        roll->clipboards->copiedPitch = c.copied;
        roll->noteSelection.selectedPoints = c.points;
        // Point 1 of the first note belongs to all three selections, so the menu is opened on a
        // selected point in every case.
        roll->showPitchPointMenu (a, 1, 10.0f, 10.0f);
        const auto items = itemsOf (roll->shown);
        // An assertion rather than an expectation, because the lines below index the items up to
        // this size.
        ASSERT_EQ (items.size(), c.addLfo ? 6u : 5u) << c.deleteText;
        EXPECT_EQ (items[0].text, c.deleteText);
        EXPECT_EQ (items[1].text, "Set Pitch...");
        EXPECT_EQ (items[2].text, "Copy Pitch");
        EXPECT_EQ (items[3].text, "Paste Pitch");
        EXPECT_EQ (items[3].enabled, c.pasteEnabled);
        EXPECT_EQ (items[4].text, "Tune Points...");
        if (c.addLfo)
        {
            EXPECT_EQ (items[5].text, "Add LFO...");
        }
    }
}

TEST_F (PitchPointMenu, DeletingRemovesFromTheHighestIndexDownAndShortensToTheNewLastPoint)
{
    const int inner = addCurve (60, ramp (5));
    // Removing index 1 first would move old point 3 to index 2, and the second delete would then
    // hit value 4, leaving 0, 2, 3. Working from index 3 down leaves 0, 2, 4.
    choose ({ { inner, 1 }, { inner, 3 } }, 1);
    EXPECT_EQ (valuesOf (note (inner)), (std::vector<double> { 0.0, 2.0, 4.0 }));
    EXPECT_TRUE (roll->noteSelection.selectedPoints.empty());

    const int tail = addCurve (62, { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.0 }, { 1.0, 3.0 } });
    sequence().clearUndoHistory();
    // The new last point sits at 0.25 of 4 beats, so the note is cut to 1 beat.
    choose ({ { tail, 2 }, { tail, 3 } }, 1);
    EXPECT_DOUBLE_EQ (note (tail).lengthBeats, 1.0) << "ends at the old point 1, beat 1";
    EXPECT_EQ (note (tail).pitchPoints.size(), 2u);

    const int single = addCurve (64, { { 0.0, 0.0 }, { 1.0, 1.0 } });
    // The one point left is at time 0, which would make the length zero; the lower limit of 0.125
    // takes over.
    choose ({ { single, 1 } }, 1);
    EXPECT_DOUBLE_EQ (note (single).lengthBeats, 0.125) << "never shorter than an eighth of a beat";

    // One undo for the delete on `single` and one for the delete on `tail`, so the note added
    // between them must not count as a step.
    sequence().undo();
    sequence().undo();
    EXPECT_EQ (note (tail).pitchPoints.size(), 4u) << "both points of one delete come back with one undo";
    EXPECT_DOUBLE_EQ (note (tail).lengthBeats, 4.0);
}

TEST_F (PitchPointMenu, DeletingPointsOfSeveralNotesIsOneEditPublishedOnce)
{
    const int inner = addCurve (60, ramp (5));
    const int tail = addCurve (62, { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.0 }, { 1.0, 3.0 } });
    const int third = addCurve (64, ramp (3));
    const int untouched = addCurve (66, ramp (4));
    sequence().clearUndoHistory();
    // Read after the four notes are in, so the difference of one covers the delete command alone.
    const auto version = sequence().getNotesVersion();

    // Mixes a note that loses inner points and keeps its length, one that loses its tail and is
    // shortened, and one that loses its middle point. The fourth note isn't selected and must come
    // through unchanged.
    choose ({ { inner, 1 }, { inner, 3 }, { tail, 2 }, { tail, 3 }, { third, 1 } }, 1);

    EXPECT_EQ (sequence().getNotesVersion(), version + 1) << "one publication for the whole command";
    EXPECT_EQ (valuesOf (note (inner)), (std::vector<double> { 0.0, 2.0, 4.0 }));
    EXPECT_DOUBLE_EQ (note (inner).lengthBeats, 4.0);
    EXPECT_EQ (note (tail).pitchPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (note (tail).lengthBeats, 1.0) << "ends at the old point 1, beat 1";
    EXPECT_EQ (valuesOf (note (third)), (std::vector<double> { 0.0, 2.0 }));
    EXPECT_EQ (valuesOf (note (untouched)), (std::vector<double> { 0.0, 1.0, 2.0, 3.0 }));
    EXPECT_EQ (sequence().getNoteCount(), 4);
    ASSERT_NE (RollNoteQueries { *roll }.findLocalNote (inner), nullptr);
    EXPECT_EQ (RollNoteQueries { *roll }.findLocalNote (inner)->pitchPoints.size(), 3u) << "the roll's copy follows";

    sequence().undo();
    EXPECT_FALSE (sequence().canUndo()) << "one undo step";
    EXPECT_EQ (note (inner).pitchPoints.size(), 5u);
    EXPECT_EQ (note (tail).pitchPoints.size(), 4u);
    EXPECT_DOUBLE_EQ (note (tail).lengthBeats, 4.0);
    EXPECT_EQ (note (third).pitchPoints.size(), 3u);
}

TEST_F (PitchPointMenu, CopiedPitchPastesAsTheSameAbsolutePitchInOneUndoStep)
{
    const int source = addCurve (60, { { 0.0, 2.5 }, { 1.0, 0.0 } });
    const int up = addCurve (64, { { 0.0, 0.0 }, { 1.0, 0.0 } });
    const int down = addCurve (55, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, 0.0 } });

    // Copy stores note number plus point value, here 60 + 2.5 = 62.5, so the pitch can be pasted
    // into a note with another number.
    choose ({ { source, 0 } }, 3);
    EXPECT_DOUBLE_EQ (roll->clipboards->copiedPitch, 62.5);

    sequence().clearUndoHistory();
    choose ({ { up, 0 }, { down, 1 }, { down, 7 } }, 4);   // index 7 no longer resolves: skipped
    // Paste takes the target's own note number off again: 62.5 - 64 = -1.5 here and 62.5 - 55 =
    // 7.5 below. The point's time stays as it was.
    EXPECT_DOUBLE_EQ (note (up).pitchPoints[0].value, -1.5);
    EXPECT_DOUBLE_EQ (note (down).pitchPoints[1].value, 7.5);
    EXPECT_DOUBLE_EQ (note (down).pitchPoints[1].time, 0.5);

    sequence().undo();
    EXPECT_FALSE (sequence().canUndo());
    EXPECT_DOUBLE_EQ (note (up).pitchPoints[0].value, 0.0);
    EXPECT_DOUBLE_EQ (note (down).pitchPoints[1].value, 1.0);
}

TEST_F (PitchPointMenu, SetPitchOpensThePanelAtThePointsPitchAndReturnAppliesOnce)
{
    const int id = addCurve (60, { { 0.0, 2.4 }, { 1.0, 0.0 } });
    // The field shows the pitch of the first selected point, 60 + 2.4 = 62.4, written as a note
    // name plus cents. Number 62 is D5 in this naming, so 60 is C5 and 48 is C4.
    choose ({ { id, 0 }, { id, 1 } }, 2);
    ASSERT_TRUE (roll->panelFlags.setPitchPanelOpen);
    ASSERT_NE (roll->settingsPanels->setPitchTargetField, nullptr);
    EXPECT_EQ (roll->settingsPanels->setPitchTargetField->getText(), "D5 +40" + juce::String::fromUTF8 ("\xc2\xa2"));

    sequence().clearUndoHistory();
    roll->settingsPanels->setPitchTargetField->setText ("C4 +40");
    // Calls the field's Return handler directly. The typed target is 48.4, so both points,
    // whatever they held before, become 48.4 - 60 = -11.6.
    roll->settingsPanels->setPitchTargetField->onReturnKey();
    EXPECT_FALSE (roll->panelFlags.setPitchPanelOpen);
    EXPECT_TRUE (roll->settingsPanels->setPitchPoints.empty());
    EXPECT_NEAR (note (id).pitchPoints[0].value, -11.6, 1e-9);
    EXPECT_NEAR (note (id).pitchPoints[1].value, -11.6, 1e-9);
    sequence().undo();
    EXPECT_FALSE (sequence().canUndo());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (80);   // the field goes, the focus call finds no panel
}

TEST_F (PitchPointMenu, SetPitchCountsFromTheNoteNumberAndLeavesTheFinePitchOutForPointsAndForWholeNotes)
{
    // A quarter tone above 60: the fine pitch is the note's own; the points take the target less 60.
    struct Case { const char* what; bool wholeNote; };
    for (const auto& c : { Case { "points", false }, Case { "whole note", true } })
    {
        auto raised = makeNote (60, 0.0, 4.0, { { 0.0, 1.0 }, { 1.0, 0.0 } });
        raised.microPitch = 0.25;
        const int id = sequence().addNote (raised);
        roll->syncNotesFromModel();

        // The whole-note route passes no points and a set of note ids, the other goes through the
        // menu. Both end in the same apply step and must give the same values.
        if (c.wholeNote)
            RollPanelCommands { *roll }.openSetPitchPanel ({}, { id });
        else
            choose ({ { id, 0 }, { id, 1 } }, 2);

        ASSERT_TRUE (roll->panelFlags.setPitchPanelOpen) << c.what;
        roll->settingsPanels->setPitchTargetField->setText ("C4 +40");
        RollPanelSteps { *roll }.applySetPitch();
        // Taking the note's fine pitch off as well would give 48.4 - 60.25 = -11.85.
        for (const auto& point : note (id).pitchPoints)
            EXPECT_NEAR (point.value, 48.4 - 60.0, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ (note (id).microPitch, 0.25) << c.what;
        // Removed so that the second pass doesn't have the first pass's note in the store.
        sequence().removeNote (id);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TEST_F (PitchPointMenu, TextThatIsNoPitchClosesThePanelWithoutAnEdit)
{
    const int id = addCurve (60, ramp (3));
    choose ({ { id, 1 } }, 2);
    // Cleared once the panel is open, so a step found afterwards could come from the apply alone.
    sequence().clearUndoHistory();
    roll->settingsPanels->setPitchTargetField->setText ("not a note");
    RollPanelSteps { *roll }.applySetPitch();
    EXPECT_FALSE (roll->panelFlags.setPitchPanelOpen);
    EXPECT_FALSE (sequence().canUndo());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TEST_F (PitchPointMenu, AddLfoOpensTheDialogOnTheFirstRunOfSelectedSegments)
{
    const int id = addCurve (60, ramp (6));
    // Segment n runs from point n to point n + 1, so segments 3 and 4 cover points 3 to 5. Point 1
    // is selected too but touches no selected segment. choose() replaces the points and leaves the
    // segments set here alone.
    roll->noteSelection.selectedSegments = { { id, 3 }, { id, 4 } };
    choose ({ { id, 1 }, { id, 3 }, { id, 4 }, { id, 5 } }, 6);
    ASSERT_NE (RollLfoCommands { *roll }.getLfoDialog(), nullptr);
    EXPECT_EQ (roll->lfoOverlay->lfoEditNoteId, id);
    // The dialog is closed while the roll still exists, then the loop handles the messages that
    // are still queued.
    RollToolSteps { *roll }.closeLfoDialog();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
