// Painting: the grid as one opaque image, made of the background layer's image with the key
// column's shadow and the note layer's image over it. A frame whose two layers both come from
// their images lays this one image over the grid instead of the two: one copy of the grid's
// pixels instead of a copy and a blend into the window. The layers under the notes (shadings,
// markers, overlays) are drawn with the grid left out and only record where they would have
// drawn into it; there the frame is put together as before. Each layer tells the image what it
// changed (parts redrawn, a move with the scroll), so that only those parts are composed again.
// Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

struct RollGridComposite
{
    /** What one layer's image changed since the grid was last composed, in device pixels. */
    struct Changes
    {
        bool whole = true;                  // everything (a new render, a new size)
        int moves = 0;                      // moves with the scroll since then
        juce::Point<int> distance;          // of the one move
        juce::Rectangle<int> kept;          // the moved pixels kept, in the image after the move
        juce::RectangleList<int> redrawn;   // parts drawn again, where they lie now

        void all() noexcept { whole = true; }
        void drawn (const juce::Rectangle<int>& part) { redrawn.add (part); }
        void drawn (const juce::RectangleList<int>& parts) { redrawn.add (parts); }
        void moved (juce::Point<int> by, juce::Rectangle<int> keptPart);
        void clear() noexcept;
    };

    Changes background, notes;

    /** Brings the image up to the layers' images: the parts they changed since the last call
        (all of it when they moved differently, or the layout given by `layoutKey` changed) get
        the background's pixels over the grid (device pixels), the shadow drawn on them and the
        note layer's pixels within `noteContent` blended on top, exactly as the renderer blends
        one image onto another. False when the images cannot serve (then nothing is kept). */
    bool compose (std::uint64_t layoutKey, const juce::Image& backgroundImage, const juce::Image& noteImage,
                  const juce::RectangleList<int>& noteContent, juce::Rectangle<int> gridDevice, juce::Rectangle<int> shadowDevice,
                  const std::function<void (juce::Graphics&)>& drawShadow);

    /** Laid over the grid (logical pixels) less `leftOut` (logical pixels), at the device scale. */
    void lay (juce::Graphics& g, juce::Rectangle<int> grid, const juce::RectangleList<int>& leftOut, float deviceScale) const;

    /** The logical pixels that hold the device pixels of `device`, within `within`. */
    static void toLogical (const juce::RectangleList<int>& device, float deviceScale, juce::Rectangle<int> within, juce::RectangleList<int>& logical);

    // This frame. Set by paint around the background's pass, which may then lay its image outside
    // the grid only and leave the grid `pending` for the note layer's pass; `underNotes` is where
    // the layers between the two drew into the grid (device pixels).
    bool allowed = false;
    bool pending = false;
    juce::RectangleList<int> underNotes;
    std::uint32_t layersUnderNotes = 0;   // which of those layers drew there, one bit each

    juce::Image image;               // RGB, the roll's size in device pixels; only the grid is kept
    std::uint64_t builtLayout = 0;   // 0: nothing composed
};
