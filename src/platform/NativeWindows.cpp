/*
 * Looks up and changes X11 windows by plain id. Each function in NativeWindows builds a local
 * XlibConnection and returns 0 or false when that is not open or an id it was given is 0. Raising,
 * mapping and stacking end with a sync, so the server has handled the request by the time the call
 * returns. Size limits go to the framework's connection first and to the local one only when that
 * is not possible. The keyboard hook functions make no X calls and share one set of ids.
 */
#include "platform/NativeWindows.h"

#include "platform/XEventBacklog.h"
#include "platform/XlibConnection.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace
{
// Tests each child before going down into it and stops at the first match; the starting window
// itself is not tested. With a tolerance of 2 and a wanted corner of (100, 50), a child at (102,
// 49) matches and one at (103, 50) does not, so its own children are searched next.
Window findNear (const XlibConnection& x, Window window, Window root, int screenX, int screenY, int tolerance)
{
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (x.lib.queryTree (x.display, window, &rootReturn, &parent, &children, &count) == 0)
        return 0;

    Window found = 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        int left = 0, top = 0;
        Window ignored = 0;

        if (x.lib.translateCoordinates (x.display, children[i], root, 0, 0, &left, &top, &ignored) != 0
            && std::abs (left - screenX) <= tolerance && std::abs (top - screenY) <= tolerance)
            found = children[i];
        else
            found = findNear (x, children[i], root, screenX, screenY, tolerance);
    }

    // Xlib allocates the child list, so every level of the recursion frees its own once the loop
    // is done.
    if (children != nullptr)
        x.lib.xFree (children);

    return found;
}

// Being a set, it counts a window registered twice once, and one removal clears it. No lock guards
// it.
std::set<std::uintptr_t>& hookedWindows()
{
    static std::set<std::uintptr_t> windows;
    return windows;
}
} // namespace

namespace NativeWindows
{
std::uintptr_t findDescendantNear (std::uintptr_t ancestor, int screenX, int screenY, int tolerance)
{
    XlibConnection x;

    if (ancestor == 0 || ! x.isOpen())
        return 0;

    return (std::uintptr_t) findNear (x, (Window) ancestor, DefaultRootWindow (x.display), screenX, screenY, tolerance);
}

bool raise (std::uintptr_t window)
{
    XlibConnection x;

    if (window == 0 || ! x.isOpen())
        return false;

    x.lib.raiseWindow (x.display, (Window) window);
    x.lib.sync (x.display, False);
    return true;
}

std::uintptr_t outermostOf (std::uintptr_t window)
{
    XlibConnection x;

    if (window == 0 || ! x.isOpen())
        return 0;

    return (std::uintptr_t) x.outermost ((Window) window);
}

std::uintptr_t focusWindow()
{
    XlibConnection x;

    if (! x.isOpen())
        return 0;

    Window focus = 0;
    int revertTo = 0;
    x.lib.getInputFocus (x.display, &focus, &revertTo);
    // PointerRoot is a special value meaning that focus follows the pointer, not a window id, so
    // it is reported as 0 just like no focus.
    return focus == PointerRoot ? 0 : (std::uintptr_t) focus;
}

bool isWindowOrDescendant (std::uintptr_t candidate, std::uintptr_t window)
{
    XlibConnection x;

    if (candidate == 0 || window == 0 || ! x.isOpen())
        return false;

    // Climbs from the window towards the root, comparing before each step, so two equal ids give
    // true. A parent of 0 ends the climb.
    for (Window current = (Window) window; current != 0; current = x.parentOf (current))
        if (current == (Window) candidate)
            return true;

    return false;
}

bool setShown (std::uintptr_t window, bool shown)
{
    XlibConnection x;

    if (window == 0 || ! x.isOpen())
        return false;

    if (shown)
        x.lib.mapWindow (x.display, (Window) window);
    else
        x.lib.unmapWindow (x.display, (Window) window);

    x.lib.sync (x.display, False);
    return true;
}

bool isShown (std::uintptr_t window)
{
    XlibConnection x;
    XWindowAttributes attributes {};

    if (window == 0 || ! x.isOpen() || x.lib.getWindowAttributes (x.display, (Window) window, &attributes) == 0)
        return false;

    // A mapped window inside an unmapped parent is IsUnviewable and still counts as shown here.
    return attributes.map_state != IsUnmapped;
}

bool stackBelow (std::uintptr_t window, std::uintptr_t sibling)
{
    XlibConnection x;

    if (window == 0 || sibling == 0 || ! x.isOpen())
        return false;

    XWindowChanges changes {};
    changes.sibling = (Window) sibling;
    changes.stack_mode = Below;
    // The mask names only the sibling and the stacking mode, so the server ignores the zeroed
    // position and size in changes.
    x.lib.configureWindow (x.display, (Window) window, CWSibling | CWStackMode, &changes);
    x.lib.sync (x.display, False);
    return true;
}

bool setSizeHints (std::uintptr_t window, SizeHints hints)
{
    XlibConnection x;

    if (window == 0 || ! x.isOpen())
        return false;

    XSizeHints native {};
    native.flags = PMinSize | PMaxSize;
    // Minimums are raised to 1 and maximums to their minimum: 0 x 300 up to 200 x 100 goes out as
    // 1 x 300 up to 200 x 300.
    native.min_width = std::max (1, hints.minWidth);
    native.min_height = std::max (1, hints.minHeight);
    native.max_width = std::max (native.min_width, hints.maxWidth);
    native.max_height = std::max (native.min_height, hints.maxHeight);

    // The framework rewrites the hints without any limits whenever it moves or sizes one of its
    // windows, on its own connection, and sends that when its message loop next flushes. Written
    // there after it, the limits reach the server together with the new size instead of being
    // overwritten by it.
    if (XEventBacklog::onFrameworkConnection ([&] (void* own)
        {
            x.lib.setWMNormalHints ((Display*) own, (Window) window, &native);
            x.lib.flush ((Display*) own);
        }))
        return true;

    x.lib.setWMNormalHints (x.display, (Window) window, &native);
    x.lib.sync (x.display, False);
    return true;
}

bool getSizeHints (std::uintptr_t window, SizeHints& hints)
{
    XlibConnection x;
    XSizeHints native {};
    long supplied = 0;

    // Both limits must be flagged, otherwise the native fields hold no usable pair; the caller's
    // hints stay untouched on false.
    if (window == 0 || ! x.isOpen() || x.lib.getWMNormalHints (x.display, (Window) window, &native, &supplied) == 0
        || (native.flags & (PMinSize | PMaxSize)) != (PMinSize | PMaxSize))
        return false;

    hints = { native.min_width, native.min_height, native.max_width, native.max_height };
    return true;
}
} // namespace NativeWindows

void installEditorKeyboardHook (std::uintptr_t window)
{
    if (window != 0)
        hookedWindows().insert (window);
}

void removeEditorKeyboardHook (std::uintptr_t window)
{
    hookedWindows().erase (window);
}

int editorKeyboardHookWindowCount()
{
    return (int) hookedWindows().size();
}
