// Side panels: the Design panel's layout (themes, display switches, UI scale, the Custom theme's
// colour slots and picker, the layout sliders and the playhead swatches) and the painter that draws
// it from that layout until the panel's own look is drawn.
#include "pianoroll/panels/SidePanelLayouts.h"

#include "pianoroll/panels/PanelLayout.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <algorithm>

namespace
{
constexpr float kDesignWidth = 480.0f, kDesignHeight = 580.0f, kDesignHeightShare = 0.85f;
constexpr float kTitle = 44.0f, kPad = 16.0f, kChipHeight = 26.0f, kGap = 6.0f, kSliderRow = 20.0f;
constexpr float kSliderLabel = 110.0f, kSliderHeight = 12.0f;
constexpr int kThemesPerRow = 5;
} // namespace

PianoRollEditor::DesignPanelLayout PianoRollEditor::layoutDesignPanel() const
{
    DesignPanelLayout l;
    const float s = currentUiScaleFactor();
    const float h = std::min (kDesignHeight * s, kDesignHeightShare * static_cast<float> (getHeight()));
    l.panel = juce::Rectangle<float> (kDesignWidth * s, h).withCentre (getLocalBounds().toFloat().getCentre());
    l.close = { l.panel.getRight() - 36.0f * s, l.panel.getY() + 10.0f * s, 24.0f * s, 24.0f * s };
    l.content = l.panel.withTrimmedTop (kTitle * s).reduced (kPad * s, 0.0f).withTrimmedBottom (12.0f * s);

    const float left = l.content.getX(), width = l.content.getWidth();
    float y = l.content.getY();
    const auto row = [&] (float height)
    {
        const juce::Rectangle<float> r (left, y, width, height * s);
        y = r.getBottom() + 10.0f * s;
        return r;
    };

    const float themeWidth = (width - kGap * s * (kThemesPerRow - 1)) / kThemesPerRow;
    const int themes = static_cast<int> (ThemeManager::instance().getThemes().size());
    for (int i = 0; i < themes; ++i)
        l.themes.push_back ({ left + static_cast<float> (i % kThemesPerRow) * (themeWidth + kGap * s),
                              y + static_cast<float> (i / kThemesPerRow) * (kChipHeight + 4.0f) * s, themeWidth, kChipHeight * s });
    y += static_cast<float> ((themes + kThemesPerRow - 1) / kThemesPerRow) * (kChipHeight + 4.0f) * s + 6.0f * s;

    l.toggles = PanelLayout::chipRow<4> (row (kChipHeight), kGap * s);
    l.scales = PanelLayout::chipRow<5> (row (kChipHeight), kGap * s);
    l.slots = PanelLayout::chipRow<8> (row (kChipHeight), kGap * s);

    const auto slider = [&]
    {
        const auto r = row (kSliderRow).withTrimmedLeft (kSliderLabel * s);
        y -= 6.0f * s;
        return r.withSizeKeepingCentre (r.getWidth(), kSliderHeight * s);
    };
    for (auto& r : l.picker)
        r = slider();
    for (auto& r : l.sliders)
        r = slider();
    l.swatches = PanelLayout::chipRow<8> (row (kChipHeight), kGap * s);
    return l;
}

void PianoRollEditor::paintDesignPanel (juce::Graphics& g)
{
    const auto l = layoutDesignPanel();
    std::vector<juce::Rectangle<float>> controls { l.close };
    controls.insert (controls.end(), l.themes.begin(), l.themes.end());
    controls.insert (controls.end(), l.toggles.begin(), l.toggles.end());
    controls.insert (controls.end(), l.scales.begin(), l.scales.end());
    controls.insert (controls.end(), l.slots.begin(), l.slots.end());
    controls.insert (controls.end(), l.picker.begin(), l.picker.end());
    controls.insert (controls.end(), l.sliders.begin(), l.sliders.end());
    controls.insert (controls.end(), l.swatches.begin(), l.swatches.end());
    PanelLayout::paintStandIn (g, l.panel, "Design", controls);

    const auto& themes = ThemeManager::instance().getThemes();
    for (size_t i = 0; i < l.themes.size() && i < themes.size(); ++i)
    {
        g.setColour (juce::Colour (themes[i].note));
        g.fillRect (l.themes[i].withWidth (6.0f));
    }
}
