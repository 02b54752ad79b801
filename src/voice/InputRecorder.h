// Voice capture: takes mono voice audio from an audio device of its own (stand-alone application)
// or from the processor's audio block, conditions it (gain, filters, automatic gain, dynamics
// curve) and hands it to the capture and waveform rings, the analysis FIFO, the take writer and
// the monitor output. Owns the live PitchTracker, the analysis thread that feeds it, the frames of
// the current take, the host-time marks and a loaded audio file that can replace live input.
//
// Threads: the device callback (audio thread) takes no lock and allocates nothing; its only
// consumer of the FIFO is the "Glimmerode Voice Analysis" thread. Starting, stopping, takes,
// settings and file jobs run on the message thread (or under the processor lock in prepare).
// Every field that two threads touch is atomic. The body is split by concern over
// InputRecorder.cpp (lifecycle, takes, settings), InputRecorderCallback.cpp (the device callback),
// InputRecorderAnalysis.cpp (the analysis thread) and InputRecorderFiles.cpp (the loaded file).
#pragma once

#include "voice/PitchTracker.h"
#include "voice/VowelTemplateSet.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

class InputRecorder : public juce::AudioIODeviceCallback
{
public:
    static constexpr int kCaptureRingSize = 48000;
    static constexpr int kWaveformRingSize = 65536;
    static constexpr int fifoSize = 65536;
    static constexpr int kMaxBlock = 8192;
    static constexpr int kHostRingSize = 1024;
    static constexpr int kMaxTakeFrames = 262144;
    static constexpr int kCurvePoints = 65;
    static constexpr int kRecentAudioSamples = 24000;
    static constexpr int kScrubPreviewSamples = 2048;
    static constexpr int kDefaultHop = 256;
    static constexpr int kStopTimeoutMs = 2000;
    static constexpr int kAnalysisStopTimeoutMs = 500;   // restarts at a new host rate
    static constexpr int kCallbackSwapStepMs = 1, kCallbackSwapSteps = 200;
    static constexpr float kMonitorGain = 0.85f;

    using FrameCallback = std::function<void (const PitchTracker::Frame&)>;
    using FileJob = std::function<void()>;

    /** Drains the FIFO into the tracker and hands every frame on. */
    struct AnalysisThread : public juce::Thread
    {
        explicit AnalysisThread (InputRecorder& owner);
        ~AnalysisThread() override;
        void run() override;

