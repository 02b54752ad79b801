/*
 * Control goes from start on the caller's thread to run on the worker, then through post to the
 * message thread. The worker owns its Arguments, so the threads share just the atomics for stop,
 * running and progress. A new start joins the old worker before resetting them.
 */
#include "voice/AudioToNotesJob.h"

#include <juce_events/juce_events.h>

#include <system_error>

AudioToNotesJob::~AudioToNotesJob()
{
    stopRequested.store (true, std::memory_order_release);
    join();
}

void AudioToNotesJob::join()
{
    // A thread can't join itself, and one never started or already joined isn't joinable, so
    // repeated calls do nothing.
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
        worker.join();
}

void AudioToNotesJob::start (std::vector<float> magnitudes, std::vector<float> columnPeaks, int columnCount, double startBeat,
                             double endBeat, double tempo, const AudioToNotesSettings& settings, bool ghosted, Callback onDone)
{
    // An earlier extraction ends at its next check; its callback gets its empty list.
    stopRequested.store (true, std::memory_order_release);
    join();

    // Cleared after the join: any earlier, the old run could miss its stop and keep join waiting
    // until it finished.
    stopRequested.store (false, std::memory_order_release);
    // Set before the thread exists, so it can't overwrite the false that a quick run stores at its
    // end.
    running.store (true, std::memory_order_release);
    progress.store (0.0f, std::memory_order_release);

    // onDone is copied, not moved, because the catch block still needs it once arguments has gone
    // into the lambda.
    Arguments arguments { std::move (magnitudes), std::move (columnPeaks), columnCount, startBeat, endBeat, tempo,
                          settings, ghosted, onDone };
    try
    {
        worker = std::thread ([this, arguments = std::move (arguments)]() mutable { run (std::move (arguments)); });
    }
    catch (const std::system_error&)
    {
        // No thread to run on: the extraction ends at once and says so with an empty list, as a
        // stopped one does, instead of the error reaching the button that asked for it.
        running.store (false, std::memory_order_release);
        post (std::move (onDone), {});
    }
}

void AudioToNotesJob::run (Arguments arguments)
{
    // The input is a view into arguments, which must outlive the extraction.
    const auto input = makeAudioToNotesInput (arguments.magnitudes, arguments.columnPeaks, arguments.columnCount,
                                              arguments.startBeat, arguments.endBeat, arguments.tempo);
    const auto detected = extractNotesFromSpectrogram (input, arguments.settings, &stopRequested,
                                                       [this] (float p) { progress.store (p, std::memory_order_release); });
    running.store (false, std::memory_order_release);

    // A stop seen only after the extraction has finished still discards its notes.
    if (stopRequested.load (std::memory_order_acquire) || detected.empty())
    {
        progress.store (0.0f, std::memory_order_release);
        post (std::move (arguments.onDone), {});
        return;
    }
    auto notes = audioNotesToNotes (detected, arguments.ghosted);
    progress.store (1.0f, std::memory_order_release);
    post (std::move (arguments.onDone), std::move (notes));
}

void AudioToNotesJob::post (Callback callback, std::vector<NoteData> notes)
{
    if (callback == nullptr)
        return;
    // The lambda captures no this, so it can run after the job is destroyed.
    juce::MessageManager::callAsync ([callback = std::move (callback), notes = std::move (notes)]() mutable
                                     { callback (std::move (notes)); });
}
