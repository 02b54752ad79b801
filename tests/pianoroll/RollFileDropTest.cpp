// A MIDI or ".mpe" file dragged over the roll previews its notes and lands where it is dropped,
// moved by whole octaves to the row under the mouse, as one undo step.
#include "RollTestSupport.h"
#include "files/MidoMidiWriter.h"
#include "files/midi/MpeSketchFile.h"
#include "settings/RedirectedFolders.h"
#include "GifWriter.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "pianoroll/core/RollDropPreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

namespace
{
    class DropRoll : public ProbeRoll
    {
    public:
        using ProbeRoll::ProbeRoll;
    using PianoRollEditor::fileDrop;
    using PianoRollEditor::imageOverlay;
    };
}

class RollFileDropTest : public RedirectedFolders
{
protected:
    RollFixture<DropRoll> fixture;
    juce::uint32 clock = 5000;

    /** A point inside the row of the note, just right of the beat's line. */
    juce::Point<int> at (double beat, int note)
    {
        auto& roll = *fixture.roll;
        return { (int) roll.beatToX (beat) + 2, (int) (RollCoordinateSteps { roll }.pitchToY (note) + RollCoordinateSteps { roll }.getKeyHeight() / 2.0f) };
    }

    /** Drags the files over the row of note 62 at the beat and drops them there: the preview and
        the drop both hold note 64 alone, placed at the beat and not moved by an octave. */
    void expectOnlyNote64PreviewedAndDroppedAt (const juce::StringArray& files, double beat)
    {
        auto& roll = *fixture.roll;
        const auto over62 = at (beat, 62);
        roll.fileDragEnter (files, over62.x, over62.y);
        ASSERT_EQ (roll.fileDrop->dropPreview.notes.size(), 1u) << "the preview shows what the drop places";
        EXPECT_EQ (roll.fileDrop->dropPreview.notes[0].noteNumber, 64);
        EXPECT_EQ (roll.fileDrop->dropPreview.notes[0].startBeat, 0.0);
        EXPECT_EQ (roll.fileDrop->dropPreview.lowestNote, 64);
        EXPECT_EQ (roll.fileDrop->dropPreview.transpose, 0) << "62 and 64 share octave 5";

        roll.filesDropped (files, over62.x, over62.y);
        const auto notes = fixture.sequence.getNotes();
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0].noteNumber, 64);
        EXPECT_DOUBLE_EQ (notes[0].startBeat, beat);
    }
};

TEST_F (RollFileDropTest, AMidiFileLandsAtTheDropWithItsLowestNoteInTheRowsOctave)
{
    SKIP_WITHOUT_MIDO();

    const auto file = documents.getChildFile ("bass.mid");
    ASSERT_TRUE (Mido::write (file, { { Mido::noteOn (960, 1, 36), Mido::noteOff (1440, 1, 36), Mido::bend (1000, 1, 16383), Mido::bend (1430, 1, 8192),
                                        Mido::noteOn (1440, 1, 43), Mido::noteOff (1920, 1, 43) } }));
    auto& roll = *fixture.roll;
    const juce::StringArray files { documents.getChildFile ("a.txt").getFullPathName(), file.getFullPathName() };
    ASSERT_TRUE (roll.isInterestedInFileDrag (files));
    EXPECT_FALSE (roll.isInterestedInFileDrag ({ "a.txt" }));

    const auto over62 = at (4.0, 62);
    roll.fileDragEnter (files, over62.x, over62.y);
    ASSERT_TRUE (roll.fileDrop->dropPreview.hasNotes);
    EXPECT_EQ (roll.fileDrop->dropPreview.notes.size(), 2u);
    EXPECT_EQ (roll.fileDrop->dropPreview.notes[0].startBeat, 0.0);
    EXPECT_EQ (roll.fileDrop->dropPreview.startBeat, 4.0);
    EXPECT_EQ (roll.fileDrop->dropPreview.transpose, 24) << "the octave of 62 is 5, of 36 is 3";

    const auto over59 = at (2.0, 59);
    roll.fileDragMove (files, over59.x, over59.y);
    EXPECT_EQ (roll.fileDrop->dropPreview.transpose, 12);
    roll.filesDropped (files, over59.x, over59.y);
    EXPECT_FALSE (roll.fileDrop->dropPreview.active);

    const auto notes = fixture.sequence.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].noteNumber, 48);
    EXPECT_EQ (notes[0].startBeat, 2.0);
    EXPECT_EQ (notes[1].noteNumber, 55);
    EXPECT_EQ (notes[1].startBeat, 3.0);
    EXPECT_FALSE (notes[0].pitchPoints.empty()) << "the drop keeps the bends";
    EXPECT_EQ (roll.getToastTitle(), "2 notes imported, 1 with MPE expression");
    EXPECT_EQ (roll.getToastMessage(), "Pitch bend read at +/-2 st");

    fixture.sequence.undo();
    EXPECT_EQ (fixture.sequence.getNoteCount(), 0) << "one undo step";
}

