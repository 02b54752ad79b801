/*
 * Checks which text stands for a parameter: the name its mapping carries, or its number where a
 * mapping has no name, including indices at and beyond the ends of the range.
 */
#include "fx/MappableParameter.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ParameterDisplayName.h"

#include <gtest/gtest.h>

TEST (ParameterDisplayName, namesOnlyMappedParametersAndFallsBackToTheParameterNumber)
{
    GlimmerodeAudioProcessor processor;
    processor.getMappableParameter (4)->setMapping (7, {}, -1);
    processor.getMappableParameter (9)->setMapping (0, "Cutoff", 1);
    processor.getMappableParameter (11)->setMapping (MappableParameter::kTargetEffectMix, "Reverb Mix", 2);
    processor.getMappableParameter (100)->clearMapping();

    // Index 4 is mapped without a name, so its number is shown, counted from one: 4 + 1 = 5.
    const std::pair<int, const char*> cases[] {
        { 4, "Param 5" }, { 9, "Cutoff" }, { 11, "" }, { 100, "" }, { 127, "" }, { 128, "" }, { -1, "" },
    };
    for (const auto& [index, expected] : cases)
        EXPECT_EQ (parameterDisplayName (processor, index), expected) << index;

    processor.getMappableParameter (9)->clearMapping();
    EXPECT_EQ (parameterDisplayName (processor, 9), "");
}
