// Scans an audio file into a spectrogram on a worker thread, and keeps the decoded audio so that it
// can be played along with the notes as a reference.
//
// The picture: 348 rows of quarter semitones from MIDI note 21 (row r = note 21 + r / 4) by one
// column per analysis hop (or group of hops), mapped linearly onto beats between getStartBeat()
// and getEndBeat(). The magnitudes stay available to the audio-to-notes analysis.
//
// Threads. Settings, requests and reads happen on the message thread. The worker reads only the
// copy of the settings and of the request that startScan made, so the panels may change settings
// while a scan runs. Three mutexes guard the shared results (file, samples, image); no code holds
// two of them at once. The audio thread never waits on any of them: it reads the decoded audio
// through an announce-and-recheck slot and the playback fields through atomics.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SpectrogramRenderCache;

class SpectrogramScanner
{
public:
    using DecodedAudio = std::vector<float>;
    using DecodedAudioPtr = std::shared_ptr<const DecodedAudio>;

    static constexpr double kDefaultFileSampleRate = 44100.0;
    static constexpr int kRows = 348;
    static constexpr int kRowsPerSemitone = 4;
    static constexpr int kRowsPerOctave = 48;
    static constexpr double kLowestNote = 21.0;
    static constexpr int kMaxColumns = 8192;
    static constexpr int kMaxFrames = 65536;
    static constexpr std::int64_t kMaxSamples = 28'800'000;
    static constexpr int kMp3DecoderDelaySamples = 1152;

    /** What the spectrogram and Scan Audio panels set (message thread). */
    struct Settings
    {
        float opacity = 1.0f;          // overlay opacity
        float thresholdDb = -72.0f;    // display floor, -90..0 dB
        float brightness = 2.0f;       // gamma divisor of the colour value, 0..4
        float blur = 0.8f;             // smoothing, 0..2
        float focus = 0.18f;           // soft knee above the floor, 0..0.5
        float choke = 0.2f;            // valley deepening along pitch, 0..1
        int octaveShift = 0;           // display shift in octaves
        float tuneHz = 440.0f;         // A4 of the pitch axis, 420..460
        int detail = 4;                // window: 0 1024, 1 2048, 2 4096, 3 8192, 4 512, 5 BLEND
        int blendMode = 0;             // BLEND: 0 Sharp, 1 Bright, 2 Bands
        int channel = 0;               // 0 mono mix, 1 left, 2 right
        double audioBpm = -1.0;        // the audio's own tempo; not positive = not given
        double offsetBeats = 0.0;      // where the audio starts, in beats
        int timeResolution = 2;        // hop = window / 2, 4, 8, 16 for 1..4, else window / 4
    };

    static constexpr int kDetailBlend = 5;

    /** One analysis pass at one window size. */
    struct PassResult
    {
        std::vector<float> magnitudes;   // column-major, kRows per column, each column normalised
        std::vector<float> columnPeaks;  // each column's largest value before normalisation
        int columnCount = 0;
        double firstBeat = 1e9;
        double lastBeat = -1e9;
        double hopBeats = 0.0;
        double columnWidthBeats = 0.0;
    };

    /** The beat mapping and flags that one pass reads. */
    struct PassContext
    {
        double sampleRate = kDefaultFileSampleRate;
        double tempo = 120.0;
        double startBeat = 0.0;
        double mp3OffsetBeats = 0.0;
        const Settings* settings = nullptr;
        const std::atomic<bool>* stop = nullptr;     // may be null
        std::atomic<float>* progress = nullptr;      // may be null
    };

    enum class PassStatus { done, stopped, outOfMemory };

    /** Analyses `n` mono samples with a Hann window of `window` samples (FFT order `order`) every
        `hop` samples into `out`. Reports progress as base + span x done. */
    static PassStatus analysePass (const float* samples, std::int64_t n, const PassContext& context, int window,
                                   int order, int hop, float progressBase, float progressSpan, PassResult& out);

    /** Combines the five BLEND passes (windows 512..8192) into one, column by column; false when
        the stop flag was seen. */
    static bool blendPasses (const std::vector<PassResult>& passes, const Settings& settings,
                             const std::atomic<bool>* stop, PassResult& out);

    static int windowSize (int detail) noexcept;
    static int fftOrder (int detail) noexcept;
    static int hopSize (int window, int timeResolution) noexcept;

    /** Renders magnitudes (column-major, kRows per column) into `image` with the display settings;
        `work` is the smoothing buffer, kept between calls. Reuses the image when its size fits and
        nobody else holds its pixels. */
    static void renderImage (const std::vector<float>& magnitudes, int columnCount, const Settings& settings,
                             std::vector<float>& work, juce::Image& image);

    SpectrogramScanner();
    ~SpectrogramScanner();

    Settings settings;   // message thread only; a scan works on its own copy

    //==============================================================================================
    // Message thread.

