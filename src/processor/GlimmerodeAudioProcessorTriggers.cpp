// GlimmerodeAudioProcessor: publication of the trigger cues and modulation routes to the audio
// thread as immutable, versioned snapshots, and reclamation of the retired ones. Message thread.
#include "processor/GlimmerodeAudioProcessor.h"

void GlimmerodeAudioProcessor::refreshTriggerSnapshots()
{
    if ((int) triggerCues.size() > kMaxTriggerCues)
        triggerCues.resize ((size_t) kMaxTriggerCues);

    publishTriggerCues();
    publishTriggerModRoutes();
}

void GlimmerodeAudioProcessor::publishTriggerCues()
{
    auto snapshot = std::make_shared<PublishedTriggerCues>();
    snapshot->version = triggerCueSnapshots.advanceVersion();
    const auto count = juce::jmin (triggerCues.size(), (size_t) kMaxTriggerCues);
    for (size_t i = 0; i < count; ++i)
        snapshot->cues[i] = triggerCues[i];   // every field but the name
    snapshot->count = count;

    triggerCueSnapshots.publish (std::move (snapshot));
}

void GlimmerodeAudioProcessor::publishTriggerModRoutes()
{
    auto snapshot = std::make_shared<PublishedTriggerModRoutes>();
    snapshot->version = triggerModRouteSnapshots.advanceVersion();
    snapshot->routes = triggerModRoutes;

    triggerModRouteSnapshots.publish (std::move (snapshot));
}

void GlimmerodeAudioProcessor::releaseRetiredTriggerCues()
{
    triggerCueSnapshots.releaseRetired();
}

void GlimmerodeAudioProcessor::releaseRetiredTriggerModRoutes()
{
    triggerModRouteSnapshots.releaseRetired();
}
