/*
 * Paints call-out boxes by filling and then outlining the path it is handed, and reports a border
 * size that follows the UI scale.
 */
#include "theme/GlassCallOutLookAndFeel.h"

#include "theme/FixedColours.h"
#include "theme/UiFonts.h"

namespace
{
const juce::Colour kFaceTop (0xFF0F0F14);
const juce::Colour kFaceBottom (0xFF0A0A10);
constexpr float kOutlineWidth = 1.0f;
constexpr float kNominalBorder = 9.0f;
} // namespace

void GlassCallOutLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g,
                                                        const juce::Path& path, juce::Image&)
{
    // The gradient spans the whole component's height, not just the path's own bounds.
    g.setGradientFill (juce::ColourGradient (kFaceTop, 0.0f, 0.0f, kFaceBottom, 0.0f, (float) box.getHeight(), false));
    g.fillPath (path);

    g.setColour (uiDividerGreyColour());
    g.strokePath (path, juce::PathStrokeType (kOutlineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

int GlassCallOutLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    // The fraction is cut off: a scale of 1.25 gives 11, not 11.25.
    return (int) (kNominalBorder * currentUiScaleFactor());
}
