// Editor window: the stand-alone application's window. Borderless fullscreen on and off, keeping
// the window over its display, hiding the wrapper's "Options" button, and writing the audio device
// setup into the wrapper's settings on every change. Inside a host none of this runs.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/EditorStandaloneWindow.h"
#include "editor/StandaloneDeviceChoice.h"
#include "editor/StandaloneWrapper.h"
#include "midiio/GamepadManager.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/FrameworkSizeHints.h"
#include "platform/NativeWindows.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
constexpr int kShrunkByUser = 40;          // smaller than the display by this much: the user resized it
constexpr int kNearlyFullMargin = 8;
constexpr int kFallbackWidth = 1280, kFallbackHeight = 860;
constexpr int kFallbackMargin = 120;
constexpr int kDisplayMargin = 64;
constexpr int kOptionsButtonDelayMs = 400;

bool isStandalone (const juce::AudioProcessor& p)
{
    return p.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

const juce::Displays::Display* displayHolding (const juce::Component& top)
{
    return juce::Desktop::getInstance().getDisplays().getDisplayForRect (top.getScreenBounds());
}

/** The desktop's frame around a window: its title bar and borders; none until the window manager
    has told it. */
juce::BorderSize<int> desktopFrameOf (const juce::Component& top)
{
    if (auto* peer = top.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return {};
}
} // namespace

juce::StandalonePluginHolder* findStandalonePluginHolder()
{
    return juce::StandalonePluginHolder::getInstance();
}

juce::Rectangle<int> GlimmerodeAudioProcessorEditor::totalDisplayArea()
{
    juce::Rectangle<int> area;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        if (! display.userArea.isEmpty())
            area = area.isEmpty() ? display.userArea : area.getUnion (display.userArea);

    return area;
}

juce::Rectangle<int> EditorFullscreenRestore::windowedBoundsAfterFullscreen (juce::Rectangle<int> saved,
                                                                            juce::Rectangle<int> area) noexcept
{
    int x = saved.getX(), y = saved.getY(), w = saved.getWidth(), h = saved.getHeight();

    if (w < 1 || h < 1 || w >= area.getWidth() - kNearlyFullMargin || h >= area.getHeight() - kNearlyFullMargin)
    {
        w = juce::jmin (kFallbackWidth, area.getWidth() - kFallbackMargin);
        h = juce::jmin (kFallbackHeight, area.getHeight() - kFallbackMargin);
        x = area.getX() + (area.getWidth() - w) / 2;
        y = area.getY() + (area.getHeight() - h) / 2;
    }

    x = x >= area.getX() ? juce::jmin (x, area.getX() + juce::jmax (0, area.getWidth() - w)) : area.getX();
    y = y >= area.getY() ? juce::jmin (y, area.getY() + juce::jmax (0, area.getHeight() - h)) : area.getY();
    return { x, y, juce::jmin (w, area.getWidth()), juce::jmin (h, area.getHeight()) };
}

juce::Rectangle<int> EditorFullscreenRestore::fullscreenBoundsFor (juce::Rectangle<int> area) noexcept
{
    return { area.getX() - 1, area.getY() - 1, juce::jmax (0, area.getWidth() + 2), juce::jmax (0, area.getHeight() + 2) };
}

juce::Rectangle<int> EditorFullscreenRestore::keptInsideArea (juce::Rectangle<int> window, juce::BorderSize<int> frame,
                                                             juce::Rectangle<int> area) noexcept
{
    const auto outer = frame.addedTo (window);
    const int w = juce::jmin (outer.getWidth(), area.getWidth()), h = juce::jmin (outer.getHeight(), area.getHeight());
    const int x = juce::jlimit (area.getX(), area.getRight() - w, outer.getX());
    const int y = juce::jlimit (area.getY(), area.getBottom() - h, outer.getY());
    return frame.subtractedFrom (juce::Rectangle<int> (x, y, w, h));
}

//==================================================================================================
bool GlimmerodeAudioProcessorEditor::rescaleForUiScale()
{
    const int n = UserSettings::instance().getUiScalePercent();
    const int old = juce::jmax (1, sizeLimitsScalePercent);
    sizeLimitsScalePercent = n;
    const auto limits = scaledSizeLimits();

    if (isFullscreen)
    {
        // The display stays covered: only the minimum follows the scale.
        const auto* own = getConstrainer();
        setResizeLimits (limits.minWidth, limits.minHeight, juce::jmax (limits.maxWidth, own != nullptr ? own->getMaximumWidth() : 0),
                         juce::jmax (limits.maxHeight, own != nullptr ? own->getMaximumHeight() : 0));
        return true;
    }

    const int w = juce::jlimit (limits.minWidth, kMaxWidthWithoutDisplays, getWidth() * n / old);
    const int h = juce::jlimit (limits.minHeight, kMaxHeightWithoutDisplays, getHeight() * n / old);
    setResizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);

    auto* top = getTopLevelComponent();
    if (isStandalone (processorRef) && top != nullptr && top != this)
    {
        // The window grows or shrinks with the editor, and stays on its display: a window past
        // the display's edge hides the controls at that edge.
        keepWindowLimitsWithEditor();
        auto bounds = top->getBounds().withSize (w + top->getWidth() - getWidth(), h + top->getHeight() - getHeight());
        if (const auto* display = displayHolding (*top))
            bounds = EditorFullscreenRestore::keptInsideArea (bounds, desktopFrameOf (*top), display->userArea);
        top->setBounds (bounds);
        return true;
    }

    int fittedW = w, fittedH = h;
    if (const auto* display = displayHolding (*this); display != nullptr && display->userArea.getWidth() > kUserAreaMinSide
                                                      && display->userArea.getHeight() > kUserAreaMinSide)
    {
        fittedW = juce::jmin (w, display->userArea.getWidth());
        fittedH = juce::jmin (h, display->userArea.getHeight() - kUserAreaBottomReserve);
    }
    setSize (fittedW, fittedH);
    return true;
}

