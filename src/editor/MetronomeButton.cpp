/*
 * Draws the metronome icon and reports a release inside the button as a left or right click. The
 * shape is built once, and each paint centres a scaled copy of it. The enabled field selects the
 * play colour with a shadow or the outlined grey; the owner repaints after changing it.
 */
#include "editor/MetronomeButton.h"

#include "editor/HeaderButtonStyle.h"

namespace
{
constexpr float kIconScale = 0.028f;
const juce::Colour kShadow (0x80000000);
const juce::Colour kIdleOutline (0xFF2A2D3C);
const juce::Colour kIdleFill (0xFFB4B4B4);

juce::Path metronomeIcon()
{
    juce::Path p;
    p.startNewSubPath (6.0f, 7.0f);
    p.quadraticTo (4.0f, 8.0f, 0.0f, 10.0f);
    p.quadraticTo (3.0f, 5.0f, 6.0f, 5.0f);
    p.lineTo (6.0f, 7.0f);
    p.closeSubPath();

    p.startNewSubPath (15.0f, 7.0f);
    p.lineTo (15.0f, 5.0f);
    p.quadraticTo (19.0f, 5.0f, 22.0f, 10.0f);
    p.quadraticTo (18.0f, 8.0f, 15.0f, 7.0f);
    p.closeSubPath();

    p.startNewSubPath (12.0f, 8.0f);
    // The first point names its type because the list's element type is deduced from it.
    for (const auto& pt : { juce::Point<float> (12.0f, 15.0f), { 10.0f, 15.0f }, { 10.0f, 8.0f }, { 8.0f, 8.0f }, { 6.0f, 2.0f },
                            { 10.0f, 2.0f }, { 10.0f, 0.0f }, { 12.0f, 0.0f }, { 12.0f, 2.0f }, { 15.0f, 2.0f }, { 13.0f, 8.0f } })
        p.lineTo (pt);
    p.closeSubPath();
    return p;
}
} // namespace

MetronomeButton::MetronomeButton()
{
    setTooltip (juce::String (juce::CharPointer_UTF8 ("Metronome \xe2\x80\x94 click to toggle click track during playback")));
}

void MetronomeButton::mouseUp (const juce::MouseEvent& event)
{
    if (isInside (event))
        call (event.mods.isRightButtonDown() ? onRightClick : onClick);
}

void MetronomeButton::paint (juce::Graphics& g)
{
    static const juce::Path icon = metronomeIcon();
    const float w = (float) getWidth(), h = (float) getHeight();
    const float q = juce::jmin (w, h) * kIconScale;
    const auto box = icon.getBounds();
    auto placed = icon;
    // The icon's centre must reach the origin before scaling, or the scale would shift it. At 30
    // px q is 0.84, so the 22 x 15 unit shape covers about 18.5 x 12.6 px.
    placed.applyTransform (juce::AffineTransform::translation (-box.getCentreX(), -box.getCentreY()).scaled (q).translated (w / 2.0f, h / 2.0f));

    if (enabled)
    {
        g.setColour (kShadow);
        g.fillPath (placed, juce::AffineTransform::translation (0.5f, 1.0f));
        g.setColour (HeaderButtonStyle::themePlayColour());
        g.fillPath (placed);
        return;
    }

    // Stroked before the fill, which then hides the inner half of the line and leaves about 0.6 px
    // visible.
    g.setColour (kIdleOutline);
    g.strokePath (placed, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered));
    g.setColour (kIdleFill);
    g.fillPath (placed);
}
