// Files are written whole: the content goes to a hidden temporary sibling first, and the target is
// replaced only once every byte is known to be on disk (written, flushed, closed and the size
// checked), so a failed write (a full disk, say) leaves the old file byte for byte. The replace is
// one rename, retried 5 times 100 ms apart in case another program holds the target open. A folder
// is never replaced.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Writes the bytes as the whole new content of the target. False when nothing was replaced; then
    `whyFailed` (when given) says why in the user's words: no space left, no permission, the
    folder gone, a folder in the way. Every writer below fills it the same way. */
bool writeWholeFile (const juce::File& target, const void* data, size_t numBytes, juce::String* whyFailed = nullptr);

/** Writes the text's UTF-8 bytes exactly as they stand (line ends untouched). */
bool writeWholeFile (const juce::File& target, const juce::String& text, juce::String* whyFailed = nullptr);

/** Writes the text as UTF-8 with CR LF line ends, the form of every text file the product keeps. */
bool writeWholeTextFile (const juce::File& target, const juce::String& text, juce::String* whyFailed = nullptr);

/** Writes whatever `write` puts into the stream (false from it abandons the write). */
bool writeWholeFileWith (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write,
                         juce::String* whyFailed = nullptr);

/** Writes `file` itself (no temporary, for a file nobody else reads yet), truncating what it held,
    and checks that every byte reached it: written, flushed, closed, its size the bytes written.
    False on any failure, the file then holding an unknown part of the content. */
bool writeNewFileChecked (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write,
                          juce::String* whyFailed = nullptr);

/** The cause of a failed write to `file` in the user's words, from the system's error number
    ("There is no space left on the disk" for ENOSPC). */
juce::String describeWriteError (int error, const juce::File& file);
