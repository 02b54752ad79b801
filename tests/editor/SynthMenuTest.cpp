// Choosing the instrument from the editor: the synth menu as a user would read it, a click on a
// browser row loading a real test instrument, the built-in choices, the window fitted around a
// plug-in editor, the MPE hint, the notice card, the scan-paths menu and the strip controls lent
// to the built-in shell.
#include "EditorTestSupport.h"

#include "editor/NoticeCardLayout.h"
#include "editor/SynthMenuRules.h"
#include "fixtures/TestInstrumentVariants.h"
#include "fx/MappableParameter.h"
#include "hosting/PluginScanner.h"

using namespace editortest;
using Tab = GlimmerodeAudioProcessorEditor::Tab;

namespace
{
// One menu entry flattened to plain values, so that a test can search and count rows after the
// menu itself is gone.
struct MenuRow
{
    int id;
    juce::String text;
    bool ticked, enabled, header, separator;
    // Text of the item whose submenu holds this row; empty for a row of the top level. Just the
    // nearest parent is kept, not the whole path.
    juce::String subMenuOf;
};

// Walks the menu depth first: a row is stored, then the rows of its submenu, then the next
// sibling, so the vector has the order a user would read. The iterator stays on one level, and the
// recursion is done here so that each submenu row can be given its parent's text.
void collectRows (const juce::PopupMenu& menu, std::vector<MenuRow>& rows, const juce::String& parent = {})
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Filled by position: the four flags are neighbouring bools, so a changed field order in
        // MenuRow would still compile and mix them up.
        rows.push_back ({ item.itemID, item.text, item.isTicked, item.isEnabled, item.isSectionHeader, item.isSeparator, parent });

        if (item.subMenu != nullptr)
            collectRows (*item.subMenu, rows, item.text);
    }
}

std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    collectRows (menu, rows);
    return rows;
}

// The ids a user could choose, in menu order. Id 0 is left out because a JUCE menu uses it for
// "nothing chosen"; rows with it cannot report a choice.
std::vector<int> itemIds (const std::vector<MenuRow>& rows)
{
    std::vector<int> ids;
    for (const auto& r : rows)
        if (! r.header && ! r.separator && r.id != 0)
            ids.push_back (r.id);
    return ids;
}

// The first row with the id wins. An id that is not in the menu gives an empty string, so
// comparing with a non-empty text also checks that the row is there.
juce::String textOf (const std::vector<MenuRow>& rows, int id)
{
    for (const auto& r : rows)
        if (r.id == id)
            return r.text;
    return {};
}

// The mark is part of the item's text, not the menu's own tick flag, so the tests compare it as a
// prefix, trailing space included. It goes through CharPointer_UTF8 because juce::String expects
// plain ASCII from a bare char pointer.
const juce::String tick (juce::CharPointer_UTF8 ("\xe2\x9c\x93 "));

// The built bundle in the test plug-in folder; it is a directory, not a single file.
juce::File testInstrument (const char* bundleName)
{
    return juce::File (GLIMMERODE_TEST_PLUGIN_DIR).getChildFile (juce::String (bundleName) + ".vst3");
}

// Waits while running the message loop, which a plain sleeping wait would block: what is posted to
// the message thread can arrive between two looks at the condition. Gives up after 60 s and
// returns false, so a caller has to assert the result.
bool runUntil (const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// How many mappable parameters have a mapping now; an index without a parameter counts as
// unmapped.
int mappedCount (GlimmerodeAudioProcessor& p)
{
    int mapped = 0;
    for (int i = 0; i < GlimmerodeAudioProcessor::kNumMappableParameters; ++i)
        if (auto* param = p.getMappableParameter (i); param != nullptr && param->isMapped())
            ++mapped;
    return mapped;
}

// A scanner entry made by hand. Without a file it gets a made-up path, "Alpha" giving
// /nowhere/Alpha.vst3, which is enough for menus and notes; a test that loads the plug-in has to
// pass a real path.
ScannedPlugin listed (const juce::String& name, int tier, const juce::String& note, const juce::String& file = {})
{
    return { name, file.isEmpty() ? "/nowhere/" + name + ".vst3" : file, tier, note, 0 };
}
} // namespace

class SynthMenu : public EditorFixture {};

