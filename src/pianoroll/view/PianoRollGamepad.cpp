// Menus, overlays and expression editor: the roll played with a game controller: the grid cursor
// moved by the stick and the D-pad, notes placed, grabbed, moved and lengthened with A, deleted
// with B, the trigger's box selection and its note menu, transport, tools, undo and zoom; and the
// cursor's painting.
#include "pianoroll/core/PianoRollEditor.h"

#include "midiio/GamepadManager.h"
#include "model/NoteSequence.h"
#include "settings/ShortcutRegistry.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/view/RollGamepad.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/curves/RollCurveCommands.h"
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "tuning/PitchText.h"

namespace
{
// Deflections and trigger travel are compared per reading. The first limit is tiny, so a slight
// push of the left stick wakes the cursor, while zooming needs a clear push of the right stick.
constexpr float kActiveDeflection = 0.01f, kTriggerOn = 0.3f, kZoomDeflection = 0.1f;
// gamepadHoldA compares before it increments, and the reading that presses A already counts as 0,
// so the mode starts on the twelfth reading with A held.
constexpr int kHoldTicksForMode = 11;
// Pixels from the editor's border within which the cursor scrolls the view. The next two values
// are the amounts scrolled per reading, in beats and in rows.
constexpr float kEdgeBand = 40.0f;
constexpr double kEdgeScrollBeats = 0.5;
constexpr float kEdgeScrollKeys = 0.3f;
// In beats. Floor for the remembered length, so a new note is never placed shorter than an eighth
// of a beat.
constexpr double kMinNewNoteLength = 0.125;
constexpr float kCrossArm = 18.0f;                // px of each of the cursor's four lines
constexpr float kCrossWidth = 2.0f;
constexpr float kCrossGapPerRow = 0.6f;          // the lines' gap around the centre, in rows
constexpr float kMinBoxWidth = 8.0f;             // px of the row box when a beat is narrower
const juce::Colour kPillColour { 0xDD0A1520 };
// The shoulder buttons do arithmetic on the tool's integer value, so these six must keep the
// values 0 to 5 in this order.
constexpr int kCycleLength = 6;   // Pencil, Point, Select, Cut, Brush, Stamp

// The ids start at 1 because a juce::PopupMenu reports 0 when it is dismissed without a choice.
enum GamepadMenuItem { menuDelete = 1, menuCopy = 2, menuGhost = 3, menuSimplify = 4, menuJoin = 5 };

juce::String countedNotes (int n) { return juce::String (n) + " note" + (n > 1 ? "s" : ""); }

/** "C5 | 12.5b": the note named as the key column names it, then the beat with one decimal. */
juce::String cursorLabel (int note, double beat)
{
    return noteNameForPitch (juce::jlimit (0, 127, note)) + " | " + juce::String (beat, 1) + "b";
}
} // namespace

// Picks a coarser step as the view zooms out, so that a cursor step stays a visible distance. At
// 80 px per beat the step is a quarter beat, or 20 px; at 20 px per beat it is a whole beat. A
// value of exactly 40 falls to the whole beat, and below 6 px the step is four beats.
double RollGamepad::gamepadGridStep (float pixelsPerBeat) noexcept
{
    if (pixelsPerBeat > 200.0f) return 1.0 / 16.0;
    if (pixelsPerBeat > 100.0f) return 1.0 / 8.0;
    if (pixelsPerBeat > 40.0f) return 1.0 / 4.0;
    if (pixelsPerBeat >= 6.0f) return 1.0;
    return 4.0;
}

