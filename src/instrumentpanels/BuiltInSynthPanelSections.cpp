// The synthesizer page's four upper sections: one cycle of the wave with its start phase, the
// unison spread, the envelope with its release-curve handle and live position, the filter
// response with every sounding voice's moving cutoff, the type selector and the on/off box.
#include "instrumentpanels/BuiltInSynthPanel.h"

#include "instrumentpanels/BuiltInPanelPainting.h"
#include "instruments/BuiltInSynth.h"
#include "instruments/UnisonLayout.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
namespace Colours = BuiltInPanelColours;

// Layout sizes shared by the sections. The first knob row starts 12 pixels below a tall display
// (146 + 12 = 158), and the filter section uses the same offset so that all knob rows line up.
constexpr float kDisplayInset = 14.0f;
constexpr float kTallDisplayHeight = 146.0f;
constexpr float kFilterDisplayHeight = 116.0f;
constexpr float kPlotInset = 3.0f;
constexpr float kKnobRowOffset = 158.0f;
constexpr float kDisplayCorner = 6.0f;

const juce::Colour kOscillatorAccent (0xFF22C55E);
const juce::Colour kUnisonAccent (0xFF22D3EE);
const juce::Colour kEnvelopeAccent (0xFFFBBF24);
const juce::Colour kFilterAccent (0xFF38BDF8);

constexpr int kDisplayLevel = 3; // a level of at most 32 harmonics draws a smooth cycle
constexpr float kWaveHeightShare = 0.36f;
const juce::Colour kWaveStroke (0xFF44DD66);
const juce::Colour kCentreLine (0x20FFFFFF);

const juce::Colour kUnisonCentreLine (0x18FFFFFF);
// Fraction of the display width that a voice with offset 1 moves away from the centre at 100 cents
// of detune.
constexpr float kUnisonSpreadShare = 0.45f;

// The drawn decay runs over this many time constants, so it ends 0.001 of its range above sustain.
// The live dot divides by the same constant to turn a level back into a position, so both uses
// must change together.
constexpr double kMinusSixtyDbInTimeConstants = 6.907755; // ln (1000)
constexpr float kReleaseHandleReach = 9.0f;
// At or below this sustain the release curve is too flat to grab, so no handle is drawn.
// dragReleaseHandle also uses it as the smallest divisor.
constexpr double kHiddenHandleSustain = 0.02;

const juce::Colour kFilterBlue (0xFF3B82F6);
const juce::Colour kVoiceCurve (0x737DD3FC);
const juce::Colour kZeroDbLine (0x15FFFFFF);
const juce::Colour kCutoffMarker (0x4C3B82F6);
constexpr float kResponseHeightShare = 0.45f;
// With the share above, a gain of 24 dB lies 0.45 of the plot height above the middle, which is
// 49.5 pixels in a plot 110 pixels high.
constexpr float kResponseDbScale = 24.0f;
// Natural-log distance from the main cutoff. With the main cutoff at 1000 Hz, a voice at 1020 Hz
// (0.0198) is left out and one at 1021 Hz (0.0208) is drawn.
constexpr double kVoiceCurveMinLogDistance = 0.02;

constexpr float kSelectorMaxWidth = 124.0f;
constexpr float kSelectorHeight = 20.0f;
const juce::Colour kSelectorText (0xFFE2E8F0);

void drawDisplayBox (juce::Graphics& g, juce::Rectangle<float> d)
{
    g.setColour (Colours::displayFill);
    g.fillRoundedRectangle (d, kDisplayCorner);
    g.setColour (Colours::displayOutline);
    // The half-pixel inset keeps the one-pixel outline inside the box instead of straddling its
    // edge.
    g.drawRoundedRectangle (d.reduced (0.5f), kDisplayCorner, 1.0f);
}

/** The x of a row's first knob, for n knobs `spacing` apart centred in the section. */
float firstKnobX (float x, float width, int n, float spacing) { return x + (width - (float) (n - 1) * spacing) * 0.5f; }

// Fills with whatever colour is current on g, so callers set the colour first.
void fillTriangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path p;
    p.addTriangle (a, b, c);
    g.fillPath (p);
}
} // namespace

