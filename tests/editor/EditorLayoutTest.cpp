/*
 * Opens the editor at chosen window sizes and checks where the header controls, the roll, the
 * status bar and the mixer land, mostly to the pixel. A new size lays the window out by itself,
 * but a test that only changes a widget's field, such as the tempo or the reveal state, has to
 * call resized() before it reads any bounds. The remembered window size is checked both ways
 * through the processor's savedView: written when the editor is resized, read when it opens. Scale
 * and stand-alone mode are set before the processor and editor are built.
 */
#include "EditorTestSupport.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "processor/SavedViewSettings.h"
#include "support/StandaloneWrapper.h"

#include <cmath>

using namespace editortest;
using Access = GlimmerodeAudioProcessorEditorTestAccess;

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
    // Both buttons share one class, so isRedo tells them apart and the order in which the children
    // are found does not matter.
    auto& undo = undoRedo[0]->isRedo ? *undoRedo[1] : *undoRedo[0];
    auto& redo = undoRedo[0]->isRedo ? *undoRedo[0] : *undoRedo[1];

    // Left and right edges, counted from the window's right side: settings ends 10 px before 1400,
    // and each control to its left ends 4 px before the next, except undo, which ends 2 px before
    // redo. Undo starts at 1110, the W - 290 that the narrow-window test builds on.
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
    // The transport group is five slots of 28 px, 140 in all, with the metronome in the fifth; the
    // tempo display follows after a gap of 6.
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

    // 120.0004 gets the same 92 px as 120, so a fraction that small adds no digits, while 133.3333
    // needs more room than the larger 999.25.
    const struct
    {
        double bpm;
        int width;
    } cases[] = { { 120.0, 92 }, { 120.0004, 92 }, { 120.5, 100 }, { 133.3333, 112 }, { 999.25, 104 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        display.dawBpm = c.bpm;
        // Setting the field moves nothing by itself; the layout has to run again to measure the
        // new text.
        shell.resized();
        EXPECT_EQ (display.getWidth(), c.width);
    }
}

TEST_F (EditorLayout, aWindowTooNarrowForThePairBesideTheLogoShowsFollowAndRevealOnlyWhileActive)
{
    auto& shell = openEditor();
    shell.setSize (1400, 850);
    auto& follow = child<FollowButton>();
    auto& reveal = child<RevealButton>();

    // In a host the centre block may reach the undo button at W - 290 and must stay clear of the
    // logo block; pill, gap 8, transport 140, gap 6 and tempo 92 need P + 246, one of follow and
    // reveal (gap 6, 34) 40 more, the pair 74 more: this width has room for one, not for both.
    const int P = child<GlimmerodeAudioProcessorEditor::OutputModePill>().getPreferredWidth();
    const int leftLimit = (int) std::ceil (Access::brandBlockRight (shell)) + 6;
    // Between the logo limit and the undo button this leaves P + 296: enough for P + 286 with one
    // button and 10 to spare, but 24 short of the P + 320 that the pair needs.
    const int W = 290 + leftLimit + P + 286 + 10;
    shell.setSize (W, 650);

    EXPECT_EQ (shell.getHeaderHeight(), 48) << "one row";
    EXPECT_FALSE (follow.isVisible());
    EXPECT_FALSE (reveal.isVisible());

    reveal.revealOn = true;
    shell.resized();
    EXPECT_FALSE (follow.isVisible());
    EXPECT_TRUE (reveal.isVisible());
    EXPECT_LE (reveal.getRight(), child<UndoRedoButton>().getX());
    // Switched off again so that the pair shown at 1400 is there because of the width and not
    // because reveal is active.
    reveal.revealOn = false;

    // The pair shows while it fits beside the centred block.
    shell.setSize (1400, 850);
    EXPECT_TRUE (follow.isVisible() && reveal.isVisible()) << "room for the pair";
}

