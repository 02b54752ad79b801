// SynthHost: the "HostedPlugin" element of the plug-in state, its asynchronous restore, the
// recent-files list, the raw state dump and the default preset.
#include "hosting/SynthHost.h"

#include "platform/WholeFileWriter.h"

namespace
{
    const char* const kElementTag = "HostedPlugin";
    const char* const kFilePathKey = "filePath";
    const char* const kDescriptionTag = "PLUGIN";
    // Second spelling accepted on reading. Tag lookup is case-sensitive, so each spelling needs
    // its own search.
    const char* const kLowerCaseDescriptionTag = "plugin";
    const char* const kPluginStateTag = "PluginState";
    const char* const kRecentPathsTag = "RecentPaths";
    const char* const kRecentPathTag = "Path";
    // This and the two words below are compared with lower-cased names, so they must stay in lower
    // case.
    const char* const kDefaultPresetTarget = "vital";
    const char* const kMpeWord = "mpe";
    const char* const kEnableWord = "enable";
    constexpr float kSwitchOnThreshold = 0.5f;
    constexpr float kSwitchedOn = 1.0f;

    /** The instance's state calls belong to the message thread (the framework takes the message
        manager lock inside them). Taking that lock before the host lock keeps one lock order on
        every thread: the message thread itself takes the host lock only inside its callbacks. */
    std::unique_ptr<juce::MessageManagerLock> lockMessageThreadIfElsewhere()
    {
        // A null result means no lock is needed: either there is no message manager or this
        // already is its thread.
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || juce::MessageManager::existsAndIsCurrentThread())
            return nullptr;
        return std::make_unique<juce::MessageManagerLock>();
    }
}

// Saves from one of two sources: the element still being restored, or the live instrument; with
// neither, only the recent files are written. The message thread lock, if taken, is held until
// return. waitForAudioThread is paired with republishPlugin, so an early return between them must
// not skip the second.
std::unique_ptr<juce::XmlElement> SynthHost::createStateXml()
{
    const auto messageThreadLock = lockMessageThreadIfElsewhere();
    waitForAudioThread();

    auto element = std::make_unique<juce::XmlElement> (kElementTag);
    {
        const juce::ScopedLock lock (graph.getCallbackLock());
        // A restored instrument still on its way in: a project saved now must reopen with it.
        const bool restorePending = elementBeingRestored != nullptr && loadPending.load (std::memory_order_acquire)
                                    && isGenerationCurrent (restoreGeneration);
        // loadPending alone is not enough: a file load that overtakes a restore sets it too while
        // the old element is still stored. The generation check tells the two apart.
        if (restorePending)
        {
            if (elementBeingRestored->hasAttribute (kFilePathKey))
                element->setAttribute (kFilePathKey, elementBeingRestored->getStringAttribute (kFilePathKey));
            // Children are copied because addChildElement takes ownership and the saved element is
            // still needed by the restore.
            for (const auto* tag : { kLowerCaseDescriptionTag, kDescriptionTag, kPluginStateTag })
                if (const auto* child = elementBeingRestored->getChildByName (tag))
                    element->addChildElement (new juce::XmlElement (*child));
        }
        else if (pluginNode != nullptr)
        {
            if (! filePath.isEmpty())
                element->setAttribute (kFilePathKey, filePath);

            if (auto description = loadedDescription.createXml())
                element->addChildElement (description.release());

            juce::MemoryBlock state;
            if (auto* instance = nodeInstance())
                instance->getStateInformation (state);
            // An empty state writes no child, and a later restore then leaves the instrument as it
            // was created. The text is JUCE's own base64 variant, which
            // MemoryBlock::fromBase64Encoding reads back.
            if (state.getSize() > 0)
                element->createNewChildElement (kPluginStateTag)->addTextElement (state.toBase64Encoding());
        }

        // An empty list writes no element, so restoring such a state keeps whatever list the host
        // already has.
        if (! recentPaths.isEmpty())
        {
            auto* recent = element->createNewChildElement (kRecentPathsTag);
            for (const auto& path : recentPaths)
                recent->createNewChildElement (kRecentPathTag)->addTextElement (path);
        }
    }

    republishPlugin();
    return element;
}

