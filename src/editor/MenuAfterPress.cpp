/*
 * Queues the menu through callAsync and tests a SafePointer both before building it and before
 * reporting, since the owner can be deleted during either wait.
 */
#include "editor/MenuAfterPress.h"

void showMenuAfterPress (juce::Component& owner, std::function<juce::PopupMenu()> build,
                         std::function<juce::PopupMenu::Options()> options, std::function<void (int)> onResult)
{
    juce::Component::SafePointer<juce::Component> safe (&owner);
    juce::MessageManager::callAsync ([safe, build = std::move (build), options = std::move (options), onResult = std::move (onResult)]
    {
        if (safe == nullptr)
            return;

        // Both functions run in this later turn, so the menu shows the state of that moment.
        build().showMenuAsync (options(), [safe, onResult] (int result)
        {
            if (safe != nullptr)
                onResult (result);
        });
    });
}
