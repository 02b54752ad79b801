// A connection of our own to the X server, with the few Xlib calls the window helpers need. Xlib is
// loaded at run time, so that the plug-in needs no link-time dependency beyond what the framework
// itself loads; the framework's own connection is used only where a request must follow the
// framework's own (NativeWindows::setSizeHints). The connection is opened on first
// use and kept for the process (the Synth page asks for the focus 30 times a second), and closed
// only when the process ends. Message thread.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

struct XlibCalls
{
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    int (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*xFree) (void*) = nullptr;
    int (*sendEvent) (Display*, Window, int, long, XEvent*) = nullptr;
    KeyCode (*keysymToKeycode) (Display*, KeySym) = nullptr;
    int (*flush) (Display*) = nullptr;
    int (*sync) (Display*, int) = nullptr;
    XErrorHandler (*setErrorHandler) (XErrorHandler) = nullptr;
    int (*translateCoordinates) (Display*, Window, Window, int, int, int*, int*, Window*) = nullptr;
    int (*raiseWindow) (Display*, Window) = nullptr;
    int (*mapWindow) (Display*, Window) = nullptr;
    int (*unmapWindow) (Display*, Window) = nullptr;
    int (*getInputFocus) (Display*, Window*, int*) = nullptr;
    int (*getWindowAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
    int (*configureWindow) (Display*, Window, unsigned int, XWindowChanges*) = nullptr;
    int (*getWMNormalHints) (Display*, Window, XSizeHints*, long*) = nullptr;
    void (*setWMNormalHints) (Display*, Window, XSizeHints*) = nullptr;
    bool ready = false;

    /** The calls of the process's libX11; `ready` is false when it cannot be loaded. */
    static const XlibCalls& get();

private:
    XlibCalls();
};

/** The process's connection for one helper call. Errors about windows that vanished (or never
    were) fail the call instead of ending the process, which Xlib's default handler would do; calls
    that change windows wait for the server, so no error arrives after the handler is restored. */
class XlibConnection
{
public:
    XlibConnection();
    ~XlibConnection();

    XlibConnection (const XlibConnection&) = delete;
    XlibConnection& operator= (const XlibConnection&) = delete;

    bool isOpen() const noexcept { return display != nullptr; }

    /** The window's parent, 0 for the root window or an unknown window. */
    Window parentOf (Window window) const;
    /** The outermost window above `window` (itself when it has no parent below the root); 0 when
        the window is unknown. */
    Window outermost (Window window) const;

    const XlibCalls& lib;
    Display* display = nullptr;

private:
    XErrorHandler previousHandler = nullptr;
};
