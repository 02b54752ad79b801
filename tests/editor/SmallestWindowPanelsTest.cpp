// The window at its smallest size at every UI scale the app offers (600 x 400 times the scale):
// every panel of the roll lies whole in the roll and the Export panel's controls are pressed where
// they are drawn; the mixer keeps clear of the header, stands aside for a card the musician presses
// and lies under a panel's backdrop; the Stamp tool's hint and the toasts leave the cards whole.
#include "EditorTestSupport.h"

#include "editor/ConfirmDialog.h"
#include "editor/NoticeCardLayout.h"
#include "files/sketch/SketchOpenDialog.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "editor/WhatsNewDialog.h"
#include "fx/panels/FxMixerPanel.h"
#include "hosting/panels/MpeGuideDialog.h"
#include "midiio/panels/RoutingDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "pianoroll/stamps/StampPanelLayout.h"
#include "pianoroll/core/RollNoteLook.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/view/RollViewSteps.h"
#include "processor/SavedViewSettings.h"
#include "theme/UiFonts.h"

#include <cmath>
#include <functional>
#include <optional>

using namespace editortest;
using Access = GlimmerodeAudioProcessorEditorTestAccess;

namespace
{
constexpr int kPercents[] { 100, 125, 150, 175, 200 };

using NamedAreas = std::vector<std::pair<juce::String, juce::Rectangle<float>>>;

/** The roll's panel states of the editor's own roll (their layouts say where each control is drawn). */
struct RollPanelsOf : PianoRollEditor
{
    static RollSettingsPanels& settings (PianoRollEditor& r) { return *(r.*(&RollPanelsOf::settingsPanels)); }
    static RollRecordingPanels& recording (PianoRollEditor& r) { return *(r.*(&RollPanelsOf::recordingPanels)); }
    static RollStampTool& stampTool (PianoRollEditor& r) { return *(r.*(&RollPanelsOf::stamp)); }
};

struct RollPanelOpener
{
    const char* name;
    std::function<void (PianoRollEditor&)> open;
};

class SmallestWindow : public EditorFixture
{
protected:
    /** The editor at the smallest window of `percent`, its mixer open where it first comes. */
    FxMixerPanel& openWithTheMixerAtItsFirstPlace (int percent)
    {
        UserSettings::instance().mixerPanelOpen = true;
        UserSettings::instance().mixerPanelX = UserSettings::instance().mixerPanelY = -1;
        openAt (percent);
        return child<FxMixerPanel>();
    }

    /** A new editor at the window's smallest size times the scale (or a larger one, `hundreds`
        of pixels wide and high at 100 %), shown and ticked twice. */
    GlimmerodeAudioProcessorEditor& openAt (int percent, juce::Point<int> hundreds = { 6, 4 })
    {
        UserSettings::instance().uiScale = percent;
        processor->savedView->editorW = hundreds.x * percent;
        processor->savedView->editorH = hundreds.y * percent;
        auto& shell = openEditor();
        shell.setBounds (0, 0, hundreds.x * percent, hundreds.y * percent);
        shell.setVisible (true);
        Access::tick (shell, 2);
        return shell;
    }

    PianoRollEditor& roll() { return *editor->getPianoRoll(); }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
        return image;
    }

    /** The roll's painted controls named with the prefix (taken off), in the roll's pixels. */
    NamedAreas rollControls (const juce::String& prefix)
    {
        NamedAreas out;
        for (const auto& [name, r] : RollPanelCommands { roll() }.paintedControls())
            if (name.startsWith (prefix))
                out.emplace_back (name.substring (prefix.length()), r);
        return out;
    }

    static std::optional<juce::Rectangle<float>> find (const NamedAreas& areas, const juce::String& name)
    {
        for (const auto& [n, r] : areas)
            if (n == name)
                return r;
        return std::nullopt;
    }

    /** Where the roll shows: below the header, inside the window (editor pixels). */
    juce::Rectangle<float> rollInWindow() { return roll().getBounds().getIntersection (editor->getLocalBounds()).toFloat(); }

    /** The area of the roll (roll pixels) lies whole where the roll shows, and a press at its
        middle reaches the roll. */
    void expectShownAndPressable (const juce::String& what, juce::Rectangle<float> area)
    {
        const auto inWindow = area + roll().getPosition().toFloat();
        EXPECT_TRUE (rollInWindow().contains (inWindow)) << what << " at " << inWindow.toString() << " reaches out of the roll's "
                                                         << rollInWindow().toString();
        auto* pressed = editor->getComponentAt (inWindow.getCentre().roundToInt());
        EXPECT_TRUE (pressed == &roll() || roll().isParentOf (pressed))
            << what << " is pressed on " << (pressed != nullptr ? juce::String (typeid (*pressed).name()) : juce::String ("nothing"));
    }

    /** Each panel opened at the smallest window of each scale lies whole inside the roll. */
    void expectEveryPanelWholeInTheRoll (const std::vector<RollPanelOpener>& panels)
    {
        // The mixer's place against the panels is a test of its own.
        UserSettings::instance().mixerPanelOpen = false;
        for (const int percent : kPercents)
        {
            openAt (percent);
            for (const auto& panel : panels)
            {
                SCOPED_TRACE (juce::String (panel.name) + " at " + juce::String (percent) + " %");
                roll().panelFlags = {};
                roll().panelFlags.quickStartPending = false;
                panel.open (roll());
                paint();
                const auto bodies = RollMouseHandlers { roll() }.openPanelBodies();
                ASSERT_EQ (bodies.size(), 1u) << "the panel is not open";
                expectShownAndPressable ("the panel", bodies.front().second);
            }
        }
    }

    /** The Scan Audio panel opened as a dropped audio file opens it. */
    void openScanAudio()
    {
        ScanPanels::openScanAudioPanel (roll(), "/nowhere/take.wav");
        roll().panelFlags.scanAudioPanelOpen = true;
    }

