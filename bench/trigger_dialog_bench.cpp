// Speed of the trigger setup dialog's full paint with 8 cues and 16 routes (repainted every 66 ms
// while open), and of re-rendering four expression LFO spans of a note (at most once per 16 ms
// while expression points are dragged).
#include "model/NoteSequence.h"
#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "RollBenchSupport.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
// Times two jobs: painting a trigger dialog filled with cues and routes, and rendering the
// expression LFO spans of one note. The dialog reads its routes from a processor, which is
// therefore filled and attached before the first paint. The LFO benchmark prepares a copy of a
// note, writes it back to the sequence and then renders it by its id.
void triggerDialogPaintEightCuesSixteenRoutes (benchmark::State& state)
{
    RollBenchSupport::initialiseJuceOnce();
    GlimmerodeAudioProcessor processor;
    processor.modMatrixExpanded = true;
    for (int i = 0; i < 16; ++i)
    {
        TriggerModRoute route;
        // Sources cycle through 1 to 6 and targets through 1 to 5, so no pair repeats within the
        // 16 routes.
        route.source = 1 + i % 6;
        route.target = 1 + i % 5;
        route.override = i % 2 == 0;
        route.curve = { { 0.0, 0.0 }, { 0.3, 0.8 }, { 0.7, 0.2 }, { 1.0, 1.0 } };
        processor.getTriggerModRoutes().push_back (route);
    }

    MidiTriggerDialog dialog;
    dialog.processor = &processor;
    for (int i = 0; i < 8; ++i)
    {
        TriggerCue cue;
        cue.note = 48 + i;
        cue.startBeat = 4.0 * i;
        // Even cues end four beats after their start, as cue 2 does with 8 to 12; odd ones hold
        // -1.
        cue.endBeat = i % 2 == 0 ? 4.0 * i + 4.0 : -1.0;
        cue.anyKey = i == 0;
        cue.loopBack = i % 3 == 0 ? 4.0 * i + 2.0 : -1.0;
        cue.sync = i % 4;
        cue.colorIndex = i;
        dialog.cues.push_back (cue);
    }
    dialog.learningCue = 2;

    // The dialog is not resized here, so the image takes the size the dialog gave itself.
    juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        dialog.paint (g);
    }
    state.counters["routeRowsDrawn"] = (double) dialog.getAreas().routes.size();
}
BENCHMARK (triggerDialogPaintEightCuesSixteenRoutes)->Unit (benchmark::kMillisecond);

void renderExpressionLfosFourSpans (benchmark::State& state)
{
    RollBenchSupport::initialiseJuceOnce();
    NoteSequence sequence;
    PianoRollEditor roll (sequence);
    const int id = sequence.addNoteAt (60, 0.0, 4.0);
    // This is a copy, so the edits below reach the sequence only through replaceNote.
    NoteData note = *sequence.findNote (id);
    note.pressurePoints = { { 0.0, 0.2 }, { 0.25, 0.6 }, { 0.5, 0.4 }, { 0.75, 0.7 }, { 1.0, 0.3 } };
    note.slidePoints = note.pressurePoints;
    for (int i = 0; i < 4; ++i)
    {
        ExpressionLfoSpan span;
        span.type = i % 2;
        span.t0 = 0.25 * i;
        span.t1 = 0.25 * (i + 1);
        // The indices name the curve points at the span's ends: span 2 runs from 0.5 to 0.75, the
        // times of points 2 and 3. Four spans thus need five points, and both curves share them.
        span.ai0 = i;
        span.ai1 = i + 1;
        span.cycles = 8.0;
        span.depth = 3.0;
        span.shape = { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.75, -1.0 }, { 1.0, 0.0 } };
        note.expressionLfoSpans.push_back (span);
    }
    sequence.replaceNote (id, note);

    for (auto _ : state)
        RollNoteEditSteps { roll }.renderExpressionLfos (id);
}
BENCHMARK (renderExpressionLfosFourSpans)->Unit (benchmark::kMicrosecond);
} // namespace
