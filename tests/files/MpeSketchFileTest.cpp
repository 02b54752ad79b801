/*
 * Checks the text file that holds a sketch's notes and curves, in both directions. One test sends
 * notes from a processor through the export command and reads them back; others look at the
 * written JSON itself, feed the reader hand-made or broken text, and make a write fail. The reader
 * mends values out of range, refuses and counts entries it cannot use, and returns no notes for
 * text that is no sketch. ScriptedChooser and RecordedMessages take the place of the file dialog
 * and the message boxes, so a test can pick a path and inspect what was reported.
 */
#include "FilesTestSupport.h"

#include "files/midi/MidiExportCommands.h"
#include "files/midi/MpeSketchFile.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>

namespace
{
    PitchPoint handled (double t, double v, double hix, double hiy, double hox, double hoy, bool broken)
    {
        PitchPoint p (t, v);
        p.handleInX = hix;
        p.handleInY = hiy;
        p.handleOutX = hox;
        p.handleOutY = hoy;
        p.handlesBroken = broken;
        return p;
    }

    // The size assertion leaves only this helper, not the calling test, but it keeps the loop from
    // reading past the shorter curve.
    void expectSameCurve (const std::vector<PitchPoint>& read, const std::vector<PitchPoint>& written, const char* what)
    {
        ASSERT_EQ (read.size(), written.size()) << what;
        for (size_t i = 0; i < read.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (read[i].time, written[i].time) << what << " " << i;
            EXPECT_DOUBLE_EQ (read[i].value, written[i].value) << what << " " << i;
            EXPECT_DOUBLE_EQ (read[i].handleInX, written[i].handleInX) << what << " " << i;
            EXPECT_DOUBLE_EQ (read[i].handleInY, written[i].handleInY) << what << " " << i;
            EXPECT_DOUBLE_EQ (read[i].handleOutX, written[i].handleOutX) << what << " " << i;
            EXPECT_DOUBLE_EQ (read[i].handleOutY, written[i].handleOutY) << what << " " << i;
            EXPECT_EQ (read[i].handlesBroken, written[i].handlesBroken) << what << " " << i;
            // No origin is taken from the file, so a point that was read must not carry one.
            EXPECT_FALSE (read[i].origin);
        }
    }

    // Values that would show a loss: 1/3 and a 16-digit time need full double precision, while
    // keys 0 and 127, velocities 1 and 127 and release velocity 0 stand at the ends of their
    // ranges. slideEdited stays false beside two set flags, so a mix-up of the three would be
    // noticed.
    std::vector<NoteData> sketchNotes()
    {
        auto bent = makeNote (61, 0.125, 1.0 / 3.0, 101);
        bent.releaseVelocity = 17;
        bent.pitchPoints = { handled (0.0, 0.0, 0.0, 0.0, 0.1, 0.3, false),
                             handled (0.6180339887498949, -1.75, -0.05, 0.2, 0.07, -0.4, true),
                             handled (1.0, 2.5, 0.0, 0.0, 0.0, 0.0, false) };
        // The first point has its broken flag set but no handle, a state the file does not keep.
        // That is why the round-trip test checks pressure on its own.
        bent.pressurePoints = { handled (0.0, 0.2, 0.0, 0.0, 0.0, 0.0, true),
                                handled (0.5, 0.9, -0.1, 0.05, 0.1, -0.05, true), PitchPoint (1.0, 0.3) };
        bent.slidePoints = curve ({ { 0.0, 0.1 }, { 1.0, 0.8 } });
        bent.panPoints = curve ({ { 0.25, 0.0 } });
        bent.pressureEdited = true;
        bent.panEdited = true;

        auto ghost = makeNote (0, 7.5, 2.0, 1);
        ghost.ghosted = true;
        ghost.releaseVelocity = 0;

        return { bent, makeNote (127, 1234.0625, 0.015625, 127), ghost };
    }
}

class MpeSketchFile : public FilesTest {};

