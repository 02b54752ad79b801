// Painting: the note fill colours and the width source of a note.
#include "pianoroll/paint/NoteFill.h"

#include "theme/ThemeManager.h"

#include <algorithm>

namespace
{
// Glow of a selected custom-coloured note.
constexpr float kCustomGlowLift = 0.55f;
// An absolute saturation: withSaturation replaces the colour's own value instead of scaling it, so
// pale and vivid custom colours glow equally saturated.
constexpr float kCustomGlowSaturation = 0.6f;

/** The expression curve that shapes a straight note's thickness: 1 pressure, 2 slide, 3 pan. */
const std::vector<PitchPoint>* widthSourceCurve (const NoteData& note, int source, bool& edited)
{
    // Each branch sets edited, so the caller may read it even when the result is null, as it is
    // for 0 and unknown numbers.
    switch (source)
    {
        case 1: edited = note.pressureEdited; return &note.pressurePoints;
        case 2: edited = note.slideEdited; return &note.slidePoints;
        case 3: edited = note.panEdited; return &note.panPoints;
        default: edited = false; return nullptr;
    }
}
} // namespace

NoteFill makeNoteFill (const NoteData& note, bool highlighted, float e)
{
    const auto& theme = ThemeManager::instance();
    NoteFill fill;
    fill.highlighted = highlighted;
    fill.custom = note.hasCustomColours;
    fill.e = e;
    fill.colourA = juce::Colour (note.colourA);
    fill.colourB = juce::Colour (note.colourB);
    fill.glow = note.hasCustomColours ? fill.colourA.brighter (kCustomGlowLift).withSaturation (kCustomGlowSaturation)
                                      : theme.getSelectedNoteGlowColour();
    fill.themeTop = theme.getNoteHighlightColour();
    fill.themeBottom = theme.getNoteColour();
    return fill;
}

juce::ColourGradient verticalGradient (juce::Colour top, juce::Colour bottom, float x, float y0, float y1)
{
    // The negated test also catches a reversed span: y0 = 10 and y1 = 4 run from 10 to 11.
    if (! (y1 - y0 >= 0.001f))
        y1 = y0 + 1.0f;
    return juce::ColourGradient (top, x, y0, bottom, x, y1, false);
}

bool isWidthSourceActive (const NoteData& note, int source)
{
    bool edited = false;
    const auto* curve = widthSourceCurve (note, source, edited);

    if (curve == nullptr)
        return false;

    // One edited point is not enough to shape the note, but an LFO span below may still make the
    // source active.
    if (edited && curve->size() >= 2)
        return true;

    // Source 1 becomes kind 0, source 2 kind 1 and source 3 kind 2; renumbering either side breaks
    // this match.
    const auto kind = source - 1;   // ExpressionKind values follow the source numbers
    return std::any_of (note.expressionLfoSpans.begin(), note.expressionLfoSpans.end(),
                        [kind] (const ExpressionLfoSpan& span) { return span.type == kind && ! span.renderedPoints.empty(); });
}

double widthValueAt (const NoteData& note, int source, double beat)
{
    // Source 0 and unknown numbers read pan here, although isWidthSourceActive answers false for
    // them, so ask that function first.
    switch (source)
    {
        case 1: return note.pressureAtBeat (beat);
        case 2: return note.slideAtBeat (beat);
        default: return note.panAtBeat (beat);
    }
}
