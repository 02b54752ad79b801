// The sampler page's canvas and painting: header, drop zone, the SAMPLE row, the envelope and
// filter sections with their knobs and selector buttons, and the value table behind them.
#include "instrumentpanels/BuiltInSamplerPanel.h"

#include "instruments/BuiltInSampler.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"

#include <cmath>

namespace
{
namespace Colours = BuiltInPanelColours;

// Layout rectangles are in design canvas units, not pixels, and several depend on one another.
// SYNTH ends at x = 738 + 88 = 826, where SAMPLER begins, so the pills join. Each display is
// centred in its section: 99.525 + 287.95 / 2 and 10 + 467 / 2 both give 243.5. The drawing
// methods below repeat some of these coordinates as literals, so moving a box means changing those
// too.
const juce::Rectangle<float> kLoadButton (12.0f, 9.0f, 55.0f, 24.0f);
const juce::Rectangle<float> kSampleName (83.0f, 5.0f, 645.0f, 32.0f);
const juce::Rectangle<float> kSynthTab (738.0f, 9.0f, 88.0f, 24.0f);
const juce::Rectangle<float> kSamplerTab (826.0f, 9.0f, 88.0f, 24.0f);
const juce::Rectangle<float> kGearButton (922.0f, 10.0f, 22.0f, 22.0f);
const juce::Rectangle<float> kWaveformArea (10.0f, 44.0f, 940.0f, 100.0f);
const juce::Rectangle<float> kRootBox (281.0f, 174.0f, 68.0f, 40.0f);
const juce::Rectangle<float> kEnvelopeSection (10.0f, 234.0f, 467.0f, 360.0f);
const juce::Rectangle<float> kFilterSection (483.0f, 234.0f, 467.0f, 360.0f);
const juce::Rectangle<float> kEnvelopeDisplay (99.525f, 260.0f, 287.95f, 126.0f);
const juce::Rectangle<float> kFilterDisplay (572.525f, 260.0f, 287.95f, 126.0f);

const juce::Colour kRowGreen (0xFF22C55E);
const juce::Colour kInterpAmber (0xFFF59E0B);
const juce::Colour kEnvelopeKnobs (0xFF38BDF8);
const juce::Colour kFilterViolet (0xFFA78BFA);
// The leading byte is alpha: 0x14 is 20 of 255, about 8 %, and the cutoff marker's 0x4C is about
// 30 %, so these lines tint what lies beneath them.
const juce::Colour kRule (0x14FFFFFF);
const juce::Colour kStageLetters (0xFF475569);
const juce::Colour kZeroDbLine (0x15FFFFFF);
const juce::Colour kCutoffMarker (0x4CA78BFA);
constexpr float kCorner = 6.0f;

// Values follow the field order of PanelKnobGeometry, from the body radius of 16 to the pointer
// width of 1.6.
constexpr PanelKnobGeometry kKnobGeometry { 16.0f, 20.0f, 18.5f, 2.4f, 11.5f, 16.5f, 1.6f };
constexpr float kKnobHoverDistance = 22.0f;
constexpr float kLabelTextHeight = 8.5f, kValueTextHeight = 9.5f;    // a knob's caption, canvas units

// adjustControl clamps to these ranges, while drawSampleRow repeats the octave, semitone and level
// spans as literals (6, 48 and 72) to place the pointers. A range changed in one place must be
// changed in the other.
constexpr int kMinOctave = -3, kMaxOctave = 3;
constexpr int kMinSemitones = -24, kMaxSemitones = 24;
constexpr float kMinLevelDb = -60.0f, kMaxLevelDb = 12.0f;
// The attack maximum also limits hold, and both decay limits also apply to release.
constexpr double kMaxAttackSeconds = 5.0, kMaxDecaySeconds = 10.0, kMinDecaySeconds = 0.001;
constexpr double kMinCutoffHz = 20.0, kMaxCutoffHz = 20000.0;

// Zero counts as positive and reads "+0"; a negative number brings its own minus sign.
juce::String signedText (int value) { return (value >= 0 ? "+" : "") + juce::String (value); }
// The cast drops the fraction instead of rounding, so 0.999 reads "99%" and only a full 1.0 reads
// "100%".
juce::String percentText (double value) { return juce::String ((int) (value * 100.0)) + "%"; }
} // namespace

