// The tag beside the Brush tip and the pitch-paint header: the pitch under it as text.
#pragma once

#include <juce_core/juce_core.h>

/** The Brush tip's tag: the nearest note's name and, 0.5 cents or more away from it, the signed
    cents and a cent sign (60.3 reads C5 +30 cents). */
juce::String brushStrokeTag (double pitch);
