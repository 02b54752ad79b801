// The effect picker's list: how far the wheel scrolls it, typing bringing it back to the top, and a
// row half under the search field taking presses only on the part that shows. Painted into an image
// at 100 % and driven with synthesised events.
#include "editor/EditorTestSupport.h"
#include "fx/panels/FxMixerPanel.h"
#include "hosting/HostingTestSupport.h"
#include "settings/RedirectedFolders.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>

using editortest::mouseAt;

namespace
{
class EffectPickerScroll : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        UserSettings::instance().uiScale = 100;
        UserSettings::instance().uiScalePlugin = -1;
    }

    static std::unique_ptr<FxMixerPanel::FxPickerPopup> pickerWith (int count)
    {
        std::vector<FxPickerEntry> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back ({ "Effect " + juce::String (i + 1), "/nowhere/effect" + juce::String (i + 1) + ".vst3", true });
        return std::make_unique<FxMixerPanel::FxPickerPopup> (entries, true);
    }

    static void paint (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paint (g);
    }

    /** One wheel turn over the list; a negative delta scrolls down. */
    static void wheel (FxMixerPanel::FxPickerPopup& picker, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        picker.mouseWheelMove (mouseAt (picker, picker.getListArea().getCentre()), details);
    }
};
} // namespace

TEST_F (EffectPickerScroll, theLastRowCanReachTheListsBottomButNotRiseAboveIt)
{
    // At 100 % the picker is 272 x 348: rows of 24 px in a list from y 40 to 302 (262 px high).
    const struct
    {
        int entries;
        float delta;
        int offset;
    } cases[] = {
        { 20, -10.0f, 20 * 24 - 262 },   // far down: the last row sits on the list's bottom
        { 20, -0.5f, 45 },               // trunc(0.5 x 90)
        { 20, 10.0f, 0 },                // never above the first row
        { 11, -10.0f, 11 * 24 - 262 },
        { 10, -10.0f, 0 },               // ten rows fit: no scrolling
        { 3, -10.0f, 0 },
    };
    for (const auto& c : cases)
    {
        auto picker = pickerWith (c.entries);
        ASSERT_EQ (picker->getWidth(), 272);
        ASSERT_EQ (picker->getHeight(), 348);
        ASSERT_FLOAT_EQ (picker->getListArea().getHeight(), 262.0f);
        paint (*picker);
        wheel (*picker, c.delta);
        EXPECT_EQ (picker->getScrollOffset(), c.offset) << c.entries << " entries, delta " << c.delta;
    }
}

TEST_F (EffectPickerScroll, typingBringsTheListBackToTheTop)
{
    auto picker = pickerWith (20);
    paint (*picker);
    wheel (*picker, -10.0f);
    ASSERT_GT (picker->getScrollOffset(), 0);

    picker->getSearchField().setText ("effect 1", true);
    // The field announces its change through the message queue, as it does for a typed key.
    EXPECT_TRUE (HostingTestSupport::runUntil ([&] { return picker->getScrollOffset() == 0; }));
    EXPECT_EQ (picker->getFiltered().size(), 11u) << "Effect 1 and Effect 10 to 19";
}

TEST_F (EffectPickerScroll, aRowPartlyScrolledOutTakesPressesOnlyOnItsVisiblePart)
{
    auto picker = pickerWith (20);
    juce::StringArray chosen;
    picker->onChoose = [&chosen] (juce::File file) { chosen.add (file.getFileNameWithoutExtension()); };
    paint (*picker);

    // trunc(-0.1112 x 90) = -10: the first row now spans y 30..54, of which 40..54 shows.
    wheel (*picker, -0.1112f);
    ASSERT_EQ (picker->getScrollOffset(), 10);
    paint (*picker);

    const float x = picker->getWidth() / 2.0f;
    picker->mouseDown (mouseAt (*picker, { x, 35.0f }));
    EXPECT_TRUE (chosen.isEmpty()) << "the hidden top of the first row lies under the search field";
    picker->mouseDown (mouseAt (*picker, { x, 45.0f }));
    EXPECT_EQ (chosen, juce::StringArray ({ "effect1" }));
    picker->mouseDown (mouseAt (*picker, { x, 60.0f }));
    EXPECT_EQ (chosen, juce::StringArray ({ "effect1", "effect2" }));
}
