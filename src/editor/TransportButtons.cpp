/*
 * Draws the header's four transport icons as vector paths and turns mouse releases into callbacks.
 * Nothing here changes the state fields: paint reads them, and a release only calls a function
 * object, so an icon's look follows what the owner writes, once it is repainted. Shapes are sized
 * from the component's bounds less one pixel on each side, hence the recurring "- 2" and "+ 1".
 * Shadows and the halo are drawn first because the fills after them must lie on top.
 */
#include "editor/TransportButtons.h"

#include "editor/HeaderButtonStyle.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
using namespace HeaderButtonStyle;

const juce::Colour kRed (0xFFEF4444);
const juce::Colour kDeepRed (0xFFDC2626);
const juce::Colour kGreen (0xFF22C55E);
const juce::Colour kIdleGlyph (0xFF94A3B8);
// Colours are ARGB, so the leading E6 makes this white about 90 % opaque.
const juce::Colour kHoveredMic (0xE6FFFFFF);
const juce::Colour kIdleTransport (0xFF8B96A8);
constexpr float kNoAudioDotRadius = 0.12f, kNoAudioDotMinRadius = 2.5f;
const juce::Colour kIdleSpeakerOutline (0xFFA5AEBC);

constexpr float kMicScale = 0.62f;
constexpr float kMinMicStroke = 1.2f;

constexpr float kDotSize = 14.0f;
constexpr float kDotInset = 8.0f;
constexpr float kHaloGrowth = 2.0f;
constexpr float kHaloMargin = 3.0f;

constexpr float kPlayLift = 0.6666667f;
// A fraction of the glyph area's height, while the bar's width and corner below are fixed pixels:
// the pause bars grow taller with the header but not wider.
constexpr float kPauseBarHeight = 0.52f;
constexpr float kPauseBarWidth = 3.0f;
constexpr float kPauseBarCorner = 1.0f;
const juce::Colour kGlyphShadow (0x4C000000);
constexpr float kTriangleSize = 0.46f;
// Typed as a byte because Colour::withAlpha takes either a byte (0 to 255) or a float (0 to 1);
// the type picks the scale.
constexpr juce::uint8 kHoveredTriangleAlpha = 0xE6;
constexpr float kTriangleOutlineDarken = 0.714286f;
constexpr juce::uint8 kTriangleOutlineAlpha = 0x66;

// Pixels per drawing unit for each pixel of inner height: a button 32 high gives 30 * 0.045 =
// 1.35.
constexpr float kSpeakerUnit = 0.045f;
const juce::Colour kSpeakerShadow (0x40000000);
constexpr float kSpeakerOutlineLift = 0.71428573f;
constexpr juce::uint8 kWaveAlpha = 0xD9;
const juce::Colour kQuietWave (0x738B96A8);

// JUCE sends mouseUp to the component that was pressed even when the pointer has left it, so this
// test lets the user cancel a press by dragging off. The position is relative to the component;
// the right and bottom edges are outside.
bool releasedInside (const juce::MouseEvent& event, const juce::Component& c)
{
    const auto p = event.getPosition();
    return p.x >= 0 && p.x < c.getWidth() && p.y >= 0 && p.y < c.getHeight();
}
} // namespace

//==================================================================================================
MicButton::MicButton()
{
    setTooltip ("Voice / audio recording - click to enable, right-click for settings");
}

void MicButton::mouseUp (const juce::MouseEvent& event)
{
    if (releasedInside (event, *this))
        call (event.mods.isRightButtonDown() ? onRightClick : onClick);
}

void MicButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The icon is drawn on a 24-unit grid and k is one unit in pixels. A 32 by 32 button gives 30
    // * 0.62 / 24 = 0.775, so the stroke is 1.55 wide; below k = 0.6 the minimum stroke takes
    // over.
    const float k = juce::jmin (w - 2.0f, h - 2.0f) * kMicScale / 24.0f;
    const float cx = (w - 2.0f) / 2.0f + 1.0f;
    const float cy = (h - 2.0f) / 2.0f + 1.0f;
    const float t = juce::jmax (2.0f * k, kMinMicStroke);

    // The order sets the priority: recording takes on play outranks voice input, and hover shows
    // only when both are off.
    const auto colour = recordTakesOnPlay ? kRed : voiceInputOn ? kGreen : isHovered() ? kHoveredMic : kIdleGlyph;
    const juce::PathStrokeType stroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colour);

    juce::Path capsule;
    // A corner radius of half the width turns the rectangle into a pill.
    capsule.addRoundedRectangle (cx - 3.0f * k, cy - 10.0f * k, 6.0f * k, 13.0f * k, 3.0f * k);
    g.strokePath (capsule, stroke);

    juce::Path cup;
    cup.startNewSubPath (cx + 7.0f * k, cy - 2.0f * k);
    cup.lineTo (cx + 7.0f * k, cy);
    // JUCE measures arc angles clockwise from the top, so this runs from the right through the
    // bottom to the left. The final false continues the current sub-path, which joins both short
    // uprights and the arc into one line.
    cup.addCentredArc (cx, cy, 7.0f * k, 7.0f * k, 0.0f, juce::MathConstants<float>::halfPi,
                       juce::MathConstants<float>::halfPi * 3.0f, false);
    cup.lineTo (cx - 7.0f * k, cy - 2.0f * k);
    g.strokePath (cup, stroke);

    juce::Path stem;
    stem.startNewSubPath (cx, cy + 7.0f * k);
    stem.lineTo (cx, cy + 10.0f * k);
    g.strokePath (stem, stroke);
}

