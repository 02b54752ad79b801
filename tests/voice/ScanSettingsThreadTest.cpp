// The spectrogram panels change the scanner's settings while a scan runs (the Scan Audio panel
// reopens for a second file, the spectrogram panel's sliders and steps): the running scan works on
// the copy it was started with, so those writes neither race with it nor reach its result. Also
// built with ThreadSanitizer on request (GLIMMERODE_TSAN_SCANNER, tests/tsan).
#include "TestAudioFiles.h"

#include "voice/SpectrogramScanner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kRate = 44100.0;

std::vector<float> tone (double hz, double seconds)
{
    std::vector<float> out ((size_t) (seconds * kRate));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / kRate);
    return out;
}
} // namespace

TEST (ScanSettingsThread, SettingsWrittenDuringAScanDoNotReachIt)
{
    testfiles::TempFolder temp;
    const auto file = temp.file ("a3.wav");
    ASSERT_TRUE (testfiles::write (file, testfiles::Format::wav, kRate, { tone (220.0, 6.0) }));

    SpectrogramScanner scanner;
    scanner.settings.detail = 4;
    scanner.startScan (file.getFullPathName(), 120.0, 0.0);
    bool changedWhileRunning = false;

    for (int step = 0; scanner.isScanning() && step < 20000; ++step)
    {
        auto& s = scanner.settings;
        s.detail = step % 6;
        s.blendMode = step % 3;
        s.channel = step % 3;
        s.tuneHz = 420.0f + (float) (step % 41);
        s.audioBpm = step % 2 == 0 ? -1.0 : 90.0;
        s.offsetBeats = (double) (step % 8);
        s.thresholdDb = -90.0f + (float) (step % 90);
        s.blur = (float) (step % 3);
        s.opacity = (float) (step % 10) / 10.0f;
        // The display sliders re-render the picture the worker publishes, and the monitor
        // switches the playback the worker hands over.
        if (step % 64 == 0)
        {
            scanner.rebuildImage();
            scanner.getImageSnapshot();
            scanner.audioPlayback.store (step % 128 == 0);
            scanner.audioVolume.store ((float) (step % 100) / 100.0f);
        }
        changedWhileRunning = changedWhileRunning || scanner.isScanning();
        juce::Thread::yield();
    }
    for (int i = 0; i < 4000 && scanner.isScanning(); ++i)
        juce::Thread::sleep (5);
    ASSERT_FALSE (scanner.isScanning());
    EXPECT_TRUE (changedWhileRunning);

    // The result is the 512-sample analysis at 440 Hz tuning, placed from beat 0 at 120 bpm.
    const int hops = (int) ((6.0 * kRate - 512.0) / 128.0) + 1;
    EXPECT_EQ (scanner.getColumnCount(), hops);
    EXPECT_NEAR (scanner.getStartBeat(), 256.0 / kRate * 2.0, 1.0e-6);
    const auto magnitudes = scanner.copyMagnitudes();
    const auto* column = magnitudes.data() + (size_t) (hops / 2) * SpectrogramScanner::kRows;
    const auto loudest = std::max_element (column, column + SpectrogramScanner::kRows) - column;
    EXPECT_NEAR ((double) loudest, (57 - 21) * 4.0, 1.0);
}
