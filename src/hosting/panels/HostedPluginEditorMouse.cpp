// Synth page: presses on the embedded editor's header and the detached view's buttons, dragging the
// embedded editor, hover states, the 33 ms timer that keeps a plug-in's window in front and in
// place, and the page's reactions to the plug-in editor's moves.
#include "hosting/panels/HostedPluginEditor.h"

#include "editor/DetachedSynthWindow.h"
#include "hosting/panels/PluginWindowOrder.h"
#include "settings/UserSettings.h"

namespace
{
constexpr float kDetachedHoverMargin = 2.0f;
constexpr int kHeaderRepaintMargin = 6;
// Size differences up to this many pixels are tolerated, so small rounding differences do not make
// the floating window chase the editor's size.
constexpr int kFloatResizeSlack = 4;
constexpr int kMinFloatingHeight = 120;
} // namespace

// Raises the editor in two layers: toFront reorders it among its JUCE siblings without taking
// keyboard focus (the false), then raisePluginChildWindow deals with the plug-in's own window.
void HostedPluginEditor::bringEditorToFront()
{
    if (pluginEditor == nullptr)
        return;

    pluginEditor->toFront (false);
    raisePluginChildWindow (*pluginEditor);
}

void HostedPluginEditor::mouseDown (const juce::MouseEvent& event)
{
    const bool embedded = pluginEditor != nullptr && ! nativeChild && ! detached;

    // Events from other components carry positions in those components' coordinates, so they must
    // not be tested against the page's hit areas. A press inside the embedded editor just raises
    // it.
    if (event.eventComponent != this)
    {
        if (embedded && (event.eventComponent == pluginEditor.get() || pluginEditor->isParentOf (event.eventComponent)))
            bringEditorToFront();
        return;
    }

    const auto p = event.position;

    if (pluginEditor != nullptr && ! detached)
    {
        if (detachRect.contains (p))
        {
            setDetached (true);
        }
        else if (closeRect.contains (p))
        {
            if (onCloseRequested)
                onCloseRequested();
        }
        else if (headerRect.contains (p))
        {
            if (! nativeChild)
                bringEditorToFront();

            dragging = true;
            // The anchor is the press position minus the current offset, so the grabbed point
            // stays under the pointer. A press at x 120 with offX 20 stores 100; dragging to x 150
            // then gives offX 50.
            dragAnchorX = event.getPosition().x - offX;
            dragAnchorY = event.getPosition().y - offY;
        }

        return;
    }

    if (! detached)
        return;

    if (redockRect.contains (p))
        setDetached (false);
    else if (showRect.contains (p) && detachedWindow != nullptr)
        detachedWindow->toFront (false);
    else if (pinRect.contains (p))
        setPinned (! UserSettings::instance().detachedSynthOnTop);
}

void HostedPluginEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging || event.eventComponent != this)
        return;

    userMoved = true;
    offX = event.getPosition().x - dragAnchorX;
    offY = event.getPosition().y - dragAnchorY;
    // Clamping comes before the repositioning below, which places the editor from the stored
    // offsets.
    clampEditorOffset();

    if (nativeChild)
        repositionNativeChild();
    else
        repositionEmbeddedEditor();

    repaint();
}

void HostedPluginEditor::mouseUp (const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
        dragging = false;
}

