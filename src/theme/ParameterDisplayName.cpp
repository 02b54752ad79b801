/*
 * Picks a mapped parameter's label: its target name, or the default for its index when that is
 * empty.
 */
#include "theme/ParameterDisplayName.h"

#include "fx/MappableParameter.h"

juce::String mappedParameterDisplayName (const MappableParameter* parameter)
{
    if (parameter == nullptr || ! parameter->isMapped())
        return {};

    const auto& name = parameter->getTargetName();
    return name.isNotEmpty() ? name : MappableParameter::defaultNameForIndex (parameter->getIndex());
}
