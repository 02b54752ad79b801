// The program's one yes/no question: a dark card in the middle of a dimmed full-window backdrop
// with a title, a message of up to two lines, a confirm button (accent, or red for a destructive
// question) with an "Enter" hint, and a cancel text button. The creator adds it as a full-size child,
// keeps the owning pointer and gets exactly one answer through onResult. Message thread.
#pragma once

#include "editor/CardKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ConfirmDialog : public juce::Component
{
public:
    enum HoverPart
    {
        hoverNone = 0,
        hoverCancel = 1,
        hoverConfirm = 2
    };

    ConfirmDialog (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                   int destructive, const juce::String& cancelText);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getMessage() const noexcept { return message; }

    /** Called once: true confirm, false cancel. */
    std::function<void (bool)> onResult;

    juce::Rectangle<float> getCardBounds() const;
    juce::Rectangle<float> getConfirmButtonBounds() const;
    juce::Rectangle<float> getCancelButtonBounds() const;
    /** The line under Cancel that says what else cancels. */
    juce::Rectangle<float> getCancelHintBounds() const;
    static constexpr const char* kCancelHint = "Esc or a click outside the card: Cancel";

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

    int destructive = 0;
    int hoverPart = hoverNone;
    bool resultSent = false;

private:
    void answer (bool confirmed);
    static float scale();

    juce::String title, message, confirmText, cancelText;
    CardKeys keys { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDialog)
};
