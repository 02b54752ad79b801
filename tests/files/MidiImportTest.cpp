// Import and Merge of MIDI and MPE files: fixtures written by mido, read by the import, turned into
// notes with their pitch, pressure and slide curves.
#include "FilesTestSupport.h"
#include "support/IndependentMidiReader.h"
#include "support/MidiFileBytes.h"
#include "support/ScopedDiskConditions.h"
#include "MidoMidiWriter.h"

#include "files/midi/DropPreviewReaders.h"
#include "files/midi/MidiEventsToNotes.h"
#include "files/midi/MidiFileImport.h"
#include "files/midi/MidiImportCommands.h"
#include "files/midi/MpeMidiExport.h"
#include "files/midi/MpeSketchFile.h"
#include "model/NoteSequence.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>

using namespace Mido;

namespace
{
    // Import and merge need only a note store, so no processor is built here. The chooser and
    // messages come before the commands, which are constructed from them.
    struct ImportEditor
    {
        explicit ImportEditor (NoteSequence& notes) : commands (notes, chooser, messages) {}

        ScriptedChooser chooser;
        RecordedMessages messages;
        MidiImportCommands commands;
    };

    // At 480 ticks a beat the notes cover beats 0 to 1, 1 to 2 and 2 to 4. The last one is longer
    // than the others, so a test can tell a length that was read from one that was assumed.
    Track threeNotes()
    {
        return { noteOn (0, 1, 60), noteOff (480, 1, 60), noteOn (480, 1, 64), noteOff (960, 1, 64),
                 noteOn (960, 1, 67), noteOff (1920, 1, 67) };
    }

    // Takes the first track by value and appends to that copy, so both arguments can be written in
    // place in a table of cases.
    Track plus (Track a, const Track& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    // Stops at the conversion result, before any note store adds its default curves, so tests can
    // see which curves the file itself gave. A failed read is reported and yields an empty result,
    // which the callers' size checks then catch.
    MidiImportResult convert (const juce::File& file)
    {
        const auto read = readMidiFileInBeats (file);
        EXPECT_TRUE (read.has_value());
        return read ? midiEventsToNotes (read->file) : MidiImportResult {};
    }

    std::vector<double> valuesOf (const std::vector<PitchPoint>& curve)
    {
        std::vector<double> values;
        for (const auto& p : curve)
            values.push_back (p.value);
        return values;
    }
}

class MidiImportTest : public FilesTest
{
protected:
    // The qualified call is needed because this method's own name hides the writer's function.
    // Writing a name a second time replaces the earlier fixture, which the table-driven tests rely
    // on as they reuse one name for all their cases.
    juce::File write (const char* name, const std::vector<Track>& tracks)
    {
        const auto file = temp.getChildFile (name);
        EXPECT_TRUE (Mido::write (file, tracks));
        return file;
    }
};

TEST_F (MidiImportTest, ImportReplacesAndMergeAddsTheFilesNotesAsOneUndoStep)
{
    SKIP_WITHOUT_MIDO();

    NoteSequence sequence;
    // Ten notes with pitches 40 to 49 fill the store first, so that replacing (3 left) and adding
    // (13) give different counts.
    for (int i = 0; i < 10; ++i)
        sequence.addNote (makeNote (40 + i, i, 1.0));
    ImportEditor editor (sequence);
    const auto file = write ("three.mid", { threeNotes() });

    editor.commands.launchImportMidiChooser();
    EXPECT_EQ (editor.chooser.lastRequest().title, "Import MIDI / MPE File");
    EXPECT_EQ (editor.chooser.lastRequest().patterns, "*.mid;*.midi;*.mpe");
    EXPECT_EQ (editor.chooser.lastRequest().slot, ChooserSlot::open);
    editor.chooser.choose (file);

    auto notes = sequence.getNotes();
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[2].noteNumber, 67);
    EXPECT_DOUBLE_EQ (notes[2].startBeat, 2.0);
    EXPECT_DOUBLE_EQ (notes[2].lengthBeats, 2.0);
    EXPECT_GT (notes[0].id, 10) << "ids keep counting after the cleared notes";
    // The file carries no pressure, slide or pan, and the conversion leaves such curves empty; the
    // values seen here are filled in when the notes enter the store.
    EXPECT_EQ (valuesOf (notes[0].pressurePoints), (std::vector<double> { 1.0, 1.0 })) << "the store's default curves";
    EXPECT_EQ (valuesOf (notes[0].slidePoints), (std::vector<double> { 0.5, 0.5 }));
    EXPECT_EQ (valuesOf (notes[0].panPoints), (std::vector<double> { 0.5, 0.5 }));
    EXPECT_EQ (UserSettings::instance().getMidiDirectory(), temp);

    // One undo must bring back all ten notes, which shows that clearing the store and adding the
    // file's notes form a single step.
    sequence.undo();
    EXPECT_EQ (sequence.getNoteCount(), 10);

    editor.commands.launchMergeMidiChooser();
    EXPECT_EQ (editor.chooser.lastRequest().title, "Merge MIDI / MPE File");
    editor.chooser.choose (file);
    EXPECT_EQ (sequence.getNoteCount(), 13);
    editor.commands.mergeFile (file);
    notes = sequence.getNotes();
    ASSERT_EQ (notes.size(), 16u);
    // Indices 10 to 12 hold the first merge and 13 to 15 the second, so 12 and 15 are the same
    // note of the file. Merging neither drops duplicates nor moves notes behind the existing ones.
    EXPECT_EQ (notes[15].noteNumber, notes[12].noteNumber) << "a second merge doubles every note in place";
    EXPECT_EQ (notes[15].startBeat, notes[12].startBeat);

    // One undo for each merge, 16 to 13 to 10; the second merge must not be folded into the first.
    sequence.undo();
    sequence.undo();
    EXPECT_EQ (sequence.getNoteCount(), 10);
    EXPECT_TRUE (editor.messages.all.empty());
}

