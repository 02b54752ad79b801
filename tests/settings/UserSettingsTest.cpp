/*
 * Runs UserSettings against real files in the redirected product folder, covering loading, repair
 * of bad values, migration, saving and the setters. A typical test writes JSON text, loads it into
 * a new record, changes something and then reads the file again or loads another record, as a
 * restart would. Key and modifier choices take a different path: loading puts them into the shared
 * ShortcutRegistry and saving reads them from there, so the fixture resets that registry around
 * each test. Damage to the file is reported through DamagedSettingsNotice, which hands out its
 * text once.
 */
#include "RedirectedFolders.h"

#include "settings/DamagedSettingsNotice.h"
#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"
#include "support/FileSizeLimit.h"

#include <climits>
#include <functional>
#include <memory>

namespace
{
class UserSettingsFile : public RedirectedFolders
{
protected:
    // Loading a file applies its keys to the process-wide registry, which every later save writes.
    void SetUp() override
    {
        // The folders must be redirected before a test touches settings, so the base step comes
        // first.
        RedirectedFolders::SetUp();
        ShortcutRegistry::instance().resetToDefaults();
    }

    void TearDown() override
    {
        // The registry outlives the test. Bindings left in it would be written into the file by
        // the next save anywhere in the process.
        ShortcutRegistry::instance().resetToDefaults();
        RedirectedFolders::TearDown();
    }

    // Replaces the whole file, so tests that call this in a loop start each round from exactly the
    // given text.
    std::unique_ptr<UserSettings> loadFromText (const juce::String& text)
    {
        writeSettingsText (text);
        return loadFromDisk();
    }

    // Builds a new record each time instead of using instance(), which reads the file once.
    // Calling this after a save therefore shows what the next program start would see.
    static std::unique_ptr<UserSettings> loadFromDisk()
    {
        auto settings = std::make_unique<UserSettings>();
        settings->load();
        return settings;
    }

    // Gives a void var when the file is missing or does not parse, so tests that need the object
    // check getDynamicObject() for null first.
    juce::var savedJson() const { return juce::JSON::parse (settingsFile().loadFileAsString()); }

