/*
 * Turns a scanned spectrogram into notes, either by a job over the whole scan or by a direct trace
 * along a given path. Both work on copies of the scanner's magnitudes and column peaks and read
 * the same audioToNotesSettings. The job hands its notes to a callback later, while the trace
 * returns them to its caller.
 */
#include "pianoroll/panels/SpectrogramNoteExtraction.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "voice/SpectrogramScanner.h"

namespace
{
constexpr int kExtractTimerMs = 33;
}

SpectrogramNoteExtraction::SpectrogramNoteExtraction (PianoRollEditor& r, SpectrogramScanner& s)
    : roll (r), scanner (s)
{
}

void SpectrogramNoteExtraction::extractMidi (ExtractedNotesReceiver deliver)
{
    // A call during a run only cancels it; a further call is needed to start again.
    if (audioToNotesJob != nullptr && audioToNotesJob->isRunning())
    {
        audioToNotesJob->requestStop();
        return;
    }

    auto magnitudes = scanner.copyMagnitudes();
    const int columns = scanner.getColumnCount();
    // Tested before the job is created, so getJob() stays null if the first call finds no scan.
    if (magnitudes.empty() || columns == 0)
        return;

    if (audioToNotesJob == nullptr)
        audioToNotesJob = std::make_unique<AudioToNotesJob>();

    // A roll that has gone leaves the result unused.
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    audioToNotesJob->start (std::move (magnitudes), scanner.copyColumnPeaks(), columns, scanner.getStartBeat(), scanner.getEndBeat(),
                scanner.getTempo(), audioToNotesSettings, false, [safe, deliver = std::move (deliver)] (std::vector<NoteData> notes)
                {
                    if (safe != nullptr && deliver)
                        deliver (std::move (notes));
                });
    roll.startTimer (kExtractTimerMs);
}

std::vector<DetectedNote> SpectrogramNoteExtraction::trace (const std::vector<TracePoint>& path) const
{
    const auto magnitudes = scanner.copyMagnitudes();
    const auto peaks = scanner.copyColumnPeaks();
    const auto input = makeAudioToNotesInput (magnitudes, peaks, scanner.getColumnCount(), scanner.getStartBeat(),
                                              scanner.getEndBeat(), scanner.getTempo());
    return traceNotesAlongPath (input, audioToNotesSettings, path, traceWidth);
}
