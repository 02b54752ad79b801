// Synth page: the floating window of the hosted plug-in's editor (detaching and docking), the
// native child window mode, the editor keyboard registry and the floating window's order.
#include "hosting/panels/HostedPluginEditor.h"

#include "editor/DetachedSynthWindow.h"
#include "hosting/panels/PluginWindowOrder.h"
#include "platform/NativeWindows.h"
#include "settings/UserSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr int kMinFloatWidth = 400;
constexpr int kMinFloatHeight = 300;
constexpr int kDefaultFloatWidth = 800;
constexpr int kDefaultFloatHeight = 600;
constexpr int kFloatFrameWidth = 2;
constexpr int kFloatBottomMargin = 32;
constexpr int kMinResizeWidth = 300;
constexpr int kMinResizeHeightBelowBar = 200;
constexpr int kMaxResizeWidth = 3840;
constexpr int kMaxResizeHeightBelowBar = 2160;
// Used when no display overlaps the page, for example when the display list is empty.
const juce::Rectangle<int> kFallbackArea (0, 0, 1280, 800);
} // namespace

std::uintptr_t HostedPluginEditor::pageWindowHandle() const
{
    if (auto* top = getTopLevelComponent())
        return nativeHandleOf (*top);

    return 0;
}

// Stores the choice before touching any window, so it is kept even when nothing is floating.
// Window and host are checked separately because the host is missing when no editor could be made.
void HostedPluginEditor::setPinned (bool pinned)
{
    auto& settings = UserSettings::instance();
    settings.detachedSynthOnTop = pinned;
    settings.save();

    if (detachedWindow != nullptr)
        detachedWindow->setAlwaysOnTop (pinned);

    if (floatHost != nullptr)
        floatHost->repaint();

    repaint();
}

// Must run for each new float host, since setDetached builds a fresh one on every detach that
// yields an editor. The callbacks hold a plain pointer to the page, which owns the host.
void HostedPluginEditor::installFloatHostCallbacks()
{
    floatHost->onRedock = [this] { setDetached (false); };
    floatHost->onSpaceModeChanged = [this]
    {
        if (onSpaceModeChanged)
            onSpaceModeChanged();
    };
    floatHost->onPinToggle = [this] { setPinned (! UserSettings::instance().detachedSynthOnTop); };
}

