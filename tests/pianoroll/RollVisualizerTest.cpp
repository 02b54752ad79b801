// The roll's Visualizers: six at most in a cascade, the feed flag while any is open, the deferred
// close, the Visualizer key, and what the windows ask of the roll (onsets, frequencies, LEARN).
#include "RollWithProcessor.h"

#include "dialogs/ToolDialogTestSupport.h"
#include "pianoroll/tools/NoteTools.h"
#include "tuning/panels/Oscilloscope.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/tools/RollToolCommands.h"

using namespace RollTestSupport;

namespace
{
// Opens, closes and questions the oscilloscope windows that the roll keeps in visualizerWindows,
// on a roll joined to a processor. The tests act as a window would, by calling the callbacks the
// roll gave it, and watch two things: the list of windows and the processor's open flag. A single
// window's close is posted, so the list changes only after runMessageLoop, while closing all takes
// effect at once. Notes are added to the sequence and then synced, because the roll answers from
// its own copy.
struct RollVisualizers : RollWithProcessor
{
    Oscilloscope& window (size_t i) { return *dynamic_cast<Oscilloscope*> (roll().visualizerWindows.at (i).get()); }
    bool listening() const { return processor->visualizer.visualizerOpen.load(); }

    int addNote (int number, double start, int velocity = 100, bool ghosted = false)
    {
        NoteData n;
        n.noteNumber = number;
        n.startBeat = start;
        n.velocity = velocity;
        n.ghosted = ghosted;
        const auto id = sequence().addNote (n);
        roll().syncNotesFromModel();
        return id;
    }
};

// Sets only the fields that decide whether an onset counts and how strong it is; pitch and length
// keep their defaults.
NoteData onset (double start, int velocity, bool ghosted = false)
{
    NoteData n;
    n.startBeat = start;
    n.velocity = velocity;
    n.ghosted = ghosted;
    return n;
}
} // namespace

TEST_F (RollVisualizers, sixOpenInACascadeAndASeventhIsRefused)
{
    for (int i = 0; i < 7; ++i)
        roll().showVisualizer();
    ASSERT_EQ (roll().visualizerWindows.size(), 6u);
    EXPECT_TRUE (listening());

    const auto grid = RollCoordinateSteps { roll() }.getGridArea();
    const auto first = window (0).getBounds();
    EXPECT_EQ (first.getWidth(), std::min (grid.getWidth() - 40, 420));
    EXPECT_EQ (first.getHeight(), 220);
    EXPECT_EQ (first.getY(), grid.getY() + 30);
    EXPECT_EQ (first.getCentreX(), grid.getX() + grid.getWidth() / 2);
    // Each window is set 26 px further right and down than the one before, so the sixth is 5 x 26
    // = 130 px from the first.
    EXPECT_EQ (window (5).getPosition(), first.getPosition() + juce::Point<int> (130, 130));
    EXPECT_TRUE (window (0).isTimerRunning());

    // The request comes from the window itself, so erasing it at once would destroy the object
    // whose callback is still running. That is why the close is posted.
    window (2).onCloseRequested();
    EXPECT_EQ (roll().visualizerWindows.size(), 6u) << "the close waits for the message loop";
    runMessageLoop();
    ASSERT_EQ (roll().visualizerWindows.size(), 5u);
    EXPECT_TRUE (listening());

    roll().showVisualizer();
    // The offset follows the number of windows already open, 5 x 26 = 130, and not the gap the
    // third window left at 52.
    EXPECT_EQ (window (5).getPosition(), first.getPosition() + juce::Point<int> (130, 130));
}

TEST_F (RollVisualizers, closingTheLastStopsTheFeedAndALateRequestFindsNothing)
{
    roll().showVisualizer();
    roll().showVisualizer();
    window (0).onCloseRequested();
    runMessageLoop();
    EXPECT_TRUE (listening()) << "one is still open";

    // Copied out of the window, because closing all destroys the window together with its own
    // callback. The copy, called later, must cope with a window that is no longer there.
    auto lateClose = window (0).onCloseRequested;
    RollToolCommands { roll() }.closeAllVisualizers();
    EXPECT_FALSE (listening());
    lateClose();
    runMessageLoop();
    EXPECT_TRUE (roll().visualizerWindows.empty());

    roll().showVisualizer();
    auto afterRollGone = window (0).onCloseRequested;
    // The close is posted but not yet run when the roll is destroyed on the next line. The message
    // must notice that and not touch the roll; roll() and window() can't be used from there on
    // either.
    afterRollGone();
    fixture.reset();
    EXPECT_FALSE (listening()) << "the roll's windows went with it";
    runMessageLoop();   // the roll went first: the posted close does nothing
}