TEST_F (SynthMenu, itemsAndTicksFollowTheSoundSourceAndTheScannersList)
{
    auto& shell = openEditor();
    auto& scanner = processor->getPluginScanner();

    // The scanner keeps what is appended, so the case with a list comes last; placed earlier, its
    // three entries would show up in the cases after it. In the second case both flags are set,
    // and the sampler takes the tick.
    const struct
    {
        bool builtIn, sampler, withList;
        std::vector<int> ids;
        bool synthTicked, samplerTicked;
    } cases[] = {
        { true, false, false, { 50, 51, 1, 3 }, true, false },
        { true, true, false, { 50, 51, 1, 3 }, false, true },
        { false, false, true, { 50, 51, 1, 100, 101, 102, 3 }, false, false },
    };

    for (const auto& c : cases)
    {
        // The flags are set directly, so this checks how the menu reads them, apart from what
        // choosing an item does.
        processor->useBuiltInSynth = c.builtIn;
        processor->useSamplerMode = c.sampler;

        if (c.withList)
            scanner.appendToList ({ listed ("Alpha", 0, ""), listed ("Beta", 1, ""), listed ("Gamma", 2, "") });

        const auto rows = rowsOf (shell.buildSynthMenu());
        EXPECT_EQ (itemIds (rows), c.ids);
        EXPECT_EQ (textOf (rows, 50), (c.synthTicked ? tick : juce::String()) + "Glimmerode Synth (early beta)");
        EXPECT_EQ (textOf (rows, 51), (c.samplerTicked ? tick : juce::String()) + "Glimmerode Sampler (early beta)");
        EXPECT_EQ (textOf (rows, 3), "Scan for all VSTs...");
        // The header goes with the list: with no detected plug-in it is absent, not shown above an
        // empty section.
        EXPECT_EQ (std::count_if (rows.begin(), rows.end(), [] (const MenuRow& r) { return r.header && r.text == "Detected Synths"; }),
                   c.withList ? 1 : 0);

        if (c.withList)
        {
            EXPECT_EQ (textOf (rows, 101), "Beta");
        }
    }
}

TEST_F (SynthMenu, aRowClickLoadsTheTestInstrumentClearsEveryMappingAndShowsTheSynthView)
{
    const auto copies = root.getChildFile ("plugins");
    const auto bundle = copies.getChildFile ("Vital.vst3");
    ASSERT_TRUE (testInstrument ("GlimmerodeTestSine").copyDirectoryTo (bundle));
    // A VST3 bundle on Linux holds a module of the same name as the bundle, so the copy's inner
    // file has to be renamed along with the folder.
    ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/GlimmerodeTestSine.so")
                     .moveFileTo (bundle.getChildFile ("Contents/x86_64-linux/Vital.so")));
    processor->getPluginScanner().appendToList ({ listed ("Vital", 0, "Advanced Tab > MPE Enabled", bundle.getFullPathName()) });

    auto& shell = openEditor();
    shell.setSize (1200, 800);
    // Without mappings at the start, the later check for zero would pass even if loading cleared
    // nothing.
    ASSERT_GT (mappedCount (*processor), 0) << "the built-in synthesizer's default mappings";
    processor->useBuiltInSynth = false;
    UserSettings::instance().showSynthQuickStart = false;
    shell.setActiveTab (Tab::synthView);

    auto& page = child<HostedPluginEditor>();
    (void) shell.createComponentSnapshot (shell.getLocalBounds());
    auto& list = page.getTierPanel (0).getList();
    // One plug-in was listed but the panel has two rows; the plug-in is the one at index 1, which
    // is why the click below aims at rowTop (1).
    ASSERT_EQ (list.rows.size(), 2);
    ASSERT_EQ (list.rows[1].name, "Vital");

    click (list, { 30.0f, list.rowTop (1) + 10.0f });
    // Looked at before any message is run: the page has to be busy from the click on, while the
    // load is still under way.
    EXPECT_TRUE (page.isBusy());
    EXPECT_EQ (page.getStatusText(), "Vital");

    // Waits for the page as well as the host, since the checks below read the state of both.
    ASSERT_TRUE (runUntil ([&] { return processor->getSynthHost().isPluginLoaded() && ! page.isBusy(); }));
    EXPECT_EQ (mappedCount (*processor), 0);
    EXPECT_FALSE (processor->useBuiltInSynth.load());
    EXPECT_FALSE (processor->useSamplerMode.load());
    EXPECT_EQ (shell.getActiveTab(), Tab::synthView);
    EXPECT_TRUE (page.isVisible());
    EXPECT_EQ (child<SynthTabButton>().label, "Piano Roll");
    // The strip is compared with the name in the test variant table, while the browser row and the
    // status text showed the name given to the list entry.
    EXPECT_EQ (child<ParamMappingStrip>().getSynthName(), kTestVariants[kSineVariant].name);

    const auto rows = rowsOf (shell.buildSynthMenu());
    // Id 2, the unload row, comes last and is there while a plug-in is loaded; id 100 is the
    // single listed entry.
    EXPECT_EQ (itemIds (rows), (std::vector<int> { 50, 51, 1, 100, 3, 2 }));
    EXPECT_EQ (textOf (rows, 2), "Unload: " + juce::String (kTestVariants[kSineVariant].name));
    EXPECT_EQ (textOf (rows, 50), "Glimmerode Synth (early beta)") << "a loaded plug-in takes the tick off";

    shell.handleSynthMenuResult (2);
    EXPECT_FALSE (processor->getSynthHost().isPluginLoaded());
    EXPECT_EQ (child<SynthTabButton>().label, "Synth");
}

