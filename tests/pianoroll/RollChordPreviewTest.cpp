// The Stamp tool's chord preview: Shift+Space and a held Space sound the current chord at the row
// under the mouse, the tick steps and releases it, and an armed ghost sounds while the play head
// passes it. A real processor; the tick's clocks and key state are the test's.
#include "RollGestureSupport.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/stamps/CustomChord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <set>
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
// Widens access to the editor members the tests set or read directly. The using-declarations
// change visibility alone, so the tests still run the editor's own code.
class PreviewRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;

    using PianoRollEditor::stamp;
    using PianoRollEditor::tool;
    using PianoRollEditor::isPlaying;
    using PianoRollEditor::playheadBeat;
};

struct Sounded { int note, channel; };

// Nothing moves by itself here: a test advances wall, edits keysDown and calls timerCallback by
// hand, then reads what was sent through queued(). Each call of queued() also empties the queue,
// so a test that needs two facts about one batch has to keep the returned list.
class RollChordPreview : public ProcessorRollTest<PreviewRoll>
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already use roll.
        ProcessorRollTest<PreviewRoll>::SetUp();
        // The lambdas capture this and read the members when the tick asks, so a later change to
        // wall or keysDown takes effect without installing the clocks again.
        roll->setTickClocks ({ [this] { return counter; }, [this] { return wall; },
                               [this] (int key) { return keysDown.count (key) != 0; } });
        roll->tool = PianoRollTool::stamp;
        // The chords expected below, such as 60, 64, 67, are built on this row unless a test
        // hovers elsewhere.
        hoverAt (60, 0.0);
        // Drops whatever the set-up queued, so a test's first batch holds its own messages alone.
        queued();
    }

    void hoverAt (int row, double beat)
    {
        // One pixel past the beat and half a key height past the row's edge keep the point clear
        // of both borders, where rounding could pick a neighbouring cell.
        roll->stamp->stampHoverPosition = { roll->beatToX (beat) + 1.0f, RollCoordinateSteps { *roll }.pitchToY (row) + RollCoordinateSteps { *roll }.getKeyHeight() / 2.0f };
    }

    // Sends the key press alone. The tick asks keysDown whether Space is still down, so a test
    // that holds the key must also insert ' ' there, or the next tick takes it as released.
    bool space (bool shift)
    {
        return roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, shift ? juce::ModifierKeys::shiftModifier : 0, ' '));
    }

    /** The note-ons queued since the last call; each must follow a bend centre on its own channel. */
    std::vector<Sounded> noteOns()
    {
        std::vector<Sounded> out;
        // Starts empty on each call, so a bend centre sent in an earlier batch does not count for
        // a note in this one.
        std::set<int> centred;

        for (const auto& m : queued())
        {
            // 8192 is the middle of the 14-bit pitch wheel range 0..16383, that is, no bend.
            if (m.isPitchWheel() && m.getPitchWheelValue() == 8192)
                centred.insert (m.getChannel());
            if (m.isNoteOn())
            {
                // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be
                // used in a function that returns a vector.
                EXPECT_EQ (centred.count (m.getChannel()), 1u) << "no bend centre before note " << m.getNoteNumber();
                out.push_back ({ m.getNoteNumber(), m.getChannel() });
            }
        }
        return out;
    }

    juce::uint32 counter = 1000;
    // In milliseconds. The 300 ms hold and the swallowed second press are both tested by advancing
    // this value.
    std::int64_t wall = 1000000;
    std::set<int> keysDown;
};

/** One line per message: "ch15 wheel 8192", "ch15 on 60", "ch15 off 60", "ch15 cc74", "ch15 pressure". */
std::vector<std::string> linesOf (const std::vector<juce::MidiMessage>& messages)
{
    std::vector<std::string> out;
    for (const auto& m : messages)
    {
        auto line = "ch" + std::to_string (m.getChannel()) + " ";
        // A note-on with velocity 0 comes out as "off", since JUCE by default counts it as a
        // note-off and not as a note-on.
        if (m.isNoteOn()) line += "on " + std::to_string (m.getNoteNumber());
        else if (m.isNoteOff()) line += "off " + std::to_string (m.getNoteNumber());
        else if (m.isPitchWheel()) line += "wheel " + std::to_string (m.getPitchWheelValue());
        else if (m.isController()) line += "cc" + std::to_string (m.getControllerNumber());
        else if (m.isChannelPressure()) line += "pressure";
        else line += "other";
        out.push_back (line);
    }
    return out;
}

