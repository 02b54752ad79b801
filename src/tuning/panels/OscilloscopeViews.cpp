// The Visualizer's four views: what each tick prepares from the sample copies or the note onsets,
// and how each picture and its slider row are drawn.
#include "tuning/panels/Oscilloscope.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "tuning/panels/TraceRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
// Floor for the measured peak: silence would otherwise divide by zero. It caps the gain at 10000.
constexpr float kMinPeak = 0.0001f;
// Keeps a zero or negative tempo from reaching the division; at the floor one beat lasts two
// seconds.
constexpr double kMinSnapBpm = 30.0;
// Applied once per updateWaveTimeBase call while no pitch is found. From 440 Hz it takes 83 calls
// to drop below the 15 Hz floor, where the frequency becomes 0.
constexpr float kFollowDecay = 0.96f;
constexpr float kFollowFloor = 15.0f;

// The remainder of a negative number is negative in C++, so the size is added and the remainder
// taken again: -1 becomes kRingSize - 1.
int wrap (int index)
{
    return ((index % Oscilloscope::kRingSize) + Oscilloscope::kRingSize) % Oscilloscope::kRingSize;
}

juce::Colour accent()
{
    return ThemeManager::instance().getAccentColour();
}

// The range is in the units shown to the user, not the stored ones. It has to agree with what
// setXySlider and setXyzSlider produce, or the fill would not stand where the pointer is.
struct SliderSpec
{
    const char* label;
    const char* unit;
    float rangeStart, rangeEnd;
};

/** The newest trace of one view drawn on its own, for every open window to blend into its trail.
    The windows tick together from one ring, so with equal settings they draw the same trace: it is
    drawn once a tick instead of once a window (its strokes are the cost of the view). Message
    thread only. */
struct SharedTrace
{
    juce::Image layer;
    // Has to enclose every pixel the trace touched: restart clears only this area and blendInto
    // copies only this area.
    juce::Rectangle<int> drawn;
    juce::uint32 colour = 0;
    float glow = -1.0f;
    bool valid = false;

    /** Clears what the last trace left, at the size asked for. */
    void restart (int w, int h)
    {
        // A new image starts out clear. At an unchanged size only the former trace's area is
        // wiped, which is cheaper than the whole layer.
        if (layer.isNull() || layer.getWidth() != w || layer.getHeight() != h)
            layer = juce::Image (juce::Image::ARGB, w, h, true);
        else if (! drawn.isEmpty())
            layer.clear (drawn);
        drawn = {};
        valid = false;
    }

    // Covers size, colour and glow; the caller compares the geometry itself. Exact comparison of
    // the glow works because keep stores the very value that is passed in again.
    bool matches (int w, int h, juce::Colour traceColour, float traceGlow) const
    {
        return valid && layer.getWidth() == w && layer.getHeight() == h && colour == traceColour.getARGB() && glow == traceGlow;
    }

    // Call this after the drawing is done and drawn is set, since it makes the layer count as
    // usable for the next window.
    void keep (juce::Colour traceColour, float traceGlow)
    {
        colour = traceColour.getARGB();
        glow = traceGlow;
        valid = true;
    }

    /** Blends the trace over the trail; returns what it covered. */
    juce::Rectangle<int> blendInto (juce::Image& trail) const
    {
        if (! drawn.isEmpty())
        {
            juce::Graphics g (trail);
            g.setOpacity (1.0f);
            // Source and target rectangles are the same, so the layer is laid over the trail
            // without scaling.
            g.drawImage (layer, drawn.getX(), drawn.getY(), drawn.getWidth(), drawn.getHeight(), drawn.getX(), drawn.getY(),
                         drawn.getWidth(), drawn.getHeight());
        }
        return drawn;
    }
};

// Each view has its own layer, so an XY window and an XYZ window open together do not keep
// overwriting each other's trace.
SharedTrace& sharedXyTrace()
{
    static SharedTrace trace;
    return trace;
}

SharedTrace& sharedXyzTrace()
{
    static SharedTrace trace;
    return trace;
}

// Compares raw bytes, so PhaseSegment has to stay plain data without padding. Two empty lists
// count as equal without handing memcmp their data pointers.
bool sameSegments (const std::vector<Oscilloscope::PhaseSegment>& a, const std::vector<Oscilloscope::PhaseSegment>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (a.front())) == 0);
}