    /** Stops a running scan (waiting up to 100 x 5 ms, then joining), keeps the file, the tempo
        (BPM) and the beat at which the audio begins, and scans the file on the worker. A worker
        that cannot be started leaves the scan failed, not running, at progress 0. */
    void startScan (const juce::String& path, double tempo, double startBeat);
    /** Rescans the last file with the stored tempo and start beat when it still exists. */
    void reloadIfFileExists();
    /** Forgets the result, the file name and the decoded audio. A running scan goes on and
        publishes its own result when it finishes. */
    void clear();
    /** Asks a running scan to end at its next check; returns the flag's previous value (false when
        no scan runs). */
    bool requestStop();
    /** Re-renders the image from the stored magnitudes with the current display settings. */
    void rebuildImage();

    bool isScanning() const noexcept { return running.load (std::memory_order_acquire); }
    float getProgress() const noexcept { return progress.load (std::memory_order_acquire); }
    bool hasFailed() const noexcept { return failed.load (std::memory_order_acquire); }

    bool hasImage() const;
    double getStartBeat() const;
    double getEndBeat() const;
    int getColumnCount() const;
    std::vector<float> copyColumnPeaks() const;
    std::vector<float> copyMagnitudes() const;

    /** What the overlay painter needs, taken in one lock. The image's pixels are never written
        again once handed out (a re-render makes a new image while one is shared). */
    struct ImageSnapshot
    {
        juce::Image image;
        double startBeat = 0.0, endBeat = 0.0;
        int columnCount = 0;
        int revision = 0;
        bool present = false;
    };
    ImageSnapshot getImageSnapshot() const;

    /** Installs a silent result of `columnCount` columns between the two beats: the roll places
        things over a spectrogram without decoding audio first. */
    void setImageExtent (double startBeat, double endBeat, int columnCount);

    /** True while a finished scan's file is held (enables "Clear Scan"). */
    bool hasResult() const;
    juce::String getFileName() const;
    juce::String getPath() const;
    double getTempo() const;

    //==============================================================================================
    // Decoded audio and reference playback.

    /** Makes `samples` (mono, at `rate`) the audio that playback reads; an empty list removes
        it. Any thread but the audio thread. The buffer it replaces is retired, never freed under
        the audio thread. */
    void setDecodedAudio (DecodedAudio samples, double rate);
    void setDecodedAudioBuffer (DecodedAudioPtr samples, double rate);

    /** Frees the retired buffers that no reader holds any more. */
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

    /** The current decoded audio (may be null). */
    DecodedAudioPtr getDecodedAudio() const;

    /** Retired buffers still waiting for their last reader (tests and diagnostics). */
    size_t getRetiredAudioCount() const;

    // Playback fields, read by the audio block. The panels set `audioPlayback` (play the audio
    // along with the notes) and `audioVolume`; a scan sets the rest when it publishes its audio:
    // `sampleCount` and `sampleRate` describe the decoded audio, `fileTempo` is the audio's own
    // tempo (0: not given), `projectTempo` the scan's tempo, `scanStartBeat` where the audio was
    // placed, `alignmentOffset` the user's offset in beats and `mp3OffsetBeats` the decoder delay of
    // MP3 files in beats.
    std::atomic<bool> audioPlayback { false };
    std::atomic<int> sampleCount { 0 };
    std::atomic<double> fileTempo { 0.0 };
    std::atomic<double> projectTempo { 0.0 };
    std::atomic<double> scanStartBeat { 0.0 };
    std::atomic<double> mp3OffsetBeats { 0.0 };
    std::atomic<double> alignmentOffset { 0.0 };
    std::atomic<double> sampleRate { kDefaultFileSampleRate };
    std::atomic<float> audioVolume { 0.5f };

private:
    struct Request
    {
        juce::String path;
        double tempo = 120.0;
        double startBeat = 0.0;
        Settings settings;
    };

    void scanFile (const Request& request);
    void publishSamples (DecodedAudioPtr mono, double rate, const Request& request, double decoderDelayBeats);
    void joinWorker();

    std::atomic<float> progress { 0.0f };
    std::atomic<bool> running { false }, stopRequested { false }, failed { false };
    std::thread worker;

    // Message thread only.
    juce::String requestPath;
    double requestTempo = 120.0, requestStartBeat = 0.0;

    mutable std::mutex fileMutex;
    juce::String fileName;
    std::vector<juce::String> results;   // the files whose scan is shown

    mutable std::mutex imageMutex;
    juce::Image image;
    std::vector<float> magnitudes, columnPeaks, workCopy;
    std::unique_ptr<SpectrogramRenderCache> renderCache;   // what the last render can hand the next
    int columnCount = 0, revision = 0;
    double imageStartBeat = 0.0, imageEndBeat = 0.0;

    mutable std::mutex ownerMutex;                             // the owners below; never the audio thread
    DecodedAudioPtr currentOwner;
    std::vector<DecodedAudioPtr> retiredAudio;
    std::atomic<const DecodedAudio*> currentAudio { nullptr };
    std::atomic<const DecodedAudio*> audioInUse { nullptr };   // the audio thread's announced buffer

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrogramScanner)
};
