// Auditions on the preview channel: expression previews, held audition notes and the bends that
// sound a dragged pitch.
#pragma once

#include "pianoroll/core/RollSteps.h"

struct RollAuditions : RollSteps
{
    using RollSteps::RollSteps;

    /** The note's expression at that fraction of it: pan, slide, then pressure. */
    void previewNoteExpressionAt (int noteId, double fraction);
    void previewExpressionDefaultsOnChannel16();
    /** The pan, slide and pressure a new note takes, sent ahead of a preview note on the channel. */
    void previewExpressionDefaults (int channel);
    /** Ends every note still held on its own channel (note-off, then the wheel centred); sets
        sentSomething when anything was queued. */
    void releaseHeldAuditionNotes (bool& sentSomething);
    /** With several notes selected, sounds those under x on channels 2, 3, ... and holds them. */
    void previewSelectedNotesAt (float x);
    /** The pitch wheel that sounds the note's own pitch at note time t (0..1): its fine pitch plus its
        pitch curve there. Every audition of a note bends by it. */
    int pitchWheelValueForNoteAt (const NoteData& note, double t) const noexcept;
    /** The same pitch sounded on a preview note that was struck on `key`: the wheel also spans the
        rows between that key and the note's row. */
    int pitchWheelValueForNoteOnKey (const NoteData& note, double t, int key) const noexcept;
    /** The semitones the note sounds above its row at note time t (0..1): its fine pitch plus its
        pitch curve there. */
    static double semitonesAboveRowAt (const NoteData& note, double t) noexcept;
    /** The pitch-wheel value that bends an audition by the semitones from `centre`, within 0..16383. */
    int previewBendFor (double semitones, int centre = PianoRollEditor::kPitchWheelCentre) const noexcept;
    /** Into the processor's preview ring; nothing without a processor. */
    void queuePreview (const juce::MidiMessage& message);
};
