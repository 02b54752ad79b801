// The synthesizer page's canvas, header, section frames and knobs with their table of laws, texts
// and defaults; the mouse dispatch, the patch menu, the tooltip, the timer and the keys.
#include "instrumentpanels/BuiltInSynthPanel.h"

#include "instrumentpanels/BuiltInPanelPainting.h"
#include "instruments/BuiltInSynth.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"

#include <cmath>

namespace
{
namespace Colours = BuiltInPanelColours;

constexpr float kMargin = 8.0f;
constexpr float kColumnWidth = 469.0f;
constexpr float kRightColumnX = 483.0f;
constexpr float kSectionTitleHeight = 28.0f;

const juce::Rectangle<float> kSynthTab (740.0f, 9.0f, 88.0f, 24.0f);
const juce::Rectangle<float> kSamplerTab (828.0f, 9.0f, 88.0f, 24.0f);
const juce::Rectangle<float> kSettingsButton (924.0f, 10.0f, 22.0f, 22.0f);

constexpr float kBadgeX = 14.0f;
constexpr float kBadgeFontHeight = 8.5f;
const juce::Colour kBadgeFill (0x24F59E0B);
const juce::Colour kBadgeOutline (0x5CF59E0B);
const juce::Colour kBadgeText (0xFFF5B04B);
const juce::Colour kFooterText (0xFF54627A);

constexpr PanelKnobGeometry kKnobGeometry { 19.5f, 24.0f, 22.5f, 2.6f, 14.5f, 20.5f, 1.7f };
constexpr float kKnobHotDistance = 26.0f;
constexpr float kLabelTextHeight = 9.0f, kValueTextHeight = 10.0f;   // a knob's caption, canvas units
constexpr float kKnobHitDistance = 30.0f;
constexpr float kReleaseHandleReach = 9.0f;
constexpr double kDefaultReleaseCurve = 5.0;

constexpr float kTooltipWidth = 232.0f;
constexpr float kTooltipTextWidth = 212.0f;
constexpr float kTooltipFontHeight = 10.5f;
const juce::Colour kTooltipFill (0xF20D1322);
const juce::Colour kTooltipOutline (0xFF334155);
const juce::Colour kTooltipTitle (0xFFC4D0E2);
const juce::Colour kTooltipText (0xFF9FB0C8);

constexpr double kMaxEnvelopeSeconds = 32.0;
constexpr double kMaxGlideSeconds = 2.0;
constexpr float kLevelFloorDb = -60.0f, kLevelCeilingDb = 6.0f, kSilentLevelDb = -59.0f;
constexpr int kNumWaves = 5;
constexpr double kMinTuningHz = 400.0, kMaxTuningHz = 480.0, kTuningNudgeHz = 0.5;

struct SectionLayout
{
    const char* title;
    juce::Rectangle<float> bounds;
    juce::Colour bar;
};

const SectionLayout kSections[] = { { "OSCILLATOR", { kMargin, 44.0f, kColumnWidth, 264.0f }, juce::Colour (0xFF22C55E) },
                                    { "UNISON", { kRightColumnX, 44.0f, kColumnWidth, 264.0f }, juce::Colour (0xFF22D3EE) },
                                    { "ENVELOPE", { kMargin, 314.0f, kColumnWidth, 264.0f }, juce::Colour (0xFFFBBF24) },
                                    { "FILTER", { kRightColumnX, 314.0f, kColumnWidth, 264.0f }, juce::Colour (0xFF38BDF8) },
                                    { "MODULATION", { kMargin, 584.0f, BuiltInSynthPanel::designWidth - 2.0f * kMargin, 150.0f },
                                      juce::Colour (0xFFA78BFA) } };
enum PatchMenuItem
{
    patchInitialise = 1,
    patchResetPads = 2,
    patchFirstTuning = 100,
    patchNudgeDown = 120,
    patchNudgeUp = 121
};

struct TuningChoice
{
    const char* text;
    double hz;
};
const TuningChoice kTunings[] = { { "415.0 Hz  (Baroque)", 415.0 }, { "430.5 Hz  (C = 256)", 430.539 },
                                  { "432.0 Hz", 432.0 },           { "435.0 Hz", 435.0 },
                                  { "440.0 Hz  (Standard)", 440.0 }, { "442.0 Hz", 442.0 },
                                  { "444.0 Hz", 444.0 } };

const char* const kKnobLabels[BuiltInSynthPanel::maxKnobs] = {
    "WAVE", "OCT", "SEMI", "LEVEL", "PHASE", "RAND", "VOICES", "DETUNE", "BLEND", "WIDTH", "ATK", "HOLD",
    "DEC", "SUS", "REL", "CUTOFF", "RES", "DRIVE", "MIX", "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4", "GLIDE"
};

const double kKnobDefaults[BuiltInSynthPanel::maxKnobs] = { 0.0, 0.0, 0.0, -8.0, 0.0, 1.0, 1.0, 25.0, 0.75, 1.0, 0.005, 0.0,
                                                             0.1, 0.7, 0.05, 20000.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0 };

struct Tip
{
    const char* title;
    const char* text;
};

const Tip kKnobTips[BuiltInSynthPanel::maxKnobs] = {
    { "Wave", "Drag to cycle the oscillator shape - Sine, Saw, Triangle, Square, Pulse." },
    { "Octave", "Transpose the oscillator in octaves." },
    { "Semi", "Transpose in semitones, +/-24." },
    { "Level", "Master output level, after the filter. High settings push the soft clipper; use DRIVE to saturate the filter. Double-click resets." },
    { "Phase", "Where each note starts in the waveform cycle." },
    { "Rand", "Phase randomness per note. 0 = every attack identical, 100 = free." },
    { "Voices", "Unison - stacked copies of the oscillator, up to 7." },
    { "Detune", "Spread of the outermost unison pair, in cents. The center voice stays in tune." },
    { "Blend", "Center voice against the sides. Low = focused lead, high = full supersaw wash." },
    { "Width", "Stereo spread of the unison pairs. 0 = mono." },
    { "Attack", "Time to full level after note-on." },
    { "Hold", "Time held at full level before the decay." },
    { "Decay", "Time to fall from full level to sustain." },
    { "Sustain", "Level held while the note is down." },
    { "Release", "Fade-out time after note-off." },
    { "Cutoff", "Filter frequency. Drawn Slide and Pressure curves push it open from here." },
    { "Res", "Resonance - emphasis at the cutoff." },
    { "Drive", "Saturation into the filter. Warmth at low settings, grit at high." },
    { "Mix", "Filter dry/wet. Below 100% the raw oscillator blends back in." },
    { nullptr, nullptr }, { nullptr, nullptr }, { nullptr, nullptr }, { nullptr, nullptr },
    { "Porta", "Glide between keyboard notes. Drawn pitch curves are never affected." }
};

Tip controlTip (int id)
{
    switch (id)
    {
        case BuiltInSynthPanel::filterToggleControl: return { "Filter", "Enable or bypass the filter for every voice." };
        case BuiltInSynthPanel::filterTypeControl:   return { "Filter Type", "Click the arrows: LP 12/24, HP, BP, Notch." };
        case BuiltInSynthPanel::velocityCardControl:
            return { "Velocity curve", "Shapes velocity: in (soft-hard) -> out. No target of its own - route it with the grip, or right-click a knob, Modulate by Velocity." };
        case BuiltInSynthPanel::pressureCardControl:
            return { "Pressure", "Per voice. End handle: depth. Drag mid-curve: bend the response. Dots = each note." };
        case BuiltInSynthPanel::slideCardControl: return { "Slide", "Per voice. End handle: depth. Drag mid-curve: bend the response." };
        case BuiltInSynthPanel::panCardControl:
            return { "Pan", "Where each note's Pan lane lands - auto-wired per voice. Drag: base pan (up = R)." };
        default: return { nullptr, nullptr };
    }
}

juce::String percentText (double value) { return juce::String ((int) (value * 100.0)) + "%"; }

juce::String signedText (int value) { return (value >= 0 ? "+" : "") + juce::String (value); }

juce::String formatEnvelopeTime (double seconds)
{
    if (seconds < 0.001)
        return "0 ms";
    if (seconds < 1.0)
        return juce::String ((int) (seconds * 1000.0)) + " ms";
    return juce::String (seconds, 2) + " s";
}

float timePosition (double seconds, double maxSeconds) { return (float) std::sqrt (juce::jmax (0.0, seconds) / maxSeconds); }

/** One knob's value in the units its setter takes. */
double knobValue (const BuiltInSynth& s, int id)
{
    using P = BuiltInSynthPanel;
    switch (id)
    {
        case P::knobWave:       return s.getWaveform();
        case P::knobOctave:     return s.getOctave();
        case P::knobSemitones:  return s.getSemitones();
        case P::knobLevel:      return s.getLevelDb();
        case P::knobPhase:      return s.getPhase();
        case P::knobRandom:     return s.getPhaseRandom();
        case P::knobVoices:     return s.getUnison();
        case P::knobDetune:     return s.getDetune();
        case P::knobBlend:      return s.getUnisonBlend();
        case P::knobWidth:      return s.getStereoWidth();
        case P::knobAttack:     return s.getAttack();
        case P::knobHold:       return s.getHold();
        case P::knobDecay:      return s.getDecay();
        case P::knobSustain:    return s.getSustain();
        case P::knobRelease:    return s.getRelease();
        case P::knobCutoff:     return s.getFilterCutoff();
        case P::knobResonance:  return s.getFilterResonance();
        case P::knobDrive:      return s.getFilterDrive();
        case P::knobMix:        return s.getFilterMix();
        case P::knobGlide:      return s.getGlide();
        default:                return s.getMacro (id - P::knobMacro1);
    }
}

void setKnobValue (BuiltInSynth& s, int id, double v)
{
    using P = BuiltInSynthPanel;
    switch (id)
    {
        case P::knobWave:       s.setWaveform ((int) v); break;
        case P::knobOctave:     s.setOctave ((int) v); break;
        case P::knobSemitones:  s.setSemitones ((int) v); break;
        case P::knobLevel:      s.setLevelDb ((float) v); break;
        case P::knobPhase:      s.setPhase (v); break;
        case P::knobRandom:     s.setPhaseRandom (v); break;
        case P::knobVoices:     s.setUnison ((int) v); break;
        case P::knobDetune:     s.setDetune (v); break;
        case P::knobBlend:      s.setUnisonBlend (v); break;
        case P::knobWidth:      s.setStereoWidth (v); break;
        case P::knobAttack:     s.setAttack (v); break;
        case P::knobHold:       s.setHold (v); break;
        case P::knobDecay:      s.setDecay (v); break;
        case P::knobSustain:    s.setSustain (v); break;
        case P::knobRelease:    s.setRelease (v); break;
        case P::knobCutoff:     s.setFilterCutoff (v); break;
        case P::knobResonance:  s.setFilterResonance (v); break;
        case P::knobDrive:      s.setFilterDrive (v); break;
        case P::knobMix:        s.setFilterMix (v); break;
        case P::knobGlide:      s.setGlide (v); break;
        default:                s.setMacro (id - P::knobMacro1, v); break;
    }
}

/** Whole steps of a movement, rounded toward zero. */
int steps (float total, float unitsPerStep) { return (int) (total / unitsPerStep); }

juce::Rectangle<float> wholeUnits (float x, float y, float w, float h)
{
    return { (float) (int) x, (float) (int) y, (float) (int) w, (float) (int) h };
}
} // namespace