TEST_F (RollFileDropTest, AnMpeFileDroppedLeftOfBarOneStartsAtBeatZeroAndAnExitChangesNothing)
{
    const auto file = documents.getChildFile ("notes.mpe");
    ASSERT_TRUE (file.replaceWithText (R"({"notes":[{"noteNumber":64,"startBeat":3,"lengthBeats":1},{"noteNumber":60,"startBeat":5,"lengthBeats":2}]})"));
    auto& roll = *fixture.roll;
    const juce::StringArray files { file.getFullPathName() };

    const auto there = at (1.0, 60);
    roll.fileDragEnter (files, there.x, there.y);
    EXPECT_TRUE (roll.fileDrop->dropPreview.hasNotes);
    roll.fileDragExit (files);
    EXPECT_FALSE (roll.fileDrop->dropPreview.active);
    EXPECT_TRUE (roll.fileDrop->dropPreview.notes.empty());
    EXPECT_EQ (fixture.sequence.getNoteCount(), 0);

    roll.filesDropped (files, roll.viewModel.keyColumnWidth - 10, there.y);
    const auto notes = fixture.sequence.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_GE (notes[0].startBeat, 0.0);
    EXPECT_LT (notes[0].startBeat, 0.001);
    EXPECT_EQ (notes[1].startBeat - notes[0].startBeat, 2.0);
}

TEST_F (RollFileDropTest, AnImageTakesTheDropAloneAndAnAnimatedGifKeepsItsFrames)
{
    const std::vector<juce::uint32> palette { 0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF };
    const auto animated = documents.getChildFile ("trace.gif");
    const auto frames = GifWriter (2, 2, palette).control (5, 1).image (0, 0, 2, 2, { 1, 1, 1, 1 })
                            .control (10, 1).image (0, 0, 2, 2, { 2, 2, 2, 2 }).finish();
    ASSERT_TRUE (animated.replaceWithData (frames.data(), frames.size()));
    const auto notes = documents.getChildFile ("notes.mpe");
    ASSERT_TRUE (notes.replaceWithText (R"({"notes":[{"noteNumber":64,"startBeat":0,"lengthBeats":1}]})"));

    auto& roll = *fixture.roll;
    roll.setTickClocks ({ [this] { return clock; }, {}, {} });
    const juce::StringArray files { notes.getFullPathName(), documents.getChildFile ("broken.png").getFullPathName(), animated.getFullPathName() };
    ASSERT_TRUE (roll.isInterestedInFileDrag ({ animated.getFullPathName() }));
    ASSERT_TRUE (roll.isInterestedInFileDrag ({ "take.flac" }));

    roll.filesDropped (files, 300, 300);
    EXPECT_EQ (fixture.sequence.getNoteCount(), 0) << "the image took the drop; the notes are not imported";
    ASSERT_TRUE (roll.imageOverlay->overlayShown);
    ASSERT_EQ (roll.imageOverlay->overlayFrames.size(), 2u);
    EXPECT_EQ (roll.imageOverlay->overlayImage.getPixelAt (0, 0), juce::Colour (0xFFFF0000));
    EXPECT_FLOAT_EQ (roll.imageOverlay->overlayPitch, 60.0f);

    roll.imageOverlay->overlayLastTickMs = clock;
    clock += 49;
    roll.advanceOverlayAnimation();
    EXPECT_EQ (roll.imageOverlay->overlayFrameIndex, 0);
    clock += 1;
    roll.advanceOverlayAnimation();
    EXPECT_EQ (roll.imageOverlay->overlayFrameIndex, 1);
    EXPECT_EQ (roll.imageOverlay->overlayImage.getPixelAt (1, 1), juce::Colour (0xFF00FF00));

    // One frame only: the framework's loader gives a still overlay.
    const auto still = documents.getChildFile ("still.gif");
    const auto one = GifWriter (2, 2, palette).image (0, 0, 2, 2, { 3, 3, 3, 3 }).finish();
    ASSERT_TRUE (still.replaceWithData (one.data(), one.size()));
    roll.filesDropped ({ still.getFullPathName() }, 300, 300);
    EXPECT_TRUE (roll.imageOverlay->overlayFrames.empty());
    EXPECT_TRUE (roll.imageOverlay->overlayImage.isValid());
}

