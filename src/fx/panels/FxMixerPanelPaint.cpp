// The mixer page's painting: frame, title, generator and instrument strips, status line, effect
// strips and the master strip with its output meter.
#include "fx/panels/FxMixerPanel.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
// Knob angles are in radians, clockwise from straight up: the arc starts at -135 degrees and
// sweeps 270, leaving the gap at the bottom. The start is minus half the sweep, which is why
// -kArcStart serves as the end of the track.
constexpr float kArcStart = -2.356f;
constexpr float kArcSweep = 4.712f;

// Drops the fraction, so text boxes land on whole pixels: 10.9 becomes 10. Float areas are used
// for the shapes, which are drawn antialiased.
int tr (float v) { return (int) v; }

// A gain of 0 gives the floor instead of minus infinity, so the result can go straight into the
// share functions below.
float decibels (float gain, float floor) { return juce::Decibels::gainToDecibels (gain, floor); }

/** The share of the -24..+6 dB range a level in decibels fills. */
float gainShare (float db) { return juce::jlimit (0.0f, 1.0f, (db + 24.0f) / 30.0f); }

/** The share of the -60..+6 dB meter scale. */
float meterShare (float db) { return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 66.0f); }

// Sets colour and font on every call, so callers need not restore either; text too long for its
// area is shortened with an ellipsis.
void text (juce::Graphics& g, const juce::String& t, juce::Colour colour, const juce::Font& font,
           juce::Rectangle<int> area, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (t, area, justification, true);
}

// Angles run clockwise from straight up, as addCentredArc expects. The final true starts a new
// sub-path, so no line is drawn from the origin to the arc.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width, juce::Colour colour)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawCross (juce::Graphics& g, juce::Rectangle<float> area, float half, float width, juce::Colour colour)
{
    const auto c = area.getCentre();
    g.setColour (colour);
    g.drawLine (c.x - half, c.y - half, c.x + half, c.y + half, width);
    g.drawLine (c.x - half, c.y + half, c.x + half, c.y - half, width);
}

// Moves the rectangle in by half a pixel so that a one-pixel outline, which is centred on its
// path, stays inside the area and covers whole pixels when the area does.
juce::Rectangle<float> insetHalf (juce::Rectangle<float> r)
{
    return { r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f) };
}

juce::String oneDecimalDb (float db) { return juce::String (db, 1) + " dB"; }
} // namespace

// Adds the plus sign that the number formatting leaves out: gain 1.0 reads "+0.0 dB", 0.5 reads
// "-6.0 dB", and 0 reads "-60.0 dB" because of the floor.
juce::String FxMixerPanel::masterGainText (float gain)
{
    const float d = decibels (gain, -60.0f);
    return (d >= 0.0f ? "+" : "") + oneDecimalDb (d);
}

