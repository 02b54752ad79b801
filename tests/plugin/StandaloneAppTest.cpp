// The stand-alone app on a desktop: it starts, shows its window and quits cleanly when the user closes
// that window. The test brings its own X server (Xvfb) so that it runs headless, and talks X11 itself
// (libX11 loaded at run time) to do what a window manager does when the close button is pressed.
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros (None, Bool, Status...) must not leak into the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
using namespace glimmerode::testing;

constexpr auto windowAppearTimeout = std::chrono::seconds (60);
constexpr auto exitTimeout = std::chrono::seconds (30);
constexpr auto closeRetryInterval = std::chrono::milliseconds (2000);

std::string describeStatus (int status)
{
    if (WIFEXITED (status))
        return "exited with code " + std::to_string (WEXITSTATUS (status));

    if (WIFSIGNALED (status))
        return "was killed by signal " + std::to_string (WTERMSIG (status)) + " (" + strsignal (WTERMSIG (status)) + ")";

    return "ended with status " + std::to_string (status);
}

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "glimmerode-standalone-XXXXXX").string();

        if (::mkdtemp (pattern.data()) != nullptr)
            path = pattern;
    }

    ~TemporaryFolder()
    {
        std::error_code ignored;

        if (! path.empty())
            fs::remove_all (path, ignored);
    }

    fs::path path;
};

// The few Xlib calls a window manager needs, resolved from the system's libX11 at run time.
class XClient
{
public:
    explicit XClient (const std::string& displayName)
    {
        library = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
        {
            failure = "libX11.so.6 could not be loaded";
            return;
        }

        if (! (resolve (openDisplay, "XOpenDisplay") && resolve (closeDisplay, "XCloseDisplay")
               && resolve (internAtom, "XInternAtom") && resolve (defaultRootWindow, "XDefaultRootWindow")
               && resolve (queryTree, "XQueryTree") && resolve (xFree, "XFree")
               && resolve (getWindowProperty, "XGetWindowProperty") && resolve (getWindowAttributes, "XGetWindowAttributes")
               && resolve (sendEvent, "XSendEvent") && resolve (xSync, "XSync") && resolve (setErrorHandler, "XSetErrorHandler")))
            return;

        // Windows may vanish between listing and reading them; Xlib's default handler would exit.
        setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

        display = openDisplay (displayName.c_str());

        if (display == nullptr)
        {
            failure = "cannot connect to display " + displayName;
            return;
        }

        // A desktop's window manager creates these at login; JUCE only uses them if they exist.
        wmProtocols = internAtom (display, "WM_PROTOCOLS", False);
        wmDeleteWindow = internAtom (display, "WM_DELETE_WINDOW", False);
        wmTakeFocus = internAtom (display, "WM_TAKE_FOCUS", False);
        netWmPid = internAtom (display, "_NET_WM_PID", False);
        netWmPing = internAtom (display, "_NET_WM_PING", False);
        xSync (display, False);
    }

    ~XClient()
    {
        if (display != nullptr)
            closeDisplay (display);

        if (library != nullptr)
            ::dlclose (library);
    }

    struct FoundWindow
    {
        Window id = 0;
        std::string title;
    };

    std::optional<FoundWindow> findViewableWindowOf (pid_t pid)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (queryTree (display, defaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return std::nullopt;

        std::optional<FoundWindow> found;

        for (unsigned int i = 0; i < count && ! found.has_value(); ++i)
        {
            const auto w = children[i];
            XWindowAttributes attributes {};

            if (cardinalProperty (w, netWmPid) == (unsigned long) pid && getWindowAttributes (display, w, &attributes) != 0
                && attributes.map_state == IsViewable)
                found = FoundWindow { w, textProperty (w, XA_WM_NAME) };
        }

        if (children != nullptr)
            xFree (children);

        return found;
    }

    bool windowAcceptsDeleteRequests (Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool accepts = false;

        if (getWindowProperty (display, w, wmProtocols, 0, 32, False, XA_ATOM, &type, &format, &items, &remaining, &data) == Success
            && data != nullptr && format == 32)
        {
            const auto* atoms = reinterpret_cast<const Atom*> (data);

            for (unsigned long i = 0; i < items; ++i)
                accepts = accepts || atoms[i] == wmDeleteWindow;
        }

        if (data != nullptr)
            xFree (data);

        return accepts;
    }

    // What a window manager sends when the user presses the window's close button.
    void requestClose (Window w)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = wmProtocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) wmDeleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        sendEvent (display, w, False, NoEventMask, &event);
        xSync (display, False);
    }

    std::string failure;

