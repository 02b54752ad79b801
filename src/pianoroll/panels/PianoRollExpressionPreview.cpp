// Expression of auditions on the preview channel: a note's pan, slide and pressure at a point of it,
// or the defaults a new note gets, sent ahead of the note they colour.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <cmath>

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr int kControllerPan = 10;
constexpr int kControllerSlide = 74;

int toMidi7 (double value) noexcept
{
    return juce::jlimit (0, 127, static_cast<int> (std::lround (value * 127.0)));
}

void queueExpression (GlimmerodeAudioProcessor& processor, double pan, double slide, double pressure)
{
    processor.queuePreviewMidi (juce::MidiMessage::controllerEvent (kPreviewChannel, kControllerPan, toMidi7 (pan)));
    processor.queuePreviewMidi (juce::MidiMessage::controllerEvent (kPreviewChannel, kControllerSlide, toMidi7 (slide)));
    processor.queuePreviewMidi (juce::MidiMessage::channelPressureChange (kPreviewChannel, toMidi7 (pressure)));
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
    if (processor != nullptr)
        queueExpression (*processor, NoteData::defaultPan, NoteData::defaultSlide, NoteData::defaultPressure);
}