TEST_F (SynthMenu, theBuiltInChoicesSetTheSourceFlagsAndOnlyTheSynthResetsTheMappings)
{
    auto& shell = openEditor();
    auto& shellPanel = child<BuiltInSynthShell>();
    // One mapping is taken away so that a reset can be seen. The full count is therefore the
    // present one plus 1: the sampler has to leave it one short, and the synth has to bring it
    // back.
    processor->clearParameterMapping (0);
    const int defaults = mappedCount (*processor) + 1;

    shell.handleSynthMenuResult (51);
    // The sampler counts as a built-in source too: both flags are on for it, and useSamplerMode
    // tells the two apart.
    EXPECT_TRUE (processor->useBuiltInSynth.load());
    EXPECT_TRUE (processor->useSamplerMode.load());
    EXPECT_EQ (shellPanel.page, BuiltInSynthShell::samplerPage);
    EXPECT_EQ (mappedCount (*processor), defaults - 1) << "the sampler keeps the mappings";
    EXPECT_TRUE (shellPanel.isVisible());

    shell.handleSynthMenuResult (50);
    EXPECT_TRUE (processor->useBuiltInSynth.load());
    EXPECT_FALSE (processor->useSamplerMode.load());
    EXPECT_EQ (shellPanel.page, BuiltInSynthShell::synthPage);
    EXPECT_EQ (mappedCount (*processor), defaults);
    EXPECT_EQ (shell.getActiveTab(), Tab::synthView);
}

TEST_F (SynthMenu, theStripsControlsSitInTheBuiltInShellWhileItShowsAndComeBackWithTheirLooks)
{
    auto& shell = openEditor();
    auto& strip = child<ParamMappingStrip>();
    auto& instruments = child<BuiltInSynthShell>();
    // Made before the shell opens, because the checks below compare against the looks the controls
    // had at home: looks[0] is the help button's, looks[1] the parameter selector's.
    const LentStripControls lent (strip);

    shell.handleSynthMenuResult (50);
    ASSERT_TRUE (instruments.isVisible());
    EXPECT_TRUE (strip.learnControlsHostedElsewhere);
    for (auto* control : lent.controls)
        EXPECT_EQ (control->getParentComponent(), &instruments);
    EXPECT_NE (&strip.helpButton.getLookAndFeel(), lent.looks[0]) << "the shell's pill look while lent";
    EXPECT_EQ (&strip.parameterSelector.getLookAndFeel(), lent.looks[1]) << "the selector keeps its look";

    // Leaving the synth view hides the shell, which has to hand the controls back.
    shell.setActiveTab (Tab::pianoRoll);
    EXPECT_FALSE (strip.learnControlsHostedElsewhere);
    lent.expectHome();
}

