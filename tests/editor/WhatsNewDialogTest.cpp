// The What's New panel over a real editor: how it opens (File menu, the tick), its tabs, its ways
// out and what they record, the two lists' layout and folding, and a painted look.
#include "editor/EditorTestSupport.h"
#include "editor/NewsStore.h"
#include "editor/WhatsNewDialog.h"
#include "platform/UrlOpener.h"
#include "theme/UiFonts.h"

using namespace editortest;

namespace
{
// Drives the What's New panel as a user would: a feed goes into the shared NewsStore, an editor is
// opened, and a menu command, click, key or clock tick acts on it. The tests then read the panel's
// state and what it left in UserSettings. Store and settings are singletons that outlive each
// test, so the fixture resets the fields it relies on around every run. A closed panel is deleted
// asynchronously, so settle() has to run before panel() can report it gone. feedOf (3) makes
// entries with the ids w0, w1 and w2, which the seen-list check relies on.
juce::String feedOf (int count)
{
    juce::StringArray entries;
    for (int i = 0; i < count; ++i)
        entries.add ("{\"id\": \"w" + juce::String (i) + "\", \"title\": \"Item " + juce::String (i)
                     + "\", \"body\": \"A body long enough to wrap onto a second line inside the card at this width.\", "
                       "\"date_label\": \"May 2026\", \"cta_label\": \"Read more\", \"cta_url\": \"https://glimmerode.app/n\", "
                       "\"cta_dest_label\": \"glimmerode.app\"}");
    // With a count of 0 nothing is joined, so the result is the same empty feed that the fixture
    // parses.
    return "{\"entries\": [" + entries.joinIntoString (",") + "]}";
}

class WhatsNewTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        auto& settings = UserSettings::instance();
        // Anything left from an earlier test would decide whether the panel opens and on which
        // tab, so each test starts with nothing seen, startup display on and no first run.
        settings.seenNewsIds.clear();
        settings.lastSeenWhatsNewVersion = {};
        settings.showWhatsNewOnStartup = true;
        settings.settingsFileMissing = false;
        store().parseNewsFeed ("{\"entries\": []}");
    }

    void TearDown() override
    {
        // The store outlives the fixture, so entries left here would count as unseen news in
        // whichever test runs next.
        store().parseNewsFeed ("{\"entries\": []}");
        UserSettings::instance().settingsFileMissing = false;
        EditorFixture::TearDown();
    }

    static NewsStore& store() { return NewsStore::instance(); }

    // Searches the current editor and gives null when no panel is open. It dereferences editor, so
    // openEditor() must have run first.
    WhatsNewDialog* panel() { return findChild<WhatsNewDialog> (*editor); }

    /** Lets the asynchronous deletion of a closed panel run. */
    static void settle()
    {
        // Dispatches messages for 20 ms. Without it a panel that has just been closed would still
        // be found among the editor's children.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
};
}

TEST_F (WhatsNewTest, theFileMenuOpensItOnReleaseNotesWithoutNewsAndEscapeRecordsEverythingSeen)
{
    auto& e = openEditor();
    e.setSize (1200, 800);
    e.handleFileMenuResult (GlimmerodeAudioProcessorEditor::fileMenuWhatsNew);

    auto* p = panel();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getBounds(), e.getLocalBounds());
    EXPECT_EQ (p->getActiveTab(), WhatsNewDialog::notesTab);
    EXPECT_TRUE (p->getNotesViewport().isVisible());
    EXPECT_FALSE (p->getNewsViewport().isVisible());
    EXPECT_TRUE (UserSettings::instance().seenNewsIds.isEmpty());   // no news: nothing marked

    // The built-in notes of the running version, unfolded, first section open.
    auto& notes = p->getNotesList();
    ASSERT_EQ (notes.versions.size(), 1u);
    EXPECT_EQ (notes.versions[0].version, "0.9.9.4");
    EXPECT_EQ (notes.versionUnfolded[0], 1);
    // One flag per section of that version: the first is open and the other two are folded.
    EXPECT_EQ (notes.sectionUnfolded[0], (std::vector<juce::uint8> { 1, 0, 0 }));

    e.handleFileMenuResult (GlimmerodeAudioProcessorEditor::fileMenuWhatsNew);   // one at a time
    std::vector<WhatsNewDialog*> open;
    // panel() returns a single match and could not reveal a second one, so all panels are
    // collected and counted.
    findChildren (e, open);
    EXPECT_EQ (open.size(), 1u);

    EXPECT_TRUE (p->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    settle();
    EXPECT_EQ (panel(), nullptr);
    EXPECT_EQ (UserSettings::instance().lastSeenWhatsNewVersion, "0.9.9.4");
}