juce::String formatSamplerTime (double seconds)
{
    // Below one second the time is rounded to whole milliseconds, so 0.25 reads "250ms"; from one
    // second on it has two decimals, so 1.5 reads "1.50s".
    if (seconds < 1.0)
        return juce::String (juce::roundToInt (seconds * 1000.0)) + "ms";
    return juce::String (seconds, 2) + "s";
}

juce::String samplerNoteName (int note)
{
    return noteNameForPitch (note);
}

//==================================================================================================
BuiltInSamplerPanel::BuiltInSamplerPanel()
{
    // The tabs never move; knowing them before the first paint keeps SYNTH working without an engine.
    synthTabArea = kSynthTab;
    samplerTabArea = kSamplerTab;
    // Both lists are refilled on every paint. The sample row, envelope and filter sections add
    // four buttons and eleven knobs, so these capacities spare them any reallocation.
    buttonHits.reserve (8);
    knobHits.reserve (16);
    // JUCE gives a component keyboard focus only when it asks for it, and key presses go to the
    // focused component.
    setWantsKeyboardFocus (true);
    startTimer (timerIntervalMs);
}

BuiltInSamplerPanel::~BuiltInSamplerPanel()
{
    stopTimer();
    ownChooser.reset();
    buttonHits.clear();
    knobHits.clear();
    onSwitchToSynth = nullptr;
}

void BuiltInSamplerPanel::setEngine (BuiltInSampler* newEngine)
{
    // Null is a valid value: paint then stops after the background and adjustControl does nothing.
    // A non-null engine must stay alive while it is set here, because every paint reads from it.
    engine = newEngine;
    // Needed because the timer skips its repaint without an engine; after a change to null the old
    // controls would otherwise stay on screen.
    repaint();
}

void BuiltInSamplerPanel::setChooserLauncher (FileChooserLauncher* launcher) noexcept
{
    chooser = launcher;
}

juce::Point<float> BuiltInSamplerPanel::toDesign (juce::Point<float> p) const noexcept
{
    // Rebuilds the canvas from the scale and offset stored by the last paint, so a position is
    // converted with the same mapping that placed the controls on screen.
    DesignCanvas c;
    c.scale = scale;
    c.offset = { offsetX, offsetY };
    return c.toDesign (p);
}

void BuiltInSamplerPanel::timerCallback()
{
    // Values are polled, not pushed: the regular repaint is what shows changes made to the engine
    // from elsewhere. A hidden page or one without an engine requests no paint.
    if (engine != nullptr && isVisible())
        repaint();
}

