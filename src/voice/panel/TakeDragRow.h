// The INPUT page's row that hands the last voice take out of the panel as a file. The panel lays
// it out beside "Trash"; the drag gesture joins it with the take handling.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VoiceTakeDragRow : public juce::Component
{
public:
    VoiceTakeDragRow() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceTakeDragRow)
};
