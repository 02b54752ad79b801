// The stand-alone window's own state: what the window had before it went fullscreen, so that
// leaving puts it back, with the geometry of both ways, and the listener that stores the audio
// device setup. Only the stand-alone window code uses them. Message thread only.
#pragma once

#include "editor/StandaloneDeviceChoice.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

struct EditorFullscreenRestore
{
    /** Where a window goes when fullscreen ends: its saved bounds inside the area, or a centred
        1280 x 860 (smaller on small displays) when they are empty or nearly fill it. */
    static juce::Rectangle<int> windowedBoundsAfterFullscreen (juce::Rectangle<int> saved, juce::Rectangle<int> area) noexcept;
    /** A display's area widened by one pixel on every side. */
    static juce::Rectangle<int> fullscreenBoundsFor (juce::Rectangle<int> area) noexcept;
    /** A window's bounds (without the desktop's frame) made to fit the area with that frame
        around them: no larger than the area leaves room for, and moved inside it. */
    static juce::Rectangle<int> keptInsideArea (juce::Rectangle<int> window, juce::BorderSize<int> frame,
                                                juce::Rectangle<int> area) noexcept;

    bool fullscreenReentry = false;     // set while fullscreen is re-entered after a user resize
    juce::Rectangle<int> boundsBeforeFullscreen;
    int titleBarHeightBeforeFullscreen = 26;
    bool resizableBeforeFullscreen = true;
};

/** Stores the stand-alone audio device setup whenever it changes. */
struct DeviceStateSaver : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    StandaloneDeviceChoice::Session session;   // the device this run keeps for the next start
};
