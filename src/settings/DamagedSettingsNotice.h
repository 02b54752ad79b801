// The notice about a settings file that UserSettings::load() found damaged: a file that opens but
// holds no settings object (cut off, nested too deep, larger than any settings file) would be
// overwritten with defaults by the next save, losing the musician's folders and choices, so load()
// renames it to "settings.json.damaged" before the defaults are used, and the editor tells the
// musician once.
#pragma once

#include <juce_core/juce_core.h>

namespace DamagedSettingsNotice
{
    constexpr const char* kTitle = "The settings file could not be read";
    constexpr const char* kSuffix = ".damaged";

    /** Renames the damaged file to its name + kSuffix (replacing an older one) and keeps the notice,
        which begins with `why` ("It is not JSON (...)", "The document nests deeper than 64
        levels", "The file is 17.0 MB, where the reader takes at most 16.0 MB"). */
    void setAside (const juce::File& damagedFile, const juce::String& why);

    /** One line about the file set aside (for a notice titled kTitle), once; empty afterwards. */
    juce::String take();
}
