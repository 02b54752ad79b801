// Audio to notes: peaks, salience, pitch tracks, segmentation and note building over a spectrogram.
#include "voice/AudioToNotes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
// The strongest peaks kept per column; this also bounds the work of the picking rounds that
// compare candidates.
constexpr int kMaxPeaks = 24;
constexpr double kTwelfthRows = 19.02;   // the third harmonic lies 19.02 semitones above
constexpr int kProgressEveryColumns = 64;
// Compared with a squared weight: 0.02 corresponds to a column peak of about 0.14 times the
// reference level, which is itself an eighth of the 95th percentile, so roughly 1.8 percent of
// that percentile.
constexpr float kMinLoudnessWeight = 0.02f;
// The line an octave away needs more than 1.6 times the mean magnitude of the tracked line before
// the track is moved.
constexpr float kOctaveShiftMargin = 1.6f;
constexpr std::uint32_t kDoubtfulColourA = 0x80F59E0Bu;
constexpr std::uint32_t kDoubtfulColourB = 0x80D97706u;
// Compared with a note's loudness, which is its mean salience, and not with its velocity.
constexpr double kDoubtfulLoudness = 0.1;

int roundHalfAway (double x) noexcept
{
    return (int) std::round (x);
}

// The window shrinks at the ends: with a window of 5 the first value is the median of three. For
// an even number of values the upper of the two middle ones is taken, so each result is a value
// that occurs in the input.
std::vector<double> medianFilter (const std::vector<double>& values, int window)
{
    const int n = (int) values.size();
    std::vector<double> out ((size_t) n), scratch;
    for (int i = 0; i < n; ++i)
    {
        const int lo = std::max (0, i - window / 2), hi = std::min (i + window / 2, n - 1);
        scratch.assign (values.begin() + lo, values.begin() + hi + 1);
        std::sort (scratch.begin(), scratch.end());
        out[(size_t) i] = scratch[scratch.size() / 2];
    }
    return out;
}

// Largest minus smallest value in the half-open range from..to. The range must not be empty, since
// both iterators are dereferenced; the callers test the size first.
double spread (const std::vector<double>& values, int from, int to)
{
    const auto [lo, hi] = std::minmax_element (values.begin() + from, values.begin() + to);
    return *hi - *lo;
}

// One pitch chosen in a column, in fractional note numbers, with its salience already scaled by
// the column's weight.
struct Pick
{
    double pitch = 0.0;
    float salience = 0.0f;
};

/** Keeps the points between a and b that stray more than `tolerance` from the straight line. */
void simplifyCurve (const std::vector<DetectedPitchPoint>& points, int a, int b, double tolerance, std::vector<bool>& keep)
{
    // Neighbouring points have nothing between them; this ends the recursion.
    if (b - a < 2)
        return;
    const auto& pa = points[(size_t) a];
    const auto& pb = points[(size_t) b];
    double worst = -1.0;
    int at = -1;
    for (int i = a + 1; i < b; ++i)
    {
        const auto& p = points[(size_t) i];
        // The distance is measured along the value axis, so the tolerance is in semitones. Two
        // ends at the same time would divide by zero and are compared with the first value
        // instead.
        const double line = pb.time != pa.time ? pa.value + (pb.value - pa.value) * (p.time - pa.time) / (pb.time - pa.time)
                                               : pa.value;
        const double d = std::abs (p.value - line);
        if (d > worst)
        {
            worst = d;
            at = i;
        }
    }
    if (at < 0 || worst <= tolerance)
        return;
    // The farthest point is kept and becomes the shared end of both halves, which are then tested
    // against their own straight lines. The outer two points are not marked here; the caller does
    // that.
    keep[(size_t) at] = true;
    simplifyCurve (points, a, at, tolerance, keep);
    simplifyCurve (points, at, b, tolerance, keep);
}
}

//==================================================================================================
AnalysisContext::AnalysisContext (const AudioToNotesInput& in, const AudioToNotesSettings& s) : input (in), settings (s)
{
    // Must come before the roundedColumns calls, which divide by it. Four beats over 200 columns
    // at tempo 120 give 4 / 200 * 60 / 120 = 0.01 seconds per column.
    if (input.columnCount > 0 && input.tempo > 0.0)
        secondsPerColumn = (input.endBeat - input.startBeat) / input.columnCount * 60.0 / input.tempo;
    holdColumns = roundedColumns (settings.holdMs);
    minNoteColumns = roundedColumns (settings.minNoteMs);
    // Setting the lowest bit makes the window odd, so it is centred on its column: 4 becomes 5.
    medianColumns = roundedColumns (settings.medianMs) | 1;
    for (int h = 1; h <= settings.harmonics; ++h)
    {
        // Rows are spaced evenly in semitones, so a harmonic lies at a fixed distance above any
        // fundamental. With 4 rows per semitone the second harmonic is 48 rows up. The first entry
        // is 0, the fundamental itself.
        harmonicOffsets.push_back (12.0 * std::log2 ((double) h) * input.rowsPerSemitone);
        harmonicWeights.push_back (1.0 / std::pow ((double) h, settings.harmonicPower));
    }
}

