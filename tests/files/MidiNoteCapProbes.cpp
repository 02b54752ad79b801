// Import and Merge at the MIDI reader's note cap, as the editor's commands run them: a file of as
// many notes as the reader takes comes in whole, one note more is refused with the count and the cap,
// the sketch and its undo history stay as they were, and a good file after the refusal still comes in.
#include "FilesTestSupport.h"

#include "files/midi/DropPreviewReaders.h"
#include "files/midi/MidiFileImport.h"
#include "files/midi/MidiImportCommands.h"
#include "model/NoteSequence.h"
#include "support/MidiFileBytes.h"

#include <gtest/gtest.h>

namespace
{
    struct ImportDesk
    {
        explicit ImportDesk (NoteSequence& notes) : commands (notes, chooser, messages) {}

        ScriptedChooser chooser;
        RecordedMessages messages;
        MidiImportCommands commands;
    };

    /** One track of `count` notes of a quarter beat each (24 of 96 ticks), one after the other, each
        ended by a note-on of velocity 0 (running status, 6 bytes a note). */
    juce::MemoryBlock quarterBeatNotes (int count)
    {
        juce::MemoryOutputStream track;
        const juce::uint8 first[] = { 0x00, 0x90, 0x3c, 0x40, 0x18, 0x3c, 0x00 };
        track.write (first, sizeof (first));
        for (int i = 1; i < count; ++i)
        {
            const juce::uint8 next[] = { 0x00, 0x3c, 0x40, 0x18, 0x3c, 0x00 };
            track.write (next, sizeof (next));
        }
        const juce::uint8 end[] = { 0x00, 0xff, 0x2f, 0x00 };
        track.write (end, sizeof (end));
        return MidiFileBytes::midiBytes ({ track.getMemoryBlock() }, 0);
    }

    void fillWithThree (NoteSequence& sequence)
    {
        for (int i = 0; i < 3; ++i)
            sequence.addNote (makeNote (40 + i, i, 1.0));
    }
}

class MidiNoteCap : public FilesTest
{
protected:
    juce::File place (const juce::MemoryBlock& bytes, const char* name) const
    {
        const auto file = temp.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }
};

TEST_F (MidiNoteCap, AsManyNotesAsTheReaderTakesComeInThroughImportAndMerge)
{
    const auto most = place (quarterBeatNotes (MidiImportFormat::kMaxNotes), "most.mid");
    ASSERT_EQ (MidiImportFormat::kMaxNotes, 250000);

    struct Case { const char* command; bool merge; int expected; };
    for (const auto& c : { Case { "Import", false, 250000 }, Case { "Merge", true, 250003 } })
    {
        SCOPED_TRACE (c.command);
        NoteSequence sequence;
        fillWithThree (sequence);
        ImportDesk desk (sequence);
        EXPECT_TRUE (c.merge ? desk.commands.mergeFile (most) : desk.commands.importFile (most));
        EXPECT_EQ (sequence.getNoteCount(), c.expected);
        EXPECT_TRUE (desk.messages.all.empty());
        const auto notes = sequence.getNotes();
        EXPECT_DOUBLE_EQ (notes.back().startBeat, 249999 * 0.25) << "the last note of the file is in place";
        EXPECT_DOUBLE_EQ (notes.back().lengthBeats, 0.25);
        sequence.undo();
        EXPECT_EQ (sequence.getNoteCount(), 3) << "one undo step";
    }

    EXPECT_EQ (readDropPreviewMidi (most).size(), 250000u) << "the drop's preview shows them all";
}

TEST_F (MidiNoteCap, OneNoteMoreIsRefusedWithTheCountAndAGoodFileAfterItComesIn)
{
    const auto many = place (quarterBeatNotes (MidiImportFormat::kMaxNotes + 1), "many.mid");
    const auto three = place (quarterBeatNotes (3), "three.mid");

    struct Case { const char* title; bool merge; int afterGood; };
    for (const auto& c : { Case { "Import", false, 3 }, Case { "Merge", true, 6 } })
    {
        SCOPED_TRACE (c.title);
        NoteSequence sequence;
        fillWithThree (sequence);
        ASSERT_TRUE (sequence.canUndo() == false);
        ImportDesk desk (sequence);

        EXPECT_FALSE (c.merge ? desk.commands.mergeFile (many) : desk.commands.importFile (many));
        ASSERT_EQ (desk.messages.all.size(), 1u);
        EXPECT_EQ (desk.messages.all[0].title, c.title);
        EXPECT_EQ (desk.messages.all[0].text,
                   "No notes found in: many.mid\nThe file holds 250001 notes, more than the 250000 the reader takes.");
        EXPECT_EQ (sequence.getNoteCount(), 3) << "the sketch stays as it was";
        EXPECT_FALSE (sequence.canUndo()) << "no undo step for a refusal";

        // A second use after the refusal.
        EXPECT_TRUE (c.merge ? desk.commands.mergeFile (three) : desk.commands.importFile (three));
        EXPECT_EQ (sequence.getNoteCount(), c.afterGood);
        EXPECT_EQ (desk.messages.all.size(), 1u);
    }

    EXPECT_TRUE (readDropPreviewMidi (many).empty());
}
