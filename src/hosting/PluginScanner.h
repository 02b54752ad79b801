// Finds the instrument plug-ins installed on the machine, rates each for per-note (MPE) use and
// publishes the result as one sorted list. Each processor owns at most one scanner, created on
// first use (getOrCreate) and torn down by stopAndJoin before it is deleted. No scan loads plug-in
// code: the scans look at names, folders and the bundles' module descriptions only.
//
// Threads: up to three workers per scanner, each in a slot of its own: the quick scan, the deep
// scan and the one-time download of the remote compatibility list. A scan holds scanMutex from
// start to end (the quick scan and the cache load only try it); the published list, the ready
// flag, the list-changed callback and the remote entries are guarded by listMutex. Results reach
// the message thread only through posted callbacks, which check that their receiver still exists
// (the page through its own safe pointer, the scanner through AsyncCallbackState).
// Lock order: scanMutex, then either the quick-scan shared state's mutex or listMutex, never both;
// the remote merge takes the async state's mutex and then listMutex.
//
// Files are split by concern: PluginScanner.cpp (publication, accessors, threads, teardown),
// PluginScannerQuickScan.cpp (quick scan and its cache), PluginScannerDeepScan.cpp (deep scan,
// classification and the scan-results cache), PluginScannerCompat.cpp (the built-in table and the
// remote compatibility list).
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

/** The MPE rating of a plug-in; a lower number is the better rating (de-duplication relies on it). */
struct PluginTier
{
    enum : int
    {
        MpeCompatible = 0,   // accepts per-note MPE
        BasicMidiOnly = 1,   // ordinary MIDI only
        NotCompatible = 2,   // an effect, a MIDI generator, an editor without audio
        Unknown = 3          // nothing known; every found bundle starts here
    };
};

/** One found plug-in. Names and notes never hold "|", CR or LF (the scans turn them into spaces),
    so every entry can be written to the caches. */
struct ScannedPlugin
{
    juce::String name;        // display name
    juce::String file;        // full path of the bundle (.vst3, or .component)
    int tier = PluginTier::Unknown;
    juce::String setupNote;   // MPE setup hint or reason, may be empty
    int isAU = 0;             // 1 for a .component bundle, 0 for VST3

    bool operator== (const ScannedPlugin& other) const
    {
        return name == other.name && file == other.file && tier == other.tier && setupNote == other.setupNote && isAU == other.isAU;
    }
};

class PluginScanner
{
public:
    /** Shared between the scanner and callbacks still queued on the message thread; teardown sets
        owner to null under the mutex, so a late callback finds no scanner. */
    struct AsyncCallbackState
    {
        std::mutex mutex;
        PluginScanner* owner = nullptr;
    };

    /** A row of the built-in compatibility table. */
    struct SynthCompatEntry
    {
        int tier = PluginTier::Unknown;
        const char* setupNote = "";
        const char* displayName = nullptr;   // the name a quick-scan hit of this row is listed under
    };

    /** An entry of the remote compatibility list. */
    struct RemoteCompatEntry
    {
        int tier = PluginTier::Unknown;
        juce::String notes;
    };

    /** Ordered by the code points of the lower-case keys; lookups and the quick scan follow it. */
    using CompatTable = std::map<juce::String, SynthCompatEntry>;
    using RemoteCompatTable = std::map<juce::String, RemoteCompatEntry>;

    static constexpr int kCompatFetchTimeoutMs = 3000;
    static constexpr int kMaxCompatListBytes = 1 << 20;   // a larger body is cut here
    static constexpr int kMaxBundleDepth = 4;             // F/a/b/c/d/X.vst3 is found, one level more is not

    PluginScanner();
    ~PluginScanner();

    /** The scanner in `owner`, created (with its built-in table, no thread started) when empty.
        Message thread. */
    static PluginScanner& getOrCreate (std::unique_ptr<PluginScanner>& owner);

    //==============================================================================================
    // The published list (any thread; each call takes listMutex).
    bool hasList() const;
    juce::Array<ScannedPlugin> copyList() const;
    /** The entries of one tier, in list order. */
    juce::Array<ScannedPlugin> copyListWithTier (int tier) const;
    /** A deep scan finished or the scan-results cache was loaded; never cleared. */
    bool isListReady() const;
    /** Replaces the callback run on the message thread after remote entries were merged. */
    void setListChangedCallback (std::function<void()> callback);
    /** Merges the entries into the published list (sorted, de-duplicated). Scan threads. */
    void appendToList (const juce::Array<ScannedPlugin>& entries);

    //==============================================================================================
    // Scans. The starters run on the message thread: they join the slot's previous thread when it
    // is still joinable (which can wait for an older scan of the same kind) and start a new one.
    // `finished` is posted to the message thread when the scan ends in any way.
    void startQuickScanThread (bool force, const juce::Array<juce::File>& folders, std::function<void()> finished);
    void startDeepScanThread (const juce::Array<juce::File>& folders, std::function<void()> finished);

