// The quick calibration of a singer: the profile being measured and the state of a fixed sequence
// (the room's noise floor, then five vowels with four short holds each).
//
// Threads: begin, consumeFinished, the prompts and cancelling run on the message thread;
// processFrame runs on the voice analysis thread. The fields the message thread reads while frames
// arrive are atomics. Everything else belongs to the analysis thread while the mode is 1 or 2:
// begin writes it only after the thread has left processFrame, and publishes it by storing mode 1.
// The message thread reads `profile` only once `finished` is set.
#pragma once

#include "voice/PitchTracker.h"
#include "voice/VoiceProfile.h"

#include <atomic>
#include <vector>

/** Per-frame (or per-hold) values of a hold: F1 and F2 (Hz), brightness, resonance, pitch (Hz). */
struct CalibrationSamples
{
    std::vector<float> f1, f2, brightness, reso, pitchHz;

    /** Empties the five lists and keeps their capacity. */
    void clear() noexcept;
    void reserve (size_t count);
};

struct VoiceCalibration
{
    static constexpr int kIdle = 0, kRoom = 1, kVoice = 2, kDone = 3;
    static constexpr int kNumSteps = 6;
    static constexpr int kHoldsPerVowel = 4;
    static constexpr int kRoomLevelCapacity = 768;
    static constexpr int kHoldCapacity = 512;
    static constexpr int kVowelCapacity = 8;

    /** Starts a quick calibration from a fresh profile (message thread). Waits until the analysis
        thread has left a processFrame call that began before a cancel. */
    void begin();
    /** Back to idle; returns whether a finished sequence was waiting (message thread). */
    bool consumeFinished() noexcept;
    /** CANCEL: back to idle from any state; the measured profile is not used. */
    void cancel() noexcept;
    bool isRunning() const noexcept;
    /** "Step n of 6   ..." while running, "Profile captured" when done, empty when idle. */
    juce::String stepPrompt() const;
    /** The line under the prompt: what to do now. */
    juce::String stepInstruction() const;

    /** Analysis thread: one frame, which lasts hopSamples at the sample rate (each at least 1). */
    void processFrame (const PitchTracker::Frame& frame, double sampleRate, int hopSamples);

    VoiceProfile profile;
    std::atomic<int> mode { kIdle };
    std::atomic<int> currentVowel { 0 };
    std::atomic<int> currentTake { 0 };
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> tooLoud { false };
    std::atomic<bool> finished { false };
    std::atomic<int> framesSeen { 0 };
    std::atomic<bool> hearing { false };
    std::atomic<float> lastLevel { 0.0f };

    float roomLevels[kRoomLevelCapacity] {};
    int roomLevelCount = 0;
    int vowelIndex = 0;
    int takeIndex = 0;
    int roomFrames = 0;
    int silentFrames = 0;
    int vowelFrames = 0;
    int voicedFrames = 0;
    float bandSum[VoiceProfile::kShapeBands] {};
    int bandFrames = 0;
    float peakLevel = 0.0f;
    CalibrationSamples holdSamples;
    CalibrationSamples vowelSamples;

private:
    void processRoomFrame (const PitchTracker::Frame& frame, double frameMs);
    void processVoiceFrame (const PitchTracker::Frame& frame, double frameMs);
    void endHold (double frameMs);
    void finishVowel();

    // Raised while processFrame runs, so that begin never rewrites what a late frame still uses.
    std::atomic<bool> frameInProgress { false };
};
