// Audio files as voice input: decoding a file into the recorder's inactive file slot, and the
// offline analysis of the loaded file into frames, both on the recorder's one file-job worker with
// results handed back on the message thread.
#pragma once

#include "voice/InputRecorder.h"

#include <functional>
#include <memory>
#include <vector>

using AudioFileDecodeCallback = std::function<void (bool ok, const juce::String& message)>;
using FileAnalysisCallback = std::function<void (std::shared_ptr<std::vector<PitchTracker::Frame>> frames)>;

/** Decodes the file on the worker; the callback gets (ok, message) on the message thread, or at
    once (false, "Still busy with the previous file - try again in a moment") while a job runs. */
void startAudioFileDecode (InputRecorder& recorder, const juce::String& path, double sampleRate,
                           AudioFileDecodeCallback callback);

/** Analyses the loaded file on the worker; the callback gets the frames on the message thread, or
    at once a null list while the worker is busy (an empty list means nothing was found). */
void analyseLoadedAudioFile (InputRecorder& recorder, int hopSamples, FileAnalysisCallback callback);

/** Worker body: decodes to mono at the target rate into the inactive slot and switches to it.
    False with a message when the file cannot be read or decoded or is too long for memory. */
bool decodeAudioFileWorker (InputRecorder& recorder, const juce::File& file, double targetRate, juce::String& message);
