// The Synth page as a user meets it: the browser's four tier panels, painted and clicked, the
// embedded plug-in editor under its header and its drag limits, the scans the page starts, the
// floating window's title bar, the MPE guide card and the arc of the page's icons.
#include "ScannerTestSupport.h"

#include "editor/ConfirmDialog.h"
#include "editor/DetachedSynthWindow.h"
#include "hosting/panels/HostedPluginEditor.h"
#include "hosting/panels/MpeGuideDialog.h"
#include "hosting/panels/PathCircularArc.h"
#include "settings/UserSettings.h"
#include "theme/UiFonts.h"

using namespace scannertest;

namespace
{
// The left button is held by default because nearly every use is a press, drag or release. The
// position is relative to `c`.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> where, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             where, now, 1, false);
}

// Press and release go to the same point, which buttons that act only on a release over them need.
void click (juce::Component& c, juce::Point<float> where)
{
    c.mouseDown (mouseAt (c, where));
    c.mouseUp (mouseAt (c, where));
}

// Draws the component with its children off screen. The clickable rectangles, such as headerRect,
// closeRect and badgeRects, are set while painting, so a test paints before it aims at one of
// them.
void paint (juce::Component& c)
{
    (void) c.createComponentSnapshot (c.getLocalBounds());
}

// Without a file the path leads nowhere, which is enough for tests of names and order. Tests in
// which a row must load pass the path of a real bundle, since the page ignores a row whose file is
// gone.
ScannedPlugin plugin (const juce::String& name, int tier, const juce::String& note, const juce::String& file = {})
{
    return { name, file.isEmpty() ? "/nowhere/" + name + ".vst3" : file, tier, note, 0 };
}

/** The bounds of the curve itself (a path's own bounds hold its control points too). */
juce::Rectangle<float> drawnBounds (const juce::Path& path)
{
    juce::Rectangle<float> bounds;
    bool first = true;

    for (juce::PathFlatteningIterator it (path, {}, 0.01f); it.next();)
    {
        // The two corners may come in either order, so a piece of curve running left or up still
        // gives a proper box.
        const juce::Rectangle<float> segment (juce::Point<float> (it.x1, it.y1), juce::Point<float> (it.x2, it.y2));
        bounds = first ? segment : bounds.getUnion (segment);
        first = false;
    }

    return bounds;
}

// Runs the message loop for 10 ms so that changes delivered as messages, such as a text box's
// change notice, reach the page.
void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the contents.
juce::StringArray namesOf (const juce::Array<ScannedPlugin>& rows)
{
    juce::StringArray names;
    for (const auto& r : rows)
        names.add (r.name);
    return names;
}
} // namespace

class SynthPage : public ScannerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first. The settings are then given fixed values, because they
        // are shared and an earlier test may have changed them.
        ScannerFixture::SetUp();
        auto& settings = UserSettings::instance();
        settings.uiScale = 100;
        settings.uiScalePlugin = -1;
        settings.pluginHostingMode = 0;
        settings.customScanPaths.clear();
        page.setScanner (&scanner);
        page.setSize (1000, 760);
    }

    void TearDown() override
    {
        // The page lets go of the scanner before the scanner's thread is stopped, and the thread
        // has ended before the base fixture is torn down.
        page.setScanner (nullptr);
        scanner.stopAndJoin();
        ScannerFixture::TearDown();
    }

    // Declared before the page, which is given its address, so that the page is destroyed first.
    PluginScanner scanner;
    HostedPluginEditor page;
};

