// The card laid over the whole editor after a sketch file was read: it asks how much of the sketch
// to take (everything, only the notes side, only the synth side) and answers exactly once.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SketchOpenDialog : public juce::Component,
                         private juce::FocusChangeListener,
                         private juce::KeyListener
{
public:
    /** The values passed to onResult. */
    enum Choice
    {
        cancel = 0,
        everything = 1,
        midiOnly = 2,
        synthOnly = 3
    };

    static constexpr int kNoHover = -1;
    static constexpr int kCancelHover = 3;
    static constexpr int kNumRows = 3;

    explicit SketchOpenDialog (const juce::String& nameOfSketch);
    ~SketchOpenDialog() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The card and the Cancel button, in the dialog's coordinates at the current UI scale. */
    juce::Rectangle<float> getCardBounds() const;
    juce::Rectangle<float> getCancelBounds() const;
    juce::Rectangle<float> getRowBounds (int row) const;
    /** The line under Cancel that says what else cancels. */
    juce::Rectangle<float> getHintBounds() const;
    static constexpr const char* kCancelHint = "Esc or a click outside the card: Cancel";

    /** What a click at this point answers: a Choice, or -1 for a click on the card's empty space. */
    int choiceForClick (juce::Point<float> position) const;
    /** 0 to 2 the row under the point, 3 the Cancel button, -1 nothing. */
    int hoverIndexAt (juce::Point<float> position) const;

    /** Calls onResult with the choice unless the dialog has already answered. */
    void answer (int choice);

    /** Called exactly once with the choice; empty until the editor installs it. */
    std::function<void (int choice)> onResult;

    const juce::String sketchName;
    int getHoverIndex() const noexcept { return hoverIndex; }
    bool hasAnswered() const noexcept { return answered; }

private:
    /** The card owns the keys while it is open: when its window hands the focus to another of
        its components (the window gets the focus back from a closed file chooser, say, and
        gives it to the component that had it before), the card takes it back. */
    void globalFocusChanged (juce::Component* focused) override;
    /** A window that gets the keys back from a closed file chooser may never hand the focus to a
        component (X ignores a focus request older than the chooser's), and then its keys go to
        the window itself: the card listens on its window too while it is open. */
    void parentHierarchyChanged() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void stopListeningToWindow();
    void paintRow (juce::Graphics& g, int row, float scale) const;

    int hoverIndex = kNoHover;
    bool answered = false;
    juce::Component::SafePointer<juce::Component> listenedWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SketchOpenDialog)
};
