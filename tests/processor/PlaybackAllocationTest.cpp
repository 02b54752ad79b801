// Steady playback allocates nothing on the audio thread: fourteen voices with drawn pitch and
// expression curves, in both output modes, with the built-in synthesizer playing them.
#include "AllocationCounter.h"
#include "PlaybackTestSupport.h"

#include <cmath>
#include <functional>

namespace
{
    // Builds sixteen points at positions 0 to 1 in steps of 1/15, each value within depth of
    // centre. Neighbouring values differ, so a voice that follows the curve keeps getting new
    // expression values. A centre of 0.5 with depth 0.4 stays between 0.1 and 0.9, so nothing
    // leaves the 0 to 1 range.
    std::vector<PitchPoint> wavyCurve (double centre, double depth)
    {
        std::vector<PitchPoint> points;
        for (int i = 0; i < 16; ++i)
            points.emplace_back (i / 15.0, centre + depth * std::sin (i * 0.7));
        return points;
    }

    // The test parameter is the output mode, 0 for MPE and 1 for pitch wheel, so the same notes
    // and curves run through both.
    class SteadyPlayback : public PlaybackTestSupport::HostLoop, public ::testing::WithParamInterface<int>
    {
    protected:
        void SetUp() override
        {
            HostLoop::SetUp();
            processor.useBuiltInSynth = true;
            processor.midiOutputMode = GetParam();

            for (int i = 0; i < 14; ++i)
            {
                // Starts are staggered by 0.02 beats, so the last of the fourteen notes begins at
                // beat 0.26, and all of them then overlap until the first ends at beat 16.
                auto note = PlaybackTestSupport::makeNote (48 + i, 0.02 * i, 16.0);
                note.pitchPoints = wavyCurve (0.0, 2.0);
                note.pressurePoints = wavyCurve (0.5, 0.4);
                note.slidePoints = wavyCurve (0.5, 0.3);
                note.panPoints = wavyCurve (0.5, 0.2);
                note.pressureEdited = note.slideEdited = note.panEdited = true;
                addNote (note);
            }
            head.set (0.0, true);
        }
    };
}

TEST_P (SteadyPlayback, ProcessBlockAllocatesNothingWhileNotesSound)
{
    runBlocks (20);   // the first blocks take the snapshot and start the voices
    // Stops the test here if a voice is missing, since a count taken with fewer voices would not
    // cover the full load.
    ASSERT_EQ (processor.getPlaybackEngine().getActiveVoiceCount(), 14);

    std::size_t allocations = 0;
    int eventsOut = 0;
    for (int i = 0; i < 200; ++i)
    {
        buffer.clear();
        {
            // The inner braces limit the count to processBlock; clearing buffers and moving the
            // playhead stay outside it. The total has to be read before the scope closes.
            const AllocationCounter::ScopedCount count;
            processor.processBlock (buffer, midi);
            allocations += count.allocations();
        }
        eventsOut += midi.getNumEvents();
        // The same buffer carries MIDI in and out, so it is emptied after counting; otherwise this
        // block's output would be fed back as input to the next.
        midi.clear();
        head.set (*head.info.getPpqPosition() + kBlock / kSamplesPerBeat, true);
    }

    EXPECT_EQ (allocations, 0u);
    // Zero allocations would also be the result of a silent engine. More than 1000 events over 200
    // blocks means over five per block on average.
    EXPECT_GT (eventsOut, 1000) << "the curves keep the voices busy";
}

INSTANTIATE_TEST_SUITE_P (OutputModes, SteadyPlayback, ::testing::Values (0, 1),
                          [] (const auto& testInfo) { return testInfo.param == 0 ? std::string ("Mpe") : std::string ("PitchWheel"); });

// The block that first sees an edit allocates nothing either: the snapshot arrives with its
// chop-expanded notes built, in both output modes, played by the host or by a held MONO trigger cue.
// (POLY slots play re-timed copies of the notes, kept in a list whose copies keep their capacity
// from block to block; a note larger than any copy held before still costs that copy its growth.)
namespace
{
    enum class Player { host, monoCue };

    struct EditCase
    {
        int outputMode;
        Player player;
    };

    std::string caseName (const EditCase& c)
    {
        // Indexed by the enum's value, so the order must match Player. Mode 1 with monoCue gives
        // "PitchWheelMonoCue".
        static const char* const players[] = { "Host", "MonoCue" };
        return std::string (c.outputMode == 0 ? "Mpe" : "PitchWheel") + players[(int) c.player];
    }

    class BlockAfterAnEdit : public PlaybackTestSupport::HostLoop, public ::testing::WithParamInterface<EditCase>
    {
    protected:
        static constexpr int kCueKey = 60;

