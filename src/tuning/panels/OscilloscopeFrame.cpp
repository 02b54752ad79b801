// The Visualizer's frame: header with tabs, close, controls button and colour swatch; the plot and
// its control and info rows; the resize grip; the colour picker; the window with its controls hidden.
#include "tuning/panels/Oscilloscope.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Paints the window in one of two layouts: the full frame with its controls, or the bare view with
// controls hidden. Layout happens while painting: the rectangles of tabs, pills, swatch, grip and
// picker are computed from the current size and UI scale and stored in members, so they describe
// the last painted frame. Within the full frame the header comes first, then the plot with its
// control row, the info row and the picker on top. Paint times are kept as decaying peaks, which
// join the tick's own peak in a warning line.
constexpr float kPeakDecay = 0.995f;
// Indexed by ViewMode, so the order must follow that enum: 0 is Wave, 3 is Groove.
const char* const kTabs[] { "Wave", "XY", "XYZ", "Groove" };
// Indexed by FrequencySource; paintWaveControls compares the index with frequencySource to light a
// pill.
const char* const kSources[] { "Follow", "MIDI", "Snap", "Free" };
// Indexed by snapDivision, in step with snapDivisionBeats: "1/16" pairs with 0.25 beats and "1
// bar" with 4.0.
const char* const kSnapLabels[] { "1/16", "1/8", "1/4", "1/2", "1 bar" };

juce::Colour accent()
{
    return ThemeManager::instance().getAccentColour();
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    return (float) font.getStringWidth (text);
}

// The text uses whatever font the graphics context holds, so callers set it first. Without an
// outline argument no border is drawn.
void paintPill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, juce::Colour fill,
                juce::Colour textColour, float corner, std::optional<juce::Colour> outline = {})
{
    g.setColour (fill);
    g.fillRoundedRectangle (r, corner);
    if (outline)
    {
        g.setColour (*outline);
        g.drawRoundedRectangle (r, corner, 1.0f);
    }
    g.setColour (textColour);
    g.drawText (text, r, juce::Justification::centred, false);
}

/** The close and controls buttons are single characters that the UI font lacks: they come from
    the system's sans-serif face, scaled like every UI font. */
juce::Font symbolFont (float height)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height * currentUiScaleFactor(), juce::Font::plain);
}

juce::String levelText (float db)
{
    return juce::String (db, 1) + " dB";
}
} // namespace

void Oscilloscope::paint (juce::Graphics& g)
{
    const auto started = nowMs();
    // Zero means nothing has been painted yet, so the first paint records no gap. The peak fades
    // by 0.5% per paint: a single 60 ms gap still reads about 36 ms after 100 paints at the normal
    // 33 ms spacing.
    if (lastPaintMs > 0.0)
        paintGapPeakMs = std::max (paintGapPeakMs * kPeakDecay, started - lastPaintMs);
    lastPaintMs = started;

    if (controlsHidden)
        paintHiddenFrame (g);
    else
        paintFrame (g);

    // Taken after the drawing, so the warning line inside a frame shows the paint peak as it stood
    // after the previous frame.
    paintPeakMs = std::max (paintPeakMs * kPeakDecay, nowMs() - started);
}

// The view gets the whole component instead of plotBounds, which this method leaves untouched. The
// grip and the controls button still get their rectangles here, the button moving from the header
// to the bottom right corner.
void Oscilloscope::paintHiddenFrame (juce::Graphics& g)
{
    const auto s = currentUiScaleFactor();
    const auto area = getLocalBounds().toFloat();
    switch (viewMode)
    {
        case xy:     paintXy (g, area); break;
        case xyz:    paintXyz (g, area); break;
        case groove: paintGroove (g, area); break;
        default:     paintWave (g, area, traceColour, waveStart, waveLength); break;
    }

    const float w = (float) getWidth(), h = (float) getHeight();
    resizeGripBounds = { w - 17.0f * s, h - 17.0f * s, 14.0f * s, 14.0f * s };
    toggleControlsBounds = { w - 28.0f * s, h - 24.0f * s, 20.0f * s, 18.0f * s };
    // A locked window shows the tag in place of the controls glyph; the two rectangles above are
    // already set by then.
    if (locked)
    {
        const auto font = makeUiFontSemiBold (9.0f);
        const float boxWidth = textWidth (font, "LOCKED") + 6.0f * s;
        g.setFont (font);
        g.setColour (juce::Colour (0xAAF59E0B));
        g.drawText ("LOCKED", juce::Rectangle<float> (w - 4.0f * s - boxWidth, 4.0f * s, boxWidth, 14.0f * s),
                    juce::Justification::centredRight, false);
        return;
    }
    g.setFont (symbolFont (13.0f));
    g.setColour (juce::Colour (0x22FFFFFF));
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0x25C9), toggleControlsBounds, juce::Justification::centred, false);
}

