// The one-time output-mode question: when the editor shows it, what the choice changes, and the
// chooser's cards painted and clicked.
#include "EditorTestSupport.h"

#include "hosting/HostingTestSupport.h"
#include "midiio/panels/ModeOnboardingDialog.h"
#include "processor/SavedViewSettings.h"

using namespace editortest;

class ModeOnboarding : public EditorFixture {};

TEST_F (ModeOnboarding, aFreshInstanceAsksOnceAndACardClickChoosesTheMode)
{
    auto& shell = openEditor();
    EXPECT_EQ (shell.getModeOnboardingDialog(), nullptr) << "not before the delay";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (GlimmerodeAudioProcessorEditor::kModeOnboardingDelayMs + 300);
    auto* dialog = shell.getModeOnboardingDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getBounds(), shell.getLocalBounds());
    shell.showModeOnboarding();
    EXPECT_EQ (shell.getModeOnboardingDialog(), dialog) << "a second request makes no second dialog";

    juce::Image image (juce::Image::ARGB, dialog->getWidth(), dialog->getHeight(), true);
    juce::Graphics g (image);
    dialog->paint (g);
    ASSERT_FALSE (dialog->pitchWheelCardBounds.isEmpty());
    EXPECT_FLOAT_EQ (dialog->mpeCardBounds.getWidth(), dialog->pitchWheelCardBounds.getWidth());

    dialog->mouseMove (mouseAt (*dialog, dialog->pitchWheelCardBounds.getCentre()));
    EXPECT_TRUE (dialog->pitchWheelCardHovered);
    dialog->mouseDown (mouseAt (*dialog, dialog->pitchWheelCardBounds.getTopLeft() + juce::Point<float> (8.0f, 8.0f), leftButton));
    EXPECT_EQ (processor->midiOutputMode.load(), 1) << "a click on the card body chooses";
    EXPECT_TRUE (processor->outputModeChosen.load());
    HostingTestSupport::drainMessages();
    EXPECT_EQ (shell.getModeOnboardingDialog(), nullptr);

    editor.reset();
    auto& reopened = openEditor();
    reopened.showModeOnboarding();
    EXPECT_EQ (reopened.getModeOnboardingDialog(), nullptr) << "answered once for this instance";
}

TEST_F (ModeOnboarding, anInstanceThatRestoredAProjectNeverAsksAndSmallEditorsShrinkThePanel)
{
    processor->stateRestored.store (true);
    auto& shell = openEditor();
    shell.showModeOnboarding();
    EXPECT_EQ (shell.getModeOnboardingDialog(), nullptr);

    ModeOnboardingDialog small;
    small.setBounds (0, 0, 700, 500);
    juce::Image image (juce::Image::ARGB, 700, 500, true);
    juce::Graphics g (image);
    small.paint (g);
    EXPECT_FLOAT_EQ (small.mpeCardBounds.getX(), 16.0f + 30.0f) << "the panel keeps 16 px from each edge";
    small.mouseDown (mouseAt (small, small.mpeCardBounds.getCentre(), leftButton));   // no callback: nothing happens
}

TEST_F (ModeOnboarding, theHostedPluginWindowHidesWhileTheQuestionIsUpAndComesBackAfterTheChoiceOnlyOnTheSynthTab)
{
    UserSettings::instance().pluginHostingMode = 1;   // embedded: the stand-in is a child of the page
    UserSettings::instance().showSynthQuickStart = false;
    struct Case { GlimmerodeAudioProcessorEditor::Tab tab; bool shownAfterChoice; };
    for (const Case c : { Case { GlimmerodeAudioProcessorEditor::Tab::synthView, true },
                          Case { GlimmerodeAudioProcessorEditor::Tab::pianoRoll, false } })
    {
        SCOPED_TRACE ((int) c.tab);
        editor.reset();
        processor->outputModeChosen.store (false);
        auto& shell = openEditor();
        auto& page = child<HostedPluginEditor>();
        auto* standIn = new juce::Component();
        standIn->setSize (300, 200);
        page.setPluginEditor (standIn, "Stand-in Synth");
        shell.setActiveTab (c.tab);
        ASSERT_FALSE (page.isPluginWindowHidden());

        shell.showModeOnboarding();
        auto* dialog = shell.getModeOnboardingDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (page.isPluginWindowHidden()) << "a native plug-in window would cover the card";

        ASSERT_TRUE (dialog->onChoose != nullptr);
        dialog->onChoose (0);
        HostingTestSupport::drainMessages();
        EXPECT_EQ (shell.getModeOnboardingDialog(), nullptr);
        EXPECT_EQ (page.isPluginWindowHidden(), ! c.shownAfterChoice) << "the window shows only with its own tab";

        // Going to the synth tab later brings it back.
        shell.setActiveTab (GlimmerodeAudioProcessorEditor::Tab::synthView);
        EXPECT_FALSE (page.isPluginWindowHidden());
    }
}

