/*
 * Copies the root window's pixels out and plays a left-button drag in, each function over a
 * short-lived X connection of its own. Both resolve their X entry points with dlsym and return
 * early if one is missing, so no call goes through a null pointer. They share no state.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace glimmerode::testing
{
ScreenPixels grabScreen()
{
    // The library is opened, not linked, like the framework itself does it.
    void* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (x11 == nullptr)
        return {};

    auto openDisplay = reinterpret_cast<Display* (*) (const char*)> (::dlsym (x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<int (*) (Display*)> (::dlsym (x11, "XCloseDisplay"));
    auto rootWindow = reinterpret_cast<Window (*) (Display*)> (::dlsym (x11, "XDefaultRootWindow"));
    auto getGeometry = reinterpret_cast<Status (*) (Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*)> (
        ::dlsym (x11, "XGetGeometry"));
    auto getImage = reinterpret_cast<XImage* (*) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)> (
        ::dlsym (x11, "XGetImage"));
    if (openDisplay == nullptr || closeDisplay == nullptr || rootWindow == nullptr || getGeometry == nullptr || getImage == nullptr)
        return {};

    Display* display = openDisplay (nullptr);
    if (display == nullptr)
        return {};

    ScreenPixels out;
    const Window root = rootWindow (display);
    Window ignoredRoot {};
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (getGeometry (display, root, &ignoredRoot, &x, &y, &w, &h, &border, &depth) != 0)
    {
        // XGetImage returns null on failure. The size is set only once an image is there, so a
        // failed read leaves width and height at 0 rather than giving a size without pixels.
        if (XImage* image = getImage (display, root, 0, 0, w, h, AllPlanes, ZPixmap))
        {
            out.width = (int) w;
            out.height = (int) h;
            out.rgb.reserve ((size_t) w * h);
            // Rows run outside and columns inside, so pixel (x, y) lands at index y * width + x:
            // on a screen 800 wide, (5, 2) is entry 1605. The mask keeps the low 24 bits.
            for (unsigned row = 0; row < h; ++row)
                for (unsigned column = 0; column < w; ++column)
                    out.rgb.push_back ((std::uint32_t) (XGetPixel (image, (int) column, (int) row) & 0xFFFFFFu));
            // XGetPixel and XDestroyImage are macros that call through pointers held in the image,
            // so neither needs a dlsym lookup.
            XDestroyImage (image);
        }
    }

    closeDisplay (display);
    return out;
}

bool dragPointer (int fromX, int fromY, int toX, int toY)
{
    void* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    void* xtst = ::dlopen ("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (x11 == nullptr || xtst == nullptr)
        return false;

    auto openDisplay = reinterpret_cast<Display* (*) (const char*)> (::dlsym (x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<int (*) (Display*)> (::dlsym (x11, "XCloseDisplay"));
    auto sync = reinterpret_cast<int (*) (Display*, Bool)> (::dlsym (x11, "XSync"));
    auto motion = reinterpret_cast<int (*) (Display*, int, int, int, unsigned long)> (::dlsym (xtst, "XTestFakeMotionEvent"));
    auto button = reinterpret_cast<int (*) (Display*, unsigned int, Bool, unsigned long)> (::dlsym (xtst, "XTestFakeButtonEvent"));
    if (openDisplay == nullptr || closeDisplay == nullptr || sync == nullptr || motion == nullptr || button == nullptr)
        return false;

    Display* display = openDisplay (nullptr);
    if (display == nullptr)
        return false;

    constexpr int steps = 10;
    const auto pause = [] { std::this_thread::sleep_for (std::chrono::milliseconds (30)); };
    // Screen -1 means the one the pointer is on. The move comes before the press because a button
    // event carries no position of its own.
    motion (display, -1, fromX, fromY, CurrentTime);
    sync (display, False);
    pause();
    button (display, 1, True, CurrentTime);
    sync (display, False);
    pause();

    for (int i = 1; i <= steps; ++i)
    {
        // Multiplying before dividing keeps the integer steps even and the end exact: from 100 to
        // 135, step 3 gives 100 + 105 / 10 = 110 and step 10 gives 135.
        motion (display, -1, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, CurrentTime);
        sync (display, False);
        pause();
    }

    button (display, 1, False, CurrentTime);
    sync (display, False);
    closeDisplay (display);
    return true;
}
} // namespace glimmerode::testing