//==================================================================================================
void BuiltInSynthPanel::drawOscillatorSection (juce::Graphics& g, float x, float top, float width)
{
    const juce::Rectangle<float> d (x + kDisplayInset, top, width - 2.0f * kDisplayInset, kTallDisplayHeight);
    drawDisplayBox (g, d);

    // The levels of one waveform lie end to end, each tableSize samples long, so the offset skips
    // the first three.
    const float* table = synth->wavetableFor (synth->getWaveform()) + kDisplayLevel * BuiltInWavetables::tableSize;
    const float mid = d.getY() + d.getHeight() * 0.5f;
    // One point per whole pixel between the 3-pixel margins. A display narrower than that gives an
    // empty path, because the loop doesn't run.
    const int n = (int) (d.getWidth() - 6.0f);
    juce::Path wave;
    for (int i = 0; i < n; ++i)
    {
        const double phase = (double) i / n;
        const double index = phase * BuiltInWavetables::tableSize;
        const int j = (int) index;
        const auto frac = (float) (index - j);
        // Linear interpolation between neighbouring samples. The modulo makes the last sample
        // blend into the first, since the table holds one closed cycle and has to be read without
        // running past its end.
        const float value = table[j] + (table[(j + 1) % BuiltInWavetables::tableSize] - table[j]) * frac;
        // Screen y grows downwards, so the value is subtracted. A sample of 1 in the 146-pixel
        // display lands about 52.6 pixels above the middle.
        const juce::Point<float> point (d.getX() + 3.0f + (float) i, mid - kWaveHeightShare * d.getHeight() * value);
        if (i == 0)
            wave.startNewSubPath (point);
        else
            wave.lineTo (point);
    }
    g.setColour (kWaveStroke);
    g.strokePath (wave, juce::PathStrokeType (2.0f));
    // A wider, faint second stroke of the same path gives the line its glow.
    g.setColour (kOscillatorAccent.withAlpha (0.12f));
    g.strokePath (wave, juce::PathStrokeType (5.0f));

    g.setColour (kCentreLine);
    // Truncating to a whole pixel keeps the one-pixel line sharp instead of smearing it over two
    // rows.
    g.fillRect (d.getX() + 3.0f, (float) (int) mid, d.getWidth() - 6.0f, 1.0f);

    // Clamped so that the marker and its label stay tied to the plotted cycle even if the stored
    // phase is out of range.
    const auto phase = juce::jlimit (0.0, 1.0, synth->getPhase());
    const float m = d.getX() + 3.0f + (d.getWidth() - 6.0f) * (float) phase;
    g.setColour (Colours::amber.withAlpha ((juce::uint8) 178));
    g.fillRect ((float) (int) m, d.getY() + 3.0f, 1.0f, d.getHeight() - 6.0f);
    g.setColour (Colours::amber);
    fillTriangle (g, { m - 3.0f, d.getY() + 2.0f }, { m + 3.0f, d.getY() + 2.0f }, { m, d.getY() + 7.0f });

    const auto font = builtInPanelFont (makeUiFont (7.0f));
    // Degrees are truncated, not rounded: a phase of 0.25 reads 90 and a phase of 1 reads 360.
    const auto text = juce::String ((int) (phase * 360.0)) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
    const auto boxWidth = juce::jmax (font.getStringWidthFloat (text) + 4.0f, 28.0f);
    g.setFont (font);
    g.setColour (Colours::amber.withAlpha ((juce::uint8) 153));
    g.drawText (text, (int) (m - boxWidth * 0.5f), (int) (d.getBottom() - 12.0f), (int) boxWidth, 10, juce::Justification::centred,
                false);

    // Each section sets this shared member before its drawTableKnob calls, so the assignment has
    // to stay ahead of the loop.
    accentColour = kOscillatorAccent;
    // Spacing shrinks with the section but stops growing at 66 pixels. For a width of 300 it is
    // 280 / 6 = 46.7, which puts the first knob 33.3 pixels in.
    const float spacing = juce::jmin ((width - 20.0f) / 6.0f, 66.0f);
    const float first = firstKnobX (x, width, 6, spacing);
    // Knob ids are formed by adding k, so the six ids from knobWave on must stay consecutive and
    // in display order.
    for (int k = 0; k < 6; ++k)
        drawTableKnob (g, knobWave + k, first + (float) k * spacing, top + kKnobRowOffset);
}