TEST_F (EditorLayout, atEverySizeTheWindowAllowsEveryHeaderControlShowsWholeAndApartFromTheOthers)
{
    // A header of 48 is one row and 88 is two. Sizes are in real pixels, so 1200 wide at 200
    // percent has the room of 600 at 100 percent and gets twice its 88, which is 176.
    const struct
    {
        bool standalone;
        int scale, width, height;
        bool managerWheel;   // the pill's long form "PW: 2st   MPE: 48st"
        int headerHeight;    // 0: either
    } cases[] = {
        { false, 100, 600, 400, false, 88 },   { true, 100, 600, 400, false, 88 },    { true, 100, 600, 400, true, 88 },
        { false, 100, 760, 500, false, 0 },    { true, 100, 760, 500, false, 0 },     { true, 100, 760, 500, true, 0 },
        { false, 100, 900, 650, false, 0 },    { true, 100, 900, 650, true, 0 },      { true, 100, 1000, 700, false, 0 },
        { false, 100, 1400, 850, false, 48 },  { true, 100, 1400, 850, true, 48 },    { true, 100, 1600, 1000, false, 48 },
        { true, 200, 1200, 800, false, 176 },  { false, 150, 900, 600, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.standalone ? "stand-alone " : "plug-in ") + juce::String (c.scale) + "% " + juce::String (c.width)
                      + " x " + juce::String (c.height) + (c.managerWheel ? " long pill" : ""));
        // The editor goes before the processor it belongs to. The new scale and the stand-alone
        // wrapper are then in place before either is built again.
        editor.reset();
        processor.reset();
        UserSettings::instance().uiScale = c.scale;
        std::unique_ptr<glimmerode::testing::StandaloneWrapper> wrapper;
        if (c.standalone)
            wrapper = std::make_unique<glimmerode::testing::StandaloneWrapper>();
        processor = std::make_unique<GlimmerodeAudioProcessor>();
        processor->mpeWheelEnabled = c.managerWheel;
        auto& shell = openEditor();
        Access::tick (shell);   // the pill takes the processor's ranges
        shell.setSize (c.width, c.height);
        // Stops here if the window did not take the requested width, since the checks below
        // measure against it.
        ASSERT_EQ (shell.getWidth(), c.width);

        const int header = shell.getHeaderHeight();
        if (c.headerHeight != 0)
        {
            EXPECT_EQ (header, c.headerHeight);
        }
        EXPECT_EQ (shell.getPianoRoll()->getY(), header) << "the content starts under the header";

        // The logo block is only one row high, 48 px times the scale, so controls in a second row
        // may sit below it without counting as an overlap.
        const auto brand = juce::Rectangle<float> (0.0f, 0.0f, Access::brandBlockRight (shell), 48.0f * (float) c.scale / 100.0f).toNearestInt();
        const auto controls = headerControls (shell);
        for (size_t i = 0; i < controls.size(); ++i)
        {
            const auto& [name, control] = controls[i];
            SCOPED_TRACE (name);
            ASSERT_NE (control, nullptr);
            // Follow and reveal may give way when space is short; the other controls must show at
            // each size.
            if (name != "follow" && name != "reveal")
            {
                EXPECT_TRUE (control->isVisible());
            }
            if (! control->isVisible())
                continue;
            EXPECT_TRUE (juce::Rectangle<int> (0, 0, c.width, header).contains (control->getBounds())) << control->getBounds().toString();
            EXPECT_FALSE (control->getBounds().intersects (brand)) << "over the logo: " << control->getBounds().toString();
            // Starting at i + 1 compares each pair once and no control with itself.
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (controls[j].second->isVisible())
                {
                    EXPECT_FALSE (control->getBounds().intersects (controls[j].second->getBounds()))
                        << "covers " << controls[j].first << ": " << control->getBounds().toString() << " / "
                        << controls[j].second->getBounds().toString();
                }
        }

        // With a row of its own the block has room for follow and reveal.
        if (header > (int) (48.0f * (float) c.scale / 100.0f))
        {
            EXPECT_TRUE (findChild<FollowButton> (shell)->isVisible() && findChild<RevealButton> (shell)->isVisible());
        }
    }
    // The settings object is shared by the whole process, so the last case's 150 percent would
    // otherwise carry over.
    UserSettings::instance().uiScale = 100;
}

TEST_F (EditorLayout, onlyTheRollTabAtUsableSizesIsRememberedAsTheWindowSize)
{
    auto& shell = openEditor();
    shell.setSize (1000, 700);
    EXPECT_EQ (processor->savedView->editorW, 1000);
    EXPECT_EQ (processor->savedView->editorH, 700);

    shell.setActiveTab (GlimmerodeAudioProcessorEditor::Tab::synthView);
    shell.setSize (1100, 720);
    EXPECT_EQ (processor->savedView->editorW, 1000) << "the synth view's size is not the roll's";

    shell.setActiveTab (GlimmerodeAudioProcessorEditor::Tab::pianoRoll);
    shell.setSize (1000, 700);
    // setBounds does not consult the constrainer, so a width of 590, below the minimum of 600,
    // gets through. The height of 700 is large enough, so one short side is enough to keep the
    // size from being stored.
    shell.setBounds (0, 0, 590, 700);
    EXPECT_EQ (processor->savedView->editorW, 1000) << "below 600 x 400 the size is not remembered";
}

TEST_F (EditorLayout, theContentFillsTheWindowBelowTheHeaderWithTheStatusBarOverTheRollsFoot)
{
    auto& shell = openEditor();
    shell.setSize (1400, 850);
    auto& roll = *shell.getPianoRoll();
    // Margins of 6 px at the left, right and bottom: 1400 - 12 = 1388 wide and 850 - 48 - 6 = 796
    // high.
    EXPECT_EQ (roll.getBounds(), juce::Rectangle<int> (6, 48, 1388, 796));

    auto& bar = child<GlimmerodeAudioProcessorEditor::StatusBar>();
    // The bar starts 24 px above the roll's foot and is 22 high, which leaves 2 px of the roll
    // below it.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (106, 48 + 796 - 24, 700, 22));

    auto& mixer = child<FxMixerPanel>();
    EXPECT_EQ (mixer.getX(), 1400 - 330 - 56);
    EXPECT_EQ (mixer.getY(), 100);
}

TEST_F (EditorLayout, theWindowOpensAtTheProcessorsRememberedSizeAndKeepsTheLimits)
{
    // Set before the editor exists, because the size is taken over when it opens.
    processor->savedView->editorW = 1000;
    processor->savedView->editorH = 650;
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
