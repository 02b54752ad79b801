// Renders the sketch's notes into MIDI for every block: MPE voices on member channels 2 to 15, or
// Pitch Wheel voices on channel 1. Set-up calls run under the processor lock; the flags that the
// editor polls are atomics.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

class PlaybackEngine
{
public:
    static constexpr int kNumMpeSlots = 14;
    static constexpr int kFirstMemberChannel = 2;
    static constexpr double kNoBlockEndBeat = -1.0;

    /** One slot of the MPE voice pool; slot i plays on channel i + 2. */
    struct MpeVoice
    {
        bool active = false;
        int noteId = -1;
        int noteNumber = -1;
    };

    PlaybackEngine() = default;

    void setSampleRate (double newSampleRate) noexcept { sampleRate.store (newSampleRate, std::memory_order_release); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_acquire); }

    /** Forgets every MPE voice without sending anything. */
    void clearMpeVoiceSlots() noexcept;
    int getActiveVoiceCount() const noexcept;

    /** False until the MPE Configuration Message and bend ranges have been sent. */
    std::atomic<bool> mpeConfigured { false };
    /** End beat of the last rendered block; -1 before the first. */
    std::atomic<double> lastBlockEndBeat { kNoBlockEndBeat };

private:
    std::atomic<double> sampleRate { 44100.0 };
    std::array<MpeVoice, kNumMpeSlots> mpeSlots {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaybackEngine)
};
