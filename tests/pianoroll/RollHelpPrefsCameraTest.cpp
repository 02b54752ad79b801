// The Help / Quick Start card, the User Preferences card and the Camera card, painted into an image
// and driven by synthesised presses, drags, releases and wheel turns: hint lines from the current
// bindings, segment shapes, scrolling and its limits, sliders that reach the settings file only at
// the release, and every press path of the three cards.
#include "RollGestureSupport.h"

#include "pianoroll/panels/SegmentPath.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "platform/UrlOpener.h"
#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "pianoroll/panels/RollCardBounds.h"
#include "pianoroll/panels/RollHelpOverlay.h"

#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
// The card holds the practice mini-roll under its hint lines.
constexpr float practiceBand = RollSettingsPanels::HelpPanelLayout::practiceBand;

// The using lines make inherited members and constructors public, so a test can read layouts, open
// panels by flag and set the scroll position directly. The PreferencesPanelLayout alias also lets
// a test form pointers to its row members through PanelRoll.
class PanelRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PreferencesPanelLayout = RollSettingsPanels::PreferencesPanelLayout;
    using PianoRollEditor::cardBounds;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::viewModel;
    using PianoRollEditor::settingsPanels;
    using PianoRollEditor::helpOverlay;
};

/** The plug-in editor that holds a roll, as the shell does, so a UI-scale change can resize it. */
struct HoldingEditor : juce::AudioProcessorEditor
{
    // There is no resized() here, so a change of the editor's size does not by itself lay out the
    // roll inside it.
    explicit HoldingEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
};

// The settings, the theme, the shortcut registry and the static help tab index are shared by the
// whole process, so a value changed in one test would carry into the next. SetUp therefore keeps a
// copy of those it can restore and TearDown writes them back. The helpers build synthetic mouse
// events and call the roll's handlers directly, with no window involved.
class HelpPrefsCamera : public ProcessorRollTest<PanelRoll>
{
protected:
    void SetUp() override
    {
        ProcessorRollTest<PanelRoll>::SetUp();
        auto& settings = UserSettings::instance();
        // The list fills Saved by position: speed, rightClick, usage, quickStart, follow. The last
        // three are all bool, so swapping two of them here or in the struct would still compile
        // and TearDown would then restore the wrong settings.
        saved = { settings.trackpadScrollSpeed, settings.rightClickMode, settings.usageTelemetryEnabled,
                  settings.showQuickStartOnOpen, settings.cameraRightClickFollow };
        savedTheme = ThemeManager::instance().getCurrentThemeIndex();
        savedTab = RollSettingsPanels::helpTabIndex;
        // Pinned only after the old values are saved. A speed of 4 lies strictly between the
        // slider's ends of 1 and 5, so a press at one end and a drag to the other both have to
        // change it. Right-click mode 0 is the start value that the hint line and Quick Delete
        // tests count on.
        settings.trackpadScrollSpeed = 4.0f;
        settings.rightClickMode = 0;
        ShortcutRegistry::instance().resetToDefaults();
    }

    void TearDown() override
    {
        auto& settings = UserSettings::instance();
        settings.trackpadScrollSpeed = saved.speed;
        settings.rightClickMode = saved.rightClick;
        settings.usageTelemetryEnabled = saved.usage;
        settings.showQuickStartOnOpen = saved.quickStart;
        settings.cameraRightClickFollow = saved.follow;
        ThemeManager::instance().setCurrentTheme (savedTheme);
        RollSettingsPanels::helpTabIndex = savedTab;
        // Tests rebind keys and modifiers in the shared registry, and no copy of the bindings is
        // kept, so they go back to the defaults, the same state SetUp starts from.
        ShortcutRegistry::instance().resetToDefaults();
        ProcessorRollTest<PanelRoll>::TearDown();
    }

    // Several callers drop the image: they need the paint itself to have run before they read
    // bounds or send a press. Callers that keep two images compare single pixels between them.
    juce::Image paintOnce()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    }

    // The same point and time serve as both the current and the mouse-down values, so a handler
    // that asks the event for its distance from the press gets zero. A drag sent through here
    // works only if the roll remembered the press itself. The left button is set in the modifiers
    // even for a release or a plain move.
    juce::MouseEvent event (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                 0.0f, 0.0f, roll.get(), roll.get(), now, at, now, 1, false };
    }

    void press (juce::Point<float> at) { pressRollAt (*roll, at); }
    void drag (juce::Point<float> at) { roll->mouseDrag (event (at)); }
    void release (juce::Point<float> at) { roll->mouseUp (event (at)); }

    // The turn is aimed at the centre of the preferences card, wherever the current layout puts
    // it. Apart from deltaY the details stay zero or false, so only a vertical turn is sent.
    void wheel (float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        roll->mouseWheelMove (event (roll->settingsPanels->layoutPreferencesPanel().cardBounds.getCentre()), details);
    }

    /** The value the settings file holds for the key; void when the file or the key is missing. */
    juce::var savedValue (const char* key) const
    {
        // Reads the file from disk at each call and not the settings object, so a value found here
        // was really written and is not merely held in memory.
        const auto json = juce::JSON::parse (settingsFile());
        return json.getProperty (key, {});
    }

    struct Saved
    {
        float speed = 4.0f;
        int rightClick = 0;
        bool usage = false, quickStart = true, follow = true;
    } saved;
    int savedTheme = 0, savedTab = 0;
};
} // namespace

