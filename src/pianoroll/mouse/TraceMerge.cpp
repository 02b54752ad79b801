// Mouse handling: the release of a spectrogram trace: the detected notes merged into one note whose
// curve is thinned by the Scan panel's smoothing and whose ends follow its quantize amount.
#include "pianoroll/mouse/TraceMerge.h"

#include <algorithm>
#include <cmath>

namespace
{
// Floor for the merged span, which mergeTracedNotes divides by: notes of zero length would
// otherwise give a division by zero.
constexpr double kShortestSpan = 0.01;
constexpr double kShortestNote = 0.01, kFallbackLength = 0.25;
} // namespace

DetectedNote mergeTracedNotes (std::vector<DetectedNote> notes)
{
    if (notes.empty())
        return {};

    // Stable, so of several notes with the same start the one detected first lends its pitch,
    // velocity and loudness.
    std::stable_sort (notes.begin(), notes.end(), [] (const DetectedNote& a, const DetectedNote& b) { return a.startBeat < b.startBeat; });
    const auto& first = notes.front();
    double maxEnd = first.startBeat + first.lengthBeats;

    // The last note to start need not be the last to end, so each end is compared.
    for (const auto& n : notes)
        maxEnd = std::max (maxEnd, n.startBeat + n.lengthBeats);

    DetectedNote merged;
    merged.noteNumber = first.noteNumber;
    merged.velocity = first.velocity;
    merged.loudness = first.loudness;
    merged.startBeat = first.startBeat;
    merged.lengthBeats = std::max (kShortestSpan, maxEnd - first.startBeat);

    // With a merged span from beat 1 to 3 and first pitch 60, a point at time 0.5, value 0.1 of a
    // one-beat note 62 at beat 2 lands at time 0.75, value 2.1.
    for (const auto& n : notes)
        for (const auto& p : n.pitchPoints)
            merged.pitchPoints.emplace_back ((p.time * n.lengthBeats + n.startBeat - merged.startBeat) / merged.lengthBeats,
                                        p.value + (n.noteNumber - first.noteNumber));

    // Overlapping notes interleave their points, and thinTracedCurve interpolates along rising
    // times.
    std::stable_sort (merged.pitchPoints.begin(), merged.pitchPoints.end(), [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
    return merged;
}

std::vector<PitchPoint> thinTracedCurve (const std::vector<PitchPoint>& points, double tolerance)
{
    if (points.size() < 3)
        return points;

    std::vector<PitchPoint> kept { points.front() };

    for (size_t i = 1; i + 1 < points.size(); ++i)
    {
        const auto& last = kept.back();
        const auto& next = points[i + 1];
        // Points sharing one time would divide by zero, so the last kept value stands in. Between
        // (0, 0) and (0.5, 1), a point at 0.25 is predicted at 0.5; with tolerance 0.1, 0.55 is
        // dropped and 0.7 kept.
        const double predicted = next.time > last.time
                                     ? last.value + (next.value - last.value) * (points[i].time - last.time) / (next.time - last.time)
                                     : last.value;

        if (std::abs (points[i].value - predicted) > tolerance)
            kept.push_back (points[i]);
    }

    kept.push_back (points.back());
    return kept;
}

void pullTracedNoteToGrid (NoteData& note, double amount, const std::function<double (double)>& snap)
{
    const double start = note.startBeat, end = note.startBeat + note.lengthBeats;
    const double s = snap (start);
    double e = snap (end);

    if (e <= s)
        e = s + snap (kFallbackLength);

    // Start 1.1 and end 1.9, snapping to 1 and 2 at amount 0.5, give start 1.05 and length 0.9.
    const double newStart = start + (s - start) * amount;
    const double newLength = (end + (e - end) * amount) - newStart;
    note.startBeat = newStart;
    note.lengthBeats = newLength < kShortestNote ? kFallbackLength : newLength;
}
