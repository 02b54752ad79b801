#include "platform/FrameworkSizeHints.h"

// The framework's X calls go through one table of entry points (with the X headers it was built
// with); the hints writer is replaced there.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace
{
constexpr long kLimits = PMinSize | PMaxSize;

struct Limits
{
    ::Window window = 0;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// The last limits written for the app's few windows; the oldest entry makes room for a new window.
std::array<Limits, 16> lastLimits;
size_t nextSlot = 0;
juce::X11Symbols::XSetWMNormalHints frameworkWriter = nullptr;

Limits* limitsOf (::Window window)
{
    for (auto& entry : lastLimits)
        if (entry.window == window)
            return &entry;
    return nullptr;
}

void writeKeepingLimits (::Display* display, ::Window window, XSizeHints* hints)
{
    constexpr long placeOrSize = USPosition | USSize | PPosition | PSize;
    auto* kept = limitsOf (window);

    if (hints != nullptr && (hints->flags & kLimits) == kLimits)
    {
        // The limits themselves: remembered for the writes that follow.
        if (kept == nullptr)
        {
            kept = &lastLimits[nextSlot];
            nextSlot = (nextSlot + 1) % lastLimits.size();
        }
        *kept = { window, hints->min_width, hints->min_height, hints->max_width, hints->max_height };
    }
    else if (hints != nullptr && (hints->flags & kLimits) == 0 && (hints->flags & placeOrSize) != 0 && kept != nullptr)
    {
        // A new place or size only: it goes out with the limits it would otherwise drop.
        XSizeHints withLimits = *hints;
        withLimits.flags |= kLimits;
        withLimits.min_width = kept->minWidth;
        withLimits.min_height = kept->minHeight;
        withLimits.max_width = kept->maxWidth;
        withLimits.max_height = kept->maxHeight;

        // A window that may not change size is named at its size in the framework's unscaled units
        // but given its size in the display's pixels: on a scaled display the two differ, and the
        // window must keep the size it is given.
        const bool fixedSize = kept->minWidth == kept->maxWidth && kept->minHeight == kept->maxHeight;
        if (fixedSize && (hints->flags & (USSize | PSize)) != 0 && hints->width > 0 && hints->height > 0)
        {
            withLimits.min_width = withLimits.max_width = hints->width;
            withLimits.min_height = withLimits.max_height = hints->height;
        }
        frameworkWriter (display, window, &withLimits);
        return;
    }
    else if (kept != nullptr)
    {
        // Hints that say on purpose the window has no limits (or only one of them).
        kept->window = 0;
    }

    frameworkWriter (display, window, hints);
}
} // namespace

namespace FrameworkSizeHints
{
bool keepLimitsAcrossMovesAndSizes()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (juce::XWindowSystem::getInstanceWithoutCreating() == nullptr)
        return false;

    auto* symbols = juce::X11Symbols::getInstance();
    if (symbols == nullptr)
        return false;

    if (symbols->xSetWMNormalHints != &writeKeepingLimits)
    {
        frameworkWriter = symbols->xSetWMNormalHints;
        symbols->xSetWMNormalHints = &writeKeepingLimits;
    }
    return true;
}
} // namespace FrameworkSizeHints
