// The right-click menu of one note: its items for one and for several selected notes, and what the
// chosen ids do to the notes, one undo step each.
#include "RollGestureSupport.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/core/RollClipboards.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/tools/BakedSliceCurve.h"
#include "theme/ThemeManager.h"

#include <gtest/gtest.h>
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/core/RollNoteQueries.h"

using namespace RollTestSupport;

namespace
{
// The tests drive the note menu without putting a popup on screen: the roll subclass captures the
// finished menu and its result callback, and the tests read the items and call the callback with
// an id themselves. A fixture readies the selection and the pending request, has the roll build
// its menu, and flattens it into plain rows. Choosing an id runs the real command, whose effect is
// then read from the sequence, the selection or the roll's state. A menu has to be opened before
// an id is chosen, since the callback belongs to the menu opened last.
class MenuRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::clipboards;
    using PianoRollEditor::toolbarState;
    using PianoRollEditor::playbackState;
    using PianoRollEditor::followCamera;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::noteDesignPanel;

    // Returns at once instead of waiting for a click, so a test decides when, and with which id,
    // the result arrives. The position and the integer play no part here.
    void showRollMenu (juce::PopupMenu menu, juce::Point<int>, int, std::function<void (int)> onResult) override
    {
        shown = std::move (menu);
        choose = std::move (onResult);
    }

    // Keeps the last captured menu until another replaces it, so a test that expects no menu has
    // to empty it first.
    juce::PopupMenu shown;
    std::function<void (int)> choose;
};

struct Row
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

// Flattens the menu into rows in menu order. Separators and the entries that merely open a submenu
// are dropped, while the items inside submenus are kept, so a test can look up an item wherever it
// sits.
std::vector<Row> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    // The true makes the iterator descend into submenus; without it their items would be missing
    // from the rows.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator && item.subMenu == nullptr)
            rows.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return rows;
}

// Matches the whole text exactly, including the double space before a shortcut. The result points
// into the given vector and is valid only while that vector lives; null means that no row has the
// text.
const Row* find (const std::vector<Row>& rows, const juce::String& text)
{
    for (const auto& row : rows)
        if (row.text == text)
            return &row;
    return nullptr;
}

class RollNoteMenu : public ProcessorRollTest<MenuRoll>
{
protected:
    /** Right-clicks the note in the middle (as the mouse handlers leave it) and opens the menu. */
    std::vector<Row> open (int noteId, double fraction = 0.5)
    {
        // The lookup below reads the roll's local copy of the notes, so notes just added to the
        // sequence have to be synced first.
        roll->syncNotesFromModel();
        const auto* note = RollNoteQueries { *roll }.findLocalNote (noteId);
        const float x = roll->beatToX (note->startBeat + fraction * note->lengthBeats);
        // A note outside the selection becomes the whole selection, while one already inside
        // leaves it alone. This is how a test picks between a command on one note and on several.
        if (roll->noteSelection.selectedNoteIds.count (noteId) == 0)
        {
            roll->noteSelection.selectedNoteIds = { noteId };
            roll->noteSelection.primaryNoteId = noteId;
        }
        roll->gesture->pendingNoteMenu = { true, noteId, x };
        roll->showNoteContextMenu();
        return rowsOf (roll->shown);
    }

    /** Opens the note's menu, chooses the id and returns how many undo steps it took. */
    int choose (int noteId, int id)
    {
        open (noteId);
        // Counted after the menu is open, so the difference covers the chosen command alone.
        const auto before = sequence().getUndoCount();
        roll->choose (id);
        return (int) (sequence().getUndoCount() - before);
    }
};
} // namespace

