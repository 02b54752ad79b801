// The right button in the note area: the selection's menu (read item by item and chosen from), the
// ghost-note menu, the note and point menus armed for the release or a hold, the note and
// expression-point erasers, camera points and the Stamp tool's erase.
#include "RollGestureSupport.h"

#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/view/RollMenuRequests.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/core/RollClipboards.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/tools/NoteToolState.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
// The button state that press() sends unless a test passes another: the right button alone, with
// no Ctrl, Shift or Alt.
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

// One menu item copied out of its menu. A test can still read it and run its action after the menu
// itself is gone.
struct MenuRow
{
    juce::String text;
    bool enabled;
    std::function<void()> action;
    int id = 0;
};

// Flattens a menu into rows in menu order. Separators are left out, so front() and [1] mean the
// first and second real items wherever the dividing lines fall.
std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;

    // The iterator starts before the first item, so next() has to succeed before getItem() may be
    // read. That is why it sits in the loop's condition.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            rows.push_back ({ it.getItem().text, it.getItem().isEnabled, it.getItem().action, it.getItem().itemID });

    return rows;
}

// Matches the whole text exactly, including the two spaces before a shortcut in brackets, and
// returns the first row that fits. The pointer leads into the vector passed in, so it must not
// outlive those rows; nullptr means there is no such item.
const MenuRow* findRow (const std::vector<MenuRow>& rows, const juce::String& text)
{
    for (const auto& row : rows)
        if (row.text == text)
            return &row;
    return nullptr;
}

// A hand-set clock. Time stands still unless a test changes nowMs, so the press time a gesture
// records can be compared exactly. Members are static because the roll is given the plain address
// of now(), which carries no object.
struct PressClock
{
    inline static double nowMs = 0.0;
    static double now() { return nowMs; }
};
} // namespace

// Fixture for right presses. It swaps the roll's menu display for a recorder and its clocks for
// PressClock, so a test presses, reads the rows from shownMenus and runs a row's action as if the
// user had picked it. No menu window opens.
class RollRightButtonPress : public Gestures
{
protected:
    void SetUp() override
    {
        Gestures::SetUp();
        // UserSettings is one instance shared by all tests. The mode found here is kept and
        // written back in TearDown, so a test that switches to mode 1 does not change the next
        // one.
        rightClickMode = UserSettings::instance().getRightClickMode();
        // Mode 0 arms the note and point menus as pending in the gesture; mode 1 files them as
        // deferred requests with a time. Tests that need mode 1 set it themselves.
        UserSettings::instance().setRightClickMode (0);
        // Called with each menu the roll would show. The menu is only lent by reference, so its
        // rows are copied at once.
        roll->rollMenuShown = [this] (const juce::PopupMenu& menu)
        {
            shownMenus.push_back (rowsOf (menu));
        };
        // Any value but 0 would do: the tests use 0 for "no time recorded", so a stored 5000
        // proves that the press read this clock.
        PressClock::nowMs = 5000.0;
        roll->rollClockMs = &PressClock::now;
        // The quick right-click is timed by the wall clock, which the roll's timer also reads.
        roll->setTickClocks ({ {}, [] { return static_cast<std::int64_t> (PressClock::now()); }, {} });
        paintOnce();
    }

    void TearDown() override
    {
        // The setting goes back before the base fixture takes its own things down.
        UserSettings::instance().setRightClickMode (rightClickMode);
        Gestures::TearDown();
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = right) { pressAt (at, mods); }

    int rightClickMode = 0;
    // One entry per menu in the order shown, so size() also tells how many menus the presses
    // opened.
    std::vector<std::vector<MenuRow>> shownMenus;
};

