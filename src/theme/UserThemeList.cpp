/*
 * Keeps a list of saved colour themes in step with a folder of theme files, and passes palettes
 * between that list and ThemeManager. Loading and saving fill the vector, removing takes out both
 * the file and the entry, and applying copies an entry into the manager's custom slots. Entries
 * are addressed by position, so an index held by a caller may mean another theme after a reload or
 * a removal.
 */
#include "theme/UserThemeList.h"

#include "theme/ThemeManager.h"

namespace
{
const char* const kThemeFileExtension = ".glktheme";
const char* const kThemeFileWildcard = "*.glktheme";
const char* const kFallbackFileName = "theme";
// Characters that no file system accepts (or that read as a path) become underscores; everything
// outside the portable set is then dropped, so names typed in any script stay safe on any disk.
const char* const kReplacedCharacters = " /\\:*?\"<>|";
const char* const kPortableCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
constexpr int kFirstDuplicateCounter = 2;

// "My Theme: 1" becomes "My_Theme__1". The fallback name is used only when nothing at all is left,
// for example when each character lies outside the portable set.
juce::String sanitisedFileName (const juce::String& name)
{
    juce::String replaced;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        replaced += juce::String (kReplacedCharacters).containsChar (*p) ? juce::juce_wchar ('_') : *p;

    const auto kept = replaced.retainCharacters (kPortableCharacters);
    return kept.isEmpty() ? juce::String (kFallbackFileName) : kept;
}

// Tries "name", then "name_2", "name_3" and so on until nothing of that name exists, so saving
// does not reuse an existing theme's file.
juce::File freeThemeFile (const juce::File& folder, const juce::String& baseName)
{
    auto file = folder.getChildFile (baseName + kThemeFileExtension);
    for (int counter = kFirstDuplicateCounter; file.exists(); ++counter)
        file = folder.getChildFile (baseName + "_" + juce::String (counter) + kThemeFileExtension);
    return file;
}
} // namespace

UserThemeList& UserThemeList::instance()
{
    static UserThemeList list;
    return list;
}

void UserThemeList::reload()
{
    // Cleared before the folder check, so without a themes folder the list ends up empty rather
    // than outdated.
    themes.clear();

    const auto folder = userThemesFolder();
    if (folder == juce::File())
        return;

    if (! folder.isDirectory())
        folder.createDirectory();

    scanFolder (folder);
}

void UserThemeList::scanFolder (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, kThemeFileWildcard, juce::File::findFiles))
    {
        auto theme = ColourTheme::readFromFile (entry.getFile());
        // An empty name marks a file from which no theme could be read.
        if (theme.name.isNotEmpty())
            themes.push_back (std::move (theme));
    }
}

void UserThemeList::saveCurrentAs (const juce::String& name)
{
    const auto folder = userThemesFolder();
    if (folder == juce::File())
        return;

    if (! folder.isDirectory())
        folder.createDirectory();

    const auto& palette = ThemeManager::instance().getCurrentTheme();

    ColourTheme theme;
    theme.name = name;
    theme.background = palette.background;
    theme.header = palette.header;
    theme.accent = palette.accent;
    theme.accent2 = palette.accent2;
    theme.note = palette.note;
    theme.grid = palette.grid;
    theme.playhead = palette.playhead;
    theme.play = palette.play;
    theme.createdDate = juce::String (juce::Time::currentTimeMillis());
    // Only the file name is sanitised and numbered; theme.name keeps the typed text, so two
    // entries may show the same name.
    theme.file = freeThemeFile (folder, sanitisedFileName (name));

    // Written before the move below, which hands the theme's contents to the list.
    ColourTheme::writeToFile (theme);
    themes.push_back (std::move (theme));
}

void UserThemeList::remove (int index)
{
    if (index < 0 || index >= size())
        return;

    // This reference points into the vector, so the file has to be dealt with before erase
    // invalidates it.
    const auto& file = themes[(size_t) index].file;
    if (file.existsAsFile())
        file.deleteFile();

    themes.erase (themes.begin() + index);
}

void UserThemeList::applyToCurrent (int index)
{
    if (index < 0 || index >= size())
        return;

    const auto& theme = themes[(size_t) index];
    auto& manager = ThemeManager::instance();
    // The position in this array is the slot number, from background in slot 0 to play in slot 7.
    const std::uint32_t colours[ThemeManager::kNumCustomColourSlots] {
        theme.background, theme.header, theme.accent, theme.accent2,
        theme.note, theme.grid, theme.playhead, theme.play
    };
    for (int slot = 0; slot < ThemeManager::kNumCustomColourSlots; ++slot)
        manager.setCustomColour (slot, colours[slot]);

    manager.setCustomName (theme.name);
    // Selected last, once the colours and the name are in place.
    manager.setCurrentTheme (manager.getCustomThemeIndex());
}
