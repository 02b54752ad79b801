/*
 * Paints the button in two layers: the glass face, then one vector icon whose box is a share of
 * the face, so it grows with the button. setGlyph stores the icon number and asks for a repaint;
 * paintButton later turns that number into shapes. Play, pause and cross draw and return, and
 * whatever number remains goes on to the shared speaker body.
 */
#include "voice/panel/GlyphButton.h"

#include "theme/DrawingHelpers.h"

namespace
{
// The icon box: the face less 30 % of its width at each side and 28 % of its height top and bottom.
constexpr float kIconSideInset = 0.3f;
constexpr float kIconTopInset = 0.28f;
constexpr float kPauseBarOfWidth = 0.34f;
constexpr float kSpeakerBodyWidth = 0.21f, kSpeakerBodyHalfHeight = 0.2f, kSpeakerConeEnd = 0.51f;
constexpr float kWaveOrigin = 0.57f;
// Radians clockwise from twelve o'clock. Their midpoint is 1.57, a quarter turn, so the waves open
// evenly about the horizontal to the right.
constexpr float kArcStart = 0.7f, kArcEnd = 2.44f;
constexpr float kCrossStroke = 1.4f;
} // namespace

void GlyphButton::setGlyph (int newGlyph)
{
    if (newGlyph == glyph)
        return;
    glyph = newGlyph;
    repaint();
}

void GlyphButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    drawGlassButton (g, { 0.0f, 0.0f, w, h }, false, highlighted || down, juce::Colour());

    // A 40 by 40 button gets an icon box 16 wide and 17.6 high at (12, 11.2).
    const float bx = w * kIconSideInset, by = h * kIconTopInset;
    const float bw = w * (1.0f - 2.0f * kIconSideInset), bh = h * (1.0f - 2.0f * kIconTopInset);
    const float cy = by + bh * 0.5f;
    g.setColour (findColour (juce::TextButton::textColourOffId));

    if (glyph == play)
    {
        juce::Path triangle;
        triangle.addTriangle (bx, by, bx, by + bh, bx + bw, cy);
        g.fillPath (triangle);
        return;
    }

    if (glyph == pause)
    {
        // Two bars of 0.34 leave a gap of 0.32: in a box 16 wide, bars of 5.44 and a gap of 5.12.
        const float bar = kPauseBarOfWidth * bw;
        g.fillRect (juce::Rectangle<float> (bx, by, bar, bh));
        g.fillRect (juce::Rectangle<float> (bx + bw - bar, by, bar, bh));
        return;
    }

    if (glyph == cross)
    {
        // Drawn in the icon box's square centre, so the cross stays square on a wide button.
        const float half = 0.5f * juce::jmin (bw, bh);
        const float cx = bx + bw * 0.5f;
        g.drawLine (cx - half, cy - half, cx + half, cy + half, kCrossStroke);
        g.drawLine (cx - half, cy + half, cx + half, cy - half, kCrossStroke);
        return;
    }

    // Reached by both speaker icons and by a number outside the enum. The cone's tip touches the
    // body's right edge and its base spans the box height.
    juce::Path body;
    body.addRectangle (bx, cy - kSpeakerBodyHalfHeight * bh, kSpeakerBodyWidth * bw, 2.0f * kSpeakerBodyHalfHeight * bh);
    body.addTriangle (bx + kSpeakerBodyWidth * bw, cy, bx + kSpeakerConeEnd * bw, by, bx + kSpeakerConeEnd * bw, by + bh);
    g.fillPath (body);

    const float ax = bx + kWaveOrigin * bw;
    if (glyph == speaker)
    {
        for (const float radius : { 0.15f * bw, 0.30f * bw })
        {
            juce::Path arc;
            arc.addCentredArc (ax, cy, radius, radius, 0.0f, kArcStart, kArcEnd, true);
            g.strokePath (arc, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
        return;
    }

    g.drawLine (ax, cy - 0.24f * bh, ax + 0.26f * bw, cy + 0.24f * bh, 1.4f);
}
