// Runs the audio-to-notes analysis on a worker thread of its own and posts the notes to the
// message thread. One job per roll; starting again stops and joins the running extraction first,
// and the callback of every started extraction runs exactly once, on the message thread.
#pragma once

#include "voice/AudioToNotes.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class AudioToNotesJob
{
public:
    using Callback = std::function<void (std::vector<NoteData>)>;

    AudioToNotesJob() = default;
    /** Stops and joins a running extraction; its callback still gets its empty list. */
    ~AudioToNotesJob();

    void start (std::vector<float> magnitudes, std::vector<float> columnPeaks, int columnCount, double startBeat,
                double endBeat, double tempo, const AudioToNotesSettings& settings, bool ghosted, Callback onDone);
    /** Returns the flag's previous value. */
    bool requestStop() noexcept { return stopRequested.exchange (true, std::memory_order_acq_rel); }
    bool isRunning() const noexcept { return running.load (std::memory_order_acquire); }
    float getProgress() const noexcept { return progress.load (std::memory_order_acquire); }

private:
    struct Arguments
    {
        std::vector<float> magnitudes, columnPeaks;
        int columnCount = 0;
        double startBeat = 0.0, endBeat = 0.0, tempo = 120.0;
        AudioToNotesSettings settings;
        bool ghosted = false;
        Callback onDone;
    };

    void run (Arguments arguments);
    static void post (Callback callback, std::vector<NoteData> notes);
    void join();

    std::thread worker;
    std::atomic<bool> stopRequested { false }, running { false };
    std::atomic<float> progress { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (AudioToNotesJob)
};
