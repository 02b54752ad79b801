// A save that cannot be completed (a full disk, a folder in the way) leaves the old file byte for
// byte and says so: the sketch, the MPE sketch export and the MIDI exports.
#include "FilesTestSupport.h"

#include "files/midi/MidiExportCommands.h"
#include "files/sketch/SketchFileCommands.h"
#include "files/sketch/TemplateFileCommands.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedDiskConditions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
    // The two command objects are built on references to the chooser and the message recorder, so
    // those are declared first: members are constructed in declaration order and destroyed in
    // reverse, which keeps both alive for as long as the commands can use them.
    struct Commands
    {
        explicit Commands (GlimmerodeAudioProcessor& processor) : sketch (processor, chooser, messages), exports (processor, chooser, messages) {}

        ScriptedChooser chooser;
        RecordedMessages messages;
        SketchFileCommands sketch;
        MidiExportCommands exports;
    };

    // The result of the load is ignored, so a missing or unreadable file gives an empty block.
    // Callers therefore check that the old content is not empty before they rely on a comparison.
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }
}

class FailedSaves : public FilesTest {};

TEST_F (FailedSaves, ASaveCutShortByAFullDiskKeepsTheOldFileAndSaysSo)
{
    GlimmerodeAudioProcessor processor;
    // Keys 40 to 79, one every quarter beat: the last note starts at 39 * 0.25 = 9.75 and ends at
    // beat 10, where laterStart begins.
    for (int i = 0; i < 40; ++i)
        processor.getNoteSequence().addNote (makeNote (40 + i, i * 0.25, 0.25));
    Commands commands (processor);

    // Each row pairs a save with the title its warning must carry. The lambdas hold commands by
    // reference and pass on the save's own success flag.
    const struct { const char* name; const char* fileName; const char* title; std::function<bool (const juce::File&)> save; } saves[] = {
        { "sketch", "song.gl", "Save Sketch", [&] (const juce::File& f) { return commands.sketch.saveSketchFile (f); } },
        { "MPE sketch", "song.mpe", "Export MPE Sketch", [&] (const juce::File& f) { return commands.exports.writeMpeSketchFile (f); } },
        { "MIDI", "song.mid", "Export MIDI", [&] (const juce::File& f) { return commands.exports.exportMidiToChosenFile (f); } },
    };
    // Moves on by 10 beats per pass, the span of 40 quarter-beat notes, so the passes add their
    // notes at beats 10, 20 and 30 without overlap.
    double laterStart = 10.0;
    for (const auto& save : saves)
    {
        SCOPED_TRACE (save.name);
        const auto target = documents.getChildFile (save.fileName);
        // This save runs without a limit and gives the old file. The sequence is shared by all
        // passes, so it holds 40 notes in the first pass, 80 in the second and 120 in the third.
        ASSERT_TRUE (save.save (target));
        const auto old = bytesOf (target);
        // Rules out an empty or nearly empty old file, with which the byte comparison below would
        // prove little.
        ASSERT_GT (old.getSize(), 64u);

        // More notes make the new file larger than the disk allows; the old one fits. Each save
        // adds them after the last ones: a note struck on the same tick as one of its key is
        // written as one note with it.
        for (int i = 0; i < 40; ++i)
            processor.getNoteSequence().addNote (makeNote (40 + i, laterStart + i * 0.25, 0.25));
        laterStart += 10.0;
        commands.messages.all.clear();
        // Starts as true so that the check below passes only if the save itself reported failure.
        bool saved = true;
        {
            // The limit is exactly the old file's size, so the same content would still fit but
            // the 40 added notes do not. The inner block ends the limit's lifetime before the
            // results are read and before the next pass writes its own old file.
            ScopedFileSizeLimit fullDisk ((rlim_t) old.getSize());
            ASSERT_TRUE (fullDisk.isApplied());
            saved = save.save (target);
        }
        EXPECT_FALSE (saved);
        EXPECT_EQ (bytesOf (target), old) << "byte for byte";
        ASSERT_EQ (commands.messages.all.size(), 1u);
        EXPECT_EQ (commands.messages.all[0].kind, "warn");
        EXPECT_EQ (commands.messages.all[0].title, save.title);

        const auto leftovers = documents.findChildFiles (juce::File::findFiles, false, "*.tmp-*");
        EXPECT_TRUE (leftovers.isEmpty()) << "no temporary sibling is left";
    }
}