int AnalysisContext::roundedColumns (double ms) const
{
    // A spectrogram without a forward time axis (shorter than one window) counts every span as one column.
    if (! (secondsPerColumn > 0.0))
        return 1;
    // At 10 ms per column 80 ms become 8 columns, while 3 ms would round to none and are raised to
    // 1.
    return std::max (1, roundHalfAway (ms / 1000.0 / secondsPerColumn));
}

// The matrix is stored column after column: with 100 rows, row 5 of column 2 is at index 205.
// Reads outside it give 0, so callers may ask for neighbours and harmonics past the edge without
// testing.
float AnalysisContext::magnitude (int column, int row) const noexcept
{
    if (input.magnitudes == nullptr || column < 0 || column >= input.columnCount || row < 0 || row >= input.rows)
        return 0.0f;
    return input.magnitudes[(size_t) column * (size_t) input.rows + (size_t) row];
}

// Position 10.25 gives three quarters of row 10 and one quarter of row 11. Past the top row the
// missing neighbour counts as 0.
float AnalysisContext::sampleMagnitude (int column, double position) const noexcept
{
    const double r0 = std::floor (position);
    const float f = (float) (position - r0);
    return (1.0f - f) * magnitude (column, (int) r0) + f * magnitude (column, (int) r0 + 1);
}

// Geometric mean divided by arithmetic mean: close to 1 when the energy is spread evenly, as in
// noise, and close to 0 when a few rows hold it. The floor of 1e-9 keeps the logarithm finite and
// makes a silent column come out as 1, as flat as noise.
double AnalysisContext::spectralFlatness (int column) const
{
    if (input.rows <= 0)
        return 1.0;
    double logSum = 0.0, sum = 0.0;
    for (int r = 0; r < input.rows; ++r)
    {
        const double v = std::max (1e-9, (double) magnitude (column, r));
        logSum += std::log (v);
        sum += v;
    }
    if (sum <= 0.0)
        return 1.0;
    return std::exp (logSum / input.rows) / (sum / input.rows);
}

std::vector<SpectralPeak> AnalysisContext::findSpectralPeaks (int column) const
{
    std::vector<SpectralPeak> found;
    // The first and last rows are left out because a peak needs a neighbour on both sides.
    for (int i = 1; i < input.rows - 1; ++i)
    {
        const float e = magnitude (column, i);
        const float left = magnitude (column, i - 1), right = magnitude (column, i + 1);
        // The uneven comparison makes a plateau count once, at its last row: in 3, 5, 5, 2 the
        // second 5 is the peak.
        if (e < settings.peakThreshold || e < left || e <= right)
            continue;
        const double lnL = std::log (std::max (1e-9f, left)), lnC = std::log (std::max (1e-9f, e)),
                     lnR = std::log (std::max (1e-9f, right));
        // Vertex of a parabola through the three logarithms, giving a position between rows.
        // Magnitudes 0.5, 1, 0.25 give an offset of about -0.17, towards the louder neighbour. A
        // curvature near zero would make the division blow up and gives no offset.
        const double d = lnL - 2.0 * lnC + lnR;
        const double offset = std::abs (d) > 1e-12 ? std::clamp ((lnL - lnR) * 0.5 / d, -0.5, 0.5) : 0.0;
        found.push_back ({ i + offset, e });
    }

    // Strongest first, so that in the loop below a weaker peak gives way to a stronger one less
    // than a semitone away. Equal peaks stay in row order.
    std::stable_sort (found.begin(), found.end(), [] (const SpectralPeak& a, const SpectralPeak& b) { return a.value > b.value; });
    std::vector<SpectralPeak> taken;
    for (const auto& p : found)
    {
        if ((int) taken.size() >= kMaxPeaks)
            break;
        const bool near = std::any_of (taken.begin(), taken.end(), [&] (const SpectralPeak& t)
                                       { return std::abs (t.position - p.position) < input.rowsPerSemitone; });
        if (! near)
            taken.push_back (p);
    }
    // Back to row order; the pickers compare with a strict greater-than, so of equally salient
    // candidates the lower one wins.
    std::sort (taken.begin(), taken.end(), [] (const SpectralPeak& a, const SpectralPeak& b) { return a.position < b.position; });
    return taken;
}

// Weighted mean of the magnitudes at the fundamental and its harmonics. Weights 1 and 0.5 with
// magnitudes 0.8 and 0.2 give 0.9 / 1.5 = 0.6. Harmonics above the top row enter neither sum, so a
// high pitch is not marked down for lacking them.
double AnalysisContext::harmonicSalience (int column, double position) const
{
    double weighted = 0.0, weights = 0.0;
    for (size_t h = 0; h < harmonicOffsets.size() && position + harmonicOffsets[h] < input.rows; ++h)
    {
        weighted += harmonicWeights[h] * sampleMagnitude (column, position + harmonicOffsets[h]);
        weights += harmonicWeights[h];
    }
    return weights > 0.0 ? weighted / weights : 0.0;
}

