// The "Voice / Input Settings" window: a resizable top-level window, always on top of the editor,
// whose only content is the voice settings panel. The editor owns it and keeps at most one; the
// close button hands the deletion back to the editor on a later message-loop turn, so the window
// is never deleted from inside its own callback. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GlimmerodeAudioProcessorEditor;
class VoiceSettingsComponent;

class VoiceSettingsWindow : public juce::DocumentWindow
{
public:
    static constexpr int kMinWidth = 440, kMaxWidth = 1000;
    static constexpr int kMinHeight = 520, kMaxHeight = 1600;
    static constexpr juce::uint32 kBackground = 0xff050508;

    /** Builds the window and a new panel for the editor, centred on the editor, and shows it. */
    explicit VoiceSettingsWindow (GlimmerodeAudioProcessorEditor& editor);
    ~VoiceSettingsWindow() override;

    void closeButtonPressed() override;

    /** The panel the window shows now (null once it is gone). */
    VoiceSettingsComponent* getPanel() const;

private:
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> editor;
    juce::ComponentBoundsConstrainer sizeLimits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceSettingsWindow)
};