TEST_F (SynthPage, theFirstPanelStartsWithTheBuiltInSynthThenReadySynthsAndTheSearchFiltersEveryPanel)
{
    // The names are chosen to reveal the sorting. By name alone, ignoring case, Diva and Vital
    // would stand between animoog and zebra3; sorted with case, they would come first of all.
    scanner.appendToList ({ plugin ("zebra3", 0, "MPE ready out of the box"), plugin ("Vital", 0, "Advanced Tab > MPE Enabled"),
                            plugin ("animoog", 0, "Has MPE presets"), plugin ("Diva", 0, "MPE button"),
                            plugin ("Kontakt 7", 1, "No native MPE"), plugin ("Ozone", 2, "Effect plugin"), plugin ("Nexus", 3, "") });
    page.refreshSynthList();

    // The built-in synth leads, then come those whose note says they are ready, then those that
    // need a setting, each group by name.
    EXPECT_EQ (namesOf (page.getTierPanel (0).getList().rows), (juce::StringArray { "Glimmerode Synth", "animoog", "zebra3", "Diva", "Vital" }));
    EXPECT_EQ (page.getTierPanel (0).getList().rows[0].setupNote, "MPE ready out of the box");
    // An empty file is how the built-in row differs from a scanned one.
    EXPECT_TRUE (page.getTierPanel (0).getList().rows[0].file.isEmpty());

    const struct
    {
        const char* search;
        // The panel number is not the tier: tier 3 (Nexus) is shown in panel 2 and tier 2 (Ozone)
        // in panel 3. The search ignores case and spaces around it, and it filters the built-in
        // row too, which is why panel 0 is empty for " kontakt ".
        int panel;
        juce::StringArray names;
    } cases[] = {
        { " kontakt ", 1, { "Kontakt 7" } },
        { " kontakt ", 0, {} },
        { "GLIMMER", 0, { "Glimmerode Synth" } },
        { "", 3, { "Ozone" } },
        { "", 2, { "Nexus" } },
    };

    for (const auto& c : cases)
    {
        // The text box sends its change as a message, so the rows are still the old ones until
        // pump has run.
        page.getSearchBox().setText (c.search, true);
        pump();
        EXPECT_EQ (namesOf (page.getTierPanel (c.panel).getList().rows), c.names) << "search '" << c.search << "', panel " << c.panel;
    }
}

TEST_F (SynthPage, rowsLieAtFractionalSpacingAndTheListHoldsTheLastOne)
{
    // At 125 % a row of 34 is 42.5 high, and the gap of 2 is not scaled, which gives the 44.5.
    UserSettings::instance().uiScale = 125;
    juce::Array<ScannedPlugin> rows;
    // A hundred rows make a rounding mistake visible: with a spacing of 44 instead of 44.5, row 99
    // would sit 49.5 pixels too high, more than a whole row.
    for (int i = 0; i < 100; ++i)
        rows.add (plugin ("Synth " + juce::String (i), 3, ""));

    auto& panel = page.getTierPanel (2);   // rows of 34 at 125 %: 44.5 apart
    panel.setSize (400, 300);
    panel.setPlugins (rows);
    auto& list = panel.getList();

    EXPECT_FLOAT_EQ (list.rowTop (99), 2.0f + 99.0f * 44.5f);
    EXPECT_GE ((float) list.getHeight(), list.rowTop (99) + 42.5f) << "the last row lies inside the list";

    const struct
    {
        // Row 0 ends at 44.5 and its gap at 46.5, so 46.6 is the first value here in row 1. Row 99
        // starts at 4407.5 and its gap ends at 4452, which itself no longer counts.
        float y;
        int row;
    } hits[] = { { 0.0f, 0 }, { 1.9f, 0 }, { 44.4f, 0 }, { 46.6f, 1 }, { 4408.0f, 99 }, { 4452.0f, -1 } };

    for (const auto& h : hits)
        EXPECT_EQ (list.rowAtY (h.y), h.row) << "y " << h.y;

    panel.setPlugins ({});
    EXPECT_EQ (list.getHeight(), 20);
}

