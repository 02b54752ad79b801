/*
 * Pins down the palette table, the selection, the editable Custom palette, the derived colours and
 * the XML form of a theme manager. Most tests build a manager of their own, select a palette by
 * index or name and read colours through the getters, which follow the selection; getThemes gives
 * the stored palettes whatever is selected. Custom sits at index 12, and its eight colours are
 * written by slot number in the order background, header, accent, accent2, note, grid, playhead,
 * play. The XML tests send the same state through text and back, so palette order, slot order and
 * attribute names belong together.
 */
#include "ThemeTestSupport.h"

#include "theme/FixedColours.h"
#include "theme/ThemeManager.h"

namespace
{
// Looks the palette up by name and selects its index. An unknown name leaves the selection as it
// was, which on a fresh manager is Midnight, so a misspelt name shows up as wrong colours instead
// of an error.
ThemeManager& select (ThemeManager& manager, const juce::String& name)
{
    const auto& themes = manager.getThemes();
    for (size_t i = 0; i < themes.size(); ++i)
        if (themes[i].name == name)
            manager.setCurrentTheme ((int) i);
    return manager;
}

// parseXML returns null for malformed text and the caller dereferences the result, so the literals
// passed in must be well formed.
std::unique_ptr<juce::XmlElement> parse (const char* xml)
{
    return juce::parseXML (juce::String (xml));
}
} // namespace

