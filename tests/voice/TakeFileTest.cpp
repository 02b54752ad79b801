// Take files recorded from a real audio device manager whose device sings a known tone: the WAV
// as another program reads it, names never reused, the start position, and the failures.
#include "TestAudioFiles.h"
#include "TestSignals.h"
#include "support/SingingAudioDevice.h"
#include "voice/InputRecorder.h"

#include <gtest/gtest.h>

namespace
{
// A test audio device feeds a 220 Hz tone to the recorder, and the takes are then checked on disk
// and through the recorder's state. The channel count and the tone are set before the device
// opens; recording then runs until an atomic sample count reaches its target. One take is also
// read by a separate Python process, so its header and length are not judged by JUCE alone.
constexpr double kRate = 44100.0;

/** channels, bytes per sample, rate and frames of a WAV as python3's wave module reads it. */
juce::String describeWithPython (const juce::File& file)
{
    juce::ChildProcess python;
    // With -c, Python puts the file path in sys.argv[1]. The four numbers come back on one line
    // separated by spaces, which the test splits into fields.
    const juce::StringArray command { "python3", "-c",
                                      "import wave,sys\nw=wave.open(sys.argv[1])\n"
                                      "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())",
                                      file.getFullPathName() };
    if (! python.start (command))
        return "python3 did not start";
    const auto out = python.readAllProcessOutput().trim();
    python.waitForProcessToFinish (10000);
    return out;
}

struct TakeFiles : public ::testing::Test
{
    void open (int inputChannels)
    {
        song->inputChannels = inputChannels;
        song->sing (testsignals::sine (220.0, kRate, (int) kRate * 4, 0.4));
        ASSERT_EQ (singing::openSinger (manager, song, kRate), juce::String());
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    }

    /** Records until the recorder has written at least the given seconds, then closes the take. */
    InputRecorder::TakeFileResult record (const juce::File& file, double seconds, bool analyse)
    {
        EXPECT_TRUE (recorder.startTakeFile (manager, file, &position, analyse)) << recorder.lastError;
        // After ten seconds the wait gives up and the take is closed as it is, so a silent device
        // cannot hang the test. For 0.5 second the target is 22050 samples.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (recorder.recordedSamples.load() < (std::int64_t) (seconds * kRate) && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);
        return recorder.finishTakeFile();
    }

    void TearDown() override
    {
        // Some tests leave a take open, so it is finished before the device closes. It also has to
        // be closed before the members go, because temp is declared last and therefore destroyed
        // first.
        recorder.finishTakeFile();
        manager.closeAudioDevice();
    }

    std::shared_ptr<singing::Song> song = std::make_shared<singing::Song>();
    juce::AudioDeviceManager manager;
    std::atomic<double> position { 12.5 };
    InputRecorder recorder;
    testfiles::TempFolder temp;
};
} // namespace

TEST_F (TakeFiles, aTakeIsTwentyFourBitMonoAtTheDeviceRateWithItsFramesAndStartPosition)
{
    open (1);
    const auto file = temp.file ("Glimmerode Recordings/take_20240131_142501.wav");
    const auto result = record (file, 0.5, true);

    ASSERT_EQ (result.file, file);
    EXPECT_DOUBLE_EQ (result.startValue, 12.5);
    EXPECT_GE (result.seconds, 0.5);

    const auto fields = juce::StringArray::fromTokens (describeWithPython (file), " ", {});
    ASSERT_EQ (fields.size(), 4) << fields.joinIntoString (" ");
    EXPECT_EQ (fields[0], "1");
    EXPECT_EQ (fields[1], "3");
    EXPECT_EQ (fields[2], "44100");
    // The take may run past the 22050 samples asked for, so the frame count is compared with the
    // reported seconds instead of a fixed number.
    EXPECT_EQ (fields[3].getLargeIntValue(), (juce::int64) std::llround (result.seconds * kRate));

    // The singer's 220 Hz reached the take's frames.
    ASSERT_GT (recorder.getTakeFrameCount(), 10);
    const auto& last = recorder.getTakeFrames()[recorder.getTakeFrameCount() - 1];
    EXPECT_NEAR (last.pitch, testsignals::hzToMidi (220.0), 0.3);
}

TEST_F (TakeFiles, takesInTheSameSecondKeepEveryRecording)
{
    open (1);
    const auto name = temp.file ("take_20240131_142501.wav");
    std::vector<juce::File> kept;
    for (int i = 0; i < 3; ++i)
        kept.push_back (record (name, 0.1, false).file);

    EXPECT_EQ (kept[0], name);
    EXPECT_EQ (kept[1], temp.file ("take_20240131_142501_2.wav"));
    EXPECT_EQ (kept[2], temp.file ("take_20240131_142501_3.wav"));
    // Each file must exceed 44 + 3 x 4410 = 13274 bytes, a 44-byte header plus 0.1 second at three
    // bytes per sample. Checking after the last take would reveal an earlier one overwritten by a
    // later start.
    for (const auto& f : kept)
        EXPECT_GT (f.getSize(), 44 + 3 * (juce::int64) (0.1 * kRate)) << f.getFileName();
}

TEST_F (TakeFiles, withoutAnInputChannelNothingOpensUnlessALoadedFileReplacesTheInput)
{
    open (0);
    const auto file = temp.file ("take.wav");
    EXPECT_FALSE (recorder.startTakeFile (manager, file, nullptr, false));
    EXPECT_EQ (recorder.lastError, "No input channels enabled");
    EXPECT_FALSE (recorder.isWritingTakeFile());
    EXPECT_FALSE (file.exists());

    // The device still has no input channel; fileMode alone lifts that condition. The null
    // position shows that a start position is optional.
    recorder.fileMode = true;
    EXPECT_TRUE (recorder.startTakeFile (manager, file, nullptr, false));
    EXPECT_TRUE (recorder.isWritingTakeFile());
    // A second start while the file is open changes nothing.
    EXPECT_TRUE (recorder.startTakeFile (manager, temp.file ("other.wav"), nullptr, false));
    EXPECT_EQ (recorder.takeFile, file);
}

TEST_F (TakeFiles, failuresNameTheirCause)
{
    juce::AudioDeviceManager closed;
    EXPECT_FALSE (recorder.startTakeFile (closed, temp.file ("a.wav"), nullptr, false));
    EXPECT_EQ (recorder.lastError, "No audio device open");

    open (1);
    // An ordinary file stands where the take's parent folder would have to be, so the take cannot
    // be created.
    const auto blocker = temp.file ("not-a-folder");
    ASSERT_TRUE (blocker.create().wasOk());
    const auto file = blocker.getChildFile ("take.wav");
    EXPECT_FALSE (recorder.startTakeFile (manager, file, nullptr, false));
    EXPECT_EQ (recorder.lastError, "Could not create " + file.getFullPathName());
    EXPECT_FALSE (recorder.isWritingTakeFile());
}