//==================================================================================================
RecordButton::RecordButton()
{
    setTooltip ("Arm recording. Red ring = armed, filled + pulsing = recording now.");
}

void RecordButton::mouseUp (const juce::MouseEvent& event)
{
    if (releasedInside (event, *this))
        call (event.mods.isRightButtonDown() ? onRightClick : onClick);
}

void RecordButton::paint (juce::Graphics& g)
{
    const float h = (float) getHeight();
    const float cx = ((float) getWidth() - 2.0f) / 2.0f + 1.0f;
    const float cy = (h - 2.0f) / 2.0f + 1.0f;
    const float k = currentUiScaleFactor();
    // The dot is 14 scaled pixels across unless the height is short: at scale 1 a button 20 high
    // gives 18 - 8 = 10. The outer limit stops a tiny button from yielding a negative size.
    const float d = juce::jmax (0.0f, juce::jmin (kDotSize * k, (h - 2.0f) - kDotInset * k));
    const float r = d / 2.0f;

    if (recordingLive)
    {
        // Maps the sine from -1..1 to 0..1, so the halo reaches 3 to 5 pixels beyond the dot while
        // its alpha moves between 0.2 and 0.5.
        const float m = std::sin (pulsePhase) * 0.5f + 0.5f;
        const float haloRadius = kHaloGrowth * m + r + kHaloMargin;
        g.setColour (kRed.withAlpha (m * 0.3f + 0.2f));
        g.fillEllipse (cx - haloRadius, cy - haloRadius, 2.0f * haloRadius, 2.0f * haloRadius);
    }

    if (armed)
    {
        g.setColour (kRed);
        g.fillEllipse (cx - r, cy - r, d, d);
    }
    else
    {
        const bool hovered = isHovered();
        g.setColour (hovered ? kRed : kIdleGlyph);
        g.drawEllipse (cx - r, cy - r, d, d, hovered ? 2.0f : 1.6f);
    }
}

//==================================================================================================
PlayButton::PlayButton()
{
    setTooltip ("Play / Pause");
}

// Calls onClick for either mouse button and also while no audio runs; what a press then does is up
// to the callback.
void PlayButton::mouseUp (const juce::MouseEvent& event)
{
    if (releasedInside (event, *this))
        call (onClick);
}

void PlayButton::paint (juce::Graphics& g)
{
    const float gw = juce::jmax ((float) getWidth() - 2.0f, 0.0f);
    const float gh = juce::jmax ((float) getHeight() - 2.0f, 0.0f);
    const auto play = themePlayColour();
    const auto lightPlay = liftTowardsWhite (play, kPlayLift);
    // Hover is dropped without audio, so the triangle below keeps its idle colours.
    const bool hovered = isHovered() && audioRunning;

    if (playing && audioRunning)
    {
        const float gw2 = juce::jmax (gw - 6.0f, 0.0f);
        const float gh2 = juce::jmax (gh - 6.0f, 0.0f);
        const float barHeight = kPauseBarHeight * gh2;
        // The 6 pixels taken off and the 4 added put the centre where the triangle has it: for gw
        // = 30 both give 16. The bars lie 2.5 to 5.5 pixels either side of it.
        const float x = gw2 / 2.0f + 4.0f;
        const float y = gh2 / 2.0f + 4.0f - barHeight / 2.0f;

        juce::Path bars;
        bars.addRoundedRectangle (x - 5.5f, y, kPauseBarWidth, barHeight, kPauseBarCorner);
        bars.addRoundedRectangle (x + 2.5f, y, kPauseBarWidth, barHeight, kPauseBarCorner);

        g.setColour (kGlyphShadow);
        g.fillPath (bars, juce::AffineTransform::translation (0.6f, 0.8f));
        g.setColour (hovered ? lightPlay : play);
        g.fillPath (bars);
        return;
    }

    const float size = kTriangleSize * gh;
    const float cx = gw / 2.0f + 1.0f;
    const float cy = gh / 2.0f + 1.0f;
    const float q = 0.8f * size;

    juce::Path triangle;
    // The tip reaches further from cx than the flat side (0.65 against 0.35 of q), which puts the
    // triangle's centre of mass almost exactly on cx, so it looks centred.
    triangle.addTriangle (cx - 0.35f * q, cy - size / 2.0f, cx - 0.35f * q, cy + size / 2.0f, cx + 0.65f * q, cy);

    g.setColour (kGlyphShadow);
    g.fillPath (triangle, juce::AffineTransform::translation (0.6f, 0.8f));
    g.setColour (hovered ? lightPlay.withAlpha (kHoveredTriangleAlpha) : kIdleTransport);
    g.fillPath (triangle);
    g.setColour (scaleChannels (hovered ? play : kIdleTransport, kTriangleOutlineDarken).withAlpha (kTriangleOutlineAlpha));
    g.strokePath (triangle, juce::PathStrokeType (0.7f, juce::PathStrokeType::mitered));

    if (! audioRunning)
    {
        // Sits in the top right corner, drawn last to stay above the triangle. At gh = 30 the
        // radius is 3.6; the minimum of 2.5 keeps it visible on small buttons.
        const float r = juce::jmax (kNoAudioDotMinRadius, kNoAudioDotRadius * gh);
        g.setColour (kRed);   // the "NO AUDIO" chip's red
        g.fillEllipse (gw + 1.0f - 2.0f * r, 1.0f, 2.0f * r, 2.0f * r);
    }
}

