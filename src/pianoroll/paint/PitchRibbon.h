// The outline of a curved note's pitch ribbon and its edge detail, built into storage that is kept
// from note to note and paint to paint, so that drawing a ribbon allocates nothing once the storage
// has grown to the largest ribbon on screen.
//
// Two shapes: the envelope ribbon (discs laid along the highest and lowest point of the curve in
// each pixel step, with tapered ends), which keeps the full swing of fast vibrato visible, and the
// smooth ribbon (an offset band around the centre line whose thickness follows an expression curve).
#pragma once

#include "model/NoteData.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>
#include <vector>

/** Centre-line samples of a ribbon widthPx wide: a few per 3 px when short, one per 6 px up to
    100 px, one per 4 px beyond. */
int pitchRibbonSampleCount (float widthPx) noexcept;

class PitchRibbon
{
public:
    /** Where the note lies and how thick its ribbon is drawn, in component pixels. */
    struct Placement
    {
        float noteX = 0.0f, noteWidth = 0.0f;
        float rowCentre = 0.0f, keyHeight = 1.0f;
        float rowHeight = 1.0f;              // one pitch step: keyHeight, or less in an N-EDO grid
        float lineWidth = 0.35f;             // rows
        float gridLeft = 0.0f, gridRight = 0.0f;
        int widthSource = 0;                 // 1 pressure, 2 slide, 3 pan
        bool widthSourceActive = false;
    };

    /** The edge bands of the envelope ribbon, each drawn in its own colour. */
    enum EdgeBand { topHighlight = 0, bottomShade, topRim, bottomRim, numEdgeBands };

    /** Builds the ribbon of a note that has at least one pitch point. */
    void build (const NoteData& note, const Placement& placement);

    bool isEnvelope() const noexcept { return envelope; }
    const juce::Path& getOutline() const noexcept { return outline; }
    /** Envelope ribbon only: one band along the top or bottom edge. */
    const juce::Path& getEdgeBand (EdgeBand band) const noexcept { return bands[(size_t) band]; }
    /** Smooth ribbon only: the centre line through the curve. */
    const juce::Path& getCentreLine() const noexcept { return centreLine; }

    /** (span index, y of the ribbon's top edge over the span) for every LFO span with rendered points in its range. */
    const std::vector<std::pair<int, float>>& getBadgeTops() const noexcept { return badgeTops; }

    float getStartX() const noexcept { return x0; }
    float getLength() const noexcept { return length; }
    float getBaseThickness() const noexcept { return baseThickness; }
    int getSampleCount() const noexcept { return sampleCount; }
    /** Envelope ribbon only: the top and bottom edge at edge point j (0 .. steps + 1). */
    int getEdgePointCount() const noexcept { return (int) top.size(); }
    float getEdgeTop (int j) const noexcept { return top[(size_t) j]; }
    float getEdgeBottom (int j) const noexcept { return bottom[(size_t) j]; }
    float getEdgeX (int j) const noexcept;

private:
    float curveY (double tn) const noexcept;
    float widthAt (double tn) const noexcept;
    void collectBadgeTops();
    void buildEnvelope (double detail);
    void foldCurvePointIntoColumns (double t);
    float envelopeEdgeAt (float x, int step, bool topEdge) const noexcept;
    float ribbonSampleX (int i) const noexcept { return getEdgeX (i); }
    void buildEdgeBandPath (bool topEdge, float maxOffset, float fraction, juce::Path& band) const;
    void buildSmooth();

    const NoteData* note = nullptr;
    Placement place;
    bool envelope = true;
    double tf = 0.0, span = 1.0;             // first point's note time and the ribbon's length in note time
    float x0 = 0.0f, length = 0.0f;
    // A ribbon mostly off screen: the part that can show (px), and the whole ribbon's length, whose
    // samples an envelope keeps wherever the view lies.
    bool windowed = false;
    float windowFrom = 0.0f, windowTo = 0.0f;
    float wholeLength = 0.0f;
    float baseThickness = 1.5f;
    float envelopeMax = 0.0f, envelopeMin = 0.0f;
    int sampleCount = 0;

    // Envelope scratch: per step the lowest and highest y, their x, half thickness; edges per point.
    int steps = 0;
    int foldSteps = 0;                       // the steps that decide how densely points are folded in
    float stepPx = 0.0f;
    std::vector<float> samples, lowY, highY, lowX, highX, half, top, bottom;
    // Smooth scratch.
    std::vector<float> cx, cy, widths, blurred, kernel, ax, ay, bx, by;
    std::vector<double> centreTimes;

    juce::Path outline, centreLine;
    std::array<juce::Path, numEdgeBands> bands;
    std::vector<std::pair<int, float>> badgeTops;
};