void BuiltInSynthPanel::drawUnisonSection (juce::Graphics& g, float x, float top, float width)
{
    const juce::Rectangle<float> d (x + kDisplayInset, top, width - 2.0f * kDisplayInset, kTallDisplayHeight);
    drawDisplayBox (g, d);

    const float c = (float) (int) d.getCentreX();
    g.setColour (kUnisonCentreLine);
    g.fillRect (c, d.getY() + 2.0f, 1.0f, d.getHeight() - 4.0f);

    const int n = juce::jlimit (1, maxUnisonVoices, synth->getUnison());
    const auto cents = juce::jmax (0.0, synth->getDetune());
    const auto b = synth->getUnisonBlend();
    const auto stereo = synth->getStereoWidth();
    // Bar heights follow these two curves of the blend. At blend 0 the centre gain is about 0.998
    // and the side gain 0.044; at blend 1 they are about 0.444 and 0.591.
    const auto centreGain = 0.99785 - 0.55366 * b;
    const auto sideGain = -0.73764 * b * b + 1.2841 * b + 0.044372;
    // Dividing by the larger gain makes the louder kind of voice fill the full bar height. The
    // 0.05 floor keeps the division away from zero.
    const auto maxGain = juce::jmax (centreGain, sideGain, 0.05);
    // Exactly one voice counts as the centre. With 7 voices it is index 3; with 8 it is index 4,
    // the upper of the middle pair.
    const int centreVoice = n % 2 == 1 ? (n - 1) / 2 : n / 2;

    for (int i = 0; i < n; ++i)
    {
        const auto o = unisonOffset (i, n);
        const bool centre = i == centreVoice;
        const auto colour = kUnisonAccent.withAlpha ((juce::uint8) (centre ? 255 : 178));
        const auto gain = (centre ? centreGain : sideGain) / maxGain;
        // Detune moves the bar sideways: offset 1 at 50 cents in a display 200 pixels wide gives
        // 0.5 * 0.45 * 200 = 45 pixels.
        const float vx = c + (float) (o * cents / 100.0) * kUnisonSpreadShare * d.getWidth();
        // The 4-pixel minimum keeps very quiet voices visible.
        const float h = juce::jmax ((d.getHeight() - 18.0f) * (float) gain, 4.0f);
        const float barTop = d.getBottom() - 7.0f - h;
        g.setColour (colour);
        g.fillRoundedRectangle (vx - 1.5f, barTop, 3.0f, h, 1.5f);
        g.fillEllipse (vx - 3.0f, barTop - 3.5f, 6.0f, 6.0f);

        // The small dots along the top show stereo placement, independent of detune. At width 0
        // they all collapse onto the centre, and at width 1 an offset of -1 or 1 reaches the left
        // or right margin. A single voice is centred outright.
        const float sx = d.getX() + 10.0f + (d.getWidth() - 20.0f) * (n == 1 ? 0.5f : (float) (o * 0.5 * stereo + 0.5));
        g.setColour (kUnisonAccent.withAlpha ((juce::uint8) 89));
        g.fillEllipse (sx - 1.5f, top + 5.5f, 3.0f, 3.0f);
    }

    g.setColour (Colours::subHeading);
    g.setFont (builtInPanelFont (makeDisplayFontSemiBold (8.0f)));
    const auto label = juce::String ((int) cents) + "ct";
    g.drawText ("-" + label, (int) (d.getX() + 2.0f), (int) (d.getBottom() - 12.0f), 40, 10, juce::Justification::centredLeft, false);
    g.drawText ("+" + label, (int) (d.getRight() - 42.0f), (int) (d.getBottom() - 12.0f), 40, 10, juce::Justification::centredRight,
                false);

    accentColour = kUnisonAccent;
    const float spacing = juce::jmin ((width - 20.0f) / 4.0f, 70.0f);
    const float first = firstKnobX (x, width, 4, spacing);
    for (int k = 0; k < 4; ++k)
        drawTableKnob (g, knobVoices + k, first + (float) k * spacing, top + kKnobRowOffset);
}