//==================================================================================================
SoundButton::SoundButton()
{
    setTooltip ("Toggle audio output");
}

void SoundButton::mouseUp (const juce::MouseEvent& event)
{
    if (releasedInside (event, *this))
        call (onClick);
}

void SoundButton::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float u = (h - 2.0f) * kSpeakerUnit;
    // Scaling comes first, so the extra 2 to the left is in pixels. It balances the waves: the
    // drawing spans -5 to 7.8 units, and its middle at 1.4 units is about 1.9 pixels at u = 1.35.
    const auto origin = juce::AffineTransform::scale (u).translated ((w - 2.0f) / 2.0f + 1.0f - 2.0f, (h - 2.0f) / 2.0f + 1.0f);
    const auto play = themePlayColour();

    juce::Path speaker;
    speaker.addRectangle (-5.0f, -2.5f, 3.0f, 5.0f);
    speaker.startNewSubPath (-2.0f, -2.5f);
    speaker.lineTo (2.0f, -5.0f);
    speaker.lineTo (2.0f, 5.0f);
    speaker.lineTo (-2.0f, 2.5f);
    speaker.closeSubPath();
    speaker.applyTransform (origin);

    // Hover matters only while the sound is off; while it is on, the colour tells whether the
    // output is audible.
    const auto body = soundOn ? (audible ? play : kIdleTransport) : (isHovered() ? kRed : kDeepRed);

    if (soundOn)
    {
        const auto light = audible ? liftTowardsWhite (play, kSpeakerOutlineLift) : kIdleSpeakerOutline;
        g.setColour (kSpeakerShadow);
        g.fillPath (speaker, juce::AffineTransform::translation (0.8f, 1.0f));
        g.setColour (body);
        g.fillPath (speaker);
        g.setColour (light.withAlpha ((juce::uint8) 0x66));
        g.strokePath (speaker, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered));

        juce::Path waves;
        // Both arcs share a centre right of the cone and open 0.6 radians either side of due
        // right. The final true starts a new sub-path for each, otherwise a line would join them.
        for (const float radius : { 2.0f, 3.8f })
            waves.addCentredArc (4.0f, 0.0f, radius, radius, 0.0f, juce::MathConstants<float>::halfPi - 0.6f,
                                 juce::MathConstants<float>::halfPi + 0.6f, true);
        waves.applyTransform (origin);
        g.setColour (audible ? light.withAlpha (kWaveAlpha) : kQuietWave);
        // The path is already in pixels, so the stroke must be scaled by hand: u is one drawing
        // unit. The cross below does the same.
        g.strokePath (waves, juce::PathStrokeType (u, juce::PathStrokeType::mitered));
        return;
    }

    g.setColour (kGlyphShadow);
    g.fillPath (speaker, juce::AffineTransform::translation (0.5f, 0.8f));
    g.setColour (body);
    g.fillPath (speaker);

    juce::Path cross;
    // The cross takes the place of the waves and is stroked in the body colour still set from the
    // fill.
    cross.startNewSubPath (3.5f, -2.5f);
    cross.lineTo (7.0f, 2.5f);
    cross.startNewSubPath (7.0f, -2.5f);
    cross.lineTo (3.5f, 2.5f);
    cross.applyTransform (origin);
    g.strokePath (cross, juce::PathStrokeType (1.3f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