// Paints from back to front: frame, title band, source strips, status line, effect strips, master.
// The areas it uses are the same ones the mouse methods test, so what is drawn and what can be hit
// stay together.
void FxMixerPanel::paint (juce::Graphics& g)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    // Has to come before the first use of scale and of the strip areas, which belong to the
    // layout.
    updateLayout();
    const float s = scale;
    const float W = (float) getWidth(), H = (float) getHeight();

    // The frame is layered: a dark outer ring, the gradient body, a thin border, then a light line
    // along the top. Changing the order would let the body cover the border.
    g.setColour (juce::Colour (0x58000000));
    g.drawRoundedRectangle ({ 1.2f * s, 1.2f * s, juce::jmax (0.0f, W - 2.4f * s), juce::jmax (0.0f, H - 2.4f * s) }, 8.6f * s, 2.4f * s);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF161D2B), 0.0f, 0.0f, juce::Colour (0xFF0A0E18), 0.0f, H, false));
    g.fillRoundedRectangle ({ 2.0f * s, 2.0f * s, juce::jmax (0.0f, W - 4.0f * s), juce::jmax (0.0f, H - 4.0f * s) }, 8.0f * s);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle ({ 2.5f * s, 2.5f * s, juce::jmax (0.0f, W - 5.0f * s), juce::jmax (0.0f, H - 5.0f * s) }, 8.0f * s, 1.0f);
    g.setColour (juce::Colour (0x14FFFFFF));
    g.fillRect (juce::Rectangle<float> (10.0f * s, 2.0f * s, W - 20.0f * s, 1.0f));
    g.setColour (juce::Colour (0x50000000));
    // The divider is the last pixel row of the 30-unit title band, the same band mouseDown uses
    // for moving the panel.
    g.fillRect (juce::Rectangle<float> (3.0f * s, 30.0f * s - 1.0f, W - 6.0f * s, 1.0f));

    text (g, "Mixer", juce::Colour (0xFFE2E8F0), makeUiFontSemiBold (13.0f), { tr (14.0f * s), 1, tr (100.0f * s), tr (30.0f * s) - 2 },
          juce::Justification::centredLeft);

    const bool closeHovered = hoverTarget == MixerHoverTarget::closeButton;
    if (closeHovered)
    {
        g.setColour (juce::Colour (0xFFD92626).withAlpha (0.85f));
        g.fillRoundedRectangle (closeButtonArea, 4.0f * s);
    }
    drawCross (g, closeButtonArea, 4.0f * s, 1.4f, closeHovered ? juce::Colours::white : juce::Colour (0xFF94A3B8));

    paintGeneratorStrip (g, accent);
    paintInstrumentStrip (g, accent);

    const auto& I = instrumentStripArea;
    // The status line and the chain heading share this row below the instrument strip, one aligned
    // right and the other left.
    const int y0 = tr (I.getY() + I.getHeight() + 6.0f * s), h0 = tr (12.0f * s);
    // The age is tested only while painting, so an expired message disappears with the first
    // repaint after its time is up.
    if (statusMessage.isNotEmpty() && juce::Time::getMillisecondCounter() - statusTime < kStatusShowMs)
        text (g, statusMessage, juce::Colour (0xFFF59E0B), makeUiFont (8.5f), { tr (margin), y0, tr (W - 2.0f * margin), h0 },
              juce::Justification::centredRight);
    text (g, "FX CHAIN", accent, makeUiFontSemiBold (10.0f), { tr (margin), y0, tr (100.0f * s), h0 }, juce::Justification::centredLeft);

    // The layout decides how many strips are shown, so this can differ from the number of slots.
    const int rows = visibleEffectRows();
    for (int i = 0; i < rows; ++i)
        paintEffectStrip (g, i, accent);

    g.setColour (juce::Colour (0x22FFFFFF));
    g.fillRect (juce::Rectangle<float> (margin, masterTop, W - 2.0f * margin, 1.0f));
    paintMasterStrip (g, accent);
}