TEST_F (MidiImportTest, AFileWithoutACompleteNoteIsReportedAndChangesNothing)
{
    SKIP_WITHOUT_MIDO();

    const auto lone = write ("lone.mid", { { noteOn (0, 1, 60) } });
    // The content is a sketch with a valid note, but the .mid name sends it to the MIDI reader,
    // which refuses it. The content is not used to guess another format.
    const auto jsonAsMidi = temp.getChildFile ("sketch.mid");
    ASSERT_TRUE (jsonAsMidi.replaceWithText (R"({"notes":[{"noteNumber":60,"startBeat":0,"lengthBeats":1}]})"));

    struct Case { juce::File file; bool merge; const char* title; juce::String reason; };
    const auto notMidi = "\nThe file is not a Standard MIDI File (it does not begin with \"MThd\").";
    const Case cases[] = {
        { lone, false, "Import", "\nIts one note-on has no note-off." },
        { lone, true, "Merge", "\nIts one note-on has no note-off." },
        { jsonAsMidi, false, "Import", notMidi },
    };

    for (const auto& c : cases)
    {
        // The store holds one note beforehand, because an import that cleared it before finding
        // the file unusable would otherwise go unnoticed.
        NoteSequence sequence;
        sequence.addNote (makeNote (50, 0.0, 1.0));
        ImportEditor editor (sequence);
        EXPECT_FALSE (c.merge ? editor.commands.mergeFile (c.file) : editor.commands.importFile (c.file));
        ASSERT_EQ (editor.messages.all.size(), 1u);
        EXPECT_EQ (editor.messages.all[0].kind, "inform");
        EXPECT_EQ (editor.messages.all[0].title, c.title);
        EXPECT_EQ (editor.messages.all[0].text, "No notes found in: " + c.file.getFileName() + c.reason);
        EXPECT_EQ (sequence.getNoteCount(), 1);
        // Adding the note above leaves nothing to undo by itself, so a step found here could only
        // come from the refused import or merge.
        EXPECT_FALSE (sequence.canUndo());
    }

    NoteSequence sequence;
    ImportEditor editor (sequence);
    // An empty file object is what the chooser hands over on cancel. It must be told apart from a
    // path that exists but is no file, or that does not exist, since only those two are reported.
    EXPECT_FALSE (editor.commands.importFile (juce::File()));
    EXPECT_TRUE (editor.messages.all.empty()) << "a cancelled choice says nothing";
    EXPECT_FALSE (editor.commands.importFile (temp));
    EXPECT_FALSE (editor.commands.importFile (temp.getChildFile ("missing.mid")));
    ASSERT_EQ (editor.messages.all.size(), 2u) << "a folder or a missing file is no file, and the musician is told";
    EXPECT_EQ (editor.messages.all[0].text, "No notes found in: " + temp.getFileName() + "\nIt is a folder.");
    EXPECT_EQ (editor.messages.all[1].text, "No notes found in: missing.mid\nThe file does not exist.");
}

