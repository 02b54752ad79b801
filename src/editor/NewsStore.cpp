/*
 * Fetches two JSON feeds on background threads, trims what they hold and gives the panel copies of
 * the result. A refresh loads the cached release notes first and then starts one job per feed;
 * each job downloads its text whole, and the parser builds a complete new list before swapping it
 * in under dataMutex, so a reader gets either the old list or the new one. A second lock,
 * threadsMutex, covers the worker threads, the open streams and the shuttingDown flag, so that
 * stopping can cancel connections and then join. Which news counts as unseen is worked out from
 * ids kept in the user settings.
 */
#include "editor/NewsStore.h"
#include "platform/BoundedDocuments.h"

#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"
#include "settings/UserSettings.h"

#include <algorithm>
#include <array>

namespace
{
    // Longer texts are cut to these lengths rather than refused, so an oversized entry still shows
    // its beginning.
    constexpr int kMaxSections = 30;
    constexpr int kMaxBulletLines = 400;
    constexpr int kMaxHeadingLength = 40;
    constexpr int kMaxBulletLength = 400;
    constexpr int kMaxVersionLength = 24;
    constexpr int kMaxBodyLength = 60000;

    const std::array<const char*, 2> kAllowedLinkDomains { "glimmerode.app", "glimmerode.com" };

    // The feed addresses are kept scrambled so that they do not stand in the binary as text: each
    // byte is XORed with a key that starts at kEndpointKey and grows by one per position.
    constexpr unsigned char kEndpointKey = 0x3b;
    constexpr unsigned char kNewsEndpoint[] = {
        0x53, 0x48, 0x49, 0x4e, 0x4c, 0x7a, 0x6e, 0x6d, 0x24, 0x28, 0x2c, 0x2b, 0x2a, 0x2d, 0x3b, 0x25, 0x2f, 0x29, 0x63,
        0x2f, 0x3f, 0x20, 0x7e, 0x34, 0x36, 0x31, 0x31, 0x79, 0x39, 0x3d, 0x2e, 0x29, 0x75, 0x36, 0x2e, 0x31, 0x31
    };
    constexpr unsigned char kReleaseNotesEndpoint[] = {
        0x53, 0x48, 0x49, 0x4e, 0x4c, 0x7a, 0x6e, 0x6d, 0x24, 0x28, 0x2c, 0x2b, 0x2a, 0x2d, 0x3b, 0x25, 0x2f, 0x29, 0x63,
        0x2f, 0x3f, 0x20, 0x7e, 0x34, 0x36, 0x31, 0x31, 0x79, 0x25, 0x3d, 0x35, 0x3f, 0x3a, 0x2f, 0x38, 0x73, 0x31, 0x0f,
        0x15, 0x07, 0x10, 0x4a, 0x0f, 0x15, 0x08, 0x06
    };

    // N comes from the array itself, so an address can change length without a separate count to
    // keep in step.
    template <size_t N>
    juce::String unscramble (const unsigned char (&bytes)[N])
    {
        std::array<char, N> plain {};
        // The sum is cut back to one byte, so the key wraps after 0xff. XOR undoes itself, so the
        // same step turns a plain address into the stored bytes.
        for (size_t i = 0; i < N; ++i)
            plain[i] = (char) (bytes[i] ^ (unsigned char) (kEndpointKey + i));
        // The stored bytes have no terminating zero, which is why the length is passed.
        return juce::String::fromUTF8 (plain.data(), (int) N);
    }

    // Shared by the caller of setEndpoints and the fetch threads, so both strings are read and
    // written under the lock.
    struct EndpointOverrides
    {
        std::mutex lock;
        juce::String news, releaseNotes;
    };

    EndpointOverrides& endpointOverrides()
    {
        static EndpointOverrides overrides;
        return overrides;
    }

    juce::String newsEndpoint()
    {
        auto& overrides = endpointOverrides();
        const std::lock_guard<std::mutex> guard (overrides.lock);
        return overrides.news.isNotEmpty() ? overrides.news : unscramble (kNewsEndpoint);
    }

    juce::String releaseNotesEndpoint()
    {
        auto& overrides = endpointOverrides();
        const std::lock_guard<std::mutex> guard (overrides.lock);
        return overrides.releaseNotes.isNotEmpty() ? overrides.releaseNotes : unscramble (kReleaseNotesEndpoint);
    }

