// The floating mixer panel and the Quick Start card at the window's smallest size: what the user
// sees of the card's tabs and UI scale buttons is what the card paints there, not the mixer.
#include "EditorTestSupport.h"

#include "fx/panels/FxMixerPanel.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollPanelFlags.h"
#include "pianoroll/panels/RollSettingsPanels.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
class MixerAndQuickStart : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        auto& settings = UserSettings::instance();
        // As a first start leaves them: the mixer open at its default place, the card to show.
        settings.mixerPanelOpen = true;
        settings.showQuickStartOnOpen = true;
    }

    /** The editor at a size with the card open, as the first ticks leave it. */
    PianoRollEditor& openAt (int w, int h)
    {
        openEditor().setSize (w, h);
        auto& roll = child<PianoRollEditor>();
        roll.openHelpPanel();
        GlimmerodeAudioProcessorEditorTestAccess::tick (*editor, 3);
        return roll;
    }

    /** The rectangles of the card's tabs and scale buttons, in the editor's coordinates. */
    static std::vector<juce::Rectangle<int>> cardControls (PianoRollEditor& roll)
    {
        std::vector<juce::Rectangle<int>> rects;
        for (const auto& r : RollSettingsPanels::quickStartCardControls (roll))
            rects.push_back ((r + roll.getPosition().toFloat()).getSmallestIntegerContainer());
        return rects;
    }

    /** The share of the rectangle's pixels in which the editor's picture differs from the roll's own. */
    static double coveredShare (const juce::Image& whole, const juce::Image& rollAlone, juce::Point<int> rollAt, juce::Rectangle<int> r)
    {
        int differing = 0, total = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
            {
                ++total;
                if (whole.getPixelAt (x, y) != rollAlone.getPixelAt (x - rollAt.x, y - rollAt.y))
                    ++differing;
            }
        return total > 0 ? (double) differing / total : 0.0;
    }
};
} // namespace

TEST_F (MixerAndQuickStart, AtTheSmallestSizeTheCardsTabsAndScaleButtonsShowAsTheCardPaintsThem)
{
    auto& roll = openAt (600, 400);
    ASSERT_TRUE (roll.panelFlags.helpPanelOpen);

    // The card fades in from its first paint: both pictures are taken once it stands whole.
    editor->createComponentSnapshot (editor->getLocalBounds());
    juce::Thread::sleep (250);
    const auto whole = editor->createComponentSnapshot (editor->getLocalBounds());
    const auto rollAlone = roll.createComponentSnapshot (roll.getLocalBounds());
    const auto controls = cardControls (roll);
    ASSERT_EQ (controls.size(), 12u);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        ASSERT_TRUE (editor->getLocalBounds().contains (controls[i])) << i << " " << controls[i].toString();
        EXPECT_LT (coveredShare (whole, rollAlone, roll.getPosition(), controls[i]), 0.02)
            << (i < 7 ? "tab " : "scale button ") << (i < 7 ? i : i - 7) << " at " << controls[i].toString() << " is covered";
    }

    // The mixer button brings the panel back: the card closes and the panel shows.
    auto& mixer = child<FxMixerPanel>();
    EXPECT_FALSE (mixer.isVisible());
    EXPECT_TRUE (UserSettings::instance().mixerPanelOpen) << "the setting stays as the user left it";
    editor->toggleMixerPanel();
    EXPECT_FALSE (roll.panelFlags.helpPanelOpen);
    EXPECT_TRUE (mixer.isVisible());
    EXPECT_TRUE (UserSettings::instance().mixerPanelOpen);

    // A second click closes the panel as ever.
    editor->toggleMixerPanel();
    EXPECT_FALSE (mixer.isVisible());
    EXPECT_FALSE (UserSettings::instance().mixerPanelOpen);
}

TEST_F (MixerAndQuickStart, WhereBothFitTheMixerStaysOpenBesideTheCard)
{
    auto& roll = openAt (1400, 850);
    auto& mixer = child<FxMixerPanel>();
    const auto card = RollSettingsPanels::quickStartCardBounds (roll) + roll.getPosition().toFloat();
    if (card.intersects (mixer.getBounds().toFloat()))
        GTEST_SKIP() << "the card and the panel overlap at this size too";
    EXPECT_TRUE (mixer.isVisible());
}
