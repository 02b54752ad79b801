// Voice settings panel: the live views inside the cards. The AUDIO card's WAVE view (recent input
// coloured by level and by whether the gate was open, with the gate events and levels) and FREQ view
// (40 log bands with the input filters' response and the hovered band's readout), and the pitch
// roll that fills the PITCH card and the TUNE tab's roll box.
#include "voice/panel/VoiceSettingsComponent.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/PitchText.h"
#include "voice/InputRecorder.h"
#include "voice/PitchTracker.h"
#include "voice/VoiceEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <complex>
#include <tuple>

namespace
{
constexpr float kWaveHeight = 0.46f;              // share of the half height a full-scale sample reaches
// 38400 caps the copy at high rates: 0.35 s is 16800 samples at 48 kHz, but at 192 kHz it would be
// 67200, so the view then spans only 0.2 s. 15434 is about 0.35 s at 44.1 kHz, for when the
// recorder reports no rate.
constexpr int kMaxWaveColumns = 1600, kMaxWaveSamples = 38400, kWaveSamplesWithoutRate = 15434;
constexpr double kWaveSeconds = 0.35;
constexpr float kLowestBandHz = 60.0f, kBandSpan = 233.33333333333334f;   // 60 Hz to 14 kHz
// Levels are drawn from kFloorDb at the bottom of the view to 0 dB at the top, for bars and filter
// curve alike.
constexpr float kFloorDb = -70.0f, kBandSmoothing = 0.3f;
constexpr int kFftOrder = 10, kFftSize = 1 << kFftOrder;
constexpr float kMiddleC = 60.0f;
const juce::Colour kWaveQuiet (0xFF22C55E), kWaveMid (0xFFA3E635), kWaveLoud (0xFFEAB308), kWaveClip (0xFFEF4444);
const juce::Colour kWaveClosed (0xFF8A94A6), kCentreLine (0x99252530), kLabelBox (0xD8060809);
const juce::Colour kBandHover (0xFF4ADE80), kFilterCurve (0x73EAB308), kReadoutBox (0xE60A0D12);
const juce::Colour kFilterHandle (0xFFEAB308), kOffColour (0xFFEAB308), kRangeShade (0x50250A10), kRangeLine (0x70EF4444), kRangeFlag (0xFFEF4444);

// Edges are spaced by a constant ratio: edge 0 is 60 Hz, edge 20 about 916 Hz, edge 40 is 14 kHz.
// The 40 is written out here while the callers loop over kSpectrumBands, so the two must agree for
// the last band to end at 14 kHz.
float bandEdgeHz (int j) { return kLowestBandHz * std::pow (kBandSpan, (float) j / 40.0f); }

// Blends between neighbouring colours so there is no jump at a threshold. A peak of 0.725 lies
// halfway from 0.6 to 0.85, so (0.725 - 0.6) * 4 = 0.5 mixes mid and loud equally. Peaks above 1
// are clamped to the clip colour. The peak is expected to be an absolute value.
juce::Colour waveColour (float peak, bool open)
{
    juce::Colour c;
    if (peak < 0.6f)
        c = kWaveQuiet.interpolatedWith (kWaveMid, peak / 0.6f);
    else if (peak < 0.85f)
        c = kWaveMid.interpolatedWith (kWaveLoud, (peak - 0.6f) * 4.0f);
    else
        c = kWaveLoud.interpolatedWith (kWaveClip, juce::jlimit (0.0f, 1.0f, (peak - 0.85f) / 0.15f));
    return open ? c : c.interpolatedWith (kWaveClosed, 0.55f);
}
/** The input filters' handles on the FREQ view: a bar and a tab at each active cutoff on the view's
    60 Hz .. 14 kHz axis. Their hit rectangles (halfWidth either side) go to low and high, which
    stay empty for a filter that is off. */
/** The input filters as the FREQ view shows them: each cutoff and whether it is in its active range. */
struct InputFilters
{
    // Both painters unpack this struct by position with structured bindings, so reordering fields
    // of the same type would compile and silently swap the two filters.
    double rate = 8000.0;
    float lowCut = 0.0f, highCut = 0.0f;
    bool lowActive = false, highActive = false;
};
// The rate is floored at 8 kHz, so the high cut's upper limit never drops below 3600 Hz; at 48 kHz
// it is 21600 Hz. A cutoff outside its range, such as 0, counts as off.
InputFilters readInputFilters (const InputRecorder& rec)
{
    InputFilters f;
    f.rate = std::max (rec.getSampleRate(), 8000.0);
    f.lowCut = rec.hpfHz.load();
    f.highCut = rec.lpfHz.load();
    f.lowActive = f.lowCut >= 20.0f && f.lowCut <= 2000.0f;
    f.highActive = f.highCut >= 200.0f && (double) f.highCut <= 0.45 * f.rate;
    return f;
}

// Writes a rectangle only for an active filter; for an inactive one low or high keeps whatever the
// caller passed in, so it must arrive empty to be empty afterwards.
void paintFilterHandles (juce::Graphics& g, juce::Rectangle<float> area, const InputRecorder& rec, int halfWidth,
                         juce::Rectangle<int>& low, juce::Rectangle<int>& high)
{
    const auto [rate, lowCut, highCut, lowActive, highActive] = readInputFilters (rec);
    juce::ignoreUnused (rate);
    // Each entry carries a pointer to its output rectangle, so one loop body serves both filters.
    for (const auto& [active, cutoff, hit] : { std::tuple<bool, float, juce::Rectangle<int>*> { lowActive, lowCut, &low },
                                               std::tuple<bool, float, juce::Rectangle<int>*> { highActive, highCut, &high } })
    {
        if (! active)
            continue;
        // Inverse of bandEdgeHz as a share of the width: 600 Hz gives ln 10 / ln 233.3, or about
        // 0.42. Cutoffs below 60 Hz, which the low cut allows, are pinned to the left edge, and
        // those above 14 kHz to the right.
        const float x = area.getX() + juce::jlimit (0.0f, 1.0f, std::log (std::max (cutoff, kLowestBandHz) / kLowestBandHz) / std::log (kBandSpan))
                                          * area.getWidth();
        *hit = { (int) x - halfWidth, (int) area.getY(), 2 * halfWidth, (int) area.getHeight() };
        g.setColour (kFilterHandle);
        g.fillRect (x - 0.75f, area.getY(), 1.5f, area.getHeight());
        g.fillRoundedRectangle (x - 3.0f, area.getY() + 1.0f, 6.0f, 6.0f, 1.5f);
    }
}
} // namespace

