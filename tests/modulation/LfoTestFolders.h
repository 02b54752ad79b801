// The Documents folder pointed at a fresh temporary folder for one test, so the LFO dialog's
// preset and shape folders never land in the user's own Documents.
#pragma once

#include "platform/PlatformFolders.h"

#include <juce_core/juce_core.h>

struct ScopedDocuments
{
    ScopedDocuments()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("glimmerode-lfo", "", false);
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
