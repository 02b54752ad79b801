// The Design panel's hex field, theme-name entry and scrolling, and the Note Design panel's Apply,
// Cancel, Default toggle and gradient stops, pressed after a paint into an image as a user would.
#include "PaintRecorder.h"
#include "RollGestureSupport.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "support/PicturesForPeople.h"

#include "model/NoteSequence.h"
#include "pianoroll/panels/DesignSliderTexts.h"
#include "pianoroll/panels/NoteDesignColours.h"
#include "pianoroll/panels/NoteDesignLayout.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UserThemeList.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"

#include <algorithm>
#include <functional>
#include "pianoroll/tools/RollToolCommands.h"

using namespace RollTestSupport;

namespace
{
// Works the two design panels the way a user would, through presses and keys, and checks what
// reaches the themes, the notes and the undo history. This subclass opens up the editor's inner
// state so tests can read it. The fixture's press paints, presses and releases in one go, and
// positions come from a layout asked for just before. That order matters because scrolling,
// switching a tab or adding a gradient stop moves the controls. Themes, user themes and user
// settings are process-wide, so changes to them outlive the roll.
class DesignRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using DesignPanelLayout = RollDesignPanel::DesignPanelLayout;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::noteLook;
    using PianoRollEditor::displaySettings;
    using PianoRollEditor::gradientPresets;
    using PianoRollEditor::designPanel;
    using PianoRollEditor::noteDesignPanel;
};

// The current theme is shared by the whole process, so it is saved before each test and selected
// again afterwards. Saved user themes are not restored here: a test that adds one deletes it
// itself.
class DesignPanels : public ProcessorRollTest<DesignRoll>
{
protected:
    void SetUp() override
    {
        ProcessorRollTest<DesignRoll>::SetUp();
        savedTheme = ThemeManager::instance().getCurrentThemeIndex();
    }

    void TearDown() override
    {
        // Done before the base tears down, while the objects it owns still exist.
        ThemeManager::instance().setCurrentTheme (savedTheme);
        ProcessorRollTest<DesignRoll>::TearDown();
    }

    void paintOnce() { paintRollOnce (*roll); }

    // A full click: paint, press, then release at the same point. The paint comes first so that
    // the press meets the controls where they are now. To test a drag, call pressRollAt instead,
    // since this helper has already let go of the button.
    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        paintOnce();
        pressRollAt (*roll, at, mods);
        const auto now = juce::Time::getCurrentTime();
        roll->mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         roll.get(), roll.get(), now, at, now, 1, false });
    }

    // Sends each character as its own key press to the roll, so length limits are met one key at a
    // time, as in real typing.
    void type (const juce::String& text)
    {
        for (const auto c : text)
            roll->keyPressed (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    }

    void openNoteDesign (int noteId, int tab)
    {
        // The roll must know about notes just added to the sequence before the panel can be opened
        // for one of them.
        roll->syncNotesFromModel();
        RollToolCommands { *roll }.openNoteDesignFor (noteId);
        // The tab is chosen after opening and before the paint, so the layout that follows belongs
        // to the requested tab.
        roll->noteDesignPanel->noteDesignTab = static_cast<RollNoteDesignPanel::NoteDesignTab> (tab);
        paintOnce();
    }

    // Works out the layout afresh on each call. Keep a copy only as long as nothing scrolls,
    // changes tab or adds controls.
    RollNoteDesignPanel::NoteDesignLayout noteDesign() { return roll->noteDesignPanel->layoutNoteDesignPanel(); }

    int savedTheme = 0;
};

// Counts the palettes that have a place in the grid. A hidden one keeps its entry as an empty
// rectangle, so an index into themes still equals the theme's own index.
int listedPalettes (const DesignRoll::DesignPanelLayout& l)
{
    return (int) std::count_if (l.themes.begin(), l.themes.end(), [] (const auto& r) { return ! r.isEmpty(); });
}

// Reads one colour of the Custom palette by the panel's slot number. The array repeats the order
// of the slots, with 4 the note and 6 the playhead, and must change with it. The slot is not
// checked, so pass 0 to 7.
std::uint32_t customSlotColour (int slot)
{
    const auto& p = ThemeManager::instance().getThemes()[(size_t) ThemeManager::instance().getCustomThemeIndex()];
    const std::uint32_t colours[] = { p.background, p.header, p.accent, p.accent2, p.note, p.grid, p.playhead, p.play };
    return colours[slot];
}
} // namespace

TEST_F (DesignPanels, theHexFieldTakesSixOrEightDigitsIntoTheCustomPaletteAndDropsAnythingElse)
{
    struct Case
    {
        const char* text;
        bool applies;
        std::uint32_t colour;
    };
    // Six digits get full opacity in front, so 00ff7f becomes ff00ff7f. Eight digits already begin
    // with their alpha, and three digits are refused.
    const Case cases[] = { { "#00ff7f", true, 0xff00ff7fu }, { "00FF7F", true, 0xff00ff7fu },
                           { "80ff0000", true, 0x80ff0000u }, { "#abc", false, 0 } };
    constexpr int noteSlot = 4;

    for (const auto& c : cases)
    {
        // An accepted colour switches to the Custom palette, so each case starts again from theme
        // 0. Otherwise the refused case could not show that the theme stays put.
        ThemeManager::instance().setCurrentTheme (0);
        roll->panelFlags.designPanelOpen = true;
        press (roll->designPanel->layoutDesignPanel().slots[noteSlot].getCentre());
        ASSERT_EQ (roll->designPanel->themeColourSlot, noteSlot);
        // The Custom palette keeps the colour of the case before, so a refused text is compared
        // with this value and not with a fixed one.
        const auto before = customSlotColour (noteSlot);

        press (roll->designPanel->layoutDesignPanel().hexBox.getCentre());
        // The text field exists only while it is being edited: the press creates it and applying
        // destroys it. The assertion protects the pointer used just below.
        ASSERT_NE (roll->designPanel->themeHexField, nullptr) << c.text;
        EXPECT_EQ (roll->designPanel->themeHexField->getName(), "designHex");
        roll->designPanel->themeHexField->setText (c.text, false);
        roll->designPanel->applyDesignHexText (true);

        EXPECT_EQ (roll->designPanel->themeHexField, nullptr) << "the field closes whatever it held: " << c.text;
        if (c.applies)
        {
            EXPECT_EQ (ThemeManager::instance().getCurrentThemeIndex(), ThemeManager::instance().getCustomThemeIndex()) << c.text;
            EXPECT_EQ (customSlotColour (noteSlot), c.colour) << c.text;
        }
        else
        {
            EXPECT_EQ (ThemeManager::instance().getCurrentThemeIndex(), 0) << c.text;
            EXPECT_EQ (customSlotColour (noteSlot), before) << c.text;
        }
    }

    // A press elsewhere in the panel drops an open field without applying it.
    press (roll->designPanel->layoutDesignPanel().hexBox.getCentre());
    roll->designPanel->themeHexField->setText ("123456", false);
    // Two pixels above the panel's bottom edge: still inside, so the panel stays open, but away
    // from the hex box.
    press (roll->designPanel->layoutDesignPanel().panel.getCentre().withY (roll->designPanel->layoutDesignPanel().panel.getBottom() - 2.0f));
    EXPECT_EQ (roll->designPanel->themeHexField, nullptr);
    EXPECT_NE (customSlotColour (noteSlot), 0xff123456u);
    EXPECT_TRUE (roll->panelFlags.designPanelOpen);
}

