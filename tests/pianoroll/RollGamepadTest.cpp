// The roll played with a game controller: readings handed straight to the roll, and a real SDL
// virtual controller read by the game-controller manager and steering a roll through it.
#include "PaintRecorder.h"
#include "RollGestureSupport.h"

#include "midiio/GamepadManager.h"
#include "model/NoteSequence.h"
#include "pianoroll/view/RollGamepad.h"

#include <SDL.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollSnapSteps.h"

using namespace RollTestSupport;

namespace
{
// Plays a roll through handleGamepadInput and checks the notes, selection, tool, menu and painting
// that result. Most tests build a state by hand with read(), which remembers the last state so
// that button edges come from two successive readings. One test attaches an SDL virtual joystick
// instead and lets GamepadManager poll it, the callback passing state and edges to the same entry
// point. The roll subclass opens gamepad so that tests can set and inspect the cursor and mode.
class PadRoll : public HeldMenuRoll
{
public:
    using HeldMenuRoll::HeldMenuRoll;
    using PianoRollEditor::gamepad;
};

class Gamepad : public ProcessorRollTest<PadRoll>
{
protected:
    // Sends one reading. Both functions fill the same fresh state, so a button neither sets counts
    // as released, and hold and press differ only in what the caller means by them. read() with no
    // arguments is therefore a connected controller with everything let go.
    void read (std::function<void (GamepadState&)> hold = {}, std::function<void (GamepadState&)> press = {})
    {
        GamepadState now;
        now.connected = true;
        if (hold)
            hold (now);
        if (press)
            press (now);
        // Edges compare the last reading with this one, so previous may be overwritten only after
        // they are computed.
        roll->handleGamepadInput (now, computeButtonEdges (previous, now));
        previous = now;
    }

    GamepadState previous;
};

// Lists the menu's item texts in order, leaving separators out; items inside submenus are not
// visited, as the iterator is not asked to recurse.
juce::StringArray textsOf (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text);
    return texts;
}
} // namespace

TEST_F (Gamepad, theGridStepFollowsTheZoom)
{
    // At 250 pixels a beat a sixteenth of a beat is about 15.6 pixels wide, while at 5 pixels the
    // step has grown to four beats, 20 pixels. The steps are powers of two, so exact comparison
    // holds.
    const std::pair<float, double> steps[] = { { 250.0f, 1.0 / 16.0 }, { 200.0f, 1.0 / 8.0 }, { 150.0f, 1.0 / 8.0 }, { 100.0f, 0.25 },
                                                { 60.0f, 0.25 }, { 40.0f, 1.0 }, { 10.0f, 1.0 }, { 6.0f, 1.0 }, { 5.0f, 4.0 } };
    for (const auto& [pixels, step] : steps)
        EXPECT_EQ (RollGamepad::gamepadGridStep (pixels), step) << pixels;
}

TEST_F (Gamepad, aPressOnAnEmptyCellAddsOneScaleSnappedNoteAndHoldingItLengthensThatNote)
{
    roll->gridState.scaleHighlight = true;
    roll->gridState.scaleLock = true;
    roll->gridState.scaleRoot = 0;
    const auto dpadUp = [] (GamepadState& s) { s.dpadUp = true; };
    read ({}, dpadUp);                            // the cursor wakes on 61, which C major lacks
    read();
    ASSERT_EQ (roll->gamepad->gamepadCursor.note, 61);
    const auto before = sequence().getUndoCount();

    const auto holdA = [] (GamepadState& s) { s.a = true; };
    read (holdA);
    auto notes = sequence().getNotes();
    ASSERT_EQ (notes.size(), 1u);
    // The roll's own snapping gives the expected pitch; the next check rules out a snap that
    // leaves 61 alone and would satisfy this line too.
    EXPECT_EQ (notes[0].noteNumber, RollSnapSteps { *roll }.snapPitchToScale (61));
    EXPECT_NE (notes[0].noteNumber, 61);
    EXPECT_EQ (sequence().getUndoCount(), before + 1);
    const double length = notes[0].lengthBeats;

    // The press above was reading one, so these ten bring the count to eleven, one short of the
    // hold.
    for (int reading = 2; reading <= 11; ++reading)
        read (holdA);
    EXPECT_EQ (roll->gamepad->gamepadMode, 0) << "eleven readings are not yet a hold";
    read (holdA);
    EXPECT_EQ (roll->gamepad->gamepadMode, 1) << "the twelfth reading enters length mode";

    read (holdA, [] (GamepadState& s) { s.dpadRight = true; });
    const double step = RollGamepad::gamepadGridStep (RollCoordinateSteps { *roll }.getPixelsPerBeat());
    EXPECT_DOUBLE_EQ (sequence().getNotes()[0].lengthBeats, length + step);
    EXPECT_EQ (sequence().getNotes().size(), 1u) << "D-pad right lengthened the note instead of moving the cursor";

    read();
    EXPECT_EQ (roll->gamepad->gamepadMode, 0) << "letting A go frees the cursor";
    read (holdA);
    EXPECT_EQ (sequence().getNotes().size(), 1u) << "a second press on the same cell grabs, it does not add";
}