TEST_F (RollNoteMenu, TheItemsFollowTheSelectionSize)
{
    const int a = sequence().addNoteAt (60, 0.0, 1.0);
    const int b = sequence().addNoteAt (64, 0.0, 1.0);
    const int c = sequence().addNoteAt (67, 0.0, 1.0);

    auto rows = open (a);
    EXPECT_FALSE (roll->gesture->pendingNoteMenu.active) << "opening consumes the request";
    EXPECT_NE (find (rows, "Delete 1 note"), nullptr);
    EXPECT_NE (find (rows, "Arpeggiate 1 note"), nullptr);
    EXPECT_NE (find (rows, "Ghost 1 note"), nullptr);
    EXPECT_NE (find (rows, "Change Design..."), nullptr);
    for (const auto& row : rows)
        EXPECT_FALSE (row.text.startsWith ("Tune")) << row.text;
    EXPECT_FALSE (find (rows, "Paste  (Ctrl+V)")->enabled);
    EXPECT_FALSE (find (rows, "Paste Pitch")->enabled);
    EXPECT_FALSE (find (rows, "Polish Take")->enabled) << "no pitch curve anywhere";
    EXPECT_EQ (find (rows, "Convert to Standard MIDI"), nullptr);
    EXPECT_NE (find (rows, "LFO...  (Ctrl+L)"), nullptr);
    EXPECT_NE (find (rows, "Duplicate After"), nullptr);

    // Note a is part of this selection, so opening on it keeps all three and the texts count 3
    // notes.
    roll->noteSelection.selectedNoteIds = { a, b, c };
    roll->toolbarState->timeRangeShown = true;
    rows = open (a);
    EXPECT_NE (find (rows, "Delete 3 notes"), nullptr);
    EXPECT_NE (find (rows, "Tune 3 notes (JI)"), nullptr);
    EXPECT_NE (find (rows, "Change Design (3 notes)..."), nullptr);
    EXPECT_NE (find (rows, "Duplicate to Ruler Selection  (Smart-Linked)"), nullptr);

    // The id names a real note, so only the inactive flag can keep the menu from opening.
    roll->gesture->pendingNoteMenu = { false, a, 0.0f };
    // Drops the menu captured by the previous opening, whose items would otherwise still be
    // counted.
    roll->shown = {};
    roll->showNoteContextMenu();
    EXPECT_EQ (roll->shown.getNumItems(), 0) << "no request, no menu";
}

TEST_F (RollNoteMenu, OpacityTicksAndTheClickPlaceOnTheCurve)
{
    const int id = sequence().addNoteAt (60, 0.0, 4.0);
    // Point times are fractions of the note's length: over 4 beats, 0, 0.25 and 0.5 lie at beats
    // 0, 1 and 2.
    sequence().setPitchPoints (id, { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 0.0 } });
    NoteData look = *sequence().findNote (id);
    look.opacity = 0.75f;
    sequence().replaceNote (id, look);

    std::vector<Row> opacity;
    open (id);
    for (juce::PopupMenu::MenuItemIterator it (roll->shown, true); it.next();)
        if (it.getItem().itemID >= 30 && it.getItem().itemID <= 35)
            opacity.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
    ASSERT_EQ (opacity.size(), 6u);
    // Index 1 is the 75 percent entry, matching the opacity set above; the check after it makes
    // sure its neighbour is not ticked as well.
    EXPECT_TRUE (opacity[1].ticked);
    EXPECT_FALSE (opacity[0].ticked);
    EXPECT_TRUE (opacity[5].enabled);

    roll->syncNotesFromModel();
    const auto* note = RollNoteQueries { *roll }.findLocalNote (id);
    // Past the last point: LFO over the whole curve, no chop range.
    const auto past = RollCoreSteps { *roll }.makeNoteMenuContext (id, roll->beatToX (3.0));
    // Beat 3 is fraction 0.75, past the last point at 0.5. The segment then spans points 0 to 2,
    // and -1 marks the absent chop range.
    EXPECT_EQ (past.segmentStart, 0);
    EXPECT_EQ (past.segmentEnd, 2);
    EXPECT_EQ (past.chopStart, -1);
    EXPECT_EQ (past.chopEnd, -1);
    const auto inside = RollCoreSteps { *roll }.makeNoteMenuContext (id, roll->beatToX (note->startBeat + 1.5));
    // Beat 1.5 is fraction 0.375, between point 1 at 0.25 and point 2 at 0.5, so the segment
    // starts at 1 and the chop ends at 2.
    EXPECT_EQ (inside.segmentStart, 1);
    EXPECT_EQ (inside.chopEnd, 2);

    EXPECT_EQ (choose (id, 32), 1);
    EXPECT_FLOAT_EQ (sequence().findNote (id)->opacity, 0.5f);
}

