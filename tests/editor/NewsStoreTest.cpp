// The news store: the link rule, the release-notes body format, the seen bookkeeping, and both
// feeds fetched from a loopback HTTP server the test starts (limits, cache line ends, stuck server).
#include "editor/NewsStore.h"
#include "editor/LoopbackHttpServer.h"
#include "settings/RedirectedFolders.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>

namespace
{
// Builds one entry as JSON text. The extra text goes in right after the title, so it has to bring
// its own leading comma, as in ", \"cta_url\": \"...\"".
juce::String newsEntry (int i, const juce::String& extra = {})
{
    return "{\"id\": \"n" + juce::String (i) + "\", \"title\": \"Title " + juce::String (i) + "\"" + extra + "}";
}

// The ids run on from first: newsFeed (2, 10) holds n10 and n11, which lets a test tell a second
// feed from the one before it.
juce::String newsFeed (int count, int first = 0)
{
    juce::StringArray entries;
    for (int i = first; i < first + count; ++i)
        entries.add (newsEntry (i));
    return "{\"entries\": [" + entries.joinIntoString (", ") + "]}";
}

// The body is pasted in unquoted, so callers pass a whole JSON string literal with its quotes and
// escapes.
juce::String notesFeed (const juce::String& version, const juce::String& bodyJson)
{
    return "{\"versions\": [{\"version\": \"" + version + "\", \"released_on\": \"May 2026\", \"body\": " + bodyJson + "}]}";
}

// The byte count leaves out the terminating null, so the block compares equal to a file that holds
// just this text.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// A test's local store refers to these settings, and it is destroyed before the fixture's members,
// so the settings outlive it.
class NewsStoreTest : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        // A fatal failure here makes gtest skip the test body, so no store runs without a server
        // to ask.
        ASSERT_TRUE (server.isListening());
        NewsStore::setEndpoints (server.url ("/news.json"), server.url ("/notes.json"));
    }

    void TearDown() override
    {
        // The endpoints belong to the class and not to one store. Left as they are, they would
        // still name this test's server after it is gone.
        NewsStore::setEndpoints ({}, {});
        RedirectedFolders::TearDown();
    }

    LoopbackHttpServer server;
    UserSettings settings;
};
}

