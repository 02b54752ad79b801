// SynthHost: the asynchronous load pipeline. Every step runs on the message thread except the
// in-process binary scan, which runs on a loader thread of its own, one scan at a time. Each
// queued step carries the load generation of its request and does nothing once it has moved, so
// an overtaken request never calls its callback and never inserts its instance.
#include "hosting/SynthHost.h"

#include "hosting/PluginDescriptionCache.h"
#include "hosting/PluginLoadLog.h"

using NodeID = juce::AudioProcessorGraph::NodeID;

namespace
{
    juce::String noPluginsFoundMessage (const juce::String& path)
    {
        // juce::String's plain char pointer constructor expects ASCII, so the three UTF-8 bytes of
        // the bullet have to go in through CharPointer_UTF8.
        const juce::String bullet (juce::CharPointer_UTF8 ("\xe2\x80\xa2"));
        return "No plugins found in the selected file.\n\nFile: " + path + "\n\nPossible causes:\n"
               + bullet + " The file may be corrupted or incomplete\n"
               + bullet + " It may be an AU/AAX plugin (Glimmerode supports VST3 on Windows)\n"
               + bullet + " Try re-downloading the plugin from the manufacturer\n\n"
               + "If the plugin works in your DAW, try:\n"
               + "  Settings > Add scan path > browse to the folder containing the .vst3";
    }

    juce::String crashedDuringInitialisationMessage()
    {
        return "Plugin crashed during initialization. Check " + getLoadLogFile().getFullPathName() + " for details.";
    }
}

// Takes a new generation, which silently retires each earlier request: with the counter at 4,
// fetch_add returns 4 and this request runs as 5; the next one makes it 6, and the steps queued
// under 5 then do nothing.
void SynthHost::loadPluginFromFile (const juce::String& path, LoadCallback callback)
{
    const auto generation = loadGeneration.fetch_add (1, std::memory_order_acq_rel) + 1;
    // A restore that this request overtakes may have left the flag set, and insertPluginNode would
    // then skip the default preset for this file.
    restoringState = false;
    appendLoadBreadcrumb ("[0] Load-from-file requested: " + path);
    loadPending.store (true, std::memory_order_release);

    // Even on a cache hit the load goes through the message queue, so on the message thread the
    // callback cannot run before this function has returned.
    if (auto cached = loadCachedDescription (path))
    {
        appendLoadBreadcrumb ("[0a] Cached description hit ('" + cached->name + "') - binary scan skipped");
        postLoadStep (std::shared_ptr<const juce::PluginDescription> (std::move (cached)), std::move (callback), path, generation);
        return;
    }

    // Guards the loaderThreads list. The thread object is kept there because destroying a
    // std::thread that is still joinable ends the process. The thread uses this directly, so the
    // host must outlive it.
    const std::lock_guard<std::mutex> lock (loaderMutex);
    loaderThreads.emplace_back ([this, path, callback = std::move (callback), generation]() mutable
                                {
                                    scanFileAndLoad (path, std::move (callback), generation);
                                });
}

// Called on the message thread after a cache hit and on the loader thread after a scan; callAsync
// brings both onto the message thread.
void SynthHost::postLoadStep (std::shared_ptr<const juce::PluginDescription> description, LoadCallback callback,
                              const juce::String& path, std::uint64_t generation)
{
    juce::MessageManager::callAsync ([this, share = alive, description, callback = std::move (callback), path, generation]
    {
        // The order matters: share is a copy that stays valid after the host is gone, while
        // isGenerationCurrent reads a member and may be called only once the flag has shown the
        // host is alive.
        if (! share->load (std::memory_order_acquire) || ! isGenerationCurrent (generation))
            return;

        loadPlugin (*description, generation, [this, share, callback, path, generation] (bool success, const juce::String& message)
        {
            if (! share->load (std::memory_order_acquire) || ! isGenerationCurrent (generation))
                return;

            // Cleared before the callback, which may itself start another load; clearing it
            // afterwards would wipe out the flag of that newer request.
            loadPending.store (false, std::memory_order_release);
            if (success)
                addRecentPath (path);
            if (callback != nullptr)
                callback (success, message);
        });
    });
}