// Cuts a track where the pitch moves quickly from one steady level to another, while a slow glide
// stays in one piece. The smoothed copy m decides where to cut; the pieces receive the track's own
// values. The result is never empty.
std::vector<PitchTrack> AnalysisContext::splitTrackIntoSegments (const PitchTrack& track) const
{
    const int n = (int) track.pitches.size();
    const auto m = medianFilter (track.pitches, medianColumns);
    const double thr = settings.splitCents / 100.0;
    const int maxT = roundedColumns (settings.transitionMs);
    const int stab = roundedColumns (settings.stableMs);
    // The steady stretches may vary by 1.2 times the split distance: 80 cents give 0.96 semitones.
    const double allowedSpread = 2.0 * thr * 0.6;

    std::vector<int> splits;
    for (int i = 0; i < n - 1;)
    {
        int j = i;
        // Runs ahead while the pitch stays near column i, for at most maxT columns.
        while (j + 1 < n && std::abs (m[(size_t) j + 1] - m[(size_t) i]) < thr && j - i < maxT)
            ++j;
        // True when the column after j is at least thr away and was reached within maxT columns.
        // At the end of the track the index is held at the last column, so no departure is
        // reported there.
        const bool departs = std::abs (m[(size_t) std::min (j + 1, n - 1)] - m[(size_t) i]) >= thr && j - i + 1 <= maxT;
        if (departs)
        {
            const int b0 = std::max (0, i - stab), b1 = std::min (n, i);
            const int a0 = std::max (0, j + 1), a1 = std::min (n, j + 1 + stab);
            // Both sides have to be steady, so a pitch that is still moving before or after the
            // step is not cut. A side with fewer than two columns cannot be judged and passes.
            const bool stableBefore = b1 - b0 < 2 || spread (m, b0, b1) < allowedSpread;
            const bool stableAfter = a1 - a0 < 2 || spread (m, a0, a1) < allowedSpread;
            if (stableBefore && stableAfter)
            {
                // The cut lies midway between column i and the first column of the new level: i =
                // 10 and j = 13 give 12. The search then goes on from the new level.
                splits.push_back (i + (j - i + 1) / 2);
                i = j + 1;
                continue;
            }
        }
        ++i;
    }

    // Cuts where the nearest whole note changes: going from 60.4 to 60.6 moves from 60 to 61. The
    // distance test against the last entry keeps a pitch that hovers on the border from being cut
    // again and again.
    if (settings.splitAtSemitones)
        for (int i = 1; i < n; ++i)
            if (std::floor (m[(size_t) i - 1] + 0.5) != std::floor (m[(size_t) i] + 0.5)
                && (splits.empty() || i - splits.back() >= stab))
                splits.push_back (i);

    // The second pass appends to the list of the first, and the loop below needs the cuts in
    // ascending order without repeats.
    std::sort (splits.begin(), splits.end());
    splits.erase (std::unique (splits.begin(), splits.end()), splits.end());

    std::vector<PitchTrack> segments;
    int from = 0;
    for (size_t k = 0; k <= splits.size(); ++k)
    {
        // The extra round after the last cut takes the rest of the track.
        const int to = k < splits.size() ? splits[k] : n;
        if (to - from >= minNoteColumns)
        {
            PitchTrack piece;
            piece.startColumn = track.startColumn + from;
            piece.pitches.assign (track.pitches.begin() + from, track.pitches.begin() + to);
            piece.saliences.assign (track.saliences.begin() + from, track.saliences.begin() + to);
            piece.confirmed = true;
            segments.push_back (std::move (piece));
        }
        // Advances past short pieces too: their columns are dropped and not joined to a neighbour.
        from = std::max (from, to);
    }
    // When no piece is long enough the track is handed back whole.
    if (segments.empty())
        segments.push_back (track);
    return segments;
}

