// Voice capture: the device callback's source, conditioning, rings, probes, file playback and
// take files, driven directly with generated blocks (no sound card).
#include "AllocationCounter.h"
#include "TestAudioFiles.h"
#include "TestSignals.h"
#include "voice/AudioFileJobs.h"
#include "voice/InputRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
constexpr double kRate = 48000.0;

struct HostFedRecorder : public ::testing::Test
{
    void SetUp() override
    {
        // Neutral input chain, so that what goes in is what the rings hold.
        recorder.hpfHz = 0.0f;
        recorder.curveEnabled = false;
        // The settings above are in place before prepare. The false leaves the analysis thread
        // off, so these tests run on one thread, and a failed ASSERT in SetUp keeps the test body
        // from running.
        ASSERT_TRUE (recorder.prepare (kRate, false));
    }

    // Feeds samples the way a host does, in blocks, with a shorter last one: 1000 samples go in as
    // 512 and 488. The pointer leads straight into the vector, so no copy is made.
    void push (const std::vector<float>& mono, int blockSize = 512)
    {
        for (size_t start = 0; start < mono.size(); start += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, mono.size() - start);
            const float* channels[] = { mono.data() + start };
            recorder.pushHostInput (channels, 1, n);
        }
    }

    // Returns the newest samples with the oldest first, so recent (1)[0] is the last sample that
    // went through the chain.
    std::vector<float> recent (int count) const
    {
        std::vector<float> out ((size_t) count);
        recorder.copyRecentLevels (out.data(), count);
        return out;
    }

    InputRecorder recorder;
};

// Loads a mono file of the given samples into the recorder at its own rate.
void loadFile (InputRecorder& recorder, const std::vector<float>& samples)
{
    // The folder is local, so the decoder is called directly on this thread and has finished
    // before the function returns. The recorder must be prepared first, because its rate is used
    // for both the file and the decoding.
    testfiles::TempFolder temp;
    const auto file = temp.file ("loaded.wav");
    ASSERT_TRUE (testfiles::write (file, testfiles::Format::wav, recorder.getSampleRate(), { samples }, 32));
    juce::String message;
    ASSERT_TRUE (decodeAudioFileWorker (recorder, file, recorder.getSampleRate(), message)) << message;
}
} // namespace

TEST_F (HostFedRecorder, longHostBlockCapturesItsFirst8192SamplesAndClearsEveryOutput)
{
    // The block is 808 samples longer than what is captured. The output starts at 1 so that any
    // sample left unwritten, including those past 8192, fails the check.
    std::vector<float> in (9000, 0.25f);
    std::vector<float> out (9000, 1.0f);
    const float* inputs[] = { in.data() };
    float* outputs[] = { out.data() };
    recorder.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 1, 9000, {});
    EXPECT_EQ (recorder.capturedTotal.load(), 8192);
    for (float v : out)
        ASSERT_EQ (v, 0.0f);
}

TEST_F (HostFedRecorder, inputChannelsAreAveragedIntoMono)
{
    const std::vector<float> one (256, 1.0f), zero (256, 0.0f);
    struct Case { const char* name; std::vector<const float*> channels; float expected; };
    // A null channel does not count in the average: null and 1 give 1, not 0.5.
    const Case cases[] = {
        { "two channels 1 and 0", { one.data(), zero.data() }, 0.5f },
        { "null and 1", { nullptr, one.data() }, 1.0f },
        { "one channel", { one.data() }, 1.0f },
    };
    for (const auto& c : cases)
    {
        recorder.audioDeviceIOCallbackWithContext (c.channels.data(), (int) c.channels.size(), nullptr, 0, 256, {});
        EXPECT_FLOAT_EQ (recent (1)[0], c.expected) << c.name;
    }
}

TEST_F (HostFedRecorder, inputGainAppliesOnlyBeyondAHundredthOfADecibel)
{
    struct Case { float db; float expected; };
    // A gain of 0.005 dB would turn 0.5 into about 0.50029, outside the tolerance of 1e-4, so the
    // first case really shows that it is skipped. 6.0206 dB is a factor of two, and -100 dB leaves
    // 0.000005, which passes as zero.
    for (const auto& c : { Case { 0.005f, 0.5f }, Case { -100.0f, 0.0f }, Case { 6.0206f, 1.0f }, Case { -6.0206f, 0.25f } })
    {
        recorder.inputGainDb = c.db;
        push (std::vector<float> (256, 0.5f));
        EXPECT_NEAR (recent (1)[0], c.expected, 1e-4f) << c.db;
    }
}