// The order is more than presentation: the XML stores the selection as a bare index, so moving a
// palette would make saved settings pick a different one.
TEST (ThemeManager, holdsThirteenPalettesInTheirFixedOrderWithCustomLast)
{
    ThemeManager manager;
    const juce::StringArray expected { "Midnight", "Verdant", "Obsidian", "Deep Ocean", "Ember", "Slate", "Sakura",
                                       "Yams", "B/W", "Crimson", "Neon", "Cloudscape", "Custom" };
    ASSERT_EQ ((int) manager.getThemes().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (manager.getThemes()[(size_t) i].name, expected[i]);

    EXPECT_EQ (manager.getCustomThemeIndex(), 12);
    EXPECT_EQ (manager.getCurrentThemeIndex(), 0);
    EXPECT_EQ (manager.getGridTone(), 0.0f);
}

TEST (ThemeManager, paletteColoursMatchTheDesign)
{
    ThemeManager manager;
    const auto& midnight = manager.getThemes()[0];
    EXPECT_EQ (midnight.background, 0xFF090D18u);
    EXPECT_EQ (midnight.header, 0xFF000000u);
    EXPECT_EQ (midnight.accent, 0xFF22C534u);
    EXPECT_EQ (midnight.accent2, 0xFF3B82F6u);
    EXPECT_EQ (midnight.note, 0xFF41CC58u);
    EXPECT_EQ (midnight.grid, 0xFF141A25u);
    EXPECT_EQ (midnight.playhead, 0xFFFBBF24u);
    EXPECT_EQ (midnight.play, 0xFF22C55Eu);
    EXPECT_FLOAT_EQ (midnight.gridOpacity, 0.65f);

    const auto& cloudscape = manager.getThemes()[11];
    EXPECT_EQ (cloudscape.background, 0xFF7EC8F0u);
    EXPECT_EQ (cloudscape.note, 0xFFF2FBFFu);
    EXPECT_EQ (cloudscape.play, 0xFF34A853u);
    EXPECT_FLOAT_EQ (cloudscape.gridOpacity, 0.3f);

    const auto& custom = manager.getThemes()[12];
    // Listed in slot order, so a failure's slot number is the one to pass to setCustomColour.
    const std::uint32_t customColours[] { custom.background, custom.header, custom.accent, custom.accent2,
                                          custom.note, custom.grid, custom.playhead, custom.play };
    const std::uint32_t expectedCustom[] { 0xFF0F172A, 0xFF0A0F1A, 0xFF22C55E, 0xFF3B82F6,
                                           0xFF52BA63, 0xFF1E293B, 0xFFFBBF24, 0xFF22C55E };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (customColours[i], expectedCustom[i]) << "slot " << i;

    select (manager, "Neon");
    EXPECT_EQ (manager.getAccentColour().getARGB(), 0xFF91F61Bu);
    EXPECT_EQ (manager.getAccent2Colour().getARGB(), 0xFFF472B6u);
    EXPECT_EQ (manager.getNoteColour().getARGB(), 0xFF7DDD15u);
    EXPECT_EQ (manager.getBackgroundColour().getARGB(), 0xFF070915u);
}

TEST (ThemeManager, exactlyTheFourPaleBackgroundsAreLight)
{
    ThemeManager manager;
    juce::StringArray light;
    for (const auto& theme : manager.getThemes())
        if (theme.isLight())
            light.add (theme.name);
    EXPECT_EQ (light, juce::StringArray ({ "Verdant", "Yams", "B/W", "Cloudscape" }));

    // isLight depends on the background alone, so a palette with nothing else filled in will do.
    // The limit falls between 0x7F and 0x80.
    ThemePalette grey;
    grey.background = 0xFF808080;
    EXPECT_TRUE (grey.isLight());
    grey.background = 0xFF7F7F7F;
    EXPECT_FALSE (grey.isLight());
}

TEST (ThemeManager, derivedColoursFollowTheSelectedPalette)
{
    struct Case
    {
        const char* theme;
        std::uint32_t panel, border, inset, text, secondary, dim;
    };
    // On dark palettes panel and border are lighter than the background and the inset is darker;
    // on light palettes all three are darker. Midnight's red of 9 becomes 27, 31 and 7, while
    // Verdant's white 255 becomes 236, 227 and 242. The three text colours depend only on whether
    // the palette is light, hence the repeated values.
    const Case cases[] {
        { "Slate",      0xFF2E2E3D, 0xFF323241, 0xFF1A1A28, 0xFFF1F5F9, 0xFFB0BEC5, 0xFF8896A4 },
        { "Midnight",   0xFF1B1E29, 0xFF1F232D, 0xFF070B14, 0xFFF1F5F9, 0xFFB0BEC5, 0xFF8896A4 },
        { "Obsidian",   0xFF222222, 0xFF262626, 0xFF0E0E0E, 0xFFF1F5F9, 0xFFB0BEC5, 0xFF8896A4 },
        { "Verdant",    0xFFECECEC, 0xFFE3E3E3, 0xFFF2F2F2, 0xFF111111, 0xFF555555, 0xFF777777 },
        { "Cloudscape", 0xFF74B9DE, 0xFF70B2D6, 0xFF78BEE4, 0xFF111111, 0xFF555555, 0xFF777777 },
    };

    for (const auto& c : cases)
    {
        // A new manager for each row, so that no selection carries over from the row before.
        ThemeManager manager;
        select (manager, c.theme);
        EXPECT_EQ (manager.getPanelColour().getARGB(), c.panel) << c.theme;
        EXPECT_EQ (manager.getBorderColour().getARGB(), c.border) << c.theme;
        EXPECT_EQ (manager.getInsetColour().getARGB(), c.inset) << c.theme;
        EXPECT_EQ (manager.getTextColour().getARGB(), c.text) << c.theme;
        EXPECT_EQ (manager.getSecondaryTextColour().getARGB(), c.secondary) << c.theme;
        EXPECT_EQ (manager.getDimTextColour().getARGB(), c.dim) << c.theme;
    }
}

TEST (ThemeManager, fixedColoursIgnoreTheTheme)
{
    EXPECT_EQ (uiOrangeColour().getARGB(), 0xFFF97316u);
    EXPECT_EQ (uiVioletColour().getARGB(), 0xFF8B5CF6u);
    EXPECT_EQ (uiCyanColour().getARGB(), 0xFF22D3EEu);
    EXPECT_EQ (uiYellowColour().getARGB(), 0xFFEAB308u);
    EXPECT_EQ (uiBorderGreyColour().getARGB(), 0xFF252530u);
    EXPECT_EQ (uiDividerGreyColour().getARGB(), 0xFF3A3A48u);
    EXPECT_EQ (uiLightSlateColour().getARGB(), 0xFFCBD5E1u);
    EXPECT_EQ (sectionHeadingColour().getARGB(), 0xFF555568u);
}

TEST (ThemeManager, selectionOutsideThePalettesChangesNothing)
{
    ThemeManager manager;
    // Starts from 4 instead of the initial 0, so that falling back to the first palette could not
    // be mistaken for leaving the selection alone. 13 is the first index past Custom.
    manager.setCurrentTheme (4);
    for (const int n : { 13, -1, 1000 })
    {
        manager.setCurrentTheme (n);
        EXPECT_EQ (manager.getCurrentThemeIndex(), 4) << n;
    }
    manager.setCurrentTheme (12);
    EXPECT_EQ (manager.getCurrentThemeIndex(), 12);
    EXPECT_EQ (manager.getCurrentTheme().name, "Custom");
}

TEST (ThemeManager, gridToneIsClampedToPlusMinusOne)
{
    ThemeManager manager;
    const std::pair<float, float> cases[] { { 2.5f, 1.0f }, { -3.0f, -1.0f }, { 0.25f, 0.25f } };
    for (const auto& [given, stored] : cases)
    {
        manager.setGridTone (given);
        EXPECT_FLOAT_EQ (manager.getGridTone(), stored);
    }
}

TEST (ThemeManager, copyingABuiltInPaletteIntoCustomKeepsItsNameAndOpacity)
{
    ThemeManager manager;
    manager.setCustomColour (6, 0xFF123456);
    // Copying Custom onto itself must change nothing, and the edited playhead is there to show it.
    manager.copyThemeToCustom (12);
    EXPECT_EQ (manager.getThemes()[12].playhead, 0xFF123456u);

    manager.copyThemeToCustom (0);
    // Both are references into the manager's list, so custom shows the later copies as well
    // without being fetched again.
    const auto& custom = manager.getThemes()[12];
    const auto& midnight = manager.getThemes()[0];
    EXPECT_EQ (custom.name, "Custom");
    EXPECT_FLOAT_EQ (custom.gridOpacity, 0.65f);
    EXPECT_EQ (custom.background, midnight.background);
    EXPECT_EQ (custom.header, midnight.header);
    EXPECT_EQ (custom.accent, midnight.accent);
    EXPECT_EQ (custom.accent2, midnight.accent2);
    EXPECT_EQ (custom.note, midnight.note);
    EXPECT_EQ (custom.grid, midnight.grid);
    EXPECT_EQ (custom.playhead, midnight.playhead);
    EXPECT_EQ (custom.play, midnight.play);
    // Copying fills the Custom palette but does not select it.
    EXPECT_EQ (manager.getCurrentThemeIndex(), 0);

    // Index 1 is Verdant with its white background. The two calls with bad indices come after it,
    // so the white read below shows both that the copy arrived and that those calls left it alone.
    manager.copyThemeToCustom (1);
    manager.copyThemeToCustom (-1);
    manager.copyThemeToCustom (13);
    EXPECT_EQ (custom.background, 0xFFFFFFFFu);
}

TEST (ThemeManager, customColourSlotsOutsideZeroToSevenAreIgnored)
{
    ThemeManager manager;
    manager.setCurrentTheme (3);
    // A copy, not a reference: a reference would change along with the palette and the comparison
    // below could never fail. Slots 0 and 7 are the ones compared because they lie next to the
    // rejected -1 and 8.
    const auto before = manager.getThemes()[12];

    manager.setCustomColour (8, 0xFF000001);
    manager.setCustomColour (-1, 0xFF000001);
    const auto& custom = manager.getThemes()[12];
    EXPECT_EQ (custom.background, before.background);
    EXPECT_EQ (custom.play, before.play);

    manager.setCustomColour (0, 0xFFABCDEF);
    manager.setCustomColour (7, 0xFF010203);
    EXPECT_EQ (custom.background, 0xFFABCDEFu);
    EXPECT_EQ (custom.play, 0xFF010203u);
    EXPECT_EQ (manager.getCurrentThemeIndex(), 3);
}

//==================================================================================================
TEST (ThemeElement, writesTheSelectionAndCustomColoursAsSignedDecimalsInOrder)
{
    ThemeManager manager;
    manager.setCurrentTheme (5);
    // Alpha 0 keeps the top bit clear, so this slot gives the one positive colour in the output,
    // 11259375.
    manager.setCustomColour (7, 0x00ABCDEF);

    const auto element = manager.toXml();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "Theme");

    const juce::StringArray names { "skinIndex", "customBg", "customHeader", "customAccent", "customAccent2",
                                    "customNote", "customGrid", "customPlayhead", "customPlay" };
    // Colours are written as signed 32-bit numbers: 0xFF0F172A is 4279179050, and less 2^32 that
    // is -15788246. Opaque colours therefore come out negative.
    const juce::StringArray values { "5", "-15788246", "-16117990", "-14498466", "-12877066",
                                     "-11355549", "-14800581", "-278748", "11259375" };
    // The exact count also settles that no further setting, such as the grid tone, is stored in
    // this element.
    ASSERT_EQ (element->getNumAttributes(), names.size());
    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (element->getAttributeName (i), names[i]);
        EXPECT_EQ (element->getAttributeValue (i), values[i]) << names[i];
    }
}

