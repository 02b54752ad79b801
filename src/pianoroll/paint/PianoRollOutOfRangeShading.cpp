// Painting: the shading of the view beyond the playable range (above note 127, below note 0, before
// beat 0), with a short shadow fading in from each edge and a thin edge line.
#include "pianoroll/core/PianoRollEditor.h"

#include "theme/ThemeManager.h"

#include <algorithm>
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
// Upper limit in pixels on the shadow, so zooming in doesn't stretch it. With two rows of shadow,
// rows 10 px high give a depth of 20, and rows 20 px high would give 40 but are held at 28.
constexpr float kMaxShadowDepth = 28.0f;
constexpr float kShadowRows = 2.0f;
constexpr float kShadeDarker = 0.35f;
constexpr float kEdgeContrast = 0.5f;
constexpr juce::uint8 kEdgeAlpha = 0x29;
const juce::Colour kShadowColour { 0x46000000 };
const juce::Colour kBeforeBeatZero { 0x73000000 };
} // namespace

// Works out the three edges in view pixels, then paints below, left and above in turn, each block
// running only if its edge is inside the view. The order shows at the corners: the translucent
// left shade goes over the bottom one, and the opaque-or-not top shade goes over the left one.
void PianoRollEditor::paintOutOfRangeShading (juce::Graphics& g)
{
    const auto background = ThemeManager::instance().getBackgroundColour();
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    const float header = static_cast<float> (viewModel.headerHeight);
    const float left = static_cast<float> (viewModel.keyColumnWidth);
    const float kh = RollCoordinateSteps { *this }.getKeyHeight();

    // Rows count downwards from the top note, so row 0 starts at the upper edge of note 127 and
    // row 128, one past the last, is the lower edge of note 0.
    const float bottomEdge = RollCoordinateSteps { *this }.rowToY (128.0);
    const float topEdge = RollCoordinateSteps { *this }.rowToY (0.0);
    const float zeroX = beatToX (0.0);
    const float depth = std::min (kShadowRows * kh, kMaxShadowDepth);
    const auto shade = background.darker (kShadeDarker);
    const auto edge = background.contrasting (kEdgeContrast).withAlpha (kEdgeAlpha);
    // Same colour at zero alpha, so the gradients change only in opacity and not in hue.
    const auto clear = kShadowColour.withAlpha ((juce::uint8) 0);

    if (bottomEdge < height)
    {
        g.setColour (shade);
        g.fillRect (0.0f, bottomEdge, width, height - bottomEdge);
        g.setGradientFill (juce::ColourGradient (kShadowColour, 0.0f, bottomEdge, clear, 0.0f, bottomEdge + depth, false));
        g.fillRect (0.0f, bottomEdge, width, depth);
        g.setColour (edge);
        g.fillRect (0.0f, bottomEdge, width, 1.0f);
    }

    // Limits the fill to the view when beat 0 lies past the right side; the whole grid width is
    // then shaded.
    const float shadedRight = std::min (width, zeroX);
    if (zeroX > left && shadedRight - left > 0.0f)
    {
        g.setColour (kBeforeBeatZero);
        g.fillRect (left, header, shadedRight - left, height - header);
        g.setGradientFill (juce::ColourGradient (kShadowColour, zeroX, 0.0f, clear, zeroX - depth, 0.0f, false));
        // Keeps the strip off the key column. With left at 100, zeroX at 110 and a depth of 20, it
        // starts at 100 and is 10 wide.
        g.fillRect (std::max (zeroX - depth, left), header, std::min (zeroX - left, depth), height - header);
        g.setColour (edge);
        g.fillRect (zeroX - 1.0f, header, 1.0f, height - header);
    }

    if (topEdge > header)
    {
        g.setColour (shade);
        g.fillRect (0.0f, header, width, topEdge - header);
        g.setGradientFill (juce::ColourGradient (kShadowColour, 0.0f, topEdge, clear, 0.0f, topEdge - depth, false));
        g.fillRect (0.0f, topEdge - depth, width, depth);
        g.setColour (edge);
        g.fillRect (0.0f, topEdge - 1.0f, width, 1.0f);
    }
}
