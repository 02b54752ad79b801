// Closing the roll's floating child components (dialogs, text fields) from inside their own
// callbacks.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Takes the child off its parent and deletes it on a later turn of the message loop, so that a
    callback running inside the child may close it. */
void releaseChildComponentAsync (juce::Component& parent, std::unique_ptr<juce::Component> child);

/** Empties the slot the same way; nothing when it is empty. */
template <typename Child>
void releaseChildAsync (juce::Component& parent, std::unique_ptr<Child>& slot)
{
    if (slot != nullptr)
        releaseChildComponentAsync (parent, std::unique_ptr<juce::Component> (slot.release()));
}
