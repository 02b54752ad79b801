// The offline render plays the sketch with its own engine, from the start to the end beat.
#include "MidiEvents.h"
#include "files/AudioExportRenderJob.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <gtest/gtest.h>

using namespace MidiEvents;

// Runs the render job directly on the test's thread and decodes the MIDI it produced.
// Configuration messages come first at sample 0, followed by the notes, each on a channel of its
// own.
TEST (AudioExportRender, RendersTheNotesFromTheStartAndEndsEveryVoice)
{
    GlimmerodeAudioProcessor processor;
    NoteData note;
    note.noteNumber = 65;
    note.startBeat = 0.0;
    note.lengthBeats = 1.0;
    processor.getNoteSequence().addNote (note);
    note.noteNumber = 69;
    // At 48000 Hz and 120 BPM a beat is 24000 samples, so this note starts at 1000.5 and is
    // expected at sample 1000. The half keeps rounding errors away from a sample boundary.
    note.startBeat = (1000.5) / 24000.0;
    processor.getNoteSequence().addNote (note);

    AudioExportRenderJob::Options options;
    options.sampleRate = 48000.0;
    options.tempo = 120.0;
    options.endBeat = 2.0;
    AudioExportRenderJob job (processor, options);
    job.run();

    const auto events = decode (job.getRenderedMidi());
    const auto configuration = fullMpeConfiguration (0, 48);
    // Guards the iterator range below, which would run past the end of a shorter list.
    ASSERT_GT (events.size(), configuration.size());
    EXPECT_EQ (std::vector<Event> (events.begin(), events.begin() + (long) configuration.size()), configuration);
    EXPECT_EQ (ofKind (events, noteOn), (std::vector<Event> { on (1, 2, 65, 100), on (1000, 3, 69, 100) }));
    EXPECT_EQ (ofKind (events, noteOff).size(), 2u);
    EXPECT_FALSE (processor.offlineRenderActive.load());
}

TEST (AudioExportRender, APitchWheelRenderStartsWithItsOwnBendRange)
{
    GlimmerodeAudioProcessor processor;
    AudioExportRenderJob::Options options;
    options.outputMode = PlaybackEngine::kOutputModePitchWheel;
    options.monoBendRange = 7;
    options.endBeat = 0.1;
    AudioExportRenderJob job (processor, options);
    job.run();

    const auto events = decode (job.getRenderedMidi());
    // Controller 6 carries the bend range in semitones; this render has no notes, so only the
    // setup is examined.
    EXPECT_NE (std::find (events.begin(), events.end(), cc (0, 1, 6, 7)), events.end());
}
