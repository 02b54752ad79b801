/*
 * Lays out and paints the popup, and turns presses into a tone or a volume. The paint stores the
 * CLICK and TONE rectangles that mouseDown and mouseMove test, so both are empty until the first
 * paint. Volume runs from 0 to 2 along the track, which puts 100 % in the middle. A change made
 * here is stored first, then reported, then repainted; assigning the public fields directly does
 * neither of the last two.
 */
#include "editor/MetronomeVolumePopup.h"

#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
    // Right and bottom edges are excluded, so an empty rectangle contains no point.
    bool inside (juce::Rectangle<float> r, juce::Point<float> p)
    {
        return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
    }
}

// Each height is limited to what the rows above have left, so a short popup loses its hint first
// and its title last. At scale 1, a 164 x 64 popup has its title at y 2 to 13, its segments at 15
// to 29 and its hint at 51 to 62; CLICK spans x 2 to 80 and TONE 84 to 160.
MetronomeVolumePopup::Rows MetronomeVolumePopup::rows() const
{
    const auto s = currentUiScaleFactor();
    const auto p = 2.0f * s;
    const auto W = juce::jmax ((float) getWidth() - 4.0f * s, 0.0f);
    const auto H = juce::jmax ((float) getHeight() - 4.0f * s, 0.0f);

    const auto tH = juce::jmin (H, 11.0f * s);
    const auto y1 = p + tH;
    const auto rH = juce::jmin (H - tH, 18.0f * s);
    const auto gap = juce::jmin (H - tH - rH, 2.0f * s);
    const auto segmentHeight = juce::jmax (rH - 4.0f * s, 0.0f);
    const auto remainderTop = y1 + rH + gap;
    const auto remainder = juce::jmax (0.0f, p + H - remainderTop);
    const auto hintHeight = juce::jmin (remainder, 11.0f * s);

    Rows r;
    r.title = { p, p, W, tH };
    r.click = { p, y1 + 2.0f * s, W / 2.0f - 2.0f * s, segmentHeight };
    r.tone = { p + W / 2.0f + 2.0f * s, y1 + 2.0f * s, W / 2.0f - 4.0f * s, segmentHeight };
    r.hint = { p, remainderTop + remainder - hintHeight, W, hintHeight };
    return r;
}

// Painting and dragging both use this rectangle, which keeps the handle under the pointer. At
// scale 1 the track starts at y 42, below the segments, and is 6 px high.
juce::Rectangle<float> MetronomeVolumePopup::getSliderBounds() const
{
    const auto s = currentUiScaleFactor();
    const auto p = 2.0f * s;
    const auto W = juce::jmax ((float) getWidth() - 4.0f * s, 0.0f);
    const auto H = juce::jmax ((float) getHeight() - 4.0f * s, 0.0f);
    const auto top = juce::jmin (H, 40.0f * s);
    return { p, p + top, W, juce::jmin (H - top, 6.0f * s) };
}

// A volume of 0.006 reads "1%" and 1.25 reads "125%".
juce::String MetronomeVolumePopup::getReadout() const
{
    return volume <= kMutedBelow ? juce::String ("MUTED") : juce::String (juce::roundToInt (volume * 100.0f)) + "%";
}