void FxMixerPanel::paintGeneratorStrip (juce::Graphics& g, juce::Colour accent)
{
    const float s = scale;
    const auto& G = generatorStripArea;
    const auto& B = generatorBypassArea;
    auto& generator = processor->getMidiGenerator();
    const bool loaded = generatorLoaded();
    const bool bypassed = generator.isBypassed();
    // Playback mode 1 is handled as trigger mode: the strip loses its accent border and a note
    // says that the generator is bypassed, whatever its own bypass switch says.
    const bool trigger = processor->playbackMode.load (std::memory_order_relaxed) == 1;

    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (G, 5.0f * s);
    // The accent border appears only when the generator is loaded and neither its own bypass nor
    // trigger mode is on.
    g.setColour (loaded && ! bypassed && ! trigger ? accent.withAlpha (0.55f) : juce::Colour (0xFF2A3648));
    g.drawRoundedRectangle (insetHalf (G), 5.0f * s, 1.0f);
    text (g, "MIDI GEN", accent, makeUiFontSemiBold (9.0f), { tr (G.getX()) + tr (8.0f * s), tr (G.getY()), tr (52.0f * s), tr (G.getHeight()) },
          juce::Justification::centredLeft);

    // Without a generator the strip is just an invitation to add one; the dot, name and buttons
    // below would have nothing to show, and mouseDown ignores those buttons too.
    if (! loaded)
    {
        text (g, "Add MIDI generator (chords/arps)...", juce::Colour (0xFF94A3B8), makeUiFont (10.5f),
              { tr (G.getX() + 66.0f * s), tr (G.getY()), tr (G.getWidth() - 76.0f * s), tr (G.getHeight()) }, juce::Justification::centredLeft);
        return;
    }

    const auto lastRun = generator.getLastRunMs();
    // A last run of 0 means it has not run yet. Otherwise the dot stays lit for 400 ms after the
    // latest run, long enough to see a short burst.
    const bool active = lastRun != 0 && juce::Time::getMillisecondCounter() - lastRun < 400;
    const float d = 6.0f * s;
    g.setColour (active ? accent : juce::Colour (0xFF39404D));
    g.fillEllipse (G.getX() + 66.0f * s - d / 2.0f, G.getCentreY() - d / 2.0f, d, d);

    text (g, generator.getName(), bypassed ? juce::Colour (0xFF64748B) : juce::Colour (0xFFE2E8F0), makeUiFontSemiBold (11.0f),
          { tr (G.getX() + 76.0f * s), tr (G.getY()), tr (B.getX() - G.getX() - 82.0f * s), tr (G.getHeight()) }, juce::Justification::centredLeft);
    if (trigger)
        text (g, "trigger mode: bypassed", juce::Colour (0xFFF59E0B), makeUiFont (8.5f),
              { tr (B.getX() - 118.0f * s), tr (G.getY()), tr (112.0f * s), tr (G.getHeight()) }, juce::Justification::centredRight);

    g.setColour (bypassed ? juce::Colour (0xFFF59E0B).withAlpha (0.3f) : juce::Colour (0xFF1A2235));
    g.fillRoundedRectangle (B, 4.0f * s);
    g.setColour (bypassed ? juce::Colour (0xFFF59E0B) : juce::Colour (0xFF334155));
    g.drawRoundedRectangle (B, 4.0f * s, 0.8f);
    text (g, "BYP", juce::Colour (0xFFE2E8F0), makeUiFontSemiBold (8.5f), B.toNearestInt(), juce::Justification::centred);
    drawCross (g, generatorRemoveArea, 3.5f * s, 1.2f, juce::Colour (0xFF94A3B8));
}