TEST_F (DesignPanels, theThemeNameEntryStopsAt24CharactersAndAnEmptyNameSavesAsMyTheme)
{
    roll->panelFlags.designPanelOpen = true;
    press (roll->designPanel->layoutDesignPanel().saveTheme.getCentre());
    ASSERT_TRUE (roll->designPanel->themeNameEntryOpen);

    // Thirty characters are typed and 24 are kept, so the text ends at x. The backspace then takes
    // off the last kept character, not one of those that were dropped.
    type ("abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ (roll->designPanel->themeNameEntryText, "abcdefghijklmnopqrstuvwx");
    roll->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (roll->designPanel->themeNameEntryText, "abcdefghijklmnopqrstuvw");

    // "+ Save" again keeps the typed text; Esc empties it and leaves the panel open.
    press (roll->designPanel->layoutDesignPanel().saveTheme.getCentre());
    EXPECT_EQ (roll->designPanel->themeNameEntryText, "abcdefghijklmnopqrstuvw");
    roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (roll->designPanel->themeNameEntryOpen);
    EXPECT_TRUE (roll->designPanel->themeNameEntryText.isEmpty());
    EXPECT_TRUE (roll->panelFlags.designPanelOpen);

    const int before = UserThemeList::instance().size();
    press (roll->designPanel->layoutDesignPanel().saveTheme.getCentre());
    // The name is already empty after the Esc, so this also shows that a backspace on empty text
    // does no harm.
    roll->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    roll->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // An assertion, because the checks below read the last theme in the list, which must be the
    // one just saved.
    ASSERT_EQ (UserThemeList::instance().size(), before + 1);
    EXPECT_EQ (UserThemeList::instance().getThemes().back().name, "My Theme");
    EXPECT_FALSE (roll->designPanel->themeNameEntryOpen);

    // Its row's delete box removes it again.
    paintOnce();
    // Also cleans up: the list is shared, and a theme left behind would change what later tests
    // find at its end.
    press (roll->designPanel->layoutDesignPanel().savedDeletes.back().getCentre());
    EXPECT_EQ (UserThemeList::instance().size(), before);
}

TEST_F (DesignPanels, theDesignPanelScrollsWithinItsContentAndEscReturnsToTheTop)
{
    // A low roll makes the content taller than the viewport; without that there would be nothing
    // to scroll.
    roll->setSize (kDefaultRollWidth, 420);
    roll->panelFlags.designPanelOpen = true;
    paintOnce();
    const auto l = roll->designPanel->layoutDesignPanel();
    ASSERT_GT (l.contentHeight, l.viewport.getHeight());

    // Far more than the content needs, so the offset has to come from the limit and not from the
    // size of the wheel step.
    const juce::MouseWheelDetails down { 0.0f, -100.0f, false, false, false };
    roll->mouseWheelMove (juce::MouseEvent ({ juce::Desktop::getInstance().getMainMouseSource(), l.panel.getCentre(), {}, 0.0f, 0.0f, 0.0f,
                                              0.0f, 0.0f, roll.get(), roll.get(), juce::Time(), l.panel.getCentre(), juce::Time(), 1, false }),
                          down);
    paintOnce();
    EXPECT_FLOAT_EQ (roll->designPanel->designScrollOffset, l.contentHeight - l.viewport.getHeight()) << "stops at the end of the content";

    // A control scrolled above the viewport takes no press there.
    const auto hidden = roll->designPanel->layoutDesignPanel().saveTheme;
    // Applies only if the Save button really went out of view above; where it lies depends on the
    // heights of the rows.
    if (hidden.getBottom() < roll->designPanel->layoutDesignPanel().viewport.getY())
    {
        press ({ hidden.getCentreX(), roll->designPanel->layoutDesignPanel().viewport.getY() - 2.0f });
        EXPECT_FALSE (roll->designPanel->themeNameEntryOpen);
    }

    // One Esc closes the panel and clears the offset, so the next opening begins at the top.
    roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (roll->panelFlags.designPanelOpen);
    EXPECT_EQ (roll->designPanel->designScrollOffset, 0.0f);
}

TEST_F (DesignPanels, theCloseCrossIsTranslucentWhiteAndGrowsWithTheUiScale)
{
    for (const int percent : { 100, 200 })
    {
        SCOPED_TRACE (percent);
        // Set before the roll is sized and painted, so the layout and the drawing use the same
        // scale.
        UserSettings::instance().uiScale = percent;
        roll->setSize (kDefaultRollWidth, 1000);
        roll->panelFlags.designPanelOpen = true;
        paintOnce();
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        {
            juce::Graphics g (image);
            roll->paint (g);
        }

        // White at 60 % over the dark header gives a neutral grey far lighter than the body; the
        // cross, a 14-point glyph's size, spans about 9 px at 100 % and twice that at 200 %.
        const auto box = roll->designPanel->layoutDesignPanel().close.toNearestInt();
        juce::Colour brightest;
        juce::Rectangle<int> cross;
        // Finds the brightest pixel in the close box and the smallest rectangle around all pixels
        // brighter than 0.3. The first gives the colour of the cross, the second its size.
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getPerceivedBrightness() > brightest.getPerceivedBrightness())
                    brightest = c;
                if (c.getPerceivedBrightness() > 0.3f)
                    cross = cross.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : cross.getUnion ({ x, y, 1, 1 });
            }

        EXPECT_GT (brightest.getPerceivedBrightness(), 0.5f) << brightest.toDisplayString (true);
        // A neutral grey has nearly equal channels. A tinted cross, for example in the accent
        // colour, would spread them by more than 10.
        EXPECT_LE (std::abs (brightest.getRed() - brightest.getBlue()), 10) << brightest.toDisplayString (true);
        EXPECT_LE (std::abs (brightest.getGreen() - brightest.getBlue()), 10) << brightest.toDisplayString (true);
        const float s = (float) percent / 100.0f;
        // The limits scale with the UI: 8 to 13 pixels at 100 %, 16 to 26 at 200 %. A cross that
        // did not grow would fail the second round.
        EXPECT_GE ((float) cross.getWidth(), 8.0f * s) << cross.toString();
        EXPECT_LE ((float) cross.getWidth(), 13.0f * s) << cross.toString();
        // A corner pixel of the box stays dark, so the brightness found above belongs to the glyph
        // and not to a filled button.
        EXPECT_LT (image.getPixelAt (box.getX() + 1, box.getY() + 1).getPerceivedBrightness(), 0.2f) << "the box is not filled";
    }
}