// Persist is stored as 0 to 0.98 and shown as a percentage, hence the end at 98.
constexpr SliderSpec kXySliders[] { { "Offset", "ms", 0.0f, 10.0f }, { "Persist", "%", 0.0f, 98.0f }, { "Glow", "", 0.0f, 4.0f } };
// Spin is shown in thousandths of a radian per prepareXyz call, so 50 stands for 0.05.
constexpr SliderSpec kXyzSliders[] { { "Depth", "", 0.5f, 4.0f }, { "Persist", "%", 0.0f, 98.0f }, { "Glow", "", 0.0f, 4.0f },
                                     { "Spin", "", 0.0f, 50.0f } };

// Besides painting, this writes each cell's rectangle to bounds, which the mouse code uses for its
// hit tests. A row therefore reacts only where it was last painted.
template <size_t N>
void paintSliderRow (juce::Graphics& g, float x, float y, float width, const SliderSpec (&specs)[N],
                     const std::array<float, N>& shown, std::array<juce::Rectangle<float>, N>& bounds)
{
    const auto s = currentUiScaleFactor();
    const auto n = (float) N;
    // The gaps are taken off first: three sliders in 308 pixels at scale 1 get (308 - 8) / 3 = 100
    // each.
    const float each = (width - 4.0f * s * (n - 1.0f)) / n;
    g.setFont (makeUiFontSemiBold (8.5f));
    for (size_t i = 0; i < N; ++i)
    {
        const juce::Rectangle<float> r (x + (float) i * (each + 4.0f * s), y, each, 14.0f * s);
        bounds[i] = r;
        const auto& spec = specs[i];
        const float f = juce::jlimit (0.0f, 1.0f, (shown[i] - spec.rangeStart) / (spec.rangeEnd - spec.rangeStart));
        g.setColour (juce::Colour (0x15FFFFFF));
        g.fillRoundedRectangle (r, 3.0f * s);
        const float fillWidth = (r.getWidth() - 4.0f * s) * f;
        g.setColour (accent().withAlpha ((juce::uint8) 0x38));
        g.fillRoundedRectangle (r.getX() + 2.0f * s, r.getY() + 2.0f * s, fillWidth, 10.0f * s, 2.0f * s);
        g.setColour (accent());
        g.fillRoundedRectangle (r.getX() + 2.0f * s + fillWidth, r.getY() + s, 4.0f * s, 12.0f * s, 2.0f * s);
        g.setColour (juce::Colour (0xBBFFFFFF));
        g.drawText (juce::String (spec.label) + " " + juce::String (shown[i], 1) + spec.unit, r,
                    juce::Justification::centred, false);
    }
}

} // namespace