    /** The Scan Audio panel as laid out in the roll: a host's, with three rows. */
    ScanAudioPanelLayout scanAudioLayout() { return ScanPanels::layoutScanAudioPanel (roll().getLocalBounds(), false, currentUiScaleFactor()); }

    /** The Stamp tool chosen, its panel on the Chords tab with the arpeggio off. */
    void openStamp()
    {
        auto& stamp = RollPanelsOf::stampTool (roll());
        stamp.stampPanelTab = 0;
        stamp.stampChordIndex = 0;
        stamp.stampArpEnabled = false;
        roll().setToolValue (PianoRollTool::stamp);
    }

    /** The Stamp panel's controls as laid out. */
    NamedAreas stampControls()
    {
        const auto l = RollPanelsOf::stampTool (roll()).layoutStampPanel();
        return { { "Chords", l.chordsTab }, { "Patterns", l.patternsTab }, { "first family", l.familyTabs.front() },
                 { "last family", l.familyTabs.back() }, { "third chord", l.chordChips[2] }, { "+ Create", l.createButton },
                 { "last inversion", l.inversionChips.back() }, { "Arp", l.arpSwitch }, { "Bass", l.bassSwitch } };
    }

    /** Where an area of the Stamp panel as laid out is drawn in the roll: at its place in the panel
        where the last paint showed the panel. */
    juce::Rectangle<float> stampShown (juce::Rectangle<float> area)
    {
        const auto laidOut = RollPanelsOf::stampTool (roll()).layoutStampPanel().panel;
        const auto shown = RollPanelCommands { roll() }.stampPanelAndGhostLabel().first;
        return area.transformedBy (juce::AffineTransform::fromTargetPoints (laidOut.getTopLeft(), shown.getTopLeft(), laidOut.getTopRight(),
                                                                            shown.getTopRight(), laidOut.getBottomLeft(), shown.getBottomLeft()));
    }

    /** The visible children drawn above the roll that reach into the area (editor pixels). */
    std::vector<juce::Component*> drawnOver (juce::Rectangle<int> area)
    {
        std::vector<juce::Component*> over;
        for (int i = editor->getIndexOfChildComponent (&roll()) + 1; i < editor->getNumChildComponents(); ++i)
            if (auto* c = editor->getChildComponent (i); c->isVisible() && c->getBounds().intersects (area))
                over.push_back (c);
        return over;
    }
};
} // namespace

TEST_F (SmallestWindow, theExportPanelShowsEveryControlInTheRollAndEachIsPressedWhereItIsDrawn)
{
    for (const int percent : kPercents)
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        UserSettings::instance().mixerPanelOpen = true;
        openAt (percent);
        auto& r = roll();
        r.openExportPanelFromMenu();
        Access::tick (*editor);
        const int W = r.getWidth(), H = r.getHeight();
        if (W >= 460 && H >= 430)
        {
            EXPECT_EQ (RollViewSteps { r }.getExportPanelBounds(), juce::Rectangle<int> (W / 2 - 230, H / 2 - 215, 460, 430))
                << "a roll that holds the panel shows it at its own size, centred";
        }

        // Each tab, pressed where it is drawn, shows its own action; on the MIDI tab the MPE MIDI
        // row shows the MPE settings.
        const struct
        {
            const char* tab;
            const char* then;
            const char* shows;
        } steps[] { { "Audio", nullptr, "Export Audio..." }, { "Sketch", nullptr, "Save Sketch..." }, { "MIDI", "MPE MIDI", "bend plus" } };

        for (const auto& step : steps)
        {
            paint();
            const auto tab = find (rollControls ("card: Export "), step.tab);
            ASSERT_TRUE (tab.has_value()) << "no " << step.tab << " tab drawn";
            expectShownAndPressable (step.tab, *tab);
            click (r, tab->getCentre());
            if (step.then != nullptr)
            {
                paint();
                const auto row = find (rollControls ("card: Export "), step.then);
                ASSERT_TRUE (row.has_value()) << "no " << step.then << " drawn";
                click (r, row->getCentre());
            }
            paint();
            const auto shown = rollControls ("card: Export ");
            EXPECT_TRUE (find (shown, step.shows).has_value()) << "the press on " << step.tab << " did not show " << step.shows;
            for (const auto& [name, area] : shown)
                expectShownAndPressable (name, area);
        }

        // The close box and Cancel close the panel.
        for (const char* closer : { "close", "Cancel" })
        {
            r.openExportPanelFromMenu();
            paint();
            const auto box = find (rollControls ("card: Export "), closer);
            ASSERT_TRUE (box.has_value()) << "no " << closer << " drawn";
            click (r, box->getCentre());
            EXPECT_FALSE (r.panelFlags.exportPanelOpen) << "the press on " << closer << " at " << box->toString() << " left the panel open";
        }
    }
}

// Each panel of the roll, opened at the smallest window of each scale, lies whole inside the roll:
// none reaches under the header or past the window's edge, so every control on it can be reached.
TEST_F (SmallestWindow, everyPanelOfTheRollLiesWholeInTheRoll)
{
    expectEveryPanelWholeInTheRoll ({ { "Export", [] (PianoRollEditor& r) { r.openExportPanelFromMenu(); } },
          { "Quick Start", [] (PianoRollEditor& r) { r.openHelpPanel(); } },
          { "Playback Settings", [] (PianoRollEditor& r) { RollPanelCommands { r }.openPlaybackSettingsPanel(); } },
          { "Stretch", [] (PianoRollEditor& r) { r.openStretchPanel (120.0); } },
          { "Tuning Snap", [] (PianoRollEditor& r) { r.panelFlags.tuningSnapPanelOpen = true; } },
          { "Link", [] (PianoRollEditor& r) { r.panelFlags.linkPanelOpen = true; } },
          { "Preferences", [] (PianoRollEditor& r) { r.openPreferencesPanel(); } },
          { "Design", [] (PianoRollEditor& r) { r.openDesignPanel(); } },
          { "Note Design", [] (PianoRollEditor& r) { r.panelFlags.noteDesignOpen = true; } } });
}

