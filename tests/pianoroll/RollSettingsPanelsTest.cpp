// Presses on the settings panels over the roll, after a paint into an image: Help, Preferences,
// Camera, Tuning Snap, Stretch and Playback Settings, and the UI scale change they share.
#include "RollGestureSupport.h"

#include "pianoroll/panels/SidePanelLayouts.h"
#include "settings/UserSettings.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "theme/UiFonts.h"
#include "voice/panel/GlyphRecorder.h"

#include <algorithm>

using namespace RollTestSupport;

namespace
{
// The using lines make members of PianoRollEditor public, so that the tests can open a panel
// through its flag, ask settingsPanels for the layout and read the state a press leaves behind.
class SettingsRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using HelpPanelLayout = RollSettingsPanels::HelpPanelLayout;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::stretchFromField;
    using PianoRollEditor::stretchToField;
    using PianoRollEditor::settingsPanels;
    using PianoRollEditor::playbackState;
    using PianoRollEditor::hoverHints;
    using PianoRollEditor::tuningState;
};

// UserSettings is one object shared by the whole process. The fixture keeps four of its values
// from before each test and puts them back afterwards, so a press that changes one of them does
// not reach the next test.
class SettingsPanels : public ProcessorRollTest<SettingsRoll>
{
protected:
    void SetUp() override
    {
        ProcessorRollTest<SettingsRoll>::SetUp();
        auto& settings = UserSettings::instance();
        savedQuickStart = settings.showQuickStartOnOpen;
        savedRightClick = settings.rightClickMode;
        savedFollow = settings.cameraRightClickFollow;
        savedJiRoot = settings.jiRootSource;
    }

    void TearDown() override
    {
        // The values are put back before the base class tears its part down, the reverse of the
        // order in SetUp.
        auto& settings = UserSettings::instance();
        settings.showQuickStartOnOpen = savedQuickStart;
        settings.rightClickMode = savedRightClick;
        settings.cameraRightClickFollow = savedFollow;
        settings.jiRootSource = savedJiRoot;
        ProcessorRollTest<SettingsRoll>::TearDown();
    }

    void paintOnce() { paintRollOnce (*roll); }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { pressRollAt (*roll, at, mods); }

    size_t noteCount() { return sequence().getNotes().size(); }

    // These starting values are placeholders: SetUp overwrites all four before a test body runs.
    bool savedQuickStart = true, savedFollow = true;
    int savedRightClick = 0, savedJiRoot = 0;
};
} // namespace

// Switching the setting off cuts the timeline back to 64 beats. Switching it on again leaves the
// length as it is and does not bring the earlier 256 back.
TEST_F (SettingsPanels, switchingAutoExpandOffShrinksTheTimelineTo64BeatsAndSwitchingItOnChangesNothing)
{
    UserSettings::instance().autoExpandTimeline = true;
    // Both lengths start well above 64, so the drop is visible in each. Started at 64, the checks
    // below would pass even if the press did nothing.
    roll->viewModel.timelineBeats = roll->viewModel.storedTimelineBeats = 256;
    roll->panelFlags.preferencesOpen = true;
    paintOnce();
    // The layout is read once and serves both presses, since the panel stays open in the same
    // place.
    const auto l = roll->settingsPanels->layoutPreferencesPanel();

    press (l.autoExpandRow.getCentre());
    EXPECT_FALSE (UserSettings::instance().getAutoExpandTimeline());
    EXPECT_EQ (roll->viewModel.timelineBeats, 64);
    EXPECT_EQ (roll->viewModel.storedTimelineBeats, 64);

    press (l.autoExpandRow.getCentre());
    EXPECT_TRUE (UserSettings::instance().getAutoExpandTimeline());
    EXPECT_EQ (roll->viewModel.timelineBeats, 64);
    EXPECT_TRUE (roll->panelFlags.preferencesOpen);
}