TEST (ThemeElement, roundTripsThroughTextIntoAFreshManager)
{
    ThemeManager written;
    written.setCurrentTheme (12);
    // Eight different values, so that two swapped slots are noticed. They mix set and clear top
    // bits and include both extremes, which are written as -1 and 0.
    const std::uint32_t colours[] { 0xFF000000, 0x80FFFFFF, 0x00000000, 0xFFFFFFFF, 0x7FABCDEF, 0xFF102030, 0x01020304, 0xFEDCBA98 };
    for (int slot = 0; slot < 8; ++slot)
        written.setCustomColour (slot, colours[slot]);

    // Goes through real text and the parser instead of handing the element over, so the written
    // numbers must also survive being read back.
    const auto text = written.toXml()->toString();
    ThemeManager restored;
    restored.fromXml (*juce::parseXML (text));

    EXPECT_EQ (restored.getCurrentThemeIndex(), 12);
    const auto& custom = restored.getThemes()[12];
    const std::uint32_t read[] { custom.background, custom.header, custom.accent, custom.accent2,
                                 custom.note, custom.grid, custom.playhead, custom.play };
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ (read[slot], colours[slot]) << "slot " << slot;
}

TEST (ThemeElement, readingFollowsTheRulesForMissingAndOddAttributes)
{
    struct Case
    {
        const char* xml;
        int expectedIndex;           // with the selection at 7 before reading
        std::uint32_t expectedBackground;
        std::uint32_t expectedHeader;
    };
    constexpr std::uint32_t kBg = 0xFF0F172A, kHeader = 0xFF0A0F1A;
    // An index outside the palettes keeps the selection at 7, yet the colours are still read. A
    // missing skinIndex means 0. Without customBg the other colours are ignored, which is why the
    // third row keeps the default header although it gives one. A tag in lower case is not read at
    // all. Numbers are taken from the front of the text: leading spaces and a plus sign are
    // accepted, "9px" is 9, "12abc" is 12, and text without digits is 0.
    const Case cases[] {
        { "<Theme skinIndex=\"99\" customBg=\"-1\" customHeader=\"-16777216\"/>", 7, 0xFFFFFFFF, 0xFF000000 },
        { "<Theme customBg=\"-16777216\"/>",                                        0, 0xFF000000, kHeader },
        { "<Theme skinIndex=\"3\" customHeader=\"-1\"/>",                           3, kBg, kHeader },
        { "<theme skinIndex=\"3\" customBg=\"-1\"/>",                               7, kBg, kHeader },
        { "<Theme skinIndex=\"  +4\"/>",                                            4, kBg, kHeader },
        { "<Theme skinIndex=\"9px\"/>",                                             9, kBg, kHeader },
        { "<Theme skinIndex=\"none\"/>",                                            0, kBg, kHeader },
        { "<Theme skinIndex=\"-2\"/>",                                              7, kBg, kHeader },
        { "<Theme skinIndex=\"99999999999999999999999\"/>",                         7, kBg, kHeader },
        { "<Theme customBg=\"12abc\" customHeader=\"x\"/>",                         0, 12, 0 },
    };

    for (const auto& c : cases)
    {
        ThemeManager manager;
        // 7 is neither the initial selection nor the 0 used for a missing index, so keeping the
        // old selection and resetting it can be told apart.
        manager.setCurrentTheme (7);
        manager.fromXml (*parse (c.xml));
        EXPECT_EQ (manager.getCurrentThemeIndex(), c.expectedIndex) << c.xml;
        EXPECT_EQ (manager.getThemes()[12].background, c.expectedBackground) << c.xml;
        EXPECT_EQ (manager.getThemes()[12].header, c.expectedHeader) << c.xml;
    }
}