int countOf (const std::vector<juce::MidiMessage>& messages, const std::function<bool (const juce::MidiMessage&)>& is)
{
    return (int) std::count_if (messages.begin(), messages.end(), is);
}

// Has to sit in the same namespace as Sounded, so that comparing two vectors of it inside
// EXPECT_EQ finds it through its argument.
bool operator== (const Sounded& a, const Sounded& b) { return a.note == b.note && a.channel == b.channel; }
// GoogleTest finds this by name and prints a failed note as "60@15" instead of as raw bytes.
void PrintTo (const Sounded& s, std::ostream* os) { *os << s.note << "@" << s.channel; }
} // namespace

TEST_F (RollChordPreview, ShiftSpaceSoundsTheTriadAtTheRowFromChannel15Down)
{
    // With Bass on, the row's own note 60 becomes the bass and the triad moves up an octave: 60,
    // 64, 67 becomes 72, 76, 79. The bass is expected on channel 11, not on the next one down, 12.
    struct Case { bool bass; std::vector<Sounded> expected; };
    for (const auto& c : { Case { false, { { 60, 15 }, { 64, 14 }, { 67, 13 } } },
                           Case { true, { { 72, 15 }, { 76, 14 }, { 79, 13 }, { 60, 11 } } } })
    {
        roll->stamp->stampBassMode = c.bass;
        // keysDown stays empty, so the chord sounds from the press itself and the first tick
        // afterwards ends it.
        EXPECT_TRUE (space (true));
        EXPECT_EQ (noteOns(), c.expected) << "bass " << c.bass;
        EXPECT_TRUE (roll->stamp->chordPreview.chordHeld);
        EXPECT_EQ (roll->stamp->chordPreview.previewRow, 60) << "the row played, before Bass moves the chord up";

        EXPECT_TRUE (space (true));
        EXPECT_TRUE (queued().empty()) << "a second Shift+Space while the chord sounds changes nothing";

        // The tick sees Space up: every note is released, and with nothing playing channels 2..15 are silenced.
        roll->timerCallback();
        // The plain triad gives 3 note-offs. With the bass there are 4 held notes and one extra
        // release, 5 in all.
        int offs = 0, allOff = 0;
        for (const auto& m : queued())
        {
            offs += m.isNoteOff() ? 1 : 0;
            // Controller 123 is All Notes Off in the MIDI standard.
            allOff += m.isControllerOfType (123) ? 1 : 0;
        }
        // The bass is released as a held note and once more as the bass; with nothing playing every
        // member channel 2..15 is silenced as well.
        EXPECT_EQ (offs, (int) c.expected.size() + (c.bass ? 1 : 0));
        EXPECT_EQ (allOff, 14);
        EXPECT_FALSE (roll->stamp->chordPreview.chordHeld);
        EXPECT_TRUE (roll->stamp->chordPreview.heldPreviewNotes.empty());
    }
}

TEST_F (RollChordPreview, UnderTheScaleLockEveryPreviewedNoteMovesIntoTheScale)
{
    // C major: on row 62 the major triad D, F#, A becomes D, G, A (F# ties F and G; the fifth G wins).
    roll->gridState.scaleHighlight = true;
    roll->gridState.scaleLock = true;
    // Root 0 with mode 0 is C major. Notes 62 and 69 already belong to it, so 66 alone has to
    // move, and it goes up to 67.
    roll->gridState.scaleRoot = 0;
    roll->gridState.scaleMode = 0;
    hoverAt (62, 0.0);

    EXPECT_TRUE (space (true));
    EXPECT_EQ (noteOns(), (std::vector<Sounded> { { 62, 15 }, { 67, 14 }, { 69, 13 } }));
    roll->timerCallback();
    queued();

    roll->gridState.scaleLock = false;
    roll->gridState.scaleHighlight = false;
}