//==================================================================================================
BuiltInSynthPanel::BuiltInSynthPanel()
{
    // The tabs never move; knowing them before the first paint keeps SAMPLER working without an engine.
    synthTabRect = kSynthTab;
    samplerTabRect = kSamplerTab;
    routeHandles.reserve ((size_t) (3 * 8));
    setWantsKeyboardFocus (true);
    startTimer (timerIntervalMs);
}

BuiltInSynthPanel::~BuiltInSynthPanel()
{
    stopTimer();
}

void BuiltInSynthPanel::setEngine (BuiltInSynth* engine)
{
    synth = engine;
    repaint();
}

juce::Point<float> BuiltInSynthPanel::toDesign (juce::Point<float> p) const noexcept
{
    DesignCanvas c;
    c.scale = viewScale;
    c.offset = viewOffset;
    return c.toDesign (p);
}

int BuiltInSynthPanel::knobAt (juce::Point<float> p) const noexcept
{
    int best = -1;
    float bestDistance = kKnobHitDistance;
    for (int i = 0; i < knobCount; ++i)
    {
        const auto d = knobCentres[(size_t) i].getDistanceFrom (p);
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int BuiltInSynthPanel::knobModTarget (int knobId) noexcept
{
    switch (knobId)
    {
        case knobLevel:     return 6;
        case knobDetune:    return 3;
        case knobBlend:     return 4;
        case knobWidth:     return 5;
        case knobCutoff:    return 0;
        case knobResonance: return 1;
        case knobDrive:     return 2;
        case knobMix:       return 7;
        default:            return -1;
    }
}

int BuiltInSynthPanel::knobForTarget (int target) noexcept
{
    for (int id = 0; id < maxKnobs; ++id)
        if (knobModTarget (id) == target)
            return id;
    return -1;
}

//==================================================================================================
juce::String BuiltInSynthPanel::knobValueText (int id) const
{
    if (synth == nullptr || id < 0 || id >= maxKnobs)
        return {};

    const auto v = knobValue (*synth, id);
    switch (id)
    {
        case knobWave:
        {
            static const char* const names[] = { "Sine", "Saw", "Triangle", "Square", "Pulse" };
            const auto w = (int) v;
            return w >= 0 && w < kNumWaves ? names[w] : "?";
        }
        case knobOctave:
        case knobSemitones:  return signedText ((int) v);
        case knobLevel:      return v <= kSilentLevelDb ? juce::String ("-inf") : juce::String (v, 1) + " dB";
        case knobPhase:      return juce::String ((int) (v * 360.0)) + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
        case knobVoices:     return juce::String ((int) v);
        case knobDetune:     return juce::String ((int) v) + " ct";
        case knobAttack:
        case knobHold:
        case knobDecay:
        case knobRelease:    return formatEnvelopeTime (v);
        case knobCutoff:     return v >= 1000.0 ? juce::String (v / 1000.0, 1) + " kHz" : juce::String ((int) v) + " Hz";
        case knobGlide:      return v < 0.001 ? juce::String ("Off") : juce::String ((int) (v * 1000.0)) + " ms";
        default:             return percentText (v);
    }
}

float BuiltInSynthPanel::knobPosition (int id) const
{
    const auto v = knobValue (*synth, id);
    switch (id)
    {
        case knobWave:      return (float) (v * 0.25);
        case knobOctave:    return (float) ((v + 3.0) / 6.0);
        case knobSemitones: return (float) ((v + 24.0) / 48.0);
        case knobLevel:     return (float) ((v - kLevelFloorDb) / (kLevelCeilingDb - kLevelFloorDb));
        case knobVoices:    return (float) ((v - 1.0) / 6.0);
        case knobDetune:    return (float) (v / 100.0);
        case knobAttack:
        case knobHold:
        case knobDecay:
        case knobRelease:   return timePosition (v, kMaxEnvelopeSeconds);
        case knobCutoff:    return (float) frequencyAxisPosition (v);
        case knobGlide:     return timePosition (v, kMaxGlideSeconds);
        default:            return (float) v;
    }
}

void BuiltInSynthPanel::applyKnobDrag (int id, float dy, float total)
{
    auto& s = *synth;
    const auto v = knobValue (s, id);
    auto unit = [dy, v] (double perUnit) { return juce::jlimit (0.0, 1.0, v + dy * perUnit); };

    switch (id)
    {
        case knobWave:      s.setWaveform (((dragStartWave + steps (total, 30.0f)) % kNumWaves + kNumWaves) % kNumWaves); break;
        case knobOctave:    s.setOctave (dragStartOctave + steps (total, 25.0f)); break;
        case knobSemitones: s.setSemitones (dragStartSemitones + steps (total, 12.0f)); break;
        case knobVoices:    s.setUnison (dragStartUnison + steps (total, 25.0f)); break;
        case knobLevel:     s.setLevelDb (juce::jlimit (kLevelFloorDb, kLevelCeilingDb, (float) v + dy * 0.3f)); break;
        case knobPhase:     s.setPhase (unit (0.003)); break;
        case knobDetune:    s.setDetune (juce::jlimit (0.0, 100.0, v + dy * 0.5)); break;
        case knobAttack:
        case knobHold:
        case knobDecay:
        case knobRelease:   setKnobValue (s, id, juce::jlimit (0.0, kMaxEnvelopeSeconds, v + dy * v * 0.02 + dy * 0.0001)); break;
        case knobCutoff:    s.setFilterCutoff (std::exp (std::log (juce::jmax (v, 1.0)) + dy * 0.03)); break;
        case knobResonance: s.setFilterResonance (v + dy * 0.005); break;
        case knobDrive:     s.setFilterDrive (v + dy * 0.005); break;
        case knobGlide:     s.setGlide (juce::jlimit (0.0, kMaxGlideSeconds, v + dy * 0.008)); break;
        default:            setKnobValue (s, id, unit (0.005)); break;
    }
}

void BuiltInSynthPanel::setKnobDefault (int id)
{
    setKnobValue (*synth, id, kKnobDefaults[id]);
}

//==================================================================================================
void BuiltInSynthPanel::paint (juce::Graphics& g)
{
    tooltipBounds = {};
    if (getWidth() < DesignCanvas::minPaintWidth)
        return;

    const auto canvas = DesignCanvas::fit (getWidth(), getHeight(), designWidth, designHeight);
    viewScale = canvas.scale;
    viewOffset = canvas.offset;

    if (synth == nullptr)
    {
        fillBuiltInPanelBackground (g, getLocalBounds().toFloat());
        return;
    }

    backdrop.draw (g, getLocalBounds(), [this, canvas] (juce::Graphics& layer)
    {
        fillBuiltInPanelBackground (layer, getLocalBounds().toFloat());
        layer.addTransform (canvas.transform());
        drawSectionFrames (layer);
    });

    g.addTransform (canvas.transform());
    knobCount = 0;
    routeHandles.clear();

    drawHeader (g);
    static constexpr void (BuiltInSynthPanel::*contents[])(juce::Graphics&, float, float, float) = {
        &BuiltInSynthPanel::drawOscillatorSection, &BuiltInSynthPanel::drawUnisonSection, &BuiltInSynthPanel::drawEnvelopeSection,
        &BuiltInSynthPanel::drawFilterSection, &BuiltInSynthPanel::drawModulationSection
    };
    for (size_t i = 0; i < std::size (kSections); ++i)
    {
        const auto& r = kSections[i].bounds;
        drawSection (g, kSections[i].title, r.getY(), r.getX(), r.getWidth(), r.getHeight(), contents[i]);
    }

    g.setColour (kFooterText);
    g.setFont (builtInPanelFont (makeDisplayFontSemiBold (8.5f)));
    g.drawText ("Pitch bend: +/-48st  |  Drag knobs  |  Fully MPE compatible", juce::Rectangle<float> (0.0f, 738.0f, designWidth, 18.0f),
                juce::Justification::centred, false);

    drawRoutingOverlays (g);
    drawTooltip (g);
}

void BuiltInSynthPanel::drawHeader (juce::Graphics& g)
{
    synthTabRect = kSynthTab;
    samplerTabRect = kSamplerTab;
    settingsButtonRect = kSettingsButton;
    drawInstrumentTabs (g, synthTabRect, samplerTabRect, true);
    drawGearButton (g, settingsButtonRect, designContains (settingsButtonRect, mousePos));

    const auto font = builtInPanelFont (makeDisplayFontSemiBold (kBadgeFontHeight));
    g.setFont (font);
    const auto width = juce::jmax (font.getStringWidthFloat ("EARLY BETA") + 18.0f, 74.0f);
    const auto height = juce::jmax (font.getHeight() + 6.0f, 18.0f);
    const juce::Rectangle<float> badge (kBadgeX, (34.0f - height) * 0.5f + 4.0f, width, height);
    g.setColour (kBadgeFill);
    g.fillRoundedRectangle (badge, 9.0f);
    g.setColour (kBadgeOutline);
    g.drawRoundedRectangle (badge, 9.0f, 1.0f);
    g.setColour (kBadgeText);
    g.drawText ("EARLY BETA", badge, juce::Justification::centred, false);
    g.setColour (Colours::subHeading);
    g.drawText ("WORK IN PROGRESS", juce::Rectangle<float> ((float) (int) (badge.getRight() + 8.0f), badge.getY(), 200.0f, height),
                juce::Justification::centredLeft, false);
}

void BuiltInSynthPanel::drawSectionFrames (juce::Graphics& g)
{
    for (const auto& section : kSections)
        drawBuiltInSectionFrame (g, section.bounds, section.bar, section.title);
}

void BuiltInSynthPanel::drawSection (juce::Graphics& g, const juce::String& title, float y, float x, float width, float,
                                     void (BuiltInSynthPanel::*content) (juce::Graphics&, float, float, float))
{
    // The frame itself lies in the backdrop; what changes is drawn over it.
    if (title == "FILTER")
        drawFilterToggle (g, { x, y, width, 0.0f });
    (this->*content) (g, x, y + kSectionTitleHeight, width);
}

void BuiltInSynthPanel::drawTableKnob (juce::Graphics& g, int id, float x, float top)
{
    jassert (id == knobCount); // the drawing order numbers the knobs
    drawKnob (g, x, top, kKnobLabels[id], knobValueText (id), knobPosition (id));
}

void BuiltInSynthPanel::drawKnob (juce::Graphics& g, float x, float top, const juce::String& label,
                                  const juce::String& valueText, float position)
{
    const juce::Point<float> centre (x, top + 26.0f);
    const int id = knobCount < maxKnobs ? knobCount : -1;
    if (id >= 0)
        knobCentres[(size_t) knobCount++] = centre;

    const bool hot = (id >= 0 && activeKnob == id) || (activeKnob < 0 && mousePos.getDistanceFrom (centre) < kKnobHotDistance);
    const auto angle = drawPanelKnobFace (g, centre, kKnobGeometry, position, accentColour, hot);
    if (id >= 0)
        drawModulationRings (g, id, centre, position);
    drawPanelKnobPointer (g, centre, kKnobGeometry, angle, hot);

    const juce::Rectangle<int> text ((int) (x - 36.0f), (int) (centre.y + 27.0f), 72, 14);
    if (hot)
    {
        g.setColour (accentColour);
        g.setFont (builtInPanelFont (makeUiFontSemiBold (kValueTextHeight)));
        g.drawFittedText (valueText, text, juce::Justification::centred, 1, 0.7f);
    }
    else
    {
        g.setColour (Colours::knobLabel);
        g.setFont (builtInPanelFont (makeDisplayFontSemiBold (kLabelTextHeight)));
        g.drawFittedText (label, text, juce::Justification::centred, 1, 0.7f);
    }
}

void BuiltInSynthPanel::drawTooltip (juce::Graphics& g)
{
    if (hoverControl < 0 || activeKnob >= 0)
        return;
    if (millisecondCounter() - hoverStartMs < tooltipDelayMs)
        return;

    Tip tip { nullptr, nullptr };
    juce::String title, text;
    if (hoverControl >= knobMacro1 && hoverControl <= knobMacro4)
    {
        const int n = hoverControl - knobMacro1 + 1;
        title = "Macro " + juce::String (n);
        text = "Drag the grip onto any knob to map it. Drawable in the expression lane as Param " + juce::String (n + 8) + ".";
    }
    else
    {
        tip = hoverControl < maxKnobs ? kKnobTips[hoverControl] : controlTip (hoverControl);
        if (tip.title == nullptr)
            return;
        title = tip.title;
        text = tip.text;
    }

    const auto textFont = builtInPanelFont (makeUiFont (kTooltipFontHeight));
    const int lines = textFont.getStringWidthFloat (text) > kTooltipTextWidth ? 2 : 1;
    const float height = (float) lines * 13.0f + 32.0f;
    const float x = juce::jlimit (4.0f, designWidth - kTooltipWidth - 4.0f, mousePos.x + 14.0f);
    float y = mousePos.y - height - 10.0f;
    y = y < 4.0f ? 4.0f : juce::jmin (y, designHeight - height - 4.0f);

    tooltipBounds = { x, y, kTooltipWidth, height };
    g.setColour (kTooltipFill);
    g.fillRoundedRectangle (tooltipBounds, 6.0f);
    g.setColour (kTooltipOutline);
    g.drawRoundedRectangle (tooltipBounds.reduced (0.5f), 6.0f, 1.0f);

    g.setColour (kTooltipTitle);
    g.setFont (builtInPanelFont (makeDisplayFontSemiBold (kTooltipFontHeight)));
    g.drawText (title, wholeUnits (x + 10.0f, y + 5.0f, kTooltipTextWidth, 13.0f), juce::Justification::centredLeft, false);
    g.setColour (kTooltipText);
    g.setFont (textFont);
    g.drawFittedText (text, wholeUnits (x + 10.0f, y + 20.0f, kTooltipTextWidth, 13.0f * (float) lines).toNearestInt(),
                      juce::Justification::topLeft, lines, 0.9f);
}

//==================================================================================================
int BuiltInSynthPanel::hoverIdAt (juce::Point<float> p) const noexcept
{
    const auto knob = knobAt (p);
    if (knob >= 0)
        return knob;
    if (designContains (filterToggleRect, p))
        return filterToggleControl;
    if (designContains (filterTypeRect, p))
        return filterTypeControl;

    const std::pair<juce::Rectangle<float>, int> cards[] = { { velocityCardRect, velocityCardControl },
                                                             { pressureCardRect, pressureCardControl },
                                                             { slideCardRect, slideCardControl },
                                                             { panCardRect, panCardControl } };
    for (const auto& c : cards)
        if (! c.first.isEmpty() && designContains (c.first, p))
            return c.second;
    return -1;
}

void BuiltInSynthPanel::mouseMove (const juce::MouseEvent& e)
{
    const auto p = toDesign (e.position);
    mousePos = p;

    const auto id = hoverIdAt (p);
    if (id != hoverControl)
    {
        hoverControl = id;
        hoverStartMs = millisecondCounter();
    }

    const auto knob = knobAt (p);
    hoveredSource = knob >= knobMacro1 && knob <= knobMacro4 ? knob - knobMacro1 : -1;
    for (int k = 0; k < 4; ++k)
        if (macroGripRects[(size_t) k].expanded (3.0f).contains (p))
            hoveredSource = k;

    const std::pair<juce::Rectangle<float>, int> grips[] = { { velocityGripRect, 4 }, { pressureGripRect, 5 }, { slideGripRect, 6 } };
    for (const auto& grip : grips)
        if (! grip.first.isEmpty() && grip.first.expanded (3.0f).contains (p))
            hoveredSource = grip.second;

    repaint();
}

void BuiltInSynthPanel::mouseExit (const juce::MouseEvent&)
{
    hoverControl = -1;
    repaint();
}

void BuiltInSynthPanel::mouseDown (const juce::MouseEvent& e)
{
    if (isShowing())
        grabKeyboardFocus();

    const auto p = toDesign (e.position);
    const bool right = e.mods.isRightButtonDown();

    if (designContains (samplerTabRect, p))
    {
        if (onSwitchToSampler)
            onSwitchToSampler();
        return;
    }

    if (synth == nullptr)
        return;

    if (designContains (settingsButtonRect, p))
    {
        showPanelMenu (*this, buildPatchMenu(), {}, [this] (int result) { handlePatchMenuResult (result); });
        return;
    }

    if (! right && releaseHandle.x > 0.0f && p.getDistanceFrom (releaseHandle) < kReleaseHandleReach)
    {
        releaseHandleDragging = true;
        return;
    }

    if (designContains (filterToggleRect, p))
    {
        synth->setFilterEnabled (! synth->getFilterEnabled());
        repaint();
        return;
    }

    if (designContains (filterTypeRect, p))
    {
        stepFilterType (p);
        repaint();
        return;
    }

    if (const auto handle = routeHandleAt (p); handle >= 0)
    {
        const auto index = routeHandles[(size_t) handle].routeIndex;
        if (right)
        {
            if (index >= 0 && index < (int) synth->getModRoutes().size())
                showMenuAtMouse (buildRouteMenu (index), -1, -1);
        }
        else if (index >= 0 && index < (int) synth->getModRoutes().size())
        {
            startRouteDrag (index, p);
        }
        return;
    }

    if (! right && (pressSourceGrip (p) || pressCard (p) || pressMacroGrip (p)))
        return;

    if (right)
    {
        if (openSourceMenuAt (p))
            return;
        if (const auto knob = knobAt (p); knob >= 0)
        {
            openKnobMenu (knob);
            return;
        }
    }

    if (! right && startRingDrag (p))
        return;

    activeKnob = knobAt (p);
    hoverControl = -1;
    dragStartY = lastDragY = p.y;
    dragStartWave = synth->getWaveform();
    dragStartOctave = synth->getOctave();
    dragStartSemitones = synth->getSemitones();
    dragStartUnison = synth->getUnison();
}

void BuiltInSynthPanel::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = toDesign (e.position);

    if (curveDrag >= 0)
    {
        if (synth != nullptr)
        {
            applyCurveDrag (p);
            repaint();
        }
    }
    else if (cableSource >= 0)
    {
        cableEnd = p;
        repaint();
    }
    else if (routeDragIndex >= 0)
    {
        if (synth != nullptr)
            dragRouteDepth (p);
    }
    else if (synth != nullptr)
    {
        if (releaseHandleDragging)
        {
            dragReleaseHandle (p);
            repaint();
        }
        else if (activeKnob >= 0)
        {
            applyKnobDrag (activeKnob, lastDragY - p.y, dragStartY - p.y);
            repaint();
        }
    }

    lastDragY = p.y;
}

void BuiltInSynthPanel::mouseUp (const juce::MouseEvent& e)
{
    if (cableSource >= 0)
        dropCable (toDesign (e.position));

    activeKnob = -1;
    releaseHandleDragging = false;
    routeDragIndex = -1;
    curveDrag = -1;
}

void BuiltInSynthPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (synth == nullptr)
        return;

    const auto p = toDesign (e.position);
    auto toggleBipolarAt = [this, p]
    {
        const auto handle = routeHandleAt (p);
        if (handle < 0)
            return false;
        const auto index = routeHandles[(size_t) handle].routeIndex;
        const auto& routes = synth->getModRoutes();
        if (index >= 0 && index < (int) routes.size())
        {
            synth->setModRouteBipolar (index, ! routes[(size_t) index].b);
            synth->applyModRoutes();
        }
        return true;
    };
    auto resetReleaseCurveAt = [this, p]
    {
        if (releaseHandle.x <= 0.0f || p.getDistanceFrom (releaseHandle) >= kReleaseHandleReach)
            return false;
        synth->setReleaseCurve (kDefaultReleaseCurve);
        return true;
    };
    auto resetKnobAt = [this, p]
    {
        const auto knob = knobAt (p);
        if (knob < 0)
            return false;
        setKnobDefault (knob);
        return true;
    };

    if (resetCardAt (p) || toggleBipolarAt() || resetReleaseCurveAt() || resetKnobAt())
        repaint();
}