//==================================================================================================
void HostedPluginEditor::setDetached (bool shouldFloat)
{
    // Makes repeated requests harmless, such as a dock queued by the window's close callback that
    // arrives after the user has already docked.
    if (shouldFloat == detached)
        return;

    // The flag changes before any window or editor does, so callbacks fired during the switch
    // already take the branch of the new mode.
    detached = shouldFloat;
    auto& settings = UserSettings::instance();
    settings.synthOpensDetached = shouldFloat;
    settings.save();

    const int bar = floatHostBarHeight();

    if (shouldFloat)
    {
        // The editor's size has to be read here, before clearPluginEditor removes it. An editor of
        // 500 by 250 gives w0 500 and h0 300, so the window asks for at least 502 by 300 plus the
        // bar and 32.
        const int w0 = pluginEditor != nullptr ? juce::jmax (kMinFloatWidth, pluginEditor->getWidth()) : kDefaultFloatWidth;
        const int h0 = pluginEditor != nullptr ? juce::jmax (kMinFloatHeight, pluginEditor->getHeight()) : kDefaultFloatHeight;
        int W = juce::jmax (w0 + kFloatFrameWidth, floatHostMinWidth());
        int H = h0 + bar + kFloatBottomMargin;

        // The name is carried across the clearing because the window's title and the choice of
        // window mode below both need it.
        const auto name = pluginName;
        clearPluginEditor();
        pluginName = name;

        // Closing the window deletes it: the dock runs once its close handling has returned.
        juce::Component::SafePointer<HostedPluginEditor> safe (this);
        floatHost.reset();
        detachedWindow = std::make_unique<DetachedSynthWindow> (pluginName, [safe]
        {
            juce::MessageManager::callAsync ([safe]
            {
                // The page may be gone by the time the queued message runs; the safe pointer is
                // then null and nothing happens.
                if (safe != nullptr)
                    safe->setDetached (false);
            });
        });

        const auto area = floatingWindowArea (juce::Desktop::getInstance().getDisplays().displays, savedWindowBounds, getScreenBounds());
        W = juce::jmin (W, area.getWidth());
        H = juce::jmin (H, area.getHeight());
        // Saved bounds restore the position but not the size, which always comes from the editor.
        // Without saved bounds the window is centred in the area.
        const bool reopen = savedWindowBounds.getWidth() > 0 && savedWindowBounds.getHeight() > 0;
        int x = reopen ? savedWindowBounds.getX() : area.getX() + area.getWidth() / 2 - W / 2;
        int y = reopen ? savedWindowBounds.getY() : area.getY() + area.getHeight() / 2 - H / 2;
        // Keeps the window inside the usable area. With an area from 0 to 1280 and W 502, the
        // upper limit is 778, so a saved x of 1000 becomes 778. The inner jmax keeps the upper
        // limit from falling below the lower one.
        x = juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - W), x);
        y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - H), y);
        detachedWindow->setBounds (x, y, W, H);
        detachedWindow->setVisible (true);

        if (settings.getUseSoftwareRenderer())
            if (auto* peer = detachedWindow->getPeer())
                peer->setCurrentRenderingEngine (0);

        auto* editor = makePluginEditor ? makePluginEditor() : nullptr;

        if (editor != nullptr)
        {
            // The page owns the editor from here on. It listens to it so that a plug-in resizing
            // itself reaches componentMovedOrResized.
            pluginEditor.reset (editor);
            pluginEditor->addComponentListener (this);
            nativeChild = false;
            floatHost = makeFloatContentHost();
            installFloatHostCallbacks();

            if (usesNativePluginWindow (pluginName))
            {
                // The window does not own the host; floatHost does. The same holds for the other
                // branch, and both teardown paths therefore reset the host themselves.
                detachedWindow->setContentNonOwned (floatHost.get(), false);
                detachedWindow->setResizeLimits (juce::jmax (kMinResizeWidth, floatHostMinWidth()), bar + kMinResizeHeightBelowBar,
                                                 kMaxResizeWidth, bar + kMaxResizeHeightBelowBar);

                if (const auto handle = nativeHandleOf (*detachedWindow))
                {
                    pluginEditor->addToDesktop (0, (void*) handle);
                    pluginEditor->setTopLeftPosition (1, bar);
                    pluginEditor->setVisible (true);
                    // Set once the editor really is a child window; if the window had no handle,
                    // the flag stays false.
                    nativeChild = true;
                    nativeParent = handle;
                    hookedWindow = handle;
                    installEditorKeyboardHook (hookedWindow);
                }
            }
            else
            {
                auto* processorEditor = dynamic_cast<juce::AudioProcessorEditor*> (editor);
                // Only a resizable processor editor is told to fill the host. Other components are
                // passed with fill off, as stretching them is not something they declare support
                // for.
                const bool fill = processorEditor != nullptr && processorEditor->isResizable();
                floatHost->setContent (editor, fill);
                detachedWindow->setContentNonOwned (floatHost.get(), false);
                editor->addMouseListener (this, true);

                if (fill && processorEditor->getConstrainer() != nullptr)
                    detachedWindow->setConstrainer (processorEditor->getConstrainer());

                detachedWindow->setResizeLimits (juce::jmax (kMinResizeWidth, floatHostMinWidth()), bar + kMinResizeHeightBelowBar,
                                                 kMaxResizeWidth, bar + kMaxResizeHeightBelowBar);

                if (const auto handle = nativeHandleOf (*detachedWindow))
                {
                    hookedWindow = handle;
                    installEditorKeyboardHook (hookedWindow);
                }
            }

            setBrowserControlsVisible (false);
        }

        repaint();
    }
    else
    {
        // The bounds must be taken while the window exists; the next detach uses them for its
        // position.
        if (detachedWindow != nullptr)
            savedWindowBounds = detachedWindow->getBounds();

        // The teardown order matters: the editor goes before the window it may be a native child
        // of, and the keyboard hook is removed while its window handle is still valid.
        deletePluginEditor();
        floatHost.reset();
        releaseKeyboardHook();
        detachedWindow.reset();

        const auto name = pluginName;

        if (auto* editor = makePluginEditor ? makePluginEditor() : nullptr)
            setPluginEditor (editor, name);

        repaint();
    }

    if (onDetachedChanged)
        onDetachedChanged (shouldFloat);
}

