// The roll's own tick, its toasts and deferred actions, the count-in and the computer keyboard, on
// a real processor with the tick's clocks and key state replaced by the test's.
#include "RollGestureSupport.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/stamps/CustomChord.h"
#include "pianoroll/view/RollMenuRequests.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollTickState.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/paint/RollPaintOverlays.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
// Stands in for the editor under test. The using-declarations make state groups of the editor
// reachable from the tests, so a test can put a hold, a count-in or a deferred menu straight into
// the state a tick would find. The menu overrides note what would have opened instead of showing
// it. RollTick below builds one for each test and supplies its clocks.
class TickRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;

    using PianoRollEditor::paintOverlays;
    using PianoRollEditor::hoverHints;
    using PianoRollEditor::menuRequests;
    using PianoRollEditor::tickState;
    using PianoRollEditor::stamp;
    using PianoRollEditor::keyboardState;
    using PianoRollEditor::tool;
    using PianoRollEditor::isPlaying;
    using PianoRollEditor::gesture;

    // Notes the id before the base method runs, so the list holds what the caller left in
    // pendingNoteMenu whatever the base does with it afterwards. The base still runs, which keeps
    // its own handling under test.
    void showNoteContextMenu() override
    {
        menusOpened.push_back (gesture->pendingNoteMenu.noteId);
        PianoRollEditor::showNoteContextMenu();
    }

    // Unlike the note menu this does not call the base: the pair of note id and point index is all
    // the tests compare.
    void showPitchPointMenu (int noteId, int index, float, float) override { pointMenusOpened.push_back ({ noteId, index }); }
    // Empty on purpose for these tests: no popup is shown and the callback is never called, so no
    // menu choice can change the notes during a test.
    void showRollMenu (juce::PopupMenu, juce::Point<int>, int, std::function<void (int)>) override {}

    std::vector<int> menusOpened;
    std::vector<std::pair<int, int>> pointMenusOpened;
};

class RollTick : public ProcessorRollTest<TickRoll>
{
protected:
    // The base set-up has to come first, because the clocks are installed on the roll it provides.
    // The lambdas read the fixture's members each time they are called, so a test moves time or
    // releases a key by changing a member, without sleeping or sending real key events.
    void SetUp() override
    {
        ProcessorRollTest<TickRoll>::SetUp();
        roll->setTickClocks ({ [this] { return counter; }, [this] { return wall; },
                               [this] (int key) { return keysDown.count (key) != 0; } });
    }

    // Clock for press-and-hold ages, compared with holdStartMs. The tests move it separately from
    // wall, so a hold can age while everything timed by the other clock stands still.
    juce::uint32 counter = 1000;
    // Clock for the count-in, the arpeggio steps and the deferred menus. Moving counter does not
    // bring any of these closer.
    std::int64_t wall = 1000000;
    // The key codes that count as physically down. The roll asks this set, so erasing a code is
    // how a test lets go of a key, and a state that depends on a held key needs its code here
    // before the tick runs.
    std::set<int> keysDown;
};
} // namespace

// Checks both limits of a hold from each side. The roll's own tick decides at 250 ms (249 leaves
// the ring on), and revertHeldPreview takes an undecided hold back at 1300 ms (1299 leaves note 65
// in place). The hold is written directly into the state, so no mouse event has a part in the
// result.
TEST_F (RollTick, APressAndHoldIsGrabbedAt250MsNot249AndAnUndecidedOneIsTakenBackAt1300)
{
    const int id = sequence().addNote (makeNote (60, 0.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.0), PitchPoint (1.0, 0.0) }));
    roll->syncNotesFromModel();

    roll->paintOverlays->holdRingActive = roll->paintOverlays->holdSegmentActive = true;
    roll->paintOverlays->holdNoteId = id;
    roll->paintOverlays->holdStartMs = counter;
    counter += 249;
    roll->timerCallback();
    EXPECT_TRUE (roll->paintOverlays->holdRingActive);
    EXPECT_TRUE (roll->isTimerRunning()) << "an undecided hold keeps the tick alive";

    counter += 1;
    roll->timerCallback();
    EXPECT_FALSE (roll->paintOverlays->holdRingActive);
    EXPECT_FALSE (roll->paintOverlays->holdSegmentActive);
    EXPECT_TRUE (roll->tickState->wholeNoteGrab);
    // A grab selects the whole curve as pairs of note id and point index, here all three points of
    // the one note.
    EXPECT_EQ (roll->noteSelection.selectedPoints, (std::set<std::pair<int, int>> { { id, 0 }, { id, 1 }, { id, 2 } }));

    // The editor window's tick takes back a hold its roll did not decide: the notes go back to the
    // start the press held, which stays the hold's one entry.
    sequence().holdUndoSnapshot();
    // Plays the part of a change made while the hold was undecided. It comes after
    // holdUndoSnapshot, so the held start still has the note at 60, and that is the pitch the
    // revert must bring back.
    sequence().moveNote (id, 65, 0.0);
    // Counted after the snapshot is held and the note moved, so the comparison at the end shows
    // that the revert neither adds an undo entry nor uses one up.
    const auto undoEntries = sequence().getUndoCount();
    // The first half left the hold decided. Clearing the grab and lighting the ring again with a
    // new start time makes it undecided, the only state in which the revert has work to do.
    roll->tickState->wholeNoteGrab = false;
    roll->paintOverlays->holdRingActive = true;
    roll->paintOverlays->holdStartMs = counter;

    counter += 1299;
    roll->revertHeldPreview();
    EXPECT_TRUE (roll->paintOverlays->holdRingActive);
    EXPECT_EQ (sequence().getNotes().front().noteNumber, 65);

    counter += 1;
    roll->revertHeldPreview();
    EXPECT_FALSE (roll->paintOverlays->holdRingActive);
    EXPECT_EQ (roll->paintOverlays->holdNoteId, -1);
    EXPECT_TRUE (roll->tickState->wholeNoteGrab);
    EXPECT_EQ (sequence().getNotes().front().noteNumber, 60);
    EXPECT_EQ (sequence().getUndoCount(), undoEntries);
}

