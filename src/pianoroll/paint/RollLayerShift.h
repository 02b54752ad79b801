// Painting: a kept layer image that follows the view's scroll. When only the scroll moved since the
// image was drawn, its pixels are moved by the scrolled distance and only the strips the move
// uncovered are drawn again. Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

struct RollLayerShift
{
    /** How one image is moved: the distance in device pixels, the part of the image whose moved
        pixels are kept, and what must be drawn again over the rest. */
    struct Plan
    {
        juce::Point<int> distance;
        juce::Rectangle<int> kept;            // device pixels, in the image after the move
        juce::RectangleList<int> redrawn;     // device pixels: the image outside `kept`
        bool exact = false;                   // the moved image plus its redrawn strips is the picture itself
        bool whole = false;                   // the distance is whole in device pixels
    };

    /** The move from the picture the image holds to a view whose origin (where beat 0 and the top
        row lie, in logical pixels) is `origin`. `moving` is the part of the image (device pixels)
        whose content follows the scroll; everything else of `imageArea` is drawn again. `margin`
        device pixels along each moved axis inside `moving` are drawn again too, for drawings that
        a layer cuts off at the moving part's edges. False when a move cannot serve (nothing kept). */
    bool plan (juce::Point<float> origin, float deviceScale, juce::Rectangle<int> imageArea,
               juce::Rectangle<int> moving, int margin, Plan& result) const;

    /** Moves the image's kept pixels by the plan's distance; the rest is left for the caller. */
    static void move (juce::Image& image, const Plan& plan);

    /** The picture of the image is now the one at `origin` (exactly or within the rounding of a
        move); an approximate picture asks the tick for one exact paint once the view rests. */
    void holdPicture (std::uint64_t key, juce::Point<float> origin, bool exact) noexcept;
    /** After a plan was carried out: exact, the picture is the one at `origin`; otherwise it lies
        where the rounded distance moved it. */
    void moved (const Plan& plan, juce::Point<float> origin, float deviceScale) noexcept
    {
        holdPicture (fixedKey, plan.exact ? origin : heldOrigin + plan.distance.toFloat() / deviceScale, plan.exact);
    }
    void forget() noexcept { fixedKey = 0; approximate = false; }

    /** Called by the tick: true once when an approximate picture has stayed on screen for a whole
        tick, i.e. the view stopped moving. */
    bool restedSinceLastTick() noexcept;

    std::uint64_t fixedKey = 0;     // the layer's key without the scroll, of the picture the image holds (0: none)
    juce::Point<float> heldOrigin;  // logical pixels: where beat 0 and the top row lie in that picture
    bool approximate = false;       // the picture was moved by a rounded distance
    std::uint32_t approximateFrames = 0;
    std::uint32_t framesSeenByTick = 0;
};

/** The roll's two kept layers as they follow the scroll. */
struct RollLayerShifts
{
    RollLayerShift background;
    RollLayerShift notes;

    bool approximate() const noexcept { return background.approximate || notes.approximate; }
};
