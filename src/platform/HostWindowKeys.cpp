// X11 implementation: the plug-in's window is a child of the host's window, so the parent chain
// ends at the host's top-level window just below the root.
#include "platform/HostWindowKeys.h"

#include "platform/XlibConnection.h"

#include <X11/keysym.h>

namespace HostWindowKeys
{
std::uintptr_t findOutermostWindow (std::uintptr_t nativeWindow)
{
    if (nativeWindow == 0)
        return 0;

    XlibConnection x;

    if (x.display == nullptr)
        return 0;

    return (std::uintptr_t) x.outermost ((Window) nativeWindow);
}

bool postSpaceBarToHostWindow (std::uintptr_t nativeWindow)
{
    if (nativeWindow == 0)
        return false;

    XlibConnection x;

    if (x.display == nullptr)
        return false;

    const Window top = x.outermost ((Window) nativeWindow);

    if (top == 0 || top == (Window) nativeWindow)
        return false;

    XEvent event {};
    event.xkey.display = x.display;
    event.xkey.window = top;
    event.xkey.root = 0;
    event.xkey.subwindow = 0;
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = x.lib.keysymToKeycode (x.display, XK_space);

    event.type = KeyPress;
    const bool pressed = x.lib.sendEvent (x.display, top, True, KeyPressMask, &event) != 0;
    event.type = KeyRelease;
    const bool released = x.lib.sendEvent (x.display, top, True, KeyReleaseMask, &event) != 0;
    x.lib.flush (x.display);
    return pressed && released;
}
} // namespace HostWindowKeys
