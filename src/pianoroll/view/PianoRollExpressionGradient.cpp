// The expression colouring of notes: a left-to-right gradient whose colours follow the note's
// velocity, pitch, expression curves or a controller lane through its own stops or a preset.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/view/RollViewSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"

#include "model/CurveEvaluation.h"

#include <algorithm>
#include <cmath>

namespace
{
// The note stores this as a plain int starting at 1. Order matters: buildNoteExpressionGradient
// handles the two velocity modes first, then accepts colourByPitch to colourByLane as one unbroken
// range, so a new mode has to fit that test.
enum ExpressionColourMode
{
    colourByVelocity = 1, colourByReleaseVelocity, colourByPitch, colourByPressure, colourBySlide,
    colourByPan, colourByLane
};

constexpr double kMaxMidiValue = 127.0;
constexpr double kNeutralValue = 0.5;
constexpr double kNarrowPitchRange = 0.5;   // semitones; narrower ranges are widened to an octave
constexpr double kWidenedPitchRange = 12.0;
// One step per 6 px within the two limits below: 120 px gives 20 steps, 12 px is raised to 8, and
// 768 px or more stays at 128.
constexpr float kPixelsPerStop = 6.0f;
constexpr int kMinStops = 8;
constexpr int kMaxStops = 128;
constexpr float kMinGradientLength = 1.0f;   // a gradient of zero length divides by zero when drawn

constexpr float kNarrowestSegment = 1.0e-4f;   // a narrower segment shows its left colour

/** The preset of a roll that has none: white at 0, green at 1. */
const std::vector<GradientStop>& fallbackGradientStops()
{
    static const std::vector<GradientStop> stops { { 0.0f, 0xFFFFFFFF }, { 1.0f, 0xFF22C55E } };
    return stops;
}

// Expects the stops in ascending position and blends the pair around the value. With stops at 0
// and 0.5, a value of 0.125 lies a quarter of the way from the first colour to the second.
juce::Colour sampleGradientStops (const std::vector<GradientStop>& stops, double v)
{
    if (stops.empty())
        return juce::Colours::white;

    // NaN has to be replaced before the search: it fails each comparison below and would end up
    // with the last stop's colour.
    const auto x = static_cast<float> (std::isnan (v) ? kNeutralValue : std::clamp (v, 0.0, 1.0));

    if (x <= stops.front().position)
        return juce::Colour (stops.front().colour);

    for (size_t i = 0; i + 1 < stops.size(); ++i)
    {
        const auto& a = stops[i];
        const auto& b = stops[i + 1];
        if (a.position <= x && x <= b.position)
        {
            const float gap = b.position - a.position;
            const float f = gap >= kNarrowestSegment ? (x - a.position) / gap : 0.0f;
            return juce::Colour (a.colour).interpolatedWith (juce::Colour (b.colour), f);
        }
    }

    return juce::Colour (stops.back().colour);
}
} // namespace

// Returns a reference into the roll's preset list, so it must not be kept across a change to that
// list. An index outside the list picks preset 0.
const std::vector<GradientStop>& RollViewSteps::getGradientPresetStops (int index) const
{
    const auto& presets = roll.gradientPresets;
    if (presets.empty())
        return fallbackGradientStops();
    return presets[index >= 0 && index < (int) presets.size() ? (size_t) index : 0].stops;
}

