// Playback as a host hears it: the built bundle, loaded through the VST3 format, gets a project with
// notes (handed over as the host's stored state) and a host play head, and the host receives the
// rendered MIDI on the right samples whatever its block sizes.
#include "HostedPluginSuiteWithHome.h"

#include "../engine/MidiEvents.h"
#include "platform/PlatformFolders.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <cstdlib>

using glimmerode::hosting::findParameterByVst3Id;
using glimmerode::hosting::HostedPluginSuiteWithHome;
using glimmerode::hosting::hostedStateCarrying;
using namespace MidiEvents;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr double kSamplesPerBeat = kRate / 2.0;   // 120 bpm
    constexpr int kMaxBlock = 1024;

    class HostTransport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    // A note whose start lies half a sample after `sample`, so that the expected sample does not
    // hang on the rounding of block positions.
    NoteData noteAtSample (int noteNumber, double sample, double lengthBeats)
    {
        NoteData note;
        note.noteNumber = noteNumber;
        note.startBeat = (sample + 0.5) / kSamplesPerBeat;
        note.lengthBeats = lengthBeats;
        return note;
    }

    std::vector<Event> controllersThenNoteOn (int sample, int channel, int note)
    {
        return { bend (sample - 1, channel, 8192), press (sample - 1, channel, 127), cc (sample - 1, channel, 74, 63),
                 cc (sample - 1, channel, 10, 63), on (sample, channel, note, 100) };
    }
}

class PlaybackThroughBundle : public HostedPluginSuiteWithHome
{
protected:
    void TearDown() override
    {
        if (plugin != nullptr && plugin->instance != nullptr)
            instance().setPlayHead (nullptr);
        HostedPluginSuiteWithHome::TearDown();
    }

    /** Writes a project with these notes the way the plug-in stores it, and hands it to the hosted
        instance as a host reopening the project does. */
    void openProject (const std::vector<NoteData>& notes, int outputMode = 0)
    {
        GlimmerodeAudioProcessor author;
        author.midiOutputMode = outputMode;
        for (const auto& note : notes)
            author.getNoteSequence().addNote (note);

        juce::MemoryBlock bytes;
        author.getStateInformation (bytes);
        const auto chunk = hostedStateCarrying (bytes);
        instance().setStateInformation (chunk.getData(), (int) chunk.getSize());

        instance().setPlayHead (&transport);
        instance().prepareToPlay (kRate, kMaxBlock);
        transport.info.setBpm (120.0);
        transport.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        samplesRun = 0;
    }

    /** Runs blocks of the given sizes in turn until `totalSamples` have played; positions in the
        returned MIDI count from the first of these blocks. */
    std::vector<Event> play (int totalSamples, const std::vector<int>& blockSizes, bool hostPlaying = true)
    {
        std::vector<Event> heard;
        juce::AudioBuffer<float> buffer (juce::jmax (2, instance().getTotalNumInputChannels(), instance().getTotalNumOutputChannels()), kMaxBlock);
        juce::MidiBuffer midi;
        const auto start = samplesRun;

        for (size_t i = 0; samplesRun - start < totalSamples; ++i)
        {
            const int n = blockSizes[i % blockSizes.size()];
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);
            buffer.clear();
            midi.clear();
            transport.info.setPpqPosition ((double) samplesRun / kSamplesPerBeat);
            transport.info.setTimeInSamples (samplesRun);
            transport.info.setIsPlaying (hostPlaying);
            instance().processBlock (buffer, midi);

            for (const auto& e : decode (midi, (int) samplesRun))
            {
                EXPECT_LT (e.sample - samplesRun, n) << "an event outside its block";
                heard.push_back (e);
            }
            samplesRun += n;
        }
        return heard;
    }

    static std::vector<Event> around (const std::vector<Event>& events, int channel, int noteOnSample)
    {
        return filter (events, [=] (const Event& e)
                       { return e.channel == channel && e.sample >= noteOnSample - 1 && e.sample <= noteOnSample; });
    }

    HostTransport transport;
    std::int64_t samplesRun = 0;

};

