// Plug-in scanner: the quick scan, which probes the likely bundle paths of the built-in table's
// instruments, its process-wide shared result and its cache file "quick_scan.cache".
#include "hosting/PluginScanner.h"

#include "hosting/BoundedTextFile.h"

#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"

#include <condition_variable>
#include <cstring>
#include <vector>

namespace
{
constexpr const char* kQuickCacheHeader = "GLIMMERODE_QUICK_V2";
constexpr const char* kQuickKeyPrefix = "quick-v2";
constexpr const char* kQuickCacheFileName = "quick_scan.cache";
// Unlike the deep-scan cache, this one has no optional fields: a shorter row is skipped.
constexpr int kQuickCacheFields = 5;

/** The last quick-scan result of the process, shared by every scanner of every plug-in instance,
    so that several instances in one host scan once. A scanner that finds another one probing
    waits for it and normally reuses its result. */
struct QuickScanSharedState
{
    std::mutex mutex;
    std::condition_variable changed;
    bool scanInProgress = false;
    bool valid = false;
    // The key describes the folders that the list was made from; both have meaning only while
    // valid is true.
    juce::String key;
    juce::Array<ScannedPlugin> plugins;

    static QuickScanSharedState& get()
    {
        static QuickScanSharedState state;
        return state;
    }

    void store (const juce::String& newKey, const juce::Array<ScannedPlugin>& list)
    {
        // Key, list and flag change under one lock, so a reader cannot pair a new key with an old
        // list.
        const std::lock_guard<std::mutex> lock (mutex);
        key = newKey;
        plugins = list;
        valid = true;
    }

    void endScan()
    {
        {
            // The flag must change under the mutex; otherwise a waiter that has just tested it
            // could go to sleep after the notification and miss it.
            const std::lock_guard<std::mutex> lock (mutex);
            scanInProgress = false;
        }
        // Wakes all waiters, and each tests the flag again: one may begin its own probe while the
        // others go back to waiting.
        changed.notify_all();
    }
};

/** Ends the shared scan however the probe is left (done, cancelled or unwound). */
struct SharedScanEnd
{
    ~SharedScanEnd() { QuickScanSharedState::get().endScan(); }
};

/** Every letter that comes first or right after a space or a hyphen in upper case:
    "phase plant" gives "Phase Plant", "tal-u-no-lx" gives "Tal-U-No-Lx". */
juce::String titleForm (const juce::String& key)
{
    juce::String result;
    result.preallocateBytes (key.getNumBytesAsUTF8() + 4);
    bool startOfWord = true;

    for (auto c : key)
    {
        // Only the character at the start is changed, so a leading digit uses up that place: "3x
        // osc" gives "3x Osc".
        result += startOfWord ? juce::CharacterFunctions::toUpperCase (c) : c;
        startOfWord = c == ' ' || c == '-';
    }

    return result;
}

// Encodes the UTF-8 bytes, so "fx" becomes "Zng=". The result holds neither a separator nor a line
// break, which lets names, paths and the multi-line key sit in a cache made of lines.
juce::String base64Of (const juce::String& text)
{
    const auto utf8 = text.toRawUTF8();
    return juce::Base64::toBase64 (utf8, std::strlen (utf8));
}

struct ListedFolder
{
    juce::File folder;
    bool exists = false;
    juce::Array<juce::File> subfolders;
};
} // namespace

//==================================================================================================
juce::String PluginScanner::makeQuickScanKey (const juce::Array<juce::File>& folders)
{
    juce::String key (kQuickKeyPrefix);

    for (const auto& folder : folders)
    {
        // The time of a folder changes when a direct child is added or removed, and the key then
        // no longer matches. A change deeper down need not alter it. A folder that does not exist
        // counts as 0, so its later appearance changes the key too.
        const auto modified = folder.getLastModificationTime().toMilliseconds();
        key << "\n" << folder.getFullPathName().toLowerCase() << "@" << juce::String (folder.exists() ? modified : 0);
    }

    return key;
}

juce::File PluginScanner::getQuickScanCacheFile()
{
    return PlatformFolders::productFolder().getChildFile (kQuickCacheFileName);
}