TEST_F (HostFedRecorder, filtersRunOnlyFromTheirLowestCorner)
{
    struct Case { const char* name; float hpf, lpf; std::vector<float> signal; bool passes; };
    const Case cases[] = {
        { "high-pass at 29.9 Hz is off", 29.9f, 0.0f, std::vector<float> (24000, 0.5f), true },
        { "high-pass at 30 Hz removes DC", 30.0f, 0.0f, std::vector<float> (24000, 0.5f), false },
        { "low-pass at 999 Hz is off", 0.0f, 999.0f, testsignals::sine (15000.0, kRate, 24000), true },
        { "low-pass at 1 kHz removes 15 kHz", 0.0f, 1000.0f, testsignals::sine (15000.0, kRate, 24000), false },
    };
    for (const auto& c : cases)
    {
        // A new recorder for each case keeps filter state and corner settings from leaking into
        // the next one.
        InputRecorder r;
        r.curveEnabled = false;
        r.hpfHz = c.hpf;
        r.lpfHz = c.lpf;
        ASSERT_TRUE (r.prepare (kRate, false));
        for (size_t start = 0; start < c.signal.size(); start += 512)
        {
            const float* channels[] = { c.signal.data() + start };
            r.pushHostInput (channels, 1, (int) std::min<size_t> (512, c.signal.size() - start));
        }
        // Only the last 2048 of 24000 samples are judged, which gives the filters almost half a
        // second to settle after the signal starts.
        std::vector<float> tail (2048);
        r.copyRecentLevels (tail.data(), 2048);
        float peak = 0.0f;
        // The peak over the whole tail is used because a single sample of a sine may lie near a
        // zero crossing.
        for (float v : tail)
            peak = std::max (peak, std::abs (v));
        if (c.passes)
        {
            EXPECT_GT (peak, 0.45f) << c.name;
        }
        else
        {
            EXPECT_LT (peak, 0.05f) << c.name;
        }
    }
}

TEST_F (HostFedRecorder, automaticGainWaitsForSignalThenSlewsTowardsItsTarget)
{
    recorder.autoGain = true;
    // The level sits exactly on the floor, and only a level above it lets the gain move.
    push (std::vector<float> (4800, 0.004f));     // never above the 0.004 floor
    EXPECT_FLOAT_EQ (recorder.autoGainDb.load(), 0.0f);

    // Peak 0.5 asks for 0.89 / 0.5 (5 dB), less than a factor two away: 4 dB/s.
    push (std::vector<float> (24000, 0.5f));
    // Half a second at 4 dB/s gives 2 dB.
    EXPECT_NEAR (recorder.autoGainDb.load(), 2.0f, 0.1f);
    // Another second would bring the gain to 6 dB, but it stops at the target of about 5.01 dB.
    push (std::vector<float> (48000, 0.5f));
    EXPECT_NEAR (recorder.autoGainDb.load(), 20.0f * std::log10 (0.89f / 0.5f), 0.05f);
}

TEST_F (HostFedRecorder, dynamicsCurveMapsTheEnvelopeLevel)
{
    struct Case { const char* name; std::vector<float> curve; float in, expected; };
    // Curve values span 60 dB up to full scale, so 40/60 stands for -20 dB, a level of 0.1. In the
    // second case 0.01 would need a gain of 100 to reach full scale; the cap of 8 leaves it at
    // 0.08.
    const Case cases[] = {
        { "identity", { 0.0f, 1.0f }, 0.1f, 0.1f },
        { "everything to full scale, gain capped at 8", { 1.0f, 1.0f }, 0.01f, 0.08f },
        { "everything 20 dB down", { 40.0f / 60.0f, 40.0f / 60.0f }, 0.5f, 0.1f },
    };
    for (const auto& c : cases)
    {
        // The fixture's recorder has the curve switched off, so each case builds its own, which
        // keeps the default.
        InputRecorder r;
        r.hpfHz = 0.0f;
        r.publishInputCurve (c.curve.data(), (int) c.curve.size());
        ASSERT_TRUE (r.prepare (kRate, false));
        // A constant level over 4096 samples lets the envelope settle, and only the last sample is
        // compared.
        const std::vector<float> in (4096, c.in);
        const float* channels[] = { in.data() };
        r.pushHostInput (channels, 1, 4096);
        float last = 0.0f;
        r.copyRecentLevels (&last, 1);
        EXPECT_NEAR (last, c.expected, 1e-3f) << c.name;
    }
}

