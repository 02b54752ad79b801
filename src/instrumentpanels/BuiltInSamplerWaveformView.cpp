// The sampler page's waveform view: channel 0 of the sample over a zoomable window of frames, the
// play range, the loop points with the crossfade zone and handle, the root label; and its
// gestures: wheel zoom about the pointer, panning, marker drags with Shift zero-crossing snap.
#include "instrumentpanels/BuiltInSamplerPanel.h"

#include "instruments/BuiltInSampler.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
// Share of the view height given to each side of the centre line: a full-scale peak of 1.0 in a
// view 200 high reaches 90 units, leaving 10 free at the edge.
constexpr float kPeakHeightShare = 0.45f;
const juce::Colour kPlayShade (0xAA000000);
const juce::Colour kStartColour (0xFF22C55E);
const juce::Colour kEndColour (0xFFEF4444);
const juce::Colour kLoopColour (0xFF38BDF8);
const juce::Colour kCrossfadeText (0xCC38BDF8);
const juce::Colour kHandleFill (0xFFF59E0B);
const juce::Colour kHandleOutline (0xFFFBBF24);
const juce::Colour kRootBox (0xCC000000);
// Makes the grab strip 10 units wide, far wider than the drawn line, so a marker is easy to hit.
constexpr float kMarkerHalfWidth = 5.0f;
constexpr float kHatchSpacing = 6.0f;
// Reciprocal factors: one step in and one step out return to the same width, apart from rounding
// to whole frames and the limits.
constexpr float kZoomIn = 0.8f, kZoomOut = 1.25f;
constexpr int kFingerprintFrames = 64;

/** A few frames spread over the sample: a new record that happens to reuse the old one's
    addresses and length still differs here. */
double fingerprintOf (const float* frames, int length)
{
    double sum = 0.0;
    // Reads frame length * i / 64, so 6400 frames give 0, 100, up to 6300, and the index stays
    // below length. The 64-bit product avoids overflow on long samples. Weighting by i + 1 makes
    // the order of the values count. The length must be at least 1.
    for (int i = 0; i < kFingerprintFrames; ++i)
        sum += frames[(int) ((long long) length * i / kFingerprintFrames)] * (double) (i + 1);
    return sum;
}
} // namespace

// Runs on every waveform paint, so the unchanged case costs only the fingerprint's few reads. The
// stored sample pointer is compared but never dereferenced, since the old sample may be gone by
// now.
void BuiltInSamplerPanel::WaveformPeaks::update (const BuiltInSamplerSample& s)
{
    const float* frames = s.getAudio().getReadPointer (0);
    const int n = s.getLength();
    if (&s == sample && frames == data && n == length && fingerprintOf (frames, n) == fingerprint)
        return;

    sample = &s;
    data = frames;
    length = n;
    fingerprint = fingerprintOf (frames, n);

    // Rounds up so the tail gets its own block: 1000 frames make 4 blocks, the last covering 768
    // to 999.
    const auto blocks = (size_t) ((n + blockFrames - 1) / blockFrames);
    mins.assign (blocks, 0.0f);
    maxs.assign (blocks, 0.0f);
    for (size_t b = 0; b < blocks; ++b)
    {
        const int first = (int) b * blockFrames;
        const int end = juce::jmin (first + blockFrames, n);
        // Starts from a real frame, not from 0, so a block holds its true extremes. The rounding
        // above guarantees that each block has at least this one frame.
        auto lo = frames[first], hi = frames[first];
        for (int f = first + 1; f < end; ++f)
        {
            lo = juce::jmin (lo, frames[f]);
            hi = juce::jmax (hi, frames[f]);
        }
        mins[b] = lo;
        maxs[b] = hi;
    }
}

// Widens lo and hi from the values passed in, so the caller must set them first. Partial blocks at
// the two ends are read frame by frame and whole blocks come from the table.
void BuiltInSamplerPanel::WaveformPeaks::scan (const float* frames, int first, int end, float& lo, float& hi) const noexcept
{
    auto raw = [frames, &lo, &hi] (int from, int to)
    {
        for (int f = from; f < to; ++f)
        {
            lo = juce::jmin (lo, frames[f]);
            hi = juce::jmax (hi, frames[f]);
        }
    };

    // For frames 300 to 1100 the whole blocks are 2 and 3: frames 300 to 511 and 1024 to 1099 are
    // read raw, and the table covers the rest.
    const int firstWhole = (first + blockFrames - 1) / blockFrames;
    const int endWhole = end / blockFrames;
    // The table is valid only for the data it was built from. A range without a whole block must
    // also be read raw: for 100 to 200 the first block boundary, 256, lies past the end.
    if (frames != data || endWhole <= firstWhole)
    {
        raw (first, end);
        return;
    }

    raw (first, firstWhole * blockFrames);
    for (int b = firstWhole; b < endWhole; ++b)
    {
        lo = juce::jmin (lo, mins[(size_t) b]);
        hi = juce::jmax (hi, maxs[(size_t) b]);
    }
    raw (endWhole * blockFrames, end);
}