juce::String PluginScanner::decodeBase64Text (const juce::String& base64)
{
    juce::MemoryOutputStream decoded;

    // Malformed text gives an empty string; for a path, readQuickCache then drops the row.
    if (! juce::Base64::convertFromBase64 (decoded, base64))
        return {};

    return decoded.toUTF8();
}

// Expects the header, the encoded key and then one row per plug-in. With checkKey false the key
// line is ignored, which lets a result for an earlier folder state be read. On failure out is left
// untouched.
bool PluginScanner::readQuickCache (const juce::String& key, juce::Array<ScannedPlugin>& out, bool checkKey) const
{
    const auto file = getQuickScanCacheFile();

    juce::String text;
    if (! readBoundedTextFile (file, text))
        return false;

    juce::StringArray lines;
    lines.addLines (text);

    if (lines.size() < 2 || lines[0] != kQuickCacheHeader)
        return false;

    if (checkKey && lines[1] != base64Of (key))
        return false;

    juce::Array<ScannedPlugin> read;

    for (int i = 2; i < lines.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], "|", {});

        if (fields.size() < kQuickCacheFields)
            continue;

        ScannedPlugin entry;
        entry.tier = fields[0].getIntValue();
        entry.name = decodeBase64Text (fields[1]);
        entry.file = decodeBase64Text (fields[2]);
        entry.setupNote = decodeBase64Text (fields[3]);
        entry.isAU = fields[4] == "AU" ? 1 : 0;

        // Bundles removed since the cache was written are filtered out here, which matters most
        // when the key is not checked.
        if (entry.file.isNotEmpty() && juce::File::isAbsolutePath (entry.file) && juce::File (entry.file).exists())
            read.add (entry);
    }

    // A cache whose rows are all gone counts as a miss, so the caller goes on to probe.
    if (read.isEmpty())
        return false;

    out.swapWith (read);
    return true;
}

void PluginScanner::writeQuickCache (const juce::String& key, const juce::Array<ScannedPlugin>& list)
{
    juce::MemoryOutputStream text;
    text << kQuickCacheHeader << "\n" << base64Of (key) << "\n";

    for (const auto& entry : list)
        text << juce::String (entry.tier) << "|" << base64Of (entry.name) << "|" << base64Of (entry.file) << "|"
             << base64Of (entry.setupNote) << "|" << (entry.isAU != 0 ? "AU" : "VST3") << "\n";

    if (PlatformFolders::createProductFolder().isDirectory())
        writeWholeTextFile (getQuickScanCacheFile(), text.toUTF8());
}

//==================================================================================================
void PluginScanner::runQuickScan (bool force, const juce::Array<juce::File>& folders)
{
    // A scan already running on this mutex makes the quick scan return at once instead of queueing
    // behind it.
    std::unique_lock<std::mutex> scanLock (scanMutex, std::try_to_lock);

    if (! scanLock.owns_lock() || isCancelled())
        return;

    juce::Array<ScannedPlugin> working;
    std::set<juce::String> seenNames;

    {
        const std::lock_guard<std::recursive_mutex> lock (listMutex);
        // The probe adds to a copy of the current list, so the final swap keeps the entries that
        // were there at the start.
        working = plugins;
    }

    for (const auto& entry : working)
        seenNames.insert (baseNameOf (entry.file).toLowerCase());

    startCompatListFetch();
    const auto key = makeQuickScanKey (folders);
    auto& shared = QuickScanSharedState::get();

    {
        std::unique_lock<std::mutex> sharedLock (shared.mutex);
        // A forced scan waits here as well; force only skips the reuse of results, not the rule
        // that one scanner probes at a time.
        shared.changed.wait (sharedLock, [&shared] { return ! shared.scanInProgress; });

        if (! force && shared.valid && shared.key == key)
        {
            // Copied under the lock and appended after unlocking, so other scanners are not held
            // up by work on this list.
            const auto reused = shared.plugins;
            sharedLock.unlock();
            appendToList (reused);
            return;
        }

        shared.scanInProgress = true;
    }

    // Must follow directly once the flag is set, and outside the block above, because its
    // destructor locks the same mutex. Without it an early return would leave later scanners
    // waiting forever.
    const SharedScanEnd endOfSharedScan;

    if (! force)
    {
        juce::Array<ScannedPlugin> cached;

        if (readQuickCache (key, cached, true))
        {
            shared.store (key, cached);
            appendToList (cached);
            return;
        }

        // A stale cache still shows the last known result while the probe runs.
        if (readQuickCache (key, cached, false))
            appendToList (cached);
    }

    bool completed = false;
    probeCompatTable (folders, working, seenNames, completed);

    // A probe that was cut short is neither shared nor written, because its partial list would
    // pass for a full result under the same key.
    if (! completed || isCancelled())
        return;

    sortPluginsByName (working);
    dedupePluginList (working);
    shared.store (key, working);
    // Written before listMutex is taken, so list readers do not wait for the disk, and before the
    // shared scan ends, so scanners waiting for it do not write at the same time.
    writeQuickCache (key, working);

    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    plugins.swapWith (working);
}