// Compares the complete message list, so one message too many fails here, while noteOns() would
// skip it.
TEST_F (RollChordPreview, ShiftSpaceSendsEachNoteAsABendCentreAndItsNoteOnOnly)
{
    struct Case { const char* name; bool bass, arpeggio; std::vector<std::string> expected; };
    const std::vector<Case> cases {
        { "triad", false, false, { "ch15 wheel 8192", "ch15 on 60", "ch14 wheel 8192", "ch14 on 64", "ch13 wheel 8192", "ch13 on 67" } },
        { "triad with bass", true, false, { "ch15 wheel 8192", "ch15 on 72", "ch14 wheel 8192", "ch14 on 76", "ch13 wheel 8192", "ch13 on 79",
                                            "ch11 wheel 8192", "ch11 on 60" } },
        { "arpeggio with its bass apart", true, true, { "ch15 wheel 8192", "ch15 on 72", "ch14 wheel 8192", "ch14 on 60" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        roll->stamp->stampBassMode = c.bass;
        roll->stamp->stampArpEnabled = c.arpeggio;
        // With the bass kept out of the arpeggio, two notes sound at once: the first arpeggio step
        // 72 on channel 15 and the bass 60 on channel 14. The remaining steps 76 and 79 are not
        // sent yet.
        roll->stamp->stampArpIncludeBass = false;
        EXPECT_TRUE (space (true));
        EXPECT_EQ (linesOf (queued()), c.expected);

        roll->timerCallback();   // Space is up: the preview ends
        queued();
    }
}

TEST_F (RollChordPreview, ASpaceHeldUntilTheTickDecidesSendsTheExpressionDefaultsBeforeEachNoteOn)
{
    // A plain Space calls this handler as well as starting the hold, so the test supplies one that
    // does nothing.
    roll->onTogglePlayback = [] (double) {};
    keysDown.insert (' ');
    space (false);
    // One millisecond past the limit, as exactly 300 ms does not yet count as a hold.
    wall += 301;
    roll->timerCallback();

    const auto lines = linesOf (queued());
    // Three notes with five messages each. This is an ASSERT because the loop below indexes up to
    // lines[14].
    ASSERT_EQ (lines.size(), 15u);
    for (size_t i = 0; i < 3; ++i)
    {
        const auto ch = "ch" + std::to_string (15 - (int) i) + " ";
        EXPECT_EQ (lines[5 * i], ch + "wheel 8192");
        EXPECT_EQ (lines[5 * i + 1], ch + "cc10");
        EXPECT_EQ (lines[5 * i + 2], ch + "cc74");
        EXPECT_EQ (lines[5 * i + 3], ch + "pressure");
        // rfind with start position 0 can match at the very front alone, which makes this a
        // "starts with" test. The pitch is left open.
        EXPECT_EQ (lines[5 * i + 4].rfind (ch + "on ", 0), 0u);
    }
}

TEST_F (RollChordPreview, TheLargestCustomChordWithItsBassKeepsEveryNoteOnAndEveryNoteOff)
{
    // 128 intervals and the bass: 129 notes, far more than the 14 member channels.
    ChordShape widest { "Widest", {} };
    for (int i = 0; i < kMaxCustomChordIntervals; ++i)
        widest.intervals.push_back (i);
    // The table is replaced by this single chord, so index 0 in the custom family picks it.
    roll->stamp->customChordTable = { widest };
    roll->stamp->stampChordFamily = ChordFamilies::custom;
    roll->stamp->stampChordIndex = 0;
    roll->stamp->stampBassMode = true;
    roll->onTogglePlayback = [] (double) {};
    const int notes = kMaxCustomChordIntervals + 1;
    const auto ons = [] (const juce::MidiMessage& m) { return m.isNoteOn(); };
    const auto offs = [] (const juce::MidiMessage& m) { return m.isNoteOff(); };
    const auto silences = [] (const juce::MidiMessage& m) { return m.isControllerOfType (123); };

    // The steps share one roll and depend on their order: each release step ends the chord that
    // the step before it started.
    struct Step { const char* name; std::function<void()> act; int noteOns, noteOffs, allNotesOff; };
    const std::vector<Step> steps {
        { "Shift+Space", [this] { keysDown.insert (' '); space (true); }, notes, 0, 0 },
        // The bass is released as a held note and once more as the bass.
        { "Space up", [this] { keysDown.clear(); roll->timerCallback(); }, 0, notes + 1, 14 },
        { "a held Space with the expression defaults", [this] { keysDown.insert (' '); wall += 1000; space (false); wall += 301; roll->timerCallback(); }, notes, 0, 0 },
        { "focus lost", [this] { roll->focusLost (juce::Component::focusChangedDirectly); }, 0, notes + 1, 14 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.act();
        // Read once per step, because all three counts must look at the same batch.
        const auto messages = queued();
        EXPECT_EQ (countOf (messages, ons), step.noteOns);
        EXPECT_EQ (countOf (messages, offs), step.noteOffs);
        EXPECT_EQ (countOf (messages, silences), step.allNotesOff);
    }
}

TEST_F (RollChordPreview, ASpaceHeld300MsSoundsTheChordATapArmsTheGhostAndABounceIsSwallowed)
{
    int toggles = 0;
    roll->onTogglePlayback = [&toggles] (double) { ++toggles; };

    keysDown.insert (' ');
    EXPECT_TRUE (space (false));
    EXPECT_EQ (toggles, 1) << "a plain Space in the Stamp tool still toggles playback";
    EXPECT_TRUE (roll->stamp->chordPreview.previewArmed);
    EXPECT_TRUE (roll->stamp->chordPreview.spaceHoldPending);

    wall += 100;
    EXPECT_TRUE (space (false)) << "a second Space 100 ms later is swallowed";
    EXPECT_EQ (toggles, 1);

    // Exactly 300 ms after the first press. The swallowed press at 100 ms must not restart the
    // count, or the chord would not sound one millisecond from now.
    wall += 200;
    roll->timerCallback();
    EXPECT_TRUE (noteOns().empty()) << "300 ms is not yet a hold";

    // Set by hand, because the toggle handler above counts calls and starts nothing.
    processor->internalPlaying = true;
    wall += 1;
    roll->timerCallback();
    EXPECT_EQ (noteOns(), (std::vector<Sounded> { { 60, 15 }, { 64, 14 }, { 67, 13 } }));
    EXPECT_FALSE (processor->internalPlaying.load()) << "a held chord stops the sketch's own playback";
    EXPECT_TRUE (processor->stopRequested.load());
    // A press that grows into a hold gives up the ghost it armed. The tap further down keeps it.
    EXPECT_FALSE (roll->stamp->chordPreview.previewArmed);

    keysDown.clear();
    roll->timerCallback();
    EXPECT_FALSE (roll->stamp->chordPreview.chordHeld);

    // A tap: released before 300 ms, the ghost stays armed and the next Space disarms it.
    keysDown.insert (' ');
    // Far enough from the earlier presses not to be swallowed as a bounce.
    wall += 1000;
    space (false);
    keysDown.clear();
    wall += 50;
    roll->timerCallback();
    // The batch still holds the note-offs of the chord released above. noteOns() passes over them,
    // so an empty result means that the tap sounded nothing.
    EXPECT_TRUE (noteOns().empty());
    EXPECT_FALSE (roll->stamp->chordPreview.spaceHoldPending);
    EXPECT_TRUE (roll->stamp->chordPreview.previewArmed);
    wall += 1000;
    EXPECT_TRUE (space (false));
    EXPECT_FALSE (roll->stamp->chordPreview.previewArmed);
}

TEST_F (RollChordPreview, AnArpeggioGoesUpAndDownWithoutRepeatingItsEndsAndSwitchingToolsSilencesIt)
{
    roll->stamp->stampArpEnabled = true;
    // Direction 2 goes up and back down. The top note 67 and the bottom note 60 each stand once in
    // the list, so repeating it gives 60, 64, 67, 64, 60 with no doubled end.
    roll->stamp->stampArpDirection = 2;
    // Space stays down for the whole test, so the change of tool is what ends the arpeggio.
    keysDown.insert (' ');
    EXPECT_TRUE (space (true));
    EXPECT_EQ (roll->stamp->chordPreview.arpNotes, (std::vector<int> { 60, 64, 67, 64 }));
    EXPECT_EQ (noteOns(), (std::vector<Sounded> { { 60, 15 } }));
    EXPECT_TRUE (roll->stamp->chordPreview.arpRunning);

    roll->tool = PianoRollTool::pencil;
    roll->timerCallback();
    bool released = false;
    for (const auto& m : queued())
        released |= m.isNoteOff() && m.getNoteNumber() == 60 && m.getChannel() == 15;
    EXPECT_TRUE (released);
    EXPECT_FALSE (roll->stamp->chordPreview.chordHeld);
    EXPECT_FALSE (roll->stamp->chordPreview.arpRunning);
}

TEST_F (RollChordPreview, AnArmedGhostSoundsWhileThePlayheadIsInsideIt)
{
    // With a default length of 2 beats the ghost spans beats 4 to 6.
    hoverAt (60, 4.0);
    roll->stamp->stampDefaultLength = 2.0;
    roll->stamp->chordPreview.previewArmed = true;
    roll->isPlaying = true;

    struct Step { double beat; std::vector<Sounded> ons; int offs; };
    // The start beat belongs to the ghost and the end beat does not: 4.0 sounds the chord, 5.0
    // must not sound it again, and 6.0 releases its three notes.
    for (const auto& s : { Step { 3.5, {}, 0 }, Step { 4.0, { { 60, 15 }, { 64, 14 }, { 67, 13 } }, 0 },
                           Step { 5.0, {}, 0 }, Step { 6.0, {}, 3 } })
    {
        roll->playheadBeat = s.beat;
        roll->timerCallback();
        const auto messages = queued();
        std::vector<Sounded> ons;
        int offs = 0;
        for (const auto& m : messages)
        {
            if (m.isNoteOn())
                ons.push_back ({ m.getNoteNumber(), m.getChannel() });
            offs += m.isNoteOff() ? 1 : 0;
        }
        EXPECT_EQ (ons, s.ons) << "beat " << s.beat;
        EXPECT_EQ (offs, s.offs) << "beat " << s.beat;
    }

    // Arpeggiated, the ghost plays its timed steps one at a time on channel 15.
    roll->stamp->stampArpEnabled = true;
    // The play head jumps back from 6 to the ghost's start. The ghost is still armed after its
    // first pass, so it sounds again without a new Space.
    roll->playheadBeat = 4.0;
    roll->timerCallback();
    const auto first = noteOns();
    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first.front().channel, 15);
    EXPECT_EQ (roll->stamp->chordPreview.arpScheduleIndex, 0);
    // Beyond the end at beat 6, so whichever step is sounding has to stop.
    roll->playheadBeat = 7.0;
    roll->timerCallback();
    EXPECT_FALSE (roll->stamp->chordPreview.previewSounding);
    EXPECT_TRUE (roll->stamp->chordPreview.heldPreviewNotes.empty());
}

TEST_F (RollChordPreview, LosingFocusWhileTheArpeggiatedGhostSoundsStopsItsNoteAndForgetsItsSchedule)
{
    hoverAt (60, 4.0);
    roll->stamp->stampDefaultLength = 2.0;
    roll->stamp->stampArpEnabled = true;
    roll->stamp->chordPreview.previewArmed = true;
    roll->isPlaying = true;
    roll->playheadBeat = 4.0;
    roll->timerCallback();
    const auto first = noteOns();
    ASSERT_EQ (first.size(), 1u);
    // Makes sure there was a schedule, without which the check for an empty one below would prove
    // nothing.
    ASSERT_FALSE (roll->stamp->chordPreview.arpSchedule.empty());

    roll->focusLost (juce::Component::focusChangedDirectly);

    const auto messages = queued();
    EXPECT_EQ (countOf (messages, [&] (const juce::MidiMessage& m) { return m.isNoteOff() && m.getNoteNumber() == first.front().note; }), 1);
    const auto& preview = roll->stamp->chordPreview;
    EXPECT_TRUE (preview.arpSchedule.empty());
    // -1 stands for no step, since 0 is already the first entry of a schedule.
    EXPECT_EQ (preview.arpScheduleIndex, -1);
    EXPECT_FALSE (preview.previewSounding);
    EXPECT_TRUE (preview.heldPreviewNotes.empty());
}

TEST_F (RollChordPreview, AWheelStepRevoicesAtTheRowNowUnderThePlaceOfThePreview)
{
    EXPECT_TRUE (space (true));
    ASSERT_EQ (roll->stamp->chordPreview.previewRow, 60);
    queued();

    // The view scrolls two rows down the keyboard with no mouse move: the place of the preview now
    // lies over note 58. A wheel step then sounds the next chord there.
    roll->viewModel.scrollKey += 2.0f;
    // The same pixel as before the scroll. The event is sent to this place too, so the new row can
    // come from the scrolled view alone.
    const auto at = roll->stamp->stampHoverPosition;
    juce::MouseWheelDetails details {};
    details.deltaY = 0.2f;
    const auto now = juce::Time::getCurrentTime();
    roll->mouseWheelMove ({ juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(),
                            now, at, now, 1, false },
                          details);

    EXPECT_EQ (roll->stamp->chordPreview.previewRow, 58);
    const auto ons = noteOns();
    // Must hold before lowest is dereferenced, as min_element returns end() for an empty list.
    ASSERT_FALSE (ons.empty());
    // Looks at the lowest note alone, so the test does not depend on which chord the wheel step
    // selects.
    const auto lowest = std::min_element (ons.begin(), ons.end(), [] (const Sounded& a, const Sounded& b) { return a.note < b.note; });
    EXPECT_EQ (lowest->note, 58) << "the chord's root";
}
