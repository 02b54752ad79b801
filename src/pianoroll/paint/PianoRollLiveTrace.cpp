// Piano roll painting: the live voice trace. The pitch of the voice and of the note it holds, the
// pressure, slide and pan ribbons around the pitch, and the recorded lane's value in the expression
// editor, drawn from the frames of the take being sung.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/view/RollVoiceTrace.h"

#include <algorithm>
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/view/RollExpressionGeometry.h"

namespace
{
// Works on pairs of neighbouring frames, each pair giving one segment, so a frame without a usable
// value leaves a gap and not a line to zero. The first part is clipped to the grid and draws the
// pitch lines, then the ribbons centred on the live pitch. The second part draws the routed value
// and runs only with the expression panel open, a route set and enough height. Both rely on the
// frames lying in order of their beats.
constexpr float kClipSlack = 2.0f;         // px beyond the clip region a segment may start or end
constexpr float kOffGridSlack = 64.0f;     // px above or below the grid a segment still counts
constexpr float kMinLaneBodyHeight = 8.0f;

const juce::Colour kHeldPitchColour { 0x6694a3b8 };
const juce::Colour kLivePitchColour { 0xcc22c55e };
const juce::Colour kLaneColour { 0xaa38bdf8 };
constexpr float kHeldPitchThickness = 1.0f, kLivePitchThickness = 1.6f, kLaneThickness = 1.4f;

using TracePoint = VoiceTracePoint;

// A pointer to the frame's field lets one loop draw all three ribbons.
struct Band
{
    float TracePoint::*value;
    juce::Colour colour;
    float rows;   // the ribbon's width at value 1, in rows
};
// Ordered from widest to narrowest, since each ribbon is painted over the one before and a wide
// one placed last would cover the others.
const Band kBands[] = { { &TracePoint::pressure, juce::Colour (0x4df97316), 0.95f },
                        { &TracePoint::slide, juce::Colour (0x5538bdf8), 0.62f },
                        { &TracePoint::pan, juce::Colour (0x66a78bfa), 0.32f } };
} // namespace