// Builds a history with one undo entry and one redo entry, then lets a motionless hold run out.
// Both entries must come through, because a hold that changed nothing is not an edit.
TEST_F (RollTick, TakingBackAStillPencilHoldAt1300MsKeepsTheEditsBeforeThePressAndTheRedoHistory)
{
    const int curvedId = sequence().addNote (makeNote (60, 0.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.0), PitchPoint (1.0, 0.0) }));
    // Each snapshot is pushed before the edit it protects. The first therefore holds only the
    // curved note and the second holds the notes at 60 and 67. The undo below returns to the
    // second, leaving one entry to undo and the note at 72 to redo.
    sequence().pushUndoSnapshot();
    const int addedId = sequence().addNote (makeNote (67, 4.0, 1.0));
    sequence().pushUndoSnapshot();
    sequence().addNote (makeNote (72, 6.0, 1.0));
    sequence().undo();   // the note at 72 waits in the redo history
    roll->tool = PianoRollTool::pencil;
    roll->syncNotesFromModel();
    const auto before = sequence().getNotes();

    pressRollAt (*roll, { xOfBeat (0.5), yOfPitch (60) });
    ASSERT_TRUE (roll->paintOverlays->holdRingActive) << "the press on a curved note starts a hold";
    ASSERT_EQ (roll->paintOverlays->holdNoteId, curvedId);

    // Measured from the start time the press itself stored, so the age is exactly 1300 ms whatever
    // the counter read at the press.
    counter = roll->paintOverlays->holdStartMs + 1300;
    roll->revertHeldPreview();
    EXPECT_FALSE (roll->paintOverlays->holdRingActive);

    const auto after = sequence().getNotes();
    ASSERT_EQ (after.size(), before.size()) << "the note added before the press stays";
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ (after[i].id, before[i].id);
        EXPECT_EQ (after[i].noteNumber, before[i].noteNumber);
        EXPECT_EQ (after[i].pitchPoints.size(), before[i].pitchPoints.size());
    }
    EXPECT_NE (sequence().findNote (addedId), nullptr);
    ASSERT_TRUE (sequence().canRedo()) << "the redo history survives a hold that changed nothing";

    // The button comes up only after the hold was taken back. This late release must not add a
    // history entry either, or the redo that follows would have nothing to bring back.
    releaseRollAt (*roll, { xOfBeat (0.5), yOfPitch (60) });
    sequence().redo();
    EXPECT_EQ (sequence().getNotes().size(), 3u) << "the redo still brings the note at 72 back";
    // After the redo there are three notes and two undo entries. The first undo removes 72 and the
    // second removes 67, which leaves the history empty. An entry left by the hold would make the
    // last canUndo true.
    sequence().undo();
    sequence().undo();
    EXPECT_EQ (sequence().findNote (addedId), nullptr) << "one undo per edit before the press, none for the hold";
    EXPECT_FALSE (sequence().canUndo());
}

// The note is added without a snapshot, so the history starts empty. The press keeps a start state
// in case an edit follows, but that state must not count as an undo entry while the button is down
// or after it comes up.
TEST_F (RollTick, UndoStaysDarkDuringAPressThatChangedNothing)
{
    sequence().addNote (makeNote (60, 0.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.0), PitchPoint (1.0, 0.0) }));
    roll->tool = PianoRollTool::pencil;
    roll->syncNotesFromModel();
    ASSERT_FALSE (sequence().canUndo());

    pressRollAt (*roll, { xOfBeat (0.5), yOfPitch (60) });
    ASSERT_TRUE (roll->paintOverlays->holdRingActive);
    EXPECT_FALSE (sequence().canUndo()) << "the press holds its start, but the history is empty";
    releaseRollAt (*roll, { xOfBeat (0.5), yOfPitch (60) });
    EXPECT_FALSE (sequence().canUndo());
}

