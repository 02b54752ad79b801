// One offline render on a thread of its own. It holds the processor lock from before the
// instrument is prepared until its result is posted, so the live audio block (which only tries the
// lock, and sees offlineRenderActive) stays silent and state loading waits. It prepares the
// built-in instrument that plays live (sampler or synthesizer) and, with effects, the effects chain
// for the render rate, renders the file, prepares them back for the live rate and posts its result
// to the message thread. A hosted instrument is prepared by the owner on the message thread, before
// this thread starts and after its result arrives.
#pragma once

#include "files/audio/RenderAudioToFile.h"

#include <atomic>
#include <functional>

class GlimmerodeAudioProcessor;

/** What a finished render hands to the message thread. */
struct AudioExportResultState
{
    bool rendered = false;
    juce::File file;
    double seconds = 0.0;
    juce::String description;
    bool wasOutputEnabled = true;
};

class AudioExportRenderJob
{
public:
    /** Where the render reports to; everything must outlive the render thread (its owner joins
        the thread before it goes). */
    struct Outputs
    {
        std::atomic<float>* progress = nullptr;
        std::int32_t* midiEventCount = nullptr;
        float* peak = nullptr;
        const std::atomic<bool>* cancelRequested = nullptr;
    };

    /** Runs on the message thread with the result; it decides what an owner that has gone does. */
    using Delivery = std::function<void (const AudioExportResultState&)>;

    AudioExportRenderJob (GlimmerodeAudioProcessor& owner, Outputs outputs, Delivery deliver);
    ~AudioExportRenderJob();

    /** The render thread's body. */
    void run();

    bool renderHosted = false;                 // a hosted instrument was loaded at the start
    bool renderSampler = false;                // the built-in instrument is the sampler
    juce::File outputFile;
    std::vector<NoteData> notes;
    RenderSettings settings;                   // out-pointers, effects chain and play head filled by run
    double hostSampleRate = 44100.0;           // the live rate and block size to prepare back for
    int hostBlockSize = 512;
    bool wasOutputEnabled = true;
    double seconds = 0.0;                      // range plus tail
    juce::String description;

private:
    bool prepareForRender (RenderBlockCallback& callback);
    void prepareForLiveUse();

    GlimmerodeAudioProcessor& processor;
    Outputs out;
    Delivery delivery;
    RenderPlayHead renderPlayHead;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioExportRenderJob)
};
