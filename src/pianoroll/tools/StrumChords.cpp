// The strum's chord grouping, ordering and offsets.
#include "pianoroll/tools/StrumChords.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
// Spreads the onsets of selected chords. computeStrumTimings sorts the selected notes by start,
// splits them into chords where the gap between neighbours is large, orders each chord by the
// direction and gives its notes an offset between 0 and the amount. It changes nothing itself;
// strumChords writes its result to the sequence. Notes that stand alone get no entry and so keep
// their timing.
constexpr double kSmallestAmount = 0.001;
constexpr double kChordGapPerMedian = 3.5;
constexpr double kChordGapCeiling = 0.18;
constexpr double kChordGapFloor = 0.02;
constexpr double kMedianFloor = 1.0e-6;
constexpr double kShortestStrummedLength = 0.03125;

struct StrumChordNote
{
    int noteId;
    int noteNumber;
    double startBeat, lengthBeats;
};
} // namespace

// Joins 32 bits of `second` and the top 21 of `first` into a 53-bit integer, which a double holds
// exactly. Scaling by 2^-53 gives a value from 0 up to but not including 1.
double strumUniform (std::uint32_t first, std::uint32_t second) noexcept
{
    const std::uint64_t bits = (static_cast<std::uint64_t> (second) << 21) | (static_cast<std::uint64_t> (first) >> 11);
    return static_cast<double> (bits) * 0x1.0p-53;
}

std::vector<StrumNoteTiming> computeStrumTimings (const std::vector<NoteData>& notes, const std::set<int>& selectedIds,
                                                  const StrumSettings& settings)
{
    std::vector<StrumNoteTiming> timings;
    if (selectedIds.empty() || settings.amount < kSmallestAmount)
        return timings;

    std::vector<StrumChordNote> entries;
    for (const auto& n : notes)
        if (selectedIds.count (n.id) != 0)
            entries.push_back ({ n.id, n.noteNumber, n.startBeat, n.lengthBeats });
    if (entries.size() < 2)
        return timings;

    // The gaps and the chord split below compare neighbours, so they need start order. Equal
    // starts keep their order from `notes`.
    std::stable_sort (entries.begin(), entries.end(), [] (const StrumChordNote& a, const StrumChordNote& b) { return a.startBeat < b.startBeat; });

    std::vector<double> gaps;
    for (std::size_t i = 1; i < entries.size(); ++i)
        gaps.push_back (entries[i].startBeat - entries[i - 1].startBeat);
    std::sort (gaps.begin(), gaps.end());
    // Gaps of 0.01, 0.01 and 1.0 have the median 0.01 and a threshold of 0.035, so only the last
    // gap splits. A median of 0, as with exactly stacked chords, or one too wide falls back to
    // 0.18, and very tight playing is held at 0.02.
    const double median = gaps[gaps.size() / 2];
    double threshold = median > kMedianFloor && kChordGapPerMedian * median < kChordGapCeiling ? kChordGapPerMedian * median : kChordGapCeiling;
    threshold = std::max (threshold, kChordGapFloor);

    std::vector<std::vector<StrumChordNote>> chords { { entries.front() } };
    for (std::size_t i = 1; i < entries.size(); ++i)
    {
        // Measured from the previous note, not the chord's first, so a chord can be wider than the
        // threshold: at 0.18, onsets 0, 0.15 and 0.30 stay together.
        if (entries[i].startBeat - entries[i - 1].startBeat > threshold)
            chords.emplace_back();
        chords.back().push_back (entries[i]);
    }

    for (auto& chord : chords)
    {
        // Also keeps n - 1 below from being zero.
        if (chord.size() < 2)
            continue;

        if (settings.direction == strumUp)
            std::stable_sort (chord.begin(), chord.end(), [] (const StrumChordNote& a, const StrumChordNote& b) { return a.noteNumber < b.noteNumber; });
        else if (settings.direction == strumDown)
            std::stable_sort (chord.begin(), chord.end(), [] (const StrumChordNote& a, const StrumChordNote& b) { return a.noteNumber > b.noteNumber; });

        const auto chordStart = static_cast<std::int64_t> (std::trunc (chord.front().startBeat * 1000.0));
        // Each chord has its own engine, seeded from the setting plus its start in thousandths of
        // a beat: seed 7 at beat 4 gives 4007. Its random offsets therefore repeat from run to run
        // and do not depend on the other chords.
        std::mt19937 engine (static_cast<std::uint32_t> (static_cast<std::int64_t> (settings.seed) + chordStart));
        const auto n = chord.size();

        for (std::size_t i = 0; i < n; ++i)
        {
            double offset;
            if (settings.direction != strumUp && settings.direction != strumDown)
            {
                // Two separate statements fix the order of the draws, which function arguments
                // would leave open.
                const auto a = static_cast<std::uint32_t> (engine());
                const auto b = static_cast<std::uint32_t> (engine());
                offset = settings.amount * strumUniform (a, b);
            }
            else
            {
                double p = static_cast<double> (i) / static_cast<double> (n - 1);
                // The curve's values are shifted up by 1, so -1..0 covers the whole spread: -0.25
                // becomes 0.75 of the amount.
                if (! settings.timingCurve.empty())
                    p = std::clamp (pitchCurveValueAt (settings.timingCurve, p) + 1.0, 0.0, 1.0);
                offset = settings.amount * p;
            }

            const auto& note = chord[i];
            // Shortening by the offset holds the note's end: length 1 with offset 0.1 becomes 0.9.
            // Where the minimum length applies, the end moves later instead.
            const double length = settings.keepEnds ? std::max (note.lengthBeats - offset, kShortestStrummedLength) : note.lengthBeats;
            timings.push_back ({ note.noteId, note.startBeat + offset, length });
        }
    }

    return timings;
}

void strumChords (NoteSequence& sequence, const std::vector<NoteData>& notes, const std::set<int>& selectedIds,
                  const StrumSettings& settings)
{
    // The full list is computed before the first write, so the chord grouping does not see notes
    // already moved.
    for (const auto& t : computeStrumTimings (notes, selectedIds, settings))
        sequence.setNoteTiming (t.noteId, t.startBeat, t.lengthBeats);
}
