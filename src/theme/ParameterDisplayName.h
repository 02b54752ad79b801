#pragma once

#include <juce_core/juce_core.h>

class MappableParameter;

/** The label of one mappable parameter: the name given with its mapping, "Param " and the index
    plus one when that name is empty, and the empty text when it is unmapped or missing. */
juce::String mappedParameterDisplayName (const MappableParameter* parameter);

/** The label of the processor's host parameter `index` as mappedParameterDisplayName gives it; the
    empty text for an index outside 0..127. Message thread. Any type with the audio processor's
    getMappableParameter serves, which keeps this layer free of the processor. */
template <typename Processor>
juce::String parameterDisplayName (const Processor& processor, int index)
{
    if (index < 0 || index > 127)
        return {};
    return mappedParameterDisplayName (processor.getMappableParameter (index));
}
