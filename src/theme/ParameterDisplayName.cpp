#include "theme/ParameterDisplayName.h"

#include "processor/GlimmerodeAudioProcessor.h"

juce::String parameterDisplayName (const GlimmerodeAudioProcessor& processor, int index)
{
    const auto* parameter = processor.getMappableParameter (index);
    if (parameter == nullptr || ! parameter->isMapped())
        return {};

    const auto& name = parameter->getTargetName();
    return name.isNotEmpty() ? name : MappableParameter::defaultNameForIndex (index);
}