// The panels larger than the roll of the smallest window: Set Pitch (340 x 340 at 100 %), Recording
// (736 x 650), the MPE defaults (340 x 346) and Camera (360 x 340 at 100 %). Each lies whole in the
// roll; each of its controls, where it is drawn, lies in the roll and a press there reaches the roll;
// a press on one control does what that control does, and the close box closes.
TEST_F (SmallestWindow, theRemainingPanelsOfTheRollLieWholeInTheRoll)
{
    expectEveryPanelWholeInTheRoll ({ { "Set Pitch", [] (PianoRollEditor& r) { RollPanelCommands { r }.openSetPitchPanel ({}, {}); } },
          { "Recording", [] (PianoRollEditor& r) { r.openRecordingPanel(); } },
          { "MPE defaults", [] (PianoRollEditor& r) { r.panelFlags.mpeDefaultsOpen = true; } },
          { "Camera", [] (PianoRollEditor& r) { r.openCameraPanel(); } } });

    const struct
    {
        const char* name;
        RollPanel panel;
        std::function<void (PianoRollEditor&)> open;
        std::function<NamedAreas (PianoRollEditor&)> controls;   // as laid out; "close" closes, the first one pressed below
        std::function<bool (PianoRollEditor&)> firstPressed;      // what a press on the first control did
        std::function<bool (PianoRollEditor&)> isOpen;
    } panels[] {
        { "Set Pitch", RollPanel::setPitch, [] (PianoRollEditor& r) { RollPanelCommands { r }.openSetPitchPanel ({}, {}); },
          [] (PianoRollEditor& r) -> NamedAreas
          {
              const auto l = RollPanelsOf::settings (r).layoutSetPitchPanel();
              return { { "Frequency", l.buttons[3] }, { "Note + Cents", l.buttons[2] }, { "Cancel", l.buttons[0] }, { "Apply", l.buttons[1] },
                       { "target field", l.fields[0] }, { "reference field", l.fields[1] }, { "close", l.close } };
          },
          [] (PianoRollEditor& r) { return RollPanelsOf::settings (r).setPitchInputMode == RollSettingsPanels::frequencyMode; },
          [] (PianoRollEditor& r) { return r.panelFlags.setPitchPanelOpen; } },
        { "Recording", RollPanel::recording, [] (PianoRollEditor& r) { r.openRecordingPanel(); },
          [] (PianoRollEditor& r) -> NamedAreas
          {
              const auto l = RollPanelsOf::recording (r).layoutRecordingPanel();
              NamedAreas out { { "high-resolution capture", l.captureChoices[1] }, { "Done", l.done } };
              for (const auto& c : l.controls())
                  out.emplace_back ("control", c);
              out.emplace_back ("close", l.close);
              return out;
          },
          [] (PianoRollEditor&) { return UserSettings::instance().mpeHighSampleRecording; },
          [] (PianoRollEditor& r) { return r.panelFlags.recordingPanelOpen; } },
        { "MPE defaults", RollPanel::mpeDefaults, [] (PianoRollEditor& r) { r.panelFlags.mpeDefaultsOpen = true; },
          [] (PianoRollEditor& r) -> NamedAreas
          {
              const auto l = RollPanelsOf::recording (r).layoutMpeDefaultsPanel();
              return { { "Manual", l.modeChoices[1] }, { "Auto", l.modeChoices[0] }, { "pressure", l.sliders[0] }, { "slide", l.sliders[1] },
                       { "pan", l.sliders[2] }, { "close", l.close } };
          },
          [] (PianoRollEditor& r) { return r.noteLook.mpeDefaultsMode == 1; },
          [] (PianoRollEditor& r) { return r.panelFlags.mpeDefaultsOpen; } },
        { "Camera", RollPanel::camera, [] (PianoRollEditor& r) { r.openCameraPanel(); },
          [] (PianoRollEditor& r) -> NamedAreas
          {
              const auto l = RollPanelsOf::settings (r).layoutCameraPanel();
              return { { "follow", l.cameraFollowRowBounds }, { "smoothing", l.cameraSmoothingSliderBounds }, { "shake", l.cameraShakeSliderBounds },
                       { "close", l.close } };
          },
          [] (PianoRollEditor&) { return UserSettings::instance().getCameraRightClickFollow(); },
          [] (PianoRollEditor& r) { return r.panelFlags.cameraPanelOpen; } },
    };

    for (const int percent : kPercents)
    {
        openAt (percent);
        for (const auto& panel : panels)
        {
            SCOPED_TRACE (juce::String (panel.name) + " pressed at " + juce::String (percent) + " %");
            auto& r = roll();
            r.panelFlags = {};
            r.panelFlags.quickStartPending = false;
            r.noteLook.mpeDefaultsMode = 0;
            UserSettings::instance().setCameraRightClickFollow (false);
            UserSettings::instance().mpeHighSampleRecording = false;
            panel.open (r);
            paint();
            // Where each control is drawn: through the same shrinking as the panel's body.
            const auto body = RollMouseHandlers { r }.openPanelBodies().front().second;
            const auto fit = RollMouseHandlers { r }.panelFit (panel.panel);
            for (const auto& [name, area] : panel.controls (r))
            {
                const auto drawn = fit.shown (area);
                EXPECT_TRUE (body.contains (drawn)) << name << " at " << drawn.toString() << " lies outside its panel " << body.toString();
                expectShownAndPressable (name, drawn);
            }

            click (r, fit.shown (panel.controls (r).front().second).getCentre());
            EXPECT_TRUE (panel.firstPressed (r)) << "the press on " << panel.controls (r).front().first << " did nothing";

            panel.open (r);
            paint();
            click (r, RollMouseHandlers { r }.panelFit (panel.panel).shown (panel.controls (r).back().second).getCentre());
            EXPECT_FALSE (panel.isOpen (r)) << "the press on the close box left the panel open";
        }
    }
}

