#include "platform/XEventBacklog.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's X connection is its own; its window-system class and its event loop's hook for
// one file descriptor are the two internal headers that reach it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

bool XEventBacklog::dispatchQueued()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    int fd = -1;
    {
        // QLength reads the count Xlib keeps; it touches no socket, so it cannot read more in.
        juce::XWindowSystemUtilities::ScopedXLock lock;

        if (QLength (display) == 0)
            return false;

        fd = ConnectionNumber (display);
    }

    // The framework's own reader for that socket: it takes events while Xlib holds any.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    return true;
}

bool XEventBacklog::onFrameworkConnection (const std::function<void (void* display)>& request)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    request (display);
    return true;
}
