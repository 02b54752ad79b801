// A whole-file write either replaces the target with every byte or leaves it as it was, and says
// which: a full disk, a folder in the way or a missing folder never cost the old file.
#include "platform/WholeFileWriter.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedDiskConditions.h"

#include <gtest/gtest.h>

namespace
{
    // Each test works in a new folder of its own, so entries() lists only what that test left
    // there.
    class WholeFileWriter : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_writer_" + juce::Uuid().toString());
            ASSERT_TRUE (folder.createDirectory().wasOk());
        }

        void TearDown() override { folder.deleteRecursively(); }

        // Lists hidden files as well, so that a temporary file left under a dotted name is
        // noticed. The first pass leaves hidden entries out and the second adds only those, so no
        // name appears twice. Sorting makes the result independent of the order the disk lists
        // them in.
        juce::StringArray entries() const
        {
            juce::StringArray names;
            for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
                names.add (f.getFileName());
            for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                if (f.isHidden())
                    names.add (f.getFileName());
            names.sort (false);
            return names;
        }

        juce::File folder;
    };

    // Goes through text, which suits the plain letters written here. A file that cannot be read
    // gives an empty string.
    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block.toString().toStdString();
    }
}

TEST_F (WholeFileWriter, AWriteCutShortByAFullDiskKeepsTheOldFileByteForByte)
{
    // The old file is 7,340 bytes; the new content would be 7,440 and the disk holds 4,096 per file.
    const auto target = folder.getChildFile ("song.gl");
    // Old and new content use different letters, so even a partial overwrite shows. The old file
    // is itself over the limit and has to be written before the limit applies.
    const std::string old (7340, 'o');
    ASSERT_TRUE (target.replaceWithData (old.data(), old.size()));
    const std::string longer (7440, 'n');

    // The ways of writing are only stored here; each runs later, under the limit, and has to meet
    // the same three expectations.
    const struct { const char* name; std::function<bool()> write; } writes[] = {
        { "bytes", [&] { return writeWholeFile (target, longer.data(), longer.size()); } },
        { "text as it stands", [&] { return writeWholeFile (target, juce::String (longer)); } },
        { "text with CR LF", [&] { return writeWholeTextFile (target, juce::String (longer)); } },
        { "a stream", [&] { return writeWholeFileWith (target, [&] (juce::OutputStream& out) { return out.write (longer.data(), longer.size()); }); } },
    };
    for (const auto& w : writes)
    {
        // Starts as true so that only a write that reports failure can pass.
        bool written = true;
        {
            // The inner scope lifts the limit before the checks run, so they and their output are
            // not held to it.
            ScopedFileSizeLimit fullDisk (4096);
            ASSERT_TRUE (fullDisk.isApplied());
            written = w.write();
        }
        EXPECT_FALSE (written) << w.name;
        EXPECT_EQ (bytesOf (target), old) << w.name;
        EXPECT_EQ (entries(), juce::StringArray { "song.gl" }) << w.name << ": no temporary file is left";
    }

    // The same bytes go through once the limit is gone, which ties the failures above to the limit
    // alone.
    ASSERT_TRUE (writeWholeFile (target, longer.data(), longer.size()));
    EXPECT_EQ (bytesOf (target), longer);
}

TEST_F (WholeFileWriter, AFolderIsNeverReplacedAndAMissingFolderIsNotMade)
{
    const auto asFolder = folder.getChildFile ("song.gl");
    ASSERT_TRUE (asFolder.createDirectory().wasOk());
    // An empty folder is the hard case: a plain delete would remove it, while one with contents
    // would resist.
    EXPECT_FALSE (writeWholeFile (asFolder, "text"));
    EXPECT_TRUE (asFolder.isDirectory()) << "an empty folder in the way stays a folder";

    const auto inMissingFolder = folder.getChildFile ("missing/song.gl");
    EXPECT_FALSE (writeWholeFile (inMissingFolder, "text"));
    EXPECT_FALSE (inMissingFolder.getParentDirectory().exists());
}

