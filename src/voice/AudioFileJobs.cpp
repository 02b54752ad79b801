// Audio file decoding and offline analysis jobs for the recorder's file worker.
#include "voice/AudioFileJobs.h"

#include "platform/AudioFileOpening.h"
#include "platform/RegularFileReader.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
// 45 minutes; a longer file is cut here, not refused.
constexpr double kMaxSourceSeconds = 2700.0;
// 134217728 samples, or 512 MiB of floats. At a 48 kHz target the 45 minutes are reached first; at
// 96 kHz this limit is, after about 23 minutes.
constexpr std::int64_t kMaxOutputSamples = std::int64_t { 1 } << 27;
constexpr double kDefaultTargetRate = 44100.0;
constexpr int kReadBlock = 65536;

const char* const kBusyMessage = "Still busy with the previous file - try again in a moment";
const char* const kUnreadableMessage = "Unreadable audio file";
const char* const kOutOfMemoryMessage = "Out of memory for a file this long";
const char* const kNothingDecodedMessage = "Could not decode any audio";
const char* const kWorkerFailedMessage = "Could not start the file worker";
} // namespace

// Reads the file block by block, mixes it to mono, resamples it by linear interpolation into the
// slot that is not active, and switches slots as the last step. A false return leaves the active
// slot, the play position and the file length as they were. It may sleep while it waits for the
// slot, so it belongs on a worker thread.
bool decodeAudioFileWorker (InputRecorder& recorder, const juce::File& file, double targetRate, juce::String& message)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::String unread;
    const auto reader = openAudioFileReader (formats, file, unread);
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels <= 0)
    {
        // A file that is missing or holds no audio keeps the plain message; a pipe, a device or a
        // folder in a file's place says what it is, since nothing about it looks wrong in a chooser,
        // and so does a header that claims what is not read.
        auto reason = RegularFileReader::describeNotAFile (file);
        if (reason.isEmpty() && file.existsAsFile())
            reason = unread;
        message = reason.isEmpty() ? juce::String (kUnreadableMessage) : juce::String (kUnreadableMessage) + ". " + reason;
        return false;
    }

    // A target rate of zero or less falls back to 44100, and a file without a usable rate is taken
    // to be at the target rate already.
    const double target = targetRate > 0.0 ? targetRate : kDefaultTargetRate;
    const double sourceRate = reader->sampleRate > 0.0 ? reader->sampleRate : target;
    const std::int64_t sourceSamples = std::min<std::int64_t> ((std::int64_t) (sourceRate * kMaxSourceSeconds), reader->lengthInSamples);
    // Source samples per output sample: 96000 to 48000 gives 2, so 960000 source samples become
    // 480000.
    const double ratio = sourceRate / target;
    const std::int64_t outputSamples = std::min ((std::int64_t) ((double) sourceSamples / ratio), kMaxOutputSamples);
    const int numChannels = (int) reader->numChannels;

    // Only the slot that is not playing is written; wait while the audio thread still reads it
    // from before the last switch.
    const int slot = 1 - recorder.activeFileSlot.load();
    while (recorder.fileSlotInUse.load() == slot)
        juce::Thread::sleep (1);

    juce::AudioBuffer<float> readBuffer;
    try
    {
        auto& buffer = recorder.fileSlots[slot];
        // At least one sample, so that the slot's buffer is not made empty when a very short file
        // rounds down to no output.
        const int wanted = (int) std::max<std::int64_t> (1, outputSamples);
        if (buffer.getNumChannels() != 1 || buffer.getNumSamples() != wanted)
            buffer.setSize (1, wanted);
        readBuffer.setSize (numChannels, kReadBlock);
    }
    catch (const std::bad_alloc&)
    {
        message = kOutOfMemoryMessage;
        return false;
    }

    // Taken after the resize, which may have moved the samples.
    float* out = recorder.fileSlots[slot].getWritePointer (0);
    std::vector<float> mono ((size_t) kReadBlock);
    std::int64_t produced = 0;
    float previousLast = 0.0f;
    // The output position carries on across blocks, so produced is not reset here.
    for (std::int64_t blockStart = 0; blockStart < sourceSamples && produced < outputSamples; blockStart += kReadBlock)
    {
        const int count = (int) std::min<std::int64_t> (kReadBlock, sourceSamples - blockStart);
        // A failed read ends the loop but keeps what was produced so far; the file then loads
        // shortened, provided at least one sample came out.
        if (! reader->read (readBuffer.getArrayOfWritePointers(), numChannels, blockStart, count))
            break;
        for (int i = 0; i < count; ++i)
        {
            float sum = 0.0f;
            for (int c = 0; c < numChannels; ++c)
                sum += readBuffer.getSample (c, i);
            // The mean of the channels, so the mix cannot get louder than the loudest channel.
            mono[(size_t) i] = sum / (float) numChannels;
        }

        const std::int64_t blockEnd = blockStart + count;
        const bool lastBlock = blockEnd >= sourceSamples;
        while (produced < outputSamples)
        {
            // Computed from the output index each time rather than by adding ratio up, so rounding
            // errors do not accumulate over a long file.
            const double position = (double) produced * ratio;
            const auto index = (std::int64_t) std::floor (position);
            // Interpolation needs the next sample too; it may lie in the next block.
            if (index + 1 >= blockEnd && ! lastBlock)
                break;
            // Reached on the last block, when rounding puts a position past the final source
            // sample.
            if (index >= blockEnd)
                break;
            // An output sample put off at the end of a block has its left neighbour there. With
            // blocks of 65536, position 65535.3 is computed in the second block from previousLast
            // and mono[0].
            const float s0 = index < blockStart ? previousLast : mono[(size_t) (index - blockStart)];
            // The very last source sample has no successor, so its value is held.
            const float s1 = index + 1 < blockEnd ? mono[(size_t) (index + 1 - blockStart)] : s0;
            const double frac = position - (double) index;
            out[produced++] = (float) (s0 + (s1 - s0) * frac);
        }
        previousLast = mono[(size_t) count - 1];
    }

    if (produced < 1)
    {
        message = kNothingDecodedMessage;
        return false;
    }

    // The samples and the slot's length are in place before the slot becomes active, and playback
    // is stopped and rewound before the switch. The release stores let a thread that acquires
    // these values also see the samples written earlier. Moving the slot switch up would expose a
    // slot whose length is still the old one.
    recorder.fileSlotLength[slot].store (produced, std::memory_order_release);
    recorder.filePlaying.store (false, std::memory_order_release);
    recorder.filePos.store (0, std::memory_order_release);
    recorder.activeFileSlot.store (slot, std::memory_order_release);
    recorder.fileLength.store (produced, std::memory_order_release);
    message.clear();
    return true;
}

