// The export cards' modal: a dimmed backdrop, a card, a cancel and an optional confirm button; it
// answers exactly once and swallows every key.
#include "files/audio/HouseModal.h"

#include <gtest/gtest.h>

namespace
{
    // Collects the answers in the order they arrive, so an empty list means the modal gave none
    // and a second entry would mean it answered twice.
    struct Answers
    {
        std::vector<bool> all;
    };

    // The close callback holds a reference to the answers, so they must outlive the modal; the
    // tests declare them first. A 200 x 100 content in an 800 x 600 modal fixes the coordinates
    // expected below, and an empty confirm text makes a modal without the confirm button.
    std::unique_ptr<HouseModal> makeModal (Answers& answers, const juce::String& confirm)
    {
        auto content = std::make_unique<juce::Component>();
        content->setSize (200, 100);
        auto modal = std::make_unique<HouseModal> ("Title", std::move (content), confirm, "Cancel");
        modal->setSize (800, 600);
        modal->onClose = [&answers] (bool result) { answers.all.push_back (result); };
        return modal;
    }

    juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> where)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where, juce::ModifierKeys::leftButtonModifier, 1.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, where, now, 1, false);
    }

    // Sends only the press and no release, so the modal has to answer on mouseDown itself.
    void click (HouseModal& modal, juce::Point<float> where)
    {
        modal.mouseDown (pressAt (modal, where));
    }

    const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey);
}

// The content is 200 wide with 18 at either side, which gives the card its 236, centred at (800 -
// 236) / 2 = 282. The height of 196 is 44 above the content, its 100, and 52 below. The confirm
// button ends at 390 + 110 = 500, the content's right edge, and cancel ends 8 before it; without a
// confirm button cancel moves to that edge.
TEST (HouseModal, TheCardIsCentredAroundItsContentWithTheButtonsAtItsFoot)
{
    Answers answers;
    auto modal = makeModal (answers, "Render");
    const auto card = modal->getCardBounds();
    EXPECT_EQ (card, juce::Rectangle<float> (282.0f, 202.0f, 236.0f, 196.0f));
    EXPECT_EQ (modal->getConfirmButtonBounds(), juce::Rectangle<float> (390.0f, 354.0f, 110.0f, 30.0f));
    EXPECT_EQ (modal->getCancelButtonBounds(), juce::Rectangle<float> (302.0f, 354.0f, 80.0f, 30.0f));
    modal->resized();
    EXPECT_EQ (modal->getContent()->getPosition(), juce::Point<int> (300, 246));

    auto plain = makeModal (answers, {});
    EXPECT_EQ (plain->getCancelButtonBounds(), juce::Rectangle<float> (420.0f, 354.0f, 80.0f, 30.0f)) << "at the content's right edge";
}

TEST (HouseModal, AnswersOnceWhateverComesNext)
{
    Answers answers;
    auto modal = makeModal (answers, "Render");
    // Return gives the one answer. The clicks and Escape after it must add nothing, yet Escape
    // still returns true, so an answered modal goes on holding back keys.
    EXPECT_TRUE (modal->keyPressed (returnKey));
    click (*modal, modal->getConfirmButtonBounds().getCentre());
    click (*modal, modal->getCancelButtonBounds().getCentre());
    EXPECT_TRUE (modal->keyPressed (escapeKey));
    EXPECT_EQ (answers.all, std::vector<bool> { true });
}

TEST (HouseModal, KeysAndClicksAnswerByTheirRules)
{
    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
    struct Case { const char* name; bool confirmButton; bool backdropCloses; std::function<void (HouseModal&)> act; std::vector<bool> expected; };
    // An empty expected list means the act leaves the modal unanswered. The last row presses at x
    // = 500, where the half-open button rectangle has just ended; that point is still inside the
    // card, which reaches to 518, so it counts neither as confirm nor as backdrop.
    const Case cases[] = {
        { "Return confirms", true, true, [] (HouseModal& m) { m.keyPressed (returnKey); }, { true } },
        { "Return without a confirm button", false, true, [] (HouseModal& m) { m.keyPressed (returnKey); }, {} },
        { "Escape cancels", true, false, [] (HouseModal& m) { m.keyPressed (escapeKey); }, { false } },
        { "Ctrl+Return", true, true, [=] (HouseModal& m) { m.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0)); }, {} },
        { "Shift+Escape", true, true, [=] (HouseModal& m) { m.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, shift, 0)); }, {} },
        { "backdrop", true, true, [] (HouseModal& m) { click (m, { 5.0f, 5.0f }); }, { false } },
        { "backdrop while it may not close", false, false, [] (HouseModal& m) { click (m, { 5.0f, 5.0f }); }, {} },
        { "cancel while the backdrop may not close", false, false,
          [] (HouseModal& m) { click (m, m.getCancelButtonBounds().getCentre()); }, { false } },
        { "inside the card", true, true, [] (HouseModal& m) { click (m, m.getCardBounds().getCentre()); }, {} },
        { "the confirm button's right edge is outside", true, true,
          [] (HouseModal& m) { click (m, { m.getConfirmButtonBounds().getRight(), m.getConfirmButtonBounds().getY() }); }, {} },
    };

    for (const auto& c : cases)
    {
        Answers answers;
        auto modal = makeModal (answers, c.confirmButton ? "Render" : "");
        modal->closeOnBackdropClick = c.backdropCloses;
        c.act (*modal);
        EXPECT_EQ (answers.all, c.expected) << c.name;
        EXPECT_TRUE (modal->keyPressed (juce::KeyPress ('a'))) << "every key is swallowed";
    }
}

TEST (HouseModal, HoverFollowsTheButtons)
{
    Answers answers;
    auto modal = makeModal (answers, "Render");
    modal->mouseMove (pressAt (*modal, modal->getConfirmButtonBounds().getCentre()));
    EXPECT_EQ (modal->getHoveredButton(), HouseModal::confirmButton);
    modal->mouseMove (pressAt (*modal, modal->getCancelButtonBounds().getCentre()));
    EXPECT_EQ (modal->getHoveredButton(), HouseModal::cancelButton);
    // Leaving the modal has to clear the hover even though no move onto free space came before it.
    modal->mouseExit (pressAt (*modal, {}));
    EXPECT_EQ (modal->getHoveredButton(), HouseModal::noButton);
}