TEST_F (MidiImportTest, NotesKeepTheirSecondsThroughTheTempoMapCountedInBeatsOfTheFirstTempo)
{
    SKIP_WITHOUT_MIDO();

    // Beat = seconds (whole tempo map) x first tempo of track 1 / 60.
    struct Case { const char* name; std::vector<Track> tracks; double tempo; double start, length; };
    // Ticks become seconds through the tempos, and seconds become beats through one reference
    // tempo. In the row with the later tempo, 480 ticks at 600000 us last 0.6 s and 480 more at
    // 400000 us last 0.4 s; the whole 1.0 s times 100 / 60 gives 1.667 beats. In the last row 960
    // ticks at 80 bpm take 1.5 s, and 1.5 x 80 / 60 gives beat 2 again.
    const Case cases[] = {
        { "no tempo", { { noteOn (960, 1, 60), noteOff (1440, 1, 60) } }, 120.0, 2.0, 1.0 },
        { "500000 us", { { tempo (0, 500000), noteOn (960, 1, 60), noteOff (1440, 1, 60) } }, 120.0, 2.0, 1.0 },
        { "600000 us", { { tempo (0, 600000), noteOn (960, 1, 60), noteOff (1440, 1, 60) } }, 100.0, 2.0, 1.0 },
        // 60 bpm from track 2: the note starts at 2 s and lasts 1 s, counted at 120 bpm.
        { "tempo in track 2", { { noteOn (960, 1, 60), noteOff (1440, 1, 60) }, { tempo (0, 1000000) } }, 120.0, 4.0, 2.0 },
        // 1 s at 120 bpm, then 0.5 s at 240 bpm: the note starts at 1.5 s and lasts 0.25 s.
        { "tempo change", { { tempo (0, 500000), tempo (960, 250000), noteOn (1920, 1, 60), noteOff (2400, 1, 60) } }, 120.0, 3.0, 0.5 },
        // 0.6 s at 100 bpm before the later tempo takes over.
        { "later tempo of track 1", { { tempo (0, 600000), tempo (480, 400000), noteOn (0, 1, 60), noteOff (960, 1, 60) } }, 100.0, 0.0, 1.0 + 2.0 / 3.0 },
        // Two tempos at one tick: the last (80 bpm) times the file and counts its beats, so the
        // note stays on its beat.
        { "120 then 80 at tick 0", { { tempo (0, 500000), tempo (0, 750000), noteOn (960, 1, 60), noteOff (1440, 1, 60) } }, 80.0, 2.0, 1.0 },
        { "80 then 120 at tick 0", { { tempo (0, 750000), tempo (0, 500000), noteOn (960, 1, 60), noteOff (1440, 1, 60) } }, 120.0, 2.0, 1.0 },
        { "80 at tick 0 of track 2 after 120 of track 1", { { tempo (0, 500000), noteOn (960, 1, 60), noteOff (1440, 1, 60) }, { tempo (0, 750000) } }, 80.0, 2.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = write ("tempo.mid", c.tracks);
        const auto read = readMidiFileInBeats (file);
        ASSERT_TRUE (read.has_value());
        // The tolerance allows for the rounding of a tempo stored as whole microseconds per beat
        // and of the way through seconds and back.
        EXPECT_NEAR (read->tempoBpm, c.tempo, 1.0e-9);

        const auto notes = readMpeOrMidiFile (file);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_NEAR (notes[0].startBeat, c.start, 1.0e-9);
        EXPECT_NEAR (notes[0].lengthBeats, c.length, 1.0e-9);
    }
}

TEST_F (MidiImportTest, BendsFollowTheBendRangeOfTheirChannel)
{
    SKIP_WITHOUT_MIDO();

    const double full = 8191.0 / 8192.0;   // 16383 as a share of the upward range
    struct Case { const char* name; Track events; int noteIndex; std::vector<double> pitch; double rangeReported; };
    // A full upward bend reads just under the range: 2 x 8191 / 8192 = 1.99976 semitones. Notes on
    // channel 1 make the file plain MIDI with 2 semitones, while an MPE configuration message, or
    // notes on the member channels alone, gives 48. A bend sent at the note's own tick before its
    // note-on still counts, giving one point at the start and one at the end.
    const Case cases[] = {
        { "one channel, no RPN: 2 semitones",
          { bend (0, 1, 16383), noteOn (0, 1, 60), noteOff (480, 1, 60) }, 0, { 2 * full, 2 * full }, 2.0 },
        { "General MIDI, two channels, no RPN: 2 semitones",
          { bend (0, 1, 16383), noteOn (0, 1, 60), noteOff (480, 1, 60), noteOn (0, 2, 36), noteOff (480, 2, 36) },
          0, { 2 * full, 2 * full }, 2.0 },
        { "General MIDI, bend on channel 2 beside channel 1: 2 semitones",
          { noteOn (0, 1, 60), noteOff (480, 1, 60), bend (0, 2, 16383), noteOn (0, 2, 36), noteOff (480, 2, 36) },
          1, { 2 * full, 2 * full }, 2.0 },
        { "MPE configuration, no RPN 0: 48 semitones",
          { cc (0, 1, 101, 0), cc (0, 1, 100, 6), cc (0, 1, 6, 15),
            bend (0, 2, 16383), noteOn (0, 2, 60), noteOff (480, 2, 60) },
          0, { 48 * full, 48 * full }, 48.0 },
        { "MPE member channels only, no RPN: 48 semitones",
          { bend (0, 2, 16383), noteOn (0, 2, 60), noteOff (480, 2, 60), noteOn (0, 3, 36), noteOff (480, 3, 36) },
          0, { 48 * full, 48 * full }, 48.0 },
        { "RPN after the note still sets its range",
          plus ({ noteOn (0, 2, 60), bend (240, 2, 16383), noteOff (480, 2, 60), noteOn (0, 3, 62), noteOff (480, 3, 62) },
                bendRange (960, 2, 24)),
          0, { 0.0, 24 * full, 24 * full }, 48.0 },
        { "bends of another channel do not reach the note",
          { noteOn (0, 3, 60), bend (240, 4, 0), noteOff (480, 3, 60), noteOn (0, 4, 61), noteOff (480, 4, 61) }, 0, {}, 48.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = convert (write ("bend.mid", { c.events }));
        // Checked before indexing, since the index picks the note under test; in the third row
        // that is the one on channel 2, which closes second.
        ASSERT_GT (result.notes.size(), (size_t) c.noteIndex);
        const auto values = valuesOf (result.notes[(size_t) c.noteIndex].pitchPoints);
        ASSERT_EQ (values.size(), c.pitch.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR (values[i], c.pitch[i], 1.0e-9);
        // The reported range is not always the one a note was scaled by: in the row with the late
        // RPN the note uses 24 semitones, while the result still reports 48.
        EXPECT_EQ (result.pitchBendRange, c.rangeReported);
    }
}

TEST_F (MidiImportTest, EventsBecomeNotesAndThinCurves)
{
    SKIP_WITHOUT_MIDO();

    // Events carry absolute ticks and need not be listed in time order: here the note-off at 4800
    // stands before the bends at 1 to 4799. Those are 4799 equal bends in one note, far more than
    // the curve may keep.
    Track dense { noteOn (0, 1, 60), noteOff (4800, 1, 60) };   // ten beats
    for (int tick = 1; tick < 4800; ++tick)
        dense.push_back (bend (tick, 1, 9000));
    dense.push_back (noteOn (4800, 2, 40));                  // a General MIDI file: 2 semitones
    dense.push_back (noteOff (4802, 2, 40));

    const auto result = convert (write ("dense.mid", { dense }));
    ASSERT_EQ (result.notes.size(), 2u);
    const auto& bent = result.notes[0];
    EXPECT_EQ (result.notesWithPitchCurve, 1);
    ASSERT_GT (bent.pitchPoints.size(), 3u);
    // The spacing is checked only between inner points. The gaps after the first and before the
    // last point are left out, as the curve's two ends are placed by the note and not by the
    // thinning.
    for (size_t i = 2; i + 1 < bent.pitchPoints.size(); ++i)
        EXPECT_GE (bent.pitchPoints[i].time - bent.pitchPoints[i - 1].time, MidiImportFormat::kMinPointSpacing - 1.0e-12);
    EXPECT_LE (bent.pitchPoints.size(), 252u);
    // A bend of 9000 lies 808 above the centre, and 808 / 8192 x 2 semitones is about 0.197. The
    // last point must still carry that value after the thinning.
    EXPECT_NEAR (bent.pitchPoints.back().value, (9000 - 8192) / 8192.0 * 2.0, 1.0e-9);
    // The note lasts 2 ticks, about 0.004 beat. It is given a quarter beat instead of being
    // dropped or kept at a length too short to see.
    EXPECT_DOUBLE_EQ (result.notes[1].lengthBeats, 0.25) << "a note shorter than 0.01 beat";

    // Channel pressure and key pressure feed the same curve, and controller 74 feeds the slide.
    // Controllers 10 and 38 are sent as well to show that they change nothing.
    const auto expression = convert (write ("expression.mid", { {
        noteOn (0, 1, 60), pressure (120, 1, 127), cc (240, 1, 74, 0), cc (240, 1, 10, 5), cc (240, 1, 38, 5),
        polyPressure (360, 1, 60, 64), noteOn (480, 1, 60, 0),      // a note-on without velocity ends the note
        noteOn (480, 1, 62), noteOff (960, 1, 62) } }));
    ASSERT_EQ (expression.notes.size(), 2u);
    const auto& first = expression.notes[0];
    EXPECT_DOUBLE_EQ (first.lengthBeats, 1.0);
    EXPECT_EQ (first.pitchPoints.size(), 0u) << "no bend at all gives no pitch curve";
    // The four values are the note's start, the events at ticks 120 and 360, and its end. The
    // start takes the value of the first event, 1.0, and the end repeats the last one, 64 / 127.
    EXPECT_EQ (valuesOf (first.pressurePoints), (std::vector<double> { 1.0, 1.0, 64 / 127.0, 64 / 127.0 }));
    // One event gives three points, for the start, the event and the end, all at 0.0. A value of
    // zero is still a curve, unlike the pitch above, where no event came at all.
    EXPECT_EQ (valuesOf (first.slidePoints), (std::vector<double> { 0.0, 0.0, 0.0 }));
    EXPECT_TRUE (first.pressureEdited && first.slideEdited);
    EXPECT_TRUE (first.panPoints.empty() && ! first.panEdited) << "controllers 10 and 38 leave no trace";
    // The second note starts at tick 480, after the last pressure event. Pressure sent earlier on
    // its channel is not carried into it.
    EXPECT_TRUE (expression.notes[1].pressurePoints.empty());
}

TEST_F (MidiImportTest, OverlappingNotesOfOneKeyCloseLastInFirstOut)
{
    SKIP_WITHOUT_MIDO();

    // The tracks merge to on 0, on 240, off 480, off 960. The first note-off closes the note
    // opened last, from 240, which gives start 0.5 and length 0.5; the second closes the one from
    // 0 with a length of 2 beats. The notes are listed in the order they close, so the later start
    // comes first.
    const auto result = convert (write ("overlap.mid", { { noteOn (0, 1, 60), noteOff (480, 1, 60) },
                                                         { noteOn (240, 1, 60), noteOff (960, 1, 60) } }));
    ASSERT_EQ (result.notes.size(), 2u);
    EXPECT_DOUBLE_EQ (result.notes[0].startBeat, 0.5);
    EXPECT_DOUBLE_EQ (result.notes[0].lengthBeats, 0.5);
    EXPECT_DOUBLE_EQ (result.notes[1].startBeat, 0.0);
    EXPECT_DOUBLE_EQ (result.notes[1].lengthBeats, 2.0);

    // A note-on that never closes gives no note. The reported bend range is then 0.0 and not a
    // default of 2 or 48, so callers must not divide by it.
    const auto none = convert (write ("none.mid", { { noteOn (0, 1, 60) } }));
    EXPECT_TRUE (none.notes.empty());
    EXPECT_EQ (none.notesWithPitchCurve, 0);
    EXPECT_EQ (none.pitchBendRange, 0.0);
}

TEST_F (MidiImportTest, ARepeatedNoteOnInsideATrackClosesTheOpenNoteAtTheRepetition)
{
    SKIP_WITHOUT_MIDO();

    // {start, length} in beats, in the order the notes close.
    using Notes = std::vector<std::pair<double, double>>;
    struct Case { const char* name; std::vector<Track> tracks; Notes notes; };
    // In the first row the note-on at 480 closes the note from 0 and opens another, the note-off
    // at 960 ends that one, and the note-off at 1440 finds nothing open and is ignored. In the
    // second row the last note runs from 960 to 1920, which is 2 beats. The rule goes by channel
    // as well as key, as the third row shows.
    const Case cases[] = {
        { "one track: on 0, on 1, off 2, off 3", { { noteOn (0, 1, 60), noteOn (480, 1, 60), noteOff (960, 1, 60), noteOff (1440, 1, 60) } },
          { { 0.0, 1.0 }, { 1.0, 1.0 } } },
        { "three repetitions, one note-off", { { noteOn (0, 1, 60), noteOn (480, 1, 60), noteOn (960, 1, 60), noteOff (1920, 1, 60) } },
          { { 0.0, 1.0 }, { 1.0, 1.0 }, { 2.0, 2.0 } } },
        { "another channel is another key", { { noteOn (0, 1, 60), noteOn (480, 2, 60), noteOff (960, 1, 60), noteOff (1440, 2, 60) } },
          { { 0.0, 2.0 }, { 1.0, 2.0 } } },
        { "a note-off at the repetition's tick closes first", { { noteOn (0, 1, 60), noteOff (480, 1, 60), noteOn (480, 1, 60), noteOff (960, 1, 60) } },
          { { 0.0, 1.0 }, { 1.0, 1.0 } } },
        // Across tracks the keys overlap: the first note-off ends the latest note.
        { "two tracks", { { noteOn (0, 1, 60), noteOff (1440, 1, 60) }, { noteOn (480, 1, 60), noteOff (960, 1, 60) } },
          { { 1.0, 1.0 }, { 0.0, 3.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = write ("repeat.mid", c.tracks);
        Notes imported;
        for (const auto& n : readMpeOrMidiFile (file))
            imported.emplace_back (n.startBeat, n.lengthBeats);
        // Compared exactly and in order. The ticks are multiples of 480 with no tempo event, so
        // starts and lengths come out as whole beats.
        EXPECT_EQ (imported, c.notes);
    }

    // The drop preview pairs the same way inside a track (its tracks are walked one after the other).
    const auto file = write ("repeat.mid", cases[0].tracks);
    Notes previewed;
    // The preview has its own reader; if it paired notes differently, the musician would see other
    // notes while dragging than the drop brings in.
    for (const auto& n : readDropPreviewMidi (file))
        previewed.emplace_back (n.startBeat, n.lengthBeats);
    EXPECT_EQ (previewed, cases[0].notes);
}

// The fixture comes from the program's own MPE export, so no Python is needed. The pitch rises
// from 0 to 12 semitones, which fits into both bend ranges tried below.
TEST_F (MidiImportTest, AnMpeExportReadsBackWithItsCurvesAtItsBendRange)
{
    NoteData note = makeNote (60, 1.0, 2.0);
    note.pitchPoints = curve ({ { 0.0, 0.0 }, { 1.0, 12.0 } });
    note.pressurePoints = curve ({ { 0.0, 0.2 }, { 1.0, 0.9 } });
    note.slidePoints = curve ({ { 0.0, 0.8 }, { 1.0, 0.1 } });
    note.panPoints = curve ({ { 0.0, 0.0 }, { 1.0, 1.0 } });

    // Two ranges show that the import uses the one written in the file. At 24 semitones the middle
    // of the curve is sent as 6 / 24 of the full bend; read with a fixed 48 it would come back as
    // 12 instead of 6.
    for (const int range : { 24, 48 })
    {
        MidiExportSource source;
        source.hasProcessor = true;
        source.notes = { note };
        source.mpeOptions = MpeExportOptions { range, true, true, true };
        const auto notes = readMpeOrMidiFile (exportMpeMidiFile (source));

        ASSERT_EQ (notes.size(), 1u);
        const auto& back = notes[0];
        EXPECT_DOUBLE_EQ (back.startBeat, 1.0);
        // The length may be off by one tick of 1 / 480 beat, while the start must match exactly.
        EXPECT_NEAR (back.lengthBeats, 2.0, 1.0 / 480.0);
        ASSERT_GE (back.pitchPoints.size(), 3u);
        // The middle point by index stands for the middle in time, as the export spreads its
        // updates over the ramp; the wide tolerance covers a point that lies a little to one side.
        EXPECT_NEAR (back.pitchPoints[back.pitchPoints.size() / 2].value, 6.0, 0.3) << "bend scaled by the RPN range " << range;
        // The start group precedes its note-on: the curves start at the first update.
        EXPECT_NEAR (back.pressurePoints.front().value, 0.2, 0.03);
        EXPECT_NEAR (back.slidePoints.front().value, 0.8, 0.03);
        EXPECT_NEAR (back.pressurePoints.back().value, 0.9, 0.03);
        EXPECT_TRUE (back.panPoints.empty()) << "pan does not come back";
    }
}

TEST_F (MidiImportTest, TheExtensionDecidesInAnyLetterCase)
{
    SKIP_WITHOUT_MIDO();

    const auto midi = write ("SONG.MID", { threeNotes() });
    EXPECT_EQ (readMpeOrMidiFile (midi).size(), 3u);

    // The MPE sketch is text with a note list, not a MIDI file. Taken for MIDI because of its
    // capital extension it would give no note, so the one note read back shows which reader was
    // chosen.
    const auto mpe = temp.getChildFile ("notes.MPE");
    ASSERT_TRUE (writeMpeSketchText (mpe, makeMpeSketchText ({ makeNote (61, 0.5, 1.0) }, {})));
    const auto notes = readMpeOrMidiFile (mpe);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 61);
}

TEST_F (MidiImportTest, AnMpeNoteWithoutLengthComesInAtTheShortestLengthAndRefusedNotesAreCounted)
{
    // A missing or zero length is mended to the note store's shortest note; a start or length that
    // is no number cannot be mended, and the message says how many such notes were left out.
    const auto file = temp.getChildFile ("hand_edited.mpe");
    // The first three notes survive: 60 as written, 62 and 64 raised to the shortest length. The
    // values 1e999 and -1e999 are too large for a double and become infinite, so 65 and 67 are
    // refused.
    ASSERT_TRUE (file.replaceWithText (R"({"notes":[
        {"noteNumber":60,"startBeat":0,"lengthBeats":1},
        {"noteNumber":62,"startBeat":1},
        {"noteNumber":64,"startBeat":2,"lengthBeats":0},
        {"noteNumber":65,"startBeat":1e999,"lengthBeats":1},
        {"noteNumber":67,"startBeat":3,"lengthBeats":-1e999}]})"));
    const auto allRefused = temp.getChildFile ("all_refused.mpe");
    ASSERT_TRUE (allRefused.replaceWithText (R"({"notes":[{"noteNumber":65,"startBeat":1e999,"lengthBeats":1}]})"));

    struct Case { bool merge; const char* title; };
    for (const auto& c : { Case { false, "Import" }, Case { true, "Merge" } })
    {
        NoteSequence sequence;
        ImportEditor editor (sequence);
        // The call succeeds although notes were left out, because at least one was brought in; the
        // loss is told only by the message. With nothing brought in, as in the second file below,
        // it returns false.
        EXPECT_TRUE (c.merge ? editor.commands.mergeFile (file) : editor.commands.importFile (file));

        const auto notes = sequence.getNotes();
        ASSERT_EQ (notes.size(), 3u) << c.title;
        EXPECT_EQ (notes[1].noteNumber, 62);
        EXPECT_DOUBLE_EQ (notes[1].lengthBeats, NoteData::minLengthBeats);
        EXPECT_EQ (notes[2].noteNumber, 64);
        EXPECT_DOUBLE_EQ (notes[2].lengthBeats, NoteData::minLengthBeats);

        ASSERT_EQ (editor.messages.all.size(), 1u) << c.title << ": the two refused notes went silently";
        EXPECT_EQ (editor.messages.all[0].title, c.title);
        EXPECT_TRUE (editor.messages.all[0].text.contains ("2 note(s)")) << editor.messages.all[0].text;

        NoteSequence untouched;
        ImportEditor nothingRead (untouched);
        EXPECT_FALSE (c.merge ? nothingRead.commands.mergeFile (allRefused) : nothingRead.commands.importFile (allRefused));
        ASSERT_EQ (nothingRead.messages.all.size(), 1u);
        EXPECT_TRUE (nothingRead.messages.all[0].text.startsWith ("No notes found in: all_refused.mpe"));
        // The count of refused notes must follow even when no note is left, so the musician learns
        // that the file had notes and why none arrived.
        EXPECT_TRUE (nothingRead.messages.all[0].text.contains ("1 note(s)")) << nothingRead.messages.all[0].text;
    }

    // The drop preview shows the notes the import brings, the mended ones among them.
    const auto preview = readDropPreviewJson (file);
    ASSERT_EQ (preview.size(), 3u);
    EXPECT_DOUBLE_EQ (preview[1].lengthBeats, NoteData::minLengthBeats);
}

namespace
{
    using MidiFileBytes::midiBytes;
    using MidiFileBytes::repeatedNoteOns;

    /** `count` notes of a quarter each (96 ticks), ended by the end-of-track event. */
    juce::MemoryBlock quarterNotes (int count)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < count; ++i)
        {
            // Each note takes eight bytes and the closing event four, so 20 notes make 20 x 8 + 4
            // = 164 bytes; the sizes worked out in the next test depend on that. The pitch runs
            // from 60 to 71 and starts over, and each note ends before the next begins.
            const juce::uint8 note[] = { 0x00, 0x90, (juce::uint8) (60 + i % 12), 0x64, 0x60, 0x80, (juce::uint8) (60 + i % 12), 0x40 };
            out.write (note, sizeof (note));
        }
        const juce::uint8 end[] = { 0x00, 0xff, 0x2f, 0x00 };
        out.write (end, sizeof (end));
        return out.getMemoryBlock();
    }
}

TEST_F (MidiImportTest, AMidiFileRefusedForAReasonSaysWhyOnTheLineAfterTheName)
{
    // Each gave only "No notes found in: <name>"; the reader knew why and now says it.
    const auto cutAt = [] (const juce::MemoryBlock& bytes, size_t size) { return juce::MemoryBlock (bytes.getData(), size); };

    // Over the event budget: a 3 MB track of 1,000,001 note-ons.
    const auto dense = repeatedNoteOns (MidiImportFormat::kMaxEvents + 1);

    const auto whole = midiBytes ({ quarterNotes (20), quarterNotes (20) });   // 14 + 2 x (8 + 164) bytes
    ASSERT_EQ (whole.getSize(), 358u);
    // The second track's chunk begins at 14 + 172 = 186 and its data at 194, so byte 322 falls
    // among its notes. 358 - 322 = 36 bytes are missing, the number the message has to give.
    const auto cutShort = cutAt (whole, 322);                                  // 90 %: 36 bytes of track 2 missing

    // A track that says it is 1000 bytes longer than it is; its events end with the end-of-track event.
    auto overstated = midiBytes ({ quarterNotes (20) });
    const auto declared = (juce::uint32) (164 + 1000);
    const juce::uint8 length[] = { (juce::uint8) (declared >> 24), (juce::uint8) (declared >> 16), (juce::uint8) (declared >> 8), (juce::uint8) declared };
    // The length field follows the 14 bytes of the file header and the four letters of the chunk
    // name, hence offset 18. The value is stored with its highest byte first, as the shifts above
    // arrange it.
    overstated.copyFrom (length, 18, 4);

    struct Case { const char* name; juce::MemoryBlock bytes; juce::String reason; };
    // The counts in the messages follow from the fixtures: 1,000,001 note-ons and the end-of-track
    // event make 1000002 events, one note over the limit makes 250001, and the four letters
    // appended to the whole file are the 4 bytes that follow its last track. The cut at 10 bytes
    // stays inside the 14-byte header.
    const Case cases[] = {
        { "dense.mid", midiBytes ({ dense }, 0), "The file holds 1000002 events, more than the 1000000 the reader takes" },
        // Within the event budget, but its notes would take gigabytes in the sketch.
        { "many.mid", midiBytes ({ repeatedNoteOns (MidiImportFormat::kMaxNotes + 1) }, 0),
          "The file holds 250001 notes, more than the 250000 the reader takes" },
        { "cut.mid", cutShort, "The file is cut short at byte 322, inside track 2 of 2 (36 bytes of it are missing)" },
        { "long.mid", overstated, "The length of track 1 of 1 runs 1000 bytes past the end of the file" },
        { "bare.mid", cutAt (whole, 10), "The file is cut short at byte 10, inside its header" },
        { "trailing.mid", [&] { auto b = whole; b.append ("junk", 4); return b; }(), "4 bytes follow the last of the file's 2 tracks" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = temp.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        // The plain reader gives only an empty list for a refused file; the reason reaches the
        // musician through the commands below.
        ASSERT_TRUE (readMpeOrMidiFile (file).empty());

        for (const bool merge : { false, true })
        {
            NoteSequence sequence;
            // Import replaces the store's notes, so this one has to survive to show that the file
            // was refused before anything was cleared.
            sequence.addNote (makeNote (50, 0.0, 1.0));
            ImportEditor editor (sequence);
            EXPECT_FALSE (merge ? editor.commands.mergeFile (file) : editor.commands.importFile (file));
            ASSERT_EQ (editor.messages.all.size(), 1u);
            EXPECT_EQ (editor.messages.all[0].title, merge ? "Merge" : "Import");
            EXPECT_EQ (editor.messages.all[0].text, "No notes found in: " + file.getFileName() + "\n" + c.reason + ".");
            EXPECT_EQ (sequence.getNoteCount(), 1);
            EXPECT_FALSE (sequence.canUndo());
        }
    }

    // The whole file still reads: the reasons name only what is wrong.
    const auto file = temp.getChildFile ("whole.mid");
    ASSERT_TRUE (file.replaceWithData (whole.getData(), whole.getSize()));
    EXPECT_EQ (readMpeOrMidiFile (file).size(), 40u);

    // As many notes as the reader takes are read.
    const auto most = temp.getChildFile ("most.mid");
    // Exactly the limit, one note fewer than many.mid above; together the two files pin the bound
    // as inclusive.
    const auto mostBytes = midiBytes ({ repeatedNoteOns (MidiImportFormat::kMaxNotes) }, 0);
    ASSERT_TRUE (most.replaceWithData (mostBytes.getData(), mostBytes.getSize()));
    juce::MidiFile read;
    juce::String refusal;
    EXPECT_TRUE (readMidiFileWithinBudget (most, read, refusal)) << refusal;
}

TEST_F (MidiImportTest, MpeNumbersMustBeNumbersAndImportMergeAndTheDropApplyTheSameBounds)
{
    // Text in a number field made a note at beat 0 or of the shortest length, counted as read; a
    // length of 1e-300 stayed below the shortest note; a note at beat 2,000,000 came in through
    // Import and Merge although the drop refused it.
    const auto file = temp.getChildFile ("hand_made.mpe");
    // Notes 61, 62, 63, 64 and 65 each hold text or a truth value where a number belongs, and that
    // makes the 5 unreadable ones. A quoted "63" is refused too and not converted. Note 67 would
    // end at beat 2,000,001 and is the one that ends too late.
    ASSERT_TRUE (file.replaceWithText (R"({"notes":[
        {"noteNumber":60,"startBeat":1,"lengthBeats":1},
        {"noteNumber":61,"startBeat":"x","lengthBeats":1},
        {"noteNumber":62,"startBeat":2,"lengthBeats":"abc"},
        {"noteNumber":"63","startBeat":3,"lengthBeats":1},
        {"noteNumber":64,"startBeat":4,"lengthBeats":1,"velocity":"loud"},
        {"noteNumber":65,"startBeat":5,"lengthBeats":true},
        {"noteNumber":66,"startBeat":6,"lengthBeats":1e-300},
        {"noteNumber":67,"startBeat":2000000,"lengthBeats":1},
        {"noteNumber":68,"startBeat":999999,"lengthBeats":1}]})"));

    const auto read = readMpeSketchFile (file);
    ASSERT_EQ (read.notes.size(), 3u);
    EXPECT_EQ (read.skippedNotes, 6);
    // The late note is counted in the total of 6 as well, so this number is a part of it and must
    // not be added to it.
    EXPECT_EQ (read.notesEndingTooLate, 1);
    EXPECT_EQ (read.notes[0].noteNumber, 60);
    EXPECT_EQ (read.notes[1].noteNumber, 66);
    EXPECT_DOUBLE_EQ (read.notes[1].lengthBeats, NoteData::minLengthBeats) << "a positive length below the shortest is raised to it";
    EXPECT_EQ (read.notes[2].noteNumber, 68) << "a note ending exactly at beat 1,000,000 is kept";
    const juce::String skipped = "6 note(s) skipped - 5 not readable (a start, length or other value that is no number); 1 ending past beat 1000000";
    EXPECT_EQ (read.describeSkippedNotes(), skipped);

    for (const bool merge : { false, true })
    {
        NoteSequence sequence;
        ImportEditor editor (sequence);
        EXPECT_TRUE (merge ? editor.commands.mergeFile (file) : editor.commands.importFile (file));
        std::vector<int> numbers;
        for (const auto& note : sequence.getNotes())
            numbers.push_back (note.noteNumber);
        EXPECT_EQ (numbers, (std::vector<int> { 60, 66, 68 }));
        ASSERT_EQ (editor.messages.all.size(), 1u);
        // The commands reuse the reader's own description of the skipped notes, so the wording is
        // the same for import and merge and matches the string checked above.
        EXPECT_EQ (editor.messages.all[0].text, "3 note(s) of hand_made.mpe were brought in; " + skipped + ".");
    }

    // The drop's preview shows what the drop adds: the same three notes, the earliest at beat 0.
    const auto preview = readDropPreviewJson (file);
    ASSERT_EQ (preview.size(), 3u);
    EXPECT_EQ (preview[2].noteNumber, 68);
    // The preview moves all notes so that the earliest, at beat 1, lands on 0; note 68 therefore
    // goes from 999999 to 999998. The late note is tested at its place in the file, before this
    // shift.
    EXPECT_DOUBLE_EQ (preview[2].startBeat, 999998.0);

    // A file that is no such object says which.
    struct Case { const char* text; const char* reason; };
    // Both texts are valid JSON, so these reasons concern the shape of the content and not its
    // syntax.
    const Case cases[] = {
        { "[1, 2]", "The file holds no JSON object" },
        { R"({"notes": 3})", "The file holds no \"notes\" list" },
    };
    for (const auto& c : cases)
    {
        const auto odd = temp.getChildFile ("odd.mpe");
        ASSERT_TRUE (odd.replaceWithText (c.text));
        NoteSequence sequence;
        ImportEditor editor (sequence);
        EXPECT_FALSE (editor.commands.importFile (odd));
        ASSERT_EQ (editor.messages.all.size(), 1u);
        EXPECT_EQ (editor.messages.all[0].text, juce::String ("No notes found in: odd.mpe\n") + c.reason + ".");
    }
}

namespace
{
    /** Numbers spelled as text, a number too large for a double, starts before beat 0, a
        negative length, a note ending exactly at the latest end and one just past it. */
    const char* const kHostileNumbers = R"({"notes":[
        {"noteNumber":60,"startBeat":0,"lengthBeats":1},
        {"noteNumber":61,"startBeat":"NaN","lengthBeats":1},
        {"noteNumber":62,"startBeat":1,"lengthBeats":"Infinity"},
        {"noteNumber":63,"startBeat":"-Infinity","lengthBeats":1},
        {"noteNumber":64,"startBeat":1e400,"lengthBeats":1},
        {"noteNumber":65,"startBeat":-1e300,"lengthBeats":1},
        {"noteNumber":66,"startBeat":-0.5,"lengthBeats":1},
        {"noteNumber":67,"startBeat":2,"lengthBeats":-3},
        {"noteNumber":68,"startBeat":999999,"lengthBeats":1},
        {"noteNumber":69,"startBeat":999999,"lengthBeats":1.5}]})";
}

