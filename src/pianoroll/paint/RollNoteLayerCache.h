// The note layer's image: the notes, their markers and overlays as last drawn, in device pixels,
// reused while nothing they show has changed (a frame where only the play head moved). Message
// thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

struct RollNoteLayerCache
{
    juce::Image image;              // the component's size at the device scale; transparent where no note is
    std::uint64_t imageKey = 0;     // the state the image was drawn for (0: none)
    std::uint64_t lastKey = 0;      // the state of the last paint, drawn directly or not
    bool rendering = false;         // set while the layer is drawn into the image
};
