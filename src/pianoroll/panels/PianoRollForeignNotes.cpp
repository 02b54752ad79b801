// Side panels: the ghost layer under the roll's own notes: the notes of the other open instances
// that this roll shows, each in its instance's colour.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "processor/InstanceLinkRegistry.h"

void PianoRollEditor::paintForeignNotes (juce::Graphics& g)
{
    if (processor == nullptr)
        return;

    // Seeding the viewer here hides every instance this roll has not been told about yet.
    auto& registry = InstanceLinkRegistry::instance();
    const auto ghosts = registry.collectForeignNotes (processor, registry.refreshViewerState (processor));

    if (ghosts.empty())
        return;

    const auto clip = getGridArea().toFloat();
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (clip.toNearestInt());

    const float kh = getKeyHeight(), pb = getPixelsPerBeat();
    const float bandWidth = std::max (1.5f, kh * noteWidthFactor);
    const juce::PathStrokeType band (bandWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path line, stroke;

    for (const auto& ghost : ghosts)
    {
        const auto& n = ghost.note;
        const float x = beatToX (n.startBeat), w = pb * static_cast<float> (n.lengthBeats);
        if (x + w < clip.getX() || x > clip.getRight())
            continue;

        const float y = fractionalPitchToY (n.exactPitch());
        const auto colour = juce::Colour (ghost.colour);

        if (n.pitchPoints.empty())
        {
            if (y + kh < clip.getY() || y > clip.getBottom())
                continue;
            const juce::Rectangle<float> body (x, y + 1.0f, w, kh - 2.0f);
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (46)));
            g.fillRoundedRectangle (body, 2.0f);
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (89)));
            g.drawRoundedRectangle (body, 2.0f, 0.8f);
            continue;
        }

        const double t0 = n.pitchPoints.front().time;
        const float from = x + w * static_cast<float> (t0) + 1.0f, span = x + w - 1.0f - from;
        if (span < 1.0f)
            continue;

        const int steps = std::max (12, static_cast<int> (span / 6.0f));
        const float centre = y + kh / 2.0f;
        line.clear();
        for (int k = 0; k <= steps; ++k)
        {
            const double t = t0 + (1.0 - t0) * k / steps;
            const float px = from + span * static_cast<float> (k) / static_cast<float> (steps);
            const float py = centre - kh * static_cast<float> (pitchCurveValueAt (n.pitchPoints, t));
            if (k == 0)
                line.startNewSubPath (px, py);
            else
                line.lineTo (px, py);
        }

        stroke.clear();
        band.createStrokedPath (stroke, line);
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (20)));
        g.fillPath (stroke);
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (56)));
        g.fillPath (stroke);
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (31)));
        g.strokePath (line, juce::PathStrokeType (1.0f));
    }
}
