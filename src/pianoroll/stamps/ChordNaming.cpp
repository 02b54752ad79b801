// Chord and key naming over the roll's notes.
#include "pianoroll/stamps/ChordNaming.h"

#include "pianoroll/core/NoteNames.h"

#include <cmath>

namespace
{
// Names chords and keys from pitch classes. buildChordKeyReadout ties the rest together: one pass
// over the notes gathers the set of classes sounding at the beat and a 12-slot histogram of the
// pitches begun before it. The set goes to detectChordName, which matches it against the quality
// table from each possible root; the histogram goes to detectKeyName, which ranks 24 keys by how
// much of it their scales cover.
constexpr const char* kSharpNames[12] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// inScale is indexed by semitones above the key's root, not by absolute pitch class, so one row
// serves all twelve roots. The row's place in keyScaleMasks is the mode number.
struct KeyScaleMask
{
    const char* name;
    bool inScale[12];
};

constexpr KeyScaleMask keyScaleMasks[2] {
    { "maj", { true, false, true, false, true, true, false, true, false, true, false, true } },
    { "min", { true, false, true, true, false, true, false, true, true, false, true, false } },
};

constexpr float kScoreTolerance = 0.01f;
constexpr float kMinimumShownScore = 20.0f;

// In C++ the remainder keeps the sign of the pitch: -5 % 12 is -5, and adding 12 before the second
// remainder gives 7. The result can therefore index a 12-slot array or shift a bit.
int pitchClassOf (int pitch) noexcept { return ((pitch % 12) + 12) % 12; }

// Bit k is set when pitch class k belongs to the key. C major and A minor both give bits 0, 2, 4,
// 5, 7, 9 and 11, so equal masks reveal relative keys.
int scaleClassMask (int root, int mode) noexcept
{
    int mask = 0;

    for (int k = 0; k < 12; ++k)
        if (keyScaleMasks[mode].inScale[pitchClassOf (k - root)])
            mask |= 1 << k;

    return mask;
}

/** a before b: clearly higher score, else more counts on the root, else the lower mode. */
bool ranksBefore (const KeyCandidate& a, const KeyCandidate& b, const int histogram[12]) noexcept
{
    if (std::abs (a.score - b.score) > kScoreTolerance)
        return a.score > b.score;

    // Relative keys cover the same classes and so score alike. With three Cs and one A counted, C
    // major goes before A minor.
    if (histogram[a.root] != histogram[b.root])
        return histogram[a.root] > histogram[b.root];

    return a.mode < b.mode;
}

// Halves round away from zero: 60.5 becomes 61.
int nearestInt (double x) noexcept { return (int) std::lround (x); }
} // namespace

const char* pitchClassSharpName (int pitch) noexcept
{
    return kSharpNames[pitchClassOf (pitch)];
}

const std::vector<ChordQuality>& chordQualityTable()
{
    // Row order counts: with equal weight and tie on the same root, detectChordName keeps the
    // earlier row, so a set holding both sevenths above C is named maj7 before 7.
    static const std::vector<ChordQuality> table {
        { "maj", { 4, 7 }, 10 },          { "min", { 3, 7 }, 10 },         { "dim", { 3, 6 }, 8 },
        { "aug", { 4, 8 }, 8 },           { "sus2", { 2, 7 }, 7 },         { "sus4", { 5, 7 }, 7 },
        { "maj7", { 4, 7, 11 }, 12 },     { "7", { 4, 7, 10 }, 12 },       { "min7", { 3, 7, 10 }, 12 },
        { "dim7", { 3, 6, 9 }, 11 },      { "m7b5", { 3, 6, 10 }, 11 },    { "minMaj7", { 3, 7, 11 }, 11 },
        { "aug7", { 4, 8, 10 }, 11 },     { "maj9", { 4, 7, 11, 14 }, 14 }, { "9", { 4, 7, 10, 14 }, 14 },
        { "min9", { 3, 7, 10, 14 }, 14 }, { "add9", { 4, 7, 14 }, 13 },    { "madd9", { 3, 7, 14 }, 13 },
        { "6", { 4, 7, 9 }, 11 },         { "min6", { 3, 7, 9 }, 11 },     { "5", { 7 }, 3 },
    };
    return table;
}