    // Reads one property as text: a missing one gives an empty string, and a longer one is cut to
    // maxLength. A maxLength of 0 means no cut, which the link needs, because a shortened address
    // would be a different address.
    juce::String textOf (const juce::var& object, const char* key, int maxLength)
    {
        const auto value = object.getProperty (key, {});
        const auto text = value.isVoid() ? juce::String() : value.toString();
        return maxLength > 0 ? text.substring (0, maxLength) : text;
    }

    /** Joins the news jobs when the framework winds down, before statics are destroyed, so that
        no job outlives the modules it uses. */
    struct NewsJobsShutdown : private juce::DeletedAtShutdown
    {
        ~NewsJobsShutdown() override { NewsStore::instance().stopForFrameworkShutdown(); }
    };
}

//==================================================================================================
std::vector<ReleaseNoteSection> parseReleaseNotesBody (const juce::String& body)
{
    std::vector<ReleaseNoteSection> result;
    ReleaseNoteSection current;
    int bulletLines = 0;

    const auto appendCurrent = [&]
    {
        // Before the first heading there may be nothing to store, and this test keeps a blank
        // section out of the result. A heading without bullets is still stored.
        if (current.heading.isNotEmpty() || ! current.bullets.isEmpty())
            result.push_back (current);
    };

    juce::StringArray lines;
    lines.addLines (body);   // CR, LF and CR LF all end a line

    for (auto line : lines)
    {
        line = line.trim();
        if (line.isEmpty())
            continue;

        // Each heading closes the section before it. The lines "Intro", "## Fixed", "- a" give a
        // section without heading holding "Intro", then "Fixed" holding "a". "### x" does not
        // match, as its third character is not a blank, and becomes a bullet.
        if (line.startsWith ("## "))
        {
            appendCurrent();
            current = {};
            current.heading = line.substring (3).trim().substring (0, kMaxHeadingLength);
            if ((int) result.size() >= kMaxSections)
                break;
            continue;
        }

        // Counted over the whole body, not per section; headings and blank lines are free. The
        // 401st bullet ends the reading, and the section gathered so far is still stored after the
        // loop.
        if (++bulletLines > kMaxBulletLines)
            break;

        // The blank after the dash is required, so "-3 dB" keeps its sign.
        const auto bullet = line.startsWith ("- ") ? line.substring (2).trim() : line;
        current.bullets.add (bullet.substring (0, kMaxBulletLength));
    }

    appendCurrent();
    return result;
}

std::vector<ReleaseNoteSection> builtInReleaseNotes()
{
    ReleaseNoteSection highlights { "Highlights", {} };
    highlights.bullets.add ("Built-in synthesizer rebuilt, as an early beta: a band-limited engine, unison, a filter display "
                            "that moves with the sound, and per-voice modulation with macros and expression pads.");
    highlights.bullets.add ("Time signatures: twelve meters plus follow-the-host, with the grid, snapping, count-in, metronome and export all following.");
    highlights.bullets.add ("MIDI Generators: host a chord or arpeggiator plugin upstream of the roll and record what it plays as editable MPE curves.");
    highlights.bullets.add ("Stretch MIDI to BPM: re-time every Note, CC lane, cue and the loop end to a new tempo in one undo step.");
    highlights.bullets.add ("A What's New panel with News and Release Notes, in the File menu.");

    ReleaseNoteSection improved { "Improved", {} };
    improved.bullets.add ("One colour language: expression lanes and the synth's pads share identities - velocity gold, pressure orange, slide violet, pan cyan.");
    improved.bullets.add ("The roll paints noticeably faster on dense sketches, your plugin list appears instantly, and the app's own dialogs replace stock OS ones.");
    improved.bullets.add ("UI text survives Windows display scaling at 125% and 150%.");

    ReleaseNoteSection fixed { "Fixed", {} };
    fixed.bullets.add ("Audio export renders your full chain - effects and master level included.");
    fixed.bullets.add ("Trigger-mode playthrough, bend ranges reverting, held notes at transport stop, template saving and several crash paths. "
                       "Connect once for the complete notes.");

    return { highlights, improved, fixed };
}

