// The knob captions of both instrument pages keep the fonts of the design canvas at every page
// size: a small window shows the whole canvas smaller, captions included.
#include "PanelTestSupport.h"

#include "instrumentpanels/BuiltInPanelPainting.h"
#include "theme/UiFonts.h"
#include "voice/panel/GlyphRecorder.h"

using namespace paneltest;

namespace
{
/** The heights of the fonts of every glyph whose origin lies in one of the caption boxes (design
    units), with the page painted at its current size. Boxes without a glyph give no entry. */
std::vector<float> captionFontHeights (juce::Component& page, float designWidth, float designHeight,
                                       const std::vector<juce::Rectangle<float>>& designBoxes, int& boxesWithText)
{
    juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        page.paint (g);
    }

    // The canvas is scaled by the smaller ratio and centred.
    const float scale = juce::jmin ((float) page.getWidth() / designWidth, (float) page.getHeight() / designHeight);
    const juce::Point<float> offset (((float) page.getWidth() - designWidth * scale) / 2.0f,
                                     ((float) page.getHeight() - designHeight * scale) / 2.0f);
    std::vector<float> heights;
    boxesWithText = 0;
    for (const auto& box : designBoxes)
    {
        const juce::Rectangle<float> onImage (offset.x + box.getX() * scale, offset.y + box.getY() * scale,
                                              box.getWidth() * scale, box.getHeight() * scale);
        const auto glyphs = recorder.glyphsIn (onImage);
        boxesWithText += glyphs.empty() ? 0 : 1;
        for (const auto& glyph : glyphs)
            heights.push_back (glyph.font.getHeight());
    }
    return heights;
}

// 100 %, half and a quarter of the design canvas.
constexpr float kScales[] = { 1.0f, 0.5f, 0.25f };
} // namespace

class KnobCaptions : public PanelFixture {};

TEST_F (KnobCaptions, theSynthPagesLabelsStayInTheirNineUnitFontOnASmallPage)
{
    BuiltInSynth synth;
    BuiltInSynthPanel panel;
    panel.setEngine (&synth);
    panel.setBounds (0, 0, (int) BuiltInSynthPanel::designWidth, (int) BuiltInSynthPanel::designHeight);
    paintOnce (panel);

    // Each label sits in (x - 36, centre y + 27, 72, 14) under its knob; the boxes here reach
    // further down so that a caption grown past its box is caught as well.
    std::vector<juce::Rectangle<float>> boxes;
    for (int id = 0; id < 24; ++id)
    {
        const auto centre = BuiltInSynthPanelTestAccess::knobCentre (panel, id);
        boxes.push_back ({ centre.x - 36.0f, centre.y + 27.0f, 72.0f, 30.0f });
    }
    const float label = builtInPanelFont (makeDisplayFontSemiBold (9.0f)).getHeight();

    for (const float scale : kScales)
    {
        SCOPED_TRACE (scale);
        panel.setBounds (0, 0, (int) (BuiltInSynthPanel::designWidth * scale), (int) (BuiltInSynthPanel::designHeight * scale));
        int withText = 0;
        const auto heights = captionFontHeights (panel, BuiltInSynthPanel::designWidth, BuiltInSynthPanel::designHeight, boxes, withText);
        EXPECT_EQ (withText, 24) << "every knob is labelled";
        for (const float h : heights)
            EXPECT_NEAR (h, label, 1.0e-3f);
    }
}

TEST_F (KnobCaptions, theSamplerPagesLabelsStayInTheirEightAndAHalfUnitFontOnASmallPage)
{
    BuiltInSampler sampler;
    BuiltInSamplerPanel panel;
    panel.setEngine (&sampler);
    panel.setBounds (0, 0, (int) BuiltInSamplerPanel::designWidth, (int) BuiltInSamplerPanel::designHeight);
    paintOnce (panel);

    // Each label sits in (cx - 32, cy + 22, 64, 13) with cy = the knob's top + 22.
    std::vector<juce::Rectangle<float>> boxes;
    for (const auto& hit : BuiltInSamplerPanelTestAccess::knobHits (panel))
        boxes.push_back ({ hit.bounds.getCentreX() - 32.0f, hit.bounds.getY() + 44.0f, 64.0f, 26.0f });
    ASSERT_FALSE (boxes.empty());
    const float label = builtInPanelFont (makeDisplayFontSemiBold (8.5f)).getHeight();

    for (const float scale : kScales)
    {
        SCOPED_TRACE (scale);
        panel.setBounds (0, 0, (int) (BuiltInSamplerPanel::designWidth * scale), (int) (BuiltInSamplerPanel::designHeight * scale));
        int withText = 0;
        const auto heights = captionFontHeights (panel, BuiltInSamplerPanel::designWidth, BuiltInSamplerPanel::designHeight, boxes, withText);
        EXPECT_EQ (withText, (int) boxes.size()) << "every knob is labelled";
        for (const float h : heights)
            EXPECT_NEAR (h, label, 1.0e-3f);
    }
}
