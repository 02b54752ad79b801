// The roll's centred button panels (Stretch, Playback Settings) light their close box and buttons
// under the pointer, and so do the controller-lane recording, Set Pitch and spectrogram panels. A
// window redraws only what was asked, so the roll here is drawn through a cached image as a
// window's content is: a move onto or off a lit control must ask for the repaint, or the screen
// keeps the look it had.
#include "RollGestureSupport.h"

#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/panels/RollRecordingPanels.h"
#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "settings/UserSettings.h"
#include "support/BufferedScreen.h"
#include "theme/UiFonts.h"

#include <functional>

using namespace RollTestSupport;
using glimmerode::testing::BufferedScreen;

namespace
{
// Names settingsPanels in its public section so that the plain functions in the tables below can
// ask it for layouts. The inherited constructors let make_unique build it straight from a note
// sequence.
class PanelRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::settingsPanels;
};

class RollPanelHover : public ProcessorRollTest<PanelRoll>
{
};

// A panel with a close box and a row of buttons. Both functions take the roll as an argument
// because the test makes a new roll for every entry, and layout is called after open.
struct ButtonPanel
{
    const char* name;
    std::function<void (PanelRoll&)> open;
    std::function<RollSettingsPanels::ButtonPanelLayout (PanelRoll&)> layout;
};

/** A side panel that lights one of its controls under the pointer, and the look only the lit control has. */
struct LitControl
{
    const char* name;
    std::function<void (PanelRoll&)> open;
    // Both rectangles are worked out from the roll's current state, so they are asked for after
    // open has run.
    std::function<juce::Rectangle<float> (PanelRoll&)> panel, control;
    // Must match no pixel of the control at rest, since the test expects a count of exactly 0
    // then. A mid grey of 128, 128, 128, for example, fails all three predicates in the table.
    std::function<bool (juce::Colour)> lit;
};

// Lays the panel out afresh from the roll's present state, so a call after a drag gives the moved
// position. It dereferences r.processor, so the roll needs its processor first.
SpectrogramPanelLayout spectrogramLayout (PanelRoll& r)
{
    return ScanPanels::layoutSpectrogramPanel (RollCoordinateSteps { r }.getGridArea(), ScanPanelsState::of (r), r.processor->getSpectrogramScanner(),
                                               UserSettings::instance().scanPanelSections, currentUiScaleFactor());
}
} // namespace

TEST_F (RollPanelHover, aMoveOntoTheCloseBoxOrAButtonAndOffAgainRepaintsItsLook)
{
    const ButtonPanel panels[] = {
        { "Stretch", [] (PanelRoll& r) { r.openStretchPanel(); }, [] (PanelRoll& r) { return r.settingsPanels->layoutStretchPanel(); } },
        { "Playback Settings", [] (PanelRoll& r) { r.panelFlags.playbackSettingsPanelOpen = true; },
          [] (PanelRoll& r) { return r.settingsPanels->layoutPlaybackSettingsPanel(); } },
    };

    for (const auto& panel : panels)
    {
        SCOPED_TRACE (panel.name);
        // A new roll for each entry leaves neither the previous panel open nor its hover state
        // behind.
        roll = std::make_unique<PanelRoll> (processor->getNoteSequence());
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        panel.open (*roll);
        // The panel is open before the screen is made, so from here on the pointer moves are what
        // changes the picture.
        BufferedScreen screen (*roll, roll->getWidth(), roll->getHeight());
        const auto l = panel.layout (*roll);
        // These stop the test rather than let it go on: an empty rectangle has no brightness to
        // compare, and buttons[0] of an empty list is undefined.
        ASSERT_FALSE (l.close.isEmpty());
        ASSERT_FALSE (l.buttons.empty());
        const auto moveTo = [this] (juce::Point<float> at) { BufferedScreen::movePointer (*roll, at); };

        // In first on the panel's body away from its controls.
        const juce::Point<float> body (l.panel.getX() + 12.0f, l.panel.getBottom() - 6.0f);
        moveTo (body);
        // The idle levels are read with the pointer already on the panel, so what is compared
        // later is the control's own light and not the effect of entering the panel.
        const float idleCross = screen.brightnessIn (l.close), idleCancel = screen.brightnessIn (l.buttons[0]);

        moveTo (l.close.getCentre());
        // Lit means a rise of more than 0.005 and idle means within 0.001 of the first reading, so
        // a half-faded control passes neither check.
        EXPECT_GT (screen.brightnessIn (l.close), idleCross + 0.005f) << "the close box lights under the pointer";
        // Goes straight from one control to the other: this single move has to repaint both the
        // one that goes out and the one that lights.
        moveTo (l.buttons[0].getCentre());
        EXPECT_NEAR (screen.brightnessIn (l.close), idleCross, 0.001f) << "and goes out when the pointer leaves it";
        EXPECT_GT (screen.brightnessIn (l.buttons[0]), idleCancel + 0.005f) << "Cancel lights under the pointer";
        moveTo (body);
        EXPECT_NEAR (screen.brightnessIn (l.buttons[0]), idleCancel, 0.001f) << "and goes out again";

        // Lights the box again so that the exit happens from a lit control, with no move over the
        // body in between to put it out.
        moveTo (l.close.getCentre());
        BufferedScreen::pointerLeaves (*roll);
        EXPECT_NEAR (screen.brightnessIn (l.close), idleCross, 0.001f) << "nothing stays lit once the pointer left the roll";
    }
}

