// The process-wide store of stamp patterns: the user's own ".glkstamp" files in the product folder's
// "Stamps" folder, then the read-only ones of its "Factory" subfolder. Message thread only.
#pragma once

#include "pianoroll/stamps/StampPattern.h"

#include <vector>

class StampLibrary
{
public:
    /** Created empty on first use; nothing is read before the first rescan. */
    static StampLibrary& getInstance();

    /** The product folder's "Stamps" folder (not created here). */
    static juce::File getUserFolder();

    /** Forgets everything and reads the user folder (created when missing), then "Factory". */
    void rescan();
    /** Appends the patterns with notes of the folder's own "*.glkstamp" files, in the order the folder lists them. */
    void loadFolder (const juce::File& folder, bool isFactory);

    /** Saves a new user file named after the pattern (sanitised, "_2", "_3"... when taken) and lists
        the pattern. The caller's record gets its file, date and extents. False, and nothing listed,
        when the file could not be written: the caller tells the user. */
    bool savePattern (StampPattern& pattern);

    int getNumPatterns() const noexcept { return (int) patterns.size(); }
    /** Ascending indices of the patterns whose name or a tag contains the search text (ignoring
        case) and, unless selectedTag is empty ("All"), that carry the tag. */
    std::vector<int> filterPatterns (const juce::String& searchText, const juce::String& selectedTag) const;
    /** Every tag of every pattern, lower-cased, unique, in code-point order. */
    void rebuildTagList();

    /** Writes the pattern to its `file`; false when it could not be replaced. */
    static bool writePatternFile (StampPattern& pattern);
    /** Never fails: a file that cannot be read gives a pattern without notes. */
    static StampPattern readPatternFile (const juce::File& file, bool isFactory);

    /** The file base name of a display name: the ten unsafe characters become "_", then only A-Z,
        a-z, 0-9, "_" and "-" are kept; "stamp" when nothing is left. */
    static juce::String fileBaseNameFor (const juce::String& name);

    std::vector<StampPattern> patterns;
    std::vector<juce::String> allTags;

    static constexpr const char* kExtension = ".glkstamp";
};