// A viewEnd of 0 means full view and is replaced by the sample's length, so the default 0/0 window
// fits a sample of whatever length.
int BuiltInSamplerPanel::visibleFrames (int length) const noexcept
{
    return (viewEnd <= 0 ? length : viewEnd) - viewStart;
}

void BuiltInSamplerPanel::drawWaveformView (juce::Graphics& g, float x, float y, float w, float h, const BuiltInSamplerSample& sample)
{
    const int length = sample.getLength();
    const int visible = visibleFrames (length);
    // Covers an empty sample too, and keeps the divisions by visible below from meeting zero.
    if (visible < 1)
        return;

    juce::Graphics::ScopedSaveState clip (g);
    // Shading and markers are drawn without trimming each one to the view; this clip cuts what
    // sticks out, and the saved state lifts it again on return.
    g.reduceClipRegion (juce::Rectangle<float> (x, y, w, h).getSmallestIntegerContainer());

    const auto accent = ThemeManager::instance().getAccentColour();
    const float mid = y + h * 0.5f;
    const float* frames = sample.getAudio().getReadPointer (0);
    const int columns = (int) w;
    // At least one frame per column, so in a close zoom neighbouring columns show the same frame
    // instead of nothing.
    const int perColumn = juce::jmax (visible / juce::jmax (columns, 1), 1);

    // Has to come before the scans below, which read the table only when it belongs to these
    // frames.
    peaks.update (sample);
    juce::Path upper, lower;
    upper.startNewSubPath (x, mid);
    lower.startNewSubPath (x, mid);
    for (int i = 0; i < columns; ++i)
    {
        // With 48000 visible frames on a width of 800, column 10 starts 600 frames after viewStart
        // and scans 60 frames.
        auto a = (int) ((double) i / w * visible) + viewStart;
        // Stopping at length - 1 leaves each column at least one valid frame to scan.
        a = a < 0 ? 0 : juce::jmin (a, length - 1);
        const int b = juce::jmin (a + perColumn, length);
        float lo = 0.0f, hi = 0.0f;
        peaks.scan (frames, a, b, lo, hi);
        // Screen y grows downwards, so a positive peak is subtracted to rise above the centre
        // line, and a negative one falls below it.
        upper.lineTo (x + (float) i, mid - hi * h * kPeakHeightShare);
        lower.lineTo (x + (float) i, mid - lo * h * kPeakHeightShare);
    }
    for (auto* outline : { &upper, &lower })
    {
        // Both outlines return to the centre line before closing, so the fill lies between silence
        // and the peaks.
        outline->lineTo (x + w, mid);
        outline->closeSubPath();
        g.setColour (accent.withAlpha ((juce::uint8) 0x40));
        g.fillPath (*outline);
        g.setColour (accent.withAlpha ((juce::uint8) 0xB2));
        g.strokePath (*outline, juce::PathStrokeType (1.0f));
    }

    g.setColour (accent.withAlpha ((juce::uint8) 0x26));
    g.drawLine (x, mid, x + w, mid, 0.5f);

    // Maps a frame to x, the reverse of what dragWaveform does. With viewStart 1000, 2000 visible
    // frames and a width of 800, frame 1500 lands 200 units from the left edge.
    auto frameX = [x, w, visible, this] (int frame) { return x + (float) (frame - viewStart) / (float) visible * w; };
    auto inView = [x, w] (float px) { return px >= x && px <= x + w; };
    auto markerArea = [y, h] (float px) { return juce::Rectangle<float> (px - kMarkerHalfWidth, y, 2.0f * kMarkerHalfWidth, h); };
    // The sign of tip chooses the side the flag points to: right for the start marker, left for
    // the end marker, so both point into the play range.
    auto flag = [&g, y] (float px, float tip)
    {
        juce::Path p;
        p.addTriangle (px, y, px + tip, y, px, y + 8.0f);
        g.fillPath (p);
    };

    const auto range = sample.getPlayRange();
    const float k = frameX (range.start);
    // A range end of 0 stands for the end of the sample.
    const float m = frameX (range.end > 0 ? range.end : length);
    g.setColour (kPlayShade);
    if (k > x)
        g.fillRect (x, y, k - x, h);
    if (x + w > m)
        g.fillRect (m, y, juce::jmax (0.0f, x + w - m), h);

    if (inView (k))
    {
        g.setColour (kStartColour);
        g.drawLine (k, y, k, y + h, 2.0f);
        flag (k, 6.0f);
        // This strip is what mouseDown tests, so it is recorded only along with a visible line.
        startMarkerArea = markerArea (k);
    }
    if (inView (m))
    {
        g.setColour (kEndColour);
        g.drawLine (m, y, m, y + h, 2.0f);
        flag (m, -6.0f);
        endMarkerArea = markerArea (m);
    }

    if (sample.getLoopMode() != BuiltInSamplerSample::loopOff)
    {
        const auto loop = sample.getLoop();
        const float p = frameX (loop.start), q = frameX (loop.end);
        // Trimmed to the view; a loop scrolled wholly out gives shadeTo at or below shadeFrom and
        // draws nothing.
        const float shadeFrom = juce::jmax (p, x), shadeTo = juce::jmin (q, x + w);
        if (shadeTo > shadeFrom)
        {
            g.setColour (kLoopColour.withAlpha (0.08f));
            g.fillRect (shadeFrom, y, shadeTo - shadeFrom, h);
        }

        g.setFont (builtInPanelFont (makeUiFontSemiBold (7.0f)));
        if (inView (p))
        {
            g.setColour (kLoopColour);
            g.drawLine (p, y, p, y + h, 1.5f);
            g.drawText ("L", (int) (p + 1.0f), (int) (y + h - 10.0f), 8, 10, juce::Justification::centredLeft, false);
            loopStartMarkerArea = markerArea (p);
        }
        const bool loopEndShown = inView (q);
        if (loopEndShown)
        {
            g.setColour (kLoopColour);
            g.drawLine (q, y, q, y + h, 1.5f);
            g.drawText ("L", (int) (q - 9.0f), (int) (y + h - 10.0f), 8, 10, juce::Justification::centredRight, false);
            loopEndMarkerArea = markerArea (q);
        }

        const int crossfade = sample.crossfadeLength;
        // The crossfade zone is the stretch just before the loop end: a loop ending at frame 5000
        // with a length of 1000 shades 4000 to 5000.
        const float xs = juce::jmax (frameX (loop.end - crossfade), x), xe = juce::jmin (q, x + w);
        if (crossfade > 0 && xe > xs)
        {
            g.setGradientFill (juce::ColourGradient (kLoopColour.withAlpha (0.0f), xs, mid, kLoopColour.withAlpha (0.2f), xe, mid, false));
            g.fillRect (xs, y, xe - xs, h);
            g.setColour (kLoopColour.withAlpha (0.15f));
            // Slanted strokes from bottom to top, each leaning right by 0.3 of the height, with
            // the top end held back at the edge of the zone.
            for (float u = xs; u < xe; u += kHatchSpacing)
                g.drawLine (u, y + h, juce::jmin (u + 0.3f * h, xe), y, 0.5f);
            g.setColour (kCrossfadeText);
            g.drawText (juce::String (crossfade) + " xf", (int) xs, (int) (y + 1.0f), (int) (xe - xs), 10, juce::Justification::centred, false);
        }

        if (loopEndShown)
        {
            // Centred on the loop end and drawn last, so the crossfade shading does not cover it.
            // It is narrower than the marker strip, which leaves the rest of the strip for
            // grabbing the loop end.
            crossfadeHandleArea = { q - 4.0f, y + h - 10.0f, 8.0f, 8.0f };
            g.setColour (kHandleFill);
            g.fillRoundedRectangle (crossfadeHandleArea, 2.0f);
            g.setColour (kHandleOutline);
            g.drawRoundedRectangle (crossfadeHandleArea, 2.0f, 1.0f);
        }
    }

    const auto font = builtInPanelFont (makeUiFontSemiBold (9.0f));
    const auto text = "Root: " + samplerNoteName (sample.getRootNote());
    const juce::Rectangle<float> box (x + 4.0f, y + h - 18.0f, juce::jmax (font.getStringWidthFloat (text) + 10.0f, 50.0f), 14.0f);
    g.setColour (kRootBox);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (accent);
    g.setFont (font);
    g.drawText (text, box.toNearestInt(), juce::Justification::centred, false);
}

