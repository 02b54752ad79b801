// Painters that read the system pointer (getMouseXYRelative) rather than the last mouse event: a
// test cannot move the pointer without a display, so it moves the component under the pointer.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Places a component that has no parent so that the system pointer, wherever it is, lies over its
    local point `local`. */
inline void placeUnderPointer (juce::Component& component, juce::Point<int> local)
{
    const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    component.setTopLeftPosition (pointer - local);
}