// Smooths the pitches, picks the note number, places the note in beats, and reduces the pitch
// curve to few points with optional handles. Curve times run from 0 to 1 over the note and curve
// values are semitones relative to the note number.
DetectedNote AnalysisContext::buildDetectedNote (const PitchTrack& segment) const
{
    const int n = (int) segment.pitches.size();
    auto p = segment.pitches;
    // Three steps: values more than 0.7 semitones from the median of five are replaced by it, a
    // median of three removes single spikes, and a 1-2-1 average rounds the rest. Notes of four
    // columns or fewer keep their values.
    if (n > 4)
    {
        const auto m5 = medianFilter (p, 5);
        for (int i = 0; i < n; ++i)
            if (std::abs (p[(size_t) i] - m5[(size_t) i]) > 0.7)
                p[(size_t) i] = m5[(size_t) i];
        p = medianFilter (p, 3);
        // The average reads from this copy; working in place would feed smoothed values into the
        // next one. The two end values stay as they are.
        const auto before = p;
        for (int i = 1; i < n - 1; ++i)
            p[(size_t) i] = 0.25 * before[(size_t) i - 1] + 0.5 * before[(size_t) i] + 0.25 * before[(size_t) i + 1];
    }

    DetectedNote note;
    double chosen = 0.0;
    if (n > 0)
    {
        if (settings.pitchChoice == 1)
            chosen = p.front();
        else if (settings.pitchChoice == 2)
            chosen = p[(size_t) std::min (medianColumns, n - 1)];
        else
        {
            auto sorted = p;
            std::sort (sorted.begin(), sorted.end());
            // For an even count this is the upper of the two middle values.
            chosen = sorted[(size_t) n / 2];
        }
    }
    // Clamped to the MIDI range. The curve below is stored relative to this number, so rounding
    // loses no pitch: 60.4 becomes note 60 with a curve value of 0.4.
    note.noteNumber = std::clamp (roundHalfAway (chosen), 0, 127);

    const double span = input.endBeat - input.startBeat;
    const int columns = std::max (1, input.columnCount);
    // Notes run from column centre to column centre. With 8 columns over 4 beats, a segment of 3
    // columns starting at column 2 begins at beat 1.25 and ends at 2.25.
    note.startBeat = input.startBeat + (segment.startColumn + 0.5) / columns * span;
    const double endCentre = input.startBeat + (segment.startColumn + n - 1 + 0.5) / columns * span;
    // A single column would have length 0 and gets the width of one column.
    note.lengthBeats = std::max (span / columns, endCentre - note.startBeat);
    // Columns bridged across a gap carry salience 0 and so lower the mean.
    note.loudness = n > 0 ? std::accumulate (segment.saliences.begin(), segment.saliences.end(), 0.0) / n : 0.0;

    std::vector<DetectedPitchPoint> curve ((size_t) n);
    for (int i = 0; i < n; ++i)
        curve[(size_t) i] = DetectedPitchPoint (n < 2 ? 0.0 : (double) i / (n - 1), p[(size_t) i] - note.noteNumber);
    if (n == 0)
        return note;

    std::vector<bool> keep ((size_t) n, false);
    // The ends are always kept, since simplifyCurve judges only the points between them. It needs
    // n to be at least 1, which the return above ensures.
    keep.front() = keep.back() = true;
    simplifyCurve (curve, 0, n - 1, settings.curveToleranceCents / 100.0, keep);
    for (int i = 0; i < n; ++i)
        if (keep[(size_t) i])
            note.pitchPoints.push_back (curve[(size_t) i]);

    auto& kept = note.pitchPoints;
    const int k = (int) kept.size();
    // With only two points left the curve stays a straight line.
    if (! settings.fitHandles || k < 3)
        return note;

    for (int i = 0; i < k; ++i)
    {
        // The slope at a point runs through its two neighbours; at the ends the point stands in
        // for the missing one.
        const auto& prev = kept[(size_t) std::max (0, i - 1)];
        const auto& next = kept[(size_t) std::min (k - 1, i + 1)];
        const double dt = next.time - prev.time;
        const double slope = dt > 1e-12 ? (next.value - prev.value) / dt : 0.0;
        auto& q = kept[(size_t) i];
        // Handles reach a third of the way to the neighbour along the slope. For times 0, 0.25, 1
        // and values 0, 1, 2 the middle slope is 2, so the outgoing handle is 0.25 wide and 0.5
        // high. Only times and values of neighbours are read, so writing the handles in the same
        // loop does no harm.
        const double inX = i > 0 ? -(q.time - kept[(size_t) i - 1].time) / 3.0 : 0.0;
        const double outX = i < k - 1 ? (kept[(size_t) i + 1].time - q.time) / 3.0 : 0.0;
        q.handleInX = inX;
        q.handleInY = inX * slope;
        q.handleOutX = outX;
        q.handleOutY = outX * slope;
    }

    // Where the smooth curve strays from what was measured, that span stays straight.
    const double tolerance = settings.handleToleranceCents / 100.0;
    for (int i = 0; i + 1 < k; ++i)
    {
        auto& a = kept[(size_t) i];
        auto& b = kept[(size_t) i + 1];
        const double width = b.time - a.time;
        double worst = 0.0;
        // Tests against the full curve, including the points that were simplified away.
        for (const auto& q : curve)
        {
            if (q.time < a.time || q.time > b.time)
                continue;
            // With both handles at a third of the span, time runs evenly with the Bezier
            // parameter, so the fraction of the span can be used as the parameter directly.
            const double f = width > 1e-12 ? (q.time - a.time) / width : 0.0;
            const double u = 1.0 - f;
            const double bez = u * u * u * a.value + 3.0 * u * u * f * (a.value + a.handleOutY)
                               + 3.0 * u * f * f * (b.value + b.handleInY) + f * f * f * b.value;
            worst = std::max (worst, std::abs (bez - q.value));
        }
        if (worst > tolerance)
        {
            // Clears just the two handles that face this span; those on the other side of a and b
            // belong to the neighbouring spans.
            a.handleOutX = a.handleOutY = 0.0;
            b.handleInX = b.handleInY = 0.0;
        }
    }
    return note;
}