//==================================================================================================
TEST_F (HelpPrefsCamera, eachHelpTabHoldsItsLinesAndTheCardGrowsByARowPerTwoLinesFromTheHelpButtonsCorner)
{
    // Lines sit two to a row and an odd count rounds up. 8 lines give (8 + 1) / 2 = 4 rows, so 124
    // + 120 = 244 px plus the practice band; 9 lines give 5 rows and 274 px; 7 lines still take 4
    // rows. A line added to a tab must be counted here too.
    const int expected[HelpHints::numTabs] = { 8, 8, 9, 7, 8, 8, 8 };
    roll->panelFlags.helpPanelOpen = true;

    for (int tab = 0; tab < HelpHints::numTabs; ++tab)
    {
        RollSettingsPanels::helpTabIndex = tab;
        paintOnce();
        const auto l = roll->settingsPanels->layoutHelpPanel();
        ASSERT_EQ (l.lines.size(), expected[tab]) << HelpHints::tabName (tab);
        EXPECT_FLOAT_EQ (l.panel.getHeight(), 124.0f + 30.0f * static_cast<float> ((expected[tab] + 1) / 2) + practiceBand) << tab;
        EXPECT_EQ (l.panel.getBottomRight(), roll->cardBounds->helpButtonBounds.getBottomRight()) << tab;
        EXPECT_FLOAT_EQ (l.panel.getWidth(), 560.0f);
    }

    RollSettingsPanels::helpTabIndex = 42;
    EXPECT_EQ (roll->settingsPanels->layoutHelpPanel().lines.size(), 8) << "a tab index out of range reads as the last tab";
}

TEST_F (HelpPrefsCamera, hintLinesShowTheCurrentKeysModifierAndRightClickMode)
{
    // Calls linesOf afresh each time, so asking for the same slot before and after a rebinding
    // shows whether the text follows the current settings.
    const auto line = [] (int tab, int slot) { return HelpHints::linesOf (tab)[slot]; };
    EXPECT_EQ (line (0, 2), "Right-click = context menu");
    EXPECT_EQ (line (0, 3), "Ctrl+drag to highlight");
    EXPECT_EQ (line (1, 3), "J = join notes/points");
    EXPECT_EQ (line (3, 6), "F = toggle follow mode");
    EXPECT_EQ (line (3, 0), "Scroll = pan, Shift+Scroll = time") << "a plain wheel pans pitch and time; Shift scrolls time";
    EXPECT_EQ (line (5, 3), "/? = shortcuts reference");
    EXPECT_EQ (line (5, 6), "V=Pencil P=Point E=Select");
    EXPECT_EQ (line (5, 7), "C=Cut B=Brush S=Stamp");

    auto& registry = ShortcutRegistry::instance();
    // The key is given in lower case and the hint shows it as "K". These changes go to the shared
    // registry and are undone by TearDown.
    registry.setKey (ShortcutAction::quickJoin, 'k');
    registry.setModifier (ModifierBinding::kHighlightSelect, ModifierChoice::shift);
    registry.clearBinding (ShortcutAction::cycleFollow);
    UserSettings::instance().rightClickMode = 1;

    EXPECT_EQ (line (1, 3), "K = join notes/points");
    EXPECT_EQ (line (2, 0), "Shift+drag = box select");
    EXPECT_EQ (line (3, 6), " = toggle follow mode") << "an unbound key leaves the text alone";
    EXPECT_EQ (line (0, 2), "Right-click drag = erase");
    // The right-click mode changes the words in slot 2 but not the number of lines, so the card's
    // height does not depend on it.
    EXPECT_EQ (HelpHints::linesOf (0).size(), 8);
}

TEST_F (HelpPrefsCamera, segmentShapesCutAndRoundOnlyTheStripsOuterCorners)
{
    // The strip runs from (10, 20) to (70, 46). The probes lie 0.6 or 0.8 px in from both sides of
    // their corner, close enough to fall outside the path when that corner is cut or rounded and
    // inside it when the corner is square.
    const juce::Rectangle<float> r (10.0f, 20.0f, 60.0f, 26.0f);
    const juce::Point<float> topLeft (10.6f, 20.6f), bottomLeft (10.8f, 45.2f), topRight (69.2f, 20.8f), bottomRight (69.4f, 45.4f);
    // The last four columns say whether each corner stays filled. The first segment loses its two
    // left corners and the last its two right ones, while a middle segment keeps all four. A
    // segment that is first and last at once also keeps all four, so the two flags do not simply
    // add up.
    const struct { bool first, last; bool tl, bl, tr, br; } cases[] = {
        { true, false, false, false, true, true },
        { false, true, true, true, false, false },
        { false, false, true, true, true, true },
        { true, true, true, true, true, true },
    };
    for (const auto& c : cases)
    {
        const auto path = makeSegmentPath (r, 3.0f, 5.0f, c.first, c.last);
        // The outline still reaches all four sides of the rectangle when corners are taken off, so
        // the shape fills its slot in the strip.
        EXPECT_EQ (path.getBounds(), r);
        EXPECT_EQ (path.contains (topLeft), c.tl) << c.first << c.last;
        EXPECT_EQ (path.contains (bottomLeft), c.bl) << c.first << c.last;
        EXPECT_EQ (path.contains (topRight), c.tr) << c.first << c.last;
        EXPECT_EQ (path.contains (bottomRight), c.br) << c.first << c.last;
        EXPECT_TRUE (path.contains (r.getCentre()));
    }
}

