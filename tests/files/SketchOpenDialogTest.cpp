/*
 * Drives the sketch-open dialog without a window: points go to choiceForClick, keys to keyPressed,
 * and paint draws into an image in memory. AnsweredDialog sizes the dialog and collects the
 * numbers it sends through onResult, so a test can tell no answer, one answer and repeated answers
 * apart. Rows answer 1 to 3 and cancelling answers 0; choiceForClick returns -1 for a click that
 * answers nothing.
 */
#include "files/sketch/SketchOpenDialog.h"

#include <gtest/gtest.h>

namespace
{
    struct AnsweredDialog
    {
        AnsweredDialog()
        {
            dialog.setBounds (0, 0, 1400, 850);
            // Answers go into a vector rather than a single value, so that a second answer would
            // show.
            dialog.onResult = [this] (int choice) { answers.push_back (choice); };
        }

        SketchOpenDialog dialog { "my.song" };
        std::vector<int> answers;
    };
}

TEST (SketchOpenDialog, ClicksAnswerWithTheRowTheCancelButtonOrTheDimmedArea)
{
    AnsweredDialog d;
    const auto card = d.dialog.getCardBounds();
    EXPECT_TRUE (card.contains (d.dialog.getCancelBounds()));

    // Corners pin the edges of a row: its top left point still belongs to it, but a point on its
    // bottom edge, one pixel in from the left, does not.
    struct Case { const char* what; juce::Point<float> at; int choice; };
    const Case cases[] = {
        { "first row", d.dialog.getRowBounds (0).getCentre(), 1 },
        { "second row", d.dialog.getRowBounds (1).getCentre(), 2 },
        { "third row", d.dialog.getRowBounds (2).getTopLeft(), 3 },
        { "cancel", d.dialog.getCancelBounds().getCentre(), 0 },
        { "dimmed area", { 5.0f, 5.0f }, 0 },
        { "card's empty space", card.getTopLeft() + juce::Point<float> (3.0f, 3.0f), -1 },
        { "just below the last row", d.dialog.getRowBounds (2).getBottomLeft() + juce::Point<float> (1.0f, 0.0f), -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (d.dialog.choiceForClick (c.at), c.choice) << c.what;
}

TEST (SketchOpenDialog, KeysAnswerOnceAndAreAllConsumed)
{
    // Keys without an answer must still be consumed, or they would travel on to the parent
    // components. Shift with Return counts as another key, since a KeyPress includes its
    // modifiers.
    struct Case { juce::KeyPress key; std::vector<int> answers; };
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::returnKey), { 1 } },
        { juce::KeyPress (juce::KeyPress::escapeKey), { 0 } },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), {} },
        { juce::KeyPress ('x'), {} },
    };
    for (const auto& c : cases)
    {
        // A fresh dialog per key, because one that has answered ignores what follows.
        AnsweredDialog d;
        EXPECT_TRUE (d.dialog.keyPressed (c.key));
        EXPECT_EQ (d.answers, c.answers) << c.key.getTextDescription();
    }

    AnsweredDialog d;
    d.dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    d.dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    d.dialog.answer (3);
    EXPECT_EQ (d.answers, std::vector<int> { 0 }) << "only the first answer counts";
    EXPECT_TRUE (d.dialog.hasAnswered());
}

TEST (SketchOpenDialog, PaintsWithoutAnAnswerAndWantsTheKeyboard)
{
    AnsweredDialog d;
    EXPECT_TRUE (d.dialog.getWantsKeyboardFocus());
    // The image starts fully transparent, so alpha at (5, 5), outside the card, can come from
    // paint alone.
    juce::Image image (juce::Image::ARGB, 1400, 850, true);
    juce::Graphics g (image);
    d.dialog.paint (g);
    EXPECT_TRUE (d.answers.empty());
    EXPECT_NE (image.getPixelAt (5, 5).getAlpha(), 0) << "the editor behind is dimmed";
}

TEST (SketchOpenDialog, ItsHintLineUnderCancelSaysThatEscapeAndAClickOutsideCancel)
{
    // A click on the dimmed area cancels the card; the card says so, or the click would look like
    // a sketch that silently failed to open.
    AnsweredDialog d;
    EXPECT_STREQ (SketchOpenDialog::kCancelHint, "Esc or a click outside the card: Cancel");

    const auto card = d.dialog.getCardBounds(), hint = d.dialog.getHintBounds();
    EXPECT_GE (hint.getY(), d.dialog.getCancelBounds().getBottom());
    EXPECT_TRUE (card.contains (hint)) << hint.toString() << " in " << card.toString();

    juce::Image image (juce::Image::ARGB, 1400, 850, true);
    {
        juce::Graphics g (image);
        d.dialog.paint (g);
    }

    // The line's text lights pixels that the card's plain background (its left margin, level
    // with the line) does not have.
    const int y = juce::roundToInt (hint.getCentreY());
    const auto background = image.getPixelAt (juce::roundToInt (card.getX() + 8.0f), y);
    int lit = 0;
    // Seven pixel rows around the line's centre are scanned, and a pixel counts when it is
    // brighter than the background by more than 0.15.
    for (int x = (int) hint.getX(); x < (int) hint.getRight(); ++x)
        for (int dy = -3; dy <= 3; ++dy)
            lit += image.getPixelAt (x, y + dy).getBrightness() > background.getBrightness() + 0.15f ? 1 : 0;
    EXPECT_GT (lit, 20) << "no text on the hint line";
}
