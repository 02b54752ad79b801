// The Stamp tool's chord tables and inversions, chord and key naming, and the arpeggio it stamps.
#include "model/NoteData.h"
#include "pianoroll/core/NoteNames.h"
#include "pianoroll/stamps/ChordNaming.h"
#include "pianoroll/stamps/ChordTables.h"
#include "pianoroll/stamps/StampPanelLayout.h"
#include "tuning/Arpeggiator.h"
#include "tuning/Tuning.h"

#include <gtest/gtest.h>

namespace
{
NoteData note (int number, double start, double length)
{
    NoteData n;
    n.noteNumber = number;
    n.startBeat = start;
    n.lengthBeats = length;
    return n;
}
} // namespace

// An inversion lifts the lowest note by an octave n times, then drops the whole chord by 12. For {
// 0, 4, 7 } and n = 1 that is { 4, 7, 12 }, then { -8, -5, 0 }. With n at zero or below, the chord
// is returned unchanged, without the drop.
TEST (StampChords, inversionsRaiseTheLowestNoteAndLowerTheChordAnOctave)
{
    struct Case { std::vector<int> intervals; int n; std::vector<int> expected; };
    const Case cases[] {
        { { 0, 4, 7 }, 1, { -8, -5, 0 } },
        { { 0, 4, 7 }, 2, { -5, 0, 4 } },
        { { 0, 4, 7 }, 5, { -5, 0, 4 } },            // beyond size - 1 acts as size - 1
        { { 0, 4, 7, 10, 14 }, 1, { -8, -5, -2, 0, 2 } },
        { { 0, 12 }, 1, { 0, 0 } },
        { { 0 }, 3, { 0 } },
        { { 0, 4, 7 }, 0, { 0, 4, 7 } },
        { { 0, 4, 7 }, -1, { 0, 4, 7 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (chordApplyInversion (c.intervals, c.n), c.expected) << c.n;

    EXPECT_STREQ (chordInversionName (4), "Root");
    EXPECT_STREQ (chordInversionName (1), "1st Inv");
}

// Addresses are compared, so an index out of range must give the singles table itself and not an
// equal copy.
TEST (StampChords, familiesOutsideTheRangeReadAsSingle)
{
    EXPECT_EQ (&builtInChordTable (7), &singleChords);
    EXPECT_EQ (&builtInChordTable (-1), &singleChords);
    EXPECT_STREQ (chordFamilyName (9), "Single");
    EXPECT_STREQ (chordFamilyName (3), "7ths");
    EXPECT_EQ (extendedChords.size(), 10u);
    EXPECT_STREQ (triadChords.back().name, "Sus4");
}

// The lowest class is not always the root: { 0, 4, 7, 9 } is read as A minor 7. Where no quality
// fits, as with { 0, 6 }, the notes themselves are listed.
TEST (StampChords, chordsAreNamedAfterTheHeaviestFittingQuality)
{
    struct Case { std::set<int> classes; std::string name; };
    const Case cases[] {
        { {}, "" }, { { 4 }, "E" }, { { 0, 7 }, "C5" }, { { 0, 6 }, "C F#" },
        { { 0, 4, 7, 9 }, "Amin7" }, { { 0, 2, 4, 7, 11 }, "Cmaj9" }, { { 0, 4, 7 }, "Cmaj" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (detectChordName (c.classes), c.name);
}

TEST (StampChords, theReadOutNamesTheSoundingChordAndThreeKeys)
{
    const std::vector<NoteData> triad { note (60, 0, 4), note (64, 0, 4), note (67, 0, 4) };
    const auto text = buildChordKeyReadout (triad, 2.0);
    // C, E and G belong to all three keys, so each scores 100%. C and G major may come in either
    // order, but F has to be third.
    EXPECT_TRUE (text == "Chord: Cmaj  |  Key: C maj 100%  G maj 100%  F maj 100%"
                 || text == "Chord: Cmaj  |  Key: G maj 100%  C maj 100%  F maj 100%") << text;

    EXPECT_EQ (buildChordKeyReadout ({}, 1.0), "");
    EXPECT_EQ (buildChordKeyReadout (triad, 0.0), "Chord: Cmaj");             // begun at the beat: no key yet
    EXPECT_EQ (buildChordKeyReadout (triad, 5.0).rfind ("Key: ", 0), 0u);      // nothing sounds any more

    // A ghosted note does not count as sounding: without the E, only the fifth C-G is left.
    auto ghosted = triad;
    ghosted[1].ghosted = true;
    EXPECT_EQ (buildChordKeyReadout (ghosted, 2.0).rfind ("Chord: C5", 0), 0u);

    // playEndBeat outlasts the written length. At beat 6 the E and G have ended at 4, and only the
    // C held to 8 still sounds.
    auto held = triad;
    held[0].playEndBeat = 8.0;
    EXPECT_EQ (buildChordKeyReadout (held, 6.0).rfind ("Chord: C  |", 0), 0u);
}

TEST (StampChords, emptyHistogramsGiveNoKeysAndRelativeKeysAppearOnce)
{
    const int none[12] {};
    EXPECT_TRUE (detectKeyName (none).empty());

    // One count for each white key, with C at index 0. A minor has the same seven notes as C
    // major, so only one of the two may be listed.
    const int cMajor[12] { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1 };
    const auto keys = detectKeyName (cMajor);
    ASSERT_EQ (keys.size(), 3u);
    EXPECT_EQ (keys[0].name, "C maj");

    for (const auto& k : keys)
        EXPECT_NE (k.name, "A min");
}

// The chord ghost names its root beside the key column, so both name a row the same way.
TEST (StampChords, noteNamesWithOctaveMatchTheKeyColumnWithMiddleCAsC5)
{
    // The octave is the note number divided by 12, with nothing subtracted: 60 / 12 gives C5, and
    // 127 is 10 octaves and 7 semitones, G10.
    for (const auto& [note, name] : { std::pair { 60, "C5" }, { 0, "C0" }, { 61, "C#5" }, { 58, "A#4" }, { 127, "G10" } })
    {
        EXPECT_EQ (noteNameWithOctave (note), name) << note;
        EXPECT_EQ (noteNameWithOctave (note), noteNameForPitch (note)) << note;
    }
}

// Two beats at a rate of 0.5 make four steps, and a gate of 0.8 makes each 0.4 long. The fourth
// step wraps round to the first pitch.
TEST (StampChords, anArpeggioWalksTheChordAtTheRate)
{
    const std::vector<NoteData> triad { note (60, 0, 2), note (64, 0, 2), note (67, 0, 2) };
    const auto run = arpeggiateNotes (triad, 0.5, arpNoteStraight, 0.8, arpUp, 42);
    ASSERT_EQ (run.size(), 4u);
    const int pitches[] { 60, 64, 67, 60 };

    for (size_t i = 0; i < run.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (run[i].startBeat, 0.5 * (double) i);
        EXPECT_NEAR (run[i].lengthBeats, 0.4, 1e-12);
        EXPECT_EQ (run[i].noteNumber, pitches[i]);
    }

    // The random order depends on the seed, so only the number of steps is checked.
    EXPECT_EQ (arpeggiateNotes (triad, 0.5, arpNoteStraight, 0.8, arpRandom, 7).size(), 4u);
    EXPECT_TRUE (arpeggiateNotes ({}, 0.5, 0, 0.8, 0, 42).empty());
    EXPECT_TRUE (arpeggiateNotes (triad, 0.0, 0, 0.8, 0, 42).empty());
}

// Offsets are looked up by distance from the root: 64 over root 0 and 66 over root 2 are both
// degree 4, hence -13.7. Doubling the 440 reference adds an octave, 1200 cents.
TEST (StampChords, aTuningMovesANoteByItsDegreesOffset)
{
    Tuning t;
    t.centOffsets = { 0, 11.7, 3.9, 15.6, -13.7, -2.0, -10.3, 2.0, 13.7, -15.6, 18.2, -11.7 };
    EXPECT_DOUBLE_EQ (t.centsForNote (64, 0, 440.0), -13.7);
    EXPECT_DOUBLE_EQ (t.centsForNote (66, 2, 440.0), -13.7);
    EXPECT_NEAR (t.centsForNote (60, 0, 880.0), 1200.0, 1e-9);
    EXPECT_DOUBLE_EQ (Tuning().centsForNote (64, 0, 440.0), 0.0);
}

namespace
{
    using StampPanelLayout = RollStampTool::StampPanelLayout;
}

// The label and the pattern of a chip are looked up separately by the same index, so reordering
// one without the other would make a chip play the wrong direction.
TEST (StampArpDirections, eachChipPlaysTheOrderItNames)
{
    const std::pair<const char*, int> chips[] = { { "Up", arpUp }, { "Dn", arpDown }, { "UD", arpUpDown }, { "Rnd", arpRandom } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ (RollStampTool::StampPanelLayout::kDirectionNames[i], chips[i].first);
        EXPECT_EQ (RollStampTool::StampPanelLayout::arpPatternForDirection (i), chips[i].second) << chips[i].first;
    }
}
