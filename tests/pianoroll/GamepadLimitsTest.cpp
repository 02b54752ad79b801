// The game controller at the roll's limits: the cursor at the ends of the grid, the zoom at its
// bounds, a trigger box drawn backwards and the edges of its beat range, and the note menu's counts.
#include "PaintRecorder.h"
#include "RollGestureSupport.h"

#include "midiio/GamepadManager.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/view/RollGamepad.h"

#include <set>

using namespace RollTestSupport;

namespace
{
// Keeps the menu the roll wants to show instead of displaying it, so tests can read its items and
// count how often one was opened.
class MenuRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::gamepad;

    void showRollMenu (juce::PopupMenu menu, juce::Point<int>, int, std::function<void (int)>) override
    {
        shown = std::move (menu);
        ++opened;
    }

    juce::PopupMenu shown;
    int opened = 0;
};

class GamepadLimits : public ProcessorRollTest<MenuRoll>
{
protected:
    // Feeds the roll one controller reading. Presses and releases are worked out against the
    // previous reading, so that has to be stored after the call. Without an argument the reading
    // is a connected controller with nothing held, which releases whatever was down.
    void read (std::function<void (GamepadState&)> hold = {})
    {
        GamepadState now;
        now.connected = true;
        if (hold)
            hold (now);
        roll->handleGamepadInput (now, computeButtonEdges (previous, now));
        previous = now;
    }

    /** One press of a D-pad direction: a reading with it down, then one with it up. */
    void tap (bool GamepadState::* button)
    {
        read ([button] (GamepadState& s) { s.*button = true; });
        read();
    }

    // Sets the raw and the snapped position together so they agree. The cursor is marked active
    // because a sleeping one would recentre on waking and lose this place.
    void placeCursor (double beat, int note)
    {
        auto& cursor = roll->gamepad->gamepadCursor;
        cursor.beat = cursor.snappedBeat = beat;
        cursor.pitch = note;
        cursor.note = note;
        cursor.active = true;
    }

    // Separators are left out, so an index counts real entries only.
    juce::StringArray menuTexts() const
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (roll->shown); it.next();)
            if (! it.getItem().isSeparator)
                texts.add (it.getItem().text);
        return texts;
    }

    // Returns pitches rather than ids, and as a set, so the order of selection plays no part. This
    // works because the notes in a test all have different pitches.
    std::set<int> selectedNumbers()
    {
        std::set<int> numbers;
        for (const auto& note : sequence().getNotes())
            if (std::find (roll->noteSelection.selectedNoteIds.begin(), roll->noteSelection.selectedNoteIds.end(), note.id)
                != roll->noteSelection.selectedNoteIds.end())
                numbers.insert (note.noteNumber);
        return numbers;
    }

    GamepadState previous;
};
} // namespace

TEST_F (GamepadLimits, theDpadKeepsTheCursorInsideBeatZeroAndTheMidiRange)
{
    // The first three cases start on a limit and must stay there. The last starts one below the
    // top and must still move, from 126 to 127.
    const struct
    {
        double beat;
        int note;
        bool GamepadState::* button;
        double beatAfter;
        int noteAfter;
    } cases[] = {
        { 0.0, 60, &GamepadState::dpadLeft, 0.0, 60 },
        { 60.0, 0, &GamepadState::dpadDown, 60.0, 0 },
        { 60.0, 127, &GamepadState::dpadUp, 60.0, 127 },
        { 60.0, 126, &GamepadState::dpadUp, 60.0, 127 },
    };
    for (const auto& c : cases)
    {
        placeCursor (c.beat, c.note);
        tap (c.button);
        EXPECT_DOUBLE_EQ (roll->gamepad->gamepadCursor.beat, c.beatAfter) << "from beat " << c.beat;
        EXPECT_EQ (roll->gamepad->gamepadCursor.note, c.noteAfter) << "from note " << c.note;
    }
}

