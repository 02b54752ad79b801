/*
 * Runs the saved-theme list against real files in the user's Themes folder. Saving writes the
 * current palette as one JSON file per theme, scanning or reloading turns such files back into
 * list entries, and applying an entry copies its colours into the Custom palette of ThemeManager.
 * The fixture deletes the folder before and after each test and restores the theme manager, so
 * tests don't depend on each other. Within a test the order of saves matters, because file names
 * depend on what is already on disk.
 */
#include "ThemeTestSupport.h"

#include "theme/ColourTheme.h"
#include "theme/ThemeManager.h"
#include "theme/UserThemeList.h"

namespace
{
// A fresh, empty Themes folder for every test; the process-wide theme is put back afterwards.
class UserThemes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = userThemesFolder();
        // Stops before the deletion when no folder is known; a fatal failure in SetUp() also skips
        // the test body.
        ASSERT_NE (folder, juce::File());
        // The folder is not created again, so saveCurrentAs() and reload() have to cope with it
        // being absent.
        folder.deleteRecursively();
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File writeFile (const juce::String& name, const juce::String& text) const
    {
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        // The null line ending keeps the text exactly as given. EXPECT is used because ASSERT
        // can't return from a function with a result.
        EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
        return file;
    }

    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            names.add (file.getFileName());
        // Directory order depends on the file system, so the names are sorted, with case counting,
        // before they are compared.
        names.sort (false);
        return names;
    }

    // As a member it is constructed before SetUp() and destroyed after TearDown(), so it spans
    // everything a test does to the theme.
    ScopedThemeState keepTheme;
    juce::File folder;
};

juce::var parsedObject (const juce::String& json)
{
    return juce::JSON::parse (json);
}
} // namespace

TEST_F (UserThemes, savingTheSameNameTwiceWritesASecondNumberedFile)
{
    UserThemeList list;
    list.saveCurrentAs ("My Theme");
    list.saveCurrentAs ("My Theme");

    // The space becomes an underscore and the second file takes the suffix _2. Display names may
    // repeat, so only the file tells two entries apart.
    EXPECT_EQ (fileNames(), juce::StringArray ({ "My_Theme.glktheme", "My_Theme_2.glktheme" }));
    ASSERT_EQ (list.size(), 2);
    EXPECT_EQ (list.getThemes()[0].name, "My Theme");
    EXPECT_EQ (list.getThemes()[1].name, "My Theme");
    EXPECT_EQ (list.getThemes()[1].file.getFileName(), "My_Theme_2.glktheme");
}

TEST_F (UserThemes, fileNamesAreSanitisedButTheTypedNameIsKept)
{
    // Slashes, colons, question marks and spaces become underscores, while dots and non-ASCII
    // letters are dropped: the two backslashes in the fifth case leave "__evil". A name with
    // nothing left becomes "theme". All cases save into one folder, so the empty name follows the
    // umlauts and gets "theme_2"; reordering the rows changes the expected names.
    const std::pair<const char*, const char*> cases[] {
        { "a/b:c", "a_b_c.glktheme" },
        { "???", "___.glktheme" },
        { "\xc3\x84\xc3\x96\xc3\x9c", "theme.glktheme" },
        { "", "theme_2.glktheme" },
        { "..\\..\\evil", "__evil.glktheme" },
        { "Dark-Mode_2", "Dark-Mode_2.glktheme" },
    };

    UserThemeList list;
    for (const auto& [typed, fileName] : cases)
    {
        // The typed names hold UTF-8 bytes, and a plain char pointer would be read as ASCII.
        list.saveCurrentAs (juce::CharPointer_UTF8 (typed));
        const auto& saved = list.getThemes().back();
        EXPECT_EQ (saved.file.getFileName(), fileName) << typed;
        EXPECT_EQ (saved.file.getParentDirectory(), folder) << typed;
        EXPECT_EQ (saved.name, juce::String (juce::CharPointer_UTF8 (typed)));
        EXPECT_TRUE (saved.file.existsAsFile()) << typed;
    }
}