TEST_F (SynthPage, aPaintedRowsBadgeOpensItsGuideAndTheRowChoosesItsPlugin)
{
    const auto bundle = fakeBundle (scanFolder, "Nova.vst3");
    // A file with this name stands for the built-in sampler. It has to exist, as a row with a
    // missing file does nothing when clicked.
    const auto sentinel = scanFolder.getChildFile (HostedPluginEditor::kSamplerSentinelFileName);
    ASSERT_TRUE (sentinel.create().wasOk());
    scanner.appendToList ({ plugin ("Nova", 1, "", bundle.getFullPathName()), plugin ("Sampler", 1, "", sentinel.getFullPathName()),
                            plugin ("Ghost", 1, "No MPE -- basic MIDI only") });
    page.refreshSynthList();

    juce::StringArray events;
    page.onLoadPluginFile = [&events] (const juce::File& f) { events.add ("load " + f.getFileName()); };
    page.onChooseBuiltInSynth = [&events] { events.add ("built-in"); };
    page.onChooseBuiltInSampler = [&events] { events.add ("sampler"); };

    auto& basic = page.getTierPanel (1).getList();
    auto& mpe = page.getTierPanel (0).getList();
    // x 20 lies over the name, which starts at 14, and so to the left of the badge.
    const auto rowCentre = [] (SynthListBox& l, int row) { return juce::Point<float> (20.0f, l.rowTop (row) + l.rowHeight / 2.0f); };

    // Tier 1 in name order: Ghost (its file is gone), Nova, Sampler.
    click (basic, rowCentre (basic, 1));
    EXPECT_EQ (events, (juce::StringArray { "load Nova.vst3" })) << "before any paint a click always loads";

    // From here on the badges have places, and a click can hit one instead of the row.
    paint (page);
    click (basic, basic.badgeRects.at (1).getCentre());
    ASSERT_NE (page.getGuideDialog(), nullptr);
    EXPECT_EQ (page.getGuideDialog()->synthName, "Nova");
    // Nova has no note, so the guide shows the general text as its first step.
    EXPECT_EQ (page.getGuideDialog()->steps[0], "Nova may or may not be MPE compatible.\nPlease refer to Nova's documentation for MPE setup instructions.");

    click (basic, rowCentre (basic, 2));
    click (basic, rowCentre (basic, 0));   // its file is gone: nothing
    click (mpe, rowCentre (mpe, 0));
    // Neither the badge click nor the click on Ghost has added an entry. The sentinel file and the
    // empty path each reach a callback of their own and not onLoadPluginFile.
    EXPECT_EQ (events, (juce::StringArray { "load Nova.vst3", "sampler", "built-in" }));

    // The guide for Nova is still open at this point; the new one takes its place.
    click (basic, basic.badgeRects.at (0).getCentre());
    EXPECT_TRUE (page.getGuideDialog()->pitchWheelGuide);
}

TEST_F (SynthPage, afterARepaintOfPartOfTheListEveryRowsBadgeStillOpensItsGuide)
{
    const juce::StringArray names { "Alto", "Bass", "Cello", "Drone", "Echo" };
    juce::Array<ScannedPlugin> found;
    // The bundles are real files, so a click that misses its badge does load something and is
    // noticed. The names are already in alphabetical order, which makes the row number equal to
    // the index here.
    for (const auto& name : names)
        found.add (plugin (name, 1, "", fakeBundle (scanFolder, name + ".vst3").getFullPathName()));
    scanner.appendToList (found);
    page.refreshSynthList();

    juce::StringArray loads;
    page.onLoadPluginFile = [&loads] (const juce::File& f) { loads.add (f.getFileName()); };

    auto& list = page.getTierPanel (1).getList();   // rows of 40 with names of 18 at 100 %
    ASSERT_EQ (list.rows.size(), names.size());
    const float rowH = list.rowHeight;
    // Works out the place from the layout and does not read badgeRects, so a badge that was lost
    // or moved by a repaint cannot make the test follow it. Row 4, for example, starts at 170 and
    // has its centre at y 190.
    const auto badgeCentre = [&] (int row)
    {
        // The "?" badge of 18 sits 6 to the right of the name, which starts at 14, centred in the row.
        const float nameEnd = 14.0f + makeUiFontSemiBold (list.nameFontHeight).getStringWidthFloat (list.rows[row].name);
        return juce::Point<float> (nameEnd + 6.0f + 9.0f, list.rowTop (row) + rowH / 2.0f);
    };

    const struct
    {
        const char* what;
        int firstRow, lastRow;
    } repaints[] = { { "the first row", 0, 0 }, { "the last row", 4, 4 }, { "two rows in the middle", 1, 2 } };

    for (const auto& r : repaints)
    {
        // Each round starts from a complete paint, so the badges lost in one round cannot be
        // blamed on the next.
        paint (page);
        // Runs from the top of the first row to the bottom of the last. For rows 1 and 2 that is
        // 44 to 126, a height of 82.
        const juce::Rectangle<float> band (0.0f, list.rowTop (r.firstRow), (float) list.getWidth(), list.rowTop (r.lastRow) + rowH - list.rowTop (r.firstRow));
        (void) list.createComponentSnapshot (band.getSmallestIntegerContainer());

        for (int row = 0; row < names.size(); ++row)
        {
            click (list, badgeCentre (row));
            ASSERT_NE (page.getGuideDialog(), nullptr) << r.what << ", row " << row;
            // The guide from the previous click may still be open, so a non-null dialog proves
            // little after the first row; it is the name that shows this click worked.
            EXPECT_EQ (page.getGuideDialog()->synthName, list.rows[row].name) << "after a repaint of " << r.what << ", row " << row;
        }
        // A click that misses its badge falls through to the row and loads the plug-in, so an
        // empty list means that every badge was hit.
        EXPECT_TRUE (loads.isEmpty()) << "after a repaint of " << r.what << " a badge loaded " << loads.joinIntoString (", ");
        loads.clear();
    }
}