//==================================================================================================
std::vector<DetectedNote> extractNotesFromSpectrogram (const AudioToNotesInput& input, const AudioToNotesSettings& settings,
                                                       const std::atomic<bool>* stopFlag,
                                                       const std::function<void (float)>& progress)
{
    // Without a matrix or columns there is nothing to scan, and the statistics below need at least
    // one column.
    if (input.magnitudes == nullptr || input.columnCount <= 0)
        return {};

    const AnalysisContext ctx (input, settings);
    const int C = input.columnCount;
    const double rps = input.rowsPerSemitone;
    // Asked once per column and once per finished track. A stop returns an empty list, not the
    // notes found so far.
    const auto stopped = [stopFlag] { return stopFlag != nullptr && stopFlag->load (std::memory_order_acquire); };
    const auto report = [&progress] (float v) { if (progress) progress (v); };

    std::vector<double> flatness ((size_t) C);
    for (int c = 0; c < C; ++c)
        flatness[(size_t) c] = ctx.spectralFlatness (c);

    // Quiet columns count less, but a run of clearly pitched columns keeps at least half weight.
    std::vector<float> weight;
    // Without column peaks the weight list stays empty, which is read as weight 1 for every
    // column.
    if (input.columnPeaks != nullptr)
    {
        std::vector<float> sorted (input.columnPeaks, input.columnPeaks + C);
        std::sort (sorted.begin(), sorted.end());
        // The 95th percentile rather than the maximum, so a few very loud columns do not set the
        // level. With 200 columns it is entry 189 of the sorted list.
        const float p95 = sorted[(size_t) (C - 1) * 95 / 100];
        // Columns at an eighth of that level or louder count fully. The lower bound avoids a
        // division by zero for silent input.
        const float O = std::max (1e-12f, p95 * 0.125f);
        weight.resize ((size_t) C);
        std::vector<bool> voiced ((size_t) C);
        for (int c = 0; c < C; ++c)
        {
            const float r = std::min (1.0f, input.columnPeaks[c] / O);
            // Squared, so quiet columns fall off quickly: half the reference level weighs 0.25.
            weight[(size_t) c] = r * r;
            // Clearly pitched means less than half the permitted flatness and a peak above 0.3
            // percent of the 95th percentile.
            voiced[(size_t) c] = flatness[(size_t) c] < settings.maxFlatness * 0.5 && input.columnPeaks[c] > p95 * 0.003f;
        }
        auto smoothed = voiced;
        // Majority of three: a lone voiced column disappears and a one-column hole is closed. It
        // reads voiced and writes smoothed so that results do not feed into later ones.
        for (int c = 1; c < C - 1; ++c)
            smoothed[(size_t) c] = (int) voiced[(size_t) c - 1] + (int) voiced[(size_t) c] + (int) voiced[(size_t) c + 1] >= 2;
        const int minRun = std::max (3, ctx.minNoteColumns / 2);
        for (int c = 0; c < C;)
        {
            if (! smoothed[(size_t) c])
            {
                ++c;
                continue;
            }
            int end = c;
            while (end < C && smoothed[(size_t) end])
                ++end;
            // Raises weights to 0.5 but never lowers one, so a loud column keeps its full weight.
            if (end - c >= minRun)
                for (int i = c; i < end; ++i)
                    weight[(size_t) i] = std::max (0.5f, weight[(size_t) i]);
            c = end;
        }
    }

    std::vector<PitchTrack> active, finished;
    std::vector<Pick> picks;
    // Tells whether P could be the second harmonic of a tone an octave lower. That lower row must
    // have enough salience and a magnitude of its own, and its third harmonic must be present,
    // since P's own harmonics do not fall there. A third harmonic beyond the top of the matrix
    // cannot be tested and counts as present.
    const auto octaveAmbiguous = [&] (int c, double P, double S)
    {
        const double L = P - 12.0 * rps;
        if (L < 0.0 || ctx.harmonicSalience (c, L) <= S * settings.subOctaveRatio
            || ctx.sampleMagnitude (c, L) <= settings.peakThreshold * 0.5f)
            return false;
        const double third = L + kTwelfthRows * rps;
        return third >= input.rows - 1 || ctx.sampleMagnitude (c, third) > settings.peakThreshold * 0.5f;
    };
    // Applied when a track ends and again after the last column; a track that fails is dropped.
    const auto finishes = [&] (const PitchTrack& t) { return t.confirmed && (int) t.pitches.size() >= ctx.minNoteColumns; };

    // The strongest clean candidate; an octave-ambiguous one only when no clean one comes near it.
    const auto pickMonoPitch = [&] (int c, float w, const std::vector<SpectralPeak>& candidates)
    {
        int clean = -1, ambiguous = -1;
        double cleanS = 0.0, ambiguousS = 0.0;
        for (int i = 0; i < (int) candidates.size(); ++i)
        {
            const double P = candidates[(size_t) i].position;
            const double S = ctx.harmonicSalience (c, P) * w;
            if (S < settings.minSalience)
                continue;
            if (octaveAmbiguous (c, P, S))
            {
                if (ambiguous < 0 || S > ambiguousS)
                    ambiguous = i, ambiguousS = S;
            }
            else if (clean < 0 || S > cleanS)
                clean = i, cleanS = S;
        }
        int chosen = clean;
        double chosenS = cleanS;
        // The ambiguous candidate wins without a clean one, or when the clean one has less than
        // 0.4 of its salience: 0.1 against 0.3 loses, 0.2 against 0.3 stays.
        if (ambiguous >= 0 && (clean < 0 || cleanS < 0.4 * ambiguousS))
            chosen = ambiguous, chosenS = ambiguousS;
        // Rows become note numbers by dividing by the rows per semitone and adding the lowest
        // note.
        if (chosen >= 0)
            picks.push_back ({ candidates[(size_t) chosen].position / rps + input.lowestNote, (float) chosenS });
    };

    // Up to maxVoices strongest candidates, each one excluding its harmonics from the next rounds.
    const auto pickPolyPitches = [&] (int c, float w, const std::vector<SpectralPeak>& candidates)
    {
        std::vector<bool> excluded (candidates.size(), false);
        for (int round = 0; round < settings.maxVoices; ++round)
        {
            int best = -1;
            // Starting at the minimum makes the strict comparison below double as the salience
            // test.
            double bestS = settings.minSalience;
            for (int i = 0; i < (int) candidates.size(); ++i)
            {
                if (excluded[(size_t) i])
                    continue;
                const double P = candidates[(size_t) i].position;
                const double S = ctx.harmonicSalience (c, P) * w;
                if (S > bestS && ! octaveAmbiguous (c, P, S))
                    best = i, bestS = S;
            }
            if (best < 0)
                break;
            const double P = candidates[(size_t) best].position;
            picks.push_back ({ P / rps + input.lowestNote, (float) bestS });
            // Cents to rows: 50 cents at 4 rows per semitone are 2 rows.
            const double reach = settings.exclusionCents / 100.0 * rps;
            for (size_t i = 0; i < candidates.size(); ++i)
                for (const double offset : ctx.harmonicOffsets)
                    if (std::abs (candidates[i].position - (P + offset)) < reach)
                        excluded[i] = true;
        }
    };

    // Follow the picks with the tracks.
    const auto updatePitchTracks = [&] (int c)
    {
        // Marks picks that a track has claimed, so two tracks cannot follow the same one. Tracks
        // choose in the order they were started.
        std::vector<bool> taken (picks.size(), false);
        for (auto& track : active)
        {
            // The permitted jump grows with the columns missed: 100 cents after a gap of 2 allow
            // up to 3 semitones.
            const double allowed = settings.maxJumpCents / 100.0 * (track.gap + 1);
            const double last = track.pitches.back();
            int nearest = -1;
            double nearestDistance = 0.0;
            for (int i = 0; i < (int) picks.size(); ++i)
            {
                const double d = std::abs (picks[(size_t) i].pitch - last);
                if (! taken[(size_t) i] && d < allowed && (nearest < 0 || d < nearestDistance))
                    nearest = i, nearestDistance = d;
            }
            if (nearest < 0)
            {
                // Nothing is appended during a gap; the columns are filled in once the track is
                // found again. A track that ends in a gap therefore stops at its last match.
                ++track.gap;
                continue;
            }
            taken[(size_t) nearest] = true;
            const auto& pick = picks[(size_t) nearest];
            // Fills the gap along a straight line so that entry j stays at column startColumn + j.
            // From 60 to 63 over a gap of 2 this adds 61 and 62. Their salience of 0 marks them as
            // not measured.
            for (int j = 1; j <= track.gap; ++j)
            {
                track.pitches.push_back (last + (pick.pitch - last) * j / (track.gap + 1));
                track.saliences.push_back (0.0f);
            }
            track.gap = 0;
            track.pitches.push_back (pick.pitch);
            track.saliences.push_back (pick.salience);
            // Counts real matches, not the filled columns.
            if (++track.matched >= settings.confirmFrames)
                track.confirmed = true;
        }
        // From the back, because erasing shifts the later entries down.
        for (int t = (int) active.size() - 1; t >= 0; --t)
            if (active[(size_t) t].gap > ctx.holdColumns)
            {
                if (finishes (active[(size_t) t]))
                    finished.push_back (std::move (active[(size_t) t]));
                active.erase (active.begin() + t);
            }
        for (size_t i = 0; i < picks.size(); ++i)
        {
            // One pitch at a time in mono mode: a new track waits until the active one has ended.
            if (taken[i] || picks[i].salience < settings.minSalience * 1.5f || (settings.monoMode && ! active.empty()))
                continue;
            // Starting a track takes 1.5 times the minimum salience, while continuing one does
            // not, so a note may fade without letting weak picks start new ones. New tracks join
            // after the matching above and meet their first comparison in the next column.
            PitchTrack track;
            track.startColumn = c;
            track.pitches = { picks[i].pitch };
            track.saliences = { picks[i].salience };
            track.matched = 1;
            active.push_back (std::move (track));
        }
    };

    for (int c = 0; c < C; ++c)
    {
        if (stopped())
            return {};
        // The column scan accounts for the first 80 percent of the progress, the note building for
        // the rest.
        if (c % kProgressEveryColumns == 0)
            report ((float) c * 0.8f / (float) C);

        const float w = weight.empty() ? 1.0f : weight[(size_t) c];
        std::vector<SpectralPeak> candidates;
        // A column too quiet or too noisy yields no candidates. The tracks are still updated with
        // an empty pick list, so that their gaps grow and they can end.
        if ((weight.empty() || w > kMinLoudnessWeight) && flatness[(size_t) c] <= settings.maxFlatness)
            candidates = ctx.findSpectralPeaks (c);

        picks.clear();
        if (settings.monoMode)
            pickMonoPitch (c, w, candidates);
        else
            pickPolyPitches (c, w, candidates);
        updatePitchTracks (c);
    }
    // Tracks still running at the last column have not passed through the gap test that finishes
    // the others.
    for (auto& track : active)
        if (finishes (track))
            finished.push_back (std::move (track));

    std::vector<DetectedNote> notes;
    for (size_t t = 0; t < finished.size(); ++t)
    {
        if (stopped())
            return {};
        auto& track = finished[t];

        // A track that sits an octave off its true pitch finds far more energy along the shifted line.
        const auto score = [&] (double shift)
        {
            double sum = 0.0;
            int count = 0;
            for (size_t j = 0; j < track.pitches.size(); ++j)
            {
                const double pos = (track.pitches[j] + shift - input.lowestNote) * rps;
                // Columns where the shifted line leaves the matrix are left out of the mean and do
                // not count as silence.
                if (pos >= 0.0 && pos < input.rows)
                {
                    sum += ctx.sampleMagnitude (track.startColumn + (int) j, pos);
                    ++count;
                }
            }
            return count > 0 ? sum / count : 0.0;
        };
        const double s0 = score (0.0);
        double best = s0, bestShift = 0.0;
        for (const double shift : { -12.0, 12.0 })
            if (const double s = score (shift); s > best)
                best = s, bestShift = shift;
        // The winner also has to exceed the peak threshold, so that near silence cannot move a
        // track. A mean of 0.17 against 0.1 shifts it, 0.15 does not. The whole track moves,
        // before it is cut into segments.
        if (bestShift != 0.0 && best > s0 * kOctaveShiftMargin && best > settings.peakThreshold)
            for (auto& pitch : track.pitches)
                pitch += bestShift;

        for (const auto& segment : ctx.splitTrackIntoSegments (track))
        {
            const auto matched = std::count_if (segment.saliences.begin(), segment.saliences.end(), [] (float s) { return s > 0.0f; });
            // At least half of the columns must have been measured and not bridged: 4 of 8 pass, 3
            // of 8 do not.
            if (2 * (size_t) matched >= segment.pitches.size())
                notes.push_back (ctx.buildDetectedNote (segment));
        }
        report (0.8f + 0.2f * (float) (t + 1) / (float) finished.size());
    }

    if (! notes.empty())
    {
        std::vector<double> loudness;
        for (const auto& note : notes)
            loudness.push_back (note.loudness);
        std::sort (loudness.begin(), loudness.end());
        const size_t n = loudness.size();
        // Velocities are relative to the notes found: the 5th percentile of loudness maps to the
        // lowest velocity and the 95th to the highest, so single extremes do not stretch the
        // scale. With 10 notes these are entries 0 and 9.
        const double q05 = loudness[(size_t) std::floor (n * 0.05)];
        const double q95 = loudness[std::min ((size_t) std::floor (n * 0.95), n - 1)];
        for (auto& note : notes)
        {
            // The small minimum distance avoids a division by zero when all notes are equally
            // loud; they then get the lowest velocity, as does a single note.
            const double t = std::clamp ((note.loudness - q05) / (std::max (q05 + 1e-6, q95) - q05), 0.0, 1.0);
            note.velocity = settings.velocityMin + roundHalfAway (t * (settings.velocityMax - settings.velocityMin));
        }
    }
    // Tracks were collected in the order they ended, so the notes have to be put in order of their
    // start.
    std::stable_sort (notes.begin(), notes.end(), [] (const DetectedNote& a, const DetectedNote& b) { return a.startBeat < b.startBeat; });
    report (1.0f);
    return notes;
}

