// Probes of the latest beat a note may end on, met one action after another on the roll: a drop of
// a file whose notes partly land past it and then a second drop, the preview while dragging such a
// file against what the drop places, undo after such drops, and a paste of notes whose start or
// length is no finite number.
#include "RollGestureSupport.h"
#include "RollTestSupport.h"
#include "pianoroll/core/RollClipboards.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollDropPreview.h"
#include "settings/RedirectedFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace RollTestSupport;

namespace
{
    class BoundRoll : public ProbeRoll
    {
    public:
        using ProbeRoll::ProbeRoll;
        using PianoRollEditor::fileDrop;
        using PianoRollEditor::tool;
        using PianoRollEditor::noteSelection;
        using PianoRollEditor::clipboards;
        using PianoRollEditor::playbackState;
    };

    juce::String mpeNotes (std::initializer_list<std::tuple<int, double, double>> notes)
    {
        juce::StringArray items;
        for (const auto& [number, start, length] : notes)
            items.add ("{\"noteNumber\":" + juce::String (number) + ",\"startBeat\":" + juce::String (start, 6)
                       + ",\"lengthBeats\":" + juce::String (length, 6) + "}");
        return "{\"notes\":[" + items.joinIntoString (",") + "]}";
    }
}

class NoteEndBoundDrops : public RedirectedFolders
{
protected:
    RollFixture<BoundRoll> fixture;

    juce::Point<int> at (double beat, int note)
    {
        auto& roll = *fixture.roll;
        return { (int) roll.beatToX (beat) + 2, (int) (RollCoordinateSteps { roll }.pitchToY (note) + RollCoordinateSteps { roll }.getKeyHeight() / 2.0f) };
    }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        const auto file = documents.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    void dragAndDrop (const juce::File& file, juce::Point<int> where)
    {
        const juce::StringArray files { file.getFullPathName() };
        fixture.roll->fileDragEnter (files, where.x, where.y);
        fixture.roll->fileDragMove (files, where.x, where.y);
        fixture.roll->filesDropped (files, where.x, where.y);
    }
};

TEST_F (NoteEndBoundDrops, ADropPartlyPastTheLatestBeatThenASecondDropWithoutPreviewThenUndoTwice)
{
    // Note 65 starts 999990 beats after note 64: dropped with note 64 at beat 16 it would end at
    // beat 1000007, so only note 64 lands.
    const auto far = write ("far.mpe", mpeNotes ({ { 64, 0.0, 1.0 }, { 65, 999990.0, 1.0 } }));
    dragAndDrop (far, at (16.0, 64));
    auto notes = fixture.sequence.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 64);
    EXPECT_DOUBLE_EQ (notes[0].startBeat, 16.0);
    EXPECT_EQ (fixture.roll->getToastTitle(), "1 note(s) of far.mpe left out");

    // A second file dropped at once, with no drag over the roll first: it lands at its own drop
    // position, not where the first drop's preview stood.
    const auto near = write ("near.mpe", mpeNotes ({ { 60, 0.0, 2.0 } }));
    const auto where = at (4.0, 60);
    fixture.roll->filesDropped ({ near.getFullPathName() }, where.x, where.y);
    notes = fixture.sequence.getNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[1].noteNumber, 60);
    EXPECT_DOUBLE_EQ (notes[1].startBeat, 4.0);

    // Each drop is one undo step.
    fixture.sequence.undo();
    notes = fixture.sequence.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].noteNumber, 64);
    fixture.sequence.undo();
    EXPECT_EQ (fixture.sequence.getNoteCount(), 0);
}

TEST_F (NoteEndBoundDrops, ADropThatPlacesNothingAddsNoUndoStepSoUndoTakesBackTheDropBefore)
{
    const auto one = write ("one.mpe", mpeNotes ({ { 64, 0.0, 1.0 } }));
    dragAndDrop (one, at (8.0, 64));
    ASSERT_EQ (fixture.sequence.getNoteCount(), 1);

    // Every note of this file ends past the latest beat in the file itself.
    const auto endless = write ("endless.mpe", mpeNotes ({ { 60, 0.0, 2000000.0 }, { 62, 999999.5, 1.0 } }));
    dragAndDrop (endless, at (2.0, 60));
    EXPECT_EQ (fixture.sequence.getNoteCount(), 1);
    EXPECT_EQ (fixture.roll->getToastTitle(), "2 note(s) of endless.mpe left out");
    EXPECT_EQ (fixture.roll->getToastMessage(), "2 end past beat 1000000");

    fixture.sequence.undo();
    EXPECT_EQ (fixture.sequence.getNoteCount(), 0) << "undo took back an empty step instead of the first drop";
}

