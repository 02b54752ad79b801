// Paint: the Perform tool's pitch painting over the roll: the recorded trail and its band, the status
// pill with its settings button, the row under the mouse, and the reduction settings popover.
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/paint/BrushStrokeTag.h"
#include "pianoroll/paint/CardDrawing.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "settings/UserSettings.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollHoverHints.h"

#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"

namespace
{
const juce::Colour kRed (0xffef4444), kSlate (0xff334155), kSlateDim (0xff475569), kSlateGrey (0xff64748b),
    kSlateMuted (0xff7c8aa0), kSlateLabel (0xff94a3b8), kSlateText (0xffcbd5e1);
// A segment is a third of the popover's inner width: 300 less 14 px of padding on both sides
// leaves 272, so about 90.7 px each.
constexpr float kPopoverWidth = 300.0f, kPopoverHeight = 138.0f, kSegmentWidth = 272.0f / 3.0f;

// Indexed by the reduction mode, as are the descriptions below, so the order of both arrays must
// match the stored setting, with index 2 being the one treated as off.
const char* const kModeNames[] = { "Musical", "Geometric", "Off" };
const char* const kModeDescriptions[] = { "Keeps holds flat, vibrato peaks and on-beat landmarks",
                                          "Plain shape-preserving reduction (Douglas-Peucker)",
                                          "Ships every raw stroke sample" };

/** Three horizontal lines, each with a square knob, inside `r` inset by 5.5 px. */
void paintSlidersGlyph (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto inner = r.reduced (5.5f);
    // Fractions of the inner height and width. In a 22 px button the inner square is 11 px, so the
    // middle line sits 5.5 px down with its knob 3.3 px in.
    const float heights[] = { 0.15f, 0.5f, 0.85f }, knobs[] = { 0.7f, 0.3f, 0.55f };
    g.setColour (kSlateText);

    for (int i = 0; i < 3; ++i)
    {
        const float y = inner.getY() + heights[i] * inner.getHeight();
        g.fillRect (inner.getX(), y - 0.6f, inner.getWidth(), 1.2f);
        g.fillRect (juce::Rectangle<float> (4.0f, 4.0f).withCentre ({ inner.getX() + knobs[i] * inner.getWidth(), y }));
    }
}
} // namespace

