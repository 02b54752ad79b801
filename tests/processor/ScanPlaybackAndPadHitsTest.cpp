// The reference audio of a scanned file played under the sketch, pad sample voices started by the
// voice engine's pad hits, and the voice engine's per-block timing and release request, all
// through the processor's audio block.
#include "AllocationCounter.h"
#include "PlaybackTestSupport.h"

#include <cmath>
#include <memory>

namespace
{
    // The largest value is 199999 x 0.00001, just under 2.0, and one file sample changes the
    // output by only 0.000005 at a gain of 0.5.
    constexpr float kRampStep = 1.0e-5f;    // decoded sample j holds j x kRampStep
    constexpr int kRampLength = 200000;
    constexpr double kFileRate = 44100.0;

    /** A ramp: any interpolation between its points gives the exact read position back. */
    std::vector<float> ramp()
    {
        std::vector<float> samples ((size_t) kRampLength);
        for (int j = 0; j < kRampLength; ++j)
            samples[(size_t) j] = (float) j * kRampStep;
        return samples;
    }

    class ScanPlayback : public PlaybackTestSupport::HostLoop
    {
    protected:
        void SetUp() override
        {
            HostLoop::SetUp();
            auto& scanner = processor.getSpectrogramScanner();
            scanner.setDecodedAudio (ramp(), kFileRate);
            scanner.projectTempo = 120.0;
            // These place sketch beat p at p - 1.0 + 0.5 - 0.25 beats into the file: the scan's
            // start and the alignment are subtracted, the file offset is added.
            scanner.scanStartBeat = 1.0;
            scanner.mp3OffsetBeats = 0.5;
            scanner.alignmentOffset = 0.25;
            scanner.audioVolume = 0.5f;
            scanner.audioPlayback = true;
        }

        /** The output expected at sample i of a block starting at `ppq`, reading the file at
            `fileSamplesPerBeat` from the scan's placement (0 where nothing is read). */
        static float expected (double ppq, int i, double fileSamplesPerBeat, double gain = 0.5)
        {
            // The host's tempo sets how many beats pass per output sample, while the caller's
            // samples per beat turn beats into a file position. The two can differ, and then the
            // audio is read faster or slower.
            const double beat = ppq - 1.0 + 0.5 - 0.25 + (double) i * kBpm / 60.0 / kRate;
            const double h = beat * fileSamplesPerBeat;
            // Interpolation needs the sample after the position as well, so reading ends one
            // sample before the end of the ramp.
            if (h < 0.0 || h + 1.0 >= kRampLength)
                return 0.0f;
            return (float) (h * kRampStep * gain);
        }

        void expectScanAt (double ppq, double fileSamplesPerBeat, const char* what)
        {
            // Both channels must carry the same mono reference. The step of 37 spreads the checks
            // over the block, and the tolerance of 0.000001 equals a fifth of a file sample, so a
            // read position that is off by one sample fails.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; i += 37)
                    ASSERT_NEAR (buffer.getSample (ch, i), expected (ppq, i, fileSamplesPerBeat), 1.0e-6)
                        << what << ", channel " << ch << ", sample " << i;
        }

        // The transport is set anew for each block, so a test can play the same beat again after
        // changing a setting.
        void playOneBlockAt (double ppq)
        {
            head.set (ppq, true, kBpm);
            runBlock();
        }
    };
}

TEST_F (ScanPlayback, PlaysAtThePlayPositionWithItsOffsetsAndGain)
{
    // Sketch beat 2: 1.25 beats into the scan, at the stored project tempo of 120 bpm.
    playOneBlockAt (2.0);
    expectScanAt (2.0, 60.0 / 120.0 * kFileRate, "project tempo");
    // 1.25 beats x 22050 samples is position 27562.5, which gives about 0.138 after the ramp step
    // and the gain. This check rules out a match of silence with silence.
    EXPECT_GT (buffer.getSample (0, 0), 0.1f);
}

TEST_F (ScanPlayback, TheFilesTempoAloneSetsTheTimeBase)
{
    auto& scanner = processor.getSpectrogramScanner();
    scanner.projectTempo = 0.0;
    scanner.fileTempo = 100.0;

    playOneBlockAt (2.0);
    // At 100 bpm a beat lasts 0.6 s, or 26460 file samples, against 22050 at the 120 bpm of the
    // other tests.
    expectScanAt (2.0, 60.0 / 100.0 * kFileRate, "file tempo only");
}