//==================================================================================================
TEST (SynthMenuRules, theReadinessKindAndTheBusyNameFollowTheirTexts)
{
    // The first note holds both "Ready" and "No MPE", and the missing MPE decides: kind 2, not 0.
    // An empty note is treated like one that asks for a setting, kind 1.
    const struct
    {
        const char* note;
        int kind;
    } kinds[] = { { "Ready to go, but No MPE", 2 }, { "Works Out Of The Box", 0 }, { "Nova may or may not be MPE compatible.", 3 },
                  { "Settings > Enable MPE", 1 }, { "basic MIDI only", 2 }, { "", 1 } };

    for (const auto& k : kinds)
        EXPECT_EQ (SynthMenuRules::mpeReadinessKind (k.note), k.kind) << k.note;

    // Just the last extension is dropped, so a dot inside the name stays. A name that is nothing
    // but the extension is kept, as it would otherwise become empty.
    const struct
    {
        const char* path;
        const char* name;
    } names[] = { { "/a/b/My.Synth.vst3", "My.Synth" }, { "/a/.vst3", ".vst3" }, { "/a/b/Plain", "Plain" } };

    for (const auto& n : names)
        EXPECT_EQ (SynthMenuRules::pluginDisplayName (n.path), n.name);
}

TEST (SynthMenuRules, aBigEditorOnAScaledDisplayIsFittedAtItsLogicalSize)
{
    juce::Displays::Display display;
    display.scale = 1.5;
    display.userArea = { 0, 0, 2560, 1400 };
    display.totalArea = { 0, 0, 2560, 1440 };

    // The plug-in reports physical pixels: 1600 / 1.5 is about 1067 and 1000 / 1.5 about 667. The
    // lower bounds of 1088 and 795 leave room around that for the editor's own parts. The limits
    // are the total area plus 64 each way: 2560 + 64 = 2624 and 1440 + 64 = 1504.
    const auto fit = SynthMenuRules::fitWindowToPluginEditor (1600, 1000, 900, 600, &display, display.totalArea);
    EXPECT_GE (fit.width, 1088);
    EXPECT_GE (fit.height, 795);
    EXPECT_EQ (fit.maxWidth, 2624);
    EXPECT_EQ (fit.maxHeight, 1504);

    // The same plug-in needs at least 1088 by 795, more than this user area has, so the result
    // stops at 1000 by 700.
    display.userArea = { 0, 0, 1000, 700 };
    const auto capped = SynthMenuRules::fitWindowToPluginEditor (1600, 1000, 900, 600, &display, {});
    EXPECT_EQ (capped.width, 1000);
    EXPECT_EQ (capped.height, 700);
    EXPECT_EQ (capped.maxWidth, 2000) << "without displays the limits keep their floor";

    const auto small = SynthMenuRules::fitWindowToPluginEditor (300, 200, 1200, 800, nullptr, {});
    EXPECT_EQ (small.width, 1200) << "a fit never shrinks the window";
    EXPECT_EQ (small.height, 800);
}

TEST_F (SynthMenu, theSetupNoteIsTheExactEntrysElseTheLongestNameInsideElseTheFallback)
{
    auto& shell = openEditor();
    processor->getPluginScanner().appendToList (
        { listed ("Pigments", 0, "A"), listed ("Pigments 5", 0, "B"), listed ("Solo", 1, "") });

    EXPECT_EQ (shell.findSetupNote ("Pigments"), "A");
    // Both of the first two entries' names occur in this one, whatever the case of the letters;
    // the longer is the closer match, so its note B is taken.
    EXPECT_EQ (shell.findSetupNote ("Arturia pigments 5 Pro"), "B");
    // The entry is found, but its note is empty, which leads to the fallback text just as no entry
    // would.
    EXPECT_EQ (shell.findSetupNote ("Solo"), "Solo may or may not be MPE compatible.\nPlease refer to Solo's documentation for MPE setup instructions.");
}

