// Keeps the keys with a card laid over its window while the card is open: the card's own Enter,
// Escape and the rest answer it, whichever component of the window the focus went back to.
// Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class CardKeys : private juce::FocusChangeListener,
                 private juce::KeyListener,
                 private juce::ComponentListener
{
public:
    /** The card is made to want the keyboard focus; the keys it is sent go to its own keyPressed. */
    explicit CardKeys (juce::Component& card);
    ~CardKeys() override;

    /** The card has answered: the keys go where they went before it opened. */
    void release();

private:
    /** The window hands the focus back to the component that had it before a pop-up menu or a
        file chooser took it, not to the card that opened meanwhile: the card takes it back. */
    void globalFocusChanged (juce::Component* focused) override;
    /** A window that gets the keys back from a closed pop-up may never hand the focus to a
        component (X ignores a focus request older than the pop-up's), and then its keys go to
        the window itself: the card listens on its window too. */
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentVisibilityChanged (juce::Component&) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void listenToWindow();
    void stopListeningToWindow();
    /** The window that gets the keys back gives the focus to what had it before, under the card,
        and hands it the next key before any focus listener hears of the change: the card listens
        on what it covers too, which hears a key before it is used. */
    void listenToCovered();
    void stopListeningToCovered();
    bool isOpen() const;
    /** The focused component is the card or one of its own controls. */
    bool holds (const juce::Component& focused) const;
    /** The focused component lies under the card (in the component the card covers) and is no
        other open card's: the card takes the keys from it. */
    bool liesOver (const juce::Component& focused) const;

    juce::Component& card;
    juce::Component::SafePointer<juce::Component> listenedWindow;
    std::vector<juce::Component::SafePointer<juce::Component>> listenedCovered;
    bool released = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CardKeys)
};