TEST_F (ScanPlayback, ADifferentFileTempoIsScaledToTheProjectTempoStoredWithTheScan)
{
    auto& scanner = processor.getSpectrogramScanner();
    scanner.fileTempo = 90.0;
    scanner.projectTempo = 120.0;

    // Positions in file beats scaled by 90 / 120, read at 90 bpm: the audio keeps its own speed.
    playOneBlockAt (2.0);
    // The 90 cancels out: 0.75 x 60 / 90 equals 60 / 120, so a beat is again 22050 file samples.
    expectScanAt (2.0, 90.0 / 120.0 * 60.0 / 90.0 * kFileRate, "scaled");

    // Within 0.01 bpm nothing is scaled and the file's tempo is the time base.
    scanner.fileTempo = 120.005;
    playOneBlockAt (2.0);
    // The two time bases differ by about 0.92 sample per beat, or 1.15 samples at 1.25 beats. That
    // is roughly 0.0000057 in the output, more than the tolerance, so the check can tell them
    // apart.
    expectScanAt (2.0, 60.0 / 120.005 * kFileRate, "within tolerance");
}

TEST_F (ScanPlayback, NothingPlaysWhileStoppedSwitchedOffOrBeforeTheScan)
{
    head.set (2.0, false, kBpm);
    runBlock();
    EXPECT_EQ (buffer.getMagnitude (0, kBlock), 0.0f) << "stopped";

    processor.getSpectrogramScanner().audioPlayback = false;
    playOneBlockAt (2.0);
    EXPECT_EQ (buffer.getMagnitude (0, kBlock), 0.0f) << "switched off";

    processor.getSpectrogramScanner().audioPlayback = true;
    playOneBlockAt (0.0);   // 0.75 beat before the scan's first sample
    EXPECT_EQ (buffer.getMagnitude (0, kBlock), 0.0f) << "before the scan";
}

TEST_F (ScanPlayback, AScanWithoutTempoOrRateAddsNoConstantOffset)
{
    auto& scanner = processor.getSpectrogramScanner();
    // Samples per beat are 60 / tempo x rate, so with either one at zero there is no position to
    // read from, and the block must be exactly silent.
    scanner.projectTempo = 0.0;
    playOneBlockAt (2.0);
    EXPECT_EQ (buffer.getMagnitude (0, kBlock), 0.0f) << "no tempo";

    scanner.projectTempo = 120.0;
    scanner.sampleRate = 0.0;
    playOneBlockAt (2.0);
    EXPECT_EQ (buffer.getMagnitude (0, kBlock), 0.0f) << "no sample rate";
}

TEST_F (ScanPlayback, SoloSilencesTheInstrumentButNotTheReference)
{
    processor.useBuiltInSynth = true;
    // The note spans beat 2, where the blocks below are played, so the synthesizer is sounding in
    // each comparison.
    addNote (PlaybackTestSupport::makeNote (60, 0.0, 16.0));
    runBlocks (4);   // the snapshot arrives and the note starts

    // The synthesizer is first heard alone. Without this the solo check at the end could pass
    // because no note was playing.
    processor.getSpectrogramScanner().audioPlayback = false;
    playOneBlockAt (2.0);
    ASSERT_GT (buffer.getMagnitude (0, kBlock), 0.01f) << "the synthesizer sounds";

    processor.getSpectrogramScanner().audioPlayback = true;
    playOneBlockAt (2.0);
    // The largest distance from the pure reference is what the synthesizer adds. The limit of
    // 0.001 is a thousand times the tolerance used for an exact match.
    float largestDifference = 0.0f;
    for (int i = 0; i < kBlock; ++i)
        largestDifference = std::max (largestDifference,
                                      std::abs (buffer.getSample (0, i) - expected (2.0, i, 0.5 * kFileRate)));
    EXPECT_GT (largestDifference, 1.0e-3f) << "without solo the reference is mixed with the synthesizer";

    processor.referenceAudioSolo = true;
    playOneBlockAt (2.0);
    // A match within the tolerance on both channels leaves no room for the synthesizer, although
    // its note is still held.
    expectScanAt (2.0, 0.5 * kFileRate, "solo");
}