//==================================================================================================
TEST_F (SynthMenu, theNoticeCardMeasuresEightFortyBySevenTwentySixAtOneAndAHalfAndSavesDontShowAgain)
{
    UserSettings::instance().uiScale = 150;
    UserSettings::instance().showSynthQuickStart = true;
    auto& shell = openEditor();
    shell.setSize (1400, 900);

    const auto layout = noticeCardLayout (1400.0f, 900.0f);
    // The card is centred: (1400 - 840) / 2 = 280 and (900 - 726) / 2 = 87.
    EXPECT_EQ (layout.card, juce::Rectangle<float> (280.0f, 87.0f, 840.0f, 726.0f));

    shell.showMpeNotice();
    (void) shell.createComponentSnapshot (shell.getLocalBounds());
    const auto tickPoint = layout.tickArea.getCentre().toInt();
    shell.handleMpeNoticeClick (tickPoint.x, tickPoint.y);
    EXPECT_TRUE (shell.isNoticeDontShowAgainTicked());
    shell.handleMpeNoticeClick ((int) layout.card.getCentreX(), (int) layout.card.getCentreY());
    EXPECT_TRUE (shell.isMpeNoticeVisible()) << "a click on the card itself does nothing";

    // A point outside the card, which starts at 280, 87: this closes the notice, and the ticked
    // box is saved with it.
    shell.handleMpeNoticeClick (5, 5);
    EXPECT_FALSE (shell.isMpeNoticeVisible());
    EXPECT_FALSE (UserSettings::instance().showSynthQuickStart);
    // The default is true, so a setting that was not written to the file fails here instead of
    // passing unnoticed.
    EXPECT_FALSE ((bool) juce::JSON::parse (settingsFile()).getProperty ("showSynthQuickStart", true));

    // The second showing has to begin unticked. If the tick from the first were kept, two more
    // clicks would leave it set, and closing would save false again.
    UserSettings::instance().showSynthQuickStart = true;
    shell.showMpeNotice();
    shell.handleMpeNoticeClick (tickPoint.x, tickPoint.y);
    shell.handleMpeNoticeClick (tickPoint.x, tickPoint.y);
    const auto gotIt = layout.gotIt.getCentre().toInt();
    shell.handleMpeNoticeClick (gotIt.x, gotIt.y);
    EXPECT_FALSE (shell.isMpeNoticeVisible());
    EXPECT_TRUE (UserSettings::instance().showSynthQuickStart) << "unticked again: nothing saved";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TEST_F (SynthMenu, theNoticeCardIsPaintedHalfFadedInTheWholeOverWhatLiesBelow)
{
    UserSettings::instance().uiScale = 100;
    auto& shell = openEditor();
    shell.setSize (1000, 800);

    // The card opens at progress 0.3 and stays there: f = 1 - 0.7^3. The whole card is drawn at
    // opacity f, on top of the colours' own alpha f, over the editor dimmed by black at 0.82 f.
    const float f = 1.0f - 0.7f * 0.7f * 0.7f;
    const auto layout = noticeCardLayout (1000.0f, 800.0f);
    // The card slides up as it fades in: at f = 0.657 it still sits 0.343 * 18, about 6.2 pixels,
    // below its final place, and the sampled line moves with it.
    const float dy = (1.0f - f) * 18.0f;
    const int x = (int) layout.card.getX() + 100;
    const int lineY = (int) (layout.card.getY() + dy + 1.0f);   // the card's top highlight, white at alpha f

    // Taken before the card is shown, as the expected colour is worked out from what lies
    // underneath. No message loop runs between the two snapshots, so the opening animation cannot
    // advance.
    const auto below = shell.createComponentSnapshot (shell.getLocalBounds()).getPixelAt (x, lineY);
    shell.showMpeNotice();
    const auto painted = shell.createComponentSnapshot (shell.getLocalBounds()).getPixelAt (x, lineY);

    const auto cardTop = juce::Colour (0xff0f0f14);
    const struct
    {
        const char* name;
        juce::uint8 (juce::Colour::*channel)() const noexcept;
    } channels[] = { { "red", &juce::Colour::getRed }, { "green", &juce::Colour::getGreen }, { "blue", &juce::Colour::getBlue } };

    for (const auto& c : channels)
    {
        const float dimmed = (float) (below.*c.channel)() * (1.0f - 0.82f * f);
        // For red, 15 in the card colour: 255 * 0.657 + 15 * 0.343 is about 172.7. Fading the
        // whole card by f once more leaves about 113.5 of it, to which the dimmed editor adds its
        // 0.343 share. A card faded just once would be far outside the tolerance of 5.
        const float onCard = 255.0f * f + (float) (cardTop.*c.channel)() * (1.0f - f);
        EXPECT_NEAR ((float) (painted.*c.channel)(), onCard * f + dimmed * (1.0f - f), 5.0f) << c.name;
    }
}

//==================================================================================================
TEST_F (SynthMenu, theScanPathsMenuListsTheFoldersAndRemovesByIdsThatNeverMeetTheModeIds)
{
    auto& settings = UserSettings::instance();
    const juce::File a ("/tmp/scan A"), b ("/tmp/scan B");
    settings.customScanPaths = { a, b };
    settings.pluginHostingMode = 2;
    auto& shell = openEditor();

    auto rows = rowsOf (shell.buildScanPathsMenu());
    EXPECT_EQ (std::count_if (rows.begin(), rows.end(), [] (const MenuRow& r) { return ! r.enabled && r.text.endsWith ("  (default)"); }), 3);
    EXPECT_EQ (textOf (rows, 200), "Remove this path");
    EXPECT_EQ (std::find_if (rows.begin(), rows.end(), [] (const MenuRow& r) { return r.id == 201; })->subMenuOf, b.getFullPathName());
    // The mode ids are 301 plus the mode: mode 2 ticks 303, and choosing 302 further down sets
    // mode 1.
    EXPECT_TRUE (std::find_if (rows.begin(), rows.end(), [] (const MenuRow& r) { return r.id == 303; })->ticked);
    EXPECT_EQ (std::count_if (rows.begin(), rows.end(), [] (const MenuRow& r) { return r.text == "Plugin Display Mode:  Native Window"; }), 1);

    shell.handleScanPathsMenuResult (200);
    EXPECT_EQ (settings.customScanPaths, (juce::Array<juce::File> { b }));
    EXPECT_EQ (juce::JSON::parse (settingsFile()).getProperty ("customScanPaths", {}).size(), 1);
    EXPECT_NE (child<HostedPluginEditor>().getDeepScanDialog(), nullptr) << "a removed folder offers a deep scan";
    // Remove ids stand for positions in the list, so after the first folder goes, id 200 means the
    // second. An id is good for the menu it was built with, and the menu has to be built anew
    // after a removal.
    rows = rowsOf (shell.buildScanPathsMenu());
    EXPECT_EQ (std::find_if (rows.begin(), rows.end(), [] (const MenuRow& r) { return r.id == 200; })->subMenuOf, b.getFullPathName());

    // A stored mode outside the known ones ticks no row, and choosing a row then puts a valid mode
    // back.
    settings.pluginHostingMode = 7;
    rows = rowsOf (shell.buildScanPathsMenu());
    EXPECT_EQ (std::count_if (rows.begin(), rows.end(), [] (const MenuRow& r) { return r.ticked; }), 0);
    shell.handleScanPathsMenuResult (302);
    EXPECT_EQ (settings.pluginHostingMode, 1);

    // With a plain 200 + i, paths 101 to 103 would get 301 to 303 and removing them would switch
    // the display mode. 150 paths run past that gap, and the way back from id to index has to
    // allow for it too.
    for (int i = 0; i < 150; ++i)
    {
        const int id = SynthMenuRules::removeScanPathId (i);
        EXPECT_TRUE (id < 301 || id > 303) << "path " << i;
        EXPECT_NE (id, 100);
        EXPECT_EQ (SynthMenuRules::scanPathIndexOfRemoveId (id), i);
    }
}

TEST_F (SynthMenu, aChosenFolderIsAddedOnceAndEveryRealFolderOffersADeepScan)
{
    auto& settings = UserSettings::instance();
    settings.customScanPaths.clear();
    auto& shell = openEditor();
    auto& page = child<HostedPluginEditor>();

    // A folder that does not exist changes nothing. This comes first, while no dialog is open, so
    // that the dialog found at the end must come from the real folder.
    shell.onScanFolderChosen (root.getChildFile ("missing"));
    EXPECT_EQ (page.getDeepScanDialog(), nullptr);
    EXPECT_TRUE (settings.customScanPaths.isEmpty());

    // The same folder twice: the list must not hold it a second time.
    shell.onScanFolderChosen (documents);
    shell.onScanFolderChosen (documents);
    EXPECT_EQ (settings.customScanPaths, (juce::Array<juce::File> { documents }));
    EXPECT_NE (page.getDeepScanDialog(), nullptr);
}