void HostedPluginEditor::mouseMove (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;

    const auto p = event.position;
    auto cursorFor = [] (bool overButton) { return overButton ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor; };

    if (pluginEditor != nullptr && ! detached)
    {
        const bool overDetach = detachRect.contains (p), overClose = closeRect.contains (p);

        // Repainting on a change of hover state alone keeps plain mouse movement cheap; the margin
        // is added around the header strip rather than redrawing the whole page.
        if (overDetach != hoverDetach || overClose != hoverClose)
        {
            hoverDetach = overDetach;
            hoverClose = overClose;
            repaint (headerRect.toNearestInt().expanded (kHeaderRepaintMargin));
        }

        setMouseCursor (cursorFor (overDetach || overClose));
        return;
    }

    if (! detached)
        return;

    const bool overRedock = redockRect.expanded (kDetachedHoverMargin).contains (p);
    const bool overShow = showRect.expanded (kDetachedHoverMargin).contains (p);
    const bool overPin = pinRect.expanded (kDetachedHoverMargin).contains (p);

    if (overRedock != hoverRedock || overShow != hoverShow || overPin != hoverPin)
    {
        hoverRedock = overRedock;
        hoverShow = overShow;
        hoverPin = overPin;
        setMouseCursor (cursorFor (overRedock || overShow || overPin));
        repaint();
    }
}

void HostedPluginEditor::mouseExit (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
        return;

    if (hoverDetach || hoverClose || hoverRedock || hoverShow || hoverPin)
    {
        hoverDetach = hoverClose = hoverRedock = hoverShow = hoverPin = false;
        repaint();
    }
}

//==================================================================================================
void HostedPluginEditor::timerCallback()
{
    if (pluginEditor == nullptr || detached)
        return;

    if (! nativeChild)
    {
        // Only a page on screen can hold the focus; a hidden one asks the server nothing.
        const bool focused = isShowing() && pluginChildWindowHasFocus (*pluginEditor);

        // Raises on the change from unfocused to focused. Without focusSeen each tick would raise
        // the editor again for as long as it kept the focus.
        if (focused && ! focusSeen)
            bringEditorToFront();

        focusSeen = focused;

        if (isVisible())
            repositionEmbeddedEditor();

        return;
    }

    const auto top = nativeHandleOf (*getTopLevelComponent());

    // The page can end up under another top-level window, so the native child is attached again to
    // the new parent. A zero handle means there is no native window yet, and the old parent is
    // kept.
    if (top != 0 && top != nativeParent)
    {
        pluginEditor->addToDesktop (0, (void*) top);
        pluginEditor->setVisible (! hidden && isShowing());
        nativeParent = top;
    }

    if (isVisible())
        repositionNativeChild();

    // A native child does not follow the page's visibility by itself, so the timer brings the two
    // in line unless the editor is deliberately hidden.
    if (! hidden && pluginEditor->isVisible() != isShowing())
        pluginEditor->setVisible (isShowing());
}

void HostedPluginEditor::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Pure moves are ignored: the page moves the editor itself, and reacting to that would call
    // the reposition code from within its own work.
    if (&component != pluginEditor.get() || ! wasResized)
        return;

    if (detached && floatHost != nullptr)
    {
        // Resizing the window lays out its content and may resize the editor again, which would
        // re-enter this method; the guard stops that second pass from resizing the window once
        // more.
        if (! resizeGuard && detachedWindow != nullptr)
        {
            const int dw = component.getWidth() - floatHost->getWidth();
            // The bar takes part of the host's height, so it is subtracted before comparing. With
            // a bar of 40 and a host 640 high, an editor that grows from 600 to 700 gives dh 100,
            // and the window grows by 100.
            const int dh = component.getHeight() - (floatHost->getHeight() - floatHostBarHeight());

            if (std::abs (dw) > kFloatResizeSlack || std::abs (dh) > kFloatResizeSlack)
            {
                const juce::ScopedValueSetter<bool> guard (resizeGuard, true);
                detachedWindow->setBounds (detachedWindow->getX(), detachedWindow->getY(),
                                           juce::jmax (floatHostMinWidth(), detachedWindow->getWidth() + dw),
                                           juce::jmax (kMinFloatingHeight, detachedWindow->getHeight() + dh));
            }
        }

        // Called directly because the host's own size may not have changed, in which case JUCE
        // would not lay it out again.
        floatHost->resized();
    }
    else if (nativeChild)
    {
        repositionNativeChild();
    }
    else
    {
        repositionEmbeddedEditor();
    }

    repaint();
}