// Handles one controller reading: state holds the levels, edges the changes since the last one.
// The order matters: the cursor moves first, so A, B and the trigger act on its new cell, and a
// press of A comes before the hold count, which comes before the release that resets it.
void PianoRollEditor::handleGamepadInput (const GamepadState& state, const ButtonEdges& edges)
{
    auto& padCursor = gamepad->gamepadCursor;
    // On disconnection a running mode or box is dropped without opening the note menu. Testing
    // gamepadActive first means the repaint happens once, not on each later reading.
    if (! state.connected)
    {
        if (gamepad->gamepadActive)
        {
            gamepad->gamepadActive = false;
            gamepad->gamepadMode = 0;
            gamepad->gamepadBoxSelecting = false;
            repaint();
        }
        return;
    }

    // Nothing below clears the flag again while the pad stays connected. The right stick is not in
    // the list, so zooming alone does not bring up the cursor.
    if (std::abs (state.leftX) > kActiveDeflection || std::abs (state.leftY) > kActiveDeflection || state.a || state.b
        || edges.xPressed || edges.yPressed || edges.dpadUpPressed || edges.dpadDownPressed || edges.dpadLeftPressed
        || edges.dpadRightPressed || edges.leftShoulderPressed || edges.rightShoulderPressed || edges.leftStickPressed
        || edges.rightStickPressed || state.leftTrigger > kTriggerOn || edges.startPressed)
        gamepad->gamepadActive = true;

    const float pixelsPerBeat = RollCoordinateSteps { *this }.getPixelsPerBeat(), keyHeight = RollCoordinateSteps { *this }.getKeyHeight();
    // Taken before this reading's zoom change, so a new zoom affects the snapping from the next
    // reading on.
    const double step = gamepad->gamepadGridStep (pixelsPerBeat);
    // The pitch at the editor's top edge, y = 0, which lies above the rows by the header's height.
    // With a header of 30, rows of 15 and scrollKey 40 this is 127 - (-2 + 40) = 89.
    const int topPitch = std::clamp (127 - (int) ((0.0f - (float) viewModel.headerHeight) / keyHeight + viewModel.scrollKey), 0, 127);
    const int bottomPitch = RollCoordinateSteps { *this }.yToPitch ((float) getHeight());
    // Rounds to the nearest grid line: with a step of 0.25, beat 3.3 is 13.2 steps, rounds to 13
    // and gives 3.25.
    const auto snapToStep = [step] (double beat) { return std::round (beat / step) * step; };

    // In the move and length modes the D-pad edits the note in gamepadHoldA, so the cursor must
    // not react to it here as well.
    if (gamepad->gamepadMode == 0)
    {
        // The beat at x = 0, left of the key column, so it is smaller than scrollBeat; rightBeat
        // is the one at the editor's right edge.
        const double leftBeat = (0.0f - (float) viewModel.keyColumnWidth) / pixelsPerBeat + viewModel.scrollBeat;
        const double rightBeat = (float) (getWidth() - viewModel.keyColumnWidth) / pixelsPerBeat + viewModel.scrollBeat;
        padCursor.update (state, leftBeat, rightBeat, topPitch, bottomPitch, GamepadManager::instance().getSensitivity());

        if (edges.dpadUpPressed)
            padCursor.pitch = std::min (padCursor.pitch + 1.0, 127.0);
        if (edges.dpadDownPressed)
            padCursor.pitch = std::max (padCursor.pitch - 1.0, 0.0);
        // There is no upper limit to the right, while the step to the left stops at beat 0.
        if (edges.dpadRightPressed)
            padCursor.beat += step;
        if (edges.dpadLeftPressed)
            padCursor.beat = std::max (padCursor.beat - step, 0.0);
        // The D-pad changes pitch and beat after the cursor's own update, so the values that
        // follow from them, the row, the snapped beat and the time of the last move, have to be
        // renewed here.
        if (edges.dpadUpPressed || edges.dpadDownPressed || edges.dpadRightPressed || edges.dpadLeftPressed)
        {
            padCursor.note = std::clamp ((int) std::lround (padCursor.pitch), 0, 127);
            padCursor.snappedBeat = snapToStep (padCursor.beat);
            padCursor.active = true;
            // wallClockMs is an optional replacement for the system clock; when it is not set, the
            // system time is used.
            padCursor.lastMoveMs = padCursor.wallClockMs ? padCursor.wallClockMs() : juce::Time::currentTimeMillis();
        }
    }
    // Repeated on each reading and in all modes, because the step changes with the zoom while the
    // unsnapped beat stays as it is.
    padCursor.snappedBeat = snapToStep (padCursor.beat);

    // Scrolls by a fixed amount on each reading for as long as the cursor's cell lies in the edge
    // band, even when the stick is at rest. It also runs in move mode, so the view follows a note
    // carried to the edge.
    if (padCursor.active)
    {
        const float x = beatToX (padCursor.snappedBeat), y = RollCoordinateSteps { *this }.pitchToY (padCursor.note);
        if (x < kEdgeBand)
            viewModel.scrollBeat = std::max (viewModel.scrollBeat - (float) kEdgeScrollBeats, -RollCoordinateSteps { *this }.getScrollMarginBeats());
        else if (x > (float) getWidth() - kEdgeBand)
            viewModel.scrollBeat += (float) kEdgeScrollBeats;
        // A smaller scrollKey shows higher pitches, so nearing the top lowers it.
        if (y < kEdgeBand)
            viewModel.scrollKey = RollCoordinateSteps { *this }.clampScrollKey (viewModel.scrollKey - kEdgeScrollKeys);
        else if (y > (float) getHeight() - kEdgeBand)
            viewModel.scrollKey = RollCoordinateSteps { *this }.clampScrollKey (viewModel.scrollKey + kEdgeScrollKeys);
    }

    if (std::abs (state.rightX) > kZoomDeflection)
    {
        // The change is a share of the current zoom, at most 2% per reading at full deflection, so
        // it feels equally fast at all scales: zoom 10 becomes 10.2, zoom 100 becomes 102. The
        // upper limit grows with the timeline but is at least 128.
        const float z = viewModel.horizontalZoom + state.rightX * 0.02f * viewModel.horizontalZoom;
        viewModel.horizontalZoom = z < 1.0f ? 1.0f : std::min (z, (float) std::max (viewModel.timelineBeats, 128));
    }
    if (std::abs (state.rightY) > kZoomDeflection)
    {
        // The sign is reversed against the horizontal axis: a positive rightY makes the rows
        // smaller. The result stays between 1 and 40.
        const float z = viewModel.verticalZoom - state.rightY * 0.015f * viewModel.verticalZoom;
        viewModel.verticalZoom = z < 1.0f ? 1.0f : std::min (z, 40.0f);
    }

    if (edges.aPressed && gamepad->gamepadMode == 0)
        gamepad->gamepadPressA();

    // Runs in the same reading as the press, after it, so the counter that gamepadPressA set to 0
    // starts counting at once.
    if (state.a)
        gamepad->gamepadHoldA (edges, step);

    // Ends whichever mode was running and forgets both notes, so the next press starts from the
    // plain cursor.
    if (edges.aReleased)
    {
        gamepad->gamepadMode = 0;
        gamepad->gamepadHoldTicks = 0;
        gamepad->gamepadGrabbedNoteId = -1;
        gamepad->gamepadCreatedNoteId = -1;
    }

    if (edges.bPressed)
        gamepad->deleteGamepadSelection();

    // The trigger is read as a level, not an edge: gamepadBoxSelecting remembers whether this is
    // the first reading past the threshold, which fixes the anchor corner and empties the note
    // selection. Later readings only stretch the box to the cursor.
    if (state.leftTrigger > kTriggerOn)
    {
        if (! gamepad->gamepadBoxSelecting)
        {
            gamepad->gamepadBoxSelecting = true;
            gamepad->gamepadBoxAnchorBeat = padCursor.snappedBeat;
            gamepad->gamepadBoxAnchorPitch = padCursor.note;
            noteSelection.selectedNoteIds.clear();
            noteSelection.primaryNoteId = -1;
        }
        gamepad->updateGamepadBoxSelection();
    }
    else if (gamepad->gamepadBoxSelecting)
    {
        gamepad->gamepadBoxSelecting = false;
        if (! noteSelection.selectedNoteIds.empty())
            gamepad->showGamepadNoteMenu();
    }

    // Goes through the editor's key handling, so X does whatever the space bar does there.
    if (edges.xPressed)
        keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    if (edges.yPressed && ! noteSelection.selectedNoteIds.empty())
        gamepad->showGamepadNoteMenu();

    if (edges.leftShoulderPressed || edges.rightShoulderPressed)
    {
        const int current = (int) tool;
        const bool inCycle = current >= 0 && current < kCycleLength;
        int next = 0;
        // Adding kCycleLength before the remainder keeps it from going negative: from 0 the left
        // button gives 5. A tool outside the cycle enters at 5 with the left button and at 1 with
        // the right. If both are pressed in one reading, left wins.
        if (edges.leftShoulderPressed)
            next = inCycle ? (current + kCycleLength - 1) % kCycleLength : kCycleLength - 1;
        else
            next = inCycle ? (current + 1) % kCycleLength : 1;
        tool = (PianoRollTool) next;
    }

    // Each click is its own request: both in one reading undo, then redo.
    if (edges.leftStickPressed || edges.rightStickPressed)
    {
        if (edges.leftStickPressed)
            sequence->undo();
        if (edges.rightStickPressed)
            sequence->redo();
        // The editor works on its own copies of the groove and the notes, which are out of date
        // once the sequence has stepped through its history.
        loadGrooveFromSequence();
        syncNotesFromModel();
    }

    repaint();
}