// Presses one control of each sort, a row, a choice button, a slider and a toggle, and reads the
// result from UserSettings. The last press, beside the card, must close the panel without also
// acting on the roll below.
TEST_F (SettingsPanels, preferenceChoicesAndTogglesGoToTheSettingsAndAPressOutsideOnlyCloses)
{
    roll->panelFlags.preferencesOpen = true;
    paintOnce();
    const auto l = roll->settingsPanels->layoutPreferencesPanel();
    auto& settings = UserSettings::instance();

    // Quick delete has no flag of its own here: it is read back as right-click mode 1, one of the
    // values the fixture restores.
    press (l.quickDeleteRow.getCentre());
    EXPECT_EQ (settings.getRightClickMode(), 1);
    // The button's index is the value stored, so the third button gives 2.
    press (l.assignWidthButtons[2].getCentre());
    EXPECT_EQ (settings.getAssignWidthSource(), 2);
    // The press lands one pixel short of the right end, where the speed tops out at 5. The
    // tolerance of 0.05 covers that last pixel.
    press ({ l.trackpadSliderHit.getRight() - 1.0f, l.trackpadSliderHit.getCentreY() });
    EXPECT_NEAR (settings.trackpadScrollSpeed, 5.0f, 0.05f);
    // Compared with its earlier value and not with a fixed one, so the check holds whichever way
    // the setting stood.
    const bool usage = settings.getUsageTelemetryEnabled();
    press (l.usageRow.getCentre());
    EXPECT_NE (settings.getUsageTelemetryEnabled(), usage);

    const size_t before = noteCount();
    // The point is 20 px left of the card. An unchanged note count shows that the press was used
    // up by closing and was not handed on to the pencil.
    press ({ l.cardBounds.getX() - 20.0f, l.cardBounds.getCentreY() });
    EXPECT_FALSE (roll->panelFlags.preferencesOpen);
    EXPECT_EQ (noteCount(), before);
}

TEST_F (SettingsPanels, theCameraSlidersIgnoreEightPixelsAtEachEndOfTheirTrack)
{
    roll->panelFlags.cameraPanelOpen = true;
    paintOnce();
    const auto l = roll->settingsPanels->layoutCameraPanel();
    auto& settings = UserSettings::instance();

    // A press 3 px from an end lies within the 8 ignored pixels and must give exactly 0 or 1.
    // Measured over the full width of, say, a 200 px track, it would give 3 / 200 = 0.015, far
    // outside the tolerance of 0.0001. The centre gives 0.5 either way.
    const struct { float x; float expected; } cases[] = {
        { l.cameraSmoothingSliderBounds.getX() + 3.0f, 0.0f },
        { l.cameraSmoothingSliderBounds.getRight() - 3.0f, 1.0f },
        { l.cameraSmoothingSliderBounds.getCentreX(), 0.5f },
    };
    for (const auto& c : cases)
    {
        press ({ c.x, l.cameraSmoothingSliderBounds.getCentreY() });
        EXPECT_NEAR (settings.getCameraFollowSmoothing(), c.expected, 1.0e-4f) << c.x;
    }
    // A press on the slider also starts a drag, and this flag is what marks it.
    EXPECT_TRUE (roll->settingsPanels->cameraSmoothingDragging);

    // One pixel from the end is inside the ignored part too, so the full amount is reached without
    // hitting the very last pixel.
    press ({ l.cameraShakeSliderBounds.getRight() - 1.0f, l.cameraShakeSliderBounds.getCentreY() });
    EXPECT_FLOAT_EQ (settings.getCameraShakeAmount(), 1.0f);

    const bool follow = settings.getCameraRightClickFollow();
    press (l.cameraFollowRowBounds.getCentre());
    EXPECT_NE (settings.getCameraRightClickFollow(), follow);

    press (l.close.getCentre());
    EXPECT_FALSE (roll->panelFlags.cameraPanelOpen);
}