void Oscilloscope::paintFrame (juce::Graphics& g)
{
    const auto s = currentUiScaleFactor();
    const float w = (float) getWidth(), h = (float) getHeight();

    g.fillAll (juce::Colour (0xFF0A1520));
    g.setColour (juce::Colour (0x30FFFFFF));
    g.drawRect (getLocalBounds(), 1);

    const auto titleFont = makeUiFontSemiBold (12.0f);
    const float titleWidth = textWidth (titleFont, "Visualizer") + 4.0f * s;
    g.setFont (titleFont);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.drawText ("Visualizer", juce::Rectangle<float> (12.0f * s, 6.0f * s, titleWidth, 20.0f * s), juce::Justification::centredLeft, false);

    const auto tabFont = makeUiFontSemiBold (10.0f);
    g.setFont (tabFont);
    float x = 12.0f * s + titleWidth + 12.0f * s;
    // Each tab is as wide as its text plus 14 scaled pixels, and x carries the right edge on to
    // the next one.
    for (size_t i = 0; i < tabBounds.size(); ++i)
    {
        const juce::Rectangle<float> tab (x, 6.0f * s, textWidth (tabFont, kTabs[i]) + 14.0f * s, 20.0f * s);
        tabBounds[i] = tab;
        const bool on = (int) i == viewMode;
        if (on)
            paintPill (g, tab, kTabs[i], accent().withAlpha (0.35f), juce::Colours::white, 3.0f * s, accent());
        else
            paintPill (g, tab, kTabs[i], juce::Colour (0x18FFFFFF), juce::Colour (0x88FFFFFF), 3.0f * s);
        x = tab.getRight() + 3.0f * s;
    }

    // The header's right side is placed from the window's right edge. At scale 1 and a width of
    // 400, close spans 372 to 392, the controls button 348 to 366 and the swatch 326 to 342.
    closeButtonBounds = { w - 28.0f * s, 6.0f * s, 20.0f * s, 20.0f * s };
    g.setFont (symbolFont (12.0f).boldened());
    g.setColour (juce::Colour (0x66FFFFFF));
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0x2715), closeButtonBounds, juce::Justification::centred, false);
    toggleControlsBounds = { w - 52.0f * s, 8.0f * s, 18.0f * s, 16.0f * s };
    g.setFont (symbolFont (12.0f));
    g.setColour (juce::Colour (0x77FFFFFF));
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0x25C9), toggleControlsBounds, juce::Justification::centred, false);
    swatchBounds = { w - 74.0f * s, 8.0f * s, 16.0f * s, 16.0f * s };
    // The swatch shows the accent until a custom colour is in use; its outline turns white while
    // the picker is open.
    g.setColour (useCustomColour ? customColour : accent());
    g.fillRect (swatchBounds);
    g.setColour (pickerOpen ? juce::Colours::white : juce::Colour (0x66FFFFFF));
    g.drawRect (swatchBounds, 1.0f);

    const float plotLeft = 8.0f * s, plotWidth = w - 16.0f * s;
    // Height of the control row above the plot. Groove has none, so its plot begins right at
    // regionTop.
    const float rowHeight = viewMode == wave ? 20.0f * s : viewMode == groove ? 0.0f : 18.0f * s;
    // The 60 covers 32 above the region and 28 below for the info row and grip. At scale 1, a
    // height of 300 in Wave gives a region of 240 and a plot from y = 52 to 272. The clamps to
    // zero keep a very small window from producing negative heights.
    const float regionTop = 32.0f * s, regionHeight = std::max (0.0f, h - 60.0f * s);
    plotBounds = { plotLeft, regionTop + rowHeight, plotWidth, std::max (0.0f, regionHeight - rowHeight) };
    g.setColour (juce::Colour (0xFF060E18));
    g.fillRect (plotBounds);

    // Cleared on each full frame, because only the MIDI source in Wave sets it again; otherwise
    // the button's old area would outlive the button.
    learnButtonBounds = {};
    if (viewMode == wave)
    {
        paintWaveControls (g, { plotLeft, regionTop, plotWidth, rowHeight });
        // The grid behind the trace.
        const float c = plotBounds.getY() + plotBounds.getHeight() * 0.5f, amplitude = plotBounds.getHeight() * 0.45f;
        g.setColour (juce::Colour (0x0CFFFFFF));
        for (const auto k : { 0.25f, 0.5f, 0.75f, 1.0f })
        {
            g.fillRect (plotBounds.getX(), c - k * amplitude, plotBounds.getWidth(), 1.0f);
            g.fillRect (plotBounds.getX(), c + k * amplitude, plotBounds.getWidth(), 1.0f);
        }
        // Seven lines cut the width into eight parts; the cast to int puts each on a whole pixel
        // so it stays sharp.
        for (int j = 1; j <= 7; ++j)
            g.fillRect ((float) (int) (plotBounds.getX() + plotBounds.getWidth() * (float) j / 8.0f), plotBounds.getY(), 1.0f,
                        plotBounds.getHeight());
        g.setColour (juce::Colour (0x1AFFFFFF));
        g.fillRect (plotBounds.getX(), c, plotBounds.getWidth(), 1.0f);
        paintWave (g, plotBounds, traceColour, waveStart, waveLength);
    }
    else if (viewMode == xy)
    {
        paintXyControls (g, plotLeft, regionTop, plotWidth);
        paintXy (g, plotBounds);
    }
    else if (viewMode == xyz)
    {
        paintXyzControls (g, plotLeft, regionTop, plotWidth);
        paintXyz (g, plotBounds);
    }
    else
    {
        paintGroove (g, plotBounds);
    }

    paintInfoRow (g, { plotBounds.getX() + 4.0f * s, plotBounds.getBottom() + 4.0f * s, plotBounds.getWidth() - 8.0f * s, 16.0f * s });

    resizeGripBounds = { w - 17.0f * s, h - 17.0f * s, 14.0f * s, 14.0f * s };
    g.setColour (juce::Colour (0x44FFFFFF));
    const float right = w - 3.0f * s, bottom = h - 3.0f * s;
    for (int j = 0; j < 3; ++j)
        g.drawLine (right - 4.0f * s * (float) j, bottom, right, bottom - 4.0f * s * (float) j, 1.0f);

    // Drawn last so that it covers the plot, and after the header because getColourPickerBounds
    // hangs it below swatchBounds.
    if (pickerOpen)
        paintColourPicker (g);
}

