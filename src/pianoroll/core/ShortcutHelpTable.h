// The reference table of the roll's Help overlay: every mouse and keyboard gesture with its key
// label, description and category, and the filter of the category tabs and the search field.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

struct ShortcutHelpRow
{
    juce::String key, description;
    int category = 0;   // 1 Tools .. 7 Playback
};

/** The tab names, "All" first. */
const juce::StringArray& shortcutHelpTabNames();

/** The table with the current key bindings. */
std::vector<ShortcutHelpRow> buildShortcutHelpRows();

/** The rows of the category (0: every category) whose key or description holds the search text in
    any letter case, in table order. */
std::vector<ShortcutHelpRow> filterShortcutHelpRows (const std::vector<ShortcutHelpRow>& rows, int category, const juce::String& search);