TEST_F (MpeSketchFile, ExportedAndImportedAgainGivesTheSameNotesAndCurves)
{
    GlimmerodeAudioProcessor processor;
    for (const auto& note : sketchNotes())
        processor.getNoteSequence().addNote (note);
    // The read notes are compared with what the sequence holds after adding, not with
    // sketchNotes(), so any order or change the sequence applies does not count as a loss in the
    // file.
    const auto stored = processor.getNoteSequence().getNotes();

    ScriptedChooser chooser;
    RecordedMessages messages;
    MidiExportCommands commands (processor, chooser, messages);
    commands.launchExportMpeFileChooser();
    EXPECT_EQ (chooser.lastRequest().title, "Export MPE File");
    EXPECT_EQ (chooser.lastRequest().patterns, "*.mpe");
    // The name is given with the wrong ending on purpose: the export must replace .mid with .mpe,
    // and the file is looked for under the new name only.
    chooser.choose (documents.getChildFile ("phrase.mid"));

    const auto written = documents.getChildFile ("phrase.mpe");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_TRUE (messages.all.empty());

    const auto read = readMpeSketchFile (written);
    EXPECT_EQ (read.skippedNotes, 0);
    // Stops here on a different count, since the loop indexes both lists by the same number.
    ASSERT_EQ (read.notes.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
    {
        const auto& a = read.notes[i];
        const auto& b = stored[i];
        EXPECT_EQ (a.noteNumber, b.noteNumber);
        EXPECT_DOUBLE_EQ (a.startBeat, b.startBeat);
        EXPECT_DOUBLE_EQ (a.lengthBeats, b.lengthBeats);
        EXPECT_EQ (a.velocity, b.velocity);
        EXPECT_EQ (a.releaseVelocity, b.releaseVelocity);
        EXPECT_EQ (a.ghosted, b.ghosted);
        EXPECT_EQ (a.pressureEdited, b.pressureEdited);
        EXPECT_EQ (a.slideEdited, b.slideEdited);
        EXPECT_EQ (a.panEdited, b.panEdited);
        expectSameCurve (a.pitchPoints, b.pitchPoints, "pitch");
        expectSameCurve (a.slidePoints, b.slidePoints, "slide");
        expectSameCurve (a.panPoints, b.panPoints, "pan");
    }

    // Expression points keep their handles only while a handle is set; the broken flag travels with them.
    const auto& pressure = read.notes[0].pressurePoints;
    ASSERT_EQ (pressure.size(), 3u);
    EXPECT_FALSE (pressure[0].handlesBroken) << "a point without handles is written as time and value alone";
    EXPECT_TRUE (pressure[1].handlesBroken);
    EXPECT_DOUBLE_EQ (pressure[1].handleInY, 0.05);
}

TEST_F (MpeSketchFile, WritesOneLineWithTheLoopValuesAndOnlyTheCurvesANoteHas)
{
    auto plain = makeNote (60, 0.0, 1.0);
    plain.ghosted = false;
    auto withBrokenFlagOnly = makeNote (62, 1.0, 1.0);
    // A broken flag alone is not worth writing: with all four handle values at 0, the flag is
    // dropped with them.
    withBrokenFlagOnly.slidePoints = { handled (0.0, 0.5, 0.0, 0.0, 0.0, 0.0, true) };

    // The braces hold the loop values: end beat 16, end set by hand, and a count of 3.
    const auto text = makeMpeSketchText ({ plain, withBrokenFlagOnly }, { 16.0, true, 3.0 });
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // Fixes the order and spacing of the first keys as plain text. What follows is parsed as JSON,
    // so its layout is left open.
    EXPECT_TRUE (text.startsWith ("{\"format\": \"Glimmerode-MPE\", \"version\": 2, \"loopEndBeat\": 16")) << text;

    const auto parsed = juce::JSON::parse (text);
    EXPECT_EQ ((bool) parsed["loopEndManual"], true);
    EXPECT_DOUBLE_EQ ((double) parsed["loopCount"], 3.0);

    const auto first = parsed["notes"][0];
    EXPECT_FALSE (first.hasProperty ("ghosted"));
    EXPECT_TRUE (first["pitchPoints"].isArray());
    // pitchPoints is written even when empty, while the other curves, the edited flags and a false
    // ghosted are left out altogether.
    EXPECT_EQ (first["pitchPoints"].size(), 0);
    for (const auto* absent : { "pressurePoints", "slidePoints", "panPoints", "prEd", "slEd", "paEd" })
        EXPECT_FALSE (first.hasProperty (absent)) << absent;

    const auto slidePoint = parsed["notes"][1]["slidePoints"][0];
    for (const auto* absent : { "hix", "hiy", "hox", "hoy", "broken" })
        EXPECT_FALSE (slidePoint.hasProperty (absent)) << absent;

    // With no notes the list is still there and empty, and nothing comes after it in the document.
    EXPECT_EQ (makeMpeSketchText ({}, {}).fromFirstOccurrenceOf ("\"notes\":", false, false).trim(), "[]}");
}

TEST_F (MpeSketchFile, ReadingAHandEditedFileKeepsEveryNotePlayableAndCountsWhatItRefused)
{
    // Ten entries, of which seven are kept. Refused are the bare string and the two with 1e999,
    // which is too large for a double and becomes infinite. Results therefore keep the entries'
    // indexes up to 5, and index 6 is the 1e30 note. The foreign format name and version do not
    // stop the reading.
    const auto result = readMpeSketchText (R"({"format": "other", "version": 9, "notes": [
        {"noteNumber": 200, "startBeat": 1, "lengthBeats": 0.5},
        {"noteNumber": -4, "startBeat": 2, "lengthBeats": 0.5, "velocity": 400, "releaseVelocity": -3},
        {"noteNumber": 60.9, "startBeat": 3, "lengthBeats": 1,
         "pitchPoints": [{"time": 1.5, "pitchOffset": 2}, {"time": -0.5, "pitchOffset": -1}, 7, {"time": 0.5, "pitchOffset": 0}],
         "pressurePoints": [{"t": 0.9, "v": 0.1}, {"t": 0.1, "v": 0.2, "hix": 0.01}]},
        {"noteNumber": 64, "startBeat": 4},
        {"noteNumber": 64, "startBeat": 4, "lengthBeats": 0},
        {"noteNumber": 64, "startBeat": 4, "lengthBeats": -2},
        "not a note",
        {"noteNumber": 1e30, "startBeat": 5, "lengthBeats": 1e-3},
        {"noteNumber": 64, "startBeat": -1e999, "lengthBeats": 1},
        {"noteNumber": 64, "startBeat": 4, "lengthBeats": 1e999}
    ]})");

    // A missing, zero, negative or too short length is mended to the shortest note; what is no
    // number, or no note at all, is refused and counted.
    ASSERT_EQ (result.notes.size(), 7u);
    EXPECT_EQ (result.skippedNotes, 3);
    EXPECT_TRUE (result.describeSkippedNotes().startsWith ("3 note(s) skipped"));
    // Index 3 has no length, 4 has zero and 5 has -2. All three end up the same, with key and
    // start untouched.
    for (size_t i : { 3u, 4u, 5u })
    {
        EXPECT_EQ (result.notes[i].noteNumber, 64) << i;
        EXPECT_DOUBLE_EQ (result.notes[i].startBeat, 4.0) << i;
        EXPECT_DOUBLE_EQ (result.notes[i].lengthBeats, NoteData::minLengthBeats) << i;
    }
    EXPECT_DOUBLE_EQ (result.notes[6].lengthBeats, NoteData::minLengthBeats) << "a positive length below the shortest is raised to it";

    // Keys and velocities are held within 0 to 127: 200 becomes 127, -4 becomes 0, velocity 400
    // becomes 127 and release velocity -3 becomes 0.
    EXPECT_EQ (result.notes[0].noteNumber, 127);
    EXPECT_EQ (result.notes[0].velocity, 100) << "missing velocity keeps the default";
    EXPECT_EQ (result.notes[0].releaseVelocity, 64);
    EXPECT_EQ (result.notes[1].noteNumber, 0);
    EXPECT_EQ (result.notes[1].velocity, 127);
    EXPECT_EQ (result.notes[1].releaseVelocity, 0);
    EXPECT_EQ (result.notes[2].noteNumber, 60) << "a fraction is cut toward zero";
    // 1e30 fits no int, and casting it directly would be undefined, so the limit has to be applied
    // while it is still a double.
    EXPECT_EQ (result.notes[6].noteNumber, 127);

    // The stray 7 is dropped without adding to skippedNotes, which counts notes alone. The other
    // times are limited to 0..1 and sorted: 1.5, -0.5, 0.5 become 0, 0.5, 1, each with its own
    // value.
    const auto& pitch = result.notes[2].pitchPoints;
    ASSERT_EQ (pitch.size(), 3u);
    EXPECT_EQ (pitch[0].time, 0.0);
    EXPECT_EQ (pitch[0].value, -1.0);
    EXPECT_EQ (pitch[1].time, 0.5);
    EXPECT_EQ (pitch[2].time, 1.0);
    EXPECT_EQ (pitch[2].value, 2.0);

    // Expression points use the short keys t and v where pitch points use time and pitchOffset.
    // The handle must move with its point when the two are sorted.
    const auto& pressure = result.notes[2].pressurePoints;
    ASSERT_EQ (pressure.size(), 2u);
    EXPECT_EQ (pressure[0].time, 0.1);
    EXPECT_EQ (pressure[0].handleInX, 0.01);
    EXPECT_EQ (pressure[1].time, 0.9);
}