//==================================================================================================
void BuiltInSamplerPanel::beginMarkerDrag (int marker)
{
    dragMarker = marker;
}

void BuiltInSamplerPanel::beginPanning (float x)
{
    isPanning = true;
    panStartX = x;
    // Keeps the view as it was at the press. Each drag step is worked out from this anchor, so
    // rounding to whole frames does not pile up.
    panStartOffset = viewStart;
}

// Relies on mouseDrag having checked the engine and on a waveform area with some width. The sample
// is fetched anew on each step because it may change during a gesture.
void BuiltInSamplerPanel::dragWaveform (juce::Point<float> p, bool shiftHeld)
{
    auto* sample = engine->getCurrentSample();
    if (sample == nullptr || sample->getLength() < 1)
        return;

    const int length = sample->getLength();
    const int visible = visibleFrames (length);
    const auto area = waveformArea;

    if (isPanning)
    {
        // Moving the pointer left shows later frames: 8000 visible frames on a width of 800,
        // dragged 100 units left, shift the view by 1000 frames.
        auto start = (int) ((panStartX - p.x) / area.getWidth() * (float) visible) + panStartOffset;
        // Keeps the window's width and stops it at the sample's ends. In full view the upper limit
        // is 0, so panning has no effect.
        start = start < 0 ? 0 : juce::jmin (start, length - visible);
        viewStart = start;
        viewEnd = start + visible;
        repaint();
        return;
    }

    auto frame = (int) ((p.x - area.getX()) / area.getWidth() * (float) visible) + viewStart;
    // The value length itself is allowed, so an end marker can sit just behind the last frame.
    frame = frame < 0 ? 0 : juce::jmin (frame, length);
    // Only positions snap. The crossfade handle sets a length, for which a zero crossing has no
    // meaning.
    if (shiftHeld && dragMarker != markerCrossfade)
        frame = sample->findNearestZeroCrossing (frame);

    auto& s = *engine;
    switch (dragMarker)
    {
        // The setters take both ends of a range, so the end not being dragged is read back and
        // passed on as it is.
        case markerStart:     s.setPlayRange (frame, s.getEnd()); break;
        case markerEnd:       s.setPlayRange (s.getStart(), frame); break;
        case markerLoopStart: s.setLoopPoints (frame, s.getLoopEnd()); break;
        case markerLoopEnd:   s.setLoopPoints (s.getLoopStart(), frame); break;
        case markerCrossfade:
        {
            const auto loop = sample->getLoop();
            // The length is the distance from the pointer back to the loop end, and 0 to the right
            // of it. For a loop from 1000 to 5000 the limit is 2000: a pointer at 4500 gives 500,
            // and one at 2000 asks for 3000 but gets 2000.
            const auto wanted = juce::jmax (loop.end - frame, 0);
            const auto limit = sample->getLoopMode() != BuiltInSamplerSample::loopOff && loop.end > loop.start
                                   ? (loop.end - loop.start) / 2
                                   : 0;
            sample->crossfadeLength = juce::jmax (juce::jmin (wanted, limit), 0);
            // Called after the new length is stored and on each drag step, so the crossfade is
            // rebuilt while the handle moves.
            sample->buildLoopCrossfade();
            break;
        }
        default: break;
    }
    repaint();
}

