// Menus, overlays and expression editor: the toolbar band above the ruler: the grid button, the
// snapping, scale and groove glyphs with the key label, the playback switch AUTO / TRIGGER / OFF,
// the gear and, inside a host, the Space switch; painted with the hit rectangles the presses read,
// and the tooltips of those controls.
#include "pianoroll/core/PianoRollEditor.h"
#include "dialogs/GrooveSettings.h"

#include "pianoroll/view/PlaybackGroupFit.h"
#include "pianoroll/view/RollViewSteps.h"
#include "pianoroll/view/SvgArc.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/ScaleDefinition.h"
#include "pianoroll/paint/ClippedDropShadow.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/paint/ToolbarStripBackdrop.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/paint/RollPaintCommands.h"

namespace
{
// Lays out one row of toolbar controls from left to right, draws it and answers hover hints for
// it. The painter writes each control's rectangle into the shared playbackStripBounds as it goes,
// and the hint lookup reads those rectangles back, so hints describe the row as last painted. Only
// the grid button is not stored: both sides compute it from the constants here. The position of
// the playback group comes from a separate fitting step, which must run before the key label and
// groove glyph are drawn because it may hide that label. In the hardware path the row goes through
// a cached band image together with the tool buttons; the software path draws it directly.
constexpr float kGridButtonX = 6.0f, kGridButtonWidth = 27.0f, kGridButtonHeight = 18.0f;
constexpr float kGlyphWidth = 25.0f, kGlyphHeight = 24.0f, kSegmentHeight = 24.0f;
constexpr float kAutoWidth = 50.0f, kTriggerWidth = 64.0f, kOffWidth = 40.0f, kGearSize = 22.0f;
constexpr std::uint32_t kUnlitTop = 0xe0080c14, kUnlitBottom = 0xf0040810, kUnlitOutline = 0xff475569;
constexpr std::uint32_t kSlate = 0xff64748b, kAmber = 0xfffbbf24;
// Indexed by semitones above C, so an index must already be wrapped into 0 to 11.
const char* const kPitchClasses[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

float uiScale() { return UserSettings::getUiScaleFactor (UserSettings::instance()); }

using ToolbarStripLook::darker;

// Shrinks each channel's distance to 255 by the factor 1 + a and keeps alpha. With a = 0.3, a
// channel of 100 is 155 away from white; 155 / 1.3 truncates to 119, giving 136. A channel at 255
// stays there, and for a >= 0 nothing can overflow.
juce::Colour brighter (juce::Colour c, float a)
{
    const auto up = [a] (juce::uint8 v) { return (juce::uint8) (255 - (int) ((255 - v) / (1.0f + a))); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

// Draws the shadow alone, so callers paint the control itself afterwards, on top of it. The radius
// and offset are plain pixels and do not follow the UI scale.
void dropShadow (juce::Graphics& g, juce::Rectangle<float> r, int radius, int offsetY)
{
    juce::Path p;
    p.addRoundedRectangle (r, 2.5f);
    drawDropShadowForPath (g, juce::DropShadow (juce::Colour (0x60000000u), radius, { 0, offsetY }), p);
}

/** A glyph drawn twice: a shadow, then a vertical gradient from brighter to darker. */
void drawGlyph (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float strokeWidth)
{
    // The gradient runs over the bounds of the bare path. A stroke reaches half its width beyond
    // them, where the end colours simply continue.
    const auto bounds = path.getBounds();
    // Both passes share this helper so that shadow and glyph have the same shape. A stroke width
    // of zero means the path is a closed outline to be filled, as for the magnet and the lock
    // body.
    const auto shade = [&] (const juce::AffineTransform& t)
    {
        if (strokeWidth > 0.0f)
            g.strokePath (path, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), t);
        else
            g.fillPath (path, t);
    };
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    shade (juce::AffineTransform::translation (0.8f, 1.5f));
    g.setGradientFill (juce::ColourGradient (brighter (colour, 0.3f), 0.0f, bounds.getY(), darker (colour, 0.3f), 0.0f, bounds.getBottom(), false));
    shade ({});
}

// Uses whatever font is already set on g, so callers must set it first. The shadow is the same
// text one pixel lower and has to be drawn before the coloured text.
void shadowedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, juce::Colour colour, juce::Justification j)
{
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawText (text, r.translated (0.0f, 1.0f), j, false);
    g.setColour (colour);
    g.drawText (text, r, j, false);
}

/** A segment of the playback switch, lit in its colour or unlit; corners on the given sides. */
void drawSegment (juce::Graphics& g, juce::Rectangle<float> r, bool lit, juce::Colour top, juce::Colour bottom, juce::Colour outline,
                  bool roundLeft, bool roundRight)
{
    juce::Path shape;
    // The four flags are top left, top right, bottom left and bottom right, hence the repeated
    // pair. Neighbouring segments pass false on the sides where they meet, which makes them read
    // as one bar.
    shape.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 2.5f, 2.5f, roundLeft, roundRight, roundLeft, roundRight);
    // The three colour arguments matter only when lit. Unlit segments take the shared dark
    // colours, which is why the gear can pass empty colours.
    g.setGradientFill (juce::ColourGradient (lit ? top : juce::Colour (kUnlitTop), 0.0f, r.getY(), lit ? bottom : juce::Colour (kUnlitBottom),
                                             0.0f, r.getBottom(), false));
    g.fillPath (shape);
    const float x0 = roundLeft ? r.getX() + 2.5f : r.getX();
    const float x1 = roundLeft ? r.getRight() : r.getRight() - 2.5f;
    // Lit segments get a light top edge and a dark bottom edge for a raised look; unlit ones get
    // just a faint top line. The outline is stroked last so that it covers the ends of these
    // edges.
    if (lit)
    {
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.fillRect (x0, r.getY(), x1 - x0, 1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (x0, r.getBottom() - 1.5f, x1 - x0, 1.5f);
    }
    else
    {
        g.setColour (juce::Colour (0x15ffffffu));
        g.fillRect (x0, r.getY(), x1 - x0, 1.0f);
    }
    g.setColour (lit ? outline : juce::Colour (kUnlitOutline));
    g.strokePath (shape, juce::PathStrokeType (0.8f));
}
} // namespace

// Appends an arc from the path's current position, so a subpath must already be started. It finds
// the two circles of the given radius through both points and picks the one whose arc in the
// wanted direction is the short one. If the points coincide, nothing is added.
void addSvgArcTo (juce::Path& path, juce::Point<float> to, float radius, bool sweep)
{
    const auto from = path.getCurrentPosition();
    const float chord = from.getDistanceFrom (to);
    if (chord <= 0.0f)
        return;
    // No circle through both points can have a radius below half the chord, so a smaller one is
    // raised to that. This also keeps the square root below from going negative, apart from
    // rounding, which the max with zero absorbs.
    const float r = std::max (radius, chord / 2.0f);
    const auto mid = (from + to) / 2.0f;
    const float h = std::sqrt (std::max (0.0f, r * r - chord * chord / 4.0f));
    // A unit vector at right angles to the chord; both possible centres lie along it, h away from
    // the midpoint on either side. From (0, 0) to (2, 0) it is (0, 1), and a radius of about 1.414
    // gives h = 1, so the centres are (1, 1) and (1, -1).
    const juce::Point<float> normal ((from.y - to.y) / chord, (to.x - from.x) / chord);
    const float pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi;

    // The short arc, as an SVG arc without its large-arc flag: of the two centres, the one that
    // turns from `from` to `to` by at most half a turn in the sweep's direction (clockwise on
    // screen when set). Angles as juce::Path counts them: clockwise from twelve o'clock.
    for (const float side : { 1.0f, -1.0f })
    {
        const auto centre = mid + normal * (side * h);
        const float a0 = std::atan2 (from.x - centre.x, centre.y - from.y);
        const float a1 = std::atan2 (to.x - centre.x, centre.y - to.y);
        float delta = a1 - a0;
        // Wraps the turn into the sweep's direction. In the example above, centre (1, 1) has
        // angles of -45 and 45 degrees: with sweep set the turn is +90 and is accepted. Without
        // sweep it becomes -270 and is rejected, and the second centre (1, -1) then gives -90.
        if (sweep)
            while (delta < 0.0f) delta += twoPi;
        else
            while (delta > 0.0f) delta -= twoPi;
        // The small tolerance lets an exact half circle through. There h is 0, both centres
        // coincide, and rounding could push the turn just past pi for both of them.
        if (std::abs (delta) <= pi + 1.0e-4f)
        {
            // The final false continues the current subpath instead of starting a new one, which
            // keeps an outline built from several arcs connected.
            path.addCentredArc (centre.x, centre.y, r, r, 0.0f, a0, a0 + delta, false);
            return;
        }
    }
    // If neither centre passes the test, a straight line still brings the path to its end point,
    // so later segments start from the right place.
    path.lineTo (to);
}

// Pure arithmetic on the measured widths: it tries the centred layout first, then gives up the
// Space switch, the "Playback:" label and the key label in that order until the group fits between
// the glyphs and the tool buttons. The caller must draw exactly what the result says is shown, as
// x0 holds only for that combination.
PlaybackGroupFit fitPlaybackGroup (const PlaybackGroupRoom& room)
{
    const float s = room.scale;
    const float gap = kPlaybackGroupGap * s;
    const float controlsW = kPlaybackControlsWidth * s;   // the three segments, the gap and the gear
    const float groupW = kPlaybackGroupWidth * s + room.labelWidth;

    // As the row is laid out with room to spare: centred (with the Space switch when it fits),
    // shifted left by 31 x s.
    PlaybackGroupFit fit;
    fit.labelWidth = room.labelWidth;
    fit.keyLabelShown = room.keyLabelWidth > 0.0f;
    // Where the Space switch would begin if the whole row were centred with it. For width 1000,
    // scale 1, a group of 400 and a switch of 151 this is 224.5 - 31 + 400 = 593.5. The switch
    // then ends at 744.5 and is shown only if the tool row starts at 774.5 or later.
    const float spaceStart = (room.width - (groupW + room.spaceWidth)) / 2.0f - 31.0f * s + groupW;
    fit.spaceShown = room.spaceWidth > 0.0f && spaceStart + room.spaceWidth + 30.0f <= room.toolRowLeft;
    // The same centring formula, now with the Space switch counted only if it is shown. In the
    // example above x0 is 193.5 with the switch and 269 without it.
    fit.x0 = (room.width - groupW - (fit.spaceShown ? room.spaceWidth : 0.0f)) / 2.0f - 31.0f * s;

    // Mirrors how the painter places the groove glyph: 2 pixels after the scale button, then the
    // key label and 2 more pixels if it is shown. At scale 1 the scale button ends at 91, so
    // without a key label the glyph ends at 118 and the limit is 118 plus the gap. Change both
    // places together.
    const auto leftLimit = [&] { return room.scaleButtonRight + 2.0f + (fit.keyLabelShown ? room.keyLabelWidth + 2.0f : 0.0f) + kGlyphWidth * s + gap; };
    const float rightLimit = room.toolRowLeft - gap;
    // This and leftLimit are lambdas reading fit by reference, so each call sees what has been
    // hidden so far. Storing their results before the loop would make its steps useless.
    const auto extent = [&] { return fit.labelWidth + controlsW + (fit.spaceShown ? kSpaceSwitchGap * s + room.spaceWidth : 0.0f); };
    if (fit.x0 >= leftLimit() && fit.x0 + extent() <= rightLimit)
        return fit;

    // Off centre: as near to it as the glyphs on the left and the tool buttons on the right allow.
    fit.spaceShown = false;
    // Step 0 tests the row with just the Space switch gone. Step 1 also drops the label and step 2
    // the key label; what an earlier step hid stays hidden.
    for (int step = 0; step < 3; ++step)
    {
        if (step == 1)
            fit.labelWidth = 0.0f;
        else if (step == 2)
            fit.keyLabelShown = false;

        if (leftLimit() + extent() <= rightLimit)
        {
            // The test above ensures that the lower bound does not exceed the upper one, which
            // std::clamp requires. The group moves only as far from its centred place as the
            // limits force it to.
            fit.x0 = std::clamp (fit.x0, leftLimit(), rightLimit - extent());
            return fit;
        }
    }

    // Narrower than any row the editor's smallest window gives the roll: the group keeps its
    // left place beside the glyphs.
    fit.x0 = leftLimit();
    return fit;
}

// False without a processor and in the standalone wrapper, where there is no host transport for
// the Space key to drive. The painter then passes a switch width of 0, which keeps the switch
// hidden at any window size.
bool RollViewSteps::isSpaceSwitchAvailable() const
{
    return roll.processor != nullptr && roll.processor->wrapperType != juce::AudioProcessor::wrapperType_Standalone;
}

void PianoRollEditor::paintPlaybackStrip (juce::Graphics& g)
{
    // Cleared first so that it stays false on the early return below, where the strip is drawn
    // without the tool buttons. It becomes true only after the band containing them has been
    // painted.
    toolbarState->toolButtonsDrawnWithBand = false;

    if (UserSettings::instance().getUseSoftwareRenderer())
    {
        RollViewSteps { *this }.paintToolbarStrip (g);
        return;
    }

    // The band is kept as one image while what it draws stays the same (most frames): the tool
    // buttons are drawn with it, over the same backdrop, since nothing drawn in between reaches it.
    const auto background = ThemeManager::instance().getBackgroundColour();
    // The first callback paints what lies under the controls, the second the controls themselves.
    // Painting the strip also writes the hit rectangles, so whenever the second callback does not
    // run, they keep their values from the last time it did.
    toolbarState->band.paint (
        g, { 0, 0, getWidth(), viewModel.toolbarHeight },
        [this, background] (juce::Graphics& under)
        {
            under.fillAll (background);
            ToolbarStripLook::drawBackdrop (under, static_cast<float> (getWidth()), static_cast<float> (viewModel.toolbarHeight), background);
        },
        [this] (juce::Graphics& band)
        {
            RollViewSteps { *this }.paintToolbarStrip (band);
            toolbarState->drawToolButtonRow (band);
        });
    toolbarState->toolButtonsDrawnWithBand = true;
}

// Places the controls from left to right, each taking its position from the one before, and stores
// each rectangle before drawing into it. Sizes follow the UI scale, while several small gaps are
// fixed pixels.
void RollViewSteps::paintToolbarStrip (juce::Graphics& g)
{
    const auto& theme = ThemeManager::instance();
    const float s = uiScale(), W = (float) roll.getWidth(), T = (float) roll.viewModel.toolbarHeight;
    const auto bg = theme.getBackgroundColour(), accent = theme.getAccentColour(), accent2 = theme.getAccent2Colour();
    const auto labelColour = juce::Colour (bg.getBrightness() > 0.5f ? 0xff555555u : 0xffb0bec5u);
    auto& strip = roll.toolbarState->playbackStripBounds;
    // The help button is not laid out here, so its rectangle is carried across the reset. The
    // others start empty, which means a control left out this time, such as the Space pill, keeps
    // no stale hit area.
    const auto help = strip.helpButton;
    strip = {};
    strip.helpButton = help;

    // The backdrop (ToolbarStripLook::drawBackdrop) lies in the background layer, under this.

    // Grid settings button.
    const juce::Rectangle<float> grid (kGridButtonX, (T - kGridButtonHeight * s) / 2.0f, kGridButtonWidth * s, kGridButtonHeight * s);
    dropShadow (g, grid, 3, 2);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a0e18u), 0.0f, grid.getY(), juce::Colour (0xff050810u), 0.0f, grid.getBottom(), false));
    g.fillRoundedRectangle (grid, 2.0f);
    g.setColour (juce::Colour (0x15ffffffu));
    g.fillRect (grid.getX() + 2.0f, grid.getY(), grid.getWidth() - 4.0f, 1.0f);
    g.setColour (juce::Colour (0xff475569u));
    g.drawRoundedRectangle (grid, 2.0f, 0.8f);
    {
        const auto c = grid.getCentre();
        juce::Path arrow;
        arrow.addTriangle (c.x - 3.8f, c.y - 2.2f, c.x + 3.8f, c.y - 2.2f, c.x, c.y + 3.0f);
        g.setColour (juce::Colour (0xffd0d8e0u));
        g.fillPath (arrow);
    }

    // Glyph buttons.
    const float glyphTop = (T - kGlyphHeight * s) / 2.0f;
    strip.snappingButtonBounds = { grid.getRight() + 6.0f, glyphTop, kGlyphWidth * s, kGlyphHeight * s };
    const bool snapping = roll.gridState.timeSnap || roll.gridState.pitchSnap || roll.tuningState.tuneSnapOn;
    {
        const auto r = strip.snappingButtonBounds;
        // The magnet is designed on a 256 x 256 grid and scaled to 82% of the button's shorter
        // side. At UI scale 1 that is 24 x 0.82 / 256, about 0.077, so its 176 units of width
        // become about 13.5 pixels.
        const float k = std::min (r.getWidth(), r.getHeight()) * 0.82f / 256.0f;
        juce::Path magnet;
        magnet.startNewSubPath (40.0f, 30.0f);
        magnet.lineTo (40.0f, 140.0f);
        magnet.cubicTo (40.0f, 260.0f, 216.0f, 260.0f, 216.0f, 140.0f);
        magnet.lineTo (216.0f, 30.0f);
        magnet.lineTo (156.0f, 30.0f);
        magnet.lineTo (156.0f, 140.0f);
        magnet.cubicTo (156.0f, 190.0f, 100.0f, 190.0f, 100.0f, 140.0f);
        magnet.lineTo (100.0f, 30.0f);
        magnet.closeSubPath();
        // Scales first, then moves, so the grid's centre (128, 128) lands on the button's centre.
        // The translation is in pixels and therefore contains k itself.
        const auto t = juce::AffineTransform::scale (k).translated (r.getCentreX() - 128.0f * k, r.getCentreY() - 128.0f * k);
        magnet.applyTransform (t);
        drawGlyph (g, magnet, snapping ? accent : juce::Colour (kSlate), 0.0f);
        g.setColour (snapping ? darker (accent, 0.6f) : juce::Colour (0xff1e293bu));
        const float band = std::max (2.0f * k, 1.0f);
        // One line across each leg of the magnet, 60 units wide from its left edge, marks the pole
        // tips. The thickness never falls below one pixel, so the lines stay visible at small
        // scales.
        for (const float x : { 40.0f, 156.0f })
        {
            const auto a = juce::Point<float> (x, 60.0f).transformedBy (t), b = juce::Point<float> (x + 60.0f, 60.0f).transformedBy (t);
            g.drawLine ({ a, b }, band);
        }
    }

    strip.scaleButton = strip.snappingButtonBounds.translated (strip.snappingButtonBounds.getWidth() + 2.0f, 0.0f);
    {
        const auto r = strip.scaleButton;
        const float u = std::min (r.getWidth(), r.getHeight()) * 0.72f / 24.0f;
        const auto t = juce::AffineTransform::scale (u).translated (r.getCentreX() - 12.0f * u, r.getCentreY() - 12.0f * u);
        // A lock without the highlight does not count here: the padlock needs both flags,
        // otherwise the pen is drawn, lit or grey by the highlight alone.
        if (roll.gridState.scaleHighlight && roll.gridState.scaleLock)
        {
            juce::Path body, shackle;
            body.addRoundedRectangle (5.0f, 11.0f, 14.0f, 10.0f, 2.0f);
            shackle.startNewSubPath (8.0f, 11.0f);
            shackle.lineTo (8.0f, 7.0f);
            shackle.cubicTo (8.0f, 2.0f, 16.0f, 2.0f, 16.0f, 7.0f);
            shackle.lineTo (16.0f, 11.0f);
            body.applyTransform (t);
            shackle.applyTransform (t);
            // The shackle goes first so that the filled body covers its lower ends, which stop at
            // the body's top edge.
            drawGlyph (g, shackle, juce::Colour (kAmber), std::max (2.0f * u, 1.2f));
            drawGlyph (g, body, juce::Colour (kAmber), 0.0f);
        }
        else
        {
            juce::Path pen;
            pen.startNewSubPath (14.0f, 3.0f);
            pen.lineTo (20.0f, 9.0f);
            pen.lineTo (10.0f, 19.0f);
            pen.lineTo (4.0f, 13.0f);
            pen.closeSubPath();
            pen.startNewSubPath (4.0f, 13.0f);
            pen.lineTo (2.0f, 19.0f);
            pen.lineTo (10.0f, 19.0f);
            pen.startNewSubPath (3.0f, 22.0f);
            pen.lineTo (12.0f, 22.0f);
            pen.applyTransform (t);
            drawGlyph (g, pen, roll.gridState.scaleHighlight ? accent : juce::Colour (kSlate), std::max (1.8f * u, 1.2f));
        }
    }

    // The playback group's place, worked out before the key label is drawn: on a roll too narrow
    // for the whole row (the window's smallest widths) the group moves off centre, between the
    // groove glyph and the tool buttons, and it never reaches under them. Where even that leaves
    // too little room the "Playback:" label goes first, then the scale's key label (the scale
    // button still shows the highlight's state and opens its settings).
    const auto labelFont = makeUiFontSemiBold (15.0f);
    const auto keyFont = makeUiFontSemiBold (11.0f);
    // The double remainder wraps negative roots too, since % keeps the sign in C++: -1 gives 11,
    // which is "B". An empty key stands for no highlight and becomes a label width of 0 below.
    const juce::String key = roll.gridState.scaleHighlight
                                 ? juce::String (kPitchClasses[((roll.gridState.scaleRoot % 12) + 12) % 12]) + " " + getBuiltInScale (roll.gridState.scaleMode).name
                                 : juce::String();
    const auto toolRow = RollPaintCommands { roll }.getToolButtonRow();
    // The values are matched to the fields by position. The key label's width must be the same
    // expression as in the drawing below. The Space switch needs 21 + 64 x s + 62 x s pixels from
    // its left edge to the end of its pill, so 126 x s + 25 leaves 4 to spare.
    const auto fit = fitPlaybackGroup ({ W, s, strip.scaleButton.getRight(), key.isEmpty() ? 0.0f : keyFont.getStringWidthFloat (key) + 4.0f,
                                         labelFont.getStringWidthFloat ("Playback:") + 8.0f, isSpaceSwitchAvailable() ? 126.0f * s + 25.0f : 0.0f,
                                         toolRow.x0 });

    float grooveLeft = strip.scaleButton.getRight() + 2.0f;
    if (fit.keyLabelShown)
    {
        const juce::Rectangle<float> label (strip.scaleButton.getRight() + 2.0f, glyphTop, keyFont.getStringWidthFloat (key) + 4.0f, kGlyphHeight * s);
        g.setFont (keyFont);
        shadowedText (g, key, label, roll.gridState.scaleLock ? juce::Colour (kAmber) : accent, juce::Justification::centredLeft);
        grooveLeft = label.getRight() + 2.0f;
    }

    strip.grooveButton = { grooveLeft, glyphTop, kGlyphWidth * s, kGlyphHeight * s };
    {
        const auto r = strip.grooveButton;
        const auto& groove = roll.getGrooveSettings();
        const float swing = groove.swing;
        const float cy = r.getCentreY(), half = r.getWidth() * 0.36f, barHalf = 0.32f * r.getHeight();
        const float x0 = r.getCentreX() - half, x1 = r.getCentreX() + half;
        // The middle bar moves with the swing between the two outer bars. Swing 0 gives 0.5, the
        // exact centre, and swing 1 gives two thirds of the way. The clamp keeps the bar off the
        // outer ones from a swing of about 2.16 in either direction.
        const float xm = x0 + 0.72f * r.getWidth() * std::clamp (swing / 6.0f + 0.5f, 0.14f, 0.86f);
        // The middle bar grows from 40% of the outer bars' height at swing 0 to their full height
        // at 1 or beyond, whatever the sign.
        const float middleHalf = (std::clamp (std::abs (swing), 0.0f, 1.0f) * 0.6f + 0.4f) * barHalf;
        juce::Path glyph;
        glyph.startNewSubPath (x0, cy);
        glyph.lineTo (x1, cy);
        glyph.startNewSubPath (x0, cy - barHalf);
        glyph.lineTo (x0, cy + barHalf);
        glyph.startNewSubPath (x1, cy - barHalf);
        glyph.lineTo (x1, cy + barHalf);
        glyph.startNewSubPath (xm, cy - middleHalf);
        glyph.lineTo (xm, cy + middleHalf);
        drawGlyph (g, glyph, groove.isActive() ? accent : juce::Colour (kSlate), std::max (2.0f * s, 1.4f));
    }

    // The playback group, centred with the Space switch when that is shown.
    const float labelW = fit.labelWidth;
    const bool spaceShown = fit.spaceShown;
    const float x0 = fit.x0;
    if (labelW > 0.0f)
    {
        g.setFont (labelFont);
        g.setColour (labelColour);
        g.drawText ("Playback:", juce::Rectangle<float> (x0, 0.0f, labelW, T), juce::Justification::centredLeft, false);
    }

    // Without a processor the output counts as on. The atomic is read once, so all three segments
    // are drawn from the same state even if another thread changes it meanwhile.
    const bool outputOn = roll.processor == nullptr || roll.processor->outputEnabled.load (std::memory_order_acquire);
    const float segTop = (T - kSegmentHeight * s) / 2.0f, segH = kSegmentHeight * s;
    strip.autoButton = { x0 + labelW, segTop, kAutoWidth * s, segH };
    strip.triggerButton = { strip.autoButton.getRight(), segTop, kTriggerWidth * s, segH };
    strip.offButton = { strip.triggerButton.getRight(), segTop, kOffWidth * s, segH };
    // One shadow for the three segments together, drawn before them; separate shadows would fall
    // across the neighbours.
    juce::DropShadow (juce::Colour (0x60000000u), 4, { 0, 3 })
        .drawForRectangle (g, strip.autoButton.getUnion (strip.offButton).toNearestInt());
    // Exactly one segment is lit. Switching the output off outranks the mode but leaves
    // playbackMode untouched, so the earlier choice lights up again when output returns.
    const bool autoLit = roll.playbackState.playbackMode == 0 && outputOn, triggerLit = roll.playbackState.playbackMode != 0 && outputOn;
    drawSegment (g, strip.autoButton, autoLit, darker (accent, 0.1f), darker (accent, 0.4f), darker (accent, 0.5f), true, false);
    drawSegment (g, strip.triggerButton, triggerLit, darker (accent2, 0.1f), darker (accent2, 0.4f), darker (accent2, 0.5f), false, false);
    drawSegment (g, strip.offButton, ! outputOn, juce::Colour (kSlate), juce::Colour (0xff3a4555u), juce::Colour (0xff2a3345u), false, true);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // Divider lines on the two inner joins, drawn after the segments because their fills and
    // outlines would cover them.
    for (const float x : { strip.triggerButton.getX(), strip.offButton.getX() })
        g.fillRect (x, segTop + 2.0f, 1.0f, segH - 4.0f);
    g.setFont (makeDisplayFontSemiBold (14.0f));
    const auto segmentText = [&] (const char* text, juce::Rectangle<float> r, bool lit)
    { shadowedText (g, text, r, lit ? juce::Colours::white : juce::Colour (0xff94a3b8u), juce::Justification::centred); };
    segmentText ("AUTO", strip.autoButton, autoLit);
    segmentText ("TRIGGER", strip.triggerButton, triggerLit);
    segmentText ("OFF", strip.offButton, ! outputOn);

    // Gear.
    strip.gearButton = { strip.offButton.getRight() + 10.0f * s, (T - kGearSize * s) / 2.0f, kGearSize * s, kGearSize * s };
    {
        const auto r = strip.gearButton;
        dropShadow (g, r, 4, 3);
        // Drawn as an unlit segment to get the same dark box as the switch; the empty colours are
        // ignored in that state.
        drawSegment (g, r, false, {}, {}, {}, true, true);
        const float k = kGearSize * s * 0.7f / 24.0f;
        juce::Path gear;
        constexpr int teeth = 6;
        const float outer = 10.0f, inner = 7.5f;
        // Twelve points 30 degrees apart alternate between radius 10 and 7.5 around (12, 12),
        // giving six teeth. Each arc uses the radius of the point it leads to. The first point
        // only starts the subpath, as addSvgArcTo needs a current position, and closing the path
        // draws the last edge as a straight line.
        for (int i = 0; i < teeth * 2; ++i)
        {
            const float a = juce::MathConstants<float>::twoPi * (float) i / (teeth * 2);
            const float radius = i % 2 == 0 ? outer : inner;
            const juce::Point<float> p (12.0f + radius * std::cos (a), 12.0f + radius * std::sin (a));
            if (i == 0)
                gear.startNewSubPath (p);
            else
                addSvgArcTo (gear, p, radius, true);
        }
        gear.closeSubPath();
        // A circle of radius 3 around the same centre. The path is stroked, not filled, so it
        // appears as a ring inside the gear.
        gear.addEllipse (9.0f, 9.0f, 6.0f, 6.0f);
        gear.applyTransform (juce::AffineTransform::scale (k).translated (r.getCentreX() - 12.0f * k, r.getCentreY() - 12.0f * k));
        g.setColour (juce::Colour (0xffcbd5e1u));
        g.strokePath (gear, juce::PathStrokeType (1.5f * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // When the switch is hidden its pill rectangle stays empty from the reset above, so it gets no
    // hint.
    if (spaceShown)
    {
        const float x = strip.gearButton.getRight() + 10.0f * s;
        g.setColour (accent.withAlpha (0.3f));
        g.fillRect (x + 10.0f, 12.0f, 1.0f, T - 24.0f);
        g.setFont (labelFont);
        g.setColour (labelColour);
        g.drawText ("Space:", juce::Rectangle<float> (x + 21.0f, 0.0f, 62.0f * s, T), juce::Justification::centredLeft, false);
        strip.spacePill = { x + 21.0f + 64.0f * s, segTop, 62.0f * s, segH };
        // The pill is always drawn lit; its colour and its text together tell which side receives
        // the Space key.
        const auto c = roll.playbackState.spaceBarToDaw ? accent2 : accent;
        dropShadow (g, strip.spacePill, 4, 3);
        drawSegment (g, strip.spacePill, true, darker (c, 0.1f), darker (c, 0.4f), darker (c, 0.5f), true, true);
        g.setFont (makeDisplayFontSemiBold (14.0f));
        shadowedText (g, roll.playbackState.spaceBarToDaw ? "DAW" : "PLUGIN", strip.spacePill, juce::Colours::white, juce::Justification::centred);
    }
}

// Returns the text for the first control containing the point, or an empty string if there is
// none. The stored rectangles are those of the last painting, so before the first one only the
// grid button can answer.
juce::String RollPaintCommands::toolbarHintAt (juce::Point<float> at) const
{
    const auto& strip = roll.toolbarState->playbackStripBounds;
    // Empty rectangles, those of controls not shown, never match.
    const auto in = [at] (const juce::Rectangle<float>& r) { return ! r.isEmpty() && r.contains (at); };
    const float s = uiScale(), T = (float) roll.viewModel.toolbarHeight;
    if (in (strip.autoButton))
        return "Auto Mode  |  Playback follows DAW transport automatically";
    if (in (strip.triggerButton))
        return "Trigger Mode  |  Play MIDI notes on your keyboard to start/stop playback from cue points";
    if (in (strip.offButton))
        return "Playback Off  |  No MIDI output - mode is remembered, AUTO or TRIGGER re-enables";
    if (in (strip.spacePill))
        return roll.playbackState.spaceBarToDaw ? "DAW: Space triggers DAW transport (host-dependent)  |  PLUGIN: Space plays in-plugin preview"
                              : "PLUGIN: Space plays in-plugin preview  |  DAW: Space triggers DAW transport (host-dependent)";
    if (in (strip.gearButton))
        return roll.playbackState.playbackMode != 0 ? "Configure Triggers  |  Set up MIDI note cues for trigger mode"
                                 : "Playback Settings  |  Configure start bar and loop count";
    // Recomputed with the painter's formula because this button's rectangle is not stored. A
    // change to its position or size has to be made in both places.
    if (in ({ kGridButtonX, (T - kGridButtonHeight * s) / 2.0f, kGridButtonWidth * s, kGridButtonHeight * s }))
        return juce::String ("Grid settings  |  Current: ") + (roll.gridState.tripletGrid ? "Triplet (1/3)" : "Quad (1/4)");
    if (in (strip.snappingButtonBounds))
        return juce::String ("Snapping  (") + ((roll.gridState.timeSnap || roll.gridState.pitchSnap || roll.tuningState.tuneSnapOn) ? "On" : "Off") + ")  |  Click to configure";
    if (in (strip.scaleButton))
    {
        if (roll.gridState.scaleHighlight && roll.gridState.scaleLock)
            return "Scale Lock  (On)  |  Click to configure";
        return roll.gridState.scaleHighlight ? "Scale Highlight  (On)  |  Click to configure" : "Scale Highlight  (Off)  |  Click to turn on and configure";
    }
    if (in (strip.grooveButton))
    {
        const auto& groove = roll.getGrooveSettings();
        // Swing is shown as a rounded percentage, so 0.125 reads as 13%. An inactive groove shows
        // the general hint with the shortcut instead.
        if (groove.isActive())
            return "Groove  |  swing " + juce::String ((int) std::lround (groove.swing * 100.0f)) + "%  -  click to change or remove";
        return "Groove  |  swing, accent and feel  (Shift+G)";
    }
    return {};
}