// Picks the usable part of a display for the floating window. Displays are matched by totalArea,
// but userArea is returned, so the window keeps clear of task bars and docks.
juce::Rectangle<int> HostedPluginEditor::floatingWindowArea (const juce::Array<juce::Displays::Display>& displays,
                                                             juce::Rectangle<int> savedBounds, juce::Rectangle<int> pageScreenBounds)
{
    // Saved bounds whose centre lies on no display any more (a screen was unplugged) fall back to
    // the page's display rather than to whichever display lies nearest.
    if (savedBounds.getWidth() > 0 && savedBounds.getHeight() > 0)
        for (const auto& display : displays)
            if (display.totalArea.contains (savedBounds.getCentre()))
                return display.userArea;

    const juce::Displays::Display* best = nullptr;
    int bestOverlap = 0;

    for (const auto& display : displays)
    {
        const auto overlap = display.totalArea.getIntersection (pageScreenBounds);
        const int size = overlap.getWidth() * overlap.getHeight();

        // The strict comparison lets the first display win a tie and keeps displays without
        // overlap out. A page covering 800 by 600 on one screen and 200 by 600 on another compares
        // 480000 with 120000 and picks the first.
        if (size > bestOverlap)
        {
            bestOverlap = size;
            best = &display;
        }
    }

    return best != nullptr ? best->userArea : kFallbackArea;
}

// Takes the floating window down without the rest of a dock: unlike setDetached (false) it leaves
// the stored synthOpensDetached setting alone, makes no new editor and does not call
// onDetachedChanged.
void HostedPluginEditor::destroyDetachedWindow()
{
    if (detachedWindow != nullptr)
    {
        if (pluginEditor != nullptr)
            savedWindowBounds = detachedWindow->getBounds();

        // A native child window would go down with its parent window while its component lives on.
        if (pluginEditor != nullptr && nativeChild)
        {
            pluginEditor->removeFromDesktop();
            nativeChild = false;
        }

        floatHost.reset();
        detachedWindow.reset();
    }

    detached = false;
}

void HostedPluginEditor::restoreTopmost()
{
    // While a modal component is open the request is left pending, so a later call can still carry
    // it out; repinPending is cleared only after passing these checks.
    if (detachedWindow == nullptr || ! detached || ! repinPending || juce::Component::getCurrentlyModalComponent() != nullptr)
        return;

    if (detachedWindow->getPeer() == nullptr)
        return;

    if (const auto handle = nativeHandleOf (*detachedWindow))
        NativeWindows::raise (NativeWindows::outermostOf (handle));

    repinPending = false;
}

//==================================================================================================
void HostedPluginEditor::attachAsNativeChild()
{
    if (pluginEditor == nullptr || nativeChild)
        return;

    auto* top = getTopLevelComponent();
    const auto handle = top != nullptr ? nativeHandleOf (*top) : 0;

    // Without a native parent there is nothing to attach to. The state is left unchanged, so the
    // call can be repeated once the page is in a window.
    if (handle == 0)
        return;

    pluginEditor->addToDesktop (0, (void*) handle);
    pluginEditor->setVisible (isShowing());
    nativeChild = true;
    nativeParent = handle;
    repositionNativeChild();
}

void HostedPluginEditor::repositionNativeChild()
{
    if (detached || ! nativeChild || pluginEditor == nullptr)
        return;

    auto* top = getTopLevelComponent();
    // A native child is positioned relative to the top-level window, not the page. With the page
    // at (200, 60) in that window and the editor at (50, 40) in the page, the result is (250,
    // 100).
    const auto where = top->getLocalPoint (this, embeddedEditorBounds().getPosition());

    // The timer calls this on each tick, so an unchanged position is skipped to avoid needless
    // window moves.
    if (pluginEditor->getPosition() != where)
        pluginEditor->setTopLeftPosition (where);
}

void HostedPluginEditor::syncNativeChildVisibility()
{
    if (hidden || detached || ! nativeChild || pluginEditor == nullptr)
        return;

    if (pluginEditor->isVisible() != isShowing())
        pluginEditor->setVisible (isShowing());
}

void HostedPluginEditor::releaseKeyboardHook()
{
    // Zero means no hook is installed. Resetting the handle after removal makes a second call do
    // nothing.
    if (hookedWindow == 0)
        return;

    removeEditorKeyboardHook (hookedWindow);
    hookedWindow = 0;
}
