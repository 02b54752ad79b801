// The Link panel's mini roll: a curved note too narrow to show its curve is drawn as the rectangle
// its stroke covers, and that rectangle covers the same pixels as the detailed curve at the width
// where the drawing switches, at both pixel densities.
#include "pianoroll/panels/LinkMiniRoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kBoxWidth = 68, kBoxHeight = 28;

/** A curved note at beat 0 of `lengthBeats` with a steep bend of +-3 semitones, and a straight note
    at the end of a 68-beat sketch so that one beat is one unit of the 68-unit box. */
std::vector<NoteData> sketchWithCurvedNoteOf (double lengthBeats)
{
    NoteData curved;
    curved.noteNumber = 60;
    curved.startBeat = 0.0;
    curved.lengthBeats = lengthBeats;
    for (int p = 0; p < 16; ++p)
        curved.pitchPoints.emplace_back (p / 15.0, 3.0 * std::sin (p * 0.9));

    NoteData last;
    last.noteNumber = 70;
    last.startBeat = 67.0;
    last.lengthBeats = 1.0;
    return { curved, last };
}

/** The sketch drawn into a box at `scale` device pixels per unit (simplifyBelow 0 draws every curve). */
juce::Image draw (const std::vector<NoteData>& notes, float scale, float simplifyBelow)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (kBoxWidth * scale), juce::roundToInt (kBoxHeight * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paintLinkMiniRoll (g, notes, { 0.0f, 0.0f, (float) kBoxWidth, (float) kBoxHeight }, juce::Colours::white, 1.2f, simplifyBelow);
    return image;
}

/** The smallest rectangle holding every pixel painted at all. */
juce::Rectangle<int> paintedBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }
    return bounds;
}
} // namespace

TEST (LinkMiniRoll, aCurvedNoteNarrowerThanThreeDevicePixelsIsTheRectangleItsStrokeCovers)
{
    struct Case
    {
        float scale;
        double lengthBeats;   // one beat is one unit, `scale` device pixels
        bool simplified;
    };
    const Case cases[] = {
        { 1.0f, 2.9, true },     // just under the switch
        { 1.0f, 3.0, false },    // at the switch: still the curve
        { 2.0f, 1.45, true },    // 2.9 device pixels at twice the density
        { 2.0f, 1.5, false },
        { 2.0f, 0.02, true },    // drawn at the one-unit minimum width: 2 device pixels
        { 1.0f, 10.0, false },
    };

    for (const auto& c : cases)
    {
        const auto notes = sketchWithCurvedNoteOf (c.lengthBeats);
        const auto detailed = draw (notes, c.scale, 0.0f);
        const auto drawn = draw (notes, c.scale, kMiniRollSimplifyBelowPixels);
        SCOPED_TRACE (juce::String (c.scale) + "x, " + juce::String (c.lengthBeats) + " beats");

        int differing = 0, lessCovered = 0;
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
            {
                const int a = drawn.getPixelAt (x, y).getAlpha(), d = detailed.getPixelAt (x, y).getAlpha();
                differing += a != d ? 1 : 0;
                // The rectangle holds the whole stroke, so no pixel is less covered (one step of
                // rounding allowed).
                lessCovered += a < d - 1 ? 1 : 0;
            }

        if (! c.simplified)
        {
            EXPECT_EQ (differing, 0);
            continue;
        }

        EXPECT_GT (differing, 0);   // the switch did happen
        EXPECT_EQ (lessCovered, 0);

        // Round caps reach half the stroke past the ends, as the rectangle does: the same bounds,
        // give or take the pixel a partly covered edge falls in.
        const auto a = paintedBounds (drawn), d = paintedBounds (detailed);
        EXPECT_LE (std::abs (a.getX() - d.getX()), 1);
        EXPECT_LE (std::abs (a.getY() - d.getY()), 1);
        EXPECT_LE (std::abs (a.getRight() - d.getRight()), 1);
        EXPECT_LE (std::abs (a.getBottom() - d.getBottom()), 1);
    }
}
