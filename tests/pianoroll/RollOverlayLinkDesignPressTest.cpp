// Presses after a paint into an image on the shortcut overlay (the gesture list and the shortcut
// editor), the Link panel with its synth prompt, and the Design panel's themes and sliders.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "processor/InstanceLinkRegistry.h"
#include "settings/ShortcutRegistry.h"
#include "theme/ThemeManager.h"
#include "pianoroll/panels/RollHelpOverlay.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/core/ShortcutHelpTable.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "PaintRecorder.h"

using namespace RollTestSupport;

namespace
{
// The using-declarations lift members of the editor into public access, so a test can read a
// layout, set a panel flag or check a status text directly on the roll. They rename nothing and
// add no state, so what a test sees is what the editor itself uses.
class PanelRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::settingsPanels;
    using PianoRollEditor::designPanel;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::helpOverlay;
    using PianoRollEditor::cardBounds;
    using PianoRollEditor::linkPanelState;
    using PianoRollEditor::hoverHints;
};

// Theme, grid tone and shortcuts live in singletons that outlast each test, while the roll belongs
// to the fixture. Whatever a press changes in them has to be undone in TearDown(), or the next
// test would start with other colours or keys.
class PanelPresses : public ProcessorRollTest<PanelRoll>
{
protected:
    // The theme and tone are read after the base fixture has run, so the state that TearDown()
    // restores is the one each test body starts from.
    void SetUp() override
    {
        ProcessorRollTest<PanelRoll>::SetUp();
        savedTheme = ThemeManager::instance().getCurrentThemeIndex();
        savedTone = ThemeManager::instance().getGridTone();
    }

    // Shortcuts go back to their defaults and not to a saved copy. The tone is set after the
    // theme, so the saved tone stands whatever the theme switch does to it.
    void TearDown() override
    {
        ShortcutRegistry::instance().resetToDefaults();
        ThemeManager::instance().setCurrentTheme (savedTheme);
        ThemeManager::instance().setGridTone (savedTone);
        // The second processor goes before the base fixture's teardown, so it does not outlive the
        // objects the base fixture cleans up.
        other.reset();
        ProcessorRollTest<PanelRoll>::TearDown();
    }

    // Some rectangles, such as those in cardBounds, are read only after a paint. A test that opens
    // a card or changes the size or offset paints again before it uses them.
    void paintOnce() { paintRollOnce (*roll); }

    // Sends the button going down and no release: after a press on the scroll bar,
    // panelScrollDragging stays true until release() is called.
    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { pressRollAt (*roll, at, mods); }

    // The position is passed both as the current and as the mouse-down position, so the event
    // reports a drag distance of zero. A drag sent this way can therefore be judged only by its
    // position and by what the earlier press stored in the roll.
    juce::MouseEvent leftEvent (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                 0.0f, 0.0f, roll.get(), roll.get(), now, at, now, 1, false };
    }
    void drag (juce::Point<float> at) { roll->mouseDrag (leftEvent (at)); }
    void release (juce::Point<float> at) { roll->mouseUp (leftEvent (at)); }

    /** The gesture list's scroll bar at the roll's current size: track, list height and hidden part. */
    struct ListScroll
    {
        float s, top, visible, content, maxScroll;
        juce::Rectangle<float> track;
    };
    // Works the geometry out from the panel's rectangle and not from what was painted, so tests
    // can compare the two. The list starts 106 s below the panel's top and ends 70 s above its
    // bottom: a panel 304 s high shows 128 s, which is four rows of 32 s. The rows are those of
    // tab 0 with an empty filter, and maxScroll is negative when they fit, so callers need a list
    // longer than the view.
    ListScroll listScroll()
    {
        const auto l = roll->settingsPanels->layoutShortcutOverlay();
        const float s = l.s, x = l.panel.getX(), y = l.panel.getY(), w = l.panel.getWidth(), h = l.panel.getHeight();
        const float top = y + 106.0f * s, visible = y + h - top - 70.0f * s;
        const float content = static_cast<float> (filterShortcutHelpRows (buildShortcutHelpRows(), 0, {}).size()) * 32.0f * s;
        return { s, top, visible, content, content - visible, { x + w - 28.0f * s, top, 8.0f * s, visible } };
    }

    /** The choice button of a modifier row on the editor's second page. */
    juce::Point<float> modifierButton (int row)
    {
        const auto l = roll->settingsPanels->layoutShortcutOverlay();
        // Row 0 lies 162 px below the panel's top and row 1 at 210 px. These are plain pixels, not
        // multiplied by the layout's scale as in listScroll(), so a test that resizes the roll
        // first has to check that the scale is still 1.
        return { l.panel.getX() + 60.0f, l.panel.getY() + 148.0f + 48.0f * static_cast<float> (row) + 14.0f };
    }

    // Made only by the Link panel test, which needs a second instance to list; it stays null
    // elsewhere.
    std::unique_ptr<GlimmerodeAudioProcessor> other;
    int savedTheme = 0;
    float savedTone = 0.0f;
};
} // namespace

