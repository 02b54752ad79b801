// Plug-in scanner: the deep scan, which walks every scan folder for bundles and rates each one,
// the classification of a bundle, and the scan-results cache "scan_results.cache".
#include "hosting/PluginScanner.h"

#include "hosting/BoundedTextFile.h"

#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"

namespace
{
constexpr const char* kScanResultsFileName = "scan_results.cache";
constexpr const char* kFxCacheFileName = "fx_cache.txt";
constexpr const char* kOwnBundleName = "Glimmerode";
constexpr const char* kEffectNote = "Effect plugin";
// A row of the scan cache must hold tier, name and path; the loader fills in an empty note and the
// VST3 format when the last two fields are absent.
constexpr int kMinCacheFields = 3;

// Category words of a module description, each searched with its double quotes.
constexpr const char* kEffectWords[] = { "fx", "effect", "analyzer", "delay", "reverb", "eq", "dynamics",
                                         "distortion", "modulation", "pitch shift", "restoration", "mastering",
                                         "filter", "spatial" };
constexpr const char* kInstrumentWords[] = { "instrument", "synth", "sampler", "drum", "piano", "generator" };

// A word counts only as a whole quoted string: "eq" is found in ["fx","eq"] but not in
// "sequencer". The search is case-sensitive and the word lists are in lower case, so the caller
// must pass lower-case text.
template <size_t N>
bool containsQuotedWord (const juce::String& text, const char* const (&words)[N])
{
    for (const auto* word : words)
        if (text.contains ("\"" + juce::String (word) + "\""))
            return true;

    return false;
}

/** The exact key, else the first key in key order that starts with the name or that the name
    starts with. */
template <typename Table>
const typename Table::mapped_type* lookUpCompat (const Table& table, const juce::String& name)
{
    const auto exact = table.find (name);

    if (exact != table.end())
        return &exact->second;

    // The test runs both ways: the name "lead synth 2" finds the key "lead synth", and so does the
    // shorter name "lead" when no earlier key fits.
    for (const auto& [key, value] : table)
        if (key.startsWith (name) || name.startsWith (key))
            return &value;

    return nullptr;
}

// The copy under Contents/Resources wins. The path in the bundle root is returned without a check,
// so the caller's read decides whether there is a description at all.
juce::File moduleInfoOf (const juce::File& bundle)
{
    const auto inResources = bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("moduleinfo.json");
    return inResources.existsAsFile() ? inResources : bundle.getChildFile ("moduleinfo.json");
}
} // namespace

juce::File PluginScanner::getScanResultsCacheFile()
{
    return PlatformFolders::productFolder().getChildFile (kScanResultsFileName);
}

juce::File PluginScanner::getFxCacheFile()
{
    return PlatformFolders::productFolder().getChildFile (kFxCacheFileName);
}

//==================================================================================================
void PluginScanner::runDeepScan (const juce::Array<juce::File>& folders, std::function<void()> finished)
{
    {
        // Held for the whole scan and taken before listMutex. The quick scan and the cache loader
        // only try this mutex and give up, whereas the deep scan waits until it is free.
        const std::lock_guard<std::mutex> scanLock (scanMutex);
        juce::Array<ScannedPlugin> found;

        auto scan = [&]
        {
            if (isCancelled())
                return;

            // One set serves all folders, so the order of the folders decides which of two equally
            // named bundles is kept.
            std::set<juce::String> seenKeys;
            startCompatListFetch();
            // The table is copied once, so that one scan rates its bundles against the same rows
            // even if the remote table changes meanwhile.
            const auto remote = copyRemoteCompat();

            for (const auto& folder : folders)
            {
                if (isCancelled())
                    return;

                if (folder.isDirectory())
                    collectVst3Files (folder, seenKeys, 0, found, remote);
            }

            // After a cancelled walk the local list is incomplete; leaving here keeps both the
            // previous list and the previous cache file.
            if (isCancelled())
                return;

            sortPluginsByName (found);
            dedupePluginList (found);

            {
                // Held just for the copy and the flag, so code that reads the list does not wait
                // for the disk walk or the cache write.
                const std::lock_guard<std::recursive_mutex> lock (listMutex);
                plugins = found;
                listReady = true;
            }

            if (! isCancelled())
                writeScanResultsCache (found);
        };

        scan();
    }

    // Posted after scanMutex is released, so the callback can start another scan without meeting
    // this one's lock. It is posted after a cancelled scan too, because the early returns leave
    // only the lambda.
    postToMessageThread (std::move (finished));
}

// Walks depth first. The scan folder has depth 0, and a folder at exactly kMaxBundleDepth is still
// listed, but nothing below it is. Cancelling keeps the entries added so far, so the caller must
// check before it uses them.
void PluginScanner::collectVst3Files (const juce::File& folder, std::set<juce::String>& seenKeys, int depth,
                                      juce::Array<ScannedPlugin>& out, const RemoteCompatTable& remote) const
{
    if (depth > kMaxBundleDepth || isCancelled())
        return;

    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        if (isCancelled())
            return;

        const bool isVst3 = child.hasFileExtension (".vst3");
        const bool isAu = ! isVst3 && child.hasFileExtension (".component");

        if (! isVst3 && ! isAu)
        {
            // Only folders that are not bundles are entered, so a binary inside a .vst3 directory
            // does not become an entry of its own.
            if (child.isDirectory())
                collectVst3Files (child, seenKeys, depth + 1, out, remote);

            continue;
        }

        const auto path = child.getFullPathName();
        const auto baseName = baseNameOf (path);

        if (baseName.equalsIgnoreCase (kOwnBundleName))
            continue;

        // The suffix keeps both formats of one plug-in: Lead.vst3 gives "lead_vst3" and
        // Lead.component gives "lead_au". A second Lead.vst3 found later is dropped.
        if (! seenKeys.insert (baseName.toLowerCase() + (isAu ? "_au" : "_vst3")).second)
            continue;

        ScannedPlugin entry { withoutFieldBreaks (baseName), path, PluginTier::Unknown, {}, isAu ? 1 : 0 };
        classifyVst3Bundle (entry, remote);
        out.add (entry);
    }
}

