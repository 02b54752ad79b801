// The news items and release notes of the What's New panel: fetched once per process in the
// background, the release notes also kept in a cache file so that the last good copy shows offline.
#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class UserSettings;

/** One news entry; every field empty when the feed left it out. */
struct NewsItem
{
    juce::String id, title, body, dateLabel, ctaLabel, ctaUrl, ctaDestLabel;
};

struct ReleaseNoteSection
{
    juce::String heading;       // may be empty: the bullets before the first heading
    juce::StringArray bullets;
};

struct ReleaseNoteVersion
{
    juce::String version;       // never empty
    juce::String releasedOn;    // free text, may be empty
    std::vector<ReleaseNoteSection> sections;   // never empty
};

/** The sections of a release-notes body: "## " lines are headings, every other non-blank line a
    bullet (a leading "- " dropped). At most 30 sections are started and 400 bullets read. */
std::vector<ReleaseNoteSection> parseReleaseNotesBody (const juce::String& body);

/** The notes of the running version, shown while neither the cache nor the feed has delivered. */
std::vector<ReleaseNoteSection> builtInReleaseNotes();

/** Whether a feed's link may be shown and opened: HTTPS to one of the maker's domains or their
    sub-domains, judged on the bare host (user information and port removed). Addresses with blanks
    or control characters are refused, and the host ends at the first "/", "?", "#" or "\", so
    that nothing a browser would read as another host slips past. */
bool isAllowedNewsLink (const juce::String& address);

/** "release_notes_cache.json" in the product folder. */
juce::File releaseNotesCacheFile();

/** The process-wide holder of both lists. The fetch jobs run on threads of their own, never post
    to the message thread, and are cancelled and joined when the framework shuts down (the next
    refresh then starts them again) or when the store goes. Everything else runs on the message thread. */
class NewsStore
{
public:
    static constexpr int kMaxNews = 25;
    static constexpr int kMaxVersions = 15;
    static constexpr int kMaxSeenIds = 200;
    static constexpr int kNewsFeedLimit = 64000;          // characters
    static constexpr int kReleaseNotesFeedLimit = 1200000;
    static constexpr juce::int64 kMaxCacheBytes = 2097152;
    static constexpr int kConnectTimeoutMs = 4000;
    static constexpr int kReadDeadlineMs = 15000;

    /** The process's store on the process's settings; created on first use. */
    static NewsStore& instance();

    /** A store of its own on the given settings (tests exercise the rules on separate stores). */
    explicit NewsStore (UserSettings& settings);
    ~NewsStore();

    /** The first call reads the cache and starts both fetch jobs; later calls return at once. */
    void refreshOnce();

    std::vector<NewsItem> getNews() const;
    /** The fetched or cached notes; when there are none, one entry of the built-in notes for the
        build version. */
    std::vector<ReleaseNoteVersion> getReleaseNotes (const juce::String& buildVersion) const;
    bool hasReleaseNotes() const;
    /** The news items whose ids are not among the settings' seen ids. */
    int unseenCount() const;
    /** Adds every stored item's id to the seen ids (newest last, at most 200 kept) and saves; with
        no news the settings are left untouched. */
    void markAllNewsSeen();
    void markReleaseNotesSeen (const juce::String& version);

    /** Replaces the release notes when the text holds at least one valid version. */
    bool parseReleaseNotes (const juce::String& jsonText);
    /** Replaces the news with the feed's entries when the text is a news feed. */
    bool parseNewsFeed (const juce::String& jsonText);

    /** The two fetches, run on the calling thread. */
    void fetchNewsFeedJob();
    void fetchReleaseNotesJob();

    /** Starts a job on a thread of its own, unless the store is shutting down. */
    void launchJob (std::function<void()> job);
    /** Stops new jobs, cancels the connections in flight and joins every job. */
    void shutdown();
    /** The framework winds down (in a host, when its last instance closes): joins the jobs as
        `shutdown` does, so that none outlives the modules it uses, but keeps the lists and lets the
        next refresh start again, so that an instance opened later in the same host gets news. */
    void stopForFrameworkShutdown();

    /** Where the two feeds are fetched from; tests point them at a server of their own. Empty
        addresses restore the maker's endpoints. */
    static void setEndpoints (const juce::String& newsAddress, const juce::String& releaseNotesAddress);

private:
    /** The body at the address, or nothing when it cannot be fetched whole within the deadline or
        holds more than `limit` characters. Reads at most limit + 1 characters. */
    std::optional<juce::String> fetchText (const juce::String& address, int limit);
    void stopJobs();

    UserSettings& settings;

    mutable std::mutex dataMutex;
    std::vector<NewsItem> news;
    std::vector<ReleaseNoteVersion> releaseNotes;
    std::atomic<bool> refreshStarted { false };
    bool shuttingDown = false;
    std::mutex threadsMutex;
    std::vector<std::thread> workers;
    std::vector<juce::WebInputStream*> openStreams;   // guarded by threadsMutex

    JUCE_DECLARE_NON_COPYABLE (NewsStore)
};
