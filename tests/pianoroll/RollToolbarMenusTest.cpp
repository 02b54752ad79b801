// The toolbar's grid and snapping menus: opened by presses on their buttons after a paint, walked
// item by item, and answered as a chosen item would be.
#include "RollGestureSupport.h"

#include "pianoroll/mouse/RollMouseHandlers.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/tools/RollToolCommands.h"

#include <functional>

#include <map>

using namespace RollTestSupport;

namespace
{
// What the tests need from a menu item, copied out so that it outlives the menu and the iterator
// it was read from.
struct MenuItem
{
    juce::String text;
    bool enabled = false, ticked = false;
};

/** Every item of the menu and its submenus by id; separators and submenu headers left out. */
std::map<int, MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::map<int, MenuItem> items;
    // The second argument makes the iterator enter submenus. All levels share one map, so an id
    // used twice would keep the later item.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID != 0)
            items[item.itemID] = { item.text, item.isEnabled, item.isTicked };
    }
    return items;
}

juce::StringArray subMenuNames (const juce::PopupMenu& menu)
{
    // The iterator is not recursive here, so the names are those of the top level, in menu order.
    juce::StringArray names;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr)
            names.add (it.getItem().text);
    return names;
}

/** A roll whose menus are caught instead of opened in a window. */
class MenuRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::panelFlags;

    // Takes the place of the real menu window. The callback is kept and not called, so a test
    // plays the user's choice later by calling answer with an item id.
    void showRollMenu (juce::PopupMenu menu, juce::Point<int> at, int minimumWidth, std::function<void (int)> onResult) override
    {
        shown = std::move (menu);
        shownAt = at;
        shownWidth = minimumWidth;
        answer = std::move (onResult);
        ++opened;
    }

    juce::PopupMenu shown;
    juce::Point<int> shownAt;
    // The count shows whether a press opened a menu at all; shown keeps the last menu and would
    // not reveal that by itself.
    int shownWidth = 0, opened = 0;
    std::function<void (int)> answer;
};

class ToolbarMenus : public ProcessorRollTest<MenuRoll>
{
protected:
    // The roll keeps its own copy of the notes, so a test that changes this store directly must
    // call syncNotesFromModel before the roll can act on the change.
    NoteSequence& store() { return sequence(); }

    void addNotes (int count, bool ghosted)
    {
        // The notes rise by a semitone and a beat each, starting from 60 at beat 0. A second call
        // starts from there again, so its notes lie over the first ones.
        for (int i = 0; i < count; ++i)
        {
            const int id = store().addNote (makeNote (60 + i, i, 1.0));
            if (ghosted)
                store().setNoteGhosted (id, true);
        }
        // Synced once after the loop, when ghosting is done too, so the roll sees the finished
        // notes.
        roll->syncNotesFromModel();
    }

    void press (juce::Point<float> at)
    {
        // The paint places the toolbar buttons' rectangles, which the press is then tested
        // against. Without it a press would meet empty or outdated ones.
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        {
            // The inner block ends the Graphics before the press, so drawing is finished by then.
            juce::Graphics g (image);
            roll->paint (g);
        }
        const auto now = juce::Time::getCurrentTime();
        roll->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                           0.0f, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(), now, at, now, 1, false });
    }

    /** The grid button: 27 x 18 px at x 6, centred in the 52 px toolbar row. */
    void openGridMenu() { press ({ 15.0f, 26.0f }); }
};
} // namespace

TEST_F (ToolbarMenus, theGridButtonOpensTheGridMenuAtItsBottomLeftCorner)
{
    openGridMenu();
    ASSERT_EQ (roll->opened, 1);
    EXPECT_EQ (roll->shownWidth, 150);
    // The 18 px button centred in 52 px runs from y 17 to 35, and its left edge is at x 6, so (6,
    // 35) is its bottom left corner.
    EXPECT_EQ (roll->shownAt, juce::Point<int> (6, 35));
    EXPECT_EQ (subMenuNames (roll->shown), juce::StringArray ({ "Grid Division", "Time Signature  (4/4)", "Pitch Division  (12-TET)" }));
}

