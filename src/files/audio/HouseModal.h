// The card that the audio export lays over the whole editor: a dimmed backdrop, a centred card with
// a title, any content, a text-only cancel button and an optional accent confirm button with an
// "Enter" hint. It answers exactly once through onClose and leaves its removal to its owner, which
// deletes it asynchronously since the answer comes from inside its own handlers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class HouseModal : public juce::Component
{
public:
    static constexpr float kCardInset = 18.0f;
    static constexpr float kHeaderHeight = 44.0f;
    static constexpr float kFooterHeight = 52.0f;
    static constexpr float kConfirmWidth = 110.0f;
    static constexpr float kCancelWidth = 80.0f;
    static constexpr float kButtonHeight = 30.0f;
    static constexpr float kButtonGap = 8.0f;

    /** The hovered button. */
    enum Hover
    {
        noButton = 0,
        cancelButton = 1,
        confirmButton = 2
    };

    /** Takes ownership of the content; an empty confirm text means no confirm button and no Return. */
    HouseModal (const juce::String& titleText, std::unique_ptr<juce::Component> contentComponent,
                const juce::String& confirmButtonText, const juce::String& cancelButtonText);
    ~HouseModal() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    juce::Rectangle<float> getCardBounds() const;
    juce::Rectangle<float> getConfirmButtonBounds() const;
    juce::Rectangle<float> getCancelButtonBounds() const;

    /** Answers unless it has answered before: true confirmed, false cancelled. */
    void finish (bool result);

    /** Called once with the answer; empty until the owner sets it. */
    std::function<void (bool confirmed)> onClose;
    /** A click outside the card cancels. */
    bool closeOnBackdropClick = true;

    juce::Component* getContent() const noexcept { return content.get(); }
    const juce::String& getTitle() const noexcept { return title; }
    bool hasConfirmButton() const noexcept { return confirmText.isNotEmpty(); }
    int getHoveredButton() const noexcept { return hoveredButton; }
    bool hasResponded() const noexcept { return responded; }

private:
    void paintConfirmButton (juce::Graphics& g) const;

    const juce::String title;
    std::unique_ptr<juce::Component> content;
    const juce::String confirmText;
    const juce::String cancelText;
    int hoveredButton = noButton;
    bool responded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HouseModal)
};
