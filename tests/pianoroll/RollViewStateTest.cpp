// View-state accessors, the status line and the theme's grid look.
#include "RollTestSupport.h"

#include "theme/ThemeManager.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/view/RollExpressionGeometry.h"

#include <gtest/gtest.h>
#include "pianoroll/panels/RollPanelCommands.h"

using namespace RollTestSupport;

namespace
{
// Checks that view state is stored just as it is given, and that limits come in later, when the
// roll paints or applies the theme's grid look. Tests write through the roll's setters or straight
// into its members, then read both sides back. The theme index, the grid tone and the two
// per-theme maps are shared beyond one roll, so the fixture takes a copy of them when it is built
// and puts them back when it is destroyed. A test may thus change themes freely without affecting
// the next one.
struct RollViewState : ::testing::Test, RollFixture<>
{
    // The destructor's body runs before its members and bases are destroyed, so both the saved
    // values and the pinned settings can still be used here.
    ~RollViewState()
    {
        ThemeManager::instance().setCurrentTheme (savedTheme);
        ThemeManager::instance().setGridTone (savedTone);
        pinned.settings.themeGridOpacity = savedOpacities;
        pinned.settings.themeGridTone = savedTones;
    }

    // Looks the theme up by name because the manager selects by index. An unknown name leaves the
    // current theme alone and fails the assertion at the end. That assertion returns only from
    // this helper, so the calling test runs on with the failure recorded.
    void selectTheme (const juce::String& name)
    {
        const auto& themes = ThemeManager::instance().getThemes();
        for (size_t i = 0; i < themes.size(); ++i)
            if (themes[i].name == name)
                ThemeManager::instance().setCurrentTheme (static_cast<int> (i));

        ASSERT_EQ (ThemeManager::instance().getCurrentTheme().name, name);
    }

