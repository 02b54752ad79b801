// Painting: the ruler above the grid (subdivision ticks, beat numbers, bar numbers thinned as bars
// narrow, all counted from the start bar) and the strip on its lower edge: the playhead marker, the
// time selection and, in trigger playback, the trigger cues.
#include "pianoroll/core/PianoRollEditor.h"

#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/paint/RollGlyphs.h"
#include "pianoroll/paint/TriggerDisplay.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/core/RollSnapSteps.h"

namespace
{
// Draws the ruler band and the marks that hang from it into the grid. paintRuler works out the
// shown beats from the scroll position, then lays ticks, beat numbers and bar numbers over a fresh
// background, the finer ones only once a beat is wide enough. paintCueBar refills the lowest 6 px
// of the header, adds the marker and the time selection, and goes on to the cues only in trigger
// mode. Both turn beats into x with beatToX and drop or clip what lies outside the area right of
// the key column.
const juce::Colour kTickColour { 0xFF94A3B8 };

/** One level of ruler ticks: where it shows, its height and its alpha ramp (px per beat). */
struct TickLevel
{
    // Ticks stand at k / denominator of a beat with k from 1 to denominator - 1, so the whole beat
    // itself gets none.
    int denominator;
    bool oddOnly;          // finer levels skip the positions a coarser one already marks
    int minDivisions;      // drawn while the grid has more divisions per beat than this
    float minPixelsPerBeat;
    float height;
    // Alpha stays at lo up to rampStart px per beat, climbs in a straight line, and stays at hi
    // from rampEnd on.
    float lo, hi, rampStart, rampEnd;
};

// From 6 divisions the second level adds k = 1, 3 and 5, that is 1/6, 1/2 and 5/6, and leaves 2/6
// and 4/6 to the thirds.
constexpr TickLevel kTripletTicks[] = { { 3, false, 2, 12.0f, 4.0f, 0.15f, 0.45f, 60.0f, 150.0f },
                                        { 6, true, 5, 24.0f, 3.0f, 0.1f, 0.35f, 140.0f, 320.0f } };
// The eighths start their ramp at 220 px per beat, where the quarters end theirs, so they stay at
// their faintest until the quarters have reached full alpha.
constexpr TickLevel kStraightTicks[] = { { 4, false, 3, 16.0f, 4.0f, 0.15f, 0.45f, 96.0f, 220.0f },
                                         { 8, true, 7, 32.0f, 3.0f, 0.1f, 0.35f, 220.0f, 480.0f } };

// Numbers.
constexpr float kBeatNumberFont = 9.0f, kBarNumberFont = 10.0f;
constexpr float kBeatNumbersFrom = 14.0f, kBeatNumbersFull = 24.0f;   // px per beat at UI scale 1
constexpr float kBeatNumberAlpha = 0.55f;
constexpr float kNumberBoxHalfWidth = 20.0f, kNumberBoxBottomGap = 5.0f;
constexpr float kMinBarNumberSpacing = 28.0f;
// Ends the doubling in paintRuler even when a bar is next to nothing wide.
constexpr int kMaxBarThinning = 1024;
// A start bar at most this far above a whole number counts as whole: 3.005 still gives plain bar
// numbers.
constexpr double kFractionalStartBar = 0.01;

// Marker strip.
constexpr int kStripHeight = 6;
const juce::Colour kStripLine { 0x991E293B };
constexpr float kMarkerHalfWidth = 4.0f, kMarkerHeight = 7.0f;
constexpr float kMarkerScalePerSize = 0.15f, kMarkerBaseScale = 0.85f;
const juce::Colour kMarkerShadow { 0x59000000 };
constexpr float kMarkerDragLift = 0.3f;
constexpr float kMarkerLineAlpha = 0.1f, kMarkerLineDragAlpha = 0.3f;

// Time selection.
const juce::Colour kSelectionColour { 0xFFEF4444 };
constexpr float kSelectionRulerAlpha = 0.35f, kSelectionGridAlpha = 0.06f, kSelectionEdgeAlpha = 0.5f;

// Trigger cues.
constexpr float kDialogStrength = 1.0f, kProcessorStrength = 0.35f;
constexpr float kSelectedCueLift = 0.3f;
const juce::Colour kDisabledCue { 0xFF475569 };
constexpr juce::uint8 kRangeRulerAlpha = 0x2E, kRangeGridAlpha = 0x0A, kRangeEdgeAlpha = 0x99;
constexpr float kLoopBackAlpha = 0.45f, kLoopBackBadgeAlpha = 0.6f, kLoopBackTextAlpha = 0.85f;
constexpr float kLoopDash = 4.0f, kLoopDashPeriod = 8.0f;
constexpr float kLoopBadgeHeight = 11.0f, kLoopBadgeMinWidth = 14.0f, kLoopBadgeCorner = 2.5f;
constexpr float kNameBadgeHeight = 13.0f, kNameBadgeAlpha = 0xB2 / 255.0f, kNameTextAlpha = 0xD9 / 255.0f;
constexpr float kDiamond = 5.0f, kSelectedDiamond = 7.0f;
constexpr float kDiamondFillAlpha = 0.9f, kDiamondEdgeAlpha = 0.7f, kDiamondEdgeDarker = 0.3f, kDiamondEdgeWidth = 0.8f;
constexpr float kCueDash = 5.0f, kCueDashPeriod = 10.0f;
constexpr float kCueDashAlpha = 0.07f, kCueDashDialogAlpha = 0.15f;
constexpr float kCueNumberMaxHeight = 10.0f, kCueNumberMaxFont = 8.0f, kCueNumberMinWidth = 12.0f;

/** Vertical dashes of `dash` px every `period` px, 1 px wide at x. */
void drawVerticalDashes (juce::Graphics& g, int x, float top, float bottom, float dash, float period)
{
    // The last dash is cut at bottom: from 0 to 18 with 4 px every 8, the dashes cover 0-4, 8-12
    // and 16-18. The period must be above zero, or the loop would not end.
    for (float y = top; y < bottom; y += period)
        g.fillRect (static_cast<float> (x), y, 1.0f, std::min (dash, bottom - y));
}

/** The closed triangle of three corners. */
juce::Path triangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path p;
    p.addTriangle (a, b, c);
    return p;
}
} // namespace

