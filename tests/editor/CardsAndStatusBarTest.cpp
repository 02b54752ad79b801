// The confirmation card and the status bar.
#include "EditorTestSupport.h"

#include "editor/ConfirmDialog.h"
#include "theme/ThemeManager.h"

using namespace editortest;

// Checks two small editor parts without opening the editor: a confirmation card that reports one
// yes or no, and a status bar whose message fades out. The card tests send clicks and keys and
// collect each answer in a list, so that a second answer would show up. The bar tests call
// advanceFade by hand in place of a timer, which makes every opacity predictable. Both fixtures
// fix the UI scale at 100 percent, and the colour tests paint into an image and sample its pixels.
class ConfirmationCard : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        UserSettings::instance().uiScale = 100;
        UserSettings::instance().uiScalePlugin = -1;
        card.setSize (1000, 600);
        card.onResult = [this] (bool confirmed) { answers.push_back (confirmed); };
    }

    // The 0 marks a normal question; a 1 in its place makes it a destructive one.
    ConfirmDialog card { "Switch Synth?", "The current synth will be unloaded.", "Switch", 0, "Cancel" };
    std::vector<bool> answers;
};

TEST_F (ConfirmationCard, liesInTheMiddleSlightlyAboveCentre)
{
    // The card is centred across, (1000 - 380) / 2 = 310. Of the 450 pixels free in height, 202.5
    // lie above it, where exact centring would give 225.
    EXPECT_EQ (card.getCardBounds(), juce::Rectangle<float> (310.0f, 202.5f, 380.0f, 150.0f));
    // The confirm button ends 18 pixels before the card's right edge and 20 above its bottom; the
    // cancel button ends 8 pixels before it.
    EXPECT_EQ (card.getConfirmButtonBounds(), juce::Rectangle<float> (564.0f, 300.5f, 108.0f, 32.0f));
    EXPECT_EQ (card.getCancelButtonBounds(), juce::Rectangle<float> (466.0f, 300.5f, 90.0f, 32.0f));
}