TEST_F (WhatsNewTest, withNewsItOpensOnNewsMarksThemSeenAndClosesOnlyFromTheDimmedArea)
{
    store().parseNewsFeed (feedOf (3));
    auto& e = openEditor();
    e.setSize (1200, 800);
    // Checked before the panel is shown: opening the editor alone must not mark any news as seen.
    EXPECT_EQ (store().unseenCount(), 3);
    e.showWhatsNew (true);

    auto* p = panel();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getActiveTab(), WhatsNewDialog::newsTab);
    EXPECT_EQ (store().unseenCount(), 0);
    // The array comparison depends on order, so the ids must be recorded in the order of the feed.
    EXPECT_EQ (UserSettings::instance().seenNewsIds, juce::StringArray ("w0", "w1", "w2"));

    const auto card = p->getCardBounds();
    click (*p, card.getCentre());          // empty space inside the card
    settle();
    // Compares with the same pointer rather than just non-null, so a panel that closed and opened
    // again would not pass unnoticed.
    EXPECT_EQ (panel(), p);

    click (*p, p->getTabBounds (WhatsNewDialog::notesTab).getCentre());
    EXPECT_EQ (p->getActiveTab(), WhatsNewDialog::notesTab);
    EXPECT_TRUE (p->getNotesViewport().isVisible());

    const auto startupBefore = UserSettings::instance().showWhatsNewOnStartup;
    click (*p, p->getStartupCheckboxBounds().getCentre());
    EXPECT_NE (UserSettings::instance().showWhatsNewOnStartup, startupBefore);
    // Checked while the panel is still open, so the file has to exist without waiting for the
    // close.
    EXPECT_TRUE (settingsFile().existsAsFile());

    // Five pixels left of the card's edge. The y lies within the card's height, so only the x puts
    // the click outside.
    click (*p, { card.getX() - 5.0f, card.getY() + 5.0f });   // the dimmed area
    settle();
    EXPECT_EQ (panel(), nullptr);
    EXPECT_EQ (UserSettings::instance().lastSeenWhatsNewVersion, "0.9.9.4");
}

