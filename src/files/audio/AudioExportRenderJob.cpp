/*
 * Carries one offline render from preparation to a posted result while holding the processor lock.
 * run completes the settings with the report pointers, the effects chain and the job's own play
 * head, then prepareForRender picks the instrument and builds the block callback that
 * renderAudioToFile is given. prepareForLiveUse follows whether the render succeeded, failed or
 * threw, and posting the result comes last. The public fields must be filled before run is called,
 * since both preparation steps branch on them.
 */
#include "files/audio/AudioExportRenderJob.h"

#include "fx/FxChain.h"
#include "hosting/SynthHost.h"
#include "instruments/BuiltInSampler.h"
#include "instruments/BuiltInSynth.h"
#include "processor/GlimmerodeAudioProcessor.h"

AudioExportRenderJob::AudioExportRenderJob (GlimmerodeAudioProcessor& owner, Outputs outputs, Delivery deliver)
    : processor (owner), out (outputs), delivery (std::move (deliver))
{
}

AudioExportRenderJob::~AudioExportRenderJob() = default;

void AudioExportRenderJob::run()
{
    // Starts as not rendered, so a preparation that returns false is delivered as a failure
    // without further handling.
    AudioExportResultState result { false, outputFile, seconds, description, wasOutputEnabled };
    {
        const RecursiveCriticalSection::ScopedEnter lock (processor.getProcessorLock());

        settings.progressOut = out.progress;
        settings.midiEventCountOut = out.midiEventCount;
        settings.peakOut = out.peak;
        settings.fxChain = &processor.getFxChain();
        settings.playHead = &renderPlayHead;

        // The live block must not resume a stale after-stop tail once the render is over.
        auto& livePlayHead = processor.getOwnPlayHead();
        livePlayHead.tailCountdownSamples.store (0);
        livePlayHead.wasPlaying.store (false);
        livePlayHead.playing.store (false);

        // An exception that left the thread's function would terminate the program, so it becomes
        // a failed result and the partial file is removed.
        try
        {
            RenderBlockCallback callback;
            if (prepareForRender (callback))
                result.rendered = renderAudioToFile (outputFile, callback, notes, settings, out.cancelRequested);
        }
        catch (...)
        {
            result.rendered = false;
            outputFile.deleteFile();
        }

        // A separate try, so that the live state is restored even after a failed render. If
        // restoring throws, a finished render is reported as failed as well.
        try
        {
            prepareForLiveUse();
        }
        catch (...)
        {
            result.rendered = false;
            outputFile.deleteFile();
        }

        // The delivery and the result are captured as copies, because the job is destroyed soon
        // after run returns, possibly before the message thread gets to this call.
        auto deliver = delivery;
        juce::MessageManager::callAsync ([deliver, result] { if (deliver) deliver (result); });
    }
}

bool AudioExportRenderJob::prepareForRender (RenderBlockCallback& callback)
{
    auto& host = processor.getSynthHost();
    auto& fx = processor.getFxChain();
    const double rate = settings.sampleRate;
    const int block = settings.blockSize;

    renderPlayHead.tempo.store (settings.tempo);
    renderPlayHead.sampleRate.store (rate);
    renderPlayHead.moveTo (settings.startBeat, 0, false);

    const bool withEffects = settings.includeEffects;
    auto* playHead = &renderPlayHead;
    // Each callback below copies this lambda, because the callback is used after this method has
    // returned. It holds a pointer to the job's play head, so the callback must not outlive the
    // job.
    const auto effects = [&fx, withEffects, playHead] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        if (withEffects)
            fx.processBlock (buffer, playHead, &midi);
    };

    if (renderHosted)
    {
        // The owner prepared the plug-in for the render rate on the message thread before this
        // thread started.
        if (! host.isPluginLoaded())
            return false;
        host.setPlayHead (playHead);
        callback = [&host, effects] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
        {
            host.processBlock (buffer, midi);
            effects (buffer, midi);
        };
    }
    else if (renderSampler)
    {
        auto& sampler = processor.getBuiltInSampler();
        sampler.prepare (rate);
        callback = [&sampler, effects] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
        {
            sampler.renderBlock (buffer, midi);
            effects (buffer, midi);
        };
    }
    else
    {
        auto& synth = processor.getBuiltInSynth();
        synth.prepare (rate);
        callback = [&synth, effects] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
        {
            synth.renderBlock (buffer, midi);
            effects (buffer, midi);
        };
    }

    // Prepared only when used; prepareForLiveUse tests the same setting, so a chain left out of
    // the render is never touched.
    if (withEffects)
        fx.prepareToPlay (rate, block);
    return true;
}

void AudioExportRenderJob::prepareForLiveUse()
{
    // A hosted plug-in is prepared back on the message thread when the result arrives.
    if (renderHosted)
    {
        // The host still points at the job's play head, which is destroyed with the job, so it has
        // to be redirected before run ends.
        processor.getSynthHost().setPlayHead (&processor.getOwnPlayHead());
    }
    else if (renderSampler)
    {
        processor.getBuiltInSampler().prepare (hostSampleRate);
    }
    else
    {
        processor.getBuiltInSynth().prepare (hostSampleRate);
    }

    if (settings.includeEffects)
        processor.getFxChain().prepareToPlay (hostSampleRate, hostBlockSize);
}
