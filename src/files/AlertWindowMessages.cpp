/*
 * Shows warnings and notices in message boxes that return at once, so callers carry on before the
 * user has answered, and forwards toasts.
 */
#include "files/AlertWindowMessages.h"

#include <juce_gui_basics/juce_gui_basics.h>

void AlertWindowMessages::warn (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

void AlertWindowMessages::inform (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message);
}

void AlertWindowMessages::toast (const juce::String& title, const juce::String& message)
{
    // An empty std::function throws when called, hence the test.
    if (showToast)
        showToast (title, message);
}
