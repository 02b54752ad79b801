// The spectrogram scanner over files made here: where a tone lands on the pitch and beat axes, how
// channels, MP3 delay, the display floor and the octave shift show, and what stops, clears and
// failures leave behind.
#include "TestAudioFiles.h"

#include "voice/SpectrogramScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// Tones and constant levels are written as WAV files into a temporary folder, scanned on the
// scanner's worker thread, and checked through the published magnitudes, beat range, decoded audio
// and picture. Analysis settings have to be in place before startScan(), which takes a copy of
// them, while display settings reach the picture through rebuildImage(). Since startScan() returns
// while the worker is still busy, results are read after polling until it has finished. Settings
// carry over from one scan to the next within a test.
constexpr double kRate = 44100.0;

std::vector<float> tone (double hz, double seconds, double rate = kRate, float gain = 0.5f)
{
    std::vector<float> out ((size_t) (seconds * rate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = gain * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate);
    return out;
}

// Sleeps up to 2000 times for 5 ms, about ten seconds, so a scan that hangs fails the test instead
// of blocking the run. ASSERT_FALSE returns only from this helper; the calling test carries on.
void waitForScan (SpectrogramScanner& scanner)
{
    for (int i = 0; i < 2000 && scanner.isScanning(); ++i)
        juce::Thread::sleep (5);
    ASSERT_FALSE (scanner.isScanning());
}

// Magnitudes lie column after column, kRows floats each, with the row number rising with pitch. Of
// equal maxima the lowest row wins, so an all-zero column answers 0. The column has to be below
// getColumnCount().
int loudestRow (const std::vector<float>& magnitudes, int column)
{
    const auto* col = magnitudes.data() + (size_t) column * SpectrogramScanner::kRows;
    return (int) (std::max_element (col, col + SpectrogramScanner::kRows) - col);
}

// y counts from the top of the picture, the other way round from the magnitude rows: without an
// octave shift, row r is drawn at kRows - 1 - r.
bool transparentRow (const juce::Image& image, int y)
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, y).getAlpha() != 0)
            return false;
    return true;
}

// Members are destroyed in reverse order, so the scanner goes before the temporary folder whose
// files its worker reads. Googletest builds a new fixture for each test, so changed settings do
// not leak into the next one.
class SpectrogramScan : public ::testing::Test
{
protected:
    testfiles::TempFolder temp;
    SpectrogramScanner scanner;

    // A failed write is reported with EXPECT_TRUE because googletest's ASSERT macros need a
    // function returning void, and this one returns the path.
    juce::String writeMono (const juce::String& name, const std::vector<float>& samples, double rate = kRate)
    {
        const auto file = temp.file (name);
        EXPECT_TRUE (testfiles::write (file, testfiles::Format::wav, rate, { samples }));
        return file.getFullPathName();
    }

    void scan (const juce::String& path, double tempo = 120.0, double startBeat = 0.0)
    {
        scanner.startScan (path, tempo, startBeat);
        waitForScan (scanner);
    }
};
}

// Rows start at MIDI 21 with four to a semitone, so A4, MIDI 69, belongs on (69 - 21) x 4 = 192.
// The detail setting must not move it.
TEST_F (SpectrogramScan, ATone440LandsOnRow192AtEveryDetailAndItsColumnsCoverTheFileInBeats)
{
    const auto path = writeMono ("a4.wav", tone (440.0, 1.0));
    for (int detail : { 0, 1, 2, 3, 4, SpectrogramScanner::kDetailBlend })
    {
        scanner.settings.detail = detail;
        scan (path);
        ASSERT_TRUE (scanner.hasImage()) << detail;
        EXPECT_FLOAT_EQ (scanner.getProgress(), 1.0f);
        EXPECT_FALSE (scanner.hasFailed());
        const auto magnitudes = scanner.copyMagnitudes();
        const int columns = scanner.getColumnCount();
        ASSERT_EQ (magnitudes.size(), (size_t) columns * SpectrogramScanner::kRows);
        EXPECT_EQ (loudestRow (magnitudes, columns / 2), 192) << "detail " << detail;
        // One second at 120 BPM spans two beats; the columns' centres lie within it.
        EXPECT_GT (scanner.getStartBeat(), 0.0);
        EXPECT_LT (scanner.getEndBeat(), 2.0 + 1e-9);
        EXPECT_GT (scanner.getEndBeat(), 1.5);
    }
    EXPECT_TRUE (scanner.hasResult());
    EXPECT_EQ (scanner.getFileName(), "a4.wav");
}