TEST_F (RollFileDropTest, AnMpeDropMendsNotesWithoutLengthAndSaysWhatItLeavesOut)
{
    // A note without length comes in at the shortest length; notes ending past a million beats or
    // whose start is no number are left out, and the toast counts them.
    const auto file = documents.getChildFile ("odd.mpe");
    ASSERT_TRUE (file.replaceWithText (R"({"notes":[{"noteNumber":64,"startBeat":2,"lengthBeats":1},)"
                                       R"({"noteNumber":65,"startBeat":999999.5,"lengthBeats":1},)"
                                       R"({"noteNumber":66,"startBeat":3,"lengthBeats":0},)"
                                       R"({"noteNumber":67,"startBeat":-1e999,"lengthBeats":1},)"
                                       R"({"noteNumber":68,"startBeat":4,"lengthBeats":1e308}]})"));
    auto& roll = *fixture.roll;
    const auto there = at (8.0, 64);
    roll.filesDropped ({ file.getFullPathName() }, there.x, there.y);

    const auto notes = fixture.sequence.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].noteNumber, 64);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 8.0);
    EXPECT_EQ (notes[1].noteNumber, 66);
    EXPECT_DOUBLE_EQ (notes[1].startBeat, 9.0);
    EXPECT_DOUBLE_EQ (notes[1].lengthBeats, NoteData::minLengthBeats);
    EXPECT_EQ (roll.getToastTitle(), "3 note(s) of odd.mpe left out");
    EXPECT_TRUE (roll.getToastMessage().contains ("1 could not be read")) << roll.getToastMessage();
    EXPECT_TRUE (roll.getToastMessage().contains ("2 end past beat 1000000")) << roll.getToastMessage();
}

