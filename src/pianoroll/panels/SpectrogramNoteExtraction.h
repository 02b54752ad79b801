// The spectrogram panel's notes: "Extract MIDI (mono)" runs the audio-to-notes job over the scanned
// spectrogram and adds what it finds; a path traced over the spectrogram yields the notes that
// follow it. One per roll; destroying it stops and joins a running extraction, and a result that
// arrives after its roll has gone does nothing.
#pragma once

#include "voice/AudioToNotesJob.h"

#include <functional>
#include <memory>

class PianoRollEditor;
class SpectrogramScanner;

class SpectrogramNoteExtraction
{
public:
    SpectrogramNoteExtraction (PianoRollEditor& roll, SpectrogramScanner& scanner);

    using ExtractedNotesReceiver = std::function<void (std::vector<NoteData>)>;

    /** The button: stops a running extraction; otherwise starts one over the scanner's result
        (nothing when there is none). The notes (empty when it was stopped or found nothing) go to
        `deliver` on the message thread, unless the roll has gone by then. */
    void extractMidi (ExtractedNotesReceiver deliver);
    /** The job (null before the first extraction). */
    const AudioToNotesJob* getJob() const noexcept { return audioToNotesJob.get(); }

    /** The notes that follow a path (x fractional column, y pitch) within traceWidth semitones. */
    std::vector<DetectedNote> trace (const std::vector<TracePoint>& path) const;

    AudioToNotesSettings audioToNotesSettings;
    double traceWidth = 1.5;   // semitones

private:
    PianoRollEditor& roll;
    SpectrogramScanner& scanner;
    std::unique_ptr<AudioToNotesJob> audioToNotesJob;
};