//==================================================================================================
void BuiltInSamplerPanel::paint (juce::Graphics& g)
{
    // Cleared ahead of every early return, so a paint that stops before the waveform leaves no
    // marker areas from an earlier frame.
    startMarkerArea = endMarkerArea = loopStartMarkerArea = loopEndMarkerArea = crossfadeHandleArea = {};
    if (getWidth() < DesignCanvas::minPaintWidth)
        return;

    // Scale and offset are kept in members because toDesign needs them between paints.
    const auto canvas = DesignCanvas::fit (getWidth(), getHeight(), designWidth, designHeight);
    scale = canvas.scale;
    offsetX = canvas.offset.x;
    offsetY = canvas.offset.y;
    // Must come before the transform: the backdrop works in component coordinates and also has to
    // cover the margins that the centred canvas leaves free.
    backdrop.draw (g, getLocalBounds(), [this] (juce::Graphics& layer) { fillBuiltInPanelBackground (layer, getLocalBounds().toFloat()); });
    // From here on all drawing is in canvas units.
    g.addTransform (canvas.transform());

    if (engine == nullptr)
        return;

    // The draw helpers append to these lists, so without clearing they would grow with every
    // frame. The drag view returns before the helpers run and therefore leaves both lists empty.
    buttonHits.clear();
    knobHits.clear();
    const auto& theme = ThemeManager::instance();
    const auto accent = theme.getAccentColour();
    drawHeader (g, accent);

    waveformArea = kWaveformArea;
    g.setColour (Colours::displayFill);
    g.fillRoundedRectangle (waveformArea, kCorner);

    if (isFileDragOver)
    {
        // While a file hovers only the header and the drop zone show, and nothing else can be hit.
        g.setColour (accent.withAlpha (0.15f));
        g.fillRoundedRectangle (waveformArea, kCorner);
        g.setColour (accent);
        g.drawRoundedRectangle (waveformArea, kCorner, 2.0f);
        g.setFont (builtInPanelFont (makeUiFontSemiBold (14.0f)));
        g.drawText ("Drop sample here", waveformArea, juce::Justification::centred, false);
        return;
    }

    g.setColour (Colours::displayOutline);
    g.drawRoundedRectangle (waveformArea, kCorner, 1.0f);
    const auto* sample = engine->getCurrentSample();
    // A missing sample, one without length and one without channels all lead to the prompt, so
    // drawWaveformView receives only a sample with something to draw.
    if (sample != nullptr && sample->getLength() > 0 && sample->getNumChannels() > 0)
    {
        drawWaveformView (g, waveformArea.getX(), waveformArea.getY(), waveformArea.getWidth(), waveformArea.getHeight(), *sample);
    }
    else
    {
        g.setColour (theme.getSecondaryTextColour());
        g.setFont (builtInPanelFont (makeUiFont (13.0f)));
        g.drawText ("Drag & drop a sample here, or click LOAD", waveformArea, juce::Justification::centred, false);
    }

    // The hint depends on this flag, not on the sample pointer tested above. The acquire load
    // makes everything written before a matching release store visible here.
    if (engine->sampleLoaded.load (std::memory_order_acquire))
    {
        g.setColour (Colours::subHeading);
        g.setFont (builtInPanelFont (makeDisplayFontSemiBold (8.0f)));
        g.drawText ("Hold Shift to snap to zero crossing  |  Scroll to zoom", juce::Rectangle<float> (10.0f, 145.0f, 940.0f, 10.0f),
                    juce::Justification::centred, false);
    }

    drawSampleRow (g);
    drawEnvelopeSection (g);
    drawFilterSection (g);
}