TEST_F (SynthPage, aLongNameGivesWayToItsGuideBadgeWhichStaysInsideTheRow)
{
    // 419 characters, far wider than the panel at any font size a row could use.
    const auto longName = juce::String::repeatedString ("Very Long Synth Name ", 20).trim();
    scanner.appendToList ({ plugin (longName, 1, "") });
    page.refreshSynthList();
    paint (page);

    auto& list = page.getTierPanel (1).getList();
    ASSERT_EQ (list.badgeRects.count (0), 1u);
    // The badge normally follows the name. Here the name has to be cut short so that the badge
    // ends at least 2 pixels before the list's right edge.
    EXPECT_LE (list.badgeRects.at (0).getRight(), (float) list.getWidth() - 2.0f);
    click (list, list.badgeRects.at (0).getCentre());
    ASSERT_NE (page.getGuideDialog(), nullptr);
    // Only the drawn name is shortened; the guide receives the whole one.
    EXPECT_EQ (page.getGuideDialog()->synthName, longName);
}

TEST_F (SynthPage, aThousandBySixHundredEditorSitsUnderItsHeaderAndDragsWithinItsLimits)
{
    page.setSize (800, 700);
    auto* editor = new juce::Component();
    editor->setSize (1000, 600);
    page.setPluginEditor (editor, "Test Synth");

    EXPECT_EQ (editor->getParentComponent(), &page);
    // The editor sits at the offset plus 5 across and 32 down. Centring would give (800 - 1000 -
    // 10) / 2 = -105, but a new editor does not start left of 0, so x is 5. Downwards it is (700 -
    // 600 - 37) / 2 = 31, so y is 63.
    EXPECT_EQ (editor->getPosition(), juce::Point<int> (5, 63));
    EXPECT_FALSE (page.getQuickScanButton().isVisible()) << "the browser hides behind an editor";

    paint (page);
    // Taken by value before the drag, because the header moves along with the editor.
    const auto header = page.headerRect.getCentre();
    page.mouseDown (mouseAt (page, header));
    page.mouseDrag (mouseAt (page, header + juce::Point<float> (-900.0f, 2000.0f)));
    page.mouseUp (mouseAt (page, header + juce::Point<float> (-900.0f, 2000.0f)));
    // The drag asks for far more than is allowed. To the left it stops where the right edge meets
    // the page's, 800 - 1000 - 10 = -210; downwards it stops at 700 - 32 = 668, with the header
    // still in view.
    EXPECT_EQ (page.getEditorOffset(), juce::Point<int> (-210, 668));

    // The page grows by 20 each way. The left limit becomes 820 - 1010 = -190 and pulls the offset
    // along, while 668 is still below the new limit of 688 and stays.
    page.setSize (820, 720);
    EXPECT_EQ (page.getEditorOffset(), juce::Point<int> (-190, 668)) << "dragged offsets stay (clamped) when the page resizes";

    // An editor can be replaced directly, without clearing the old one first.
    page.setPluginEditor (new juce::Component(), "Next");
    EXPECT_EQ (page.getPluginName(), "Next");
    page.clearPluginEditor();
    EXPECT_TRUE (page.getQuickScanButton().isVisible());
    EXPECT_TRUE (page.getPluginName().isEmpty());
}