// Runs the same press three ways and looks at it 260 ms later, just past the 250 ms limit. Only
// the motionless hold may become a whole-note grab. In every case the release must leave no hold
// behind for a later revert to find.
TEST_F (RollTick, APencilClickOrDragOnACurvedNoteEndsItsHoldAndOnlyAStillHoldGrabsTheWholeNoteUntilTheRelease)
{
    // A flat curve of three points on note 60 (row centre y 350); the press lands on its body.
    const NoteData curved = makeNote (60, 0.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.0), PitchPoint (1.0, 0.0) });
    const int id = sequence().addNote (curved);
    const std::set<std::pair<int, int>> wholeCurve { { id, 0 }, { id, 1 }, { id, 2 } };
    const juce::Point<float> at { xOfBeat (0.5), yOfPitch (60) };

    // Builds a left-button event by hand with both the current and the press position. The last
    // argument, whether the mouse was dragged, follows from the two positions being different, so
    // a release at the press point counts as a click.
    const auto mouse = [this] (juce::Point<float> to, juce::Point<float> from) -> juce::MouseEvent
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), to, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, from, now, 1, to != from };
    };

    enum class Before { release, dragTenPixels, nothing };
    struct Case { const char* name; Before before; bool grabbedAt260; };

    for (const auto c : { Case { "a click", Before::release, false },
                          Case { "a drag before 250 ms", Before::dragTenPixels, false },
                          Case { "a hold without moving", Before::nothing, true } })
    {
        SCOPED_TRACE (c.name);
        roll->tool = PianoRollTool::pencil;
        // The cases share one roll and one note, so the grab and the selection of the previous
        // case are cleared first. A curve still selected would make the next press a curve edit
        // and not the start of a hold.
        roll->tickState->wholeNoteGrab = false;
        roll->noteSelection = {};
        sequence().replaceNote (id, curved);   // as it was before the drag case moved its segment
        roll->syncNotesFromModel();

        pressRollAt (*roll, at);
        ASSERT_TRUE (roll->paintOverlays->holdRingActive) << "the press on a curved note starts a hold";
        const auto pressedAt = roll->paintOverlays->holdStartMs;

        if (c.before == Before::release)
            roll->mouseUp (mouse (at, at));
        else if (c.before == Before::dragTenPixels)
            roll->mouseDrag (mouse (at.translated (0.0f, 10.0f), at));

        // Measured from the stored press time, because the counter also moves on by 1300 at the
        // end of each case.
        counter = pressedAt + 260;
        roll->timerCallback();
        EXPECT_EQ (roll->tickState->wholeNoteGrab, c.grabbedAt260);
        // Compares two booleans: the whole curve must be selected exactly when the grab is
        // expected. A click or a drag may leave another selection, but not this one.
        EXPECT_EQ (roll->noteSelection.selectedPoints == wholeCurve, c.grabbedAt260);
        EXPECT_FALSE (roll->paintOverlays->holdRingActive);

        if (c.before == Before::dragTenPixels)
        {
            EXPECT_TRUE (roll->paintOverlays->holdSegmentActive) << "the dragged segment keeps its end-point markers";
        }

        // Released where the pointer last was, 10 pixels lower after the drag. In the click case
        // this is a second release, and the same expectations must hold after it.
        roll->mouseUp (mouse (c.before == Before::dragTenPixels ? at.translated (0.0f, 10.0f) : at, at));
        EXPECT_FALSE (roll->tickState->wholeNoteGrab) << "the release ends the grab: the Pencil is the Pencil again";
        EXPECT_FALSE (roll->paintOverlays->holdSegmentActive);
        EXPECT_FALSE (roll->paintOverlays->holdRingActive);

        counter += 1300;
        roll->revertHeldPreview();
        EXPECT_FALSE (roll->tickState->wholeNoteGrab) << "nothing is left for the editor window's tick to take back";
    }
}

// With 100 visible beats from beat 100, the middle band runs from beat 110 to 190. A host at 150
// leaves the view alone. At 109 the view is centred on 109 - 50 = 59, and at 191 on 191 - 50 =
// 141. The expected values go through the roll's own clamp with 300 as the limit, which is the 400
// beats of the timeline less the 100 visible.
TEST_F (RollTick, TheHostPlayheadRecentresTheViewOnlyOutsideTenToNinetyPercentOfTheVisibleBeats)
{
    roll->setFollowMode (followPlayhead);
    roll->viewModel.timelineBeats = 400;
    roll->viewModel.horizontalZoom = 4.0f;   // 100 visible beats
    processor->hostPpqSeen = true;

    struct Case { double hostBeat; float scrollAfter; };
    for (const auto c : { Case { 109.0, RollCoordinateSteps { *roll }.clampScrollBeat (59.0f, 300.0f) }, Case { 150.0, 100.0f },
                          Case { 191.0, RollCoordinateSteps { *roll }.clampScrollBeat (141.0f, 300.0f) } })
    {
        // Put back for each case, since a recentred view would move the band the next host beat is
        // judged against.
        roll->viewModel.scrollBeat = 100.0f;
        processor->hostPpq = c.hostBeat;
        roll->timerCallback();
        EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, c.scrollAfter) << "host at " << c.hostBeat;
    }

    // While the roll's own playback is mirrored the host playhead is not followed.
    roll->viewModel.scrollBeat = 100.0f;
    roll->isPlaying = true;
    processor->hostPpq = 109.0;
    roll->timerCallback();
    EXPECT_FLOAT_EQ (roll->viewModel.scrollBeat, 100.0f);
}

// The host reports 3/4 while the grid stands at 4/4. The denominator is 4 in both, so the
// numerator is what shows whether the change was taken. Several ticks run while the host plays, to
// show that the change waits for the stop and not merely for a later tick.
TEST_F (RollTick, AHostMeterChangeWaitsForTheFirstTickAfterTheHostStops)
{
    processor->timeSigFollowHost = true;
    processor->hostTimeSignaturePacked.store (packTimeSignature (3, 4));
    processor->hostPlaying = true;

    for (int tick = 0; tick < 3; ++tick)
        roll->timerCallback();
    EXPECT_EQ (roll->gridState.timeSigNumerator, 4) << "no change of metre while the host plays";
    EXPECT_EQ (roll->gridState.timeSigDenominator, 4);

    processor->hostPlaying = false;
    roll->timerCallback();
    EXPECT_EQ (roll->gridState.timeSigNumerator, 3);
    EXPECT_EQ (roll->gridState.timeSigDenominator, 4);
    processor->hostTimeSignaturePacked.store (0);
}

