// A private X server for tests that need a display: Xvfb on a free display number of its own, and
// the small process helper it runs under. Header-only so that every test program can use it.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace glimmerode::testing
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline constexpr auto displayStartTimeout = std::chrono::seconds (20);
inline constexpr auto pollInterval = std::chrono::milliseconds (50);

inline std::optional<fs::path> findOnPath (const std::string& program)
{
    const char* path = std::getenv ("PATH");
    std::stringstream dirs (path != nullptr && *path != 0 ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;

    while (std::getline (dirs, dir, ':'))
    {
        const auto candidate = fs::path (dir.empty() ? "." : dir) / program;

        if (::access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }

    return std::nullopt;
}

inline std::string readFile (const fs::path& file)
{
    std::ifstream in (file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A spawned program that is always reaped: killed if the test leaves before it ended.
class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    ~ChildProcess()
    {
        if (pid > 0 && ! status.has_value())
        {
            ::kill (pid, SIGKILL);
            int ignored = 0;
            ::waitpid (pid, &ignored, 0);
        }
    }

    // `keepFd` is handed to the child under the number `keepFdAs`; all output goes to `logFile`.
    bool start (const std::vector<std::string>& args, const std::vector<std::string>& environment,
                const fs::path& logFile, int keepFd = -1, int keepFdAs = -1)
    {
        std::vector<char*> argv;

        for (const auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));

        argv.push_back (nullptr);

        std::vector<char*> envp;

        for (const auto& e : environment)
            envp.push_back (const_cast<char*> (e.c_str()));

        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);

        if (keepFd >= 0)
            posix_spawn_file_actions_adddup2 (&actions, keepFd, keepFdAs);

        const auto result = ::posix_spawn (&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy (&actions);

        if (result != 0)
            pid = -1;

        return result == 0;
    }

    bool hasEnded()
    {
        if (status.has_value())
            return true;

        int s = 0;

        if (::waitpid (pid, &s, WNOHANG) == pid)
            status = s;

        return status.has_value();
    }

    std::optional<int> waitForEnd (std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;

        while (! hasEnded() && Clock::now() < deadline)
            std::this_thread::sleep_for (pollInterval);

        return status;
    }

    void terminate()
    {
        if (pid <= 0 || hasEnded())
            return;

        ::kill (pid, SIGTERM);

        if (! waitForEnd (std::chrono::seconds (5)).has_value())
        {
            ::kill (pid, SIGKILL);
            int s = 0;
            ::waitpid (pid, &s, 0);
            status = s;
        }
    }

    pid_t pid = -1;
    std::optional<int> status;
};

// Xvfb on a display number of its own. Display :0 is never used: JUCE programs started without
// DISPLAY (other test programs running in parallel) fall back to ":0.0" and would lose their
// connection, and die, when this server is stopped.
class VirtualDisplay
{
public:
    // `screen` is Xvfb's screen: width x height x depth.
    explicit VirtualDisplay (const fs::path& xvfb, const fs::path& logFile, const std::string& screen = "1280x1024x24")
    {
        constexpr int firstCandidate = 100;
        constexpr int candidateRange = 800;
        constexpr int attempts = 12;
        const int offset = (int) (::getpid() % candidateRange);

        for (int attempt = 0; attempt < attempts && name.empty(); ++attempt)
        {
            const int number = firstCandidate + (offset + attempt * 37) % candidateRange;

            if (fs::exists ("/tmp/.X" + std::to_string (number) + "-lock")
                || fs::exists ("/tmp/.X11-unix/X" + std::to_string (number)))
                continue;

            tryDisplay (xvfb, logFile, number, screen);
        }

        if (name.empty() && failure.empty())
            failure = "found no free display number";
    }

    ~VirtualDisplay()
    {
        if (server != nullptr)
            server->terminate();
    }

    std::string name;
    std::string failure;

private:
    // Xvfb writes the number to the -displayfd pipe once clients can connect; a server that ends
    // first lost the race for that number.
    void tryDisplay (const fs::path& xvfb, const fs::path& logFile, int number, const std::string& screen)
    {
        int fds[2];

        if (::pipe2 (fds, O_CLOEXEC) != 0)
        {
            failure = "pipe2 failed";
            return;
        }

        const int childFd = (fds[1] == 47) ? 48 : 47;
        const std::vector<std::string> args { xvfb.string(), ":" + std::to_string (number), "-displayfd", std::to_string (childFd),
                                              "-screen", "0", screen, "-nolisten", "tcp", "-noreset" };
        server = std::make_unique<ChildProcess>();
        const bool started = server->start (args, { "PATH=/usr/bin:/bin" }, logFile, fds[1], childFd);
        ::close (fds[1]);

        if (! started)
        {
            ::close (fds[0]);
            failure = "could not start " + xvfb.string();
            return;
        }

        std::string reported;
        const auto deadline = Clock::now() + displayStartTimeout;

        while (Clock::now() < deadline && (reported.empty() || reported.back() != '\n'))
        {
            pollfd p { fds[0], POLLIN, 0 };

            if (::poll (&p, 1, 100) > 0)
            {
                char c = 0;

                if (::read (fds[0], &c, 1) != 1)
                    break;

                reported += c;
            }
            else if (server->hasEnded())
            {
                break;
            }
        }

        ::close (fds[0]);

        if (! reported.empty() && reported.back() == '\n')
        {
            name = ":" + reported.substr (0, reported.size() - 1);
            failure.clear();
            return;
        }

        server->terminate();
        server.reset();
        failure = "Xvfb did not start on :" + std::to_string (number) + ": " + readFile (logFile);
    }

    std::unique_ptr<ChildProcess> server;
};


/** What a DAW does before it opens any window: Xlib set up for threads (a plug-in's framework may
    run a message thread of its own) and an error handler that logs instead of ending the process
    (a desktop without a window manager lacks atoms that windows ask for). The framework installs
    neither inside a program that is not its own application. */
inline bool prepareXlibAsAHostDoes()
{
    void* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

    if (x11 == nullptr)
        return false;

    using ErrorHandler = int (*) (void*, void*);
    auto initThreads = reinterpret_cast<int (*)()> (::dlsym (x11, "XInitThreads"));
    auto setErrorHandler = reinterpret_cast<ErrorHandler (*) (ErrorHandler)> (::dlsym (x11, "XSetErrorHandler"));

    if (initThreads == nullptr || setErrorHandler == nullptr)
        return false;

    initThreads();
    setErrorHandler ([] (void*, void*) { return 0; });
    return true;
}

/** Starts Xvfb and points DISPLAY at it for this process. Call before anything opens a window:
    the framework connects to the display named by DISPLAY the first time it needs one. */
class ProcessDisplay
{
public:
    explicit ProcessDisplay (const std::string& screen = "1280x1024x24")
    {
        const auto xvfb = findOnPath ("Xvfb");

        if (! xvfb.has_value())
        {
            failure = "Xvfb is not installed (Debian package xvfb)";
            return;
        }

        log = fs::temp_directory_path() / ("glimmerode-xvfb-" + std::to_string (::getpid()) + ".log");
        display = std::make_unique<VirtualDisplay> (*xvfb, log, screen);
        failure = display->failure;

        if (failure.empty())
            ::setenv ("DISPLAY", display->name.c_str(), 1);
    }

    ~ProcessDisplay()
    {
        display.reset();
        std::error_code ignored;
        fs::remove (log, ignored);
    }

    bool ok() const { return failure.empty(); }
    std::string failure;

private:
    fs::path log;
    std::unique_ptr<VirtualDisplay> display;
};

/** The one private server that the fixtures of a test program share: the framework and the code
    under test keep their X connections for the life of the process, so a second server started
    by a later fixture would leave them talking to the first. */
inline ProcessDisplay& sharedProcessDisplay()
{
    static ProcessDisplay display;
    return display;
}
} // namespace glimmerode::testing
