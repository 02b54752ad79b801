// The quick calibration of a singer: the profile being measured plus the calibration's own state.
// The mode and the finished flag are shared between the message thread, which starts and cancels
// a capture, and the analysis thread, which runs it; both are atomics.
#pragma once

#include "voice/VoiceProfile.h"

#include <atomic>

struct VoiceCalibration
{
    enum class Mode
    {
        idle = 0,
        roomNoise = 1,    // measuring the room's noise floor
        voiceHolds = 2,   // measuring held vowels
        finished = 3
    };

    /** True while the room noise or the voice holds are being measured. */
    bool isCapturing() const noexcept
    {
        const auto m = mode.load();
        return m == Mode::roomNoise || m == Mode::voiceHolds;
    }

    /** Message thread: drops a running capture; the profile keeps what it had. */
    void cancel() noexcept
    {
        mode.store (Mode::idle);
        finished.store (false);
    }

    VoiceProfile profile;
    std::atomic<Mode> mode { Mode::idle };
    std::atomic<bool> finished { false };
};
