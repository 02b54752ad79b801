// Painting: the Brush stroke in progress (a glowing line with a tag naming the pitch and cents at its
// tip), the pulsing preview of notes traced over the spectrogram, and where a point of the grid
// lies in the scanned spectrogram.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/core/NoteNames.h"
#include "pianoroll/paint/BrushStrokeTag.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/curves/RollCurveTools.h"
#include "pianoroll/paint/RollSpectrogramTrace.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/mouse/RollHitTestSteps.h"
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
constexpr float kGlowWidth = 6.0f, kLineWidth = 2.5f;
constexpr juce::uint8 kGlowAlpha = 0x40, kLineAlpha = 0xD9;
constexpr float kTipSize = 10.0f;
// Half a cent is where std::round first reaches 1, so a tag that shows a number never shows a
// zero.
constexpr double kMinCents = 0.5;
constexpr float kTagFont = 13.0f;
// The padding is the total for both sides: centred text gets 7 pixels left and right.
constexpr float kTagPadding = 14.0f, kTagOffsetX = 14.0f, kTagHeight = 20.0f, kTagCorner = 5.0f;
const juce::Colour kTagFill { 0xDD0A0F1A };
constexpr juce::uint8 kTagEdgeAlpha = 0x80, kTagTextAlpha = 0xF2;

// Trace preview: a pulsing wide glow, a middle stroke and a steady core.
constexpr float kTraceGlowWidth = 6.0f, kTraceMiddleWidth = 3.0f, kTraceCoreWidth = 1.5f;
// Each pulsing stroke has opacity base + pulse * a with a between 0 and 1, so the glow moves
// between 0.15 and 0.30 and the middle stroke between 0.35 and 0.45.
constexpr float kTraceGlowBase = 0.15f, kTraceGlowPulse = 0.15f;
constexpr float kTraceMiddleBase = 0.35f, kTraceMiddlePulse = 0.1f;
constexpr juce::uint8 kTraceCoreAlpha = 0xE6;
constexpr float kMinTracedWidth = 1.0f;

// Turns an opacity fraction into a byte, rounding to nearest: 0.15 gives 38 and 0.45 gives 115.
// The clamp comes before the cast, because a value above 255 would otherwise wrap round to nearly
// transparent.
juce::uint8 alphaOf (float fraction) noexcept
{
    return static_cast<juce::uint8> (std::clamp (std::lround (fraction * 255.0f), 0L, 255L));
}
} // namespace

// Names the nearest key and appends the signed distance from it in cents. For example, 60.25 gives
// the name of note 60 with +25, while 59.6 rounds up to 60 and gives -40.
juce::String brushStrokeTag (double pitch)
{
    // Clamping keeps the name on an existing key; the cents are then measured from that key and
    // can exceed 50, so a pitch of -2 is tagged as key 0 with -200.
    const int note = std::clamp (static_cast<int> (std::round (pitch)), 0, PianoRollEditor::kNumKeys - 1);
    auto text = noteNameForPitch (note);
    const double cents = (pitch - note) * 100.0;

    // Only the plus sign is added by hand, since a negative number brings its own minus.
    if (std::abs (cents) >= kMinCents)
        text << (cents > 0.0 ? " +" : " ") << juce::String (static_cast<long long> (std::round (cents)))
             << juce::String::fromUTF8 ("\xc2\xa2");

    return text;
}