//==================================================================================================
void Oscilloscope::updateWaveTimeBase()
{
    if (frequencySource == follow)
    {
        // The value stands alone and orders no other data, so a relaxed load is enough.
        const auto hz = processor == nullptr ? 0.0f
                        : (followHighest ? processor->visualizer.scopeHighHz : processor->visualizer.scopeLowHz)
                              .load (std::memory_order_relaxed);
        // A found pitch is taken over at once. When it vanishes the last one sinks gradually, so
        // the time base does not jump in short pauses between notes.
        followFrequency = hz > kMinFrequency ? hz : followFrequency * kFollowDecay;
        if (followFrequency < kFollowFloor)
            followFrequency = 0.0f;
    }

    // Only follow and midi can lock to a pitch. The tests on frequency and sample rate also
    // protect the division that gives the period.
    const auto f = getTriggerFrequency();
    const bool triggered = (frequencySource == follow || frequencySource == midi) && f > kMinFrequency && sampleRate > 0.0;

    if (frequencySource == free)
    {
        waveLength = (float) kFreeWindow;
        waveStart = (float) (kRingSize - kFreeWindow);
    }
    else if (frequencySource == snap)
    {
        const auto beats = snapDivisionBeats[(size_t) juce::jlimit (0, 4, snapDivision)];
        // At 120 bpm, one beat and 48 kHz this asks for 60 / 120 * 1 * 48000 = 24000 samples,
        // before the limits are applied.
        waveLength = (float) juce::jlimit ((double) kMinWindow, (double) kMaxWindow,
                                           60.0 / std::max (bpm, kMinSnapBpm) * beats * sampleRate);
        waveStart = (float) (kRingSize - (int) waveLength);
    }
    else if (! triggered)
    {
        // With no pitch to lock to, the widest window is shown, ending one sample short of the
        // ring's end.
        waveLength = (float) kMaxWindow;
        waveStart = (float) (kRingSize - 1 - kMaxWindow);
    }
    else
    {
        const int period = (int) (sampleRate / f);
        // Shows three periods, or two where three would not fit. 440 Hz at 48 kHz has a period of
        // 109 samples and so asks for 327, which the limits may still change.
        waveLength = (float) juce::jlimit (kMinWindow, kMaxWindow, 3 * period <= kMaxWindow ? period * 3 : period * 2);
        // Also the fallback: it stays in force when the search below finds no rising crossing.
        waveStart = (float) (kRingSize - 1 - (int) waveLength);

        // One period of start positions is searched, since a periodic signal that swings through
        // zero rises through it once within that stretch.
        const int span = period < 1 ? 256 : period;
        if (span >= 2)
        {
            // The search starts one span before the latest possible window start, so whichever
            // crossing is chosen, the window still ends inside the ring copy.
            const int q = kRingSize - 1 - span - (int) waveLength;
            // Coefficient of a one-pole low-pass at 1.5 times the pitch, which weakens overtones
            // that would add extra crossings. For 440 Hz at 48 kHz the cutoff is 660 Hz and the
            // coefficient about 0.08.
            const double dt = 1.0 / sampleRate, rc = 1.0 / (juce::MathConstants<double>::twoPi * 1.5 * f);
            const auto a = (float) (dt / (rc + dt));
            if ((int) triggerFilter.size() != span + 1)
                triggerFilter.resize ((size_t) span + 1);
            // Starting from the first sample instead of zero spares the filter a jump at the
            // beginning.
            triggerFilter[0] = leftSamples[(size_t) wrap (q)];
            for (int i = 1; i <= span; ++i)
                triggerFilter[(size_t) i] = triggerFilter[(size_t) i - 1]
                                            + (leftSamples[(size_t) wrap (q + i)] - triggerFilter[(size_t) i - 1]) * a;

            // Runs backwards so that the latest crossing wins and the picture lags as little as
            // possible.
            for (int i = span; i >= 1; --i)
            {
                const auto before = triggerFilter[(size_t) i - 1], after = triggerFilter[(size_t) i];
                if (before <= 0.0f && after > 0.0f)
                {
                    // Interpolates the crossing between two samples: -0.1 followed by 0.3 lies a
                    // quarter of a sample in. Whole-sample starts would make the trace jitter. The
                    // condition above guarantees a positive divisor.
                    waveStart = (float) (q + i - 1) + (-before) / (after - before);
                    break;
                }
            }
        }
    }

    // A custom colour replaces the level colour, so the level need not be measured. The other
    // views draw with traceColour as well.
    if (useCustomColour)
    {
        traceColour = customColour;
        return;
    }
    const auto r = computeWindowRms (waveStart, waveLength);
    const juce::Colour amber (0xFFFBBF24), red (0xFFEF4444);
    // Level 0.125 lies halfway between accent and amber, 0.25 is full amber, and from 0.5 upwards
    // it is red.
    traceColour = r < 0.25f ? accent().interpolatedWith (amber, 4.0f * r)
                            : amber.interpolatedWith (red, std::min (1.0f, 4.0f * (r - 0.25f)));
}

void Oscilloscope::prepareXy()
{
    // Takes 30 ms, which is 1440 samples at 48 kHz, but no more than kMaxWindow.
    const int n = std::min ((int) (sampleRate * 0.03), kMaxWindow);
    const int a = kRingSize - n;
    // Delay between the channels in samples: 5 ms at 48 kHz reads the right channel 240 samples
    // further on than the left.
    const int o = (int) ((float) sampleRate * offsetMs * 0.001f);
    float peak = kMinPeak;
    // Both channels share one peak, so the picture fills the view at any volume while the balance
    // between left and right stays visible.
    for (int k = 0; k < n; ++k)
        peak = std::max ({ peak, std::abs (leftSamples[(size_t) wrap (a + k)]), std::abs (rightSamples[(size_t) wrap (a + o + k)]) });
    xyGain = 1.0f / peak;

    xyPath.clear();
    xyPath.preallocateSpace (2 * n);
    float lastX = 0.0f, lastY = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        const float x = xyGain * rightSamples[(size_t) wrap (a + o + k)];
        // Negated because y grows downwards on screen and positive samples should point up.
        const float y = -(xyGain * leftSamples[(size_t) wrap (a + k)]);
        // Points closer than 0.01 to the last kept one are skipped to save strokes. The skip
        // leaves lastX and lastY alone, so a slow drift still adds up until it is drawn.
        if (k == 0)
            xyPath.startNewSubPath (x, y);
        else if ((x - lastX) * (x - lastX) + (y - lastY) * (y - lastY) < 0.0001f)
            continue;
        else
            xyPath.lineTo (x, y);
        lastX = x;
        lastY = y;
    }
}