// At 500 ms a beat the clicks fall at 0, 500, 1000 and 1500 ms, and playback starts at 2000 ms.
// The press gives the accented click and the tick gives the other three.
TEST_F (RollTick, AFourBeatCountInAt500MsClicksFourTimesThenStartsPlaybackAtItsBeat)
{
    double startedAt = -1.0;
    int starts = 0;
    roll->onTogglePlayback = [&] (double beat) { startedAt = beat; ++starts; };
    roll->tool = PianoRollTool::perform;   // the Perform tool always counts in
    roll->playbackState.playheadMarkerBeat = 8.0;

    auto& clicks = processor->metronome;
    // A voice at position 0 has just been started. Asking also sets it back to idle, so each click
    // is counted once and the next start can be told from the last. It therefore has to be called
    // once a tick, not repeatedly for the same tick.
    const auto clicked = [] (MetronomeClicks::ClickVoice& voice)
    {
        const bool started = voice.position.load() == 0;
        voice.position = MetronomeClicks::kIdle;
        return started;
    };

    roll->togglePlayback();
    ASSERT_TRUE (RollCoreSteps { *roll }.isCountInActive());
    EXPECT_DOUBLE_EQ (roll->tickState->countIn.beatMs, 500.0);
    EXPECT_TRUE (clicked (clicks.downbeatClickVoice)) << "the press is the first, accented click";

    int beatClicks = 0;
    // Steps of 100 ms stop one step short of the fourth beat. The whole-number division gives the
    // clicks due so far: 400 / 500 is 0, 500 / 500 is 1 and 1900 / 500 is 3.
    for (int ms = 100; ms <= 1900; ms += 100)
    {
        wall += 100;
        roll->timerCallback();
        beatClicks += clicked (clicks.beatClickVoice) ? 1 : 0;
        EXPECT_EQ (beatClicks, ms / 500) << "at " << ms << " ms";
    }
    EXPECT_EQ (starts, 0);

    // Reaches 2000 ms. The start is handed the marker's beat, 8, as it was set before the press:
    // the count-in time does not move it.
    wall += 100;
    roll->timerCallback();
    EXPECT_EQ (starts, 1);
    EXPECT_DOUBLE_EQ (startedAt, 8.0);
    EXPECT_FALSE (RollCoreSteps { *roll }.isCountInActive());

    // A second press during a count-in cancels it.
    roll->togglePlayback();
    roll->togglePlayback();
    EXPECT_FALSE (RollCoreSteps { *roll }.isCountInActive());
    EXPECT_EQ (starts, 1);
}

// The count follows the denominator, not the quarter note. At 120 bpm a quarter lasts 500 ms, so
// 3/4 counts at 500 ms and 6/8 at 500 * 4 / 8 = 250 ms.
TEST_F (RollTick, TheCountInClicksOnceACountOfTheTimeSignature)
{
    int starts = 0;
    roll->onTogglePlayback = [&] (double) { ++starts; };
    roll->tool = PianoRollTool::perform;
    processor->getOwnPlayHead().tempo = 120.0;

    struct Meter { int numerator, denominator; double beatMs; };
    for (const auto& m : { Meter { 3, 4, 500.0 }, Meter { 6, 8, 250.0 } })
    {
        SCOPED_TRACE (m.denominator);
        auto& clicks = processor->metronome;
        // No audio runs here to move the voices on, so a position of 0 left by the previous meter
        // would look like a new click.
        clicks.downbeatClickVoice.position = MetronomeClicks::kIdle;
        roll->setTimeSignature (m.numerator, m.denominator);
        starts = 0;

        roll->togglePlayback();
        ASSERT_TRUE (RollCoreSteps { *roll }.isCountInActive());
        EXPECT_DOUBLE_EQ (roll->tickState->countIn.beatMs, m.beatMs);
        int heard = clicks.downbeatClickVoice.position.load() == 0 ? 1 : 0;

        // Each pass moves the clock one count. In 3/4 the press clicks, passes 1 and 2 click, and
        // pass 3 starts playback without a click, which makes three heard. In 6/8 it is one and
        // five. The check at the top of the pass shows that playback has not started early.
        for (int count = 1; count <= m.numerator; ++count)
        {
            EXPECT_EQ (starts, 0) << "count " << count;
            clicks.beatClickVoice.position = MetronomeClicks::kIdle;
            wall += (std::int64_t) m.beatMs;
            roll->timerCallback();
            heard += clicks.beatClickVoice.position.load() == 0 ? 1 : 0;
        }

        EXPECT_EQ (heard, m.numerator);
        EXPECT_EQ (starts, 1) << "playback starts on the count after the last click";
    }
}