TEST_F (HelpPrefsCamera, helpPressesSwitchTabThemeAndRendererRowAndThePaintedTabFollows)
{
    roll->panelFlags.helpPanelOpen = true;
    RollSettingsPanels::helpTabIndex = 0;
    paintOnce();
    // The card fades in over 150 ms from its first paint; the probes compare the card fully shown.
    roll->helpOverlay->helpFadeStartMs -= 1000;
    auto l = roll->settingsPanels->layoutHelpPanel();
    const auto probe = [&l] (int tab) { return l.tabs[(size_t) tab].getBottomLeft().translated (12.0f, -4.0f).toInt(); };
    const auto before = paintOnce();

    press (l.tabs[2].getCentre());
    ASSERT_EQ (RollSettingsPanels::helpTabIndex, 2);
    const auto after = paintOnce();
    EXPECT_NE (after.getPixelAt (probe (2).x, probe (2).y), before.getPixelAt (probe (2).x, probe (2).y)) << "the chosen tab lights up";
    EXPECT_NE (after.getPixelAt (probe (0).x, probe (0).y), before.getPixelAt (probe (0).x, probe (0).y)) << "the old one goes dark";
    // The layout has to be taken again: going from eight lines to nine adds a 30 px row, and as
    // the card hangs from its bottom right corner its top edge is now 30 px higher than in the old
    // rectangles.
    l = roll->settingsPanels->layoutHelpPanel();
    EXPECT_FLOAT_EQ (l.panel.getHeight(), 124.0f + 150.0f + practiceBand) << "nine lines take five rows";

    // The pair is one toggle: either half switches to the other brightness.
    const bool wasDark = currentThemeBackground().getBrightness() < 0.5f;
    // Both presses hit the same point near the pair's left end. If each half stood for one fixed
    // brightness, the second press would change nothing; as a toggle it has to undo the first.
    press (l.themePair.getTopLeft().translated (4.0f, 4.0f));
    EXPECT_NE (currentThemeBackground().getBrightness() < 0.5f, wasDark);
    press (l.themePair.getTopLeft().translated (4.0f, 4.0f));
    EXPECT_EQ (currentThemeBackground().getBrightness() < 0.5f, wasDark);

    ASSERT_FALSE (l.rendererLink.isEmpty());
    press (l.rendererLink.getCentre());
    ASSERT_TRUE (roll->settingsPanels->helpRendererRowOpen);
    paintOnce();
    // Opening the renderer row makes the card taller, so the row's rectangle has to come from a
    // new layout before it can be pressed.
    l = roll->settingsPanels->layoutHelpPanel();
    EXPECT_FLOAT_EQ (l.panel.getHeight(), 124.0f + 150.0f + practiceBand + 30.0f) << "the renderer row adds 30 px";
    ASSERT_FALSE (l.rendererRow.isEmpty());
    const bool software = UserSettings::instance().getUseSoftwareRenderer();
    press (l.rendererRow.getCentre());
    EXPECT_NE (UserSettings::instance().getUseSoftwareRenderer(), software);

    const int tab = RollSettingsPanels::helpTabIndex;
    // The hint rows begin 78 px below the card's top and are 30 px high, so 100 px down falls
    // inside the first one, clear of the tabs above and the footer below.
    press ({ l.panel.getX() + 30.0f, l.panel.getY() + 100.0f });
    EXPECT_EQ (RollSettingsPanels::helpTabIndex, tab) << "a press on a hint line is swallowed";
    EXPECT_TRUE (roll->panelFlags.helpPanelOpen);
}

TEST_F (HelpPrefsCamera, theHelpKeyOpensTheShortcutOverlayAndLeavesTheQuickStartCardAlone)
{
    roll->panelFlags.helpPanelOpen = true;
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('/', {}, '/')));
    EXPECT_TRUE (roll->panelFlags.shortcutOverlayOpen);
    EXPECT_TRUE (roll->panelFlags.helpPanelOpen);
    // Two Esc presses in a row: the first has the overlay to close, the second finds only the card
    // open and must leave it so.
    roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (roll->panelFlags.shortcutOverlayOpen);
    roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (roll->panelFlags.helpPanelOpen) << "Esc never closes the Quick Start card";
}