//==================================================================================================
void VoiceSettingsComponent::paintWaveform (juce::Graphics& g, juce::Rectangle<float> area)
{
    auto& rec = recorder();
    const auto& eng = engine();
    // One column per pixel, and at least one, so the division for perColumn below cannot be by
    // zero.
    const int columns = juce::jlimit (1, kMaxWaveColumns, (int) area.getWidth());
    const double rate = rec.getSampleRate();
    const int windowSamples = rate > 0.0 ? juce::jmin ((int) (kWaveSeconds * rate), kMaxWaveSamples) : kWaveSamplesWithoutRate;
    if (windowSamples < 2)
        return;
    // The buffer is a member, so its storage is reused from one paint to the next.
    waveSamples.resize ((size_t) windowSamples);
    rec.copyRecentLevels (waveSamples.data(), windowSamples);

    const float height = area.getHeight(), centreY = area.getY() + height / 2.0f;
    // When the window holds fewer samples than there are columns, each column takes one sample and
    // the loop stops once they run out.
    const int perColumn = juce::jmax (1, windowSamples / columns);

    // The gate events of the window, oldest first, and the state before it.
    const int eventCount = eng.noteEventCount.load (std::memory_order_acquire);
    // The event count is a running total, not a fill level. Once it passes the ring's capacity
    // only the newest kNoteEventCapacity events remain, and their slots are found with the modulo
    // below.
    const int taken = juce::jmin (eventCount, VoiceEngine::kNoteEventCapacity);
    std::array<VoiceEngine::NoteEvent, VoiceEngine::kNoteEventCapacity> events {};
    for (int i = 0; i < taken; ++i)
        events[(size_t) i] = eng.noteEvents[(size_t) ((eventCount - taken + i) % VoiceEngine::kNoteEventCapacity)];
    // The column loop advances through the events once without going back, so it needs them in
    // ascending time.
    std::sort (events.begin(), events.begin() + taken, [] (const auto& a, const auto& b) { return a.time < b.time; });
    // Event times and capturedTotal share one scale, captured samples, so an event's age is a
    // plain subtraction.
    const std::int64_t now = rec.capturedTotal.load (std::memory_order_acquire), windowStart = now - windowSamples;
    int next = 0;
    while (next < taken && events[(size_t) next].time <= windowStart)
        ++next;
    // The state at the left edge is inferred from the first event inside the window: if that is an
    // opening (kind 1) the gate was closed before it, otherwise it was open. With no event in the
    // window, the currently held note decides.
    bool open = next < taken ? events[(size_t) next].kind != 1 : eng.getHeldNote() >= 0;

    for (int j = 0; j < columns; ++j)
    {
        const int from = j * perColumn, to = juce::jmin (from + perColumn, windowSamples);
        if (from >= windowSamples)
            break;
        // Applies all events up to the column's end before it is coloured, so a column containing
        // an event already shows the new state. Only kind 0 closes the gate; kind 2 leaves it
        // open.
        while (next < taken && events[(size_t) next].time <= windowStart + to)
            open = events[(size_t) next++].kind != 0;
        // Starting both extremes at zero makes each bar reach the centre line, even when all its
        // samples have the same sign.
        float lo = 0.0f, hi = 0.0f;
        for (int i = from; i < to; ++i)
        {
            lo = juce::jmin (lo, waveSamples[(size_t) i]);
            hi = juce::jmax (hi, waveSamples[(size_t) i]);
        }
        // With a height of 100, hi 0.5 and lo -0.25 give a bar from 23 px above the centre line,
        // 34.5 px tall. Silence still gets one pixel.
        const float span = juce::jmax (1.0f, (hi - lo) * kWaveHeight * height);
        const float top = centreY - hi * kWaveHeight * height, x = area.getX() + (float) j;
        const auto colour = waveColour (juce::jmax (std::abs (lo), std::abs (hi)), open);
        g.setColour (colour.withAlpha (open ? 0.34f : 0.12f));
        g.fillRect (x, top, 1.0f, span);
        // The middle 30 % of the bar is painted again, more opaque, as a bright core inside a
        // faint body.
        const float core = juce::jmax (1.0f, 0.3f * span);
        g.setColour (colour.withAlpha (open ? 0.95f : 0.38f));
        g.fillRect (x, top + (span - core) / 2.0f, 1.0f, core);
    }

    g.setColour (kCentreLine);
    g.fillRect (area.getX(), (float) (int) centreY, area.getWidth(), 1.0f);

    for (int i = 0; i < taken; ++i)
    {
        // Skips events that left the window, and any stamped later than the captured total read
        // above.
        const auto age = now - events[(size_t) i].time;
        if (age < 0 || age > windowSamples)
            continue;
        // The right edge is now. In a 500 px view of 16800 samples, an event 4200 samples old
        // lands 125 px from the right.
        const float x = area.getRight() - (float) age * area.getWidth() / (float) windowSamples;
        const int kind = events[(size_t) i].kind;
        juce::Path marker;
        // Kind 2 gets a short line with a diamond on the centre line. Kind 1 and the rest get a
        // full-height line, with a triangle at the top for an opening and at the bottom for a
        // closing.
        if (kind == 2)
        {
            g.setColour (juce::Colours::white.withAlpha (0.75f));
            g.fillRect (x - 0.5f, centreY - 0.28f * height, 1.0f, 0.56f * height);
            marker.addQuadrilateral (x - 3.0f, centreY, x, centreY - 4.0f, x + 3.0f, centreY, x, centreY + 4.0f);
        }
        else
        {
            g.setColour (kind == 1 ? kWaveQuiet : kOffColour);
            g.fillRect (x - 0.5f, area.getY(), 1.0f, height);
            if (kind == 1)
                marker.addTriangle (x - 3.0f, area.getY(), x + 3.0f, area.getY(), x, area.getY() + 4.0f);
            else
                marker.addTriangle (x - 3.0f, area.getBottom(), x + 3.0f, area.getBottom(), x, area.getBottom() - 4.0f);
        }
        g.fillPath (marker);
    }

    // Drawn after the wave and the markers so the thresholds stay visible on top of them.
    drawGateThresholdLine (g, area, eng.gateOn.load(), ThemeManager::instance().getAccentColour(), true, "ON");
    drawGateThresholdLine (g, area, eng.gateOff.load(), kOffColour, false, "OFF");
}