// The start beat is the selection's start if one is shown, otherwise the marker. The follow offset
// is subtracted only while following, and the result stops at 0: 8 - 2 gives 6, while 1 - 2 gives
// 0 and not -1.
TEST_F (RollTick, PlaybackStartsAtTheRulerSelectionOrTheMarkerLessTheFollowOffset)
{
    auto& settings = UserSettings::instance();
    // The settings are one shared object that outlives the test, so the offset is put back at the
    // end. The checks in the loop are non-fatal, so a failed case still reaches that line.
    const double savedOffset = settings.followOffset;

    struct Case { const char* what; bool selection; double marker; int follow; double offset; double start; };
    const Case cases[] = {
        { "the selection's start", true, 1.0, followOff, 2.0, 8.0 },
        { "the offset while following", true, 1.0, followPlayhead, 2.0, 6.0 },
        { "never before beat 0", false, 1.0, followPlayhead, 2.0, 0.0 },
        { "the marker", false, 1.0, followOff, 2.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        roll->toolbarState->timeRangeShown = c.selection;
        roll->toolbarState->timeRangeStart = 8.0;
        roll->toolbarState->timeRangeEnd = 16.0;
        roll->playbackState.playheadMarkerBeat = c.marker;
        roll->setFollowMode (c.follow);
        settings.followOffset = c.offset;
        EXPECT_DOUBLE_EQ (RollCoreSteps { *roll }.getPlaybackStartBeat(), c.start);
    }

    settings.followOffset = savedOffset;
}

// Covers the step length on its own, then a held chord stepping through the tick, then its
// release.
TEST_F (RollTick, ArpeggioStepsFollowTheRateNoteTypeAndTempo)
{
    struct Case { int rate, noteType; double bpm; std::int64_t ms; };
    // At 120 bpm rate 3 is 250 ms. Note type 1 makes it half as long again, 375, and type 2 two
    // thirds, 166.67 cut to 166. Steps halve with each rate, so -1 gives the 2000 ms of rate 0,
    // and 9 gives 31, the 31.25 of rate 6. A tempo of 10 gives the 500 ms rate 2 has at 120, not
    // 6000.
    for (const auto c : { Case { 3, 0, 120.0, 250 }, Case { 3, 1, 120.0, 375 }, Case { 3, 2, 120.0, 166 },
                          Case { -1, 0, 120.0, 2000 }, Case { 9, 0, 120.0, 31 }, Case { 2, 0, 10.0, 500 } })
        EXPECT_EQ ((std::int64_t) RollCoreSteps::arpeggioStepMs (c.rate, c.noteType, c.bpm), c.ms)
            << c.rate << " " << c.noteType << " " << c.bpm;

    // A held chord steps on channel 15 once the step time has passed, never before.
    roll->tool = PianoRollTool::stamp;
    auto& preview = roll->stamp->chordPreview;
    preview.chordHeld = preview.arpRunning = true;
    preview.arpNotes = { 60, 64, 67 };
    preview.arpLastStepMs = wall;
    // Space has to read as down before the first tick, because the tick releases a held chord as
    // soon as it finds the key up.
    keysDown.insert (' ');
    // Called only to empty the queue, so what is read after the ticks was sent by them.
    queued();

    wall += 249;
    roll->timerCallback();
    EXPECT_TRUE (queued().empty());

    wall += 1;
    roll->timerCallback();
    const auto messages = queued();
    ASSERT_FALSE (messages.empty());
    EXPECT_TRUE (messages.back().isNoteOn());
    EXPECT_EQ (messages.back().getChannel(), 15);
    // The step moves on to the second of the three notes, and that note alone is then listed as
    // sounding, so the release knows what to stop.
    EXPECT_EQ (messages.back().getNoteNumber(), 64);
    EXPECT_EQ (preview.heldPreviewNotes, std::vector<int> { 64 });

    // Releasing Space releases the chord and, with no transport running, silences channels 2..15.
    keysDown.clear();
    roll->timerCallback();
    EXPECT_FALSE (preview.chordHeld);
    EXPECT_TRUE (preview.heldPreviewNotes.empty());
    int allNotesOff = 0;
    for (const auto& m : queued())
        allNotesOff += m.isControllerOfType (123) ? 1 : 0;
    // Controller 123 is MIDI's All Notes Off. One for each of the channels 2 to 15 makes 14.
    EXPECT_EQ (allNotesOff, 14);
}

// The same idle roll is ticked twice, once with a count-in waiting for a click 500 ms ahead and
// once without. The timer may stop only in the second, since a stopped timer could not deliver the
// click.
TEST_F (RollTick, TheTickStopsOnceNothingIsLeftToAnimate)
{
    ASSERT_TRUE (roll->isTimerRunning());
    roll->tickState->countIn.active = true;
    roll->tickState->countIn.nextClickMs = wall + 500;
    roll->timerCallback();
    EXPECT_TRUE (roll->isTimerRunning()) << "a count-in keeps it";

    roll->tickState->countIn.active = false;
    roll->timerCallback();
    EXPECT_FALSE (roll->isTimerRunning());
}

TEST_F (RollTick, AToastLasts182TicksRisingAndANewOneReplacesIt)
{
    roll->showToast ("first", "one");
    roll->showToast ("second", "two");
    EXPECT_EQ (roll->getToastTitle(), "second");
    EXPECT_FLOAT_EQ (roll->hoverHints->toastAlpha, 1.0f);

    int ticks = 0;
    // The bound of 1000 turns a toast that never ends into a failed count instead of a test that
    // hangs.
    while (roll->hoverHints->toastShown && ticks < 1000)
    {
        roll->advanceToast();
        ++ticks;
    }
    EXPECT_EQ (ticks, 182);
    EXPECT_NEAR (roll->hoverHints->toastRise, 72.8f, 1.0e-3f);
    EXPECT_FLOAT_EQ (roll->hoverHints->toastAlpha, 0.0f);

    roll->advanceToast();
    EXPECT_NEAR (roll->hoverHints->toastRise, 72.8f, 1.0e-3f) << "a hidden toast does not move";

    // Holds pointers to member functions, so each fixed toast is called on the roll in turn and
    // its exact title and message are compared.
    struct Fixed { void (PianoRollEditor::*show)(); const char* title; const char* message; };
    for (const auto& f : { Fixed { &PianoRollEditor::toastPitchModeNeeded, "Switch to Pitch mode to place notes", "Press Alt+1 or click the Pitch lane button" },
                           Fixed { &PianoRollEditor::toastStuckNotes, "Stuck notes detected", "Press ESC to kill all notes" },
                           Fixed { &PianoRollEditor::toastMaxPolyphony, "Max polyphony reached (15 voices)", "Some notes may be cut off -- reduce overlapping notes at the playhead" },
                           Fixed { &PianoRollEditor::toastOutputDisabled, "Output is disabled", "Right-click the loop bar to re-enable output" },
                           Fixed { &PianoRollEditor::toastPauseHost, "Pause the DAW to use plugin playback", "Drag the playhead to set a start location" } })
    {
        (roll.get()->*f.show)();
        EXPECT_EQ (roll->getToastTitle(), f.title);
        EXPECT_EQ (roll->getToastMessage(), f.message);
    }
}

// Both menus are armed at the same moment and must stay closed at 249 ms and open at 250. The
// firing call and the tick are both run, so the result covers either path, and one more firing
// call shows that an opened menu does not open again.
TEST_F (RollTick, DeferredMenusOpenOnceAfter250Ms)
{
    roll->menuRequests->deferredNoteMenu = true;
    roll->menuRequests->deferredNoteMenuId = 7;
    roll->menuRequests->deferredNoteMenuX = 120.0f;
    roll->menuRequests->deferredNoteMenuMs = wall;
    roll->menuRequests->deferredPointMenu = true;
    roll->menuRequests->deferredPointMenuNoteId = 7;
    roll->menuRequests->deferredPointMenuIndex = 2;
    roll->menuRequests->deferredPointMenuMs = wall;

    wall += 249;
    roll->firePendingMenus();
    roll->timerCallback();
    EXPECT_TRUE (roll->menusOpened.empty());
    EXPECT_TRUE (roll->pointMenusOpened.empty());

    wall += 1;
    roll->firePendingMenus();
    roll->timerCallback();
    roll->firePendingMenus();
    EXPECT_EQ (roll->menusOpened, std::vector<int> { 7 });
    EXPECT_EQ (roll->pointMenusOpened, (std::vector<std::pair<int, int>> { { 7, 2 } }));
    EXPECT_FALSE (roll->menuRequests->deferredNoteMenu);
    EXPECT_EQ (roll->menuRequests->deferredPointMenuIndex, -1) << "the release has nothing left to delete";
}

// First checks the key tables for each layout, then the release of a held key. A release is found
// by asking which of the held keys are still down, since keyStateChanged does not say which key
// moved.
TEST_F (RollTick, ComputerKeysPlayTheirRowsAndAReleaseIsFoundByAskingTheKeys)
{
    struct Case { int layout; int key; int note; };
    // In layout 0 the lower row starts at 36 and the upper at 48, so a comma, twelve semitones
    // above Z, meets Q at 48. Layout 1 has W and A in those two starting places and layout 2 swaps
    // Y and Z. A key without a note gives -1, and layout 7 plays like layout 0.
    for (const auto c : { Case { 0, 'Z', 36 }, Case { 0, 'S', 37 }, Case { 0, 'Q', 48 }, Case { 0, ',', 48 }, Case { 0, 'P', 64 },
                          Case { 0, 'A', -1 }, Case { 1, 'W', 36 }, Case { 1, 'A', 48 }, Case { 2, 'Y', 36 }, Case { 2, 'Z', 57 },
                          Case { 7, 'Z', 36 } })
    {
        UserSettings::instance().keyboardLayout = c.layout;
        EXPECT_EQ (RollCoreSteps { *roll }.computerKeyToMidiNote (c.key), c.note) << "layout " << c.layout << " key " << (char) c.key;
    }
    UserSettings::instance().keyboardLayout = 0;

    RollCoreSteps { *roll }.setComputerKeyboardEnabled (true);
    // Writes the maps as if Z and X had been pressed, with different channels so a note-off can be
    // traced to its key. Only Z has a start beat and only X is still down, so Z is the one release
    // to be found and recorded.
    roll->keyboardState->heldKeyNotes = { { 'Z', 36 }, { 'X', 38 } };
    roll->keyboardState->heldKeyChannels = { { 'Z', 2 }, { 'X', 3 } };
    roll->keyboardState->heldKeyStartBeats = { { 'Z', 4.0 } };
    roll->playheadBeat = 4.01;
    keysDown = { 'X' };
    queued();
    const int pushesBefore = processor->getEmittedNoteCount();

    EXPECT_FALSE (roll->keyStateChanged (true)) << "only a key going up is looked at";
    EXPECT_TRUE (roll->keyStateChanged (false));

    const auto messages = queued();
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_TRUE (messages[0].isNoteOff());
    EXPECT_EQ (messages[0].getNoteNumber(), 36);
    EXPECT_EQ (messages[0].getChannel(), 2);
    EXPECT_TRUE (messages[1].isPitchWheel());
    EXPECT_EQ (roll->keyboardState->heldKeyNotes.size(), 1u) << "X is still down";
    EXPECT_EQ (processor->getEmittedNoteCount(), pushesBefore + 1);

    NoteData recorded;
    ASSERT_TRUE (processor->serviceEditorTick (recorded));
    EXPECT_EQ (recorded.noteNumber, 36);
    // Held from 4.0 to 4.01, which is less than the least length of 1/32 = 0.03125 beats, so the
    // length is raised to that.
    EXPECT_DOUBLE_EQ (recorded.lengthBeats, 1.0 / 32.0) << "a release 0.01 beats later records the shortest note";

    // Losing focus sends the held key's note-off; its later release sends nothing.
    roll->focusLost (juce::Component::focusChangedDirectly);
    bool xOff = false;
    for (const auto& m : queued())
        xOff = xOff || (m.isNoteOff() && m.getNoteNumber() == 38 && m.getChannel() == 3);
    EXPECT_TRUE (xOff);
    keysDown.clear();
    // X was dropped from the held keys when focus went, so its real release finds nothing to do
    // and is not reported as handled.
    EXPECT_FALSE (roll->keyStateChanged (false));
}

// Loses focus with up to 34 keys down and expects a note-off for each, even when the 14
// all-notes-off messages and a large chord preview go out at the same moment.
TEST_F (RollTick, LosingFocusWithTheTransportStoppedSendsEveryHeldKeysNoteOff)
{
    // Every key of both QWERTY rows may be down; the silence of channels 2..15 goes out first.
    const std::string rows = "ZSXDCVGBHNJM,L.;/Q2W3ER5T6Y7UI9O0P";
    struct Case { const char* name; int mode; int keys; int chordNotes; };

    for (const auto c : { Case { "five keys", 0, 5, 0 }, Case { "every key", 0, (int) rows.size(), 0 },
                          Case { "every key with the largest chord preview sounding", 0, (int) rows.size(), kMaxCustomChordIntervals },
                          Case { "every key in Pitch Wheel mode", 1, (int) rows.size(), 0 } })
    {
        SCOPED_TRACE (c.name);
        processor->midiOutputMode = c.mode;
        RollCoreSteps { *roll }.setComputerKeyboardEnabled (true);
        roll->keyboardState->heldKeyNotes.clear();
        roll->keyboardState->heldKeyChannels.clear();
        for (int i = 0; i < c.keys; ++i)
        {
            // Notes run upwards from 36 in the order of the string, up to 69 for all 34 keys, and
            // the channels go round from 2 to 15. Each key thus has its own note number, which is
            // how the check below tells them apart.
            roll->keyboardState->heldKeyNotes[(int) (unsigned char) rows[(size_t) i]] = 36 + i;
            roll->keyboardState->heldKeyChannels[(int) (unsigned char) rows[(size_t) i]] = 2 + i % 14;
        }
        auto& preview = roll->stamp->chordPreview;
        // Note 100 lies above the keys' highest note, 69, so the preview's note-offs can be
        // counted apart from theirs.
        preview.heldPreviewNotes.assign ((size_t) c.chordNotes, 100);
        preview.heldPreviewChannels.assign ((size_t) c.chordNotes, 2);
        preview.bassNote = c.chordNotes > 0 ? 40 : -1;
        preview.bassChannel = c.chordNotes > 0 ? 3 : -1;
        queued();

        roll->focusLost (juce::Component::focusChangedDirectly);

        std::vector<juce::MidiMessage> sent = queued();
        // Messages may leave by the output queue or by the keyboard input path. Both are gathered,
        // because the rule is that each note-off is sent, not which way it goes.
        juce::MidiBuffer keyboardRing;
        processor->mergeKeyboardInput (keyboardRing);
        for (const auto metadata : keyboardRing)
            sent.push_back (metadata.getMessage());

        // A set of note numbers, so a note stopped twice counts once. The preview's bass note 40
        // lies in the keys' range and so cannot push the count above the number of keys.
        std::set<int> stopped;
        for (const auto& m : sent)
            if (m.isNoteOff() && m.getNoteNumber() >= 36 && m.getNoteNumber() < 36 + c.keys)
                stopped.insert (m.getNoteNumber());
        EXPECT_EQ ((int) stopped.size(), c.keys);
        EXPECT_EQ (std::count_if (sent.begin(), sent.end(), [] (const juce::MidiMessage& m) { return m.isControllerOfType (123); }), 14);
        EXPECT_EQ (std::count_if (sent.begin(), sent.end(), [] (const juce::MidiMessage& m) { return m.isNoteOff() && m.getNoteNumber() == 100; }),
                   c.chordNotes);
        EXPECT_TRUE (roll->keyboardState->heldKeyNotes.empty());
    }
    processor->midiOutputMode = 0;
}

// The recorded length is the playhead at the release less the playhead at the press, at least 1/32
// of a beat. Lengths below 64 are kept as held, 63.5 for example, while 64 and above give no note
// at all.
TEST_F (RollTick, AKeyboardNoteIsRecordedAtLeastAThirtySecondLongAndNotWhenHeldSixtyFourBeats)
{
    RollCoreSteps { *roll }.setComputerKeyboardEnabled (true);
    processor->midiRecorder.midiRecordArmed = true;

    struct Case { double heldBeats; bool recorded; double length; };
    for (const auto c : { Case { 0.01, true, 1.0 / 32.0 }, Case { 2.5, true, 2.5 }, Case { 63.5, true, 63.5 },
                          Case { 64.0, false, 0.0 }, Case { 65.0, false, 0.0 } })
    {
        roll->playheadBeat = 4.0;
        keysDown = { 'Z' };
        EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('z')));
        roll->playheadBeat = 4.0 + c.heldBeats;
        keysDown.clear();
        EXPECT_TRUE (roll->keyStateChanged (false));

        NoteData recorded;
        // The return value says whether a finished note was waiting. For the dropped lengths it
        // must be false, and recorded is then not looked at.
        EXPECT_EQ (processor->serviceEditorTick (recorded), c.recorded) << "held " << c.heldBeats;
        if (c.recorded)
        {
            EXPECT_DOUBLE_EQ (recorded.startBeat, 4.0);
            EXPECT_DOUBLE_EQ (recorded.lengthBeats, c.length) << "held " << c.heldBeats;
        }
    }
}