void GlimmerodeAudioProcessorEditor::WindowLimitsKeeper::follow (juce::Component* window)
{
    if (window == followed.getComponent())
        return;

    if (followed != nullptr)
        followed->removeComponentListener (this);
    followed = window;
    if (window != nullptr)
        window->addComponentListener (this);
}

void GlimmerodeAudioProcessorEditor::WindowLimitsKeeper::componentMovedOrResized (juce::Component& window, bool, bool)
{
    // A window the musician cannot resize (full screen) keeps the framework's own fixed hints.
    if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (&window); resizable != nullptr && resizable->isResizable())
        editor.keepWindowLimitsWithEditor();
}

void GlimmerodeAudioProcessorEditor::parentHierarchyChanged()
{
    auto* top = getTopLevelComponent();
    windowLimitsKeeper.follow (isStandalone (processorRef) && top != this ? top : nullptr);
}

void GlimmerodeAudioProcessorEditor::keepWindowLimitsWithEditor()
{
    if (isFullscreen || ! isStandalone (processorRef))
        return;

    auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());
    const auto* own = getConstrainer();
    auto* windowLimits = window != nullptr ? window->getConstrainer() : nullptr;
    if (own == nullptr || windowLimits == nullptr || windowLimits == own)
        return;

    // The framework's own moves and sizes of the window (some with no change a listener sees) keep
    // the limits the window manager was told.
    FrameworkSizeHints::keepLimitsAcrossMovesAndSizes();

    // The window manager reads its hints from the window's limits less the desktop's frame; the
    // window's own parts around the editor (a notice above it, borders) count as the window's.
    const auto at = window->getLocalArea (this, getLocalBounds());
    const auto border = window->getContentComponentBorder();
    const auto frame = desktopFrameOf (*window);
    const int extraW = at.getX() + border.getRight() + frame.getLeftAndRight();
    const int extraH = at.getY() + border.getBottom() + frame.getTopAndBottom();
    const int minW = own->getMinimumWidth() + extraW, minH = own->getMinimumHeight() + extraH;
    const int maxW = own->getMaximumWidth() + extraW, maxH = own->getMaximumHeight() + extraH;

    if (windowLimits->getMinimumWidth() != minW || windowLimits->getMinimumHeight() != minH || windowLimits->getMaximumWidth() != maxW
        || windowLimits->getMaximumHeight() != maxH)
        windowLimits->setSizeLimits (minW, minH, maxW, maxH);

    // The window manager keeps a copy of the limits that the framework writes only when the desktop
    // has moved or resized the window, and drops whenever the app resizes it: it is told again
    // after every change of the window's limits or bounds.
    auto* peer = window->getPeer();
    if (peer == nullptr)
        return;

    const auto factor = peer->getPlatformScaleFactor();
    const NativeWindows::SizeHints hints { (int) (factor * minW) - frame.getLeftAndRight(), (int) (factor * minH) - frame.getTopAndBottom(),
                                           (int) (factor * maxW) - frame.getLeftAndRight(), (int) (factor * maxH) - frame.getTopAndBottom() };
    const auto handle = (std::uintptr_t) peer->getNativeHandle();
    if (handle != toldWindowManager.window || window->getBounds() != toldWindowManager.bounds || ! (hints == toldWindowManager.hints))
    {
        toldWindowManager = { handle, window->getBounds(), hints };
        NativeWindows::setSizeHints (handle, hints);
    }
}

