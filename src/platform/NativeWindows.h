// The native window calls that keep hosted plug-in windows in order: finding a plug-in's own child
// window, raising it, asking where the keyboard focus is, showing and hiding a window and stacking
// one window under another. X11 forms of the Win32 calls the floating windows were designed on;
// every call takes and returns plain window ids (0 for none) and does nothing without an X server.
// Message thread.
#pragma once

#include <cstdint>

namespace NativeWindows
{
/** The first descendant of `ancestor` (depth first, in the server's stacking order) whose top-left
    corner, in screen pixels, lies within `tolerance` of (screenX, screenY) in both directions. */
std::uintptr_t findDescendantNear (std::uintptr_t ancestor, int screenX, int screenY, int tolerance);

/** Puts the window on top of its siblings without activating it. */
bool raise (std::uintptr_t window);

/** The outermost window above `window` below the root (itself when it has none); 0 when unknown. */
std::uintptr_t outermostOf (std::uintptr_t window);

/** The window that holds the keyboard focus, 0 when none does. */
std::uintptr_t focusWindow();

/** True when `window` is `candidate` or one of its descendants. */
bool isWindowOrDescendant (std::uintptr_t candidate, std::uintptr_t window);

/** Maps (shows) or unmaps (hides) the window. */
bool setShown (std::uintptr_t window, bool shown);

/** True while the window is mapped. */
bool isShown (std::uintptr_t window);

/** Stacks `window` directly below `sibling` (both children of the same parent), without moving,
    sizing or activating it. */
bool stackBelow (std::uintptr_t window, std::uintptr_t sibling);

/** The smallest and largest sizes a top-level window tells the window manager it accepts (its
    frame's grip stops there), in the server's pixels; without a server or a window, false. */
struct SizeHints
{
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    bool operator== (const SizeHints& other) const noexcept
    {
        return minWidth == other.minWidth && minHeight == other.minHeight && maxWidth == other.maxWidth && maxHeight == other.maxHeight;
    }
};
bool setSizeHints (std::uintptr_t window, SizeHints hints);
/** The sizes the window tells the window manager; false when it names no minimum or maximum. */
bool getSizeHints (std::uintptr_t window, SizeHints& hints);
} // namespace NativeWindows

/** Registers a window whose child windows are plug-in editors. Under X the server delivers keys and
    wheel turns to the focused child window itself, so no hook is installed: only the registry is
    kept. A null window is ignored. */
void installEditorKeyboardHook (std::uintptr_t window);
/** Takes the window out of the registry. */
void removeEditorKeyboardHook (std::uintptr_t window);
/** How many windows are registered. */
int editorKeyboardHookWindowCount();
