// Which hosted plug-ins get a native child window, and the helpers that find a plug-in's own
// native window under its editor component, raise it and ask whether it holds the keyboard focus.
// The floating synth windows, the Synth page and the effect windows share them. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** Display mode of the "pluginHostingMode" setting: 1 Embedded never, 2 Native Window always;
    otherwise (Auto) the plug-ins whose lower-case name holds one of the known words that draw
    badly inside another window. */
bool usesNativePluginWindow (const juce::String& pluginName);

/** The native window of a component's peer, 0 without one. */
std::uintptr_t nativeHandleOf (const juce::Component& component);

/** The first native window below the component's peer whose top-left lies within 4 pixels of the
    component's top-left on screen; 0 when none does. */
std::uintptr_t findPluginChildWindow (const juce::Component& component);

/** Puts the plug-in's native window on top of its siblings, without activating it. */
void raisePluginChildWindow (const juce::Component& component);

/** True when the component's window tree is the one holding the keyboard focus and the focus sits
    in the plug-in's native window or below it. */
bool pluginChildWindowHasFocus (const juce::Component& component);