TEST (ScanPlaybackAudio, AReplacedBufferIsFreedOnlyOnceTheAudioThreadLetsGo)
{
    SpectrogramScanner scanner;
    scanner.setDecodedAudio (std::vector<float> (100, 0.5f), 48000.0);
    // A weak pointer watches the buffer without owning it. The shared pointer returned by the call
    // is gone at the end of the statement, so it cannot keep the buffer alive and spoil the
    // checks.
    const std::weak_ptr<const SpectrogramScanner::DecodedAudio> first = scanner.getDecodedAudio();

    {
        // The audio thread holds the buffer while the panel replaces it: it must survive.
        const SpectrogramScanner::ScopedAudioHold hold (scanner);
        ASSERT_NE (hold.get(), nullptr);
        scanner.setDecodedAudio (std::vector<float> (50, 0.25f), 48000.0);
        // The count already describes the new buffer while the hold still reads the old one with
        // its 100 samples. A reader must take the size from the buffer it holds, not from this
        // count.
        EXPECT_EQ (scanner.sampleCount.load(), 50);
        EXPECT_EQ (scanner.getRetiredAudioCount(), 1u);
        EXPECT_FALSE (first.expired());
        EXPECT_EQ (hold.get()->size(), 100u);
    }

    // Released by the audio thread, then freed on the message thread.
    EXPECT_FALSE (first.expired());
    // The end of the hold frees nothing by itself, which keeps the deallocation off the audio
    // thread. The retired buffer goes only when this call finds it without a reader.
    scanner.releaseRetiredAudio();
    EXPECT_TRUE (first.expired());
    EXPECT_EQ (scanner.getRetiredAudioCount(), 0u);

    // A buffer that no reader holds is freed by the next hand-over itself.
    const std::weak_ptr<const SpectrogramScanner::DecodedAudio> second = scanner.getDecodedAudio();
    // Empty audio leaves a null buffer rather than an empty one, so a hold taken afterwards gives
    // null and its user has to check for that.
    scanner.setDecodedAudio ({}, 48000.0);
    EXPECT_TRUE (second.expired());
    EXPECT_EQ (scanner.sampleCount.load(), 0);
    EXPECT_EQ (scanner.getDecodedAudio(), nullptr);
    const SpectrogramScanner::ScopedAudioHold none (scanner);
    EXPECT_EQ (none.get(), nullptr);
}

//==================================================================================================
namespace
{
    class PadHits : public PlaybackTestSupport::HostLoop
    {
    protected:
        // The constant value makes the output at any sample equal to the sum of the gains of the
        // voices sounding there.
        void loadConstantSample (int pad, int length, float value = 1.0f)
        {
            juce::AudioBuffer<float> sample (1, length);
            for (int i = 0; i < length; ++i)
                sample.setSample (0, i, value);
            processor.loadPadSample (pad, sample);
        }

        // The counter goes up last and with release order, so a thread that sees the new count
        // through an acquire load also sees the pad, velocity and cut flag written before it.
        void hit (int pad, int velocity, bool cutSelf)
        {
            auto& engine = processor.getVoiceEngine();
            engine.padHitIndex = pad;
            engine.padHitVelocity = velocity;
            engine.padHitCutSelf = cutSelf ? 1 : 0;
            engine.padHitCounter.fetch_add (1, std::memory_order_release);
        }

        // Velocity maps linearly from 0.25 at 0 to 1.0 at 127; velocity 64 gives 64 x 0.75 / 127 +
        // 0.25, about 0.628.
        static float hitGain (int velocity) { return (float) velocity * 0.75f / 127.0f + 0.25f; }
    };
}

TEST_F (PadHits, AHitStartsThePadsSampleAtTheHitsVelocity)
{
    loadConstantSample (3, 100);
    // A block before the hit shows that loading a sample starts no voice.
    runBlock();
    EXPECT_EQ (buffer.getMagnitude (0, kBlock), 0.0f);

    hit (3, 64, false);
    runBlock();
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (buffer.getSample (ch, 0), hitGain (64), 1.0e-6f);
        EXPECT_NEAR (buffer.getSample (ch, 99), hitGain (64), 1.0e-6f);
        // The sample has 100 frames, so index 99 is the last one heard and index 100 is already
        // silent.
        EXPECT_EQ (buffer.getSample (ch, 100), 0.0f);
    }

    // The counter did not move: the same hit does not play again.
    runBlock();
    EXPECT_EQ (buffer.getMagnitude (0, kBlock), 0.0f);
}

TEST_F (PadHits, CutSelfRestartsThePadInOneVoiceAndWithoutItCopiesOverlap)
{
    // The sample lasts eight blocks, so earlier hits would still be sounding when the later ones
    // are checked.
    loadConstantSample (1, 8 * kBlock);

    hit (1, 127, true);
    runBlock();
    hit (1, 127, true);
    runBlock();
    EXPECT_NEAR (buffer.getSample (0, 10), 1.0f, 1.0e-6f) << "cut: one voice";

    hit (1, 127, false);
    runBlock();
    // The voice of the second hit goes on and the new one is added to it at full gain: 1.0 + 1.0.
    EXPECT_NEAR (buffer.getSample (0, 10), 2.0f, 1.0e-6f) << "no cut: two copies";
}