void Oscilloscope::paintWaveControls (juce::Graphics& g, juce::Rectangle<float> row)
{
    const auto s = currentUiScaleFactor();
    const auto pillFont = makeUiFontSemiBold (8.5f);
    float widest = 0.0f;
    for (const auto* label : kSources)
        widest = std::max (widest, textWidth (pillFont, label));
    // One width for all four source pills, taken from the widest label, so none is clipped and the
    // row stays even. The Low and High pills use it as their minimum too.
    const float u = std::max (44.0f * s, widest + 12.0f * s);

    g.setFont (pillFont);
    for (int i = 0; i < 4; ++i)
    {
        // Counted back from the right edge: with u = 50 at scale 1, the last pill starts 50 left
        // of it and the first 209 left, four widths plus three gaps of 3.
        const juce::Rectangle<float> pill (row.getRight() - (float) (4 - i) * u - (float) (3 - i) * 3.0f * s, row.getY() + 2.0f * s, u, 16.0f * s);
        sourcePillBounds[(size_t) i] = pill;
        if (i == frequencySource)
            paintPill (g, pill, kSources[i], accent().withAlpha (0.3f), juce::Colours::white, 3.0f * s, accent());
        else
            paintPill (g, pill, kSources[i], juce::Colour (0x22FFFFFF), juce::Colour (0x88FFFFFF), 3.0f * s);
    }

    // Both sets are emptied before the current source fills its own. An empty rectangle contains
    // no point, so pills of another source cannot be hit where they used to be.
    snapPillBounds = {};
    followPillBounds = {};
    if (frequencySource == midi)
    {
        const float learnWidth = std::max (textWidth (pillFont, "LEARN") + 12.0f * s, 48.0f * s);
        // Placed left of the first source pill, so the loop above has to run before this.
        learnButtonBounds = { sourcePillBounds[0].getX() - 6.0f * s - learnWidth, row.getY() + 2.0f * s, learnWidth, 16.0f * s };
        if (learnArmed)
        {
            const auto t = nowMs();
            // While armed the button pulses: alpha swings between 0.4 and 0.8 with a period of
            // about 785 ms (2 pi / 0.008). The repaint at the end of each tick keeps it moving.
            const auto k = accent().withAlpha ((float) ((std::sin (0.008 * t) * 0.5 + 0.5) * 0.4 + 0.4));
            paintPill (g, learnButtonBounds, "LEARN", k.withMultipliedAlpha (0.3f), k, 3.0f * s, k);
        }
        else if (lockedNoteId >= 0)
        {
            // A lock can carry an id without a note number, as setLockedNoteId sets the id alone;
            // the plain word then replaces the note name.
            const auto label = lockedNoteNumber >= 0
                                   ? noteNameForPitch (lockedNoteNumber)
                                   : juce::String ("LOCK");
            paintPill (g, learnButtonBounds, label, accent().withAlpha (0.2f), juce::Colours::white, 3.0f * s, accent());
        }
        else
        {
            paintPill (g, learnButtonBounds, "LEARN", juce::Colour (0x15FFFFFF), juce::Colour (0x88FFFFFF), 3.0f * s);
        }
    }
    else if (frequencySource == snap)
    {
        const auto font = makeUiFontSemiBold (8.0f);
        float labelWidth = 0.0f;
        for (const auto* label : kSnapLabels)
            labelWidth = std::max (labelWidth, textWidth (font, label));
        // As with the source pills, the widest label sets a common width, here with a minimum of
        // 32 scaled pixels.
        const float each = std::max (32.0f * s, labelWidth + 8.0f * s);
        g.setFont (font);
        for (int i = 0; i < 5; ++i)
        {
            const juce::Rectangle<float> pill (row.getX() + (float) i * (each + 2.0f * s), row.getY() + 2.0f * s, each, 16.0f * s);
            snapPillBounds[(size_t) i] = pill;
            const bool on = i == snapDivision;
            paintPill (g, pill, kSnapLabels[i], on ? accent().withAlpha (0.25f) : juce::Colour (0x15FFFFFF),
                       on ? juce::Colours::white : juce::Colour (0x77FFFFFF), 3.0f * s);
        }
    }
    else if (frequencySource == follow)
    {
        const auto font = makeUiFontSemiBold (9.0f);
        g.setFont (font);
        float x = row.getX();
        for (int i = 0; i < 2; ++i)
        {
            const juce::String label = i == 0 ? "Low" : "High";
            const juce::Rectangle<float> pill (x, row.getY() + s, std::max (u, textWidth (font, label) + 12.0f * s), 18.0f * s);
            followPillBounds[(size_t) i] = pill;
            // Low is lit while followHighest is false and High while it is true, so exactly one of
            // the two is on.
            const bool on = (i == 1) == followHighest;
            paintPill (g, pill, label, on ? accent().withAlpha ((juce::uint8) 64) : juce::Colour (0x15FFFFFF),
                       on ? juce::Colours::white : juce::Colour (0x77FFFFFF), 3.0f * s);
            x = pill.getRight() + 3.0f * s;
        }
    }
}