// Follows a conflict through the ways of leaving the editor: a press outside the panel, then Done,
// both refused, then the modifier buttons until no conflict is left. Each button press steps the
// choice on from Ctrl to Alt to Shift, so the rows can collide again on the way.
TEST_F (PanelPresses, aModifierConflictKeepsTheShortcutEditorOpenOnItsModifiersPage)
{
    auto& registry = ShortcutRegistry::instance();
    roll->openShortcutEditor();
    paintOnce();
    // Set in the registry and not by a press, so the editor still shows no status of its own and
    // the text checked below must come from the refused close.
    registry.setModifier (ModifierBinding::kAddPitchPoints, ModifierChoice::ctrl);
    ASSERT_TRUE (registry.hasModifierConflict());

    // The corner lies outside the panel. Such a press normally closes the overlay, but here it
    // turns to page 1, the second page, where the conflicting rows are.
    press ({ 3.0f, 3.0f });
    EXPECT_TRUE (roll->panelFlags.shortcutOverlayOpen);
    EXPECT_EQ (roll->helpOverlay->shortcutPage, 1);
    EXPECT_EQ (roll->helpOverlay->shortcutStatus, "Fix conflicts first!");

    press (roll->settingsPanels->layoutShortcutOverlay().done.getCentre());
    EXPECT_TRUE (roll->helpOverlay->shortcutEditMode) << "Done is refused while the conflict stands";

    // Ctrl -> Alt on the second row mends it.
    press (modifierButton (1));
    EXPECT_EQ (registry.getModifierBinding (ModifierBinding::kAddPitchPoints).choice, ModifierChoice::alt);
    EXPECT_EQ (roll->helpOverlay->shortcutStatus, "Add Pitch Points set to Alt");

    press (modifierButton (0));   // Ctrl -> Alt again: now the first row conflicts
    EXPECT_EQ (roll->helpOverlay->shortcutStatus, "Highlight Select conflicts with Add Pitch Points");
    press (modifierButton (0));   // Alt -> Shift
    // The second row holds Alt and the first now Shift, so Done is accepted. It ends only the
    // editing: the overlay stays open, and it takes the next press outside to close it.
    press (roll->settingsPanels->layoutShortcutOverlay().done.getCentre());
    EXPECT_FALSE (roll->helpOverlay->shortcutEditMode);
    EXPECT_TRUE (roll->panelFlags.shortcutOverlayOpen);

    press ({ 3.0f, 3.0f });
    EXPECT_FALSE (roll->panelFlags.shortcutOverlayOpen);
}