void Oscilloscope::prepareXyz()
{
    // Held back while the user orbits, because mouseDrag sets the yaw from its value at the press
    // and would undo the spin.
    if (! orbiting && spin > 0.001f)
        orbitYaw += spin;

    const int n = std::min ((int) (sampleRate * 0.03), kMaxWindow);
    const int a = kRingSize - n;
    const int o = (int) ((float) sampleRate * offsetMs * 0.001f);
    float peak = kMinPeak;
    for (int k = 0; k < n; ++k)
        peak = std::max ({ peak, std::abs (leftSamples[(size_t) wrap (a + k)]), std::abs (rightSamples[(size_t) wrap (a + o + k)]) });
    const float g = 1.0f / peak;

    const float cy = std::cos (orbitYaw), sy = std::sin (orbitYaw), cp = std::cos (orbitPitch), sp = std::sin (orbitPitch);
    // Turns a point by yaw about the vertical axis, then by pitch about the horizontal one, moves
    // it away by the camera distance and divides by its depth.
    auto project = [&] (int k)
    {
        const float x = g * rightSamples[(size_t) wrap (a + o + k)];
        const float y = -(g * leftSamples[(size_t) wrap (a + k)]);
        // Time becomes depth: the first sample lies at 0 and later ones recede towards -depth.
        const float z = -((float) k / (float) n) * depth;
        const float xr = x * cy + z * sy, zr = z * cy - x * sy;
        const float yr = y * cp - zr * sp, zc = zr * cp + y * sp - cameraDistance;
        ProjectedPoint p;
        // Points nearer than 0.1 or behind the camera are rejected; the division would blow them
        // up or mirror them.
        p.visible = zc <= -0.1f;
        if (p.visible)
        {
            // At a depth of -2.5 the point is scaled by 0.4, so distant parts look smaller.
            p.x = xr * (-1.0f / zc);
            p.y = yr * (-1.0f / zc);
            p.z = zc;
        }
        return p;
    };

    phaseSegments.clear();
    // With no samples n - 1 is negative and would turn into a huge size_t, hence the maximum.
    phaseSegments.reserve ((size_t) std::max (0, n - 1));
    if (n < 2)
        return;
    auto previous = project (0);
    for (int k = 0; k < n - 1; ++k)
    {
        const auto next = project (k + 1);
        // A segment with one end out of view is left out whole rather than cut at the limit.
        if (previous.visible && next.visible)
        {
            const float age = (float) k / (float) n;
            // Falls slowly at first: full at the start, 0.75 halfway. The floor of 0.03 keeps the
            // far end faintly visible.
            phaseSegments.push_back ({ previous.x, previous.y, next.x, next.y, std::max (1.0f - age * age, 0.03f),
                                       (previous.z + next.z) * 0.5f });
        }
        previous = next;
    }
    // The most negative depth, which is farthest away, comes first, so nearer segments are drawn
    // over it.
    std::sort (phaseSegments.begin(), phaseSegments.end(),
               [] (const PhaseSegment& l, const PhaseSegment& r) { return l.cameraZ < r.cameraZ; });
}

void Oscilloscope::collectGrooveDots (double now)
{
    if (! getPlayheadBeat || ! getGrooveHits)
        return;

    const auto b = getPlayheadBeat();
    // On the first poll, or when the playhead has jumped back as in a loop, only the last 0.02
    // beats are asked for. Otherwise the range would be reversed or start from an unset position.
    if (lastPolledBeat < 0.0 || b < lastPolledBeat)
        lastPolledBeat = b - 0.02;

    // A playhead that stands still asks for nothing. Moving polls ask for adjoining ranges, each
    // starting where the last one ended.
    if (b > lastPolledBeat)
    {
        // The angle is stored as sine and cosine once, so painting needs no trigonometry.
        // paintGroove adds the cosine to y, which puts fraction 0 at the bottom, 0.25 at the right
        // and 0.5 at the top.
        for (const auto& hit : getGrooveHits (lastPolledBeat, b))
            grooveDots.push_back ({ std::sin (kTwoPi * hit.beatFraction), std::cos (kTwoPi * hit.beatFraction),
                                    hit.velocity, now });
        lastPolledBeat = b;
    }

    const auto fadeMs = (double) grooveFadeSeconds * 1000.0;
    grooveDots.erase (std::remove_if (grooveDots.begin(), grooveDots.end(),
                                      [&] (const GrooveDot& dot) { return now - dot.timeMs > fadeMs; }),
                      grooveDots.end());
    // Dots are appended in order of arrival, so cutting from the front removes the oldest.
    if (grooveDots.size() > (size_t) kMaxGrooveDots)
        grooveDots.erase (grooveDots.begin(), grooveDots.end() - kMaxGrooveDots);
}