TEST_F (Gamepad, theTriggerBoxSelectsAndItsMenuCountsTheNotes)
{
    for (const double start : { 0.0, 1.0 })
        sequence().addNote (makeNote (60, start, 1.0));
    roll->syncNotesFromModel();
    roll->gamepad->gamepadCursor.beat = 0.0;
    roll->gamepad->gamepadCursor.pitch = 60.0;
    roll->gamepad->gamepadCursor.note = 60;

    read ([] (GamepadState& s) { s.leftTrigger = 0.8f; });
    EXPECT_TRUE (roll->gamepad->gamepadBoxSelecting);
    const auto trigger = [] (GamepadState& s) { s.leftTrigger = 0.8f; };
    for (int i = 0; i < 2; ++i)
    {
        // The trigger stays down in both readings while the D-pad is let go between them, which
        // makes the second step a new press.
        read (trigger, [] (GamepadState& s) { s.dpadRight = true; });
        read (trigger);
    }
    EXPECT_EQ (roll->opened, 0) << "the menu waits for the trigger to let go";
    read();
    EXPECT_EQ (roll->noteSelection.selectedNoteIds.size(), 2u);
    ASSERT_EQ (roll->opened, 1);
    EXPECT_EQ (textsOf (roll->shown),
               juce::StringArray ({ "Delete 2 notes", "Copy 2 notes", "Ghost 2 notes", "Simplify Pitch Points", "Join notes" }));
    // Answer 3 is the Ghost entry, third in the list above; both notes were selected, so the loop
    // expects each to be ghosted.
    roll->answer (3);
    for (const auto& note : sequence().getNotes())
        EXPECT_TRUE (note.ghosted);

    read ([] (GamepadState& s) { s.rightShoulder = true; });
    EXPECT_EQ (roll->tool, PianoRollTool::point);
    roll->tool = PianoRollTool::perform;
    // Without this release the shoulder would still be down from the earlier reading and the next
    // one would carry no new press.
    read();
    read ([] (GamepadState& s) { s.rightShoulder = true; });
    EXPECT_EQ (roll->tool, PianoRollTool::point) << "from outside the cycle, right goes to Point";

    GamepadState gone;
    // Empty edges show that the state alone, with connected left at its default, puts the cursor
    // to sleep.
    roll->handleGamepadInput (gone, {});
    EXPECT_FALSE (roll->gamepad->gamepadActive);
}

TEST_F (Gamepad, theStickClicksUndoAndRedoAndBothInOneReadingUndoThenRedo)
{
    // Three steps A, A+B, A+B+C, then one undo: A+B shown, one step to undo further and one to redo.
    const struct { bool left, right; std::size_t notes; } cases[] = {
        { true, false, 1 },    // undo: A
        { false, true, 3 },    // redo: A+B+C
        { true, true, 2 },     // undo to A, then redo to A+B
    };
    for (const auto& c : cases)
    {
        sequence().clearNotes();
        sequence().clearUndoHistory();
        sequence().addNote (makeNote (60, 0.0, 1.0));
        for (const int pitch : { 62, 64 })
        {
            // Each snapshot is taken before its note is added, so the history steps back from
            // A+B+C to A+B and then to A.
            sequence().pushUndoSnapshot();
            sequence().addNote (makeNote (pitch, 1.0, 1.0));
        }
        sequence().undo();
        roll->syncNotesFromModel();
        ASSERT_EQ (sequence().getNotes().size(), 2u);

        read();
        read ([&c] (GamepadState& s) { s.leftStick = c.left; s.rightStick = c.right; });
        EXPECT_EQ (sequence().getNotes().size(), c.notes) << c.left << c.right;
        EXPECT_EQ (roll->localNotes.size(), c.notes) << "the roll shows what the note store holds";
        read();
    }
}

