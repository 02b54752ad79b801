// An expression colour gradient that the roll's Note Design panel saved by name; the processor
// keeps the list for the plug-in state document and the editor mirrors it into the roll.
#pragma once

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <vector>

struct SavedExpressionGradient
{
    juce::String name;
    std::vector<GradientStop> stops;
};
