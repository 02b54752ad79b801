/*
 * Turns a list of notes into a finished WAV or FLAC file, faster or slower than real time as the
 * callback allows. A local engine converts each stretch of beats to MIDI, the callback turns that
 * into sound in a shared buffer, and the writer appends it to the file while the loudest sample is
 * tracked. The order matters at the end: held notes are released and the writer is closed before
 * the file is read again for normalising. Cancelling takes the same closing path and then deletes
 * the output.
 */
#include "files/audio/RenderAudioToFile.h"

#include "engine/PlaybackEngine.h"
#include "files/audio/AudioExportSettings.h"
#include "platform/AudioFileOpening.h"

#include <cmath>
#include <memory>

namespace
{
    using namespace AudioRenderFormat;

    constexpr double kCdRate = 44100.0;

    std::unique_ptr<juce::AudioFormat> makeFormat (bool isFlac)
    {
        if (isFlac)
            return std::make_unique<juce::FlacAudioFormat>();
        return std::make_unique<juce::WavAudioFormat>();
    }

    /** The writer owns the stream from here on; without a writer the stream is deleted. */
    std::unique_ptr<juce::AudioFormatWriter> openWriter (juce::AudioFormat& format, const juce::File& file,
                                                         double sampleRate, int bitDepth)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file, kOutputBufferBytes);
        if (stream->failedToOpen())
            return {};
        // An earlier file of that name would otherwise be written into, not replaced.
        if (! stream->setPosition (0) || stream->truncate().failed())
            return {};

        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), sampleRate, (unsigned int) kNumChannels, bitDepth, {}, 0));
        if (writer != nullptr)
            stream.release();
        return writer;
    }

    // The cast drops the fraction before the limits apply, so 48.9 semitones counts as 48.
    int clampedRange (double semitones) noexcept
    {
        return juce::jlimit (PlaybackEngine::kMinBendRange, PlaybackEngine::kMaxBendRange, (int) semitones);
    }

    /** Note-offs for every sounding voice into the (cleared) MIDI buffer, then the engine forgets
        its configuration and its last block. */
    void releaseVoices (PlaybackEngine& engine, juce::MidiBuffer& midi, int outputMode)
    {
        if (outputMode == PlaybackEngine::kOutputModePitchWheel)
        {
            engine.resetMonoVoices (midi);
        }
        else
        {
            // Each slot has its own MIDI channel, so the note-off goes to the slot index plus the
            // first member channel. The slots are cleared only after this loop, which still needs
            // their active flags and note numbers.
            for (int slot = 0; slot < PlaybackEngine::kNumMpeSlots; ++slot)
            {
                const auto& voice = engine.getMpeVoice (slot);
                if (voice.active)
                    midi.addEvent (juce::MidiMessage::noteOff (slot + PlaybackEngine::kFirstMemberChannel,
                                                               voice.noteNumber, (juce::uint8) 0),
                                   0);
            }
            engine.clearMpeVoiceSlots();
        }
        engine.mpeConfigured.store (false);
        engine.lastBlockEndBeat.store (PlaybackEngine::kNoBlockEndBeat);
    }

    // Looks only at the samples that will be written: the last block may fill just part of the
    // buffer, and what lies behind it must not raise the peak.
    float blockPeak (const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        if (buffer.hasBeenCleared())
            return 0.0f;
        float peak = 0.0f;
        for (int ch = 0; ch < kNumChannels; ++ch)
            peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, numSamples));
        return peak;
    }

    /** Rewrites the file scaled to a -1 dBFS peak. The scaled copy replaces the render only once it
        is complete, in one rename, so any failure leaves the render as it was. */
    void normalizeFile (const juce::File& file, float peak, bool isFlac, int bitDepth)
    {
        // The gain is a division by the peak, so silence has to leave here: a peak of 0 would give
        // an infinite gain.
        if (peak < kSilencePeak)
            return;
        // A peak of 0.5 gives about 0.891 / 0.5 = 1.78.
        const double gain = juce::Decibels::decibelsToGain (kNormalizeTargetDb) / peak;
        if (std::abs (gain - 1.0) < kMinNormalizeGainChange)
            return;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto reader = openAudioFileReader (formats, file);
        if (reader == nullptr || reader->lengthInSamples <= 0)
            return;

        // "take.wav" is copied to "take_norm.wav" in the same folder, which lets the final step be
        // a rename rather than a copy across volumes.
        const auto copy = file.getSiblingFile (file.getFileNameWithoutExtension() + kNormalizedSuffix + file.getFileExtension());
        auto format = makeFormat (isFlac);
        auto writer = openWriter (*format, copy, reader->sampleRate, AudioExportSettings::writtenBitDepth (bitDepth, isFlac));
        if (writer == nullptr)
        {
            copy.deleteFile();
            return;
        }

        juce::AudioBuffer<float> chunk (kNumChannels, kNormalizeChunk);
        for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += kNormalizeChunk)
        {
            // The last chunk is whatever remains: 20000 samples are handled as 8192, 8192 and
            // 3616.
            const int n = (int) juce::jmin ((juce::int64) kNormalizeChunk, reader->lengthInSamples - pos);
            reader->read (&chunk, 0, n, pos, true, true);
            chunk.applyGain (0, n, (float) gain);
            if (! writer->writeFromAudioSampleBuffer (chunk, 0, n))
            {
                // The writer holds the file open, and some platforms refuse to delete an open
                // file.
                writer.reset();
                copy.deleteFile();
                return;
            }
        }

        // Closing the writer completes the copy's header and buffered data; closing the reader
        // lets go of the render, which could otherwise not be replaced on Windows.
        writer.reset();
        reader.reset();
        if (! copy.replaceFileIn (file))
            copy.deleteFile();
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (tempo.load (std::memory_order_acquire));
    info.setPpqPosition (ppqPosition.load (std::memory_order_acquire));
    const auto samples = timeInSamples.load (std::memory_order_acquire);
    info.setTimeInSamples (samples);
    // The lower limit of 1 keeps a rate of 0 from dividing by zero. At 48000, sample 96000 is
    // reported as 2 seconds.
    info.setTimeInSeconds ((double) samples / juce::jmax (1.0, sampleRate.load (std::memory_order_acquire)));
    info.setIsPlaying (playing.load (std::memory_order_acquire));
    return info;
}