    /** The quick scan's body: probes the table's likely bundle paths in the folders. Returns at once
        when another scan of this scanner runs or teardown began. */
    void runQuickScan (bool force, const juce::Array<juce::File>& folders);
    /** The deep scan's body: walks the folders, rates every bundle, publishes and writes
        "scan_results.cache"; posts `finished` (when set) as its last step, in every case. */
    void runDeepScan (const juce::Array<juce::File>& folders, std::function<void()> finished);
    /** Publishes "scan_results.cache"; true when at least one entry was published. Never waits. */
    bool loadScanResultsCache();

    /** Starts the download of the remote compatibility list, once per scanner. */
    void startCompatListFetch();
    /** The download's body: fetches, parses and posts the merge. */
    void fetchRemoteCompatList();

    /** Teardown: cancels, joins the three workers, cuts the queued callbacks off and drops the
        tables and the list. Message thread; idempotent. */
    void stopAndJoin();

    bool isCancelled() const noexcept { return cancelRequested.load (std::memory_order_acquire); }
    const CompatTable& getCompatTable() const noexcept { return compatTable; }
    /** A copy of the remote entries merged so far. */
    RemoteCompatTable copyRemoteCompat() const;

    //==============================================================================================
    // Shared helpers (pure functions of their arguments).

    /** Orders the entries by name without regard to case (not stable: names equal but for case
        keep no defined order). */
    static void sortPluginsByName (juce::Array<ScannedPlugin>& list);
    /** Keeps one entry per trimmed lower-case name, in first-occurrence order: the first entry of a
        name stays in place, replaced by a later one that is VST3 where it is AU, or of the same
        format with a better tier. Run on a sorted list, so equal tiers keep the first by name. */
    static void dedupePluginList (juce::Array<ScannedPlugin>& list);
    /** The tier, note and lookup rules of one bundle: remote entries, then the built-in table (exact
        key, else the first key in key order that starts with the name or that the name starts
        with), then the bundle's moduleinfo.json, then "fx_cache.txt"; else Unknown. */
    void classifyVst3Bundle (ScannedPlugin& entry, const RemoteCompatTable& remote) const;
    /** Parses the remote list's body; a later record replaces an earlier one of the same key. */
    static RemoteCompatTable parseRemoteCompatList (const juce::String& body);
    /** The text after the last path separator up to its last dot (to the end without one). */
    static juce::String baseNameOf (const juce::String& path);
    /** "|", CR and LF become spaces: no field of a cache line can hold them. */
    static juce::String withoutFieldBreaks (const juce::String& text);

    /** The key of a quick scan's folders: "quick-v2", then per folder a line feed, the lower-case
        path, "@" and its modification time in ms (0 when unreadable). */
    static juce::String makeQuickScanKey (const juce::Array<juce::File>& folders);
    static juce::File getQuickScanCacheFile();
    static juce::File getScanResultsCacheFile();
    static juce::File getFxCacheFile();
    /** The UTF-8 text of the Base64; empty when it is not valid Base64. */
    static juce::String decodeBase64Text (const juce::String& base64);

    bool readQuickCache (const juce::String& key, juce::Array<ScannedPlugin>& out, bool checkKey) const;
    static void writeQuickCache (const juce::String& key, const juce::Array<ScannedPlugin>& list);

    /** The address of the remote compatibility list. One place: tests point it at a server of
        their own; an empty address fetches nothing. */
    static juce::String getCompatListAddress();
    static void setCompatListAddress (const juce::String& address);
    /** The maker's endpoint, rebuilt from its scrambled bytes at each call. */
    static juce::String makersCompatListAddress();

private:
    static void quickScanThreadMain (PluginScanner* scanner, bool force, juce::Array<juce::File> folders,
                                     std::function<void()> finished);
    static void compatFetchThreadMain (PluginScanner* scanner, std::shared_ptr<AsyncCallbackState> state);
    static void mergeRemoteCompatEntries (const std::shared_ptr<AsyncCallbackState>& state, const RemoteCompatTable& entries);

    void buildCompatTable();
    void collectVst3Files (const juce::File& folder, std::set<juce::String>& seenKeys, int depth,
                           juce::Array<ScannedPlugin>& out, const RemoteCompatTable& remote) const;
    void probeCompatTable (const juce::Array<juce::File>& folders, juce::Array<ScannedPlugin>& working,
                           std::set<juce::String>& seenNames, bool& completed) const;
    static void writeScanResultsCache (const juce::Array<ScannedPlugin>& list);
    static void postToMessageThread (std::function<void()> callback);

    //==============================================================================================
    std::atomic<bool> cancelRequested { false };
    std::thread quickScanThread, deepScanThread, compatFetchThread;
    std::mutex scanMutex;
    mutable std::recursive_mutex listMutex;
    std::shared_ptr<AsyncCallbackState> asyncState;
    juce::Array<ScannedPlugin> plugins;                  // under listMutex
    std::function<void()> onListChanged;                 // under listMutex
    bool listReady = false;                              // under listMutex
    CompatTable compatTable;                             // filled at creation, read-only afterwards
    RemoteCompatTable remoteCompat;                      // under listMutex
    bool compatFetchStarted = false;                     // scan threads, under scanMutex
    bool tornDown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScanner)
};