void FxMixerPanel::paintInstrumentStrip (juce::Graphics& g, juce::Colour accent)
{
    const float s = scale;
    const auto& I = instrumentStripArea;
    const auto& K = instrumentKnobArea;
    const auto& N = instrumentNameArea;

    g.setColour (juce::Colour (0x40000000));
    g.fillRoundedRectangle (I, 5.0f * s);
    g.setColour (juce::Colour (0xFF2A3648));
    g.drawRoundedRectangle (insetHalf (I), 5.0f * s, 1.0f);
    text (g, "GEN", accent, makeUiFontSemiBold (9.0f), { tr (I.getX()) + tr (8.0f * s), tr (I.getY()), tr (30.0f * s), tr (I.getHeight()) },
          juce::Justification::centredLeft);

    auto& host = processor->getSynthHost();
    const bool hovered = hoverTarget == MixerHoverTarget::sourceRow;
    juce::String source;
    // The first source that applies wins: a loaded plug-in, then the sampler, then the built-in
    // synth. When none does, the strip shows a prompt to add one.
    if (host.isPluginLoaded())
        source = host.getPluginName();
    else if (processor->useSamplerMode.load (std::memory_order_relaxed))
        source = "Sampler";
    else if (processor->useBuiltInSynth.load (std::memory_order_relaxed))
        source = "Built-in Synth";
    const auto colour = source.isNotEmpty() ? (hovered ? juce::Colours::white : juce::Colour (0xFFE2E8F0))
                                            : (hovered ? juce::Colour (0xFFCBD5E1) : juce::Colour (0xFF94A3B8));
    text (g, source.isNotEmpty() ? source : juce::String ("Add a synth..."), colour, makeUiFontSemiBold (11.0f),
          { tr (N.getX()) + tr (34.0f * s), tr (N.getY()), tr (N.getWidth()) - tr (38.0f * s), tr (N.getHeight()) }, juce::Justification::centredLeft);

    // The floor is the knob's lower end, so a smaller gain, even 0, reads "-24.0 dB" and puts the
    // pointer at the start of the arc.
    const float d = decibels (processor->getFxChain().generatorGain.load (std::memory_order_relaxed), -24.0f);
    // At 0 dB the share is 24 / 30 = 0.8, so the angle is 0.8 * 4.712 - 2.356 = 1.414 radians,
    // about 81 degrees to the right of straight up.
    const float angle = gainShare (d) * kArcSweep + kArcStart;
    const auto c = K.getCentre();
    const float r = K.getWidth() / 2.0f;
    // The full track is drawn first and the value arc over it, both from the same starting angle.
    strokeArc (g, c, r, kArcStart, -kArcStart, 2.2f * s, juce::Colour (0xFF223044));
    strokeArc (g, c, r, kArcStart, angle, 2.2f * s, accent.withAlpha (0.95f));
    g.setColour (juce::Colours::white);
    // Angle 0 points up and y grows downwards, hence sine for x and minus cosine for y. The
    // pointer stops 3 units short of the arc.
    g.drawLine (c.x, c.y, c.x + std::sin (angle) * (r - 3.0f * s), c.y - std::cos (angle) * (r - 3.0f * s), 1.5f * s);
    text (g, oneDecimalDb (d), dragMode == MixerDragMode::instrumentGain ? juce::Colours::white : juce::Colour (0xFF8A99AD), makeUiFont (7.5f),
          { tr (K.getX() - 46.0f * s), tr (I.getY()), tr (42.0f * s), tr (I.getHeight()) }, juce::Justification::centredRight);
}