//==================================================================================================
void Oscilloscope::paintWave (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float start,
                              float length) const
{
    // Also makes sure that w is at least 1 for the division below.
    if (length < 2.0f || area.getWidth() <= 1.0f)
        return;

    const int w = (int) area.getWidth();
    const float c = area.getY() + area.getHeight() * 0.5f, amplitude = area.getHeight() * 0.45f;
    // Samples per pixel, which decides between the two ways of drawing: 4800 samples across 600
    // pixels give 8.
    const float step = length / (float) w;
    juce::Path path;
    path.preallocateSpace (3 * w);
    auto add = [&path] (float x, float y, bool first)
    {
        if (first)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    };

    for (int i = 0; i < w; ++i)
    {
        const float x = area.getX() + (float) i, pos = start + (float) i * step;
        // With several samples per pixel, each column joins their highest and lowest value. Taking
        // one sample per column would lose short peaks.
        if (step > 1.0f)
        {
            // The end is at least one past the start, so rounding can never leave a column without
            // a sample.
            const int from = (int) pos, to = std::max (from + 1, (int) (start + (float) (i + 1) * step));
            float hi = -1.0f, lo = 1.0f;
            for (int k = from; k < to; ++k)
            {
                const auto v = leftSamples[(size_t) wrap (k)];
                hi = std::max (hi, v);
                lo = std::min (lo, v);
            }
            add (x, c - amplitude * hi, i == 0);
            path.lineTo (x, c - amplitude * lo);
        }
        else
        {
            // With a sample or less per pixel, the value is interpolated between neighbours, which
            // avoids steps and follows fractional starts from the trigger.
            const auto base = (int) std::floor (pos);
            const float frac = pos - (float) base;
            const auto v0 = leftSamples[(size_t) wrap (base)], v1 = leftSamples[(size_t) wrap (base + 1)];
            add (x, c - amplitude * (v0 + (v1 - v0) * frac), i == 0);
        }
    }

    // The same path is stroked twice: wide and faint for the glow, then narrow in full colour on
    // top.
    g.setColour (colour.withAlpha ((juce::uint8) 38));
    g.strokePath (path, juce::PathStrokeType (4.0f));
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.8f));
}

// Fades the trail before a new trace is added and reports the area it touched in faded, which the
// caller hands to endTrail. On false nothing is prepared and the caller has to stop.
bool Oscilloscope::beginTrail (int w, int h, juce::Rectangle<int>& faded)
{
    if (w < 4 || h < 4)
        return false;
    // Also runs after the mouse code has dropped the image. The recorded rectangles belong to the
    // former image, so they are emptied with it.
    if (trailImage.isNull() || trailImage.getWidth() != w || trailImage.getHeight() != h)
    {
        trailImage = juce::Image (juce::Image::ARGB, w, h, true);
        trailHistory.fill ({});
    }

    // A trace drawn n frames ago has been faded n - 1 times; once it has had framesUntilClear
    // fades it is gone, and older rectangles need no work.
    faded = {};
    const int frames = std::min (TraceRaster::framesUntilClear (persist), kTrailHistory);
    // trailFrame is the slot written next, so i = 1 is the latest frame. Adding kTrailHistory
    // keeps the index from going negative.
    for (int i = 1; i <= frames; ++i)
        faded = faded.getUnion (trailHistory[(size_t) ((trailFrame - i + kTrailHistory) % kTrailHistory)]);
    if (! faded.isEmpty())
    {
        // The braces end the pixel access before anyone draws on or from the image.
        juce::Image::BitmapData pixels (trailImage, juce::Image::BitmapData::readWrite);
        TraceRaster::fade (pixels, faded, persist);
    }
    return true;
}