//==================================================================================================
AudioToNotesInput makeAudioToNotesInput (const std::vector<float>& magnitudes, const std::vector<float>& columnPeaks,
                                         int columnCount, double startBeat, double endBeat, double tempo)
{
    // The input keeps pointers into the two vectors, so both must outlive it and must not be
    // resized while it is in use.
    AudioToNotesInput input;
    input.magnitudes = magnitudes.empty() ? nullptr : magnitudes.data();
    input.columnPeaks = columnPeaks.empty() ? nullptr : columnPeaks.data();
    // A matrix shorter than its column count would be read past its end.
    input.columnCount = std::min (columnCount, (int) (magnitudes.size() / (size_t) input.rows));
    // A peak list that is too short is ignored altogether, which gives every column the same
    // weight.
    if (input.columnPeaks != nullptr && columnPeaks.size() < (size_t) input.columnCount)
        input.columnPeaks = nullptr;
    input.startBeat = startBeat;
    input.endBeat = endBeat;
    input.tempo = tempo;
    return input;
}

std::vector<DetectedNote> traceNotesAlongPath (const AudioToNotesInput& input, const AudioToNotesSettings& settings,
                                               std::vector<TracePoint> path, double width)
{
    if (input.magnitudes == nullptr || input.columnCount <= 0 || path.size() < 2)
        return {};
    const AnalysisContext ctx (input, settings);
    // The path is a copy, so sorting leaves the caller's points alone. Points with equal x keep
    // their order.
    std::stable_sort (path.begin(), path.end(), [] (const TracePoint& a, const TracePoint& b) { return a.x < b.x; });

    // A path wholly beside the scanned columns traces nothing (clamping would trace an end column).
    if (path.back().x < 0.0 || path.front().x > input.columnCount - 1)
        return {};
    // Takes the whole columns within the path: from 3.2 to 7.8 these are 4 to 7. A path from 3.2
    // to 3.8 contains none and returns nothing below.
    const int first = std::clamp ((int) std::ceil (path.front().x), 0, input.columnCount - 1);
    const int last = std::clamp ((int) std::floor (path.back().x), 0, input.columnCount - 1);
    if (last < first)
        return {};

    // Height of the path at column x by linear interpolation, held constant beyond the ends. On a
    // practically vertical piece the first point's height is used instead of dividing by almost
    // zero.
    const auto pathAt = [&path] (double x)
    {
        if (x <= path.front().x)
            return path.front().y;
        if (x >= path.back().x)
            return path.back().y;
        for (size_t k = 1; k < path.size(); ++k)
            if (x <= path[k].x)
            {
                const auto& a = path[k - 1];
                const auto& b = path[k];
                const double dx = b.x - a.x;
                return dx > 1e-9 ? a.y + (b.y - a.y) * (x - a.x) / dx : a.y;
            }
        return path.back().y;
    };

    PitchTrack track;
    track.startColumn = first;
    track.confirmed = true;
    bool hasPrevious = false;
    double previous = 0.0;
    const double jump = settings.maxJumpCents / 100.0;
    for (int i = first; i <= last; ++i)
    {
        const double e = pathAt (i);
        double pitch = 0.0, salience = 0.0, bestG = -1.0;
        bool found = false;
        // In a column as flat as noise no peak is looked for, and the pitch follows the path
        // further down.
        if (ctx.spectralFlatness (i) <= settings.maxFlatness)
            for (const auto& peak : ctx.findSpectralPeaks (i))
            {
                const double D = peak.position / input.rowsPerSemitone + input.lowestNote;
                // width is in semitones to either side of the path.
                if (std::abs (D - e) > width)
                    continue;
                const double E = ctx.harmonicSalience (i, peak.position);
                // Less than a third of the usual minimum is enough here, because the path already
                // tells where to look.
                if (E < settings.minSalience * 0.3)
                    continue;
                // Favours peaks near the path: half the width away the salience counts about 0.61,
                // at the full width about 0.14. The next factor does the same for closeness to the
                // previous pitch, with 0.61 at one full jump. G only ranks the peaks; the salience
                // stored is E.
                double G = std::exp (-2.0 * std::pow ((D - e) / width, 2.0)) * E;
                if (hasPrevious)
                    G *= std::exp (-0.5 * std::pow ((D - previous) / jump, 2.0));
                if (! found || G > bestG)
                    found = true, bestG = G, pitch = D, salience = E;
            }
        // Without a peak the pitch moves as the path does and keeps its distance from it: after
        // 60.2, a path rising from 60 to 60.5 gives 60.7. In the first column the path itself is
        // used. The salience stays 0.
        if (! found)
            pitch = hasPrevious ? e - pathAt (std::max (first, i - 1)) + previous : e;
        // Every column adds one entry, found or not, so that entries and columns stay aligned for
        // the segmentation.
        track.pitches.push_back (pitch);
        track.saliences.push_back ((float) salience);
        previous = pitch;
        hasPrevious = true;
    }

    std::vector<DetectedNote> notes;
    for (const auto& segment : ctx.splitTrackIntoSegments (track))
    {
        auto note = ctx.buildDetectedNote (segment);
        // Velocity follows absolute loudness here, since a few traced notes give no useful
        // percentiles: a loudness of 0.25 lands halfway, and 0.5 or more gives the highest
        // velocity.
        note.velocity = settings.velocityMin
                        + roundHalfAway (std::clamp (2.0 * note.loudness, 0.0, 1.0) * (settings.velocityMax - settings.velocityMin));
        notes.push_back (std::move (note));
    }
    return notes;
}