TEST_F (ModeOnboarding, aHoveredCardsButtonHighlightStopsTwelvePixelsShortOfItsRightEnd)
{
    ModeOnboardingDialog dialog;
    dialog.setBounds (0, 0, 1000, 800);
    {
        juce::Image first (juce::Image::ARGB, 1000, 800, true);
        juce::Graphics g (first);
        dialog.paint (g);   // lays out the cards
    }
    dialog.mouseMove (mouseAt (dialog, dialog.mpeCardBounds.getCentre()));
    ASSERT_TRUE (dialog.mpeCardHovered);

    juce::Image image (juce::Image::ARGB, 1000, 800, true);
    {
        juce::Graphics g (image);
        dialog.paint (g);
    }

    // The button: (card x + 20, card bottom - 34 - 14, card width - 40, 34) at 100 %.
    const auto card = dialog.mpeCardBounds;
    const juce::Rectangle<float> button (card.getX() + 20.0f, card.getBottom() - 48.0f, card.getWidth() - 40.0f, 34.0f);
    const auto brightnessAt = [&image, &button] (float x)
    {
        // The 1 px line may straddle two pixel rows; both are summed.
        const int row = (int) button.getY();
        return image.getPixelAt ((int) x, row).getPerceivedBrightness() + image.getPixelAt ((int) x, row + 1).getPerceivedBrightness();
    };

    const float onTheLine = brightnessAt (button.getRight() - 16.0f);
    const float pastItsEnd = brightnessAt (button.getRight() - 9.0f);
    EXPECT_GT (onTheLine - pastItsEnd, 0.02f) << "the highlight runs from x + 6 to 12 px short of the right end";
}

TEST_F (ModeOnboarding, answeringWhileAnInstrumentIsLoadedTellsItTheNewMemberCount)
{
    auto& shell = openEditor();
    auto& host = processor->getSynthHost();
    HostingTestSupport::LoadResult loaded;
    ASSERT_TRUE (HostingTestSupport::loadAndWait (host, HostingTestSupport::pluginPath (kSineVariant), loaded));
    ASSERT_TRUE (loaded.success) << loaded.message;
    ASSERT_EQ (host.getPendingMpeMembers(), 15) << "a load in MPE mode queues a lower zone of 15";

    // The question came up after the load: the answer is an output-mode change like any other.
    shell.applyOnboardingChoice (1);
    EXPECT_EQ (host.getPendingMpeMembers(), 0) << "Pitch Wheel turns MPE off in the instrument";
    shell.applyOnboardingChoice (0);
    EXPECT_EQ (host.getPendingMpeMembers(), 15);
    HostingTestSupport::drainMessages();
}

