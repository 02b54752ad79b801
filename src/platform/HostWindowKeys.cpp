// X11 implementation: the plug-in's window is a child of the host's window, so the parent chain
// ends at the host's top-level window just below the root. Xlib is loaded at run time, so that the
// plug-in needs no link-time dependency beyond what the framework itself loads.
#include "platform/HostWindowKeys.h"

#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace
{
struct Xlib
{
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    int (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*xFree) (void*) = nullptr;
    int (*sendEvent) (Display*, Window, int, long, XEvent*) = nullptr;
    KeyCode (*keysymToKeycode) (Display*, KeySym) = nullptr;
    int (*flush) (Display*) = nullptr;
    XErrorHandler (*setErrorHandler) (XErrorHandler) = nullptr;
    bool ready = false;

    static const Xlib& get()
    {
        static const Xlib lib;
        return lib;
    }

private:
    Xlib()
    {
        void* handle = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            return;

        ready = resolve (handle, openDisplay, "XOpenDisplay") && resolve (handle, closeDisplay, "XCloseDisplay")
             && resolve (handle, queryTree, "XQueryTree") && resolve (handle, xFree, "XFree")
             && resolve (handle, sendEvent, "XSendEvent") && resolve (handle, keysymToKeycode, "XKeysymToKeycode")
             && resolve (handle, flush, "XFlush") && resolve (handle, setErrorHandler, "XSetErrorHandler");
    }

    template <typename Fn>
    static bool resolve (void* handle, Fn& fn, const char* name)
    {
        fn = reinterpret_cast<Fn> (::dlsym (handle, name));
        return fn != nullptr;
    }
};

/** A connection of our own for one call; the framework's connection stays untouched. */
class Connection
{
public:
    Connection() : lib (Xlib::get())
    {
        if (! lib.ready)
            return;

        // A window that vanished (or never was) must fail the call, not end the process, which
        // Xlib's default error handler would do.
        previousHandler = lib.setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        display = lib.openDisplay (nullptr);
    }

    ~Connection()
    {
        if (display != nullptr)
            lib.closeDisplay (display);

        if (lib.ready)
            lib.setErrorHandler (previousHandler);
    }

    Window outermost (Window window) const
    {
        Window current = window;

        for (;;)
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;

            if (lib.queryTree (display, current, &root, &parent, &children, &count) == 0)
                return 0;

            if (children != nullptr)
                lib.xFree (children);

            if (parent == 0 || parent == root)
                return current;

            current = parent;
        }
    }

    const Xlib& lib;
    Display* display = nullptr;
    XErrorHandler previousHandler = nullptr;
};
} // namespace

namespace HostWindowKeys
{
std::uintptr_t findOutermostWindow (std::uintptr_t nativeWindow)
{
    if (nativeWindow == 0)
        return 0;

    Connection x;

    if (x.display == nullptr)
        return 0;

    return (std::uintptr_t) x.outermost ((Window) nativeWindow);
}

bool postSpaceBarToHostWindow (std::uintptr_t nativeWindow)
{
    if (nativeWindow == 0)
        return false;

    Connection x;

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