TEST_F (RollNoteMenu, TheCommandsChangeNotesInOneUndoStepEach)
{
    // Copy Pitch then Paste Pitch.
    const int curved = sequence().addNoteAt (60, 0.0, 1.0);
    sequence().setPitchPoints (curved, { { 0.0, 2.0 }, { 1.0, 2.0 } });
    EXPECT_EQ (choose (curved, 40), 0);
    // The copied pitch is the note number plus the curve's value, 60 + 2 = 62. Copying leaves the
    // notes alone and so takes no undo step.
    EXPECT_DOUBLE_EQ (roll->clipboards->copiedPitch, 62.0);
    const int flat = sequence().addNoteAt (50, 4.0, 1.0);
    EXPECT_EQ (choose (flat, 15), 1);
    EXPECT_EQ (sequence().findNote (flat)->noteNumber, 62);

    // Duplicate After of beats 2..6 starts at 6; to a ruler selection at 16 it starts there.
    sequence().clearNotes();
    roll->noteSelection.selectedNoteIds.clear();
    const int first = sequence().addNoteAt (60, 2.0, 1.0);
    const int second = sequence().addNoteAt (64, 5.0, 1.0);
    roll->noteSelection.selectedNoteIds = { first, second };
    EXPECT_EQ (choose (first, 51), 1);
    auto notes = sequence().getNotes();
    ASSERT_EQ (notes.size(), 4u);
    // The selection is 4 beats long, so each copy moves by 4: from 2 to 6 and from 5 to 9.
    EXPECT_DOUBLE_EQ (notes[2].startBeat, 6.0);
    EXPECT_DOUBLE_EQ (notes[3].startBeat, 9.0);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, (std::set<int> { notes[2].id, notes[3].id }));

    // The previous command left the copies selected. Without this line, opening on the first note
    // would reduce the selection to that note alone.
    roll->noteSelection.selectedNoteIds = { first, second };
    roll->toolbarState->timeRangeShown = true;
    roll->toolbarState->timeRangeStart = 16.0;
    roll->toolbarState->timeRangeEnd = 20.0;
    EXPECT_EQ (choose (first, 52), 1);
    notes = sequence().getNotes();
    EXPECT_DOUBLE_EQ (notes[4].startBeat, 16.0);
    // Checked before the comparison below, which two ungrouped notes would also pass with 0 on
    // both sides.
    EXPECT_NE (notes[4].stackGroup, 0) << "smart-linked copies share the source's group";
    EXPECT_EQ (notes[4].stackGroup, sequence().findNote (first)->stackGroup);
    roll->toolbarState->timeRangeShown = false;

    // Convert to Standard MIDI: a glide 60 -> 62 over one beat.
    sequence().clearNotes();
    roll->noteSelection.selectedNoteIds.clear();
    const int glide = sequence().addNoteAt (60, 0.0, 1.0);
    sequence().setPitchPoints (glide, { { 0.0, 0.0 }, { 1.0, 2.0 } });
    EXPECT_EQ (choose (glide, 26), 1);
    notes = sequence().getNotes();
    ASSERT_EQ (notes.size(), 3u);
    double total = 0.0;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        // The glide is cut into one note per semitone, so the numbers run 60, 61, 62.
        EXPECT_EQ (notes[i].noteNumber, 60 + (int) i);
        EXPECT_TRUE (notes[i].pitchPoints.empty() || notes[i].pitchPoints.size() <= 2);
        EXPECT_GT (notes[i].lengthBeats, 0.01);
        total += notes[i].lengthBeats;
    }
    // The pieces together last as long as the source note, so the cutting neither loses nor adds
    // time.
    EXPECT_NEAR (total, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 0.0);

    // LFO... on a flat note first gives it a start point (one undo step).
    const int plain = sequence().addNoteAt (70, 8.0, 1.0);
    // Emptied explicitly, so that the command surely meets a note without points.
    sequence().setPitchPoints (plain, {});
    EXPECT_EQ (choose (plain, 8), 1);
    EXPECT_FALSE (sequence().findNote (plain)->pitchPoints.empty());

    // Follow Note, then Stop Following Note.
    EXPECT_EQ (choose (plain, 5), 0);
    EXPECT_EQ (roll->playbackState.followMode, 3);
    EXPECT_EQ (roll->followCamera->followNoteId, plain);
    EXPECT_NE (find (open (plain), "Stop Following Note"), nullptr);
    // Calls the callback of the menu opened on the line above. The same id 5 that started the
    // following now ends it, and -1 means that no note is followed.
    roll->choose (5);
    EXPECT_EQ (roll->followCamera->followNoteId, -1);

    // Delete.
    roll->noteSelection.selectedNoteIds = { plain };
    EXPECT_EQ (choose (plain, 1), 1);
    EXPECT_EQ (sequence().findNote (plain), nullptr);
}

