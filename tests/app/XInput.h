// A test's hands on a private X server: synthesized pointer and key events (XTest), the windows the
// app shows, their position on the screen, and what a window manager does (close and resize
// requests). The one place the stand-alone app's tests talk X; Xlib is included here and nowhere
// else in them, so its macros stay in this file.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace glimmerode::testing
{
class XInput
{
public:
    explicit XInput (const std::string& displayName)
    {
        // Windows may vanish between listing and reading them; Xlib's default handler would exit.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay (displayName.c_str());

        if (display == nullptr)
        {
            failure = "cannot connect to display " + displayName;
            return;
        }

        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
            failure = "the X server has no XTest extension";

        wmProtocols = XInternAtom (display, "WM_PROTOCOLS", False);
        wmDeleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
        netWmPid = XInternAtom (display, "_NET_WM_PID", False);
    }

    ~XInput()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    XInput (const XInput&) = delete;
    XInput& operator= (const XInput&) = delete;

    std::string failure;

    // Pointer ---------------------------------------------------------------------------------
    void moveTo (int x, int y)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        flush();
    }

    void press (unsigned int button = 1) { XTestFakeButtonEvent (display, button, True, CurrentTime); flush(); }
    void release (unsigned int button = 1) { XTestFakeButtonEvent (display, button, False, CurrentTime); flush(); }

    void click (int x, int y, unsigned int button = 1)
    {
        moveTo (x, y);
        press (button);
        release (button);
    }

    /** Presses at one point, moves to the other in a few steps (as a hand does) and releases. */
    void drag (int x0, int y0, int x1, int y1)
    {
        constexpr int steps = 8;
        moveTo (x0, y0);
        press();

        for (int i = 1; i <= steps; ++i)
        {
            moveTo (x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
            std::this_thread::sleep_for (std::chrono::milliseconds (15));
        }

        release();
    }

    // Keys ------------------------------------------------------------------------------------
    void keyDown (KeySym symbol) { sendKey (symbol, true); }
    void keyUp (KeySym symbol) { sendKey (symbol, false); }

    void tap (KeySym symbol, std::vector<KeySym> modifiers = {})
    {
        for (auto m : modifiers)
            keyDown (m);

        keyDown (symbol);
        keyUp (symbol);

        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            keyUp (*it);
    }

    /** Types printable ASCII text, with Shift where the keyboard map needs it. */
    void type (const std::string& text)
    {
        for (const char c : text)
        {
            const auto symbol = (KeySym) (unsigned char) c;   // Latin-1 keysyms are the character codes
            const KeyCode code = XKeysymToKeycode (display, symbol);

            if (code == 0)
                continue;

            const bool shifted = XkbKeycodeToKeysymCompat (code, 0) != symbol;
            tap (symbol, shifted ? std::vector<KeySym> { XK_Shift_L } : std::vector<KeySym> {});
        }
    }

    // Windows ---------------------------------------------------------------------------------
    /** The mapped top-level windows of a process, with their titles. A window manager puts
        each of them inside a frame window of its own, so the search looks a few levels down. */
    std::vector<std::pair<Window, std::string>> windowsOf (pid_t pid)
    {
        std::vector<std::pair<Window, std::string>> found;
        collectWindowsOf (pid, DefaultRootWindow (display), 0, found);
        return found;
    }

    std::optional<Window> windowTitled (pid_t pid, const std::string& title)
    {
        for (const auto& [w, t] : windowsOf (pid))
            if (t == title)
                return w;

        return std::nullopt;
    }

    /** True once the window is mapped and shown: input aimed at it before then reaches whatever lies under it. */
    bool isViewable (Window w)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, w, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    /** True when the window takes a window manager's close request (WM_DELETE_WINDOW among its
        WM_PROTOCOLS); without it a close button could only kill the client. */
    bool acceptsDeleteRequests (Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool accepts = false;

        if (XGetWindowProperty (display, w, wmProtocols, 0, 32, False, XA_ATOM, &type, &format, &items, &remaining, &data) == Success
            && data != nullptr && format == 32)
        {
            const auto* atoms = reinterpret_cast<const Atom*> (data);

            for (unsigned long i = 0; i < items; ++i)
                accepts = accepts || atoms[i] == wmDeleteWindow;
        }

        if (data != nullptr)
            XFree (data);

        return accepts;
    }

    /** What a window manager sends when the user presses the window's close button. */
    void requestClose (Window w)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = wmProtocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) wmDeleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, w, False, NoEventMask, &event);
        flush();
    }

    void move (Window w, int x, int y)
    {
        XMoveWindow (display, w, x, y);
        flush();
    }

    /** Without a window manager the server applies the new size at once. */
    void resize (Window w, int width, int height)
    {
        XResizeWindow (display, w, (unsigned int) width, (unsigned int) height);
        flush();
    }

    /** The smallest size the window tells the window manager it can take (WM_NORMAL_HINTS);
        none when it names no minimum. */
    std::optional<std::pair<int, int>> minimumSize (Window w)
    {
        XSizeHints hints {};
        long supplied = 0;

        if (XGetWMNormalHints (display, w, &hints, &supplied) == 0 || (hints.flags & PMinSize) == 0)
            return std::nullopt;

        return std::make_pair (hints.min_width, hints.min_height);
    }

    std::optional<std::pair<int, int>> maximumSize (Window w)
    {
        XSizeHints hints {};
        long supplied = 0;

        if (XGetWMNormalHints (display, w, &hints, &supplied) == 0 || (hints.flags & PMaxSize) == 0)
            return std::nullopt;

        return std::make_pair (hints.max_width, hints.max_height);
    }

    /** The window's size as the X server has it. */
    std::pair<int, int> size (Window w)
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, w, &attributes);
        return { attributes.width, attributes.height };
    }

    /** Where the window's top-left corner stands on the screen as the X server has it now (a
        window manager may still move it after the app has placed it). */
    std::optional<std::pair<int, int>> screenPosition (Window w)
    {
        int x = 0, y = 0;
        Window child = 0;

        if (XTranslateCoordinates (display, w, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
            return std::nullopt;

        return std::make_pair (x, y);
    }

    /** The pixels the screen shows in a rectangle (0xRRGGBB, rows top to bottom): what the
        user sees there, whichever window draws it. Empty when the rectangle leaves the screen. */
    std::vector<unsigned long> pixels (int x, int y, int width, int height)
    {
        std::vector<unsigned long> result;
        XImage* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);

        if (image == nullptr)
            return result;

        result.reserve ((size_t) width * (size_t) height);

        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                result.push_back (XGetPixel (image, column, row) & 0xffffffUL);

        XDestroyImage (image);
        return result;
    }

private:
    void flush() { XSync (display, False); }

    void collectWindowsOf (pid_t pid, Window parentWindow, int depth, std::vector<std::pair<Window, std::string>>& found)
    {
        constexpr int frameDepth = 3;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, parentWindow, &root, &parent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;

            if (pidOf (children[i]) == (unsigned long) pid)
                found.emplace_back (children[i], titleOf (children[i]));
            else if (depth < frameDepth)
                collectWindowsOf (pid, children[i], depth + 1, found);
        }

        if (children != nullptr)
            XFree (children);
    }

    void sendKey (KeySym symbol, bool down)
    {
        if (const KeyCode code = XKeysymToKeycode (display, symbol); code != 0)
            XTestFakeKeyEvent (display, code, down ? True : False, CurrentTime);

        flush();
    }

    KeySym XkbKeycodeToKeysymCompat (KeyCode code, int index)
    {
        int perCode = 0;
        KeySym* symbols = XGetKeyboardMapping (display, code, 1, &perCode);
        const KeySym result = symbols != nullptr && index < perCode ? symbols[index] : NoSymbol;

        if (symbols != nullptr)
            XFree (symbols);

        return result;
    }

    unsigned long pidOf (Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        unsigned long value = 0;

        if (XGetWindowProperty (display, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining, &data) == Success
            && data != nullptr && items == 1 && format == 32)
            value = *reinterpret_cast<const unsigned long*> (data);

        if (data != nullptr)
            XFree (data);

        return value;
    }

    std::string titleOf (Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::string text;

        if (XGetWindowProperty (display, w, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &items, &remaining, &data) == Success
            && data != nullptr && format == 8)
            text.assign (reinterpret_cast<const char*> (data), items);

        if (data != nullptr)
            XFree (data);

        return text;
    }

    Display* display = nullptr;
    Atom wmProtocols = 0, wmDeleteWindow = 0, netWmPid = 0;
};
} // namespace glimmerode::testing