        InputRecorder* recorder;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalysisThread)
    };

    struct TakeFileResult
    {
        juce::File file;
        double startValue = 0.0;
        double seconds = 0.0;
    };

    InputRecorder();
    ~InputRecorder() override;

    /** Creates (without starting) an analysis thread bound to the recorder. */
    static std::unique_ptr<AnalysisThread> startAnalysisThread (InputRecorder& owner);

    //==============================================================================
    /** Host-fed start: prepares capture and, when analyse is set, the tracker and a new analysis
        thread. True without action while running or writing a take file; false for a rate of 0 or
        less, or when the analysis thread could not be started (the recorder then stays idle). */
    bool prepare (double rate, bool analyse);
    /** Device start: the same set-up at the device's rate, then registers on the manager. */
    bool startDevice (juce::AudioDeviceManager& manager, bool analyse);
    /** Restarts host-fed capture with analysis unless it already runs. */
    bool startHostFed (double rate);
    /** Ends capture, unless a take file is being written. */
    void stop();

    /** True when the audio block feeds the recorder rather than an audio device of its own. */
    bool isHostFed() const noexcept           { return hostFed.load (std::memory_order_acquire); }
    bool isAnalysisRunning() const noexcept;
    bool isAnalysisThreadRunning() const noexcept { return isAnalysisRunning(); }
    double getSampleRate() const noexcept     { return sampleRate.load (std::memory_order_acquire); }
    bool isRunning() const noexcept           { return running.load (std::memory_order_acquire); }
    bool isAnalysisEnabled() const noexcept   { return analysisEnabled.load (std::memory_order_acquire); }

    /** Stops the analysis thread, waiting at most timeoutMs. A thread that does not end in time is
        kept (never deleted while it may run) and waited for before the next start. */
    void stopAnalysisThread (int timeoutMs);
    void setRunning (bool isNowRunning) noexcept       { running.store (isNowRunning, std::memory_order_release); }
    void setSampleRate (double newRate) noexcept       { sampleRate.store (newRate, std::memory_order_release); }
    /** Marks the recorder as fed by an audio device of its own (true) or by the audio block. */
    void setOwnDeviceFed (bool ownDevice) noexcept     { hostFed.store (! ownDevice, std::memory_order_release); }
    /** The recorder captures one channel. */
    int getNumChannels() const noexcept                { return 1; }
    /** Analysis threads started successfully since construction. */
    int getAnalysisThreadStarts() const noexcept       { return analysisStarts.load (std::memory_order_acquire); }

    //==============================================================================
    /** Audio thread: adds the block to the input sample clock and runs the device callback body
        on it with no outputs. */
    void pushHostInput (const float* const* channels, int numChannels, int numSamples) noexcept;
    /** Audio thread: stores the pair (host position, input sample clock) in the host-time rings. */
    void markHostTime (double hostPos) noexcept;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}

    //==============================================================================
    /** Empties the take (reserving room for every frame) and starts collecting frames. */
    void startTake (double startValue);
    void stopTake() noexcept                  { recording.store (false, std::memory_order_release); }
    /** Ends the take at the audio captured so far (message thread). The samples queued for the
        analysis before the end still become take frames: this waits until the analysis thread has
        analysed them, for as long as it makes progress (giving up after kStopTimeoutMs without
        any), so that a take closed while the analysis is behind keeps every frame it captured. */
    void endTake();
    /** Samples queued for the analysis thread that it has not analysed yet. */
    std::int64_t getAnalysisBacklog() const noexcept
    {
        return queuedTotal.load (std::memory_order_acquire) - analysedTotal.load (std::memory_order_acquire);
    }
    bool isRecordingHostFed() const noexcept  { return isHostFed() && recording.load (std::memory_order_acquire); }
    bool isWritingTakeFile() const noexcept   { return writingTakeFile.load (std::memory_order_acquire); }
    /** Opens a take file on the manager's current device: stops device capture, writes 24-bit mono
        WAV at the device rate and, when analyse is set, analyses the same audio into take frames.
        A name already taken gets "_2", "_3", ... before its extension, so no take is overwritten.
        True without action while a take file is open; false with lastError set on failure, with
        nothing left open. */
    bool startTakeFile (juce::AudioDeviceManager& manager, juce::File file, const std::atomic<double>* positionSource,
                        bool analyse);
    /** Closes a take file: the file (empty when shorter than 0.05 s or missing), its start value and
        its length in seconds. */
    TakeFileResult finishTakeFile();
    /** Frames of the take stored so far; frames [0, count) are complete. */
    std::int64_t getTakeFrameCount() const noexcept { return takeFrameCount.load (std::memory_order_acquire); }
    const PitchTracker::Frame* getTakeFrames() const noexcept { return takeFrames.data(); }

    /** Replaces the frame callback; waits until a running call has returned before destroying it. */
    void setFrameCallback (FrameCallback callback);
    /** Runs job on the calling thread once no call of the frame callback runs, and keeps frames
        from reaching the callback until it returns (those frames are not handed to it). What the
        callback owns may be touched inside job. */
    template <typename Job>
    void runBetweenFrames (Job&& job)
    {
        holdFrameCallback();
        job();
        callbackSwapping.store (false);
    }
    void setLevelWindowMs (float ms);
    /** Copies the analysis settings and, when there are any, the vowel templates into a tracker. */
    void applyAnalysisSettings (PitchTracker& t);
    void armLatencyProbe() noexcept;
    /** The newest count samples of the waveform ring, oldest first (zeros when count > 65536). */
    void copyRecentLevels (float* dest, int count) const noexcept;

    //==============================================================================
    /** Runs a file job on the one worker; false (the job destroyed) when the worker is busy or
        could not be started. */
    bool startFileJob (FileJob job);
    bool isFileJobBusy() const noexcept       { return decodeBusy.load (std::memory_order_acquire); }
    void getFilePeaks (double from, double to, int count, float* out) const;
    void seekFileFraction (double x);
    void seekFile (std::int64_t position);
    double getFilePositionSeconds() const noexcept;
    double getFileLengthSeconds() const noexcept;
    std::int64_t getFileLength() const noexcept { return fileLength.load (std::memory_order_acquire); }
    /** Resamples count values onto the 65-point input dynamics curve and publishes it. */
    void publishInputCurve (const float* values, int count);
    /** Entry index (0..64, clamped) of the dynamics curve the analysis side reads now. */
    float getInputCurveValue (int index) const noexcept
    {
        return dynamicsCurves[activeCurve.load (std::memory_order_acquire)][juce::jlimit (0, kCurvePoints - 1, index)]
                   .load (std::memory_order_relaxed);
    }
    /** The newest 24000 samples of the capture ring, oldest first. */
    void copyRecentAudio (std::vector<float>& out) const;
    /** Offline analysis of the loaded file through the input chain into frames. */
    void analyseFileTake (std::vector<PitchTracker::Frame>& frames, int hop);

    //==============================================================================
    // Input conditioning, written by the voice settings panel and presets.
    std::atomic<float> inputGainDb { 0.0f };
    std::atomic<float> hpfHz { 55.0f };
    std::atomic<float> lpfHz { 0.0f };
    std::atomic<bool> curveEnabled { true };
    std::atomic<bool> autoGain { false };
    std::atomic<float> envelopeDisplay { 0.0f };
    std::atomic<float> autoGainDb { 0.0f };

    // Loaded-file playback.
    std::atomic<bool> loopEnabled { false };
    std::atomic<std::int64_t> loopStart { 0 }, loopEnd { 0 };
    std::atomic<bool> fileMode { false };
    std::atomic<bool> filePlaying { false };
    std::atomic<std::int64_t> filePos { 0 };
    std::atomic<std::int64_t> fileLength { 0 };
    juce::String filePath;
    std::atomic<bool> fileMonitorMuted { false };
    std::atomic<bool> monitorInput { false };

    // Analysis parameters and settings copied into trackers.
    std::atomic<int> hopSamples { kDefaultHop };
    std::atomic<bool> latencyArmed { false };
    std::atomic<std::int64_t> latencyTicks { 0 };
    std::atomic<float> latencyThreshold { 0.1f };
    PitchTracker tracker;
    std::atomic<float> f1LowHz { 250.0f }, f1HighHz { 900.0f }, f2LowHz { 700.0f }, f2HighHz { 2500.0f };
    std::atomic<float> f2CurveLowHz { 700.0f }, f2CurveHighHz { 2500.0f };
    std::atomic<float> f2CurveBrightLow { 0.0f }, f2CurveBrightHigh { 1.0f };
    std::atomic<float> levelWindowMs { 21.0f };
    std::atomic<float> clipThreshold { 0.7f };
    /** Written on the message thread; file jobs started afterwards copy it. */
    VowelTemplateSet vowelTemplates;
    std::atomic<float> vowelLean { 0.8f };

    // Counters shared with the audio block and the take printers.
    std::atomic<std::int64_t> droppedSamples { 0 }, droppedTotal { 0 };
    std::atomic<std::int64_t> hostFedCount { 0 };
    std::atomic<double> lastHostPos { 0.0 };
    std::atomic<std::int64_t> lastHostCount { -1 };
    std::atomic<std::int64_t> hostCountRing[kHostRingSize] {};
    std::atomic<double> hostPosRing[kHostRingSize] {};
    std::atomic<int> hostRingCount { 0 };
    std::atomic<std::int64_t> capturedTotal { 0 };
    std::atomic<std::int64_t> lastFrameEnd { 0 }, lastFrameCaptureEnd { 0 };

    // Newest values, written by the analysis thread for the editor.
    std::atomic<float> latestPitch { 0.0f }, latestConfidence { 0.0f }, latestLevel { 0.0f };
    std::atomic<int> framesAnalysed { 0 };

    // Take state.
    std::atomic<double> takeStartValue { 0.0 };
    std::atomic<const std::atomic<double>*> takePositionSource { nullptr };
    std::atomic<bool> takePositionCaptured { false };
    std::atomic<std::int64_t> takeStartCount { 0 };
    std::atomic<std::int64_t> recordedSamples { 0 };
    std::atomic<bool> recording { false };
    std::atomic<bool> writingTakeFile { false };
    std::atomic<float> peakHold { 0.0f };
    juce::TimeSliceThread writerThread { "Glimmerode Rec Writer" };
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> takeWriter;
    juce::File takeFile;
    /** The text of the last failure of startTakeFile (message thread). */
    juce::String lastError;