TEST_F (SpectrogramScan, TheTuneMovesThePitchAxisAndTheStartBeatAndOffsetMoveTheBeatAxis)
{
    const auto path = writeMono ("a4.wav", tone (440.0, 1.0));
    scan (path, 120.0, 0.0);
    const double plainStart = scanner.getStartBeat();

    scanner.settings.tuneHz = 466.1638f;   // one semitone up: 440 Hz reads as A4 minus a semitone
    scanner.settings.offsetBeats = 0.5;
    scan (path, 120.0, 4.0);
    // Against the new A4, 440 Hz lies 12 x log2(440 / 466.1638) = -1 semitone away, so it reads as
    // MIDI 68 and lands on (68 - 21) x 4 = 188.
    EXPECT_EQ (loudestRow (scanner.copyMagnitudes(), scanner.getColumnCount() / 2), 188);
    // Both scans use the same window, so the half window before the first column's centre cancels
    // out and only 4 + 0.5 beats remain.
    EXPECT_NEAR (scanner.getStartBeat() - plainStart, 4.5, 1e-9);
}

TEST_F (SpectrogramScan, AnMp3SitsItsDecoderDelayEarlierThanTheSameWav)
{
    const auto lame = juce::File ("/usr/bin/lame");
    if (! lame.existsAsFile())
        GTEST_SKIP() << "lame is not installed: no MP3 file can be made here";

    // The MP3 is encoded from the very WAV it is compared with, and both are scanned with the same
    // settings, so the difference in start beat is the delay alone: 1152 / 44100 x 2 = about 0.052
    // beat.
    const auto wav = writeMono ("tone.wav", tone (440.0, 1.0));
    const auto mp3 = temp.file ("tone.MP3");
    juce::ChildProcess encoder;
    ASSERT_TRUE (encoder.start (juce::StringArray { lame.getFullPathName(), "--quiet", "-b", "128", wav, mp3.getFullPathName() }));
    encoder.waitForProcessToFinish (20000);
    ASSERT_TRUE (mp3.existsAsFile());

    scan (wav);
    const double wavStart = scanner.getStartBeat();
    scan (mp3.getFullPathName());
    ASSERT_TRUE (scanner.hasResult());
    EXPECT_NEAR (wavStart - scanner.getStartBeat(), 1152.0 / kRate * 2.0, 1e-9) << "1152 samples at 120 BPM";
    EXPECT_NEAR (scanner.mp3OffsetBeats.load(), 1152.0 / kRate * 2.0, 1e-9) << "playback shifts by the same delay";
}

TEST_F (SpectrogramScan, TheChannelChoiceReadsLeftRightOrTheMixAndRightOfAMonoFileReadsItsOnlyChannel)
{
    const auto stereo = temp.file ("right-only.wav");
    ASSERT_TRUE (testfiles::write (stereo, testfiles::Format::wav, kRate, { std::vector<float> ((size_t) kRate, 0.0f), tone (440.0, 1.0) }));
    const auto mono = writeMono ("mono.wav", tone (440.0, 1.0));

    // Channel 1 is left, 2 is right and 0 the mix. As the left channel is silent, a column peak
    // above zero shows that the right one was read. The mono file has no second channel, so choice
    // 2 falls back to its first.
    struct Case { juce::String path; int channel; bool hearsTone; };
    for (const auto& c : { Case { stereo.getFullPathName(), 1, false }, Case { stereo.getFullPathName(), 2, true },
                           Case { stereo.getFullPathName(), 0, true }, Case { mono, 2, true } })
    {
        scanner.settings.channel = c.channel;
        scan (c.path);
        const auto peaks = scanner.copyColumnPeaks();
        const float loudest = *std::max_element (peaks.begin(), peaks.end());
        EXPECT_EQ (loudest > 0.0f, c.hearsTone) << c.path << " channel " << c.channel;
        ASSERT_NE (scanner.getDecodedAudio(), nullptr);
        EXPECT_EQ (scanner.sampleCount.load(), (int) kRate);
    }
}