// Picks a left and a right text by view and draws both at the end. Groove leaves the left text
// empty because it draws its fade slider there itself.
void Oscilloscope::paintInfoRow (juce::Graphics& g, juce::Rectangle<float> row)
{
    const auto s = currentUiScaleFactor();
    juce::String left, right;

    if (viewMode == wave)
    {
        if (frequencySource == follow)
            left = followFrequency > kMinFrequency
                       ? juce::String (followFrequency, 1) + " Hz" + (followHighest ? " (top)" : " (root)")
                       : juce::String ("---");
        else if (frequencySource == midi)
        {
            // A locked note with a usable frequency wins over the LEARN prompt. A locked note
            // without one falls through to the prompt or to "No note".
            const auto f = getTriggerFrequency();
            left = lockedNoteId >= 0 && f > kMinFrequency ? juce::String (f, 1) + " Hz (locked)"
                   : learnArmed                           ? juce::String ("Click a note...")
                                                          : juce::String ("No note");
        }
        else if (frequencySource == snap)
            left = "Snap: " + juce::String (kSnapLabels[juce::jlimit (0, 4, snapDivision)]);
        else
            left = "Free";

        // Measured over the same window that paintWave draws, so the level belongs to the visible
        // stretch of signal.
        const auto r = computeWindowRms (waveStart, waveLength);
        // The floor avoids the logarithm of zero and joins the curve without a jump, since 0.0001
        // is exactly -80 dB. An RMS of 0.5 reads -6.0 dB.
        right = levelText (r <= 0.0001f ? -80.0f : 20.0f * std::log10 (r));

        // Shifted up by 14 scaled pixels, the warning lies over the plot's lower edge and leaves
        // the level text readable.
        if (const auto slow = slowFrameText(); slow.isNotEmpty())
        {
            g.setFont (makeUiFontSemiBold (9.0f));
            g.setColour (juce::Colour (0xFFEF4444));
            g.drawText (slow, row.translated (0.0f, -14.0f * s), juce::Justification::centredRight, false);
        }
    }
    else if (viewMode == xy)
    {
        left = "XY Lissajous";
        // The sign is reversed, so a larger gain reads as a lower level: a gain of 2 shows -6.0
        // dB. A gain of zero or less has no logarithm and shows the floor.
        right = levelText (xyGain <= 0.0f ? -80.0f : -20.0f * std::log10 (xyGain));
    }
    else if (viewMode == xyz)
    {
        left = "XYZ Phase";
        right = "Drag to orbit";
    }
    else
    {
        const auto font = makeUiFont (9.0f);
        const float labelWidth = textWidth (font, "FADE") + 6.0f * s;
        g.setFont (font);
        g.setColour (juce::Colour (0xFF94A3B8));
        g.drawText ("FADE", juce::Rectangle<float> (row.getX(), row.getY(), labelWidth, 16.0f * s), juce::Justification::centredLeft, false);
        fadeSliderBounds = { row.getX() + labelWidth + 2.0f * s, row.getY() + 5.0f * s, 86.0f * s, 6.0f * s };
        g.setColour (juce::Colour (0x30FFFFFF));
        g.fillRoundedRectangle (fadeSliderBounds, 3.0f * s);
        g.setColour (accent().withAlpha ((juce::uint8) 0xCC));
        // Maps 0.15 to 4.0 seconds onto the 86 pixel track: the default 1.2 s fills about 23
        // pixels at scale 1. The minimum of 4 keeps a stub visible at the shortest fade.
        g.fillRoundedRectangle (fadeSliderBounds.withWidth (std::max (86.0f * s * (grooveFadeSeconds - 0.15f) / 3.85f, 4.0f * s)), 3.0f * s);
        g.setColour (juce::Colour (0xFF94A3B8));
        g.drawText (juce::String (grooveFadeSeconds, 1) + " s",
                    juce::Rectangle<float> (fadeSliderBounds.getRight() + 6.0f * s, row.getY(), 60.0f * s, 16.0f * s),
                    juce::Justification::centredLeft, false);
        right = "down / up / sync";
    }

    g.setFont (makeUiFont (9.0f));
    g.setColour (juce::Colour (0xFF94A3B8));
    if (left.isNotEmpty())
        g.drawText (left, row, juce::Justification::centredLeft, false);
    g.drawText (right, row, juce::Justification::centredRight, false);
}