// The editor's own cards over the whole window (MIDI Settings, a confirmation, the MPE guide,
// What's New), opened at the smallest window of each scale, lie whole in the window; MIDI Settings'
// Done button, pressed where it is drawn, closes it.
TEST_F (SmallestWindow, everyCardOfTheEditorLiesWholeInTheWindow)
{
    const auto shownIn = [] (juce::Component& card, juce::Rectangle<float> area) { return area + card.getPosition().toFloat(); };
    const struct
    {
        const char* name;
        std::function<void (GlimmerodeAudioProcessorEditor&)> open;
        std::function<std::optional<juce::Rectangle<float>> (GlimmerodeAudioProcessorEditor&)> card;
    } cards[] {
        { "MIDI Settings", [] (auto& e) { e.showRoutingDialog(); },
          [&] (auto& e) -> std::optional<juce::Rectangle<float>>
          {
              auto* d = findChild<RoutingDialog> (e);
              return d == nullptr ? std::nullopt : std::optional (shownIn (*d, d->panelBounds.transformedBy (d->panelToDialog)));
          } },
        { "Switch Synth?", [] (auto& e) { e.confirmSwitchSynth(); },
          [&] (auto& e) -> std::optional<juce::Rectangle<float>>
          {
              auto* d = findChild<ConfirmDialog> (e);
              return d == nullptr ? std::nullopt : std::optional (shownIn (*d, d->getCardBounds()));
          } },
        { "MPE guide", [] (auto& e) { e.showMpeGuide ("Test Synth", {}); },
          [&] (auto& e) -> std::optional<juce::Rectangle<float>>
          {
              auto* d = findChild<MpeGuideDialog> (e);
              return d == nullptr ? std::nullopt : std::optional (shownIn (*d, d->cardBounds));
          } },
        { "What's New", [] (auto& e) { e.showWhatsNew (false); },
          [&] (auto& e) -> std::optional<juce::Rectangle<float>>
          {
              auto* d = findChild<WhatsNewDialog> (e);
              return d == nullptr ? std::nullopt : std::optional (shownIn (*d, d->getCardBounds()));
          } },
    };

    UserSettings::instance().mixerPanelOpen = false;
    for (const int percent : kPercents)
        for (const auto& card : cards)
        {
            SCOPED_TRACE (juce::String (card.name) + " at " + juce::String (percent) + " %");
            openAt (percent);
            card.open (*editor);
            paint();
            paint();   // a card that measures its content at the first paint lays itself out at the second
            const auto shown = card.card (*editor);
            ASSERT_TRUE (shown.has_value()) << "the card did not open";
            EXPECT_TRUE (editor->getLocalBounds().toFloat().contains (*shown))
                << "the card at " << shown->toString() << " reaches out of the window " << editor->getLocalBounds().toString();
        }

    for (const int percent : kPercents)
    {
        SCOPED_TRACE (juce::String ("MIDI Settings' Done at ") + juce::String (percent) + " %");
        openAt (percent);
        editor->showRoutingDialog();
        paint();
        paint();
        auto* dialog = findChild<RoutingDialog> (*editor);
        ASSERT_NE (dialog, nullptr);
        const auto done = dialog->doneButtonBounds.transformedBy (dialog->panelToDialog);
        ASSERT_TRUE (dialog->getLocalBounds().toFloat().contains (done)) << "Done at " << done.toString();
        juce::Component::SafePointer<RoutingDialog> safe (dialog);
        click (*dialog, done.getCentre());
        EXPECT_TRUE (safe == nullptr || safe->getParentComponent() == nullptr) << "the press on Done left MIDI Settings open";
    }
}

// The mixer at its first place, with the Quick Start card open and after a drag of its title bar
// far up: at no scale does it lie over one of the header's controls, the second row that narrow
// windows give the transport and tempo included.
TEST_F (SmallestWindow, theMixerNeverLiesOverTheHeadersControls)
{
    for (const int percent : kPercents)
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        auto& mixer = openWithTheMixerAtItsFirstPlace (percent);
        ASSERT_TRUE (mixer.isVisible());
        const auto expectClear = [&] (const char* when)
        {
            for (const auto& [name, control] : headerControls (*editor))
            {
                if (control != nullptr && control->isVisible())
                {
                    EXPECT_FALSE (mixer.getBounds().intersects (control->getBounds()))
                        << when << ": the mixer at " << mixer.getBounds().toString() << " lies over " << name << " at "
                        << control->getBounds().toString();
                }
            }
        };
        expectClear ("at its first place");

        roll().openHelpPanel();
        Access::tick (*editor, 2);
        expectClear ("with the Quick Start card open");

        const float s = (float) percent / 100.0f;
        const juce::Point<float> title (40.0f * s, 10.0f * s);
        mixer.mouseDown (mouseAt (mixer, title, leftButton));
        mixer.mouseDrag (mouseAt (mixer, title.translated (0.0f, -1000.0f), leftButton));
        mixer.mouseUp (mouseAt (mixer, title.translated (0.0f, -1000.0f), leftButton));
        expectClear ("dragged up by its title bar");
        editor->resized();
        expectClear ("laid out again at the place the drag left");
    }
}