void GlimmerodeAudioProcessorEditor::toggleFullscreen()
{
    if (! isStandalone (processorRef))
        return;

    auto* top = getTopLevelComponent();
    if (top == nullptr || top == this)
        return;

    auto* resizable = dynamic_cast<juce::ResizableWindow*> (top);
    auto* document = dynamic_cast<juce::DocumentWindow*> (top);
    auto* topLevel = dynamic_cast<juce::TopLevelWindow*> (top);
    const auto* display = displayHolding (*top);

    if (isFullscreen)
    {
        // Resized by the user while flagged fullscreen: F11 covers the display again instead.
        if (display != nullptr && (top->getWidth() < display->totalArea.getWidth() - kShrunkByUser
                                   || top->getHeight() < display->totalArea.getHeight() - kShrunkByUser))
        {
            isFullscreen = false;
            const juce::ScopedValueSetter<bool> reentry (fullscreenRestore->fullscreenReentry, true);
            toggleFullscreen();
            return;
        }

        isFullscreen = false;
        if (document != nullptr)
            document->setTitleBarHeight (fullscreenRestore->titleBarHeightBeforeFullscreen);
        if (resizable != nullptr)
            resizable->setResizable (fullscreenRestore->resizableBeforeFullscreen, false);
        setResizable (true, true);
        if (topLevel != nullptr)
            topLevel->setUsingNativeTitleBar (true);

        const auto area = display != nullptr ? display->userArea : totalDisplayArea();
        auto bounds = EditorFullscreenRestore::windowedBoundsAfterFullscreen (fullscreenRestore->boundsBeforeFullscreen, area);

        // A scale chosen while full screen may have raised the minimum above the size kept from
        // before: the window comes back at least that large, on its display.
        if (const auto* own = getConstrainer())
        {
            bounds = bounds.withSize (juce::jmax (bounds.getWidth(), own->getMinimumWidth() + top->getWidth() - getWidth()),
                                      juce::jmax (bounds.getHeight(), own->getMinimumHeight() + top->getHeight() - getHeight()));
            if (! area.isEmpty())
                bounds = EditorFullscreenRestore::keptInsideArea (bounds, desktopFrameOf (*top), area);
        }

        top->setBounds (bounds);

        // The window manager may move a window that just got its frame back; it is put there again.
        juce::Component::SafePointer<juce::Component> safeTop (top);
        juce::MessageManager::callAsync ([safeTop, bounds]
        {
            if (safeTop != nullptr && safeTop->getBounds() != bounds)
                safeTop->setBounds (bounds);
        });

        fullscreenButton.repaint();
        return;
    }

    if (! fullscreenRestore->fullscreenReentry)
        fullscreenRestore->boundsBeforeFullscreen = top->getBounds();

    const auto area = display != nullptr ? display->totalArea : totalDisplayArea();
    const int maxW = area.getWidth() + kDisplayMargin, maxH = area.getHeight() + kDisplayMargin;

    if (auto* limits = getConstrainer())
        setResizeLimits (limits->getMinimumWidth(), limits->getMinimumHeight(), juce::jmax (limits->getMaximumWidth(), maxW),
                         juce::jmax (limits->getMaximumHeight(), maxH));
    if (resizable != nullptr)
        if (auto* limits = resizable->getConstrainer())
            limits->setSizeLimits (juce::jmax (0, limits->getMinimumWidth()), juce::jmax (0, limits->getMinimumHeight()),
                                   juce::jmax (limits->getMaximumWidth(), maxW), juce::jmax (limits->getMaximumHeight(), maxH));

    if (topLevel != nullptr)
        topLevel->setUsingNativeTitleBar (false);
    if (resizable != nullptr)
    {
        fullscreenRestore->resizableBeforeFullscreen = resizable->isResizable();
        resizable->setResizable (false, false);
    }
    setResizable (true, false);
    if (document != nullptr)
    {
        fullscreenRestore->titleBarHeightBeforeFullscreen = document->getTitleBarHeight();
        document->setTitleBarHeight (0);
    }

    top->setBounds (EditorFullscreenRestore::fullscreenBoundsFor (area));
    isFullscreen = true;
    fullscreenButton.repaint();
}

