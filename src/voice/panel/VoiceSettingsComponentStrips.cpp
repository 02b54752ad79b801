// Voice settings panel: the meters' and strips' read-outs (times and durations as the strips show
// them).
#include "voice/panel/VoiceSettingsComponent.h"

#include <cmath>
#include <cstdio>

juce::String VoiceSettingsComponent::formatMinutesSeconds (double seconds)
{
    // Rounded to tenths before the minutes are split off, so 59.96 s reads 1:00.0 rather than 0:60.0.
    const auto tenths = (juce::int64) std::llround (juce::jmax (0.0, std::isfinite (seconds) ? seconds : 0.0) * 10.0);
    const auto minutes = tenths / 600;
    const auto rest = (double) (tenths - minutes * 600) / 10.0;
    return juce::String (minutes) + ":" + juce::String (rest, 1).paddedLeft ('0', 4);
}

juce::String VoiceSettingsComponent::formatMilliseconds (double ms)
{
    return juce::String (ms, 1) + " ms";
}

juce::String VoiceSettingsComponent::formatRollZoom (float semitones)
{
    // Six significant digits, trailing zeros dropped: wheel steps of x0.8 leave long fractions.
    char text[32];
    std::snprintf (text, sizeof (text), "%g", (double) semitones);
    return text;
}
