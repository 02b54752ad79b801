/*
 * Gives each test a folder tree of its own and registers parts of it as overrides with
 * PlatformFolders, so code that asks there for a folder lands inside the tree. The overrides are
 * not held by the fixture object, which is why TearDown takes them back before deleting the tree.
 * A derived fixture that overrides SetUp or TearDown has to call the ones here.
 */
#pragma once

#include "platform/PlatformFolders.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// Points the roaming application-data, Documents and Desktop folders at a fresh temporary tree
// for one test, so that nothing touches the real user's files.
class RedirectedFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("glimmerode_settings_test" + juce::String ("_") + juce::Uuid().toString());
        ASSERT_TRUE (root.createDirectory().wasOk());

        // This folder is named but not created, so a test starts with no product folder until
        // something makes it.
        roaming = root.getChildFile ("config");
        documents = root.getChildFile ("Documents");
        desktop = root.getChildFile ("Desktop");
        ASSERT_TRUE (documents.createDirectory().wasOk());
        ASSERT_TRUE (desktop.createDirectory().wasOk());

        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, roaming);
        PlatformFolders::setOverride (PlatformFolders::Kind::documents, documents);
        PlatformFolders::setOverride (PlatformFolders::Kind::desktop, desktop);
    }

    void TearDown() override
    {
        // Cleared even when redirectTempFolder was not called, so a test need not undo that step
        // itself.
        PlatformFolders::setOverride (PlatformFolders::Kind::temp, {});
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, {});
        PlatformFolders::setOverride (PlatformFolders::Kind::documents, {});
        PlatformFolders::setOverride (PlatformFolders::Kind::desktop, {});
        root.deleteRecursively();
    }

    /** Points the temporary folder (where exports and renders go) into the tree as well. */
    void redirectTempFolder()
    {
        temp = root.getChildFile ("tmp");
        ASSERT_TRUE (temp.createDirectory().wasOk());
        PlatformFolders::setOverride (PlatformFolders::Kind::temp, temp);
    }

    juce::File productFolder() const { return roaming.getChildFile ("Glimmerode"); }
    juce::File settingsFile() const { return productFolder().getChildFile ("settings.json"); }

    void writeSettingsText (const juce::String& text) const
    {
        // A failed ASSERT_TRUE returns from this helper alone; the calling test carries on.
        ASSERT_TRUE (productFolder().createDirectory().wasOk());
        ASSERT_TRUE (settingsFile().replaceWithText (text));
    }

    juce::File root, roaming, documents, desktop, temp;
};