// Uses the same kWaveHeight scale as the samples, so a wave peak touches the line exactly when its
// absolute value equals the level. The level is mirrored about the centre because samples swing
// both ways; the lower line is fainter.
void VoiceSettingsComponent::drawGateThresholdLine (juce::Graphics& g, juce::Rectangle<float> area, float level, juce::Colour colour,
                                                    bool onLeft, const juce::String& label)
{
    const float centreY = area.getY() + area.getHeight() / 2.0f;
    const float offset = juce::jlimit (0.0f, 1.0f, level) * kWaveHeight * area.getHeight();
    const float upper = centreY - offset, lower = centreY + offset;
    for (float x = area.getX(); x < area.getRight(); x += 6.0f)
    {
        const float q = (x - area.getX()) / juce::jmax (area.getWidth(), 1.0f);
        // Fades the line out away from its own side. On the left it is solid up to 20 % of the
        // width, at half strength at 39 % and gone from 58 %; the right one is its mirror image,
        // so the two overlap only around the middle.
        const float t = juce::jmin (((onLeft ? 1.0f - q : q) - 0.42f) / 0.38f, 1.0f);
        if (t <= 0.0f)
            continue;
        // A dark patch one pixel larger on each side goes under the dash, keeping it legible over
        // a bright wave.
        g.setColour (juce::Colour (0xFF060809).withAlpha (0.85f * t));
        g.fillRect (x - 0.5f, upper - 1.0f, 4.0f, 3.0f);
        g.setColour (colour.withAlpha (0.95f * t));
        g.fillRect (x, upper, 3.0f, 1.0f);
        g.setColour (colour.withAlpha (0.25f * t));
        g.fillRect (x, lower, 3.0f, 1.0f);
    }

    const float boxWidth = (float) scaled (24), boxHeight = (float) scaled (10);
    g.setFont (makeUiFontSemiBold (7.5f));
    // ON sits above its upper line and OFF below its lower line, so the labels stay apart even
    // when both levels are equal.
    if (onLeft)
    {
        g.setColour (kLabelBox);
        g.fillRoundedRectangle (area.getX() + 1.0f, upper - (float) scaled (11), boxWidth + 2.0f, boxHeight, 2.0f);
        g.setColour (colour);
        g.drawText (label, juce::Rectangle<float> (area.getX() + 2.0f, upper - (float) scaled (11), boxWidth, boxHeight),
                    juce::Justification::centredLeft, false);
    }
    else
    {
        g.setColour (kLabelBox);
        g.fillRoundedRectangle (area.getRight() - boxWidth - 3.0f, lower + (float) scaled (1), boxWidth + 2.0f, boxHeight, 2.0f);
        g.setColour (colour);
        g.drawText (label, juce::Rectangle<float> (area.getRight() - boxWidth - 2.0f, lower + (float) scaled (1), boxWidth, boxHeight),
                    juce::Justification::centredRight, false);
    }
}

