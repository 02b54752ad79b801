// The roll's percent texts, as the design panels' sliders show them.
#pragma once

#include <juce_core/juce_core.h>

/** x x 100 with one decimal below 0.1, else its integer part, followed by "%". */
juce::String formatPercent (float x);