// The mixer opened after the Quick Start card lies over its tabs and scale buttons at the smallest
// window; a press on the card where it shows brings the card above the mixer.
TEST_F (SmallestWindow, aPressOnTheQuickStartCardBringsItAboveTheMixerOpenedAfterIt)
{
    for (const int percent : kPercents)
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        UserSettings::instance().mixerPanelOpen = false;
        UserSettings::instance().mixerPanelX = UserSettings::instance().mixerPanelY = -1;
        openAt (percent);
        roll().openHelpPanel();
        Access::tick (*editor, 2);
        auto& mixerButton = child<MixerNavButton>();
        click (mixerButton, mixerButton.getLocalBounds().getCentre().toFloat());
        auto& mixer = child<FxMixerPanel>();
        ASSERT_TRUE (mixer.isVisible());

        const auto controls = RollSettingsPanels::quickStartCardControls (roll());
        const auto covered = [&]
        {
            int count = 0;
            for (const auto& control : controls)
                count += drawnOver ((control + roll().getPosition().toFloat()).getSmallestIntegerContainer()).empty() ? 0 : 1;
            return count;
        };
        ASSERT_GT (covered(), 0) << "opened last, the mixer lies over the card";

        // Where the card shows beside the mixer: its left edge, at the height of its title.
        const auto card = RollSettingsPanels::quickStartCard (roll());
        const juce::Point<float> onCard (card.getX() + 6.0f, card.getY() + 20.0f * (float) percent / 100.0f);
        ASSERT_FALSE (mixer.getBounds().toFloat().contains (onCard + roll().getPosition().toFloat()));
        click (roll(), onCard);
        EXPECT_EQ (covered(), 0) << "the press on the card left the mixer over its controls";
        EXPECT_TRUE (roll().panelFlags.helpPanelOpen);
        EXPECT_TRUE (mixer.isVisible() && UserSettings::instance().mixerPanelOpen) << "the mixer stays open";
    }
}

// Playback Settings dims everything under it: the mixer lies under the backdrop, where a press is
// the backdrop's (it closes the panel), and shows above the roll again once the panel is closed.
TEST_F (SmallestWindow, aPanelsBackdropLiesOverTheMixer)
{
    for (const int percent : kPercents)
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        auto& mixer = openWithTheMixerAtItsFirstPlace (percent);
        ASSERT_TRUE (mixer.isVisible());
        RollPanelCommands { roll() }.openPlaybackSettingsPanel();
        Access::tick (*editor);

        const auto over = drawnOver (mixer.getBounds());
        EXPECT_TRUE (std::find (over.begin(), over.end(), &mixer) == over.end()) << "the mixer shows bright above the backdrop";

        // A point of the mixer beside the panel: the press there is the backdrop's.
        const auto panel = RollMouseHandlers { roll() }.openPanelBodies().front().second + roll().getPosition().toFloat();
        const juce::Point<int> beside (mixer.getRight() - 8, mixer.getBounds().getCentreY());
        ASSERT_FALSE (panel.contains (beside.toFloat()));
        auto* pressed = editor->getComponentAt (beside);
        ASSERT_EQ (pressed, &roll()) << "the press beside the panel lands on "
                                     << (pressed != nullptr ? juce::String (typeid (*pressed).name()) : juce::String ("nothing"));
        click (roll(), (beside - roll().getPosition()).toFloat());
        EXPECT_FALSE (roll().panelFlags.playbackSettingsPanelOpen) << "a press on the backdrop closes the panel";

        Access::tick (*editor);
        auto* atMixer = editor->getComponentAt (mixer.getBounds().getCentre());
        EXPECT_TRUE (atMixer == &mixer || mixer.isParentOf (atMixer)) << "the closed panel leaves the mixer under the roll";
    }
}

// The Stamp tool's label beside the pointer, with the pointer just left of the Stamp panel, lies
// whole in the roll and is not cut by the panel; it goes when the pointer leaves the roll.
TEST_F (SmallestWindow, theStampHintKeepsClearOfTheStampPanelAndGoesWithThePointer)
{
    UserSettings::instance().mixerPanelOpen = false;
    for (const int percent : kPercents)
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        openAt (percent);
        auto& r = roll();
        r.setToolValue (PianoRollTool::stamp);
        paint();
        const auto panel = RollPanelCommands { r }.stampPanelAndGhostLabel().first;
        ASSERT_FALSE (panel.isEmpty()) << "the Stamp panel shows with the Stamp tool";

        const juce::Point<float> at (panel.getX() - 10.0f, panel.getCentreY());
        r.mouseMove (mouseAt (r, at));
        paint();
        const auto withHint = paint();
        const auto label = RollPanelCommands { r }.stampPanelAndGhostLabel().second;
        ASSERT_FALSE (label.isEmpty()) << "no hint beside the pointer at " << at.toString();
        EXPECT_TRUE (r.getLocalBounds().toFloat().contains (label)) << "the hint at " << label.toString() << " leaves the roll";

        static_cast<juce::Component&> (r).mouseExit (mouseAt (r, { -5.0f, -5.0f }));
        const auto without = paint();
        EXPECT_TRUE (RollPanelCommands { r }.stampPanelAndGhostLabel().second.isEmpty()) << "the hint stays after the pointer left";

        // Where the hint reaches over the panel, its text shows there (the panel does not cover it):
        // the pixels the hint changes in the panel are as many as it changes beside the panel.
        const auto inWindow = [&] (juce::Rectangle<float> a) { return (a + r.getPosition().toFloat()).getSmallestIntegerContainer(); };
        const auto strongChanges = [&] (juce::Rectangle<int> area)
        {
            int n = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto a = withHint.getPixelAt (x, y), b = without.getPixelAt (x, y);
                    n += std::abs (a.getBrightness() - b.getBrightness()) > 0.25f ? 1 : 0;
                }
            return n;
        };
        // Also where the roll has no room for the hint beside the panel and it lies over the panel.
        const auto overPanel = inWindow (label.getIntersection (panel));
        if (! overPanel.isEmpty())
        {
            EXPECT_GT (strongChanges (overPanel), overPanel.getWidth() * overPanel.getHeight() / 50)
                << "the hint at " << label.toString() << " is cut by the panel at " << panel.toString();
        }
    }
}

