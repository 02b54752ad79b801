// What a release sends and commits: the auditions it ends on the preview channel, the curve it
// closes, the segment a plain press selects, and the stacked note it re-bases afterwards.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/paint/RollNavigationView.h"

using namespace RollTestSupport;

namespace
{
using Release = Gestures;
using Lines = std::vector<std::string>;
} // namespace

TEST_F (Release, theAuditionEndsWithItsNoteOffThenTheChannelIsSilenced)
{
    // The auditions are read from the processor's queue, so it has to be attached before a release
    // can be checked.
    attachProcessor();

    struct Case
    {
        const char* sounding;
        std::function<void()> setUp;
        Lines expected;
    };

    // A dragged note may have bent the preview channel, so the wheel returns to its centre, 8192,
    // before the note-off. A key sends no wheel. Chord notes hold their own channel and wheel
    // value, and each channel is re-centred after its note-off. Controllers 120 and 123 are MIDI's
    // all sound off and all notes off.
    const Case cases[] = {
        { "a dragged note", [&] { roll->gesture->auditionNote = 64; },
          { "ch16 wheel 8192", "ch16 note-off 64", "ch16 cc120 0", "ch16 cc123 0" } },
        { "a key of the key column", [&] { roll->gesture->keyAuditionNote = 50; },
          { "ch16 note-off 50", "ch16 cc120 0", "ch16 cc123 0" } },
        { "a chord on its own channels", [&] { roll->gesture->heldAuditionNotes = { { 60, 3, 8192 }, { 64, 4, 9000 } }; },
          { "ch3 note-off 60", "ch3 wheel 8192", "ch4 note-off 64", "ch4 wheel 8192", "ch16 cc120 0", "ch16 cc123 0" } },
        { "a point dragged during playback", [&] {
              roll->gesture->auditionNote = 64;
              roll->gesture->pointDragActive = true;
              processor->internalPlaying = true; },
          { "ch16 wheel 8192", "ch16 note-off 64" } },   // the sketch's own notes keep sounding
        { "nothing", [] {}, {} },
    };

    for (const auto& c : cases)
    {
        // The case with playback leaves this flag on, and it decides whether the channel is
        // silenced, so each case starts with it off.
        processor->internalPlaying = false;
        c.setUp();
        release ({ 300.0f, 300.0f }, { 300.0f, 300.0f });

        EXPECT_EQ (describe (queuedAuditions()), c.expected) << c.sounding;
        // The release must also forget what was sounding, or the next one would end it again. The
        // last case, which sets nothing and expects no messages, relies on this.
        EXPECT_EQ (roll->gesture->auditionNote, -1) << c.sounding;
        EXPECT_EQ (roll->gesture->keyAuditionNote, -1) << c.sounding;
        EXPECT_TRUE (roll->gesture->heldAuditionNotes.empty()) << c.sounding;
    }
}

TEST_F (Release, aMovedNoteStopsHoldingItsVoiceAndItsAuditionWhenTheMouseComesUp)
{
    attachProcessor();
    const int id = add (makeNote (60, 2.0, 1.0));
    const juce::Point<float> press { 124.0f, yOfPitch (60) };
    pressMove (id, press);
    // The audition is set by hand, so the drag has a sounding note to bend.
    roll->gesture->auditionNote = 60;

    drag (press + juce::Point<float> (0.0f, -2.0f * kRowHeight), press);
    // Two of 48 semitones is 8192 * 2 / 48, about 341, which added to the centre gives 8533.
    EXPECT_EQ (describe (queuedAuditions()), (Lines { "ch16 wheel 8533" })) << "two semitones up, 48 to each side";
    EXPECT_TRUE (processor->getPlaybackEngine().noteDragActive.load());

    release (press + juce::Point<float> (0.0f, -2.0f * kRowHeight), press);
    // Each reading holds only what was queued since the one before, so the wheel value of the drag
    // does not show up again.
    EXPECT_EQ (describe (queuedAuditions()),
               (Lines { "ch16 wheel 8192", "ch16 note-off 60", "ch16 cc120 0", "ch16 cc123 0" }));
    EXPECT_FALSE (processor->getPlaybackEngine().noteDragActive.load());
    EXPECT_EQ (stored (id).noteNumber, 62);
}