// The press at beat 2.5 on pitch 62 hits the middle of the second selected note, which spans beats
// 2 to 3. The fourth note at beat 8 is outside the selection and has to survive the delete.
TEST_F (RollRightButtonPress, OnOneOfThreeSelectedNotesTheSelectionMenuDeletesThemInOneStep)
{
    const int a = add (makeNote (60, 1.0, 1.0));
    const int b = add (makeNote (62, 2.0, 1.0));
    const int c = add (makeNote (64, 3.0, 1.0));
    const int other = add (makeNote (70, 8.0, 1.0));
    roll->noteSelection.selectedNoteIds = { a, b, c };
    // Adding the notes may leave undo steps of its own. Clearing them here lets canUndo() and
    // undoSteps() speak for the menu alone.
    store().clearUndoHistory();

    press ({ xOfBeat (2.5), yOfPitch (62) });

    ASSERT_EQ (shownMenus.size(), 1u);
    const auto& rows = shownMenus.front();
    EXPECT_EQ (rows.front().text, "Delete 3 notes");
    const auto* paste = findRow (rows, "Paste  (Ctrl+V)");
    ASSERT_NE (paste, nullptr);
    EXPECT_FALSE (paste->enabled) << "nothing copied yet";
    // These texts hold no rebindable shortcut. Items whose label depends on ShortcutRegistry are
    // compared in the next test.
    for (const char* text : { "Copy  (Ctrl+C)", "Cut  (Ctrl+X)", "Arpeggiate 3 notes", "Ghost 3 notes",
                              "Simplify Pitch Points  (Ctrl+Q)", "Set Pitch...", "Change Design (3 notes)...", "Reset Color",
                              "Flip Vertical", "Flip Horizontal (Reverse)", "Time-Stretch (BPM match)...", "Save as Pattern..." })
        EXPECT_NE (findRow (rows, text), nullptr) << text;
    EXPECT_EQ (findRow (rows, "Convert to Standard MIDI"), nullptr) << "no selected note has a pitch curve";
    EXPECT_TRUE (store().getNotes().size() == 4u && ! store().canUndo()) << "the press itself changes nothing";

    // Runs the callback stored on the item, which is where the deletion happens; until now the
    // notes were untouched.
    rows.front().action();

    ASSERT_EQ (store().getNotes().size(), 1u);
    EXPECT_EQ (store().getNotes().front().id, other);
    EXPECT_TRUE (roll->noteSelection.selectedNoteIds.empty());
    EXPECT_EQ (undoSteps(), 1);
}

// One selected note carries a pitch curve, so "Convert to Standard MIDI" is now part of the menu,
// unlike in the test above.
TEST_F (RollRightButtonPress, TheSelectionMenusItemsCarryTheirOwnIdsAndDeleteLeavesNoPrimaryNote)
{
    NoteData curved = makeNote (64, 3.0, 1.0);
    curved.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 1.0) };
    const int a = add (makeNote (60, 1.0, 1.0));
    const int b = add (makeNote (62, 2.0, 1.0));
    const int c = add (curved);
    const int other = add (makeNote (70, 8.0, 1.0));
    roll->noteSelection.selectedNoteIds = { a, b, c };
    roll->noteSelection.primaryNoteId = other;   // primary, but not among the selected
    roll->expressionPanel.expressionTab = 1;

    press ({ xOfBeat (2.5), yOfPitch (62) });
    ASSERT_EQ (shownMenus.size(), 1u);

    // Asks the registry for the key's label instead of writing the letter out, so the expected
    // texts follow whatever the action is bound to.
    const auto key = [] (ShortcutAction action) { return ShortcutRegistry::instance().getKeyLabel (action); };
    // Ids with texts in the order shown. The ids do not rise down the menu (14 follows 1), so
    // neither can be worked out from an item's position.
    const std::vector<std::pair<int, juce::String>> expected {
        { 1, "Delete 3 notes" }, { 14, "Copy  (Ctrl+C)" }, { 15, "Cut  (Ctrl+X)" }, { 16, "Paste  (Ctrl+V)" },
        { 2, "Arpeggiate 3 notes" }, { 13, "Strum 3 notes  (Ctrl+" + key (ShortcutAction::strum) + ")" },
        { 3, "Join 3 notes  (" + key (ShortcutAction::quickJoin) + ")" },
        { 4, "Tune 3 notes  (" + key (ShortcutAction::tune) + " / Ctrl+" + key (ShortcutAction::tune) + ")" },
        { 5, "Ghost 3 notes" }, { 6, "Simplify Pitch Points  (Ctrl+Q)" }, { 21, "Simplify Pressure Points  (Ctrl+Q)" },
        { 9, "Set Pitch..." }, { 7, "Change Design (3 notes)..." }, { 8, "Reset Color" },
        { 10, "Detuned Unison...  (" + key (ShortcutAction::unison) + ")" }, { 11, "Flip Vertical" },
        { 12, "Flip Horizontal (Reverse)" }, { 26, "Time-Stretch (BPM match)..." },
        { 20, "Chop...  (" + key (ShortcutAction::chop) + ")" }, { 25, "Save as Pattern..." }, { 21, "Convert to Standard MIDI" },
    };
    std::vector<std::pair<int, juce::String>> shown;
    for (const auto& row : shownMenus.front())
        shown.emplace_back (row.id, row.text);
    // Comparing the whole lists makes an added, missing, renamed or moved item fail, and not only
    // a wrong id.
    EXPECT_EQ (shown, expected);

    findRow (shownMenus.front(), "Delete 3 notes")->action();
    ASSERT_EQ (store().getNotes().size(), 1u);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, -1) << "Delete clears the primary note whichever it was";
}

