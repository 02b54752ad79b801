// The "CCLanes" element of the plug-in state document: the controller lanes with their points and
// LFO spans, in list order.
#pragma once

#include "model/CCLane.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace StateLaneElement
{
    /** A new "CCLanes" element holding the lanes (owned by the caller). */
    std::unique_ptr<juce::XmlElement> write (const std::vector<CCLane>& lanes);

    /** The lanes of a "CCLanes" element: its "CCLane" children, every missing key at its default. */
    std::vector<CCLane> read (const juce::XmlElement& element);
}
