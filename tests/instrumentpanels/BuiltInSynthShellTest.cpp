// The built-in instrument card: its size and place in the synth view, the resize grip, the SPACE
// pill and the floating placeholder.
#include "PanelTestSupport.h"

#include "instrumentpanels/BuiltInSynthShell.h"

using namespace paneltest;

// Members are destroyed in reverse order, so the shell goes first, then the two pages it was built
// on, then the engines those pages point to. A new member has to keep that order.
class SynthShell : public PanelFixture
{
protected:
    void SetUp() override
    {
        // The base runs first because it sets the UI scale to 100 and the space lock to false
        // before the shell is built.
        PanelFixture::SetUp();
        synthPanel.setEngine (&synth);
        samplerPanel.setEngine (&sampler);
        shell = std::make_unique<BuiltInSynthShell> (synthPanel, samplerPanel);
        // Smaller than the default card on both axes, so both limits apply: 900 - 24 = 876 wide
        // and 700 - 24 = 676 high.
        shell->setSize (900, 700);
    }

    void TearDown() override
    {
        shell.reset();
        PanelFixture::TearDown();
    }

    BuiltInSynth synth;
    BuiltInSampler sampler;
    BuiltInSynthPanel synthPanel;
    BuiltInSamplerPanel samplerPanel;
    std::unique_ptr<BuiltInSynthShell> shell;
};

TEST_F (SynthShell, anUnsizedCardIsTheDefaultLimitedToTheShellLess24AndCentred)
{
    // The default 1004 x 816 is limited to the shell minus 24 on each axis, then centred.
    EXPECT_EQ (shell->cardBounds(), juce::Rectangle<float> (12.0f, 12.0f, 876.0f, 676.0f));
    EXPECT_FALSE (synthPanel.isVisible()) << "no page chosen yet";

    shell->showSynthPage();
    EXPECT_TRUE (shell->isVisible());
    EXPECT_TRUE (synthPanel.isVisible());
    EXPECT_FALSE (samplerPanel.isVisible());
    // The page fills the card below a header 32 high, with a margin of 5 on the other sides: x =
    // 12 + 5, y = 12 + 32, width = 876 - 10, height = 676 - 32 - 5.
    EXPECT_EQ (synthPanel.getBounds(), juce::Rectangle<int> (17, 44, 866, 639));

    shell->showSamplerPage();
    EXPECT_FALSE (synthPanel.isVisible());
    EXPECT_TRUE (samplerPanel.isVisible());
}

TEST_F (SynthShell, theGripStopsAt640By420AndTheHeaderMovesTheCardUpToTheEdge)
{
    shell->showSynthPage();
    const auto grip = shell->resizeGripBounds().getCentre();
    // Unlimited, this drag would leave 276 x 76, below the minimum on both axes, so each limit is
    // tested by the one gesture.
    drag (*shell, grip, { { -600.0f, -600.0f } });
    const auto card = shell->cardBounds();
    EXPECT_EQ (card.getWidth(), 640.0f);
    EXPECT_EQ (card.getHeight(), 420.0f);
    EXPECT_EQ (card.getPosition(), juce::Point<float> (12.0f, 12.0f)) << "the top-left corner stayed";

    const juce::Point<float> header (card.getX() + 60.0f, card.getY() + 10.0f);
    // Far beyond the shell, so only the limit decides where the card ends: 4 short of the right
    // and bottom edges, 900 - 4 and 700 - 4.
    drag (*shell, header, { { 9000.0f, 9000.0f } });
    const auto moved = shell->cardBounds();
    EXPECT_EQ (moved.getRight(), 896.0f);
    EXPECT_EQ (moved.getBottom(), 696.0f);
}

TEST_F (SynthShell, theSpacePillFlipsTheSettingWritesTheFileAndTellsTheEditor)
{
    // The fixture starts with false; true here makes the click's result differ from that starting
    // value.
    UserSettings::instance().synthSpaceLock = true;
    int told = 0;
    shell->onSpaceModeChanged = [&told] { ++told; };
    shell->showSynthPage();
    paintOnce (*shell);

    click (*shell, shell->getSpacePillBounds().getCentre());
    EXPECT_FALSE (UserSettings::instance().synthSpaceLock);
    EXPECT_EQ (told, 1);
    ASSERT_TRUE (settingsFile().existsAsFile());
    const auto saved = juce::JSON::parse (settingsFile().loadFileAsString());
    // The fallback is true, so a file that lacks the property fails as well.
    EXPECT_FALSE ((bool) saved.getProperty ("synthSpaceLock", true));
}

TEST_F (SynthShell, whileFloatingOnlyRedockActsAndRedockingShowsTheCurrentPage)
{
    int popOuts = 0, redocks = 0, closes = 0;
    shell->onPopOut = [&popOuts] { ++popOuts; };
    shell->onRedock = [&redocks] { ++redocks; };
    shell->onClose = [&closes] { ++closes; };
    shell->showSamplerPage();

    click (*shell, shell->getPopOutBounds().getCentre());
    EXPECT_EQ (popOuts, 1);
    // The click above only had to report; the test plays the owner and switches the state itself.
    shell->setFloating (true);
    EXPECT_FALSE (samplerPanel.isVisible());

    click (*shell, { 20.0f, 20.0f });
    // The same click counts once the shell is docked again, at the end of the test, so the zero
    // here comes from floating and not from a missed button.
    click (*shell, shell->getCloseBounds().getCentre());
    EXPECT_EQ (closes, 0);
    click (*shell, shell->getRedockBounds().getCentre());
    EXPECT_EQ (redocks, 1);

    shell->setFloating (false);
    EXPECT_TRUE (samplerPanel.isVisible());
    EXPECT_FALSE (synthPanel.isVisible());
    click (*shell, shell->getCloseBounds().getCentre());
    EXPECT_EQ (closes, 1);
}

TEST_F (SynthShell, lentControlsSitInTheHeaderBetweenTheTitleAndTheSpacePill)
{
    juce::TextButton help ("?"), clear ("x"), learn ("Learn");
    juce::ComboBox selector;
    shell->lentControls = { &help, &selector, &clear, &learn };
    for (auto* c : shell->lentControls)
        shell->addAndMakeVisible (c);
    shell->showSynthPage();
    shell->setSize (700, 600);
    paintOnce (*shell);

    const auto card = shell->cardBounds();
    EXPECT_EQ (selector.getWidth(), 168) << "room enough at this width";
    // Compares neighbours only, and i + 1 < size keeps the last index in range and is also correct
    // for an empty list.
    for (size_t i = 0; i + 1 < shell->lentControls.size(); ++i)
        EXPECT_LT (shell->lentControls[i]->getRight(), shell->lentControls[i + 1]->getX());
    EXPECT_LE ((float) learn.getRight(), shell->getSpacePillBounds().getX());
    EXPECT_GE ((float) help.getX(), card.getX() + 100.0f) << "after the title";
    EXPECT_LT ((float) help.getBottom(), card.getY() + 32.0f);

    shell->setFloating (true);
    EXPECT_FALSE (help.isVisible());
    shell->setFloating (false);
    EXPECT_TRUE (help.isVisible());
    // The controls are locals and die before TearDown destroys the shell, so their pointers must
    // be gone by then.
    shell->lentControls = {};
}