void GlimmerodeAudioProcessorEditor::reassertFullscreenBounds()
{
    if (! isFullscreen)
        return;

    auto* top = getTopLevelComponent();
    if (top == nullptr || top == this)
        return;

    if (const auto* display = displayHolding (*top))
        if (const auto target = EditorFullscreenRestore::fullscreenBoundsFor (display->totalArea); top->getBounds() != target)
            top->setBounds (target);
}

void GlimmerodeAudioProcessorEditor::hideStandaloneOptionsButton()
{
    if (! isStandalone (processorRef))
        return;

    auto* top = getTopLevelComponent();
    if (top == nullptr)
        return;

    for (auto* child : top->getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Options")
        {
            button->setVisible (false);
            return;
        }
    }
}

void DeviceStateSaver::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* holder = findStandalonePluginHolder();
    if (holder == nullptr || holder->settings == nullptr)
        return;

    StandaloneDeviceChoice::save (*holder->settings, holder->deviceManager, session);
    holder->settings->setValue ("shouldMuteInput", (bool) holder->getMuteInputValue().getValue());
}

void GlimmerodeAudioProcessorEditor::installStandaloneServices()
{
    if (! isStandalone (processorRef))
        return;

    if (auto* holder = findStandalonePluginHolder())
    {
        // A start that found no device last time left it unnamed: the default is tried again.
        const auto saved = holder->settings != nullptr ? holder->settings->getXmlValue ("audioSetup") : nullptr;
        StandaloneDeviceChoice::openDefaultOutputWhenNoneNamed (holder->deviceManager, saved.get());
        if (holder->settings != nullptr)
            deviceStateSaver->session = StandaloneDeviceChoice::sessionAtStart (saved.get(), holder->deviceManager);
        holder->deviceManager.addChangeListener (deviceStateSaver.get());
    }

    // A game controller steers the roll only in the stand-alone application, never in a host.
    if (auto& gamepad = GamepadManager::instance(); gamepad.start())
        gamepad.onStateChanged = [this] (const GamepadState& state, const ButtonEdges& edges) { pianoRoll->handleGamepadInput (state, edges); };

    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    juce::Timer::callAfterDelay (kOptionsButtonDelayMs, [safe]
    {
        if (safe != nullptr)
            safe->hideStandaloneOptionsButton();
    });
}

void GlimmerodeAudioProcessorEditor::removeStandaloneServices()
{
    auto& gamepad = GamepadManager::instance();
    gamepad.onStateChanged = nullptr;
    gamepad.stop();

    // The Audio Settings window shows the holder's device manager, which goes with the main
    // window: left open, the framework would delete it at exit, after the manager it reaches.
    delete audioSettingsDialog.getComponent();

    if (auto* holder = isStandalone (processorRef) ? findStandalonePluginHolder() : nullptr)
    {
        holder->deviceManager.removeChangeListener (deviceStateSaver.get());
        holder->deviceManager.removeMidiInputDeviceCallback ({}, &processorRef);
    }
}