// Lets the loader thread report a failed scan without running the caller's callback there. No
// marker needs clearing, since only loadPlugin writes one.
void SynthHost::postFailureStep (const juce::String& message, LoadCallback callback, std::uint64_t generation)
{
    juce::MessageManager::callAsync ([this, share = alive, message, callback = std::move (callback), generation]
    {
        if (! share->load (std::memory_order_acquire) || ! isGenerationCurrent (generation))
            return;

        loadPending.store (false, std::memory_order_release);
        if (callback != nullptr)
            callback (false, message);
    });
}

void SynthHost::loadPlugin (const juce::PluginDescription& description, std::uint64_t generation, LoadCallback callback)
{
    if (! isGenerationCurrent (generation))
        return;

    // Written before the instance is created, so a crash during creation or insertion leaves it
    // behind. finishLoad or the overtaken branch below clears it under the same generation.
    marker->write (description, generation);

    LoadCallback finish = [this, share = alive, callback = std::move (callback), generation] (bool success, const juce::String& message)
    {
        if (share->load (std::memory_order_acquire))
            finishLoad (generation, callback, success, message);
    };

    // The current instrument goes before the new one is created, and nothing here brings it back
    // if the new load fails.
    releaseHostedPlugin();
    appendLoadBreadcrumb ("========== Loading plugin: '" + description.name + "' ==========");

    // The description is captured by copy because creation finishes later, when the caller's
    // reference may no longer be valid.
    formatManager.createPluginInstanceAsync (description, sampleRate.load(), blockSize.load(),
        [this, share = alive, markerShare = marker, description, generation, finish] (std::unique_ptr<juce::AudioPluginInstance> instance,
                                                                                      const juce::String& error) mutable
        {
            if (! share->load (std::memory_order_acquire) || ! isGenerationCurrent (generation))
            {
                // Overtaken or cancelled: the instance goes unused, and so does the marker, which
                // would otherwise make a plug-in that never crashed look crashed.
                instance.reset();
                // Uses markerShare instead of the member because this branch also runs when the
                // host no longer exists. Clearing after the reset keeps the marker in place while
                // the unused instance is destroyed.
                markerShare->clear (generation);
                return;
            }
            onInstanceCreated (std::move (instance), error, description, generation, finish);
        });
}

void SynthHost::onInstanceCreated (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error,
                                   const juce::PluginDescription& description, std::uint64_t,
                                   const LoadCallback& finish)
{
    if (instance == nullptr)
    {
        // insertPluginNode normally resets this flag, but it is not reached without an instance.
        restoringState = false;
        appendLoadBreadcrumb ("  [FAIL] createPluginInstanceAsync returned nullptr: " + error);
        finish (false, error);
        return;
    }

    appendLoadBreadcrumb ("  [1] Plugin instance created OK (" + juce::String (instance->getBusCount (false)) + " output buses, "
                          + juce::String (instance->getBusCount (true)) + " input buses)");

    // Linux has no structured exception handling: a fault inside the plug-in takes the process
    // down here, and the marker and the log are the record of it. C++ exceptions are caught.
    bool inserted = false;
    // Suspending makes later audio callbacks skip the graph, and the callback lock below waits for
    // one that is already running, so the node is swapped while no block is being rendered.
    graph.suspendProcessing (true);
    {
        const juce::ScopedLock lock (graph.getCallbackLock());
        try
        {
            inserted = insertPluginNode (std::move (instance), description);
        }
        catch (...)
        {
            inserted = false;
        }
    }
    // Reached after an exception too, because the catch above swallows it; otherwise the graph
    // would stay suspended and silent.
    graph.suspendProcessing (false);

    if (inserted)
    {
        appendLoadBreadcrumb ("  [8a] Calling success callback...");
        // Runs after the callback lock is released, so the caller's callback does not hold up the
        // audio thread.
        finish (true, {});
        appendLoadBreadcrumb ("  [8c] Success callback returned OK");
        return;
    }

    restoringState = false;
    // An exception can arrive after addNode has succeeded, so a half-configured node may be in the
    // graph and has to be taken out before the failure is reported.
    releaseHostedPlugin();
    appendLoadBreadcrumb ("  [FAIL] Load callback failed or crashed (SEH caught)");
    finish (false, crashedDuringInitialisationMessage());
}