// The copied notes start at 4 and 5. Pasted at the playhead on beat 10, the earliest lands on 10
// and the other keeps its distance of one beat, giving 11.
TEST_F (RollRightButtonPress, CopyThenPasteLandsTheNotesAtThePlayheadAndSelectsThem)
{
    const int a = add (makeNote (60, 4.0, 1.0));
    const int b = add (makeNote (64, 5.0, 1.0));
    roll->noteSelection.selectedNoteIds = { a, b };
    roll->playbackState.playheadMarkerBeat = 10.0;

    // Inside the selection's box, on no note: the menu still opens.
    press ({ xOfBeat (4.5), yOfPitch (62) });
    ASSERT_EQ (shownMenus.size(), 1u);
    findRow (shownMenus.back(), "Copy  (Ctrl+C)")->action();
    EXPECT_EQ (roll->clipboards->noteClipboard.size(), 2u);
    // Cleared after Copy, so the single step counted at the end is the paste.
    store().clearUndoHistory();

    press ({ xOfBeat (4.5), yOfPitch (60) });
    ASSERT_EQ (shownMenus.size(), 2u);
    // Whether a row is enabled was copied when its menu was shown. The effect of Copy can
    // therefore only be seen in a menu opened afterwards.
    const auto* paste = findRow (shownMenus.back(), "Paste  (Ctrl+V)");
    ASSERT_TRUE (paste != nullptr && paste->enabled);
    paste->action();

    // A multiset ignores the order in which the store keeps the notes but still counts two that
    // start on the same beat.
    std::multiset<double> starts;
    for (const auto& note : store().getNotes())
        starts.insert (note.startBeat);
    EXPECT_EQ (starts, (std::multiset<double> { 4.0, 5.0, 10.0, 11.0 }));
    EXPECT_EQ (roll->noteSelection.selectedNoteIds.size(), 2u);
    // Two notes are selected and the original is not among them, so the selection has moved to the
    // pasted notes.
    EXPECT_EQ (roll->noteSelection.selectedNoteIds.count (a), 0u);
    EXPECT_EQ (undoSteps(), 1);
}