    // Bases are built before members, so these four copies are taken once the roll fixture is in
    // place and before the test's body changes anything.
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
    // Rules out the plain arrow; without this, the line above would also pass if the pencil had no
    // cursor of its own.
    EXPECT_FALSE (roll->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (RollViewState, EachSavedValueReadsBackUnchangedThroughItsAccessorWithoutClamping)
{
    // The arguments are scroll beat, scroll key, horizontal zoom and vertical zoom. A negative
    // beat and a zoom of 0.25, which a paint would raise to 1, must both read back untouched.
    roll->setViewState (-5.0f, 300.0f, 0.25f, 40.0f);
    EXPECT_FLOAT_EQ (roll->getScrollBeat(), -5.0f);
    EXPECT_FLOAT_EQ (roll->getScrollKey(), 300.0f);
    EXPECT_FLOAT_EQ (roll->getHorizontalZoom(), 0.25f);
    EXPECT_FLOAT_EQ (roll->getVerticalZoom(), 40.0f);

    roll->setScaleHighlight (true, 14, 99);
    EXPECT_TRUE (roll->isScaleHighlightOn());
    EXPECT_EQ (roll->getScaleRoot(), 14);
    EXPECT_EQ (roll->getScaleMode(), 99);

    // Each setter against the getter that reads it back and the member behind it.
    const struct
    {
        const char* name;
        std::function<void (PianoRollEditor&)> set;
        // Both readers return a double so that flags, whole numbers, the tool enum and real
        // numbers fit one table: true becomes 1.0, and camera becomes its enum number.
        std::function<double (const PianoRollEditor&)> get, member;
        double expected;
    } cases[] = {
        { "scale lock", [] (auto& r) { r.setScaleLock (true); }, [] (auto& r) { return (double) r.isScaleLockOn(); }, [] (auto& r) { return (double) r.gridState.scaleLock; }, 1.0 },
        { "scale predictor", [] (auto& r) { r.setScalePredictor (true); }, [] (auto& r) { return (double) r.isScalePredictorOn(); }, [] (auto& r) { return (double) r.gridState.scalePredictor; }, 1.0 },
        { "tool", [] (auto& r) { r.setToolValue (PianoRollTool::camera); }, [] (auto& r) { return (double) r.getTool(); }, [] (auto& r) { return (double) r.getTool(); }, (double) PianoRollTool::camera },
        { "curve layer", [] (auto& r) { r.setCurveLayer (9); }, [] (auto& r) { return (double) r.getCurveLayer(); }, [] (auto& r) { return (double) r.quickSettings.curveLayer; }, 9.0 },
        { "clean view", [] (auto& r) { r.setCleanView (true); }, [] (auto& r) { return (double) r.isCleanViewOn(); }, [] (auto& r) { return (double) r.displaySettings.cleanView; }, 1.0 },
        { "ramp depth", [] (auto& r) { r.setUiRampD (-3.5); }, [] (auto& r) { return r.getUiRampD(); }, [] (auto& r) { return r.quickSettings.rampDepth; }, -3.5 },
        { "ramp time", [] (auto& r) { r.setUiRampT (123.0); }, [] (auto& r) { return r.getUiRampT(); }, [] (auto& r) { return r.quickSettings.rampTime; }, 123.0 },
        { "ramp extend", [] (auto& r) { r.setUiRampExt (true); }, [] (auto& r) { return (double) r.getUiRampExt(); }, [] (auto& r) { return (double) r.quickSettings.rampExtend; }, 1.0 },
        { "ramp at end", [] (auto& r) { r.setUiRampEnd (true); }, [] (auto& r) { return (double) r.getUiRampEnd(); }, [] (auto& r) { return (double) r.quickSettings.rampAtEnd; }, 1.0 },
        { "strum amount", [] (auto& r) { r.setStrumAmount (-0.75); }, [] (auto& r) { return r.getStrumAmount(); }, [] (auto& r) { return r.quickSettings.strumAmount; }, -0.75 },
        { "strum direction", [] (auto& r) { r.setStrumDirection (7); }, [] (auto& r) { return (double) r.getStrumDirection(); }, [] (auto& r) { return (double) r.quickSettings.strumDirection; }, 7.0 },
        { "strum keep", [] (auto& r) { r.setStrumKeep (false); }, [] (auto& r) { return (double) r.getStrumKeep(); }, [] (auto& r) { return (double) r.quickSettings.strumKeep; }, 0.0 },
        { "last note length", [] (auto& r) { r.setLastNoteLength (0.0); }, [] (auto& r) { return r.getLastNoteLength(); }, [] (auto& r) { return r.quickSettings.lastNoteLength; }, 0.0 },
        { "keyboard octave", [] (auto& r) { r.setKeyboardOctave (-2); }, [] (auto& r) { return (double) r.getKeyboardOctave(); }, [] (auto& r) { return (double) r.quickSettings.keyboardOctave; }, -2.0 },
    };

    // The roll is not reset between rows; each row checks only the value it has just set. Where
    // the defaults are tested further down, the row asks for something else, such as keep false
    // against true or octave -2 against 3, so a setter that did nothing would fail.
    for (const auto& c : cases)
    {
        c.set (*roll);
        EXPECT_DOUBLE_EQ (c.get (*roll), c.expected) << c.name;
        EXPECT_DOUBLE_EQ (c.member (*roll), c.expected) << c.name;
    }

    // The expression editor's open flag and tab are read only.
    EXPECT_FALSE (roll->isExpressionEditorOpen());
    // The panel starts closed, so one toggle opens it. The tab is then written to the member,
    // since only its getter is under test.
    RollExpressionGeometry { *roll }.toggleExpressionPanel();
    roll->expressionPanel.expressionTab = 3;
    EXPECT_TRUE (roll->isExpressionEditorOpen());
    EXPECT_EQ (roll->getExpressionTab(), 3);
}

TEST_F (RollViewState, SetViewStateStoresOutOfRangeValuesUntilTheNextPaintClampsThem)
{
    // Four different numbers, so two arguments stored in each other's place would be noticed.
    roll->setViewState (-50.0f, -80.0f, 0.5f, 3.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, -50.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollKey, -80.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.horizontalZoom, 0.5f);
    EXPECT_FLOAT_EQ (roll->viewModel.verticalZoom, 3.0f);

    // The paint is where the limits apply. Zoom 0.5 rises to 1, and with the whole timeline in
    // view the only valid start is beat 0, so scroll -50 becomes 0. Code that reads the view
    // between setViewState and a paint can therefore meet values outside the range.
    paintFrame();

    EXPECT_FLOAT_EQ (roll->viewModel.horizontalZoom, 1.0f);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 0.0f);   // the whole timeline is visible at zoom 1
}

TEST_F (RollViewState, SetViewStateBringsTheNoteCopyUpToDate)
{
    // The note goes straight into the sequence with no sync call, so the roll's local copy is out
    // of date until setViewState refreshes it.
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
    // From here the values are written to the members themselves and not through setters. Numbers
    // such as octave 99 stay as they are, so the limits seen elsewhere belong to the code that
    // writes, not to the fields.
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

// Pins the values a new roll has before any saved state is applied. Other tests lean on them: the
// accessor table picks values that differ from these, and the cursor test needs the pencil as the
// first tool.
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
    // This fixture builds the roll without a processor, so a null processor is a valid state that
    // the roll's code has to cope with.
    EXPECT_EQ (roll->getProcessor(), nullptr);
    EXPECT_TRUE (roll->getWantsKeyboardFocus());
    EXPECT_TRUE (roll->isOpaque());
    EXPECT_TRUE (roll->isTimerRunning());
    // 33 ms between ticks is about 30 ticks a second.
    EXPECT_EQ (roll->getTimerInterval(), 33);
}

TEST_F (RollViewState, AStatusTextLastsForItsDuration)
{
    // The clock is read before the call and again after it. The deadline must lie between the two
    // readings plus 2000 ms, which holds however long the call itself takes.
    const auto before = juce::Time::getMillisecondCounter();
    roll->showStatusText ("Saved", 2000);
    EXPECT_EQ (roll->hoverHints->statusText, juce::String ("Saved"));
    EXPECT_GE (roll->hoverHints->statusUntilMs, before + 2000);
    EXPECT_LE (roll->hoverHints->statusUntilMs, juce::Time::getMillisecondCounter() + 2000);
}

TEST_F (RollViewState, GridOpacityFollowsTheThemeUnlessTheUserSetOneForIt)
{
    // With no user entries left, each theme's own opacity must come through.
    pinned.settings.themeGridOpacity.clear();

    const std::pair<const char*, float> cases[] = { { "Midnight", 0.14f }, { "Obsidian", 0.15f }, { "Verdant", 0.3f },
                                                    { "Cloudscape", 0.3f } };
    for (const auto& [name, opacity] : cases)
    {
        selectTheme (name);
        // The opacity is looked up for the current theme, so the theme has to be chosen before
        // this call.
        roll->applyThemeGridLook();
        EXPECT_FLOAT_EQ (roll->gridState.gridOpacity, opacity) << name;
    }

    // Only Obsidian gets a user value here, and 0.42 must win over the theme's own 0.15.
    pinned.settings.themeGridOpacity["Obsidian"] = 0.42f;
    selectTheme ("Obsidian");
    roll->applyThemeGridLook();
    EXPECT_FLOAT_EQ (roll->gridState.gridOpacity, 0.42f);
}

TEST_F (RollViewState, ThePerThemeGridToneIsClampedAndDefaultsToZero)
{
    selectTheme ("Midnight");
    pinned.settings.themeGridTone.clear();
    // A tone other than zero is set first, so the 0 read below proves that a theme without an
    // entry resets the tone instead of keeping the last one.
    ThemeManager::instance().setGridTone (0.5f);
    roll->applyThemeGridLook();
    EXPECT_FLOAT_EQ (ThemeManager::instance().getGridTone(), 0.0f);

    // Above the range, so 3.0 is cut to 1.0. The -0.25 further down lies within it and passes
    // unchanged, which shows that negative tones are allowed.
    pinned.settings.themeGridTone["Midnight"] = 3.0f;
    roll->applyThemeGridLook();
    EXPECT_FLOAT_EQ (ThemeManager::instance().getGridTone(), 1.0f);

    pinned.settings.themeGridTone["Midnight"] = -0.25f;
    roll->applyThemeGridLook();
    EXPECT_FLOAT_EQ (ThemeManager::instance().getGridTone(), -0.25f);
}