TEST_F (DesignPanels, atDoubleScaleTheSliderSwitchAndScrollBarPartsGrowWithTheRows)
{
    UserSettings::instance().uiScale = 200;
    roll->setSize (kDefaultRollWidth, 1000);
    // Both values are fixed in advance: half opacity puts the knob in the middle of its row, and
    // clean view off puts the switch's knob at the left.
    roll->displaySettings.playheadOpacity = 0.5f;
    roll->displaySettings.cleanView = false;
    roll->panelFlags.designPanelOpen = true;
    paintOnce();
    {
        const auto top = roll->designPanel->layoutDesignPanel();
        // Read at offset 0, so the difference is how far to scroll for the first slider to stop 20
        // pixels below the viewport's top.
        roll->designPanel->designScrollOffset = top.sliders[0].getY() - top.viewport.getY() - 20.0f;
    }
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    {
        juce::Graphics g (image);
        roll->paint (g);
    }
    // Asked for again because the offset has changed since the first layout; the old rectangles
    // would point at the wrong pixels.
    const auto l = roll->designPanel->layoutDesignPanel();
    ASSERT_GT (l.contentHeight, l.viewport.getHeight()) << "the scroll bar shows";
    ASSERT_TRUE (l.viewport.contains (l.sliders[4])) << "the rows are in view";
    ASSERT_TRUE (l.viewport.contains (l.toggles[0]));
    const auto at = [&image] (float x, float y) { return image.getPixelAt ((int) x, (int) y); };
    // Two colours count as the same if their three channel differences add up to at most 6, which
    // leaves room for blending. Alpha is ignored.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) <= 6;
    };
    const juce::Colour accent (ThemeManager::instance().getCurrentTheme().accent);

    // Playhead Opacity at half: the knob, 10 across at 100 %, is 20 across, centred on a track whose
    // top is 30 below the row's top (15 at 100 %); the 4 px track keeps its height.
    const auto row = l.sliders[4];
    // The track's top is 30 below the row's top, and half of its 4 pixels leads to its centre at
    // 32. A knob 20 across reaches 10 up and down from there, so samples 7 away are well inside
    // it.
    const float knobX = row.getX() + row.getWidth() * 0.5f, trackCentre = row.getY() + 30.0f + 2.0f;
    EXPECT_TRUE (near (at (knobX, trackCentre + 7.0f), accent)) << "the knob reaches 7 below the track's centre";
    EXPECT_TRUE (near (at (knobX, trackCentre - 7.0f), accent));
    // 17 is 15 + 2, the centre the track would have at 100 %.
    EXPECT_FALSE (near (at (knobX, row.getY() + 17.0f), accent)) << "nothing of the knob where the unscaled track ran";

    // The switch (Clean UI, off) is 32 x 16 inside a hit box grown by 10 and 4 on each side, all
    // doubled: 20 px of the hit box left of the track stay panel.
    const auto hit = l.toggles[0];
    const auto panelBeside = at (hit.getX() - 4.0f, hit.getCentreY());
    // The left margin is 10 x 2 = 20 pixels wide, so 14 is still outside the switch. With an
    // undoubled margin of 10 this pixel would lie on the track.
    EXPECT_EQ (at (hit.getX() + 14.0f, hit.getCentreY()), panelBeside) << "no track in the doubled margin";
    // Beyond the 20-pixel margin, another 16 reaches the middle of the knob, as the doubled switch
    // is 32 high.
    EXPECT_TRUE (near (at (hit.getX() + 20.0f + 16.0f, hit.getCentreY()), juce::Colour (0xff64748b))) << "the off knob at the track's left end";

    // The scroll track, 3 wide, starts 6 in from the body's right edge, both doubled.
    const float vh = l.viewport.getHeight();
    // The thumb's share of the track equals the visible share of the content, with a minimum of 20
    // units, here 40 pixels.
    const float thumb = std::max (vh * vh / l.contentHeight, 20.0f * 2.0f);
    // The offset's share of the scroll range is applied to the room the thumb has left to move in,
    // so at the greatest offset the thumb ends exactly at the viewport's bottom.
    const float thumbTop = l.viewport.getY() + roll->designPanel->designScrollOffset / (l.contentHeight - vh) * (vh - thumb);
    const float y = thumbTop + thumb * 0.5f;
    const auto body = at (l.panel.getRight() - 3.0f, y);
    // Doubled, the track lies between 12 and 6 pixels from the right edge, so 9 is its middle,
    // while 3 and 14 lie on either side of it.
    EXPECT_NE (at (l.panel.getRight() - 9.0f, y), body) << "the thumb lies between right - 12 and right - 6";
    EXPECT_EQ (at (l.panel.getRight() - 14.0f, y), body) << "and not left of it";

    // Presses follow the doubled boxes: the switch's margin toggles it, a press on the track's row sets the slider.
    press ({ hit.getX() + 5.0f, hit.getCentreY() });
    EXPECT_TRUE (roll->displaySettings.cleanView);
    press ({ row.getX() + row.getWidth() * 0.75f, trackCentre });
    EXPECT_NEAR (roll->displaySettings.playheadOpacity, 0.75f, 0.01f);
}

