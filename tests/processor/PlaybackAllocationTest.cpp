// Steady playback allocates nothing on the audio thread: fourteen voices with drawn pitch and
// expression curves, in both output modes, with the built-in synthesizer playing them.
#include "AllocationCounter.h"
#include "PlaybackTestSupport.h"

#include <cmath>

namespace
{
    std::vector<PitchPoint> wavyCurve (double centre, double depth)
    {
        std::vector<PitchPoint> points;
        for (int i = 0; i < 16; ++i)
            points.emplace_back (i / 15.0, centre + depth * std::sin (i * 0.7));
        return points;
    }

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
    ASSERT_EQ (processor.getPlaybackEngine().getActiveVoiceCount(), 14);

    std::size_t allocations = 0;
    int eventsOut = 0;
    for (int i = 0; i < 200; ++i)
    {
        buffer.clear();
        {
            const AllocationCounter::ScopedCount count;
            processor.processBlock (buffer, midi);
            allocations += count.allocations();
        }
        eventsOut += midi.getNumEvents();
        midi.clear();
        head.set (*head.info.getPpqPosition() + kBlock / kSamplesPerBeat, true);
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (eventsOut, 1000) << "the curves keep the voices busy";
}

INSTANTIATE_TEST_SUITE_P (OutputModes, SteadyPlayback, ::testing::Values (0, 1),
                          [] (const auto& info) { return info.param == 0 ? std::string ("Mpe") : std::string ("PitchWheel"); });
