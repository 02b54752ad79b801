// The "Glimmerode Voice Analysis" thread: FIFO drain, smoothing, takes, newest values, the frame
// callback, and the hand-offs between the audio thread, the analysis thread and the message thread.
// Written to run under ThreadSanitizer as well as in the normal test program.
#include "TestSignals.h"
#include "voice/InputRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <mutex>
#include <thread>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Polls a condition; the bound only ends a hung test, it is not what the test asserts.
template <typename Condition>
bool eventually (Condition condition)
{
    for (int i = 0; i < 20000 && ! condition(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return condition();
}

// Frames seen by the frame callback, kept for the test thread.
struct FrameLog
{
    void add (const PitchTracker::Frame& f)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        frames.push_back (f);
    }
    std::vector<PitchTracker::Frame> copy()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return frames;
    }
    std::mutex mutex;
    std::vector<PitchTracker::Frame> frames;
};

struct AnalysingRecorder : public ::testing::Test
{
    void start (int hop)
    {
        recorder.hpfHz = 0.0f;
        recorder.curveEnabled = false;
        recorder.hopSamples = hop;
        ASSERT_TRUE (recorder.prepare (kRate, true));
        ASSERT_TRUE (recorder.isAnalysisRunning());
        recorder.setFrameCallback ([this] (const PitchTracker::Frame& f) { log.add (f); });
    }

    /** Analysis at one hop a block, whose frame consumer holds the thread while `hold` is set: the
        analysis falls behind the audio as a busy machine's does. */
    void startHeldBy (std::atomic<bool>& hold)
    {
        recorder.hpfHz = 0.0f;
        recorder.curveEnabled = false;
        recorder.hopSamples = kBlock;
        ASSERT_TRUE (recorder.prepare (kRate, true));
        recorder.setFrameCallback ([&hold] (const PitchTracker::Frame&)
        {
            while (hold.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        });
    }

    void feed (const std::vector<float>& signal, int blockSize = kBlock)
    {
        for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
        {
            const float* channels[] = { signal.data() + start };
            recorder.pushHostInput (channels, 1, (int) std::min ((size_t) blockSize, signal.size() - start));
        }
    }

    bool drained (int frames)
    {
        return eventually ([&] { return recorder.framesAnalysed.load() >= frames; });
    }

    void TearDown() override
    {
        recorder.setFrameCallback ({});
        recorder.stop();
    }

    FrameLog log;
    InputRecorder recorder;
};
} // namespace

TEST_F (AnalysingRecorder, liveToneReachesTheCallbackAndTheNewestValues)
{
    start (128);
    feed (testsignals::sine (220.0, kRate, 48000));
    const int expected = (48000 - 1024) / 128 + 1;
    ASSERT_TRUE (drained (expected));
    EXPECT_EQ (recorder.framesAnalysed.load(), expected);
    EXPECT_NEAR (recorder.latestPitch.load(), 57.0f, 0.05f);
    EXPECT_GT (recorder.latestConfidence.load(), 0.95f);
    EXPECT_NEAR (recorder.latestLevel.load(), 0.5f / std::sqrt (2.0f), 0.01f);
    EXPECT_EQ (recorder.lastFrameEnd.load(), 48000);
    EXPECT_EQ (recorder.lastFrameCaptureEnd.load(), 48000);

    recorder.setFrameCallback ({});
    const auto frames = log.copy();
    ASSERT_EQ ((int) frames.size(), expected);
    EXPECT_EQ (frames.front().samplePos, 0);
    EXPECT_EQ (frames.back().samplePos, 48000 - 1024);
}

