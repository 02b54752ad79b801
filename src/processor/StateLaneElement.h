// The "CCLanes" element of the plug-in state document: the controller lanes with their points and
// LFO spans, in list order.
#pragma once

#include "model/CCLane.h"
#include "processor/StateElementWriters.h"
#include "processor/StateTextElement.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace StateLaneElement
{
    /** Writes the "CCLanes" element holding the lanes. */
    void write (StateTextWriter& writer, const std::vector<CCLane>& lanes);

    /** The lanes of a "CCLanes" element: its "CCLane" children, every missing key at its default. */
    std::vector<CCLane> read (const juce::XmlElement& element);
    std::vector<CCLane> read (const StateTextElement& element);
}
