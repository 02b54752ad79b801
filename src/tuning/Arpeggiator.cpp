// The arpeggiator's note generation.
#include "tuning/Arpeggiator.h"

#include <algorithm>
#include <cstdint>
#include <random>

// Walks the span in equal steps, lists the notes sounding at each step from low to high, and lets
// the pattern pick a position in that list.
std::vector<NoteData> arpeggiateNotes (const std::vector<NoteData>& source, double rateBeats, int noteType,
                                       double gate, int pattern, int seed)
{
    std::vector<NoteData> result;

    // Written as a negation so that a NaN rate is refused too; a positive step is what lets the
    // loop below end.
    if (source.empty() || ! (rateBeats > 0.0))
        return result;

    auto step = rateBeats;

    if (noteType == arpNoteDotted)
        step *= 1.5;
    else if (noteType == arpNoteTriplet)
        step *= 0.6666666666666666;

    const auto gateLength = std::max (0.01, step * gate);
    auto spanStart = source.front().startBeat, spanEnd = source.front().endBeat();

    for (const auto& note : source)
    {
        spanStart = std::min (spanStart, note.startBeat);
        spanEnd = std::max (spanEnd, note.endBeat());
    }

    auto sorted = source;
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const NoteData& a, const NoteData& b) { return a.noteNumber < b.noteNumber; });

    // The generator is seeded afresh on each call, which makes the random pattern repeatable.
    std::mt19937 generator ((std::uint32_t) seed);
    // Counts the notes produced, not the steps, so a gap in the source pauses the pattern instead
    // of advancing it.
    int k = 0;
    std::vector<const NoteData*> sounding;

    for (auto t = spanStart; t < spanEnd - 0.001; t += step)
    {
        sounding.clear();

        // The 0.001 beat tolerance absorbs rounding built up in t: a note starting a hair after
        // the step counts, one ending a hair after it does not.
        for (const auto& note : sorted)
            if (note.startBeat <= t + 0.001 && t + 0.001 < note.endBeat())
                sounding.push_back (&note);

        const auto h = (int) sounding.size();

        if (h == 0)
            continue;

        int index = 0;

        if (h >= 2)
        {
            // With four notes the turn is 6 and the positions run 0, 1, 2, 3, 2, 1, so neither end
            // is struck twice in a row.
            const auto turn = std::max (1, 2 * h - 2);
            const auto upDown = [&] { const auto o = k % turn; return o < h ? o : turn - o; };

            switch (pattern)
            {
                case arpUp:       index = k % h; break;
                case arpDown:     index = h - 1 - (k % h); break;
                case arpUpDown:   index = upDown(); break;
                case arpDownUp:   index = h - 1 - upDown(); break;
                // Alternates between the bottom and the top, moving inwards: five notes give 0, 4,
                // 1, 3, 2.
                case arpConverge: { const auto r = k % h; index = r % 2 == 0 ? r / 2 : h - 1 - (r - 1) / 2; break; }
                case arpRandom:   index = (int) (generator() % (std::uint32_t) h); break;
                default:          index = 0; break;
            }

            index = std::clamp (index, 0, h - 1);
        }

        const auto length = std::min (gateLength, spanEnd - t);

        // gateLength is at least 0.01, so only a step cut short by the end of the span is dropped
        // here.
        if (length < 0.01)
            continue;

        NoteData note;
        note.noteNumber = sounding[(size_t) index]->noteNumber;
        note.velocity = sounding[(size_t) index]->velocity;
        note.startBeat = t;
        note.lengthBeats = length;
        result.push_back (note);
        ++k;
    }

    return result;
}
