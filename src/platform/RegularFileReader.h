// Opening a file for reading only when it is an ordinary file. A path the musician chooses, drops
// or leaves in one of the product's folders may name a named pipe, a device or a folder instead:
// opening a pipe that nothing writes to waits for ever, and a device such as /dev/zero never ends
// and reports no size. Every reader of a file opens it here, which refuses such a path at once
// and says what it is.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace RegularFileReader
{
    /** What the path names when that is not an ordinary file, as the reason of a refusal: "It is a
        folder", "It is a named pipe, not a file", "It is a device, not a file", "It is a socket,
        not a file". Empty for an ordinary file and for a path that names nothing. Looks at the
        path (a link is followed) without opening it. */
    juce::String describeNotAFile (const juce::File& file);

    /** Why the path cannot be opened as a file, judged by looking at it without opening it: "The
        file does not exist" (a link to nothing included), one of describeNotAFile's reasons, or
        "The file cannot be read" with the system's words. Empty for an ordinary file (which may
        still fail to open, see open). */
    juce::String describeUnopenable (const juce::File& file);

    /** True when the path names an ordinary file (a link to one counts). */
    bool isRegularFile (const juce::File& file);

    /** A stream over the whole file, or nullptr with the reason in `refusal`: "The file does not
        exist", one of describeNotAFile's reasons, "There is no permission to read the file", or
        "The file cannot be read" with the system's words. Never waits: the path is looked at
        before it is opened, it is opened without waiting for a writer, and what was opened is
        looked at again, so a pipe put in the file's place in between is refused as well. */
    std::unique_ptr<juce::InputStream> open (const juce::File& file, juce::String& refusal);
}
