// Expression of auditions on the preview channel: a note's pan, slide and pressure at a point of it,
// or the defaults a new note gets, sent ahead of the note they colour; and the chord of selected
// notes that a group move holds, each note on a channel of its own (channels 2 to 9).
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/mouse/RollGesture.h"

#include <cmath>
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/core/RollNoteQueries.h"

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr int kControllerPan = 10;
constexpr int kControllerSlide = 74;
constexpr int kFirstHeldChannel = 2, kLastHeldChannel = 9;   // at most eight notes of a selection sound
constexpr juce::uint8 kAuditionVelocity = 80;

int toMidi7 (double value) noexcept
{
    return juce::jlimit (0, 127, static_cast<int> (std::lround (value * 127.0)));
}

void queueExpression (GlimmerodeAudioProcessor& processor, double pan, double slide, double pressure,
                      int channel = kPreviewChannel)
{
    processor.queuePreviewMidi (juce::MidiMessage::controllerEvent (channel, kControllerPan, toMidi7 (pan)));
    processor.queuePreviewMidi (juce::MidiMessage::controllerEvent (channel, kControllerSlide, toMidi7 (slide)));
    processor.queuePreviewMidi (juce::MidiMessage::channelPressureChange (channel, toMidi7 (pressure)));
}
} // namespace

void RollAuditions::previewNoteExpressionAt (int noteId, double fraction)
{
    const NoteData* note = RollNoteQueries { roll }.findLocalNote (noteId);

    if (roll.processor == nullptr || note == nullptr)
        return;

    const double beat = note->startBeat + juce::jlimit (0.0, 1.0, fraction) * note->lengthBeats;
    queueExpression (*roll.processor, note->panAtBeat (beat), note->slideAtBeat (beat), note->pressureAtBeat (beat));
}

void RollAuditions::previewExpressionDefaultsOnChannel16()
{
    previewExpressionDefaults (kPreviewChannel);
}

void RollAuditions::previewExpressionDefaults (int channel)
{
    if (roll.processor == nullptr)
        return;

    const auto defaults = roll.noteLook.currentExpressionDefaults();
    queueExpression (*roll.processor, defaults.pan, defaults.slide, defaults.pressure, juce::jlimit (1, 16, channel));
}

int RollAuditions::pitchWheelValueForNoteAt (const NoteData& note, double t) const noexcept
{
    return pitchWheelValueForNoteOnKey (note, t, note.noteNumber);
}

int RollAuditions::pitchWheelValueForNoteOnKey (const NoteData& note, double t, int key) const noexcept
{
    return previewBendFor (note.noteNumber - key + semitonesAboveRowAt (note, t));
}

double RollAuditions::semitonesAboveRowAt (const NoteData& note, double t) noexcept
{
    double semitones = note.microPitch;

    if (! note.pitchPoints.empty())
        semitones += pitchCurveValueAt (note.pitchPoints, juce::jlimit (0.0, 1.0, t));

    return semitones;
}

void RollAuditions::previewSelectedNotesAt (float x)
{
    // Whatever still sounds from the last drag or transposition stops first, even when nothing new
    // sounds: both use channels 2 to 9, and a late note-off of a transposition would centre the wheel
    // of a held note on its channel.
    RollCoreSteps { roll }.releasePreviewNotes();
    bool released = false;
    releaseHeldAuditionNotes (released);

    if (roll.processor == nullptr || roll.noteSelection.selectedNoteIds.size() <= 1)
        return;

    const double beat = RollCoordinateSteps { roll }.xToBeat (x);
    int channel = kFirstHeldChannel;

    for (const auto& note : roll.localNotes)
    {
        if (channel > kLastHeldChannel)
            break;

        if (roll.noteSelection.selectedNoteIds.count (note.id) == 0 || beat < note.startBeat || beat >= note.endBeat())
            continue;

        const double fraction = (beat - note.startBeat) / std::max (note.lengthBeats, 1.0e-9);
        const int bend = pitchWheelValueForNoteAt (note, fraction);
        roll.processor->queuePreviewMidi (juce::MidiMessage::pitchWheel (channel, bend));
        // The chord sounds in the colour a new note would take; each note's own curves play with the sketch.
        previewExpressionDefaults (channel);
        roll.processor->queuePreviewMidi (juce::MidiMessage::noteOn (channel, note.noteNumber, kAuditionVelocity));
        roll.gesture->heldAuditionNotes.push_back ({ note.noteNumber, channel, bend, note.id, fraction, semitonesAboveRowAt (note, fraction) });
        ++channel;
    }
}