// The three levels tell possible mixes apart: the mean of all is (0.3 + 0.6 - 0.3) / 3 = 0.2,
// while the first two alone would give 0.45 and a plain sum 0.6. The first and last samples
// checked come from different decoding chunks.
TEST_F (SpectrogramScan, TheMonoMixIsTheMeanOfEveryChannelOfAFileWithMoreThanTwo)
{
    const auto file = temp.file ("three.wav");
    const size_t length = 70000;   // longer than one decoding chunk of three channels
    ASSERT_TRUE (testfiles::write (file, testfiles::Format::wav, kRate,
                                   { std::vector<float> (length, 0.3f), std::vector<float> (length, 0.6f), std::vector<float> (length, -0.3f) }));

    struct Case { int channel; float sample; };
    for (const auto& c : { Case { 0, 0.2f }, Case { 1, 0.3f }, Case { 2, 0.6f } })
    {
        scanner.settings.channel = c.channel;
        scan (file.getFullPathName());
        const auto audio = scanner.getDecodedAudio();
        ASSERT_NE (audio, nullptr);
        ASSERT_EQ (audio->size(), length);
        for (const size_t i : { (size_t) 0, length / 2, length - 1 })
            EXPECT_NEAR ((*audio)[i], c.sample, 1e-5f) << "channel " << c.channel << ", sample " << i;
    }
}

TEST_F (SpectrogramScan, TheDisplaySettingsReRenderWithoutARescan)
{
    // G1 (MIDI 31) lies in the lowest octave of the picture; a long window resolves it.
    const int g1Row = SpectrogramScanner::kRows - 1 - (31 - 21) * SpectrogramScanner::kRowsPerSemitone;
    scanner.settings.detail = 3;
    scan (writeMono ("low.wav", tone (48.999, 2.0)));
    const auto plain = scanner.getImageSnapshot();
    ASSERT_TRUE (plain.present);
    EXPECT_FALSE (transparentRow (plain.image, g1Row));

    scanner.settings.octaveShift = 1;
    scanner.rebuildImage();
    const auto shifted = scanner.getImageSnapshot();
    EXPECT_EQ (shifted.revision, plain.revision + 1);
    for (int y = SpectrogramScanner::kRows - SpectrogramScanner::kRowsPerOctave; y < SpectrogramScanner::kRows; ++y)
        ASSERT_TRUE (transparentRow (shifted.image, y)) << y;
    // After the shift, pixel y shows what was at y + kRowsPerOctave, so the loop ends where that
    // source row would leave the picture.
    for (int x = 0; x < plain.image.getWidth(); x += 7)
        for (int y = 0; y + SpectrogramScanner::kRowsPerOctave < SpectrogramScanner::kRows; y += 3)
            ASSERT_EQ (shifted.image.getPixelAt (x, y), plain.image.getPixelAt (x, y + SpectrogramScanner::kRowsPerOctave));

    scanner.settings.octaveShift = 0;
    scanner.settings.thresholdDb = 0.0f;
    scanner.rebuildImage();
    const auto silent = scanner.getImageSnapshot();
    for (int y = 0; y < SpectrogramScanner::kRows; ++y)
        ASSERT_TRUE (transparentRow (silent.image, y)) << "a floor of 0 dB hides even each column's peak";
    // Copies of a juce::Image share their pixels, so this holds only if a rebuild draws into a
    // different image from the one already handed out.
    EXPECT_FALSE (transparentRow (plain.image, g1Row)) << "the picture handed out before stays as it was";
}