        void SetUp() override
        {
            HostLoop::SetUp();
            processor.midiOutputMode = GetParam().outputMode;

            std::vector<NoteData> notes;
            for (int i = 0; i < 400; ++i)
            {
                // A new note starts every 0.125 beats and lasts 1.5, so about twelve overlap at a
                // time. A pitch returns after 36 notes, or 4.5 beats, long after its previous note
                // has ended.
                auto note = PlaybackTestSupport::makeNote (40 + i % 36, i * 0.125, 1.5);
                note.pitchPoints = wavyCurve (0.0, 1.5);
                note.pressurePoints = wavyCurve (0.5, 0.4);
                note.pressureEdited = true;
                // Three notes in every ten are chopped into four equal slices, so edits meet both
                // plain and chop-expanded notes.
                if (i % 10 < 3)
                {
                    note.hasChop = true;
                    note.chop.sliceTimes = { 0.0, 0.25, 0.5, 0.75, 1.0 };
                }
                notes.push_back (note);
            }
            processor.getNoteSequence().replaceAllNotes (notes);

            if (GetParam().player == Player::host)
            {
                // Beat 8 lies well inside the sequence, so notes already overlap the playhead from
                // the first block.
                head.set (8.0, true);
                return;
            }

            processor.playbackMode = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
            processor.triggerPolyMode = 0;
            TriggerCue cue;
            cue.note = kCueKey;
            cue.startBeat = 8.0;
            cue.endBeat = 16.0;
            processor.getTriggerCues().push_back (cue);
            // Called after the cue is added, so that the refreshed snapshots include it.
            processor.refreshTriggerSnapshots();
            // No note-off is ever sent, so the key stays held throughout the test.
            midi.addEvent (juce::MidiMessage::noteOn (1, kCueKey, (juce::uint8) 100), 0);
        }

        /** A stored note that sounds now (ids follow list order from 1). */
        int soundingNote() const
        {
            const double beat = GetParam().player == Player::host ? *head.info.getPpqPosition()
                                                                  : processor.internalPosition.load();
            // Picks a note that began a little over two steps ago. At beat 8.0 that is 1 + 64 - 2
            // = 63, whose start is 62 * 0.125 = 7.75 and whose end is 9.25. The limits keep the id
            // within the 400 notes.
            return juce::jlimit (1, 400, 1 + (int) (beat / 0.125) - 2);
        }
    };
}

TEST_P (BlockAfterAnEdit, AllocatesNothing)
{
    auto& sequence = processor.getNoteSequence();
    runBlocks (20);
    ASSERT_GT (processor.getPlaybackEngine().getActiveVoiceCount(), 0);

    // The table is built before counting starts, and the edits run outside the counted scope, so
    // their own allocations don't matter.
    const std::function<void (int)> edits[] = {
        [&] (int id) { sequence.setNoteVelocity (id, 30); },
        [&] (int id) { sequence.moveNote (id, 80, sequence.getNotes()[0].startBeat); },
        [&] (int id) { sequence.setPitchPoints (id, wavyCurve (1.0, 2.0)); },
        [&] (int id) { sequence.clearChop (id); },
        [&] (int id) { sequence.removeNote (id); },
        [&] (int id) { sequence.addNoteAt (72, sequence.getNotes()[(std::size_t) id].startBeat, 2.0); },
        [&] (int) { sequence.undo(); },
    };

    std::size_t allocations = 0;
    for (int step = 0; step < 70; ++step)
    {
        sequence.pushUndoSnapshot();
        // Seventy steps go through the seven edits ten times, each aimed at a note near the
        // current play position, so the next block has to take in a change to what it is playing.
        edits[step % 7] (soundingNote());
        sequence.housekeep();

        buffer.clear();
        {
            const AllocationCounter::ScopedCount count;
            processor.processBlock (buffer, midi);
            allocations += count.allocations();
        }
        midi.clear();
        // The flag is true only when the host plays; in the cue case the held key drives playback
        // and soundingNote reads the processor's internal position instead.
        head.set (*head.info.getPpqPosition() + kBlock / kSamplesPerBeat, GetParam().player == Player::host);
    }

    EXPECT_EQ (allocations, 0u);
    // Voices must still be active after all the edits, or the zero count could come from playback
    // that had stopped.
    EXPECT_GT (processor.getPlaybackEngine().getActiveVoiceCount(), 0);
}

INSTANTIATE_TEST_SUITE_P (ModesAndPlayers, BlockAfterAnEdit,
                          ::testing::Values (EditCase { 0, Player::host }, EditCase { 1, Player::host },
                                             EditCase { 0, Player::monoCue }, EditCase { 1, Player::monoCue }),
                          [] (const auto& testInfo) { return caseName (testInfo.param); });
