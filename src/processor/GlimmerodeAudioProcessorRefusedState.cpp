// GlimmerodeAudioProcessor: a state the host hands over that the restore does not take. The
// instance keeps its project; the reason goes to the diagnostic log at once and waits for the
// editor, which may not be open while a host loads a project.
#include "processor/GlimmerodeAudioProcessor.h"

#include "platform/BoundedDocuments.h"
#include "settings/DiagnosticLog.h"

#include <algorithm>
#include <iterator>

namespace
{
    // The two root tags the restore takes (an earlier version wrote the second).
    const char* const kAcceptedRootTags[] = { "Glimmerode", "Brevallo" };
    constexpr int kMaxQuotedTagChars = 40;
}

juce::String GlimmerodeAudioProcessor::describeUnreadableState (const void* data, size_t numBytes)
{
    try
    {
        if (const auto framing = BoundedDocuments::describeBinaryXmlFraming (data, numBytes); framing.isNotEmpty())
            return framing;

        juce::String refusal;
        const auto document = BoundedDocuments::parseXmlFromBinary (data, numBytes, refusal);
        if (document == nullptr)
            return refusal.isNotEmpty() ? refusal : juce::String ("It cannot be read");
        // Exactly these names, as the restore takes them: the framework's tag test ignores case.
        if (std::none_of (std::begin (kAcceptedRootTags), std::end (kAcceptedRootTags),
                          [&document] (const char* tag) { return document->getTagName() == tag; }))
            return "Its document is <" + document->getTagName().substring (0, kMaxQuotedTagChars) + ">, not a Glimmerode state";
        return {};
    }
    catch (...)
    {
        return "It cannot be read";
    }
}

void GlimmerodeAudioProcessor::reportRefusedHostState (const void* data, int sizeInBytes)
{
    // An empty state is what a host gives for a fresh instance; there is nothing to refuse.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto reason = describeUnreadableState (data, (size_t) sizeInBytes);
    if (reason.isEmpty())
        reason = "It cannot be read";

    DiagnosticLog::instance().writeString ("Host state refused (" + juce::String (sizeInBytes) + " bytes): " + reason);
    const std::lock_guard<std::mutex> guard (refusedHostStateMutex);
    refusedHostStateNotice = reason;
}

juce::String GlimmerodeAudioProcessor::takeRefusedHostStateNotice()
{
    const std::lock_guard<std::mutex> guard (refusedHostStateMutex);
    return std::exchange (refusedHostStateNotice, {});
}
