// One tier list of the synth browser on its own, as a user meets it: moved over, clicked in the
// gaps between rows and next to the "?" badge, and read for its tooltip and badge colours.
#include "hosting/panels/TierPanel.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>

namespace
{
// Makes an event by hand so that a handler can be called directly, without a window or a real
// pointer. `where` is in the component's own coordinates and doubles as the press position, so the
// event counts as a single click without a drag.
juce::MouseEvent listEvent (juce::Component& c, juce::Point<float> where, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             where, now, 1, false);
}

// The path points to no real file. The list reports a click on such a row all the same, which
// keeps these tests free of the disk.
ScannedPlugin row (const juce::String& name, const juce::String& note)
{
    return { name, "/nowhere/" + name + ".vst3", 1, note, 0 };
}

class SynthListRows : public ::testing::Test
{
protected:
    // UserSettings is shared by the whole test process. The two scales are remembered here, pinned
    // so that the pixel positions below hold, and put back in TearDown.
    void SetUp() override
    {
        auto& settings = UserSettings::instance();
        savedScale = settings.uiScale;
        savedPluginScale = settings.uiScalePlugin;
        settings.uiScale = 100;
        settings.uiScalePlugin = -1;
        panel.setSize (400, 300);
        panel.setPlugins ({ row ("Alto", "MPE ready out of the box"), row ("Bass", ""), row ("Cello", "No MPE") });
        // Both callbacks write into one list of strings, so a test can tell a load from a guide
        // and also notice when a click causes both or neither.
        list().onPluginChosen = [this] (const juce::File& f) { events.add ("load " + f.getFileNameWithoutExtension()); };
        list().onGuideRequested = [this] (const juce::String& name, const juce::String& text) { events.add ("guide " + name + ": " + text); };
    }

    void TearDown() override
    {
        UserSettings::instance().uiScale = savedScale;
        UserSettings::instance().uiScalePlugin = savedPluginScale;
    }

    SynthListBox& list() { return panel.getList(); }
    // Taking a snapshot runs the paint code, and painting is what fills badgeRects. Tests that aim
    // at a badge have to call this first.
    void paintList() { (void) list().createComponentSnapshot (list().getLocalBounds()); }
    void move (juce::Point<float> p) { list().mouseMove (listEvent (list(), p, {})); }
    void click (juce::Point<float> p)
    {
        list().mouseDown (listEvent (list(), p, juce::ModifierKeys::leftButtonModifier));
        list().mouseUp (listEvent (list(), p, juce::ModifierKeys::leftButtonModifier));
    }

    // The last two numbers are the row height and the name's font height at 100 %.
    TierPanel panel { "BASIC MIDI ONLY", {}, juce::Colour (0xfff59e0b), 40.0f, 18.0f };
    juce::StringArray events;
    int savedScale = 100, savedPluginScale = -1;
};
} // namespace

TEST_F (SynthListRows, theGapUnderARowAndTheTwoPixelsAboveTheFirstCountAsThatRow)
{
    // Rows of 40 at 100 %: row i from 2 + 42 i to 42 + 42 i, its gap down to 44 + 42 i.
    const struct
    {
        // 43 lies in the gap under row 0 (42 to 44) and still loads Alto, while 44.5 is already
        // row 1. Row 2 ends at 126 and its gap at 128, so 127 loads Cello and 129 hits nothing.
        float y;
        const char* loads;
    } clicks[] = { { 0.5f, "load Alto" }, { 43.0f, "load Alto" }, { 44.5f, "load Bass" }, { 127.0f, "load Cello" }, { 129.0f, "" } };

    for (const auto& c : clicks)
    {
        events.clear();
        click ({ 20.0f, c.y });
        EXPECT_EQ (events.joinIntoString ("|"), juce::String (c.loads)) << "y " << c.y;
    }
}

TEST_F (SynthListRows, theBadgeTakesClicksFourPixelsAroundItAndItsGuideNamesTheManualWithoutANote)
{
    paintList();
    // Stops the test before `at`, which would throw if the row had no badge.
    ASSERT_EQ (list().badgeRects.count (1), 1u);
    const auto badge = list().badgeRects.at (1);

    const struct
    {
        // The margin is tried from both sides of its edge: 3.5 pixels out, also diagonally, still
        // opens the guide, whereas 4.5 pixels out falls through to the row and loads the plug-in.
        juce::Point<float> at;
        const char* event;
    } clicks[] = {
        { { badge.getX() - 3.5f, badge.getCentreY() }, "guide Bass: Bass may or may not be MPE compatible.\nPlease refer to Bass's documentation for MPE setup instructions." },
        { { badge.getRight() + 3.5f, badge.getY() - 3.5f }, "guide Bass: Bass may or may not be MPE compatible.\nPlease refer to Bass's documentation for MPE setup instructions." },
        { { badge.getRight() + 4.5f, badge.getCentreY() }, "load Bass" },
    };

    for (const auto& c : clicks)
    {
        events.clear();
        click (c.at);
        EXPECT_EQ (events.joinIntoString ("|"), juce::String (c.event)) << c.at.toString();
    }

    // A row with a note passes that note on as the guide's text; the sentence about the manual is
    // only for an empty one such as Bass's.
    events.clear();
    click (list().badgeRects.at (0).getCentre());
    EXPECT_EQ (events.joinIntoString ("|"), juce::String ("guide Alto: MPE ready out of the box"));
}