TEST (ThemeElement, theProcessWideManagerIsOneObject)
{
    // Declared first because the selection below is made on the shared object and not on a manager
    // of this test.
    ScopedThemeState keep;
    EXPECT_EQ (&ThemeManager::instance(), &ThemeManager::instance());
    ThemeManager::instance().setCurrentTheme (9);
    // The free function takes no manager, so the black background of palette 9 shows that it reads
    // the process-wide one.
    EXPECT_EQ (currentThemeBackground().getARGB(), 0xFF000000u);
}

TEST (ThemeManager, theContrastBackgroundMovesAwayFromThePalettesOwnBrightness)
{
    ThemeManager manager;
    // Selected once before the loop; each change of slot 0 must then show in the getters at once,
    // without selecting the palette again.
    manager.setCurrentTheme (manager.getCustomThemeIndex());

    struct Case { std::uint32_t background, expected; bool light; };
    const Case cases[] = {
        { 0xFF202020, 0xFF424242, false },   // 255 - 223 / 1.18 = 66.02, truncated
        { 0x80C8C8C8, 0x80A9A9A9, true },    // 200 / 1.18 = 169.49, truncated; alpha kept
    };
    for (const auto& c : cases)
    {
        manager.setCustomColour (0, c.background);
        EXPECT_EQ (manager.isLightTheme(), c.light);
        EXPECT_EQ (manager.getContrastBackground().getARGB(), c.expected);
    }
}