// A toast while the Quick Start card is open leaves the card as it was: its tabs, lines and buttons.
TEST_F (SmallestWindow, aToastLeavesTheQuickStartCardWhole)
{
    UserSettings::instance().mixerPanelOpen = false;
    for (const int percent : kPercents)
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        openAt (percent);
        auto& r = roll();
        r.openHelpPanel();
        paint();
        juce::Thread::sleep (200);   // the card's fade-in is over
        const auto before = paint();
        r.showToast ("No audio input", "Choose an input in Audio Settings to sing or play into Glimmerode.");
        const auto after = paint();

        int changed = 0;
        const auto card = (RollSettingsPanels::quickStartCard (r) + r.getPosition().toFloat()).getSmallestIntegerContainer();
        const auto area = card.getIntersection (before.getBounds());
        ASSERT_FALSE (area.isEmpty());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                changed += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (changed, 0) << "the toast changed pixels of the card at " << card.toString();
    }
}

// The other fixed-size panels and cards larger than the smallest window: the Scan Audio panel (720 x
// 408 in a host at 100 %), the Stamp panel (380 x 320) and the MPE notice card (560 x 484) show
// shrunk, whole where they show with every control; the Sketch Open card fits.
TEST_F (SmallestWindow, theOtherPanelsAndCardsLieWholeWhereTheyShow)
{
    UserSettings::instance().mixerPanelOpen = false;
    for (const int percent : kPercents)
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        openAt (percent);
        auto& r = roll();
        const auto window = editor->getLocalBounds().toFloat();

        openScanAudio();
        paint();
        const auto scan = scanAudioLayout();
        const auto scanFit = RollMouseHandlers { r }.panelFit (RollPanel::scanAudio);
        for (const auto& [name, area] : NamedAreas { { "Scan Audio", scan.body }, { "Audio BPM", scan.bpmBox }, { "Right", scan.channels[2] },
                                                     { "the last detail", scan.details[5] }, { "Scan", scan.scan }, { "Cancel", scan.cancel } })
            expectShownAndPressable (name, scanFit.shown (area));
        r.panelFlags.scanAudioPanelOpen = false;

        r.setToolValue (PianoRollTool::stamp);
        paint();
        const auto stampPanel = RollPanelCommands { r }.stampPanelAndGhostLabel().first;
        expectShownAndPressable ("the Stamp panel", stampPanel);
        for (const auto& [name, area] : stampControls())
        {
            const auto shown = stampShown (area);
            EXPECT_TRUE (stampPanel.contains (shown)) << name << " at " << shown.toString() << " lies outside its panel " << stampPanel.toString();
            expectShownAndPressable (name, shown);
        }
        r.setToolValue (PianoRollTool::pencil);

        const auto notice = noticeCardLayout (window.getWidth(), window.getHeight());
        for (const auto& [name, area] : NamedAreas { { "the MPE notice", notice.card }, { "Got it", notice.gotIt }, { "Don't show again", notice.tickArea } })
            EXPECT_TRUE (window.contains (notice.fit.shown (area))) << name << " at " << notice.fit.shown (area).toString();

        SketchOpenDialog sketchOpen ("A sketch");
        sketchOpen.setBounds (editor->getLocalBounds());
        EXPECT_TRUE (window.contains (sketchOpen.getCardBounds())) << "Sketch Open at " << sketchOpen.getCardBounds().toString();
        EXPECT_TRUE (window.contains (sketchOpen.getCancelBounds())) << "its Cancel at " << sketchOpen.getCancelBounds().toString();
    }
}