TEST_F (WhatsNewTest, theTickOpensItOnceAfterTheDelayUnlessTurnedOffOrOnAFirstRun)
{
    // The editor keeps reading this variable after useClock, so each += below moves its time. It
    // sits outside the loop because an editor lives on into the next pass, until editor.reset().
    juce::uint32 now = 0;

    // tab is compared only when opens is true; the zeros in the other rows are fillers.
    struct Case
    {
        const char* name;
        bool firstRun, showOnStartup;
        juce::String lastSeen;
        int news;
        bool opens;
        int tab;
    };
    // The first two rows isolate one reason each: unseen news with current notes, then older notes
    // without news. The last two have both reasons to open, so only the switched-off setting or
    // the first run can hold the panel back.
    const Case cases[] = {
        { "news unseen", false, true, "0.9.9.4", 2, true, WhatsNewDialog::newsTab },
        { "older notes seen", false, true, "0.9.9.3", 0, true, WhatsNewDialog::notesTab },
        { "nothing new", false, true, "0.9.9.4", 0, false, 0 },
        { "turned off", false, false, "0.9.9.3", 2, false, 0 },
        { "first run", true, true, "", 2, false, 0 },
    };

    for (const auto& c : cases)
    {
        auto& settings = UserSettings::instance();
        settings.seenNewsIds.clear();
        settings.settingsFileMissing = c.firstRun;
        settings.showWhatsNewOnStartup = c.showOnStartup;
        settings.lastSeenWhatsNewVersion = c.lastSeen;
        store().parseNewsFeed (feedOf (c.news));

        // The panel opens at most once per editor, so each case needs a new one, created after its
        // settings and feed are in place.
        editor.reset();
        auto& fresh = openEditor();
        // The editor took its opening time from the real clock; the test's clock goes on from it.
        now = juce::Time::getMillisecondCounter();
        GlimmerodeAudioProcessorEditorTestAccess::useClock (fresh, now);
        fresh.setSize (1200, 800);

        now += 1000;
        GlimmerodeAudioProcessorEditorTestAccess::tick (fresh);
        EXPECT_EQ (panel(), nullptr) << c.name;   // not before 1400 ms

        // The total is now 1400 ms after a moment that was itself read after the editor opened, so
        // the delay has certainly passed.
        now += 400;
        GlimmerodeAudioProcessorEditorTestAccess::tick (fresh);
        // An assertion rather than an expectation, because the next check dereferences the panel.
        ASSERT_EQ (panel() != nullptr, c.opens) << c.name;
        if (c.opens)
        {
            EXPECT_EQ (panel()->getActiveTab(), c.tab) << c.name;
        }
        // The version is recorded even when no panel appears, as in the "nothing new" and "first
        // run" rows. The "turned off" row is left unchecked.
        if (c.showOnStartup)
        {
            EXPECT_EQ (settings.lastSeenWhatsNewVersion, "0.9.9.4") << c.name;
        }

        if (auto* p = panel())
        {
            p->close();
            settle();
            EXPECT_EQ (panel(), nullptr) << c.name << ": closed";
            now += 5000;
            GlimmerodeAudioProcessorEditorTestAccess::tick (fresh, 2);
            EXPECT_EQ (panel(), nullptr) << c.name << ": once per editor";
        }
    }
}