TEST_F (UserThemes, aSavedThemeIsOneJsonLineWithItsKeysInOrder)
{
    // Fixes the palette that gets saved; the colours expected below are those of theme 0.
    ThemeManager::instance().setCurrentTheme (0);
    UserThemeList list;
    const auto before = juce::Time::currentTimeMillis();
    list.saveCurrentAs ("Night");

    const auto text = folder.getChildFile ("Night.glktheme").loadFileAsString();
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto parsed = parsedObject (text);
    // The pointer is owned by parsed, which must outlive its use.
    auto* object = parsed.getDynamicObject();
    ASSERT_NE (object, nullptr);

    juce::StringArray keys;
    // Properties keep the order in which they were parsed, so this also checks the key order in
    // the text.
    for (const auto& property : object->getProperties())
        keys.add (property.name.toString());
    EXPECT_EQ (keys, juce::StringArray ({ "name", "version", "background", "headerBg", "accent", "accent2",
                                          "noteDefault", "gridLine", "playheadColor", "playColor", "createdDate" }));

    EXPECT_EQ (parsed["name"].toString(), "Night");
    // The type is checked separately because the int conversion below would accept the string "1"
    // as well.
    EXPECT_TRUE (parsed["version"].isInt());
    EXPECT_EQ ((int) parsed["version"], 1);
    EXPECT_EQ (parsed["background"].toString(), "ff090d18");
    EXPECT_EQ (parsed["headerBg"].toString(), "ff000000");
    EXPECT_EQ (parsed["accent"].toString(), "ff22c534");
    EXPECT_EQ (parsed["playColor"].toString(), "ff22c55e");

    const auto created = parsed["createdDate"].toString();
    // The date is milliseconds kept as a string of digits. The clock was read before saving, so it
    // can't be later than this value.
    EXPECT_TRUE (created.containsOnly ("0123456789"));
    EXPECT_GE (created.getLargeIntValue(), before);
}

TEST_F (UserThemes, coloursAreWrittenWithoutLeadingZeros)
{
    ColourTheme theme;
    theme.name = "Sheer";
    theme.background = 0x00ABCDEF;
    // writeToFile() gets its target from theme.file, so the path must be set first; writeFile()
    // also creates the folder.
    theme.file = writeFile ("sheer.glktheme", "");
    ColourTheme::writeToFile (theme);

    // The zero alpha byte disappears from the text, and reading the six digits back gives alpha 0
    // again, so the round trip loses nothing.
    EXPECT_EQ (parsedObject (theme.file.loadFileAsString())["background"].toString(), "abcdef");
    EXPECT_EQ (ColourTheme::readFromFile (theme.file).background, 0x00ABCDEFu);
}

TEST_F (UserThemes, scanningListsOnlyReadableThemeFilesDirectlyInTheFolder)
{
    // Valid JSON without an object still counts as a theme: it is named after its file and gets
    // the default colours. The next two files don't parse and are left out.
    writeFile ("x.glktheme", "[]");
    writeFile ("broken.glktheme", "{\"name\": \"Broken\", ");
    writeFile ("empty.glktheme", "");
    // An explicitly empty name excludes the file, unlike a missing one, which is taken from the
    // file name.
    writeFile ("nameless.glktheme", "{\"name\": \"\"}");
    writeFile ("other.txt", "{\"name\": \"Other\"}");
    writeFile ("good.glktheme", "{\"name\": \"Good\", \"accent\": \"#FF112233\"}");
    // A directory with the right extension must not be listed, nor must a theme file one level
    // down.
    folder.getChildFile ("y.glktheme").createDirectory();
    folder.getChildFile ("nested").createDirectory();
    ASSERT_TRUE (folder.getChildFile ("nested/deep.glktheme").replaceWithText ("{\"name\": \"Deep\"}"));

    UserThemeList list;
    list.scanFolder (folder);

    juce::StringArray names;
    for (const auto& theme : list.getThemes())
        names.add (theme.name);
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Good", "x" }));

    for (const auto& theme : list.getThemes())
    {
        if (theme.name == "x")
        {
            EXPECT_EQ (theme.background, ColourTheme::kDefaultBackground);
            EXPECT_EQ (theme.play, ColourTheme::kDefaultPlay);
        }
        else
        {
            EXPECT_EQ (theme.accent, 0xFF112233u);
            EXPECT_EQ (theme.header, ColourTheme::kDefaultHeader);
        }
    }
}

TEST_F (UserThemes, malformedFilesAreNeverOverwrittenBySaving)
{
    // This is exactly the file name "My Theme" maps to. The list is empty after reload(), so the
    // clash can only be noticed by looking at the disk.
    const auto malformed = writeFile ("My_Theme.glktheme", "{not json");
    UserThemeList list;
    list.reload();
    EXPECT_EQ (list.size(), 0);

    list.saveCurrentAs ("My Theme");
    EXPECT_EQ (malformed.loadFileAsString(), "{not json");
    EXPECT_EQ (list.getThemes().back().file.getFileName(), "My_Theme_2.glktheme");
}

TEST_F (UserThemes, reloadCreatesTheFolderAndPicksUpSavedThemes)
{
    UserThemeList writer;
    writer.saveCurrentAs ("One");
    writer.saveCurrentAs ("Two");
    // The writer still holds both themes in memory, but reload() on the other list sees just the
    // disk and finds nothing.
    folder.deleteRecursively();

    UserThemeList list;
    list.reload();
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (list.size(), 0);

    writer.saveCurrentAs ("Three");
    list.reload();
    // Saving "Three" writes that theme alone; the writer's two earlier entries are not put back on
    // disk.
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list.getThemes()[0].name, "Three");
}