TEST_F (SpectrogramScan, ReRendersKeepOnlyWhatTheirSettingLeavesAloneAndMatchAFreshRender)
{
    // Each step changes one panel setting and re-renders; the picture must equal one rendered from
    // nothing with the same settings, so a kept smoothing pass or colour table that should have been
    // redone shows. Opacity is the painter's: it leaves the picture and its revision alone.
    auto chord = tone (220.0, 1.0);
    const auto fifth = tone (329.63, 1.0, kRate, 0.3f);
    for (size_t i = 0; i < chord.size(); ++i)
        chord[i] += fifth[i];
    scan (writeMono ("chord.wav", chord));

    // The comparison starts from an empty work buffer and an empty image, so nothing kept from
    // earlier renders can reach it. An ASSERT in here leaves only the lambda, and the remaining
    // steps still run.
    const auto matchesFreshRender = [this] (const char* step)
    {
        const auto shown = scanner.getImageSnapshot();
        std::vector<float> work;
        juce::Image fresh;
        SpectrogramScanner::renderImage (scanner.copyMagnitudes(), scanner.getColumnCount(), scanner.settings, work, fresh);
        ASSERT_TRUE (shown.present && fresh.isValid()) << step;
        ASSERT_EQ (shown.image.getBounds(), fresh.getBounds()) << step;
        for (int y = 0; y < fresh.getHeight(); ++y)
            for (int x = 0; x < fresh.getWidth(); ++x)
                ASSERT_EQ (shown.image.getPixelAt (x, y).getARGB(), fresh.getPixelAt (x, y).getARGB()) << step << " at " << x << ", " << y;
    };

    using Settings = SpectrogramScanner::Settings;
    // Changes add up, since the settings are not reset between steps: the octave step is rendered
    // with the earlier threshold, blur, brightness, choke and focus. newPicture tells whether the
    // revision must rise by one or stay.
    struct Step { const char* name; std::function<void (Settings&)> change; bool newPicture; };
    const std::vector<Step> steps {
        { "threshold", [] (Settings& s) { s.thresholdDb = -40.0f; }, true },
        { "opacity", [] (Settings& s) { s.opacity = 0.3f; }, false },
        { "blur", [] (Settings& s) { s.blur = 1.6f; }, true },
        { "brightness", [] (Settings& s) { s.brightness = 0.5f; }, true },
        { "choke", [] (Settings& s) { s.choke = 0.9f; }, true },
        { "focus", [] (Settings& s) { s.focus = 0.45f; }, true },
        { "octave", [] (Settings& s) { s.octaveShift = -1; }, true },
        { "blur off", [] (Settings& s) { s.blur = 0.0f; }, true },
        { "blur back", [] (Settings& s) { s.blur = 0.8f; }, true },
        { "nothing", [] (Settings&) {}, false },
    };
    for (const auto& step : steps)
    {
        const int before = scanner.getImageSnapshot().revision;
        step.change (scanner.settings);
        scanner.rebuildImage();
        EXPECT_EQ (scanner.getImageSnapshot().revision, before + (step.newPicture ? 1 : 0)) << step.name;
        matchesFreshRender (step.name);
    }

    // Another file with unchanged settings: its own magnitudes are smoothed, not the last file's.
    scan (writeMono ("a5.wav", tone (880.0, 1.0)));
    matchesFreshRender ("second file");
    // A threshold change may reuse smoothed magnitudes, and by now those have to be the second
    // file's.
    scanner.settings.thresholdDb = -60.0f;
    scanner.rebuildImage();
    matchesFreshRender ("second file, threshold");
}

// 0.05 second is 2205 samples, which do not fill the window. Half a window is 4096 / 44100 x 2 =
// 0.19 beat, already past the file's 0.1 beat. hasImage() is true even so; it is the end beat
// lying before the start beat that leaves no stretch to draw.
TEST_F (SpectrogramScan, AFileShorterThanOneWindowGivesOneEmptyColumnThatDrawsNothing)
{
    scanner.settings.detail = 3;   // 8192 samples
    scan (writeMono ("click.wav", tone (440.0, 0.05)));
    EXPECT_TRUE (scanner.hasImage());
    EXPECT_EQ (scanner.getColumnCount(), 1);
    EXPECT_LT (scanner.getEndBeat(), scanner.getStartBeat());
}

// Tries a file that is not audio, a path that does not exist and a folder. As hasFailed() stays
// false and the old image remains, progress falling back to 0 is what tells a caller that nothing
// new was scanned.
TEST_F (SpectrogramScan, AnUnreadableFileLeavesThePreviousResultAndIsNotAFailure)
{
    const auto good = writeMono ("a4.wav", tone (440.0, 1.0));
    scan (good);
    const int columns = scanner.getColumnCount();

    const auto junk = temp.file ("junk.wav");
    ASSERT_TRUE (junk.replaceWithText ("not audio"));
    for (const auto& path : { junk.getFullPathName(), temp.file ("missing.wav").getFullPathName(), temp.folder.getFullPathName() })
    {
        scan (path);
        EXPECT_FLOAT_EQ (scanner.getProgress(), 0.0f) << path;
        EXPECT_FALSE (scanner.hasFailed()) << path;
        EXPECT_EQ (scanner.getColumnCount(), columns) << path;
        EXPECT_TRUE (scanner.hasImage()) << path;
    }
}