TEST_F (ConfirmationCard, answersOnceWhateverComesAfter)
{
    // Each case runs two actions on one card and expects a single answer, the one from the first
    // action that counts. At this size (600, 310) is on confirm, (500, 310) on cancel and (20, 20)
    // on the backdrop. The point (330, 220) is on the card but on no button, so there the answer
    // comes from the escape that follows.
    const struct
    {
        const char* name;
        std::function<void (ConfirmDialog&)> first, second;
        std::vector<bool> expected;
    } cases[] = {
        { "double click on confirm", [] (ConfirmDialog& d) { click (d, { 600.0f, 310.0f }); },
          [] (ConfirmDialog& d) { click (d, { 600.0f, 310.0f }); }, { true } },
        { "click then return", [] (ConfirmDialog& d) { click (d, { 500.0f, 310.0f }); },
          [] (ConfirmDialog& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, { false } },
        { "return twice", [] (ConfirmDialog& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); },
          [] (ConfirmDialog& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, { true } },
        { "backdrop then escape", [] (ConfirmDialog& d) { click (d, { 20.0f, 20.0f }); },
          [] (ConfirmDialog& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, { false } },
        { "card body, then escape", [] (ConfirmDialog& d) { click (d, { 330.0f, 220.0f }); },
          [] (ConfirmDialog& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, { false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A card stays answered once it has replied, so every case needs a new one.
        ConfirmDialog fresh ("Q", "M", "OK", 0, "Cancel");
        fresh.setSize (1000, 600);
        std::vector<bool> got;
        fresh.onResult = [&] (bool confirmed) { got.push_back (confirmed); };
        c.first (fresh);
        c.second (fresh);
        EXPECT_EQ (got, c.expected);
    }
}

TEST_F (ConfirmationCard, consumesEveryKeyButActsOnlyOnBareReturnAndEscape)
{
    // Both keys are reported as handled, which keeps them from whatever lies behind the card, but
    // neither gives an answer.
    EXPECT_TRUE (card.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (card.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (answers.empty());

    ConfirmDialog silent ("Q", "M", "OK", 0, "Cancel");
    silent.setSize (1000, 600);
    silent.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (silent.resultSent) << "without a callback the answer only marks the card answered";
}

TEST_F (ConfirmationCard, aDestructiveQuestionIsRedWhateverTheThemeAndANormalOneFollowsTheAccent)
{
    // Paints a card and returns one pixel from the face of its confirm button. The label is empty
    // so that no lettering falls on the sampled spot.
    const auto confirmFace = [] (int destructive)
    {
        ConfirmDialog d ("Q", "M", "", destructive, "Cancel");
        d.setSize (1000, 600);
        juce::Image image (juce::Image::ARGB, 1000, 600, true);
        juce::Graphics g (image);
        d.paintEntireComponent (g, false);
        return image.getPixelAt (570, 320);
    };

    const auto red = confirmFace (1);
    // Red must be more than twice each other channel, a test that needs no exact shade.
    EXPECT_GT (red.getRed(), 2 * red.getGreen());
    EXPECT_GT (red.getRed(), 2 * red.getBlue());

    const auto accent = ThemeManager::instance().getAccentColour();
    // Only the hue is compared, on its scale from 0 to 1, so shading on the button does not
    // matter.
    EXPECT_NEAR (confirmFace (0).getHue(), accent.getHue(), 0.05f);
}

//==================================================================================================
class StatusBarFade : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        UserSettings::instance().uiScale = 100;
        UserSettings::instance().uiScalePlugin = -1;
        bar.setSize (700, 22);
    }

    // Counts the ticks until the bar is fully transparent. The limit of 100 ends the loop if the
    // fade stalls, and the test then fails on the number instead of hanging.
    int ticksUntilHidden()
    {
        int ticks = 0;
        while (bar.alpha > 0.0f && ticks < 100)
        {
            bar.advanceFade();
            ++ticks;
        }
        return ticks;
    }

    GlimmerodeAudioProcessorEditor::StatusBar bar;
};

TEST_F (StatusBarFade, aNewMessageShowsAtOnceAndAClearedOneFadesOutInSeventeenTicks)
{
    bar.showMessage ({}, "Hello", {});
    EXPECT_EQ (bar.alpha, 1.0f);
    bar.advanceFade();
    EXPECT_EQ (bar.alpha, 1.0f);

    // Each tick takes off 0.06: after sixteen 0.04 is left, and the seventeenth reaches zero. Only
    // then is the text emptied.
    bar.clearMessage();
    EXPECT_EQ (bar.message, "Hello") << "the text stays while it fades";
    EXPECT_EQ (ticksUntilHidden(), 17);
    EXPECT_TRUE (bar.message.isEmpty());
}

TEST_F (StatusBarFade, aMessageRequestedAgainDuringItsFadeFadesBackIn)
{
    bar.showMessage ({}, "Hello", {});
    bar.clearMessage();
    // Five ticks of 0.06 bring the opacity from 1 down to 0.7.
    for (int i = 0; i < 5; ++i)
        bar.advanceFade();
    const float faded = bar.alpha;
    EXPECT_NEAR (faded, 0.7f, 1e-5f);

    // Asking for the same text reverses the fade without a jump: the opacity stays where it was
    // and then climbs by 0.1 per tick, faster than it fell.
    bar.showMessage ({}, "Hello", {});
    EXPECT_EQ (bar.alpha, faded) << "the same text is no change";
    bar.advanceFade();
    EXPECT_NEAR (bar.alpha, faded + 0.1f, 1e-5f);

    bar.showMessage ({}, "Other", {});
    EXPECT_EQ (bar.alpha, 1.0f) << "a new text jumps back to full";

    // Two blank images of equal size, alike in every pixel, so only their being separate objects
    // can count as the change.
    const juce::Image a (juce::Image::ARGB, 4, 4, true), b (juce::Image::ARGB, 4, 4, true);
    bar.showMessage ({}, "Other", a);
    // One tick takes the opacity below 1; otherwise the return to full would prove nothing.
    bar.clearMessage();
    bar.advanceFade();
    bar.showMessage ({}, "Other", b);
    EXPECT_EQ (bar.alpha, 1.0f) << "another image object counts as a change";
}

namespace
{
/** Pixels of the bar painted on black whose colour is near `colour`, per column span. */
int pixelsNear (const juce::Image& image, juce::Colour colour, int x0, int x1)
{
    int count = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto p = image.getPixelAt (x, y);
            // The three channel differences together must stay below 60, which admits slightly
            // blended edges. The brightness floor keeps the black background out of the count even
            // for a dark colour.
            if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                    + std::abs (p.getBlue() - colour.getBlue()) < 60 && p.getBrightness() > 0.2f)
                ++count;
        }
    return count;
}

// An opaque black base gives the half-covered edges of letters a known colour to blend with. The
// colour counts rely on it.
juce::Image paintOnBlack (juce::Component& c)
{
    juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST_F (StatusBarFade, theTextBeforeTheFirstBarIsABoldAccentKeyAndABarAtTheStartIsPlainText)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto text = ThemeManager::instance().getTextColour();

    // The key ends before x 60 and the plain text is measured from 80, so the gap between them is
    // left out and small differences in letter width do not matter.
    bar.showMessage ({}, "Pencil  |  LClick: Draw  |  Shift+Drag: Set length  |  Shift+Click: Place pts  |  RDrag: Erase  |  Esc: Stop all notes", {});
    auto image = paintOnBlack (bar);
    EXPECT_GT (pixelsNear (image, accent, 0, 60), 10) << "the key Pencil: in the accent";
    EXPECT_EQ (pixelsNear (image, accent, 80, 700), 0) << "later bars belong to the plain rest";
    EXPECT_GT (pixelsNear (image, text, 80, 700), 50);

    // With the bar as the first character there is no key before it, so the whole message takes
    // the text colour.
    bar.showMessage ({}, "| starts with a bar", {});
    image = paintOnBlack (bar);
    EXPECT_EQ (pixelsNear (image, accent, 0, 700), 0);
    EXPECT_GT (pixelsNear (image, text, 0, 100), 10);

    bar.clearMessage();
    while (bar.alpha > 0.0f)
        bar.advanceFade();
    image = paintOnBlack (bar);
    EXPECT_EQ (pixelsNear (image, text, 0, 700), 0) << "nothing is drawn once faded out";
}