// Either grabs the note under the cursor or places a new one. It only records which of the two
// happened; gamepadHoldA reads the ids later to choose between moving and lengthening.
void RollGamepad::gamepadPressA()
{
    auto& cursor = gamepadCursor;
    gamepadHoldTicks = 0;
    // The hit test is aimed at the middle of the row, because pitchToY gives its top edge, where
    // two rows meet.
    const float x = roll.beatToX (cursor.snappedBeat), y = RollCoordinateSteps { roll }.pitchToY (cursor.note) + RollCoordinateSteps { roll }.getKeyHeight() / 2.0f;
    if (const int hit = RollHitTestSteps { roll }.hitTestNote (x, y, false, false); hit >= 0)
    {
        // The grabbed note replaces the whole selection, points and segments included. No undo
        // snapshot is pushed yet, since a short press only selects.
        roll.noteSelection.primaryNoteId = hit;
        roll.noteSelection.selectedNoteIds = { hit };
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();
        gamepadGrabbedNoteId = hit;
        return;
    }

    gamepadGrabbedNoteId = -1;
    // Snapping to the scale can move the note to another row than the cursor's, where the hit test
    // did not look. That is why the target row is checked again below.
    const int pitch = RollSnapSteps { roll }.snapPitchToScale (cursor.note);
    const double beat = cursor.snappedBeat;
    // A note covers its start but not its end: one from beat 4 to 5 blocks beat 4 and leaves beat
    // 5 free. Ghosted notes do not block, nor does a note whose pitch curve strays by more than 1
    // from its row at this beat.
    const bool taken = std::any_of (roll.localNotes.begin(), roll.localNotes.end(), [pitch, beat] (const NoteData& n)
    {
        return ! n.ghosted && n.noteNumber == pitch && n.startBeat <= beat && beat < n.startBeat + n.lengthBeats
            && (n.pitchPoints.empty() || std::abs (n.pitchAtBeat (beat)) <= 1.0);
    });
    if (taken)
        return;

    // Pushed before the note is added, so undo returns to the state without it.
    roll.sequence->pushUndoSnapshot();
    const int id = roll.sequence->addNoteAt (pitch, beat, std::max (roll.quickSettings.lastNoteLength, kMinNewNoteLength));
    RollNoteEditSteps { roll }.applyExpressionDefaultsToNote (id);
    roll.applyCurrentDesignToNote (id);
    roll.noteSelection.primaryNoteId = id;
    roll.noteSelection.selectedNoteIds = { id };
    roll.noteSelection.selectedPoints.clear();
    roll.noteSelection.selectedSegments.clear();
    gamepadCreatedNoteId = id;
    // Brings the new note into localNotes, where gamepadHoldA looks it up by its id.
    roll.syncNotesFromModel();
}

