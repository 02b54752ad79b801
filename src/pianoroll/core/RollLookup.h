// Finding the roll again from a callback that outlived the call which set it up (menus, dialogs).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PianoRollEditor;

/** The roll a callback's weak reference points to, or null when it is gone or is no roll. */
PianoRollEditor* getPianoRollEditor (const juce::Component::SafePointer<juce::Component>& weak);