void Oscilloscope::endTrail (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<int> faded, juce::Rectangle<int> drawn)
{
    // The rectangle is later used for fading raw pixels, so it must not reach outside the image.
    drawn = drawn.getIntersection (trailImage.getBounds());
    // Recorded even when empty: each slot stands for one frame, and beginTrail counts the fades by
    // slots.
    trailHistory[(size_t) trailFrame] = drawn;
    trailFrame = (trailFrame + 1) % kTrailHistory;

    // Everything outside what was faded or drawn is clear and would change nothing.
    const auto shown = faded.getUnion (drawn);
    if (! shown.isEmpty())
        g.drawImage (trailImage, (int) area.getX() + shown.getX(), (int) area.getY() + shown.getY(), shown.getWidth(),
                     shown.getHeight(), shown.getX(), shown.getY(), shown.getWidth(), shown.getHeight());
}

void Oscilloscope::paintXy (juce::Graphics& g, juce::Rectangle<float> area)
{
    const int w = (int) area.getWidth(), h = (int) area.getHeight();
    juce::Rectangle<int> faded;
    if (! beginTrail (w, h, faded))
        return;

    juce::Rectangle<int> drawn;
    if (! xyPath.isEmpty())
    {
        // Together with the size, colour and glow in the shared trace, this is the geometry the
        // layer was drawn from. Any difference means drawing it anew.
        static juce::Path sharedPath;
        auto& shared = sharedXyTrace();
        if (! shared.matches (w, h, traceColour, glow) || sharedPath != xyPath)
        {
            shared.restart (w, h);
            juce::Graphics layer (shared.layer);
            // The path was scaled to a peak of 1, so it covers at most 84 percent of the shorter
            // side.
            const float r = (float) std::min (w, h) * 0.42f;
            const auto transform = juce::AffineTransform::scale (r).translated ((float) w / 2.0f, (float) h / 2.0f);
            // A glow of 2 gives a halo 5 wide around a core of 1.4. At 0 there is no halo and the
            // core stays at its minimum of 0.8.
            const float glowWidth = glow * 2.5f, coreWidth = std::max (glow * 0.7f, 0.8f);
            if (glow > 0.3f)
            {
                layer.setColour (traceColour.withAlpha ((juce::uint8) 20));
                layer.strokePath (xyPath, juce::PathStrokeType (glowWidth), transform);
            }
            layer.setColour (traceColour.withAlpha ((juce::uint8) 217));
            layer.strokePath (xyPath, juce::PathStrokeType (coreWidth), transform);
            // Half the wider stroke plus two pixels for soft edges. Too small a reach would cut
            // the trace when blended and leave remains when cleared.
            const auto reach = (glow > 0.3f ? std::max (glowWidth, coreWidth) : coreWidth) * 0.5f + 2.0f;
            shared.drawn = xyPath.getBoundsTransformed (transform).expanded (reach).getSmallestIntegerContainer()
                               .getIntersection (shared.layer.getBounds());
            shared.keep (traceColour, glow);
            // Stored only after the drawing, so the next window with the same path finds the layer
            // ready and goes straight to blending.
            sharedPath = xyPath;
        }
        drawn = shared.blendInto (trailImage);
    }
    // Called without a new trace as well, so that the remaining trail goes on fading out.
    endTrail (g, area, faded, drawn);

    // The guide lines go straight to the screen and not into the trail, where they would build up
    // from frame to frame.
    g.setColour (juce::Colour (0x10FFFFFF));
    g.fillRect (area.getX(), area.getCentreY(), area.getWidth(), 1.0f);
    g.fillRect (area.getCentreX(), area.getY(), 1.0f, area.getHeight());
    g.setColour (juce::Colour (0x08FFFFFF));
    g.drawLine (area.getX(), area.getY(), area.getRight(), area.getBottom(), 0.5f);
    g.drawLine (area.getX(), area.getBottom(), area.getRight(), area.getY(), 0.5f);
}

void Oscilloscope::paintXyControls (juce::Graphics& g, float x, float y, float width)
{
    paintSliderRow (g, x, y, width, kXySliders, std::array<float, 3> { offsetMs, persist * 100.0f, glow }, xySliderBounds);
}

