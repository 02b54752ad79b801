// Side panels: the Link panel's mini roll (see LinkMiniRoll.h).
#include "pianoroll/panels/LinkMiniRoll.h"

#include "model/CurveEvaluation.h"

#include <algorithm>

// Fits the notes' whole beat and pitch range into the box, then draws each note in list order. A
// first pass finds the earliest start, latest end and lowest and highest pitch, and the scales
// taken from these serve bars and curves alike. Notes without pitch points become bars; the others
// are sampled along their length and drawn as a stroked path or, when narrow on the device, one
// rectangle. An empty list, or notes that span no time, draw nothing.
void paintLinkMiniRoll (juce::Graphics& g, const std::vector<NoteData>& notes, juce::Rectangle<float> box,
                        juce::Colour colour, float minimumStroke, float simplifyBelowPixels)
{
    if (notes.empty())
        return;

    double first = notes.front().startBeat, last = first, lo = 127.0, hi = 0.0;
    for (const auto& n : notes)
    {
        first = std::min (first, n.startBeat);
        last = std::max (last, n.startBeat + n.lengthBeats);
        lo = std::min (lo, static_cast<double> (n.noteNumber));
        hi = std::max (hi, static_cast<double> (n.noteNumber));
        for (const auto& p : n.pitchPoints)
        {
            // Point values are offsets from the note's own number, so a bend can widen the pitch
            // range beyond the plain notes.
            lo = std::min (lo, n.noteNumber + p.value);
            hi = std::max (hi, n.noteNumber + p.value);
        }
    }

    const double range = last - first;
    if (! (range > 0.0))
        return;

    const float c = static_cast<float> (box.getWidth() / range);
    // One row per semitone, both ends included: pitches 60 to 64 in a box 50 high give 5 rows of
    // 10.
    const float r = box.getHeight() / static_cast<float> (std::max (1.0, hi - lo + 1.0));
    const float b = box.getBottom();
    const float stroke = std::max (minimumStroke, r / 2.0f);
    // Device pixels per unit of `box`: the cached row image is drawn under a scale.
    const float pixels = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    g.setColour (colour);

    for (const auto& n : notes)
    {
        const float x0 = box.getX() + static_cast<float> (n.startBeat - first) * c;
        // The one-unit minimum keeps very short notes visible, though one at the far right can
        // then pass the box's edge.
        const float w = std::max (1.0f, static_cast<float> (n.lengthBeats) * c);

        if (n.pitchPoints.empty())
        {
            // The lowest pitch fills the bottom row; the bar takes 80 % of its row, leaving a gap
            // below it.
            g.fillRect (x0, b - static_cast<float> (n.noteNumber - lo + 1.0) * r, w, std::max (1.0f, 0.8f * r));
            continue;
        }

        // About one sample every two units, at least eight: a width of 40 gives 20 steps, a width
        // of 10 gives 8.
        const int steps = std::max (8, static_cast<int> (w / 2.0f));
        const auto yAt = [&] (int j)
        {
            const double t = static_cast<double> (j) / steps;
            // Adding 0.5 instead of the bar's 1.0 runs the curve through the middle of its row.
            return b - static_cast<float> (pitchCurveValueAt (n.pitchPoints, t) + n.noteNumber - lo + 0.5) * r;
        };

        if (w * pixels < simplifyBelowPixels)
        {
            // The same samples the curve would pass through, so the rectangle covers what the
            // stroke would: its round caps reach half the stroke past every end.
            float top = yAt (0), bottom = top;
            for (int j = 1; j <= steps; ++j)
            {
                const float y = yAt (j);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
            g.fillRect (juce::Rectangle<float> (x0, top, w, bottom - top).expanded (stroke / 2.0f));
            continue;
        }

        juce::Path line;
        for (int j = 0; j <= steps; ++j)
        {
            const float y = yAt (j);
            const float x = x0 + w * static_cast<float> (static_cast<double> (j) / steps);
            if (j == 0)
                line.startNewSubPath (x, y);
            else
                line.lineTo (x, y);
        }
        g.strokePath (line, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
