// The stamp pattern library: folders, reading, saving and the browser's filters.
#include "pianoroll/stamps/StampLibrary.h"

#include "platform/BoundedDocuments.h"
#include "platform/PlatformFolders.h"
#include "platform/WholeFileWriter.h"

#include <set>

// Holds the patterns in memory and keeps the list in step with the files on disk. A rescan empties
// it and refills it from the user folder, then the factory folder, and collects the tags last; a
// save writes the file first and lists the pattern only when that worked. Filtering returns
// positions in the list rather than patterns, so results from before a rescan must not be used
// after it.
StampLibrary& StampLibrary::getInstance()
{
    static StampLibrary library;
    return library;
}

juce::File StampLibrary::getUserFolder()
{
    return PlatformFolders::productFolder().getChildFile ("Stamps");
}

void StampLibrary::rescan()
{
    patterns.clear();
    allTags.clear();

    const auto user = getUserFolder();
    user.createDirectory();
    // The search does not descend into subfolders, so this pass leaves "Factory" alone and its
    // patterns are not listed twice, once as the user's own.
    loadFolder (user, false);

    const auto factory = user.getChildFile ("Factory");

    if (factory.isDirectory())
        loadFolder (factory, true);

    rebuildTagList();
}

void StampLibrary::loadFolder (const juce::File& folder, bool isFactory)
{
    // Patterns appear as the folder lists them; the browser adds no order of its own.
    const auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + kExtension);

    for (const auto& file : files)
    {
        auto pattern = readPatternFile (file, isFactory);

        if (! pattern.notes.empty())
            patterns.push_back (std::move (pattern));
    }
}

juce::String StampLibrary::fileBaseNameFor (const juce::String& name)
{
    juce::String base;

    for (auto c : name)
    {
        // The replacement runs before the filter below, which lets "_" through: "Am 7/9" becomes
        // "Am_7_9", while a character such as "é" is dropped without a substitute.
        if (juce::String (" /\\:*?\"<>|").containsChar (c))
            c = '_';

        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            base += juce::String::charToString (c);
    }

    return base.isEmpty() ? juce::String ("stamp") : base;
}

bool StampLibrary::savePattern (StampPattern& pattern)
{
    const auto folder = getUserFolder();
    folder.createDirectory();

    const auto base = fileBaseNameFor (pattern.name);
    auto file = folder.getChildFile (base + kExtension);

    // Different names can share a base, as "a b" and "a/b" both give "a_b". With "a_b" and "a_b_2"
    // taken, the loop stops at "a_b_3", so no existing file is overwritten.
    for (int n = 2; file.existsAsFile(); ++n)
        file = folder.getChildFile (base + "_" + juce::String (n) + kExtension);

    pattern.file = file;
    pattern.createdDate = juce::Time::getCurrentTime().toISO8601 (true);
    // The extents go into the JSON text and the writer takes its target from the pattern, so both
    // must be set before the write.
    pattern.updateExtents();

    if (! writePatternFile (pattern))
        return false;

    patterns.push_back (pattern);
    rebuildTagList();
    return true;
}

std::vector<int> StampLibrary::filterPatterns (const juce::String& searchText, const juce::String& selectedTag) const
{
    std::vector<int> result;
    const auto search = searchText.toLowerCase();

    for (int i = 0; i < (int) patterns.size(); ++i)
    {
        const auto& pattern = patterns[(size_t) i];

        // The search text matches any part of a name or tag, the selected tag only a whole one:
        // "min" as search text finds the tag "Minor", as selected tag it does not.
        if (search.isNotEmpty() && ! pattern.name.toLowerCase().contains (search))
        {
            bool inTags = false;

            for (const auto& tag : pattern.tags)
                inTags = inTags || tag.toLowerCase().contains (search);

            if (! inTags)
                continue;
        }

        if (selectedTag.isNotEmpty())
        {
            bool tagged = false;

            for (const auto& tag : pattern.tags)
                tagged = tagged || tag.equalsIgnoreCase (selectedTag);

            if (! tagged)
                continue;
        }

        result.push_back (i);
    }

    return result;
}

void StampLibrary::rebuildTagList()
{
    // The set both sorts and merges, so "Jazz" and "jazz" give one entry; the patterns keep their
    // own spelling.
    std::set<juce::String> tags;

    for (const auto& pattern : patterns)
        for (const auto& tag : pattern.tags)
            tags.insert (tag.toLowerCase());

    allTags.assign (tags.begin(), tags.end());
}

bool StampLibrary::writePatternFile (StampPattern& pattern)
{
    return writeWholeTextFile (pattern.file, stampPatternToJson (pattern));
}

StampPattern StampLibrary::readPatternFile (const juce::File& file, bool isFactory)
{
    // A file too large or nested too deep reads as nothing, so the pattern has no notes and is not listed.
    auto pattern = stampPatternFromJson (BoundedDocuments::parseJsonFile (file), file.getFileNameWithoutExtension());
    pattern.file = file;
    pattern.isFactory = isFactory;
    return pattern;
}