void Oscilloscope::paintXyz (juce::Graphics& g, juce::Rectangle<float> area)
{
    const int w = (int) area.getWidth(), h = (int) area.getHeight();
    juce::Rectangle<int> faded;
    if (! beginTrail (w, h, faded))
        return;

    static std::vector<PhaseSegment> sharedSegments;
    auto& shared = sharedXyzTrace();
    if (! shared.matches (w, h, traceColour, glow) || ! sameSegments (sharedSegments, phaseSegments))
    {
        shared.restart (w, h);
        // Lines are written directly into the pixels. The access ends with this block, before
        // blendInto reads the layer.
        juce::Image::BitmapData pixels (shared.layer, juce::Image::BitmapData::readWrite);
        const float r = (float) std::min (w, h) * 0.42f, hw = (float) w / 2.0f, hh = (float) h / 2.0f;
        const float glowWidth = glow * 2.5f, coreWidth = std::max (glow * 0.6f, 0.8f);
        auto alphaOf = [] (float share) { return (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, share) * 255.0f); };
        juce::Rectangle<int> drawn;
        // The list is sorted from far to near by prepareXyz, and drawing in that order keeps the
        // nearer strokes on top.
        for (const auto& segment : phaseSegments)
        {
            const juce::Line<float> line (r * segment.x1 + hw, r * segment.y1 + hh, r * segment.x2 + hw, r * segment.y2 + hh);
            // At full fade the halo gets alpha 15 and the core 217, and both dim together along
            // the trace.
            if (glow > 0.3f)
                drawn = drawn.getUnion (TraceRaster::drawLine (pixels, line, glowWidth, traceColour.withAlpha (alphaOf (segment.fade * 0.06f))));
            drawn = drawn.getUnion (TraceRaster::drawLine (pixels, line, coreWidth, traceColour.withAlpha (alphaOf (segment.fade * 0.85f))));
        }
        shared.drawn = drawn;
        shared.keep (traceColour, glow);
        sharedSegments = phaseSegments;
    }
    const auto drawn = shared.blendInto (trailImage);
    endTrail (g, area, faded, drawn);
    g.setColour (juce::Colour (0x08FFFFFF));
    g.fillRect (area.getX(), area.getCentreY(), area.getWidth(), 1.0f);
    g.fillRect (area.getCentreX(), area.getY(), 1.0f, area.getHeight());

    if (! showAxes)
        return;
    const auto s = currentUiScaleFactor();
    const juce::Point<float> origin (area.getX() + 30.0f * s, area.getBottom() - 30.0f * s);
    const float cy = std::cos (orbitYaw), sy = std::sin (orbitYaw), cp = std::cos (orbitPitch), sp = std::sin (orbitPitch);
    struct Axis { float dx, dy, dz; juce::uint32 colour; const char* label; };
    // The directions follow prepareXyz: the right channel runs along x, the left one upwards along
    // negative y, and time along negative z.
    const Axis axes[] { { 1, 0, 0, 0xCCEF4444, "R" }, { 0, -1, 0, 0xCC4ADE80, "L" }, { 0, 0, -1, 0xCC60A5FA, "T" } };
    const auto font = makeUiFontSemiBold (9.0f);
    g.setFont (font);
    for (const auto& axis : axes)
    {
        // The same rotation as in prepareXyz but without perspective, so the arms turn with the
        // trace and ignore the zoom. A change to one has to be made in the other.
        const juce::Point<float> end (origin.x + 22.0f * s * (axis.dx * cy + axis.dz * sy),
                                      origin.y + 22.0f * s * (axis.dy * cp - (axis.dz * cy - axis.dx * sy) * sp));
        g.setColour (juce::Colour (axis.colour));
        g.drawLine ({ origin, end }, 1.5f * s);
        const float box = std::max ((float) font.getStringWidth (axis.label) + 4.0f * s, 12.0f * s);
        g.drawText (axis.label, juce::Rectangle<float> (box, box).withCentre (end), juce::Justification::centred, false);
    }
    g.setColour (juce::Colour (0x66FFFFFF));
    g.fillEllipse (juce::Rectangle<float> (4.0f * s, 4.0f * s).withCentre (origin));
}

void Oscilloscope::paintXyzControls (juce::Graphics& g, float x, float y, float width)
{
    paintSliderRow (g, x, y, width, kXyzSliders, std::array<float, 4> { depth, persist * 100.0f, glow, spin * 1000.0f },
                    xyzSliderBounds);
}

// Turns a slider fraction into the stored value; halfway sets an offset of 5 ms. Clamping here
// lets drags run past the ends, and an unknown index changes nothing.
void Oscilloscope::setXySlider (int index, float p)
{
    p = juce::jlimit (0.0f, 1.0f, p);
    switch (index)
    {
        case 0: offsetMs = 10.0f * p; break;
        // Ends below 1, so that some of the trail is lost on each fade.
        case 1: persist = 0.98f * p; break;
        case 2: glow = 4.0f * p; break;
        default: break;
    }
}