TEST_F (WhatsNewTest, listsLayOutCardsAndFoldReleaseNotes)
{
    // Two versions, neither the build version: both start folded, first sections marked open.
    ASSERT_TRUE (store().parseReleaseNotes (
        "{\"versions\": [{\"version\": \"1.1\", \"released_on\": \"May 2026\", \"body\": \"## New\\n- a: one\\n- b\\n## Fixed\\n- c\"},"
        "{\"version\": \"1.0\", \"body\": \"- x\\n- y\"}]}"));
    store().parseNewsFeed ("{\"entries\": [{\"id\": \"plain\", \"title\": \"Only a title\"},"
                           "{\"id\": \"cta\", \"title\": \"Only a title\", \"cta_label\": \"Go\", \"cta_url\": \"https://glimmerode.app\"}]}");

    WhatsNewDialog::NewsContent news;
    news.layoutCards (500);
    ASSERT_EQ (news.cardSpans.size(), 2u);
    // The expected title height is measured with the same text, font and width (500 less 32), so
    // the check does not depend on the font metrics of the machine.
    const auto titleHeight = makeWrappedTextLayout ("Only a title", makeUiFontSemiBold (14.5f), juce::Colours::white, 468.0f).getHeight();
    EXPECT_FLOAT_EQ (news.cardSpans[0].height, titleHeight + 55.0f);
    // Neither entry has a body, so the cards differ only by the button, which adds 95 - 55 = 40 to
    // the height.
    EXPECT_FLOAT_EQ (news.cardSpans[1].height, titleHeight + 95.0f);
    // A card without a button still has an entry, an empty rectangle, so buttonBounds and
    // cardSpans share their indices.
    EXPECT_TRUE (news.buttonBounds[0].isEmpty());
    EXPECT_EQ (news.buttonBounds[1].getWidth(), 190.0f);

    std::vector<juce::String> opened;
    // Replaces the opener so that the click records the address instead of starting a browser. The
    // lambda refers to a local vector, so it must be removed again before the test ends.
    setUrlOpener ([&opened] (const juce::String& url) { opened.push_back (url); return true; });
    click (news, news.buttonBounds[1].getCentre());
    setUrlOpener ({});
    EXPECT_EQ (opened, std::vector<juce::String> { "https://glimmerode.app" });

    WhatsNewDialog::NotesContent notes ("0.9.9.4");
    notes.layoutRows (500);
    EXPECT_EQ (notes.rows.size(), 2u);   // two folded version rows
    const auto foldedHeight = notes.getHeight();

    click (notes, { 50.0f, notes.rows[0].y + 5.0f });   // unfold version 1.1
    // The rows are now version 1.1, "New", "Fixed" and version 1.0. The bullets of the open "New"
    // section add height but no rows.
    ASSERT_EQ (notes.rows.size(), 4u);   // + the headings "New" and "Fixed"
    EXPECT_GT (notes.getHeight(), foldedHeight);
    EXPECT_EQ (notes.rows[1].section, 0);
    EXPECT_EQ (notes.rows[2].section, 1);

    const auto unfoldedHeight = notes.getHeight();
    click (notes, { 50.0f, notes.rows[1].y + 5.0f });   // fold the "New" section only
    EXPECT_EQ (notes.sectionUnfolded[0], (std::vector<juce::uint8> { 0, 0 }));
    EXPECT_EQ (notes.versionUnfolded[0], 1);
    EXPECT_LT (notes.getHeight(), unfoldedHeight);

    // The fixture resets only the news, so the two test versions are replaced here, or later tests
    // would find them in the shared store.
    store().parseReleaseNotes ("{\"versions\": [{\"version\": \"0.9.9.4\", \"body\": \"- only\"}]}");
}

TEST_F (WhatsNewTest, paintsTheCardWithBothListsAtTwiceTheScale)
{
    store().parseNewsFeed (feedOf (4));
    auto& e = openEditor();
    e.setSize (1100, 760);
    e.showWhatsNew (true);
    auto* p = panel();
    ASSERT_NE (p, nullptr);

    const auto image = p->createComponentSnapshot (p->getLocalBounds());
    const auto card = p->getCardBounds().toNearestInt();
    // The dimmed surround and the card differ; the card holds the light title text.
    EXPECT_NE (image.getPixelAt (5, 5), image.getPixelAt (card.getX() + 10, card.getBottom() - 70));
    juce::PNGImageFormat png;
    juce::FileOutputStream out (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_whats_new.png"));
    if (out.openedOk())
    {
        // A FileOutputStream opens an existing file at its end, so without the rewind and
        // truncation a second run would append to the old picture.
        out.setPosition (0);
        out.truncate();
        png.writeImageToStream (image, out);
    }

    // Set before the panel is built and laid out. At this scale the card takes 92% of each side,
    // here 736 by 552.
    UserSettings::instance().uiScale = 200;
    WhatsNewDialog scaled (false, "0.9.9.4");
    scaled.setBounds (0, 0, 800, 600);
    const auto scaledCard = scaled.getCardBounds();
    EXPECT_FLOAT_EQ (scaledCard.getWidth(), 800.0f * 0.92f);
    EXPECT_FLOAT_EQ (scaledCard.getHeight(), 600.0f * 0.92f);
    EXPECT_GE (scaled.getNotesViewport().getHeight(), 40);
    // The fixture does not reset the scale, so it is put back by hand for the tests that follow.
    UserSettings::instance().uiScale = 100;
}