TEST_F (DesignPanels, atDoubleScaleTheScrollThumbIsNeverShorterThanFortyPixels)
{
    // The thumb's length is viewport height squared over content height, but at least 20 units of
    // the UI scale: 40 px at 200 %. A short roll makes the computed length fall below that.
    UserSettings::instance().uiScale = 200;
    roll->setSize (kDefaultRollWidth, 340);
    roll->panelFlags.designPanelOpen = true;
    paintOnce();
    roll->designPanel->designScrollOffset = 0.0f;
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    {
        juce::Graphics g (image);
        roll->paint (g);
    }
    const auto l = roll->designPanel->layoutDesignPanel();
    const float vh = l.viewport.getHeight();
    // These two checks guard the test itself. The viewport must be taller than the samples taken
    // below, and the computed length must fall under 30, or the 40-pixel minimum would not be what
    // decides.
    ASSERT_GT (vh, 60.0f) << "the viewport shows more than the thumb";
    ASSERT_LT (vh * vh / l.contentHeight, 30.0f) << "the computed length is well below the minimum";

    // Scrolled to the top, the thumb runs down from the viewport's top; the track's middle column
    // is 9 px in from the body's right edge at 200 %.
    const auto at = [&image, &l] (float below) { return image.getPixelAt ((int) (l.panel.getRight() - 9.0f), (int) (l.viewport.getY() + below)); };
    // The colours are taken from the picture itself: 4 pixels down is thumb and 4 above the bottom
    // is track. No theme colour has to be known.
    const auto thumb = at (4.0f), track = at (vh - 4.0f);
    const auto distance = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()); };
    // A sample belongs to whichever of the two colours it is nearer to, so blended pixels still
    // get an answer.
    const auto isThumb = [&] (float below) { return distance (at (below), thumb) < distance (at (below), track); };
    ASSERT_GT (distance (thumb, track), 30) << "the thumb and the track look different";
    EXPECT_TRUE (isThumb (30.0f)) << "30 px down is still thumb";
    // Samples at 37 and 44 stand a few pixels to either side of the expected end at 40, clear of a
    // softened edge.
    EXPECT_TRUE (isThumb (37.0f)) << "37 px down is still thumb";
    EXPECT_FALSE (isThumb (44.0f)) << "44 px down is track";
}

TEST_F (DesignPanels, noteDesignApplyIsOneUndoStepAndRecolourTheDefaultNotesAndTheNextNote)
{
    // Four notes with different claims to the new design: the one the panel edits, a selected one,
    // one that follows the default design, and one with its own colours. Apply must reach the
    // first three and leave the last alone.
    const int edited = sequence().addNoteAt (60, 0.0, 1.0);
    const int selected = sequence().addNoteAt (62, 1.0, 1.0);
    const int follower = sequence().addNoteAt (64, 2.0, 1.0);
    const int own = sequence().addNoteAt (65, 3.0, 1.0);
    sequence().setNoteColours (follower, 0xff111111u, 0xff111111u);
    sequence().setNoteUsesDefaultDesign (follower, true);
    sequence().setNoteColours (own, 0xff222222u, 0xff333333u);
    // Only the second note is selected, so the edited note has to be included without being part
    // of the selection.
    roll->noteSelection.selectedNoteIds = { selected };
    openNoteDesign (edited, 0);

    // Cancel after moving the picker writes nothing.
    press (noteDesign().square.getCentre());
    press (noteDesign().cancel.getCentre());
    EXPECT_FALSE (roll->panelFlags.noteDesignOpen);
    EXPECT_FALSE (sequence().findNote (edited)->hasCustomColours);

    openNoteDesign (edited, 0);
    const auto blue = NoteDesignColours::presets[1];
    press (noteDesign().presets[1].getCentre());
    EXPECT_EQ (roll->noteDesignPanel->designColourA, blue.top);
    // Counted after the preset is chosen, so the one step measured below belongs to Apply alone.
    const auto undoBefore = sequence().getUndoCount();
    press (noteDesign().apply.getCentre());

    EXPECT_EQ (sequence().getUndoCount(), undoBefore + 1);
    EXPECT_FALSE (roll->panelFlags.noteDesignOpen);
    for (const int id : { edited, selected, follower })
    {
        const auto* n = sequence().findNote (id);
        EXPECT_EQ (n->colourA, blue.top) << id;
        // In the solid style both ends of the note take the top colour, and the preset's second
        // colour is not used.
        EXPECT_EQ (n->colourB, blue.top) << "solid style: " << id;
    }
    EXPECT_TRUE (sequence().findNote (follower)->usesDefaultDesign);
    EXPECT_EQ (sequence().findNote (own)->colourA, 0xff222222u);
    // Apply also keeps the design as the current one, which is what applyCurrentDesignToNote gives
    // to the next note further down.
    EXPECT_TRUE (roll->noteLook.currentDesign.valid);

    const int next = sequence().addNoteAt (67, 4.0, 1.0);
    roll->applyCurrentDesignToNote (next);
    EXPECT_EQ (sequence().findNote (next)->colourA, blue.top);

    // One undo must bring back the edited note and the follower together, which shows that the
    // three writes shared a snapshot.
    sequence().undo();
    EXPECT_FALSE (sequence().findNote (edited)->hasCustomColours);
    EXPECT_EQ (sequence().findNote (follower)->colourA, 0xff111111u);
}