// Called on each reading with A down. It counts the readings until the hold becomes a mode, then
// applies the D-pad to the grabbed note (mode 2, move) or to the new one (mode 1, length).
void RollGamepad::gamepadHoldA (const ButtonEdges& edges, double step)
{
    // Testing for equality rather than "at least" makes this fire once per hold, so the snapshot
    // below is not pushed again on each later reading.
    if (gamepadHoldTicks++ == kHoldTicksForMode)
    {
        if (gamepadGrabbedNoteId >= 0)
        {
            gamepadMode = 2;
            // One snapshot for the whole hold, taken before the first step moves the note.
            roll.sequence->pushUndoSnapshot();
        }
        else if (gamepadCreatedNoteId >= 0)
        {
            // No snapshot here: gamepadPressA pushed one before it added this note.
            gamepadMode = 1;
        }
    }

    const bool anyDpad = edges.dpadUpPressed || edges.dpadDownPressed || edges.dpadLeftPressed || edges.dpadRightPressed;
    if (gamepadMode == 2 && gamepadGrabbedNoteId >= 0 && anyDpad)
    {
        // Down wins over up and left over right when opposite edges arrive together. A vertical
        // and a horizontal edge in one reading are both applied.
        const int semitones = edges.dpadDownPressed ? -1 : edges.dpadUpPressed ? 1 : 0;
        const double beats = edges.dpadLeftPressed ? -step : edges.dpadRightPressed ? step : 0.0;
        // Looked up by id each time, as the sync below can replace the local copies. If the note
        // is gone, the step is skipped.
        if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (gamepadGrabbedNoteId))
        {
            const int number = std::clamp (note->noteNumber + semitones, 0, 127);
            // The step is added to the note's own start without snapping, so an off-grid note
            // keeps its offset: 1.1 plus 0.25 gives 1.35.
            const double start = std::max (note->startBeat + beats, 0.0);
            roll.sequence->moveNote (note->id, number, start);
            // The cursor is carried along, so it still sits on the note when A is released and
            // cursor movement resumes.
            gamepadCursor.beat = gamepadCursor.snappedBeat = start;
            gamepadCursor.pitch = number;
            gamepadCursor.note = number;
        }
        roll.syncNotesFromModel();
    }
    else if (gamepadMode == 1 && gamepadCreatedNoteId >= 0 && (edges.dpadRightPressed || edges.dpadLeftPressed))
    {
        // Both directions in one reading are applied in turn, longer first. The sync at the end of
        // each pass lets the second one start from the length the first has set.
        for (const bool longer : { true, false })
        {
            if (! (longer ? edges.dpadRightPressed : edges.dpadLeftPressed))
                continue;
            if (const NoteData* note = RollNoteQueries { roll }.findLocalNote (gamepadCreatedNoteId))
            {
                // Shortening stops at one grid step: with a step of 0.25, a length of 0.5 becomes
                // 0.25 and then stays there.
                const double length = longer ? note->lengthBeats + step : std::max (note->lengthBeats - step, step);
                roll.sequence->setNoteLength (note->id, length);
                // Remembered so that the next note placed by gamepadPressA starts with this
                // length.
                roll.quickSettings.lastNoteLength = length;
            }
            roll.syncNotesFromModel();
        }
    }
}