TEST_F (RollFileDropTest, AGifTheDecoderRefusesIsNotLoadedAndTheToastSaysWhy)
{
    const std::vector<juce::uint32> palette { 0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF };
    const auto twoFrames = GifWriter (2, 2, palette).control (5, 1).image (0, 0, 2, 2, { 1, 1, 1, 1 })
                               .control (10, 1).image (0, 0, 2, 2, { 2, 2, 2, 2 }).finish();
    auto oversized = twoFrames;
    oversized.resize ((size_t) (64 * 1024 * 1024) + 1, 0);   // past the trailer: the decoder would never look

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        // 8192 x 8192 is over 4096 x 4096 pixels, though its only frame claims 2 x 2.
        { "screen.gif", GifWriter (8192, 8192, palette).image (0, 0, 2, 2, { 1, 1, 1, 1 }).finish(),
          "The GIF's picture is larger than 4096 x 4096 pixels." },
        { "renamed.gif", { 'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, "The file is not a GIF image." },
        { "long.gif", oversized, "The GIF file is larger than 64 MB." },
    };

    auto& roll = *fixture.roll;
    for (const auto& c : cases)
    {
        const auto file = documents.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        roll.filesDropped ({ file.getFullPathName() }, 300, 300);
        EXPECT_FALSE (roll.imageOverlay->overlayShown) << c.name;
        EXPECT_FALSE (roll.imageOverlay->overlayImage.isValid()) << c.name;
        EXPECT_EQ (roll.getToastTitle(), "Image not loaded: " + juce::String (c.name));
        EXPECT_EQ (roll.getToastMessage(), c.message);
        file.deleteFile();
    }
}

TEST_F (RollFileDropTest, ASingleFrameGifIsAStillOverlayTheSizeOfItsScreen)
{
    // The frame claims 4096 x 4096 pixels inside a 2 x 2 screen: the overlay is the screen.
    const std::vector<juce::uint32> palette { 0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF };
    const auto bytes = GifWriter (2, 2, palette).image (0, 0, 4096, 4096, { 1, 1, 1, 1 }).finish();
    const auto file = documents.getChildFile ("claim.gif");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    auto& roll = *fixture.roll;
    roll.filesDropped ({ file.getFullPathName() }, 300, 300);
    ASSERT_TRUE (roll.imageOverlay->overlayShown);
    EXPECT_TRUE (roll.imageOverlay->overlayFrames.empty());
    EXPECT_EQ (roll.imageOverlay->overlayImage.getBounds(), juce::Rectangle<int> (0, 0, 2, 2));
    EXPECT_EQ (roll.imageOverlay->overlayImage.getPixelAt (1, 0), juce::Colour (0xFFFF0000));
}

TEST_F (RollFileDropTest, AnMpeFileLargerThanSixteenMegabytesIsNotImported)
{
    const auto file = documents.getChildFile ("padded.mpe");
    const juce::String notes (R"({"notes":[{"noteNumber":64,"startBeat":0,"lengthBeats":1}]})");
    ASSERT_TRUE (file.replaceWithText (notes + juce::String::repeatedString (" ", 16 * 1024 * 1024)));

    auto& roll = *fixture.roll;
    const auto there = at (2.0, 64);
    roll.filesDropped ({ file.getFullPathName() }, there.x, there.y);
    EXPECT_EQ (fixture.sequence.getNoteCount(), 0);
    EXPECT_EQ (roll.getToastTitle(), "File not imported: padded.mpe");
    EXPECT_EQ (roll.getToastMessage(), "It is larger than 16 MB.");
}

TEST_F (RollFileDropTest, ARepeatedNoteOnOfOneKeyClosesTheOpenNoteInThePreviewAndTheDrop)
{
    SKIP_WITHOUT_MIDO();

    // On at beats 0 and 1, off at 2 and 3, in one track: the second note-on closes the note opened
    // at 0, the off at 2 closes the one opened at 1, and the off at 3 closes nothing.
    const auto file = documents.getChildFile ("overlap.mid");
    ASSERT_TRUE (Mido::write (file, { { Mido::noteOn (0, 1, 60), Mido::noteOn (480, 1, 60), Mido::noteOff (960, 1, 60), Mido::noteOff (1440, 1, 60) } }));
    auto& roll = *fixture.roll;
    const juce::StringArray files { file.getFullPathName() };
    const auto there = at (4.0, 60);

    const auto bodies = [] (std::vector<NoteData> notes)
    {
        std::vector<std::pair<double, double>> out;
        for (const auto& n : notes)
            out.emplace_back (n.startBeat, n.lengthBeats);
        std::sort (out.begin(), out.end());
        return out;
    };

    roll.fileDragEnter (files, there.x, there.y);
    EXPECT_EQ (bodies (roll.fileDrop->dropPreview.notes), (std::vector<std::pair<double, double>> { { 0.0, 1.0 }, { 1.0, 1.0 } }));

    roll.filesDropped (files, there.x, there.y);
    EXPECT_EQ (bodies (fixture.sequence.getNotes()), (std::vector<std::pair<double, double>> { { 4.0, 1.0 }, { 5.0, 1.0 } }));
}

TEST_F (RollFileDropTest, TheMpePreviewShowsOnlyTheNotesTheDropAddsAndTakesItsOctaveFromThem)
{
    // Only note 64 is imported: 40 has a start that is no number and 41 ends past a million beats.
    const auto file = documents.getChildFile ("low.mpe");
    ASSERT_TRUE (file.replaceWithText (R"({"notes":[{"noteNumber":64,"startBeat":2,"lengthBeats":1},)"
                                       R"({"noteNumber":40,"startBeat":-1e999,"lengthBeats":1},)"
                                       R"({"noteNumber":41,"startBeat":1,"lengthBeats":1e308}]})"));
    expectOnlyNote64PreviewedAndDroppedAt ({ file.getFullPathName() }, 8.0);
}

TEST_F (RollFileDropTest, AStillPictureWhoseHeaderClaimsMoreThan4096Square4096IsNotLoadedAndTheToastSaysWhy)
{
    // A PNG signature and IHDR, and a JPEG start with one frame header: each claims 8192 x 8192.
    const std::string pngClaim ("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x20\0\0\0\x20\0\x08\x06\0\0\0\0\0\0\0", 33);
    const std::string jpegClaim ("\xff\xd8\xff\xc0\0\x11\x08\x20\0\x20\0\x03\x01\x22\0\x02\x11\x01\x03\x11\x01\xff\xd9\0\0\0", 26);
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        { "wide.png", pngClaim, "The PNG's picture is larger than 4096 x 4096 pixels." },
        { "wide.jpg", jpegClaim, "The JPEG's picture is larger than 4096 x 4096 pixels." },
    };

    auto& roll = *fixture.roll;
    for (const auto& c : cases)
    {
        const auto file = documents.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        roll.filesDropped ({ file.getFullPathName() }, 300, 300);
        EXPECT_FALSE (roll.imageOverlay->overlayShown) << c.name;
        EXPECT_EQ (roll.getToastTitle(), "Image not loaded: " + juce::String (c.name));
        EXPECT_EQ (roll.getToastMessage(), c.message);
    }

    // Within the budget but without picture data: the framework's loader crashed inside the PNG
    // library on it. It is passed over without a word, as a file that cannot be read.
    auto noData = pngClaim;
    noData[18] = noData[22] = '\x01';   // 256 x 256
    const auto damaged = documents.getChildFile ("damaged.png");
    ASSERT_TRUE (damaged.replaceWithData (noData.data(), noData.size()));
    roll.filesDropped ({ damaged.getFullPathName() }, 300, 300);
    EXPECT_FALSE (roll.imageOverlay->overlayShown);
    EXPECT_EQ (roll.getToastTitle(), "Image not loaded: wide.jpg") << "no toast of its own";

    juce::Image picture (juce::Image::ARGB, 3, 2, true);
    picture.setPixelAt (2, 1, juce::Colours::red);
    const auto file = documents.getChildFile ("small.png");
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }
    roll.filesDropped ({ file.getFullPathName() }, 300, 300);
    ASSERT_TRUE (roll.imageOverlay->overlayShown) << "a picture within the budget loads";
    EXPECT_EQ (roll.imageOverlay->overlayImage.getBounds(), juce::Rectangle<int> (0, 0, 3, 2));
    EXPECT_EQ (roll.imageOverlay->overlayImage.getPixelAt (2, 1), juce::Colour (0xFFFF0000));
}

