// The captions over the panel's knob groups: each is a heading centred between two rules.
#include "voice/panel/PanelTestSupport.h"

#include "theme/UiFonts.h"

using namespace paneltest;

namespace
{
class PanelGroupCaptions : public PanelFixture {};

// The match is on the exact ARGB value, so it holds only where a rule is painted opaque and on
// whole pixels; a blended edge pixel would count as no rule.
bool isRule (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB() == 0xFF1C1C26u;
}
} // namespace

TEST_F (PanelGroupCaptions, everyGroupCaptionIsCentredBetweenTwoRules)
{
    auto& panel = openPanel();
    int checked = 0;
    for (int tab = 0; tab < VoiceSettingsComponent::numTabs; ++tab)
    {
        panel.setActiveTab (tab);
        // Painted after the tab switch and before the captions are read, so the picture and the
        // areas belong to the same tab.
        const auto image = paintPanel (panel);
        for (const auto& caption : panel.captionList)
        {
            const auto area = caption.area;
            // Semibold 9 at 100 %; the text's box is 2 wider than the text, the rules stop 5 short of it.
            const int textW = juce::jmin (area.getWidth(), (int) makeUiFontSemiBold (9.0f).getStringWidthFloat (caption.text) + 2);
            // Whole-pixel halving: an area 100 wide with a 40 wide text box gives side 30, so the
            // left rule covers the first 25 pixels and the text starts at pixel 30.
            const int side = (area.getWidth() - textW) / 2;
            const int textX = area.getX() + side;
            const int midY = area.getY() + area.getHeight() / 2;
            // At side 7 a rule would be only 2 pixels long, too short to probe at both ends, so
            // such captions are left out.
            if (area.isEmpty() || side <= 5 + 2)
                continue;

            SCOPED_TRACE (caption.text);
            EXPECT_TRUE (isRule (image, area.getX(), midY)) << "the left rule starts at the area's left edge";
            EXPECT_TRUE (isRule (image, textX - 5 - 1, midY)) << "and ends 5 before the text";
            EXPECT_FALSE (isRule (image, textX - 5, midY));
            EXPECT_FALSE (isRule (image, textX + textW + 5 - 1, midY));
            EXPECT_TRUE (isRule (image, textX + textW + 5, midY)) << "the right rule starts 5 after the text";
            EXPECT_TRUE (isRule (image, area.getRight() - 1, midY)) << "and runs to the area's right edge";
            ++checked;
        }
    }
    // Without this the test would pass even if every caption had been skipped.
    EXPECT_GT (checked, 0) << "the panel shows group captions";
}