TEST_F (ToolbarMenus, ghostNoteItemsCountTheGhostsAndDeleteThemInOneUndoStep)
{
    {
        SCOPED_TRACE ("no ghosts: both ghost items are disabled");
        addNotes (2, false);
        openGridMenu();
        const auto items = itemsOf (roll->shown);
        EXPECT_FALSE (items.at (19).enabled);
        EXPECT_FALSE (items.at (28).enabled);
        EXPECT_EQ (items.at (28).text, "Delete All Ghost Notes");
    }
    addNotes (5, true);
    // A ghost is selected on purpose here: after the deletion its id no longer names a note, so
    // the selection must be emptied with it.
    roll->noteSelection.selectedNoteIds = { roll->getLocalNotes().back().id };
    roll->noteSelection.primaryNoteId = roll->getLocalNotes().back().id;
    openGridMenu();
    const auto items = itemsOf (roll->shown);
    EXPECT_TRUE (items.at (19).enabled);
    ASSERT_TRUE (items.at (28).enabled);
    EXPECT_EQ (items.at (28).text, "Delete All Ghost Notes (5)");

    // Adding the notes may have left steps of its own, so the counts below are taken relative to
    // this one.
    const auto undoBefore = store().getUndoCount();
    // Goes through the caught callback, as a click on the item would. Of the 7 notes the 5 ghosts
    // go and the 2 plain ones stay.
    roll->answer (28);
    EXPECT_EQ (store().getNotes().size(), 2u);
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
    EXPECT_TRUE (roll->noteSelection.selectedNoteIds.empty());
    EXPECT_EQ (roll->noteSelection.primaryNoteId, -1);
    store().undo();
    EXPECT_EQ (store().getNotes().size(), 7u);

    // The undo changed the store behind the roll's copy, which has to hold the five restored
    // ghosts again before the next command works on them.
    roll->syncNotesFromModel();
    RollMouseHandlers { *roll }.handleGridMenuResult (19);
    int ghosts = 0;
    for (const auto& n : store().getNotes())
        ghosts += n.ghosted ? 1 : 0;
    EXPECT_EQ (ghosts, 0);
    // The undo brought the count back to undoBefore, so one more step gives undoBefore + 1 again,
    // not + 2.
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1) << "unghosting is one more step after the undo";
}

TEST_F (ToolbarMenus, gridDivisionsFollowTheTripletGrid)
{
    // Both tables use the same ids; Bar and Beat keep their names, and the four finer divisions
    // gain a T in the triplet grid.
    const std::map<int, juce::String> quad { { 61, "Bar" }, { 62, "Beat" }, { 63, "1/8" }, { 64, "1/16" }, { 65, "1/32" }, { 66, "1/64" } };
    const std::map<int, juce::String> triplet { { 61, "Bar" }, { 62, "Beat" }, { 63, "1/8T" }, { 64, "1/16T" }, { 65, "1/32T" }, { 66, "1/64T" } };
    for (const bool on : { false, true })
    {
        roll->gridState.tripletGrid = on;
        const auto items = itemsOf (RollMouseHandlers { *roll }.buildGridMenu());
        for (const auto& [id, text] : on ? triplet : quad)
            EXPECT_EQ (items.at (id).text, text) << id;
        EXPECT_EQ (items.at (1).ticked, ! on);
        EXPECT_EQ (items.at (2).ticked, on);
    }
    RollMouseHandlers { *roll }.handleGridMenuResult (64);
    // The division is the id less 61, so 64 gives 3 and 60 gives -1.
    EXPECT_EQ (roll->gridState.gridDivision, 3);
    EXPECT_TRUE (itemsOf (RollMouseHandlers { *roll }.buildGridMenu()).at (64).ticked);
    EXPECT_FALSE (itemsOf (RollMouseHandlers { *roll }.buildGridMenu()).at (60).ticked);
    RollMouseHandlers { *roll }.handleGridMenuResult (60);
    EXPECT_EQ (roll->gridState.gridDivision, -1);
}

TEST_F (ToolbarMenus, timeSignatureItemsTickOnlyWithoutTheHost)
{
    processor->timeSigFollowHost = true;
    // Numerator and denominator travel as one packed value, so the two are read together. Zero
    // stands for no host meter, as the end of this test uses it.
    processor->hostTimeSignaturePacked.store (packTimeSignature (7, 8));
    auto items = itemsOf (RollMouseHandlers { *roll }.buildGridMenu());
    EXPECT_EQ (items.at (700).text, "Auto (follow host)  -  host is 7/8");
    EXPECT_TRUE (items.at (700).ticked);
    // While the host is followed none of the fixed meters is ticked, whichever one the roll holds.
    for (int id = 701; id <= 712; ++id)
        EXPECT_FALSE (items.at (id).ticked) << id;

    // Item 700 is a switch: it turns following off here and on again further down. It is off
    // before 6/8 is chosen, so the chosen meter and not the host's 7/8 is in force.
    RollMouseHandlers { *roll }.handleGridMenuResult (700);
    EXPECT_FALSE (processor->timeSigFollowHost);
    RollMouseHandlers { *roll }.handleGridMenuResult (709);   // 6/8
    EXPECT_EQ (roll->gridState.timeSigNumerator, 6);
    EXPECT_EQ (roll->gridState.timeSigDenominator, 8);
    EXPECT_EQ (processor->getTimeSignature().numerator, 6);
    items = itemsOf (RollMouseHandlers { *roll }.buildGridMenu());
    EXPECT_TRUE (items.at (709).ticked);

    RollMouseHandlers { *roll }.handleGridMenuResult (700);
    EXPECT_TRUE (processor->timeSigFollowHost);
    // The host value is still the 7/8 stored at the start, so the roll's own 6/8 gives way without
    // waiting for a new report from the host.
    EXPECT_EQ (roll->gridState.timeSigNumerator, 7) << "following the host takes its meter at once";

    processor->hostTimeSignaturePacked.store (0);
    EXPECT_EQ (itemsOf (RollMouseHandlers { *roll }.buildGridMenu()).at (700).text, "Auto (follow host)  -  no host meter");
}