TEST_F (RollFileDropTest, DroppedNotesAreRetunedLikeDrawnOnesWhenTuningSnapIsOn)
{
    // A C major chord dropped with tuning snap on a 5-limit table: C, the root of the chord, stays;
    // E, a just major third above it, sounds 13.7 cents low. One undo takes the whole drop back.
    struct JiRootSource
    {
        int saved = UserSettings::instance().jiRootSource;
        JiRootSource() { UserSettings::instance().jiRootSource = 0; }
        ~JiRootSource() { UserSettings::instance().jiRootSource = saved; }
    } rootFromTheNotes;

    const auto mpe = documents.getChildFile ("chord.mpe");
    ASSERT_TRUE (mpe.replaceWithText (R"({"notes":[{"noteNumber":60,"startBeat":0,"lengthBeats":1},{"noteNumber":64,"startBeat":0,"lengthBeats":1}]})"));
    const auto mid = documents.getChildFile ("chord.mid");
    const bool haveMidi = IndependentMidiReader::findInterpreter().isNotEmpty()
                       && Mido::write (mid, { { Mido::noteOn (0, 1, 60), Mido::noteOn (0, 1, 64),
                                                Mido::noteOff (480, 1, 60), Mido::noteOff (480, 1, 64) } });

    auto& roll = *fixture.roll;
    roll.setTuningSnap ({ true, 0, 440.0 });   // the first built-in table: 5-Limit Major

    for (const auto& file : { mpe, mid })
    {
        if (file == mid && ! haveMidi)
            continue;
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto there = at (2.0, 60);
        roll.filesDropped ({ file.getFullPathName() }, there.x, there.y);

        const auto notes = fixture.sequence.getNotes();
        ASSERT_EQ (notes.size(), 2u);
        for (const auto& note : notes)
        {
            if (note.noteNumber == 60)
            {
                EXPECT_TRUE (note.pitchPoints.empty()) << "the root keeps its pitch";
                continue;
            }
            ASSERT_EQ (note.noteNumber, 64);
            ASSERT_EQ (note.pitchPoints.size(), 2u);
            for (const auto& point : note.pitchPoints)
                EXPECT_NEAR (point.value, -0.137, 1e-9);
        }

        fixture.sequence.undo();
        EXPECT_EQ (fixture.sequence.getNoteCount(), 0) << "one undo step";
        roll.syncNotesFromModel();
    }
}