//==================================================================================================
double VoiceSettingsComponent::filterMagnitudeAt (double sampleRate, double frequency, double cutoff, bool highPass)
{
    // Second-order Butterworth response in the usual biquad cookbook form, where 1.4142 is 2Q for
    // Q = 0.7071, giving about -3 dB at the cutoff. The cutoff must lie above 0 and below half the
    // sample rate; the active ranges in readInputFilters ensure that.
    const double w0 = juce::MathConstants<double>::twoPi * cutoff / sampleRate;
    const double alpha = std::sin (w0) / 1.4142, cosW0 = std::cos (w0);
    const double a0 = 1.0 + alpha, a1 = -2.0 * cosW0, a2 = 1.0 - alpha;
    const double b0 = highPass ? (1.0 + cosW0) / 2.0 : (1.0 - cosW0) / 2.0;
    const double b1 = highPass ? -(1.0 + cosW0) : 1.0 - cosW0;
    const double b2 = b0;
    // Evaluates the transfer function on the unit circle, z1 being a delay of one sample. The
    // coefficients are not divided by a0, which cancels out in the ratio.
    const std::complex<double> z1 = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    const auto numerator = b0 + b1 * z1 + b2 * z2;
    const auto denominator = a0 + a1 * z1 + a2 * z2;
    return std::abs (numerator / denominator);
}