// With an empty selection the press falls to the note under it, which spans beats 1 to 3 and is
// hit in the middle.
TEST_F (RollRightButtonPress, AGhostedNoteWithNothingSelectedOffersItsOwnMenu)
{
    NoteData ghost = makeNote (60, 1.0, 2.0);
    ghost.ghosted = true;
    const int id = add (ghost);
    store().clearUndoHistory();

    press ({ xOfBeat (2.0), yOfPitch (60) });

    ASSERT_EQ (shownMenus.size(), 1u);
    ASSERT_EQ (shownMenus.front().size(), 2u);
    EXPECT_EQ (shownMenus.front()[0].text, "Unghost Note");
    EXPECT_EQ (shownMenus.front()[1].text, "Delete Note");
    // The menu takes the place of the eraser. Had a stroke started too, moving the mouse could
    // wipe notes behind the menu.
    EXPECT_FALSE (roll->gesture->eraseStrokeActive);
    EXPECT_FALSE (store().canUndo());

    // Choosing the item also makes the note primary, although nothing was selected before.
    shownMenus.front()[0].action();
    EXPECT_FALSE (stored (id).ghosted);
    EXPECT_EQ (roll->noteSelection.primaryNoteId, id);
    EXPECT_EQ (undoSteps(), 1);
}

// Neither mode opens a menu on the press itself. Mode 0 marks the menu pending in the gesture,
// mode 1 records a deferred request with the time of the press.
TEST_F (RollRightButtonPress, APencilPressArmsTheNoteMenuOrInQuickDeleteModeAHold)
{
    const int selected = add (makeNote (60, 1.0, 1.0));
    const int pressed = add (makeNote (64, 4.0, 2.0));

    for (const int mode : { 0, 1 })
    {
        SCOPED_TRACE ("right-click mode " + std::to_string (mode));
        UserSettings::instance().setRightClickMode (mode);
        // Everything the press writes is set back for each mode, or the second round could pass on
        // what the first left behind. The other note starts out selected, so the press has to move
        // the selection.
        roll->noteSelection.selectedNoteIds = { selected };
        roll->noteSelection.primaryNoteId = selected;
        roll->gesture->pendingNoteMenu = {};
        roll->menuRequests->deferredNoteMenu = false;
        roll->menuRequests->deferredNoteMenuMs = 0;

        press ({ xOfBeat (5.0), yOfPitch (64) });

        EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { pressed });
        EXPECT_EQ (roll->noteSelection.primaryNoteId, pressed);
        EXPECT_EQ (roll->gesture->pendingNoteMenu.active, mode == 0);
        EXPECT_EQ (roll->menuRequests->deferredNoteMenu, mode == 1);
        // 5000 is PressClock's time, stored as the moment the hold began; in mode 0 the field
        // stays at 0.
        EXPECT_EQ (roll->menuRequests->deferredNoteMenuMs, mode == 1 ? 5000 : 0);
    }

    EXPECT_TRUE (shownMenus.empty());
    // Both notes remain, so in mode 1 too the press alone erases nothing.
    EXPECT_EQ (store().getNotes().size(), 2u);
}

// The note runs from beat 4 to 6, so its middle point at 0.5 lies on beat 5, where the press goes.
// That is point index 1.
TEST_F (RollRightButtonPress, APitchPointPressArmsThePointMenuOrInQuickDeleteModeItsDeferredMenu)
{
    const int id = add (makeNote (60, 4.0, 2.0, { { 0.0, 0.0 }, { 0.5, 0.0 }, { 1.0, 0.0 } }));
    const juce::Point<float> at { xOfBeat (5.0), yOfPitch (60) };
    auto& requests = *roll->menuRequests;

    for (const int mode : { 0, 1 })
    {
        SCOPED_TRACE ("right-click mode " + std::to_string (mode));
        UserSettings::instance().setRightClickMode (mode);
        roll->gesture->pendingPointMenu = {};
        requests.deferredPointMenu = false;
        // -1 stands for none, because 0 is a valid point index.
        requests.deferredPointMenuNoteId = requests.deferredPointMenuIndex = -1;
        requests.deferredPointMenuMs = 0;

        press (at);

        EXPECT_EQ (roll->gesture->pendingPointMenu.active, mode == 0);
        EXPECT_EQ (requests.deferredPointMenu, mode == 1);
        EXPECT_EQ (requests.deferredPointMenuNoteId, mode == 1 ? id : -1);
        EXPECT_EQ (requests.deferredPointMenuIndex, mode == 1 ? 1 : -1);
        EXPECT_EQ (requests.deferredPointMenuMs, mode == 1 ? 5000 : 0);
        if (mode == 1)   // the press lands on whole pixels
        {
            EXPECT_LT (juce::Point<float> (requests.deferredPointMenuX, requests.deferredPointMenuY).getDistanceFrom (at), 1.0f);
        }
    }

    EXPECT_TRUE (shownMenus.empty());
    EXPECT_EQ (store().getNotes().front().pitchPoints.size(), 3u);
}