// Tests built paths instead of walking the tree. Each row of the table tries the folders in order
// and stops at its first hit; completed becomes true only if no cancellation cut the loops short.
void PluginScanner::probeCompatTable (const juce::Array<juce::File>& folders, juce::Array<ScannedPlugin>& working,
                                      std::set<juce::String>& seenNames, bool& completed) const
{
    std::vector<ListedFolder> listed;
    listed.reserve ((size_t) folders.size());

    for (const auto& folder : folders)
    {
        if (isCancelled())
            return;

        ListedFolder entry { folder, folder.isDirectory(), {} };

        // Listed once per folder, because the loop below needs the same subfolders again for every
        // row of the table.
        if (entry.exists)
            entry.subfolders = folder.findChildFiles (juce::File::findDirectories, false, "*");

        listed.push_back (std::move (entry));
    }

    // A hit adds a plug-in unless a bundle of the same file name is already listed.
    auto takeHit = [&] (const juce::File& candidate, const juce::String& name, const SynthCompatEntry& row, int isAU)
    {
        const auto seen = baseNameOf (candidate.getFullPathName()).toLowerCase();

        if (! seenNames.insert (seen).second)
            return;

        working.add ({ withoutFieldBreaks (name), candidate.getFullPathName(), row.tier, juce::String::fromUTF8 (row.setupNote), isAU });
    };

    for (const auto& [key, row] : compatTable)
    {
        // Rows rated as not compatible are not probed, so this scan adds no entry for them.
        if (row.tier == PluginTier::NotCompatible)
            continue;

        if (isCancelled())
            return;

        const auto title = titleForm (key);
        // Both spellings are tried because a file system may tell upper from lower case: the key
        // "lead synth" gives "Lead Synth.vst3" and "lead synth.vst3".
        const juce::String titleBundle = title + ".vst3", keyBundle = key + ".vst3";

        for (const auto& folder : listed)
        {
            if (isCancelled())
                return;

            if (! folder.exists)
                continue;

            bool hit = false;

            // For "lead synth" this tries Lead Synth.vst3, lead synth.vst3 and Lead Synth/Lead
            // Synth.vst3 in the scan folder.
            for (const auto& candidate : { folder.folder.getChildFile (titleBundle), folder.folder.getChildFile (keyBundle),
                                           folder.folder.getChildFile (title).getChildFile (titleBundle) })
            {
                if (candidate.exists())
                {
                    const auto name = row.displayName != nullptr ? juce::String (row.displayName)
                                                                 : baseNameOf (candidate.getFullPathName());
                    takeHit (candidate, name, row, candidate.hasFileExtension (".component") ? 1 : 0);
                    hit = true;
                    break;
                }
            }

            // Subfolders are searched only after a miss in the folder itself, and just one level
            // down, as in Vendor/Lead Synth.vst3.
            for (int i = 0; ! hit && i < folder.subfolders.size(); ++i)
            {
                if (isCancelled())
                    return;

                const auto& sub = folder.subfolders.getReference (i);

                // A subfolder with this extension is itself a bundle, not a folder that holds
                // bundles.
                if (sub.hasFileExtension (".vst3"))
                    continue;

                for (const auto& candidate : { sub.getChildFile (titleBundle), sub.getChildFile (keyBundle) })
                {
                    if (candidate.exists())
                    {
                        takeHit (candidate, baseNameOf (candidate.getFullPathName()), row, 0);
                        hit = true;
                        break;
                    }
                }
            }

            // A hit ends the row even when takeHit found the name already listed, so a copy in a
            // later folder is not looked for.
            if (hit)
                break;
        }
    }

    completed = true;
}
