// "Custom Pitch Division": an overlay over the whole roll that dims it and asks, on a centred card,
// for the number of equal divisions of the octave. It answers exactly once (the typed number, or -1
// for cancel), then takes itself off its parent and deletes itself on a later message-loop turn.
#pragma once

#include "editor/GlowButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PitchDivisionDialog : public juce::Component,
                            private juce::ComponentListener
{
public:
    static constexpr int kMinDivisions = 2, kMaxDivisions = 128;

    explicit PitchDivisionDialog (int currentDivisions);
    ~PitchDivisionDialog() override;

    /** The typed number, or -1 for cancel; called once. */
    std::function<void (int)> onResult;

    /** The field's text as a decimal integer, 0 when empty. */
    int typedNumber() const;
    /** Answers once: hides, calls onResult, leaves the parent and deletes itself later. */
    void finish (int result);

    /** The card and its rows in local pixels, computed for the current size and UI scale. */
    struct Layout
    {
        juce::Rectangle<float> card;
        float titleTop = 0, titleHeight = 0, promptTop = 0, promptHeight = 0, labelTop = 0, labelHeight = 0;
        float fieldTop = 0, fieldHeight = 0, hintTop = 0, hintHeight = 0, buttonsTop = 0, buttonHeight = 0;
        float buttonWidth = 0;
    };
    Layout pitchDivisionLayout() const;

    juce::TextEditor& getField() noexcept { return field; }
    GlowButton& getApplyButton() noexcept { return applyButton; }
    GlowButton& getCancelButton() noexcept { return cancelButton; }

    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    /** Owned by nobody but itself: it must also go when the roll it covers goes unanswered. */
    void parentHierarchyChanged() override;
    void componentBeingDeleted (juce::Component& component) override;

    juce::Component::SafePointer<juce::Component> watchedParent;
    bool finished = false;
    juce::TextEditor field;
    GlowButton applyButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchDivisionDialog)
};
