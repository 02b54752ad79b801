// Auditions of drags taken one after another, with fine pitch, pitch curves and tuning snap, and
// the controller lane's point menu with one, two and many points selected. The audition of a note
// sounds the note as it plays: its row, its fine pitch and its curve where the audition starts.
// Bend range 48: 8192 / 48 = 170.67 wheel units per semitone.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/view/RollExpressionEditor.h"

using namespace RollTestSupport;

namespace
{
using Lines = std::vector<std::string>;
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys ctrlKey (juce::ModifierKeys::ctrlModifier);

int wheelFor (double semitones) { return juce::jlimit (0, 16383, 8192 + (int) std::lround (8192.0 / 48.0 * semitones)); }

/** The last pitch wheel queued on a channel, or -1. */
int lastWheelOn (const std::vector<juce::MidiMessage>& messages, int channel)
{
    for (auto m = messages.rbegin(); m != messages.rend(); ++m)
        if (m->isPitchWheel() && m->getChannel() == channel)
            return m->getPitchWheelValue();
    return -1;
}

/** Tuning snap with C 25 cents flat, C# 10 sharp, E 14 flat and F 2 flat; other keys in tune. */
void tuneKeysApart (PianoRollEditor& roll)
{
    roll.tuningState.tuneSnapOn = true;
    roll.tuningState.tuningLoaded = true;
    roll.tuningState.tuneSnapHz = 440.0;
    roll.tuningState.currentTuning.rootDependent = false;
    roll.tuningState.currentTuning.numIntervals = 12;
    std::vector<double> cents (12, 0.0);
    cents[0] = -25.0;
    cents[1] = 10.0;
    cents[4] = -14.0;
    cents[5] = -2.0;
    roll.tuningState.currentTuning.centOffsets = cents;
}
} // namespace

class AuditionProbes : public Gestures
{
protected:
    void SetUp() override
    {
        Gestures::SetUp();
        attachProcessor();
        paintOnce();
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = leftButton) { pressAt (at, mods); }

    int onlyNote (int number, double micro, std::vector<PitchPoint> curve)
    {
        store().clearNotes();
        NoteData note = makeNote (number, 1.0, 4.0, std::move (curve));
        note.microPitch = micro;
        const int id = add (note);
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = { id };
        roll->gesture->auditionNote = -1;
        paintOnce();
        queuedAuditions();
        return id;
    }

    /** The pitch the note plays at its start, in semitones, read from the store. */
    double soundingAtStart (int id)
    {
        const auto n = stored (id);
        return n.noteNumber + RollAuditions::semitonesAboveRowAt (n, 0.0);
    }
};