TEST_F (SynthPage, aNewEditorAfterADragIsCentredAgainAndATinyPageKeepsTheOffsets)
{
    page.setSize (820, 720);
    auto* dragged = new juce::Component();
    dragged->setSize (300, 200);
    page.setPluginEditor (dragged, "Dragged");
    paint (page);
    const auto header = page.headerRect.getCentre();
    page.mouseDown (mouseAt (page, header));
    page.mouseDrag (mouseAt (page, header + juce::Point<float> (-100.0f, 50.0f)));
    page.mouseUp (mouseAt (page, header + juce::Point<float> (-100.0f, 50.0f)));
    // Centred, the editor starts at ((820 - 300 - 10) / 2, (720 - 200 - 37) / 2) = (255, 241). The
    // drag by (-100, 50) takes it to (155, 291), well inside the limits.
    ASSERT_EQ (page.getEditorOffset(), juce::Point<int> (155, 291));

    // A new editor is laid out afresh: offX = (820 - 400 - 10) / 2, offY = (720 - 250 - 37) / 2.
    auto* next = new juce::Component();
    next->setSize (400, 250);
    page.setPluginEditor (next, "Next");
    // Had the drag been kept, this would still be (155, 291). The division is in whole numbers:
    // 433 / 2 gives 216.
    EXPECT_EQ (page.getEditorOffset(), juce::Point<int> (205, 216));
    EXPECT_EQ (next->getPosition(), juce::Point<int> (210, 248));

    // Below 100 pixels in either direction the offsets are left as they were.
    page.setSize (90, 720);
    EXPECT_EQ (page.getEditorOffset(), juce::Point<int> (205, 216));
    // Now the width is ample and only the height is too small, by a single pixel, so one short
    // side is enough to leave the offsets alone.
    page.setSize (820, 99);
    EXPECT_EQ (page.getEditorOffset(), juce::Point<int> (205, 216));
}

TEST_F (SynthPage, theHeadersCloseButtonOnlyAsksAndAHiddenEditorStaysHiddenAcrossAChange)
{
    int closeRequests = 0;
    page.onCloseRequested = [&closeRequests] { ++closeRequests; };
    auto* editor = new juce::Component();
    editor->setSize (300, 200);
    page.setPluginEditor (editor, {});
    paint (page);
    click (page, page.closeRect.getCentre());
    // The button reports the wish and changes nothing itself. The editor stays until the owner of
    // the callback calls clearPluginEditor.
    EXPECT_EQ (closeRequests, 1);
    EXPECT_TRUE (page.hasPluginEditor());

    // Hiding is a state of the page and not just of the editor component, which is why it can
    // outlast a change of editor.
    page.hidePluginWindow();
    EXPECT_FALSE (editor->isVisible());
    auto* next = new juce::Component();
    next->setSize (300, 200);
    page.setPluginEditor (next, "Next");
    // isVisible tells only about the component's own flag. The new editor is not switched off
    // itself, yet the page still counts its window as hidden until showPluginWindow is called.
    EXPECT_TRUE (next->isVisible());
    EXPECT_TRUE (page.isPluginWindowHidden());
    page.showPluginWindow();
    EXPECT_FALSE (page.isPluginWindowHidden());
}

