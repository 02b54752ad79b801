// Side panels: controls that several panels draw alike: segments of a choice, lit chips and tick boxes.
#include "pianoroll/panels/PanelControls.h"

#include "theme/UiFonts.h"

#include <algorithm>

namespace PanelControls
{
// Paints a choice segment or a tick box from the state passed in, keeping nothing between calls. A
// selected segment gets an accent tint, outline and bottom bar, an unselected one a dark gradient
// and grey outline; both then share the label drawing. The tick box fills and outlines its square,
// then hands the mark to the tick painter, which can also be called alone with another colour.
void paintSegment (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, bool selected,
                   juce::Colour accent, float fontHeight, float radius)
{
    if (selected)
    {
        g.setColour (accent.withAlpha (0.18f));
        g.fillRoundedRectangle (r, radius);
        g.setColour (accent.withAlpha (0.85f));
        g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
        // The bar takes 60 % of the width up to 52: a segment 80 wide gets 48, one 100 wide gets
        // 52.
        const float barWidth = std::min (r.getWidth() * 0.6f, 52.0f);
        g.setColour (accent);
        g.fillRect (juce::Rectangle<float> (r.getCentreX() - barWidth / 2.0f, r.getBottom() - 2.0f, barWidth, 2.0f));
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xf0040810), r.getY(), juce::Colour (0xe0080c14), r.getBottom()));
        g.fillRoundedRectangle (r, radius);
        g.setColour (juce::Colour (0xff334155));
        g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
        // Each branch sets the label's colour last, since the shared text drawing below uses
        // whatever colour is current.
        g.setColour (juce::Colour (0xff94a3b8));
    }
    g.setFont (makeUiFontSemiBold (fontHeight));
    g.drawText (label, r.reduced (3.0f, 0.0f), juce::Justification::centred, true);
}

void paintTickBox (juce::Graphics& g, juce::Rectangle<float> box, bool ticked, juce::Colour accent)
{
    g.setColour (ticked ? accent : juce::Colour (0xff1e293b));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (ticked ? accent.brighter (0.2f) : juce::Colour (0xff475569));
    // Half a unit of inset keeps the one-unit outline within the box.
    g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);
    if (ticked)
        paintTick (g, box, juce::Colours::white);
}

void paintTick (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    // The inset comes from the width on all four sides, so a box 16 wide and high leaves about 9
    // for the mark.
    const auto r = box.reduced (box.getWidth() * 0.22f);
    juce::Path tick;
    tick.startNewSubPath (r.getX(), r.getY() + r.getHeight() * 0.55f);
    tick.lineTo (r.getX() + r.getWidth() * 0.38f, r.getBottom());
    tick.lineTo (r.getRight(), r.getY());
    g.setColour (colour);
    // The line thickens with the box but never falls below 1.5: width 16 gives about 2.1, width 10
    // gives 1.5.
    g.strokePath (tick, juce::PathStrokeType (std::max (1.5f, box.getWidth() * 0.13f), juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}
} // namespace PanelControls
