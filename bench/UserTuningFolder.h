// A tunings folder of its own for a bench: the roaming folder points at a temporary one that holds
// `count` user tunings (equal divisions of 5 to 64 steps) for as long as the object lives.
#pragma once

#include "platform/PlatformFolders.h"
#include "tuning/TuningFiles.h"
#include "tuning/TuningPresets.h"

#include <juce_core/juce_core.h>

class UserTuningFolder
{
public:
    explicit UserTuningFolder (int count)
    {
        roaming.getFile().createDirectory();
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, roaming.getFile());

        for (int i = 0; i < count; ++i)
        {
            Tuning t = makeEdoTuning (5 + i % 60);
            t.name = "Bench tuning " + juce::String (i);
            t.category = "Custom";
            t.builtIn = false;
            saveCustomTuning (t);
        }
    }

    ~UserTuningFolder()
    {
        PlatformFolders::setOverride (PlatformFolders::Kind::roamingAppData, {});
        roaming.getFile().deleteRecursively();
    }

private:
    juce::TemporaryFile roaming;
};
