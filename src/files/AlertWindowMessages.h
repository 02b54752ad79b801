// The real user messages: the framework's asynchronous message boxes, and the piano roll's toast
// reached through a function that the editor installs.
#pragma once

#include "files/UserMessages.h"

#include <functional>

class AlertWindowMessages : public UserMessages
{
public:
    void warn (const juce::String& title, const juce::String& message) override;
    void inform (const juce::String& title, const juce::String& message) override;
    /** Calls showToast when installed; nothing otherwise. */
    void toast (const juce::String& title, const juce::String& message) override;

    /** The roll's toast (PianoRollEditor::showToast), installed by the editor. */
    std::function<void (const juce::String& title, const juce::String& message)> showToast;
};