TEST_F (SynthPage, becomingVisibleWithNothingShowsTheBuiltInEntryAndQuickScansUntilItEnds)
{
    fakeBundle (scanFolder, "Vital.vst3");
    // Set before the page is shown, because showing it starts the scan at once.
    UserSettings::instance().customScanPaths = { scanFolder };
    // A component starts out invisible, so this is a real change of visibility, and that change is
    // what sets off the scan.
    page.setVisible (true);

    // No messages have run since the scan began, so Vital cannot be listed yet; the built-in entry
    // does not wait for the scan.
    EXPECT_EQ (namesOf (page.getTierPanel (0).getList().rows), (juce::StringArray { "Glimmerode Synth" }));
    EXPECT_TRUE (page.isQuickScanning());
    EXPECT_EQ (page.getQuickScanButton().getButtonText(), "Scanning...");
    EXPECT_FALSE (page.getQuickScanButton().isEnabled());

    ASSERT_TRUE (runUntil ([this] { return ! page.isQuickScanning(); }));
    EXPECT_EQ (page.getQuickScanButton().getButtonText(), "Quick Scan");
    EXPECT_TRUE (page.getQuickScanButton().isEnabled());
    // The page has taken over the results by itself; the test never calls refreshSynthList.
    EXPECT_EQ (namesOf (page.getTierPanel (0).getList().rows), (juce::StringArray { "Glimmerode Synth", "Vital" }));
}

TEST_F (SynthPage, confirmingADeepScanDisablesBothScanButtonsUntilItEndsAndCancellingOnlyCloses)
{
    fakeBundle (scanFolder, "Diva.vst3");
    UserSettings::instance().customScanPaths = { scanFolder };

    page.confirmDeepScan();
    ASSERT_NE (page.getDeepScanDialog(), nullptr);
    // The key goes straight to the dialog, so the test needs neither a window nor the keyboard
    // focus.
    page.getDeepScanDialog()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (page.isDeepScanning());
    // The dialog is taken down by way of a message, not within its own key handler, so the loop
    // has to run before it can be seen to be gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (page.getDeepScanDialog(), nullptr);

    page.confirmDeepScan();
    page.getDeepScanDialog()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The scan counts as running as soon as the key press returns, so there is no moment in which
    // a second one could be started from the buttons.
    EXPECT_TRUE (page.isDeepScanning());
    EXPECT_FALSE (page.getDeepScanButton().isEnabled());
    EXPECT_FALSE (page.getQuickScanButton().isEnabled());
    EXPECT_EQ (page.getDeepScanButton().getButtonText(), "Scanning...");

    ASSERT_TRUE (runUntil ([this] { return ! page.isDeepScanning(); }));
    EXPECT_TRUE (page.getDeepScanButton().isEnabled());
    EXPECT_TRUE (page.getQuickScanButton().isEnabled());
    EXPECT_TRUE (scanner.isListReady());
    EXPECT_EQ (namesOf (page.getTierPanel (0).getList().rows), (juce::StringArray { "Glimmerode Synth", "Diva" }));

    // The deep scan's end gives both buttons back, even while a quick scan's end is still on its way.
    page.startScan (true);
    EXPECT_FALSE (page.getQuickScanButton().isEnabled());
    // Called directly to force the order of events: the deep scan's end arrives while the quick
    // scan is still marked as running.
    page.deepScanFinished();
    EXPECT_TRUE (page.getQuickScanButton().isEnabled());
    EXPECT_TRUE (page.getDeepScanButton().isEnabled());
    // Lets the quick scan come to its end, so that its late notice does not arrive during
    // teardown.
    ASSERT_TRUE (runUntil ([this] { return ! page.isQuickScanning(); }));
}

