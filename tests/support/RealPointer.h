// The pointer moved as a person moves it over a component shown in a real window.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace glimmerode::testing
{
/** The real pointer put at a point of a component, and its window handed the move as the window
    system hands it one. */
inline void movePointerTo (juce::Component& c, juce::Point<float> p)
{
    const auto onScreen = c.localPointToGlobal (p);
    juce::Desktop::setMousePosition (onScreen.roundToInt());
    if (auto* peer = c.getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (onScreen), juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
}
} // namespace glimmerode::testing