bool isAllowedNewsLink (const juce::String& address)
{
    // Blanks and control characters have no place in a link and let a host name be split.
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= 0x20 || *p == 0x7f)
            return false;

    // Only this copy is lower-cased, to match the lower-case domain list; the caller goes on using
    // the address as the feed spelled it.
    const auto u = address.toLowerCase();
    if (! u.startsWith ("https://"))
        return false;

    // The cut at the end of the host must come before the search for "@", since a path may hold
    // one too. For "x/@y" the host is x; looking for the "@" first would have made it y.
    auto host = u.fromFirstOccurrenceOf ("://", false, false);
    const auto end = host.indexOfAnyOf ("/?#\\");
    if (end >= 0)
        host = host.substring (0, end);
    // The last "@" counts, so user information that itself contains one is removed whole.
    if (host.containsChar ('@'))
        host = host.fromLastOccurrenceOf ("@", false, false);
    if (host.containsChar (':'))
        host = host.upToFirstOccurrenceOf (":", false, false);

    // A sub-domain must end with a dot plus the listed name: "my." in front of it passes, "my"
    // directly in front of it does not.
    for (const auto* domain : kAllowedLinkDomains)
        if (host == domain || host.endsWith ("." + juce::String (domain)))
            return true;
    return false;
}

juce::File releaseNotesCacheFile()
{
    // Without a product folder the result is an empty File, which both users of the cache test for
    // before touching the disk.
    const auto folder = PlatformFolders::productFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("release_notes_cache.json");
}

//==================================================================================================
NewsStore& NewsStore::instance()
{
    static NewsStore store (UserSettings::instance());
    return store;
}

NewsStore::NewsStore (UserSettings& userSettings) : settings (userSettings) {}

NewsStore::~NewsStore()
{
    // The jobs hold a pointer to this store, and destroying a std::thread that is still joinable
    // ends the process, so they are joined before the members go.
    shutdown();
}

void NewsStore::setEndpoints (const juce::String& newsAddress, const juce::String& releaseNotesAddress)
{
    // Both addresses change under one lock. A job that has already read its address finishes with
    // the old one.
    auto& overrides = endpointOverrides();
    const std::lock_guard<std::mutex> guard (overrides.lock);
    overrides.news = newsAddress;
    overrides.releaseNotes = releaseNotesAddress;
}

