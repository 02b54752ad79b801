// The roll's centred button panels (Stretch, Playback Settings) light their close box and buttons
// under the pointer. A window redraws only what was asked, so the roll here is drawn through a
// cached image as a window's content is: a move onto or off a lit control must ask for the
// repaint, or the screen keeps the look it had.
#include "RollGestureSupport.h"

#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "support/BufferedScreen.h"

#include <functional>

using namespace RollTestSupport;
using glimmerode::testing::BufferedScreen;

namespace
{
class PanelRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::settingsPanels;
};

class RollPanelHover : public ProcessorRollTest<PanelRoll>
{
};

struct ButtonPanel
{
    const char* name;
    std::function<void (PanelRoll&)> open;
    std::function<RollSettingsPanels::ButtonPanelLayout (PanelRoll&)> layout;
};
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
        roll = std::make_unique<PanelRoll> (processor->getNoteSequence());
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        panel.open (*roll);
        BufferedScreen screen (*roll, roll->getWidth(), roll->getHeight());
        const auto l = panel.layout (*roll);
        ASSERT_FALSE (l.close.isEmpty());
        ASSERT_FALSE (l.buttons.empty());
        const auto moveTo = [this] (juce::Point<float> at) { BufferedScreen::movePointer (*roll, at); };

        // In first on the panel's body away from its controls.
        const juce::Point<float> body (l.panel.getX() + 12.0f, l.panel.getBottom() - 6.0f);
        moveTo (body);
        const float idleCross = screen.brightnessIn (l.close), idleCancel = screen.brightnessIn (l.buttons[0]);

        moveTo (l.close.getCentre());
        EXPECT_GT (screen.brightnessIn (l.close), idleCross + 0.005f) << "the close box lights under the pointer";
        moveTo (l.buttons[0].getCentre());
        EXPECT_NEAR (screen.brightnessIn (l.close), idleCross, 0.001f) << "and goes out when the pointer leaves it";
        EXPECT_GT (screen.brightnessIn (l.buttons[0]), idleCancel + 0.005f) << "Cancel lights under the pointer";
        moveTo (body);
        EXPECT_NEAR (screen.brightnessIn (l.buttons[0]), idleCancel, 0.001f) << "and goes out again";

        moveTo (l.close.getCentre());
        BufferedScreen::pointerLeaves (*roll);
        EXPECT_NEAR (screen.brightnessIn (l.close), idleCross, 0.001f) << "nothing stays lit once the pointer left the roll";
    }
}
