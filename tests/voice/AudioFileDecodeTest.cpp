// Audio files as voice input: decoding to mono at the recorder's rate, the length cap, the busy
// worker, and the offline analysis of the loaded file.
#include "TestAudioFiles.h"
#include "TestSignals.h"
#include "voice/AudioFileJobs.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cmath>

using testfiles::Format;

namespace
{
constexpr double kRecorderRate = 48000.0;

// Gives each test a prepared recorder and a temporary folder. The high-pass and the curve are
// switched off so that played-back samples can be compared one by one with the source.
struct DecodedFile : public ::testing::Test
{
    void SetUp() override
    {
        recorder.hpfHz = 0.0f;
        recorder.curveEnabled = false;
        ASSERT_TRUE (recorder.prepare (kRecorderRate, false));
    }

    // Plays the whole loaded file through the device callback and returns what was captured.
    std::vector<float> playBack()
    {
        // The result is cut from the end of the recent-audio copy, so the whole file has to fit in
        // kRecentAudioSamples.
        const auto length = recorder.getFileLength();
        EXPECT_LE (length, InputRecorder::kRecentAudioSamples);
        recorder.fileMode = true;
        recorder.seekFile (0);
        recorder.filePlaying = true;
        std::int64_t played = 0;
        while (played < length)
        {
            const int n = (int) std::min<std::int64_t> (512, length - played);
            // The silent input only drives the callback; in file mode the captured samples come
            // from the loaded file.
            std::vector<float> silence ((size_t) n, 0.0f);
            const float* channels[] = { silence.data() };
            recorder.pushHostInput (channels, 1, n);
            played += n;
        }
        std::vector<float> recent;
        recorder.copyRecentAudio (recent);
        // The last block is shortened to what remains (19200 samples are 37 blocks of 512 and one
        // of 256), so exactly length samples were pushed and the newest length samples are the
        // file from its start.
        return { recent.end() - length, recent.end() };
    }

    // Calls the worker function on the test thread, so the result is there on return and no
    // message loop has to run.
    bool decode (const juce::File& file, juce::String& message)
    {
        return decodeAudioFileWorker (recorder, file, kRecorderRate, message);
    }

    testfiles::TempFolder temp;
    InputRecorder recorder;
};

// Returns the pitch as a MIDI note, read from the middle frame to stay clear of edge effects and
// codec padding; a signal too short for a single frame gives 0.
double pitchOf (const std::vector<float>& signal, double rate)
{
    PitchTracker t;
    t.prepare (rate, 512);
    const auto frames = testsignals::analyseAll (t, signal);
    return frames.empty() ? 0.0 : frames[frames.size() / 2].pitch;
}

// Results of background jobs arrive through the message queue, so the waiting test has to dispatch
// messages itself; sleeping would block them. The bound of 2000 rounds of 5 ms, about 10 s, ends a
// hung test.
bool pumpUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return condition();
}
} // namespace

