#include "voice/panel/VoiceSettingsWindow.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "voice/panel/VoiceSettingsComponent.h"

VoiceSettingsWindow::VoiceSettingsWindow (GlimmerodeAudioProcessorEditor& owner)
    : juce::DocumentWindow ("Voice / Input Settings", juce::Colour (kBackground), juce::DocumentWindow::closeButton, true),
      editor (&owner)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new VoiceSettingsComponent (owner), true);
    setResizable (true, false);

    // The limits act when the user resizes; a window opened at a large UI scale may start above them.
    sizeLimits.setSizeLimits (kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    setConstrainer (&sizeLimits);

    setAlwaysOnTop (true);
    // Without any display there is nothing to centre on; the window keeps the framework's place.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        centreAroundComponent (&owner, getWidth(), getHeight());
    setVisible (true);
}

VoiceSettingsWindow::~VoiceSettingsWindow()
{
    editor = nullptr;
}

void VoiceSettingsWindow::closeButtonPressed()
{
    // The window goes on a later turn of the message loop, never from inside its own callback.
    auto owner = editor;
    juce::MessageManager::callAsync ([owner]
    {
        if (auto* e = owner.getComponent())
            e->closeVoiceSettingsWindow();
    });
}

VoiceSettingsComponent* VoiceSettingsWindow::getPanel() const
{
    return dynamic_cast<VoiceSettingsComponent*> (getContentComponent());
}