TEST_F (GamepadLimits, theRightStickZoomsByTwoPercentAReadingWithinItsBounds)
{
    roll->viewModel.timelineBeats = 64;
    // One reading multiplies the zoom by 1.02 or 0.98: 10 becomes 10.2, 127.9 would become 130.458
    // and stops at 128, and 1 would become 0.98 and stays at 1.
    const struct
    {
        float zoomBefore, rightX, zoomAfter;
    } horizontal[] = {
        { 10.0f, 1.0f, 10.2f },
        { 127.9f, 1.0f, 128.0f },  // a 64-beat timeline still zooms to 128
        { 1.0f, -1.0f, 1.0f },
    };
    for (const auto& c : horizontal)
    {
        roll->viewModel.horizontalZoom = c.zoomBefore;
        read ([&c] (GamepadState& s) { s.rightX = c.rightX; });
        // Lets the stick go before the next case; a centred stick must leave the zoom as it is.
        read();
        EXPECT_NEAR (roll->viewModel.horizontalZoom, c.zoomAfter, 1.0e-4f) << "from " << c.zoomBefore;
    }

    // Pushing up, a negative rightY, zooms in: 39.9 x 1.02 would be 40.698 and stops at 40.
    // Pulling down at 1 must not go below 1.
    roll->viewModel.verticalZoom = 39.9f;
    read ([] (GamepadState& s) { s.rightY = -1.0f; });
    EXPECT_FLOAT_EQ (roll->viewModel.verticalZoom, 40.0f);
    roll->viewModel.verticalZoom = 1.0f;
    read ([] (GamepadState& s) { s.rightY = 1.0f; });
    EXPECT_FLOAT_EQ (roll->viewModel.verticalZoom, 1.0f);
}

TEST_F (GamepadLimits, aBoxDrawnBackwardsSelectsAsForwardsAndItsBeatEdgesAreHalfOpen)
{
    // Note 60 ends exactly where the box starts; note 62 starts exactly where it ends; note 61 lies inside.
    sequence().addNote (makeNote (60, 0.0, 1.0));
    sequence().addNote (makeNote (61, 1.5, 0.5));
    sequence().addNote (makeNote (62, 2.0, 1.0));
    sequence().addNote (makeNote (64, 1.5, 0.5));   // above the box
    roll->syncNotesFromModel();
    // The width in beats of one cursor cell, which depends on the current zoom. The cell under the
    // box's far corner belongs to the box, so a box drawn to beat 2 reaches 2 + step. That takes
    // in note 62, which starts at 2, while note 60, which ends at 1, stays out.
    const double step = RollGamepad::gamepadGridStep (RollCoordinateSteps { *roll }.getPixelsPerBeat());
    ASSERT_GT (step, 0.0);

    const auto trigger = [] (GamepadState& s) { s.leftTrigger = 0.8f; };
    for (const bool backwards : { false, true })
    {
        roll->opened = 0;
        // The first reading with the trigger down fixes one corner here. The trigger stays down
        // while the cursor is placed at the opposite corner, and the second reading stretches the
        // box to it.
        placeCursor (backwards ? 2.0 : 1.0, backwards ? 63 : 60);
        read (trigger);
        placeCursor (backwards ? 1.0 : 2.0, backwards ? 60 : 63);
        read (trigger);
        EXPECT_EQ (selectedNumbers(), (std::set<int> { 61, 62 })) << (backwards ? "drawn backwards" : "drawn forwards");
        // Letting the trigger go opens the menu. The count was reset at the start of the pass, so
        // 1 means exactly one menu for this box.
        read();
        EXPECT_EQ (roll->opened, 1);
        EXPECT_EQ (menuTexts()[0], "Delete 2 notes");
    }

    // A box of one cell: the note starting on it is the only one.
    placeCursor (2.0, 62);
    // Pressed and released without moving, so both corners lie in the same cell.
    read (trigger);
    read();
    ASSERT_EQ (selectedNumbers(), (std::set<int> { 62 }));
    EXPECT_EQ (menuTexts(), juce::StringArray ({ "Delete 1 note", "Copy 1 note", "Ghost 1 note", "Simplify Pitch Points", "Join notes" }));
}