//==================================================================================================
TEST_F (SynthPage, theFloatingTitleBarsButtonsMoveWithThePinStateAndActOnlyWhenReleasedOverThem)
{
    auto& settings = UserSettings::instance();
    auto host = makeFloatContentHost();
    host->setSize (500, 400);
    int redocks = 0, spaceChanges = 0;
    host->onRedock = [&redocks] { ++redocks; };
    host->onSpaceModeChanged = [&spaceChanges] { ++spaceChanges; };

    for (const bool pinned : { false, true })
    {
        settings.detachedSynthOnTop = pinned;
        // The rectangles are laid out while painting, so each change of the pin state needs a
        // paint before they are read.
        paint (*host);
        // The pinned button is 8 pixels wider, which moves the space button beside it by the same
        // 8, from 122 to 130.
        EXPECT_EQ (host->pinRect.getWidth(), pinned ? 58.0f : 50.0f);
        EXPECT_EQ (host->spaceRect.getX(), pinned ? 130.0f : 122.0f);
    }

    // Pressed on the button but released elsewhere: no redock, and the pressed mark must be gone,
    // or the button would stay drawn as held down.
    host->mouseDown (mouseAt (*host, host->redockRect.getCentre()));
    host->mouseUp (mouseAt (*host, { 400.0f, 300.0f }));
    EXPECT_EQ (redocks, 0);
    EXPECT_FALSE (host->pressedRedock);
    click (*host, host->redockRect.getCentre());
    EXPECT_EQ (redocks, 1);

    // Compared with the value found here and not with a fixed one, so the test does not depend on
    // what the settings held before.
    const bool before = settings.synthSpaceLock;
    click (*host, host->spaceRect.getCentre());
    EXPECT_EQ (settings.synthSpaceLock, ! before);
    EXPECT_EQ (spaceChanges, 1);
    // Reads the file back from disk. The old value is the fallback, so a missing entry fails the
    // check just as a stale one does.
    EXPECT_EQ ((bool) juce::JSON::parse (settingsFile()).getProperty ("synthSpaceLock", before), ! before) << "saved at once";

    // Lives on the stack, so the host must not delete it. The last check shows that the host lets
    // go of it when it is destroyed.
    juce::Component content;
    content.setSize (600, 100);
    host->setContent (&content, false);
    // 600 is wider than the host's 500, and centring would cut off the left side, so x stays 0.
    // Below the 32 pixel title bar there is room to centre: 32 + (368 - 100) / 2 = 166.
    EXPECT_EQ (content.getPosition(), juce::Point<int> (0, 32 + (400 - 32 - 100) / 2)) << "wider content anchors at the left";
    // With true the content is stretched over everything below the title bar, whatever size it
    // had.
    host->setContent (&content, true);
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 32, 500, 368));
    host.reset();
    EXPECT_EQ (content.getParentComponent(), nullptr);
}