juce::ColourGradient RollViewSteps::buildNoteExpressionGradient (const NoteData& note, juce::Rectangle<float> area) const
{
    // The note's own stops win over its preset.
    const auto& stops = ! note.gradientStops.empty() ? note.gradientStops : getGradientPresetStops (note.expressionGradient);

    const float left = area.getX();
    const float right = std::max (area.getRight(), left + kMinGradientLength);
    const float y = area.getCentreY();

    const auto flat = [&] (double v)
    {
        const auto c = sampleGradientStops (stops, v);
        return juce::ColourGradient (c, left, y, c, right, y, false);
    };

    const int mode = note.expressionColourMode;

    if (mode == colourByVelocity)
        return flat (note.velocity / kMaxMidiValue);
    if (mode == colourByReleaseVelocity)
        return flat (note.releaseVelocity / kMaxMidiValue);
    // Past this point the mode is pitch, pressure, slide, pan or lane; 0 and unknown numbers have
    // left with the middle colour.
    if (mode < colourByPitch || mode > colourByLane)
        return flat (kNeutralValue);

    double low = 0.0, range = kMaxMidiValue;
    if (mode == colourByPitch && ! roll.noteLook.exprPitchGlobal)
    {
        // The range is cached on the panel under the note list's version, so the notes are scanned
        // once per version and not again for the next note painted. An edit that leaves the
        // version alone would keep the old range.
        if (! roll.expressionPanel.expressionPitchRangeValid || roll.expressionPanel.expressionPitchRangeVersion != roll.localNotesVersion)
        {
            double lo = kMaxMidiValue, hi = 0.0;
            for (const auto& n : roll.localNotes)
            {
                lo = std::min (lo, (double) n.noteNumber);
                hi = std::max (hi, (double) n.noteNumber);
                for (const auto& p : n.pitchPoints)
                {
                    lo = std::min (lo, n.noteNumber + p.value);
                    hi = std::max (hi, n.noteNumber + p.value);
                }
            }
            roll.expressionPanel.expressionPitchLow = lo;
            // Equal pitches would make the range zero, and expressionValueAt divides by it. Notes
            // all at 60 without bends give 60 to 72 instead.
            roll.expressionPanel.expressionPitchHigh = hi < lo + kNarrowPitchRange ? lo + kWidenedPitchRange : hi;
            roll.expressionPanel.expressionPitchRangeVersion = roll.localNotesVersion;
            roll.expressionPanel.expressionPitchRangeValid = true;
        }
        low = roll.expressionPanel.expressionPitchLow;
        range = roll.expressionPanel.expressionPitchHigh - roll.expressionPanel.expressionPitchLow;
    }

    // A lane colours by its points, or by the rendered points of its first LFO span that has any,
    // over the whole note; a missing lane or one without points is the middle.
    const std::vector<PitchPoint>* lanePoints = nullptr;
    if (mode == colourByLane)
    {
        // The refresh comes before the search because lanePoints will point into localLanes;
        // changing the lanes before the gradient is built could leave that pointer dangling.
        RollNoteEditSteps { roll }.refreshLocalCCLanes();
        for (const auto& l : roll.localLanes)
            if (l.id == note.exprCCLane)
            {
                lanePoints = &l.points;
                const auto rendered = std::find_if (l.lfoSpans.begin(), l.lfoSpans.end(), [] (const LfoSpan& span) { return ! span.renderedPoints.empty(); });
                if (rendered != l.lfoSpans.end())
                    lanePoints = &rendered->renderedPoints;
                break;
            }
    }

    const auto expressionValueAt = [&] (double beat)
    {
        switch (mode)
        {
            // With low 60 and range 12, note 64 bent up by 2 gives 0.5. Results beyond 0 to 1 are
            // clamped in sampleGradientStops.
            case colourByPitch:    return (note.noteNumber + note.pitchAtBeat (beat) - low) / range;
            case colourByPressure: return note.pressureAtBeat (beat);
            case colourBySlide:    return note.slideAtBeat (beat);
            case colourByPan:      return note.panAtBeat (beat);
            default:               return lanePoints != nullptr && ! lanePoints->empty() ? expressionCurveValueAt (*lanePoints, beat) : kNeutralValue;
        }
    };

    const auto beatAt = [&] (double f) { return note.startBeat + f * note.lengthBeats; };

    juce::ColourGradient gradient (sampleGradientStops (stops, expressionValueAt (beatAt (0.0))), left, y,
                                   sampleGradientStops (stops, expressionValueAt (beatAt (1.0))), right, y, false);

    const float widthStops = area.getWidth() / kPixelsPerStop;
    // The width is capped as a float before the cast, since converting a float too large for int
    // is undefined. Infinite and NaN widths take the minimum.
    const int count = std::isfinite (widthStops) ? std::clamp ((int) std::min (widthStops, (float) kMaxStops), kMinStops, kMaxStops)
                                                 : kMinStops;

    // Runs from 1 to count - 1 because the constructor has already placed the colours at 0 and 1.
    for (int i = 1; i < count; ++i)
    {
        const double f = (double) i / count;
        gradient.addColour (f, sampleGradientStops (stops, expressionValueAt (beatAt (f))));
    }

    return gradient;
}
