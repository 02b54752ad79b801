// Expression of auditions on the preview channel: a note's pan, slide and pressure at a point of it,
// or the defaults a new note gets, sent ahead of the note they colour; and the chord of selected
// notes that a group move holds, each note on a channel of its own (channels 2 to 9).
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/mouse/RollGesture.h"

#include <cmath>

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

void PianoRollEditor::previewNoteExpressionAt (int noteId, double fraction)
{
    const NoteData* note = findLocalNote (noteId);

    if (processor == nullptr || note == nullptr)
        return;

    const double beat = note->startBeat + juce::jlimit (0.0, 1.0, fraction) * note->lengthBeats;
    queueExpression (*processor, note->panAtBeat (beat), note->slideAtBeat (beat), note->pressureAtBeat (beat));
}

void PianoRollEditor::previewExpressionDefaultsOnChannel16()
{
    previewExpressionDefaults (kPreviewChannel);
}

void PianoRollEditor::previewExpressionDefaults (int channel)
{
    if (processor == nullptr)
        return;

    const auto& defaults = noteLook.mpeDefaultsMode == 0 ? noteLook.autoExpressionDefaults : noteLook.manualExpressionDefaults;
    queueExpression (*processor, defaults.pan, defaults.slide, defaults.pressure, juce::jlimit (1, 16, channel));
}

void PianoRollEditor::auditionSelectionAt (float x)
{
    // Whatever still sounds from the last drag stops first, even when nothing new sounds.
    bool released = false;
    releaseHeldAuditionNotes (released);

    if (processor == nullptr || noteSelection.selectedNoteIds.size() <= 1)
        return;

    const double beat = xToBeat (x);
    int channel = kFirstHeldChannel;

    for (const auto& note : localNotes)
    {
        if (channel > kLastHeldChannel)
            break;

        if (noteSelection.selectedNoteIds.count (note.id) == 0 || beat < note.startBeat || beat >= note.endBeat())
            continue;

        const int bend = previewBendFor (note.microPitch + note.pitchAtBeat (beat));
        processor->queuePreviewMidi (juce::MidiMessage::pitchWheel (channel, bend));
        previewExpressionDefaults (channel);
        processor->queuePreviewMidi (juce::MidiMessage::noteOn (channel, note.noteNumber, kAuditionVelocity));
        gesture->heldAuditionNotes.push_back ({ note.noteNumber, channel, bend });
        ++channel;
    }
}