// Stereo 96 kHz files of every writable format come out as half as many mono samples, each the
// mean of both channels (lossless formats exactly, Ogg by pitch and level).
TEST_F (DecodedFile, stereoFilesDecodeToTheChannelMeanAtTheRecorderRate)
{
    struct Case { const char* name; Format format; bool lossless; };
    for (const auto& c : { Case { "WAV", Format::wav, true }, Case { "FLAC", Format::flac, true }, Case { "Ogg", Format::ogg, false } })
    {
        // Going from 96 to 48 kHz halves 38400 samples to 19200. The step is exactly 2, so output
        // sample i falls on source sample 2 * i with no interpolation between neighbours.
        const int sourceSamples = 38400;   // 0.4 s
        const auto left = testsignals::sine (440.0, 96000.0, sourceSamples, 0.6);
        // A constant right channel makes the downmix visible: the sine averages to 0, so the mean
        // of both channels is 0.1, while the left alone would give 0 and the right alone 0.2.
        const std::vector<float> right ((size_t) sourceSamples, 0.2f);
        const auto file = temp.file (juce::String ("stereo.") + c.name);
        ASSERT_TRUE (testfiles::write (file, c.format, 96000.0, { left, right })) << c.name;

        juce::String message;
        ASSERT_TRUE (decode (file, message)) << c.name << ": " << message;
        EXPECT_TRUE (message.isEmpty());
        // Lossless formats must give the exact length; the lossy one may differ by up to 1200
        // samples, and is therefore not compared sample by sample below.
        EXPECT_NEAR ((double) recorder.getFileLength(), sourceSamples / 2, c.lossless ? 0 : 1200) << c.name;
        EXPECT_EQ (recorder.filePos.load(), 0);
        EXPECT_FALSE (recorder.filePlaying.load());

        const auto decoded = playBack();
        if (c.lossless)
        {
            for (size_t i = 0; i < decoded.size(); ++i)
                ASSERT_NEAR (decoded[i], 0.5f * (left[2 * i] + right[2 * i]), 1e-4f) << c.name << " sample " << i;
        }
        else
        {
            EXPECT_NEAR (pitchOf (decoded, kRecorderRate), testsignals::hzToMidi (440.0), 0.05) << c.name;
            double mean = 0.0;
            for (float v : decoded)
                mean += v;
            EXPECT_NEAR (mean / (double) decoded.size(), 0.1, 0.01) << c.name;
        }
    }
}

TEST_F (DecodedFile, otherRatesAreResampledByLinearInterpolation)
{
    // 17640 samples at 44.1 kHz and 19200 at 48 kHz both last 0.4 s.
    const auto source = testsignals::sine (300.0, 44100.0, 17640);   // 0.4 s
    const auto file = temp.file ("mono44k.wav");
    ASSERT_TRUE (testfiles::write (file, Format::wav, 44100.0, { source }, 32));
    juce::String message;
    ASSERT_TRUE (decode (file, message)) << message;
    ASSERT_EQ (recorder.getFileLength(), (std::int64_t) (17640 / (44100.0 / 48000.0)));

    const auto decoded = playBack();
    const double ratio = 44100.0 / 48000.0;
    for (size_t i = 0; i + 1 < decoded.size(); ++i)
    {
        // Position in the source: output sample 100 reads at 100 * 0.91875 = 91.875, so it takes
        // 12.5 % of source sample 91 and 87.5 % of sample 92.
        const double p = (double) i * ratio;
        const auto k = (size_t) p;
        const double expected = source[k] + (source[std::min (k + 1, source.size() - 1)] - source[k]) * (p - (double) k);
        ASSERT_NEAR (decoded[i], expected, 1e-5) << i;
    }
    EXPECT_NEAR (pitchOf (decoded, kRecorderRate), testsignals::hzToMidi (300.0), 0.02);
}

TEST_F (DecodedFile, filesLongerThan2700SecondsAreCut)
{
    // 2701 s at 1000 Hz keeps the file small; the cap is in seconds of source.
    const auto file = temp.file ("long.wav");
    std::vector<float> samples ((size_t) 2701 * 1000, 0.1f);
    ASSERT_TRUE (testfiles::write (file, Format::wav, 1000.0, { samples }, 16));
    juce::String message;
    // Bypasses decode() to ask for 1000 Hz, the file's own rate. Nothing is resampled, so the
    // length shows the cut directly: 2701000 samples become 2700000.
    ASSERT_TRUE (decodeAudioFileWorker (recorder, file, 1000.0, message)) << message;
    EXPECT_EQ (recorder.getFileLength(), 2700 * 1000);
}

TEST_F (DecodedFile, unreadableFilesAreReportedAndKeepTheLoadedFile)
{
    // A valid file goes in first, so that its 4800 samples can show that a failed decode leaves
    // the loaded audio alone.
    const auto good = temp.file ("good.wav");
    ASSERT_TRUE (testfiles::write (good, Format::wav, kRecorderRate, { testsignals::sine (440.0, kRecorderRate, 4800) }));
    juce::String message;
    ASSERT_TRUE (decode (good, message));

    const auto bad = temp.file ("bad.wav");
    ASSERT_TRUE (bad.replaceWithText ("not audio at all"));
    // One file exists but holds no audio, the other does not exist; both must end in the same
    // message.
    for (const auto& f : { bad, temp.file ("missing.flac") })
    {
        EXPECT_FALSE (decode (f, message));
        EXPECT_EQ (message, "Unreadable audio file");
        EXPECT_EQ (recorder.getFileLength(), 4800);
    }
}