// A second drag of the same note, after the first was released, bends from where the note now is:
// a body move of a note with fine pitch, one with fine pitch over a one-point curve, and a held
// segment of a two-point curve.
TEST_F (AuditionProbes, aSecondDragBendsFromWhereTheFirstLeftTheNote)
{
    const struct
    {
        const char* what;
        std::vector<PitchPoint> curve;
        double firstPress, firstDrag, secondDrag;
        int rowAfterFirst;
        double secondPressWheel, secondDragWheel;
    } cases[] = {
        // Second press on 61 (+0.5); two rows down is row 59 + 0.5, 1.5 below 61.
        { "body, fine pitch +0.5", {}, 60.5, 61.5, 59.5, 61, 0.5, -1.5 },
        // A one-point curve rising from the start to +1 at the end: the press at the middle sounds
        // 61 + 0.5 + 0.5; a drag sounds the row, the fine pitch and the first point's +1: two rows
        // down is 59 + 1.5, 0.5 below 61.
        { "body, fine pitch +0.5 under a one-point +1 curve", { { 1.0, 1.0 } }, 61.0, 62.0, 60.0, 61, 1.0, -0.5 },
        // The segment went to +2 and comes back to 0, over the fine pitch, on row 60.
        { "held segment, fine pitch +0.5 over +1", { { 0.0, 1.0 }, { 1.0, 1.0 } }, 61.5, 62.5, 60.5, 60, 2.5, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        roll->tool = PianoRollTool::pencil;
        const int id = onlyNote (60, 0.5, c.curve);

        const juce::Point<float> first { xOfBeat (3.0), yOfPitch (c.firstPress) };
        press (first);
        drag ({ first.x, yOfPitch (c.firstDrag) }, first);
        release ({ first.x, yOfPitch (c.firstDrag) }, first);
        paintOnce();
        queuedAuditions();
        ASSERT_EQ (stored (id).noteNumber, c.rowAfterFirst);

        const juce::Point<float> second { xOfBeat (3.0), yOfPitch (c.firstDrag) };
        press (second);
        EXPECT_EQ (lastWheelOn (queuedAuditions(), 16), wheelFor (c.secondPressWheel)) << "the second press sounds the note at its pitch";

        drag ({ second.x, yOfPitch (c.secondDrag) }, second);
        if (c.curve.size() != 1)
        {
            EXPECT_NEAR (soundingAtStart (id), c.secondDrag, 1.0e-6) << "where the note now plays";
        }
        EXPECT_EQ (lastWheelOn (queuedAuditions(), 16), wheelFor (c.secondDragWheel));
        release ({ second.x, yOfPitch (c.secondDrag) }, second);
    }
}

// A Ctrl move by 0.3 semitone offsets the curve (a one-point +1 curve over fine pitch +0.5); the
// drag sounds the row, the fine pitch and the first point's value; letting go of Ctrl takes the
// offset back and the bend with it.
TEST_F (AuditionProbes, aFineCtrlMoveBendsByTheOffsetOverFinePitchAndCurveAndBackWithoutCtrl)
{
    roll->tool = PianoRollTool::pencil;
    const int id = onlyNote (60, 0.5, { { 1.0, 1.0 } });

    const juce::Point<float> at { xOfBeat (3.0), yOfPitch (61.0) };
    press (at);
    ASSERT_TRUE (roll->gesture->noteMoveActive);
    ASSERT_FALSE (roll->gesture->segmentMoveActive);
    queuedAuditions();

    drag ({ at.x, at.y - 0.3f * kRowHeight }, at, ctrlKey);
    EXPECT_EQ (stored (id).noteNumber, 60);
    EXPECT_NEAR (stored (id).pitchPoints.front().value, 1.3, 1.0e-6);
    EXPECT_EQ (lastWheelOn (queuedAuditions(), 16), wheelFor (1.8));

    drag ({ at.x, at.y - 0.3f * kRowHeight }, at);
    EXPECT_NEAR (stored (id).pitchPoints.front().value, 1.0, 1.0e-6);
    EXPECT_EQ (lastWheelOn (queuedAuditions(), 16), wheelFor (1.5));
    release ({ at.x, at.y - 0.3f * kRowHeight }, at);
}

// The group point move: the first two points of a three-point +1 curve selected with their
// segment, over fine pitch +0.5; a Pencil press on the selected segment grabs point 0 and a Ctrl
// drag (no pitch snap) moves both a semitone up: the note there sounds 60 + 2 + 0.5.
TEST_F (AuditionProbes, aGroupPointMoveBendsToThePointOverTheFinePitch)
{
    roll->tool = PianoRollTool::pencil;
    const int id = onlyNote (60, 0.5, { { 0.0, 1.0 }, { 0.5, 1.0 }, { 1.0, 1.0 } });
    roll->noteSelection.selectedPoints = { { id, 0 }, { id, 1 } };
    roll->noteSelection.selectedSegments = { { id, 0 } };
    paintOnce();
    queuedAuditions();

    const juce::Point<float> at { xOfBeat (2.0), yOfPitch (61.5) };
    press (at);
    ASSERT_TRUE (roll->gesture->pointDragActive);
    ASSERT_TRUE (roll->gesture->pointGroupDrag);
    queuedAuditions();

    drag ({ at.x, yOfPitch (62.5) }, at, ctrlKey);
    const auto moved = stored (id);
    ASSERT_EQ (moved.pitchPoints.size(), 3u);
    EXPECT_NEAR (moved.pitchPoints[0].value, 2.0, 1.0e-6);
    EXPECT_NEAR (moved.pitchPoints[1].value, 2.0, 1.0e-6);
    EXPECT_NEAR (moved.pitchPoints[2].value, 1.0, 1.0e-6);
    EXPECT_EQ (lastWheelOn (queuedAuditions(), 16), wheelFor (2.5));

    // A second step measures from the press again.
    drag ({ at.x, yOfPitch (60.5) }, at, ctrlKey);
    EXPECT_NEAR (stored (id).pitchPoints[0].value, 0.0, 1.0e-6);
    EXPECT_EQ (lastWheelOn (queuedAuditions(), 16), wheelFor (0.5));
    release ({ at.x, yOfPitch (60.5) }, at, ctrlKey);
}

// Tuning snap: a note drawn on C (25 cents flat) and dragged to C# (10 cents sharp) is a C# in
// tune, and its audition at the row change sounds it so.
TEST_F (AuditionProbes, aNewNoteDraggedToAnotherRowUnderTuningSnapIsTunedForThatRowAndSoundsSo)
{
    roll->tool = PianoRollTool::pencil;
    store().clearNotes();
    roll->syncNotesFromModel();
    tuneKeysApart (*roll);
    paintOnce();
    queuedAuditions();

    const juce::Point<float> at { xOfBeat (2.0), yOfPitch (60) };
    press (at);
    ASSERT_TRUE (roll->gesture->pencilDragActive);
    const int id = roll->gesture->pencilNoteId;
    EXPECT_EQ (lastWheelOn (queuedAuditions(), 16), wheelFor (-0.25));

    drag ({ at.x, yOfPitch (61) }, at);
    const auto sent = queuedAuditions();
    EXPECT_EQ (lastWheelOn (sent, 16), wheelFor (0.10)) << "C# sounds 10 cents sharp";
    release ({ at.x, yOfPitch (61) }, at);
    EXPECT_EQ (stored (id).noteNumber, 61);
    EXPECT_NEAR (soundingAtStart (id), 61.10, 1.0e-6) << "the note left on C# carries C#'s tuning";
}

// Tuning snap: a pitch point dragged (Ctrl, no pitch snap) to 0.35 above the row is tuned back to
// C's -0.25 at once; the audition sounds what the note now plays there.
TEST_F (AuditionProbes, aPitchPointDraggedUnderTuningSnapSoundsTheTunedPoint)
{
    roll->tool = PianoRollTool::point;
    const int id = onlyNote (60, 0.0, { { 0.0, -0.25 }, { 0.5, -0.25 }, { 1.0, -0.25 } });
    tuneKeysApart (*roll);
    roll->noteSelection.selectedPoints = { { id, 1 } };
    paintOnce();
    queuedAuditions();

    const juce::Point<float> at { xOfBeat (3.0), yOfPitch (59.75) };
    press (at);
    ASSERT_TRUE (roll->gesture->pointDragActive);
    ASSERT_EQ (roll->gesture->pointDragIndex, 1);
    queuedAuditions();

    drag ({ at.x, at.y - 0.6f * kRowHeight }, at, ctrlKey);
    const auto note = stored (id);
    ASSERT_EQ (note.pitchPoints.size(), 3u);
    EXPECT_NEAR (note.pitchPoints[1].value, -0.25, 1.0e-6) << "the point is tuned to C";
    EXPECT_EQ (lastWheelOn (queuedAuditions(), 16), RollAuditions { *roll }.pitchWheelValueForNoteAt (note, 0.5))
        << "the audition sounds the point as the note now plays it";
    release ({ at.x, at.y - 0.6f * kRowHeight }, at, ctrlKey);
}

// Tuning snap: a group drag a row up retunes C to C# and E to F; the held notes sound their new
// tuning, not the old one carried up a row.
TEST_F (AuditionProbes, aGroupDragUnderTuningSnapBendsTheHeldNotesToTheirNewTuning)
{
    roll->tool = PianoRollTool::select;
    store().clearNotes();
    tuneKeysApart (*roll);
    const int c = add (makeNote (60, 1.0, 2.0, { { 0.0, -0.25 }, { 1.0, -0.25 } }));
    const int e = add (makeNote (64, 1.0, 2.0, { { 0.0, -0.14 }, { 1.0, -0.14 } }));
    const int g = add (makeNote (67, 1.0, 2.0));   // G and G# are in tune
    roll->noteSelection.selectedNoteIds = { c, e, g };
    paintOnce();
    queuedAuditions();

    const juce::Point<float> at { xOfBeat (2.0), yOfPitch (67) };
    press (at);
    ASSERT_TRUE (roll->gesture->groupDragActive);
    ASSERT_EQ (roll->gesture->heldAuditionNotes.size(), 3u);
    queuedAuditions();

    drag ({ at.x, yOfPitch (68) }, at);
    const auto sent = queuedAuditions();
    EXPECT_NEAR (soundingAtStart (c), 61.10, 1.0e-6);
    EXPECT_NEAR (soundingAtStart (e), 64.98, 1.0e-6);
    // Each held note sounds on its channel relative to the key it was struck on.
    EXPECT_EQ (lastWheelOn (sent, 2), wheelFor (1.10));
    EXPECT_EQ (lastWheelOn (sent, 3), wheelFor (0.98));
    EXPECT_EQ (lastWheelOn (sent, 4), wheelFor (1.0));
    release ({ at.x, yOfPitch (68) }, at);
}

// A transposition while a group drag holds its notes: the held notes end on their channels, the
// transposition sounds there, and the drag's next step bends nothing it does not hold; the
// release leaves no note sounding from the drag.
TEST_F (AuditionProbes, aTranspositionDuringAHeldGroupDragThenMoreDragAndTheRelease)
{
    roll->tool = PianoRollTool::select;
    store().clearNotes();
    const int a = add (makeNote (60, 1.0, 2.0));
    const int b = add (makeNote (64, 1.0, 2.0));
    roll->noteSelection.selectedNoteIds = { a, b };
    paintOnce();
    queuedAuditions();

    const juce::Point<float> at { xOfBeat (2.0), yOfPitch (64) };
    press (at);
    ASSERT_EQ (roll->gesture->heldAuditionNotes.size(), 2u);
    queuedAuditions();
    drag ({ at.x, yOfPitch (65) }, at);
    EXPECT_EQ (describe (queuedAuditions()), (Lines { "ch2 wheel 8363", "ch3 wheel 8363" }));

    roll->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));
    auto sent = describe (queuedAuditions());
    ASSERT_GE (sent.size(), 4u);
    EXPECT_EQ (Lines (sent.begin(), sent.begin() + 4), (Lines { "ch2 note-off 60", "ch2 wheel 8192", "ch3 note-off 64", "ch3 wheel 8192" }))
        << "the held notes end before the transposition sounds";
    EXPECT_TRUE (roll->gesture->heldAuditionNotes.empty());

    drag ({ at.x, yOfPitch (66) }, at);
    for (const auto& line : describe (queuedAuditions()))
        EXPECT_TRUE (line.rfind ("ch2 ", 0) != 0 && line.rfind ("ch3 ", 0) != 0)
            << "the drag bends the transposition's notes: " << line;

    release ({ at.x, yOfPitch (66) }, at);
    for (const auto& line : describe (queuedAuditions()))
        EXPECT_TRUE (line.find ("note-on") == std::string::npos) << line;
}