// At the smallest window of each UI scale (600 x 400 times the scale) the panel is too short for
// its cards as laid out: it shows shrunk within 16 px of the edges, and each card's lowest line (the
// yellow caution) shows whole above the card's select button instead of under it.
TEST_F (ModeOnboarding, atTheSmallestWindowOfEachScaleEachCardShowsItsCautionAboveItsButton)
{
    for (const int percent : { 100, 125, 150, 175, 200 })
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        UserSettings::instance().uiScale = percent;
        const int w = 6 * percent, h = 4 * percent;
        ModeOnboardingDialog dialog;
        dialog.setBounds (0, 0, w, h);
        juce::Image image (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (image);
            dialog.paint (g);
        }

        for (const auto& card : { dialog.mpeCardBounds, dialog.pitchWheelCardBounds })
        {
            EXPECT_TRUE (juce::Rectangle<float> (16.0f, 16.0f, (float) w - 32.0f, (float) h - 32.0f).contains (card))
                << "the card at " << card.toString() << " lies outside the panel's place";

            // The button is the run of its dark blue fill up from the card's bottom edge, a little in
            // from the card's left side (left of its centred label).
            const int x = (int) (card.getX() + card.getWidth() * 0.12f);
            const auto isButtonFill = [] (juce::Colour c) { return c.getBlue() >= 0x25 && c.getBlue() <= 0x3A && c.getRed() <= 0x1E; };
            int buttonTop = (int) card.getBottom() - 1;
            while (buttonTop > (int) card.getY() && ! isButtonFill (image.getPixelAt (x, buttonTop)))
                --buttonTop;
            while (buttonTop > (int) card.getY() && isButtonFill (image.getPixelAt (x, buttonTop - 1)))
                --buttonTop;
            ASSERT_GT (buttonTop, (int) card.getCentreY()) << "no button found in the card's lower half";

            int cautionPixels = 0, lowestCaution = -1;
            for (int y = (int) card.getCentreY(); y < (int) card.getBottom(); ++y)
                for (int px = (int) card.getX(); px < (int) card.getRight(); ++px)
                {
                    const auto c = image.getPixelAt (px, y);
                    if (c.getRed() > 110 && c.getGreen() > 80 && c.getBlue() < 70 && c.getRed() - c.getBlue() > 60)
                    {
                        ++cautionPixels;
                        lowestCaution = y;
                    }
                }
            EXPECT_GT (cautionPixels, 20) << "the caution line does not show";
            EXPECT_LT (lowestCaution, buttonTop) << "the caution line runs into the button at y " << buttonTop;
        }
    }
}

namespace
{
void paintDialogInto (ModeOnboardingDialog& dialog, juce::Image& image)
{
    image = juce::Image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
    juce::Graphics g (image);
    dialog.paint (g);
}
} // namespace

// Where the cards hold every line above their buttons (a card at least 262 x the scale tall) the
// panel and its cards are exactly as laid out; below that the panel shows shrunk within 16 px of
// the edges, its cards as tall as their lines need before the shrink.
TEST_F (ModeOnboarding, theCardsKeepTheirLaidOutPlaceWhereverTheyHoldTheirLines)
{
    for (const auto size : { juce::Point<int> (700, 500), juce::Point<int> (1000, 800), juce::Point<int> (1400, 850),
                             juce::Point<int> (752, 552), juce::Point<int> (600, 400), juce::Point<int> (1200, 800) })
        for (const int percent : { 100, 125, 150, 175, 200 })
        {
            SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y) + " at " + juce::String (percent) + " %");
            UserSettings::instance().uiScale = percent;
            const float s = (float) percent / 100.0f, W = (float) size.x, H = (float) size.y;
            const float pw = std::min (W - 32.0f, 720.0f * s), ph = std::min (H - 32.0f, 520.0f * s);
            const float px = (W - pw) / 2.0f, py = (H - ph) / 2.0f;
            const float top = py + (24.0f + 38.0f + 14.0f + 22.0f + 26.0f) * s;
            const float width = (pw - 76.0f * s) / 2.0f, height = py + ph - top - 20.0f * s;

            ModeOnboardingDialog dialog;
            dialog.setBounds (0, 0, size.x, size.y);
            juce::Image image;
            paintDialogInto (dialog, image);

            if (height >= 262.0f * s)
            {
                const juce::Rectangle<float> mpe (px + 30.0f * s, top, width, height), wheel (px + 46.0f * s + width, top, width, height);
                for (const auto& [drawn, laidOut] : { std::pair (dialog.mpeCardBounds, mpe), std::pair (dialog.pitchWheelCardBounds, wheel) })
                {
                    EXPECT_NEAR (drawn.getX(), laidOut.getX(), 0.01f);
                    EXPECT_NEAR (drawn.getY(), laidOut.getY(), 0.01f);
                    EXPECT_NEAR (drawn.getWidth(), laidOut.getWidth(), 0.01f);
                    EXPECT_NEAR (drawn.getHeight(), laidOut.getHeight(), 0.01f);
                }
            }
            else
            {
                EXPECT_TRUE (juce::Rectangle<float> (16.0f, 16.0f, W - 32.0f, H - 32.0f)
                                 .contains (dialog.mpeCardBounds.getUnion (dialog.pitchWheelCardBounds)));
                EXPECT_NEAR (dialog.mpeCardBounds.getHeight() / dialog.panelScale, 262.0f * s, 0.01f);
            }
        }
}