void startAudioFileDecode (InputRecorder& recorder, const juce::String& path, double sampleRate,
                           AudioFileDecodeCallback callback)
{
    // Shared because both the job and the refusal at the end of this function need the callback,
    // and the job is moved away before it is known whether it was accepted.
    auto shared = std::make_shared<AudioFileDecodeCallback> (std::move (callback));
    juce::WeakReference<InputRecorder> weak (&recorder);
    // The job uses the recorder by plain reference, so the recorder has to outlive a running job.
    // The weak reference serves the later message, which may arrive after the recorder is gone.
    auto job = [&recorder, weak, path, sampleRate, shared]
    {
        juce::String message;
        bool ok = false;
        try
        {
            ok = decodeAudioFileWorker (recorder, juce::File (path), sampleRate, message);
        }
        catch (...)
        {
            // An exception must not leave the job, and the caller still gets its answer.
            message = kUnreadableMessage;
        }
        juce::MessageManager::callAsync ([weak, path, ok, message, shared]
        {
            // The path is set on the message thread, after success, and before the callback, which
            // can therefore read it.
            if (ok)
                if (auto* alive = weak.get())
                    alive->filePath = path;
            if (*shared)
                (*shared) (ok, message);
        });
    };

    if (recorder.startFileJob (std::move (job)))
        return;
    // A refused job is answered at once on the calling thread, before this function returns.
    // Asking whether a job is running tells a busy worker from one that could not start.
    if (*shared)
        (*shared) (false, recorder.isFileJobBusy() ? kBusyMessage : kWorkerFailedMessage);
}

void analyseLoadedAudioFile (InputRecorder& recorder, int hopSamples, FileAnalysisCallback callback)
{
    auto shared = std::make_shared<FileAnalysisCallback> (std::move (callback));
    auto job = [&recorder, hopSamples, shared]
    {
        // Owned jointly by the job and the message, so the list survives the end of the job
        // without being copied.
        auto frames = std::make_shared<std::vector<PitchTracker::Frame>>();
        try
        {
            recorder.analyseFileTake (*frames, hopSamples);
        }
        catch (...)
        {
            // Out of memory part-way: hand back what was found.
        }
        juce::MessageManager::callAsync ([frames, shared]
        {
            if (*shared)
                (*shared) (frames);
        });
    };

    // The null list marks a refused job, which keeps it distinct from an analysis that ran and
    // found nothing.
    if (! recorder.startFileJob (std::move (job)) && *shared)
        (*shared) (nullptr);
}