TEST_F (SynthListRows, theTooltipFollowsTheRowsNoteAndTheHoverMarksTheRowUnderThePointer)
{
    const struct
    {
        // Rows start at 2, 44 and 86, so 20, 60 and 110 fall into rows 0, 1 and 2. Bass has no
        // note and hence no tooltip, although it is still marked as hovered. 200 is below the last
        // row and gives -1.
        float y;
        int hover;
        const char* tooltip;
    } moves[] = { { 20.0f, 0, "MPE Guide: MPE ready out of the box" }, { 60.0f, 1, "" }, { 110.0f, 2, "MPE Guide: No MPE" }, { 200.0f, -1, "" } };

    for (const auto& m : moves)
    {
        move ({ 20.0f, m.y });
        EXPECT_EQ (list().hoverRow, m.hover) << "y " << m.y;
        EXPECT_EQ (list().getTooltip(), juce::String (m.tooltip)) << "y " << m.y;
    }

    // Puts the hover on row 0 first, so that the exit has something to clear.
    move ({ 20.0f, 20.0f });
    list().mouseExit (listEvent (list(), { 20.0f, 20.0f }, {}));
    EXPECT_EQ (list().hoverRow, -1);
    EXPECT_TRUE (list().getTooltip().isEmpty());
}

TEST_F (SynthListRows, theBadgeColourComesFromTheFirstRuleTheLowerCasedNoteMeets)
{
    const struct
    {
        // The order of the rules decides when a note fits several. "Effect plugin - MPE ready"
        // takes the effect colour despite its "MPE ready", and "NO MPE" wins over the "Ready" in
        // front of it. "Enable MPE in the settings" fits none of the special phrases and gets the
        // last colour.
        const char* note;
        juce::uint32 colour;
    } notes[] = {
        { "", 0xff64748b },
        { "Effect plugin - MPE ready", 0xff38bdf8 },
        { "Ready, but NO MPE in the free version", 0xffef4444 },
        { "Not supported", 0xffef4444 },
        { "Basic MIDI only", 0xffef4444 },
        { "May crash on load", 0xffef4444 },
        { "Works OUT OF THE BOX", 0xff22c55e },
        { "Ships MPE presets", 0xff22c55e },
        { "Enable MPE in the settings", 0xfff59e0b },
    };

    for (const auto& n : notes)
        EXPECT_EQ (SynthListBox::noteColour (n.note).getARGB(), n.colour) << n.note;
}

TEST_F (SynthListRows, aPanelWithoutRowsKeepsAListOfTwentyAndAfterAPartialRepaintEveryBadgeStillOpensItsGuide)
{
    paintList();
    // A copy, taken after a full paint, so the clicks below aim at the original places whatever
    // the partial repaint does to the list's own map.
    const auto badges = list().badgeRects;
    ASSERT_EQ (badges.size(), 3u);

    // The pointer enters row 2: only that row is repainted, yet rows 0 and 1 keep their badges.
    move ({ 20.0f, 110.0f });
    (void) list().createComponentSnapshot (juce::Rectangle<int> (0, 86, list().getWidth(), 42));
    // The repainted band runs from 86 to 128, which is row 2 with its gap. If a repaint dropped
    // the badges of rows it does not draw, clicks on rows 0 and 1 would load instead of opening a
    // guide.
    for (int r = 0; r < 3; ++r)
    {
        events.clear();
        click (badges.at (r).getCentre());
        EXPECT_TRUE (events.joinIntoString ("|").startsWith ("guide " + list().rows[r].name)) << "row " << r << ": " << events.joinIntoString ("|");
    }

    panel.setPlugins ({});
    // The list keeps a height of 20 even when empty, so the click at y 10 does land on it and the
    // "no row" case is really exercised.
    EXPECT_EQ (list().getHeight(), 20);
    events.clear();
    click ({ 20.0f, 10.0f });
    EXPECT_TRUE (events.isEmpty()) << "nothing happens outside the rows";
}
