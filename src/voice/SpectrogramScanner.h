// Scans an audio file into a spectrogram (and plays it back as a reference) on a worker thread.
// Idle with no worker at construction; destruction stops and joins the worker.
//
// Reference playback: the scan panel (message thread) hands the decoded mono audio over with
// setDecodedAudio and sets the placement fields; the audio block reads them every block. The audio
// thread takes the current buffer without a lock: it announces the pointer in an in-use slot and
// re-reads until both agree. A buffer that is replaced goes to a retired list and is freed on the
// message thread once the audio thread no longer announces it.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class SpectrogramScanner
{
public:
    using DecodedAudio = std::vector<float>;
    using DecodedAudioPtr = std::shared_ptr<const DecodedAudio>;

    static constexpr double kDefaultFileSampleRate = 44100.0;

    SpectrogramScanner() = default;
    ~SpectrogramScanner();

    bool isScanning() const noexcept { return worker != nullptr && worker->isThreadRunning(); }

    /** Message thread: makes `samples` (mono, at `sampleRate`) the audio that playback reads; an
        empty list removes it. The buffer it replaces is retired, never freed under the audio thread. */
    void setDecodedAudio (DecodedAudio samples, double sampleRate);

    /** Message thread: frees the retired buffers that no reader holds any more. */
    void releaseRetiredAudio();

    /** Audio thread: takes the current decoded audio (may be null) for one block; lock-free and
        allocation-free. Release it with releaseDecodedAudio at the end of the block. */
    const DecodedAudio* acquireDecodedAudio() noexcept;
    void releaseDecodedAudio() noexcept { audioInUse.store (nullptr, std::memory_order_release); }

    /** Audio thread: holds the current decoded audio for the scope of one block. */
    class ScopedAudioHold
    {
    public:
        explicit ScopedAudioHold (SpectrogramScanner& owner) noexcept : scanner (owner), audio (owner.acquireDecodedAudio()) {}
        ~ScopedAudioHold() { scanner.releaseDecodedAudio(); }
        ScopedAudioHold (const ScopedAudioHold&) = delete;
        ScopedAudioHold& operator= (const ScopedAudioHold&) = delete;

        const DecodedAudio* get() const noexcept { return audio; }

    private:
        SpectrogramScanner& scanner;
        const DecodedAudio* audio;
    };

    /** Message thread: the current decoded audio (may be null). */
    DecodedAudioPtr getDecodedAudio() const noexcept { return currentOwner; }

    /** Retired buffers still waiting for their last reader (tests and diagnostics). */
    size_t getRetiredAudioCount() const noexcept { return retiredAudio.size(); }

    // Playback fields: written by the scan panel, read by the audio block.
    std::atomic<bool> playbackOn { false };
    std::atomic<int> decodedSampleCount { 0 };
    std::atomic<double> fileTempo { 0.0 };          // 0: not set
    std::atomic<double> projectTempo { 0.0 };       // the project tempo stored with the scan
    std::atomic<double> scanStartBeat { 0.0 };
    std::atomic<double> scanOffset { 0.0 };
    std::atomic<double> alignmentOffset { 0.0 };
    std::atomic<double> fileSampleRate { kDefaultFileSampleRate };
    std::atomic<float> playbackGain { 1.0f };

    /** Message thread: true while the overlay holds a spectrogram image of a finished scan; the roll
        dims the notes that are not selected so that the image shows through. */
    bool hasImage() const noexcept { return imageHeld.load (std::memory_order_acquire); }
    std::atomic<bool> imageHeld { false };   // set by the scan that renders the image

    /** Written by the scan while it runs, read by the roll's scan cards: how far it got (0..1), and
        whether the last scan gave up (not enough memory for its analysis). */
    std::atomic<float> scanProgress { 0.0f };
    std::atomic<bool> scanFailed { false };

    /** Where the scanned image lies in the sketch (beats) and its number of analysis columns, set by
        the scan that renders it. Each read takes the result's lock for that one value. */
    void setImageExtent (double startBeat, double endBeat, int frameCount);
    double getStartBeat() const;
    double getEndBeat() const;
    int getFrameCount() const;

    /** Message thread: stops a running scan (waiting up to 100 x 5 ms), keeps the file, the tempo
        (BPM) and the beat at which the audio begins, and scans the file on the worker. */
    void startScan (const juce::String& path, double tempo, double startBeat);
    /** Message thread: forgets the scan: result and file name emptied, the overlay off. */
    void clear();
    /** True while a scanned file's result is held. */
    bool hasResult() const;
    /** The name of the scanned file (empty when none), and the tempo of the last request. */
    juce::String getFileName() const;
    double getTempo() const;
    bool hasFailed() const noexcept { return failed.load (std::memory_order_acquire); }

private:
    void scanFile (const juce::String& path, double tempo, double startBeat);
    void stopWorker();

    std::atomic<bool> failed { false };
    juce::String scanPath, fileName;                           // under resultMutex
    double requestTempo = 120.0, requestStartBeat = 0.0;       // under resultMutex
    bool resultHeld = false;                                   // under resultMutex

    static constexpr int kWorkerStopTimeoutMs = 5000;

    std::atomic<bool> stopRequested { false };
    std::unique_ptr<juce::Thread> worker;

    mutable std::mutex resultMutex;
    double imageStartBeat = 0.0, imageEndBeat = 0.0;           // under resultMutex
    int imageFrameCount = 0;                                   // under resultMutex

    DecodedAudioPtr currentOwner;                              // message thread only
    std::vector<DecodedAudioPtr> retiredAudio;                 // message thread only
    std::atomic<const DecodedAudio*> currentAudio { nullptr };
    std::atomic<const DecodedAudio*> audioInUse { nullptr };   // the audio thread's announced buffer

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrogramScanner)
};
