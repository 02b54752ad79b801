#include "EditorTestSupport.h"

using namespace editortest;

class EditorLayout : public EditorFixture {};

TEST_F (EditorLayout, theHeaderAt100PercentAnd1400WideKeepsItsRightClusterInPlace)
{
    auto& shell = openEditor();
    shell.setSize (1400, 850);

    EXPECT_EQ (findChild<FullscreenButton> (shell), nullptr) << "only the stand-alone app shows the fullscreen button";

    struct Expected
    {
        const char* name;
        juce::Component& widget;
        int x, right;
    };

    std::vector<UndoRedoButton*> undoRedo;
    findChildren (shell, undoRedo);
    ASSERT_EQ (undoRedo.size(), 2u);
    auto& undo = undoRedo[0]->isRedo ? *undoRedo[1] : *undoRedo[0];
    auto& redo = undoRedo[0]->isRedo ? *undoRedo[0] : *undoRedo[1];

    const Expected cases[] = { { "settings", child<SettingsButton>(), 1362, 1390 }, { "synth tab", child<SynthTabButton>(), 1258, 1358 },
                               { "mixer", child<MixerNavButton>(), 1220, 1254 },    { "file", child<FileButton>(), 1168, 1216 },
                               { "redo", redo, 1138, 1164 },                         { "undo", undo, 1110, 1136 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.widget.getX(), c.x);
        EXPECT_EQ (c.widget.getRight(), c.right);
        EXPECT_EQ (c.widget.getY(), 10);
        EXPECT_EQ (c.widget.getHeight(), 28);
    }

    // The centre block ends left of the undo button: the pill left of the transport group, the
    // tempo display and follow/reveal to its right.
    auto& pill = child<GlimmerodeAudioProcessorEditor::OutputModePill>();
    auto& sound = child<SoundButton>();
    auto& reveal = child<RevealButton>();
    EXPECT_EQ (pill.getRight(), sound.getX() - 8);
    EXPECT_EQ (pill.getHeight(), 24);
    EXPECT_EQ (child<MetronomeButton>().getX(), sound.getX() + 4 * 28);
    EXPECT_EQ (child<BpmDisplay>().getX(), sound.getX() + 6 + 5 * 28);
    EXPECT_TRUE (reveal.isVisible());
    EXPECT_LE (reveal.getRight(), undo.getX());
}

TEST_F (EditorLayout, theTempoDisplayWidensWithTheDigitsOfTheTempo)
{
    auto& shell = openEditor();
    shell.setSize (1400, 850);
    auto& display = child<BpmDisplay>();

    const struct
    {
        double bpm;
        int width;
    } cases[] = { { 120.0, 92 }, { 120.0004, 92 }, { 120.5, 100 }, { 133.3333, 112 }, { 999.25, 104 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        display.dawBpm = c.bpm;
        shell.resized();
        EXPECT_EQ (display.getWidth(), c.width);
    }
}

TEST_F (EditorLayout, aNarrowWindowShowsFollowAndRevealOnlyWhileActive)
{
    auto& shell = openEditor();
    shell.setSize (600, 400);
    auto& follow = child<FollowButton>();
    auto& reveal = child<RevealButton>();

    EXPECT_FALSE (follow.isVisible());
    EXPECT_FALSE (reveal.isVisible());

    reveal.revealOn = true;
    shell.resized();
    EXPECT_FALSE (follow.isVisible());
    EXPECT_TRUE (reveal.isVisible());
}

TEST_F (EditorLayout, onlyTheRollTabAtUsableSizesIsRememberedAsTheWindowSize)
{
    auto& shell = openEditor();
    shell.setSize (1000, 700);
    EXPECT_EQ (processor->editorW, 1000);
    EXPECT_EQ (processor->editorH, 700);

    shell.setActiveTab (GlimmerodeAudioProcessorEditor::Tab::synthView);
    shell.setSize (1100, 720);
    EXPECT_EQ (processor->editorW, 1000) << "the synth view's size is not the roll's";

    shell.setActiveTab (GlimmerodeAudioProcessorEditor::Tab::pianoRoll);
    shell.setSize (1000, 700);
    shell.setBounds (0, 0, 590, 700);
    EXPECT_EQ (processor->editorW, 1000) << "below 600 x 400 the size is not remembered";
}

TEST_F (EditorLayout, theContentFillsTheWindowBelowTheHeaderWithTheStatusBarOverTheRollsFoot)
{
    auto& shell = openEditor();
    shell.setSize (1400, 850);
    auto& roll = *shell.getPianoRoll();
    EXPECT_EQ (roll.getBounds(), juce::Rectangle<int> (6, 48, 1388, 796));

    auto& bar = child<GlimmerodeAudioProcessorEditor::StatusBar>();
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (106, 48 + 796 - 24, 700, 22));

    auto& mixer = child<FxMixerPanel>();
    EXPECT_EQ (mixer.getX(), 1400 - 330 - 56);
    EXPECT_EQ (mixer.getY(), 100);
}

TEST_F (EditorLayout, theWindowOpensAtTheProcessorsRememberedSizeAndKeepsTheLimits)
{
    processor->editorW = 1000;
    processor->editorH = 650;
    auto& shell = openEditor();
    EXPECT_EQ (shell.getWidth(), 1000);
    EXPECT_EQ (shell.getHeight(), 650);

    auto* limits = shell.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 600);
    EXPECT_EQ (limits->getMinimumHeight(), 400);
    EXPECT_GE (limits->getMaximumWidth(), 2000);
    EXPECT_GE (limits->getMaximumHeight(), 1200);
}
