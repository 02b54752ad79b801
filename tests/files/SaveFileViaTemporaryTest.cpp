// Copying a finished export onto the user's chosen target: the target holds either its old content
// or the whole new file, and no temporary sibling stays behind.
#include "files/SaveFileViaTemporary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class SaveFileViaTemporaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode_save_" + juce::Uuid().toString());
        ASSERT_TRUE (root.createDirectory().wasOk());
        source = root.getChildFile ("render.mid");
        ASSERT_TRUE (source.replaceWithText ("new content"));
    }

    void TearDown() override { root.deleteRecursively(); }

    /** Every file in the folder whose name marks it as a temporary sibling. */
    static int siblingsIn (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFiles, false, "*.tmp-*").size();
    }

    juce::File root, source;
};
}

TEST_F (SaveFileViaTemporaryTest, makesAMissingFolderAndReplacesAnExistingTargetWhole)
{
    const auto target = root.getChildFile ("new/deeper/song.mid");
    ASSERT_TRUE (saveFileViaTemporary (source, target));
    EXPECT_EQ (target.loadFileAsString(), "new content");
    EXPECT_EQ (siblingsIn (target.getParentDirectory()), 0);

    ASSERT_TRUE (source.replaceWithText ("second take"));
    ASSERT_TRUE (saveFileViaTemporary (source, target));
    EXPECT_EQ (target.loadFileAsString(), "second take");
    EXPECT_EQ (siblingsIn (target.getParentDirectory()), 0);

    // The source saved onto itself stays whole.
    ASSERT_TRUE (saveFileViaTemporary (target, target));
    EXPECT_EQ (target.loadFileAsString(), "second take");
}

TEST_F (SaveFileViaTemporaryTest, failuresLeaveTheTargetAsItWasAndNoSibling)
{
    const auto target = root.getChildFile ("song.mid");
    ASSERT_TRUE (target.replaceWithText ("old content"));

    EXPECT_FALSE (saveFileViaTemporary (root.getChildFile ("missing.mid"), target));
    EXPECT_EQ (target.loadFileAsString(), "old content");
    EXPECT_EQ (siblingsIn (root), 0);

    const auto aFile = root.getChildFile ("plain.txt");
    ASSERT_TRUE (aFile.replaceWithText ("x"));
    EXPECT_FALSE (saveFileViaTemporary (source, aFile.getChildFile ("song.mid")));   // parent is a file
    EXPECT_FALSE (saveFileViaTemporary (source, root));                            // target is a folder

    // A folder that refuses new entries: the copy cannot start, the target keeps its content.
    const auto locked = root.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory().wasOk());
    const auto lockedTarget = locked.getChildFile ("song.mid");
    ASSERT_TRUE (lockedTarget.replaceWithText ("kept"));
    ASSERT_TRUE (locked.setReadOnly (true));
    if (! locked.getChildFile ("probe").create().wasOk())   // root ignores permissions
    {
        EXPECT_FALSE (saveFileViaTemporary (source, lockedTarget));
        EXPECT_EQ (lockedTarget.loadFileAsString(), "kept");
    }
    locked.setReadOnly (false);
    EXPECT_EQ (siblingsIn (locked), 0);
}

TEST_F (SaveFileViaTemporaryTest, anExistingTargetIsNeverMissingWhileItIsReplaced)
{
    const auto target = root.getChildFile ("song.mid");
    ASSERT_TRUE (target.replaceWithText ("old content"));

    std::atomic<bool> done { false };
    std::atomic<int> missing { 0 };
    std::thread watcher ([&]
    {
        while (! done.load())
            if (! target.existsAsFile())
                ++missing;
    });

    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (saveFileViaTemporary (source, target));
    done = true;
    watcher.join();
    EXPECT_EQ (missing.load(), 0);
    EXPECT_EQ (target.loadFileAsString(), "new content");
}
