// Reading the small text files that the plug-in scanner finds on disk: its own caches, the effect
// list another program leaves, and the moduleinfo.json inside third-party bundles.
#pragma once

#include <juce_core/juce_core.h>

/** Larger than any such file can honestly be: a cache of tens of thousands of plug-ins stays far
    below it. */
constexpr juce::int64 kMaxScannedTextFileBytes = 8 * 1024 * 1024;

/** The whole text of the file; false for a missing file or one above the bound, which then counts
    as absent (it is refused before anything is read). */
bool readBoundedTextFile (const juce::File& file, juce::String& text);
