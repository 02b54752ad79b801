// Side panels: the ghost layer under the roll's own notes: the notes of the other open instances
// that this roll shows, each in its instance's colour, and, while this instance edits a linked
// instance's notes, its own set-aside notes ("Original") in a greyed shade of its colour.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/CurveEvaluation.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "processor/InstanceLinkRegistry.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/panels/RollLinkPanel.h"

namespace
{
/** The "Original" shade when this instance has no registry colour. */
constexpr juce::uint32 kOriginalFallbackColour = 0xff78909c;
constexpr float kOriginalSaturation = 0.3f;

/** One instance's ghosts: its notes, read in place (the registry's cached set or the processor's
    set-aside notes; nothing is copied per paint), and the colour they are drawn in. */
struct GhostLayer
{
    const std::vector<NoteData>* notes = nullptr;
    juce::Colour colour;
};
} // namespace

void PianoRollEditor::paintForeignNotes (juce::Graphics& g)
{
    if (processor == nullptr)
        return;

    // Seeding the viewer here hides every instance this roll has not been told about yet.
    auto& registry = InstanceLinkRegistry::instance();
    linkPanelState->refreshLinkVisibility();
    const auto& hidden = linkPanelState->hiddenLinkInstances;
    const auto sets = registry.collectForeignNoteSets (processor, hidden);

    std::vector<GhostLayer> layers;
    layers.reserve (sets.size() + 1);
    for (const auto& set : sets)
        if (! set.notes->empty())
            layers.push_back ({ set.notes.get(), juce::Colour (set.colour) });

    // Empty unless this instance shows a note-linked instance's part; its own eye hides them.
    if (const auto& original = processor->getSavedOwnNotes(); ! original.empty() && hidden.count (processor) == 0)
    {
        const auto own = registry.getColour (processor);
        layers.push_back ({ &original, own != 0 ? juce::Colour (own).withSaturation (kOriginalSaturation)
                                                : juce::Colour (kOriginalFallbackColour) });
    }

    if (layers.empty())
        return;

    const auto clip = RollCoordinateSteps { *this }.getGridArea().toFloat();
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (clip.toNearestInt());

    // Only the visible beats get paths: a long sketch has most of its ghosts outside them.
    const double firstBeat = RollCoordinateSteps { *this }.xToBeat (clip.getX()), lastBeat = RollCoordinateSteps { *this }.xToBeat (clip.getRight());
    const float kh = RollCoordinateSteps { *this }.getKeyHeight(), pb = RollCoordinateSteps { *this }.getPixelsPerBeat();
    const float bandWidth = std::max (1.5f, kh * displaySettings.noteWidthFactor);
    const juce::PathStrokeType band (bandWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path line, stroke;

    for (const auto& layer : layers)
    {
        const auto colour = layer.colour;

        for (const auto& n : *layer.notes)
        {
            if (n.startBeat > lastBeat || n.startBeat + n.lengthBeats < firstBeat)
                continue;

            const float x = beatToX (n.startBeat), w = pb * static_cast<float> (n.lengthBeats);
            const float y = RollCoordinateSteps { *this }.fractionalPitchToY (n.exactPitch());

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
            line.preallocateSpace (3 * (steps + 1));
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
}