void RollPaintCommands::paintLiveTrace (juce::Graphics& g)
{
    // A segment needs two frames.
    if (roll.voiceTake->voiceTrace.size() < 2)
        return;

    // Taken before the clip is reduced, so the lane part below can test columns against the same
    // area.
    const auto clip = g.getClipBounds().toFloat();
    const auto grid = RollCoordinateSteps { roll }.getGridArea();
    const float keyHeight = RollCoordinateSteps { roll }.getKeyHeight();
    const float gridTop = (float) grid.getY() - kOffGridSlack, gridBottom = (float) grid.getBottom() + kOffGridSlack;
    const auto x = [&roll = roll] (const TracePoint& p) { return roll.beatToX ((double) p.beat); };
    // Half a row is added so that a pitch is drawn through the middle of its row.
    const auto y = [&roll = roll, keyHeight] (float pitch) { return RollCoordinateSteps { roll }.fractionalPitchToY ((double) pitch) + keyHeight / 2.0f; };

    const auto inClipColumns = [&] (const TracePoint& a, const TracePoint& b)
    {
        // Expects a to be no later than b. The slack keeps segments whose line thickness reaches
        // into the clip area.
        return x (b) >= clip.getX() - kClipSlack && x (a) <= clip.getRight() + kClipSlack;
    };
    const auto visible = [&] (const TracePoint& a, const TracePoint& b)
    {
        if (! inClipColumns (a, b))
            return false;
        const float ya = y (a.livePitch), yb = y (b.livePitch);
        // A segment is dropped only when both ends lie on the same side of the grid; one that
        // jumps from below to above still crosses it.
        return ! (ya < gridTop && yb < gridTop) && ! (ya > gridBottom && yb > gridBottom);
    };
    // A pitch of zero or less counts as unvoiced, and both ends have to be voiced.
    const auto voiced = [] (const TracePoint& a, const TracePoint& b) { return a.livePitch > 0.0f && b.livePitch > 0.0f; };

    {
        // The block ends this clip before the lane is drawn, which lies in the expression panel.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (grid);

        for (size_t i = 1; i < roll.voiceTake->voiceTrace.size(); ++i)
        {
            const auto& a = roll.voiceTake->voiceTrace[i - 1];
            const auto& b = roll.voiceTake->voiceTrace[i];
            if (! visible (a, b) || ! voiced (a, b))
                continue;
            // The held pitch is drawn only where the live pitch is voiced and visible, and first,
            // so the live line stays on top.
            if (a.heldPitch > 0.0f && b.heldPitch > 0.0f)
            {
                g.setColour (kHeldPitchColour);
                g.drawLine (x (a), y (a.heldPitch), x (b), y (b.heldPitch), kHeldPitchThickness);
            }
            g.setColour (kLivePitchColour);
            g.drawLine (x (a), y (a.livePitch), x (b), y (b.livePitch), kLivePitchThickness);
        }

        for (const auto& band : kBands)
        {
            juce::Path ribbon;
            for (size_t i = 1; i < roll.voiceTake->voiceTrace.size(); ++i)
            {
                const auto& a = roll.voiceTake->voiceTrace[i - 1];
                const auto& b = roll.voiceTake->voiceTrace[i];
                const float va = a.*band.value, vb = b.*band.value;
                // A negative value means the frame has none for this ribbon; zero is valid and
                // gives a ribbon without height.
                if (va < 0.0f || vb < 0.0f || ! visible (a, b) || ! voiced (a, b))
                    continue;
                const float x0 = x (a), y0 = y (a.livePitch), x1 = x (b), y1 = y (b.livePitch);
                // Half the height at each end: with a key height of 20, pressure 1 reaches 9.5 px
                // above and below the pitch.
                const float ha = va * keyHeight * band.rows / 2.0f, hb = vb * keyHeight * band.rows / 2.0f;
                // Each segment is a closed shape of its own, which allows gaps, and the whole path
                // is filled in one go.
                ribbon.startNewSubPath (x0, y0 - ha);
                ribbon.lineTo (x1, y1 - hb);
                ribbon.lineTo (x1, y1 + hb);
                ribbon.lineTo (x0, y0 + ha);
                ribbon.closeSubPath();
            }
            if (! ribbon.isEmpty())
            {
                g.setColour (band.colour);
                g.fillPath (ribbon);
            }
        }
    }

    const float bodyHeight = (float) RollCoordinateSteps { roll }.getShownExpressionBodyHeight();
    if (! roll.expressionPanel.expressionPanelOpen || roll.voiceTake->voiceRouteKind < 0 || bodyHeight < kMinLaneBodyHeight)
        return;

    const float bodyTop = RollExpressionGeometry { roll }.getExpressionPanelBounds().getY();
    const float bodyBottom = bodyTop + bodyHeight;
    juce::Graphics::ScopedSaveState saved (g);
    // The clip takes whole pixels, so the area is rounded outwards; the key column stays
    // uncovered.
    g.reduceClipRegion (juce::Rectangle<float> ((float) roll.viewModel.keyColumnWidth, bodyTop, (float) (roll.getWidth() - roll.viewModel.keyColumnWidth), bodyHeight)
                            .getSmallestIntegerContainer());
    g.setColour (kLaneColour);
    for (size_t i = 1; i < roll.voiceTake->voiceTrace.size(); ++i)
    {
        const auto& a = roll.voiceTake->voiceTrace[i - 1];
        const auto& b = roll.voiceTake->voiceTrace[i];
        // The pitch is not looked at here, so the lane continues through unvoiced frames that have
        // a routed value.
        if (a.routedValue < 0.0f || b.routedValue < 0.0f || ! inClipColumns (a, b))
            continue;
        // Zero lies on the bottom and one at the top: with a body from 500 to 600, a value of 0.25
        // is drawn at 575.
        g.drawLine (x (a), bodyBottom - std::clamp (a.routedValue, 0.0f, 1.0f) * bodyHeight, x (b),
                    bodyBottom - std::clamp (b.routedValue, 0.0f, 1.0f) * bodyHeight, kLaneThickness);
    }
}