//==================================================================================================
void PianoRollEditor::paintRuler (juce::Graphics& g)
{
    const auto& theme = ThemeManager::instance();
    const int width = getWidth();
    const int rulerTop = viewModel.headerHeight - viewModel.rulerHeight;
    // The last pixel row of the header: the base line fills it and the ticks rise from its top
    // edge.
    const float bottomY = static_cast<float> (viewModel.headerHeight - 1);
    const float left = static_cast<float> (viewModel.keyColumnWidth);
    const float right = static_cast<float> (width);
    const float s = currentUiScaleFactor();

    g.setColour (theme.getBackgroundColour());
    g.fillRect (0, rulerTop, width, viewModel.rulerHeight);

    if (width > viewModel.keyColumnWidth)
    {
        g.setColour (theme.gridLineColour());
        g.fillRect (left, bottomY, right - left, 1.0f);
    }

    const float ppb = RollCoordinateSteps { *this }.getPixelsPerBeat();
    // Written as a negated comparison so that a NaN width stops here too. The loops below take
    // their bounds from these two values, so only the background and base line are painted without
    // them.
    if (! (ppb > 0.0f) || ! std::isfinite (viewModel.scrollBeat))
        return;

    const double barLength = RollSnapSteps { *this }.getBeatsPerBar();
    const double beatLength = RollSnapSteps { *this }.getCountLengthBeats();
    // Beats that lie before the roll's beat 0 in the printed count: start bar 5 with 4 beats per
    // bar gives 16. It changes only the labels, not where they are drawn.
    const double offset = barLength * (playbackState.loopStartBar - 1.0);
    // Goes back to the start of the bar at the left edge, then down to a whole beat, because the
    // tick loop steps by 1. With 3.5 beats per bar and a scroll of 5.2 this gives 5, then bar 1 at
    // 3.5, then 3. Positions left of the grid are dropped later by inside.
    const double startBeat = std::floor (std::floor (std::floor (viewModel.scrollBeat) / barLength) * barLength);
    // One beat past the right edge, so that a partly shown beat still gets its ticks, but no
    // further than the timeline.
    const double endBeat = std::min (static_cast<double> (static_cast<int> (RollCoordinateSteps { *this }.getVisibleBeats() + viewModel.scrollBeat) + 1),
                                     static_cast<double> (viewModel.timelineBeats));
    const int divisions = RollSnapSteps { *this }.getGridDivisionsPerBeat();
    const auto inside = [&] (float x) { return left <= x && x <= right; };

    // Subdivision ticks.
    const auto drawTicks = [&] (const auto& levels)
    {
        for (const auto& level : levels)
        {
            // Both tests must pass: a fine grid shows no fine ticks while zoomed out, and zooming
            // in shows none that the grid does not have.
            if (divisions <= level.minDivisions || ppb < level.minPixelsPerBeat)
                continue;

            // For quarters at 158 px per beat the ramp is (158 - 96) / 124 = 0.5, so alpha is 0.15
            // + 0.3 * 0.5 = 0.3.
            const float alpha = level.lo + (level.hi - level.lo)
                                               * std::clamp ((ppb - level.rampStart) / (level.rampEnd - level.rampStart), 0.0f, 1.0f);
            g.setColour (kTickColour.withAlpha (alpha));

            for (double b = startBeat; b < endBeat; b += 1.0)
                for (int k = 1; k < level.denominator; k += level.oddOnly ? 2 : 1)
                {
                    const float x = beatToX (b + static_cast<double> (k) / level.denominator);
                    if (inside (x))
                        g.fillRect (static_cast<float> (static_cast<int> (x)), bottomY - level.height, 1.0f, level.height);
                }
        }
    };

    if (gridState.tripletGrid)
        drawTicks (kTripletTicks);
    else
        drawTicks (kStraightTicks);

    const auto numberBox = [&] (float x)
    {
        // Centred on x, and shorter than the ruler at the bottom, where the ticks stand.
        return juce::Rectangle<int> (static_cast<int> (x - kNumberBoxHalfWidth * s), rulerTop,
                                     static_cast<int> (2.0f * kNumberBoxHalfWidth * s),
                                     viewModel.rulerHeight - static_cast<int> (kNumberBoxBottomGap * s));
    };
    const auto barAndBeat = [&] (double position)
    {
        // Gives "bar.beat", both counted from 1. With 4 beats per bar, a beat length of 1 and an
        // offset of 16, position 6 becomes 22: bar index 5 with 2 beats left over, printed as
        // "6.3".
        const double q = position + offset;
        const double bar = std::floor (q / barLength);
        // Rounding absorbs small floating-point errors. Just before a bar line it can reach one
        // beat too many, 3.9999 giving 5 in a bar of 4, so the result is held to the numerator.
        const auto beat = std::clamp (std::llround ((q - bar * barLength) / beatLength) + 1, 1LL,
                                      static_cast<long long> (std::max (1, gridState.timeSigNumerator)));
        return juce::String (static_cast<long long> (bar) + 1) + "." + juce::String (beat);
    };

    const auto firstBar = static_cast<long long> (std::floor (startBeat / barLength));
    const auto lastBar = static_cast<long long> (std::floor (endBeat / barLength));

    // Beat numbers fade in as beats widen.
    if (divisions > 0 && ppb > kBeatNumbersFrom * s && gridState.timeSigNumerator > 1)
    {
        // At UI scale 1 and 19 px per beat the fade is 5 / 10 = 0.5, which halves the alpha of
        // 0.55. The fade starts from 0 at the limit tested above, so the numbers don't pop in.
        const float fade = ppb < kBeatNumbersFull * s ? (ppb - kBeatNumbersFrom * s) / ((kBeatNumbersFull - kBeatNumbersFrom) * s)
                                                     : 1.0f;
        g.setColour (kTickColour.withAlpha (fade * kBeatNumberAlpha));
        g.setFont (makeUiFont (kBeatNumberFont));

        for (auto i = firstBar; i <= lastBar; ++i)
            for (int j = 1; j < gridState.timeSigNumerator; ++j)
            {
                // j starts at 1 because the first beat of a bar is the bar number's place. Steps
                // are counts of the time signature, which need not be one beat long.
                const double p = static_cast<double> (i) * barLength + j * beatLength;
                const float x = beatToX (p);
                if (inside (x))
                    g.drawText (barAndBeat (p), numberBox (x), juce::Justification::centred, true);
            }
    }

    // Bar numbers, only every 2nd, 4th ... bar when bars get narrower than 28 px.
    long long thinning = 1;
    // With bars 12 px wide at UI scale 1, thinning goes 1, 2, 4 and stops, since 48 px is the
    // first spacing of at least 28.
    while (kMinBarNumberSpacing * s > barLength * ppb * static_cast<double> (thinning) && thinning < kMaxBarThinning)
        thinning *= 2;

    // When the count starts inside a bar, the roll's bar lines fall between printed bars, so the
    // labels need the beat too: start bar 2.5 with 4 beats per bar labels beat 0 as "2.3".
    const bool fractionalStart = playbackState.loopStartBar - std::floor (playbackState.loopStartBar) > kFractionalStartBar;
    g.setColour (kTickColour);
    g.setFont (makeUiFontSemiBold (kBarNumberFont));

    for (auto i = firstBar; i < lastBar; ++i)
    {
        // Thinning goes by the roll's own bar index, not the printed number, so the same bars keep
        // their labels while scrolling. With start bar 5 and thinning 2 the labels read 5, 7, 9.
        if (((i % thinning) + thinning) % thinning != 0)
            continue;

        const double p = static_cast<double> (i) * barLength;
        const float x = beatToX (p);
        if (! inside (x))
            continue;

        const auto text = fractionalStart ? barAndBeat (p)
                                          : juce::String (static_cast<long long> (std::floor ((p + offset) / barLength)) + 1);
        g.drawText (text, numberBox (x), juce::Justification::centred, true);
    }
}