TEST_F (MidiImportTest, MpeNumbersSpelledAsTextAndNotesBeforeBeatZeroAreLeftOutAndSaid)
{
    // A note at beat -1e300 came in through Import and Merge before the sketch's start, and
    // stretched a drop to beat 1e300.
    const auto file = temp.getChildFile ("hostile_numbers.mpe");
    ASSERT_TRUE (file.replaceWithText (kHostileNumbers));

    // Notes 61, 62 and 63 spell their numbers as text and 64 overflows a double, which makes 4
    // unreadable. Notes 65 and 66 start before beat 0, and 69 ends at 999999 + 1.5 = 1000000.5.
    // That leaves 60, 67 and 68.
    const auto read = readMpeSketchFile (file);
    std::vector<int> numbers;
    for (const auto& note : read.notes)
        numbers.push_back (note.noteNumber);
    EXPECT_EQ (numbers, (std::vector<int> { 60, 67, 68 }));
    // A plain condition instead of an ASSERT guards the indexing, so the import and merge checks
    // further down still run when the count is wrong.
    if (read.notes.size() == 3u)
    {
        EXPECT_DOUBLE_EQ (read.notes[1].lengthBeats, NoteData::minLengthBeats) << "a negative length becomes the shortest";
        EXPECT_DOUBLE_EQ (read.notes[2].endBeat(), MpeSketchFormat::kLatestNoteEndBeats) << "a note ending at the latest end is kept";
    }
    const juce::String skipped = "7 note(s) skipped - 4 not readable (a start, length or other value that is no number); "
                                 "2 starting before beat 0; 1 ending past beat 1000000";
    EXPECT_EQ (read.describeSkippedNotes(), skipped);

    for (const bool merge : { false, true })
    {
        NoteSequence sequence;
        sequence.addNote (makeNote (50, 4.0, 1.0));
        ImportEditor editor (sequence);
        EXPECT_TRUE (merge ? editor.commands.mergeFile (file) : editor.commands.importFile (file));
        // Import drops the note that was there and ends with the file's 3; merge keeps it and ends
        // with 4.
        EXPECT_EQ (sequence.getNoteCount(), merge ? 4 : 3);
        for (const auto& note : sequence.getNotes())
        {
            EXPECT_GE (note.startBeat, 0.0) << note.noteNumber;
            // The bound is on a note's end and includes the limit itself, since note 68 ends
            // exactly there.
            EXPECT_LE (note.endBeat(), MpeSketchFormat::kLatestNoteEndBeats) << note.noteNumber;
        }
        ASSERT_EQ (editor.messages.all.size(), 1u);
        EXPECT_EQ (editor.messages.all[0].text, "3 note(s) of hostile_numbers.mpe were brought in; " + skipped + ".");
    }

    // NaN written bare is no JSON at all: the file is refused as a whole, with a short reason.
    const auto bare = temp.getChildFile ("bare_nan.mpe");
    // The parser fails on the bare word, so no single note can be skipped and counted as with the
    // quoted "NaN" above; the first failure takes the whole file.
    ASSERT_TRUE (bare.replaceWithText (R"({"notes":[{"noteNumber":60,"startBeat":NaN,"lengthBeats":1}]})"));
    NoteSequence sequence;
    ImportEditor editor (sequence);
    EXPECT_FALSE (editor.commands.importFile (bare));
    ASSERT_EQ (editor.messages.all.size(), 1u);
    EXPECT_TRUE (editor.messages.all[0].text.startsWith ("No notes found in: bare_nan.mpe\nThe file is not readable JSON (")) << editor.messages.all[0].text;
    EXPECT_EQ (sequence.getNoteCount(), 0);
}