// Must run with the graph suspended and its callback lock held, as onInstanceCreated does. Buses
// are settled before channels are counted, the node is added before it is connected, and the
// instrument is published last. Returns false if the graph refuses the node; exceptions pass to
// the caller.
bool SynthHost::insertPluginNode (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::PluginDescription& description)
{
    const int arrivedOutputChannels = instance->getTotalNumOutputChannels();
    const int outputBuses = instance->getBusCount (false);
    appendLoadBreadcrumb ("  [2] Configuring output buses (nativeMaxOuts=" + juce::String (arrivedOutputChannels)
                          + ", buses=" + juce::String (outputBuses) + ")...");

    if (outputBuses > 1)
    {
        appendLoadBreadcrumb ("  [2b] Multi-bus: enabling all " + juce::String (outputBuses) + " output buses");
        for (int i = 0; i < outputBuses; ++i)
            if (auto* bus = instance->getBus (false, i))
                bus->enable (true);
    }
    else if (outputBuses == 1)
    {
        // With exactly one bus the pointer cannot be null. The instrument may refuse stereo; the
        // result is not checked, because monoOutput below is taken from the channels it really
        // ends up with.
        auto* bus = instance->getBus (false, 0);
        bus->enable (true);
        if (bus->getCurrentLayout() != juce::AudioChannelSet::stereo())
            bus->setCurrentLayout (juce::AudioChannelSet::stereo());
    }

    if (instance->getBusCount (true) > 0)
        if (auto* bus = instance->getBus (true, 0))
            bus->enable (true);

    // Counted after the buses were enabled: the instance maps every enabled channel (its inputs
    // too) onto the buffer it is given, so a count taken on arrival would hand it a buffer with
    // fewer channels than it writes.
    const int renderedChannels = juce::jmax (arrivedOutputChannels, instance->getTotalNumOutputChannels(),
                                             instance->getTotalNumInputChannels());
    // An instrument arriving with 2 outputs that has 16 once its buses are enabled, plus 2 inputs,
    // gives jmax (2, 16, 2) = 16. Results of 0 to 2 become kGraphOutputChannels.
    pluginOutputChannels.store (renderedChannels < 3 ? kGraphOutputChannels : renderedChannels, std::memory_order_seq_cst);
    // Looks at outputs alone: one output and two inputs still count as mono, although
    // renderedChannels is 2 there.
    monoOutput.store (instance->getTotalNumOutputChannels() == 1, std::memory_order_seq_cst);

    if (prepared.load (std::memory_order_acquire))
    {
        resizeBusScratch();
        rebuildBusViews();
    }

    appendLoadBreadcrumb ("  [3] Graph exclusively gated for node insertion...");
    if (pluginNode != nullptr)
    {
        // Listeners come off while the instance still exists; removing the node and dropping the
        // pointer can destroy it.
        detachInstrumentListeners();
        appendLoadBreadcrumb ("  [3b] Removing stale plugin node...");
        graph.removeNode (NodeID { pluginNodeId });
        pluginNode = nullptr;
    }

    // Counting on from the last ID keeps the new node from sharing one with the instrument it
    // replaces.
    ++lastNodeId;
    pluginNodeId = lastNodeId;
    appendLoadBreadcrumb ("  [4] Adding plugin to graph...");
    pluginNode = graph.addNode (std::move (instance), NodeID { pluginNodeId });
    if (pluginNode == nullptr)
    {
        appendLoadBreadcrumb ("  [FAIL] graph.addNode returned nullptr");
        return false;
    }

    // Stored only once the node is in the graph. createStateXml saves both values, and finishLoad
    // uses the description to find old crash markers.
    loadedDescription = description;
    filePath = description.fileOrIdentifier;

    appendLoadBreadcrumb ("  [5] Connecting MIDI + audio...");
    using Graph = juce::AudioProcessorGraph;
    graph.addConnection ({ { NodeID { midiInNodeId }, Graph::midiChannelIndex }, { NodeID { pluginNodeId }, Graph::midiChannelIndex } });
    graph.addConnection ({ { NodeID { pluginNodeId }, 0 }, { NodeID { audioOutNodeId }, 0 } });
    // A mono instrument has no channel 1, so addConnection returns false and only the first
    // channel is connected. Channels above 1 are not wired to the output node here.
    graph.addConnection ({ { NodeID { pluginNodeId }, 1 }, { NodeID { audioOutNodeId }, 1 } });

    // A sample count, truncated to an int, so its length in seconds is fixed by the sample rate at
    // this moment.
    silenceSamplesLeft.store ((int) (sampleRate.load() * kPostLoadSilenceSeconds), std::memory_order_seq_cst);

    appendLoadBreadcrumb ("  [6] Applying default preset...");
    // Read once, so the preset and the MPE choice below agree even if the mode changes in between.
    // A restored instrument skips the preset because its saved state is applied after insertion.
    const bool pitchWheel = isPitchWheelMode();
    if (! pitchWheel && ! restoringState)
        applyDefaultPreset (description.name);
    restoringState = false;

    appendLoadBreadcrumb ("  [7] Sending MPE configuration...");
    // Only records what is to be sent; no MIDI goes out here. Zero member channels is how MPE
    // switches a zone off.
    pendingMpeMembers.store (pitchWheel ? 0 : kMpeMemberChannels, std::memory_order_seq_cst);

    attachInstrumentListeners();
    instrumentSerial.fetch_add (1, std::memory_order_seq_cst);
    activePlugin.store (nodeInstance(), std::memory_order_seq_cst);
    // Set last, so a thread that sees loaded as true also finds the node, channel counts and
    // active plug-in in place.
    loaded.store (true, std::memory_order_seq_cst);

    appendLoadBreadcrumb (juce::String (juce::CharPointer_UTF8 ("  [8] Load complete \xe2\x80\x94 success")));
    return true;
}

