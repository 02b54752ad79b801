// The Brush stroke's line and pitch tag, the pulsing trace preview, and where a point of the grid
// lies over the scanned spectrogram.
#include "PaintRecorder.h"
#include "RollWithProcessor.h"
#include "pianoroll/paint/BrushStrokeTag.h"
#include "theme/ThemeManager.h"
#include "pianoroll/curves/RollCurveTools.h"
#include "pianoroll/paint/RollSpectrogramTrace.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

using namespace RollTestSupport;

namespace
{
// Strokes, traced notes and the pulse phase are written straight into the roll's state, without
// mouse events. The drawing tests then paint the roll into a recorder and search the recorded text
// and fills. The spectrogram test paints nothing: it gives the scanner an extent and asks which
// column and pitch lie under a point. State stays in the roll between steps, so the later checks
// of a test build on the earlier ones.
const juce::String cents (const char* text) { return juce::String::fromUTF8 (text) + juce::String::fromUTF8 ("\xc2\xa2"); }

struct RollBrushAndTrace : RollWithProcessor
{
    // pointToSpectrogramPosition reads this y back as the same pitch, fractions included: the
    // centre for 60.25 gives 60.25 again.
    float rowCentre (double pitch) { return RollCoordinateSteps { roll() }.fractionalPitchToY (pitch) + RollCoordinateSteps { roll() }.getKeyHeight() / 2.0f; }
};
} // namespace

TEST (BrushTag, NamesTheNearestNoteAndTheCentsAwayFromIt)
{
    struct Case { double pitch; juce::String text; };
    // The tag takes the nearest semitone and rounds the rest to whole cents: 59.7 is 30 cents
    // under 60, and 61.5 goes up to 62 and reads -50. At 60.004 the 0.4 cents round to nothing and
    // the suffix is dropped.
    for (const auto& c : { Case { 60.3, cents ("C5 +30") }, Case { 59.7, cents ("C5 -30") }, Case { 60.004, "C5" },
                           Case { 61.5, cents ("D5 -50") }, Case { 60.005, cents ("C5 +1") } })
        EXPECT_EQ (brushStrokeTag (c.pitch), c.text) << c.pitch;
}

TEST_F (RollBrushAndTrace, AStrokeIsDrawnFromItsSecondPointWithItsTipTagged)
{
    roll().gesture->brushStrokeActive = true;
    roll().curveTools->brushStroke = { { 2.0, 60.0 } };
    EXPECT_FALSE (RecordedPaint (roll()).recorder->wrote ("C5", RollCoordinateSteps { roll() }.getGridArea().toFloat()));

    roll().curveTools->brushStroke.push_back ({ 3.0, 60.3 });
    const RecordedPaint painted (roll());
    const auto tip = juce::Point<float> (roll().beatToX (3.0), rowCentre (60.3));
    // The search box starts 14 px right of the tip and is centred on its height.
    EXPECT_TRUE (painted.recorder->wrote (cents ("C5 +30"), { tip.x + 14.0f, tip.y - 10.0f, 80.0f, 20.0f }));
}

TEST_F (RollBrushAndTrace, TracedNotesPulseAroundASteadyCoreAndTinyOnesAreLeftOut)
{
    DetectedNote traced;
    traced.noteNumber = 64;
    traced.startBeat = 2.0;
    traced.lengthBeats = 1.0;
    traced.pitchPoints = { { 0.0, 0.0 }, { 1.0, 1.0 } };
    roll().spectrogramTrace->spectrogramTraceActive = true;
    roll().spectrogramTrace->spectrogramTraceNotes = { traced };

    const auto accent = ThemeManager::instance().getAccentColour();
    const auto strokeAlphas = [&] (float phase)
    {
        roll().spectrogramTrace->tracePulsePhase = phase;
        const RecordedPaint painted (roll());
        std::vector<juce::uint8> alphas;
        // Path fills in the accent count whatever their alpha, but only within 4 px of beats 2 to
        // 3, where the traced note lies. They are kept in paint order.
        for (const auto& f : painted.recorder->fills)
            if (f.path && f.colour.withAlpha ((juce::uint8) 255) == accent && f.area.getX() >= roll().beatToX (2.0) - 4.0f
                && f.area.getRight() <= roll().beatToX (3.0) + 4.0f)
                alphas.push_back (f.colour.getAlpha());
        return alphas;
    };

    // The two phases are the sine's lowest and highest points. The first two alphas rise between
    // them, from 38 to 77 and from 89 to 115, while the last stays at 0xE6.
    const auto quiet = strokeAlphas (-juce::MathConstants<float>::halfPi);
    EXPECT_EQ (quiet, (std::vector<juce::uint8> { 38, 89, 0xE6 }));
    const auto loud = strokeAlphas (juce::MathConstants<float>::halfPi);
    EXPECT_EQ (loud, (std::vector<juce::uint8> { 77, 115, 0xE6 }));

    // Dividing by the pixels per beat makes the note half a pixel wide at whatever zoom the roll
    // has.
    roll().spectrogramTrace->spectrogramTraceNotes.front().lengthBeats = 0.5 / RollCoordinateSteps { roll() }.getPixelsPerBeat();
    EXPECT_TRUE (strokeAlphas (0.0f).empty());
}

TEST_F (RollBrushAndTrace, APointMapsToTheSpectrogramsColumnAndPitch)
{
    auto& scanner = processor->getSpectrogramScanner();
    const float x = roll().beatToX (4.0);

    // Nothing scanned: no column, but the pitch is still read.
    auto position = RollHitTestSteps { roll() }.pointToSpectrogramPosition (x, rowCentre (60.25));
    EXPECT_DOUBLE_EQ (position.frame, 0.0);
    EXPECT_NEAR (position.pitch, 60.25, 1e-4);
    EXPECT_FALSE (RollHitTestSteps { roll() }.hitTestSpectrogram (x, rowCentre (60.0)));

    scanner.setImageExtent (2.0, 10.0, 800);
    position = RollHitTestSteps { roll() }.pointToSpectrogramPosition (x, rowCentre (60.0));
    // Beats 2 to 10 span 800 columns, 100 to a beat, so beat 4 lies 2 beats in, at column 200.
    EXPECT_NEAR (position.frame, 200.0, 1e-3);

    struct Case { float x, y; bool hit; };
    const auto grid = RollCoordinateSteps { roll() }.getGridArea().toFloat();
    // Beats 11 and 1 fall outside the scanned 2 to 10. The grid's top edge belongs to it, its
    // bottom edge does not.
    for (const auto& c : { Case { x, rowCentre (60.0), true }, Case { roll().beatToX (11.0), rowCentre (60.0), false },
                           Case { roll().beatToX (1.0), rowCentre (60.0), false }, Case { 10.0f, rowCentre (60.0), false },
                           Case { x, grid.getBottom(), false }, Case { x, grid.getY(), true } })
        EXPECT_EQ (RollHitTestSteps { roll() }.hitTestSpectrogram (c.x, c.y), c.hit) << c.x << ", " << c.y;

    scanner.clear();
    EXPECT_FALSE (RollHitTestSteps { roll() }.hitTestSpectrogram (x, rowCentre (60.0)));
}