// Two presses on the same empty spot: the first finds nothing near and starts the eraser, the
// second finds a camera point and removes that instead.
TEST_F (RollRightButtonPress, OnEmptyGridTheEraserStartsUnlessACameraPointLiesNear)
{
    const int id = add (makeNote (60, 1.0, 1.0));
    roll->noteSelection.selectedNoteIds = { id };
    const juce::Point<float> empty (xOfBeat (10.0), yOfPitch (50));

    press (empty);
    EXPECT_TRUE (roll->noteSelection.selectedNoteIds.empty());
    EXPECT_TRUE (roll->gesture->eraseStrokeActive);
    // The stroke is running but has erased nothing yet, so it has not taken an undo step.
    EXPECT_FALSE (roll->gesture->erasePushedUndo);
    // No release is sent, so the stroke is ended by hand; otherwise the last check would see this
    // one.
    roll->gesture->eraseStrokeActive = false;

    // A camera point 10 px from the press goes instead; one 20 px away stays.
    const float centreY = static_cast<float> (RollCoordinateSteps { *roll }.getGridArea().getCentreY());
    // A camera value counts rows above the grid's centre, so y = centreY - value * kRowHeight.
    // Solved for y = empty.y + 10, this puts the near point exactly 10 px below the press, at the
    // same beat. The far one lies ten beats to the right.
    PitchPoint near (10.0, (centreY - (empty.y + 10.0f)) / kRowHeight), far (20.0, 0.0);
    roll->followCamera->cameraPath = { near, far };
    // Starts at 0 so that the -1 expected below can only come from the removal.
    roll->gesture->cameraSelectedKey = 0;

    press (empty);
    ASSERT_EQ (roll->followCamera->cameraPath.size(), 1u);
    EXPECT_EQ (roll->followCamera->cameraPath.front().time, 20.0);
    EXPECT_EQ (roll->gesture->cameraSelectedKey, -1);
    EXPECT_FALSE (roll->gesture->eraseStrokeActive);
}

// The note's first point is pressed, then its middle one. The first is kept, yet both presses
// start the pressure eraser.
TEST_F (RollRightButtonPress, InThePressureLaneOnlyLaterPointsAreRemovedButTheEraserAlwaysStarts)
{
    NoteData note = makeNote (60, 1.0, 4.0);
    note.pressurePoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.5), PitchPoint (1.0, 0.0) };
    const int id = add (note);
    // Layer 2 is the pressure lane; the press then works on pressurePoints and not on the note.
    roll->quickSettings.curveLayer = 2;
    store().clearUndoHistory();

    // Value 0 lies on the centre of the note's row, value 1 five rows above it.
    press ({ xOfBeat (1.0), yOfPitch (60) });
    EXPECT_EQ (stored (id).pressurePoints.size(), 3u);
    EXPECT_TRUE (roll->gesture->pressureEraseStroke.active);
    EXPECT_FALSE (store().canUndo());

    roll->gesture->pressureEraseStroke = {};
    // The middle point: beat 1 + 0.5 * 4 = 3, and value 0.5 of five rows is 2.5 rows above the
    // note's row.
    press ({ xOfBeat (3.0), yOfPitch (60) - 2.5f * kRowHeight });
    EXPECT_EQ (stored (id).pressurePoints.size(), 2u);
    EXPECT_TRUE (roll->gesture->pressureEraseStroke.active);
    // Removing the point by the press is an undo step of its own. The stroke's flag stays clear,
    // as the stroke itself has erased nothing so far.
    EXPECT_FALSE (roll->gesture->pressureEraseStroke.undoTaken);
    EXPECT_EQ (undoSteps(), 1);
}