void SynthHost::finishLoad (std::uint64_t generation, const LoadCallback& callback, bool success, const juce::String& message)
{
    // Cleared before the callback, so the marker covers creation and insertion but not what the
    // caller does afterwards.
    marker->clear (generation);
    if (success)
    {
        // A plug-in that loads now no longer needs a crash record left by an earlier session.
        const juce::ScopedLock lock (graph.getCallbackLock());
        InflightMarker::clearForeignMarkersNaming (loadedDescription.name, loadedDescription.fileOrIdentifier);
    }
    if (callback != nullptr)
        callback (success, message);
}

// Takes the path by value because the thread outlives the call that started it. Asks each format
// directly, then tries again through KnownPluginList, and posts either a load or a failure to the
// message thread.
void SynthHost::scanFileAndLoad (juce::String path, LoadCallback callback, std::uint64_t generation)
{
    if (! alive->load (std::memory_order_acquire))
        return;

    // A request overtaken while it waits here still scans and fills the cache; only its posted
    // step is dropped.
    const std::lock_guard<std::mutex> lock (binaryScanMutex);
    appendLoadBreadcrumb ("[0b] No cached description - scanning binary IN-PROCESS (unguarded on this OS): " + path);

    juce::OwnedArray<juce::PluginDescription> found;
    const auto formats = formatManager.getFormats();

    // An exception ends this pass for the remaining formats as well; the second pass then runs if
    // nothing was found.
    try
    {
        for (auto* format : formats)
        {
            format->findAllTypesForFile (found, path);
            if (! found.isEmpty())
                break;
        }
    }
    catch (...)
    {
    }

    if (found.isEmpty())
    {
        try
        {
            for (auto* format : formats)
            {
                // A new, empty list for each format, so no earlier result or blacklist entry can
                // hold back the scan.
                juce::KnownPluginList list;
                list.scanAndAddFile (path, false, found, *format);
                if (! found.isEmpty())
                    break;
            }
        }
        catch (...)
        {
        }
    }

    // A log that has [0b] but not this line shows that the scan never returned.
    appendLoadBreadcrumb ("[0c] Binary scan survived - " + juce::String (found.size()) + " description(s)");

    if (found.isEmpty())
    {
        postFailureStep (noPluginsFoundMessage (path), std::move (callback), generation);
        return;
    }

    // Only the first description is used and cached, even if the file holds several. It is copied
    // because the array deletes its elements on return.
    auto description = std::make_shared<const juce::PluginDescription> (*found.getFirst());
    if (alive->load (std::memory_order_acquire))
    {
        storeCachedDescription (path, *description);
        postLoadStep (description, std::move (callback), path, generation);
    }
}
