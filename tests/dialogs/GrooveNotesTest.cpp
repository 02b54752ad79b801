// A groove laid on notes and taken off again: starts, lengths by the tail, accents by step.
#include "dialogs/GrooveSettings.h"
#include "model/NoteData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The defaults describe a note one sixteenth long, a quarter of a beat, which is one step of the
// grooves built below.
NoteData noteAt (double start, double length = 0.25, int velocity = 100)
{
    NoteData n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.velocity = velocity;
    return n;
}

// With four steps to the beat, a start of 0.25 falls on step 1, an odd one. The default tail of 1
// moves a note's end along with its start, so the length stays.
GrooveSettings sixteenthSwing (float swing, float accent = 0.0f, float tail = 1.0f)
{
    GrooveSettings g;
    g.enabled = true;
    g.stepsPerBeat = 4;
    g.swing = swing;
    g.accent = accent;
    g.tail = tail;
    return g;
}
} // namespace

TEST (GrooveNotes, swingMovesOnlyOddStepsAndTheTailDecidesTheEnd)
{
    // A full swing moves an odd step by a third of 0.25 beats, which is 1/12, and other swings
    // scale that: 1.5 gives 0.125. The end moves by the tail times that shift. Tail -1 pulls the
    // end forward as far as the start goes back, so 0.25 loses 2/12. At tail 0 the 0.05 note would
    // come out at about -0.033, so its length is left alone.
    struct Case { double start, length; float swing, tail; double newStart, newLength; };
    const Case cases[] = {
        { 0.25, 0.25, 1.0f, 1.0f, 0.25 + 1.0 / 12.0, 0.25 },            // odd sixteenth: a third of a step late
        { 0.5, 0.25, 1.0f, 1.0f, 0.5, 0.25 },                           // even step stays
        { 0.25, 0.25, 1.0f, 0.0f, 0.25 + 1.0 / 12.0, 0.25 - 1.0 / 12.0 }, // tail 0: the end holds
        { 0.25, 0.25, 1.0f, -1.0f, 0.25 + 1.0 / 12.0, 0.25 - 2.0 / 12.0 },
        { 0.25, 0.05, 1.0f, 0.0f, 0.25 + 1.0 / 12.0, 0.05 },            // would vanish: keeps its length
        { 0.25, 0.25, -1.0f, 1.0f, 0.25 - 1.0 / 12.0, 0.25 },
        { 0.25, 0.25, 1.5f, 1.0f, 0.25 + 0.125, 0.25 },
    };

    for (const auto& c : cases)
    {
        // The groove rewrites the notes in place, so each row gets a fresh one. The last argument
        // is false to lay the groove on and true to take it off.
        std::vector<NoteData> notes { noteAt (c.start, c.length) };
        applyGrooveToNotes (notes, sixteenthSwing (c.swing, 0.0f, c.tail), false);
        EXPECT_NEAR (notes[0].startBeat, c.newStart, 1e-12) << c.start << " swing " << c.swing << " tail " << c.tail;
        EXPECT_NEAR (notes[0].lengthBeats, c.newLength, 1e-12) << c.start << " swing " << c.swing << " tail " << c.tail;
    }
}

TEST (GrooveNotes, accentHitsOddStepsAndRemovalTakesBackEverything)
{
    std::vector<NoteData> notes { noteAt (0.0, 0.25, 100), noteAt (0.25, 0.25, 120), noteAt (0.75, 0.2, 1), noteAt (1.0, 0.5, 64) };
    const auto straight = notes;
    // An accent of 0.5 adds 14 to the velocity on odd steps. Starts 0.25 and 0.75 are steps 1 and
    // 3; 0.0 and 1.0 are steps 0 and 4 and keep theirs.
    const auto groove = sixteenthSwing (0.7f, 0.5f, 0.0f);

    applyGrooveToNotes (notes, groove, false);
    EXPECT_EQ (notes[0].velocity, 100);
    EXPECT_EQ (notes[1].velocity, 127);   // 120 + 14, clamped
    EXPECT_EQ (notes[2].velocity, 15);
    EXPECT_EQ (notes[3].velocity, 64);

    // Removal works from the settings alone, so it needs the same groove that was laid on. Starts
    // and lengths come back within 1e-6, while a clamped velocity loses what was cut off: 127 - 14
    // is 113, not the 120 it began with.
    applyGrooveToNotes (notes, groove, true);
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_NEAR (notes[i].startBeat, straight[i].startBeat, 1e-6) << i;
        EXPECT_NEAR (notes[i].lengthBeats, straight[i].lengthBeats, 1e-6) << i;
    }
    EXPECT_EQ (notes[1].velocity, 113);   // the clamp at 127 is not undone
    EXPECT_EQ (notes[2].velocity, 1);
}

TEST (GrooveNotes, anInactiveGrooveChangesNothingAndStartsNeverGoNegative)
{
    std::vector<NoteData> notes { noteAt (0.25), noteAt (0.75) };
    const auto before = notes;

    // Three ways to be inactive: default settings, an enabled groove with no swing, and full swing
    // with an amount of zero. The starts are compared exactly, and the same notes go through all
    // three, so even a rounding error would show.
    for (auto g : { GrooveSettings {}, sixteenthSwing (0.0f), [] { auto x = sixteenthSwing (1.0f); x.amount = 0.0f; return x; }() })
    {
        applyGrooveToNotes (notes, g, false);
        EXPECT_EQ (notes[0].startBeat, before[0].startBeat);
        EXPECT_EQ (notes[1].startBeat, before[1].startBeat);
    }

    GrooveSettings early = sixteenthSwing (-1.0f);
    early.stepsPerBeat = 1;
    std::vector<NoteData> first { noteAt (0.0) };
    applyGrooveToNotes (first, early, true);   // unwarping 0 under an early groove lands before 0
    EXPECT_GE (first[0].startBeat, 0.0);
}