void BuiltInSynthPanel::drawEnvelopeSection (juce::Graphics& g, float x, float top, float width)
{
    const juce::Rectangle<float> d (x + kDisplayInset, top, width - 2.0f * kDisplayInset, kTallDisplayHeight);
    drawDisplayBox (g, d);
    drawEnvelopeGraph (g, d.reduced (kPlotInset));

    accentColour = kEnvelopeAccent;
    const float spacing = juce::jmin ((width - 20.0f) / 5.0f, 62.0f);
    const float first = firstKnobX (x, width, 5, spacing);
    for (int k = 0; k < 5; ++k)
        drawTableKnob (g, knobAttack + k, first + (float) k * spacing, top + kKnobRowOffset);
}

void BuiltInSynthPanel::drawEnvelopeGraph (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto sustain = juce::jlimit (0.0, 1.0, synth->getSustain());
    const auto curve = synth->getReleaseCurve();
    // Returns five widths in the order attack, hold, decay, sustain, release. Sustain has no time
    // of its own, so only the other four times are passed in.
    const auto w = envelopeSegmentWidths (synth->getAttack(), synth->getHold(), synth->getDecay(), synth->getRelease(),
                                          plot.getWidth());
    // Running sums turn the widths into the left edge of each stage; the path, the live dot and
    // the letters all index this array by stage.
    float starts[5];
    starts[0] = plot.getX();
    for (int i = 1; i < 5; ++i)
        starts[i] = starts[i - 1] + w[(size_t) (i - 1)];
    const float releaseEnd = starts[4] + w[4];

    const float levelTop = plot.getY() + 2.0f;
    const float bottom = plot.getBottom();
    const float hh = plot.getHeight() - 4.0f;
    auto levelY = [bottom, hh] (double v) { return bottom - hh * (float) v; };

    juce::Path env;
    env.startNewSubPath (plot.getX(), bottom);
    env.lineTo (starts[1], levelTop);
    env.lineTo (starts[2], levelTop);
    constexpr int kCurveSteps = 16;
    // Exponential fall from 1 towards sustain. With sustain 0.5, the halfway point is at 0.5 + 0.5
    // * 0.0316, or about 0.516, so most of the drop happens early.
    for (int i = 1; i <= kCurveSteps; ++i)
    {
        const double t = (double) i / kCurveSteps;
        env.lineTo (starts[2] + (float) t * w[2], levelY (std::exp (-kMinusSixtyDbInTimeConstants * t) * (1.0 - sustain) + sustain));
    }
    // Ends the decay on the exact sustain level and draws the flat sustain stretch.
    env.lineTo (starts[4], levelY (sustain));
    // The release is sustain * (1 - t)^curve. A curve of 1 is a straight line; a curve of 2 has
    // dropped to a quarter of sustain by the middle.
    for (int j = 1; j <= kCurveSteps; ++j)
    {
        const double t = (double) j / kCurveSteps;
        env.lineTo (starts[4] + (float) t * w[4], levelY (std::pow (1.0 - t, curve) * sustain));
    }

    // The fill needs its own copy closed along the bottom edge. Closing env itself would make the
    // stroke draw the baseline too.
    juce::Path filled (env);
    filled.lineTo (releaseEnd, bottom);
    filled.lineTo (plot.getX(), bottom);
    filled.closeSubPath();
    g.setColour (Colours::amberDeep.withAlpha ((juce::uint8) 26));
    g.fillPath (filled);
    g.setColour (Colours::amber.withAlpha ((juce::uint8) 204));
    g.strokePath (env, juce::PathStrokeType (1.8f));

    // Kept for dragReleaseHandle, which converts pointer positions using the geometry of the
    // latest paint.
    releaseArea = { starts[4], levelTop, w[4], bottom - levelTop };

    if (sustain > kHiddenHandleSustain)
    {
        // The handle rides on the curve at the middle of the release, where its height is
        // 0.5^curve * sustain. Sustain 0.8 with curve 2 gives 0.2 of the full height.
        releaseHandle = { starts[4] + w[4] * 0.5f, bottom - (float) (std::pow (0.5, curve) * sustain) * hh };
        // While dragging, the handle stays highlighted even when the pointer gets out of its
        // reach.
        const bool hot = releaseHandleDragging || mousePos.getDistanceFrom (releaseHandle) < kReleaseHandleReach;
        const float r = hot ? 5.0f : 4.0f;
        g.setColour (Colours::handleFill);
        g.fillEllipse (releaseHandle.x - r, releaseHandle.y - r, 2.0f * r, 2.0f * r);
        g.setColour (Colours::amber.withAlpha ((juce::uint8) (hot ? 255 : 204)));
        g.drawEllipse (releaseHandle.x - r, releaseHandle.y - r, 2.0f * r, 2.0f * r, 1.5f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (hot ? 255 : 191)));
        g.fillEllipse (releaseHandle.x - 1.5f, releaseHandle.y - 1.5f, 3.0f, 3.0f);
    }
    else
    {
        // Parked far outside the panel, so a distance check from a point inside it can't match a
        // handle that isn't drawn.
        releaseHandle = { -100.0f, -100.0f };
    }

    BuiltInSynth::VoiceDisplayState voice;
    // The voice state is read only after the call reports success. Stage 0 gets no dot.
    if (synth->getDisplayEnvelopeVoice (voice) && voice.stage != 0)
    {
        const auto level = voice.amplitude;
        float px = plot.getX();
        switch (voice.stage)
        {
            // The attack is drawn as a straight line, so the level itself is the fraction of the
            // segment: 0.25 sits a quarter of the way along.
            case 1: px = starts[0] + (float) level * w[0]; break;
            // The level is flat during hold and tells nothing about elapsed time, so the dot waits
            // in the middle. Sustain is handled the same way.
            case 2: px = starts[1] + w[1] * 0.5f; break;
            case 3:
            {
                // Solves the decay formula for time. With sustain 0.5 and level 0.55, ln (0.5 /
                // 0.05) / 6.908 is one third of the segment. The 0.0001 floors keep the logarithm
                // finite when the level has reached sustain or sustain is 1; the clamp below then
                // limits the result to the segment.
                const auto q = std::log (juce::jmax (1.0 - sustain, 0.0001) / juce::jmax (level - sustain, 0.0001))
                               / kMinusSixtyDbInTimeConstants;
                px = starts[2] + (float) juce::jlimit (0.0, 1.0, q) * w[2];
                break;
            }
            case 4: px = starts[3] + w[3] * 0.5f; break;
            // Release takes its position from the voice's own progress, so no inversion of the
            // curve is needed.
            case 5: px = starts[4] + (float) voice.releaseProgress * w[4]; break;
            default: break;
        }
        // The height comes from the voice's real amplitude, not from the drawn curve, so the dot
        // may leave the line.
        const juce::Point<float> live (juce::jlimit (plot.getX(), plot.getRight(), px), levelY (level));
        g.setColour (Colours::amber);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (live));
        g.setColour (Colours::amberDeep.withAlpha ((juce::uint8) 76));
        g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (live));
    }

    const auto font = builtInPanelFont (makeDisplayFontSemiBold (7.5f));
    g.setFont (font);
    g.setColour (Colours::subHeading);
    static const char* const letters[] = { "A", "H", "D", "S", "R" };
    for (int i = 0; i < 5; ++i)
    {
        // A short hold leaves too little room for its letter, which would crowd its neighbours.
        if (i == 1 && w[1] < font.getStringWidthFloat ("H") + 2.0f)
            continue;
        g.drawText (letters[i], (int) starts[i], (int) (bottom + 1.0f), (int) w[(size_t) i], 10, juce::Justification::centred, false);
    }
}

