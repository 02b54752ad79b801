// The writer of the offline render: a private playback engine turns the notes into MIDI block by
// block, a callback makes the instrument (and the effects chain) sound it, and every block goes
// into a WAV or FLAC file, as fast as the instrument renders. Optionally the finished file is
// brought to a peak of -1 dBFS. Render thread only; it touches nothing but what it is given.
#pragma once

#include "model/NoteData.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <vector>

class FxChain;

namespace AudioRenderFormat
{
    constexpr int kBlockSize = 512;
    constexpr int kNumChannels = 2;
    constexpr int kOutputBufferBytes = 32768;
    constexpr int kNormalizeChunk = 8192;
    constexpr double kNormalizeTargetDb = -1.0;
    constexpr float kSilencePeak = 0.00001f;         // a peak below this counts as silence
    constexpr double kMinNormalizeGainChange = 0.001;
    constexpr const char* kNormalizedSuffix = "_norm";
}

/** A play head that moves with the render, lent to the hosted instrument and the effects, so that
    tempo-synced plug-ins follow the rendered music rather than the frozen live position. */
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    /** Render thread, before each block. */
    void moveTo (double beat, juce::int64 samples, bool isPlaying) noexcept;

    std::atomic<double> tempo { 120.0 };
    std::atomic<double> ppqPosition { 0.0 };
    std::atomic<juce::int64> timeInSamples { 0 };
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<bool> playing { false };
};

/** What one render does. The out-pointers may be null. */
struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = AudioRenderFormat::kBlockSize;
    double tempo = 120.0;                            // beats per minute
    double startBeat = 0.0, endBeat = 0.0;
    double tailSeconds = 0.0;                        // rendered after endBeat
    int bitDepth = 24;                               // 16, 24 or 32 (32-bit float)
    bool isFlac = false;
    bool normalize = false;
    std::atomic<float>* progressOut = nullptr;       // 0..1
    std::int32_t* midiEventCountOut = nullptr;       // MIDI events the engine rendered; 0 when no note played
    float* peakOut = nullptr;                        // largest absolute sample, before normalising
    int outputMode = 0;                              // MidiOutputMode
    double mpeBendRange = 48.0;
    double monoBendRange = 12.0;
    bool includeEffects = true;
    FxChain* fxChain = nullptr;
    RenderPlayHead* playHead = nullptr;              // moved before each block when set
};

/** Makes the instrument render one block (two channels of blockSize samples) from its MIDI, then
    runs the effects over it when they are included. */
using RenderBlockCallback = std::function<void (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)>;

/** Renders and writes the whole file. True when it was written completely (also when only the
    normalisation failed); false when it could not be opened or written, or the cancel flag was
    seen: the output file then no longer exists. */
bool renderAudioToFile (const juce::File& outputFile, const RenderBlockCallback& renderBlock,
                        const std::vector<NoteData>& notes, const RenderSettings& settings,
                        const std::atomic<bool>* cancelRequested);

/** The settings in words: "24-bit 48kHz WAV", "16-bit 44.1kHz FLAC, normalized, dry (no FX)". */
juce::String describeRender (int bitDepth, double sampleRate, bool isFlac, bool normalize, bool includeEffects);