//==================================================================================================
void PianoRollEditor::paintCueBar (juce::Graphics& g)
{
    const auto& theme = ThemeManager::instance();
    const float width = static_cast<float> (getWidth());
    const float left = static_cast<float> (viewModel.keyColumnWidth);
    const float header = static_cast<float> (viewModel.headerHeight);
    const float rulerTop = static_cast<float> (viewModel.headerHeight - viewModel.rulerHeight);
    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
    const float gridBottom = grid.getBottom();
    const float s = currentUiScaleFactor();

    g.setColour (juce::Colour (theme.getCurrentTheme().header));
    g.fillRect (left, header - kStripHeight, width - left, static_cast<float> (kStripHeight));
    if (width > left)
    {
        g.setColour (kStripLine);
        g.fillRect (left, static_cast<float> (static_cast<int> (header - kStripHeight)), width - left, 1.0f);
    }

    // The marker from which the roll's own playback starts.
    const float markerX = beatToX (playbackState.playheadMarkerBeat);
    // The whole marker depends on its tip: once that leaves the visible range, triangle and line
    // both go.
    if (left <= markerX && markerX <= width)
    {
        // Thickness 1 gives 0.85 and thickness 2 gives 1.0, a triangle 8 px wide and 7 px high.
        // Its tip stays on the header's lower edge at any size.
        const float k = (displaySettings.playheadThickness - 1.0f) * kMarkerScalePerSize + kMarkerBaseScale;
        const auto marker = triangle ({ markerX - kMarkerHalfWidth * k, header - kMarkerHeight * k },
                                      { markerX + kMarkerHalfWidth * k, header - kMarkerHeight * k }, { markerX, header });
        g.setColour (kMarkerShadow);
        g.fillPath (marker, juce::AffineTransform::translation (1.0f, 1.0f));
        g.setColour (gesture->playheadMarkerDragging ? displaySettings.playheadColour.brighter (kMarkerDragLift) : displaySettings.playheadColour);
        g.fillPath (marker);

        // Half the playhead's thickness but at least 1 px, so that a thin setting still leaves a
        // visible line down the grid.
        const float w = std::max (1.0f, displaySettings.playheadThickness * 0.5f);
        g.setColour (displaySettings.playheadColour.withAlpha (gesture->playheadMarkerDragging ? kMarkerLineDragAlpha : kMarkerLineAlpha));
        g.fillRect (markerX - w / 2.0f, header, w, grid.getHeight());
    }

    if (toolbarState->timeRangeShown && toolbarState->timeRangeStart < toolbarState->timeRangeEnd)
    {
        // Clipped to the visible range first; a selection that is wholly off screen then ends up
        // with x0 >= x1 and is skipped.
        const float x0 = std::max (left, beatToX (toolbarState->timeRangeStart));
        const float x1 = std::min (width, beatToX (toolbarState->timeRangeEnd));
        if (x0 < x1)
        {
            g.setColour (kSelectionColour.withAlpha (kSelectionRulerAlpha));
            g.fillRect (x0, rulerTop, x1 - x0, static_cast<float> (viewModel.rulerHeight));
            g.setColour (kSelectionColour.withAlpha (kSelectionGridAlpha));
            g.fillRect (x0, header, x1 - x0, grid.getHeight());
            g.setColour (kSelectionColour.withAlpha (kSelectionEdgeAlpha));
            // The edges use the clipped positions, so a selection running off screen gets its line
            // at the border of the view.
            g.drawVerticalLine (static_cast<int> (x0), rulerTop, gridBottom);
            g.drawVerticalLine (static_cast<int> (x1), rulerTop, gridBottom);
        }
    }

    if (playbackState.playbackMode != GlimmerodeAudioProcessor::kPlaybackModeTrigger)
        return;

    // The open setup dialog shows its working list at full strength; otherwise the processor's
    // enabled cues show faintly.
    const std::vector<TriggerCue>* cues = nullptr;
    // Stays -1 for the processor's cues, so the range, loop-back and name drawing below happens
    // only with the dialog open.
    int selected = -1;
    float strength = kProcessorStrength;
    if (toolbarState->cueEditor != nullptr)
    {
        // Points into the dialog's own list rather than a copy, so it is for use within this paint
        // only.
        cues = &toolbarState->cueEditor->getWorkingCues();
        selected = toolbarState->cueEditor->getSelectedCueIndex();
        strength = kDialogStrength;
    }
    else if (processor != nullptr)
    {
        cues = &processor->getTriggerCues();
    }

    if (cues == nullptr || cues->empty())
        return;

    const bool fromDialog = toolbarState->cueEditor != nullptr;

    // The index is checked against the list before use; -1 means that no cue is selected.
    if (selected >= 0 && selected < static_cast<int> (cues->size()))
    {
        const auto& cue = (*cues)[(size_t) selected];
        const auto c = triggerCueColour (cue.colorIndex);
        const float x0 = std::max (left, beatToX (cue.startBeat));
        // An end of 0 or less means the cue is open-ended, and its range then runs to the end of
        // the content.
        const double end = cue.endBeat > 0.0 ? cue.endBeat : RollNoteQueries { *this }.getContentEndBeat();
        const float x1 = std::min (width, beatToX (end));

        if (x0 < x1)
        {
            g.setColour (c.withAlpha (kRangeRulerAlpha));
            g.fillRect (x0, rulerTop, x1 - x0, static_cast<float> (viewModel.rulerHeight));
            g.setColour (c.withAlpha (kRangeGridAlpha));
            g.fillRect (x0, header, x1 - x0, grid.getHeight());
            g.setColour (c.withAlpha (kRangeEdgeAlpha));
            g.drawVerticalLine (static_cast<int> (x0), rulerTop, gridBottom);
            g.drawVerticalLine (static_cast<int> (x1), rulerTop, gridBottom);

            const float loopX = beatToX (cue.loopBack);
            // A loop-back point counts only when it lies after the cue's start; a negative one
            // means there is none.
            if (cue.loopBack >= 0.0 && cue.loopBack > cue.startBeat && left < loopX && loopX < width)
            {
                g.setColour (c.withAlpha (kLoopBackAlpha));
                drawVerticalDashes (g, static_cast<int> (loopX), rulerTop, gridBottom, kLoopDash, kLoopDashPeriod);

                // With a 24 px ruler at UI scale 1 the badge is 11 px high, the glyph 8 and the
                // width 14. It sits at the bottom of the ruler, while the name badge below starts
                // at the top.
                const float h = std::min (static_cast<float> (viewModel.rulerHeight) - 4.0f, kLoopBadgeHeight * s);
                const float glyph = std::min (8.0f * s, h - 3.0f);
                const float w = std::max (glyph + 6.0f * s, kLoopBadgeMinWidth * s);
                const juce::Rectangle<float> badge (loopX - w / 2.0f, rulerTop + static_cast<float> (viewModel.rulerHeight) - h - 1.0f, w, h);
                g.setColour (c.withAlpha (kLoopBackBadgeAlpha));
                g.fillRoundedRectangle (badge, kLoopBadgeCorner);
                g.setColour (juce::Colours::black.withAlpha (kLoopBackTextAlpha));
                g.fillPath (RollGlyphs::loopBack (badge, glyph));
            }

            const auto name = cue.name.isNotEmpty() ? cue.name : "Trigger " + juce::String (selected + 1);
            const float h = std::min (static_cast<float> (viewModel.rulerHeight) - 4.0f, kNameBadgeHeight * s);
            // h is in scaled pixels, so dividing by s brings it back to the unscaled size that the
            // cap of 9 is given in.
            const auto font = makeUiFontSemiBold (std::min (9.0f, (h - 4.0f) / s));
            const float w = font.getStringWidthFloat (name) + 8.0f * s;
            // Centred on the clipped range, so the name stays in view while part of the range is
            // scrolled away. It may be wider than a short range.
            const juce::Rectangle<int> box (static_cast<int> ((x0 + x1) / 2.0f - w / 2.0f), static_cast<int> (rulerTop + 2.0f),
                                            static_cast<int> (w), static_cast<int> (h));
            g.setColour (c.withAlpha (kNameBadgeAlpha));
            g.fillRoundedRectangle (box.toFloat(), 3.0f * s);
            g.setColour (juce::Colours::black.withAlpha (kNameTextAlpha));
            g.setFont (font);
            g.drawText (name, box, juce::Justification::centred, true);
        }
    }

    for (int i = 0; i < static_cast<int> (cues->size()); ++i)
    {
        const auto& cue = (*cues)[(size_t) i];
        // The dialog also lists disabled cues, in grey; outside it they are left out.
        if (! fromDialog && ! cue.enabled)
            continue;

        const float x = beatToX (cue.startBeat);
        if (! (left <= x && x <= width))
            continue;

        auto c = cue.enabled ? triggerCueColour (cue.colorIndex) : kDisabledCue;
        float u = kDiamond;
        if (i == selected)
        {
            u = kSelectedDiamond;
            if (cue.enabled)
                c = c.brighter (kSelectedCueLift);
        }

        // Puts the lower corner 1 px above the header's edge for either size, so a selected
        // diamond grows upwards.
        const float cy = header - u - 1.0f;
        juce::Path diamond;
        diamond.addTriangle ({ x, cy - u }, { x - u, cy }, { x, cy + u });
        diamond.addTriangle ({ x, cy - u }, { x + u, cy }, { x, cy + u });
        g.setColour (c.withAlpha (kDiamondFillAlpha * strength));
        g.fillPath (diamond);
        g.setColour (c.darker (kDiamondEdgeDarker).withAlpha (kDiamondEdgeAlpha * strength));
        g.strokePath (diamond, juce::PathStrokeType (kDiamondEdgeWidth));

        if (i != selected)
        {
            // The selected cue is left out because its range marks the start with a solid edge.
            // These alphas are chosen per source and are not multiplied by strength.
            g.setColour (c.withAlpha (fromDialog ? kCueDashDialogAlpha : kCueDashAlpha));
            drawVerticalDashes (g, static_cast<int> (x), header, gridBottom, kCueDash, kCueDashPeriod);
        }

        const float diamondTop = cy - u;
        // The number takes the room above the diamond, between 8 px and 10 px at UI scale 1. The
        // lower limit keeps it legible over a low ruler, even if the box then reaches above it.
        const float h = std::min (std::max (8.0f, diamondTop - 1.0f - rulerTop), kCueNumberMaxHeight * s);
        const auto font = makeUiFontSemiBold (std::min (kCueNumberMaxFont, h / s));
        // Numbered by place in the full list, so disabled cues keep their number: with the second
        // of three disabled, 1 and 3 are shown.
        const auto text = juce::String (i + 1);
        const float w = std::max (kCueNumberMinWidth, font.getStringWidthFloat (text) + 6.0f);
        g.setColour (c.withAlpha (strength));
        g.setFont (font);
        g.drawText (text,
                    juce::Rectangle<int> (static_cast<int> (x - w / 2.0f), static_cast<int> (diamondTop - h - 1.0f),
                                          static_cast<int> (w), static_cast<int> (h)),
                    juce::Justification::centred, true);
    }
}
