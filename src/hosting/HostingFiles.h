// Whole-file writes for the hosting files (marker, cache, raw state dumps): the content goes to a
// temporary sibling that then replaces the target (retried 5 times, 100 ms apart), so a failed
// write never leaves a truncated file behind.
#pragma once

#include <juce_core/juce_core.h>

/** Replaces the file's content with the bytes; true when the file was written. */
bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes);

/** Replaces the file's content with the UTF-8 text (written as given, no BOM). */
bool replaceFileText (const juce::File& target, const juce::String& text);