//==================================================================================================
namespace
{
class MenuRoll : public HeldMenuRoll
{
public:
    using HeldMenuRoll::HeldMenuRoll;
    using PianoRollEditor::expressionPanel;
    using PianoRollEditor::expressionEditor;
};

/** The menu as it shows, separators as "-", each item with its id. */
juce::StringArray layoutWithIds (const juce::PopupMenu& menu)
{
    juce::StringArray layout;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        layout.add (it.getItem().isSeparator ? juce::String ("-") : it.getItem().text);
    return layout;
}

int idOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().itemID;
    return 0;
}
} // namespace

class LanePointMenuProbes : public RedirectedFolders
{
protected:
    static constexpr float kBodyBottom = 600.0f, kBodyHeight = 200.0f;

    void SetUp() override
    {
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        roll = std::make_unique<MenuRoll> (store);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        roll->expressionPanel.expressionPanelHeight = (int) kBodyHeight;
        roll->expressionPanel.expressionPanelOpen = true;
        roll->expressionPanel.expressionPanelSlide = 1.0f;
        roll->expressionPanel.expressionTab = 4;
        paint();
    }

    void TearDown() override
    {
        roll.reset();
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    void paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
    }

    static float yOfValue (double v) { return kBodyBottom - (float) ((v + 0.1) / 1.1) * kBodyHeight; }

