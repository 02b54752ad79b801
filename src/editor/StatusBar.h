// The editor window's status bar. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one-line hint strip: a message, optionally behind a short title or a small icon; text
    before a first "|" is drawn as a bold accent key. New messages show at once, cleared ones
    fade out over the editor's ticks. Ignores the mouse. */
class StatusBar : public juce::Component
{
public:
    static constexpr float kFadeInStep = 0.1f;
    static constexpr float kFadeOutStep = 0.06f;

    StatusBar();

    void showMessage (const juce::String& newTitle, const juce::String& newMessage, const juce::Image& newIcon);
    void clearMessage();
    /** One fade step; the editor calls it once per tick. */
    void advanceFade();
    void paint (juce::Graphics& g) override;

    juce::String title, message;
    juce::Image icon;
    float alpha = 0.0f;
    juce::String pendingMessage, pendingTitle;
    juce::Image pendingIcon;
};
