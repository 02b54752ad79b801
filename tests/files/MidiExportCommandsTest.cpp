/*
 * Drives the plain and the MPE export of a processor's notes with a scripted chooser and recorded
 * messages, then checks the files on disk and the words shown. Successful exports are read back
 * through the independent reader and counted by their note-ons, so those tests skip where it is
 * not available. The refused exports leave no file to read and run without it.
 */
#include "FilesTestSupport.h"
#include "support/IndependentMidiReader.h"

#include "files/midi/MidiExportCommands.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>

namespace
{
    // The chooser and messages are declared before the commands, so they exist when the commands
    // are built from them and are destroyed after them.
    struct ExportEditor
    {
        explicit ExportEditor (GlimmerodeAudioProcessor& processor) : commands (processor, chooser, messages) {}

        ScriptedChooser chooser;
        RecordedMessages messages;
        MidiExportCommands commands;
    };

    const char* const kFailure = "Glimmerode could not save the MIDI file. Check the folder permissions and free space.";

    // A note-on with velocity 0 ends a note in MIDI and is not counted. The check for a value is
    // an EXPECT because ASSERT cannot be used in a function that returns a value; a failed read
    // therefore counts as 0.
    int countNoteOns (const juce::File& file)
    {
        const auto read = IndependentMidiReader::read (file);
        EXPECT_TRUE (read.has_value());
        int count = 0;
        if (read)
            for (const auto& e : read->ofType ("note_on"))
                count += e.velocity > 0 ? 1 : 0;
        return count;
    }
}

class MidiExportCommandsTest : public FilesTest {};

TEST_F (MidiExportCommandsTest, CopiesTheExportOntoTheChosenFileWithTheMidiExtension)
{
    SKIP_WITHOUT_MIDO();

    GlimmerodeAudioProcessor processor;
    processor.getNoteSequence().addNote (makeNote (60, 0.0, 1.0));
    processor.getNoteSequence().addNote (makeNote (64, 1.0, 1.0));
    ExportEditor editor (processor);
    const auto folder = documents.getChildFile ("exports");

    // The first row has its extension replaced, song.txt becoming song.mid; the second already has
    // it in capitals and keeps its name. The stems differ right after "Glimmerode_", so the search
    // for one kind's temporary file does not match the other's.
    struct Case { std::function<void()> launch; const char* chosen; const char* written; const char* stem; };
    const Case cases[] = {
        { [&] { editor.commands.launchExportMidiChooser(); }, "song.txt", "song.mid", "Glimmerode_export_" },
        { [&] { editor.commands.launchExportMpeMidiChooser(); }, "SONG.MID", "SONG.MID", "Glimmerode_mpe_export_" },
    };

    for (const auto& c : cases)
    {
        c.launch();
        editor.chooser.choose (folder.getChildFile (c.chosen));
        const auto written = folder.getChildFile (c.written);
        ASSERT_TRUE (written.existsAsFile()) << c.written;
        EXPECT_EQ (countNoteOns (written), 2) << c.written;

        const auto temporary = temp.findChildFiles (juce::File::findFiles, false, juce::String (c.stem) + "*.mid");
        // The size must be asserted before the first entry is used below.
        ASSERT_EQ (temporary.size(), 1) << "the temporary export stays for drag-out";
        EXPECT_TRUE (temporary[0].hasIdenticalContentTo (written));
    }
    EXPECT_TRUE (editor.messages.all.empty());
    EXPECT_EQ (UserSettings::instance().getMidiDirectory(), folder) << "the chosen folder is created and remembered";
}

TEST_F (MidiExportCommandsTest, ReportsASketchWithoutNotesOrATargetThatCannotBeWritten)
{
    GlimmerodeAudioProcessor empty;
    GlimmerodeAudioProcessor withNote;
    withNote.getNoteSequence().addNote (makeNote (60, 0.0, 1.0));
    const auto blocker = documents.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder would be"));

    // A target that cannot be written names why on a second line; an empty sketch has nothing to say more.
    const juce::String blocked = "\nA file named blocker stands where the folder should be.";
    struct Case { GlimmerodeAudioProcessor* processor; bool mpe; juce::File chosen; const char* title; juce::String reason; };
    // The empty processor fails for want of notes although its target is writable, and the one
    // with a note fails on its target alone, so each row has a single cause. The blocker is a
    // plain file, which cannot hold a.mid as a child.
    const Case cases[] = {
        { &empty, false, documents.getChildFile ("a.mid"), "Export MIDI", {} },
        { &empty, true, documents.getChildFile ("a.mid"), "Export MPE MIDI", {} },
        { &withNote, false, blocker.getChildFile ("a.mid"), "Export MIDI", blocked },
        { &withNote, true, blocker.getChildFile ("a.mid"), "Export MPE MIDI", blocked },
    };

    for (const auto& c : cases)
    {
        ExportEditor editor (*c.processor);
        const bool written = c.mpe ? editor.commands.exportMpeMidiToChosenFile (c.chosen)
                                   : editor.commands.exportMidiToChosenFile (c.chosen);
        EXPECT_FALSE (written) << c.title;
        ASSERT_EQ (editor.messages.all.size(), 1u) << c.title;
        EXPECT_EQ (editor.messages.all[0].kind, "warn");
        EXPECT_EQ (editor.messages.all[0].title, c.title);
        // With an empty reason the text must be the general sentence alone, without a trailing
        // line break.
        EXPECT_EQ (editor.messages.all[0].text, kFailure + c.reason);
    }
    EXPECT_FALSE (documents.getChildFile ("a.mid").exists());
}

TEST_F (MidiExportCommandsTest, AChoppedNoteIsExportedAsTheSlicesThatPlay)
{
    SKIP_WITHOUT_MIDO();

    GlimmerodeAudioProcessor processor;
    auto note = makeNote (62, 0.0, 4.0);
    note.hasChop = true;
    // Five slice times bound four slices, so both exports must hold four note-ons where the
    // unchopped note would give one.
    note.chop.sliceTimes = { 0.0, 0.25, 0.5, 0.75, 1.0 };
    note.chop.gap = 0.1;
    processor.getNoteSequence().addNote (note);
    ExportEditor editor (processor);

    ASSERT_TRUE (editor.commands.exportMidiToChosenFile (documents.getChildFile ("plain.mid")));
    ASSERT_TRUE (editor.commands.exportMpeMidiToChosenFile (documents.getChildFile ("mpe.mid")));
    EXPECT_EQ (countNoteOns (documents.getChildFile ("plain.mid")), 4);
    EXPECT_EQ (countNoteOns (documents.getChildFile ("mpe.mid")), 4);
}