//==================================================================================================
TEST_F (HelpPrefsCamera, preferencesContentScalesWithTheUiScaleAndTheCardStaysInsideItsLimits)
{
    // With room to spare the card is 400 px times the scale and centred: at 150 % it is 600 px
    // wide, and (1000 - 600) / 2 puts its left edge at 200. A UI scale button is floored to whole
    // pixels, 56 x 1.5 = 84.
    roll->setSize (1000, 900);
    const auto at100 = roll->settingsPanels->layoutPreferencesPanel();
    UserSettings::instance().uiScale = 150;
    const auto at150 = roll->settingsPanels->layoutPreferencesPanel();

    EXPECT_NEAR (at150.contentHeight, 1.5f * at100.contentHeight, 1.0f);
    EXPECT_FLOAT_EQ (at100.cardBounds.getWidth(), 400.0f);
    EXPECT_FLOAT_EQ (at150.cardBounds.getWidth(), 600.0f);
    EXPECT_FLOAT_EQ (at150.cardBounds.getX(), 200.0f);
    EXPECT_NEAR (at150.autoExpandRow.getHeight(), 1.5f * at100.autoExpandRow.getHeight(), 0.01f);
    EXPECT_NEAR (at150.uiScaleButtons[1].getWidth(), std::floor (56.0f * 1.5f), 0.01f);
    EXPECT_FLOAT_EQ (at150.closeBox.getRight(), at150.cardBounds.getRight() - 33.0f);

    juce::Image image (juce::Image::ARGB, 1000, 900, true);
    juce::Graphics g (image);
    EXPECT_FLOAT_EQ (roll->settingsPanels->paintPreferencesContent (g, 0.0f, true), at150.contentHeight) << "measuring and laying out agree";

    // In a roll 300 px wide the margin takes over. At 125 % the full 500 px do not fit, so the
    // width is 300 - 32 x 1.25 = 260. At 200 % the same sum gives 300 - 64 = 236, below the
    // minimum, so 240 wins.
    roll->setSize (300, 900);
    UserSettings::instance().uiScale = 125;
    EXPECT_FLOAT_EQ (roll->settingsPanels->layoutPreferencesPanel().cardBounds.getWidth(), 260.0f) << "W - 32 s";
    UserSettings::instance().uiScale = 200;
    EXPECT_FLOAT_EQ (roll->settingsPanels->layoutPreferencesPanel().cardBounds.getWidth(), 240.0f) << "never narrower than 240";
}

TEST_F (HelpPrefsCamera, oneHundredFiftyPercentTurnsTheHoldingEditorFromThousandBySevenHundredToFifteenHundredByTenFifty)
{
    // The roll has to sit inside an editor for this test, since the press is expected to resize
    // the component that holds it. The factor applies to both sides: 1000 x 1.5 = 1500 and 700 x
    // 1.5 = 1050.
    HoldingEditor editor (*processor);
    editor.setSize (1000, 700);
    editor.addAndMakeVisible (*roll);
    roll->panelFlags.preferencesOpen = true;
    paintOnce();

    press (roll->settingsPanels->layoutPreferencesPanel().uiScaleButtons[2].getCentre());
    EXPECT_EQ (UserSettings::instance().getUiScalePercent(), 150);
    EXPECT_EQ (editor.getWidth(), 1500);
    EXPECT_EQ (editor.getHeight(), 1050);

    paintOnce();
    // The button is looked up again because the card is now laid out at 150 %. If the scale
    // already in use were applied once more, the width would grow to 2250.
    press (roll->settingsPanels->layoutPreferencesPanel().uiScaleButtons[2].getCentre());
    EXPECT_EQ (editor.getWidth(), 1500) << "the scale in use changes nothing";
    // The fixture owns the roll, which outlives this local editor, so it is detached while the
    // editor still exists.
    editor.removeChildComponent (roll.get());
}