// A tone that starts after silence: how many samples after its onset the first voiced frame ends.
TEST_F (AnalysingRecorder, firstVoicedFrameArrivesWithinAWindowAndAHop)
{
    constexpr int hop = 128;
    constexpr int onset = 24000 + 77;   // not on a hop boundary
    start (hop);
    std::vector<float> signal ((size_t) onset, 0.0f);
    const auto tone = testsignals::sine (196.0, kRate, 24000, 0.3);
    signal.insert (signal.end(), tone.begin(), tone.end());
    feed (signal);
    ASSERT_TRUE (drained ((int) ((signal.size() - 1024) / hop + 1)));

    recorder.setFrameCallback ({});
    std::int64_t firstVoicedEnd = -1;
    for (const auto& f : log.copy())
        if (f.pitch > 0.0f && f.confidence > 0.2f && f.samplePos + 1024 > onset)
        {
            firstVoicedEnd = f.samplePos + 1024;
            EXPECT_NEAR (f.pitch, testsignals::hzToMidi (196.0), 0.1);
            break;
        }
    ASSERT_GT (firstVoicedEnd, 0);
    const auto latency = firstVoicedEnd - onset;
    std::cout << "first voiced frame ends " << latency << " samples (" << latency * 1000.0 / kRate
              << " ms) after the onset at hop " << hop << std::endl;
    EXPECT_LE (latency, 1024 + hop);
}

// Hop 1024 makes each frame one whole block of its own tone: 60, 61.4, 60.6 give 60.6 on the
// third; the silent frame restarts the count, so the next two keep their own pitch. (Steps stay
// within the continuity window of the tracker, which prefers lags near the previous one.)
TEST_F (AnalysingRecorder, voicedPitchIsTheMedianOfTheLastThreeVoicedFrames)
{
    start (1024);
    std::vector<float> signal;
    for (double note : { 60.0, 61.4, 60.6, -1.0, 61.0, 60.2 })
    {
        const auto block = note < 0.0 ? std::vector<float> (1024, 0.0f)
                                       : testsignals::sine (440.0 * std::pow (2.0, (note - 69.0) / 12.0), kRate, 1024);
        signal.insert (signal.end(), block.begin(), block.end());
    }
    feed (signal, 1024);
    ASSERT_TRUE (drained (6));
    recorder.setFrameCallback ({});
    const auto frames = log.copy();
    ASSERT_EQ (frames.size(), 6u);
    const float expected[] = { 60.0f, 61.4f, 60.6f, 0.0f, 61.0f, 60.2f };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR (frames[i].pitch, expected[i], 0.05f) << i;
}