void NewsStore::refreshOnce()
{
    // The exchange tests and sets in one step, so two calls at the same moment cannot both go on.
    if (refreshStarted.exchange (true))
        return;

    // Only the process-wide store registers, because the shutdown object acts on instance(); a
    // separate store relies on its destructor. JUCE owns the new object and deletes it, so a
    // refresh after a framework shutdown has to create another.
    if (this == &instance() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        new NewsJobsShutdown();

    // Read here, before the jobs start, so that older cached notes cannot replace what the feed
    // brings. The size is checked before anything is loaded.
    const auto cache = releaseNotesCacheFile();
    if (cache != juce::File() && cache.existsAsFile() && cache.getSize() <= kMaxCacheBytes)
    {
        juce::String text;
        if (BoundedDocuments::readTextFile (cache, text, kMaxCacheBytes))
            parseReleaseNotes (text);
    }

    launchJob ([this] { fetchNewsFeedJob(); });
    launchJob ([this] { fetchReleaseNotesJob(); });
}

void NewsStore::launchJob (std::function<void()> job)
{
    // Testing the flag and adding the thread under one lock leaves no gap: a job is either in the
    // list that stopJobs takes over, or it never starts.
    const std::lock_guard<std::mutex> guard (threadsMutex);
    if (shuttingDown)
        return;
    workers.emplace_back (std::move (job));
}

void NewsStore::shutdown()
{
    // The jobs must end before the lists are cleared, or a parser finishing late would fill them
    // again. The flag stays set, so later launches are refused.
    stopJobs();

    const std::lock_guard<std::mutex> guard (dataMutex);
    news.clear();
    releaseNotes.clear();
}

void NewsStore::stopForFrameworkShutdown()
{
    stopJobs();

    {
        // The order matters: the flag drops only after the join, and refreshStarted is released
        // last. The other way round, a refresh could claim its one run and have both launches
        // refused.
        const std::lock_guard<std::mutex> guard (threadsMutex);
        shuttingDown = false;
    }
    refreshStarted.store (false);
}

void NewsStore::stopJobs()
{
    std::vector<std::thread> jobs;
    {
        // Setting the flag, cancelling and taking the threads form one step, so no stream or job
        // can slip in between.
        const std::lock_guard<std::mutex> guard (threadsMutex);
        shuttingDown = true;
        // Cancelling ends a connect or read in progress, so the join need not wait for its
        // timeout. The pointers are valid here because each job removes its own under this lock
        // before its stream is destroyed.
        for (auto* stream : openStreams)
            stream->cancel();
        jobs.swap (workers);
    }

    // Joined without holding threadsMutex, since an ending job needs that lock to remove its
    // stream; holding it would block both sides for good. For the same reason a job must not call
    // this: it would be joining itself.
    for (auto& job : jobs)
        if (job.joinable())
            job.join();
}

//==================================================================================================
std::optional<juce::String> NewsStore::fetchText (const juce::String& address, int limit)
{
    juce::WebInputStream stream (juce::URL (address), false);
    stream.withConnectionTimeout (kConnectTimeoutMs);

    {
        // Registered before connecting, so a stop during the connection attempt can already cancel
        // it.
        const std::lock_guard<std::mutex> guard (threadsMutex);
        if (shuttingDown)
            return std::nullopt;
        openStreams.push_back (&stream);
    }
    // Must run on every way out once the stream is registered, or openStreams would keep a pointer
    // to a destroyed object. That is why the code below has a single return.
    const auto forget = [this, &stream]
    {
        const std::lock_guard<std::mutex> guard (threadsMutex);
        openStreams.erase (std::remove (openStreams.begin(), openStreams.end(), &stream), openStreams.end());
    };

    std::optional<juce::String> result;
    if (stream.connect (nullptr) && ! stream.isError())
    {
        // A stuck or endless server must neither hang the job nor fill memory: read no more than
        // one character past the limit (a byte is at most one character) and give up at the deadline.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kReadDeadlineMs;
        juce::MemoryOutputStream bytes;
        std::array<char, 8192> buffer {};
        juce::int64 characters = 0;
        bool whole = false;

        while (characters <= limit && juce::Time::getMillisecondCounter() < deadline)
        {
            if (stream.isExhausted())
            {
                whole = true;
                break;
            }
            // Asks for no more bytes than characters still allowed, plus one. With a limit of
            // 64000 and 60000 read, that is 4001. At exactly 64000 a one-byte request remains,
            // which tells a text that just fits from one that is too long.
            const auto wanted = (int) std::min<juce::int64> ((juce::int64) buffer.size(), limit + 1 - characters);
            const auto got = stream.read (buffer.data(), wanted);
            if (got <= 0)
            {
                // A read that brings nothing counts as the end only if the stream is exhausted
                // without an error; a connection that broke off yields no text.
                whole = stream.isExhausted() && ! stream.isError();
                break;
            }
            // Counts UTF-8 characters by skipping continuation bytes, whose top bits are 10. For
            // the bytes C3 A9 the first counts and the second (A9 & C0 = 80) does not, even when
            // they arrive in separate reads.
            for (int i = 0; i < got; ++i)
                if ((static_cast<unsigned char> (buffer[(size_t) i]) & 0xc0) != 0x80)
                    ++characters;
            bytes.write (buffer.data(), (size_t) got);
        }

        // Decoded only once complete, so a character split between two reads is joined again
        // first.
        if (whole && characters <= limit)
            result = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getDataSize());
    }

    forget();
    return result;
}

void NewsStore::fetchReleaseNotesJob()
{
    // Parsing comes before saving, so text without a valid version never replaces the last good
    // cache. The raw JSON is what gets stored, and refreshOnce reads it back through the same
    // parser.
    const auto text = fetchText (releaseNotesEndpoint(), kReleaseNotesFeedLimit);
    if (! text.has_value() || ! parseReleaseNotes (*text))
        return;

    const auto cache = releaseNotesCacheFile();
    if (cache == juce::File() || ! cache.getParentDirectory().createDirectory().wasOk())
        return;
    // Kept with CR LF line ends; a failed write leaves the previous cache as it was.
    writeWholeTextFile (cache, *text);
}

void NewsStore::fetchNewsFeedJob()
{
    if (const auto text = fetchText (newsEndpoint(), kNewsFeedLimit))
        parseNewsFeed (*text);
}

