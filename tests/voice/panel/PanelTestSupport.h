// What the voice settings panel's tests share: an editor on a real processor (folders redirected,
// UI scale 100 %), the panel opened through the editor's own window, ticks of the panel's timer,
// and painting into images.
#pragma once

#include "editor/EditorTestSupport.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoiceSettingsWindow.h"

namespace paneltest
{
using namespace editortest;

inline void pumpMessages (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** The panel painted with the window's background under it, as the window shows it. */
inline juce::Image paintPanel (juce::Component& panel)
{
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (VoiceSettingsWindow::kBackground));
    panel.paintEntireComponent (g, true);
    return image;
}

class PanelFixture : public EditorFixture
{
protected:
    void TearDown() override
    {
        if (editor != nullptr)
            editor->closeVoiceSettingsWindow();
        pumpMessages (5);
        EditorFixture::TearDown();
    }

    /** The editor's voice window opened as the microphone button's right click does, and its panel. */
    VoiceSettingsComponent& openPanel()
    {
        if (editor == nullptr)
            openEditor();
        editor->showVoiceSettingsDialog();
        auto* panel = editor->getVoiceSettingsWindow()->getPanel();
        EXPECT_NE (panel, nullptr);
        return *panel;
    }

    /** The panel on TRIG with "Triggers active" on, so the pad grid and the pad editor are laid out. */
    VoiceSettingsComponent& openTrigTab()
    {
        auto& p = openPanel();
        p.triggersActiveToggle.setToggleState (true, juce::dontSendNotification);
        p.setActiveTab (VoiceSettingsComponent::tabTrig);
        return p;
    }

    VoiceEngine& engine() { return processor->getVoiceEngine(); }

    /** Every message the audio thread would take from the timed ring now. */
    std::vector<juce::MidiMessage> drainTimedMidi()
    {
        auto& out = processor->getBlockMidiOut();
        out.clear();
        processor->drainTimedRing ({});
        std::vector<juce::MidiMessage> messages;
        for (const auto metadata : out)
            messages.push_back (metadata.getMessage());
        return messages;
    }
};
} // namespace paneltest