TEST_F (AnalysingRecorder, takeFramesCarryTheSamplesDroppedAtTheFifo)
{
    // A callback that holds the thread makes the FIFO overflow while the audio keeps coming.
    std::atomic<bool> hold { true };
    recorder.hpfHz = 0.0f;
    recorder.curveEnabled = false;
    recorder.hopSamples = 256;
    ASSERT_TRUE (recorder.prepare (kRate, true));
    recorder.setFrameCallback ([&hold] (const PitchTracker::Frame&)
    {
        while (hold.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });
    recorder.startTake (2.0);

    const auto tone = testsignals::sine (220.0, kRate, 2 * InputRecorder::fifoSize);
    feed (tone);
    EXPECT_GT (recorder.droppedSamples.load(), 0);
    hold = false;
    feed (testsignals::sine (220.0, kRate, 8192));
    const auto dropped = recorder.droppedTotal.load();
    const auto pushed = (std::int64_t) tone.size() + 8192;
    // Drained when the last frame ends within one hop of everything that reached the FIFO.
    ASSERT_TRUE (eventually ([&] { return pushed - (recorder.lastFrameEnd.load() + dropped) < 256; }));
    recorder.stopTake();

    const auto count = recorder.getTakeFrameCount();
    ASSERT_GT (count, 0);
    const auto& last = recorder.getTakeFrames()[count - 1];
    const auto trackerEnd = recorder.lastFrameEnd.load();
    EXPECT_EQ (last.samplePos, trackerEnd - 1024 + dropped);
    EXPECT_EQ (recorder.lastFrameCaptureEnd.load(), trackerEnd + dropped);
}

// A take closed while the analysis is behind (a slow frame consumer held the thread) keeps the
// frames of all the audio it captured, and takes none of the audio after it closed.
TEST_F (AnalysingRecorder, aTakeClosedWhileTheAnalysisIsBehindKeepsTheFramesOfAllItsAudio)
{
    std::atomic<bool> hold { true };
    ASSERT_NO_FATAL_FAILURE (startHeldBy (hold));
    recorder.startTake (0.0);

    const auto tone = testsignals::sine (220.0, kRate, InputRecorder::fifoSize / 2);
    feed (tone);
    ASSERT_EQ (recorder.droppedSamples.load(), 0) << "the take's audio fits the queue";
    hold = false;
    recorder.endTake();
    feed (tone);
    ASSERT_TRUE (eventually ([&] { return recorder.getAnalysisBacklog() == 0; }));

    const auto count = recorder.getTakeFrameCount();
    ASSERT_GT (count, 0);
    const auto lastEnd = recorder.getTakeFrames()[count - 1].samplePos + PitchTracker::kWindow;
    EXPECT_LE (lastEnd, (std::int64_t) tone.size()) << "no frame of the audio after the close";
    EXPECT_GT (lastEnd, (std::int64_t) tone.size() - kBlock) << "the take's last hop is there: " << count << " frames";
}

// Takes one after the other, each closed while the analysis is behind: a take closed with nothing
// queued has no frame, and each later take has the frames of its own audio only.
TEST_F (AnalysingRecorder, eachTakeAfterAClosedOneKeepsTheFramesOfItsOwnAudioOnly)
{
    std::atomic<bool> hold { false };
    ASSERT_NO_FATAL_FAILURE (startHeldBy (hold));

    const auto tone = testsignals::sine (220.0, kRate, InputRecorder::fifoSize / 4);
    const auto length = (std::int64_t) tone.size();
    std::int64_t before = 0;
    for (const int sung : { 0, 1, 1, 0, 1 })
    {
        SCOPED_TRACE ("take after " + std::to_string (before) + " samples, sung: " + std::to_string (sung));
        recorder.startTake (0.0);
        hold = true;
        if (sung == 1)
            feed (tone);
        hold = false;
        recorder.endTake();
        EXPECT_FALSE (recorder.recording.load());
        ASSERT_TRUE (eventually ([&] { return recorder.getAnalysisBacklog() == 0; }));

        const auto count = recorder.getTakeFrameCount();
        if (sung == 0)
        {
            EXPECT_EQ (count, 0) << "a take closed with nothing queued has no frame";
            continue;
        }
        ASSERT_GT (count, 0);
        const auto* frames = recorder.getTakeFrames();
        EXPECT_GT (frames[0].samplePos + PitchTracker::kWindow, before) << "no frame of an earlier take's audio";
        const auto lastEnd = frames[count - 1].samplePos + PitchTracker::kWindow;
        EXPECT_LE (lastEnd, before + length);
        EXPECT_GT (lastEnd, before + length - kBlock) << "the take's last hop is there: " << count << " frames";
        before += length;
    }
}

TEST_F (AnalysingRecorder, replacingTheCallbackWaitsForARunningCall)
{
    std::atomic<bool> inside { false }, release { false }, finished { false };
    start (256);
    recorder.setFrameCallback ([&] (const PitchTracker::Frame&)
    {
        inside = true;
        while (! release.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        finished = true;
    });
    feed (testsignals::sine (220.0, kRate, 4096));
    ASSERT_TRUE (eventually ([&] { return inside.load(); }));

    std::thread releaser ([&]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (300));   // longer than the 200 steps
        release = true;
    });
    recorder.setFrameCallback ([] (const PitchTracker::Frame&) {});
    EXPECT_TRUE (finished.load());
    releaser.join();
}

