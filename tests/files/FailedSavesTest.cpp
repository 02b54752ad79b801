// A save that cannot be completed (a full disk, a folder in the way) leaves the old file byte for
// byte and says so: the sketch, the MPE sketch export and the MIDI exports.
#include "FilesTestSupport.h"

#include "files/midi/MidiExportCommands.h"
#include "files/sketch/SketchFileCommands.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    struct Commands
    {
        explicit Commands (GlimmerodeAudioProcessor& processor) : sketch (processor, chooser, messages), exports (processor, chooser, messages) {}

        ScriptedChooser chooser;
        RecordedMessages messages;
        SketchFileCommands sketch;
        MidiExportCommands exports;
    };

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
    for (int i = 0; i < 40; ++i)
        processor.getNoteSequence().addNote (makeNote (40 + i, i * 0.25, 0.25));
    Commands commands (processor);

    const struct { const char* name; const char* fileName; const char* title; std::function<bool (const juce::File&)> save; } saves[] = {
        { "sketch", "song.gl", "Save Sketch", [&] (const juce::File& f) { return commands.sketch.saveSketchFile (f); } },
        { "MPE sketch", "song.mpe", "Export MPE Sketch", [&] (const juce::File& f) { return commands.exports.writeMpeSketchFile (f); } },
        { "MIDI", "song.mid", "Export MIDI", [&] (const juce::File& f) { return commands.exports.exportMidiToChosenFile (f); } },
    };
    for (const auto& save : saves)
    {
        SCOPED_TRACE (save.name);
        const auto target = documents.getChildFile (save.fileName);
        ASSERT_TRUE (save.save (target));
        const auto old = bytesOf (target);
        ASSERT_GT (old.getSize(), 64u);

        // More notes make the new file larger than the disk allows; the old one fits.
        for (int i = 0; i < 40; ++i)
            processor.getNoteSequence().addNote (makeNote (40 + i, 10 + i * 0.25, 0.25));
        commands.messages.all.clear();
        bool saved = true;
        {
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

    EXPECT_FALSE (commands.sketch.saveSketchFile (sketchFolder));
    EXPECT_FALSE (commands.exports.writeMpeSketchFile (mpeFolder));
    EXPECT_TRUE (sketchFolder.isDirectory()) << "an empty folder is not replaced by the sketch";
    EXPECT_TRUE (mpeFolder.isDirectory());
    ASSERT_EQ (commands.messages.all.size(), 2u);
    EXPECT_EQ (commands.messages.all[0].text, "Failed to save sketch to:\n" + sketchFolder.getFullPathName());
}