TEST_F (FailedSaves, SavingOntoAFolderKeepsTheFolderAndSaysSo)
{
    GlimmerodeAudioProcessor processor;
    processor.getNoteSequence().addNote (makeNote (60, 0.0, 1.0));
    Commands commands (processor);

    const auto sketchFolder = documents.getChildFile ("song.gl");
    const auto mpeFolder = documents.getChildFile ("song.mpe");
    ASSERT_TRUE (sketchFolder.createDirectory().wasOk());
    ASSERT_TRUE (mpeFolder.createDirectory().wasOk());

    // The sketch is saved first because the recorded messages are read by position: the text
    // checked below is that of entry 0.
    EXPECT_FALSE (commands.sketch.saveSketchFile (sketchFolder));
    EXPECT_FALSE (commands.exports.writeMpeSketchFile (mpeFolder));
    EXPECT_TRUE (sketchFolder.isDirectory()) << "an empty folder is not replaced by the sketch";
    EXPECT_TRUE (mpeFolder.isDirectory());
    ASSERT_EQ (commands.messages.all.size(), 2u);
    EXPECT_EQ (commands.messages.all[0].text, "Failed to save sketch to:\n" + sketchFolder.getFullPathName()
                                                  + "\nA folder of that name is in the way.");
}

namespace
{
    /** The three saves of a sketch's notes, each with the message its failure starts with. */
    class SavesThatSayWhy : public FailedSaves
    {
    protected:
        // A message that ends in a line break is one the target's full path follows; expectRefused
        // relies on that ending to build the expected text.
        struct Save { const char* name; const char* fileName; juce::String message; std::function<bool (const juce::File&)> save; };

        void SetUp() override
        {
            FailedSaves::SetUp();
            for (int i = 0; i < 4; ++i)
                processor.getNoteSequence().addNote (makeNote (60 + i, i * 0.25, 0.25));
            // Built here rather than as a plain member, so the commands exist only between SetUp
            // and TearDown. The lambdas from saves() reach them through this pointer and must not
            // be called outside that time.
            commands = std::make_unique<Commands> (processor);
        }

        void TearDown() override
        {
            commands.reset();
            FailedSaves::TearDown();
        }

        // The lambdas capture the fixture, not the commands object, and look it up at each call.
        // Pass false where the MIDI export would not fail in the same way as the other two.
        std::vector<Save> saves (bool withMidi)
        {
            std::vector<Save> all {
                { "sketch", "song.gl", "Failed to save sketch to:\n", [this] (const juce::File& f) { return commands->sketch.saveSketchFile (f); } },
                { "MPE sketch", "song.mpe", "Glimmerode could not write the selected file. Check the folder permissions and free space.",
                  [this] (const juce::File& f) { return commands->exports.writeMpeSketchFile (f); } } };
            if (withMidi)
                all.push_back ({ "MIDI", "song.mid", "Glimmerode could not save the MIDI file. Check the folder permissions and free space.",
                                 [this] (const juce::File& f) { return commands->exports.exportMidiToChosenFile (f); } });
            return all;
        }