//==================================================================================================
void PianoRollEditor::paintBrushStroke (juce::Graphics& g)
{
    // Two samples are the least that make a line, and the same test makes the later front() and
    // back() calls valid.
    if (! gesture->brushStrokeActive || curveTools->brushStroke.size() < 2)
        return;

    const auto accent = ThemeManager::instance().getAccentColour();
    const float kh = RollCoordinateSteps { *this }.getKeyHeight();
    const auto pointOf = [&] (const RollBrushSample& sample)
    {
        // The y position is the centre of the nearest row, shifted by the remaining fraction of a
        // key height. It is subtracted because y grows downwards: pitch 60.25 lies a quarter row
        // above the centre of row 60.
        const double row = std::round (sample.pitch);
        return juce::Point<float> (beatToX (sample.beat), RollCoordinateSteps { *this }.fractionalPitchToY (row) + kh / 2.0f - static_cast<float> (sample.pitch - row) * kh);
    };

    // The saved state limits the clip to this function. Stroke, tip and tag are all cut at the
    // grid edge, and the tag stays to the right of the tip even when that cuts it off.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (RollCoordinateSteps { *this }.getGridArea());

    juce::Path stroke;
    stroke.startNewSubPath (pointOf (curveTools->brushStroke.front()));
    for (size_t i = 1; i < curveTools->brushStroke.size(); ++i)
        stroke.lineTo (pointOf (curveTools->brushStroke[i]));

    // Painted from back to front: the wide faint glow, the narrow line over it, then the solid
    // tip.
    g.setColour (accent.withAlpha (kGlowAlpha));
    g.strokePath (stroke, juce::PathStrokeType (kGlowWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (accent.withAlpha (kLineAlpha));
    g.strokePath (stroke, juce::PathStrokeType (kLineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto tip = pointOf (curveTools->brushStroke.back());
    g.setColour (accent);
    g.fillEllipse (tip.x - kTipSize / 2.0f, tip.y - kTipSize / 2.0f, kTipSize, kTipSize);

    const auto text = brushStrokeTag (curveTools->brushStroke.back().pitch);
    const auto font = makeUiFontSemiBold (kTagFont);
    // Measured with the font that draws the text below, so the box fits the tag; change both
    // together.
    const float w = font.getStringWidthFloat (text) + kTagPadding;
    const juce::Rectangle<float> box (tip.x + kTagOffsetX, tip.y - kTagHeight / 2.0f, w, kTagHeight);
    g.setColour (kTagFill);
    g.fillRoundedRectangle (box, kTagCorner);
    g.setColour (accent.withAlpha (kTagEdgeAlpha));
    g.drawRoundedRectangle (box, kTagCorner, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (kTagTextAlpha));
    g.setFont (font);
    g.drawText (text,
                juce::Rectangle<int> (static_cast<int> (tip.x + kTagOffsetX + 1.0f), static_cast<int> (tip.y - kTagHeight / 2.0f),
                                      static_cast<int> (w - 2.0f), static_cast<int> (kTagHeight)),
                juce::Justification::centred, false);
}

void PianoRollEditor::paintTracePreview (juce::Graphics& g)
{
    // The trace must be active and hold notes; the pulse phase is only read here, not advanced.
    if (! spectrogramTrace->spectrogramTraceActive || spectrogramTrace->spectrogramTraceNotes.empty())
        return;

    const auto accent = ThemeManager::instance().getAccentColour();
    // Shifts the sine from -1..1 to 0..1, the range the opacity constants expect.
    const float a = 0.5f * std::sin (spectrogramTrace->tracePulsePhase) + 0.5f;
    const float kh = RollCoordinateSteps { *this }.getKeyHeight();
    const float ppb = RollCoordinateSteps { *this }.getPixelsPerBeat();
    const auto style = [] (float width) { return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };

    for (const auto& note : spectrogramTrace->spectrogramTraceNotes)
    {
        const float x0 = beatToX (note.startBeat);
        const float w = static_cast<float> (note.lengthBeats) * ppb;
        // Notes under a pixel wide are skipped, such as 0.02 beats at 40 pixels per beat (0.8
        // pixels), as are those without two points to join.
        if (w < kMinTracedWidth || note.pitchPoints.size() < 2)
            continue;

        // Point values are offsets in semitones from this row centre, and point times are
        // fractions of the note's length.
        const float centre = RollCoordinateSteps { *this }.fractionalPitchToY (note.noteNumber) + kh / 2.0f;
        const auto at = [&] (const PitchPoint& p)
        {
            return juce::Point<float> (x0 + w * static_cast<float> (p.time), centre - static_cast<float> (p.value) * kh);
        };

        juce::Path curve;
        curve.startNewSubPath (at (note.pitchPoints.front()));
        for (size_t i = 1; i < note.pitchPoints.size(); ++i)
        {
            const auto& previous = note.pitchPoints[i - 1];
            const auto& point = note.pitchPoints[i];
            // The later point decides whether a segment is a Bezier or a straight line. Handles
            // are offsets from their own point, in the same units as time and value, so they scale
            // by note width and key height, with y negated.
            if (point.hasHandles())
                curve.cubicTo (at (previous) + juce::Point<float> (w * static_cast<float> (previous.handleOutX),
                                                                   -kh * static_cast<float> (previous.handleOutY)),
                               at (point) + juce::Point<float> (w * static_cast<float> (point.handleInX),
                                                                -kh * static_cast<float> (point.handleInY)),
                               at (point));
            else
                curve.lineTo (at (point));
        }

        // The strokes go from widest to narrowest. The core's opacity is fixed, so the curve stays
        // readable at the low point of the pulse.
        g.setColour (accent.withAlpha (alphaOf (kTraceGlowBase + kTraceGlowPulse * a)));
        g.strokePath (curve, style (kTraceGlowWidth));
        g.setColour (accent.withAlpha (alphaOf (kTraceMiddleBase + kTraceMiddlePulse * a)));
        g.strokePath (curve, style (kTraceMiddleWidth));
        g.setColour (accent.withAlpha (kTraceCoreAlpha));
        g.strokePath (curve, style (kTraceCoreWidth));
    }
}

//==================================================================================================
RollSpectrogramPosition RollHitTestSteps::pointToSpectrogramPosition (float x, float y) const
{
    const float kh = RollCoordinateSteps { roll }.getKeyHeight();
    const int row = RollCoordinateSteps { roll }.yToPitch (y);

    RollSpectrogramPosition position;
    // Reverses the drawing formula: the distance of y above the row centre, in key heights, is
    // added to the row. With 20-pixel keys, 5 pixels above the centre adds 0.25.
    position.pitch = row + static_cast<double> (RollCoordinateSteps { roll }.fractionalPitchToY (row) + kh / 2.0f - y) / kh;

    if (roll.processor != nullptr)
    {
        const auto& scanner = roll.processor->getSpectrogramScanner();
        const double start = scanner.getStartBeat();
        const double end = scanner.getEndBeat();
        const int frames = scanner.getColumnCount();
        // An empty beat range or an image without columns would make the division or the result
        // meaningless, so frame then keeps its initial value. Otherwise the beat is scaled to
        // columns: beat 6 in a scan from 4 to 12 with 800 columns gives 200. The result is not
        // clamped, so a beat before the start gives a negative frame.
        if (start < end && frames > 0)
            position.frame = (RollCoordinateSteps { roll }.xToBeat (x) - start) / (end - start) * frames;
    }

    return position;
}

bool RollHitTestSteps::hitTestSpectrogram (float x, float y) const
{
    if (roll.processor == nullptr || ! roll.processor->getSpectrogramScanner().hasImage())
        return false;

    const auto grid = RollCoordinateSteps { roll }.getGridArea().toFloat();
    // The right and bottom edges are outside the grid. Writing the test as a negated conjunction
    // also rejects NaN coordinates.
    if (! (grid.getX() <= x && x < grid.getRight() && grid.getY() <= y && y < grid.getBottom()))
        return false;

    const auto& scanner = roll.processor->getSpectrogramScanner();
    const double beat = RollCoordinateSteps { roll }.xToBeat (x);
    // Being inside the grid is not enough, since the scan may cover only part of the visible
    // beats; both its ends count as hits.
    return scanner.getStartBeat() <= beat && beat <= scanner.getEndBeat();
}