// Scheme and host are compared without regard to case, and user info and port are set aside first.
// A subdomain counts only after a dot: blog.glimmerode.com passes, evilglimmerode.app does not.
TEST (NewsLinkRule, acceptsTheMakersHostsOnlyJudgedOnTheBareHost)
{
    const struct { const char* address; bool allowed; } cases[] = {
        { "https://glimmerode.app/news", true },
        { "HTTPS://GLIMMERODE.APP/News", true },
        { "https://blog.glimmerode.com/post?id=1", true },
        { "https://user:pw@glimmerode.com:8443/x", true },
        { "https://glimmerode.com", true },
        { "http://glimmerode.app/", false },
        { "https://evilglimmerode.app/", false },
        { "https://glimmerode.app.evil.example/", false },
        { "ftp://glimmerode.app/", false },
        // A browser reads these as evil.example; the host must end at any of "/?#\".
        { "https://evil.example#@glimmerode.app/", false },
        { "https://evil.example?.glimmerode.app/", false },
        { "https://evil.example\\.glimmerode.app/", false },
        { "https://evil.example/@glimmerode.app", false },
        { "https://glimmerode.app/a b", false },
        { "https://glimmerode.app/\n", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isAllowedNewsLink (c.address), c.allowed) << c.address;
}

TEST (NewsReleaseNotesBody, headingsBulletsAndTheirLimits)
{
    // CR LF, a bare LF and a lone CR each end a line, and blank lines vanish. Text before the
    // first heading lands in a section with an empty heading. The bullet mark is a dash plus a
    // space, so "-no space" keeps its dash.
    const auto sections = parseReleaseNotesBody ("loose line\r\n\n  - dashed  \r## New\n-no space\n## \n## Fixed:  \n- a: b");
    ASSERT_EQ (sections.size(), 3u);
    EXPECT_EQ (sections[0].heading, "");
    EXPECT_EQ (sections[0].bullets, juce::StringArray ("loose line", "dashed"));
    EXPECT_EQ (sections[1].heading, "New");
    // "## " alone is trimmed to "##" before it is read, so it is a bullet like any other line.
    EXPECT_EQ (sections[1].bullets, juce::StringArray ("-no space", "##"));
    EXPECT_EQ (sections[2].heading, "Fixed:");
    EXPECT_EQ (sections[2].bullets, juce::StringArray ("a: b"));

    juce::String headings;
    for (int i = 0; i < 35; ++i)
        headings << "## H" << i << "\n- bullet\n";
    // H0 to H29 come with their bullets. H30 still opens the 31st section, but reading stops
    // before its bullet, and H31 to H34 never appear.
    const auto capped = parseReleaseNotesBody (headings);
    ASSERT_EQ (capped.size(), 31u);
    EXPECT_EQ (capped.back().heading, "H30");
    EXPECT_TRUE (capped.back().bullets.isEmpty());

    juce::String bullets;
    for (int i = 0; i < 450; ++i)
        bullets << "- " << juce::String::repeatedString ("x", 500) << "\n";
    // Two limits at once: 450 lines are cut to 400 bullets, and each 500-character line to 400
    // characters.
    const auto many = parseReleaseNotesBody (bullets);
    ASSERT_EQ (many.size(), 1u);
    EXPECT_EQ (many[0].bullets.size(), 400);
    EXPECT_EQ (many[0].bullets[0].length(), 400);
}

TEST_F (NewsStoreTest, anEmptyStoreAnswersWithTheBuiltInNotesOfTheBuildVersion)
{
    NewsStore store (settings);
    const auto notes = store.getReleaseNotes ("0.9.9.4");
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].version, "0.9.9.4");
    EXPECT_TRUE (notes[0].releasedOn.isEmpty());
    ASSERT_EQ (notes[0].sections.size(), 3u);
    EXPECT_EQ (notes[0].sections[0].heading, "Highlights");
    EXPECT_EQ (notes[0].sections[0].bullets.size(), 5);
    EXPECT_EQ (notes[0].sections[2].heading, "Fixed");
    // The built-in notes do not count here, so a caller can tell them from notes that were fetched
    // or read from the cache.
    EXPECT_FALSE (store.hasReleaseNotes());
}

TEST_F (NewsStoreTest, theNewsFeedKeepsTwentyFiveValidEntriesAndOnlyAllowedLinks)
{
    NewsStore store (settings);
    // The first three are invalid: no id, no title, not an object. They use up no place in the
    // list, so the 25 kept are n100, n101 and n0 to n22.
    juce::StringArray entries { "{\"title\": \"no id\"}", "{\"id\": \"no title\"}", "7",
                                newsEntry (100, ", \"cta_label\": \"Read\", \"cta_url\": \"HTTPS://Blog.Glimmerode.COM/Post\"") ,
                                newsEntry (101, ", \"cta_label\": \"Read\", \"cta_url\": \"http://glimmerode.app/\"") };
    for (int i = 0; i < 30; ++i)
        entries.add (newsEntry (i));
    server.serve ("/news.json", "{\"entries\": [" + entries.joinIntoString (",") + "]}");

    // Called directly, the job runs on the test's own thread, so its result can be checked as soon
    // as it returns.
    store.fetchNewsFeedJob();
    const auto news = store.getNews();
    ASSERT_EQ (news.size(), 25u);
    EXPECT_EQ (news[0].id, "n100");
    EXPECT_EQ (news[0].ctaUrl, "HTTPS://Blog.Glimmerode.COM/Post");
    EXPECT_EQ (news[0].ctaLabel, "Read");
    // A refused link takes its label with it, but the entry itself stays in the list.
    EXPECT_TRUE (news[1].ctaUrl.isEmpty());
    EXPECT_TRUE (news[1].ctaLabel.isEmpty());
    EXPECT_EQ (news[24].id, "n22");

    // Over the limit, not a feed, or no "entries": nothing changes. An empty array empties the list.
    const juce::String tooLong = "{\"entries\": [" + newsEntry (1) + "], \"pad\": \"" + juce::String::repeatedString ("y", 64000) + "\"}";
    // The first body would parse and holds a valid entry, so its length alone can turn it away.
    for (const auto& body : { tooLong, juce::String ("<html>error</html>"), juce::String ("{\"other\": []}") })
    {
        server.serve ("/news.json", body);
        store.fetchNewsFeedJob();
        EXPECT_EQ (store.getNews().size(), 25u);
    }
    server.serve ("/news.json", "{\"entries\": []}");
    store.fetchNewsFeedJob();
    EXPECT_TRUE (store.getNews().empty());
}