TEST_F (HelpPrefsCamera, preferencesScrollStaysInsideItsRangeAndRowsOutOfViewTakeNoPress)
{
    // A roll only 400 px high cannot show all the rows, which gives the card something to scroll.
    // The assertion on maxScroll leaves room for the 30 px step below.
    roll->setSize (1046, 400);
    roll->panelFlags.preferencesOpen = true;
    paintOnce();
    auto l = roll->settingsPanels->layoutPreferencesPanel();
    ASSERT_GT (l.maxScroll, 100.0f);
    const float maxScroll = l.maxScroll;

    // A negative turn scrolls down by 60 px per unit: -50 asks for 3000 px and is held at the
    // maximum. Then 0.5 goes back up by 30 px, and 50 asks for far more than is left and stops at
    // 0.
    wheel (-50.0f);
    EXPECT_FLOAT_EQ (roll->settingsPanels->prefsScroll, maxScroll);
    wheel (0.5f);
    EXPECT_FLOAT_EQ (roll->settingsPanels->prefsScroll, maxScroll - 30.0f) << "60 px per unit at 100 %";
    wheel (50.0f);
    EXPECT_FLOAT_EQ (roll->settingsPanels->prefsScroll, 0.0f);

    // The thumb follows the pointer and stops at both ends.
    paintOnce();
    l = roll->settingsPanels->layoutPreferencesPanel();
    press (l.scrollThumb.getCentre());
    ASSERT_TRUE (roll->settingsPanels->scrollDragging);
    // The pointer goes 300 px past the track at either end, so the clamp decides where the scroll
    // stops and not the length of the track.
    drag ({ l.scrollThumb.getCentreX(), l.scrollTrack.getBottom() + 300.0f });
    EXPECT_FLOAT_EQ (roll->settingsPanels->prefsScroll, maxScroll);
    drag ({ l.scrollThumb.getCentreX(), l.scrollTrack.getY() - 300.0f });
    EXPECT_FLOAT_EQ (roll->settingsPanels->prefsScroll, 0.0f);
    release ({ l.scrollThumb.getCentreX(), l.scrollTrack.getY() });
    EXPECT_FALSE (roll->settingsPanels->scrollDragging);

    // A press on the track below the thumb jumps there.
    press ({ l.scrollTrack.getCentreX(), l.scrollTrack.getBottom() - 1.0f });
    EXPECT_FLOAT_EQ (roll->settingsPanels->prefsScroll, maxScroll);
    release ({ l.scrollTrack.getCentreX(), l.scrollTrack.getBottom() - 1.0f });

    // Scrolled so that "Quick Delete" lies under the header: a press on it is swallowed.
    roll->settingsPanels->prefsScroll = 0.0f;
    // Content moves up by the scroll amount, so this value puts the row's lower edge 2 px above
    // the viewport. For example, with the viewport's top at 60 and the row's bottom at 230, the
    // scroll is 172 and the bottom lands at 58.
    const auto atTop = roll->settingsPanels->layoutPreferencesPanel();
    roll->settingsPanels->prefsScroll = atTop.quickDeleteRow.getBottom() - atTop.viewportBounds.getY() + 2.0f;
    l = roll->settingsPanels->layoutPreferencesPanel();
    // These two conditions give the press its meaning: the row is out of the viewport, yet its
    // centre is still on the card. A hit test on the row's rectangle alone would switch the
    // right-click mode to 1.
    ASSERT_LT (l.quickDeleteRow.getBottom(), l.viewportBounds.getY());
    ASSERT_TRUE (l.cardBounds.contains (l.quickDeleteRow.getCentre()));
    press (l.quickDeleteRow.getCentre());
    EXPECT_EQ (UserSettings::instance().getRightClickMode(), 0);
    EXPECT_TRUE (roll->panelFlags.preferencesOpen);

    press ({ l.cardBounds.getX() - 10.0f, l.cardBounds.getCentreY() });
    EXPECT_FALSE (roll->panelFlags.preferencesOpen);
    EXPECT_FLOAT_EQ (roll->settingsPanels->prefsScroll, 0.0f) << "it reopens at the top";
}