// Relies on the area stored by the last paintSpectrum, so it returns -1 until the view has been
// painted. Bands have equal width on screen: in a 400 px view, 205 px from the left gives 20.5,
// hence band 20.
int VoiceSettingsComponent::spectrumBandAt (juce::Point<int> position) const
{
    if (freqViewArea.isEmpty() || ! freqViewArea.contains (position))
        return -1;
    return juce::jlimit (0, kSpectrumBands - 1, (int) ((float) (position.x - freqViewArea.getX())
                                                      / (float) juce::jmax (freqViewArea.getWidth(), 1) * (float) kSpectrumBands));
}

void VoiceSettingsComponent::paintSpectrum (juce::Graphics& g, juce::Rectangle<float> area)
{
    auto& rec = recorder();
    const auto accent = ThemeManager::instance().getAccentColour();
    // Kept for spectrumBandAt, which turns mouse positions into bands.
    freqViewArea = area.toNearestInt();

    // One contiguous buffer: the windowed samples, then zeros for the transform's second half.
    rec.copyRecentLevels (spectrumFft.data(), kFftSize);
    // The window has a fixed length of 1024, so changing kFftOrder also means changing the window.
    // It tapers the block's ends, which would otherwise smear energy across the bands.
    const auto window = makeHannWindow1024();
    for (int i = 0; i < kFftSize; ++i)
        spectrumFft[(size_t) i] *= window[(size_t) i];
    // The transform works in place and needs room for twice kFftSize floats; afterwards bin k
    // holds the magnitude at k * rate / 1024 Hz.
    std::fill (spectrumFft.begin() + kFftSize, spectrumFft.end(), 0.0f);
    juce::dsp::FFT (kFftOrder).performFrequencyOnlyForwardTransform (spectrumFft.data());
    const double rate = juce::jmax (rec.getSampleRate(), 8000.0);

    const float bandWidth = area.getWidth() / (float) kSpectrumBands;
    for (int j = 0; j < kSpectrumBands; ++j)
    {
        // At 48 kHz a bin is 46.875 Hz wide. Band 20, from 916 to 1050 Hz, covers bins 19 to 21,
        // while band 0 is narrower than a bin and gets bin 1 alone. Bin 0, the DC offset, is never
        // used.
        int first = (int) (bandEdgeHz (j) / rate * kFftSize);
        if (first <= 0)
            first = 1;
        first = juce::jmin (first, kFftSize / 2 - 1);
        // At least one bin per band. Since first is at most 511, the lower limit here cannot
        // exceed the upper one of 512.
        const int last = juce::jlimit (first + 1, kFftSize / 2, (int) (bandEdgeHz (j + 1) / rate * kFftSize));
        float magnitude = 0.0f;
        for (int k = first; k < last; ++k)
            magnitude = juce::jmax (magnitude, spectrumFft[(size_t) k]);
        // A band shows its strongest bin, not a sum, so wide upper bands do not gain level from
        // their width. After the division a magnitude of 64 reads 0 dB and 0.64 reads -40 dB.
        magnitude /= 64.0f;
        const float db = magnitude > 0.0f ? juce::jmax (kFloorDb, 20.0f * std::log10 (magnitude)) : kFloorDb;
        // Moves 30 % of the remaining gap per paint: from -70 towards -20 dB it reads -55, then
        // -44.5. Only the hover readout uses this value; the bars follow the unsmoothed level.
        spectrumSmoothedDb[(size_t) j] += (db - spectrumSmoothedDb[(size_t) j]) * kBandSmoothing;

        const float barHeight = juce::jlimit (0.0f, 1.0f, (db - kFloorDb) / -kFloorDb) * area.getHeight();
        if (barHeight > 0.6f)
        {
            g.setColour (j == hoveredSpectrumBand ? kBandHover : accent.withAlpha ((juce::uint8) 0xBF));
            g.fillRect (area.getX() + (float) j * bandWidth + 0.5f, area.getBottom() - barHeight, bandWidth - 1.0f, barHeight);
        }
    }

    const auto [filterRate, lowCut, highCut, lowActive, highActive] = readInputFilters (rec);
    juce::ignoreUnused (filterRate);
    if (lowActive || highActive)
    {
        juce::Path curve;
        const int steps = (int) area.getWidth();
        for (int k = 0; k <= steps; ++k)
        {
            // The same log axis as the bands and handles, one point per pixel, so the curve lines
            // up with each handle.
            const double f = kLowestBandHz * std::pow ((double) kBandSpan, (double) k / juce::jmax ((double) area.getWidth(), 1.0));
            // The filters act in series, so their linear responses multiply; the result is turned
            // into dB afterwards, with zero sent to the floor instead of into the logarithm.
            double response = 1.0;
            if (lowActive)
                response *= filterMagnitudeAt (rate, f, lowCut, true);
            if (highActive)
                response *= filterMagnitudeAt (rate, f, highCut, false);
            const float db = response > 0.0 ? juce::jmax (kFloorDb, (float) (20.0 * std::log10 (response))) : kFloorDb;
            const float y = area.getBottom() - juce::jlimit (0.0f, 1.0f, (db - kFloorDb) / -kFloorDb) * area.getHeight();
            if (k == 0)
                curve.startNewSubPath (area.getX(), y);
            else
                curve.lineTo (area.getX() + (float) k, y);
        }
        g.setColour (kFilterCurve);
        g.strokePath (curve, juce::PathStrokeType (1.0f));
    }
    paintFilterHandles (g, area, rec, scaled (5), lowCutHandleArea, highCutHandleArea);

    const int j = hoveredSpectrumBand;
    // Everything below belongs to the hover readout, so anything that must appear without a
    // hovered band has to be drawn before this return.
    if (j < 0 || j >= kSpectrumBands)
        return;
    // The geometric mean is the middle of a band on a log axis: about 981 Hz for band 20.
    const float centreHz = std::sqrt (bandEdgeHz (j) * bandEdgeHz (j + 1));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
    g.fillRect (area.getX() + (float) j * bandWidth, area.getY(), bandWidth, area.getHeight());
    const juce::String text = (centreHz >= 1000.0f ? juce::String (centreHz / 1000.0f, 2) + " kHz" : juce::String ((int) centreHz) + " Hz")
                              + "   " + juce::String (spectrumSmoothedDb[(size_t) j], 1) + " dB";
    const auto font = makeUiFontSemiBold (10.0f);
    g.setFont (font);
    // The minimum width keeps the box steady while the digits change; it grows only for longer
    // text.
    const float boxWidth = juce::jmax ((float) scaled (96), (float) scaled (12) + std::ceil (font.getStringWidthFloat (text)));
    const float bandCentre = area.getX() + ((float) j + 0.5f) * bandWidth;
    float left = bandCentre - boxWidth / 2.0f;
    // Shifts the box at either edge so that it stays within a view wider than itself.
    left = left < area.getX() ? area.getX() : juce::jmin (left, area.getRight() - boxWidth);
    const juce::Rectangle<float> box (left, area.getY() + 2.0f, boxWidth, (float) scaled (15));
    g.setColour (kReadoutBox);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xEB));
    g.drawText (text, box, juce::Justification::centred, false);
}

