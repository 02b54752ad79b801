// Painting: the roll's small symbols as paths.
#include "pianoroll/paint/RollGlyphs.h"

namespace RollGlyphs
{
// Builds each symbol as a new path from an area and a size, keeping no state between calls, so the
// caller picks the colour and fills the result.
juce::Path arrowHead (juce::Rectangle<float> area, float size, bool pointsLeft)
{
    const auto c = area.getCentre();
    const float half = size / 2.0f;
    const float depth = size * 0.85f;
    // The triangle is centred on its depth: with size 20 and centre x 50 the depth is 17, so a
    // right arrow has its tip at 58.5 and its back at 41.5.
    const float tip = pointsLeft ? c.x - depth / 2.0f : c.x + depth / 2.0f;
    const float back = pointsLeft ? c.x + depth / 2.0f : c.x - depth / 2.0f;
    juce::Path p;
    p.addTriangle (tip, c.y, back, c.y - half, back, c.y + half);
    return p;
}

juce::Path loopBack (juce::Rectangle<float> area, float size)
{
    const auto c = area.getCentre();
    const float h = size / 2.0f;
    juce::Path hook;
    hook.startNewSubPath (c.x - h * 0.4f, c.y - h * 0.6f);
    hook.lineTo (c.x + h * 0.3f, c.y - h * 0.6f);
    // Angles run clockwise from the top, so 0 to pi bulges right and joins the upper line to the
    // lower one.
    hook.addCentredArc (c.x + h * 0.3f, c.y, h * 0.6f, h * 0.6f, 0.0f, 0.0f, juce::MathConstants<float>::pi);
    hook.lineTo (c.x - h * 0.5f, c.y + h * 0.6f);

    juce::Path p;
    // The stroke becomes an outline here, so that hook and arrow head fill together as one path.
    juce::PathStrokeType (size * 0.14f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (p, hook);
    p.addTriangle (c.x - h * 0.95f, c.y + h * 0.6f, c.x - h * 0.35f, c.y + h * 0.2f, c.x - h * 0.35f, c.y + h);
    return p;
}

juce::Path star (juce::Rectangle<float> area, float size)
{
    juce::Path p;
    p.addStar (area.getCentre(), 5, size * 0.2f, size * 0.5f);
    return p;
}

juce::Path beamedNotes (juce::Rectangle<float> area, float size)
{
    const float top = area.getCentreY() - size / 2.0f;
    const float x = area.getX();
    const float head = size * 0.3f;
    const float stem = size * 0.1f;
    juce::Path p;
    for (const float dx : { 0.0f, size * 0.55f })
    {
        p.addEllipse (x + dx, top + size - head, head * 1.2f, head);
        p.addRectangle (x + dx + head * 1.2f - stem, top + size * 0.08f, stem, size * 0.8f);
    }
    // With size 20 the beam runs from 5.2 to 18.2 past x, the outer edges of the two stems.
    p.addRectangle (x + head * 1.2f - stem, top, size * 0.55f + stem, size * 0.18f);
    return p;
}
} // namespace RollGlyphs
