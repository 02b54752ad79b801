// The roll's centred button panels (Stretch, Playback Settings) light their close box and buttons
// under the pointer. A window redraws only what was asked, so the roll here is drawn through a
// cached image as a window's content is: a move onto or off a lit control must ask for the
// repaint, or the screen keeps the look it had.
#include "RollGestureSupport.h"

#include "pianoroll/panels/RollSettingsPanels.h"
#include "pianoroll/panels/SidePanelLayouts.h"

#include <functional>

using namespace RollTestSupport;

namespace
{
class PanelRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::settingsPanels;
    using PianoRollEditor::mouseExit;
};

class RollPanelHover : public ProcessorRollTest<PanelRoll>
{
protected:
    /** The roll in a parent, buffered as a window's content; returns what the parent shows. */
    juce::Image shown()
    {
        juce::Image image (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
        juce::Graphics g (image);
        parent.paintEntireComponent (g, true);
        return image;
    }

    void showRoll()
    {
        parent.setSize (roll->getWidth(), roll->getHeight());
        parent.addAndMakeVisible (*roll);
        roll->setBufferedToImage (true);
        shown();
    }

    void moveTo (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        roll->mouseMove ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           roll.get(), roll.get(), now, at, now, 0, false });
    }

    /** The mean brightness that the parent shows inside r: a lit control is lighter. */
    float brightnessIn (juce::Rectangle<float> r)
    {
        const auto image = shown();
        float sum = 0.0f;
        const auto area = r.getSmallestIntegerContainer().getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += image.getPixelAt (x, y).getPerceivedBrightness();
        return sum / (float) std::max (1, area.getWidth() * area.getHeight());
    }

    juce::Component parent;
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
        parent.removeAllChildren();
        roll = std::make_unique<PanelRoll> (processor->getNoteSequence());
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        panel.open (*roll);
        showRoll();
        const auto l = panel.layout (*roll);
        ASSERT_FALSE (l.close.isEmpty());
        ASSERT_FALSE (l.buttons.empty());

        // In first on the panel's body away from its controls.
        const juce::Point<float> body (l.panel.getX() + 12.0f, l.panel.getBottom() - 6.0f);
        moveTo (body);
        const float idleCross = brightnessIn (l.close), idleCancel = brightnessIn (l.buttons[0]);

        moveTo (l.close.getCentre());
        EXPECT_GT (brightnessIn (l.close), idleCross + 0.005f) << "the close box lights under the pointer";
        moveTo (l.buttons[0].getCentre());
        EXPECT_NEAR (brightnessIn (l.close), idleCross, 0.001f) << "and goes out when the pointer leaves it";
        EXPECT_GT (brightnessIn (l.buttons[0]), idleCancel + 0.005f) << "Cancel lights under the pointer";
        moveTo (body);
        EXPECT_NEAR (brightnessIn (l.buttons[0]), idleCancel, 0.001f) << "and goes out again";

        moveTo (l.close.getCentre());
        roll->mouseExit ({ juce::Desktop::getInstance().getMainMouseSource(), { -5.0f, -5.0f }, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f,
                           0.0f, 0.0f, roll.get(), roll.get(), juce::Time::getCurrentTime(), { -5.0f, -5.0f }, juce::Time::getCurrentTime(),
                           0, false });
        EXPECT_NEAR (brightnessIn (l.close), idleCross, 0.001f) << "nothing stays lit once the pointer left the roll";
        parent.removeAllChildren();
    }
}