    void rightPress (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        roll->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                           0.0f, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(), now, at, now, 1, false });
    }

    /** Eight points one beat apart from beat 2, values 0.1 .. 0.8. */
    int eightPointLane()
    {
        const int id = store.addCCLane (1, "Mod");
        for (int i = 0; i < 8; ++i)
            store.insertCCLanePoint (id, 2.0 + i, 0.1 * (i + 1));
        RollNoteEditSteps { *roll }.refreshLocalCCLanes();
        roll->expressionPanel.expressionLaneId = id;
        return id;
    }

    std::vector<PitchPoint> lanePoints (int lane)
    {
        for (const auto& l : store.getCCLanes())
            if (l.id == lane)
                return l.points;
        return {};
    }

    void select (int lane, std::set<int> indices)
    {
        roll->expressionEditor->selectedLanePoints = std::move (indices);
        roll->expressionEditor->selectedLanePointsLaneId = lane;
    }

    juce::Point<float> pointAt (int lane, int index)
    {
        const auto p = lanePoints (lane)[(size_t) index];
        return { xOfBeat (p.time), yOfValue (p.value) };
    }

    NoteSequence store;
    std::unique_ptr<PinnedSettings> pinned;
    std::unique_ptr<MenuRoll> roll;
};

TEST_F (LanePointMenuProbes, oneSelectedPointIsRemovedByARightPressWithoutAMenu)
{
    const int lane = eightPointLane();
    roll->expressionEditor->laneValueClipboard = 0.5;
    select (lane, { 3 });
    rightPress (pointAt (lane, 3));
    EXPECT_EQ (roll->opened, 0);
    EXPECT_EQ (lanePoints (lane).size(), 7u);
}