TEST_F (PlaybackThroughBundle, TheHostHearsTheConfigurationFirstAndEveryNoteOnItsSampleAcrossBlockBoundaries)
{
    openProject ({ noteAtSample (60, 700, 0.05), noteAtSample (64, 1234, 0.05), noteAtSample (67, 2047, 0.05),
                   noteAtSample (71, 3000, 0.05) });

    // Block starts 0, 512, 612, 649, 905, 1417, 1517, 1554, 1810, 2322, 2422, 2459, 2715, 3227,
    // 3327, ...: no note starts on a block's first sample.
    const auto heard = play (4200, { 512, 100, 37, 256 });

    const auto configuration = fullMpeConfiguration (0, 48);
    ASSERT_GE (heard.size(), configuration.size());
    EXPECT_EQ (std::vector<Event> (heard.begin(), heard.begin() + (long) configuration.size()), configuration);

    EXPECT_EQ (ofKind (heard, noteOn), (std::vector<Event> { on (700, 2, 60, 100), on (1234, 3, 64, 100),
                                                              on (2047, 4, 67, 100), on (3000, 5, 71, 100) }));
    EXPECT_EQ (around (heard, 2, 700), controllersThenNoteOn (700, 2, 60));
    EXPECT_EQ (around (heard, 3, 1234), controllersThenNoteOn (1234, 3, 64));
    EXPECT_EQ (around (heard, 4, 2047), controllersThenNoteOn (2047, 4, 67));
    EXPECT_EQ (around (heard, 5, 3000), controllersThenNoteOn (3000, 5, 71));

    // Each note (1200 samples long) ends on the sample of its end, wherever the blocks fall.
    const auto offs = ofKind (heard, noteOff);
    ASSERT_EQ (offs.size(), 4u);
    EXPECT_EQ (offs[0], off (1900, 2, 60, 64));
    EXPECT_EQ (offs[1], off (2434, 3, 64, 64));
    EXPECT_EQ (offs[2], off (3247, 4, 67, 64));
    EXPECT_EQ (offs[3], off (4200, 5, 71, 64));
}

TEST_F (PlaybackThroughBundle, EveryNoteOffLandsOnItsNotesEndAtHostBlocksOf64_512And1024Samples)
{
    // Notes of several lengths, one inside a single large block, one handing over to the next on
    // its end sample; in both output modes.
    const std::vector<std::pair<int, int>> spans { { 100, 5000 }, { 2000, 2500 }, { 3100, 3500 }, { 6000, 7000 }, { 7000, 8000 } };
    std::vector<NoteData> notes;
    for (size_t i = 0; i < spans.size(); ++i)
        notes.push_back (noteAtSample (60 + 2 * (int) i, spans[i].first, (spans[i].second - spans[i].first) / kSamplesPerBeat));

    for (const int mode : { 0, 1 })
    {
        for (const int blockSize : { 64, 512, 1024 })
        {
            SCOPED_TRACE ("output mode " + std::to_string (mode) + ", blocks of " + std::to_string (blockSize));
            openProject (notes, mode);
            const auto offs = ofKind (play (9216, { blockSize }), noteOff);

            std::vector<int> offSamples;
            for (const auto& e : offs)
                offSamples.push_back (e.sample);
            EXPECT_EQ (offSamples, (std::vector<int> { 2500, 3500, 5000, 7000, 8000 }));
        }
    }
}

TEST_F (PlaybackThroughBundle, ASecondStartOfTheHostTransportSendsTheWholeMpeSetUpAgain)
{
    openProject ({ noteAtSample (60, 0, 8.0) });
    play (2048, { 512 });
    play (1024, { 512 }, false);

    // The host starts again where it stopped: the set-up comes first, then the chased note.
    const auto restart = samplesRun;
    const auto again = play (1024, { 512 });
    auto configuration = fullMpeConfiguration (0, 48);
    for (auto& e : configuration)
        e.sample += (int) restart;
    ASSERT_GE (again.size(), configuration.size());
    EXPECT_EQ (std::vector<Event> (again.begin(), again.begin() + (long) configuration.size()), configuration);
    EXPECT_EQ (ofKind (again, noteOn).size(), 1u);

    // And so does every later pass.
    play (512, { 512 }, false);
    const auto third = play (512, { 512 });
    ASSERT_GE (third.size(), configuration.size());
    EXPECT_EQ (third.front(), cc ((int) samplesRun - 512, 1, 101, 0));
}