TEST_F (DesignPanels, theDefaultToggleGivesTheAccentPairAndDropsExpressionColouring)
{
    const int id = sequence().addNoteAt (60, 0.0, 1.0);
    // Expression colouring is switched on first, so that the mode of 0 expected at the end is a
    // real change.
    sequence().setNoteExpressionColouring (id, 3, 2);
    openNoteDesign (id, 0);
    ASSERT_FALSE (roll->noteLook.designDefault);
    const auto undoBefore = sequence().getUndoCount();

    press (noteDesign().defaultToggle.getCentre());
    const juce::Colour accent (ThemeManager::instance().getCurrentTheme().accent);
    const auto* n = sequence().findNote (id);
    EXPECT_TRUE (roll->noteLook.designDefault);
    EXPECT_EQ (sequence().getUndoCount(), undoBefore + 1);
    EXPECT_EQ (n->colourA, accent.getARGB());
    // The second colour is the accent with its channels divided by 1.3 and cut to whole numbers: a
    // red of 130 would become 100.
    EXPECT_EQ (juce::Colour (n->colourB).getRed(), (juce::uint8) (accent.getRed() / 1.3f));
    EXPECT_TRUE (n->usesDefaultDesign);
    EXPECT_EQ (n->expressionColourMode, 0);

    // A click in the square turns it off again, even when the colour stays.
    press (noteDesign().square.getCentre());
    // A press in the square counts as choosing a colour by hand, and that ends the default state.
    EXPECT_FALSE (roll->noteLook.designDefault);
}