void Oscilloscope::setXyzSlider (int index, float p)
{
    p = juce::jlimit (0.0f, 1.0f, p);
    switch (index)
    {
        // Depth starts at 0.5 rather than 0, so time stays spread out; halfway gives 2.25.
        case 0: depth = 0.5f + 3.5f * p; break;
        case 1: persist = 0.98f * p; break;
        case 2: glow = 4.0f * p; break;
        case 3: spin = 0.05f * p; break;
        default: break;
    }
}

void Oscilloscope::paintGroove (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto s = currentUiScaleFactor();
    const float cx = area.getCentreX(), cy = area.getCentreY();
    // Leaves a margin of 14 scaled pixels around the circle; below a radius of 20 the view stays
    // empty.
    const float radius = std::min (area.getWidth(), area.getHeight()) * 0.5f - 14.0f * s;
    if (radius < 20.0f * s)
        return;

    g.setColour (juce::Colour (0x16FFFFFF));
    // 0.7071 is the sine of 45 degrees, so the diagonals end on the outer circle.
    const float diagonal = 0.7071f * radius;
    g.drawLine (cx - diagonal, cy - diagonal, cx + diagonal, cy + diagonal, 1.0f);
    g.drawLine (cx - diagonal, cy + diagonal, cx + diagonal, cy - diagonal, 1.0f);
    g.setColour (juce::Colour (0x0AFFFFFF));
    for (const auto share : { 0.333f, 0.667f, 1.0f })
        g.drawEllipse (cx - radius * share, cy - radius * share, 2.0f * radius * share, 2.0f * radius * share, 1.0f);

    const auto font = makeUiFontSemiBold (9.0f);
    g.setFont (font);
    g.setColour (juce::Colour (0x38FFFFFF));
    const float wide = std::max ((float) font.getStringWidth ("DOWN") + 8.0f * s, 60.0f * s);
    g.drawText ("DOWN", juce::Rectangle<float> (cx - wide / 2.0f, cy + radius - 12.0f * s, wide, 12.0f * s), juce::Justification::centred, false);
    g.drawText ("UP", juce::Rectangle<float> (cx - wide / 2.0f, cy - radius + s, wide, 12.0f * s), juce::Justification::centred, false);
    const float sync = std::max ((float) font.getStringWidth ("SYNC") + 6.0f * s, 34.0f * s);
    g.drawText ("SYNC", juce::Rectangle<float> (cx - radius + 2.0f * s, cy - 6.0f * s, sync, 12.0f * s), juce::Justification::centredLeft, false);
    g.drawText ("SYNC", juce::Rectangle<float> (cx + radius - 2.0f * s - sync, cy - 6.0f * s, sync, 12.0f * s), juce::Justification::centredRight, false);

    g.setColour (juce::Colour (0x50FFFFFF));
    g.fillEllipse (juce::Rectangle<float> (4.0f * s, 4.0f * s).withCentre ({ cx, cy }));

    // Has to be the same clock as the time passed to collectGrooveDots, since the two are
    // subtracted.
    const auto now = nowMs();
    for (const auto& dot : grooveDots)
    {
        // Remaining life from 1 down to 0: with a fade of 2 seconds, a dot half a second old is at
        // 0.75.
        const auto u = (float) (1.0 - (now - dot.timeMs) / ((double) grooveFadeSeconds * 1000.0));
        // Dots can run out between two collections, or when the fade is shortened, so they are
        // tested again here.
        if (u <= 0.0f)
            continue;
        // Squaring the life makes dots dim quickly at first. Harder hits are brighter and farther
        // out: velocity 1 lies on the rim, 0.5 at 0.61 of the radius and 0 at 0.22.
        const float v = dot.velocity, w = (0.7f * v + 0.3f) * u * u, d = (0.78f * v + 0.22f) * radius;
        const juce::Point<float> centre (cx + d * dot.sinAngle, cy + d * dot.cosAngle);
        // Grows from 4 to 12 scaled pixels with velocity; the halo is 4.4 times as wide and the
        // core on top of it twice.
        const float e = (8.0f * v + 4.0f) * s;
        g.setColour (traceColour.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, 0.22f * w) * 255.0f)));
        g.fillEllipse (juce::Rectangle<float> (4.4f * e, 4.4f * e).withCentre (centre));
        g.setColour (traceColour.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, w) * 255.0f)));
        g.fillEllipse (juce::Rectangle<float> (2.0f * e, 2.0f * e).withCentre (centre));
    }
}
