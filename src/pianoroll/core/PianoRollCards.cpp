// Core overlays: the camera path and the Cut tool's line.
#include "pianoroll/core/PianoRollEditor.h"

#include "theme/UiFonts.h"
#include "pianoroll/core/RollFollowCamera.h"
#include "pianoroll/mouse/RollGesture.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
// Paints two overlays: the follow camera's path with its keys and handles, and the dashed line of
// a cut stroke. Both paint functions read the camera's key list, the gesture's fields and the
// current tool, and change none of them. The path is stroked first and the keys are drawn over it,
// so their discs cover the line. One strength factor dims the path while neither the camera nor
// the point tool is chosen.
juce::Colour withStrength (juce::Colour colour, float f)
{
    // The cast selects the 0..255 overload of withAlpha; the float overload would take 1.0 as
    // opaque. A strength of 0.27 gives 68.85, rounded to 69.
    return colour.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, f) * 255.0f));
}
} // namespace

void PianoRollEditor::paintCameraPath (juce::Graphics& g)
{
    if (followCamera->cameraPath.empty() || isPlaying)
        return;

    const float kh = RollCoordinateSteps { *this }.getKeyHeight(), ppb = RollCoordinateSteps { *this }.getPixelsPerBeat();
    const float mid = RollCoordinateSteps { *this }.getGridArea().toFloat().getCentreY();
    const bool editing = tool == PianoRollTool::camera || tool == PianoRollTool::point;
    const float a = editing ? 0.9f : 0.35f;
    const juce::Colour violet (0xffb36bff), amber (0xfffbbf24);
    // A key's value counts rows from the middle of the grid. It is subtracted because y grows
    // downward: value 2 at a key height of 10 lies 20 pixels above the middle.
    const auto at = [&] (const PitchPoint& k) { return juce::Point<float> (beatToX (k.time), mid - kh * (float) k.value); };

    if (followCamera->cameraPath.size() >= 2)
    {
        juce::Path path;
        path.startNewSubPath (at (followCamera->cameraPath.front()));

        for (size_t i = 0; i + 1 < followCamera->cameraPath.size(); ++i)
        {
            const auto& k0 = followCamera->cameraPath[i];
            const auto& k1 = followCamera->cameraPath[i + 1];
            const auto p1 = at (k1);

            if (k0.hasHandles() || k1.hasHandles())
            {
                const auto p0 = at (k0);
                // The segment leaves k0 along its handleIn and reaches k1 along its handleOut. A
                // handle of zero puts the control point on the key itself.
                path.cubicTo (p0.x + ppb * (float) k0.handleInX, p0.y - kh * (float) k0.handleInY,
                              p1.x + ppb * (float) k1.handleOutX, p1.y - kh * (float) k1.handleOutY, p1.x, p1.y);
            }
            else
            {
                path.lineTo (p1);
            }
        }

        // The wide, faint stroke goes first so that the narrow one lies on top of it as a bright
        // core.
        g.setColour (withStrength (violet, 0.3f * a));
        g.strokePath (path, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved));
        g.setColour (withStrength (violet, a));
        g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved));
    }

    g.setFont (makeUiFont (9.0f));

    for (int i = 0; i < (int) followCamera->cameraPath.size(); ++i)
    {
        const auto& key = followCamera->cameraPath[(size_t) i];
        const auto p = at (key);
        const bool marked = i == gesture->cameraDragKey || i == gesture->cameraSelectedKey;
        const float r = marked ? 7.0f : 5.5f;

        if (editing)
            for (const auto& [hx, hy] : { std::pair<double, double> { key.handleInX, key.handleInY }, { key.handleOutX, key.handleOutY } })
            {
                // A zero handle would sit exactly under the key's own disc, so nothing is drawn
                // for it.
                if (hx == 0.0 && hy == 0.0)
                    continue;

                const juce::Point<float> end (p.x + ppb * (float) hx, p.y - kh * (float) hy);
                g.setColour (juce::Colour (0x80fbbf24));
                g.drawLine ({ p, end }, 1.0f);
                const auto disc = juce::Rectangle<float> (7.0f, 7.0f).withCentre (end);
                g.setColour (juce::Colour (0xe6fbbf24));
                g.fillEllipse (disc);
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
                g.drawEllipse (disc, 1.0f);
            }

        if (marked)
        {
            // Painted before the body, which leaves a ring of 3 pixels visible around it.
            g.setColour (juce::Colour (0x66b36bff));
            g.fillEllipse (juce::Rectangle<float> (2.0f * (r + 3.0f), 2.0f * (r + 3.0f)).withCentre (p));
        }

        const auto body = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (p);
        g.setColour (marked ? amber : withStrength (violet, a));
        g.fillEllipse (body);
        g.setColour (withStrength (juce::Colours::white, a));
        g.drawEllipse (body, 1.5f);

        if (marked || tool == PianoRollTool::camera)
        {
            g.setColour (withStrength (juce::Colours::white, 0.7f * a));
            g.drawText (juce::String (key.time, 1) + "b", juce::Rectangle<float> (p.x - 18.0f, p.y - 18.0f, 36.0f, 12.0f),
                        juce::Justification::centred, false);
        }
    }
}

void PianoRollEditor::paintCutLine (juce::Graphics& g)
{
    const juce::Point<float> start (gesture->cutStrokeStartX, gesture->cutStrokeStartY), end (gesture->cutStrokeEndX, gesture->cutStrokeEndY);
    if (! gesture->cutStrokeActive || start.getDistanceFrom (end) < 3.0f)
        return;

    juce::Path line, dashed;
    line.startNewSubPath (start);
    line.lineTo (end);
    const float dashes[] = { 6.0f, 4.0f };
    // The dashes, 6 pixels on and 4 off, come back as outlines, which is why they are filled below
    // and not stroked.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, line, dashes, 2);
    g.setColour (juce::Colour (0x73ff3333));
    g.fillPath (dashed);
}