// A control of a shrunk panel or card, pressed at the smallest window of each scale where it is
// drawn, lights under the pointer and does what it does: the press goes to whatever lies on top
// there, as a musician's press would.
TEST_F (SmallestWindow, eachShrunkPanelAndCardTakesAPressWhereItsControlIsDrawn)
{
    UserSettings::instance().mixerPanelOpen = false;
    const auto inWindow = [this] (juce::Rectangle<float> inRoll) { return inRoll + roll().getPosition().toFloat(); };
    const auto scanControl = [this, inWindow] (juce::Rectangle<float> ScanAudioPanelLayout::*area)
    {
        return [this, inWindow, area] { return inWindow (RollMouseHandlers { roll() }.panelFit (RollPanel::scanAudio).shown (scanAudioLayout().*area)); };
    };
    const auto scanChannel = [this, inWindow] (size_t channel)
    {
        return [this, inWindow, channel] { return inWindow (RollMouseHandlers { roll() }.panelFit (RollPanel::scanAudio).shown (scanAudioLayout().channels[channel])); };
    };
    const auto stampControl = [this, inWindow] (const char* name)
    {
        return [this, inWindow, name] { return inWindow (stampShown (*find (stampControls(), name))); };
    };
    const auto noticeControl = [this] (juce::Rectangle<float> NoticeCardLayout::*area)
    {
        return [this, area]
        {
            const auto l = noticeCardLayout ((float) editor->getWidth(), (float) editor->getHeight());
            return l.fit.shown (l.*area);
        };
    };
    const auto rollLit = [this] { return roll().getMouseCursor() == juce::MouseCursor::PointingHandCursor; };
    const auto noticeLit = [this] { return editor->getNoticeOverlay() != nullptr && editor->getNoticeOverlay()->hover.control >= 0; };

    const struct
    {
        const char* control;
        std::function<void()> open;
        std::function<juce::Rectangle<float>()> where;   // in the window
        std::function<bool()> lit, did;
    } presses[] {
        { "Scan Audio's Cancel", [this] { openScanAudio(); }, scanControl (&ScanAudioPanelLayout::cancel), rollLit,
          [this] { return ! roll().panelFlags.scanAudioPanelOpen; } },
        { "Scan Audio's Right channel", [this] { openScanAudio(); }, scanChannel (2), rollLit,
          [this] { return ScanPanelsState::of (roll()).scanAudioChannel == 2 && roll().panelFlags.scanAudioPanelOpen; } },
        { "the Stamp panel's third chord", [this] { openStamp(); }, stampControl ("third chord"), rollLit,
          [this] { return RollPanelsOf::stampTool (roll()).stampChordIndex == 2; } },
        { "the Stamp panel's Arp switch", [this] { openStamp(); }, stampControl ("Arp"), rollLit,
          [this] { return RollPanelsOf::stampTool (roll()).stampArpEnabled; } },
        { "the Stamp panel's Patterns tab", [this] { openStamp(); }, stampControl ("Patterns"), rollLit,
          [this] { return RollPanelsOf::stampTool (roll()).stampPanelTab == 1; } },
        { "the MPE notice's Don't show again", [this] { editor->showMpeNotice(); }, noticeControl (&NoticeCardLayout::tickArea), noticeLit,
          [this] { return editor->isNoticeDontShowAgainTicked() && editor->isMpeNoticeVisible(); } },
        { "the MPE notice's Got it", [this] { editor->showMpeNotice(); }, noticeControl (&NoticeCardLayout::gotIt), noticeLit,
          [this] { return ! editor->isMpeNoticeVisible(); } },
    };

    for (const int percent : kPercents)
    {
        openAt (percent);
        for (const auto& press : presses)
        {
            SCOPED_TRACE (juce::String (press.control) + " at " + juce::String (percent) + " %");
            press.open();
            paint();
            const auto where = press.where();
            EXPECT_TRUE (editor->getLocalBounds().toFloat().contains (where)) << "drawn at " << where.toString() << " out of the window";

            const auto at = where.getCentre();
            auto* target = editor->getComponentAt (at.roundToInt());
            ASSERT_NE (target, nullptr) << "nothing at " << at.toString();
            const auto local = target->getLocalPoint (editor.get(), at);
            target->mouseMove (mouseAt (*target, local));
            EXPECT_TRUE (press.lit()) << "the pointer at " << at.toString() << " does not light the control";
            click (*target, local);
            EXPECT_TRUE (press.did()) << "the press at " << at.toString() << " did nothing";

            roll().panelFlags.scanAudioPanelOpen = false;
            roll().setToolValue (PianoRollTool::pencil);
        }
    }
}

// In a window large enough for them, the panels and the card keep their own geometry exactly: the
// Scan Audio panel 720 x 408 centred in the roll, the Stamp panel 380 wide at 52 from the roll's right
// edge and 6 under its header, the MPE notice 560 x 484 centred in the window, the Recording panel
// 736 wide centred across the roll; the other roll panels are not shrunk either.
TEST_F (SmallestWindow, panelsAndCardsThatFitKeepTheirOwnGeometry)
{
    UserSettings::instance().mixerPanelOpen = false;
    for (const int percent : kPercents)
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        const float s = (float) percent / 100.0f;
        openAt (percent, { 14, 10 });
        auto& r = roll();
        const float W = (float) r.getWidth(), H = (float) r.getHeight();

        openScanAudio();
        paint();
        const auto scanFit = RollMouseHandlers { r }.panelFit (RollPanel::scanAudio);
        EXPECT_FALSE (scanFit.fitted);
        EXPECT_EQ (scanFit.shown (scanAudioLayout().body), juce::Rectangle<float> ((W - 720.0f * s) / 2.0f, (H - 408.0f * s) / 2.0f, 720.0f * s, 408.0f * s));
        r.panelFlags.scanAudioPanelOpen = false;

        openStamp();
        paint();
        const auto stampPanel = RollPanelCommands { r }.stampPanelAndGhostLabel().first;
        EXPECT_EQ (stampPanel, RollPanelsOf::stampTool (r).layoutStampPanel().panel);
        EXPECT_EQ (stampPanel.withHeight (0.0f), juce::Rectangle<float> (W - 432.0f * s, (float) r.viewModel.headerHeight + 6.0f * s, 380.0f * s, 0.0f));
        r.setToolValue (PianoRollTool::pencil);

        const auto notice = noticeCardLayout ((float) editor->getWidth(), (float) editor->getHeight());
        EXPECT_FALSE (notice.fit.fitted);
        EXPECT_EQ (notice.fit.shown (notice.card), juce::Rectangle<float> ((float) editor->getWidth() / 2.0f - 280.0f * s,
                                                                           (float) editor->getHeight() / 2.0f - 242.0f * s, 560.0f * s, 484.0f * s));

        r.openRecordingPanel();
        paint();
        const auto recording = RollPanelsOf::recording (r).layoutRecordingPanel().panel;
        EXPECT_EQ (RollMouseHandlers { r }.panelFit (RollPanel::recording).shown (recording), recording);
        EXPECT_FLOAT_EQ (recording.getWidth(), 736.0f * s);
        EXPECT_FLOAT_EQ (recording.getX(), (W - 736.0f * s) / 2.0f);
        for (const auto panel : { RollPanel::recording, RollPanel::setPitch, RollPanel::mpeDefaults, RollPanel::camera, RollPanel::scanAudio })
            EXPECT_FALSE (RollMouseHandlers { r }.panelFit (panel).fitted) << "panel " << static_cast<int> (panel) << " is shrunk";
    }
}