// Draws one slot, either as a dashed placeholder or as a full strip with bypass dot, title, mix
// knob, gain bar and remove cross. While the mix or gain is being dragged, the title gives way to
// the value.
void FxMixerPanel::paintEffectStrip (juce::Graphics& g, int index, juce::Colour accent)
{
    const float s = scale;
    const auto i = (size_t) index;
    const auto& S = stripAreas[i];
    const bool hovered = hoverTarget == MixerHoverTarget::effectStrip && hoverIndex == index;
    auto& slot = processor->getFxChain().getSlot (index);

    // Everything after this branch describes a loaded effect, so an empty slot is finished here.
    if (slot.plugin == nullptr)
    {
        juce::Path outline, dashed;
        outline.addRoundedRectangle (insetHalf (S), 5.0f * s);
        // Dash and gap lengths, 4 on and 3 off, which is why the count passed below is 2.
        const float dashes[] = { 4.0f * s, 3.0f * s };
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
        // The cast selects the overload that takes alpha as 0 to 255; the float overload used
        // elsewhere expects 0 to 1. 0x8C is 140 of 255, about 0.55.
        g.setColour (hovered ? accent.withAlpha ((juce::uint8) 0x8C) : juce::Colour (0x20FFFFFF));
        g.fillPath (dashed);
        text (g, "+ Add effect", hovered ? accent.brighter (0.3f) : juce::Colour (0xFF64748B), makeUiFont (11.0f), S.toNearestInt(),
              juce::Justification::centred);
        return;
    }

    const bool bypassed = slot.bypass.load (std::memory_order_relaxed);
    // mouseMove is not called while a button is held, so hover alone would stay on the old strip.
    // Testing dragSlot as well keeps the moved strip lit as it changes places.
    const bool highlighted = hovered || (dragMode == MixerDragMode::slotStrip && dragSlot == index);
    const auto& Mk = mixKnobAreas[i];
    const auto& Gb = gainBarAreas[i];
    const auto& R = removeAreas[i];
    const float mix = slot.mix.load (std::memory_order_relaxed);
    // The floor of -60 dB affects the number shown during a drag; the bar itself is limited to its
    // -24 dB end by gainShare.
    const float gainDb = decibels (slot.gain.load (std::memory_order_relaxed), -60.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (highlighted ? 0xE81A2233 : 0xE0111726), 0.0f, S.getY(),
                                             juce::Colour (0xF00A0E18), 0.0f, S.getBottom(), false));
    g.fillRoundedRectangle (S, 5.0f * s);
    g.setColour (bypassed ? juce::Colour (0xFF475569) : accent.withAlpha (highlighted ? 0.9f : 0.5f));
    g.drawRoundedRectangle (insetHalf (S), 5.0f * s, 1.0f);
    g.setColour (bypassed ? juce::Colour (0xFF475569) : juce::Colour (0xFF22C55E));
    g.fillEllipse (S.getX() + 7.0f * s, S.getY() + S.getHeight() / 2.0f - 4.0f * s, 8.0f * s, 8.0f * s);

    // Begins right of the bypass dot and ends 6 units before the mix knob, so a long name is
    // shortened and does not run under the knob.
    const juce::Rectangle<int> titleArea (tr (S.getX() + 20.0f * s), tr (S.getY()), tr (Mk.getX() - S.getX() - 26.0f * s), tr (S.getHeight()));
    // Both the mode and the slot must match, so the other strips keep their names during the drag.
    if (dragSlot == index && dragMode == MixerDragMode::slotMix)
        text (g, juce::String (juce::roundToInt (mix * 100.0f)) + "%", accent, makeUiFontSemiBold (11.0f), titleArea, juce::Justification::centredLeft);
    else if (dragSlot == index && dragMode == MixerDragMode::slotGain)
        text (g, oneDecimalDb (gainDb), accent, makeUiFontSemiBold (11.0f), titleArea, juce::Justification::centredLeft);
    else
        text (g, slot.name, bypassed ? juce::Colour (0xFF7C8A9C) : juce::Colours::white, makeUiFontSemiBold (11.0f), titleArea,
              juce::Justification::centredLeft);

    const auto c = Mk.getCentre();
    const float r = Mk.getWidth() / 2.0f;
    // Mix runs from 0 to 1 and serves as the share directly: 0.5 gives 0.5 * 4.712 - 2.356 = 0, a
    // pointer straight up.
    const float angle = mix * kArcSweep + kArcStart;
    strokeArc (g, c, r, kArcStart, -kArcStart, 2.4f * s, juce::Colour (0xFF223044));
    strokeArc (g, c, r, kArcStart, angle, 2.4f * s, (bypassed ? juce::Colour (0xFF64748B) : accent).withAlpha (0.95f));
    g.setColour (bypassed ? juce::Colour (0xFF7C8A9C) : juce::Colours::white);
    g.drawLine (c.x, c.y, c.x + std::sin (angle) * (r - 3.0f * s), c.y - std::cos (angle) * (r - 3.0f * s), 1.6f * s);
    g.fillEllipse (c.x - 1.6f * s, c.y - 1.6f * s, 3.2f * s, 3.2f * s);
    text (g, "MIX", juce::Colour (0xFF64748B), makeUiFont (6.8f),
          { tr (Mk.getX() - 4.0f * s), tr (Mk.getY() + Mk.getHeight() + s), tr (8.0f * s + Mk.getWidth()), tr (8.0f * s) }, juce::Justification::centred);

    g.setColour (juce::Colour (0xFF060A12));
    g.fillRoundedRectangle (Gb, 2.0f * s);
    // The same one-pixel inset and 30 dB range as in setSlotGainFromX, so the edge of the fill
    // lands under the pointer that set it.
    const float fillX = Gb.getX() + 1.0f + (Gb.getWidth() - 2.0f) * gainShare (gainDb);
    // 0.8 is the place of 0 dB in the range, 24 / 30. It has to change together with gainShare.
    const float unityX = Gb.getX() + 1.0f + (Gb.getWidth() - 2.0f) * 0.8f;
    // Amber marks a boost. The limit of 0.05 dB is where the one-decimal reading first shows 0.1,
    // so tiny rounding above 0 dB stays grey.
    g.setColour ((gainDb >= 0.05f ? juce::Colour (0xFFF59E0B) : juce::Colour (0xFF7C8A9C)).withAlpha (0.85f));
    // The fill spans the distance between 0 dB and the level, on either side. On a bar 102 wide, 0
    // dB sits at 81 and -9 dB at 51, so 51 to 81 is filled. The minimum of 1.5 keeps a mark
    // visible at exactly 0 dB.
    g.fillRoundedRectangle (juce::jmin (fillX, unityX), Gb.getY() + 1.0f, juce::jmax (1.5f, std::abs (fillX - unityX)), Gb.getHeight() - 2.0f, s);
    g.setColour (juce::Colour (0x80FFFFFF));
    g.fillRect (juce::Rectangle<float> (unityX, Gb.getY(), 1.0f, Gb.getHeight()));
    text (g, "GAIN", juce::Colour (0xFF64748B), makeUiFont (6.8f),
          { tr (Gb.getX()), tr (Gb.getY() + Gb.getHeight() + s), tr (Gb.getWidth()), tr (8.0f * s) }, juce::Justification::centred);

    // hoverRemove is one flag for the whole page, so it counts only for the strip that is hovered.
    const bool overRemove = hovered && hoverRemove;
    drawCross (g, R, 3.5f * s, 1.3f, overRemove ? juce::Colour (0xFFEF4444) : juce::Colour (0xFF64748B));
}