void BuiltInSamplerPanel::drawHeader (juce::Graphics& g, juce::Colour accent)
{
    // Reads the engine without a check, so paint calls this only after its null test. It also runs
    // before the drag view returns, which keeps the header on screen while a file hovers.
    loadButtonArea = kLoadButton;
    // The cast picks the byte overload of withAlpha; a plain int would be ambiguous between byte
    // and float. 0x33 is 20 % opacity for the fill and 0x99 is 60 % for the outline.
    g.setColour (accent.withAlpha ((juce::uint8) 0x33));
    g.fillRoundedRectangle (loadButtonArea, 4.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (loadButtonArea, 4.0f, 1.0f);
    g.setColour (accent);
    g.setFont (builtInPanelFont (makeUiFontSemiBold (10.0f)));
    g.drawText ("LOAD", loadButtonArea, juce::Justification::centred, false);

    const auto& theme = ThemeManager::instance();
    const bool loaded = engine->sampleLoaded.load (std::memory_order_acquire);
    g.setColour (loaded ? theme.getTextColour() : theme.getSecondaryTextColour());
    g.setFont (builtInPanelFont (makeUiFont (12.0f)));
    // The final true shortens a long name with an ellipsis. The area ends at x = 728, ten units
    // before the SYNTH tab.
    g.drawText (loaded ? engine->getSampleName() : juce::String ("No sample loaded"), kSampleName, juce::Justification::centredLeft, true);

    synthTabArea = kSynthTab;
    samplerTabArea = kSamplerTab;
    drawInstrumentTabs (g, synthTabArea, samplerTabArea, false);
    gearButtonArea = kGearButton;
    // hoverPos is compared directly with canvas rectangles, here and in drawKnob, so it must
    // already be in design units.
    drawGearButton (g, gearButtonArea, designContains (gearButtonArea, hoverPos));
}

void BuiltInSamplerPanel::drawSampleRow (juce::Graphics& g)
{
    g.setColour (kRowGreen);
    g.fillRoundedRectangle (10.0f, 158.0f, 3.0f, 10.0f, 1.5f);
    // Kept in a variable because the same font draws the title and measures it for the rule.
    const auto headingFont = builtInPanelFont (makeDisplayFontSemiBold (10.5f));
    g.setColour (Colours::sectionTitle);
    g.setFont (headingFont);
    g.drawText ("SAMPLE", juce::Rectangle<float> (20.0f, 156.0f, 120.0f, 14.0f), juce::Justification::centredLeft, false);
    g.setColour (kRule);
    // The title starts at x = 20, so adding 26 to its width leaves a gap of 6; a title 40 units
    // wide starts the rule at 66.
    g.drawLine (headingFont.getStringWidthFloat ("SAMPLE") + 26.0f, 163.0f, 950.0f, 163.0f, 1.0f);

    // The root box has its own area member and is not added to buttonHits.
    rootBoxArea = kRootBox;
    g.setColour (Colours::displayFill);
    g.fillRoundedRectangle (rootBoxArea, kCorner);
    g.setColour (Colours::boxOutline);
    g.drawRoundedRectangle (rootBoxArea, kCorner, 1.0f);
    g.setColour (Colours::knobLabel);
    g.setFont (builtInPanelFont (makeDisplayFontSemiBold (8.5f)));
    g.drawText ("ROOT", juce::Rectangle<float> (281.0f, 176.0f, 68.0f, 12.0f), juce::Justification::centred, false);
    g.setColour (kRowGreen);
    g.setFont (builtInPanelFont (makeUiFontSemiBold (14.0f)));
    g.drawText (samplerNoteName (engine->getRootNote()), juce::Rectangle<float> (281.0f, 188.0f, 68.0f, 26.0f), juce::Justification::centred,
                false);
    juce::Path triangle;
    triangle.addTriangle (336.0f, 198.0f, 342.0f, 198.0f, 339.0f, 202.0f);
    g.setColour (ThemeManager::instance().getDimTextColour());
    g.fillPath (triangle);

    static const char* const loopModes[] = { "1-Shot", "Loop", "Ping-Pong" };
    // Without a sample the button shows "1-Shot" whatever the engine holds. A mode outside 0 to 2
    // gives an empty value instead of indexing past the array.
    const auto mode = engine->hasSample() ? engine->getLoopMode() : 0;
    drawSelectorButton (g, 351.0f, 172.0f, 72.0f, 44.0f, "LOOP", mode >= 0 && mode <= 2 ? loopModes[mode] : "", kRowGreen, controlLoopMode);

    const auto octave = engine->getOctave();
    const auto semitones = engine->getSemitones();
    const auto level = engine->getLevelDb();
    // Each value is shifted by its minimum and divided by its span to give 0 to 1: octave 0 is 3 /
    // 6 = 0.5, semitone +12 is 36 / 48 = 0.75, and 0 dB is 60 / 72, about 0.83.
    drawKnob (g, 454.0f, 172.0f, "OCT", signedText (octave), (float) (octave + 3) / 6.0f, kRowGreen, controlOctave);
    drawKnob (g, 516.0f, 172.0f, "SEMI", signedText (semitones), (float) (semitones + 24) / 48.0f, kRowGreen, controlSemitones);
    drawKnob (g, 578.0f, 172.0f, "LEVEL", juce::String (level, 1) + "dB", (level + 60.0f) / 72.0f, kRowGreen, controlLevel);
    // Any interpolation value other than 0 reads "Hermite".
    drawSelectorButton (g, 609.0f, 172.0f, 72.0f, 44.0f, "INTERP", engine->getInterpolation() == 0 ? "Linear" : "Hermite", kInterpAmber,
                        controlInterpolation);
}

void BuiltInSamplerPanel::drawEnvelopeSection (juce::Graphics& g)
{
    drawBuiltInSectionFrame (g, kEnvelopeSection, Colours::amber, "ENVELOPE");

    const auto d = kEnvelopeDisplay;
    g.setColour (Colours::displayFill);
    g.fillRoundedRectangle (d, kCorner);
    g.setColour (Colours::displayOutline);
    g.drawRoundedRectangle (d.reduced (0.5f), kCorner, 1.0f);

    const auto a = engine->getAttack(), h = engine->getHold(), dc = engine->getDecay(), r = engine->getRelease();
    // Clamped so that the plateau cannot leave the plot; the clamped value also feeds the SUS
    // knob.
    const auto s = (float) juce::jlimit (0.0, 1.0, engine->getSustain());
    // The plot keeps 3 units clear of the display's left and bottom edges. Sustain spans 116 units
    // above the bottom, so 0.5 lies at y = 383 - 58 = 325 and full sustain at 267, two units below
    // the attack peak.
    const float left = d.getX() + 3.0f, bottom = 383.0f, top = 265.0f, plotHeight = 116.0f;
    // The five widths share 287.95 - 6 = 281.95 units. With attack, hold, decay and release all at
    // 0.2 s, each stage and the plateau get a fifth, about 56.4.
    const auto w = envelopeSegmentWidths (a, h, dc, r, d.getWidth() - 6.0f);
    float starts[5];
    starts[0] = left;
    // Running sum: each stage starts where the previous one ends, so starts[4] + w[4] is the right
    // end of the curve.
    for (int i = 1; i < 5; ++i)
        starts[i] = starts[i - 1] + w[(size_t) (i - 1)];
    const float end = starts[4] + w[4];
    const float sustainY = bottom - s * plotHeight;

    juce::Path env;
    env.startNewSubPath (left, bottom);
    env.lineTo (starts[1], top);
    env.lineTo (starts[2], top);
    env.lineTo (starts[3], sustainY);
    env.lineTo (starts[4], sustainY);
    env.lineTo (end, bottom);
    // The fill uses a closed copy while the stroke uses the open path, so no line is drawn along
    // the baseline.
    juce::Path filled (env);
    filled.lineTo (left, bottom);
    filled.closeSubPath();
    g.setColour (Colours::amberDeep.withAlpha (0.1f));
    g.fillPath (filled);
    g.setColour (Colours::amber.withAlpha (0.8f));
    g.strokePath (env, juce::PathStrokeType (1.8f));

    g.setColour (kStageLetters);
    g.setFont (builtInPanelFont (makeUiFont (7.0f)));
    static const char* const letters[] = { "A", "H", "D", "S", "R" };
    for (int i = 0; i < 5; ++i)
        if (i != 1 || w[1] > 2.0f)
            g.drawText (letters[i], (int) starts[i], 384, (int) w[(size_t) i], 10, juce::Justification::centred, false);

    // Positions are linear in time, with attack and hold over 5 s and decay and release over 10 s,
    // so 0.5 s puts ATK at 0.1 and DEC at 0.05. Sustain is already a fraction and serves as both
    // value and position.
    const struct
    {
        float x;
        const char* label;
        double value;
        float position;
        int control;
    } knobs[] = { { 135.5f, "ATK", a, (float) (a / kMaxAttackSeconds), controlAttack },
                  { 189.5f, "HOLD", h, (float) (h / kMaxAttackSeconds), controlHold },
                  { 243.5f, "DEC", dc, (float) (dc / kMaxDecaySeconds), controlDecay },
                  { 297.5f, "SUS", s, s, controlSustain },
                  { 351.5f, "REL", r, (float) (r / kMaxDecaySeconds), controlRelease } };
    for (const auto& k : knobs)
        drawKnob (g, k.x, 404.0f, k.label, k.control == controlSustain ? percentText (k.value) : formatSamplerTime (k.value), k.position,
                  kEnvelopeKnobs, k.control);
}

void BuiltInSamplerPanel::drawFilterSection (juce::Graphics& g)
{
    drawBuiltInSectionFrame (g, kFilterSection, Colours::sky, "FILTER");

    const bool on = engine->getFilterEnabled();
    // The tick box follows the title, so its x comes from the measured width. This font has to
    // match the one the section frame uses for its title, or the gap of 10 will be off.
    const auto titleWidth = builtInPanelFont (makeDisplayFontSemiBold (11.5f)).getStringWidthFloat ("FILTER");
    const float x0 = 505.0f + titleWidth + 10.0f;
    drawFilterPowerBox (g, { x0, 239.5f }, on);
    // The clickable area reaches 4 units beyond the 13-unit box on every side, hence 13 + 8 = 21.
    filterPowerArea = { x0 - 4.0f, 235.5f, 21.0f, 21.0f };

    const auto d = kFilterDisplay;
    g.setColour (Colours::displayFill);
    g.fillRoundedRectangle (d, kCorner);
    g.setColour (Colours::displayOutline);
    g.drawRoundedRectangle (d.reduced (0.5f), kCorner, 1.0f);
    drawFilterResponse (g, d.getX() + 3.0f, d.getY() + 3.0f, d.getWidth() - 6.0f, d.getHeight() - 6.0f);

    static const char* const types[] = { "LP12", "LP24", "HP12", "BP12", "Notch" };
    const auto type = engine->getFilterType();
    // A second control for the same filter state as the tick box, reached through buttonHits
    // rather than filterPowerArea.
    drawSelectorButton (g, 652.5f, 398.0f, 60.0f, 40.0f, "POWER", on ? "ON" : "OFF",
                        on ? kFilterViolet : ThemeManager::instance().getDimTextColour(), controlFilterPower);
    drawSelectorButton (g, 720.5f, 398.0f, 60.0f, 40.0f, "TYPE", type >= 0 && type < numBuiltInFilterTypes ? types[type] : "",
                        kFilterViolet, controlFilterType);

    const auto cutoff = engine->getFilterCutoff();
    const auto resonance = engine->getFilterResonance();
    const auto mix = engine->getFilterMix();
    // From 1000 Hz the text is in thousands with one decimal, so 2500 reads "2.5k"; below that the
    // fraction is dropped and 440.7 reads "440Hz".
    const auto cutoffText = cutoff >= 1000.0 ? juce::String (cutoff / 1000.0, 1) + "k" : juce::String ((int) cutoff) + "Hz";
    // The pointer follows the same logarithmic axis as the curve, so the middle of the knob is
    // about 632 Hz, the geometric mean of 20 and 20000.
    drawKnob (g, 716.5f, 452.0f, "CUTOFF", cutoffText, (float) frequencyAxisPosition (cutoff), kFilterViolet, controlCutoff);
    drawKnob (g, 656.5f, 452.0f, "RESO", percentText (resonance), (float) resonance, kFilterViolet, controlResonance);
    drawKnob (g, 776.5f, 452.0f, "MIX", percentText (mix), (float) mix, kFilterViolet, controlMix);
}

void BuiltInSamplerPanel::drawFilterResponse (juce::Graphics& g, float x, float y, float w, float h)
{
    const bool on = engine->getFilterEnabled();
    const auto cutoff = engine->getFilterCutoff();
    const auto type = engine->getFilterType();
    const auto resonance = engine->getFilterResonance();
    const float mid = y + h * 0.5f;

    juce::Path curve;
    // One point per whole canvas unit: a width of 281.95 gives 281 points, the last at x + 280.
    const int columns = (int) w;
    for (int i = 0; i < columns; ++i)
    {
        // The column's place on the axis becomes a frequency, then a ratio to the cutoff, so the
        // cutoff must not be zero. Mix is passed as 1.0, so the curve shows the filter alone and
        // does not move with the MIX knob.
        const auto db = (float) filterResponseDb (type, frequencyAtAxisPosition (i / (double) w) / cutoff, resonance, 1.0);
        // 24 dB covers 45 % of the height. With h = 120, -24 dB lies 54 units below the middle and
        // +18 dB 40.5 above it, both within the 60 units available on each side.
        const juce::Point<float> point (x + (float) i, mid - db / 24.0f * 0.45f * h);
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    juce::Path filled (curve);
    filled.lineTo (x + w, y + h);
    filled.lineTo (x, y + h);
    filled.closeSubPath();
    // A disabled filter keeps its curve, only fainter, so its settings can still be read.
    g.setColour (kFilterViolet.withAlpha (on ? 0.1f : 0.04f));
    g.fillPath (filled);
    g.setColour (kFilterViolet.withAlpha (on ? 0.7f : 0.25f));
    g.strokePath (curve, juce::PathStrokeType (1.5f));

    g.setColour (kZeroDbLine);
    // The casts place both one-unit lines on whole canvas coordinates; a cutoff in the middle of
    // the axis lands at 716.5 and is drawn at 716.
    g.fillRect (x, (float) (int) mid, w, 1.0f);
    g.setColour (kCutoffMarker);
    g.fillRect ((float) (int) ((float) frequencyAxisPosition (cutoff) * w + x), y, 1.0f, h);
}

void BuiltInSamplerPanel::drawKnob (juce::Graphics& g, float cx, float top, const juce::String& label, const juce::String& valueText,
                                    float position, juce::Colour colour, int control)
{
    const juce::Point<float> centre (cx, top + 22.0f);
    // Hover is a circle around the knob's centre, not the hit rectangle stored below, so the
    // pointer can be over the caption without lighting the knob.
    const bool hovered = hoverPos.getDistanceFrom (centre) < kKnobHoverDistance;
    const auto angle = drawPanelKnobFace (g, centre, kKnobGeometry, position, colour, hovered);
    drawPanelKnobPointer (g, centre, kKnobGeometry, angle, hovered);

    // One text area serves two purposes: the label at rest and the current value while hovered.
    const juce::Rectangle<int> text ((int) (cx - 32.0f), (int) (centre.y + 22.0f), 64, 13);
    if (hovered)
    {
        g.setColour (colour);
        g.setFont (builtInPanelFont (makeUiFontSemiBold (kValueTextHeight)));
        // One line only, squeezed horizontally to no less than 70 % before the text is cut.
        g.drawFittedText (valueText, text, juce::Justification::centred, 1, 0.7f);
    }
    else
    {
        g.setColour (Colours::knobLabel);
        g.setFont (builtInPanelFont (makeDisplayFontSemiBold (kLabelTextHeight)));
        g.drawFittedText (label, text, juce::Justification::centred, 1, 0.7f);
    }

    // The area spans the dial and its caption. At 52 units wide it is narrower than the closest
    // knob spacing, 54 in the envelope section, so neighbouring areas never overlap.
    knobHits.push_back ({ { cx - 26.0f, top, 52.0f, 64.0f }, control });
}

void BuiltInSamplerPanel::drawSelectorButton (juce::Graphics& g, float x, float y, float w, float h, const juce::String& label,
                                              const juce::String& value, juce::Colour colour, int control)
{
    // The visible box is inset by 2 units on each side, and jmax keeps very small sizes from going
    // negative.
    const juce::Rectangle<float> box (x + 2.0f, y + 2.0f, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f));
    g.setColour (Colours::displayFill);
    g.fillRoundedRectangle (box, kCorner);
    g.setColour (Colours::boxOutline);
    g.drawRoundedRectangle (box, kCorner, 1.0f);

    const float inner = juce::jmax (w - 8.0f, 0.0f);
    g.setColour (Colours::knobLabel);
    g.setFont (builtInPanelFont (makeDisplayFontSemiBold (8.5f)));
    g.drawText (label, juce::Rectangle<float> (x + 4.0f, y + 6.0f, inner, 12.0f), juce::Justification::centred, false);
    g.setColour (colour);
    g.setFont (builtInPanelFont (makeUiFontSemiBold (12.5f)));
    // The value takes what the label leaves: with h = 44 it starts at y + 18 and is 44 - 8 - 14 =
    // 22 high.
    g.drawText (value, juce::Rectangle<float> (x + 4.0f, y + 18.0f, inner, juce::jmax (juce::jmax (h - 8.0f, 0.0f) - 14.0f, 0.0f)),
                juce::Justification::centred, false);

    // The full rectangle is stored, so the button also reacts in the 2-unit rim around its visible
    // box.
    buttonHits.push_back ({ { x, y, w, h }, label, value, colour.getARGB(), control });
}

//==================================================================================================
void BuiltInSamplerPanel::adjustControl (int control, float d)
{
    // Each call reads the current value from the engine, adds a step proportional to d and writes
    // the clamped result back, so the page holds no copy that could drift from the engine.
    if (engine == nullptr)
        return;

    auto& s = *engine;
    // For controls running from 0 to 1: at 0.005 per unit of d, the full range takes 200 units.
    auto unit = [d] (double v, double perUnit) { return juce::jlimit (0.0, 1.0, v + d * perUnit); };
    switch (control)
    {
        // The cast truncates towards zero, so a step needs at least 8 units of d: 7 changes
        // nothing and -20 moves down two octaves. Semitones work the same way with 4 units.
        case controlOctave:    s.setOctave (juce::jlimit (kMinOctave, kMaxOctave, s.getOctave() + (int) (d / 8.0f))); break;
        case controlSemitones: s.setSemitones (juce::jlimit (kMinSemitones, kMaxSemitones, s.getSemitones() + (int) (d / 4.0f))); break;
        // At 0.15 dB per unit, the 72 dB range takes 480 units.
        case controlLevel:     s.setLevelDb (juce::jlimit (kMinLevelDb, kMaxLevelDb, s.getLevelDb() + 0.15f * d)); break;
        case controlAttack:    s.setAttack (juce::jlimit (0.0, kMaxAttackSeconds, s.getAttack() + 0.002 * d)); break;
        case controlHold:      s.setHold (juce::jlimit (0.0, kMaxAttackSeconds, s.getHold() + 0.002 * d)); break;
        // Decay and release stop at 1 ms, whereas attack and hold may reach zero.
        case controlDecay:     s.setDecay (juce::jlimit (kMinDecaySeconds, kMaxDecaySeconds, s.getDecay() + 0.005 * d)); break;
        case controlSustain:   s.setSustain (unit (s.getSustain(), 0.005)); break;
        case controlRelease:   s.setRelease (juce::jlimit (kMinDecaySeconds, kMaxDecaySeconds, s.getRelease() + 0.005 * d)); break;
        // The step is proportional to the cutoff, which suits the logarithmic knob: d = 10 turns
        // 1000 Hz into 1050 and 100 Hz into 105. At d = -200 or below the factor is zero or
        // negative, and the clamp then yields 20 Hz.
        case controlCutoff:    s.setFilterCutoff (juce::jlimit (kMinCutoffHz, kMaxCutoffHz, s.getFilterCutoff() * (1.0 + 0.005 * d))); break;
        case controlResonance: s.setFilterResonance (unit (s.getFilterResonance(), 0.005)); break;
        case controlMix:       s.setFilterMix (unit (s.getFilterMix(), 0.005)); break;
        // Controls without a continuous value, such as the loop mode or filter type selectors, end
        // here without a repaint.
        default:               return;
    }
    // Shows the new value without waiting for the next timer tick.
    repaint();
}
