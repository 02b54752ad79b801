// The Documents folder pointed at a fresh temporary folder for one test, so the LFO dialog's
// preset and shape folders never land in the user's own Documents.
#pragma once

#include "platform/PlatformFolders.h"

#include <juce_core/juce_core.h>

struct ScopedDocuments
{
    ScopedDocuments()
    {
        // A unique name: test processes run side by side, and a name that is only free when looked
        // at could be taken by two of them, each then deleting the other's files.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glimmerode-lfo-" + juce::Uuid().toString());
        root.createDirectory();
        PlatformFolders::setOverride (PlatformFolders::Kind::documents, root);
    }
    ~ScopedDocuments()
    {
        PlatformFolders::setOverride (PlatformFolders::Kind::documents, {});
        root.deleteRecursively();
    }
    juce::File root;
};