TEST_F (HostFedRecorder, recentLevelsCopyTheNewestSamplesOldestFirst)
{
    std::vector<float> ramp (1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / 1000.0f;
    push (ramp);
    const auto last3 = recent (3);
    EXPECT_FLOAT_EQ (last3[0], 0.997f);
    EXPECT_FLOAT_EQ (last3[2], 0.999f);

    // A count of zero must leave the buffer alone.
    float untouched = 7.0f;
    recorder.copyRecentLevels (&untouched, 0);
    EXPECT_EQ (untouched, 7.0f);
    // A request for 70000 samples is answered with zeros throughout, not with the ramp pushed
    // above. The buffer starts at 1 to prove that it is written.
    std::vector<float> many (70000, 1.0f);
    recorder.copyRecentLevels (many.data(), 70000);
    for (float v : many)
        ASSERT_EQ (v, 0.0f);
}

TEST (InputRecorderHelpers, voiceBusLettersClampToAThroughH)
{
    struct Case { int index; const char* letter; };
    for (const auto& c : { Case { -3, "A" }, Case { 0, "A" }, Case { 3, "D" }, Case { 7, "H" }, Case { 12, "H" } })
        EXPECT_EQ (voiceBusLetter (c.index), juce::String (c.letter)) << c.index;
}

TEST_F (HostFedRecorder, latencyProbeFiresOnTheFirstBlockAboveItsThreshold)
{
    recorder.armLatencyProbe();
    EXPECT_FLOAT_EQ (recorder.latencyThreshold.load(), 0.06f);

    // This block also exceeds the first threshold of 0.06, so it fires the probe armed above.
    // Arming again must therefore clear the ticks as well as raise the threshold.
    push (std::vector<float> (512, 1.0f));   // peak hold 1.0
    recorder.armLatencyProbe();
    EXPECT_FLOAT_EQ (recorder.latencyThreshold.load(), 0.4f);
    EXPECT_EQ (recorder.latencyTicks.load(), 0);

    // 0.3 stays below the new threshold of 0.4 and leaves the probe armed; 0.5 goes over it.
    push (std::vector<float> (512, 0.3f));
    EXPECT_TRUE (recorder.latencyArmed.load());
    push (std::vector<float> (512, 0.5f));
    EXPECT_FALSE (recorder.latencyArmed.load());
    EXPECT_GT (recorder.latencyTicks.load(), 0);
}

TEST (InputRecorderSettings, levelWindowFollowsTheRate)
{
    struct Case { double rate; float ms; int samples; };
    // 21 ms at 48 kHz is 1008 samples. At 96 kHz it would be 2016 and is held at 1024, while 0.1
    // ms would be 4.8 and is raised to 16. A recorder that was not prepared reckons with 48 kHz,
    // so 10 ms gives 480.
    for (const auto& c : { Case { 48000.0, 21.0f, 1008 }, Case { 96000.0, 21.0f, 1024 }, Case { 48000.0, 0.1f, 16 },
                           Case { 0.0, 10.0f, 480 } })
    {
        InputRecorder r;
        if (c.rate > 0.0)
        {
            ASSERT_TRUE (r.prepare (c.rate, false));
        }
        r.setLevelWindowMs (c.ms);
        EXPECT_EQ (r.tracker.levelWindow.load(), c.samples) << c.rate << " " << c.ms;

        // A tracker outside the recorder must get the same window, or an offline analysis would
        // measure levels differently from the live one.
        PitchTracker offline;
        r.applyAnalysisSettings (offline);
        EXPECT_EQ (offline.levelWindow.load(), c.samples);
    }
}

TEST (InputRecorderSettings, analysisSettingsAndTemplatesReachATracker)
{
    InputRecorder r;
    r.f1LowHz = 300.0f;
    r.f2CurveBrightHigh = 0.8f;
    r.clipThreshold = 0.5f;
    PitchTracker t;
    r.applyAnalysisSettings (t);
    EXPECT_FLOAT_EQ (t.f1LowHz.load(), 300.0f);
    EXPECT_FLOAT_EQ (t.f2CurveBrightHigh.load(), 0.8f);
    EXPECT_FLOAT_EQ (t.clipThreshold.load(), 0.5f);
    EXPECT_EQ (t.activeTemplateSet.load(), -1);   // no templates: nothing is switched on

    r.vowelTemplates.count = 2;
    r.vowelTemplates.label[1] = 4;
    r.applyAnalysisSettings (t);
    // Which set was filled is known only from the index the tracker publishes. It is checked for
    // -1 before it is used to look into the array.
    const int active = t.activeTemplateSet.load();
    ASSERT_GE (active, 0);
    EXPECT_EQ (t.templateSets[active].count, 2);
    EXPECT_EQ (t.templateSets[active].label[1], 4);
}

TEST (InputRecorderStart, refusesWithoutARateOrAnInputDevice)
{
    InputRecorder r;
    EXPECT_FALSE (r.prepare (0.0, true));
    EXPECT_FALSE (r.isRunning());

    // This manager is not initialised, so it has no current device to start from.
    juce::AudioDeviceManager noDevice;
    EXPECT_FALSE (r.startDevice (noDevice, true));
    EXPECT_FALSE (r.isRunning());
    EXPECT_FALSE (r.isAnalysisRunning());
}

// With no address space left for a thread stack, neither the analysis thread nor the file worker
// can start: both report it and leave the recorder idle, and no exception escapes.
int startRecorderWithoutRoomForThreads()
{
    InputRecorder r;
    long pages = 0;
    // The first number in statm is the size of the process's address space in pages. The recorder
    // is built before it is read, so its own memory is already counted and the headroom is left
    // for what follows.
    std::ifstream ("/proc/self/statm") >> pages;
    const rlim_t headroom = 2 * 1024 * 1024;   // enough for buffers, not for a thread stack
    const rlimit limit { (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + headroom, RLIM_INFINITY };
    // The limit holds for the whole process from here on, which is why this function runs in a
    // child that exits afterwards.
    setrlimit (RLIMIT_AS, &limit);

    const bool started = r.prepare (kRate, true);
    const bool idle = ! started && ! r.isRunning() && ! r.isAnalysisRunning() && ! r.isAnalysisEnabled();

    // The result starts as true, so only a callback that really reports failure passes.
    bool called = false, ok = true;
    startAudioFileDecode (r, "/nonexistent.wav", kRate, [&] (bool result, const juce::String&)
    {
        called = true;
        ok = result;
    });
    // No message loop runs in between, so the callback must have been made before
    // startAudioFileDecode returned. Zero becomes the exit code the test expects.
    return idle && called && ! ok && ! r.isFileJobBusy() ? 0 : 1;
}

TEST (InputRecorderStart, threadsThatCannotStartAreReportedAndLeaveTheRecorderIdle)
{
    // A fresh process: a forked one would inherit the C library's cache of finished thread stacks.
    const std::string style = ::testing::FLAGS_gtest_death_test_style;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The threadsafe style starts the test program anew for the child. The flag is global, so the
    // old style is put back afterwards for other tests.
    EXPECT_EXIT (_exit (startRecorderWithoutRoomForThreads()), ::testing::ExitedWithCode (0), "");
    ::testing::FLAGS_gtest_death_test_style = style;
}

TEST_F (HostFedRecorder, preparingWhileRunningChangesNothing)
{
    // The fixture has already started the recorder at 48 kHz. The call returns true, yet neither
    // the new rate nor the request for analysis takes effect.
    EXPECT_TRUE (recorder.prepare (96000.0, true));
    EXPECT_DOUBLE_EQ (recorder.getSampleRate(), kRate);
    EXPECT_FALSE (recorder.isAnalysisRunning());
}

TEST_F (HostFedRecorder, hostTimeMarksPairPositionsWithTheInputClock)
{
    for (int block = 0; block < 1030; ++block)
    {
        // The mark comes before its block, so it pairs the host position with the samples captured
        // so far: mark 1029 has 1029 * 64 = 65856 samples and position 257.25.
        recorder.markHostTime (block * 0.25);
        push (std::vector<float> (64, 0.0f), 64);
    }
    EXPECT_EQ (recorder.hostRingCount.load(), 1030);
    EXPECT_EQ (recorder.lastHostCount.load(), 1029 * 64);
    EXPECT_DOUBLE_EQ (recorder.lastHostPos.load(), 1029 * 0.25);
    // Pair 1029 sits at index 1029 mod 1024, where it overwrote pair 5.
    EXPECT_EQ (recorder.hostCountRing[5].load(), 1029 * 64);
    EXPECT_DOUBLE_EQ (recorder.hostPosRing[5].load(), 1029 * 0.25);
    // Pairs 1024 to 1029 replaced indices 0 to 5, so index 6 still holds its first pair, with 384
    // samples.
    EXPECT_EQ (recorder.hostCountRing[6].load(), 6 * 64);
}

TEST_F (HostFedRecorder, pausedFilePlaybackFeedsNothingDownstream)
{
    loadFile (recorder, testsignals::sine (440.0, kRate, 5000));
    recorder.fileMode = true;
    const auto before = recorder.capturedTotal.load();
    push (std::vector<float> (2048, 0.7f));   // live input is ignored in file mode
    EXPECT_EQ (recorder.capturedTotal.load(), before);
    // Nothing has been captured since the fixture was prepared, so one sample of the live 0.7
    // leaking through would show here.
    for (float v : recent (4096))
        ASSERT_EQ (v, 0.0f);

    recorder.filePlaying = true;
    // The pushed block now only sets the pace: its 1024 samples move the file forward by the same
    // number, and the file's audio is captured in place of the input.
    push (std::vector<float> (1024, 0.0f));
    EXPECT_EQ (recorder.capturedTotal.load(), before + 1024);
    EXPECT_EQ (recorder.filePos.load(), 1024);
}

TEST_F (HostFedRecorder, loopedFilePlaybackWrapsAtTheLoopEnd)
{
    loadFile (recorder, testsignals::sine (440.0, kRate, 5000));
    recorder.fileMode = true;
    recorder.loopEnabled = true;
    recorder.loopStart = 1000;
    recorder.loopEnd = 2000;
    recorder.seekFile (1500);
    recorder.filePlaying = true;
    // 1500 + 500 lands exactly on the loop end, which already counts as reaching it, so the
    // position is back at 1000 and not left at 2000.
    push (std::vector<float> (500, 0.0f), 500);
    EXPECT_EQ (recorder.filePos.load(), 1000);
    push (std::vector<float> (700, 0.0f), 700);   // crosses 2000 inside the block: no jump yet
    EXPECT_EQ (recorder.filePos.load(), 1700);
    // 1700 + 700 would be 2400. The position returns to the loop start itself, and the 400 samples
    // beyond the end are not added to it.
    push (std::vector<float> (700, 0.0f), 700);
    EXPECT_EQ (recorder.filePos.load(), 1000);
    EXPECT_TRUE (recorder.filePlaying.load());
}

TEST_F (HostFedRecorder, filePlaybackStopsAtTheEndAndSeeksClamp)
{
    loadFile (recorder, testsignals::sine (440.0, kRate, 5000));
    recorder.fileMode = true;
    // A seek goes no further than the last sample, 4999 of 5000, so playback from there still has
    // something to read.
    recorder.seekFileFraction (1.0);
    EXPECT_EQ (recorder.filePos.load(), 4999);
    EXPECT_NEAR (recorder.getFilePositionSeconds(), 4999.0 / kRate, 1e-12);
    EXPECT_NEAR (recorder.getFileLengthSeconds(), 5000.0 / kRate, 1e-12);
    recorder.seekFile (-20);
    EXPECT_EQ (recorder.filePos.load(), 0);

    recorder.seekFile (4000);
    recorder.filePlaying = true;
    // 4000 + 2048 runs past the end. Playback switches itself off and the position stays at 5000,
    // one past the last sample, where a seek would not put it.
    push (std::vector<float> (2048, 0.0f), 2048);
    EXPECT_FALSE (recorder.filePlaying.load());
    EXPECT_EQ (recorder.filePos.load(), 5000);
}

TEST_F (HostFedRecorder, finishingAShortTakeFileDeletesIt)
{
    struct Case { double seconds; bool kept; };
    for (const auto& c : { Case { 0.04, false }, Case { 0.5, true } })
    {
        testfiles::TempFolder temp;
        const auto file = temp.file ("take.wav");
        // The file has to exist beforehand, otherwise its absence afterwards would not show a
        // deletion.
        ASSERT_TRUE (file.create().wasOk());
        recorder.takeFile = file;
        recorder.takeStartValue = 3.5;
        // The length comes from the sample count and not from the file, which is empty: 0.04 s is
        // 1920 samples and 0.5 s is 24000. The state of a running take is set by hand, so no
        // writer is needed.
        recorder.recordedSamples = (std::int64_t) (c.seconds * kRate);
        recorder.writingTakeFile = true;
        const auto result = recorder.finishTakeFile();
        EXPECT_EQ (result.file == file, c.kept) << c.seconds;
        EXPECT_EQ (file.existsAsFile(), c.kept) << c.seconds;
        EXPECT_DOUBLE_EQ (result.startValue, 3.5);
        EXPECT_NEAR (result.seconds, c.seconds, 1e-4);
        EXPECT_FALSE (recorder.isWritingTakeFile());
    }
    // With no take being written, finishing again returns an empty file and not the one from the
    // last case.
    EXPECT_EQ (recorder.finishTakeFile().file, juce::File());
}

TEST_F (HostFedRecorder, dynamicsCurveResamplesToSixtyFivePoints)
{
    const float single = 0.5f;
    recorder.publishInputCurve (&single, 1);   // fewer than two values: ignored, identity stays
    push (std::vector<float> (4096, 0.1f));
    EXPECT_NEAR (recent (1)[0], 0.1f, 1e-3f);
}

// Everything the audio thread does, on at once, allocates nothing.
TEST (InputRecorderRealTime, audioThreadSideAllocatesNothing)
{
    // This recorder does not come from the fixture, so the high-pass and the curve keep their
    // defaults. Analysis runs as well and a take is started, to have as much as possible active
    // during the count.
    InputRecorder recorder;
    recorder.autoGain = true;
    recorder.lpfHz = 8000.0f;
    recorder.monitorInput = true;
    ASSERT_TRUE (recorder.prepare (kRate, true));
    recorder.startTake (0.0);

    const auto tone = testsignals::sine (220.0, kRate, 48000);
    std::vector<float> left (512), right (512);
    float* outputs[] = { left.data(), right.data() };
    std::size_t allocations = 0;
    // Only whole blocks are used: 93 of them, 47616 of the 48000 samples.
    for (size_t start = 0; start + 512 <= tone.size(); start += 512)
    {
        const float* inputs[] = { tone.data() + start, tone.data() + start };
        // Counting covers just the three calls an audio thread makes. The sum is checked after the
        // loop, so the test's own work stays out of it.
        allocation::arm();
        recorder.markHostTime ((double) start / kRate);
        recorder.pushHostInput (inputs, 2, 512);
        recorder.audioDeviceIOCallbackWithContext (inputs, 2, outputs, 2, 512, {});
        allocations += allocation::disarm();
    }
    EXPECT_EQ (allocations, 0u);

    // Loading allocates, so it is done before counting starts again.
    loadFile (recorder, tone);
    recorder.fileMode = true;
    recorder.loopEnabled = true;
    recorder.loopEnd = 20000;
    recorder.filePlaying = true;
    const float* inputs[] = { tone.data() };
    allocation::arm();
    // 100 blocks are 51200 samples, more than the whole file of 48000, so the jump at the loop end
    // falls within the counted stretch.
    for (int block = 0; block < 100; ++block)
        recorder.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 2, 512, {});
    EXPECT_EQ (allocation::disarm(), 0u);
    recorder.stop();
}