TEST_F (HelpPrefsCamera, slidersWriteTheSettingsFileOnlyAtTheRelease)
{
    // The slider is a function and not a stored rectangle because its track can be asked for only
    // after the case has opened its panel and painted it. The value is read through a function as
    // well, so each check sees the current setting.
    struct Case
    {
        const char* key;
        std::function<void()> open;
        std::function<juce::Rectangle<float> (PanelRoll&)> slider;
        std::function<float()> value;
        float low, high;
    };
    // The two camera sliders are narrowed by 8 px at each end so that the press lands where the
    // value is exactly 0. The preferences track is used as laid out, and its ends stand for 1 and
    // 5.
    const Case cases[] = {
        { "trackpadScrollSpeed", [this] { roll->panelFlags.preferencesOpen = true; },
          [] (PanelRoll& r) { return r.settingsPanels->layoutPreferencesPanel().trackpadTrack; },
          [] { return UserSettings::instance().trackpadScrollSpeed; }, 1.0f, 5.0f },
        { "cameraFollowSmoothing", [this] { roll->panelFlags.cameraPanelOpen = true; },
          [] (PanelRoll& r) { return r.settingsPanels->layoutCameraPanel().cameraSmoothingSliderBounds.reduced (8.0f, 0.0f); },
          [] { return UserSettings::instance().getCameraFollowSmoothing(); }, 0.0f, 1.0f },
        { "cameraShakeAmount", [this] { roll->panelFlags.cameraPanelOpen = true; },
          [] (PanelRoll& r) { return r.settingsPanels->layoutCameraPanel().cameraShakeSliderBounds.reduced (8.0f, 0.0f); },
          [] { return UserSettings::instance().getCameraShakeAmount(); }, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        // Deleting the file first turns its mere existence into the evidence: if it is there
        // before the release, something wrote it during the press or the drag.
        settingsFile().deleteFile();
        c.open();
        paintOnce();
        const auto track = c.slider (*roll);

        press ({ track.getX(), track.getCentreY() });
        EXPECT_FLOAT_EQ (c.value(), c.low) << c.key;
        drag ({ track.getRight() + 40.0f, track.getCentreY() });
        EXPECT_FLOAT_EQ (c.value(), c.high) << c.key << ": the drag clamps at the end";
        EXPECT_FALSE (settingsFile().existsAsFile()) << c.key << ": nothing written while dragging";

        release ({ track.getRight() + 40.0f, track.getCentreY() });
        ASSERT_TRUE (settingsFile().existsAsFile()) << c.key;
        EXPECT_FLOAT_EQ (static_cast<float> (savedValue (c.key)), c.high) << c.key;

        // The file is removed again and a drag and a release follow with no press before them.
        // They point at the low end, so a slider still held would drop from its high value, and a
        // save made at any release would bring the file back.
        settingsFile().deleteFile();
        drag ({ track.getX(), track.getCentreY() });
        release ({ track.getX(), track.getCentreY() });
        EXPECT_FLOAT_EQ (c.value(), c.high) << c.key << ": after the release a drag moves nothing";
        EXPECT_FALSE (settingsFile().existsAsFile()) << c.key;

        // Both cards are closed before the next case, so its presses cannot land on a card left
        // open by this one.
        roll->panelFlags.preferencesOpen = roll->panelFlags.cameraPanelOpen = false;
    }
}

TEST_F (HelpPrefsCamera, everyPreferencesRowActsOnItsSettingAndTheFullscreenRowOnlyWithBothCallbacks)
{
    auto& settings = UserSettings::instance();
    roll->panelFlags.preferencesOpen = true;
    // At this height the whole content fits and maxScroll is 0, so no row is hidden by the
    // viewport and one layout serves all the presses up to the fullscreen part.
    roll->setSize (1046, 1000);
    paintOnce();
    auto l = roll->settingsPanels->layoutPreferencesPanel();
    ASSERT_FLOAT_EQ (l.maxScroll, 0.0f) << "everything in view";
    EXPECT_TRUE (l.fullscreenRow.isEmpty());

    using Row = juce::Rectangle<float> PanelRoll::PreferencesPanelLayout::*;
    // Rows are held as pointers to layout members, so one loop can press any of them. Each row is
    // pressed twice, which shows that it switches both ways and leaves the setting as it was
    // found.
    const struct { Row row; std::function<bool()> read; } toggles[] = {
        { &PanelRoll::PreferencesPanelLayout::hideGhostsRow, [&] { return settings.getHideGhostsDuringPlayback(); } },
        { &PanelRoll::PreferencesPanelLayout::viewBeforeBarOneRow, [&] { return settings.viewBeforeBarOne; } },
        { &PanelRoll::PreferencesPanelLayout::usageRow, [&] { return settings.getUsageTelemetryEnabled(); } },
        { &PanelRoll::PreferencesPanelLayout::gdiRow, [&] { return settings.getUseSoftwareRenderer(); } },
    };
    for (const auto& t : toggles)
    {
        const bool before = t.read();
        press ((l.*(t.row)).getCentre());
        EXPECT_NE (t.read(), before);
        press ((l.*(t.row)).getCentre());
        EXPECT_EQ (t.read(), before);
    }

    press (l.quickDeleteRow.getCentre());
    EXPECT_EQ (settings.getRightClickMode(), 1);
    // The point lies 40 px in and 2 px above the row's lower edge, on the description under the
    // title. The mode was just set to 1, so a return to 0 shows that this press was taken.
    press (l.contextMenuRow.getBottomLeft().translated (40.0f, -2.0f));
    EXPECT_EQ (settings.getRightClickMode(), 0) << "the description belongs to the radio row";
    press (l.assignWidthButtons[3].getCentre());
    EXPECT_EQ (settings.getAssignWidthSource(), 3);

    // "View Before Bar 1" switched off brings a view that starts before beat 0 back to it.
    settings.viewBeforeBarOne = true;
    // The setting is switched on first because the press only flips it; from off, the press would
    // turn it on and the view would have no reason to move from beat -2.
    roll->viewModel.scrollBeat = -2.0f;
    press (l.viewBeforeBarOneRow.getCentre());
    EXPECT_FALSE (settings.viewBeforeBarOne);
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 0.0f);

    int toggled = 0;
    bool fullscreen = false;
    roll->onToggleFullscreen = [&] { ++toggled; fullscreen = ! fullscreen; };
    roll->isFullscreenActive = [&] { return fullscreen; };
    paintOnce();
    // From here the new layout is used: the fullscreen row has pushed the rows below it down, so
    // their rectangles in the earlier layout no longer match the card.
    const auto withFullscreen = roll->settingsPanels->layoutPreferencesPanel();
    ASSERT_FALSE (withFullscreen.fullscreenRow.isEmpty());
    EXPECT_GT (withFullscreen.gdiRow.getY(), l.gdiRow.getY()) << "the rows below move down";
    press (withFullscreen.fullscreenRow.getCentre());
    EXPECT_EQ (toggled, 1);

    press (withFullscreen.cardBounds.getTopLeft().translated (6.0f, withFullscreen.cardBounds.getHeight() - 6.0f));
    EXPECT_TRUE (roll->panelFlags.preferencesOpen) << "a press inside the card between rows is swallowed";
    press (withFullscreen.closeBox.getCentre());
    EXPECT_FALSE (roll->panelFlags.preferencesOpen);
}

