// The trigger cues and trigger modulation routes in the plug-in state document: the routes as
// numbered root attributes with a curve element each, the cues as the "TriggerCues" element.
#pragma once

#include "processor/TriggerCue.h"
#include "engine/TriggerModRoute.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace StateTriggerElements
{
    /** The most routes a document restores. */
    static constexpr int kMaxRoutes = 16;

    /** "triggerModRoute" followed by the route's index. */
    juce::String routePrefix (int index);

    /** Sets the route's eleven attributes on the root and, when its curve has more than one
        point, adds its "Curve" element right after. The label is not stored. */
    void writeRoute (juce::XmlElement& root, int index, const TriggerModRoute& route);

    /** The routes of the document, from whichever of the three key generations it carries (the
        current count, the four fixed routes, or the three switches); none when it has none. Each
        route has at least the default curve. */
    std::vector<TriggerModRoute> readRoutes (const juce::XmlElement& root);

    /** A new "TriggerCues" element with one "Cue" per cue (owned by the caller). */
    std::unique_ptr<juce::XmlElement> writeCues (const std::vector<TriggerCue>& cues);

    /** The "Cue" children, at most `maxCues`, each from the cue defaults. */
    std::vector<TriggerCue> readCues (const juce::XmlElement& element, int maxCues);
}