// The two positions are set far apart, 0 and 10, so the recorded start shows which of them was
// used. It must be the roll's playhead at the press, and the length 11 - 10 = 1.
TEST_F (RollTick, AKeyboardNoteIsRecordedWhereTheLivePlayheadIsWhileTheHostPlays)
{
    // The host plays: the transport mirror moves, the plug-in's own position stands at 0.
    RollCoreSteps { *roll }.setComputerKeyboardEnabled (true);
    processor->midiRecorder.midiRecordArmed = true;
    processor->internalPosition = 0.0;
    roll->playheadBeat = 10.0;
    keysDown = { 'Z' };
    EXPECT_TRUE (roll->keyPressed (juce::KeyPress ('z')));

    roll->playheadBeat = 11.0;
    keysDown.clear();
    EXPECT_TRUE (roll->keyStateChanged (false));

    NoteData recorded;
    ASSERT_TRUE (processor->serviceEditorTick (recorded));
    EXPECT_EQ (recorded.noteNumber, 36);
    EXPECT_DOUBLE_EQ (recorded.startBeat, 10.0);
    EXPECT_DOUBLE_EQ (recorded.lengthBeats, 1.0);
    // A recorded note is handed over once. A second call finding it again would put the same note
    // into the roll twice.
    EXPECT_FALSE (processor->serviceEditorTick (recorded));
}

