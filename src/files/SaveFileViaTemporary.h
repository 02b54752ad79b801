// Copies a finished file onto the user's chosen target without ever leaving a half-written target:
// the bytes go to a hidden sibling first, which then replaces the target.
#pragma once

#include <juce_core/juce_core.h>

/** Creates the target's folder when missing (false when that fails or the path names a file),
    copies `source` into the sibling target + ".tmp-" + 32 hexadecimal digits, then renames the
    sibling over the target in one step (an existing target is never deleted first). One attempt:
    on failure the sibling is deleted, the target keeps what it held, the result is false and
    `whyFailed` (when given) says why in the user's words. */
bool saveFileViaTemporary (const juce::File& source, const juce::File& target, juce::String* whyFailed = nullptr);