// With no notes selected, B only clears the selected points and segments and leaves the sequence
// as it is.
void RollGamepad::deleteGamepadSelection()
{
    if (roll.noteSelection.selectedNoteIds.empty())
    {
        roll.noteSelection.primaryNoteId = -1;
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();
        return;
    }
    RollNoteEditSteps { roll }.deleteSelectedNotes();
    roll.noteSelection.primaryNoteId = -1;
}

// Rebuilds the selection from nothing on each reading, so notes drop out again when the box
// shrinks.
void RollGamepad::updateGamepadBoxSelection()
{
    roll.noteSelection.selectedNoteIds.clear();
    roll.noteSelection.primaryNoteId = -1;
    // The cursor may lie on either side of the anchor, so both axes are sorted before comparing.
    const double loBeat = std::min (gamepadBoxAnchorBeat, gamepadCursor.snappedBeat);
    const double hiBeat = std::max (gamepadBoxAnchorBeat, gamepadCursor.snappedBeat);
    const int anchorPitch = (int) gamepadBoxAnchorPitch;
    const int loPitch = std::min (anchorPitch, gamepadCursor.note), hiPitch = std::max (anchorPitch, gamepadCursor.note);
    for (const auto& note : roll.localNotes)
    {
        // Overlap in time is enough, and both pitch limits are included. For a box from beat 4 to
        // 8, a note from 3 to 4 is out and one from 3.5 to 4.5 is in. The 0.001 lets in a note
        // starting exactly at 8, and lets a box of zero width catch a note starting at its beat.
        if (note.ghosted || note.startBeat + note.lengthBeats <= loBeat || note.startBeat >= hiBeat + 0.001
            || note.noteNumber < loPitch || note.noteNumber > hiPitch)
            continue;
        // The first note caught, in the order of localNotes, becomes the primary one.
        if (roll.noteSelection.selectedNoteIds.empty())
            roll.noteSelection.primaryNoteId = note.id;
        roll.noteSelection.selectedNoteIds.insert (note.id);
    }
}