TEST_F (HelpPrefsCamera, thePrivacyLinkBesideTheUsageDataSwitchOpensThePrivacyPageAndTogglesNothing)
{
    auto& settings = UserSettings::instance();
    roll->panelFlags.preferencesOpen = true;
    roll->setSize (1046, 1000);
    paintOnce();
    const auto l = roll->settingsPanels->layoutPreferencesPanel();
    ASSERT_FALSE (l.privacyLink.isEmpty());
    EXPECT_TRUE (l.usageRow.contains (l.privacyLink.getCentre())) << "on the usage data row's title line";

    std::vector<juce::String> opened;
    // The replacement records the address and reports success, so no browser starts during the
    // test. It holds a reference to the local list.
    setUrlOpener ([&opened] (const juce::String& address) { opened.push_back (address); return true; });
    const bool usage = settings.getUsageTelemetryEnabled();

    press (l.privacyLink.getCentre());
    // The recorder is taken out before the first assertion that follows, because a failing ASSERT
    // leaves the test at once and would leave behind a function that refers to a list that is
    // gone.
    setUrlOpener ({});

    ASSERT_EQ (opened.size(), 1u);
    EXPECT_TRUE (opened.front().containsIgnoreCase ("privacy")) << opened.front();
    // The link lies inside the usage row's own rectangle, so it has to be tried before the row; in
    // the other order this press would flip the setting.
    EXPECT_EQ (settings.getUsageTelemetryEnabled(), usage);
    EXPECT_TRUE (roll->panelFlags.preferencesOpen);

    roll->mouseMove (event (l.privacyLink.getCentre()));
    EXPECT_EQ (roll->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (HelpPrefsCamera, theCameraCardDrawsItsSettingsAndEscClosesIt)
{
    auto& settings = UserSettings::instance();
    roll->panelFlags.cameraPanelOpen = true;
    settings.cameraFollowSmoothing = 0.0f;
    const auto empty = paintOnce();
    settings.cameraFollowSmoothing = 1.0f;
    const auto full = paintOnce();
    const auto l = roll->settingsPanels->layoutCameraPanel();
    // Half way along the slider is the telling spot: at 0 the fill does not reach it and at 1 it
    // covers it.
    const auto mid = juce::Point<float> (l.cameraSmoothingSliderBounds.getCentreX(), l.cameraSmoothingSliderBounds.getY() + 10.0f).toInt();
    EXPECT_NE (empty.getPixelAt (mid.x, mid.y), full.getPixelAt (mid.x, mid.y)) << "the filled part follows the value";
    // The card is centred in the roll's starting size of 1046 x 600, which puts its top left
    // corner at (343, 130).
    EXPECT_EQ (l.panel, juce::Rectangle<float> ((1046.0f - 360.0f) / 2.0f, (600.0f - 340.0f) / 2.0f, 360.0f, 340.0f));

    UserSettings::instance().uiScale = 200;
    EXPECT_EQ (roll->settingsPanels->layoutCameraPanel().panel, l.panel) << "its size does not follow the UI scale";

    roll->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (roll->panelFlags.cameraPanelOpen);
}

TEST_F (HelpPrefsCamera, thePointerBecomesAHandOverTheCardsControlsAndTheCornerButtons)
{
    // The cursor is whatever the last move set, so the helper sends a move to the point first and
    // then reads it.
    const auto handAt = [this] (juce::Point<float> at)
    {
        roll->mouseMove (event (at));
        return roll->getMouseCursor() == juce::MouseCursor::PointingHandCursor;
    };
    paintOnce();
    EXPECT_TRUE (handAt (roll->cardBounds->helpButtonBounds.getCentre()));

    roll->panelFlags.helpPanelOpen = true;
    paintOnce();
    const auto help = roll->settingsPanels->layoutHelpPanel();
    EXPECT_TRUE (handAt (help.tabs[4].getCentre()));
    EXPECT_FALSE (handAt ({ help.panel.getX() + 30.0f, help.panel.getY() + 100.0f })) << "a hint line is no control";

    roll->panelFlags.helpPanelOpen = false;
    roll->panelFlags.cameraPanelOpen = true;
    const auto camera = roll->settingsPanels->layoutCameraPanel();
    EXPECT_FALSE (handAt (camera.cameraShakeSliderBounds.getCentre())) << "the Camera panel keeps the arrow over all of it";
    EXPECT_FALSE (handAt (camera.panel.getBottomLeft().translated (10.0f, -10.0f)));
}

// A roll made smaller (the window sized down to its smallest) lays the open card out in its new
// size at once, before it is painted again: what a press or a look at the card finds between the
// resize and the next paint lies in the roll, its UI scale buttons above the roll's bottom edge.
TEST_F (HelpPrefsCamera, aResizedRollLaysTheCardOutInItsNewSizeBeforeItIsPaintedAgain)
{
    roll->panelFlags.helpPanelOpen = true;
    RollSettingsPanels::helpTabIndex = 0;
    for (const int percent : { 100, 200 })
    {
        UserSettings::instance().uiScale = percent;
        roll->setSize (1268, 1000);
        paintOnce();
        roll->setSize (1188, 700);
        // This layout is deliberately taken with no paint after the resize. A paint in between
        // could renew bounds left from the larger roll and hide the very case under test.
        const auto unpainted = roll->settingsPanels->layoutHelpPanel();
        for (const auto& button : unpainted.scales)
            EXPECT_TRUE (roll->getLocalBounds().toFloat().contains (button)) << "a UI scale button at " << button.toString() << ", " << percent << " %";
        paintOnce();
        EXPECT_EQ (unpainted.panel, roll->settingsPanels->layoutHelpPanel().panel) << percent << " %: the card moved at the next paint";
        EXPECT_EQ (unpainted.panel.getBottomRight(), roll->cardBounds->helpButtonBounds.getBottomRight()) << percent << " %";
    }
}

TEST_F (HelpPrefsCamera, theHelpCardNarrowsToTheRollAndDropsTheRendererLinkWhenTheFooterHasNoRoom)
{
    struct Case
    {
        int rollWidth, percent;
        float cardWidth;
        bool link;
    };
    // The width is the smaller of 560 px times the scale and the roll's width less 40 px, a margin
    // that does not scale. At 640 px there would be 600 to use, so the card keeps its 560; at 560
    // px it shrinks to 520 and the footer has no room for the link.
    const Case cases[] = {
        { 1046, 100, 560.0f, true },
        { 800, 200, 760.0f, false },   // W - 40, not 1120
        { 560, 100, 520.0f, false },   // 64 px left beside the scale strip
        { 640, 100, 560.0f, true },
    };
    roll->panelFlags.helpPanelOpen = true;
    RollSettingsPanels::helpTabIndex = 0;
    for (const auto& c : cases)
    {
        UserSettings::instance().uiScale = c.percent;
        roll->setSize (c.rollWidth, 700);
        // The first case's press opens this row and it would stay open, which would make the next
        // card taller and the check after its press meaningless.
        roll->settingsPanels->helpRendererRowOpen = false;
        paintOnce();
        const auto l = roll->settingsPanels->layoutHelpPanel();
        EXPECT_FLOAT_EQ (l.panel.getWidth(), c.cardWidth) << c.rollWidth << " at " << c.percent;
        EXPECT_EQ (! l.rendererLink.isEmpty(), c.link) << c.rollWidth << " at " << c.percent;

        // Where the link would sit, a press opens no renderer row.
        const juce::Point<float> probe (l.startup.getRight() + 2.0f, l.footerTop + l.startup.getHeight());
        // When the strip of scale buttons starts at or before the probe, the press is left out, as
        // it could land on a scale button and not in the gap where the link would be.
        if (probe.x < l.scales[0].getX())
        {
            press (probe);
            EXPECT_EQ (roll->settingsPanels->helpRendererRowOpen, c.link) << c.rollWidth << " at " << c.percent;
        }
    }
}

TEST_F (HelpPrefsCamera, aPressBesideTheHelpCardWorksOnTheRollAndLeavesTheCardOpen)
{
    roll->panelFlags.helpPanelOpen = true;
    paintOnce();
    const auto card = roll->settingsPanels->layoutHelpPanel().panel;
    const auto grid = RollCoordinateSteps { *roll }.getGridArea().toFloat();
    // The upper left of the grid is used because the card hangs from the help button at its own
    // bottom right; the assertion below makes sure the two really do not meet at this roll size.
    const juce::Point<float> beside (grid.getX() + 40.0f, grid.getY() + 40.0f);
    ASSERT_FALSE (card.contains (beside));

    const auto before = sequence().getNotes().size();
    press (beside);
    release (beside);
    EXPECT_EQ (sequence().getNotes().size(), before + 1) << "the Pencil draws under an open card";
    EXPECT_TRUE (roll->panelFlags.helpPanelOpen);

    // A press between the card's controls is swallowed: no note appears under it.
    paintOnce();
    const auto l = roll->settingsPanels->layoutHelpPanel();
    // 8 px in from the card's left edge and 4 px above the footer's line, a spot with no control.
    // The note count must still be the one reached after the first click, so this second click may
    // not get through to the Pencil.
    const juce::Point<float> between (l.panel.getX() + 8.0f, l.footerTop - 4.0f);
    press (between);
    release (between);
    EXPECT_EQ (sequence().getNotes().size(), before + 1);
    EXPECT_TRUE (roll->panelFlags.helpPanelOpen);
}