// On the shrunk panel of the smallest window, hovering a card lights exactly the card drawn there,
// and a press chooses where it lands: the card's body and its button choose it; the gap between the
// cards, the panel's title and the backdrop choose nothing.
TEST_F (ModeOnboarding, onTheShrunkPanelHoverAndPressesLandOnTheCardsAsDrawn)
{
    for (const int percent : { 100, 150, 200 })
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        UserSettings::instance().uiScale = percent;
        ModeOnboardingDialog dialog;
        dialog.setBounds (0, 0, 6 * percent, 4 * percent);
        int chosen = -1;
        dialog.onChoose = [&chosen] (int mode) { chosen = mode; };
        juce::Image plain, hovered;
        paintDialogInto (dialog, plain);
        ASSERT_LT (dialog.panelScale, 1.0f);
        const float shown = (float) percent / 100.0f * dialog.panelScale;

        for (const int mode : { 0, 1 })
        {
            const auto card = mode == 0 ? dialog.mpeCardBounds : dialog.pitchWheelCardBounds;
            dialog.mouseMove (mouseAt (dialog, card.getCentre()));
            paintDialogInto (dialog, hovered);
            juce::Rectangle<int> changed;
            for (int y = 0; y < plain.getHeight(); ++y)
                for (int x = 0; x < plain.getWidth(); ++x)
                    if (plain.getPixelAt (x, y) != hovered.getPixelAt (x, y))
                        changed = changed.getUnion ({ x, y, 1, 1 });
            EXPECT_TRUE (card.expanded (1.0f).contains (changed.toFloat())) << "lit " << changed.toString() << ", card " << card.toString();
            EXPECT_TRUE (changed.toFloat().expanded (1.0f).contains (card)) << "lit " << changed.toString() << ", card " << card.toString();
            dialog.mouseMove (mouseAt (dialog, { 4.0f, 4.0f }));

            for (const auto at : { card.getCentre(), juce::Point<float> (card.getCentreX(), card.getBottom() - 31.0f * shown) })
            {
                chosen = -1;
                click (dialog, at);
                EXPECT_EQ (chosen, mode) << "a press at " << at.toString();
            }
        }

        const auto& mpe = dialog.mpeCardBounds;
        for (const auto at : { juce::Point<float> ((mpe.getRight() + dialog.pitchWheelCardBounds.getX()) / 2.0f, mpe.getCentreY()),
                               juce::Point<float> (mpe.getX() + 4.0f, mpe.getY() - 6.0f), juce::Point<float> (6.0f, 6.0f) })
        {
            chosen = -1;
            click (dialog, at);
            EXPECT_EQ (chosen, -1) << "a press at " << at.toString();
        }
    }
}

// The question asked in the smallest window of a scale shows on the shrunk panel and follows the
// window when it grows: the cards take their laid-out place again and a press there answers.
TEST_F (ModeOnboarding, askedInTheSmallestWindowTheQuestionFollowsTheWindowAsItGrows)
{
    for (const int percent : { 100, 200 })
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        editor.reset();
        processor->outputModeChosen.store (false);
        processor->midiOutputMode.store (0);
        UserSettings::instance().uiScale = percent;
        processor->savedView->editorW = 600;
        processor->savedView->editorH = 400;
        auto& shell = openEditor();
        ASSERT_EQ (shell.getWidth(), 6 * percent);
        shell.showModeOnboarding();
        auto* dialog = shell.getModeOnboardingDialog();
        ASSERT_NE (dialog, nullptr);
        juce::Image image;
        paintDialogInto (*dialog, image);
        EXPECT_LT (dialog->panelScale, 1.0f);

        shell.setSize (10 * percent, 8 * percent);
        EXPECT_EQ (dialog->getBounds(), shell.getLocalBounds());
        paintDialogInto (*dialog, image);
        EXPECT_EQ (dialog->panelScale, 1.0f);
        const float s = (float) percent / 100.0f;
        const float pw = std::min ((float) shell.getWidth() - 32.0f, 720.0f * s);
        EXPECT_NEAR (dialog->mpeCardBounds.getX(), ((float) shell.getWidth() - pw) / 2.0f + 30.0f * s, 0.01f);

        click (*dialog, dialog->pitchWheelCardBounds.getCentre());
        EXPECT_EQ (processor->midiOutputMode.load(), 1);
        HostingTestSupport::drainMessages();
        EXPECT_EQ (shell.getModeOnboardingDialog(), nullptr);
    }
}