TEST_F (MidiImportTest, AMidiFileThatNeverEndsIsReadOnlyUpToTheCap)
{
    // A pipe or a device given a ".mid" name reports a size of 0 and never ends; the reader took
    // all it gave.
    const auto file = temp.getChildFile ("endless.mid");
    // The pipe offers four times the size cap, so a reader that ignored the cap would go on well
    // past it.
    ScopedEndlessFile endless (file, 4 * MidiImportFormat::kMaxFileBytes);
    // Not a failure: where the platform or folder allows no named pipe there is nothing to test.
    if (! endless.isMade())
        GTEST_SKIP() << "no named pipe can be made in the temporary folder";

    NoteSequence sequence;
    ImportEditor editor (sequence);
    EXPECT_FALSE (editor.commands.importFile (file));
    // Stricter than the cap itself: at most 131072 bytes may leave the pipe, while the cap lets a
    // file of 3 MB through. The import must recognise the pipe and not read it up to the cap.
    EXPECT_LE (endless.bytesTaken(), 2 * 65536) << "a file of size 0 is read as such: a pipe's buffer at most";
    ASSERT_EQ (editor.messages.all.size(), 1u);
    EXPECT_EQ (editor.messages.all[0].text, "No notes found in: endless.mid\nIt is a named pipe, not a file.");
    EXPECT_EQ (sequence.getNoteCount(), 0);
}

