// The metronome's sounds and its two click voices. Two pairs of one-shot sounds (first beat of a
// bar, other beats): recorded clicks embedded in the plug-in, and sine beeps generated for the
// current sample rate. The audio block schedules a click when the play position crosses a beat and
// adds the sounding part of each voice into the output, so that a click may span several blocks.
//
// Threads: the sounds are built by the constructor and by prepare (generateMetronomeBeeps), before
// the audio block can play them. The click voices' positions are atomics because the piano roll
// starts them for count-ins; everything else belongs to the audio thread.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class MetronomeClicks
{
public:
    static constexpr double kDownbeatHz = 659.26;
    static constexpr double kBeatHz = 440.0;
    static constexpr double kBeepSeconds = 0.15;
    static constexpr double kBeepAttackSeconds = 0.003;
    static constexpr double kBeepReleaseSeconds = 0.03;
    static constexpr float kBeepLevel = 0.55f;
    static constexpr double kFallbackRate = 44100.0;
    static constexpr float kVolumeScale = 1.5f;
    static constexpr int kSoundBeeps = 1;
    static constexpr int kIdle = -1;
    static constexpr double kBeatEpsilon = 1.0e-9;

    /** One click voice: the next sample of its sound (kIdle when silent) and where in the next
        block it begins. */
    struct ClickVoice
    {
        std::atomic<int> position { kIdle };
        std::atomic<int> startOffset { 0 };

        void start (int offset) noexcept
        {
            startOffset.store (offset, std::memory_order_relaxed);
            position.store (0, std::memory_order_release);
        }
    };

    MetronomeClicks();

    /** Generates the beeps for 44100 Hz, then decodes the embedded clicks (downbeat first); a click
        that does not decode stays empty. */
    void loadMetronomeClicks();
    /** Builds both beeps for this rate (0 or below counts as 44100). */
    void generateMetronomeBeeps (double sampleRate);
    /** One beep: 0.15 s of a sine at `frequency` with a 3 ms linear rise and a 30 ms linear fall. */
    static void generateBeep (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate);

    /** Audio thread: starts a voice when the block crosses a beat (beats of 4 / denominator,
        accented on every numerator-th). */
    void scheduleClicks (bool metronomeOn, bool playing, double position, double blockBeats, int numSamples,
                         int numerator, int denominator) noexcept;
    /** Audio thread: adds the sounding voices into every channel of the output. */
    void renderClicks (juce::AudioBuffer<float>& output, int metroSound, float metroVol) noexcept;

    const juce::AudioBuffer<float>& getDownbeatClick() const noexcept { return downbeatClick; }
    const juce::AudioBuffer<float>& getBeatClick() const noexcept { return beatClick; }
    const juce::AudioBuffer<float>& getDownbeatBeep() const noexcept { return downbeatBeep; }
    const juce::AudioBuffer<float>& getBeatBeep() const noexcept { return beatBeep; }
    int getLastClickBeat() const noexcept { return lastClickBeat; }

    ClickVoice downbeatClickVoice;
    ClickVoice beatClickVoice;

private:
    static void decodeEmbedded (juce::AudioBuffer<float>& buffer, const void* data, int size);
    static void renderVoice (ClickVoice& voice, const juce::AudioBuffer<float>& sound, juce::AudioBuffer<float>& output,
                             float gain) noexcept;

    juce::AudioBuffer<float> downbeatClick, beatClick, downbeatBeep, beatBeep;
    int lastClickBeat = -1;
};