// Tempo and sample rate are not set here or by the render loop, so they must be stored before
// rendering starts.
void RenderPlayHead::moveTo (double beat, juce::int64 samples, bool isPlaying) noexcept
{
    ppqPosition.store (beat, std::memory_order_release);
    timeInSamples.store (samples, std::memory_order_release);
    playing.store (isPlaying, std::memory_order_release);
}

// The effects settings are not read here; whether effects sound is up to the callback.
bool renderAudioToFile (const juce::File& outputFile, const RenderBlockCallback& renderBlock,
                        const std::vector<NoteData>& notes, const RenderSettings& settings,
                        const std::atomic<bool>* cancelRequested)
{
    const auto cancelled = [cancelRequested] { return cancelRequested != nullptr && cancelRequested->load (std::memory_order_acquire); };
    // A block size of 0 would never advance the loop.
    const int blockSize = juce::jmax (1, settings.blockSize);
    const double beatsPerSecond = settings.tempo / 60.0;

    PlaybackEngine engine;
    engine.setSampleRate (settings.sampleRate);
    engine.clearMpeVoiceSlots();
    engine.mpeConfigured.store (false);
    engine.lastBlockEndBeat.store (PlaybackEngine::kNoBlockEndBeat);
    engine.setOutputMode (settings.outputMode);
    engine.setMpeBendRange (clampedRange (settings.mpeBendRange));
    engine.setMonoBendRange (clampedRange (settings.monoBendRange));

    const int bitDepth = AudioExportSettings::writtenBitDepth (settings.bitDepth, settings.isFlac);
    auto format = makeFormat (settings.isFlac);
    auto writer = openWriter (*format, outputFile, settings.sampleRate, bitDepth);
    if (writer == nullptr)
    {
        // Opening may already have created or emptied the file, so a failed start removes what is
        // left.
        outputFile.deleteFile();
        return false;
    }

    // Beats 0 to 8 at 120 BPM with a 1 second tail last 4 + 1 = 5 seconds, or 240000 samples at
    // 48000. With a total of 0 or less the loop is skipped, but the flush still runs.
    const auto total = (juce::int64) ((settings.tailSeconds + (settings.endBeat - settings.startBeat) / beatsPerSecond)
                                      * settings.sampleRate);
    juce::AudioBuffer<float> buffer (kNumChannels, blockSize);
    juce::MidiBuffer midi;
    double beat = settings.startBeat;
    juce::int64 done = 0;
    std::int32_t events = 0, noteOns = 0;
    float peak = 0.0f;

    // Lets the instrument go of every note (this block is not written) and closes the file.
    const auto flush = [&]
    {
        midi.clear();
        releaseVoices (engine, midi, settings.outputMode);
        buffer.clear();
        renderBlock (buffer, midi);
        writer.reset();
    };

    // Returns false so that the loop can return its result directly. The voices are released
    // first, so a cancelled render does not leave the instrument holding notes.
    const auto abandon = [&]
    {
        flush();
        outputFile.deleteFile();
        return false;
    };

    while (done < total)
    {
        if (cancelled())
            return abandon();

        // 240000 samples in blocks of 512 make 468 full blocks and a last one of 384. The buffer
        // keeps its full size; only n samples are written.
        const int n = (int) juce::jmin ((juce::int64) blockSize, total - done);
        const double blockEnd = beat + n / settings.sampleRate * beatsPerSecond;
        // Decided by the block's first beat, so a block that crosses the end beat still counts as
        // playing and the tail starts with the next one.
        const bool playing = beat < settings.endBeat;

        buffer.clear();
        midi.clear();
        engine.renderBlock (midi, notes, beat, blockEnd, n, playing);
        // Counted before the callback, which receives the MIDI buffer by mutable reference and may
        // change it.
        events += midi.getNumEvents();
        for (const auto event : midi)
            noteOns += event.getMessage().isNoteOn() ? 1 : 0;

        if (settings.playHead != nullptr)
            settings.playHead->moveTo (beat, done, playing);
        renderBlock (buffer, midi);

        // Catches a cancel that arrived while the callback was running, before its block is
        // written.
        if (cancelled())
            return abandon();

        peak = juce::jmax (peak, blockPeak (buffer, n));
        if (! writer->writeFromFloatArrays (buffer.getArrayOfReadPointers(), kNumChannels, n))
        {
            writer.reset();
            outputFile.deleteFile();
            return false;
        }

        // The next block starts at the very value this one ended on, so no beat falls between two
        // blocks or into both.
        beat = blockEnd;
        done += n;
        if (settings.progressOut != nullptr)
            settings.progressOut->exchange ((float) ((double) done / (double) total));
    }

    // Closes the file, which normalising needs in order to read it back complete.
    flush();

    // The engine opens every render with its set-up (the MPE configuration or the bend range),
    // which on its own gives the instrument nothing to play: without a note-on, no events count,
    // so a silent render of a range without notes is not blamed on the instrument.
    if (settings.midiEventCountOut != nullptr)
        *settings.midiEventCountOut = noteOns > 0 ? events : 0;
    if (settings.peakOut != nullptr)
        *settings.peakOut = peak;

    if (settings.normalize)
        normalizeFile (outputFile, peak, settings.isFlac, settings.bitDepth);
    return true;
}

juce::String describeRender (int bitDepth, double sampleRate, bool isFlac, bool normalize, bool includeEffects)
{
    juce::String text = bitDepth == AudioExportSettings::kFloatBitDepth ? juce::String ("32-bit float")
                                                                        : juce::String (bitDepth) + "-bit";
    // 44100 reads as 44.1kHz, while 48000 needs no decimal and reads as 48kHz.
    const int decimals = sampleRate == kCdRate ? 1 : 0;
    text << " " << juce::String (sampleRate / 1000.0, decimals) << "kHz " << (isFlac ? "FLAC" : "WAV");
    if (normalize)
        text << ", normalized";
    if (! includeEffects)
        text << ", dry (no FX)";
    return text;
}