juce::PopupMenu RollGamepad::buildGamepadNoteMenu() const
{
    const int n = (int) roll.noteSelection.selectedNoteIds.size();
    juce::PopupMenu menu;
    menu.addItem (menuDelete, "Delete " + countedNotes (n));
    menu.addItem (menuCopy, "Copy " + countedNotes (n));
    menu.addSeparator();
    menu.addItem (menuGhost, "Ghost " + countedNotes (n));
    menu.addItem (menuSimplify, "Simplify Pitch Points");
    menu.addSeparator();
    menu.addItem (menuJoin, "Join notes");
    return menu;
}

void RollGamepad::showGamepadNoteMenu()
{
    const juce::Point<int> cell ((int) roll.beatToX (gamepadCursor.snappedBeat), (int) RollCoordinateSteps { roll }.pitchToY (gamepadCursor.note));
    // The callback keeps a plain pointer to this object, which must therefore still exist when the
    // choice arrives. Its result is one of the GamepadMenuItem ids, or 0.
    roll.showRollMenu (buildGamepadNoteMenu(), cell, 0, [this] (int result) { applyGamepadNoteMenuChoice (result); });
}

void RollGamepad::applyGamepadNoteMenuChoice (int result)
{
    switch (result)
    {
        case menuDelete:
            if (roll.noteSelection.selectedNoteIds.empty())
                roll.sequence->pushUndoSnapshot();
            else
                RollNoteEditSteps { roll }.deleteSelectedNotes();
            roll.noteSelection.primaryNoteId = -1;
            roll.repaint();
            break;
        case menuCopy:
            // Sent as Ctrl+C through the editor's key handling, so copying from the pad takes the
            // same path as from the keyboard.
            roll.keyPressed (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0));
            break;
        case menuGhost:
            // Only sets the flag and never clears it. Notes ghosted here are passed over by the
            // box selection from then on, and no longer block a new note.
            for (const int id : roll.noteSelection.selectedNoteIds)
                roll.sequence->setNoteGhosted (id, true);
            roll.syncNotesFromModel();
            roll.repaint();
            break;
        case menuSimplify:
            RollCurveCommands { roll }.openPitchSimplify();
            break;
        case menuJoin:
        {
            // The key is read from the registry at the moment of the choice, so a changed binding
            // is followed.
            const auto key = ShortcutRegistry::instance().getBinding (ShortcutAction::quickJoin).key;
            roll.keyPressed (juce::KeyPress ((int) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key)));
            break;
        }
        default:
            break;
    }
}

