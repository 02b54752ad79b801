#pragma once

#include "theme/ColourTheme.h"

#include <vector>

/** The user's saved colour themes, as found in the Themes folder at the last reload followed by
    the themes saved since, in the order of saving.

    Threading: message thread only; no lock. Every theme is its own file, written once when saved
    and deleted when removed; the list itself is never written. */
class UserThemeList
{
public:
    static UserThemeList& instance();

    /** An empty list. The process uses instance(); separate lists let tests start empty. */
    UserThemeList() = default;

    /** Empties the list, creates the Themes folder when missing and scans it. */
    void reload();

    /** Appends every theme file ("*.glktheme") directly inside the folder, in listing order,
        skipping files that hold no theme. Sub-folders are not searched. */
    void scanFolder (const juce::File& folder);

    /** Saves the selected palette of ThemeManager under the name as typed, in a new file named
        from the sanitised name, and appends it whether or not the write succeeded. */
    void saveCurrentAs (const juce::String& name);

    /** Deletes the theme's file and its entry; an index out of range changes nothing. */
    void remove (int index);

    /** Makes the Custom palette a copy of the theme (colours and name) and selects it; an index
        out of range changes nothing. */
    void applyToCurrent (int index);

    const std::vector<ColourTheme>& getThemes() const noexcept { return themes; }
    int size() const noexcept { return (int) themes.size(); }

private:
    std::vector<ColourTheme> themes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserThemeList)
};
