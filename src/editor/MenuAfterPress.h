// A pop-up menu opened by a press in the header, shown once the work that the same press queued
// has run. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Builds and shows the menu on a later turn of the message loop, while the owner still exists.
    The press that asks for it may have closed another pop-up (a combo box's list, a menu of
    another window); such a pop-up finishes through callbacks queued behind the press, and a
    combo box's callback dismisses every open menu, which would take a menu shown at once with
    it. The result goes to onResult only while the owner exists (0: dismissed). */
void showMenuAfterPress (juce::Component& owner, std::function<juce::PopupMenu()> build,
                         std::function<juce::PopupMenu::Options()> options, std::function<void (int)> onResult);