// Turns the pointer's height into a release curve; its x is ignored. It depends on releaseArea, so
// the envelope must have been painted before a drag starts.
void BuiltInSynthPanel::dragReleaseHandle (juce::Point<float> p)
{
    // The minimum divisor of 8 covers an area that is still empty or very flat.
    const auto f = juce::jlimit (0.001, 0.999,
                                 (double) ((releaseArea.getBottom() - p.y) / juce::jmax (releaseArea.getHeight() - 4.0f, 8.0f)));
    // The height relative to sustain is what 0.5^curve should equal at the middle of the release.
    // Staying within 0.02 and 0.98 keeps the logarithm finite and the curve between about 0.03 and
    // 5.64.
    const auto r = juce::jlimit (0.02, 0.98, f / juce::jmax (synth->getSustain(), kHiddenHandleSustain));
    // Inverts 0.5^curve = r: a ratio of 0.5 gives curve 1, and 0.25 gives curve 2.
    synth->setReleaseCurve (std::log (r) / std::log (0.5));
}

//==================================================================================================
void BuiltInSynthPanel::drawFilterSection (juce::Graphics& g, float x, float top, float width)
{
    const juce::Rectangle<float> d (x + kDisplayInset, top, width - 2.0f * kDisplayInset, kFilterDisplayHeight);
    drawDisplayBox (g, d);
    drawFilterResponse (g, d.reduced (kPlotInset));

    const float sw = juce::jmin (width - 20.0f, kSelectorMaxWidth);
    // Stored as a member because stepFilterType compares the click position with its centre.
    filterTypeRect = { x + (width - sw) * 0.5f, top + kFilterDisplayHeight + 12.0f, sw, kSelectorHeight };
    const auto box = filterTypeRect;
    g.setColour (Colours::displayFill);
    g.fillRoundedRectangle (box, kDisplayCorner);
    g.setColour (Colours::boxOutline);
    g.drawRoundedRectangle (box.reduced (0.5f), kDisplayCorner, 1.0f);

    // The arrows are drawn as triangles: the embedded fonts have no arrow glyphs.
    const float cy = box.getCentreY();
    g.setColour (Colours::glyphResting);
    const float lx = box.getX() + 10.0f, rx = box.getRight() - 10.0f;
    fillTriangle (g, { lx - 3.0f, cy }, { lx + 2.5f, cy - 3.5f }, { lx + 2.5f, cy + 3.5f });
    fillTriangle (g, { rx + 3.0f, cy }, { rx - 2.5f, cy - 3.5f }, { rx - 2.5f, cy + 3.5f });

    // Indexed by the filter type, so the order must match the type numbers and there must be a
    // name for each of the numBuiltInFilterTypes. An out-of-range type shows a question mark.
    static const char* const names[] = { "LP 12", "LP 24", "HP 12", "BP 12", "Notch" };
    const auto type = synth->getFilterType();
    g.setColour (kSelectorText);
    g.setFont (builtInPanelFont (makeDisplayFontSemiBold (11.0f)));
    g.drawText (type >= 0 && type < numBuiltInFilterTypes ? names[type] : "?", (int) box.getX() + 20, (int) box.getY(), (int) sw - 40,
                (int) kSelectorHeight, juce::Justification::centred, false);

    accentColour = kFilterAccent;
    const float c = x + width * 0.5f;
    // The selector ends at top + 148, so 8 pixels more gives 156 and the common row offset of 158
    // wins. The maximum takes over only if the display or selector grows.
    const float knobTop = juce::jmax (box.getBottom() + 8.0f, top + kKnobRowOffset);
    // The knobs sit 62 pixels apart around the centre. From left to right they read resonance,
    // cutoff, drive, mix, which differs from the order of these calls.
    drawTableKnob (g, knobCutoff, c - 31.0f, knobTop);
    drawTableKnob (g, knobResonance, c - 93.0f, knobTop);
    drawTableKnob (g, knobDrive, c + 31.0f, knobTop);
    drawTableKnob (g, knobMix, c + 93.0f, knobTop);
}