private:
    template <typename Fn>
    bool resolve (Fn& fn, const char* symbol)
    {
        fn = reinterpret_cast<Fn> (::dlsym (library, symbol));

        if (fn == nullptr)
            failure = std::string ("libX11 lacks ") + symbol;

        return fn != nullptr;
    }

    unsigned long cardinalProperty (Window w, Atom property)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        unsigned long value = 0;

        if (getWindowProperty (display, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &remaining, &data) == Success
            && data != nullptr && items == 1 && format == 32)
            value = *reinterpret_cast<const unsigned long*> (data);

        if (data != nullptr)
            xFree (data);

        return value;
    }

    std::string textProperty (Window w, Atom property)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::string text;

        if (getWindowProperty (display, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &items, &remaining, &data) == Success
            && data != nullptr && format == 8)
            text.assign (reinterpret_cast<const char*> (data), items);

        if (data != nullptr)
            xFree (data);

        return text;
    }

    void* library = nullptr;
    Display* display = nullptr;
    Atom wmProtocols = 0, wmDeleteWindow = 0, wmTakeFocus = 0, netWmPid = 0, netWmPing = 0;

    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    Atom (*internAtom) (Display*, const char*, int) = nullptr;
    Window (*defaultRootWindow) (Display*) = nullptr;
    int (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*xFree) (void*) = nullptr;
    int (*getWindowProperty) (Display*, Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*, unsigned long*,
                              unsigned char**) = nullptr;
    int (*getWindowAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
    int (*sendEvent) (Display*, Window, int, long, XEvent*) = nullptr;
    int (*xSync) (Display*, int) = nullptr;
    XErrorHandler (*setErrorHandler) (XErrorHandler) = nullptr;
};

class StandaloneApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xvfb = findOnPath ("Xvfb");

        if (! xvfb.has_value())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb), so the stand-alone app has no display to start on";

        ASSERT_FALSE (home.path.empty()) << "no temporary folder";
        ASSERT_TRUE (fs::exists (GLIMMERODE_STANDALONE_APP)) << GLIMMERODE_STANDALONE_APP;

        display = std::make_unique<VirtualDisplay> (*xvfb, home.path / "xvfb.log");
        ASSERT_TRUE (display->failure.empty()) << display->failure;

        x = std::make_unique<XClient> (display->name);
        ASSERT_TRUE (x->failure.empty()) << x->failure;
    }

    void TearDown() override
    {
        x.reset();
        display.reset();
    }

    // One session: start, wait for the window, close it as the user would, wait for the exit.
    void startShowAndClose (const std::string& session)
    {
        SCOPED_TRACE (session);
        const auto log = home.path / (session + ".log");
        ChildProcess app;

        // A private home keeps the app's settings file away from the user running the tests.
        const std::vector<std::string> environment { "DISPLAY=" + display->name, "HOME=" + home.path.string(),
                                                     "PATH=/usr/bin:/bin", "LANG=C.UTF-8" };
        ASSERT_TRUE (app.start ({ GLIMMERODE_STANDALONE_APP }, environment, log));

        std::optional<XClient::FoundWindow> window;
        const auto deadline = Clock::now() + windowAppearTimeout;

        while (! window.has_value() && ! app.hasEnded() && Clock::now() < deadline)
        {
            window = x->findViewableWindowOf (app.pid);

            if (! window.has_value())
                std::this_thread::sleep_for (pollInterval);
        }

        ASSERT_FALSE (app.hasEnded()) << "the app " << describeStatus (*app.status) << " before showing a window\n"
                                      << readFile (log);
        ASSERT_TRUE (window.has_value()) << "no window within " << windowAppearTimeout.count() << " s\n" << readFile (log);

        EXPECT_EQ (window->title, "Glimmerode");
        EXPECT_TRUE (x->windowAcceptsDeleteRequests (window->id)) << "the window ignores the close button of a window manager";

        // While it starts up JUCE may replace its native window (resizability, title bar), and a
        // request sent to the replaced one is lost; like an impatient user, press close again on
        // whatever window is showing until the app has gone.
        std::optional<int> status;
        const auto exitDeadline = Clock::now() + exitTimeout;

        while (! status.has_value() && Clock::now() < exitDeadline)
        {
            if (auto showing = x->findViewableWindowOf (app.pid))
                x->requestClose (showing->id);

            status = app.waitForEnd (closeRetryInterval);
        }

        ASSERT_TRUE (status.has_value()) << "still running " << exitTimeout.count() << " s after its window was closed\n"
                                         << readFile (log);
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << "the app " << describeStatus (*status) << "\n"
                                                                          << readFile (log);
    }

    std::optional<fs::path> xvfb;
    TemporaryFolder home;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<XClient> x;
};
} // namespace

TEST_F (StandaloneApp, QuitsCleanlyWhenItsWindowIsClosed)
{
    startShowAndClose ("first-start");
}

TEST_F (StandaloneApp, QuitsCleanlyAgainWhenRestartedWithItsSavedSettings)
{
    // The second start reads the settings and audio setup that the first one wrote on quitting.
    startShowAndClose ("first-start");

    if (! HasFatalFailure())
        startShowAndClose ("restart");
}