//==================================================================================================
void RollGamepad::paintGamepadCursor (juce::Graphics& g)
{
    if (! gamepadActive || ! gamepadCursor.active)
        return;
    const auto& cursor = gamepadCursor;
    const auto accent = ThemeManager::instance().getAccentColour();
    // Swings between 0.3 and 1.0, so the cursor never fades out entirely; a blinkPhase from 0 to 1
    // is one full pulse.
    const float pulse = 0.65f + 0.35f * std::sin (juce::MathConstants<float>::twoPi * cursor.blinkPhase);
    const float h = RollCoordinateSteps { roll }.getKeyHeight();
    const float x = roll.beatToX (cursor.snappedBeat), y = RollCoordinateSteps { roll }.pitchToY (cursor.note);
    const float cy = y + h / 2.0f;
    // Distance from the centre to the inner end of each line. With rows of 20 px it is 12, so each
    // line runs from 12 to 30 px out.
    const float arm = kCrossGapPerRow * h;

    // The cross leaves the row's centre free, so the note under the cursor stays readable.
    g.setColour (accent.withAlpha (pulse));
    g.drawLine (x - kCrossArm - arm, cy, x - arm, cy, kCrossWidth);
    g.drawLine (x + arm, cy, x + arm + kCrossArm, cy, kCrossWidth);
    g.drawLine (x, cy - kCrossArm - arm, x, cy - arm, kCrossWidth);
    g.drawLine (x, cy + arm, x, cy + arm + kCrossArm, kCrossWidth);

    // The box spans one beat whatever the grid step is, but at least 8 px, so it can still be seen
    // when zoomed far out.
    const float boxRight = std::max (x + kMinBoxWidth, roll.beatToX (cursor.snappedBeat + 1.0));
    const juce::Rectangle<float> box (x, y + 1.0f, boxRight - x, h - 2.0f);
    g.setColour (accent.withAlpha (0.15f * pulse));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (accent.withAlpha (0.5f * pulse));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    g.setColour (accent.withAlpha (pulse));
    g.setFont (makeUiFont (12.0f));
    g.drawText (cursorLabel (cursor.note, cursor.snappedBeat),
                juce::Rectangle<int> ((int) (x - 40.0f), (int) (cy - kCrossArm - arm - 18.0f), 80, 16),
                juce::Justification::centred, false);

    // Draws a small label sized to its text, with 6 px of room on each side, centred on centreX.
    const auto pill = [&g, accent] (const juce::String& text, float centreX, float top)
    {
        const auto font = makeUiFontSemiBold (10.0f);
        const float w = font.getStringWidthFloat (text) + 12.0f;
        const juce::Rectangle<float> area (centreX - w / 2.0f, top, w, 16.0f);
        g.setColour (kPillColour);
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (accent);
        g.setFont (font);
        g.drawText (text, area, juce::Justification::centred, false);
    };

    // The arrows are given as UTF-8 bytes and need CharPointer_UTF8, because a juce::String made
    // from a plain char pointer expects ASCII.
    if (gamepadMode != 0)
        pill (gamepadMode == 2 ? juce::String ("MOVE  (D-pad)")
                               : juce::String (juce::CharPointer_UTF8 ("LENGTH  (D-pad \xe2\x86\x90\xe2\x86\x92)")),
              x, y + h + 12.0f);

    if (gamepadBoxSelecting)
    {
        const float ax = roll.beatToX (gamepadBoxAnchorBeat), ay = RollCoordinateSteps { roll }.pitchToY ((int) gamepadBoxAnchorPitch);
        // The rectangle built from two points sorts its corners itself, so the cursor may be on
        // any side of the anchor. Adding h takes in the full height of the cursor's row.
        const auto selection = juce::Rectangle<float> (juce::Point<float> (ax, ay), juce::Point<float> (x, y + h));
        g.setColour (accent.withAlpha (0.12f));
        g.fillRect (selection);
        g.setColour (accent.withAlpha (0.6f));
        g.drawRect (selection, 1.5f);

        // The count is the selection that updateGamepadBoxSelection renews on each reading, so it
        // follows the box as it grows or shrinks.
        if (const int count = (int) roll.noteSelection.selectedNoteIds.size(); count > 0)
            pill (juce::String (count) + " selected", selection.getCentreX(), selection.getY() - 18.0f);
    }
}