TEST_F (MpeSketchFile, ReadsNoNotesFromTextThatIsNoSketch)
{
    // Covers empty text, broken JSON, a list at the top, notes that are no list, no notes key and
    // an empty list. None of them counts as a skipped note, since no entry was ever looked at.
    for (const auto* text : { "", "garbage {", "[1, 2]", "{\"notes\": 4}", "{\"other\": []}", "{\"notes\": []}" })
    {
        const auto result = readMpeSketchText (text);
        EXPECT_TRUE (result.notes.empty()) << text;
        EXPECT_EQ (result.skippedNotes, 0) << text;
    }
    EXPECT_TRUE (readMpeSketchFile (documents.getChildFile ("missing.mpe")).notes.empty());
}

TEST_F (MpeSketchFile, TheExportKeepsAnUpperCaseEndingAndReportsAFailedWrite)
{
    GlimmerodeAudioProcessor processor;
    processor.getNoteSequence().addNote (makeNote (60, 0.0, 1.0));
    ScriptedChooser chooser;
    RecordedMessages messages;
    MidiExportCommands commands (processor, chooser, messages);

    // Calls the write directly, without the chooser. An ending that differs only in case must be
    // kept, not replaced or doubled.
    EXPECT_TRUE (commands.writeMpeSketchFile (documents.getChildFile ("LOUD.MPE")));
    EXPECT_TRUE (documents.getChildFile ("LOUD.MPE").existsAsFile());
    // A successful export also remembers its folder in the settings.
    EXPECT_EQ (UserSettings::instance().getMidiDirectory(), documents);

    // A plain file cannot hold another file, so a path below it fails for any user, even one whom
    // folder permissions would not stop.
    const auto blocker = documents.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder would be"));
    EXPECT_FALSE (commands.writeMpeSketchFile (blocker.getChildFile ("x.mpe")));
    // Exactly one message in all, which also shows that the successful write above reported
    // nothing.
    ASSERT_EQ (messages.all.size(), 1u);
    EXPECT_EQ (messages.all[0].kind, "warn");
    EXPECT_EQ (messages.all[0].title, "Export MPE Sketch");
    EXPECT_EQ (messages.all[0].text, "Glimmerode could not write the selected file. Check the folder permissions and free space.\n"
                                     "A file named blocker stands where the folder should be.");
}