TEST_F (WholeFileWriter, ACheckedNewFileReportsAShortWrite)
{
    const auto file = folder.getChildFile ("export.mid");
    const std::string content (10000, 'x');
    {
        ScopedFileSizeLimit fullDisk (4096);
        // 10,000 bytes against a limit of 4,096: the result has to tell that not all of them
        // arrived.
        EXPECT_FALSE (writeNewFileChecked (file, [&] (juce::OutputStream& out) { return out.write (content.data(), content.size()); }));
    }
    // Writes over whatever the failed attempt left and must end at exactly 10,000 bytes.
    EXPECT_TRUE (writeNewFileChecked (file, [&] (juce::OutputStream& out) { return out.write (content.data(), content.size()); }));
    EXPECT_EQ (file.getSize(), 10000);
    // Two bytes over 10,000: without cutting the file, the other 9,998 would remain behind them.
    EXPECT_TRUE (writeNewFileChecked (file, [] (juce::OutputStream& out) { return out.write ("ab", 2); }));
    EXPECT_EQ (bytesOf (file), "ab") << "what the file held before is cut away";
}

TEST_F (WholeFileWriter, AFailedWriteSaysWhyInTheUsersWords)
{
    // A failed write said only that it failed; the cause is what the user can act on.
    const std::string content (10000, 'x');
    // Expects the write to fail and hands back the reason. It uses EXPECT because a fatal ASSERT
    // returns without a value and cannot stand in a lambda that returns one.
    const auto write = [&content] (const juce::File& target)
    {
        juce::String why;
        EXPECT_FALSE (writeWholeFile (target, content.data(), content.size(), &why)) << target.getFullPathName();
        return why;
    };

    const auto asFolder = folder.getChildFile ("song.gl");
    ASSERT_TRUE (asFolder.createDirectory().wasOk());
    EXPECT_EQ (write (asFolder), "A folder of that name is in the way");
    // A folder that never existed is not one that went away.
    EXPECT_EQ (write (folder.getChildFile ("gone/song.gl")), "The folder " + folder.getChildFile ("gone").getFullPathName() + " does not exist");
    ASSERT_TRUE (folder.getChildFile ("blocker").replaceWithText ("x"));
    // The path needs a folder where an ordinary file stands. This has its own message, apart from
    // the missing folder above, and names the file without its path.
    EXPECT_EQ (write (folder.getChildFile ("blocker/song.gl")), "A file named blocker stands where the folder should be");
    {
        ScopedFileSizeLimit fileSizeLimit (4096);
        ASSERT_TRUE (fileSizeLimit.isApplied());
        EXPECT_EQ (write (folder.getChildFile ("limited.gl")), "The file would be larger than the disk or the system allows");
    }

    // A written file says nothing.
    juce::String why;
    EXPECT_TRUE (writeWholeFile (folder.getChildFile ("fine.gl"), content.data(), content.size(), &why));
    EXPECT_EQ (why, "");
}

TEST_F (WholeFileWriter, AWriteIntoAFolderWithoutPermissionSaysSo)
{
    const auto locked = folder.getChildFile ("locked");
    // The guard lasts to the end of the test body, so it covers the write below and is gone before
    // TearDown deletes the folder.
    const ScopedReadOnlyFolder readOnly (locked);
    // File modes do not bind a privileged user, so the refusal could not be provoked there.
    if (! readOnly.isApplied())
        GTEST_SKIP() << "this thread can still write into a folder of mode 0555";
    juce::String why;
    EXPECT_FALSE (writeWholeFile (locked.getChildFile ("song.gl"), "text", &why));
    EXPECT_EQ (why, "There is no permission to write in the folder " + locked.getFullPathName());
}

TEST_F (WholeFileWriter, AWriteOntoAFullDiskSaysThereIsNoSpaceLeft)
{
    const auto disk = folder.getChildFile ("disk");
    ScopedTinyDisk tinyDisk (disk);
    if (! tinyDisk.isMounted())
        GTEST_SKIP() << "a 64 KB memory disk cannot be mounted without the privilege to mount";
    // An empty 64 KB disk would have room for the 10,000 bytes, so it has to be filled first for
    // the write to run out of space.
    ASSERT_TRUE (tinyDisk.fill());
    juce::String why;
    // No file size limit is set here, so the reason must be the full disk and not the size message
    // of the limited case.
    EXPECT_FALSE (writeWholeFile (disk.getChildFile ("song.gl"), juce::String::repeatedString ("x", 10000), &why));
    EXPECT_EQ (why, "There is no space left on the disk");
}
