// The Stamp tool's chord preview: Shift+Space and a held Space sound the current chord at the row
// under the mouse, the tick steps and releases it, and an armed ghost sounds while the play head
// passes it. A real processor; the tick's clocks and key state are the test's.
#include "RollGestureSupport.h"
#include "pianoroll/stamps/RollStampTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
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

class RollChordPreview : public ProcessorRollTest<PreviewRoll>
{
protected:
    void SetUp() override
    {
        ProcessorRollTest<PreviewRoll>::SetUp();
        roll->setTickClocks ({ [this] { return counter; }, [this] { return wall; },
                               [this] (int key) { return keysDown.count (key) != 0; } });
        roll->tool = PianoRollTool::stamp;
        hoverAt (60, 0.0);
        queued();
    }

    void hoverAt (int row, double beat)
    {
        roll->stamp->stampHoverPosition = { roll->beatToX (beat) + 1.0f, RollCoordinateSteps { *roll }.pitchToY (row) + RollCoordinateSteps { *roll }.getKeyHeight() / 2.0f };
    }

    bool space (bool shift)
    {
        return roll->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, shift ? juce::ModifierKeys::shiftModifier : 0, ' '));
    }

    /** The note-ons queued since the last call; each must follow a bend centre on its own channel. */
    std::vector<Sounded> noteOns()
    {
        std::vector<Sounded> out;
        std::set<int> centred;

        for (const auto& m : queued())
        {
            if (m.isPitchWheel() && m.getPitchWheelValue() == 8192)
                centred.insert (m.getChannel());
            if (m.isNoteOn())
            {
                EXPECT_EQ (centred.count (m.getChannel()), 1u) << "no bend centre before note " << m.getNoteNumber();
                out.push_back ({ m.getNoteNumber(), m.getChannel() });
            }
        }
        return out;
    }

    juce::uint32 counter = 1000;
    std::int64_t wall = 1000000;
    std::set<int> keysDown;
};

bool operator== (const Sounded& a, const Sounded& b) { return a.note == b.note && a.channel == b.channel; }
void PrintTo (const Sounded& s, std::ostream* os) { *os << s.note << "@" << s.channel; }
} // namespace

TEST_F (RollChordPreview, ShiftSpaceSoundsTheTriadAtTheRowFromChannel15Down)
{
    struct Case { bool bass; std::vector<Sounded> expected; };
    for (const auto& c : { Case { false, { { 60, 15 }, { 64, 14 }, { 67, 13 } } },
                           Case { true, { { 72, 15 }, { 76, 14 }, { 79, 13 }, { 60, 11 } } } })
    {
        roll->stamp->stampBassMode = c.bass;
        EXPECT_TRUE (space (true));
        EXPECT_EQ (noteOns(), c.expected) << "bass " << c.bass;
        EXPECT_TRUE (roll->stamp->chordPreview.chordHeld);
        EXPECT_EQ (roll->stamp->chordPreview.previewRow, 60) << "the row played, before Bass moves the chord up";

        EXPECT_TRUE (space (true));
        EXPECT_TRUE (queued().empty()) << "a second Shift+Space while the chord sounds changes nothing";

        // The tick sees Space up: every note is released, and with nothing playing channels 2..15 are silenced.
        roll->timerCallback();
        int offs = 0, allOff = 0;
        for (const auto& m : queued())
        {
            offs += m.isNoteOff() ? 1 : 0;
            allOff += m.isControllerOfType (123) ? 1 : 0;
        }
        // The bass is released as a held note and once more as the bass; the 32-slot preview ring
        // keeps the note-offs and drops the last channels' All Notes Off.
        EXPECT_EQ (offs, (int) c.expected.size() + (c.bass ? 1 : 0));
        EXPECT_EQ (allOff, std::min (14, (32 - 2 * offs) / 2));
        EXPECT_FALSE (roll->stamp->chordPreview.chordHeld);
        EXPECT_TRUE (roll->stamp->chordPreview.heldPreviewNotes.empty());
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

    wall += 200;
    roll->timerCallback();
    EXPECT_TRUE (noteOns().empty()) << "300 ms is not yet a hold";

    processor->internalPlaying = true;
    wall += 1;
    roll->timerCallback();
    EXPECT_EQ (noteOns(), (std::vector<Sounded> { { 60, 15 }, { 64, 14 }, { 67, 13 } }));
    EXPECT_FALSE (processor->internalPlaying.load()) << "a held chord stops the sketch's own playback";
    EXPECT_TRUE (processor->stopRequested.load());
    EXPECT_FALSE (roll->stamp->chordPreview.previewArmed);

    keysDown.clear();
    roll->timerCallback();
    EXPECT_FALSE (roll->stamp->chordPreview.chordHeld);

    // A tap: released before 300 ms, the ghost stays armed and the next Space disarms it.
    keysDown.insert (' ');
    wall += 1000;
    space (false);
    keysDown.clear();
    wall += 50;
    roll->timerCallback();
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
    roll->stamp->stampArpDirection = 2;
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
    hoverAt (60, 4.0);
    roll->stamp->stampDefaultLength = 2.0;
    roll->stamp->chordPreview.previewArmed = true;
    roll->isPlaying = true;

    struct Step { double beat; std::vector<Sounded> ons; int offs; };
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
    roll->playheadBeat = 4.0;
    roll->timerCallback();
    const auto first = noteOns();
    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first.front().channel, 15);
    EXPECT_EQ (roll->stamp->chordPreview.arpScheduleIndex, 0);
    roll->playheadBeat = 7.0;
    roll->timerCallback();
    EXPECT_FALSE (roll->stamp->chordPreview.previewSounding);
    EXPECT_TRUE (roll->stamp->chordPreview.heldPreviewNotes.empty());
}