TEST_F (MidiImportTest, AFileTheReaderTakesButGivesNoNoteSaysWhereItsTrackStops)
{
    // The reader stops a track at its first broken event and keeps what came before; these gave
    // "No notes found in: <name>" alone. Track data begins at byte 23 of each file.
    const auto fixtures = juce::File (GLIMMERODE_SOURCE_DIR).getChildFile ("tests/fixtures/hostile/midi");
    struct Case { const char* name; juce::String reason; };
    // Bytes are counted from 1: 14 of file header and 8 of chunk header put the first track byte
    // at 23, and an event after a one-byte time at 24. The length 268435455 is 0x0fffffff, the
    // largest that four length bytes can hold; with one byte left in the track, 268435454 are
    // lacking.
    const Case cases[] = {
        { "long_variable_length.mid",
          "The time of an event in track 1 of 1 at byte 23 is written in more than four bytes or cut off by the track's end; "
          "the track is read no further" },
        { "meta_length_past_end.mid",
          "A meta event in track 1 of 1 at byte 24 says it holds 268435455 bytes, 268435454 more than its track has left" },
        { "running_status_without_status.mid",
          "In track 1 of 1 at byte 24 data stands where an event should begin, with no status byte before it to repeat; "
          "the track is read no further" },
        { "sysex_past_end.mid",
          "A system-exclusive message in track 1 of 1 at byte 24 says it holds 268435455 bytes, 268435454 more than its track has left" },
    };
    for (const auto& c : cases)
    {
        const auto file = fixtures.getChildFile (c.name);
        ASSERT_TRUE (file.existsAsFile()) << c.name;
        for (const bool merge : { false, true })
        {
            NoteSequence sequence;
            ImportEditor editor (sequence);
            // These files are well-formed as far as their chunks go, so they pass the checks on
            // size and track length and fail only because no note came out.
            EXPECT_FALSE (merge ? editor.commands.mergeFile (file) : editor.commands.importFile (file));
            ASSERT_EQ (editor.messages.all.size(), 1u) << c.name;
            EXPECT_EQ (editor.messages.all[0].text, juce::String ("No notes found in: ") + c.name + "\n" + c.reason + ".");
        }
    }

    // A file of whole events without a note names what it lacks.
    const juce::uint8 onlyTempo[] = { 0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20, 0x00, 0xff, 0x2f, 0x00 };
    // The second note-on has no status byte of its own and repeats the one before. It is legal
    // here because a status precedes it, unlike in the third fixture above, and it has to be
    // counted for the message to say 2.
    const juce::uint8 twoOpen[] = { 0x00, 0x90, 0x3c, 0x40, 0x00, 0x3e, 0x40, 0x00, 0xff, 0x2f, 0x00 };
    const std::pair<const char*, const char*> whole[] = {
        { "tempo_only.mid", "It holds no note-on in any of its 2 track(s)" },
        { "two_open.mid", "None of its 2 note-ons has a note-off" },
    };
    const auto tempoTrack = juce::MemoryBlock (onlyTempo, sizeof (onlyTempo));
    const auto openTrack = juce::MemoryBlock (twoOpen, sizeof (twoOpen));
    for (const auto& [name, reason] : whole)
    {
        // The tempo track is written twice so that the message's track count differs from 1 and is
        // seen to come from the file.
        const auto bytes = juce::String (name) == "tempo_only.mid" ? midiBytes ({ tempoTrack, tempoTrack }) : midiBytes ({ openTrack });
        const auto file = temp.getChildFile (name);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        NoteSequence sequence;
        ImportEditor editor (sequence);
        EXPECT_FALSE (editor.commands.importFile (file));
        ASSERT_EQ (editor.messages.all.size(), 1u);
        EXPECT_EQ (editor.messages.all[0].text, juce::String ("No notes found in: ") + name + "\n" + reason + ".");
    }
}