TEST_F (DecodedFile, mp3FilesDecodeWhenAnEncoderIsAvailable)
{
    const juce::File lame ("/usr/bin/lame");
    if (! lame.existsAsFile())
        GTEST_SKIP() << "no MP3 encoder: install Debian's lame to make an MP3 test file";

    const auto wav = temp.file ("tone.wav");
    const auto mp3 = temp.file ("tone.mp3");
    ASSERT_TRUE (testfiles::write (wav, Format::wav, 44100.0, { testsignals::sine (440.0, 44100.0, 17640, 0.5) }, 16));
    juce::ChildProcess encoder;
    ASSERT_TRUE (encoder.start (juce::StringArray { lame.getFullPathName(), "--quiet", "-b", "192", wav.getFullPathName(),
                                                    mp3.getFullPathName() }));
    encoder.waitForProcessToFinish (30000);
    ASSERT_TRUE (mp3.existsAsFile());

    juce::String message;
    ASSERT_TRUE (decode (mp3, message)) << message;
    // MP3 frames pad the start and end by up to a couple of thousand samples.
    EXPECT_NEAR ((double) recorder.getFileLength(), 17640 * 48000.0 / 44100.0, 3000.0);
    const auto decoded = playBack();
    // The padding sits at the ends of the file and pitchOf reads the middle, so the pitch
    // tolerance can stay as tight as for Ogg.
    EXPECT_NEAR (pitchOf (decoded, kRecorderRate), testsignals::hzToMidi (440.0), 0.05);
}

TEST_F (DecodedFile, aSecondJobWhileTheWorkerIsBusyIsRefusedAtOnce)
{
    const auto file = temp.file ("busy.wav");
    ASSERT_TRUE (testfiles::write (file, Format::wav, kRecorderRate, { testsignals::sine (220.0, kRecorderRate, 4800) }));
    juce::String message;
    ASSERT_TRUE (decode (file, message));

    std::atomic<bool> release { false };
    // Occupies the file worker until release is set, which makes the busy state certain instead of
    // a matter of timing.
    ASSERT_TRUE (recorder.startFileJob ([&release]
    {
        while (! release.load())
            juce::Thread::sleep (1);
    }));

    // Both flags start at the opposite of the expected outcome, so a callback that does not run
    // cannot pass.
    bool called = false, ok = true;
    juce::String busyMessage;
    // This file is not written, so getting the busy message and not "Unreadable audio file" shows
    // that the refusal comes before the file is opened.
    startAudioFileDecode (recorder, temp.file ("other.wav").getFullPathName(), kRecorderRate,
                          [&] (bool result, const juce::String& text)
                          {
                              called = true;
                              ok = result;
                              busyMessage = text;
                          });
    // No messages were dispatched since the call, so the refusal must have called back before
    // returning.
    EXPECT_TRUE (called);
    EXPECT_FALSE (ok);
    EXPECT_EQ (busyMessage, "Still busy with the previous file - try again in a moment");

    bool analysisCalled = false;
    // Starts as a non-null list, so the null seen afterwards can only come from the callback.
    std::shared_ptr<std::vector<PitchTracker::Frame>> list = std::make_shared<std::vector<PitchTracker::Frame>>();
    analyseLoadedAudioFile (recorder, 256, [&] (std::shared_ptr<std::vector<PitchTracker::Frame>> frames)
    {
        analysisCalled = true;
        list = std::move (frames);
    });
    EXPECT_TRUE (analysisCalled);
    EXPECT_EQ (list, nullptr);

    // The job holds a reference to release, so it has to finish before this test's locals go out
    // of scope.
    release = true;
    ASSERT_TRUE (pumpUntil ([&] { return ! recorder.isFileJobBusy(); }));
    EXPECT_EQ (recorder.getFileLength(), 4800);
}