        /** The save fails, keeps the old file byte for byte, and its warning ends with the reason. */
        void expectRefused (const Save& save, const juce::File& target, const juce::String& reason)
        {
            // A failed ASSERT leaves only this function, so a caller's loop goes on to the next
            // save; the trace names the save that failed.
            SCOPED_TRACE (save.name);
            // A target that does not exist gives an empty block, which skips the comparison at the
            // end and leaves only the result and the warning to check.
            const auto old = target.existsAsFile() ? bytesOf (target) : juce::MemoryBlock();
            // Cleared on every call, so the single message expected below must come from this
            // attempt and not from an earlier one.
            commands->messages.all.clear();
            EXPECT_FALSE (save.save (target));
            ASSERT_EQ (commands->messages.all.size(), 1u);
            EXPECT_EQ (commands->messages.all[0].kind, "warn");
            // With "Failed to write:\n" the expected text is that line, then the path, then the
            // reason; a message without the final line break is followed directly by the reason on
            // the next line.
            const auto message = save.message.endsWithChar ('\n') ? save.message + target.getFullPathName() : save.message;
            EXPECT_EQ (commands->messages.all[0].text, message + "\n" + reason + ".");
            if (old.getSize() > 0)
            {
                EXPECT_EQ (bytesOf (target), old) << "byte for byte";
            }
        }

        // Declared before commands, which refers to it, so it is destroyed after them.
        GlimmerodeAudioProcessor processor;
        std::unique_ptr<Commands> commands;
    };
}

TEST_F (SavesThatSayWhy, ASaveIntoAMissingFolderSaysItDoesNotExistWhileTheMidiExportsMakeIt)
{
    // A folder that never existed was said to be one that "no longer exists". The sketch, the MPE
    // sketch and the template refuse a missing folder and say so; the two MIDI exports copy their
    // finished file into place, and that copy makes the folder it goes into.
    TemplateFileCommands templates (processor, commands->chooser, commands->messages);
    auto refusing = saves (false);
    // The template commands share the fixture's message recorder, which lets expectRefused see
    // their warnings too. The lambda refers to the local templates object, so that is declared
    // before the list.
    refusing.push_back ({ "template", "song.glt", "Failed to write:\n", [&templates] (const juce::File& f) { return templates.saveTemplateFile (f); } });

    const auto missing = documents.getChildFile ("never made");
    for (const auto& save : refusing)
    {
        expectRefused (save, missing.getChildFile (save.fileName), "The folder " + missing.getFullPathName() + " does not exist");
        // Checked after each save, because a folder made by one of them would let the next one
        // succeed.
        EXPECT_FALSE (missing.exists()) << save.name << " made the folder";
    }

    // Each export gets a folder of its own, so neither profits from what the other made. The
    // second target needs two levels created, "new two" and "deeper".
    const struct { const char* name; juce::File target; std::function<bool (const juce::File&)> save; } making[] = {
        { "MIDI", documents.getChildFile ("new one/song.mid"), [this] (const juce::File& f) { return commands->exports.exportMidiToChosenFile (f); } },
        { "MPE MIDI", documents.getChildFile ("new two/deeper/song.mid"), [this] (const juce::File& f) { return commands->exports.exportMpeMidiToChosenFile (f); } },
    };
    for (const auto& save : making)
    {
        SCOPED_TRACE (save.name);
        commands->messages.all.clear();
        EXPECT_TRUE (save.save (save.target));
        EXPECT_TRUE (save.target.existsAsFile());
        // A MIDI header chunk takes 14 bytes: 4 for its name, 4 for its length and 6 of data. A
        // larger file holds at least something after it.
        EXPECT_GT (save.target.getSize(), 14) << "more than a MIDI header";
        EXPECT_TRUE (commands->messages.all.empty()) << "a save that worked says nothing";
    }
}

TEST_F (SavesThatSayWhy, ASaveIntoAReadOnlyFolderSaysThereIsNoPermission)
{
    const auto locked = documents.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory().wasOk());
    // The MIDI export is left out: it writes its file into the temporary folder first, which the
    // thread may not write into either while it runs without the superuser's privilege.
    for (const auto& save : saves (false))
        ASSERT_TRUE (save.save (locked.getChildFile (save.fileName)));

    // Applied only after the first saves, which need a writable folder to put the old files there.
    const ScopedReadOnlyFolder readOnly (locked);
    if (! readOnly.isApplied())
        GTEST_SKIP() << "this thread can still write into a folder of mode 0555";
    for (const auto& save : saves (false))
        expectRefused (save, locked.getChildFile (save.fileName), "There is no permission to write in the folder " + locked.getFullPathName());
}