// Every member is tried as the root, so the heaviest reading wins whichever note is lowest: C E G
// A fits C6 (weight 11) and Amin7 (weight 12), and the answer is Amin7. The classes must already
// lie in 0..11, for 0 and 12 would count as two.
std::string detectChordName (const std::set<int>& pitchClasses)
{
    if (pitchClasses.empty())
        return {};

    if (pitchClasses.size() == 1)
        return pitchClassSharpName (*pitchClasses.begin());

    int bestWeight = -1, bestTie = -1;
    std::string best;

    for (const auto root : pitchClasses)
    {
        int present = 0;   // bit i: interval i above the root is in the set
        int others = 0;

        for (const auto c : pitchClasses)
        {
            if (c == root)
                continue;

            present |= 1 << pitchClassOf (c - root);
            ++others;
        }

        for (const auto& quality : chordQualityTable())
        {
            bool matches = true;

            // A row fits when all its intervals are present; extra classes do not rule it out. An
            // interval of 14 folds to 2, so a ninth is found as bit 2.
            for (const auto interval : quality.intervals)
                matches = matches && (present & (1 << pitchClassOf (interval))) != 0;

            if (! matches)
                continue;

            const auto tie = 4 * (int) quality.intervals.size() - others;

            // Roots come in ascending order and only a strictly better row replaces the best: C E
            // G# matches aug from all three roots and is named Caug.
            if (quality.weight > bestWeight || (quality.weight == bestWeight && tie > bestTie))
            {
                bestWeight = quality.weight;
                bestTie = tie;
                best = std::string (pitchClassSharpName (root)) + quality.name;
            }
        }
    }

    if (bestWeight >= 0)
        return best;

    std::string joined;

    for (const auto c : pitchClasses)
        joined += (joined.empty() ? "" : " ") + std::string (pitchClassSharpName (c));

    return joined;
}

std::vector<KeyCandidate> detectKeyName (const int histogram[12])
{
    int total = 0;

    for (int i = 0; i < 12; ++i)
        total += histogram[i];

    // Leaves before the score below would divide by a total of zero.
    if (total == 0)
        return {};

    std::vector<KeyCandidate> candidates;
    candidates.reserve (24);

    for (int root = 0; root < 12; ++root)
    {
        for (int mode = 0; mode < 2; ++mode)
        {
            int in = 0;

            for (int k = 0; k < 12; ++k)
                if (keyScaleMasks[mode].inScale[pitchClassOf (k - root)])
                    in += histogram[k];

            // With C, E, F# and G counted once each, C major covers 3 of 4 and scores 75, G major
            // scores 100.
            candidates.push_back ({ root, mode, (float) in / (float) total * 100.0f,
                                    std::string (kSharpNames[root]) + " " + keyScaleMasks[mode].name });
        }
    }

    // The score tolerance makes the order intransitive, which std::sort must never be given; an
    // insertion sort stays within bounds whatever the comparison answers.
    for (size_t i = 1; i < candidates.size(); ++i)
        for (size_t j = i; j > 0 && ranksBefore (candidates[j], candidates[j - 1], histogram); --j)
            std::swap (candidates[j], candidates[j - 1]);

    std::vector<KeyCandidate> kept;

    for (const auto& candidate : candidates)
    {
        bool duplicate = false;

        for (const auto& k : kept)
            duplicate = duplicate || (std::abs (k.score - candidate.score) < kScoreTolerance
                                      && scaleClassMask (k.root, k.mode) == scaleClassMask (candidate.root, candidate.mode));

        if (duplicate)
            continue;

        kept.push_back (candidate);

        // The 24 keys form 12 relative pairs with 12 different masks, so a histogram that holds
        // counts yields three keys here.
        if (kept.size() == 3)
            break;
    }

    return kept;
}

std::string buildChordKeyReadout (const std::vector<NoteData>& notes, double beat)
{
    std::set<int> sounding;
    int histogram[12] {};

    for (const auto& note : notes)
    {
        if (note.ghosted)
            continue;

        // A positive playEndBeat replaces the written end for the sounding test only; the
        // histogram below goes by endBeat().
        const auto end = note.playEndBeat > 0.0 ? note.playEndBeat : note.endBeat();

        // The end is exclusive, so of two notes meeting at beat 2 only the second sounds there. A
        // bend counts as the nearest semitone: 60 bent by 0.6 gives class 1.
        if (note.startBeat <= beat && beat < end)
            sounding.insert (pitchClassOf (nearestInt (note.noteNumber + note.pitchAtBeat (beat))));

        // The start is strict here, unlike above: a note starting exactly at the beat joins the
        // chord but not yet the histogram.
        if (note.endBeat() > 0.0 && note.startBeat < beat)
        {
            if (note.pitchPoints.empty())
            {
                ++histogram[pitchClassOf (note.noteNumber)];
            }
            else
            {
                // Each pitch point already reached adds one count, so a bent note can weigh more
                // than a plain one. A point's time is a fraction of the length: 0.5 in a note at
                // beat 4 lasting 2 falls on beat 5.
                for (const auto& point : note.pitchPoints)
                    if (note.startBeat + point.time * note.lengthBeats <= beat)
                        ++histogram[pitchClassOf (nearestInt (note.noteNumber + point.value))];
            }
        }
    }

    std::string text;
    const auto chord = detectChordName (sounding);

    if (! chord.empty())
        text = "Chord: " + chord;

    bool firstKey = true;

    for (const auto& key : detectKeyName (histogram))
    {
        if (key.score < kMinimumShownScore)
            continue;

        if (firstKey)
            text += (text.empty() ? "" : "  |  ") + std::string ("Key: ");
        else
            text += "  ";

        firstKey = false;
        // The cast cuts the fraction off: 6 of 7 pitches in the scale, 85.7, reads 85%.
        text += key.name + " " + std::to_string ((int) key.score) + "%";
    }

    return text;
}

juce::String noteNameWithOctave (int midiNote)
{
    // The ghost's label sits beside the key column: both name a row the same way.
    return noteNameForPitch (midiNote);
}
