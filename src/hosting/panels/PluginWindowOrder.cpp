/*
 * Decides how a plug-in's window is hosted, and looks below the peer of an editor component for
 * the plug-in's own window. Raising that window and asking for its focus both repeat the search on
 * each call, so no handle is kept that could go stale. Without a peer or a match the handle is 0,
 * and the callers then do nothing or answer false.
 */
#include "hosting/panels/PluginWindowOrder.h"

#include "platform/NativeWindows.h"
#include "settings/UserSettings.h"

namespace
{
constexpr int kChildWindowTolerance = 4;
constexpr int kHostingModeEmbedded = 1;
constexpr int kHostingModeNativeWindow = 2;

// Plug-ins that draw badly inside another window's surface.
constexpr const char* kNativeWindowWords[] = { "massive", "kontakt", "reaktor", "fm8", "absynth", "omnisphere", "keyscape", "trilian" };
} // namespace

bool usesNativePluginWindow (const juce::String& pluginName)
{
    const int mode = UserSettings::instance().pluginHostingMode;

    if (mode == kHostingModeEmbedded)
        return false;

    if (mode == kHostingModeNativeWindow)
        return true;

    const auto lower = pluginName.toLowerCase();

    // A word may sit anywhere in the name. The name is lower-cased first, so new entries must be
    // lower-case too.
    for (const auto* word : kNativeWindowWords)
        if (lower.contains (word))
            return true;

    return false;
}

std::uintptr_t nativeHandleOf (const juce::Component& component)
{
    if (auto* peer = component.getPeer())
        return (std::uintptr_t) peer->getNativeHandle();

    return 0;
}

std::uintptr_t findPluginChildWindow (const juce::Component& component)
{
    const auto handle = nativeHandleOf (component);

    if (handle == 0)
        return 0;

    // The search compares physical pixels: at a display scale of 1.5, a logical offset of 100
    // becomes 150.
    const auto topLeft = juce::Desktop::getInstance().getDisplays().logicalToPhysical (component.localPointToGlobal (juce::Point<int>()));
    return NativeWindows::findDescendantNear (handle, topLeft.x, topLeft.y, kChildWindowTolerance);
}

void raisePluginChildWindow (const juce::Component& component)
{
    if (const auto window = findPluginChildWindow (component))
        NativeWindows::raise (window);
}

bool pluginChildWindowHasFocus (const juce::Component& component)
{
    const auto handle = nativeHandleOf (component);
    const auto focus = NativeWindows::focusWindow();

    if (handle == 0 || focus == 0)
        return false;

    // A focus in another top-level window is ruled out here, before the search for the child
    // window.
    const auto root = NativeWindows::outermostOf (handle);

    if (root == 0 || root != NativeWindows::outermostOf (focus))
        return false;

    const auto child = findPluginChildWindow (component);
    return child != 0 && NativeWindows::isWindowOrDescendant (child, focus);
}