// Unlike Preferences, the Help panel does not swallow a press beside it: the roll draws a note and
// the panel stays open until its close button is pressed.
TEST_F (SettingsPanels, aPressOutsideTheHelpPanelReachesTheRollAndItsTabsAndScaleButtonsAct)
{
    roll->panelFlags.helpPanelOpen = true;
    paintOnce();
    const auto l = roll->settingsPanels->layoutHelpPanel();

    press (l.tabs[3].getCentre());
    // The tab index is a static member, so the chosen tab belongs to all rolls and outlives this
    // one.
    EXPECT_EQ (RollSettingsPanels::helpTabIndex, 3);

    const bool startup = UserSettings::instance().getShowQuickStartOnOpen();
    press (l.startup.getCentre());
    EXPECT_NE (UserSettings::instance().getShowQuickStartOnOpen(), startup);

    // The scale in use changes nothing; another is stored at once.
    press (l.scales[0].getCentre());
    // This relies on the scale being 100 when the test starts. The first button stands for 100 and
    // the second for 125.
    EXPECT_EQ (UserSettings::instance().getUiScalePercent(), 100);
    press (l.scales[1].getCentre());
    EXPECT_EQ (UserSettings::instance().getUiScalePercent(), 125);
    EXPECT_TRUE (roll->panelFlags.helpPanelOpen);

    // The scale goes back to 100 and the roll is painted again, so that the presses below meet the
    // panel at its plain size.
    UserSettings::instance().setUiScale (100);
    paintOnce();
    const size_t before = noteCount();
    press ({ xOfBeat (1.5), yOfPitch (60) });
    EXPECT_EQ (noteCount(), before + 1) << "the press beside the panel draws a note";
    EXPECT_TRUE (roll->panelFlags.helpPanelOpen);

    // The layout is asked for again because the scale has changed and changed back since l was
    // taken.
    press (roll->settingsPanels->layoutHelpPanel().close.getCentre());
    EXPECT_FALSE (roll->panelFlags.helpPanelOpen);
}

// Choosing a preset row does two things, it stores the row's index and turns snapping on. The
// enable row then works as a switch, so the press after it turns snapping off.
TEST_F (SettingsPanels, tuningSnapRowsChooseAPresetAndSwitchSnappingOn)
{
    roll->panelFlags.tuningSnapPanelOpen = true;
    paintOnce();
    const auto l = roll->settingsPanels->layoutTuningSnapPanel();
    // Row 2 is indexed below, so a shorter list has to stop the test here.
    ASSERT_GE (l.tuningSnapRowBounds.size(), 3u);

    press (l.tuningSnapRowBounds[2].getCentre());
    EXPECT_TRUE (roll->tuningState.tuneSnapOn);
    EXPECT_EQ (roll->tuningState.tuningPresetIndex, 2);

    press (l.tuningSnapEnableBounds.getCentre());
    EXPECT_FALSE (roll->tuningState.tuneSnapOn);
    press (l.tuningSnapScaleKeyBounds.getCentre());
    // The scale key choice is stored in the user settings as 1, not in the roll's tuning state.
    // The fixture restores it.
    EXPECT_EQ (UserSettings::instance().jiRootSource, 1);

    press ({ l.tuningSnapPanelBounds.getRight() + 10.0f, l.tuningSnapPanelBounds.getCentreY() });
    EXPECT_FALSE (roll->panelFlags.tuningSnapPanelOpen);
}