TEST_F (PlaybackThroughBundle, ChannelPressureReachesTheHostWithTheCurveAndTheReleasesZero)
{
    auto swell = noteAtSample (64, 300, 0.5);   // ends at sample 12300
    swell.pressurePoints = { PitchPoint (0.0, 0.2), PitchPoint (1.0, 1.0) };
    swell.pressureEdited = true;
    openProject ({ swell });

    const auto heard = play (13312, { 1024 });
    const auto notesOff = ofKind (heard, noteOff);
    ASSERT_EQ (notesOff.size(), 1u);
    const int channel = notesOff[0].channel;
    const auto pressures = ofKind (onChannel (heard, channel), pressure);

    // The voice starts at 0.2 of full pressure (25 of 127), rises with the curve at every update
    // point, and its release quietens the channel on its note-off's sample.
    ASSERT_GT (pressures.size(), 50u);
    EXPECT_EQ (pressures.front(), press (299, channel, 25));
    for (size_t i = 1; i + 1 < pressures.size(); ++i)
        EXPECT_GE (pressures[i].value, pressures[i - 1].value) << pressures[i];
    EXPECT_GE (pressures[pressures.size() - 2].value, 126);
    EXPECT_EQ (pressures.back(), press (12300, channel, 0));
    EXPECT_EQ (notesOff[0], off (12300, channel, 64, 64));
}

TEST_F (PlaybackThroughBundle, BendsFollowTheDrawnPitchCurveThroughTheBridge)
{
    auto rising = noteAtSample (62, 100, 2.0);
    rising.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (1.0, 6.0) };   // 3 semitones per beat
    openProject ({ rising });

    const auto bends = filter (ofKind (play (8192, { 512, 128 }), pitchBend), [] (const Event& e) { return e.channel == 2; });
    ASSERT_GT (bends.size(), 100u);
    EXPECT_EQ (bends.front(), bend (99, 2, 8192));
    for (size_t i = 1; i < bends.size(); ++i)
    {
        const double beat = bends[i].sample / kSamplesPerBeat - rising.startBeat;
        EXPECT_NEAR (bends[i].value, 8192.0 + 3.0 * beat / 48.0 * 8192.0, 1.0) << bends[i];
        EXPECT_GT (bends[i].value, bends[i - 1].value);
    }
}

TEST_F (PlaybackThroughBundle, StoppingTheHostEndsTheNotesAndStartingAgainPicksThemUp)
{
    openProject ({ noteAtSample (60, 0, 4.0) });
    const auto first = play (2048, { 512 });
    EXPECT_EQ (ofKind (first, noteOn), std::vector<Event> { on (1, 2, 60, 100) });

    const auto stopped = play (1024, { 512 }, false);
    EXPECT_EQ (ofKind (stopped, noteOff), std::vector<Event> { off (2048, 2, 60, 0) });

    const auto again = play (1024, { 512 });
    // The voice pool goes on round robin: the chased note takes the next member channel.
    EXPECT_EQ (ofKind (again, noteOn), std::vector<Event> { on (3073, 3, 60, 100) });
}

TEST_F (PlaybackThroughBundle, PitchWheelProjectsPlayOnChannelOneWithAGlide)
{
    auto low = noteAtSample (60, 0, 1.0);
    auto high = noteAtSample (72, 1100, 0.25);
    high.microPitch = 12.0;
    openProject ({ low, high }, 1);

    const auto heard = play (4096, { 512, 300 });
    EXPECT_TRUE (filter (heard, [] (const Event& e) { return e.channel != 1; }).empty());
    EXPECT_EQ (ofKind (heard, noteOn), (std::vector<Event> { on (1, 1, 60, 100), on (1100, 1, 72, 100) }));

    const auto ramp = filter (ofKind (heard, pitchBend), [] (const Event& e) { return e.sample > 1000 && e.sample < 1100; });
    ASSERT_EQ (ramp.size(), 9u);
    EXPECT_EQ (ramp.front().sample, 1091);
    EXPECT_EQ (ramp.back(), bend (1099, 1, 16383));
}

TEST_F (PlaybackThroughBundle, ThePlayTriggerParameterPlaysTheSketchWhileTheHostIsStopped)
{
    openProject ({ noteAtSample (65, 0, 1.0) });
    auto* trigger = findParameterByVst3Id (instance(), "play_trigger");
    ASSERT_NE (trigger, nullptr);

    // (A voice left by an earlier project in this instance may still be ended here.)
    EXPECT_TRUE (ofKind (play (1024, { 512 }, false), noteOn).empty()) << "nothing plays while the host is stopped";

    trigger->setValueNotifyingHost (1.0f);
    const auto heard = play (2048, { 512 }, false);
    EXPECT_EQ (ofKind (heard, noteOn), std::vector<Event> { on (1025, 2, 65, 100) });

    trigger->setValueNotifyingHost (0.0f);
    const auto stopped = play (2048, { 512 }, false);
    EXPECT_EQ (ofKind (stopped, noteOff).size(), 1u);
}