// Paints the trail first, then the pill and button, then the pointer's row, and the popover last
// so that it covers the rest. Along the way it stores the button and popover rectangles in
// performPanelBounds, so the layout in that struct is that of the latest paint.
void PianoRollEditor::paintPitchPaintHeader (juce::Graphics& g)
{
    // A reference, so every assignment below changes the rectangles held by performTake. Under
    // another tool they are emptied, so none outlives the switch away from perform.
    auto& bounds = performTake->performPanelBounds;

    if (tool != PianoRollTool::perform)
    {
        bounds = {};
        return;
    }

    const auto accent = ThemeManager::instance().getAccentColour();
    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
    const float k = RollCoordinateSteps { *this }.getKeyHeight();
    const bool playing = isPlaying.load (std::memory_order_acquire);
    const bool painting = performTake->pitchPainting;
    // Read once, so the end of the trail and the end of its band use the same beat even if
    // playback moves on during the paint.
    const double playBeat = playheadBeat.load (std::memory_order_acquire);
    // Clamps the note before asking for its y, so a pitch that rounds outside the keyboard still
    // gives the centre of an existing row.
    const auto rowCentre = [&] (int q) { return RollCoordinateSteps { *this }.pitchToY (juce::jlimit (0, kNumKeys - 1, q)) + k / 2.0f; };
    const auto yOf = [&] (double p)
    {
        const auto q = static_cast<int> (std::round (p));
        // Offsets the row centre by the fraction of a semitone, with higher pitches going up the
        // screen. A pitch of 60.25 rounds to 60 and lands a quarter of a row above its centre;
        // 60.5 rounds to 61 and lands half a row below that centre, on the border of the two rows.
        return rowCentre (q) - static_cast<float> (p - q) * k;
    };

    // The row under the pointer shows only while the hover has it lit: over the grid and the buttons
    // in its corner, and under a pitch-painting drag; over a toolbar or a panel the pointer lights that instead.
    const auto mouse = hoverHints->pointerOver (RollHoverHints::Lit::performRow);
    const bool mouseOverRows = mouse.y >= grid.getY() && mouse.x >= static_cast<float> (viewModel.keyColumnWidth);
    // Rows run from the top and notes from the bottom, hence the subtraction: yToRow giving 3.7
    // floors to 3, which is note kNumKeys - 4. The clamp matters because this value is also used
    // for the trail when the pointer is not over the rows.
    const int mouseRow = juce::jlimit (0, kNumKeys - 1,
                                       kNumKeys - 1 - static_cast<int> (std::floor (RollCoordinateSteps { *this }.yToRow (mouse.y))));

    // The trail and the band of its middle row.
    if (performTake->pitchPaintTrail.size() > 1)
    {
        // At least two samples are present here, so front() and back() are valid and the path has
        // a segment to stroke.
        juce::Path trail;
        double lowest = performTake->pitchPaintTrail.front().pitch, highest = lowest;

        for (const auto& sample : performTake->pitchPaintTrail)
        {
            const juce::Point<float> at (beatToX (sample.beat), yOf (sample.pitch));
            // Compares addresses, which works because the loop takes the samples by reference; a
            // copy would never match and the subpath would not be started here.
            if (&sample == &performTake->pitchPaintTrail.front())
                trail.startNewSubPath (at);
            else
                trail.lineTo (at);
            lowest = std::min (lowest, sample.pitch);
            highest = std::max (highest, sample.pitch);
        }

        // Joins the last sample to the playhead while a take is running. This end point uses the
        // centre of the pointer's row, not its exact pitch, and doesn't count towards lowest and
        // highest.
        if (painting && playing)
            trail.lineTo (beatToX (playBeat), rowCentre (mouseRow));

        g.setColour (kRed.withAlpha (0.8f));
        g.strokePath (trail, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved));

        const float x0 = beatToX (performTake->pitchPaintTrail.front().beat);
        // While painting, the band grows with the playhead; afterwards it stops at the last
        // recorded sample.
        const float x1 = beatToX (painting ? playBeat : performTake->pitchPaintTrail.back().beat);
        // The middle of the range, not an average of the samples: pitches 60, 60 and 64.2 give
        // 62.1, so the band lies on row 62.
        const int bandRow = static_cast<int> (std::round ((highest + lowest) / 2.0));

        // Also skips the band when the playhead is before the first sample, where the width would
        // be negative.
        if (x1 - x0 > 1.0f)
        {
            g.setColour (kRed.withAlpha (0.12f));
            g.fillRoundedRectangle (x0, rowCentre (bandRow) - k / 2.0f, x1 - x0, k, 2.0f);
        }
    }

    // The status pill and its settings button.
    const juce::String status = painting ? "REC - Painting pitch at playhead"
                              : playing  ? "Click+drag to paint pitch at the playhead"
                                         : "Press Space, then click+drag to paint pitch live";
    const auto font = makeUiFont (11.0f);
    const float pillWidth = font.getStringWidthFloat (status) + 20.0f;
    const juce::Rectangle<float> pill (grid.getCentreX() - pillWidth / 2.0f, grid.getY() + 6.0f, pillWidth, 22.0f);
    const juce::Colour pillFill (painting ? 0xdd7f1d1d : 0xdd0f172a);
    g.setColour (pillFill);
    g.fillRoundedRectangle (pill, 5.0f);
    g.setColour (painting ? kRed.withAlpha (0.7f) : kSlate);
    g.drawRoundedRectangle (pill, 5.0f, 1.0f);

    if (painting)
    {
        g.setColour (kRed);
        // The dot takes x 6 to 14 inside the pill and is centred in its 22 px height; the text
        // below starts at 18 to stay clear of it.
        g.fillEllipse (pill.getX() + 6.0f, pill.getY() + 7.0f, 8.0f, 8.0f);
    }

    drawCardText (g, status, font, juce::Colours::white.withAlpha (0.9f),
                  pill.withTrimmedLeft (painting ? 18.0f : 4.0f).withTrimmedRight (4.0f));

    // Must be set before the popover is painted, since the popover takes its position from this
    // rectangle.
    bounds.toggle = { pill.getRight() + 6.0f, pill.getY(), 22.0f, 22.0f };
    g.setColour (performTake->performPanelOpen ? accent.withAlpha (0.25f) : pillFill);
    g.fillRoundedRectangle (bounds.toggle, 5.0f);
    g.setColour (performTake->performPanelOpen ? accent : kSlate);
    g.drawRoundedRectangle (bounds.toggle, 5.0f, 1.0f);
    paintSlidersGlyph (g, bounds.toggle);

    // The row under the mouse with its name and cents.
    if (mouseOverRows)
    {
        const float centre = rowCentre (mouseRow);
        g.setColour (painting ? kRed.withAlpha (0.15f) : accent.withAlpha (0.1f));
        g.fillRect (grid.getX(), centre - k / 2.0f, grid.getWidth(), k);

        // The reverse of yOf: the distance from the row centre becomes a fraction of a semitone.
        // On row 60 with 20 px rows, a pointer 5 px above the centre gives 60.25.
        const auto label = brushStrokeTag (mouseRow + (centre - mouse.y) / k);
        const auto labelFont = makeUiFontSemiBold (13.0f);
        const juce::Rectangle<float> tag (mouse.x + 18.0f, mouse.y - 10.0f, labelFont.getStringWidthFloat (label) + 14.0f, 20.0f);
        g.setColour (juce::Colour (painting ? 0xdd3b0a0a : 0xdd0a0f1a));
        g.fillRoundedRectangle (tag, 4.0f);
        g.setColour (painting ? kRed.withAlpha (0.5f) : accent.withAlpha (0.5f));
        g.drawRoundedRectangle (tag, 4.0f, 1.0f);
        drawCardText (g, label, labelFont, juce::Colours::white.withAlpha (0.95f), tag);
    }

    // Clears the popover's rectangles while keeping the button's. With the popover closed they
    // stay empty; when it is open, the call below fills them in again.
    const auto toggle = bounds.toggle;
    bounds = {};
    bounds.toggle = toggle;

    if (performTake->performPanelOpen)
        RollPaintSteps { *this }.paintPitchPaintSettings (g);
}

