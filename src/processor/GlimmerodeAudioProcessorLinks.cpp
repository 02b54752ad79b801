// GlimmerodeAudioProcessor: the note link (editing another instance's notes) and the synth link
// (playing through a copy of another instance's instrument and bindings). Message thread only.
// Copies between two instances lock one note store at a time: the source's while copying, the
// destination's through its own mutators.
#include "processor/GlimmerodeAudioProcessorLinkSaveState.h"

#include "fx/MappableParameter.h"
#include "processor/InstanceLinkRegistry.h"

namespace
{
    bool isRegistered (GlimmerodeAudioProcessor* instance)
    {
        return instance != nullptr && InstanceLinkRegistry::instance().isRegistered (instance);
    }
}

//==================================================================================================
void GlimmerodeAudioProcessor::linkToInstance (GlimmerodeAudioProcessor* other)
{
    if (other == this || ! isRegistered (other))
        return;

    if (other->noteLinkTarget == this)
    {
        linkRefused.store (true, std::memory_order_release);
        return;
    }

    if (linkSaveState == nullptr)
        linkSaveState = std::make_unique<LinkSaveState>();

    if (linkSaveState->savedNotes.empty() && noteLinkTarget == nullptr)
        linkSaveState->savedNotes = noteSequence.getNotes();

    const auto copied = other->noteSequence.getNotes();
    replaceNotesAsOneEdit (noteSequence, copied);
    linkedNotesVersion = static_cast<std::int64_t> (noteSequence.getNotesVersion());
    noteLinkTarget = other;
}

void GlimmerodeAudioProcessor::pushNotesToLinkedInstance()
{
    if (! isRegistered (noteLinkTarget))
        return;

    const auto copied = noteSequence.getNotes();
    replaceNotesAsOneEdit (noteLinkTarget->noteSequence, copied);
    linkedNotesVersion = static_cast<std::int64_t> (noteSequence.getNotesVersion());
}

void GlimmerodeAudioProcessor::unlinkInstance()
{
    // A synth link alone keeps a save state without notes: restoring those would empty the sketch.
    if (linkSaveState == nullptr || noteLinkTarget == nullptr)
        return;

    pushNotesToLinkedInstance();

    replaceNotesAsOneEdit (noteSequence, linkSaveState->savedNotes);
    linkSaveState->savedNotes.clear();
    noteLinkTarget = nullptr;
    linkedNotesVersion = 0;

    if (synthLinkTarget == nullptr)
        linkSaveState.reset();
}

void GlimmerodeAudioProcessor::replaceNotesAsOneEdit (NoteSequence& sequence, const std::vector<NoteData>& notes)
{
    // A link or unlink is one edit of the destination: one undo step, one publication.
    sequence.pushUndoSnapshot();
    sequence.replaceAllNotes (notes);
}

//==================================================================================================
void GlimmerodeAudioProcessor::linkSynthToInstance (GlimmerodeAudioProcessor* other)
{
    if (other == this || ! isRegistered (other))
        return;

    if (other->synthLinkTarget == this)
    {
        linkRefused.store (true, std::memory_order_release);
        return;
    }

    if (linkSaveState == nullptr)
        linkSaveState = std::make_unique<LinkSaveState>();

    auto& saved = *linkSaveState;
    if (saved.savedInstrument == nullptr && saved.savedMappings.empty())
    {
        saved.savedInstrument = synthHost.createStateXml();
        saved.savedUseBuiltInSynth = useBuiltInSynth.load (std::memory_order_acquire);
        saved.savedUseSamplerMode = useSamplerMode.load (std::memory_order_acquire);

        // Every binding is kept as it is, effect-slot parameters and mixes included, so that the
        // unlink can put each one back exactly.
        saved.savedMappings.assign ((size_t) kNumMappableParameters, {});
        for (int i = 0; i < kNumMappableParameters; ++i)
            if (const auto* param = getMappableParameter (i))
                saved.savedMappings[(size_t) i] = { param->getTargetParameterIndex(), param->getTargetName(), param->getTargetSource() };
    }

    if (auto otherInstrument = other->synthHost.createStateXml())
    {
        useBuiltInSynth.store (other->useBuiltInSynth.load (std::memory_order_acquire), std::memory_order_release);
        useSamplerMode.store (other->useSamplerMode.load (std::memory_order_acquire), std::memory_order_release);

        if (! other->useBuiltInSynth.load (std::memory_order_acquire))
        {
            try
            {
                synthHost.unloadPlugin();
                synthHost.restoreFromState (*otherInstrument);
            }
            catch (...)
            {
                // No link forms, and none that was there stays: the instance gets back what it set
                // aside, as an unlink gives it.
                unlinkSynth();
                return;
            }
        }
    }

    // The other instance's instrument bindings come along; its effect-slot bindings name slots of
    // its own chain, so they are not copied.
    for (int i = 0; i < kNumMappableParameters; ++i)
    {
        const auto* theirs = other->getMappableParameter (i);
        if (theirs != nullptr && theirs->isMapped() && theirs->getTargetSource() == MappableParameter::kSourceInstrument)
            setParameterMapping (i, theirs->getTargetParameterIndex(), theirs->getTargetName(), MappableParameter::kSourceInstrument);
        else
            clearParameterMapping (i);
    }

    synthLinkTarget = other;
}

void GlimmerodeAudioProcessor::unlinkSynth()
{
    if (linkSaveState == nullptr || (linkSaveState->savedInstrument == nullptr && linkSaveState->savedMappings.empty()))
        return;

    restoreOwnInstrument();

    auto& saved = *linkSaveState;
    const int count = juce::jmin (kNumMappableParameters, (int) saved.savedMappings.size());
    for (int i = 0; i < count; ++i)
    {
        const auto& mapping = saved.savedMappings[(size_t) i];
        if (mapping.target == MappableParameter::kTargetUnbound)
            clearParameterMapping (i);
        else
            setParameterMapping (i, mapping.target, mapping.name, mapping.source);
    }

    saved.savedInstrument.reset();
    saved.savedMappings.clear();
    synthLinkTarget = nullptr;

    if (noteLinkTarget == nullptr)
        linkSaveState.reset();
}

void GlimmerodeAudioProcessor::restoreOwnInstrument()
{
    auto& saved = *linkSaveState;
    useBuiltInSynth.store (saved.savedUseBuiltInSynth, std::memory_order_release);
    useSamplerMode.store (saved.savedUseSamplerMode, std::memory_order_release);

    if (saved.savedUseBuiltInSynth)
        return;

    synthHost.unloadPlugin();
    if (saved.savedInstrument != nullptr)
    {
        try
        {
            synthHost.restoreFromState (*saved.savedInstrument);
        }
        catch (...)
        {
            // The own instrument cannot come back; the instance stays without a hosted instrument.
        }
    }
}

const std::vector<NoteData>& GlimmerodeAudioProcessor::getSavedOwnNotes() const noexcept
{
    static const std::vector<NoteData> none;
    return linkSaveState != nullptr && noteLinkTarget != nullptr ? linkSaveState->savedNotes : none;
}