TEST_F (RollFileDropTest, ANoteFileTheReaderRefusesIsNotImportedAndTheToastSaysWhy)
{
    // Such a drop did nothing without a word; the toast now names the reader's reason.
    const auto cut = documents.getChildFile ("cut.mid");
    ASSERT_TRUE (cut.replaceWithData ("MThd\0\0\0\x06\0\x01", 10));
    const auto list = documents.getChildFile ("list.mpe");
    ASSERT_TRUE (list.replaceWithText ("[1, 2]"));

    struct Case { juce::File file; const char* reason; };
    const Case cases[] = {
        { cut, "The file is cut short at byte 10, inside its header." },
        { list, "The file holds no JSON object." },
    };
    auto& roll = *fixture.roll;
    for (const auto& c : cases)
    {
        roll.showToast ({}, {});
        const auto there = at (4.0, 60);
        roll.filesDropped ({ c.file.getFullPathName() }, there.x, there.y);
        EXPECT_EQ (fixture.sequence.getNoteCount(), 0);
        EXPECT_EQ (roll.getToastTitle(), "File not imported: " + c.file.getFileName());
        EXPECT_EQ (roll.getToastMessage(), c.reason);
    }
}

TEST_F (RollFileDropTest, AnMpeDropKeepsTheBoundsImportKeepsAndSaysWhatItLeavesOut)
{
    // Notes before beat 0 are left out as Import leaves them out: one at beat -1e300 moved the
    // others a drop's width of 1e300 beats away.
    const auto file = documents.getChildFile ("numbers.mpe");
    ASSERT_TRUE (file.replaceWithText (R"({"notes":[{"noteNumber":60,"startBeat":0,"lengthBeats":1},)"
                                       R"({"noteNumber":61,"startBeat":"NaN","lengthBeats":1},)"
                                       R"({"noteNumber":62,"startBeat":1,"lengthBeats":"Infinity"},)"
                                       R"({"noteNumber":65,"startBeat":-1e300,"lengthBeats":1},)"
                                       R"({"noteNumber":66,"startBeat":-0.5,"lengthBeats":1},)"
                                       R"({"noteNumber":67,"startBeat":2,"lengthBeats":-3},)"
                                       R"({"noteNumber":68,"startBeat":999999,"lengthBeats":1},)"
                                       R"({"noteNumber":69,"startBeat":999999,"lengthBeats":1.5}]})"));
    auto& roll = *fixture.roll;
    const juce::StringArray files { file.getFullPathName() };
    const auto there = at (8.0, 64);
    roll.fileDragEnter (files, there.x, there.y);
    EXPECT_EQ (roll.fileDrop->dropPreview.notes.size(), 3u) << "the preview shows what the drop adds";
    roll.filesDropped (files, there.x, there.y);

    // The note the file ends at beat 1000000 would land past it: the sketch's own reader would leave it
    // out at the next load, so the drop leaves it out now and says so with the reader's reasons.
    const auto notes = fixture.sequence.getNotes();
    for (const auto& note : notes)
    {
        EXPECT_GE (note.startBeat, 8.0) << note.noteNumber;
        EXPECT_LE (note.endBeat(), 1000000.0) << note.noteNumber;
    }
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 8.0);
    EXPECT_DOUBLE_EQ (notes[1].startBeat, 10.0);
    EXPECT_DOUBLE_EQ (notes[1].lengthBeats, NoteData::minLengthBeats);
    EXPECT_EQ (roll.getToastTitle(), "6 note(s) of numbers.mpe left out");
    EXPECT_EQ (roll.getToastMessage(), "2 could not be read (a start, length or other value that is no number); "
                                       "2 start before beat 0; 1 end past beat 1000000; "
                                       "1 would end past beat 1000000 where the drop places them");
}