bool NewsStore::parseNewsFeed (const juce::String& jsonText)
{
    const auto root = BoundedDocuments::parseJson (jsonText);
    if (! root.isObject())
        return false;
    // An empty array is a valid feed and clears the news, unlike the release notes, where an empty
    // result changes nothing.
    const auto* entries = root.getProperty ("entries", {}).getArray();
    if (entries == nullptr)
        return false;

    std::vector<NewsItem> result;
    for (const auto& entry : *entries)
    {
        if (! entry.isObject())
            continue;

        NewsItem item;
        item.id = textOf (entry, "id", 64);
        item.title = textOf (entry, "title", 140);
        item.body = textOf (entry, "body", 2000);
        item.dateLabel = textOf (entry, "date_label", 40);
        item.ctaLabel = textOf (entry, "cta_label", 40);
        item.ctaDestLabel = textOf (entry, "cta_dest_label", 40);
        // Fetched uncut and checked before it is stored. A refused link leaves ctaUrl empty, which
        // also clears the label below, while the entry keeps its title and text.
        const auto url = textOf (entry, "cta_url", 0);
        if (isAllowedNewsLink (url))
            item.ctaUrl = url;
        if (item.ctaUrl.isEmpty())
            item.ctaLabel = {};

        // The id is what the seen list remembers, so an entry without one could not be marked as
        // read.
        if (item.id.isNotEmpty() && item.title.isNotEmpty())
            result.push_back (std::move (item));
        // Only accepted items count, so skipped entries do not use up the 25 places.
        if ((int) result.size() >= kMaxNews)
            break;
    }

    // Locked only for the swap; parsing a long feed does not hold up readers.
    const std::lock_guard<std::mutex> guard (dataMutex);
    news = std::move (result);
    return true;
}

bool NewsStore::parseReleaseNotes (const juce::String& jsonText)
{
    const auto root = BoundedDocuments::parseJson (jsonText);
    if (! root.isObject())
        return false;
    const auto* versions = root.getProperty ("versions", {}).getArray();
    if (versions == nullptr)
        return false;

    std::vector<ReleaseNoteVersion> result;
    for (const auto& entry : *versions)
    {
        if (! entry.isObject())
            continue;

        ReleaseNoteVersion version;
        version.version = textOf (entry, "version", kMaxVersionLength);
        version.releasedOn = textOf (entry, "released_on", kMaxVersionLength);
        // The body is cut to its limit before it is split, so the last bullet of a very long one
        // may end mid-sentence.
        version.sections = parseReleaseNotesBody (textOf (entry, "body", kMaxBodyLength));
        if (version.version.isNotEmpty() && ! version.sections.empty())
            result.push_back (std::move (version));
        if ((int) result.size() >= kMaxVersions)
            break;
    }

    // Returning false keeps the notes already held and tells fetchReleaseNotesJob not to write the
    // cache.
    if (result.empty())
        return false;

    const std::lock_guard<std::mutex> guard (dataMutex);
    releaseNotes = std::move (result);
    return true;
}

//==================================================================================================
std::vector<NewsItem> NewsStore::getNews() const
{
    const std::lock_guard<std::mutex> guard (dataMutex);
    return news;
}

std::vector<ReleaseNoteVersion> NewsStore::getReleaseNotes (const juce::String& buildVersion) const
{
    {
        const std::lock_guard<std::mutex> guard (dataMutex);
        // Stored notes are returned whatever buildVersion says; it only labels the built-in
        // fallback.
        if (! releaseNotes.empty())
            return releaseNotes;
    }
    return { ReleaseNoteVersion { buildVersion, {}, builtInReleaseNotes() } };
}

bool NewsStore::hasReleaseNotes() const
{
    const std::lock_guard<std::mutex> guard (dataMutex);
    return ! releaseNotes.empty();
}

int NewsStore::unseenCount() const
{
    const auto seen = settings.seenNewsIds;
    const std::lock_guard<std::mutex> guard (dataMutex);
    // Two items sharing an id count twice until that id is marked as seen.
    return (int) std::count_if (news.begin(), news.end(), [&] (const NewsItem& item) { return ! seen.contains (item.id); });
}

void NewsStore::markAllNewsSeen()
{
    // Works on a copy, so dataMutex is not held while the settings are saved.
    const auto items = getNews();
    if (items.empty())
        return;

    auto seen = settings.seenNewsIds;
    for (const auto& item : items)
        if (! seen.contains (item.id))
            seen.add (item.id);
    // Drops the oldest ids from the front: 190 known plus 25 new make 215, so the first 15 go.
    if (seen.size() > kMaxSeenIds)
        seen.removeRange (0, seen.size() - kMaxSeenIds);

    settings.seenNewsIds = seen;
    settings.save();
}

void NewsStore::markReleaseNotesSeen (const juce::String& version)
{
    settings.lastSeenWhatsNewVersion = version;
    settings.save();
}
