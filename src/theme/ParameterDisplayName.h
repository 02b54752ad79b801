#pragma once

#include <juce_core/juce_core.h>

class MappableParameter;

/** The label of a host parameter: the name given with its mapping, "Param " and the index plus
    one when that name is empty, and the empty text when the parameter is unmapped or missing
    (callers pass the processor's getMappableParameter, which is null out of range). Message
    thread. */
juce::String parameterDisplayName (const MappableParameter* parameter);
