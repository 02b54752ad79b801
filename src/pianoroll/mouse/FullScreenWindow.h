// Whether the roll's window is full screen, for the settings panel's window switches.
#pragma once

namespace juce { class Component; }

/** Whether the window that holds the component is full screen; false for no component. */
bool isTopLevelWindowFullScreen (const juce::Component* component);
