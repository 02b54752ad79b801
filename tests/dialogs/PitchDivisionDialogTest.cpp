// The pitch division overlay: its readout and hint follow the typed number, and it answers exactly
// once (Apply, Return, Escape, Cancel or a click on the dimmed roll), then deletes itself.
#include "ToolDialogTestSupport.h"

#include "dialogs/PitchDivisionDialog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Holds one dialog over a 900 x 600 parent and collects its answers. The parent doesn't own the
// dialog, which deletes itself on a later message loop turn, so teardown has to let that turn
// happen.
struct PitchDivisionDialogTest : ::testing::Test
{
    PitchDivisionDialogTest()
    {
        parent.setBounds (0, 0, 900, 600);
        dialog = new PitchDivisionDialog (12);
        dialog->onResult = [this] (int r) { answers.push_back (r); };
        parent.addAndMakeVisible (dialog);
        dialog->setBounds (parent.getLocalBounds());
        alive = dialog;
    }

    // A dialog still alive is closed with -1, even if it has already answered. The loop then runs
    // its delayed deletion while the parent and the answer list still exist, as members are
    // destroyed only after this body.
    ~PitchDivisionDialogTest() override
    {
        if (alive != nullptr)
            dialog->finish (-1);
        runMessageLoop();
    }

    // The text is set with a change message but doesn't pass through the field's input filter.
    void type (const juce::String& text)
    {
        dialog->getField().setText (text, true);
    }

    ScopedUiScale scale { 100 };
    juce::Component parent;
    // This dangles once the dialog has deleted itself; ask the safe pointer below, which turns
    // null by itself.
    PitchDivisionDialog* dialog = nullptr;
    juce::Component::SafePointer<juce::Component> alive;
    std::vector<int> answers;
};
} // namespace

TEST_F (PitchDivisionDialogTest, TheReadoutAndHintFollowTheTypedNumber)
{
    struct Case
    {
        const char* text;
        int number;
    };
    // Numbers are reported as typed, not clamped: 200 stays 200, and an empty field reads as 0.
    for (const auto& c : { Case { "19", 19 }, Case { "200", 200 }, Case { "", 0 }, Case { "2", 2 }, Case { "128", 128 } })
    {
        type (c.text);
        EXPECT_EQ (dialog->typedNumber(), c.number) << c.text;
        paintInto (*dialog, juce::String ("pitch-division-") + (c.number == 0 ? "empty" : c.text));
    }

    // The field is emptied first so that the digit limit applies to the inserted text alone.
    type ({});
    dialog->getField().insertTextAtCaret ("1000");   // as typed, through the field's filter
    EXPECT_EQ (dialog->getField().getText(), "100") << "the field holds three digits at most";
}

// Only the first Return answers. The three later attempts are still valid calls because the dialog
// leaves its parent at once but is deleted only when the message loop runs.
TEST_F (PitchDivisionDialogTest, AnswersOnceHoweverManyWaysItIsClosed)
{
    type ("19");
    dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    dialog->getCancelButton().onClick();
    dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    EXPECT_EQ (answers, (std::vector<int> { 19 }));
    ASSERT_NE (alive, nullptr) << "deleted on a later turn, not inside its own handler";
    EXPECT_EQ (alive->getParentComponent(), nullptr);
    runMessageLoop();
    EXPECT_EQ (alive, nullptr);
}

TEST_F (PitchDivisionDialogTest, AClickOnTheDimmedRollCancelsAndOneOnTheCardDoesNot)
{
    const auto card = dialog->pitchDivisionLayout().card;
    // Four pixels below the card's top edge is still on the card. The later point at 3, 3 lies
    // outside it.
    dialog->mouseDown (mouseEventAt (*dialog, card.getCentre().withY (card.getY() + 4.0f)));
    EXPECT_TRUE (answers.empty());

    dialog->mouseDown (mouseEventAt (*dialog, { 3.0f, 3.0f }));
    EXPECT_EQ (answers, (std::vector<int> { -1 }));
}

TEST_F (PitchDivisionDialogTest, KeysWithModifiersAnswerNothingButStayWithTheDialog)
{
    // Returning true marks the key as used, so it doesn't travel on to the parent component.
    // Neither Shift+Return nor a plain letter answers.
    EXPECT_TRUE (dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (dialog->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (answers.empty());
    dialog->getApplyButton().onClick();
    // Nothing was typed, so Apply gives back the 12 passed to the constructor.
    EXPECT_EQ (answers, (std::vector<int> { 12 }));
}

// A JUCE parent doesn't delete its children, so the dialog must notice that its roll has gone and
// delete itself. No answer is given here to start that.
TEST_F (PitchDivisionDialogTest, GoesWithTheRollItCoversWhenNeverAnswered)
{
    auto roll = std::make_unique<juce::Component>();
    auto* orphan = new PitchDivisionDialog (31);
    roll->addAndMakeVisible (orphan);
    const juce::Component::SafePointer<juce::Component> watch (orphan);
    roll.reset();
    runMessageLoop();
    EXPECT_EQ (watch, nullptr);
}