// A stop that times out keeps the thread object alive until the thread has left its callback;
// the next start waits for it, so two threads never feed the tracker at once.
TEST_F (AnalysingRecorder, timedOutStopNeverDeletesARunningThread)
{
    std::atomic<bool> inside { false }, release { false };
    start (256);
    recorder.setFrameCallback ([&] (const PitchTracker::Frame&)
    {
        inside = true;
        while (! release.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    });
    feed (testsignals::sine (220.0, kRate, 4096));
    ASSERT_TRUE (eventually ([&] { return inside.load(); }));

    recorder.stopAnalysisThread (10);
    EXPECT_FALSE (recorder.isAnalysisRunning());

    std::thread releaser ([&]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        release = true;
    });
    recorder.setRunning (false);
    ASSERT_TRUE (recorder.prepare (kRate, true));
    releaser.join();
    EXPECT_TRUE (recorder.isAnalysisRunning());
    EXPECT_EQ (recorder.getAnalysisThreadStarts(), 2);

    recorder.setFrameCallback ([this] (const PitchTracker::Frame& f) { log.add (f); });
    feed (testsignals::sine (220.0, kRate, 4096));
    ASSERT_TRUE (drained ((4096 - 1024) / 256 + 1));
    EXPECT_NEAR (recorder.latestPitch.load(), 57.0f, 0.05f);
}

// The audio thread pushes host blocks while the message thread polls, swaps callbacks, starts and
// stops takes and reads the rings: every shared field must be an atomic hand-off.
TEST_F (AnalysingRecorder, audioAnalysisAndMessageThreadsShareStateSafely)
{
    start (128);
    std::atomic<bool> done { false };
    std::atomic<int> callbacks { 0 };
    const auto tone = testsignals::sine (330.0, kRate, 96000);
    auto counting = [&callbacks] (const PitchTracker::Frame&) { callbacks.fetch_add (1); };
    recorder.setFrameCallback (counting);

    std::thread audio ([&]
    {
        std::int64_t position = 0;
        for (int pass = 0; pass < 3; ++pass)
            for (size_t start = 0; start + kBlock <= tone.size(); start += kBlock)
            {
                const float* channels[] = { tone.data() + start };
                recorder.markHostTime ((double) position / kRate);
                recorder.pushHostInput (channels, 1, kBlock);
                position += kBlock;
                if (position % (16 * kBlock) == 0)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));   // roughly block-paced
                // The last blocks go at real time, so that a loaded machine drops none of the
                // audio the final pitch is read from.
                if (pass == 2 && start + 16 * kBlock >= tone.size())
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        done = true;
    });

    std::vector<float> levels (1024);
    std::vector<float> recent;
    float lastPitch = 0.0f;
    for (int round = 0; ! done.load(); ++round)
    {
        recorder.setFrameCallback (counting);
        if (round % 3 == 0)
            recorder.startTake ((double) round);
        if (round % 3 == 2)
        {
            recorder.stopTake();
            const auto count = recorder.getTakeFrameCount();
            for (std::int64_t i = 0; i < count; ++i)
                ASSERT_GE (recorder.getTakeFrames()[i].samplePos, 0);
        }
        lastPitch = recorder.latestPitch.load();
        recorder.copyRecentLevels (levels.data(), 1024);
        recorder.copyRecentAudio (recent);
        recorder.setLevelWindowMs (5.0f + (float) (round % 10));
        recorder.tracker.lateAnalysisEnabled = round % 2 == 0;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    audio.join();
    ASSERT_TRUE (eventually ([&] { return 3 * 96000 - (recorder.lastFrameEnd.load() + recorder.droppedTotal.load()) < 128; }));
    EXPECT_GT (callbacks.load(), 0);

    // The race above may drop audio at the FIFO or toggle late analysis between frames, so the
    // pitch is read from a clean tail fed at real time once the analysis has caught up.
    recorder.tracker.lateAnalysisEnabled = false;
    const auto framesBefore = recorder.framesAnalysed.load();
    const auto droppedBefore = recorder.droppedTotal.load();
    const auto tail = testsignals::sine (330.0, kRate, 8192);
    for (size_t start = 0; start < tail.size(); start += kBlock)
    {
        const float* channels[] = { tail.data() + start };
        recorder.pushHostInput (channels, 1, kBlock);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    ASSERT_TRUE (drained (framesBefore + (8192 - 1024) / 128));
    ASSERT_EQ (recorder.droppedTotal.load(), droppedBefore);
    EXPECT_NEAR (recorder.latestPitch.load(), testsignals::hzToMidi (330.0), 0.05);
    (void) lastPitch;
}