void BuiltInSamplerPanel::zoomWaveform (float mouseX, float wheelDeltaY)
{
    const auto* sample = engine->getCurrentSample();
    if (sample == nullptr || sample->getLength() < 1)
        return;

    const int length = sample->getLength();
    const int visible = visibleFrames (length);
    // Scrolling up narrows a window of 48000 frames to 38400, and scrolling down widens it to
    // 60000 before the limit by length.
    auto count = (int) ((float) visible * (wheelDeltaY > 0.0f ? kZoomIn : kZoomOut));
    if (count < minViewFrames)
        count = minViewFrames;
    else if (count > length)
        count = length;

    // The pointer's place as a share of the width. At 0.25, zooming from 48000 frames at start 0
    // to 38400 gives a start of 12000 - 9600 = 2400, and frame 12000 is still a quarter of the way
    // in.
    const auto r = (mouseX - waveformArea.getX()) / waveformArea.getWidth();
    // The frame under the pointer stays where it is.
    auto start = viewStart + (int) ((float) visible * r) - (int) ((float) count * r);
    start = start < 0 ? 0 : juce::jmin (start, length - count);
    viewStart = start;
    viewEnd = start + count;
    // A window over the whole sample goes back to the 0/0 form, so full view follows the length of
    // the next sample instead of keeping this one's.
    if (viewEnd >= length && viewStart <= 0)
        viewStart = viewEnd = 0;
    repaint();
}