// The action needs both keys at the start, because the same right press does two things: with an
// alternate present it moves that key up, and without one it clears the primary. Two presses in a
// row at one spot therefore show both cases.
TEST_F (PanelPresses, aRightPressOnAPrimaryKeyPromotesTheAlternateBeforeItClears)
{
    auto& registry = ShortcutRegistry::instance();
    // The first action in display order sits in the top row of the key list, so its keys can be
    // found without scrolling: the list begins 106 px down and the row's middle is 19 px further.
    const auto action = ShortcutRegistry::shortcutDisplayOrder[0];
    registry.setAltKey (action, 'q');
    roll->openShortcutEditor();
    paintOnce();
    const auto l = roll->settingsPanels->layoutShortcutOverlay();
    const float rowMiddle = l.panel.getY() + 106.0f + 19.0f;
    const juce::Point<float> primary (l.panel.getX() + 50.0f, rowMiddle), alternate (l.panel.getX() + 100.0f, rowMiddle);
    const auto name = "\"" + registry.getActionDisplayName (action) + "\"";

    press (primary, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (registry.getBinding (action).key, 'q');
    EXPECT_FALSE (registry.hasAltKey (action));
    EXPECT_EQ (roll->helpOverlay->shortcutStatus, "Moved alt key to primary for " + name);

    press (primary, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (registry.hasKey (action));
    EXPECT_EQ (roll->helpOverlay->shortcutStatus, "Cleared " + name);

    press (alternate);
    EXPECT_TRUE (roll->helpOverlay->captureActive);
    EXPECT_TRUE (roll->helpOverlay->captureAlternate);
    // Still in the same row but to the right of both keys, so the press hits neither and the
    // pending capture of an alternate is dropped.
    press ({ l.panel.getX() + 300.0f, rowMiddle });
    EXPECT_FALSE (roll->helpOverlay->captureAlternate);
}

TEST_F (PanelPresses, theGestureListsSectionIndexStaysWithinItsEightTabs)
{
    roll->panelFlags.shortcutOverlayOpen = true;
    paintOnce();
    const auto l = roll->settingsPanels->layoutShortcutOverlay();
    const float y = l.panel.getY() + 88.0f;

    // The outer two presses land 20 px inside the panel's edges and must give the first and the
    // last index, 0 and 7. With four tabs on either side of the centre, 5 px right of it is
    // already tab 4.
    const struct { float x; int section; } cases[] = {
        { l.panel.getX() + 20.0f, 0 },
        { l.panel.getRight() - 20.0f, 7 },
        { l.panel.getCentreX() + 5.0f, 4 },
    };
    for (const auto& c : cases)
    {
        press ({ c.x, y });
        EXPECT_EQ (roll->helpOverlay->helpSection, c.section) << c.x;
    }
    press (l.customize.getCentre());
    EXPECT_TRUE (roll->helpOverlay->shortcutEditMode);
}

// Walks through one row of the panel with a single layout taken at the start. The row is a
// reference into the local copy l, so it stays valid after the panel closes, and the later presses
// count on the row not having moved.
TEST_F (PanelPresses, theLinkPanelTogglesShownInstancesOpensTheSynthCardAndLetsPressesBesideItThrough)
{
    other = std::make_unique<GlimmerodeAudioProcessor>();
    // The single note at pitch 64 is what the preview press at the end must pick up.
    other->getNoteSequence().addNote (makeNote (64, 0.0, 1.0));
    auto& registry = InstanceLinkRegistry::instance();
    roll->panelFlags.linkPanelOpen = true;
    paintOnce();
    const auto l = roll->linkPanelState->layoutLinkPanel();
    ASSERT_EQ (l.linkRows.size(), 1u);
    const auto& row = l.linkRows[0];

    // The hidden set is kept per viewing instance: the question is which others this processor
    // does not show, so the first press on the eye removes the other one from the set and the
    // second puts it back.
    EXPECT_EQ (registry.getHiddenInstances (processor.get()).count (other.get()), 1u) << "another instance starts hidden";
    press (row.visibility.getCentre());
    EXPECT_EQ (registry.getHiddenInstances (processor.get()).count (other.get()), 0u);
    press (row.visibility.getCentre());
    EXPECT_EQ (registry.getHiddenInstances (processor.get()).count (other.get()), 1u);

    press (row.synthButton.getCentre());
    ASSERT_TRUE (roll->panelFlags.synthSwapDialogOpen);
    EXPECT_EQ (roll->cardBounds->linkPromptName, registry.getInstanceName (other.get()));
    // The card has just opened, so it is painted once before its rectangles are read from
    // cardBounds.
    paintOnce();
    press (roll->cardBounds->swapDialogBounds.getCentre());
    EXPECT_TRUE (roll->panelFlags.synthSwapDialogOpen) << "a press inside the card off its buttons keeps it";
    press (roll->cardBounds->swapCancelBounds.getCentre());
    EXPECT_FALSE (roll->panelFlags.synthSwapDialogOpen);
    EXPECT_EQ (processor->getSynthLinkTarget(), nullptr);

    paintOnce();
    const size_t before = sequence().getNotes().size();
    // Beat 1.5 at pitch 60 is a free spot on the grid, so the press adds a note there. Unlike the
    // Design panel, the Link panel stays open on a press beside it.
    press ({ xOfBeat (1.5), yOfPitch (60) });
    EXPECT_EQ (sequence().getNotes().size(), before + 1) << "a press beside the panel reaches the roll";
    EXPECT_TRUE (roll->panelFlags.linkPanelOpen);

    // Pressing the preview starts a merge drag: the other instance's notes are taken into
    // linkMergeNotes, and the panel closes at once.
    press (row.preview.getCentre());
    EXPECT_TRUE (roll->panelFlags.linkMergeDragging);
    ASSERT_EQ (roll->linkPanelState->linkMergeNotes.size(), 1u);
    EXPECT_EQ (roll->linkPanelState->linkMergeNotes[0].noteNumber, 64);
    EXPECT_FALSE (roll->panelFlags.linkPanelOpen);
}

// Three notes cover the three cases: no custom colours, custom colours of the user's own, and
// custom colours that merely repeat the old theme's note colour. The first and the third must
// follow the new theme; the second must not.
TEST_F (PanelPresses, aThemeSwitchRecoloursOnlyTheNotesInTheOldThemesColoursInOneUndoStep)
{
    auto& themes = ThemeManager::instance();
    // Starts from a fixed theme, so that pressing the swatch at index 3 is a real change whichever
    // theme was saved.
    themes.setCurrentTheme (0);
    const auto oldNote = themes.getNoteColour().getARGB();

    auto plain = makeNote (60, 0.0, 1.0);
    auto ownDesign = makeNote (62, 1.0, 1.0);
    ownDesign.hasCustomColours = true;
    ownDesign.colourA = 0xff123456;
    ownDesign.colourB = 0xff654321;
    auto oldTheme = makeNote (64, 2.0, 1.0);
    oldTheme.hasCustomColours = true;
    oldTheme.colourA = oldNote;
    const int plainId = sequence().addNote (plain), ownId = sequence().addNote (ownDesign), oldId = sequence().addNote (oldTheme);
    // The notes were added to the model directly, so the roll has to take them over before it is
    // painted and pressed.
    roll->syncNotesFromModel();

    roll->panelFlags.designPanelOpen = true;
    paintOnce();
    press (roll->designPanel->layoutDesignPanel().themes[3].getCentre());
    EXPECT_EQ (themes.getCurrentThemeIndex(), 3);
    const auto newNote = themes.getNoteColour().getARGB();
    // If both themes had the same note colour, the checks below could not tell a recoloured note
    // from an untouched one.
    ASSERT_NE (newNote, oldNote);

    for (const auto& n : sequence().getNotes())
    {
        if (n.id == ownId)
        {
            EXPECT_EQ (n.colourA, 0xff123456u);
            EXPECT_FALSE (n.usesDefaultDesign);
        }
        else
        {
            EXPECT_TRUE (n.id == plainId || n.id == oldId);
            EXPECT_EQ (n.colourA, newNote);
            EXPECT_TRUE (n.usesDefaultDesign);
        }
    }

    sequence().undo();
    for (const auto& n : sequence().getNotes())
        EXPECT_NE (n.colourA, newNote) << "one undo step takes every recolouring back";
    EXPECT_TRUE (roll->panelFlags.designPanelOpen);
}

TEST_F (PanelPresses, theGridToneSnapsToZeroNearTheMiddleAndAPressOutsideClosesTheDesignPanel)
{
    roll->panelFlags.designPanelOpen = true;
    paintOnce();
    const auto l = roll->designPanel->layoutDesignPanel();
    const auto tone = l.sliders[1];

    // With zero in the middle and about 1 at the right end, 52 % of the width is 0.02 / 0.5 = 0.04
    // before snapping. The result is compared with exactly 0, so a tone that is merely small
    // fails.
    press ({ tone.getX() + tone.getWidth() * 0.52f, tone.getCentreY() });
    EXPECT_EQ (ThemeManager::instance().getGridTone(), 0.0f);
    // Half a pixel inside the edge, so the press still falls on the slider; that is why the tone
    // is only required to be above 0.95.
    press ({ tone.getRight() - 0.5f, tone.getCentreY() });
    EXPECT_GT (ThemeManager::instance().getGridTone(), 0.95f);

    press ({ 3.0f, 3.0f });
    EXPECT_FALSE (roll->panelFlags.designPanelOpen);
}

TEST_F (PanelPresses, theGestureListsScrollBarHasAnEightPixelTrackAndAThumbNeverShorterThan28)
{
    roll->setSize (1046, 400);
    roll->panelFlags.shortcutOverlayOpen = true;
    const auto list = listScroll();
    const float s = list.s;
    // A proportional thumb would be visible * visible / content high. With 184 s visible, for
    // instance, it drops under 28 s once the content passes about 1209 s, which takes 38 rows;
    // only then does the minimum height used below apply.
    ASSERT_LT (list.visible * list.visible / list.content, 28.0f * s) << "a list long enough for the shortest thumb";

    // At the top, half way, and past the end (the offset is taken back to the last row).
    const struct { float scroll, kept; } cases[] = { { 0.0f, 0.0f }, { list.maxScroll / 2.0f, list.maxScroll / 2.0f },
                                                     { list.maxScroll + 500.0f, list.maxScroll } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scroll);
        // The offset is written straight into the overlay, so it can lie past the end; painting
        // brings it back into range, and the thumb is then placed from the corrected value.
        roll->helpOverlay->panelScrollOffset = c.scroll;
        const RecordedPaint painted (*roll);
        EXPECT_FLOAT_EQ (roll->helpOverlay->panelScrollOffset, c.kept);
        // The thumb travels over the visible height less its own 28 s. Offset 0 puts it at the top
        // of the track, half of maxScroll half way down that travel, and maxScroll flush with the
        // track's bottom.
        const juce::Rectangle<float> thumb (list.track.getX(), list.top + c.kept / list.maxScroll * (list.visible - 28.0f * s),
                                            8.0f * s, 28.0f * s);
        EXPECT_EQ (roll->cardBounds->panelScrollThumb, thumb);

        const auto coloured = [&] (juce::Rectangle<float> area, juce::Colour colour)
        {
            for (const auto& f : painted.recorder->fillsWithin (area.expanded (0.5f), true))
                if (f.colour == colour)
                    return true;
            return false;
        };
        EXPECT_TRUE (coloured (list.track, juce::Colour (0x28000000))) << "the track";
        EXPECT_TRUE (coloured (thumb.reduced (1.0f), juce::Colour (0xff475569))) << "the resting thumb, inset by 1 px";
        EXPECT_FALSE (coloured (thumb, juce::Colours::white.withAlpha ((juce::uint8) 0x38))) << "no highlight at rest";
    }
}

TEST_F (PanelPresses, theScrollThumbTakesTheAccentWithAHighlightWhileHoveredOrDragged)
{
    roll->setSize (1046, 400);
    roll->panelFlags.shortcutOverlayOpen = true;
    const auto accent = ThemeManager::instance().getAccentColour();
    // The third case has both flags set and expects the opaque accent, so dragging wins over
    // hovering.
    const struct { bool hovered, dragged; juce::Colour thumb; } looks[] = {
        { true, false, accent.withAlpha (0.85f) }, { false, true, accent.withAlpha (1.0f) }, { true, true, accent.withAlpha (1.0f) } };

    for (const auto& look : looks)
    {
        SCOPED_TRACE (juce::String (look.hovered ? "hovered " : "") + (look.dragged ? "dragged" : ""));
        // Both flags are written on every pass, without any mouse event, so nothing is left over
        // from the look before.
        roll->hoverHints->panelScrollHovered = look.hovered;
        roll->gesture->panelScrollDragging = look.dragged;
        const RecordedPaint painted (*roll);
        const auto thumb = roll->cardBounds->panelScrollThumb;
        ASSERT_FALSE (thumb.isEmpty());
        const auto has = [&] (juce::Rectangle<float> area, juce::Colour colour)
        {
            for (const auto& f : painted.recorder->fillsWithin (area.expanded (0.5f), true))
                if (f.colour == colour)
                    return true;
            return false;
        };
        EXPECT_TRUE (has (thumb.reduced (1.0f), look.thumb));
        EXPECT_TRUE (has ({ thumb.getX() + 1.0f, thumb.getY() + 1.0f, thumb.getWidth() - 2.0f, 2.0f },
                          juce::Colours::white.withAlpha ((juce::uint8) 0x38))) << "the highlight strip";
    }
}

TEST_F (PanelPresses, aPressOnTheScrollTrackCentresTheThumbAndOneNearTheThumbGrabsItWhereItWasPressed)
{
    roll->setSize (1046, 400);
    roll->panelFlags.shortcutOverlayOpen = true;
    const auto list = listScroll();
    // Offset and thumb position are proportional: a full travel of the thumb equals maxScroll of
    // the list.
    const float s = list.s, travel = list.visible - 28.0f * s;
    paintOnce();

    // Below the thumb: the thumb's middle goes to the press.
    const float pressY = list.top + 100.0f * s;
    press ({ list.track.getCentreX(), pressY });
    EXPECT_TRUE (roll->gesture->panelScrollDragging);
    // The press is 100 s below the list's top and half the thumb is 14 s, so the thumb's top lands
    // 86 s down and the offset becomes 86 s / travel of maxScroll.
    EXPECT_NEAR (roll->helpOverlay->panelScrollOffset, (pressY - 14.0f * s - list.top) / travel * list.maxScroll, 0.01f);
    release ({ list.track.getCentreX(), pressY });
    EXPECT_FALSE (roll->gesture->panelScrollDragging);

    // 3 px left of the track and 3 px above the thumb still grabs it, without a jump; the drag then
    // keeps the grabbed spot under the mouse and stops at the ends.
    paintOnce();
    const auto thumb = roll->cardBounds->panelScrollThumb;
    const float before = roll->helpOverlay->panelScrollOffset;
    const juce::Point<float> grabbed (list.track.getX() - 3.0f, thumb.getY() - 3.0f);
    press (grabbed);
    EXPECT_TRUE (roll->gesture->panelScrollDragging);
    EXPECT_FLOAT_EQ (roll->helpOverlay->panelScrollOffset, before);
    drag (grabbed.translated (0.0f, 20.0f * s));
    // The spot was grabbed 3 px above the thumb, yet the thumb's top moves by exactly the mouse's
    // 20 s, because the distance between the two is kept from the press on.
    EXPECT_NEAR (roll->helpOverlay->panelScrollOffset, (thumb.getY() + 20.0f * s - list.top) / travel * list.maxScroll, 0.01f);
    drag (grabbed.translated (0.0f, 1000.0f));
    EXPECT_FLOAT_EQ (roll->helpOverlay->panelScrollOffset, list.maxScroll);
    release (grabbed);
    EXPECT_FALSE (roll->gesture->panelScrollDragging);
}

TEST_F (PanelPresses, aListExactlyAsTallAsTheViewLeavesNoScrollBarToPress)
{
    // The last tab lists four rows: at 344 px the list shows exactly 4 x 32 px.
    ASSERT_EQ (filterShortcutHelpRows (buildShortcutHelpRows(), 7, {}).size(), 4u);
    // A taller roll is painted first so that a thumb rectangle exists. When it is empty after the
    // second paint, that paint must have cleared it and not merely have left it unset.
    roll->setSize (1046, 400);
    roll->panelFlags.shortcutOverlayOpen = true;
    paintOnce();
    const auto thumb = roll->cardBounds->panelScrollThumb;
    ASSERT_FALSE (thumb.isEmpty());

    roll->setSize (1046, 344);
    roll->helpOverlay->helpSection = 7;
    const auto l = roll->settingsPanels->layoutShortcutOverlay();
    ASSERT_FLOAT_EQ (l.panel.getBottom() - l.panel.getY() - 176.0f * l.s, 4.0f * 32.0f * l.s);
    paintOnce();
    EXPECT_TRUE (roll->cardBounds->panelScrollThumb.isEmpty());

    // This is where the thumb would be: 24 s from the right is the middle of the track, and 120 s
    // down is 14 s below the list's top, half of the shortest thumb.
    press ({ l.panel.getRight() - 24.0f * l.s, l.panel.getY() + 120.0f * l.s });
    EXPECT_FALSE (roll->gesture->panelScrollDragging);
}

TEST_F (PanelPresses, theShortcutEditorsKeyListUsesTheSameScrollBar)
{
    roll->setSize (1046, 400);
    roll->openShortcutEditor();
    paintOnce();
    const auto l = roll->settingsPanels->layoutShortcutOverlay();
    const auto thumb = roll->cardBounds->panelScrollThumb;
    ASSERT_FALSE (thumb.isEmpty());
    EXPECT_FLOAT_EQ (thumb.getX(), l.panel.getRight() - 28.0f * l.s);
    EXPECT_FLOAT_EQ (thumb.getWidth(), 8.0f * l.s);
    // Only the lower limit is checked, since the thumb's height depends on how many keys the
    // editor lists.
    EXPECT_GE (thumb.getHeight(), 28.0f * l.s);
}