void MetronomeVolumePopup::paint (juce::Graphics& g)
{
    const auto s = currentUiScaleFactor();
    const auto r = rows();

    g.setFont (makeUiFontSemiBold (9.0f));
    g.setColour (juce::Colour (0xFF555568u));
    g.drawText ("METRONOME", r.title, juce::Justification::centredLeft, true);

    const std::array<juce::Rectangle<float>, 2> segments { r.click, r.tone };
    const std::array<const char*, 2> labels { "CLICK", "TONE" };
    for (size_t i = 0; i < segments.size(); ++i)
    {
        const bool selected = tone == (int) i;
        drawGlassButton (g, segments[i], selected, hover.isOver (segments[i]), juce::Colours::transparentBlack);
        g.setFont (makeUiFontSemiBold (8.5f));
        g.setColour (selected ? juce::Colours::white : juce::Colour (0xFFA0AEC0u));
        g.drawText (labels[i], segments[i], juce::Justification::centred, false);
        // Kept for the mouse handlers, so hits match what was last drawn.
        segmentBounds[i] = segments[i];
    }

    g.setFont (makeUiFontSemiBold (9.0f));
    g.setColour (juce::Colour (volume <= kMutedBelow ? 0xFFF87171u : 0xFFCBD5E1u));
    g.drawText (getReadout(), r.title, juce::Justification::centredRight, false);

    const auto track = getSliderBounds();
    const auto W = track.getWidth();
    g.setColour (juce::Colour (0xFF16161Eu));
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (juce::Colour (0xFF252530u));
    g.drawRoundedRectangle (track.reduced (0.5f), 2.0f, 0.8f);
    // Share of the track: volume 1 gives 0.5, exactly where the white centre mark is drawn.
    const auto f = volume * 0.5f;
    if (f > 0.001f)
    {
        g.setColour (ThemeManager::instance().getAccentColour().withAlpha ((juce::uint8) 0xD9));
        // A very low volume still shows a bar of 2 scaled pixels.
        g.fillRoundedRectangle (track.getX(), track.getY(), juce::jmax (W * f, 2.0f * s), track.getHeight(), 2.0f);
    }
    g.setColour (juce::Colour (0x66FFFFFFu));
    g.fillRect (track.getX() + W * 0.5f - 0.5f, track.getY() - 3.0f * s, 1.0f, track.getHeight() + 6.0f * s);
    g.setColour (juce::Colours::white);
    // The handle is centred on the value, so at 0 and 200 % it reaches 2 scaled pixels past the
    // track, into the margin left by getSliderBounds.
    g.fillRoundedRectangle (track.getX() + f * W - 2.0f * s, track.getY() - 4.0f * s, 4.0f * s, track.getHeight() + 8.0f * s, 1.5f);

    g.setFont (makeUiFont (9.0f));
    g.setColour (juce::Colour (0xFF555568u));
    g.drawText ("drag  -  double-click for 100%", r.hint, juce::Justification::centred, false);
}

void MetronomeVolumePopup::mouseDown (const juce::MouseEvent& event)
{
    int newTone = -1;
    if (inside (segmentBounds[0], event.position))
        newTone = 0;
    else if (inside (segmentBounds[1], event.position))
        newTone = 1;
    else
    {
        // A press outside both segments sets the volume from x alone; its height doesn't matter.
        setVolumeFromMouse (event.position.x);
        return;
    }

    // Pressing the selected tone again reports nothing.
    if (newTone == tone)
        return;
    tone = newTone;
    if (onToneChanged)
        onToneChanged (tone);
    repaint();
}

void MetronomeVolumePopup::mouseMove (const juce::MouseEvent& event)
{
    hover.moveTo (*this, event.position, { segmentBounds[0], segmentBounds[1] });
}

void MetronomeVolumePopup::mouseExit (const juce::MouseEvent&)
{
    hover.leave (*this);
}

void MetronomeVolumePopup::mouseDrag (const juce::MouseEvent& event)
{
    setVolumeFromMouse (event.position.x);
}

// On the track, the presses of the double-click have already set a volume through mouseDown, so
// the callback gets that value first and 1.0 last.
void MetronomeVolumePopup::mouseDoubleClick (const juce::MouseEvent&)
{
    setVolume (1.0f);
}

void MetronomeVolumePopup::setVolumeFromMouse (float x)
{
    const auto track = getSliderBounds();
    if (track.getWidth() <= 1.0f)
        return;
    // With the track at x 2 and 160 px wide, x = 42 gives 0.25 and so a volume of 0.5. Clamping
    // the share lets a drag past either end hold 0 or 2.
    volume = juce::jlimit (0.0f, 1.0f, (x - track.getX()) / track.getWidth()) * 2.0f;
    if (onVolumeChanged)
        onVolumeChanged (volume);
    repaint();
}

// Reports even when the value is unchanged, so calling it from inside onVolumeChanged would
// recurse without end.
void MetronomeVolumePopup::setVolume (float v)
{
    volume = juce::jlimit (0.0f, 2.0f, v);
    if (onVolumeChanged)
        onVolumeChanged (volume);
    repaint();
}