juce::String Oscilloscope::slowFrameText() const
{
    // Paint and tick may peak at 8 ms. The gap is allowed 40 ms more, as paints normally lie a 33
    // ms tick apart: a 45 ms gap stays silent, a 50 ms gap brings up the line.
    if (std::max ({ paintGapPeakMs - 40.0, paintPeakMs, timerPeakMs }) <= 8.0)
        return {};
    // The processor's own peaks tell whether the audio block, the editor's timer or the roll's
    // paint took the time.
    const auto peak = [this] (const std::atomic<float> ProcessLoadFigures::*slot)
    {
        return juce::String (processor == nullptr ? 0.0f : (processor->loadFigures.*slot).load (std::memory_order_relaxed), 1);
    };
    return "SLOW tmr " + juce::String (timerPeakMs, 1) + "  pnt " + juce::String (paintPeakMs, 1) + "  gap "
           + juce::String ((int) paintGapPeakMs) + "  blk " + peak (&ProcessLoadFigures::blockPeakMs) + "  ui "
           + peak (&ProcessLoadFigures::editorTickPeakMs) + "  roll " + peak (&ProcessLoadFigures::paintTotalPeakMs) + "ms";
}

void Oscilloscope::paintColourPicker (juce::Graphics& g)
{
    const auto s = currentUiScaleFactor();
    const auto picker = getColourPickerBounds();
    g.setColour (juce::Colour (0xF0101824));
    g.fillRect (picker);
    g.setColour (juce::Colour (0x44FFFFFF));
    g.drawRect (picker, 1.0f);

    // The 38 leaves room for the margin above and for the hue strip and Reset below. At scale 1
    // the field is 152 by 92 in a picker of 160 by 130, and Reset ends 1 pixel above the bottom.
    pickerSvBounds = { picker.getX() + 4.0f * s, picker.getY() + 4.0f * s, picker.getWidth() - 8.0f * s, picker.getHeight() - 38.0f * s };
    // Step of the loops below. Flooring keeps cells on whole pixel sizes, and the minimum of 1 is
    // essential: at a scale below 1 the floor is 0 and the loops would never advance.
    const float cell = std::max (1.0f, std::floor (s));
    for (float v = 0.0f; v < pickerSvBounds.getHeight(); v += cell)
        for (float u = 0.0f; u < pickerSvBounds.getWidth(); u += cell)
        {
            // Saturation grows to the right and brightness falls downwards, at the hue chosen in
            // the strip.
            g.setColour (juce::Colour::fromHSV (pickerHue, u / pickerSvBounds.getWidth(), 1.0f - v / pickerSvBounds.getHeight(), 1.0f));
            g.fillRect (pickerSvBounds.getX() + u, pickerSvBounds.getY() + v, cell, cell);
        }
    g.setColour (juce::Colours::white);
    // The ring marks the current choice by the same mapping: saturation 0.8 and brightness 0.85
    // lie 121.6 across and 13.8 down in the 152 by 92 field.
    g.drawEllipse (juce::Rectangle<float> (8.0f * s, 8.0f * s)
                       .withCentre ({ pickerSvBounds.getX() + pickerSvBounds.getWidth() * pickerSaturation,
                                      pickerSvBounds.getY() + (1.0f - pickerBrightness) * pickerSvBounds.getHeight() }),
                   1.0f);

    // Built from the field's rectangle, so the strip shares its left edge and width; Reset in turn
    // hangs below the strip.
    pickerHueBounds = { pickerSvBounds.getX(), pickerSvBounds.getBottom() + 4.0f * s, pickerSvBounds.getWidth(), 12.0f * s };
    for (float u = 0.0f; u < pickerHueBounds.getWidth(); u += cell)
    {
        g.setColour (juce::Colour::fromHSV (u / pickerHueBounds.getWidth(), 1.0f, 1.0f, 1.0f));
        g.fillRect (pickerHueBounds.getX() + u, pickerHueBounds.getY(), cell, pickerHueBounds.getHeight());
    }
    g.setColour (juce::Colours::white);
    g.drawRect (juce::Rectangle<float> (4.0f * s, 14.0f * s)
                    .withCentre ({ pickerHueBounds.getX() + pickerHueBounds.getWidth() * pickerHue, pickerHueBounds.getCentreY() }),
                1.0f);

    const auto font = makeUiFontSemiBold (8.0f);
    const float resetWidth = std::max (textWidth (font, "Reset") + 10.0f * s, 40.0f * s);
    resetBounds = { picker.getRight() - 4.0f * s - resetWidth, pickerHueBounds.getBottom() + 3.0f * s, resetWidth, 14.0f * s };
    g.setFont (font);
    paintPill (g, resetBounds, "Reset", juce::Colour (0x22FFFFFF), juce::Colour (0x88FFFFFF), 0.0f);
}