// The panel is opened three times: with a tempo too low, with two good ones, and to be dismissed
// by a press outside. The first two end with a press on a button, and the panel closes whether or
// not the stretch was handed on.
TEST_F (SettingsPanels, theStretchPanelNeedsTwoTemposOfAtLeastOneBpmAndClosesInEveryCase)
{
    std::vector<std::tuple<double, double, bool>> calls;
    // The callback holds a reference to the local vector while the roll belongs to the fixture. It
    // may fire during this test body only.
    roll->onStretchMidi = [&] (double a, double b, bool setTempo) { calls.emplace_back (a, b, setTempo); };

    roll->openStretchPanel();
    paintOnce();
    auto l = roll->settingsPanels->layoutStretchPanel();
    // Just one field is set. 0.5 is under the limit of 1 BPM, which is enough to refuse the pair
    // whatever the other field holds.
    roll->stretchFromField->setText ("0.5");
    press (l.buttons[1].getCentre());
    EXPECT_TRUE (calls.empty());
    EXPECT_EQ (roll->hoverHints->statusText, "Stretch needs two tempos above 1 BPM");
    EXPECT_FALSE (roll->panelFlags.stretchPanelOpen);
    // Closing removes the text fields as well: the pointer is null and the roll has no child
    // components left. Each opening makes new ones, so a field pointer must not be kept across a
    // close.
    EXPECT_EQ (roll->stretchFromField, nullptr);
    EXPECT_EQ (roll->getNumChildComponents(), 0);

    roll->openStretchPanel();
    paintOnce();
    roll->stretchFromField->setText ("100");
    roll->stretchToField->setText ("120");
    // Button 2 stretches and also asks for the tempo to be set, hence the true at the end of the
    // expected call.
    press (l.buttons[2].getCentre());
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], std::make_tuple (100.0, 120.0, true));

    roll->openStretchPanel();
    paintOnce();
    // The layout from the first opening still fits, because the roll's size and scale have not
    // changed.
    press ({ l.panel.getX() + 5.0f, l.panel.getY() + 80.0f });
    EXPECT_TRUE (roll->panelFlags.stretchPanelOpen) << "a press inside elsewhere does nothing";
    press ({ 2.0f, 2.0f });
    EXPECT_FALSE (roll->panelFlags.stretchPanelOpen);
    EXPECT_EQ (calls.size(), 1u);
}

TEST_F (SettingsPanels, playbackSettingsApplyTheStartBarAndReadAnEmptyLoopCountAsEndless)
{
    // The cases build on each other through the roll's state. The first sets bar 3, the second
    // enters 0.5, which lies before bar 1 and is refused, so 3 stays. The third sets 1.5. A loop
    // count that is empty or below 1, such as 0.4, is read as 0, meaning endless.
    const struct { const char* bar; const char* loop; double startBar; int count; } cases[] = {
        { "3", "", 3.0, 0 },
        { "0.5", "2", 3.0, 2 },
        { "1.5", "0.4", 1.5, 0 },
    };
    for (const auto& c : cases)
    {
        // Applying closes the panel and drops its fields, so each case has to open it again before
        // it can set any text.
        RollPanelCommands { *roll }.openPlaybackSettingsPanel();
        paintOnce();
        roll->settingsPanels->playbackBarField->setText (c.bar);
        roll->settingsPanels->playbackLoopField->setText (c.loop);
        press (roll->settingsPanels->layoutPlaybackSettingsPanel().buttons[1].getCentre());
        EXPECT_DOUBLE_EQ (roll->playbackState.loopStartBar, c.startBar) << c.bar;
        EXPECT_EQ (roll->playbackState.loopCount, c.count) << c.loop;
        EXPECT_FALSE (roll->panelFlags.playbackSettingsPanelOpen);
        EXPECT_EQ (roll->settingsPanels->playbackBarField, nullptr);
    }
}