// The Save as Pattern panel (320 x 370), opened from selected notes at the smallest window of each
// scale: its name field and every button lie in the roll where they are drawn and are pressed there;
// Cancel, pressed where it is drawn, closes the panel.
TEST_F (SmallestWindow, theSaveAsPatternPanelShowsEveryControlInTheRollAndTakesAPressWhereItIsDrawn)
{
    UserSettings::instance().mixerPanelOpen = false;
    for (const int percent : kPercents)
    {
        SCOPED_TRACE (juce::String (percent) + " %");
        openAt (percent);
        auto& r = roll();
        auto& stamp = RollPanelsOf::stampTool (r);
        r.noteSelection.selectedNoteIds = { processor->getNoteSequence().addNote (NoteData()) };
        stamp.openSaveAsPatternPanel();
        ASSERT_TRUE (r.panelFlags.saveAsPatternOpen);
        paint();

        ASSERT_NE (stamp.patternNameField, nullptr);
        const auto field = r.getLocalArea (stamp.patternNameField.get(), stamp.patternNameField->getLocalBounds()).toFloat();
        NamedAreas controls { { "the name field", field }, { "+ Add", stamp.saveAsPatternAddTagBounds },
                              { "Cancel", stamp.saveAsPatternCancelBounds }, { "Save", stamp.saveAsPatternSaveBounds } };
        for (const auto& [area, tag] : stamp.saveAsPatternTagBounds)
            controls.emplace_back ("tag " + tag, area);
        for (const auto& [name, area] : controls)
            expectShownAndPressable (name, area);

        // The field lies above the buttons, as it is drawn.
        EXPECT_LT (field.getBottom(), stamp.saveAsPatternCancelBounds.getY());

        click (r, stamp.saveAsPatternCancelBounds.getCentre());
        EXPECT_FALSE (r.panelFlags.saveAsPatternOpen) << "the press on Cancel at " << stamp.saveAsPatternCancelBounds.toString()
                                                      << " left the panel open";
    }
}

// The Scan Audio panel's BPM field is a text editor over the box the panel paints: at the smallest
// window of each scale it sits in the box where the box is drawn and takes the press there; the
// window then grown with the panel open shows the panel at its own size, the field in its box again.
TEST_F (SmallestWindow, theScanAudioBpmFieldSitsInItsBoxWhereDrawnAlsoAfterTheWindowGrows)
{
    UserSettings::instance().mixerPanelOpen = false;
    for (const int percent : kPercents)
    {
        openAt (percent);
        openScanAudio();
        for (const auto size : { juce::Point<int> (6, 4), juce::Point<int> (14, 10) })
        {
            SCOPED_TRACE (juce::String (percent) + " % in a window of " + juce::String (size.x * percent) + " x " + juce::String (size.y * percent));
            editor->setBounds (0, 0, size.x * percent, size.y * percent);
            paint();
            auto& field = *ScanPanelsState::of (roll()).scanAudioBpmField;
            const auto box = RollMouseHandlers { roll() }.panelFit (RollPanel::scanAudio).shown (scanAudioLayout().bpmBox);
            const auto shown = roll().getLocalArea (&field, field.getLocalBounds()).toFloat();
            EXPECT_TRUE (box.expanded (1.0f).contains (shown)) << "the field at " << shown.toString() << " leaves its box at " << box.toString();
            const auto at = (shown.getCentre() + roll().getPosition().toFloat()).roundToInt();
            auto* pressed = editor->getComponentAt (at);
            EXPECT_TRUE (pressed == &field || field.isParentOf (pressed)) << "the press in the field's box does not reach the field";
        }
        roll().panelFlags.scanAudioPanelOpen = false;
    }
}

// The mixer and a panel's backdrop in the orders a musician meets them: the mixer opened over an open
// panel, or closed and opened again under it, lies under the backdrop (a press on it is not the
// mixer's); once the panel is closed by a press on the backdrop, the mixer takes presses.
TEST_F (SmallestWindow, theMixerOpenedOrReopenedUnderABackdropTakesPressesOnceThePanelCloses)
{
    const auto pressMixerButton = [this]
    {
        auto& button = child<MixerNavButton>();
        click (button, button.getLocalBounds().getCentre().toFloat());
    };
    const struct
    {
        const char* order;
        bool mixerFirst;    // the mixer is open before the panel opens
        bool reopen;        // closed and opened again while the panel is open
    } orders[] { { "mixer opened over the panel", false, false },
                 { "mixer open first, closed and reopened under the panel", true, true },
                 { "mixer open first", true, false } };

    for (const int percent : kPercents)
        for (const auto& order : orders)
        {
            SCOPED_TRACE (juce::String (order.order) + " at " + juce::String (percent) + " %");
            UserSettings::instance().mixerPanelOpen = order.mixerFirst;
            UserSettings::instance().mixerPanelX = UserSettings::instance().mixerPanelY = -1;
            openAt (percent);
            roll().openPreferencesPanel();
            Access::tick (*editor);
            if (! order.mixerFirst)
                pressMixerButton();
            if (order.reopen)
            {
                pressMixerButton();
                Access::tick (*editor);
                pressMixerButton();
            }
            Access::tick (*editor);
            auto& mixer = child<FxMixerPanel>();
            ASSERT_TRUE (mixer.isVisible());
            const auto over = drawnOver (mixer.getBounds());
            EXPECT_TRUE (std::find (over.begin(), over.end(), &mixer) == over.end()) << "the mixer shows bright above the backdrop";
            auto* under = editor->getComponentAt (mixer.getBounds().getCentre());
            EXPECT_FALSE (under == &mixer || mixer.isParentOf (under)) << "a press on the dimmed mixer reaches the mixer";

            const auto panel = RollMouseHandlers { roll() }.openPanelBodies().front().second;
            click (roll(), { panel.getX() / 2.0f, panel.getCentreY() });
            ASSERT_FALSE (roll().panelFlags.preferencesOpen) << "the panel stays open";
            Access::tick (*editor);
            auto* atMixer = editor->getComponentAt (mixer.getBounds().getCentre());
            EXPECT_TRUE (atMixer == &mixer || mixer.isParentOf (atMixer)) << "after the panel closed the mixer takes no press";
        }
}
