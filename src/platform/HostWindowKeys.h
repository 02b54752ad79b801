// Hands a key to the window of the program that hosts ours (a DAW embedding the plug-in's editor).
// The editor calls it for the space bar when the user wants the host's transport to take it.
#pragma once

#include <cstdint>

namespace HostWindowKeys
{
/** Follows the native window up to the outermost window of its tree; when that is another window
    than `nativeWindow` itself, sends it a press and a release of the space bar. True only when a
    host window took the key: false for a null handle, a window that is its own outermost window,
    or no windowing system to talk to. Message thread. */
bool postSpaceBarToHostWindow (std::uintptr_t nativeWindow);

/** The outermost window above `nativeWindow` (itself when it has no parent); 0 when the windowing
    system cannot be reached or the window is unknown. */
std::uintptr_t findOutermostWindow (std::uintptr_t nativeWindow);
} // namespace HostWindowKeys