private:
    friend bool decodeAudioFileWorker (InputRecorder&, const juce::File&, double, juce::String&);
    friend struct InputRecorderTestAccess;

    struct Biquad
    {
        float corner = -1.0f;
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
        void process (float* data, int n) noexcept;
        void setLowPass (double fc, double rate) noexcept;    // second-order Butterworth
        void setHighPass (double fc, double rate) noexcept;
    };

    bool setUpCapture (double rate, bool analyse);
    void clearTakeFrames();
    juce::String openTakeWriter (const juce::File& file, double rate);
    void disposeAnalysisThread (int timeoutMs);
    void waitForRetiredThread();
    void processBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                       int numSamples) noexcept;
    int readFileBlock (float* dest, int n) noexcept;
    void conditionBlock (float* x, int n, double rate) noexcept;
    void deliverFrame (PitchTracker::Frame& frame, std::int64_t captured, std::int64_t queued, std::int64_t drained,
                       std::int64_t analysedAt);
    /** Stops frames reaching the callback and waits until a running call has returned. */
    void holdFrameCallback();
    const float* acquireActiveSlot (int& slot, std::int64_t& length) const noexcept;

    //==============================================================================
    // Rings the message thread reads while the audio thread writes: relaxed atomic samples.
    std::atomic<float> captureRing[kCaptureRingSize] {};
    std::atomic<int> captureWrite { 0 };

    FrameCallback frameCallback;
    std::atomic<bool> callbackSwapping { false }, callbackRunning { false };

    std::thread decodeWorker;
    std::atomic<bool> decodeBusy { false };
    juce::AudioBuffer<float> fileSlots[2];
    std::atomic<std::int64_t> fileSlotLength[2] {};
    std::atomic<int> activeFileSlot { 0 };
    mutable std::atomic<int> fileSlotInUse { -1 };   // slot the audio thread is reading, -1 none
    float scrubPreview[kScrubPreviewSamples] {};
    std::atomic<bool> scrubPreviewFilled { false };

    std::atomic<bool> analysisEnabled { false };

    juce::AudioBuffer<float> fifoBuffer;
    std::atomic<int> fifoRead { 0 }, fifoWrite { 0 };
    // Samples put into the FIFO and samples the analysis thread has analysed, since the capture
    // was set up; and the number of queued samples a closing take ends at (kTakeOpen while the
    // end is not yet known, -1 when no take is closing).
    static constexpr std::int64_t kTakeOpen = std::numeric_limits<std::int64_t>::max();
    std::atomic<std::int64_t> queuedTotal { 0 }, analysedTotal { 0 };
    std::atomic<std::int64_t> takeEndSample { -1 };

    std::vector<PitchTracker::Frame> takeFrames;
    std::atomic<std::int64_t> takeFrameCount { 0 };
    std::atomic<bool> takeAppending { false };

    std::unique_ptr<AnalysisThread> analysisThread;
    std::unique_ptr<AnalysisThread> retiredAnalysisThread;   // timed out on stop; still running
    std::atomic<int> analysisStarts { 0 };

    Biquad highPass, lowPass;
    float agcEnvelope = 0.0f, agcGain = 1.0f;
    float curveEnvelope = 0.0f;
    std::atomic<float> dynamicsCurves[2][kCurvePoints] {};
    std::atomic<int> activeCurve { 0 };

    std::atomic<bool> running { false };
    float voicedPitches[3] {};
    int voicedRun = 0;

    alignas (32) std::atomic<float> waveformRing[kWaveformRingSize] {};
    std::atomic<int> waveformWrite { 0 };

    // Fed by the audio block until an audio device of its own takes over.
    std::atomic<bool> hostFed { true };

    juce::AudioBuffer<float> monoBuffer;
    std::atomic<juce::AudioDeviceManager*> deviceManager { nullptr };
    std::atomic<double> sampleRate { 0.0 };

    // Start-up handshake with the audio thread, which may push host input at any time.
    std::atomic<bool> captureReady { false }, audioInUse { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (InputRecorder)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputRecorder)
};

/** "A" + index for 0..7; below 0 gives "A", above 7 gives "H". */
juce::String voiceBusLetter (int index);