TEST_F (NewsStoreTest, theReleaseNotesCacheGetsCrLfForBareLfAndSurvivesABadFeed)
{
    NewsStore store (settings);
    // Mixes a bare LF, a CR LF and a lone CR. The \\n inside the body is a JSON escape, a
    // backslash and an n, not a line end.
    const juce::String feed = "{\n  \"versions\": [{\"version\": \"1.0\", \"body\": \"## A\\n- one\"}],\r\n  \"x\": \"lone\rcr\"\n}";
    server.serve ("/notes.json", feed);
    store.fetchReleaseNotesJob();

    ASSERT_TRUE (store.hasReleaseNotes());
    EXPECT_EQ (store.getReleaseNotes ("0.9.9.4")[0].version, "1.0");
    juce::MemoryBlock written;
    ASSERT_TRUE (releaseNotesCacheFile().loadFileAsData (written));
    // Compared as bytes so that line ends count: the bare LFs gain a CR, the existing CR LF is not
    // doubled, and the lone CR and the escape stay as they were.
    EXPECT_EQ (written, bytesOf ("{\r\n  \"versions\": [{\"version\": \"1.0\", \"body\": \"## A\\n- one\"}],\r\n  \"x\": \"lone\rcr\"\r\n}"));

    // No version survives: the list and the cache stay.
    server.serve ("/notes.json", notesFeed ("2.0", "\"   \\n  \""));
    // This body is only blanks and a line break, so version 2.0 has nothing to show and is
    // dropped.
    store.fetchReleaseNotesJob();
    EXPECT_EQ (store.getReleaseNotes ("0.9.9.4")[0].version, "1.0");
    juce::MemoryBlock after;
    ASSERT_TRUE (releaseNotesCacheFile().loadFileAsData (after));
    EXPECT_EQ (after, written);

    // A fresh process reads the cache at its first refresh, before any fetch ends.
    server.stall ("/notes.json");
    // With both feeds stuck, version 1.0 can only come from the cache file.
    server.stall ("/news.json");
    NewsStore restarted (settings);
    restarted.refreshOnce();
    EXPECT_EQ (restarted.getReleaseNotes ("0.9.9.4")[0].version, "1.0");
    restarted.shutdown();
}

TEST_F (NewsStoreTest, aStuckServerNeitherFillsMemoryNorHoldsUpTheShutdown)
{
    server.stall ("/news.json");
    server.stall ("/notes.json");
    NewsStore store (settings);
    store.refreshOnce();
    store.refreshOnce();   // acts once per store

    // Waits up to 10 seconds for both requests to arrive. Without this the shutdown could run
    // before there is a connection to cancel.
    for (int waited = 0; server.requestCount() < 2 && waited < 2000; ++waited)
        juce::Thread::sleep (5);
    const auto started = juce::Time::getMillisecondCounter();
    store.shutdown();
    // Joining must not wait for the read deadline: the connections in flight are cancelled.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, (juce::uint32) NewsStore::kReadDeadlineMs);
    // Two requests, one for each feed, show that the second refreshOnce sent nothing.
    EXPECT_EQ (server.requestCount(), 2);
    EXPECT_TRUE (store.getNews().empty());

    // After the shutdown a launched job has to be dropped; if it ran, its body would fail the
    // test.
    store.launchJob ([] { FAIL() << "a job started after the shutdown"; });
}