TEST_F (PadHits, APadWithoutASampleAndAnOutOfRangePadIndexFollowTheClamp)
{
    loadConstantSample (7, 100);

    hit (2, 127, false);   // no sample on pad 2
    runBlock();
    EXPECT_EQ (buffer.getMagnitude (0, kBlock), 0.0f);

    hit (12, 0, false);    // clamped to pad 7; velocity 0 still sounds at a quarter
    runBlock();
    // Index 12 becomes pad 7, the only pad with a sample, and velocity 0 gives the lowest gain of
    // 0.25.
    EXPECT_NEAR (buffer.getSample (0, 0), 0.25f, 1.0e-6f);
}

//==================================================================================================
TEST_F (ScanPlayback, TheVoiceEngineGetsTheBlocksTiming)
{
    head.set (3.5, true, 96.0);
    processInto (kBlock);
    const auto& engine = processor.getVoiceEngine();
    EXPECT_DOUBLE_EQ (engine.tempo.load(), 96.0);
    EXPECT_DOUBLE_EQ (engine.hostBeat.load(), 3.5);
    EXPECT_TRUE (engine.hostPlaying.load());

    head.set (3.5, false, 96.0);
    processInto (kBlock);
    EXPECT_FALSE (engine.hostPlaying.load());
}

TEST_F (ScanPlayback, LeavingTriggerModeWithAKeyHeldAsksTheVoiceToRelease)
{
    auto& engine = processor.getVoiceEngine();
    processor.playbackMode = GlimmerodeAudioProcessor::kPlaybackModeTrigger;
    // No note-off follows, so the key is still held when the mode changes.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    runBlock();
    runBlock();
    EXPECT_FALSE (engine.releaseRequested.load());

    processor.playbackMode = GlimmerodeAudioProcessor::kPlaybackModeAuto;
    runBlock();
    EXPECT_TRUE (engine.releaseRequested.load());

    // Nothing is held any more: later AUTO blocks ask nothing new.
    engine.releaseRequested = false;
    // The flag was cleared by hand, so if it were set again, this block must have done it.
    runBlock();
    EXPECT_FALSE (engine.releaseRequested.load());
}

//==================================================================================================
TEST_F (ScanPlayback, ReferenceAudioAndPadHitsAllocateNothingInSteadyState)
{
    processor.useBuiltInSynth = true;
    processor.referenceAudioSolo = false;
    addNote (PlaybackTestSupport::makeNote (60, 0.0, 64.0));
    juce::AudioBuffer<float> sample (2, 3000);
    sample.clear();
    // All eight pads get a sample, so each index from the modulo below finds one. The samples are
    // silent: their voices run but add nothing to the level checked at the end.
    for (int pad = 0; pad < 8; ++pad)
        processor.loadPadSample (pad, sample);

    auto& engine = processor.getVoiceEngine();
    double ppq = 1.0;
    const auto block = [&] (int index)
    {
        // Every third block brings a hit, and the pad and the cut flag change with the index, so
        // both restarted and overlapping voices occur.
        if (index % 3 == 0)
        {
            engine.padHitIndex = index % 8;
            engine.padHitVelocity = 100;
            engine.padHitCutSelf = index % 2;
            engine.padHitCounter.fetch_add (1, std::memory_order_release);
        }
        // Solo switches on for one block in ten, so the changes between both mixing paths are
        // measured too.
        processor.referenceAudioSolo = index % 10 == 0;
        head.set (ppq, true, kBpm);
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
        ppq += kBlock / kSamplesPerBeat;
    };

    // Warm-up blocks may allocate, for example while the first snapshot arrives; only the blocks
    // after them are counted.
    for (int i = 0; i < 20; ++i)
        block (i);

    std::size_t allocations = 0;
    for (int i = 20; i < 220; ++i)
    {
        // The counter lives for one block, so each pass adds just its own allocations to the
        // total.
        const AllocationCounter::ScopedCount count;
        block (i);
        allocations += count.allocations();
    }
    EXPECT_EQ (allocations, 0u);
    // Block 219 is the last and plays without solo. Sound in it, together with active scan
    // playback, shows that the count of zero did not come from idle code.
    EXPECT_GT (buffer.getMagnitude (0, kBlock), 0.0f);
    EXPECT_TRUE (processor.isScanPlaybackActive());
}