// The press deletes at once and leaves the erase stroke active, so a drag that follows can go on
// erasing.
TEST_F (RollRightButtonPress, TheStampToolDeletesTheNoteUnderThePressAndKeepsErasing)
{
    const int id = add (makeNote (60, 1.0, 2.0));
    roll->noteSelection.primaryNoteId = id;
    roll->tool = PianoRollTool::stamp;
    store().clearUndoHistory();

    press ({ xOfBeat (2.0), yOfPitch (60) });

    EXPECT_TRUE (store().getNotes().empty());
    EXPECT_EQ (roll->noteSelection.primaryNoteId, -1);
    EXPECT_TRUE (roll->gesture->eraseStrokeActive);
    EXPECT_TRUE (roll->stamp->stampOtherGesture);
    EXPECT_EQ (undoSteps(), 1);
}

// The notes span beats 1 to 2 and 3 to 4. Joined, they make one note from 1 to 4, so its length is
// 3 and includes the gap.
TEST_F (RollRightButtonPress, ThePointToolOffASelectionOfSeveralNotesOffersOnlyJoinPointsWhichJoinsThem)
{
    const int a = add (makeNote (60, 1.0, 1.0));
    const int b = add (makeNote (64, 3.0, 1.0));
    roll->tool = PianoRollTool::point;
    roll->noteSelection.selectedNoteIds = { a, b };
    roll->noteSelection.primaryNoteId = a;
    store().clearUndoHistory();

    // Right of both notes and of the selection's box.
    press ({ xOfBeat (10.0), yOfPitch (70) });

    ASSERT_EQ (shownMenus.size(), 1u);
    ASSERT_EQ (shownMenus.front().size(), 1u);
    EXPECT_EQ (shownMenus.front().front().text,
               "Join Points (" + ShortcutRegistry::instance().getKeyLabel (ShortcutAction::quickJoin) + ")");
    EXPECT_TRUE (shownMenus.front().front().enabled);
    // Offering the menu must not start the eraser as well, though the press lies on empty grid.
    EXPECT_FALSE (roll->gesture->eraseStrokeActive);
    EXPECT_EQ (store().getNotes().size(), 2u);

    shownMenus.front().front().action();

    ASSERT_EQ (store().getNotes().size(), 1u);
    const auto joined = store().getNotes().front();
    EXPECT_DOUBLE_EQ (joined.startBeat, 1.0);
    EXPECT_DOUBLE_EQ (joined.lengthBeats, 3.0);
    EXPECT_EQ (undoSteps(), 1);
}

