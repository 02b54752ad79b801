// Plug-in scanner: creation, the published list (sorting, de-duplication, accessors), the worker
// threads' slots and teardown.
#include "hosting/PluginScanner.h"

#include <juce_events/juce_events.h>

#include <algorithm>

// The state is shared so that it can outlive the scanner: whoever still holds it after teardown
// finds a null owner instead of a dangling pointer.
PluginScanner::PluginScanner() : asyncState (std::make_shared<AsyncCallbackState>())
{
    asyncState->owner = this;
    buildCompatTable();
}

PluginScanner::~PluginScanner()
{
    stopAndJoin();
}

PluginScanner& PluginScanner::getOrCreate (std::unique_ptr<PluginScanner>& owner)
{
    if (owner == nullptr)
        owner = std::make_unique<PluginScanner>();

    return *owner;
}

//==================================================================================================
bool PluginScanner::hasList() const
{
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    return ! plugins.isEmpty();
}

juce::Array<ScannedPlugin> PluginScanner::copyList() const
{
    // The copy is made under the lock, so callers can walk it while a worker publishes a new list.
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    return plugins;
}

juce::Array<ScannedPlugin> PluginScanner::copyListWithTier (int tier) const
{
    juce::Array<ScannedPlugin> result;
    const std::lock_guard<std::recursive_mutex> lock (listMutex);

    for (const auto& entry : plugins)
        if (entry.tier == tier)
            result.add (entry);

    return result;
}

bool PluginScanner::isListReady() const
{
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    return listReady;
}

void PluginScanner::setListChangedCallback (std::function<void()> callback)
{
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    onListChanged = std::move (callback);
}

PluginScanner::RemoteCompatTable PluginScanner::copyRemoteCompat() const
{
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    return remoteCompat;
}

void PluginScanner::appendToList (const juce::Array<ScannedPlugin>& entries)
{
    juce::Array<ScannedPlugin> merged;

    {
        // The lock is held only for the copy here and the swap below, so readers are not blocked
        // while the list is sorted. This neither sets listReady nor calls onListChanged.
        const std::lock_guard<std::recursive_mutex> lock (listMutex);
        merged = plugins;
    }

    merged.addArray (entries);
    sortPluginsByName (merged);
    dedupePluginList (merged);

    // Only a quick scan calls this, under scanMutex, so no other publication runs in between.
    const std::lock_guard<std::recursive_mutex> lock (listMutex);
    // The lock is declared after merged and is released first, so the old list is freed outside
    // it.
    plugins.swapWith (merged);
}

//==================================================================================================
void PluginScanner::sortPluginsByName (juce::Array<ScannedPlugin>& list)
{
    if (list.size() >= 2)
        std::sort (list.begin(), list.end(),
                   [] (const ScannedPlugin& a, const ScannedPlugin& b) { return a.name.compareIgnoreCase (b.name) < 0; });
}

void PluginScanner::dedupePluginList (juce::Array<ScannedPlugin>& list)
{
    juce::Array<ScannedPlugin> kept;
    kept.ensureStorageAllocated (list.size());
    std::map<juce::String, int> positionOfKey;

    for (const auto& entry : list)
    {
        // Case and outer spaces do not count: "Foo " and "foo" are one plug-in. The map holds each
        // key's index in kept.
        const auto key = entry.name.toLowerCase().trim();
        const auto found = positionOfKey.find (key);

        if (found == positionOfKey.end())
        {
            positionOfKey.emplace (key, kept.size());
            kept.add (entry);
            continue;
        }

        // Format decides before tier, and a full tie keeps the earlier entry. An AU of tier 1
        // gives way to a VST3 of tier 3, that one to a VST3 of tier 2, and a later AU of tier 0
        // changes nothing. Replacing in place keeps the entry's position in the list.
        auto& current = kept.getReference (found->second);
        const bool vst3OverAu = current.isAU != 0 && entry.isAU == 0;
        const bool betterTierSameFormat = current.isAU == entry.isAU && entry.tier < current.tier;

        if (vst3OverAu || betterTierSameFormat)
            current = entry;
    }

    list.swapWith (kept);
}

juce::String PluginScanner::baseNameOf (const juce::String& path)
{
    // Without a slash the index is -1 and the whole text is the name. Only the last extension
    // goes: "/a/Synth.v2.vst3" gives "Synth.v2".
    const int slash = path.lastIndexOfChar ('/');
    const auto name = path.substring (slash + 1);
    const int dot = name.lastIndexOfChar ('.');
    return dot >= 0 ? name.substring (0, dot) : name;
}

juce::String PluginScanner::withoutFieldBreaks (const juce::String& text)
{
    if (! text.containsAnyOf ("|\r\n"))
        return text;

    // Characters are mapped by position, so the second string needs one space for each character
    // in the first.
    return text.replaceCharacters ("|\r\n", "   ");
}

//==================================================================================================
void PluginScanner::postToMessageThread (std::function<void()> callback)
{
    if (callback)
        juce::MessageManager::callAsync (std::move (callback));
}

void PluginScanner::quickScanThreadMain (PluginScanner* scanner, bool force, juce::Array<juce::File> folders,
                                         std::function<void()> finished)
{
    scanner->runQuickScan (force, folders);
    // The callback runs later on the message thread, possibly after the scanner is gone, so it
    // must not rely on the scanner.
    postToMessageThread (std::move (finished));
}

void PluginScanner::startQuickScanThread (bool force, const juce::Array<juce::File>& folders, std::function<void()> finished)
{
    // After teardown no thread may start (nothing would join it); the caller still hears the end.
    if (tornDown)
    {
        postToMessageThread (std::move (finished));
        return;
    }

    // Assigning to a thread that is still joinable would terminate the process. The join blocks
    // the caller until the previous scan has ended.
    if (quickScanThread.joinable())
        quickScanThread.join();

    quickScanThread = std::thread (quickScanThreadMain, this, force, folders, std::move (finished));
}

void PluginScanner::startDeepScanThread (const juce::Array<juce::File>& folders, std::function<void()> finished)
{
    if (tornDown)
    {
        postToMessageThread (std::move (finished));
        return;
    }

    if (deepScanThread.joinable())
        deepScanThread.join();

    // Here runDeepScan itself receives the callback; the lambda is mutable so that it can be moved
    // out.
    deepScanThread = std::thread ([this, folders, done = std::move (finished)]() mutable { runDeepScan (folders, std::move (done)); });
}

void PluginScanner::stopAndJoin()
{
    if (tornDown)
        return;

    // The flag is raised before the joins so that a worker reading it can stop early. listMutex is
    // not held while joining, because a worker waiting for it would never finish.
    cancelRequested.exchange (true, std::memory_order_acq_rel);

    for (auto* thread : { &quickScanThread, &deepScanThread, &compatFetchThread })
        if (thread->joinable())
            thread->join();

    {
        // This scope must end before asyncState.reset(), which may destroy the mutex that the
        // guard still has to unlock.
        const std::lock_guard<std::mutex> lock (asyncState->mutex);
        asyncState->owner = nullptr;
    }

    {
        const std::lock_guard<std::recursive_mutex> lock (listMutex);
        remoteCompat.clear();
        onListChanged = nullptr;
        plugins.clear();
    }

    compatTable.clear();
    asyncState.reset();
    // From here on the start functions only post their callbacks, and a second call, such as the
    // destructor's, returns before it touches the released asyncState.
    tornDown = true;
}