// Cutoff is a parameter, while type, resonance and mix come from the synth, so the same routine
// draws the main curve and each voice's curve. Cutoff is a divisor and must be above zero.
juce::Path BuiltInSynthPanel::filterResponsePath (double cutoff, juce::Rectangle<float> plot) const
{
    const auto type = synth->getFilterType();
    const auto resonance = synth->getFilterResonance();
    const auto mix = synth->getFilterMix();
    const int n = (int) plot.getWidth();
    const float mid = plot.getY() + plot.getHeight() * 0.5f;

    juce::Path path;
    for (int i = 0; i < n; ++i)
    {
        // Each pixel column is mapped to its frequency, and the response depends only on the ratio
        // of that frequency to the cutoff.
        const auto hz = frequencyAtAxisPosition ((double) i / plot.getWidth());
        const auto db = (float) filterResponseDb (type, hz / cutoff, resonance, mix);
        // 0 dB falls on the middle of the plot and boosts go upwards. Nothing is clamped here, so
        // deep cuts run below the plot's bottom edge.
        const juce::Point<float> point (plot.getX() + (float) i, mid - plot.getHeight() * kResponseHeightShare * db / kResponseDbScale);
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

void BuiltInSynthPanel::drawFilterResponse (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto cutoff = synth->getFilterCutoff();
    const bool enabled = synth->getFilterEnabled();
    const auto response = filterResponsePath (cutoff, plot);

    juce::Path filled (response);
    // The curve's last point is one pixel short of the right edge, so the fill drops down there
    // before returning along the bottom.
    filled.lineTo (plot.getRight() - 1.0f, plot.getBottom());
    filled.lineTo (plot.getX(), plot.getBottom());
    filled.closeSubPath();
    g.setColour (kFilterBlue.withAlpha (enabled ? 0.1f : 0.04f));
    g.fillPath (filled);

    const auto drive = (float) juce::jlimit (0.0, 1.0, synth->getFilterDrive());
    // Drive tints the curve towards amber, by at most 45 percent at full drive. A disabled filter
    // keeps its curve but fades it.
    g.setColour (kFilterBlue.interpolatedWith (Colours::amberDeep, drive * 0.45f).withAlpha (enabled ? 0.7f : 0.25f));
    g.strokePath (response, juce::PathStrokeType (1.5f));

    if (enabled)
    {
        // Only the pointer is handed over, without a size, so these 16 entries must be enough for
        // whatever getDisplayVoices writes.
        std::array<BuiltInSynth::VoiceDisplayState, 16> voices;
        const auto count = synth->getDisplayVoices (voices.data());
        g.setColour (kVoiceCurve);
        for (int i = 0; i < count; ++i)
        {
            const auto v = voices[(size_t) i].cutoff;
            // Skips voices without a usable cutoff, which would break the logarithm and the
            // division in filterResponsePath, and voices whose curve would practically cover the
            // main one.
            if (v > 0.0 && std::abs (std::log (v / juce::jmax (cutoff, 1.0))) >= kVoiceCurveMinLogDistance)
                g.strokePath (filterResponsePath (v, plot), juce::PathStrokeType (1.1f));
        }
    }

    g.setColour (kZeroDbLine);
    g.fillRect (plot.getX(), (float) (int) plot.getCentreY(), plot.getWidth(), 1.0f);
    g.setColour (kCutoffMarker);
    // The marker goes through the frequency axis mapping, so it has to agree with the one that
    // places the curve's points.
    g.fillRect ((float) (int) (plot.getX() + (float) frequencyAxisPosition (cutoff) * plot.getWidth()), plot.getY(), 1.0f,
                plot.getHeight());
}

void BuiltInSynthPanel::drawFilterToggle (juce::Graphics& g, juce::Rectangle<float> section)
{
    // The title is measured rather than assumed, so the box follows the text width of the font in
    // use.
    const auto titleWidth = builtInPanelFont (makeDisplayFontSemiBold (11.5f)).getStringWidthFloat ("FILTER");
    const float p = section.getX() + 22.0f + titleWidth + 10.0f;
    drawFilterPowerBox (g, { p, section.getY() + 4.5f }, synth->getFilterEnabled());
    // The clickable area starts 4 pixels left of and above the box, which makes the small target
    // easier to hit.
    filterToggleRect = { p - 4.0f, section.getY() + 0.5f, 21.0f, 21.0f };
}

// Picks the direction from the side of filterTypeRect's centre that p lies on; the exact centre
// counts as forward. It doesn't check that p is inside the selector.
void BuiltInSynthPanel::stepFilterType (juce::Point<float> p)
{
    auto type = synth->getFilterType() + (p.x < filterTypeRect.getCentreX() ? -1 : 1);
    // Steps wrap at both ends: going back from type 0 selects the last type, and going forward
    // from the last returns to 0.
    if (type < 0)
        type = numBuiltInFilterTypes - 1;
    else if (type >= numBuiltInFilterTypes)
        type = 0;
    synth->setFilterType (type);
}