TEST (FloatingSynthWindow, opensOnTheDisplayHoldingItsSavedCentreElseOnThePagesDisplay)
{
    // Describes a display without needing one, so the choice can be tested on a machine with any
    // screens. The user area is the part left over by bars and docks, and it is what the function
    // returns.
    const auto display = [] (juce::Rectangle<int> total, juce::Rectangle<int> user)
    {
        juce::Displays::Display d;
        d.totalArea = total;
        d.userArea = user;
        return d;
    };
    const juce::Array<juce::Displays::Display> displays {
        display ({ 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 }),
        display ({ 1920, 0, 1280, 1024 }, { 1920, 24, 1280, 1000 }),
    };
    // The second rectangle spans 1800 to 2600: 120 pixels lie on the first display and 680 on the
    // second, although its left edge is on the first.
    const juce::Rectangle<int> onFirst (100, 100, 800, 600), mostlyOnSecond (1800, 100, 800, 600);

    const struct
    {
        const char* what;
        // An empty `saved` means that no position is known. The first case has its centre at
        // (2400, 350), inside the second display. When neither rectangle touches a display, a
        // fixed area of 1280 by 800 is used.
        juce::Rectangle<int> saved, page, area;
    } cases[] = {
        { "saved centre on the second display", { 2200, 200, 400, 300 }, onFirst, { 1920, 24, 1280, 1000 } },
        { "saved centre on no display: the page's display, not the nearest", { 4800, 4800, 400, 300 }, onFirst, { 0, 0, 1920, 1040 } },
        { "nothing saved: the display holding most of the page", {}, mostlyOnSecond, { 1920, 24, 1280, 1000 } },
        { "nothing saved and the page on no display", {}, { -3000, -3000, 100, 100 }, { 0, 0, 1280, 800 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HostedPluginEditor::floatingWindowArea (displays, c.saved, c.page), c.area) << c.what;
}

TEST (MpeGuide, stepsComeFromTheNoteOrAreThePitchWheelPair)
{
    const juce::StringArray pitchWheel { "Switch to Pitchwheel mode in MIDI Settings",
                                         "Set the plugin's pitch bend range to match Glimmerode's Pitch Wheel range" };
    const struct
    {
        // The first two notes are known phrases, met in any case, and are replaced by the two
        // fixed steps. The third also counts as a pitch wheel guide but keeps its own words. Other
        // notes are split at commas and trimmed; one made of commas alone yields no step and is
        // shown as it is.
        const char* note;
        bool pitchWheelGuide;
        juce::StringArray steps;
    } cases[] = {
        { "no mpe -- BASIC midi ONLY", true, pitchWheel },
        { "No MPE -- Poly Aftertouch only (original)", true, pitchWheel },
        { "No MPE -- use Pitch Wheel mode", true, { "No MPE -- use Pitch Wheel mode" } },
        { "Enable MPE, set MPE pitch bend range to 48", false, { "Enable MPE", "set MPE pitch bend range to 48" } },
        { " , ,", false, { " , ," } },
    };

    for (const auto& c : cases)
    {
        MpeGuideDialog guide ("Synth", c.note);
        EXPECT_EQ (guide.pitchWheelGuide, c.pitchWheelGuide) << c.note;
        EXPECT_EQ (guide.steps, c.steps) << c.note;
    }
}

TEST (MpeGuide, closesOnItsButtonsPlainKeysAndTheDimAreaButNotOnItsCard)
{
    UserSettings::instance().uiScale = 100;
    MpeGuideDialog guide ("Synth", "One, Two, Three");
    guide.setSize (900, 700);
    int closes = 0;
    guide.onClose = [&closes] { ++closes; };
    // The card and its buttons get their bounds in paint; before that they are empty and cannot be
    // hit.
    paint (guide);

    click (guide, guide.cardBounds.getCentre());
    EXPECT_EQ (closes, 0);
    click (guide, guide.okBounds.getCentre());
    click (guide, guide.closeBounds.getCentre());
    click (guide, { 2.0f, 2.0f });
    // The guide only reports each wish to close and stays usable, so one object can be closed
    // three times here. The point (2, 2) is on the dimmed area outside the card.
    EXPECT_EQ (closes, 3);

    // With a modifier the key is not taken: it returns false, so others may use it, and the count
    // does not rise.
    EXPECT_FALSE (guide.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (guide.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (guide.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (closes, 5);
}

TEST (IconArcs, anArcFollowsItsRadiusAndAShortRadiusStillSetsTheControlLength)
{
    const struct
    {
        // The chord runs from (0, 0) to (10, 0), and y grows downwards, so a negative top means a
        // bulge upwards. No circle with a radius under 5 can span a chord of 10, which makes the
        // last case the one without a true solution.
        float radius;
        bool sweep;
        float top, bottom;
    } cases[] = {
        { 5.0f, true, -5.0f, 0.0f },    // a half turn over the chord, bulging up the screen
        { 5.0f, false, 0.0f, 5.0f },    // the other side
        { 2.0f, true, -2.0f, 0.0f },    // too short: centre in the chord's middle, control length from 2
    };

    for (const auto& c : cases)
    {
        juce::Path path;
        path.startNewSubPath (0.0f, 0.0f);
        // The start point is passed again although the path already stands there, so the two have
        // to agree.
        pathAddCircularArcTo (path, 0.0f, 0.0f, 10.0f, 0.0f, c.radius, c.sweep);
        const auto bounds = drawnBounds (path);
        // Measured on the flattened curve, since the control points lie further out than the arc
        // itself and would hide a wrong radius.
        EXPECT_NEAR (bounds.getY(), c.top, 0.05f) << c.radius << " " << c.sweep;
        EXPECT_NEAR (bounds.getBottom(), c.bottom, 0.05f) << c.radius << " " << c.sweep;
    }

    const auto gear = drawnBounds (HostedPluginEditor::GearBtnLF::gearOutline());
    // The outline is drawn around (12, 12). The tolerance allows for teeth that do not reach
    // equally far on opposite sides.
    EXPECT_NEAR (gear.getCentreX(), 12.0f, 0.3f);
    EXPECT_NEAR (gear.getCentreY(), 12.0f, 0.3f);
    EXPECT_GT (gear.getWidth(), 15.96f) << "the teeth reach past the outline's corner points";
    EXPECT_LT (gear.getWidth(), 20.0f);
}
