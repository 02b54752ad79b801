// The notes a dragged MIDI or ".mpe" file would bring, for the roll's drop preview.
#include "FilesTestSupport.h"
#include "MidoMidiWriter.h"

#include "files/midi/DropPreviewReaders.h"

#include <gtest/gtest.h>

using namespace Mido;

class DropPreviewReadersTest : public FilesTest {};

TEST_F (DropPreviewReadersTest, MidiNoteBodiesStartAtBeatZero)
{
    SKIP_WITHOUT_MIDO();

    const auto file = temp.getChildFile ("late.mid");
    // Beat 8 onwards; the second note opens in one track and closes in another.
    ASSERT_TRUE (Mido::write (file, { { noteOn (3840, 1, 60, 90), bend (3900, 1, 0), noteOff (4320, 1, 60), noteOn (4800, 2, 64) },
                                      { noteOff (5280, 2, 64), noteOn (5280, 1, 70), noteOff (5282, 1, 70) } }));

    const auto notes = readDropPreviewMidi (file);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].noteNumber, 60);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 0.0);
    EXPECT_DOUBLE_EQ (notes[0].lengthBeats, 1.0);
    EXPECT_EQ (notes[0].velocity, 90);
    EXPECT_TRUE (notes[0].pitchPoints.empty()) << "no bend enters the preview";
    EXPECT_DOUBLE_EQ (notes[1].startBeat, 2.0);
    EXPECT_DOUBLE_EQ (notes[1].lengthBeats, 1.0);
    EXPECT_DOUBLE_EQ (notes[2].lengthBeats, 0.25);
}

TEST_F (DropPreviewReadersTest, MpeFilesPreviewTheNotesADropWouldAddWithPitchCurvesOnly)
{
    const auto file = temp.getChildFile ("preview.mpe");
    ASSERT_TRUE (file.replaceWithText (R"({"format":"Glimmerode-MPE","notes":[
        {"noteNumber":62,"startBeat":5,"lengthBeats":2,"velocity":70,"releaseVelocity":3,"ghosted":true,
         "pitchPoints":[{"time":0,"pitchOffset":0},{"time":1,"pitchOffset":-2,"handleInX":-0.1}],
         "pressurePoints":[{"t":0,"v":0.1}]},
        {"noteNumber":60,"startBeat":4.5,"lengthBeats":0.5},
        {"noteNumber":30,"startBeat":1},
        {"noteNumber":31,"startBeat":1,"lengthBeats":0},
        {"noteNumber":32,"startBeat":1,"lengthBeats":1e308},
        7]})"));

    // Notes ending past a million beats are not imported by a drop, so they are not previewed
    // either; notes without length come in at the shortest length, so they are, and the earliest
    // previewed notes are the two at beat 1.
    const auto notes = readDropPreviewJson (file);
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_EQ (notes[0].noteNumber, 62);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 4.0);
    EXPECT_EQ (notes[0].velocity, 70);
    ASSERT_EQ (notes[0].pitchPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (notes[0].pitchPoints[1].value, -2.0);
    EXPECT_DOUBLE_EQ (notes[0].pitchPoints[1].handleInX, -0.1);
    EXPECT_TRUE (notes[0].pressurePoints.empty());
    EXPECT_EQ (notes[0].releaseVelocity, 64);
    EXPECT_FALSE (notes[0].ghosted);
    EXPECT_EQ (notes[1].noteNumber, 60);
    EXPECT_DOUBLE_EQ (notes[1].startBeat, 3.5);
    EXPECT_DOUBLE_EQ (notes[1].lengthBeats, 0.5);
    EXPECT_EQ (notes[1].velocity, 100);
    for (size_t i : { 2u, 3u })
    {
        EXPECT_EQ (notes[i].noteNumber, (int) (28 + i));
        EXPECT_DOUBLE_EQ (notes[i].startBeat, 0.0);
        EXPECT_DOUBLE_EQ (notes[i].lengthBeats, NoteData::minLengthBeats);
    }
}

TEST_F (DropPreviewReadersTest, UnreadableFilesPreviewNothing)
{
    const auto text = temp.getChildFile ("text.mid");
    ASSERT_TRUE (text.replaceWithText ("not a MIDI file"));
    const auto array = temp.getChildFile ("array.mpe");
    ASSERT_TRUE (array.replaceWithText ("[1,2,3]"));

    for (const auto& file : { text, array, temp.getChildFile ("missing.mid"), temp.getChildFile ("missing.mpe") })
    {
        EXPECT_TRUE (readDropPreviewMidi (file).empty()) << file.getFileName();
        EXPECT_TRUE (readDropPreviewJson (file).empty()) << file.getFileName();
    }
}