std::vector<NoteData> audioNotesToNotes (const std::vector<DetectedNote>& detectedNotes, bool ghosted)
{
    std::vector<NoteData> notes;
    notes.reserve (detectedNotes.size());
    for (const auto& detected : detectedNotes)
    {
        NoteData note;
        note.noteNumber = detected.noteNumber;
        note.startBeat = detected.startBeat;
        note.lengthBeats = detected.lengthBeats;
        note.velocity = detected.velocity;
        note.ghosted = ghosted;
        if (detected.loudness < kDoubtfulLoudness)
        {
            note.hasCustomColours = true;
            note.colourA = kDoubtfulColourA;
            note.colourB = kDoubtfulColourB;
        }
        for (const auto& p : detected.pitchPoints)
        {
            PitchPoint point (p.time, p.value);
            // Points without handles keep what the PitchPoint constructor set.
            if (p.hasHandles())
            {
                point.handleInX = p.handleInX;
                point.handleInY = p.handleInY;
                point.handleOutX = p.handleOutX;
                point.handleOutY = p.handleOutY;
            }
            note.pitchPoints.push_back (point);
        }
        note.ensurePressureCurve();
        note.ensureSlideCurve();
        note.ensurePanCurve();
        notes.push_back (std::move (note));
    }
    return notes;
}