TEST_F (DesignPanels, aStopAddedHalfwayBetweenRedAndBlueTakesTheirMidpointAndCanBeDraggedPastItsNeighbour)
{
    const int id = sequence().addNoteAt (60, 0.0, 1.0);
    sequence().setNoteExpressionColouring (id, 1, 0);
    sequence().setGradientStops (id, { { 0.1f, 0xffff0000u }, { 0.9f, 0xff0000ffu } });
    openNoteDesign (id, 2);
    // Far too large on purpose: the paint cuts it back to the real end of the content. The two
    // checks that follow confirm that it was limited but is not 0.
    roll->noteDesignPanel->noteDesignScroll = 1000.0f;   // the bar and its markers lie below the visible part at first
    paintOnce();
    ASSERT_GT (roll->noteDesignPanel->noteDesignScroll, 0.0f);
    ASSERT_LT (roll->noteDesignPanel->noteDesignScroll, 1000.0f);
    const auto bar = noteDesign().bar;
    ASSERT_FALSE (bar.isEmpty());
    const auto undoBefore = sequence().getUndoCount();

    press ({ bar.getX() + bar.getWidth() * 0.5f, bar.getCentreY() });
    // A copy, since the colour of the new stop is compared again after the drag has rewritten the
    // note's list.
    const auto stops = sequence().findNote (id)->gradientStops;
    ASSERT_EQ (stops.size(), 3u);
    EXPECT_NEAR (stops[1].position, 0.5f, 0.01f);
    const juce::Colour mid (stops[1].colour);
    // Halfway between stops at 0.1 and 0.9 the red has fallen from 255 to 127.5 and the blue has
    // risen to the same. The tolerance of 1 allows for rounding and for whole-pixel presses.
    EXPECT_NEAR (mid.getRed(), 127.5, 1.0);
    EXPECT_EQ (mid.getGreen(), 0);
    EXPECT_NEAR (mid.getBlue(), 127.5, 1.0);
    EXPECT_EQ (roll->noteDesignPanel->selectedGradientStop, 1);
    EXPECT_EQ (sequence().getUndoCount(), undoBefore + 1);

    // Dragging the new stop past the blue one re-orders them and keeps it selected.
    roll->syncNotesFromModel();
    // The new stop has no marker until the roll has synced and the panel is laid out again.
    paintOnce();
    const auto marker = noteDesign().stopMarkers[1].getCentre();
    // Pressed without a release, because the drag below needs the button held.
    pressRollAt (*roll, marker);
    EXPECT_TRUE (roll->noteDesignPanel->noteDesignStopDragging);
    // Twenty pixels beyond the bar's right end, so the stop must pass the blue one at 0.9 and
    // become the last of three.
    roll->mouseDrag ({ juce::Desktop::getInstance().getMainMouseSource(), juce::Point<float> (bar.getRight() + 20.0f, marker.y), juce::ModifierKeys::leftButtonModifier,
                       0.0f, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(), juce::Time(), marker, juce::Time(), 1, false });
    const auto moved = sequence().findNote (id)->gradientStops;
    ASSERT_EQ (moved.size(), 3u);
    EXPECT_EQ (moved[2].colour, stops[1].colour);
    // The selection follows the stop to its new index. Left at 1, it would name the blue stop, and
    // the next colour change would hit the wrong one.
    EXPECT_EQ (roll->noteDesignPanel->selectedGradientStop, 2);
    EXPECT_EQ (sequence().getUndoCount(), undoBefore + 1) << "a drag adds no undo step";

    // A right press never takes a gradient below two stops.
    roll->syncNotesFromModel();
    press (noteDesign().stopMarkers[0].getCentre(), juce::ModifierKeys::rightButtonModifier);
    roll->syncNotesFromModel();
    // The first right press takes the three stops down to two; this second one must be ignored.
    press (noteDesign().stopMarkers[0].getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (sequence().findNote (id)->gradientStops.size(), 2u);
}

TEST_F (DesignPanels, savedDesignsWithoutANameCountOnAndTheNameRowTakesTheKeys)
{
    const int id = sequence().addNoteAt (60, 0.0, 1.0);
    openNoteDesign (id, 0);
    // Starts from an empty list, so the automatic numbers begin at 1.
    roll->setSavedDesigns ({});
    for (int i = 0; i < 2; ++i)
    {
        press (noteDesign().designSave.getCentre());
        ASSERT_TRUE (roll->noteDesignPanel->namingDesign);
        // Return on an empty name takes the automatic one. Two rounds show that the number goes up
        // with the designs already saved.
        roll->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
    ASSERT_EQ (roll->noteLook.savedDesigns.size(), 2u);
    EXPECT_EQ (roll->noteLook.savedDesigns[0].name, "Design 1");
    EXPECT_EQ (roll->noteLook.savedDesigns[1].name, "Design 2");

    press (noteDesign().designSave.getCentre());
    type ("  Lead lines that run far too long");
    EXPECT_EQ (roll->noteDesignPanel->designNameText, "  Lead lines that ru") << "at most 20 characters, blanks kept";
    // The OK button stores the text just as Return would, leading blanks included.
    press (noteDesign().designOk.getCentre());
    EXPECT_EQ (roll->noteLook.savedDesigns.back().name, "  Lead lines that ru");
}

TEST_F (DesignPanels, theThemeGridListsEmberSlateAndNeonOnlyWhileCurrent)
{
    constexpr int ember = 4, midnight = 0;
    ThemeManager::instance().setCurrentTheme (ember);
    roll->panelFlags.designPanelOpen = true;
    paintOnce();
    // Ember is the current theme, so it is listed on top of the ten that are shown in any case.
    EXPECT_EQ (listedPalettes (roll->designPanel->layoutDesignPanel()), 11);
    EXPECT_FALSE (roll->designPanel->layoutDesignPanel().themes[ember].isEmpty());

    press (roll->designPanel->layoutDesignPanel().themes[midnight].getCentre());
    EXPECT_EQ (ThemeManager::instance().getCurrentThemeIndex(), midnight);
    paintOnce();
    EXPECT_EQ (listedPalettes (roll->designPanel->layoutDesignPanel()), 10);
    // After the switch its place is empty again. The other palettes keep their indices, so a press
    // on one still selects the right theme.
    EXPECT_TRUE (roll->designPanel->layoutDesignPanel().themes[ember].isEmpty());
}

TEST_F (DesignPanels, aPickerEditCopiesTheBuiltInPaletteIntoCustomAndOnlyThePlayheadSlotMovesThePlayhead)
{
    constexpr int verdant = 1;
    struct Case
    {
        int slot;
        bool movesPlayhead;
    };
    // Both cases edit a slot of the same built-in palette: 4 is the note colour and 6 the
    // playhead. Only the second may reach the playhead colour the roll draws with.
    for (const auto c : { Case { 4, false }, Case { 6, true } })
    {
        auto& themes = ThemeManager::instance();
        themes.setCurrentTheme (verdant);
        // A copy taken before the edit, since it is the reference for both the untouched built-in
        // palette and the slots carried over to Custom.
        const auto builtIn = themes.getThemes()[verdant];
        // A colour unlikely to come out of the picker, so the roll's playhead can match the edited
        // one only if the edit wrote it.
        roll->displaySettings.playheadColour = juce::Colour (0xff010203u);
        roll->panelFlags.designPanelOpen = true;
        press (roll->designPanel->layoutDesignPanel().slots[(size_t) c.slot].getCentre());
        paintOnce();

        const auto hue = roll->designPanel->layoutDesignPanel().themeHueBounds;
        press ({ hue.getX() + hue.getWidth() * 0.5f, hue.getCentreY() });

        EXPECT_EQ (themes.getCurrentThemeIndex(), themes.getCustomThemeIndex()) << c.slot;
        const auto& after = themes.getThemes()[verdant];
        EXPECT_EQ (after.note, builtIn.note) << "the built-in palette keeps its colours";
        EXPECT_EQ (after.playhead, builtIn.playhead);
        const juce::Colour edited (customSlotColour (c.slot));
        EXPECT_NEAR (roll->designPanel->themePickerHue, 0.5f, 0.01f) << c.slot;
        // Compared with the picker's own values, because a press on whole pixels gives a hue near
        // 0.5 and not exactly 0.5.
        EXPECT_EQ (edited, juce::Colour::fromHSV (roll->designPanel->themePickerHue, roll->designPanel->themePickerSaturation, roll->designPanel->themePickerBrightness, 1.0f))
            << c.slot;
        EXPECT_EQ (customSlotColour (2), builtIn.accent) << "the other slots come from the palette that was in use";
        // The comparison itself is the expectation: equal for slot 6, different for slot 4.
        EXPECT_EQ (roll->displaySettings.playheadColour == edited, c.movesPlayhead) << c.slot;
    }
}

TEST_F (DesignPanels, anArmedEyedropperPicksTheRollsColourUnderAPressOutsideAndKeepsThePanelOpen)
{
    ThemeManager::instance().setCurrentTheme (0);
    roll->panelFlags.designPanelOpen = true;
    press (roll->designPanel->layoutDesignPanel().slots[0].getCentre());
    paintOnce();
    press (roll->designPanel->layoutDesignPanel().eyedropper.getCentre());
    // Arming changes what the next press outside means: it takes a colour there instead of closing
    // the panel.
    ASSERT_TRUE (roll->designPanel->themeEyedropperArmed);

    const auto panel = roll->designPanel->layoutDesignPanel().panel;
    const juce::Point<float> outside (panel.getX() - 30.0f, panel.getCentreY());
    // The expected colour is read from a picture of the roll made before the press, at scale 1 so
    // that picture and roll coordinates agree.
    const auto expected = roll->createComponentSnapshot (roll->getLocalBounds(), false, 1.0f)
                              .getPixelAt ((int) outside.x, (int) outside.y);
    press (outside);

    EXPECT_TRUE (roll->panelFlags.designPanelOpen);
    EXPECT_FALSE (roll->designPanel->themeEyedropperArmed);
    EXPECT_EQ (ThemeManager::instance().getCurrentThemeIndex(), ThemeManager::instance().getCustomThemeIndex());
    // The colour goes into slot 0, the one chosen before the eyedropper was armed, and the edit
    // switches to the Custom palette.
    EXPECT_EQ (customSlotColour (0), expected.getARGB());

    // Disarmed, the next press outside closes the panel.
    press (outside);
    EXPECT_FALSE (roll->panelFlags.designPanelOpen);
}

TEST_F (DesignPanels, aSavedThemeBecomesTheCustomPaletteUnderItsName)
{
    roll->panelFlags.designPanelOpen = true;
    press (roll->designPanel->layoutDesignPanel().saveTheme.getCentre());
    type ("Dusk");
    roll->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_EQ (UserThemeList::instance().getThemes().back().name, "Dusk");

    // Goes back to a built-in theme first, so that the Custom palette can only become current
    // through the press on the saved row.
    ThemeManager::instance().setCurrentTheme (0);
    paintOnce();
    press (roll->designPanel->layoutDesignPanel().savedRows.back().getCentre());
    EXPECT_EQ (ThemeManager::instance().getCurrentThemeIndex(), ThemeManager::instance().getCustomThemeIndex());
    EXPECT_EQ (ThemeManager::instance().getCurrentTheme().name, "Dusk");
    // Loading a theme also sets the roll's own playhead colour, which is kept in the display
    // settings apart from the palette.
    EXPECT_EQ (roll->displaySettings.playheadColour.getARGB(), ThemeManager::instance().getCurrentTheme().playhead);

    paintOnce();
    // Removes the theme again, as the list is shared with the other tests.
    press (roll->designPanel->layoutDesignPanel().savedDeletes.back().getCentre());
}

TEST_F (DesignPanels, styleAndExpressionClicksWriteTheEditedAndTheSelectedNotesWithOneUndoStepEach)
{
    const int edited = sequence().addNoteAt (60, 0.0, 1.0);
    const int selected = sequence().addNoteAt (62, 1.0, 1.0);
    roll->noteSelection.selectedNoteIds = { selected };
    // Runs a check on the edited and on the selected note. Both are looked up afresh each time, so
    // no pointer is kept across a change to the sequence.
    const auto both = [this, edited, selected] (const std::function<void (const NoteData&)>& check)
    {
        for (const int id : { edited, selected })
        {
            SCOPED_TRACE (id);
            check (*sequence().findNote (id));
        }
    };
    // The count at this moment is stored in the lambda, so it returns the steps added since then
    // and not the total.
    const auto undoSteps = [this, before = sequence().getUndoCount()] { return (int) (sequence().getUndoCount() - before); };

    // Style: the toggle swaps between the roll's width and "Global" (-1); the slider's left end is 2 %.
    openNoteDesign (edited, 1);
    press (noteDesign().lineToggle.getCentre());
    both ([this] (const NoteData& n) { EXPECT_FLOAT_EQ (n.lineWidth, roll->displaySettings.noteWidthFactor); });
    press (noteDesign().lineToggle.getCentre());
    both ([] (const NoteData& n) { EXPECT_FLOAT_EQ (n.lineWidth, -1.0f); });
    paintOnce();
    // Half a pixel inside the slider's left end, so the point is within its rectangle while the
    // value still reads as the minimum.
    press ({ noteDesign().lineSlider.getX() + 0.5f, noteDesign().lineSlider.getCentreY() });
    both ([] (const NoteData& n) { EXPECT_NEAR (n.lineWidth, 0.02f, 1.0e-4f); });
    // Two toggles and one slider press make three steps, although each of them wrote two notes.
    EXPECT_EQ (undoSteps(), 3);
    testpictures::keep (roll->createComponentSnapshot (roll->getLocalBounds(), false, 1.0f), "note-design-style");

    // Expression: "On" takes the note's preset (0 on a fresh note); a preset gives every note its own copy.
    roll->noteDesignPanel->noteDesignTab = RollNoteDesignPanel::expressionTab;
    paintOnce();
    press (noteDesign().exprOn.getCentre());
    both ([] (const NoteData& n)
    {
        EXPECT_EQ (n.expressionColourMode, 1);
        EXPECT_EQ (n.expressionGradient, 0);
    });
    paintOnce();
    constexpr int sunset = 3;
    ASSERT_EQ (roll->gradientPresets[sunset].name, "Sunset");
    press (noteDesign().gradientPresets[sunset].getCentre());
    both ([this] (const NoteData& n)
    {
        // An expressionGradient of -1 means that the note uses its own gradientStops instead of a
        // preset, so the stops must have been copied as well.
        EXPECT_EQ (n.expressionGradient, -1);
        ASSERT_EQ (n.gradientStops.size(), roll->gradientPresets[sunset].stops.size());
        EXPECT_EQ (n.gradientStops.front().colour, roll->gradientPresets[sunset].stops.front().colour);
    });

    // A lane chosen from the CC menu reaches both notes.
    RollMouseHandlers { *roll }.onExpressionCcLaneMenuResult (4);
    both ([] (const NoteData& n) { EXPECT_EQ (n.exprCCLane, 3); });
    RollMouseHandlers { *roll }.onExpressionCcLaneMenuResult (0);   // the menu dismissed
    // Three steps from the style part plus the On button, the preset and the lane. The dismissed
    // menu must add none.
    EXPECT_EQ (undoSteps(), 6);
}

TEST_F (DesignPanels, withExpressionColourOffOnlyTheSourceButtonsAreHidden)
{
    // A fresh note colours by nothing (mode 0) and keeps preset 0, "Cool → Hot": the presets, that
    // preset's stop bar and the saved gradients show; only "Vel" .. "CC" wait for "On".
    const int id = sequence().addNoteAt (60, 0.0, 1.0);
    ASSERT_EQ (sequence().findNote (id)->expressionColourMode, 0);
    openNoteDesign (id, 2);

    const auto l = noteDesign();
    {
        // The recorder lives only inside this block, so it is gone before the presses below paint
        // the roll again.
        const RecordedPaint painted (*roll);
        for (const char* shown : { "Expression Color", "Gradient Presets", "Cool \xe2\x86\x92 Hot", "Sunset" })
            EXPECT_TRUE (painted.recorder->wrote (juce::String (juce::CharPointer_UTF8 (shown)), l.content)) << shown;
        for (const char* hidden : { "Vel", "Press", "Slide", "Pan", "CC" })
            EXPECT_FALSE (painted.recorder->wrote (hidden, l.content)) << hidden;
    }
    // Hidden buttons have empty rectangles, so they can be neither drawn nor pressed.
    for (const auto& source : l.sources)
        EXPECT_TRUE (source.isEmpty());
    // The fresh note has no stops of its own, so the markers shown are those of preset 0.
    EXPECT_EQ (l.stopMarkers.size(), roll->gradientPresets[0].stops.size());

    // They take presses as with colouring on: a preset gives the note its own copy, the mode stays off.
    constexpr int sunset = 3;
    press (l.gradientPresets[sunset].getCentre());
    const auto* note = sequence().findNote (id);
    EXPECT_EQ (note->expressionColourMode, 0);
    EXPECT_EQ (note->expressionGradient, -1);
    ASSERT_EQ (note->gradientStops.size(), roll->gradientPresets[sunset].stops.size());
    EXPECT_EQ (note->gradientStops.front().colour, roll->gradientPresets[sunset].stops.front().colour);

    // Further down, scrolled into view: the stop bar and the saved gradients.
    roll->noteDesignPanel->noteDesignScroll = 1000.0f;
    paintOnce();
    const auto bottom = noteDesign();
    {
        const RecordedPaint painted (*roll);
        for (const char* shown : { "Reset", "Saved Gradients", "+ Save" })
            EXPECT_TRUE (painted.recorder->wrote (shown, bottom.content)) << shown;
    }
    press (bottom.gradientSave.getCentre());
    EXPECT_TRUE (roll->noteDesignPanel->namingGradient);
}

TEST_F (DesignPanels, recolouringAStopOfAPresetGivesTheNoteItsOwnStops)
{
    constexpr int neon = 2, middle = 1;
    const int id = sequence().addNoteAt (60, 0.0, 1.0);
    // The note refers to the preset by number and has no stops of its own, which is the state the
    // colour change has to turn into a private copy.
    sequence().setNoteExpressionColouring (id, 1, neon);
    openNoteDesign (id, 2);
    roll->noteDesignPanel->noteDesignScroll = 1000.0f;
    paintOnce();
    ASSERT_EQ (noteDesign().stopMarkers.size(), roll->gradientPresets[neon].stops.size());
    press (noteDesign().stopMarkers[middle].getCentre());
    ASSERT_EQ (roll->noteDesignPanel->selectedGradientStop, middle);
    ASSERT_TRUE (sequence().findNote (id)->gradientStops.empty()) << "selecting a stop changes nothing";

    // Hue 0 at full saturation and brightness is pure red, ffff0000. The values are set directly,
    // so the result does not depend on where a press would land in the picker.
    roll->noteDesignPanel->designHue = 0.0f;
    roll->noteDesignPanel->designSaturation = 1.0f;
    roll->noteDesignPanel->designBrightness = 1.0f;
    roll->noteDesignPanel->applyDesignColourPick();

    const auto* n = sequence().findNote (id);
    const auto& preset = roll->gradientPresets[neon].stops;
    ASSERT_EQ (n->gradientStops.size(), preset.size());
    // All stops must be copied with their positions, and only the selected one may differ in
    // colour.
    for (size_t i = 0; i < preset.size(); ++i)
    {
        EXPECT_FLOAT_EQ (n->gradientStops[i].position, preset[i].position) << i;
        EXPECT_EQ (n->gradientStops[i].colour, i == middle ? 0xffff0000u : preset[i].colour) << i;
    }
    EXPECT_EQ (n->expressionGradient, -1);
    // Presets are shared by the notes that refer to them, so the edit must not write through to
    // the preset.
    EXPECT_EQ (preset[middle].colour, 0xffff00ffu) << "the preset itself keeps its colour";
}

TEST (DesignSliderTexts, theLayoutSlidersReadTheirValuesAsTheyAreShown)
{
    // The tone is the distance from the middle, doubled: 0.53 gives 0.06. Close to the middle it
    // sticks to 0, so 0.52 (0.04) and 0.476 (-0.048) read as 0, and 1.4 is held at 1.
    const struct { float fraction, tone; } tones[] = {
        { 0.5f, 0.0f }, { 0.52f, 0.0f }, { 0.476f, 0.0f }, { 0.53f, 0.06f }, { 0.0f, -1.0f }, { 1.0f, 1.0f }, { 1.4f, 1.0f },
    };
    for (const auto& c : tones)
        EXPECT_NEAR (DesignSliderTexts::gridToneAt (c.fraction), c.tone, 1.0e-5f) << c.fraction;

    // The number is the tone in percent, rounded with halves going away from zero: 0.125 becomes
    // +13 and -0.125 becomes -13. A tone that rounds to 0 is shown as Theme.
    const struct { float tone; const char* text; } toneTexts[] = {
        { 0.0f, "Theme" }, { 0.004f, "Theme" }, { -0.004f, "Theme" }, { -1.0f, "-100 black" }, { 1.0f, "+100 white" },
        { 0.125f, "+13 white" }, { -0.125f, "-13 black" }, { 0.06f, "+6 white" },
    };
    for (const auto& c : toneTexts)
        EXPECT_EQ (DesignSliderTexts::gridTone (c.tone), c.text) << c.tone;

    // Anything under half a point is Off. The value 0.5 itself is already a size, although it
    // prints as 0px.
    const struct { float size; const char* text; } sizes[] = { { 0.0f, "Off" }, { 0.49f, "Off" }, { 0.5f, "0px" }, { 10.0f, "10px" }, { 24.0f, "24px" } };
    for (const auto& c : sizes)
        EXPECT_EQ (DesignSliderTexts::pointSize (c.size), c.text) << c.size;

    // Half way along its row Note Thickness is 0.02 + 1.98 x 0.25 = 0.515 of a pitch row; a thin
    // note never reads below 1.5 px.
    EXPECT_EQ (DesignSliderTexts::noteThickness (0.515f, 20.0f), "51%  (10.30px)");
    // A thickness of 0.02 on a 20-pixel row would be 0.4 pixels, so the text shows the minimum of
    // 1.50 instead. The percentage is not raised with it, and at this small value it has one
    // decimal.
    EXPECT_EQ (DesignSliderTexts::noteThickness (0.02f, 20.0f), "2.0%  (1.50px)");
}