//==================================================================================================
void VoiceSettingsComponent::paintPitchRoll (juce::Graphics& g, juce::Rectangle<float> area, float zoom, float& centre,
                                             bool showLabels, bool showOutputTrace, bool onlyWhileNote)
{
    // Restores the caller's clip region on every exit, including the early return below.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.toNearestInt());
    // One trace frame per pixel, less a 2 px margin. Reading at most half the ring keeps clear of
    // its oldest slots, which are the next to be overwritten.
    const int n = juce::jmin ((int) area.getWidth() - 2, VoiceEngine::kTraceCapacity / 2);
    if (n < 4)
        return;
    const auto& eng = engine();

    std::array<float, VoiceEngine::kTraceCapacity / 2> pitch {}, output {}, held {};
    const int written = eng.traceIndex.load (std::memory_order_acquire);
    for (int q = 0; q < n; ++q)
    {
        // Before n frames exist the oldest columns have no data. With 10 frames written and n =
        // 100, columns 0 to 89 are marked -1 and column 90 reads slot 0.
        const int index = written - n + q;
        if (index < 0)
        {
            pitch[(size_t) q] = output[(size_t) q] = -1.0f;
            held[(size_t) q] = 0.0f;
            continue;
        }
        const auto slot = (size_t) (index % VoiceEngine::kTraceCapacity);
        pitch[(size_t) q] = eng.traceInput[slot];
        output[(size_t) q] = eng.traceOutput[slot];
        held[(size_t) q] = eng.traceHeld[slot];
        // Blanking the pitch also hides the output trace at that column and keeps it from moving
        // the centre, since both skip negative pitches. The held value stays, so the note bars are
        // unaffected.
        if (onlyWhileNote && held[(size_t) q] <= 0.0f)
            pitch[(size_t) q] = -1.0f;
    }

    for (int q = n - 1; q >= 0; --q)
    {
        const float p = pitch[(size_t) q];
        if (p < 0.0f)
            continue;
        // The first voiced pitch snaps the centre; later ones move it only outside a dead zone, so
        // small wobbles do not scroll the roll. With zoom 24 the zone is 4.08 semitones: at centre
        // 60, a pitch of 70 aims for 65.92 and moves 8 % of the way, to about 60.47. The centre is
        // the caller's variable and must persist between paints.
        if (centre < 0.0f)
            centre = p;
        else if (std::abs (p - centre) > 0.17f * zoom)
            centre += ((p > centre ? p - 0.17f * zoom : p + 0.17f * zoom) - centre) * 0.08f;
        // Only the newest voiced frame steers the view.
        break;
    }

    // Until the first voiced frame the centre stays unset, so that frame still snaps it; the roll
    // meanwhile shows the singer's trusted range instead of the notes around 0 (8 Hz).
    const float shift = (float) (12 * eng.octaveShift.load() + eng.semitoneShift.load());
    // The range moves with the transposition: one octave up and two semitones down shifts a low
    // limit of 48 to 58.
    const float lo = eng.pitchRangeLow.load() + shift, hi = eng.pitchRangeHigh.load() + shift;
    const float viewCentre = centre >= 0.0f ? centre : (hi > lo ? juce::jlimit (0.0f, 127.0f, (lo + hi) / 2.0f) : kMiddleC);

    const float bottomNote = viewCentre - zoom / 2.0f, rowHeight = area.getHeight() / zoom;
    // Maps a note to a vertical position, higher notes further up. With zoom 24, height 240 and
    // centre 60, the bottom is note 48, rows are 10 px tall and note 60 falls 120 px above the
    // bottom.
    auto yOf = [&] (float note) { return area.getBottom() - (note - bottomNote) / zoom * area.getHeight(); };
    const int mask = eng.tuneScaleMask.load(), root = eng.tuneKeyRoot.load();

    // Rounds outwards so that rows cut by the top or bottom edge are drawn too; the clip region
    // trims them.
    for (int i = (int) std::floor (bottomNote); i <= (int) std::ceil (bottomNote + zoom); ++i)
    {
        if (i < 0 || i > 127)
            continue;
        // The extra +12 and % 12 keep the interval in 0 to 11 when the note is below the root:
        // note 2 with root 9 gives -7, then 5. Bit 0 of the mask therefore stands for the root
        // itself.
        const int pc = i % 12, interval = ((i - root) % 12 + 12) % 12;
        const bool inScale = ((mask >> interval) & 1) != 0;
        // A row is centred on its whole note, spanning half a semitone either way, so an in-tune
        // trace runs through its middle.
        const juce::Rectangle<float> row (area.getX(), yOf ((float) i + 0.5f), area.getWidth(), rowHeight);
        if (pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10)
        {
            g.setColour (juce::Colour (0x30000000));
            g.fillRect (row);
        }
        g.setColour (juce::Colour (inScale ? (interval == 0 ? 0x1C22C55Eu : 0x0EFFFFFFu) : 0x78000000u));
        g.fillRect (row);
        g.setColour (juce::Colour (pc == 0 ? 0x55475569u : 0x28334155u));
        g.fillRect (area.getX(), (float) (int) yOf ((float) i - 0.5f), area.getWidth(), 1.0f);
        // Tight rows label only the Cs, from 7 px; the other notes join from 11 px, where the text
        // no longer collides.
        if (showLabels && rowHeight >= 7.0f && (pc == 0 || rowHeight >= 11.0f))
        {
            g.setFont (makeUiFont (juce::jmin (rowHeight - 1.0f, 10.0f)));
            g.setColour (juce::Colour (! inScale ? 0xFF3A4655u : interval == 0 ? 0xFF22C55Eu : 0xFFB6C2D1u));
            g.drawText (noteNameForPitch (i), (int) area.getX() + 3,
                        (int) yOf ((float) i + 0.5f), 32, juce::jmax ((int) rowHeight, 8), juce::Justification::centredLeft, true);
        }
    }

    // Half a semitone further out, so the rows of the limit notes themselves remain unshaded.
    const float hiEdge = yOf (hi + 0.5f), loEdge = yOf (lo - 0.5f);
    g.setColour (kRangeShade);
    if (hiEdge > area.getY())
        g.fillRect (area.getX(), area.getY(), area.getWidth(), hiEdge - area.getY());
    if (loEdge < area.getBottom())
        g.fillRect (area.getX(), loEdge, area.getWidth(), area.getBottom() - loEdge);
    g.setColour (kRangeLine);
    for (float edge : { hiEdge, loEdge })
        if (edge >= area.getY() && edge < area.getBottom())
            g.fillRect (area.getX(), (float) (int) edge, area.getWidth(), 1.0f);

    // The sign gives the side: negative puts the flag at the bottom with a downward arrow,
    // positive at the top with an upward one.
    if (const int excess = eng.outOfRange.load(); excess != 0)
    {
        g.setFont (makeUiFontSemiBold (9.0f));
        g.setColour (kRangeFlag);
        const float y = excess < 0 ? area.getBottom() - 13.0f : area.getY() + 2.0f;
        // The arrows are multi-byte UTF-8, so they need CharPointer_UTF8; a JUCE String built from
        // a plain char pointer expects ASCII.
        g.drawText (juce::String ("RANGE ") + juce::String (juce::CharPointer_UTF8 (excess < 0 ? "\xe2\x96\xbe" : "\xe2\x96\xb4")),
                    juce::Rectangle<float> (area.getRight() - 60.0f, y, 56.0f, 11.0f), juce::Justification::centredRight, true);
    }

    const bool plain = eng.bendPolicy.load() == 1;
    const auto accent = ThemeManager::instance().getAccentColour();
    if (plain)
    {
        // Joins equal neighbours into runs, one bar each. The trace stores the held note plus one,
        // with 0 for none: held values 0, 0, 61, 61, 61 give a single 3 px bar at note 60. Since b
        // starts at a + 1, the loop always advances.
        for (int a = 0; a < n;)
        {
            int b = a + 1;
            while (b < n && held[(size_t) b] == held[(size_t) a])
                ++b;
            const int note = (int) held[(size_t) a] - 1;
            if (note >= 0)
            {
                const juce::Rectangle<float> bar (area.getX() + 2.0f + (float) a, yOf ((float) note + 0.5f), (float) (b - a), rowHeight);
                g.setColour (accent.withAlpha ((juce::uint8) 0x4C));
                g.fillRect (bar);
                g.setColour (accent.withAlpha ((juce::uint8) 0xD9));
                g.drawRect (bar, 1.0f);
            }
            a = b;
        }
    }

    // When the note bars are shown, both traces are dimmed so the bars stand out.
    const auto dotColour = juce::Colour (plain ? 0x4094A3B8u : 0x9994A3B8u);
    const auto traceColour = plain ? accent.withAlpha ((juce::uint8) 0x59) : accent;
    for (int q = 0; q < n; ++q)
    {
        if (pitch[(size_t) q] < 0.0f)
            continue;
        const float x = area.getX() + 2.0f + (float) q;
        g.setColour (dotColour);
        g.fillRect (x, yOf (pitch[(size_t) q]) - 1.0f, 1.0f, 2.0f);
        // The output appears only where the input has a pitch, and is painted second, so it covers
        // the input dot where the two coincide.
        if (showOutputTrace)
        {
            g.setColour (traceColour);
            g.fillRect (x, yOf (output[(size_t) q]) - 1.0f, 1.0f, 2.0f);
        }
    }
}
