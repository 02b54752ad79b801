#include "pianoroll/panels/SpectrogramNoteExtraction.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "voice/SpectrogramScanner.h"

namespace
{
constexpr int kExtractTimerMs = 33;

/** Adds the notes in one undo step, cleaning each like a voice take when asked. */
void addNotes (PianoRollEditor& roll, NoteSequence& sequence, std::vector<NoteData> notes, bool clean)
{
    sequence.pushUndoSnapshot();
    for (auto& note : notes)
    {
        const int id = sequence.addNote (std::move (note));
        if (clean)
            roll.polishTakeNote (id, true, false);
    }
    roll.syncNotesFromModel();
    roll.repaint();
}
}

SpectrogramNoteExtraction::SpectrogramNoteExtraction (PianoRollEditor& r, NoteSequence& q, SpectrogramScanner& s)
    : roll (r), sequence (q), scanner (s)
{
}

void SpectrogramNoteExtraction::extractMidi()
{
    if (job != nullptr && job->isRunning())
    {
        job->requestStop();
        return;
    }

    auto magnitudes = scanner.copyMagnitudes();
    const int columns = scanner.getColumnCount();
    if (magnitudes.empty() || columns == 0)
        return;

    if (job == nullptr)
        job = std::make_unique<AudioToNotesJob>();

    // The sequence outlives every roll; a roll that has gone leaves the result unused.
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    auto* notesTarget = &sequence;
    job->start (std::move (magnitudes), scanner.copyColumnPeaks(), columns, scanner.getStartBeat(), scanner.getEndBeat(),
                scanner.getTempo(), settings, false, [safe, notesTarget] (std::vector<NoteData> notes)
                {
                    if (auto* r = safe.getComponent())
                        addExtractedNotes (*r, *notesTarget, std::move (notes));
                });
    roll.startTimer (kExtractTimerMs);
}

void SpectrogramNoteExtraction::addExtractedNotes (PianoRollEditor& roll, NoteSequence& sequence, std::vector<NoteData> notes)
{
    if (notes.empty())
        return;
    const auto count = (int) notes.size();
    addNotes (roll, sequence, std::move (notes), true);
    roll.showToast (juce::String (count) + " notes extracted", "Cleaned like a voice take - undo to revert");
}

std::vector<DetectedNote> SpectrogramNoteExtraction::trace (const std::vector<TracePoint>& path) const
{
    const auto magnitudes = scanner.copyMagnitudes();
    const auto peaks = scanner.copyColumnPeaks();
    const auto input = makeAudioToNotesInput (magnitudes, peaks, scanner.getColumnCount(), scanner.getStartBeat(),
                                              scanner.getEndBeat(), scanner.getTempo());
    return traceNotesAlongPath (input, settings, path, traceWidth);
}

void SpectrogramNoteExtraction::commitTrace (const std::vector<DetectedNote>& traced)
{
    if (! traced.empty())
        addNotes (roll, sequence, audioNotesToNotes (traced, false), false);
}
