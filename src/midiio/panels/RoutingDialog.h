// The "MIDI Settings" card, laid over the whole editor. Only its place in the editor exists so far:
// its ports, modes and ranges come with the MIDI settings dialog.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RoutingDialog : public juce::Component
{
};
