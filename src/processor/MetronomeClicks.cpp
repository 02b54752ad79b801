// MetronomeClicks: building the click and beep sounds, scheduling clicks on beat crossings and
// rendering the two click voices.
#include "processor/MetronomeClicks.h"

#include "GlimmerodeBinaryData.h"
#include "platform/AudioFileOpening.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

// Generates the beeps at the fallback rate right away, so they exist before a real sample rate is
// known; a later generateMetronomeBeeps replaces only the beeps and leaves the decoded clicks as
// they are.
MetronomeClicks::MetronomeClicks()
{
    loadMetronomeClicks();
}

void MetronomeClicks::loadMetronomeClicks()
{
    generateMetronomeBeeps (kFallbackRate);
    decodeEmbedded (downbeatClick, GlimmerodeBinaryData::DownbeatClick_wav, GlimmerodeBinaryData::DownbeatClick_wavSize);
    decodeEmbedded (beatClick, GlimmerodeBinaryData::BeatClick_wav, GlimmerodeBinaryData::BeatClick_wavSize);
}

void MetronomeClicks::decodeEmbedded (juce::AudioBuffer<float>& buffer, const void* data, int size)
{
    juce::WavAudioFormat wav;
    juce::String refusal;
    // The stream reads the embedded bytes in place (false: no private copy), which works because
    // they are part of the binary and outlive the reader.
    const auto reader = openAudioStreamReader (wav, std::make_unique<juce::MemoryInputStream> (data, (size_t) size, false), refusal);
    // Buffer sizes are int, so a longer sound is refused before the casts below; the buffer then
    // keeps its old content, and renderVoice skips one that is empty.
    if (reader == nullptr || reader->lengthInSamples > std::numeric_limits<int>::max())
        return;

    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
}

void MetronomeClicks::generateMetronomeBeeps (double sampleRate)
{
    const double rate = sampleRate > 0.0 ? sampleRate : kFallbackRate;
    generateBeep (downbeatBeep, kDownbeatHz, rate);
    generateBeep (beatBeep, kBeatHz, rate);
}

void MetronomeClicks::generateBeep (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate)
{
    // At 44100 Hz this gives 6615 samples, with a rise of 132 and a fall of 1323.
    const int n = (int) (sampleRate * kBeepSeconds);
    if (buffer.getNumChannels() != 1 || buffer.getNumSamples() != n)
        buffer.setSize (1, std::max (n, 0));
    buffer.setNotClear();
    if (n < 1)
        return;

    const int attack = (int) (sampleRate * kBeepAttackSeconds);
    const int release = (int) (sampleRate * kBeepReleaseSeconds);
    auto* samples = buffer.getWritePointer (0);

    // Sample 0 has gain 0, sample 66 of a 132-sample rise has 0.5, and the last sample has 1 /
    // release. A rise or fall of 0 samples never enters its branch, so nothing divides by zero.
    for (int i = 0; i < n; ++i)
    {
        float gain = 1.0f;
        if (i < attack)
            gain = (float) i / (float) attack;
        else if (i > n - release)
            gain = (float) (n - i) / (float) release;

        samples[i] = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate) * gain * kBeepLevel;
    }
}

//==================================================================================================
void MetronomeClicks::scheduleClicks (bool metronomeOn, bool playing, double position, double blockBeats, int numSamples,
                                      int numerator, int denominator) noexcept
{
    if (! playing)
    {
        // Forgetting the beat lets playback that restarts on the same beat click again.
        lastClickBeat = -1;
        return;
    }
    if (! metronomeOn || numSamples < 1 || denominator < 1)
        return;

    const double beatLength = 4.0 / denominator;
    // First beat at or after the block's start. The epsilon keeps a position a hair past a beat,
    // such as 2.0000000001, on beat 2 instead of skipping to 3.
    const double k = std::ceil (position / beatLength - kBeatEpsilon);
    if (k < 0.0 || k > (double) std::numeric_limits<int>::max())
        return;

    const int beat = (int) k;
    // The block's end is exclusive: from 3.75 with 0.25 beats, beat 4 is left to the next block,
    // where it falls on offset 0.
    if (beat == lastClickBeat || ! (position + blockBeats > beat * beatLength))
        return;

    lastClickBeat = beat;
    // With 512 samples from 3.99 spanning 0.02 beats, beat 4 lands on sample 256. The limits catch
    // rounding up to numSamples and a slightly negative distance.
    const int offset = blockBeats > kBeatEpsilon
                           ? juce::jlimit (0, numSamples - 1, (int) std::lround (numSamples * (beat * beatLength - position) / blockBeats))
                           : 0;

    if (beat % std::max (1, numerator) == 0)
        downbeatClickVoice.start (offset);
    else
        beatClickVoice.start (offset);
}

void MetronomeClicks::renderVoice (ClickVoice& voice, const juce::AudioBuffer<float>& sound,
                                   juce::AudioBuffer<float>& output, float gain) noexcept
{
    // Acquire pairs with the release in ClickVoice::start, so a position of 0 comes with its start
    // offset.
    const int position = voice.position.load (std::memory_order_acquire);
    if (position < 0 || sound.getNumSamples() < 1 || sound.getNumChannels() < 1)
        return;

    const int n = output.getNumSamples();
    // Taking the offset also zeroes it, so only the first block of a click starts late and the
    // following ones continue from sample 0.
    const int start = juce::jlimit (0, n, voice.startOffset.exchange (0, std::memory_order_relaxed));
    // Can be negative when the sound set was switched to a shorter one in mid-click; nothing is
    // added then and the voice goes idle below.
    const int count = std::min (n - start, sound.getNumSamples() - position);

    int next = position;
    if (count >= 1)
    {
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            output.addFrom (ch, start, sound, 0, position, count, gain);
        next += count;
    }

    // A count-in may restart the voice meanwhile; only a voice still at our position moves on.
    int expected = position;
    voice.position.compare_exchange_strong (expected, next >= sound.getNumSamples() ? kIdle : next,
                                            std::memory_order_acq_rel);
}

void MetronomeClicks::renderClicks (juce::AudioBuffer<float>& output, int metroSound, float metroVol) noexcept
{
    const float gain = metroVol * kVolumeScale;
    const bool beeps = metroSound == kSoundBeeps;
    renderVoice (downbeatClickVoice, beeps ? downbeatBeep : downbeatClick, output, gain);
    renderVoice (beatClickVoice, beeps ? beatBeep : beatClick, output, gain);
}