TEST_F (Release, aPlainPressOnASegmentSelectsItAndShiftTogglesItKeepingSharedPoints)
{
    // Four points make three segments; segment n runs from point n to point n + 1.
    const int id = add (makeNote (60, 0.0, 4.0, { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.5, 2.0 }, { 1.0, 0.0 } }));
    const juce::Point<float> at { 200.0f, 300.0f };
    const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };

    // A segment press that is still pending when the mouse comes up in the same place becomes a
    // selection. It is set anew before each release.
    roll->gesture->pendingSegmentBend = { id, 1 };
    release (at, at);
    EXPECT_EQ (roll->noteSelection.selectedSegments, (std::set<std::pair<int, int>> { { id, 1 } }));
    EXPECT_EQ (roll->noteSelection.selectedPoints, (std::set<std::pair<int, int>> { { id, 1 }, { id, 2 } }));

    roll->gesture->pendingSegmentBend = { id, 0 };
    // With shift, segment 0 joins the selection instead of replacing it.
    release (at, at, shift);
    EXPECT_EQ (roll->noteSelection.selectedSegments, (std::set<std::pair<int, int>> { { id, 0 }, { id, 1 } }));

    // Segment 0 goes; point 1 stays, since segment 1 still ends at it.
    roll->gesture->pendingSegmentBend = { id, 0 };
    release (at, at, shift);
    EXPECT_EQ (roll->noteSelection.selectedSegments, (std::set<std::pair<int, int>> { { id, 1 } }));
    EXPECT_EQ (roll->noteSelection.selectedPoints, (std::set<std::pair<int, int>> { { id, 1 }, { id, 2 } }));
    EXPECT_EQ (store().getUndoCount(), 0u) << "selecting edits nothing";
}

TEST_F (Release, aStackedPrimaryNoteIsRebasedOnceTheStoreChanged)
{
    // The curve lies flat 2 semitones above the note, so it sounds at 62. The re-base moves the
    // note there and starts the curve at 0, which leaves the sound as it was.
    const int id = add (makeNote (60, 0.0, 4.0, { { 0.0, 2.0 }, { 1.0, 2.0 } }));
    const int group = store().ensureStackGroup (id);
    auto sibling = makeNote (67, 0.0, 4.0);
    sibling.stackGroup = group;
    const int other = add (sibling);
    roll->noteSelection.primaryNoteId = id;

    release ({ 300.0f, 300.0f }, { 300.0f, 300.0f });
    EXPECT_EQ (stored (id).noteNumber, 62);
    EXPECT_EQ (stored (id).pitchPoints.front().value, 0.0);
    EXPECT_EQ (stored (other).noteNumber, 67) << "the group takes the curve, each note keeps its pitch";
    // The sibling was added without a curve, so its two points can only have come from the group.
    EXPECT_EQ (stored (other).pitchPoints.size(), 2u);

    // A release with the store unchanged since the last one edits nothing; the next change is
    // re-based at the release after it.
    const auto version = store().getNotesVersion();
    release ({ 300.0f, 300.0f }, { 300.0f, 300.0f });
    EXPECT_EQ (store().getNotesVersion(), version);

    // The note is at 62 by now, so a curve starting at 3 takes it to 65.
    store().setPitchPoints (id, { { 0.0, 3.0 }, { 1.0, 3.0 } });
    release ({ 300.0f, 300.0f }, { 300.0f, 300.0f });
    EXPECT_EQ (stored (id).noteNumber, 65);
}

TEST_F (Release, aReleaseThatEndsEarlyStillRebasesAStackedPrimaryNote)
{
    const int id = add (makeNote (60, 0.0, 4.0));
    auto sibling = makeNote (67, 0.0, 4.0);
    sibling.stackGroup = store().ensureStackGroup (id);
    add (sibling);
    roll->noteSelection.primaryNoteId = id;

    struct Case
    {
        const char* gesture;
        std::function<void()> setUp;
    };
    // Each case sets up a gesture that ends the release early, so the re-base must not depend on
    // the release running to its end.
    const Case cases[] = {
        { "a Recording panel slider", [&] {
              roll->panelFlags.recordingPanelOpen = true;
              roll->recordingPanels->recordSimplifySliderDragged = 0; } },
        { "a move of the navigation panel", [&] { roll->navigation->navMovingPanel = true; } },
        { "a Link merge dropped off the grid", [&] { roll->panelFlags.linkMergeDragging = true; } },
    };

    // The cases share one note, which climbs from 60 to 61, 62 and 63, so its pitch is read again
    // on each turn.
    for (const auto& c : cases)
    {
        // The curve starts a semitone above the note: the re-base moves the note up one row.
        const int before = stored (id).noteNumber;
        // The store has to change before each release, because a release with an unchanged store
        // re-bases nothing.
        store().setPitchPoints (id, { { 0.0, 1.0 }, { 1.0, 1.0 } });
        c.setUp();
        release ({ 30.0f, 50.0f }, { 30.0f, 50.0f });

        EXPECT_EQ (stored (id).noteNumber, before + 1) << c.gesture;
        EXPECT_EQ (stored (id).pitchPoints.front().value, 0.0) << c.gesture;
    }
}
