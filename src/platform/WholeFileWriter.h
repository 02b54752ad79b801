// Files are written whole: the content goes to a hidden temporary sibling first, and the target is
// replaced only once every byte is known to be on disk, so a failed write (a full disk, say) never
// leaves a truncated file behind. The replace is retried 5 times, 100 ms apart, in case another
// program holds the target open.
#pragma once

#include <juce_core/juce_core.h>

/** Writes the bytes as the whole new content of the target. False when nothing was replaced. */
bool writeWholeFile (const juce::File& target, const void* data, size_t numBytes);

/** Writes the text's UTF-8 bytes exactly as they stand (line ends untouched). */
bool writeWholeFile (const juce::File& target, const juce::String& text);

/** Writes the text as UTF-8 with CR LF line ends, the form of every text file the product keeps. */
bool writeWholeTextFile (const juce::File& target, const juce::String& text);