TEST_F (SavesThatSayWhy, ASaveOntoAFullDiskSaysThereIsNoSpaceLeft)
{
    const auto disk = documents.getChildFile ("disk");
    ScopedTinyDisk tinyDisk (disk);
    if (! tinyDisk.isMounted())
        GTEST_SKIP() << "a 64 KB memory disk cannot be mounted without the privilege to mount";
    for (const auto& save : saves (true))
        ASSERT_TRUE (save.save (disk.getChildFile (save.fileName))) << save.name;
    // The disk is filled after the first saves have succeeded, so each refused save has an old
    // file whose bytes can be compared.
    ASSERT_TRUE (tinyDisk.fill());
    for (const auto& save : saves (true))
        expectRefused (save, disk.getChildFile (save.fileName), "There is no space left on the disk");
}

TEST_F (SavesThatSayWhy, ASecondSaveAfterAFailedOneSaysWhyAgainAndTheOldFileStays)
{
    TemplateFileCommands templates (processor, commands->chooser, commands->messages);
    auto all = saves (false);
    all.push_back ({ "template", "song.glt", "Failed to write:\n", [&templates] (const juce::File& f) { return templates.saveTemplateFile (f); } });

    const auto locked = documents.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory().wasOk());
    for (const auto& save : all)
        ASSERT_TRUE (save.save (locked.getChildFile (save.fileName))) << save.name;
    {
        // The inner block ends this object's lifetime before the final saves, which need the
        // folder to be writable again.
        const ScopedReadOnlyFolder readOnly (locked);
        if (! readOnly.isApplied())
            GTEST_SKIP() << "this thread can still write into a folder of mode 0555";
        // Both attempts must warn on their own, since expectRefused clears the messages each time.
        // It also reads the old bytes anew, so the second attempt is compared with what the first
        // one left.
        for (const auto& save : all)
            for (int attempt = 0; attempt < 2; ++attempt)
                expectRefused (save, locked.getChildFile (save.fileName), "There is no permission to write in the folder " + locked.getFullPathName());
    }

    // Once the folder takes files again the same saves go through, and no temporary is left.
    for (const auto& save : all)
        EXPECT_TRUE (save.save (locked.getChildFile (save.fileName))) << save.name;
    // Three files are expected: sketch, MPE sketch and template. Hidden entries are left out of
    // this count and looked for separately on the next line.
    EXPECT_EQ (locked.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), (int) all.size());
    EXPECT_EQ (locked.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "no hidden temporary is left";
}

TEST_F (SavesThatSayWhy, ASecondSaveOntoAFullDiskSaysThereIsNoSpaceLeftAgain)
{
    TemplateFileCommands templates (processor, commands->chooser, commands->messages);
    auto all = saves (true);
    all.push_back ({ "template", "song.glt", "Failed to write:\n", [&templates] (const juce::File& f) { return templates.saveTemplateFile (f); } });

    const auto disk = documents.getChildFile ("disk");
    ScopedTinyDisk tinyDisk (disk);
    if (! tinyDisk.isMounted())
        GTEST_SKIP() << "a 64 KB memory disk cannot be mounted without the privilege to mount";
    for (const auto& save : all)
        ASSERT_TRUE (save.save (disk.getChildFile (save.fileName))) << save.name;
    ASSERT_TRUE (tinyDisk.fill());
    for (const auto& save : all)
        for (int attempt = 0; attempt < 2; ++attempt)
            expectRefused (save, disk.getChildFile (save.fileName), "There is no space left on the disk");
    // Four saves and one filler make five files. Hidden files are not excluded here, so a leftover
    // temporary would raise the count whether or not its name starts with a dot.
    EXPECT_EQ (disk.findChildFiles (juce::File::findFiles, false, "*").size(), (int) all.size() + 1) << "the saves and the filler, no temporary";
}