//==================================================================================================
TEST_F (Gamepad, aVirtualControllerReadsItsDeadZoneAndPlacesANote)
{
    auto& manager = GamepadManager::instance();
    if (! manager.start())
        GTEST_SKIP() << "SDL could not initialise its controller input here";

    SDL_VirtualJoystickDesc desc;
    SDL_zero (desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With counts up to the MAX constants, every controller axis and button number is also a valid
    // joystick index, as the calls below need.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Glimmerode test pad";
    const int index = SDL_JoystickAttachVirtualEx (&desc);
    if (index < 0)
    {
        manager.stop();
        GTEST_SKIP() << "this SDL cannot attach a virtual controller: " << SDL_GetError();
    }
    SDL_Joystick* joystick = SDL_JoystickOpen (index);
    ASSERT_NE (joystick, nullptr);

    int readings = 0;
    // The callback captures locals by reference, so each way out of the test from here on clears
    // it before returning.
    manager.onStateChanged = [&] (const GamepadState& state, const ButtonEdges& edges)
    {
        ++readings;
        roll->handleGamepadInput (state, edges);
    };
    // Runs the message loop in slices of one poll interval until enough readings arrive; after 200
    // slices it gives up, so a silent controller cannot hang the test.
    const auto waitReadings = [&] (int count)
    {
        const int target = readings + count;
        for (int i = 0; i < 200 && readings < target; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (GamepadManager::kPollIntervalMs);
    };

    // A tenth of full travel, 3276 of 32767, lies below the dead zone of 0.15 and so must read as
    // exactly zero.
    SDL_JoystickSetVirtualAxis (joystick, SDL_CONTROLLER_AXIS_LEFTX, (Sint16) (0.1 * 32767));
    SDL_JoystickSetVirtualAxis (joystick, SDL_CONTROLLER_AXIS_LEFTY, (Sint16) (-0.1 * 32767));
    waitReadings (3);
    if (! manager.getState().connected)
    {
        manager.onStateChanged = nullptr;
        SDL_JoystickClose (joystick);
        SDL_JoystickDetachVirtual (index);
        manager.stop();
        GTEST_SKIP() << "this SDL opens the virtual joystick but maps no game controller onto it";
    }
    EXPECT_EQ (manager.getState().leftX, 0.0f) << "inside the 0.15 dead zone";
    EXPECT_EQ (manager.getState().leftY, 0.0f);
    EXPECT_FALSE (roll->gamepad->gamepadActive) << "a stick at rest does not wake the cursor";

    const auto before = sequence().getUndoCount();
    SDL_JoystickSetVirtualButton (joystick, SDL_CONTROLLER_BUTTON_A, 1);
    waitReadings (2);
    SDL_JoystickSetVirtualButton (joystick, SDL_CONTROLLER_BUTTON_A, 0);
    waitReadings (2);
    EXPECT_EQ (sequence().getNotes().size(), 1u) << "A on an empty cell places one note";
    EXPECT_EQ (sequence().getUndoCount(), before + 1);
    EXPECT_TRUE (roll->gamepad->gamepadActive);

    manager.onStateChanged = nullptr;
    SDL_JoystickClose (joystick);
    SDL_JoystickDetachVirtual (index);
    manager.stop();
}

TEST_F (Gamepad, TheCursorNamesItsNoteAndBeatAndLeavesTheRowCentreFree)
{
    auto& pad = *roll->gamepad;
    pad.gamepadActive = true;
    pad.gamepadCursor.active = true;
    pad.gamepadCursor.note = 60;
    pad.gamepadCursor.snappedBeat = 12.5;
    pad.gamepadCursor.blinkPhase = 0.25f;
    pad.gamepadMode = 2;

    // Note 60's row spans y 340..360 (centre 350, key height 20, gap 12); beat 12.5 lies at x 436.625.
    const float x = xOfBeat (12.5), cy = 350.0f;
    const RecordedPaint painted (*roll);
    // The left edge is truncated, 436.625 - 40 = 396.625 giving 396, while the pill's stays
    // fractional. The label ends at y 318, above the row's top at 340.
    EXPECT_TRUE (painted.recorder->wrote ("C5 | 12.5b", juce::Rectangle<float> ((float) (int) (x - 40.0f), 302.0f, 80.0f, 16.0f)));
    EXPECT_TRUE (painted.recorder->wrote ("MOVE  (D-pad)", juce::Rectangle<float> (x - 60.0f, 372.0f, 120.0f, 16.0f)))
        << "the mode pill below the row";

    // Inside the gap the row shows only its box: the same colour on and off the centre line.
    const auto& image = painted.image;
    // Column 442 is within the 12-pixel gap around x 436 and column 456 outside it; y 346 still
    // lies in the row but off the centre line.
    EXPECT_EQ (image.getPixelAt ((int) x + 6, (int) cy), image.getPixelAt ((int) x + 6, (int) cy - 4));
    EXPECT_NE (image.getPixelAt ((int) x + 20, (int) cy), image.getPixelAt ((int) x + 20, (int) cy - 4))
        << "past the gap the line is drawn";
}