bool BuiltInSynthPanel::keyPressed (const juce::KeyPress& key)
{
    return handleBuiltInPanelKey (*this, key);
}

void BuiltInSynthPanel::timerCallback()
{
    if ((synth != nullptr && synth->getDisplayEnvelopeStage() != 0) || hoverControl >= 0)
        repaint();
}

//==================================================================================================
juce::PopupMenu BuiltInSynthPanel::buildPatchMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (patchInitialise, "Initialize patch  (barebones sine)");
    menu.addItem (patchResetPads, "Reset expression pads to 1:1");
    menu.addSeparator();

    const auto tuning = synth != nullptr ? synth->getTuningHz() : 440.0;
    juce::PopupMenu tunings;
    for (int i = 0; i < (int) std::size (kTunings); ++i)
        tunings.addItem (patchFirstTuning + i, kTunings[i].text, true, std::abs (tuning - kTunings[i].hz) < 0.01);
    tunings.addSeparator();
    tunings.addItem (patchNudgeDown, "Nudge -0.5 Hz");
    tunings.addItem (patchNudgeUp, "Nudge +0.5 Hz");
    // The tuning's reference is note 69, named as the key column names it.
    menu.addSubMenu ("Master tuning  (" + noteNameForPitch (69) + " = " + juce::String (tuning, 1) + " Hz)", tunings);
    return menu;
}

