#include "editor/CardKeys.h"

#include <algorithm>
#include <vector>

namespace
{
/** Every card that keeps its keys now, so that one never takes the focus from another. */
std::vector<const CardKeys*>& cardsKeepingKeys()
{
    static std::vector<const CardKeys*> cards;
    return cards;
}
} // namespace

CardKeys::CardKeys (juce::Component& cardToKeep) : card (cardToKeep)
{
    card.setWantsKeyboardFocus (true);
    card.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    cardsKeepingKeys().push_back (this);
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
    stopListeningToCovered();
    card.removeComponentListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    auto& cards = cardsKeepingKeys();
    cards.erase (std::remove (cards.begin(), cards.end(), this), cards.end());
}

bool CardKeys::isOpen() const
{
    return ! released && card.isShowing();
}

bool CardKeys::holds (const juce::Component& focused) const
{
    return &focused == &card || card.isParentOf (&focused);
}

bool CardKeys::liesOver (const juce::Component& focused) const
{
    // The card covers its parent: what lies beside that parent in the window (the header beside
    // the roll, another window) keeps the focus it was given, and so does another open card.
    const auto* covered = card.getParentComponent();
    if (covered == nullptr || holds (focused) || (&focused != covered && ! covered->isParentOf (&focused)))
        return false;

    const auto& cards = cardsKeepingKeys();
    return std::none_of (cards.begin(), cards.end(),
                         [this, &focused] (const CardKeys* other) { return other != this && other->isOpen() && other->holds (focused); });
}

void CardKeys::globalFocusChanged (juce::Component* focused)
{
    if (isOpen() && focused != nullptr && liesOver (*focused))
        card.grabKeyboardFocus();
}

void CardKeys::componentParentHierarchyChanged (juce::Component&)
{
    listenToWindow();
    listenToCovered();
}

void CardKeys::componentVisibilityChanged (juce::Component&)
{
    listenToWindow();
    listenToCovered();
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

void CardKeys::listenToCovered()
{
    stopListeningToCovered();
    auto* covered = card.getParentComponent();
    if (released || covered == nullptr)
        return;

    for (auto* child : covered->getChildren())
    {
        if (child == &card)
            continue;
        child->addKeyListener (this);
        listenedCovered.emplace_back (child);
    }
}

void CardKeys::stopListeningToCovered()
{
    for (auto& child : listenedCovered)
        if (child != nullptr)
            child->removeKeyListener (this);
    listenedCovered.clear();
}

bool CardKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // While the card has the focus its keys reached it before they came up to the window; keys
    // that a component beside the card left unused are not the card's either.
    if (! isOpen() || card.hasKeyboardFocus (true))
        return false;
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && ! liesOver (*focused))
        return false;
    return card.keyPressed (key);
}