TEST_F (RollPanelHover, aControlLitUnderThePointerGoesOutWhenThePointerLeavesThePanelStraightFromIt)
{
    const LitControl controls[] = {
        { "the controller-lane recording panel's close cross",
          [this] (PanelRoll& r)
          {
              // The arm flag is set on the recorder before the roll is told to take it up. This
              // entry captures the fixture to reach the processor; the spectrogram entry goes
              // through the roll's own pointer.
              processor->midiRecorder.midiRecordArmed.store (true);
              r.takeRecordArm();
          },
          [] (PanelRoll& r) { return r.recordingPanels->layoutControllerRecordPanel().panel; },
          [] (PanelRoll& r) { return r.recordingPanels->layoutControllerRecordPanel().close; },
          [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 120 && c.getBlue() < 120; } },   // red
        { "the Set Pitch panel's close box", [] (PanelRoll& r) { RollPanelCommands { r }.openSetPitchPanel ({}, {}); },
          [] (PanelRoll& r) { return r.settingsPanels->layoutSetPitchPanel().panel; },
          [] (PanelRoll& r) { return r.settingsPanels->layoutSetPitchPanel().close; },
          [] (juce::Colour c) { return c.getRed() > 235 && c.getGreen() > 235 && c.getBlue() > 235; } },   // the white cross
        { "the spectrogram panel's first section header",
          [] (PanelRoll& r) { r.processor->getSpectrogramScanner().setImageExtent (0.0, 8.0, 64); },
          [] (PanelRoll& r) { return spectrogramLayout (r).body; }, [] (PanelRoll& r) { return spectrogramLayout (r).headers[0]; },
          [] (juce::Colour c) { return c.getBlue() > 175 && c.getRed() > 130; } },   // the light header text
    };

    for (const auto& control : controls)
    {
        SCOPED_TRACE (control.name);
        roll = std::make_unique<PanelRoll> (processor->getNoteSequence());
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        // Comes before open, because the spectrogram entry reaches the scanner through the roll's
        // processor.
        roll->setProcessor (processor.get());
        control.open (*roll);
        BufferedScreen screen (*roll, roll->getWidth(), roll->getHeight());
        const auto panel = control.panel (*roll), target = control.control (*roll);
        ASSERT_FALSE (target.isEmpty());
        // The control has to lie inside the panel rectangle, otherwise the move to the grid would
        // not be one that leaves the panel from the control.
        ASSERT_TRUE (panel.contains (target.getCentre()));
        // Counts afresh at each call from what the screen holds at that moment, so a repaint that
        // was not asked for shows up as a stale count.
        const auto litPixels = [&] { return screen.countPixelsIn (target, control.lit); };
        const auto moveTo = [this] (juce::Point<float> at) { BufferedScreen::movePointer (*roll, at); };
        const juce::Point<float> body (panel.getX() + 12.0f, panel.getBottom() - 6.0f), grid (panel.getX() - 40.0f, panel.getCentreY());
        ASSERT_FALSE (panel.contains (grid));

        moveTo (body);
        EXPECT_EQ (litPixels(), 0) << "unlit while the pointer is elsewhere on the panel";
        moveTo (target.getCentre());
        EXPECT_GT (litPixels(), 0) << "lit under the pointer";
        // Jumps from the control to a point 40 px left of the panel. No move over the panel's body
        // follows the lit state, so leaving the panel must itself clear the light and ask for the
        // repaint.
        moveTo (grid);
        EXPECT_EQ (litPixels(), 0) << "out once the pointer left the panel straight from it";

        moveTo (target.getCentre());
        EXPECT_GT (litPixels(), 0) << "lit again";
        BufferedScreen::pointerLeaves (*roll);
        EXPECT_EQ (litPixels(), 0) << "out once the pointer left the roll straight from it";
    }
}

TEST_F (RollPanelHover, aSpectrogramPanelDraggedByItsTitleLightsNoHeaderThatSlidesUnderWhereThePointerWas)
{
    roll->processor->getSpectrogramScanner().setImageExtent (0.0, 8.0, 64);
    BufferedScreen screen (*roll, roll->getWidth(), roll->getHeight());
    const auto before = spectrogramLayout (*roll);
    ASSERT_TRUE (before.shown);
    const juce::Point<float> grab (before.titleStrip.getX() + 20.0f, before.titleStrip.getCentreY());
    // With the strip's centre at y 100 and the header's at 160, lift is 60: dragging up by 60
    // brings the header's centre to 100, the height of the grab.
    const float lift = before.headers[0].getCentreY() - grab.y;   // the first header comes to where the pointer took hold

    // Gives the roll a hover position at the grab point before the press; that is the old position
    // the header later slides under.
    BufferedScreen::movePointer (*roll, grab);
    pressRollAt (*roll, grab);
    const auto now = juce::Time::getCurrentTime();
    const auto to = grab.translated (0.0f, -lift);
    // The event's position is the new place while its mouse-down position stays at the grab point,
    // and the last argument marks it as a drag.
    roll->mouseDrag ({ juce::Desktop::getInstance().getMainMouseSource(), to, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                       0.0f, 0.0f, roll.get(), roll.get(), now, grab, now, 1, true });

    const auto after = spectrogramLayout (*roll);
    // Without the header lying over the old pointer position, the count of 0 below would prove
    // nothing.
    ASSERT_TRUE (after.headers[0].contains (grab)) << "the panel went up under the pointer";
    EXPECT_EQ (screen.countPixelsIn (after.headers[0], [] (juce::Colour c) { return c.getBlue() > 175 && c.getRed() > 130; }), 0)
        << "the header lights only under the pointer, which holds the title strip";
}