    // Lists the names in the product folder in a fixed order, so a test can show that no temporary
    // file stayed behind. The first scan skips hidden entries and the second asks for names that
    // begin with a dot. Where a leading dot does not hide a file both scans find it, hence
    // addIfNotAlreadyThere.
    juce::StringArray productFolderEntries() const
    {
        juce::StringArray names;
        for (const auto& entry : productFolder().findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*"))
            names.add (entry.getFileName());
        for (const auto& entry : productFolder().findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
            names.addIfNotAlreadyThere (entry.getFileName());
        names.sort (false);
        return names;
    }
};

using FieldReader = std::function<double (const UserSettings&)>;

// These are the values of a record that took nothing from a file. They are not what an empty JSON
// object gives: there the scroll speed becomes 3 instead of 4 and the schema version 1 instead of
// 0. The checks are EXPECT, so one call reports every field that is off.
void expectBuiltInDefaults (const UserSettings& s)
{
    EXPECT_TRUE (s.customScanPaths.isEmpty());
    EXPECT_EQ (s.defaultMidiDirectory, juce::File());
    EXPECT_TRUE (s.showQuickStartOnOpen);
    EXPECT_EQ (s.uiScale, 100);
    EXPECT_EQ (s.uiScalePlugin, -1);
    EXPECT_EQ (s.pitchBendRange, 48);
    EXPECT_EQ (s.recordOffsetMs, 0);
    EXPECT_FLOAT_EQ (s.trackpadScrollSpeed, 4.0f);
    EXPECT_EQ (s.recordSimplifyMode, 0);
    EXPECT_FLOAT_EQ (s.recordSimplifyStrength, 1.0f);
    EXPECT_FLOAT_EQ (s.recordSimplifyStrengthExpr, 0.75f);
    EXPECT_EQ (s.mixerPanelX, -1);
    EXPECT_EQ (s.keyAnalysisBars, 4);
    EXPECT_FLOAT_EQ (s.brushSimplify, 0.3f);
    EXPECT_FLOAT_EQ (s.gridOpacity, 0.65f);
    EXPECT_TRUE (s.themeGridOpacity.empty());
    EXPECT_FALSE (s.useSoftwareRenderer);
    EXPECT_EQ (s.settingsSchemaVersion, 0);
    EXPECT_TRUE (s.detachedSynthOnTop);
    EXPECT_TRUE (s.seenNewsIds.isEmpty());
    EXPECT_TRUE (s.showWhatsNewOnStartup);
}
} // namespace

//==================================================================================================
// Loading

TEST_F (UserSettingsFile, MissingFileGivesDefaultsMarksFirstRunAndCreatesNoFile)
{
    const auto settings = loadFromDisk();

    expectBuiltInDefaults (*settings);
    EXPECT_TRUE (settings->isSettingsFileMissing());
    // Loading must not write; the file appears with the first save.
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (UserSettingsFile, FolderInPlaceOfTheFileCountsAsMissing)
{
    // What counts is a regular file at that path, not whether the name is taken.
    ASSERT_TRUE (settingsFile().createDirectory().wasOk());

    const auto settings = loadFromDisk();

    expectBuiltInDefaults (*settings);
    EXPECT_TRUE (settings->isSettingsFileMissing());
}

TEST_F (UserSettingsFile, UnreadableFileGivesDefaultsWithoutMarkingFirstRun)
{
    // The fourth text breaks off after a complete uiScale of 150. The record must still show 100,
    // so nothing read before the error may be kept.
    for (const auto* text : { "", "   ", "not json at all", "{\"uiScale\": 150", "}{" })
    {
        SCOPED_TRACE (text);
        const auto settings = loadFromText (text);

        expectBuiltInDefaults (*settings);
        // The file was there, though useless, so this does not count as a first run.
        EXPECT_FALSE (settings->isSettingsFileMissing());
    }
}

TEST_F (UserSettingsFile, ADamagedFileIsSetAsideBeforeDefaultsAreUsedAndTheMusicianToldOnce)
{
    // The next save used to overwrite a damaged file with defaults, losing the musician's folders.
    // The notice says why before where the file went.
    const struct { const char* name; std::string bytes; const char* why; } cases[] = {
        { "cut off", "{\"defaultMidiDirectory\": \"/home/me/songs\", \"uiSca", "It is not JSON (" },
        { "nested deeper than any settings file", "{\"a\": " + std::string (60000, '['), "The document nests deeper than 64 levels. " },
        { "an array, not settings", "[1, 2]", "It holds no settings object. " },
        { "not JSON", "settings", "It is not JSON (" },
        { "over the cap", "{\"a\": \"" + std::string (16 * 1024 * 1024, 'x') + "\"}",
          "The file is 16.1 MB, where the reader takes at most 16.0 MB. " },
    };
    // The nested case opens 60000 brackets against a limit of 64 levels. The last case wraps 16 *
    // 1024 * 1024 characters in 9 more bytes, which puts it just over the cap; the notice says
    // 16.1 MB, so the size is rounded up and does not read the same as the 16.0 MB allowed. For
    // text that is not JSON just the start of the notice is compared, because details follow in
    // the bracket.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case needs an empty folder, or the copy set aside by the previous case could be
        // taken for this one's.
        productFolder().deleteRecursively();
        ASSERT_TRUE (productFolder().createDirectory().wasOk());
        ASSERT_TRUE (settingsFile().replaceWithData (c.bytes.data(), c.bytes.size()));

        UserSettings settings;
        settings.load();
        expectBuiltInDefaults (settings);
        EXPECT_FALSE (settings.isSettingsFileMissing());

        const auto aside = productFolder().getChildFile ("settings.json.damaged");
        juce::MemoryBlock kept;
        ASSERT_TRUE (aside.loadFileAsData (kept));
        EXPECT_EQ (kept.toString().toStdString(), c.bytes) << "the damaged file is kept byte for byte";
        // take() also clears the notice, so its text is stored here for the two checks that
        // follow.
        const auto notice = DamagedSettingsNotice::take();
        EXPECT_TRUE (notice.startsWith (c.why)) << notice;
        EXPECT_TRUE (notice.endsWith ("It was kept as settings.json.damaged; the default settings are used.")) << notice;
        EXPECT_EQ (DamagedSettingsNotice::take(), "") << "the musician is told once";

        settings.save();
        EXPECT_TRUE (settingsFile().existsAsFile());
        // loadFileAsData appends to the block it is given; without the reset the second read would
        // follow the first and the comparison would fail.
        kept.reset();
        ASSERT_TRUE (aside.loadFileAsData (kept));
        EXPECT_EQ (kept.toString().toStdString(), c.bytes) << "a save writes a new file beside it";
    }
}

TEST_F (UserSettingsFile, AReadThatFailsOnceTheFileOpenedIsNoDamage)
{
    // The system's file claims a page and holds a few bytes: the read comes up short as it does for
    // a file cut or replaced while it is read. Nothing says the settings in it are wrong.
    const juce::File shortRead ("/sys/devices/system/cpu/online");
    // On Linux this file reports a size of one page, commonly 4096 bytes, but yields a few
    // characters. Where it is absent, or its size matches its text, the short read cannot be
    // produced and the test is skipped.
    if (! shortRead.existsAsFile() || shortRead.getSize() <= (juce::int64) shortRead.loadFileAsString().getNumBytesAsUTF8())
        GTEST_SKIP() << "no file here reads shorter than its size";

    productFolder().deleteRecursively();
    ASSERT_TRUE (productFolder().createDirectory().wasOk());
    // A link is needed because a copy would have a size that agrees with its contents.
    ASSERT_TRUE (shortRead.createSymbolicLink (settingsFile(), true));

    UserSettings settings;
    settings.load();
    expectBuiltInDefaults (settings);
    EXPECT_FALSE (settings.isSettingsFileMissing());
    // Both questions are asked because a link that had been renamed would still be a link, and
    // existsAsFile follows a link to its target.
    EXPECT_FALSE (productFolder().getChildFile ("settings.json.damaged").existsAsFile()
                  || productFolder().getChildFile ("settings.json.damaged").isSymbolicLink());
    EXPECT_EQ (DamagedSettingsNotice::take(), "");
    EXPECT_TRUE (settingsFile().isSymbolicLink()) << "left where it was";
}

TEST_F (UserSettingsFile, AnEmptyFileIsNotTakenForADamagedOne)
{
    // An empty file holds nothing a save could lose: defaults, no file set aside, no notice.
    for (const std::string bytes : { "", "  \n\t " })
    {
        // The contents are blank, so the trace names the case by its length.
        SCOPED_TRACE (bytes.size());
        productFolder().deleteRecursively();
        ASSERT_TRUE (productFolder().createDirectory().wasOk());
        // The framework deletes the file when asked to replace it with nothing.
        ASSERT_TRUE (bytes.empty() ? settingsFile().create().wasOk() : settingsFile().replaceWithData (bytes.data(), bytes.size()));
        ASSERT_TRUE (settingsFile().existsAsFile());
        const auto settings = loadFromDisk();

        expectBuiltInDefaults (*settings);
        EXPECT_FALSE (settings->isSettingsFileMissing());
        EXPECT_FALSE (productFolder().getChildFile ("settings.json.damaged").exists());
        EXPECT_EQ (DamagedSettingsNotice::take(), "");
        EXPECT_TRUE (settingsFile().existsAsFile());
    }
}

TEST_F (UserSettingsFile, ASaveCutShortByAFullDiskKeepsTheOldFileByteForByte)
{
    // The first save gives a valid file whose exact size sets the limit below.
    UserSettings settings;
    settings.customScanPaths.add (documents);
    settings.save();
    juce::MemoryBlock before;
    ASSERT_TRUE (settingsFile().loadFileAsData (before));

    // The folder name is 17 characters repeated ten times. Its path adds at least 170 characters
    // to the JSON, so the new text cannot fit in the size of the old one.
    settings.lastBrowseDirectory = documents.getChildFile (juce::String::repeatedString ("long folder name ", 10));
    ASSERT_TRUE (settings.lastBrowseDirectory.createDirectory().wasOk());
    {
        // The limit applies to the save alone; the block ends before the file is read again.
        ScopedFileSizeLimit fullDisk ((rlim_t) before.getSize());
        ASSERT_TRUE (fullDisk.isApplied());
        settings.save();
    }
    juce::MemoryBlock after;
    ASSERT_TRUE (settingsFile().loadFileAsData (after));
    EXPECT_EQ (after, before);
    // The partly written file must be gone as well, not just the old one kept.
    EXPECT_EQ (productFolderEntries(), juce::StringArray { "settings.json" });
}

TEST_F (UserSettingsFile, EmptyObjectTakesReaderDefaultsAndIsMigrated)
{
    const auto settings = loadFromText ("{}");

    // The reader falls back to 3 for a missing scroll speed, while a record that read no object
    // has 4. Changing one of the two does not change the other.
    EXPECT_FLOAT_EQ (settings->trackpadScrollSpeed, 3.0f);
    EXPECT_EQ (settings->recordSimplifyMode, 0);
    EXPECT_FLOAT_EQ (settings->recordSimplifyStrength, 1.0f);
    EXPECT_FLOAT_EQ (settings->recordSimplifyStrengthExpr, 0.75f);
    // A file without a version counts as older than schema one and is raised to 1 during the load.
    EXPECT_EQ (settings->settingsSchemaVersion, 1);
    EXPECT_FALSE (settings->useSoftwareRenderer);
    EXPECT_FALSE (settings->isSettingsFileMissing());

    settings->save();
    const auto json = savedJson();
    // Without this mark the next load would reset the three take simplification values again.
    EXPECT_EQ (json["recordDefaultsV2"], juce::var (true));
    EXPECT_EQ (static_cast<int> (json["settingsSchemaVersion"]), 1);
}

TEST_F (UserSettingsFile, OutOfRangeValuesAreClampedOrReplacedOnLoad)
{
    struct Case
    {
        const char* json;
        // Returning double lets integers, booleans and floating-point fields share one table; true
        // reads as 1.
        FieldReader field;
        double expected;
    };

    // Most values are clamped, so a uiScale of 250 becomes 200. A uiScalePlugin below zero is
    // kept, as -7 shows, while 99 is raised to 100. keyAnalysisBars is replaced, not clamped: 2 is
    // not an accepted count and becomes 4, but 1 and 16 stay. Fractions are cut off, so 12.9 gives
    // 12, and numbers beyond the int range end at its limits. A pianoKeyUserWidth of 5 passes
    // unchanged here, although the setter would raise it. The simplification rows carry
    // recordDefaultsV2 because their values would otherwise be reset.
    const Case cases[] = {
        { R"({"uiScale": 50})",                   [] (auto& s) { return s.uiScale; },                  100 },
        { R"({"uiScale": 250})",                  [] (auto& s) { return s.uiScale; },                  200 },
        { R"({"uiScalePlugin": -7})",             [] (auto& s) { return s.uiScalePlugin; },            -7 },
        { R"({"uiScalePlugin": 99})",             [] (auto& s) { return s.uiScalePlugin; },            100 },
        { R"({"uiScalePlugin": 201})",            [] (auto& s) { return s.uiScalePlugin; },            200 },
        { R"({"pitchBendRange": 0})",             [] (auto& s) { return s.pitchBendRange; },           1 },
        { R"({"pitchBendRange": 200})",           [] (auto& s) { return s.pitchBendRange; },           96 },
        { R"({"recordOffsetMs": -200})",          [] (auto& s) { return s.recordOffsetMs; },           -150 },
        { R"({"recordOffsetMs": 151})",           [] (auto& s) { return s.recordOffsetMs; },           150 },
        { R"({"recordOffsetMs": 12.9})",          [] (auto& s) { return s.recordOffsetMs; },           12 },
        { R"({"followOffset": 4.5})",             [] (auto& s) { return s.followOffset; },             4.0 },
        { R"({"followOffset": -1})",              [] (auto& s) { return s.followOffset; },             0.0 },
        { R"({"trackpadScrollSpeed": 0.2})",      [] (auto& s) { return s.trackpadScrollSpeed; },      1.0 },
        { R"({"trackpadScrollSpeed": 9})",        [] (auto& s) { return s.trackpadScrollSpeed; },      5.0 },
        { R"({"recordDefaultsV2": true, "recordSimplifyMode": 7})",           [] (auto& s) { return s.recordSimplifyMode; },         2 },
        { R"({"recordDefaultsV2": true, "recordSimplifyStrength": 1.5})",     [] (auto& s) { return s.recordSimplifyStrength; },     1.0 },
        { R"({"recordDefaultsV2": true, "recordSimplifyStrengthExpr": -1})",  [] (auto& s) { return s.recordSimplifyStrengthExpr; }, 0.0 },
        { R"({"keyAnalysisBars": 2})",            [] (auto& s) { return s.keyAnalysisBars; },          4 },
        { R"({"keyAnalysisBars": 16})",           [] (auto& s) { return s.keyAnalysisBars; },          16 },
        { R"({"keyAnalysisBars": 1})",            [] (auto& s) { return s.keyAnalysisBars; },          1 },
        { R"({"cameraFollowSmoothing": 3})",      [] (auto& s) { return s.cameraFollowSmoothing; },    1.0 },
        { R"({"cameraShakeAmount": -0.5})",       [] (auto& s) { return s.cameraShakeAmount; },        0.0 },
        { R"({"brushSimplify": 0})",              [] (auto& s) { return s.brushSimplify; },            0.05 },
        { R"({"gridOpacity": 1.2})",              [] (auto& s) { return s.gridOpacity; },              1.0 },
        { R"({"pianoKeyUserWidth": 5})",          [] (auto& s) { return s.pianoKeyUserWidth; },        5 },
        { R"({"pluginHostingMode": 3})",          [] (auto& s) { return s.pluginHostingMode; },        2 },
        { R"({"keyboardLayout": -1})",            [] (auto& s) { return s.keyboardLayout; },           0 },
        { R"({"mixerPanelX": 1e20})",             [] (auto& s) { return s.mixerPanelX; },              INT_MAX },
        { R"({"mixerPanelY": -1e20})",            [] (auto& s) { return s.mixerPanelY; },              INT_MIN },
        { R"({"uiScale": 99999999999})",          [] (auto& s) { return s.uiScale; },                  200 },
        { R"({"showQuickStartOnOpen": 0})",       [] (auto& s) { return s.showQuickStartOnOpen; },     0 },
        { R"({"pointTimeRail": 2})",              [] (auto& s) { return s.pointTimeRail; },            1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        const auto settings = loadFromText (c.json);
        // A tolerance is needed because float fields widen to double: 0.05f is not exactly 0.05.
        EXPECT_NEAR (c.field (*settings), c.expected, 1.0e-6);
    }
}

TEST_F (UserSettingsFile, TakeSimplificationIsResetUnlessTheFileIsMarkedV2)
{
    struct Case
    {
        const char* marker;
        bool keepsValues;
    };

    // The marker is spliced in ahead of the other properties. A missing marker and one set to
    // false must act alike, giving mode 0 and strengths 1.0 and 0.75 whatever the file holds.
    for (const auto& c : { Case { "", false }, Case { R"("recordDefaultsV2": false,)", false }, Case { R"("recordDefaultsV2": true,)", true } })
    {
        SCOPED_TRACE (c.marker);
        const auto settings = loadFromText (juce::String ("{") + c.marker
                                            + R"("recordSimplifyMode": 1, "recordSimplifyStrength": 0.2, "recordSimplifyStrengthExpr": 0.3})");

        EXPECT_EQ (settings->recordSimplifyMode, c.keepsValues ? 1 : 0);
        EXPECT_FLOAT_EQ (settings->recordSimplifyStrength, c.keepsValues ? 0.2f : 1.0f);
        EXPECT_FLOAT_EQ (settings->recordSimplifyStrengthExpr, c.keepsValues ? 0.3f : 0.75f);
    }
}

TEST_F (UserSettingsFile, FilesBeforeSchemaOneLoseTheRendererChoiceOnce)
{
    // A missing version and version 0 are the same case: the stored choice is dropped. From
    // version 1 on it is respected.
    EXPECT_FALSE (loadFromText (R"({"useSoftwareRenderer": true})")->useSoftwareRenderer);
    EXPECT_FALSE (loadFromText (R"({"useSoftwareRenderer": true, "settingsSchemaVersion": 0})")->useSoftwareRenderer);
    EXPECT_TRUE (loadFromText (R"({"useSoftwareRenderer": true, "settingsSchemaVersion": 1})")->useSoftwareRenderer);

    // The reset must happen once. The load raises the version to 1 and the setter saves it with
    // the choice, so the next load finds a current file and keeps the value.
    const auto migrated = loadFromText (R"({"useSoftwareRenderer": true})");
    migrated->setUseSoftwareRenderer (true);
    EXPECT_TRUE (loadFromDisk()->useSoftwareRenderer);
}

TEST_F (UserSettingsFile, RendererChoiceMadeOnFirstRunSurvivesTheNextStart)
{
    const auto firstRun = loadFromDisk();
    ASSERT_TRUE (firstRun->isSettingsFileMissing());

    // A record with no file behind it has schema version 0 in memory. The file it saves must
    // nevertheless not be taken for an old one, or the next start would drop this choice.
    firstRun->setUseSoftwareRenderer (true);

    EXPECT_TRUE (loadFromDisk()->useSoftwareRenderer);
}

TEST_F (UserSettingsFile, UnpersistedFieldsAreResetByLoadAndNeverWritten)
{
    // The names are placed in the file on purpose: the loader has to ignore them, not merely find
    // them absent.
    const auto settings = loadFromText (R"({"recordRawAndSimplified": true, "assignWidthSource": 2, "isPluginInstance": true, "settingsFileMissing": true})");
    EXPECT_FALSE (settings->recordRawAndSimplified);
    EXPECT_EQ (settings->assignWidthSource, 0);
    EXPECT_FALSE (settings->isPluginInstance);
    EXPECT_FALSE (settings->isSettingsFileMissing());

    // Non-default values are set before saving, so a field that slipped into the file could not go
    // unnoticed.
    settings->setRecordRawAndSimplified (true);
    settings->setAssignWidthSource (3);
    settings->isPluginInstance = true;
    settings->save();

    const auto json = savedJson();
    // The pointer belongs to the var above, which must stay alive while it is used.
    auto* saved = json.getDynamicObject();
    ASSERT_NE (saved, nullptr);
    for (const auto* key : { "recordRawAndSimplified", "assignWidthSource", "isPluginInstance", "settingsFileMissing" })
        EXPECT_FALSE (saved->hasProperty (key)) << key;
}

TEST_F (UserSettingsFile, ListsDropDuplicateNewsIdsAndFoldersThatNoLongerExist)
{
    const auto kept = root.getChildFile ("Plugins");
    ASSERT_TRUE (kept.createDirectory().wasOk());
    const auto deleted = root.getChildFile ("Gone");

    // One folder that exists, followed by four entries to be dropped: a deleted folder, a relative
    // path, an empty string and a number.
    auto paths = juce::Array<juce::var> { kept.getFullPathName(), deleted.getFullPathName(), "relative/folder", "", 7 };
    // The object is reference counted; the var built around it below takes over ownership, so
    // there is no delete.
    auto object = new juce::DynamicObject();
    object->setProperty ("customScanPaths", paths);
    object->setProperty ("seenNewsIds", juce::Array<juce::var> { "a", "a", "b", "A" });

    const auto settings = loadFromText (juce::JSON::toString (juce::var (object), true));

    ASSERT_EQ (settings->customScanPaths.size(), 1);
    EXPECT_EQ (settings->customScanPaths[0], kept);
    // The first of two equal ids stays in its place, and case counts, so a and A are separate ids.
    EXPECT_EQ (settings->seenNewsIds, (juce::StringArray { "a", "b", "A" }));
}

TEST_F (UserSettingsFile, ThemeMapsAreClampedAndOrderedByName)
{
    // The names are out of order on purpose. Opacity is held to 0 to 1, so 1.5 becomes 1 and -2
    // becomes 0, while tone may go down to -1, so -3 becomes -1.
    const auto settings = loadFromText (R"({"themeGridOpacity": {"Neon": 1.5, "Amber": 0.25, "Custom": -2},
                                             "themeGridTone": {"Zinc": -3, "Amber": 0.5}})");

    const std::map<juce::String, float> expectedOpacity { { "Amber", 0.25f }, { "Custom", 0.0f }, { "Neon", 1.0f } };
    const std::map<juce::String, float> expectedTone { { "Amber", 0.5f }, { "Zinc", -1.0f } };
    EXPECT_EQ (settings->themeGridOpacity, expectedOpacity);
    EXPECT_EQ (settings->themeGridTone, expectedTone);

    settings->save();
    const auto saved = savedJson();
    auto* savedOpacity = saved["themeGridOpacity"].getDynamicObject();
    ASSERT_NE (savedOpacity, nullptr);
    // A JUCE object keeps its properties in the order they were parsed, so this list shows the
    // order in the text itself.
    juce::StringArray savedOrder;
    for (const auto& property : savedOpacity->getProperties())
        savedOrder.add (property.name.toString());
    EXPECT_EQ (savedOrder, (juce::StringArray { "Amber", "Custom", "Neon" }));

    // A value that is not an object is treated as an empty map.
    EXPECT_TRUE (loadFromText (R"({"themeGridOpacity": [1, 2], "themeGridTone": 0.5})")->themeGridOpacity.empty());
}

//==================================================================================================
// Saving

TEST_F (UserSettingsFile, SaveWritesOneJsonLineWithKeysInFileOrder)
{
    UserSettings settings;
    // This entry is optional and left out when empty, so it is set here to make it appear in the
    // list.
    settings.lastBrowseDirectory = documents;
    settings.save();

    const auto text = settingsFile().loadFileAsString();
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // The order is part of the check, so a new setting has to be added here at the position where
    // save writes it. defaultMidiDirectory, shortcuts and modifiers are missing from the list
    // because this record has nothing to store for them.
    const juce::StringArray expectedKeys {
        "customScanPaths", "seenNewsIds", "lastSeenWhatsNewVersion", "showWhatsNewOnStartup",
        "showQuickStartOnOpen", "rightClickMode", "uiScale", "uiScalePlugin", "showSynthQuickStart",
        "showModeOnboarding", "realisticPianoKeys", "pointTimeRail", "scanOverlayOnTop", "scanPanelSections",
        "jiRootSource", "viewBeforeBarOne", "pitchBendRange", "recordOffsetMs", "followOffset",
        "trackpadScrollSpeed", "autoExpandTimeline", "hideGhostsDuringPlayback", "mpeHighSampleRecording",
        "recordSimplifyMode", "recordSimplifyStrength", "recordSimplifyStrengthExpr", "recordCaptureLFOs",
        "midiInputsChosen", "preserveFineTuning", "voicePolishPass", "recordDefaultsV2", "mixerPanelOpen",
        "synthOpensDetached", "mixerPanelX", "mixerPanelY", "keyAnalysisBars", "cameraFollowSmoothing",
        "cameraRightClickFollow", "cameraShakeAmount", "brushSimplify", "recordCountIn", "brushSnapStart",
        "pianoKeyUserWidth", "synthSpaceLock", "gridOpacity", "themeGridOpacity", "themeGridTone",
        "pluginHostingMode", "quickBarCollapsed", "keyboardLayout", "useSoftwareRenderer",
        "settingsSchemaVersion", "detachedSynthOnTop", "usageTelemetryEnabled", "lastBrowseDirectory"
    };

    const auto json = juce::JSON::parse (text);
    ASSERT_NE (json.getDynamicObject(), nullptr);
    juce::StringArray keys;
    for (const auto& property : json.getDynamicObject()->getProperties())
        keys.add (property.name.toString());
    EXPECT_EQ (keys, expectedKeys);
    EXPECT_EQ (json["lastBrowseDirectory"].toString(), documents.getFullPathName());
    // The written text has to keep the number types apart: followOffset must parse as a double and
    // uiScale as an int.
    EXPECT_TRUE (json["followOffset"].isDouble());
    EXPECT_TRUE (json["uiScale"].isInt());
}

TEST_F (UserSettingsFile, SaveReplacesTheFileAndLeavesNoTemporaryFileBehind)
{
    // The version and the V2 mark make this a current file, so the load has no migration to do.
    writeSettingsText (R"({"uiScale": 120, "settingsSchemaVersion": 1, "recordDefaultsV2": true})");
    const auto settings = loadFromDisk();

    // Both calls save, so the second has to replace a file that the first has just written.
    settings->setRecordOffsetMs (40);
    settings->setRecordOffsetMs (-20);

    EXPECT_EQ (productFolderEntries(), juce::StringArray { "settings.json" });
    const auto reread = loadFromDisk();
    // A save writes the whole record, so a value read from the old file must come through although
    // no setter touched it.
    EXPECT_EQ (reread->uiScale, 120);
    EXPECT_EQ (reread->recordOffsetMs, -20);
}

TEST_F (UserSettingsFile, SavedValuesReadBackUnchanged)
{
    const auto scanFolder = root.getChildFile ("Scan");
    // The folder must really exist, since loading drops scan paths that do not.
    ASSERT_TRUE (scanFolder.createDirectory().wasOk());

    // The fields are assigned directly, which skips the setters' clamping. The values therefore
    // have to be ones the loader accepts unchanged; a key width of 5 is one, though
    // setPianoKeyUserWidth would turn it into 28.
    UserSettings written;
    written.customScanPaths.add (scanFolder);
    written.defaultMidiDirectory = documents;
    written.rightClickMode = 1;
    written.uiScale = 175;
    written.uiScalePlugin = 125;
    written.followOffset = 1.25;
    written.trackpadScrollSpeed = 2.5f;
    written.recordSimplifyMode = 2;
    written.recordSimplifyStrength = 0.4f;
    written.recordSimplifyStrengthExpr = 0.6f;
    written.mixerPanelX = 300;
    written.keyAnalysisBars = 32;
    written.brushSimplify = 0.7f;
    written.pianoKeyUserWidth = 5;
    written.themeGridOpacity["Neon"] = 0.3f;
    written.themeGridTone["Neon"] = -0.4f;
    // This survives only if the save stamps the file with schema version 1, just as the
    // simplification values above depend on the V2 mark.
    written.useSoftwareRenderer = true;
    written.lastBrowseDirectory = scanFolder;
    // The ids differ from each other because loading removes duplicates.
    written.seenNewsIds = { "n1", "n2" };
    written.lastSeenWhatsNewVersion = "0.9.94";
    written.showWhatsNewOnStartup = false;
    written.setUsageTelemetryEnabled (true);   // saves

    const auto read = loadFromDisk();
    EXPECT_EQ (read->customScanPaths, written.customScanPaths);
    EXPECT_EQ (read->defaultMidiDirectory, documents);
    EXPECT_EQ (read->rightClickMode, 1);
    EXPECT_EQ (read->uiScale, 175);
    EXPECT_EQ (read->uiScalePlugin, 125);
    EXPECT_DOUBLE_EQ (read->followOffset, 1.25);
    EXPECT_FLOAT_EQ (read->trackpadScrollSpeed, 2.5f);
    EXPECT_EQ (read->recordSimplifyMode, 2);
    EXPECT_FLOAT_EQ (read->recordSimplifyStrength, 0.4f);
    EXPECT_FLOAT_EQ (read->recordSimplifyStrengthExpr, 0.6f);
    EXPECT_EQ (read->mixerPanelX, 300);
    EXPECT_EQ (read->keyAnalysisBars, 32);
    EXPECT_FLOAT_EQ (read->brushSimplify, 0.7f);
    EXPECT_EQ (read->pianoKeyUserWidth, 5);
    EXPECT_EQ (read->themeGridOpacity, written.themeGridOpacity);
    EXPECT_EQ (read->themeGridTone, written.themeGridTone);
    EXPECT_TRUE (read->useSoftwareRenderer);
    EXPECT_EQ (read->lastBrowseDirectory, scanFolder);
    EXPECT_EQ (read->seenNewsIds, written.seenNewsIds);
    EXPECT_EQ (read->lastSeenWhatsNewVersion, "0.9.94");
    EXPECT_FALSE (read->showWhatsNewOnStartup);
    EXPECT_TRUE (read->getUsageTelemetryEnabled()) << "the Share Basic Usage Data tick is kept";
}

TEST_F (UserSettingsFile, ShortcutAndModifierChoicesSurviveLoadAndSave)
{
    // Entries naming no bound action ("noSuchAction") are dropped: the file mirrors the registry.
    const auto shortcuts = juce::JSON::parse (R"({"toolPencil": {"key": "q", "alt": "m"}})");
    const auto modifiers = juce::JSON::parse (R"({"highlightSelect": "alt"})");
    // The file gives a capital Q and no second key. The expected text has a small q plus the
    // default m, as the entry is written from the registry and not copied from the file.
    const auto settings = loadFromText (R"({"shortcuts": {"toolPencil": {"key": "Q"}, "noSuchAction": {"key": "z"}}, "modifiers": )"
                                        + juce::JSON::toString (modifiers, true) + "}");

    // An unrelated setter is enough: its save takes the bindings from the shared registry.
    settings->setRecordCountIn (false);

    const auto saved = savedJson();
    // Comparing text also makes the order of the properties count.
    EXPECT_EQ (juce::JSON::toString (saved["shortcuts"], true), juce::JSON::toString (shortcuts, true));
    EXPECT_EQ (juce::JSON::toString (saved["modifiers"], true), juce::JSON::toString (modifiers, true));
    const auto& properties = saved.getDynamicObject()->getProperties();
    // Stops the test before the indexes below could go negative.
    ASSERT_GE (properties.size(), 2);
    EXPECT_EQ (properties.getName (properties.size() - 2).toString(), "shortcuts");
    EXPECT_EQ (properties.getName (properties.size() - 1).toString(), "modifiers");
}

TEST_F (UserSettingsFile, EmptyOptionalEntriesAreLeftOutOfTheFile)
{
    // The string under modifiers is not an object and changes nothing, so both registry parts
    // still equal their defaults and have nothing to write.
    const auto settings = loadFromText (R"({"shortcuts": {}, "modifiers": "ctrl", "defaultMidiDirectory": "", "lastBrowseDirectory": ""})");
    settings->save();

    const auto json = savedJson();
    auto* saved = json.getDynamicObject();
    ASSERT_NE (saved, nullptr);
    for (const auto* key : { "shortcuts", "modifiers", "defaultMidiDirectory", "lastBrowseDirectory" })
        EXPECT_FALSE (saved->hasProperty (key)) << key;
}

TEST_F (UserSettingsFile, FailedReplaceKeepsTheOldFileAndTheNewValuesInMemory)
{
    // A non-empty folder where the settings file should be cannot be replaced by a file.
    ASSERT_TRUE (settingsFile().createDirectory().wasOk());
    ASSERT_TRUE (settingsFile().getChildFile ("keep").replaceWithText ("x"));

    UserSettings settings;
    // The setter's save fails here. The new value must stay in the record, so the running program
    // goes on with it.
    settings.setRecordOffsetMs (90);

    EXPECT_EQ (settings.recordOffsetMs, 90);
    EXPECT_TRUE (settingsFile().isDirectory());
    // The one entry is the folder itself; the temporary file of the failed save has been removed.
    EXPECT_EQ (productFolderEntries(), juce::StringArray { "settings.json" });
}

//==================================================================================================
// Setters and derived values

TEST_F (UserSettingsFile, SettersClampAndSaveAsDocumented)
{
    struct Case
    {
        const char* name;
        std::function<void (UserSettings&)> set;
        FieldReader field;
        double expected;
        // Tells whether the setter writes the file itself. Where it is false, the new value
        // reaches the disk with some later save, so a caller has to see to that.
        bool saves;
    };

    // A key width of 0 or less becomes 0, while a positive one is held to 28 to 240: 5 gives 28,
    // 100 stays and 300 gives 240. The strength setters take a flag that decides whether they
    // save. setAssignWidthSource saves too, although its own value is left out of the file.
    const Case cases[] = {
        { "rightClickMode 5",        [] (auto& s) { s.setRightClickMode (5); },               [] (auto& s) { return s.rightClickMode; },            1,    true },
        { "recordOffsetMs 500",      [] (auto& s) { s.setRecordOffsetMs (500); },             [] (auto& s) { return s.recordOffsetMs; },            150,  true },
        { "recordOffsetMs -151",     [] (auto& s) { s.setRecordOffsetMs (-151); },            [] (auto& s) { return s.recordOffsetMs; },            -150, true },
        { "trackpad 7",              [] (auto& s) { s.setTrackpadScrollSpeed (7.0f); },       [] (auto& s) { return s.trackpadScrollSpeed; },       5.0,  false },
        { "follow smoothing 2",      [] (auto& s) { s.setCameraFollowSmoothing (2.0f); },     [] (auto& s) { return s.cameraFollowSmoothing; },     1.0,  false },
        { "camera shake -1",         [] (auto& s) { s.setCameraShakeAmount (-1.0f); },        [] (auto& s) { return s.cameraShakeAmount; },         0.0,  false },
        { "brush simplify 0.01",     [] (auto& s) { s.setBrushSimplify (0.01f); },            [] (auto& s) { return s.brushSimplify; },             0.05, false },
        { "key width -3",            [] (auto& s) { s.setPianoKeyUserWidth (-3); },           [] (auto& s) { return s.pianoKeyUserWidth; },         0,    true },
        { "key width 5",             [] (auto& s) { s.setPianoKeyUserWidth (5); },            [] (auto& s) { return s.pianoKeyUserWidth; },         28,   true },
        { "key width 100",           [] (auto& s) { s.setPianoKeyUserWidth (100); },          [] (auto& s) { return s.pianoKeyUserWidth; },         100,  true },
        { "key width 300",           [] (auto& s) { s.setPianoKeyUserWidth (300); },          [] (auto& s) { return s.pianoKeyUserWidth; },         240,  true },
        { "strength 2 no save",      [] (auto& s) { s.setRecordSimplifyStrength (2.0f, false); },     [] (auto& s) { return s.recordSimplifyStrength; },     1.0, false },
        { "strength -1 save",        [] (auto& s) { s.setRecordSimplifyStrength (-1.0f, true); },     [] (auto& s) { return s.recordSimplifyStrength; },     0.0, true },
        { "expr strength 0.5 save",  [] (auto& s) { s.setRecordSimplifyStrengthExpr (0.5f, true); },  [] (auto& s) { return s.recordSimplifyStrengthExpr; }, 0.5, true },
        { "simplify mode 3",         [] (auto& s) { s.setRecordSimplifyMode (3); },           [] (auto& s) { return s.recordSimplifyMode; },        2,    true },
        { "assign width 9",          [] (auto& s) { s.setAssignWidthSource (9); },            [] (auto& s) { return s.assignWidthSource; },         3,    true },
        { "ui scale 20",             [] (auto& s) { s.setUiScale (20); },                     [] (auto& s) { return s.uiScale; },                   100,  true },
        { "count-in off",            [] (auto& s) { s.setRecordCountIn (false); },            [] (auto& s) { return s.recordCountIn; },             0,    true },
        { "midi inputs chosen",      [] (auto& s) { s.markMidiInputsChosen(); },              [] (auto& s) { return s.midiInputsChosen; },          1,    true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // With the old file gone, its presence after the call proves that the setter saved.
        settingsFile().deleteFile();
        UserSettings settings;

        c.set (settings);

        EXPECT_NEAR (c.field (settings), c.expected, 1.0e-6);
        EXPECT_EQ (settingsFile().existsAsFile(), c.saves);
    }
}

TEST_F (UserSettingsFile, ThemeGridOpacitySetterStoresThemeEntryAndLastOpacity)
{
    UserSettings settings;
    // 1.7 is clamped to 1, and the result goes both into the theme's entry and into gridOpacity.
    settings.setThemeGridOpacity ("Neon", 1.7f);

    EXPECT_FLOAT_EQ (settings.themeGridOpacity.at ("Neon"), 1.0f);
    EXPECT_FLOAT_EQ (settings.gridOpacity, 1.0f);
    // Loading a new record shows that the setter saved without a separate call.
    EXPECT_FLOAT_EQ (loadFromDisk()->themeGridOpacity.at ("Neon"), 1.0f);
}

TEST_F (UserSettingsFile, UiScaleFollowsTheKindOfInstance)
{
    UserSettings settings;
    settings.uiScale = 120;

    EXPECT_EQ (settings.getUiScalePercent(), 120);
    // The flag decides which of the two scale fields is read and written. uiScalePlugin is still
    // -1 here, which counts as unset.
    settings.isPluginInstance = true;
    EXPECT_EQ (settings.getUiScalePercent(), 120) << "an unset plug-in scale falls back to the stand-alone one";

    // As a plug-in instance this writes uiScalePlugin alone, so the stand-alone scale stays at
    // 120. The factor is the percentage divided by 100: 150 gives 1.5.
    settings.setUiScale (150);
    EXPECT_EQ (settings.uiScale, 120);
    EXPECT_EQ (settings.uiScalePlugin, 150);
    EXPECT_FLOAT_EQ (UserSettings::getUiScaleFactor (settings), 1.5f);

    settings.isPluginInstance = false;
    EXPECT_FLOAT_EQ (UserSettings::getUiScaleFactor (settings), 1.2f);
}

TEST_F (UserSettingsFile, NegativePluginScaleFromTheFileFallsBackToTheClampedStandaloneScale)
{
    // The loader keeps -7 as it is, and any negative plug-in scale reads as unset here, not just
    // -1. The fallback is uiScale after clamping, so 300 gives 200.
    const auto settings = loadFromText (R"({"uiScale": 300, "uiScalePlugin": -7})");
    settings->isPluginInstance = true;

    EXPECT_EQ (settings->getUiScalePercent(), 200);
}

TEST_F (UserSettingsFile, MidiDirectoryIsTheLastBrowsedFolderOrDocuments)
{
    UserSettings settings;
    // With no folder remembered the answer is the redirected Documents folder, not the user's own.
    EXPECT_EQ (settings.getMidiDirectory(), documents);

    // A remembered folder that no longer exists is passed over when the directory is asked for.
    settings.lastBrowseDirectory = root.getChildFile ("NotThere");
    EXPECT_EQ (settings.getMidiDirectory(), documents);

    const auto chosenFile = desktop.getChildFile ("song.mid");
    ASSERT_TRUE (chosenFile.replaceWithText ("x"));
    // Given a file, the setter remembers the folder that holds it, here the desktop; a folder, as
    // in the last step, is stored as it is. The reload shows that it saves.
    settings.setMidiDirectory (chosenFile);
    EXPECT_EQ (settings.getMidiDirectory(), desktop);
    EXPECT_EQ (loadFromDisk()->lastBrowseDirectory, desktop);

    settings.setMidiDirectory (documents);
    EXPECT_EQ (settings.lastBrowseDirectory, documents);
}

//==================================================================================================
// The process-wide record. This must stay the only test in this program that calls instance(),
// because the file is read on the first call only.

TEST_F (UserSettingsFile, ProcessWideRecordReadsTheFileOnceOnFirstUse)
{
    // Must be in place before the first call to instance(), which is when the file is read.
    writeSettingsText (R"({"uiScale": 150, "recordOffsetMs": 30})");

    auto& first = UserSettings::instance();
    EXPECT_EQ (first.uiScale, 150);
    EXPECT_EQ (first.getRecordOffsetMs(), 30);

    // The file now says 180. The second call has to return the same object still holding 150, so
    // later changes on disk do not reach a running process.
    writeSettingsText (R"({"uiScale": 180})");
    auto& second = UserSettings::instance();
    EXPECT_EQ (&second, &first);
    EXPECT_EQ (second.uiScale, 150);
}