// Paints the Tuning Snap panel through a recorder and compares the check marks' fonts and glyph
// numbers. Looking at pixels could not tell a proper check mark from another glyph in its place.
TEST_F (SettingsPanels, tuningSnapsCheckMarksComeFromTheSymbolFace)
{
    roll->tuningState.tuneSnapOn = true;
    roll->tuningState.tuningPresetIndex = 0;
    roll->panelFlags.tuningSnapPanelOpen = true;
    paintOnce();

    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    paneltest::GlyphRecorder recorder (image);
    {
        // The recorder takes the place of the usual drawing context behind juce::Graphics, so this
        // paint leaves behind a list of the glyphs drawn.
        juce::Graphics g (recorder);
        roll->paint (g);
    }

    const auto l = roll->settingsPanels->layoutTuningSnapPanel();
    ASSERT_FALSE (l.tuningSnapRowBounds.empty());
    const auto& firstRow = l.tuningSnapRowBounds[0];
    ASSERT_FALSE (firstRow.isEmpty());
    // "Enabled  " and the check mark on the enable row; the check mark alone left of the chosen row's
    // name. In each the mark is the last glyph drawn (the ruler's numbers lie under the panel).
    struct Case { const char* where; juce::Rectangle<float> area; };
    // The second area is an 18 px wide column that starts 28 px from the panel's left edge. It
    // holds the mark but not the preset's name, which would otherwise supply the last glyph. Row 0
    // is the chosen one, as set above.
    for (const auto& c : { Case { "enable row", l.tuningSnapEnableBounds },
                           Case { "chosen row", { l.tuningSnapPanelBounds.getX() + 28.0f, firstRow.getY(), 18.0f, firstRow.getHeight() } } })
    {
        auto drawn = recorder.glyphsIn (c.area);
        ASSERT_FALSE (drawn.empty()) << c.where;
        const auto mark = drawn.back();
        // Only the name of the typeface is compared, so the size passed to makeSymbolFont does not
        // matter.
        EXPECT_EQ (mark.font.getTypefaceName(), makeSymbolFont (12.0f).getTypefaceName()) << c.where;

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        mark.font.getGlyphPositions (juce::String::charToString ((juce::juce_wchar) 0x2713), glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 1) << c.where;
        // Glyph 0 is what a font uses for a character it lacks. Without this check, a face with no
        // check mark would give 0 on both sides and the comparison below would pass.
        EXPECT_NE (glyphs[0], 0) << c.where << ": the face has the check mark";
        EXPECT_EQ (mark.glyph, glyphs[0]) << c.where;
    }
}

TEST_F (SettingsPanels, theStretchPanelsPlainCancelKeepsItsGreyTextUnderTheMouse)
{
    roll->openStretchPanel();
    paintOnce();
    const auto cancel = roll->settingsPanels->layoutStretchPanel().buttons[0];
    const auto now = juce::Time::getCurrentTime();
    // A move with no button held and a click count of 0 makes the button hovered without pressing
    // it.
    roll->mouseMove ({ juce::Desktop::getInstance().getMainMouseSource(), cancel.getCentre(), juce::ModifierKeys(), 0.0f, 0.0f, 0.0f,
                       0.0f, 0.0f, roll.get(), roll.get(), now, cancel.getCentre(), now, 0, false });

    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    {
        juce::Graphics g (image);
        roll->paint (g);
    }

    // Under the mouse the fill turns 0xff1e2939; the text stays 0xff94a3b8, so no pixel of the
    // button is lighter than that.
    const auto inside = cancel.reduced (2.0f).toNearestInt();
    // One pixel inside the reduced corner lies clear of the centred text, so it shows the plain
    // fill.
    EXPECT_EQ (image.getPixelAt (inside.getX() + 1, inside.getY() + 1), juce::Colour (0xff1e2939)) << "the hovered fill";
    // The red channel alone separates the two colours: 0x1e in the fill and 0x94 in the text.
    // Smoothed letter edges fall in between. A maximum above 0x60 therefore proves that text was
    // drawn, and one above 0x94 would mean that it had turned lighter.
    int lightest = 0;
    for (int y = inside.getY(); y < inside.getBottom(); ++y)
        for (int x = inside.getX(); x < inside.getRight(); ++x)
            lightest = std::max (lightest, (int) image.getPixelAt (x, y).getRed());
    EXPECT_GT (lightest, 0x60) << "the text is drawn";
    EXPECT_LE (lightest, 0x94);
}