TEST_F (LanePointMenuProbes, twoAndManySelectedPointsShowDeleteSeparatorPasteSeparatorAddLfo)
{
    const struct
    {
        const char* what;
        std::set<int> selected;
        double clipboard;
        juce::StringArray layout;
    } cases[] = {
        { "two, a value copied", { 2, 5 }, 0.25, { "Delete 2 points", "-", "Paste value (32) to 2 points", "-", "Add LFO..." } },
        { "six, a value copied", { 1, 2, 3, 4, 5, 6 }, 1.0, { "Delete 6 points", "-", "Paste value (127) to 6 points", "-", "Add LFO..." } },
        { "all eight, nothing copied", { 0, 1, 2, 3, 4, 5, 6, 7 }, -1.0, { "Delete 8 points", "-", "Add LFO..." } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int lane = eightPointLane();
        roll->expressionEditor->laneValueClipboard = c.clipboard;
        select (lane, c.selected);
        const int before = roll->opened;
        rightPress (pointAt (lane, *c.selected.rbegin()));
        ASSERT_EQ (roll->opened, before + 1);
        EXPECT_EQ (layoutWithIds (roll->shown), c.layout);
        EXPECT_EQ (roll->expressionEditor->selectedLanePoints, c.selected) << "the press leaves the selection";
    }
}

TEST_F (LanePointMenuProbes, pasteKeepsTimesAndDeleteOfAllLeavesOnePointEachInOneUndoStep)
{
    const int lane = eightPointLane();
    roll->expressionEditor->laneValueClipboard = 0.25;
    select (lane, { 1, 3, 6 });
    rightPress (pointAt (lane, 3));
    ASSERT_EQ (roll->opened, 1);
    const int paste = idOf (roll->shown, "Paste value (32) to 3 points");
    ASSERT_NE (paste, 0);
    const auto undoBefore = store.getUndoCount();
    roll->answer (paste);
    EXPECT_EQ (store.getUndoCount(), undoBefore + 1);
    const auto pasted = lanePoints (lane);
    ASSERT_EQ (pasted.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_DOUBLE_EQ (pasted[(size_t) i].time, 2.0 + i);
        EXPECT_NEAR (pasted[(size_t) i].value, (i == 1 || i == 3 || i == 6) ? 0.25 : 0.1 * (i + 1), 1.0e-9) << "point " << i;
    }

    // The same menu a second time: every point selected, Delete leaves one point.
    select (lane, { 0, 1, 2, 3, 4, 5, 6, 7 });
    rightPress (pointAt (lane, 7));
    ASSERT_EQ (roll->opened, 2);
    const int del = idOf (roll->shown, "Delete 8 points");
    ASSERT_NE (del, 0);
    const auto undoBeforeDelete = store.getUndoCount();
    roll->answer (del);
    EXPECT_EQ (store.getUndoCount(), undoBeforeDelete + 1);
    const auto left = lanePoints (lane);
    ASSERT_EQ (left.size(), 1u);
    EXPECT_DOUBLE_EQ (left.front().time, 2.0) << "removed from the highest index down";
    EXPECT_TRUE (roll->expressionEditor->selectedLanePoints.empty());
}