TEST_F (RollTick, TheTickReturnsTo33MsOnceTheSpectrogramScanItWatchedHasEnded)
{
    // A click on the overlay ran the tick at 30 ms while the scan ran; a hold keeps the tick busy.
    ScanPanelsState::of (*roll).scanWasRunning = true;
    // This hold is 0 ms old at the tick, so it is neither grabbed nor taken back and the timer
    // stays alive. A stopped JUCE timer reports an interval of 0, which would hide the return to
    // 33.
    roll->paintOverlays->holdRingActive = true;
    roll->paintOverlays->holdStartMs = counter;
    roll->startTimer (30);
    ASSERT_FALSE (processor->getSpectrogramScanner().isScanning());

    roll->timerCallback();
    EXPECT_FALSE (ScanPanelsState::of (*roll).scanWasRunning);
    EXPECT_EQ (roll->getTimerInterval(), 33);
}

// Edits are passed on by the tick, not at the moment they are made, and a drag holds them back.
// The edit is not lost meanwhile: the first tick after the drag mode returns to idle delivers it.
TEST_F (RollTick, TheNoteLinkedInstanceGetsEditsOnceNoGestureIsInProgress)
{
    GlimmerodeAudioProcessor theirs;
    theirs.getNoteSequence().addNoteAt (40, 0.0, 1.0);
    processor->linkToInstance (&theirs);
    ASSERT_EQ (processor->getNoteLinkTarget(), &theirs);

    roll->timerCallback();
    EXPECT_EQ (theirs.getNoteSequence().getNoteCount(), 1) << "nothing new to push";

    sequence().addNoteAt (47, 2.0, 1.0);
    roll->gesture->dragMode = kDragNoteMove;
    roll->timerCallback();
    EXPECT_EQ (theirs.getNoteSequence().getNoteCount(), 1) << "not in the middle of a drag";

    roll->gesture->dragMode = kDragIdle;
    roll->timerCallback();
    // Their own note at 40 stays beside the one that arrives, hence two and not one.
    EXPECT_EQ (theirs.getNoteSequence().getNoteCount(), 2);
    // The other processor is a local that ends with this test while the fixture's processor lives
    // on, so the link has to go first.
    processor->unlinkInstance();
}