// Draws the master bar, whose fill and text come from the chain's master gain, and beside it the
// output meter, whose levels, peaks and clip flag are fields of the panel.
void FxMixerPanel::paintMasterStrip (juce::Graphics& g, juce::Colour accent)
{
    const float s = scale;
    const auto& Mb = masterBarArea;
    const auto& Mt = meterArea;

    text (g, "MASTER", accent, makeUiFontSemiBold (9.0f), { tr (margin), tr (masterTop + 12.0f * s), tr (60.0f * s), tr (22.0f * s) },
          juce::Justification::centredLeft);
    g.setColour (juce::Colour (hoverTarget == MixerHoverTarget::masterBar ? 0xE81A2233 : 0xE0111726));
    g.fillRoundedRectangle (Mb, 4.0f * s);
    g.setColour (juce::Colour (0xFF475569));
    g.drawRoundedRectangle (insetHalf (Mb), 4.0f * s, 0.8f);

    const float d = decibels (processor->getFxChain().masterGain.load (std::memory_order_relaxed), -60.0f);
    // The bar covers -24..+6 dB although the text goes down to -60: at -40 dB the text reads
    // "-40.0 dB" while the fill is at its minimum.
    const float n = gainShare (d);
    const float x0 = Mb.getX() + 2.0f, y0 = Mb.getY() + 2.0f, w0 = Mb.getWidth() - 4.0f, h0 = Mb.getHeight() - 4.0f;
    g.setColour (juce::Colour (0x28FFFFFF));
    // Faint marks for the scale. 0 dB is left out here because it gets a stronger line of its own
    // just below.
    for (const float v : { -24.0f, -18.0f, -12.0f, -6.0f, 6.0f })
        g.fillRect (juce::Rectangle<float> (x0 + w0 * gainShare (v), y0, 1.0f, h0));
    g.setColour (juce::Colour (0x60FFFFFF));
    g.fillRect (juce::Rectangle<float> (x0 + w0 * 0.8f, Mb.getY() + 1.0f, 1.0f, Mb.getHeight() - 2.0f));
    g.setColour (accent.withAlpha ((juce::uint8) 0x47));
    // At least one pixel wide, so a share of 0 does not ask for an empty rounded rectangle.
    g.fillRoundedRectangle (x0, y0, juce::jmax (1.0f, w0 * n), h0, 3.0f * s);
    g.setColour (accent);
    g.fillRect (juce::Rectangle<float> (x0 + w0 * n - 1.0f, Mb.getY() + 1.0f, 2.0f, Mb.getHeight() - 2.0f));
    text (g, masterGainText (processor->getFxChain().masterGain.load (std::memory_order_relaxed)), juce::Colours::white, makeUiFontSemiBold (10.0f), Mb.toNearestInt(),
          juce::Justification::centred);

    g.setColour (juce::Colour (0xFF060A12));
    g.fillRoundedRectangle (Mt, 3.0f * s);
    const float barsX = Mt.getX() + 1.0f;
    // Keeps 12 units at the right for the clip lamp, so the level bars and tick marks never run
    // beneath it.
    const float barsW = Mt.getWidth() - 12.0f * s - 2.0f;
    // Two rows fill the height with margins of 1.5 above and below and a gap of 2, together 5. A
    // meter 21 high has rows of 8, starting at 1.5 and 11.5.
    const float rowH = (Mt.getHeight() - 5.0f) / 2.0f;
    const struct { float level, peak, y; } rows[] = { { levelLeft, peakLeft, Mt.getY() + 1.5f },
                                                      { levelRight, peakRight, Mt.getY() + 1.5f + rowH + 2.0f } };
    for (const auto& row : rows)
    {
        const float e = meterShare (decibels (row.level, -60.0f));
        // The scale is 66 dB long from -60, so 48 / 66 is -12 dB and 60 / 66 is 0 dB: green up to
        // -12, amber up to 0, red above. At -6 dB the share is 54 / 66, giving a full green part,
        // amber from 0.727 to 0.818 and no red.
        const struct { float a, b; juce::uint32 colour; } segments[] = { { 0.0f, juce::jmin (e, 48.0f / 66.0f), 0xFF22C55E },
                                                                         { 48.0f / 66.0f, juce::jmin (e, 60.0f / 66.0f), 0xFFF59E0B },
                                                                         { 60.0f / 66.0f, e, 0xFFEF4444 } };
        for (const auto& segment : segments)
        {
            // A level that does not reach a segment leaves its end at or before its start, which
            // would give a zero or negative width.
            if (segment.a >= segment.b)
                continue;
            g.setColour (juce::Colour (segment.colour).withAlpha ((juce::uint8) 0xEB));
            g.fillRect (juce::Rectangle<float> (barsX + barsW * segment.a, row.y, barsW * (segment.b - segment.a), rowH));
        }
        // 0.001 is -60 dB, the bottom of the scale, so a peak at or below it gets no line.
        if (row.peak > 0.001f)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xBF));
            g.fillRect (juce::Rectangle<float> (barsX + barsW * meterShare (decibels (row.peak, -60.0f)) - 0.5f, row.y, 1.0f, rowH));
        }
    }

    // Drawn after the level bars so that the marks stay visible over them; the labels at the end
    // use the same values and so line up.
    const float ticks[] = { -24.0f, -12.0f, -6.0f, 0.0f };
    g.setColour (juce::Colour (0x30FFFFFF));
    for (const float v : ticks)
        g.fillRect (juce::Rectangle<float> (barsX + barsW * meterShare (v), Mt.getY() + 1.0f, 1.0f, Mt.getHeight() - 2.0f));
    // The lamp stays red for as long as clipLatched is set; a click on the meter area clears it in
    // mouseDown.
    g.setColour (juce::Colour (clipLatched ? 0xFFEF4444 : 0xFF1A2230));
    g.fillRoundedRectangle (Mt.getRight() - 12.0f * s + 1.0f, Mt.getY() + 1.5f, 12.0f * s - 2.0f, Mt.getHeight() - 3.0f, 2.0f * s);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (insetHalf (Mt), 3.0f * s, 0.8f);
    // Each label sits in a box 20 units wide that starts 10 to the left of its tick, so the
    // centred text falls below the mark.
    for (const float v : ticks)
        text (g, juce::String ((int) v), juce::Colour (0xFF8A9BB2), makeUiFontSemiBold (8.0f),
              { tr (barsX + barsW * meterShare (v) - 10.0f * s), tr (Mt.getY() + Mt.getHeight() + 4.0f * s), tr (20.0f * s), tr (10.0f * s) },
              juce::Justification::centred);
}
