// PianoRollEditor: printing analysed voice frames as notes. Segments by gate and re-attack, a held
// and optionally auto-tuned pitch track per segment, the note number from a robust median, the
// velocity from level and onset, renote splits, and the reduced pitch and expression curves.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "settings/UserSettings.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
constexpr float kStartConfidence = 0.4f;
// 0.32, below the start threshold on purpose: a note that has begun survives a confidence that
// wavers around 0.4 instead of breaking into pieces.
constexpr float kContinueConfidence = kStartConfidence * 0.8f;
constexpr float kLowestPitch = 20.0f, kHighestPitch = 120.0f;
constexpr double kGapSeconds = 0.12, kMinNoteSeconds = 0.08;
// The decay is applied once per frame, so the peak's fall in real time depends on the frame rate.
// The other three are ratios of levels, not decibels.
constexpr float kPeakDecay = 0.995f, kDipStart = 0.3f, kReattackOfPeak = 0.45f, kReattackOfDip = 2.5f;
constexpr double kMinLengthBeats = 0.01;
constexpr int kMaxPitchPoints = 64;
constexpr int kMinCurvePoints = 4, kMaxCurvePoints = 512;
constexpr int kAttackFillFrames = 7;
constexpr float kGlitchSemitonesPerSecond = 45.0f, kGlitchConfidence = 0.75f;
constexpr double kVelocityOnsetWindowMs = 120.0;

// Both bounds are exclusive. A pitch of 0 falls outside, so such a frame counts as unvoiced.
bool inPitchRange (float p) noexcept { return p > kLowestPitch && p < kHighestPitch; }

/** 0..1 over -34..-8 dB, 0 for silence. */
double levelCurve (float level) noexcept
{
    // Keeps zero out of the logarithm below. As a worked value, a level of 0.1 is -20 dB and gives
    // (-20 + 34) / 26, about 0.54.
    if (level < 0.0001f)
        return 0.0;
    const double db = std::max (-60.0, 20.0 * std::log10 ((double) level));
    return juce::jlimit (0.0, 1.0, (db + 34.0) / 26.0);
}