// Repeats the hold straight after a revert, to show that taking one back leaves nothing that
// spoils the next. The one snapshot, pushed before the note at 67, must still be the first thing
// undo meets after both holds.
TEST_F (RollTick, AfterAHoldTakenBackAt1300MsASecondHoldAnUndoAndARedoKeepTheEditsBeforeThePresses)
{
    const auto curve = std::vector<PitchPoint> { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.0), PitchPoint (1.0, 0.0) };
    const int curvedId = sequence().addNote (makeNote (60, 0.0, 2.0, curve));
    sequence().pushUndoSnapshot();
    const int addedId = sequence().addNote (makeNote (67, 4.0, 1.0));
    roll->tool = PianoRollTool::pencil;
    roll->syncNotesFromModel();
    const juce::Point<float> at { xOfBeat (0.5), yOfPitch (60) };

    for (const char* hold : { "the first hold", "a second hold right after the revert" })
    {
        SCOPED_TRACE (hold);
        roll->noteSelection = {};   // a note whose curve a grab left selected takes presses as a curve edit
        pressRollAt (*roll, at);
        ASSERT_TRUE (roll->paintOverlays->holdRingActive);
        ASSERT_EQ (roll->paintOverlays->holdNoteId, curvedId);
        counter = roll->paintOverlays->holdStartMs + 1300;
        roll->revertHeldPreview();
        EXPECT_FALSE (roll->paintOverlays->holdRingActive);
        releaseRollAt (*roll, at);
        EXPECT_NE (sequence().findNote (addedId), nullptr);
        ASSERT_NE (sequence().findNote (curvedId), nullptr);
        EXPECT_EQ (sequence().findNote (curvedId)->pitchPoints.size(), curve.size());
    }

    sequence().undo();
    EXPECT_EQ (sequence().findNote (addedId), nullptr) << "the first undo takes back the note added before the presses";
    ASSERT_TRUE (sequence().canRedo());
    sequence().redo();
    EXPECT_NE (sequence().findNote (addedId), nullptr) << "and the redo brings it back";
    EXPECT_FALSE (sequence().canRedo());
}

// The opposite of a motionless hold: the drag decides it, so a revert at 1300 ms must leave the
// moved curve alone and the drag must become one undo entry.
TEST_F (RollTick, AHoldEndedByADragKeepsTheDragAsOneStepWhenTheTickComesAt1300Ms)
{
    const int curvedId = sequence().addNote (makeNote (60, 0.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 0.0), PitchPoint (1.0, 0.0) }));
    sequence().pushUndoSnapshot();
    sequence().addNote (makeNote (67, 4.0, 1.0));
    roll->tool = PianoRollTool::pencil;
    roll->syncNotesFromModel();
    const auto before = sequence().getNotes();
    const juce::Point<float> at { xOfBeat (0.5), yOfPitch (60) };
    const auto moved = at.translated (0.0f, 10.0f);

    pressRollAt (*roll, at);
    ASSERT_TRUE (roll->paintOverlays->holdRingActive);
    const auto now = juce::Time::getCurrentTime();
    roll->mouseDrag ({ juce::Desktop::getInstance().getMainMouseSource(), moved, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                       0.0f, 0.0f, roll.get(), roll.get(), now, at, now, 1, true });
    EXPECT_FALSE (roll->paintOverlays->holdRingActive) << "a drag ends the hold";
    const auto dragged = sequence().findNote (curvedId)->pitchPoints;
    // The start time is still readable after the drag has put the ring out. The age is therefore
    // past the limit, and only the ended hold keeps the revert from acting.
    counter = roll->paintOverlays->holdStartMs + 1300;
    roll->revertHeldPreview();
    EXPECT_EQ (sequence().findNote (curvedId)->pitchPoints.size(), dragged.size());
    for (size_t i = 0; i < dragged.size(); ++i)
        EXPECT_EQ (sequence().findNote (curvedId)->pitchPoints[i].value, dragged[i].value) << "the tick leaves a decided drag alone";
    releaseRollAt (*roll, moved);

    // One entry comes from the snapshot pushed before the note at 67 and one from the whole
    // gesture. A single undo therefore restores the flat curve and keeps both notes.
    EXPECT_EQ (sequence().getUndoCount(), 2u) << "the edit before the press, and the drag";
    sequence().undo();
    EXPECT_EQ (sequence().getNotes().size(), before.size());
    EXPECT_EQ (sequence().findNote (curvedId)->pitchPoints.size(), before.front().pitchPoints.size());
    for (size_t i = 0; i < before.front().pitchPoints.size(); ++i)
        EXPECT_EQ (sequence().findNote (curvedId)->pitchPoints[i].value, before.front().pitchPoints[i].value);
}