TEST_F (NoteEndBoundDrops, WhileDraggingThePreviewShowsWhereEachNoteLandsAndTheDropPlacesExactlyThat)
{
    // Note 40 lies 999990 beats after note 64. Over beat 16 it would land past the latest beat;
    // over beat 4 it lands. The preview's placement (beat and octave shift) is what the drop uses.
    const auto file = write ("pair.mpe", mpeNotes ({ { 64, 0.0, 1.0 }, { 40, 999990.0, 1.0 } }));
    const juce::StringArray files { file.getFullPathName() };
    auto& roll = *fixture.roll;

    for (const double beat : { 4.0, 16.0 })
    {
        SCOPED_TRACE (beat);
        fixture.sequence.clearNotes();
        const auto where = at (beat, 62);
        roll.fileDragEnter (files, where.x, where.y);
        // A first move elsewhere and back: the preview follows the mouse, the drop takes the last.
        const auto elsewhere = at (1.0, 30);
        roll.fileDragMove (files, elsewhere.x, elsewhere.y);
        roll.fileDragMove (files, where.x, where.y);

        const auto preview = roll.fileDrop->dropPreview;
        ASSERT_TRUE (preview.hasNotes);
        std::vector<std::pair<int, double>> previewed;
        for (const auto& note : preview.notes)
            if (roll.fileDrop->landsWithinTimeline (note))
                previewed.push_back ({ juce::jlimit (0, 127, note.noteNumber + preview.transpose), preview.startBeat + note.startBeat });
        EXPECT_EQ ((int) previewed.size(), roll.fileDrop->notesThatLand());

        roll.filesDropped (files, where.x, where.y);
        std::vector<std::pair<int, double>> landed;
        for (const auto& note : fixture.sequence.getNotes())
            landed.push_back ({ note.noteNumber, note.startBeat });
        std::sort (previewed.begin(), previewed.end());
        std::sort (landed.begin(), landed.end());
        EXPECT_EQ (previewed, landed);
        EXPECT_EQ (landed.size(), beat == 4.0 ? 2u : 1u);
    }
}

class NoteEndBoundPaste : public ProcessorRollTest<BoundRoll>
{
protected:
    bool paste()
    {
        return roll->keyPressed (juce::KeyPress ('v', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0));
    }
};

TEST_F (NoteEndBoundPaste, EachNoteWhoseStartOrLengthIsNoFiniteNumberIsLeftOutAndSaidNeverPlacedAtBeatZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Row
    {
        const char* name;
        double start, length;
    };
    const Row rows[] { { "start NaN", nan, 1.0 }, { "start -inf", -inf, 1.0 }, { "start +inf", inf, 1.0 },
                       { "length NaN", 0.0, nan }, { "length +inf", 0.0, inf }, { "length -inf", 0.0, -inf } };

    const int source = sequence().addNoteAt (60, 0.0, 1.0);
    roll->tool = PianoRollTool::select;
    roll->noteSelection.selectedNoteIds = { source };
    ASSERT_TRUE (roll->keyPressed (juce::KeyPress ('c', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0)));
    ASSERT_EQ (roll->clipboards->noteClipboard.size(), 1u);
    const auto good = roll->clipboards->noteClipboard.front();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto odd = good;
        odd.noteNumber = 70;
        odd.startBeat = row.start;
        odd.lengthBeats = row.length;
        roll->clipboards->noteClipboard = { odd, good };
        roll->playbackState.playheadMarkerBeat = 8.0;
        const auto before = sequence().getNoteCount();
        paste();

        const auto all = sequence().getNotes();
        EXPECT_EQ ((int) all.size(), before + 1) << "only the good note is pasted";
        for (const auto& note : all)
        {
            EXPECT_NE (note.noteNumber, 70) << "placed at beat " << note.startBeat << " length " << note.lengthBeats;
            EXPECT_TRUE (std::isfinite (note.startBeat) && std::isfinite (note.lengthBeats));
        }
        EXPECT_EQ (roll->getToastTitle(), "1 pasted note(s) left out");
        EXPECT_EQ (roll->getToastMessage(), "1 note(s) have a start or length that is no finite number.");
        sequence().undo();
    }
}

TEST_F (NoteEndBoundPaste, ADuplicateThatWouldEndPastTheLatestBeatIsLeftOutSoTheSketchReloadsWithEveryNote)
{
    // A note ending on the latest beat, duplicated after itself, would end a beat past it: the
    // sketch's own reader leaves such a note out, so a saved sketch would come back without it.
    const int last = sequence().addNoteAt (60, 999999.0, 1.0);
    roll->tool = PianoRollTool::select;
    roll->noteSelection.selectedNoteIds = { last };
    roll->keyPressed (juce::KeyPress ('b', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0));

    for (const auto& note : sequence().getNotes())
        EXPECT_LE (note.startBeat + note.lengthBeats, 1000000.0) << "a note of the sketch ends at " << note.startBeat + note.lengthBeats;
    EXPECT_EQ (roll->getToastTitle(), "1 duplicated note(s) left out");
    EXPECT_EQ (roll->getToastMessage(), "1 note(s) end past beat 1000000, the latest a note may end on.");

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    GlimmerodeAudioProcessor reloaded;
    reloaded.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (reloaded.getNoteSequence().getNoteCount(), sequence().getNoteCount()) << "the saved sketch reloads without a note";
}