TEST_F (ToolbarMenus, pitchDivisionItemsMarkTheCurrentDivision)
{
    roll->gridState.edoDivision = 19;
    auto items = itemsOf (RollMouseHandlers { *roll }.buildGridMenu());
    // The current division carries a check mark in its text and leaves the ticked flag unset. The
    // mark is outside ASCII, so the literal has to go through fromUTF8.
    EXPECT_EQ (items.at (41).text, juce::String::fromUTF8 ("19-EDO  \xe2\x9c\x93"));
    EXPECT_EQ (items.at (40).text, "12-TET (Standard)");
    EXPECT_FALSE (items.at (41).ticked);
    EXPECT_TRUE (subMenuNames (RollMouseHandlers { *roll }.buildGridMenu()).contains ("Pitch Division  (19-EDO)"));
    // Choosing the division already in use leaves it as it is, unlike the switch for following the
    // host.
    RollMouseHandlers { *roll }.handleGridMenuResult (41);
    EXPECT_EQ (roll->gridState.edoDivision, 19);
    RollMouseHandlers { *roll }.handleGridMenuResult (42);
    EXPECT_EQ (roll->gridState.edoDivision, 24);
}

TEST_F (ToolbarMenus, snappingMenuTogglesEachSnap)
{
    auto items = itemsOf (RollMouseHandlers { *roll }.buildSnappingMenu());
    EXPECT_EQ (items.at (1).text, "Time Snapping  (On)");
    EXPECT_EQ (items.at (2).text, "Pitch Snapping  (On)");
    EXPECT_EQ (items.at (3).text, "Tuning Snap...");
    RollMouseHandlers { *roll }.handleSnappingMenuResult (1);
    // The first item flips a flag at once, while the third opens a panel and so leaves the
    // snapping flags alone.
    RollMouseHandlers { *roll }.handleSnappingMenuResult (3);
    EXPECT_FALSE (roll->gridState.timeSnap);
    EXPECT_TRUE (roll->panelFlags.tuningSnapPanelOpen);
    EXPECT_EQ (itemsOf (RollMouseHandlers { *roll }.buildSnappingMenu()).at (1).text, "Time Snapping  (Off)");

    const auto button = roll->toolbarState->playbackStripBounds.snappingButtonBounds;
    if (! button.isEmpty())
    {
        press (button.getCentre());
        EXPECT_EQ (roll->shownWidth, 180);
    }
}

TEST_F (ToolbarMenus, theSnappingButtonOpensItsMenuOverTheNonSettingsPanelsOnly)
{
    const int id = store().addNote (makeNote (60, 0.0, 1.0));
    roll->syncNotesFromModel();

    // menu tells whether the press should reach the snapping button with that panel open. isOpen
    // is read only where it should, so the other rows simply return true.
    struct Case { const char* panel; std::function<void()> open; std::function<bool()> isOpen; bool menu; };
    // A reference, so assigning to it in the loop resets the roll's own flags.
    auto& flags = roll->panelFlags;
    const Case cases[] = {
        { "none", [] {}, [] { return true; }, true },
        { "Export", [&] { roll->openExportPanelFromMenu(); }, [&] { return flags.exportPanelOpen; }, true },
        { "Note Design", [&] { RollToolCommands { *roll }.openNoteDesignFor (id); }, [&] { return flags.noteDesignOpen; }, true },
        { "shortcut overlay", [&] { flags.shortcutOverlayOpen = true; }, [&] { return flags.shortcutOverlayOpen; }, true },
        { "Design", [&] { roll->openDesignPanel(); }, [] { return true; }, false },
        { "Preferences", [&] { roll->openPreferencesPanel(); }, [] { return true; }, false },
        { "Playback Settings", [&] { flags.playbackSettingsPanelOpen = true; }, [] { return true; }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.panel);
        // Closes whatever the previous row opened. The quick start flag is cleared separately,
        // since the default state may leave it pending and that could come before the press.
        flags = RollPanelFlags {};
        flags.quickStartPending = false;
        c.open();
        // Reset after the panel is opened, so that only a menu opened by the press is counted.
        roll->opened = 0;

        // The press paints first, so the button's rectangle is the one on screen with the panel open.
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        {
            juce::Graphics g (image);
            roll->paint (g);
        }
        const auto button = roll->toolbarState->playbackStripBounds.snappingButtonBounds;
        // An empty rectangle would send the press to a meaningless point, and the rows that expect
        // no menu would then pass for the wrong reason.
        ASSERT_FALSE (button.isEmpty());
        press (button.getCentre());

        EXPECT_EQ (roll->opened, c.menu ? 1 : 0);
        if (c.menu)
        {
            EXPECT_EQ (roll->shownWidth, 180);
            EXPECT_TRUE (c.isOpen()) << "the menu took the click; the panel stays open";
        }
    }
}
