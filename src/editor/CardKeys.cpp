#include "editor/CardKeys.h"

CardKeys::CardKeys (juce::Component& cardToKeep) : card (cardToKeep)
{
    card.setWantsKeyboardFocus (true);
    card.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

CardKeys::~CardKeys()
{
    release();
}

void CardKeys::release()
{
    if (released)
        return;
    released = true;
    stopListeningToWindow();
    card.removeComponentListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

bool CardKeys::isOpen() const
{
    return ! released && card.isShowing();
}

void CardKeys::globalFocusChanged (juce::Component* focused)
{
    // Only a component of the card's own window: focus that left for another window (or
    // another application) stays there.
    if (! isOpen() || focused == nullptr || focused == &card || card.isParentOf (focused)
        || focused->getTopLevelComponent() != card.getTopLevelComponent())
        return;

    card.grabKeyboardFocus();
}

void CardKeys::componentParentHierarchyChanged (juce::Component&)
{
    listenToWindow();
}

void CardKeys::componentVisibilityChanged (juce::Component&)
{
    listenToWindow();
    if (isOpen())
        card.grabKeyboardFocus();
}

void CardKeys::listenToWindow()
{
    auto* window = card.getParentComponent() != nullptr ? card.getTopLevelComponent() : nullptr;
    if (window == listenedWindow.getComponent())
        return;

    stopListeningToWindow();
    if (window != nullptr && window != &card)
    {
        window->addKeyListener (this);
        listenedWindow = window;
    }
}

void CardKeys::stopListeningToWindow()
{
    if (listenedWindow != nullptr)
        listenedWindow->removeKeyListener (this);
    listenedWindow = nullptr;
}

bool CardKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // While the card has the focus its keys reached it before they came up to the window.
    if (! isOpen() || card.hasKeyboardFocus (true))
        return false;
    return card.keyPressed (key);
}