TEST_F (NewsStoreTest, anInstanceOpenedAfterTheFrameworkWoundDownInTheSameHostStillGetsNews)
{
    // Checks the first id as well as the size, because the earlier list stays in place until the
    // new feed arrives. Gives up after about 20 seconds.
    const auto waitForNews = [] (NewsStore& s, const juce::String& firstId)
    {
        for (int waited = 0; waited < 4000; ++waited)
        {
            const auto items = s.getNews();
            if (! items.empty() && items.front().id == firstId)
                return true;
            juce::Thread::sleep (5);
        }
        return false;
    };

    NewsStore store (settings);
    server.serve ("/news.json", newsFeed (3));
    server.serve ("/notes.json", notesFeed ("1.0", "\"- one\""));
    store.refreshOnce();
    ASSERT_TRUE (waitForNews (store, "n0"));

    // The host closes its last instance: the framework winds down and the jobs are joined.
    store.stopForFrameworkShutdown();
    EXPECT_EQ (store.getNews().size(), 3u) << "what was delivered stays";

    server.serve ("/news.json", newsFeed (2, 10));
    // refreshOnce normally acts once per store; stopForFrameworkShutdown makes it ready to act
    // again, which shutdown is not asked to do here.
    store.refreshOnce();
    EXPECT_TRUE (waitForNews (store, "n10")) << "the next instance's refresh fetches again";
    store.shutdown();
}

TEST_F (NewsStoreTest, seenBookkeepingKeepsTheNewestTwoHundredIds)
{
    NewsStore store (settings);
    store.markAllNewsSeen();   // no news: the settings file is not written
    EXPECT_FALSE (settingsFile().existsAsFile());

    // Put straight into the settings the store works on, as ids seen in earlier sessions, oldest
    // first.
    for (int i = 0; i < 190; ++i)
        settings.seenNewsIds.add ("old" + juce::String (i));
    server.serve ("/news.json", newsFeed (30));
    store.fetchNewsFeedJob();
    ASSERT_EQ (store.getNews().size(), 25u);   // 25 of the 30 reach the list
    EXPECT_EQ (store.unseenCount(), 25);

    store.markAllNewsSeen();
    EXPECT_EQ (store.unseenCount(), 0);
    // 190 old ids plus n0 to n24 make 215, so the 15 oldest, old0 to old14, are dropped.
    EXPECT_EQ (settings.seenNewsIds.size(), 200);
    EXPECT_EQ (settings.seenNewsIds[0], "old15");
    EXPECT_EQ (settings.seenNewsIds[199], "n24");
    EXPECT_TRUE (settingsFile().existsAsFile());

    // Five more new ids: 30 new over the 190 keep the newest 200, the 20 oldest are gone.
    server.serve ("/news.json", newsFeed (25, 5));
    store.fetchNewsFeedJob();
    // The feed now holds n5 to n29. Those up to n24 were marked before, which leaves n25 to n29.
    EXPECT_EQ (store.unseenCount(), 5);
    store.markAllNewsSeen();
    EXPECT_EQ (settings.seenNewsIds.size(), 200);
    EXPECT_EQ (settings.seenNewsIds[0], "old20");
    EXPECT_EQ (settings.seenNewsIds[199], "n29");

    store.markReleaseNotesSeen ("0.9.9.4");
    // A second settings object reads the file, which shows that both marks were saved and not just
    // held in memory.
    UserSettings reloaded;
    reloaded.load();
    EXPECT_EQ (reloaded.lastSeenWhatsNewVersion, "0.9.9.4");
    EXPECT_EQ (reloaded.seenNewsIds, settings.seenNewsIds);
}
