// The delete of a saved LFO shape: the file goes to the trash when the home folder has one, else it
// is deleted outright; either way the menu is told to read its list again.
#include "modulation/panels/LFODialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
/** A home folder of the test's own, so the trash the delete reaches is one the test looks into. */
struct ScopedHome
{
    ScopedHome()
    {
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        home.getFile().createDirectory();
        setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        home.getFile().deleteRecursively();
    }
    juce::TemporaryFile home;
    juce::String previous;
};
} // namespace

TEST (SavedShapeDelete, GoesToTheTrashWhenThereIsOneElseIsDeleted)
{
    for (const bool withTrash : { true, false })
    {
        ScopedHome scopedHome;
        const auto trash = scopedHome.home.getFile().getChildFile (".local/share/Trash/files");
        if (withTrash)
        {
            ASSERT_TRUE (trash.createDirectory());
        }

        const auto shape = scopedHome.home.getFile().getChildFile ("shapes/Wobble.json");
        ASSERT_TRUE (shape.create());
        ASSERT_TRUE (shape.replaceWithText ("{}"));
        auto refresh = std::make_shared<bool> (false);

        LFODialog::deleteSavedShape (shape, refresh);

        EXPECT_FALSE (shape.existsAsFile()) << (withTrash ? "trash" : "no trash");
        EXPECT_EQ (trash.getChildFile ("Wobble.json").existsAsFile(), withTrash);
        EXPECT_TRUE (*refresh);
    }
}