TEST_F (UserThemes, themeColoursAcceptHexTextAndBothIntegerForms)
{
    const auto parsed = parsedObject (R"({"hash": "#FF0000", "prefixed": "0xff112233", "plain": "ff112233",
                                         "six": "112233", "long": "12345678FF112233", "negative": -16777216,
                                         "unsigned": 4278190080, "fraction": 1.5, "flag": true, "nothing": null,
                                         "list": [1], "object": {}})");
    constexpr std::uint32_t kDefault = 0xFF0F172A;
    // Text is read as hex with an optional prefix. Six digits leave alpha at 0, and of sixteen
    // digits the last eight count. -16777216 and 4278190080 are the same 32 bits, 0xFF000000, read
    // as signed and unsigned. A fraction, a flag, null, a container or a missing key gives the
    // default.
    const std::pair<const char*, std::uint32_t> cases[] {
        { "hash", 0x00FF0000 }, { "prefixed", 0xFF112233 }, { "plain", 0xFF112233 }, { "six", 0x00112233 },
        { "long", 0xFF112233 }, { "negative", 0xFF000000 }, { "unsigned", 0xFF000000 }, { "fraction", kDefault },
        { "flag", kDefault }, { "nothing", kDefault }, { "list", kDefault }, { "object", kDefault },
        { "missing", kDefault },
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ (readThemeColour (parsed, key, kDefault), expected) << key;

    EXPECT_EQ (readThemeColour (parsedObject ("[1, 2]"), "hash", kDefault), kDefault);
}

TEST_F (UserThemes, aNameMissingFromTheFileComesFromTheFileName)
{
    const auto file = writeFile ("Sunrise.glktheme", R"({"background": "ff000000", "createdDate": 12})");
    const auto theme = ColourTheme::readFromFile (file);
    EXPECT_EQ (theme.name, "Sunrise");
    // A numeric createdDate is accepted and turned into text.
    EXPECT_EQ (theme.createdDate, "12");
    EXPECT_EQ (theme.background, 0xFF000000u);
    EXPECT_EQ (theme.file, file);
}

TEST_F (UserThemes, removingDeletesTheFileAndKeepsTheOrderOfTheOthers)
{
    UserThemeList list;
    for (const auto* name : { "A", "B", "C" })
        list.saveCurrentAs (name);

    // Indices outside the list are ignored; 3 is one past the last of three entries.
    list.remove (-1);
    list.remove (3);
    EXPECT_EQ (list.size(), 3);

    // Copied before the removal, because the entry it comes from is gone afterwards.
    const auto removedFile = list.getThemes()[1].file;
    list.remove (1);
    ASSERT_EQ (list.size(), 2);
    EXPECT_EQ (list.getThemes()[0].name, "A");
    EXPECT_EQ (list.getThemes()[1].name, "C");
    EXPECT_FALSE (removedFile.exists());
    EXPECT_EQ (fileNames(), juce::StringArray ({ "A.glktheme", "C.glktheme" }));
}

TEST_F (UserThemes, applyingAThemeMakesItTheSelectedCustomPalette)
{
    // Eight different colours, so that two swapped slots would show up in the comparison.
    writeFile ("dusk.glktheme", R"({"name": "Dusk", "background": "ff101010", "headerBg": "ff202020", "accent": "ff303030",
                                    "accent2": "ff404040", "noteDefault": "ff505050", "gridLine": "ff606060",
                                    "playheadColor": "ff707070", "playColor": "ff808080"})");
    UserThemeList list;
    list.reload();
    ASSERT_EQ (list.size(), 1);

    auto& manager = ThemeManager::instance();
    manager.setCurrentTheme (2);
    // The theme file has no opacity key, so applying it must leave this value alone. Index 12 has
    // to be the Custom entry for the later comparison to show that.
    const auto opacity = manager.getThemes()[12].gridOpacity;

    // Both indices are out of range for a list of one, so the selection must stay at 2.
    list.applyToCurrent (5);
    list.applyToCurrent (-1);
    EXPECT_EQ (manager.getCurrentThemeIndex(), 2);

    list.applyToCurrent (0);
    EXPECT_EQ (manager.getCurrentThemeIndex(), manager.getCustomThemeIndex());
    const auto& custom = manager.getCurrentTheme();
    EXPECT_EQ (custom.name, "Dusk");
    EXPECT_FLOAT_EQ (custom.gridOpacity, opacity);
    const std::uint32_t colours[] { custom.background, custom.header, custom.accent, custom.accent2,
                                    custom.note, custom.grid, custom.playhead, custom.play };
    const std::uint32_t expected[] { 0xFF101010, 0xFF202020, 0xFF303030, 0xFF404040,
                                     0xFF505050, 0xFF606060, 0xFF707070, 0xFF808080 };
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ (colours[slot], expected[slot]) << "slot " << slot;
}