TEST_F (RollVisualizers, theKeyOpensAndLocksToTheLowestSelectedNoteAndShiftClosesAll)
{
    const auto low = addNote (69, 0.0);
    const auto high = addNote (81, 1.0);
    roll().noteSelection.selectedNoteIds = { high, low };

    roll().keyPressed (juce::KeyPress ('o', {}, 'o'));
    ASSERT_EQ (roll().visualizerWindows.size(), 1u);
    EXPECT_EQ (window (0).lockedNoteId, low);
    // Note 69 is A at 440 Hz, and 81 is twelve semitones higher, so 880 Hz.
    EXPECT_FLOAT_EQ (window (0).lockedFrequency, 440.0f);

    roll().noteSelection.primaryNoteId = high;
    roll().showVisualizer();
    EXPECT_EQ (window (1).lockedNoteId, high) << "a new window starts on the primary note";
    EXPECT_FLOAT_EQ (window (1).lockedFrequency, 880.0f);

    roll().keyPressed (juce::KeyPress ('O', juce::ModifierKeys::shiftModifier, 'O'));
    EXPECT_TRUE (roll().visualizerWindows.empty());
    EXPECT_FALSE (listening());
}

TEST_F (RollVisualizers, theWindowsAskTheRollForFrequencyPlayheadAndLearnTarget)
{
    const auto a4 = addNote (69, 0.0);
    roll().showVisualizer();
    auto& scope = window (0);
    EXPECT_EQ (scope.lockedNoteId, -1) << "no primary note: unlocked";
    EXPECT_EQ (scope.getLearnTarget(), std::make_pair (-1, -1));
    EXPECT_FLOAT_EQ (scope.getNoteFrequency (a4), 440.0f);
    // An unknown id gives 0 Hz, so a window can go on asking after its note was deleted.
    EXPECT_FLOAT_EQ (scope.getNoteFrequency (999), 0.0f);

    // A flat curve of +12 semitones doubles 440 to 880 Hz, so the answer follows the bend at the
    // playhead and not just the note's key.
    sequence().setPitchPoints (a4, { PitchPoint { 0.0, 12.0 }, PitchPoint { 1.0, 12.0 } });
    roll().syncNotesFromModel();
    roll().playheadBeat = 0.5;
    EXPECT_NEAR (scope.getNoteFrequency (a4), 880.0f, 0.01f);
    EXPECT_DOUBLE_EQ (scope.getPlayheadBeat(), 0.5);

    roll().noteSelection.selectedNoteIds = { a4 };
    EXPECT_EQ (scope.getLearnTarget(), std::make_pair (a4, 69));
}

TEST (RollVisualizerHits, onsetsInTheOpenStartAndClosedEndOfTheRange)
{
    const std::vector<NoteData> notes { onset (4.0, 100), onset (8.0, 127), onset (5.25, 64), onset (6.0, 100, true),
                                        onset (8.5, 100) };
    // The start of the range is left out and its end counted: 4.0 is dropped, 8.0 kept. The
    // ghosted onset at 6.0 and the late one at 8.5 are dropped as well. Hits keep the order of the
    // input, so 8.0 comes first with fraction 0, then 5.25 with 0.25 and velocity 64 / 127 =
    // 0.504.
    const auto hits = NoteTools::grooveHits (notes, 4.0, 8.0);
    ASSERT_EQ (hits.size(), 2u);
    EXPECT_FLOAT_EQ (hits[0].beatFraction, 0.0f);
    EXPECT_FLOAT_EQ (hits[0].velocity, 1.0f);
    EXPECT_FLOAT_EQ (hits[1].beatFraction, 0.25f);
    EXPECT_NEAR (hits[1].velocity, 0.504f, 0.001f);

    // A velocity of 300 is beyond the MIDI range and is cut to 1.0; 2.75 gives the fraction 0.75.
    const auto late = NoteTools::grooveHits ({ onset (2.75, 300) }, 2.0, 3.0);
    ASSERT_EQ (late.size(), 1u);
    EXPECT_FLOAT_EQ (late[0].beatFraction, 0.75f);
    EXPECT_FLOAT_EQ (late[0].velocity, 1.0f);
}