// Lays out the popover at fixed offsets from its padded corner and records the rectangle of each
// control as it draws it. It reads bounds.toggle, so paintPitchPaintHeader has to set that first.
void RollPaintSteps::paintPitchPaintSettings (juce::Graphics& g)
{
    auto& bounds = roll.performTake->performPanelBounds;
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto& settings = UserSettings::instance();
    // The clamp keeps a stored value outside 0 to 2 from indexing past the name and description
    // arrays.
    const int mode = juce::jlimit (0, 2, settings.getRecordSimplifyMode());
    // Only dims the pitch detail controls; their rectangle is still recorded, and LFO capture
    // looks the same in every mode.
    const bool off = mode == 2;
    const float strength = juce::jlimit (0.0f, 1.0f, settings.getRecordSimplifyStrength());
    const bool captureLfos = settings.getRecordCaptureLfos();

    const float m = static_cast<float> (roll.viewModel.keyColumnWidth) + 4.0f;
    const float e = bounds.toggle.getRight() - kPopoverWidth;
    // Lines the right side up with the button's (e), but moves left if needed to leave 4 px at the
    // view's right side, and never goes left of m. With m at 64, a view 800 wide and the button
    // ending at 798, e is 498 and x becomes 496. Testing m > e first stops the min from pulling
    // the popover over the key column.
    const float x = m > e ? m : std::min (std::max (static_cast<float> (roll.getWidth()) - 304.0f, m), e);
    bounds.panel = { x, bounds.toggle.getBottom() + 6.0f, kPopoverWidth, kPopoverHeight };
    const auto& panel = bounds.panel;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xf20e1220), 0.0f, panel.getY(), juce::Colour (0xf2060a12), 0.0f,
                                             panel.getBottom(), false));
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (kSlate);
    g.drawRoundedRectangle (panel, 6.0f, 1.0f);

    const float c = panel.getX() + 14.0f, r = panel.getY() + 10.0f;
    const auto left = juce::Justification::centredLeft;
    drawCardText (g, "Reduction", makeUiFontSemiBold (13.0f), juce::Colours::white, { c, r, 272.0f, 16.0f }, left);
    drawCardText (g, "shared with MPE recording", makeUiFont (9.0f), kSlateMuted, { c, r, 272.0f, 16.0f },
                  juce::Justification::centredRight);

    for (int i = 0; i < 3; ++i)
    {
        const juce::Rectangle<float> segment (c + static_cast<float> (i) * kSegmentWidth, r + 24.0f, kSegmentWidth, 26.0f);
        bounds.modeButtons[(size_t) i] = segment;
        juce::Path shape;
        // The four flags choose the rounded corners, so the first segment is rounded on its left,
        // the last on its right and the middle one not at all, which makes them read as one bar.
        shape.addRoundedRectangle (segment.getX(), segment.getY(), segment.getWidth(), segment.getHeight(), 3.0f, 3.0f,
                                   i == 0, i == 2, i == 0, i == 2);
        const bool selected = i == mode;
        g.setGradientFill (juce::ColourGradient (selected ? accent.darker (0.1f) : juce::Colour (0xe0080c14), 0.0f, segment.getY(),
                                                 selected ? accent.darker (0.4f) : juce::Colour (0xf0040810), 0.0f,
                                                 segment.getBottom(), false));
        g.fillPath (shape);
        g.setColour (selected ? accent.darker (0.5f) : kSlateDim);
        g.strokePath (shape, juce::PathStrokeType (0.8f));

        // A divider after the first two segments only; the last one ends at the bar's outline.
        if (i < 2)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (segment.getRight() - 1.0f, segment.getY() + 2.0f, 1.0f, segment.getHeight() - 4.0f);
        }

        drawCardText (g, kModeNames[i], makeUiFontSemiBold (11.0f), selected ? juce::Colours::white : kSlateLabel, segment);
    }

    drawCardText (g, kModeDescriptions[mode], makeUiFont (9.0f), kSlateMuted, { c, r + 56.0f, 272.0f, 12.0f }, left);

    drawCardText (g, "Pitch detail", makeUiFontSemiBold (10.0f), off ? kSlateDim : kSlateText, { c, r + 73.0f, 76.0f, 16.0f }, left);
    const juce::Rectangle<float> track (c + 80.0f, r + 78.5f, 154.0f, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.fillRoundedRectangle (track, 2.5f);
    // At least 5 px, the track's height, so the rounded ends keep their shape near zero. A
    // strength of 0.5 fills 77 px, while 0.02 would give about 3 and is raised to 5; the knob
    // follows the same value.
    const float fill = std::max (5.0f, strength * 154.0f);
    g.setColour (accent.withAlpha (off ? 0.2f : 0.5f));
    g.fillRoundedRectangle (track.withWidth (fill), 2.5f);
    const auto knob = juce::Rectangle<float> (10.0f, 10.0f).withCentre ({ track.getX() + fill, track.getCentreY() });
    g.setColour (off ? kSlateGrey : accent);
    g.fillEllipse (knob);
    g.setColour (accent.darker (0.4f));
    g.drawEllipse (knob, 0.8f);
    // The cast drops the fraction, so a strength of 0.559 shows as 55%.
    drawCardText (g, juce::String (static_cast<int> (strength * 100.0f)) + "%", makeUiFontSemiBold (10.0f),
                  off ? kSlateDim : accent, { c + 240.0f, r + 73.0f, 32.0f, 16.0f });
    // Same x and width as the drawn track, so positions along both agree, but 16 px high instead
    // of 5 and centred on the same line.
    bounds.pitchSlider = { c + 80.0f, r + 73.0f, 154.0f, 16.0f };

    drawCardText (g, "LFO Capture", makeUiFontSemiBold (10.0f), kSlateText, { c, r + 97.0f, 78.0f, 18.0f }, left);
    drawCardText (g, "vibrato becomes a real LFO", makeUiFont (9.0f), kSlateGrey, { c + 82.0f, r + 97.0f, 150.0f, 18.0f }, left);
    const juce::Rectangle<float> toggleTrack (c + 240.0f, r + 98.0f, 32.0f, 16.0f);
    g.setColour (captureLfos ? accent.withAlpha (0.4f) : juce::Colours::white.withAlpha (0.2f));
    g.fillRoundedRectangle (toggleTrack, 8.0f);
    g.setColour (captureLfos ? accent : kSlateGrey);
    // The 14 px knob keeps 1 px of margin at either end of the 32 px track: it covers 1 to 15 when
    // off and, moved by 16, 17 to 31 when on.
    g.fillEllipse (toggleTrack.getX() + 1.0f + (captureLfos ? 16.0f : 0.0f), toggleTrack.getY() + 1.0f, 14.0f, 14.0f);
    // Spans the full inner width, taking in the label and the hint as well as the switch.
    bounds.captureLfosToggle = { c, r + 97.0f, 272.0f, 20.0f };
}