// The whole path a dropped file takes: decode on the worker, then analyse it offline; both results
// come back on the message thread.
TEST_F (DecodedFile, decodedFileIsAnalysedOfflineIntoFrames)
{
    testsignals::Tone tone;
    tone.f0 = 98.0;   // below the live search, within the decimated one
    tone.harmonics = 30;
    tone.vibratoHz = 5.0;
    // A swing of 20 cents is 0.2 semitone, well inside the 0.5 semitone that counts as an error
    // further down, whereas an octave slip is 12.
    tone.vibratoCents = 20.0;
    const auto file = temp.file ("low voice.flac");
    ASSERT_TRUE (testfiles::write (file, Format::flac, 44100.0, { testsignals::render (tone, 44100.0, 88200) }));

    bool decoded = false;
    // A successful decode leaves the message empty, so a placeholder text is needed to tell that
    // the callback has run.
    juce::String message = "unset";
    startAudioFileDecode (recorder, file.getFullPathName(), kRecorderRate, [&] (bool ok, const juce::String& text)
    {
        decoded = ok;
        message = text;
    });
    ASSERT_TRUE (pumpUntil ([&] { return message != "unset"; }));
    ASSERT_TRUE (decoded) << message;
    EXPECT_EQ (recorder.filePath, file.getFullPathName());

    std::shared_ptr<std::vector<PitchTracker::Frame>> frames;
    bool analysed = false;
    // The worker has to be idle before the analysis starts; a request made while it is busy calls
    // back with null.
    ASSERT_TRUE (pumpUntil ([&] { return ! recorder.isFileJobBusy(); }));
    analyseLoadedAudioFile (recorder, 256, [&] (std::shared_ptr<std::vector<PitchTracker::Frame>> result)
    {
        analysed = true;
        frames = std::move (result);
    });
    ASSERT_TRUE (pumpUntil ([&] { return analysed; }));
    ASSERT_NE (frames, nullptr);
    const auto length = recorder.getFileLength();
    // One frame for each hop at which a full window of 1024 still fits: 96000 samples give 94976 /
    // 256 + 1 = 372.
    EXPECT_EQ ((std::int64_t) frames->size(), (length - 1024) / 256 + 1);

    int voiced = 0, octaveErrors = 0;
    // Frames in the first 8192 samples are left out. Of 372 frames, 339 start later, and more than
    // 297 of them have to be voiced.
    for (const auto& f : *frames)
        if (f.samplePos > 4096 * 2 && f.pitch > 0.0f)
        {
            ++voiced;
            octaveErrors += std::abs (f.pitch - testsignals::hzToMidi (98.0)) > 0.5 ? 1 : 0;
        }
    EXPECT_GT (voiced, (int) frames->size() * 8 / 10);
    EXPECT_EQ (octaveErrors, 0);
}

TEST_F (DecodedFile, peaksSummariseTheLoadedFile)
{
    // Four parts of 2500 samples each: the spikes at 2500 and 7500 are the first samples of the
    // second and fourth part, so an off-by-one at a boundary would put them in the wrong peak. The
    // negative spike must come out as 0.9, its magnitude.
    std::vector<float> samples (10000, 0.1f);
    samples[2500] = -0.9f;
    samples[7500] = 0.6f;
    const auto file = temp.file ("peaks.wav");
    ASSERT_TRUE (testfiles::write (file, Format::wav, kRecorderRate, { samples }, 32));
    juce::String message;
    ASSERT_TRUE (decode (file, message));

    float peaks[4] {};
    recorder.getFilePeaks (0.0, 1.0, 4, peaks);
    EXPECT_FLOAT_EQ (peaks[0], 0.1f);
    EXPECT_FLOAT_EQ (peaks[1], 0.9f);
    EXPECT_FLOAT_EQ (peaks[2], 0.1f);
    EXPECT_FLOAT_EQ (peaks[3], 0.6f);

    float half[2] {};
    // Even an empty range has to report the sample level there, 0.1, and not the 0 the array
    // starts with.
    recorder.getFilePeaks (0.5, 0.2, 2, half);   // "to" below "from" gives an empty range at 0.5
    EXPECT_FLOAT_EQ (half[0], 0.1f);
}
