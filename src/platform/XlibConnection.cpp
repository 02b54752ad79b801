/*
 * Loads libX11 at run time and answers questions about window parentage over one connection shared
 * by all XlibConnection objects. The function table is resolved once per process; each object
 * swaps in a silent error handler for its lifetime and puts the old one back when destroyed, so
 * objects must nest rather than overlap. Without the library or a server, display stays null and
 * the queries return 0.
 */
#include "platform/XlibConnection.h"

#include <dlfcn.h>

namespace
{
template <typename Fn>
bool resolve (void* handle, Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn> (::dlsym (handle, name));
    return fn != nullptr;
}
} // namespace

const XlibCalls& XlibCalls::get()
{
    static const XlibCalls calls;
    return calls;
}

XlibCalls::XlibCalls()
{
    // The handle is not closed, since the resolved pointers stay in use until the process ends.
    void* handle = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        return;

    // The chain stops at the first missing symbol, leaving ready false and the later pointers
    // null, so ready must be checked before any call.
    ready = resolve (handle, openDisplay, "XOpenDisplay") && resolve (handle, closeDisplay, "XCloseDisplay")
         && resolve (handle, queryTree, "XQueryTree") && resolve (handle, xFree, "XFree")
         && resolve (handle, sendEvent, "XSendEvent") && resolve (handle, keysymToKeycode, "XKeysymToKeycode")
         && resolve (handle, flush, "XFlush") && resolve (handle, sync, "XSync")
         && resolve (handle, setErrorHandler, "XSetErrorHandler")
         && resolve (handle, translateCoordinates, "XTranslateCoordinates") && resolve (handle, raiseWindow, "XRaiseWindow")
         && resolve (handle, mapWindow, "XMapWindow") && resolve (handle, unmapWindow, "XUnmapWindow")
         && resolve (handle, getInputFocus, "XGetInputFocus") && resolve (handle, getWindowAttributes, "XGetWindowAttributes")
         && resolve (handle, configureWindow, "XConfigureWindow")
         && resolve (handle, getWMNormalHints, "XGetWMNormalHints") && resolve (handle, setWMNormalHints, "XSetWMNormalHints");
}

XlibConnection::XlibConnection() : lib (XlibCalls::get())
{
    if (! lib.ready)
        return;

    previousHandler = lib.setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    // Opened once; a failed attempt (no server) is not repeated on every call.
    static Display* const shared = lib.openDisplay (nullptr);
    display = shared;
}

XlibConnection::~XlibConnection()
{
    if (lib.ready)
        lib.setErrorHandler (previousHandler);
}

Window XlibConnection::parentOf (Window window) const
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (display == nullptr || lib.queryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;

    if (children != nullptr)
        lib.xFree (children);

    // A top-level window has the root as its parent, which is reported as 0 like having none.
    return parent == root ? 0 : parent;
}

Window XlibConnection::outermost (Window window) const
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window current = window;

    for (;;)
    {
        if (display == nullptr || lib.queryTree (display, current, &root, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            lib.xFree (children);

        if (parent == 0 || parent == root)
            return current;

        // With root > frame > client > child, a start at child moves to client, then to frame,
        // whose parent is the root, so frame is returned.
        current = parent;
    }
}