// Four sources are asked in turn, and the first that decides ends the search: remote table,
// built-in table, module description, effect cache. A prefix match in the remote table therefore
// outranks an exact key in the built-in one.
void PluginScanner::classifyVst3Bundle (ScannedPlugin& entry, const RemoteCompatTable& remote) const
{
    const auto key = entry.name.toLowerCase().trim();

    if (const auto* row = lookUpCompat (remote, key))
    {
        entry.tier = row->tier;
        entry.setupNote = row->notes;
        return;
    }

    if (const auto* row = lookUpCompat (compatTable, key))
    {
        entry.tier = row->tier;
        entry.setupNote = juce::String::fromUTF8 (row->setupNote);
        return;
    }

    const auto bundle = juce::File (entry.file);
    const auto moduleInfo = moduleInfoOf (bundle);

    if (juce::String moduleText; readBoundedTextFile (moduleInfo, moduleText))
    {
        const auto text = moduleText.toLowerCase();

        // A description with words of both kinds, such as "instrument" and "filter", decides
        // nothing here and falls through to the effect cache.
        if (containsQuotedWord (text, kEffectWords) && ! containsQuotedWord (text, kInstrumentWords))
        {
            entry.tier = PluginTier::NotCompatible;
            entry.setupNote = kEffectNote;
            return;
        }
    }

    const auto fxCache = getFxCacheFile();

    if (juce::String fxText; readBoundedTextFile (fxCache, fxText))
    {
        juce::StringArray lines;
        lines.addLines (fxText);
        // Only the path is put in lower case, not the line, so a row matches only if it stores its
        // path in lower case. The closing separator stops a path from matching a longer one that
        // begins with it.
        const auto prefix = entry.file.toLowerCase() + "|";

        for (const auto& line : lines)
        {
            if (! line.startsWith (prefix))
                continue;

            const auto word = line.fromFirstOccurrenceOf ("|", false, false).trim();

            if (word == "fx")
            {
                entry.tier = PluginTier::NotCompatible;
                entry.setupNote = kEffectNote;
                return;
            }

            // This word ends the search without a rating, since it only rules out an effect. A row
            // with some other word is passed over, and a later row for the same path can still
            // decide.
            if (word == "instrument")
                break;
        }
    }

    entry.tier = PluginTier::Unknown;
    entry.setupNote.clear();
}

//==================================================================================================
void PluginScanner::writeScanResultsCache (const juce::Array<ScannedPlugin>& list)
{
    // A stream grows its buffer geometrically; a string grown line by line would copy it each time.
    juce::MemoryOutputStream text;

    for (const auto& entry : list)
    {
        // A path with a field or line break cannot be written so that it reads back: it stays out.
        if (entry.file.containsAnyOf ("|\r\n"))
            continue;

        // An empty note keeps its place, as in "0|Lead|/p/Lead.vst3||VST3", so the format stays
        // the fifth field for the loader.
        text << juce::String (entry.tier) << "|" << withoutFieldBreaks (entry.name) << "|" << entry.file << "|"
             << withoutFieldBreaks (entry.setupNote) << "|" << (entry.isAU != 0 ? "AU" : "VST3") << "\n";
    }

    if (PlatformFolders::createProductFolder().isDirectory())
        writeWholeTextFile (getScanResultsCacheFile(), text.toUTF8());
}

bool PluginScanner::loadScanResultsCache()
{
    // Does not wait: if a scan holds the mutex, the load is given up and the list stays as it is.
    std::unique_lock<std::mutex> scanLock (scanMutex, std::try_to_lock);

    if (! scanLock.owns_lock() || isCancelled())
        return false;

    const auto file = getScanResultsCacheFile();

    juce::String text;
    if (! readBoundedTextFile (file, text))
        return false;

    juce::StringArray lines;
    lines.addLines (text);
    juce::Array<ScannedPlugin> entries;

    for (const auto& line : lines)
    {
        if (line.isEmpty())
            continue;

        const auto fields = juce::StringArray::fromTokens (line, "|", {});

        if (fields.size() < kMinCacheFields)
            continue;

        ScannedPlugin entry;
        entry.tier = fields[0].getIntValue();
        entry.name = fields[1];
        // juce::File expects an absolute path, so other text is kept as it was read.
        entry.file = juce::File::isAbsolutePath (fields[2]) ? juce::File (fields[2]).getFullPathName() : fields[2];
        entry.setupNote = fields.size() > 3 ? fields[3] : juce::String();
        entry.isAU = fields.size() > 4 && fields[4] == "AU" ? 1 : 0;
        entries.add (entry);
    }

    // A file without a usable row counts as a failed load and does not replace the current list
    // with an empty one.
    if (entries.isEmpty())
        return false;

    sortPluginsByName (entries);
    dedupePluginList (entries);

    if (isCancelled())
        return false;

    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    // The swap is short, and the old list now in entries is destroyed only after the lock, which
    // was declared later, has been released.
    plugins.swapWith (entries);
    listReady = true;
    return true;
}