TEST_F (RollNoteMenu, ConvertToStandardMidiRoundsTheCurvesOffsetOnItsOwn)
{
    // A curve held half a semitone down: -0.5 rounds away from zero to -1, so the note sounds 59.
    const int bent = sequence().addNoteAt (60, 0.0, 1.0);
    sequence().setPitchPoints (bent, { { 0.0, -0.5 }, { 1.0, -0.5 } });
    EXPECT_EQ (choose (bent, 26), 1);
    const auto notes = sequence().getNotes();
    // The curve is constant, so there is no semitone step to cut at and one note remains.
    ASSERT_EQ (notes.size(), 1u);
    // Rounding the sum instead, 60 - 0.5 = 59.5, away from zero would give 60; 59 is reached only
    // by rounding the offset first.
    EXPECT_EQ (notes[0].noteNumber, 59);
    EXPECT_NEAR (notes[0].lengthBeats, 1.0, 1e-9);
}

TEST_F (RollNoteMenu, ChangeDesignOnAPlainNoteStartsFromTheAccentAndTheAccentDarkenedByOnePointThree)
{
    const auto& theme = ThemeManager::instance().getCurrentTheme();
    // With equal colours the test could not show which of the two the panel starts from.
    ASSERT_NE (theme.note, theme.accent) << "the theme must tell the two apart";
    const int plain = sequence().addNoteAt (60, 0.0, 1.0);
    EXPECT_EQ (choose (plain, 6), 0);

    const juce::Colour accent (theme.accent);
    // The cast drops the fraction: 200 / 1.3 = 153.8 becomes 153. Alpha is passed on undivided.
    const auto shade = [] (juce::uint8 c) { return (juce::uint8) (c / 1.3); };
    EXPECT_EQ (roll->noteDesignPanel->designColourA, accent.getARGB());
    EXPECT_EQ (roll->noteDesignPanel->designColourB,
               juce::Colour (shade (accent.getRed()), shade (accent.getGreen()), shade (accent.getBlue()), accent.getAlpha()).getARGB());
    EXPECT_FALSE (roll->noteDesignPanel->designIsGradient);
}

TEST (BakedCurveThinning, ThirteenPointsBecomeTenAndTwelveStay)
{
    std::vector<PitchPoint> thirteen, twelve;
    // Each value equals its point's index, so the values left after thinning tell which points
    // were kept.
    for (int i = 0; i < 13; ++i)
        thirteen.emplace_back (i / 12.0, (double) i);
    for (int i = 0; i < 12; ++i)
        twelve.emplace_back (i / 11.0, (double) i);

    const auto thinned = thinBakedSliceCurve (thirteen);
    ASSERT_EQ (thinned.size(), 10u);
    std::vector<double> values;
    for (const auto& p : thinned)
        values.push_back (p.value);
    // The kept indices fit i x 12 / 9 with the fraction dropped, for i from 0 to 9: i = 2 gives
    // 2.67, so 2, and i = 3 gives 4. Both end points survive.
    EXPECT_EQ (values, (std::vector<double> { 0, 1, 2, 4, 5, 6, 8, 9, 10, 12 }));
    EXPECT_EQ (thinBakedSliceCurve (twelve).size(), 12u);
}

TEST_F (RollNoteMenu, SaveAsPatternOpensThePanelOnTheSelectionOrTheClickedNote)
{
    const int first = sequence().addNoteAt (60, 0.0, 1.0);
    const int second = sequence().addNoteAt (64, 2.0, 1.0);
    const int outside = sequence().addNoteAt (67, 4.0, 1.0);
    roll->noteSelection.selectedNoteIds = { first, second };
    EXPECT_EQ (choose (second, 27), 0);
    EXPECT_TRUE (roll->panelFlags.saveAsPatternOpen);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, (std::set<int> { first, second }));

    // Reset so that the second choice has to open the panel itself.
    roll->panelFlags.saveAsPatternOpen = false;
    roll->noteSelection.selectedNoteIds.clear();
    EXPECT_EQ (choose (outside, 27), 0);
    EXPECT_TRUE (roll->panelFlags.saveAsPatternOpen);
    // The clicked note was not selected, so it alone becomes the selection the panel works on.
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, (std::set<int> { outside }));
}

TEST_F (RollNoteMenu, ClosingAllVisualizersStopsTheAudioThreadFeedingTheirRings)
{
    // Set by hand, so that the command has an open state to clear.
    processor->visualizer.visualizerOpen = true;
    RollToolCommands { *roll }.closeAllVisualizers();
    EXPECT_FALSE (processor->visualizer.visualizerOpen.load());
}
