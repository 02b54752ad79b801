// The offline render of the sketch: a private playback engine renders the notes block by block, as
// fast as it can, while the processor's own audio block stays silent. It renders the notes' MIDI;
// the instrument and effects stages of the audio render, and the file writing, build on it.
#pragma once

#include "engine/PlaybackEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

class GlimmerodeAudioProcessor;

class AudioExportRenderJob
{
public:
    struct Options
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        double tempo = 120.0;        // beats per minute
        double endBeat = 0.0;        // the render stops at the first block starting at or after it
        int outputMode = PlaybackEngine::kOutputModeMpe;
        int mpeBendRange = 48;
        int monoBendRange = 12;
    };

    AudioExportRenderJob (GlimmerodeAudioProcessor& owner, const Options& renderOptions);
    ~AudioExportRenderJob();

    /** Renders the whole sketch. The processor's audio block is silent until it returns. */
    void run();

    /** The rendered MIDI, sample positions counted from the render's start. */
    const juce::MidiBuffer& getRenderedMidi() const noexcept { return rendered; }

private:
    GlimmerodeAudioProcessor& processor;
    Options options;
    juce::MidiBuffer rendered;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioExportRenderJob)
};