TEST_F (RollFileDropTest, AMidiDropLeavesOutWhatImportLeavesOutBeforeItPlacesTheRest)
{
    SKIP_WITHOUT_MIDO();

    // Note 40 ends at beat 1000000.5 of the file, past the latest beat: Import leaves it out, and
    // so does the drop, before it takes the octave from the lowest note. The controller events
    // only keep every gap between two events within what a MIDI file can say at once.
    constexpr int ticksPerBeat = 480;
    const auto file = documents.getChildFile ("far.mid");
    ASSERT_TRUE (Mido::write (file, { { Mido::noteOn (0, 1, 64), Mido::noteOff (ticksPerBeat, 1, 64),
                                        Mido::cc (240000000, 1, 20, 0),
                                        Mido::noteOn (999999 * ticksPerBeat + ticksPerBeat / 2, 1, 40),
                                        Mido::noteOff (1000000 * ticksPerBeat + ticksPerBeat / 2, 1, 40) } }));
    auto& roll = *fixture.roll;
    const juce::StringArray files { file.getFullPathName() };
    expectOnlyNote64PreviewedAndDroppedAt (files, 4.0);
    if (HasFatalFailure())
        return;
    EXPECT_EQ (roll.getToastTitle(), "1 note(s) of far.mid left out");
    EXPECT_EQ (roll.getToastMessage(), "1 end past beat 1000000");

    // Without a preview the drop places by the notes it keeps as well.
    fixture.sequence.undo();
    const auto over62 = at (4.0, 62);
    roll.filesDropped (files, over62.x, over62.y);
    ASSERT_EQ (fixture.sequence.getNoteCount(), 1);
    EXPECT_EQ (fixture.sequence.getNotes()[0].noteNumber, 64);
}

TEST_F (RollFileDropTest, ThePreviewNeitherDrawsNorCountsANoteTheDropWouldPlacePastTheLatestBeat)
{
    // Note 65 ends at beat 999991 of the file; dropped with the earliest note at beat 16 it would
    // end at 1000007, which the drop leaves out. The preview of both notes must look exactly like
    // the preview of the one note the drop places (the count beside the mouse included).
    const auto one = documents.getChildFile ("one.mpe");
    const auto two = documents.getChildFile ("two.mpe");
    ASSERT_TRUE (one.replaceWithText (R"({"notes":[{"noteNumber":64,"startBeat":0,"lengthBeats":1}]})"));
    ASSERT_TRUE (two.replaceWithText (R"({"notes":[{"noteNumber":64,"startBeat":0,"lengthBeats":1},)"
                                      R"({"noteNumber":65,"startBeat":999990,"lengthBeats":1}]})"));
    auto& roll = *fixture.roll;
    const auto there = at (16.0, 64);

    const auto previewOf = [&] (const juce::File& file)
    {
        roll.fileDragEnter ({ file.getFullPathName() }, there.x, there.y);
        EXPECT_EQ (roll.fileDrop->dropPreview.startBeat, 16.0);
        auto frame = fixture.paintFrame();
        roll.fileDragExit ({ file.getFullPathName() });
        return frame;
    };
    EXPECT_EQ (largestDifference (previewOf (one), previewOf (two)), 0) << "the preview draws or counts note 65";

    // Dragged to beat 8 instead, note 65 would end at 999999: now it lands, and the preview says so.
    const auto near = at (8.0, 64);
    roll.fileDragEnter ({ two.getFullPathName() }, near.x, near.y);
    const auto withBoth = fixture.paintFrame();
    roll.fileDragEnter ({ one.getFullPathName() }, near.x, near.y);
    EXPECT_GT (largestDifference (withBoth, fixture.paintFrame()), 0) << "the count beside the mouse is the same";

    roll.fileDragEnter ({ two.getFullPathName() }, there.x, there.y);
    roll.filesDropped ({ two.getFullPathName() }, there.x, there.y);
    const auto notes = fixture.sequence.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 16.0);
    EXPECT_EQ (roll.getToastTitle(), "1 note(s) of two.mpe left out");
    EXPECT_EQ (roll.getToastMessage(), "1 would end past beat 1000000 where the drop places them");
}