TEST_F (MidiImportTest, NotesEndingPastTheLatestBeatAreLeftOutAndSaid)
{
    // 96 ticks a beat; a note-off 0x0fffffff ticks after its note-on ends near beat 2.8 million.
    const juce::uint8 shortNote[] = { 0x00, 0x90, 0x3c, 0x40, 0x60, 0x80, 0x3c, 0x00 };
    const juce::uint8 longNote[] = { 0x00, 0x90, 0x40, 0x40, 0xff, 0xff, 0xff, 0x7f, 0x80, 0x40, 0x00 };
    const juce::uint8 end[] = { 0x00, 0xff, 0x2f, 0x00 };
    // The pieces have different lengths, so each comes as a pointer with its size. The closing
    // event is added here once, after the last piece, and the pieces themselves must not contain
    // it.
    const auto track = [&end] (std::initializer_list<std::pair<const juce::uint8*, size_t>> parts)
    {
        juce::MemoryOutputStream out;
        for (const auto& [bytes, size] : parts)
            out.write (bytes, size);
        out.write (end, sizeof (end));
        return out.getMemoryBlock();
    };

    const auto mixed = temp.getChildFile ("mixed.mid");
    // The short note lasts one beat and the long one begins where it ends, at beat 1. 268435455 /
    // 96 is about 2,796,203 beats, far past the limit of 1,000,000, although the file itself is
    // only a few dozen bytes long.
    const auto mixedBytes = midiBytes ({ track ({ { shortNote, sizeof (shortNote) }, { longNote, sizeof (longNote) } }) }, 0);
    ASSERT_TRUE (mixed.replaceWithData (mixedBytes.getData(), mixedBytes.getSize()));
    const auto onlyLong = temp.getChildFile ("only_long.mid");
    const auto onlyLongBytes = midiBytes ({ track ({ { longNote, sizeof (longNote) } }) }, 0);
    ASSERT_TRUE (onlyLong.replaceWithData (onlyLongBytes.getData(), onlyLongBytes.getSize()));

    for (const bool merge : { false, true })
    {
        NoteSequence sequence;
        ImportEditor editor (sequence);
        // One note kept is enough for success, and the message then tells both what came in and
        // what was left out.
        EXPECT_TRUE (merge ? editor.commands.mergeFile (mixed) : editor.commands.importFile (mixed));
        ASSERT_EQ (sequence.getNoteCount(), 1);
        EXPECT_EQ (sequence.getNotes()[0].noteNumber, 60);
        ASSERT_EQ (editor.messages.all.size(), 1u);
        EXPECT_EQ (editor.messages.all[0].text, "1 note(s) of mixed.mid were brought in; 1 note(s) skipped - 1 ending past beat 1000000.");

        NoteSequence untouched;
        ImportEditor refused (untouched);
        // With only the long note in the file nothing is left to bring in, so the same skipped
        // count appears as the reason under the "No notes found" line and the store stays empty.
        EXPECT_FALSE (merge ? refused.commands.mergeFile (onlyLong) : refused.commands.importFile (onlyLong));
        EXPECT_EQ (untouched.getNoteCount(), 0);
        ASSERT_EQ (refused.messages.all.size(), 1u);
        EXPECT_EQ (refused.messages.all[0].text, "No notes found in: only_long.mid\n1 note(s) skipped - 1 ending past beat 1000000.");
    }
}