// Can be called on any thread. The recent files are taken over at once; the instrument is loaded
// later on the message thread. An element without a description unloads the current instrument,
// while an unreadable or refused one leaves it alone.
void SynthHost::restoreFromState (const juce::XmlElement& element)
{
    if (element.getTagName() != kElementTag)
        return;

    if (const auto* recent = element.getChildByName (kRecentPathsTag))
    {
        const juce::ScopedLock lock (graph.getCallbackLock());
        recentPaths.clear();
        for (const auto* child : recent->getChildIterator())
        {
            const auto path = child->getAllSubText().trim();
            if (path.isNotEmpty())
                recentPaths.add (path);
        }
    }

    const auto savedFile = element.getStringAttribute (kFilePathKey);

    const auto* descriptionXml = element.getChildByName (kLowerCaseDescriptionTag);
    if (descriptionXml == nullptr)
        descriptionXml = element.getChildByName (kDescriptionTag);

    if (descriptionXml == nullptr)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            unloadPlugin();
            return;
        }

        // Off the message thread the plug-in's editor cannot be closed first, and freeing a
        // plug-in whose editor still exists crashes: the unload itself runs on the message thread.
        cancelPendingLoads();
        // Read after the cancel and not advanced, so any request made later moves the counter on
        // and the posted unload is dropped instead of removing a newer instrument.
        const auto generation = loadGeneration.load (std::memory_order_acquire);
        juce::MessageManager::callAsync ([this, share = alive, generation]
        {
            if (share->load (std::memory_order_acquire) && isGenerationCurrent (generation))
                unloadPlugin();
        });
        return;
    }

    auto description = std::make_shared<juce::PluginDescription>();
    if (! description->loadFromXml (*descriptionXml))
        return;
    if (savedFile.isNotEmpty())
        description->fileOrIdentifier = savedFile;

    // This return and the one above come before the generation is advanced, so a load already in
    // progress carries on.
    if (InflightMarker::refusesRestore (description->name, description->fileOrIdentifier))
        return;

    // The caller's element may be gone when the load runs, so one shared copy serves both the
    // queued steps and createStateXml.
    auto savedElement = std::make_shared<const juce::XmlElement> (element);
    const auto generation = loadGeneration.fetch_add (1, std::memory_order_acq_rel) + 1;
    {
        // The element and its generation change together under the lock that createStateXml holds
        // when it compares them.
        const juce::ScopedLock lock (graph.getCallbackLock());
        elementBeingRestored = savedElement;
        restoreGeneration = generation;
    }
    loadPending.store (true, std::memory_order_release);
    // Tells insertPluginNode to skip the default preset; that method resets the flag.
    restoringState.store (true, std::memory_order_release);

    juce::MessageManager::callAsync ([this, share = alive, generation, description, savedElement]
    {
        if (! share->load (std::memory_order_acquire) || ! isGenerationCurrent (generation))
            return;

        loadPlugin (*description, generation, [this, share, generation, savedElement] (bool success, const juce::String&)
        {
            if (! share->load (std::memory_order_acquire) || ! isGenerationCurrent (generation))
                return;

            juce::MemoryBlock state;
            const auto* stateXml = savedElement->getChildByName (kPluginStateTag);
            // The state is applied only after a successful load and only if the text decodes;
            // otherwise the instrument keeps its initial settings.
            if (success && stateXml != nullptr && state.fromBase64Encoding (stateXml->getAllSubText()))
            {
                waitForAudioThread();
                graph.suspendProcessing (true);
                {
                    const juce::ScopedLock lock (graph.getCallbackLock());
                    // Checked again under the lock because another thread can start a newer
                    // restore while this one waits, and this state must not be applied on its
                    // behalf.
                    if (isGenerationCurrent (generation))
                        if (auto* instance = nodeInstance())
                            instance->setStateInformation (state.getData(), (int) state.getSize());
                }
                graph.suspendProcessing (false);
                republishPlugin();
            }

            // After being overtaken, the element and the flag belong to the newer request and are
            // left alone. Until they are cleared here, createStateXml keeps saving the original
            // element instead of a half-restored instrument.
            if (isGenerationCurrent (generation))
            {
                {
                    const juce::ScopedLock lock (graph.getCallbackLock());
                    elementBeingRestored.reset();
                }
                loadPending.store (false, std::memory_order_release);
            }
        });
    });
}

// Writes the instrument's raw bytes without any XML around them. Returns false with no instrument,
// an empty state or a failed write.
bool SynthHost::writePluginStateToFile (const juce::File& file)
{
    waitForAudioThread();

    bool written = false;
    {
        const juce::ScopedLock lock (graph.getCallbackLock());
        juce::MemoryBlock state;
        if (auto* instance = nodeInstance())
            instance->getStateInformation (state);
        if (state.getSize() > 0)
            written = writeWholeFile (file, state.getData(), state.getSize());
    }

    republishPlugin();
    return written;
}

// Moves a known path to the front instead of listing it twice: adding b to a, b, c gives b, a, c.
// The comparison is exact, including case. Returns the new length.
int SynthHost::addRecentPath (const juce::String& path)
{
    const juce::ScopedLock lock (graph.getCallbackLock());
    // Runs backwards so that a removal does not shift entries still to be checked.
    for (int i = recentPaths.size(); --i >= 0;)
        if (recentPaths[i] == path)
            recentPaths.remove (i);

    recentPaths.insert (0, path);
    while (recentPaths.size() > kMaxRecentPaths)
        recentPaths.remove (recentPaths.size() - 1);
    return recentPaths.size();
}

// Needs pluginNode to be set already, since it reaches the instrument through nodeInstance.
void SynthHost::applyDefaultPreset (const juce::String& pluginName)
{
    auto* instance = nodeInstance();
    if (instance == nullptr || ! pluginName.toLowerCase().contains (kDefaultPresetTarget))
        return;

    // The synth's default patch is not shipped with this build; only its MPE switch is turned on.
    for (auto* parameter : instance->getParameters())
    {
        const auto name = parameter->getName (kMaxParameterNameLength).toLowerCase();
        // Both words may appear anywhere in the name, so "MPE Enabled" matches.
        if (name.contains (kMpeWord) && name.contains (kEnableWord))
        {
            // A switch that is already on is not set again, so no needless change is announced.
            // The search ends at the first match either way.
            if (parameter->getValue() < kSwitchOnThreshold)
                parameter->setValueNotifyingHost (kSwitchedOn);
            break;
        }
    }
}