// Goes through the menu and the prompt to the notes. The prompt is replaced by a hook, so one
// opened question can be answered several times: first in ways that must change nothing, then with
// a real pitch.
TEST_F (RollRightButtonPress, TheSelectionMenusSetPitchAsksForNoteAndCentsAndLandsEveryNoteOnTheTarget)
{
    const int plain = add (makeNote (60, 1.0, 1.0));
    const int curved = add (makeNote (62, 3.0, 1.0, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 1.0) }));
    roll->noteSelection.selectedNoteIds = { plain, curved };

    juce::String message, initialText;
    std::function<void (bool, const juce::String&)> answer;
    roll->getNoteToolState().askSetPitchTarget = [&] (const juce::String& m, const juce::String& initial,
                                                      std::function<void (bool, const juce::String&)> done)
    {
        message = m;
        initialText = initial;
        // The roll's callback is kept instead of called, which leaves the question open until the
        // test answers it.
        answer = std::move (done);
    };

    press ({ xOfBeat (1.5), yOfPitch (60) });
    ASSERT_EQ (shownMenus.size(), 1u);
    const auto* setPitch = findRow (shownMenus.front(), "Set Pitch...");
    ASSERT_NE (setPitch, nullptr);
    setPitch->action();

    ASSERT_TRUE (answer != nullptr) << "the prompt opened";
    EXPECT_FALSE (roll->panelFlags.setPitchPanelOpen);
    EXPECT_EQ (message, "Enter target pitch for all points in 2 notes:\n(e.g. G#5, C4 +40, Eb3 -20)");
    // Key 60 is written C5 here, so C4 is key 48; the target below depends on this naming.
    EXPECT_EQ (initialText, "C5") << "the first selected note's pitch";
    store().clearUndoHistory();

    // ok is the button: true for OK, false for Cancel. The cancelled case holds a valid pitch, so
    // only the button can have stopped it.
    struct Case
    {
        const char* typed;
        bool ok;
    };

    // Text that does not parse, and Cancel, change nothing and leave no undo step.
    for (const auto& c : { Case { "xyz", true }, Case { "C4 +40", false } })
    {
        SCOPED_TRACE (c.typed);
        answer (c.ok, c.typed);
        EXPECT_EQ (stored (plain).noteNumber, 60);
        EXPECT_DOUBLE_EQ (stored (curved).pitchPoints[1].value, 1.0);
        EXPECT_FALSE (store().canUndo());
    }

    // C4 +40 is 48.4: the plain note lands on key 48, each point of the curved note on 48.4 - 62.
    answer (true, " C4 +40 ");
    EXPECT_EQ (stored (plain).noteNumber, 48);
    // A note with a curve keeps its key; its points move instead: 48.4 - 62 = -13.6 semitones.
    EXPECT_EQ (stored (curved).noteNumber, 62);
    ASSERT_EQ (stored (curved).pitchPoints.size(), 2u);
    for (const auto& point : stored (curved).pitchPoints)
        EXPECT_NEAR (point.value, -13.6, 1e-9);
    // Two notes changed in one step, and the two earlier answers added none.
    EXPECT_EQ (undoSteps(), 1);
}

// Only the fourth of the five notes is ghosted. One ghosted note is enough for the item to read
// "Unghost"; once all are plain it reads "Ghost".
TEST_F (RollRightButtonPress, TheSelectionsGhostItemUnghostsAMixedSelectionAndGhostsAnUnghostedOneInOneStepEach)
{
    std::set<int> ids;
    for (int k = 0; k < 5; ++k)
    {
        auto note = makeNote (60 + k, 1.0 + k, 1.0);
        note.ghosted = k == 3;
        ids.insert (add (note));
    }
    roll->noteSelection.selectedNoteIds = ids;
    store().clearUndoHistory();

    struct Step { const char* item; bool ghostedAfter; };
    for (const auto& step : { Step { "Unghost 5 notes", false }, Step { "Ghost 5 notes", true } })
    {
        shownMenus.clear();
        // The roll draws and hit-tests its own copy of the notes. The sync brings in the flags the
        // previous round changed, so the menu is built from them.
        roll->syncNotesFromModel();
        press ({ xOfBeat (1.5), yOfPitch (60) });
        ASSERT_EQ (shownMenus.size(), 1u) << step.item;
        const auto* row = findRow (shownMenus.front(), step.item);
        ASSERT_NE (row, nullptr) << step.item;
        row->action();
        // Ends the press before the next round starts a new one.
        roll->mouseUp (event ({ xOfBeat (1.5), yOfPitch (60) }, { xOfBeat (1.5), yOfPitch (60) }, {}));

        for (const auto& note : store().getNotes())
            EXPECT_EQ (note.ghosted, step.ghostedAfter) << step.item << ", note " << note.noteNumber;
    }
    EXPECT_EQ (undoSteps(), 2);
}