void BuiltInSynthPanel::handlePatchMenuResult (int result)
{
    if (synth == nullptr)
        return;

    auto& s = *synth;
    auto resetPads = [&s]
    {
        s.setPressureToCutoff (1.0);
        s.setPressureCurve (1.0);
        s.setSlideToCutoff (1.0);
        s.setSlideCurve (1.0);
        s.setPan (0.0);
        s.setVelocityAmount (1.0);
        s.setVelocityCurve (1.0);
    };

    if (result == patchInitialise)
    {
        for (int id = 0; id < maxKnobs; ++id)
            if (id < knobMacro1 || id > knobMacro4)
                setKnobValue (s, id, kKnobDefaults[id]);
        s.setReleaseCurve (kDefaultReleaseCurve);
        s.setFilterEnabled (false);
        s.setFilterType (filterLowPass24);
        s.setTuningHz (440.0);
        resetPads();
        s.setVelocityToCutoff (0.0);
        s.setFilterEnvAmount (0.0);
        for (int m = 0; m < BuiltInSynth::numMacros; ++m)
            s.setMacro (m, 0.0);
        s.clearModRoutes();
        s.applyModRoutes();
    }
    else if (result == patchResetPads)
    {
        resetPads();
    }
    else if (result >= patchFirstTuning && result < patchFirstTuning + (int) std::size (kTunings))
    {
        s.setTuningHz (kTunings[result - patchFirstTuning].hz);
    }
    else if (result == patchNudgeDown || result == patchNudgeUp)
    {
        const auto step = result == patchNudgeUp ? kTuningNudgeHz : -kTuningNudgeHz;
        s.setTuningHz (juce::jlimit (kMinTuningHz, kMaxTuningHz, s.getTuningHz() + step));
    }
    else
    {
        return;
    }
    repaint();
}
