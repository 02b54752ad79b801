// Side panels: the Design panel's slider value texts and the grid tone of a slider position.
#include "pianoroll/core/PercentText.h"
#include "pianoroll/panels/DesignSliderTexts.h"

#include "pianoroll/core/PianoRollEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kToneDeadZone = 0.05f, kNoTone = 0.005f, kPointOff = 0.5f, kThinnestPx = 1.5f;
} // namespace

namespace DesignSliderTexts
{
float gridToneAt (float fraction)
{
    const float tone = 2.0f * juce::jlimit (0.0f, 1.0f, fraction) - 1.0f;
    return std::abs (tone) < kToneDeadZone ? 0.0f : tone;
}

juce::String gridTone (float tone)
{
    if (std::abs (tone) < kNoTone)
        return "Theme";
    // std::round takes halves away from zero, so +12.5 reads 13 and -12.5 reads -13.
    return (tone > 0.0f ? "+" : "") + juce::String ((int) std::round (tone * 100.0f)) + (tone > 0.0f ? " white" : " black");
}

juce::String pointSize (float size)
{
    return size < kPointOff ? juce::String ("Off") : juce::String ((int) size) + "px";
}

juce::String noteThickness (float factor, float rowHeight)
{
    return formatPercent (factor) + "  (" + juce::String (std::max (factor * rowHeight, kThinnestPx), 2) + "px)";
}
} // namespace DesignSliderTexts