/** The scale note nearest to x within six semitones of round(x) (ties to the lower), else round(x). */
int nearestInScale (double x, std::uint16_t mask, int root) noexcept
{
    // Thirteen candidates around the rounded pitch cover all twelve pitch classes, so a mask with
    // at least one of its low twelve bits set always yields a scale note. With an empty mask
    // nothing matches and the plain rounding is returned.
    const int r = (int) std::lround (x);
    int best = r;
    double bestDistance = 1.0e9;
    for (int c = r - 6; c <= r + 6; ++c)
    {
        // Bit 0 of the mask is the root itself. The second modulo brings negative remainders back
        // into 0..11. With root 0 and a major scale, 61.4 finds 60 at distance 1.4 and 62 at 0.6,
        // and returns 62.
        const int pc = ((c - root) % 12 + 12) % 12;
        if ((mask >> pc & 1) == 0)
            continue;
        if (const double d = std::abs (c - x); d < bestDistance)
        {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

/** Ramer-Douglas-Peucker on the values; returns the kept indices in order. */
std::vector<int> reduceCurve (const std::vector<PitchPoint>& pts, double tolerance)
{
    // Works from an explicit stack of index ranges instead of recursion. The points must be in
    // time order. The distance is the vertical one, in units of the value, so the tolerance does
    // not depend on how long the curve is.
    const int n = (int) pts.size();
    if (n < 2)
        return n == 1 ? std::vector<int> { 0 } : std::vector<int> {};
    std::vector<char> keep ((size_t) n, 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<int, int>> ranges { { 0, n - 1 } };
    while (! ranges.empty())
    {
        const auto [f, l] = ranges.back();
        ranges.pop_back();
        if (l - f < 2)
            continue;
        const double dt = pts[(size_t) l].time - pts[(size_t) f].time;
        int farthest = -1;
        double farthestDistance = -1.0;
        for (int i = f + 1; i < l; ++i)
        {
            // Points that share practically the same time have no slope, so the range is measured
            // against its first value instead of dividing by zero.
            const double line = dt > 1e-9 ? pts[(size_t) f].value + (pts[(size_t) l].value - pts[(size_t) f].value) * (pts[(size_t) i].time - pts[(size_t) f].time) / dt
                                          : pts[(size_t) f].value;
            if (const double d = std::abs (pts[(size_t) i].value - line); d > farthestDistance)
            {
                farthestDistance = d;
                farthest = i;
            }
        }
        // Splitting at the farthest point leaves two shorter ranges that share it, so the loop
        // ends. For values 0, 0.5, 0 at even times and a tolerance of 0.1, the middle point lies
        // 0.5 off the line and is kept.
        if (farthestDistance > tolerance)
        {
            keep[(size_t) farthest] = 1;
            ranges.push_back ({ farthest, l });
            ranges.push_back ({ f, farthest });
        }
    }
    std::vector<int> kept;
    for (int i = 0; i < n; ++i)
        if (keep[(size_t) i])
            kept.push_back (i);
    return kept;
}

// Takes the vector by value because nth_element reorders it, and the caller's values stay in time
// order. Entries before from are left out of the selection; at must lie between from and the last
// index.
template <typename T>
T middleOf (std::vector<T> values, size_t from, size_t at)
{
    std::nth_element (values.begin() + (std::ptrdiff_t) from, values.begin() + (std::ptrdiff_t) at, values.end());
    return values[at];
}
} // namespace

// Used for the renote pieces only. With key snapping off or an empty mask it rounds to the nearest
// semitone, so both cases are chromatic.
int RollCoreSteps::snapTakeNote (double pitch, std::uint16_t tuneScaleMask, int tuneKeyRoot) const noexcept
{
    if (roll.takePrint.takeRenote.noteSnapKey && tuneScaleMask != 0)
        return nearestInScale (pitch, tuneScaleMask, tuneKeyRoot);
    return (int) std::lround (pitch);
}

// Finds all segments first and touches the sequence only when there is at least one. Returns the
// number of segments that became notes; the extra notes of a renote split are not counted. Fewer
// than four frames, or frames whose beats never advance, give 0.
int PianoRollEditor::placeVoiceTakeNotes (const std::vector<VoiceFrameIn>& frames, float gateOn, float gateOff,
                                          float autoTuneAmount, float retuneMs, bool flatNotes, int transpose,
                                          float velLookaheadMs, std::uint16_t tuneScaleMask, int tuneKeyRoot,
                                          TakeRouteFunction pressureFn, TakeRouteFunction slideFn, TakeRouteFunction panFn,
                                          float velocityFloorDb, float velocityCeilingDb)
{
    const int n = (int) frames.size();
    if (n < 4)
        return 0;
    // The first positive distance between neighbouring frames stands for the whole take, so the
    // frames are expected to be evenly spaced. The negated test below also turns away a NaN.
    double dt = 0.0;
    for (int i = 1; i < n && dt <= 0.0; ++i)
        dt = frames[(size_t) i].beat - frames[(size_t) i - 1].beat;
    if (! (dt > 0.0))
        return 0;

    const double tempoValue = tempoSource != nullptr ? tempoSource->load (std::memory_order_acquire) : 0.0;
    // Without a tempo source, or with a tempo of 0, 120 BPM is assumed. At 120 BPM and 0.02 beats
    // per frame, a frame lasts 10 ms, the gap is 12 frames and the shortest note 8 frames. A short
    // take lowers that minimum to a third of its frames, but not below 2.
    const double beatsPerSecond = (tempoValue > 0.0 ? tempoValue : 120.0) / 60.0;
    const double periodSeconds = dt / beatsPerSecond, periodMs = periodSeconds * 1000.0;
    const int gapFrames = std::max (1, (int) std::lround (kGapSeconds * beatsPerSecond / dt));
    const int minFrames = std::max (2, std::min (n / 3, (int) std::lround (kMinNoteSeconds * beatsPerSecond / dt)));

    const auto startsVoice = [gateOn] (const VoiceFrameIn& f)
    { return f.confidence >= kStartConfidence && f.peak >= gateOn && inPitchRange (f.pitch); };
    const auto continuesVoice = [gateOff] (const VoiceFrameIn& f)
    { return f.confidence >= kContinueConfidence && f.peak >= gateOff && inPitchRange (f.pitch); };

    // Segmentation: gate with a hang-over, and a level dip followed by a re-attack splits.
    std::vector<std::pair<int, int>> segments;
    {
        // s is the first frame of the open segment, or -1 when none is open. lastVoiced marks
        // where it ends if the voice stops, so the hang-over frames are not added to the note.
        int s = -1, lastVoiced = -1, silentRun = 0, dipIndex = 0;
        float p = 0.0f, dipMin = 0.0f;
        bool inDip = false;
        const auto keep = [&] (int first, int lastInclusive)
        {
            // Callers pass an inclusive last frame, while segments are stored with an exclusive
            // end. Anything shorter than minFrames is dropped here.
            if (lastInclusive + 1 - first >= minFrames)
                segments.push_back ({ first, lastInclusive + 1 });
        };
        for (int i = 0; i < n; ++i)
        {
            const auto& f = frames[(size_t) i];
            const bool voiced = s >= 0 ? continuesVoice (f) : startsVoice (f);
            if (voiced && s < 0)
            {
                s = i;
                p = f.level;
                inDip = false;
            }
            else if (voiced)
            {
                p = std::max (p * kPeakDecay, f.level);
                if (! inDip)
                {
                    // The level is measured against a slowly decaying peak. After a peak near 0.5
                    // a dip starts below 0.15; if it bottoms out at 0.05, the re-attack must
                    // exceed the larger of 0.225 and 0.125.
                    if (f.level < p * kDipStart)
                    {
                        inDip = true;
                        dipMin = f.level;
                        dipIndex = i;
                    }
                }
                else
                {
                    if (f.level < dipMin)
                    {
                        dipMin = f.level;
                        dipIndex = i;
                    }
                    if (f.level > std::max (p * kReattackOfPeak, dipMin * kReattackOfDip))
                    {
                        // The old segment ends at the lowest frame of the dip and the new one
                        // starts at the re-attack. The rising frames between them belong to
                        // neither.
                        keep (s, dipIndex);
                        s = i;
                        p = f.level;
                        inDip = false;
                    }
                }
            }
            if (voiced)
            {
                lastVoiced = i;
                silentRun = 0;
            }
            else if (s >= 0 && ++silentRun > gapFrames)
            {
                keep (s, lastVoiced);
                s = -1;
            }
        }
        if (s >= 0)
            keep (s, lastVoiced);
    }
    // Returning before the undo snapshot keeps a take without notes from adding an undo step.
    if (segments.empty())
        return 0;

    auto& notes = *sequence;
    notes.pushUndoSnapshot();
    // Every way through the segment loop has to reach endBatch below, which is why unusable
    // segments are skipped with continue and not with a return.
    notes.beginBatch();

    // The share of the remaining correction applied per frame, from an exponential glide. With 10
    // ms frames and a retune time of 50 ms it is about 0.18. Times below 5 ms count as 5, which
    // also rules out a division by zero.
    const double retuneK = 1.0 - std::exp (-periodMs / std::max ((double) retuneMs, 5.0));
    const bool tune = autoTuneAmount > 0.001f;
    std::vector<std::int32_t> placedIds;
    std::vector<float> track, voicedValues;
    std::vector<PitchPoint> curve, pressure, slide, pan;
    struct Piece { int first, end, note; };
    std::vector<Piece> pieces;

    for (const auto& [a, b] : segments)
    {
        const int count = b - a;
        track.assign ((size_t) count, 0.0f);

        // Held pitch: weak upward jumps and lone outliers are not followed.
        float held = 0.0f, candidate = 0.0f, levelPeak = 0.0f;
        bool holding = false, firstCorrection = true;
        int agree = 0;
        double correction = 0.0;
        for (int j = a; j < b; ++j)
        {
            const auto& f = frames[(size_t) j];
            levelPeak = std::max (levelPeak * kPeakDecay, f.level);
            const bool strong = f.level >= levelPeak * 0.5f;
            // Unvoiced frames inside a segment repeat the held pitch. A 0 in the track means that
            // no pitch has been found yet, and the later steps skip such entries.
            float out = holding ? held : 0.0f;
            if (continuesVoice (f))
            {
                const float pitch = f.pitch;
                if (! holding)
                {
                    held = out = pitch;
                }
                else if (pitch > held + 1.5f && ! strong)
                {
                    out = held;
                }
                else if (std::abs (pitch - held) > 4.0f)
                {
                    // A jump of more than four semitones needs three strong frames, each within a
                    // semitone of the candidate before it. With 60 held and strong frames at 67,
                    // 67.2 and 67.1, the first two still give 60 and the third moves to 67.1.
                    if (agree > 0 && std::abs (pitch - candidate) < 1.0f && strong)
                    {
                        if (++agree >= 3)
                        {
                            held = out = pitch;
                            agree = 0;
                        }
                        else
                        {
                            candidate = pitch;
                            out = held;
                        }
                    }
                    else
                    {
                        candidate = pitch;
                        agree = strong ? 1 : 0;
                        out = held;
                    }
                }
                else
                {
                    // A weak frame may fall freely but rise by only 0.05 semitones, so a fading
                    // voice does not pull the note upwards.
                    held = strong ? pitch : std::min (held + 0.05f, pitch);
                    out = held;
                    agree = 0;
                }
                holding = true;
            }
            else
            {
                agree = 0;
            }

            if (tune && out > 0.0f)
            {
                // Only out is tuned; held stays the sung pitch, so the jump tests never compare
                // against a corrected value. The first correction applies at once and later ones
                // glide. At amount 0.5, a first pitch of 60.4 heading for 60 becomes 60.2.
                const double d = nearestInScale (out, tuneScaleMask, tuneKeyRoot) - (double) out;
                if (firstCorrection)
                {
                    correction = d;
                    firstCorrection = false;
                }
                else
                {
                    correction += retuneK * (d - correction);
                }
                out = (float) ((double) out + autoTuneAmount * correction);
            }
            track[(size_t) (j - a)] = out;
        }

        // Median of three over fully voiced neighbourhoods, from the values as they were.
        if (count >= 3)
        {
            // Reading from a copy keeps one filtered value from feeding the next. Of 60, 72 and 61
            // the middle frame becomes 61, so a single outlier vanishes.
            const auto before = track;
            for (int k = 1; k + 1 < count; ++k)
            {
                const float x = before[(size_t) k - 1], y = before[(size_t) k], z = before[(size_t) k + 1];
                if (x > 0.0f && y > 0.0f && z > 0.0f)
                    track[(size_t) k] = std::max (std::min (x, y), std::min (std::max (x, y), z));
            }
        }

        // Glitch guard: an unclear jump faster than the voice can move is held back.
        const float maxStep = (float) (periodSeconds * kGlitchSemitonesPerSecond);
        float prev = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            float& v = track[(size_t) k];
            if (v <= 0.0f)
                continue;
            // With 10 ms frames the limit is 0.45 semitones. prev stays at the last accepted
            // value, so a run of unclear frames is held until one comes back within reach or
            // reaches the confidence limit.
            if (prev > 0.0f && std::abs (v - prev) > maxStep && frames[(size_t) (a + k)].confidence < kGlitchConfidence)
                v = prev;
            else
                prev = v;
        }

        // Flattens the onset: in a segment of 20 frames the first seven take the value of the
        // eighth. Shorter segments use their last frame at the latest.
        if (const int m = std::min (kAttackFillFrames, count - 1); m > 0)
            std::fill (track.begin(), track.begin() + m, track[(size_t) m]);

        voicedValues.clear();
        // Only voiced frames vote on the note number; the held values that bridge gaps would
        // otherwise add weight to the pitch before the gap. Time order is kept because the onset
        // skip relies on it.
        for (int j = a; j < b; ++j)
            if (continuesVoice (frames[(size_t) j]))
                voicedValues.push_back (track[(size_t) (j - a)]);
        if (voicedValues.empty())
            continue;

        // The onset's scoop is left out of the median when the tail of the note settled elsewhere.
        size_t skip = 0;
        const size_t size = voicedValues.size();
        if (size >= 6)
        {
            const size_t tailStart = 2 * size / 3;
            std::vector<float> tail (voicedValues.begin() + (std::ptrdiff_t) tailStart, voicedValues.end());
            const float ref = middleOf (tail, 0, tail.size() / 2);
            // At most 45 percent of the values can be skipped, and at least three remain. With 20
            // values the tail is the last seven and the limit is 9; after skipping 4, index 12 is
            // the middle of what is left.
            const size_t limit = std::min (size - 3, 45 * size / 100);
            while (skip < limit && std::abs (voicedValues[skip] - ref) > 0.55f)
                ++skip;
        }
        const float median = middleOf (voicedValues, skip, (size + skip) / 2);
        const int noteNumber = (int) std::round (median);
        // The transposition goes into the placed note only. noteNumber stays untransposed, because
        // the pitch curve further down is measured from it against the sung track.
        int placed = juce::jlimit (0, 127, noteNumber + transpose);

        const double startBeat = frames[(size_t) a].beat;
        const double length = frames[(size_t) b - 1].beat + dt - startBeat;
        if (length < kMinLengthBeats)
            continue;

        pieces.clear();
        if (takePrint.takeRenote.enabled)
        {
            const float threshold = takePrint.takeRenote.renoteCents * 0.01f;
            const double step = takePrint.takeRenote.renoteStepBeats;
            // The pieces start from the note the segment begins on: the median leans on the tail,
            // which would split a stub of the later note off the segment's start.
            float last = median;
            for (int k = 0; k < count; ++k)
                if (track[(size_t) k] > 0.0f)
                {
                    last = track[(size_t) k];
                    break;
                }
            int cur = RollCoreSteps { *this }.snapTakeNote (last, tuneScaleMask, tuneKeyRoot), pieceStart = a, sinceSplit = 0;
            for (int j = a; j < b; ++j)
            {
                if (track[(size_t) (j - a)] > 0.0f)
                    last = track[(size_t) (j - a)];
                ++sinceSplit;
                bool allowed = true;
                // With a step set, a split may fall only on the first frame past a grid line. For
                // a step of 0.25, the frame at 0.26 after one at 0.24 qualifies. A change that
                // misses its chance waits for the next line.
                if (step > 0.0)
                    allowed = j > a && std::floor (frames[(size_t) j].beat / step) != std::floor (frames[(size_t) j - 1].beat / step);
                const int note = RollCoreSteps { *this }.snapTakeNote (last, tuneScaleMask, tuneKeyRoot);
                // The 0.2 margin keeps a pitch between two notes from flipping back and forth:
                // going from 60 to 61 needs more than 60.6. A threshold of 80 cents raises that to
                // 60.8.
                if (allowed && note != cur && sinceSplit >= 4 && std::abs (last - (float) cur) > std::abs (last - (float) note) + 0.2f
                    && std::abs (last - (float) cur) >= threshold)
                {
                    pieces.push_back ({ pieceStart, j, cur });
                    pieceStart = j;
                    cur = note;
                    sinceSplit = 0;
                }
            }
            // Closes the last piece, so the pieces cover the segment without gaps, and there is
            // one piece even when nothing was split. The first piece then replaces the median as
            // the source of the placed note.
            pieces.push_back ({ pieceStart, b, cur });
            placed = juce::jlimit (0, 127, pieces.front().note + transpose);
        }

        const auto id = notes.addNoteAt (placed, startBeat, length);
        placedIds.push_back (id);

        // Velocity from the level over the look-ahead and the onset strength just before the note.
        const int look = juce::jlimit (1, std::max (1, count), (int) std::ceil (velLookaheadMs / std::max (periodMs, 1.0)));
        float peakLevel = 0.0f, sum = 0.0f;
        for (int j = a; j < a + look; ++j)
        {
            peakLevel = std::max (peakLevel, frames[(size_t) j].level);
            sum += frames[(size_t) j].level;
        }
        const double blend = 0.65 * peakLevel + 0.35 * (sum / (float) look);
        double levelNorm = 0.0;
        if (blend >= 0.0001)
        {
            const double db = std::max (-60.0, 20.0 * std::log10 (blend));
            // The divisor is at least 1 dB, so equal floor and ceiling values do not divide by
            // zero.
            levelNorm = juce::jlimit (0.0, 1.0, (db - velocityFloorDb) / std::max ((double) velocityCeilingDb - velocityFloorDb, 1.0));
        }
        const int pre = std::max (1, (int) std::ceil (kVelocityOnsetWindowMs / std::max (periodMs, 1.0)));
        float onset = 0.0f;
        for (int j = std::max (0, a - pre); j < a; ++j)
            onset = std::max (onset, frames[(size_t) j].punch);
        const double onsetNorm = onset > 0.0f ? onset * 0.65 + 0.35 : 0.0;
        // The stronger of the two measures wins, and the result spans 25 to 127: 0.5 gives 76. Any
        // onset above zero counts for at least 0.35, which is a velocity of 60 or more.
        const int velocity = juce::jlimit (25, 127, (int) (std::max (onsetNorm, levelNorm) * 102.0 + 25.0));
        notes.setNoteVelocity (id, velocity);

        if (pieces.size() > 1)
        {
            // A structured binding cannot be captured before C++20 (clang refuses it).
            const int segmentEnd = b;
            const auto pieceLength = [&] (const Piece& piece)
            {
                double end = frames[(size_t) piece.end - 1].beat + dt;
                // Legato lets a piece overlap the next by one frame. The last piece has no
                // follower within the segment and keeps its length.
                if (takePrint.takeRenote.renoteLegato && piece.end < segmentEnd)
                    end += dt;
                return std::max (kMinLengthBeats, end - frames[(size_t) piece.first].beat);
            };
            // The note was added with the length of the whole segment, so it is cut back to its
            // first piece before the others are added.
            notes.setNoteLength (id, pieceLength (pieces.front()));
            for (size_t k = 1; k < pieces.size(); ++k)
            {
                const auto& piece = pieces[k];
                const auto extra = notes.addNoteAt (juce::jlimit (0, 127, piece.note + transpose), frames[(size_t) piece.first].beat,
                                                    pieceLength (piece));
                notes.setNoteVelocity (extra, velocity);
                notes.setPitchPoints (extra, {});
                notes.setPressurePoints (extra, {});
                notes.setSlidePoints (extra, {});
            }
        }

        notes.setPitchPoints (id, {});
        // Runs from 0 to 1 over the segment. The last frame lands one frame short of 1, since
        // length includes that frame's own duration; this is why the curves get a closing point at
        // 1.
        const auto timeOf = [&] (int j) { return juce::jlimit (0.0, 1.0, (frames[(size_t) j].beat - startBeat) / length); };

        if (! flatNotes && ! takePrint.takeRenote.enabled)
        {
            curve.clear();
            float last = median;
            for (int j = a; j < b; ++j)
            {
                if (track[(size_t) (j - a)] > 0.0f)
                    last = track[(size_t) (j - a)];
                // Stored in semitones relative to noteNumber. Frames before the first pitch use
                // the median.
                curve.emplace_back (timeOf (j), (double) last - noteNumber);
            }
            if (curve.back().time < 1.0)
                curve.emplace_back (1.0, curve.back().value);
            const auto kept = reduceCurve (curve, takePrint.pitchCurveTolerance);
            std::vector<PitchPoint> points;
            const int keptCount = (int) kept.size();
            const int stored = std::min (keptCount, kMaxPitchPoints);
            for (int i = 0; i < stored; ++i)
            {
                // Thins evenly when too many points are left, and keeps both ends: with 100 kept
                // points, i = 0 picks 0 and i = 63 picks 99.
                const int index = keptCount > kMaxPitchPoints ? i * (keptCount - 1) / (kMaxPitchPoints - 1) : i;
                points.push_back (curve[(size_t) kept[(size_t) index]]);
            }
            notes.setPitchPoints (id, points);
        }

        // Expression curves run over the whole segment.
        const auto curveStep = [&] (int pointsPerBeat)
        {
            const int ppb = pointsPerBeat > 0 ? pointsPerBeat : takePrint.printPointsPerBeat;
            // A two-beat segment at 16 points per beat asks for 32 points; with 200 frames the
            // integer division gives a step of 6. A setting of 0 or less falls back to the general
            // print density.
            const int points = juce::jlimit (kMinCurvePoints, kMaxCurvePoints, (int) std::ceil (ppb * length));
            return std::max (1, count / points);
        };
        const int pressureStep = curveStep (takePrint.pressurePointsPerBeat), slideStep = curveStep (takePrint.slidePointsPerBeat),
                  panStep = curveStep (takePrint.panPointsPerBeat);
        const int loopStep = std::max (1, std::min ({ pressureStep, slideStep, panStep }));
        pressure.clear();
        slide.clear();
        pan.clear();
        for (int j = a; j < b; j += loopStep)
        {
            const int k = j - a;
            const auto& f = frames[(size_t) j];
            // Offset 0 passes each of the step tests, so slide and pressure always start with a
            // point at time 0. Without a routing function, slide follows brightness and pressure
            // follows the level, while pan gets no curve.
            if (k % slideStep == 0)
                slide.emplace_back (timeOf (j), juce::jlimit (0.0, 1.0, (double) (slideFn ? slideFn (f) : f.brightness)));
            if (k % pressureStep == 0)
                pressure.emplace_back (timeOf (j), juce::jlimit (0.0, 1.0, pressureFn ? (double) pressureFn (f) : levelCurve (f.level)));
            if (panFn && k % panStep == 0)
                pan.emplace_back (timeOf (j), juce::jlimit (0.0, 1.0, (double) panFn (f)));
        }
        if (! pressure.empty() && ! slide.empty())
        {
            pressure.emplace_back (1.0, pressure.back().value);
            slide.emplace_back (1.0, slide.back().value);
        }
        notes.setSlidePoints (id, slide);
        notes.setPressurePoints (id, pressure);
        if (! pan.empty())
        {
            pan.emplace_back (1.0, pan.back().value);
            notes.setPanPoints (id, pan);
        }
    }
    notes.endBatch();

    if (! placedIds.empty())
    {
        // Polishing works on the one note per segment held in placedIds, and runs before the sync
        // so that the roll picks up the polished result.
        if (UserSettings::instance().getVoicePolishPass())
            for (const auto id : placedIds)
                RollNoteEditSteps { *this }.polishTakeNote (id, true, true);
        syncNotesFromModel();
        repaint();
    }
    return (int) placedIds.size();
}
