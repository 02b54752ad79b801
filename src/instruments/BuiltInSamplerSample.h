// One loaded sample of the built-in sampler. The audio and its rate never change after the record
// is published; loop mode, loop points, play range and root note are edited in place by the message
// thread while the audio thread reads them, so they are atomics, and each pair of points shares one
// word so that a reader never sees a new start with an old end.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

class BuiltInSamplerSample
{
public:
    enum LoopMode
    {
        loopOff = 0,
        loopForward = 1,
        loopPingPong = 2
    };

    static constexpr int defaultCrossfadeLength = 512;

    struct Range
    {
        int start = 0;
        int end = 0;
    };

    /** Takes the decoded audio; loop [0, length), play range 0/0, root note 60. */
    BuiltInSamplerSample (juce::AudioBuffer<float>&& decodedAudio, double fileSampleRate, const juce::String& sampleName);

    const juce::AudioBuffer<float>& getAudio() const noexcept { return audio; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getLength() const noexcept { return length; }
    int getNumChannels() const noexcept { return channels; }
    const juce::String& getName() const noexcept { return name; }

    int getRootNote() const noexcept { return rootNote.load (std::memory_order_acquire); }
    void setRootNote (int note) noexcept { rootNote.store (note, std::memory_order_release); }

    int getLoopMode() const noexcept { return loopMode.load (std::memory_order_acquire); }
    void setLoopMode (int mode) noexcept { loopMode.store (mode, std::memory_order_release); }

    Range getLoop() const noexcept { return unpack (loop.load (std::memory_order_acquire)); }
    void setLoop (Range r) noexcept { loop.store (pack (r), std::memory_order_release); }

    /** End 0 means the sample's length. */
    Range getPlayRange() const noexcept { return unpack (playRange.load (std::memory_order_acquire)); }
    void setPlayRange (Range r) noexcept { playRange.store (pack (r), std::memory_order_release); }

    int crossfadeLength = defaultCrossfadeLength;
    /** Message thread only: an equal-power blend of the loop's tail into its head, for display. */
    juce::AudioBuffer<float> crossfade;

    /** Rebuilds `crossfade` from the loop and the crossfade length (message thread). */
    void buildLoopCrossfade();

    /** Nearest sign change on channel 0 within 256 frames, the lower one on a tie; else `position`. */
    int findNearestZeroCrossing (int position) const noexcept;

private:
    static std::uint64_t pack (Range r) noexcept
    {
        return ((std::uint64_t) (std::uint32_t) r.start << 32) | (std::uint32_t) r.end;
    }
    static Range unpack (std::uint64_t v) noexcept
    {
        return { (int) (std::uint32_t) (v >> 32), (int) (std::uint32_t) (v & 0xffffffffu) };
    }

    juce::AudioBuffer<float> audio;
    double sampleRate;
    int length;
    int channels;
    juce::String name;

    std::atomic<int> rootNote { 60 };
    std::atomic<int> loopMode { loopOff };
    std::atomic<std::uint64_t> loop { 0 };
    std::atomic<std::uint64_t> playRange { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuiltInSamplerSample)
};
