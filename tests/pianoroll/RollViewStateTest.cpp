// View-state accessors, the status line and the theme's grid look.
#include "RollTestSupport.h"

#include "theme/ThemeManager.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include <gtest/gtest.h>
#include "pianoroll/panels/RollPanelCommands.h"

using namespace RollTestSupport;

namespace
{
struct RollViewState : ::testing::Test, RollFixture<>
{
    ~RollViewState()
    {
        ThemeManager::instance().setCurrentTheme (savedTheme);
        ThemeManager::instance().setGridTone (savedTone);
        pinned.settings.themeGridOpacity = savedOpacities;
        pinned.settings.themeGridTone = savedTones;
    }

    void selectTheme (const juce::String& name)
    {
        const auto& themes = ThemeManager::instance().getThemes();
        for (size_t i = 0; i < themes.size(); ++i)
            if (themes[i].name == name)
                ThemeManager::instance().setCurrentTheme (static_cast<int> (i));

        ASSERT_EQ (ThemeManager::instance().getCurrentTheme().name, name);
    }

    int savedTheme = ThemeManager::instance().getCurrentThemeIndex();
    float savedTone = ThemeManager::instance().getGridTone();
    std::map<juce::String, float> savedOpacities = UserSettings::instance().themeGridOpacity;
    std::map<juce::String, float> savedTones = UserSettings::instance().themeGridTone;
};
} // namespace

TEST_F (RollViewState, ANewRollShowsItsToolsCursorBeforeTheMouseEverMoves)
{
    ASSERT_EQ (roll->getTool(), PianoRollTool::pencil);
    EXPECT_TRUE (roll->getMouseCursor() == RollPanelCommands { *roll }.getToolCursor());
    EXPECT_FALSE (roll->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (RollViewState, SetViewStateStoresOutOfRangeValuesUntilTheNextPaintClampsThem)
{
    roll->setViewState (-50.0f, -80.0f, 0.5f, 3.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, -50.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, -80.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.horizontalZoom, 0.5f);
    EXPECT_FLOAT_EQ (roll->viewModel.verticalZoom, 3.0f);

    paintFrame();

    EXPECT_FLOAT_EQ (roll->viewModel.horizontalZoom, 1.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 0.0f);   // the whole timeline is visible at zoom 1
}

TEST_F (RollViewState, SetViewStateBringsTheNoteCopyUpToDate)
{
    sequence.addNoteAt (60, 0.0, 1.0);
    roll->setViewState (0.0f, 55.0f, 2.0f, 5.12f);
    EXPECT_EQ (roll->getLocalNotes().size(), 1u);
}

TEST_F (RollViewState, SettersStoreTheirValueUnchanged)
{
    roll->setScaleHighlight (true, 14, 20);
    EXPECT_TRUE (roll->gridState.scaleHighlight);
    EXPECT_EQ (roll->gridState.scaleRoot, 14);
    EXPECT_EQ (roll->gridState.scaleMode, 20);

    roll->setToolValue (PianoRollTool::camera);
    roll->quickSettings.lastNoteLength = -3.0;
    roll->quickSettings.keyboardOctave = 99;
    roll->quickSettings.rampDepth = -7.5;
    roll->quickSettings.strumDirection = 5;
    EXPECT_EQ (roll->getTool(), PianoRollTool::camera);
    EXPECT_DOUBLE_EQ (roll->quickSettings.lastNoteLength, -3.0);
    EXPECT_EQ (roll->quickSettings.keyboardOctave, 99);
    EXPECT_DOUBLE_EQ (roll->quickSettings.rampDepth, -7.5);
    EXPECT_EQ (roll->quickSettings.strumDirection, 5);
}

TEST_F (RollViewState, TheRollStartsWithItsDefaults)
{
    EXPECT_EQ (roll->getTool(), PianoRollTool::pencil);
    EXPECT_DOUBLE_EQ (roll->quickSettings.lastNoteLength, 1.0);
    EXPECT_EQ (roll->quickSettings.keyboardOctave, 3);
    EXPECT_DOUBLE_EQ (roll->quickSettings.rampDepth, 7.0);
    EXPECT_DOUBLE_EQ (roll->quickSettings.rampTime, 0.25);
    EXPECT_DOUBLE_EQ (roll->quickSettings.strumAmount, 0.125);
    EXPECT_TRUE (roll->quickSettings.strumKeep);
    EXPECT_FALSE (roll->expressionPanel.expressionPanelOpen);
    EXPECT_EQ (roll->getProcessor(), nullptr);
    EXPECT_TRUE (roll->getWantsKeyboardFocus());
    EXPECT_TRUE (roll->isOpaque());
    EXPECT_TRUE (roll->isTimerRunning());
    EXPECT_EQ (roll->getTimerInterval(), 33);
}

TEST_F (RollViewState, AStatusTextLastsForItsDuration)
{
    const auto before = juce::Time::getMillisecondCounter();
    roll->showStatusText ("Saved", 2000);
    EXPECT_EQ (roll->hoverHints->statusText, juce::String ("Saved"));
    EXPECT_GE (roll->hoverHints->statusUntilMs, before + 2000);
    EXPECT_LE (roll->hoverHints->statusUntilMs, juce::Time::getMillisecondCounter() + 2000);
}

TEST_F (RollViewState, GridOpacityFollowsTheThemeUnlessTheUserSetOneForIt)
{
    pinned.settings.themeGridOpacity.clear();

    const std::pair<const char*, float> cases[] = { { "Midnight", 0.14f }, { "Obsidian", 0.15f }, { "Verdant", 0.3f },
                                                    { "Cloudscape", 0.3f } };
    for (const auto& [name, opacity] : cases)
    {
        selectTheme (name);
        roll->applyThemeGridLook();
        EXPECT_FLOAT_EQ (roll->gridState.gridOpacity, opacity) << name;
    }

    pinned.settings.themeGridOpacity["Obsidian"] = 0.42f;
    selectTheme ("Obsidian");
    roll->applyThemeGridLook();
    EXPECT_FLOAT_EQ (roll->gridState.gridOpacity, 0.42f);
}

TEST_F (RollViewState, ThePerThemeGridToneIsClampedAndDefaultsToZero)
{
    selectTheme ("Midnight");
    pinned.settings.themeGridTone.clear();
    ThemeManager::instance().setGridTone (0.5f);
    roll->applyThemeGridLook();
    EXPECT_FLOAT_EQ (ThemeManager::instance().getGridTone(), 0.0f);

    pinned.settings.themeGridTone["Midnight"] = 3.0f;
    roll->applyThemeGridLook();
    EXPECT_FLOAT_EQ (ThemeManager::instance().getGridTone(), 1.0f);

    pinned.settings.themeGridTone["Midnight"] = -0.25f;
    roll->applyThemeGridLook();
    EXPECT_FLOAT_EQ (ThemeManager::instance().getGridTone(), -0.25f);
}
