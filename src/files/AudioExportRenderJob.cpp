/*
 * Renders the note sequence to MIDI by stepping a private engine through the beats in blocks of
 * equal size. Chopped notes are expanded once up front, and each block's events are shifted by the
 * running sample count into one growing buffer. A closing engine call after the last block
 * completes the result.
 */
#include "files/AudioExportRenderJob.h"

#include "engine/EngineMidi.h"
#include "model/ChopExpansion.h"
#include "processor/GlimmerodeAudioProcessor.h"

namespace
{
    /** Clears the processor's render flag however the render ends. */
    struct OfflineRenderScope
    {
        explicit OfflineRenderScope (std::atomic<bool>& f) : flag (f) { flag.store (true, std::memory_order_release); }
        ~OfflineRenderScope() { flag.store (false, std::memory_order_release); }
        std::atomic<bool>& flag;
    };
}

AudioExportRenderJob::AudioExportRenderJob (GlimmerodeAudioProcessor& owner, const Options& renderOptions)
    : processor (owner), options (renderOptions)
{
}

AudioExportRenderJob::~AudioExportRenderJob() = default;

void AudioExportRenderJob::run()
{
    rendered.clear();
    // Declared before the early return, so that its destructor lowers the flag on that path too.
    const OfflineRenderScope renderScope (processor.offlineRenderActive);

    const auto notes = expandChoppedNotes (processor.getNoteSequence().getNotes());
    const int blockSize = juce::jmax (1, options.blockSize);
    // The negated test turns away NaN as well as zero and negative values; the result is then
    // empty.
    if (! (options.sampleRate > 0.0 && options.tempo > 0.0))
        return;

    // Initialised like the processor's prepare step, so that the first block configures and chases.
    PlaybackEngine engine;
    engine.setSampleRate (options.sampleRate);
    engine.clearMpeVoiceSlots();
    engine.mpeConfigured.store (false);
    engine.lastBlockEndBeat.store (PlaybackEngine::kNoBlockEndBeat);
    engine.setOutputMode (options.outputMode);
    engine.setMpeBendRange (options.mpeBendRange);
    engine.setMonoBendRange (options.monoBendRange);

    // At 48000 Hz, 120 beats per minute and 512 samples, a block spans 512 / 48000 * 120 / 60,
    // about 0.0213 beats.
    const double blockBeats = blockSize / options.sampleRate * options.tempo / 60.0;
    juce::MidiBuffer block;
    EngineMidi::MidiAppender appender;   // the render only grows at its end: no scan per event
    std::int64_t sample = 0;

    const auto appendBlock = [&]
    {
        for (const auto event : block)
            appender.add (rendered, event.data, event.numBytes, (int) (sample + event.samplePosition));
    };

    for (double beat = 0.0; beat < options.endBeat; beat += blockBeats, sample += blockSize)
    {
        block.clear();
        engine.renderBlock (block, notes, beat, beat + blockBeats, blockSize, true);
        appendBlock();
    }

    // The loop has moved sample past the last block, so these closing events follow the rendered
    // ones; with endBeat 0 they count from sample 0.
    block.clear();
    engine.renderBlock (block, notes, 0.0, 0.0, blockSize, false);
    engine.resetMonoVoices (block);
    appendBlock();
}
