// The "Voice / Input Settings" window that hosts the voice settings panel. Only its place in the
// editor exists so far: the window and its panel come with the voice settings.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VoiceSettingsWindow : public juce::Component
{
};