TEST_F (SpectrogramScan, ClearForgetsEverythingAndAScanStillRunningPublishesAfterwards)
{
    // Twenty seconds at the blend detail keep the worker busy past the clear() below. clear()
    // empties the published state without stopping the worker, so the results stay empty only if
    // no scan is running.
    const auto path = writeMono ("long.wav", tone (440.0, 20.0));
    scanner.settings.detail = SpectrogramScanner::kDetailBlend;
    scanner.startScan (path, 120.0, 0.0);
    scanner.clear();
    EXPECT_FALSE (scanner.hasImage());
    EXPECT_FALSE (scanner.hasResult());
    waitForScan (scanner);
    EXPECT_TRUE (scanner.hasImage()) << "the running scan comes back when it publishes";
    EXPECT_TRUE (scanner.hasResult());

    scanner.clear();
    EXPECT_FALSE (scanner.hasImage());
    EXPECT_EQ (scanner.getColumnCount(), 0);
    EXPECT_TRUE (scanner.getFileName().isEmpty());
    EXPECT_EQ (scanner.getDecodedAudio(), nullptr);
    EXPECT_EQ (scanner.sampleCount.load(), 0);
}

TEST_F (SpectrogramScan, AStoppedScanLeavesNoHalfResultAndANewScanJoinsTheOldOne)
{
    const auto path = writeMono ("long.wav", tone (440.0, 20.0));
    scanner.settings.detail = SpectrogramScanner::kDetailBlend;
    EXPECT_FALSE (scanner.requestStop()) << "nothing runs";
    scanner.startScan (path, 120.0, 0.0);
    // requestStop() answers whether a stop was already requested, not whether the scan has ended,
    // so the wait below is still needed. False here also shows that the call made with nothing
    // running left no flag set for this scan.
    EXPECT_FALSE (scanner.requestStop());
    EXPECT_TRUE (scanner.requestStop()) << "the second request finds the flag set";
    waitForScan (scanner);
    EXPECT_FALSE (scanner.hasResult());
    EXPECT_FALSE (scanner.hasFailed());

    scanner.startScan (path, 120.0, 0.0);
    scanner.settings.detail = 4;   // changed while the first runs: the worker keeps its copy
    // A scan may be started while another runs: the old worker is joined first, and afterwards
    // only the new file and its tempo may show.
    scanner.startScan (writeMono ("a4.wav", tone (440.0, 1.0)), 100.0, 0.0);
    EXPECT_GE (scanner.getProgress(), 0.01f);
    waitForScan (scanner);
    EXPECT_EQ (scanner.getFileName(), "a4.wav");
    EXPECT_DOUBLE_EQ (scanner.getTempo(), 100.0);

    scanner.settings.detail = 0;
    scanner.reloadIfFileExists();
    waitForScan (scanner);
    EXPECT_EQ (scanner.getFileName(), "a4.wav");
    EXPECT_DOUBLE_EQ (scanner.getTempo(), 100.0);
}

TEST_F (SpectrogramScan, TheDecodedAudioAndItsPlacementGoToPlaybackWithTheScan)
{
    const auto samples = tone (440.0, 1.0, 48000.0);
    scanner.settings.audioBpm = 90.0;
    scanner.settings.offsetBeats = 0.25;
    scan (writeMono ("a4.wav", samples, 48000.0), 120.0, 3.0);

    const auto audio = scanner.getDecodedAudio();
    ASSERT_NE (audio, nullptr);
    ASSERT_EQ (audio->size(), samples.size());
    EXPECT_NEAR ((*audio)[1000], samples[1000], 1e-5f);
    EXPECT_DOUBLE_EQ (scanner.sampleRate.load(), 48000.0);
    EXPECT_DOUBLE_EQ (scanner.projectTempo.load(), 120.0);
    EXPECT_DOUBLE_EQ (scanner.fileTempo.load(), 90.0);
    EXPECT_DOUBLE_EQ (scanner.scanStartBeat.load(), 3.0);
    EXPECT_DOUBLE_EQ (scanner.alignmentOffset.load(), 0.25);
    EXPECT_DOUBLE_EQ (scanner.mp3OffsetBeats.load(), 0.0);

    // The first column's centre is half a window in: the image and the playback agree on where
    // each sample lies (the audio plays at its own speed, so beats follow the project tempo).
    const int window = SpectrogramScanner::windowSize (scanner.settings.detail);
    // 3.25 is the start beat of 3 plus the offset of 0.25. Seconds become beats at the project's
    // 120 BPM, a factor of 2, where the file tempo of 90 would give 1.5. A window of 512, for
    // example, adds 256 / 48000 x 2 = about 0.011 beat.
    EXPECT_NEAR (scanner.getStartBeat(), 3.25 + window / 2 / 48000.0 * 2.0, 1e-9);
}
