// The note layer's image: the notes, their markers and overlays as last drawn, in device pixels,
// reused while nothing they show has changed (a frame where only the play head moved), and redrawn
// over the pixels of the notes that changed when the rest of the layer is as it was. Message
// thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

class DrawnBoundsRecorder;

struct RollNoteLayerCache
{
    /** One note as the image shows it. */
    struct DrawnNote
    {
        int id = 0;
        std::uint64_t state = 0;         // the note's data and its own marks (selection, hovers, drags)
        juce::Rectangle<int> bounds;     // device pixels of the image that its drawing touches
    };

    juce::Image image;              // the component's size at the device scale; transparent where no note is
    std::uint64_t imageKey = 0;     // the whole layer's state the image was drawn for (0: none)
    std::uint64_t lastKey = 0;      // the layer's and the notes' state of the last paint, drawn directly or not
    bool rendering = false;         // set while the layer is drawn into the image

    // Per note, in the order of the note copy the image was drawn from. Bounds are known only
    // where a note's drawing depends on no other note; otherwise a change redraws the whole image.
    std::vector<DrawnNote> drawnNotes;
    std::uint64_t drawnStates = 0;  // all the drawn notes' states in one hash
    bool boundsKnown = false;

    // While a region is redrawn: the device pixels redrawn, and per note of the copy whether its
    // drawing touches them (notes that do not are skipped).
    const juce::RectangleList<int>* redrawRegion = nullptr;
    std::vector<char> touchesRegion;

    // While the strips that moving the image with the scroll uncovered are drawn, those strips
    // (logical pixels): the notes far from them are skipped.
    const juce::RectangleList<int>* stripAreas = nullptr;

    // After moves with the scroll by whole pixels that left the drawings of some notes inexact (the
    // notes an end of the grid cuts): where they lie, in device pixels of the image; the rest of the
    // picture is exact. Not known after a move by a fraction of a pixel, which leaves all of it inexact.
    juce::RectangleList<int> inexact;
    bool inexactKnown = false;

    // While the whole image is drawn: the context that passes the drawing on and records where each
    // note's drawing lands.
    DrawnBoundsRecorder* recorder = nullptr;

    // The parts of the component (logical pixels) where the image has content, laid instead of the
    // whole image; everything when not known.
    juce::RectangleList<int> content;
    bool contentKnown = false;

    // The note data hashes of the note copy of a version, and the scratch of each paint's states.
    std::int64_t hashedVersion = -1;
    std::vector<std::uint64_t> dataHashes;
    std::uint64_t pitchRange = 0;   // the lowest and highest pitch the notes of that version reach
    std::vector<std::uint64_t> states;
};
