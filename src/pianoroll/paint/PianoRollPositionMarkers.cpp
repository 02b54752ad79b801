// Painting: the position markers over the grid. While playing: the playhead, a dashed marker where
// this playback started and, in polyphonic trigger playback, one coloured playhead per sounding
// slot. While stopped inside a host: a dashed marker where the host's transport stands.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/paint/RollCurveRunner.h"
#include "pianoroll/core/CanvasMath.h"

#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/paint/TriggerDisplay.h"
#include "processor/GlimmerodeAudioProcessor.h"

#include <algorithm>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollSnapSteps.h"

namespace
{
// Draws the vertical lines that show positions in time, and works out which area must be repainted
// when the playhead moves. paintPositionMarkers splits on isPlaying: stopped, it asks
// getHostParkedBeat for the host's place; playing, it draws the start marker and then either the
// slot playheads or the single one. getPlayheadMoveArea has to cover what the playhead paints at
// its old and new place, so its margins must grow with any larger glow or head. Playback state is
// read through atomic loads.
constexpr float kHostDashOn = 5.0f, kHostDashOff = 4.0f;
constexpr juce::uint8 kHostMarkerAlpha = 76;
constexpr float kStartDashOn = 3.0f, kStartDashOff = 5.0f;
constexpr juce::uint8 kStartMarkerAlpha = 71;
constexpr float kDashThicknessShare = 0.75f;
constexpr double kSamePlace = 1.0e-6;

// Slot playheads.
constexpr float kSlotGlowAlpha = 0.12f, kSlotLineAlpha = 0.7f, kSlotHeadAlpha = 0.85f;
constexpr float kSlotHeadHalfBase = 2.5f, kSlotHeadHalfPerWidth = 0.4f;
constexpr float kSlotHeadDepth = 4.0f, kSlotHeadDepthPerWidth = 0.3f;

// The playhead.
constexpr float kGlowWidths = 3.0f;
constexpr float kGlowAlpha = 0.15f, kLineAlpha = 0.9f;
constexpr float kHeadOverhang = 3.0f, kHeadDepth = 5.0f;

// What a play-head move repaints: a strip around either place wide enough for the glow and the
// head, the key column with its margin, and the curve runner's figure wherever it leans.
constexpr int kMoveStripMargin = 8;
constexpr float kMoveStripMarginPerThickness = 4.0f;
constexpr int kMoveKeyColumnMargin = 4;
constexpr float kMoveRunnerShortestFigure = 28.0f, kMoveRunnerFigureRows = 2.5f;
constexpr float kMoveRunnerReachPerLength = 1.25f;   // the glow's corner lies 1.22 figure lengths from its anchor

void drawDashedMarker (juce::Graphics& g, float x, juce::Rectangle<float> grid, float on, float off, float thickness)
{
    // One dash and one gap, repeated down the grid; the 2 passed below is the number of entries
    // and must match this array.
    const float dashes[] = { on, off };
    g.drawDashedLine ({ x, grid.getY(), x, grid.getBottom() }, dashes, 2, thickness);
}
} // namespace

// Returns false and leaves beat untouched without a processor, in the standalone build, or before
// a host position has been seen.
bool RollPaintSteps::getHostParkedBeat (double& beat) const noexcept
{
    if (roll.processor == nullptr || roll.processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone
        || ! roll.processor->hostPpqSeen.load (std::memory_order_acquire))
        return false;

    // Bars count from 1, so the roll's beat 0 lies at the loop's start bar: with 4 beats per bar,
    // start bar 3 and host position 10, the result is 10 - 4 * 2 = 2. It is negative when the host
    // stands before that bar, so callers must check the range.
    beat = roll.processor->hostPpq.load (std::memory_order_acquire) - RollSnapSteps { roll }.getBeatsPerBar() * (roll.playbackState.loopStartBar - 1.0);
    return true;
}

juce::RectangleList<int> RollPaintCommands::getPlayheadMoveArea (double fromBeat, double toBeat) const
{
    const auto whole = roll.getLocalBounds();
    juce::RectangleList<int> area;

    // Any one of these states gives up on strips and repaints the whole component: a follow mode,
    // reveal, armed MIDI recording or a floating navigation strip.
    if (roll.playbackState.followMode != 0 || roll.playbackState.revealOn
        || (roll.processor != nullptr && roll.processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire))
        || (roll.viewModel.navigationShown && roll.viewModel.navigationFloating))
    {
        area.add (whole);
        return area;
    }

    // At thickness 2 this is 8 + 8 = 16 to either side, well beyond the glow's 3 and the head's 4.
    int reach = kMoveStripMargin + static_cast<int> (kMoveStripMarginPerThickness * roll.displaySettings.playheadThickness);
    if (roll.curveRunner->curveRunnerEnabled && roll.noteSelection.primaryNoteId >= 0)
    {
        // With a key height of 20 the figure is 50 long and the reach becomes 63 + 2 = 65; with a
        // key height of 8 the shortest figure applies and gives 35 + 2 = 37.
        const float length = std::max (kMoveRunnerShortestFigure, RollCoordinateSteps { roll }.getKeyHeight() * kMoveRunnerFigureRows);
        reach = std::max (reach, static_cast<int> (std::ceil (kMoveRunnerReachPerLength * length)) + 2);
    }

    // Limiting both places to about 16.7 million pixels keeps the difference and the widened strip
    // within int range at extreme zoom.
    const int from = clampedIntCast (roll.beatToX (fromBeat), -(1 << 24), 1 << 24);
    const int to = clampedIntCast (roll.beatToX (toBeat), -(1 << 24), 1 << 24);
    // A single strip spans both places whichever way the playhead went: from 100 to 110 with a
    // reach of 16 it runs from 84 to 126. A long jump therefore repaints everything in between.
    area.add ({ std::min (from, to) - reach, 0, std::abs (to - from) + 2 * reach, whole.getHeight() });
    area.add ({ 0, roll.viewModel.headerHeight, roll.viewModel.keyColumnWidth + kMoveKeyColumnMargin, whole.getHeight() - roll.viewModel.headerHeight });

    if (roll.viewModel.navigationShown)
    {
        // The strip's grip turns with the play head; its marker and view window move with it.
        area.add ({ 0, roll.viewModel.toolbarHeight, roll.viewModel.keyColumnWidth, PianoRollView::kNavStripHeight });
        area.add (roll.viewModel.overviewViewWindowBounds);
        // The old marker place must be repainted to erase it, the new one to show it.
        area.add (roll.getOverviewMarkerBounds (fromBeat));
        area.add (roll.getOverviewMarkerBounds (toBeat));
    }

    // Comes last because the strips may stick out of the component by their reach.
    area.clipTo (whole);
    return area;
}

void PianoRollEditor::paintPositionMarkers (juce::Graphics& g)
{
    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
    const float lw = displaySettings.playheadThickness;
    const float opacity = displaySettings.playheadOpacity;
    const float header = static_cast<float> (viewModel.headerHeight);
    const double timeline = static_cast<double> (viewModel.timelineBeats);
    // Three quarters of the playhead's thickness, but at least 1: thickness 2 gives 1.5.
    const float dashThickness = std::max (1.0f, kDashThicknessShare * lw);
    const auto onGrid = [&] (float x) { return grid.getX() <= x && x <= grid.getRight(); };

    if (! isPlaying.load (std::memory_order_acquire))
    {
        double p = 0.0;
        // Written as a negated range so that a position that is not a number is rejected too.
        if (! RollPaintSteps { *this }.getHostParkedBeat (p) || ! (p >= 0.0 && p <= timeline))
            return;

        const float x = beatToX (p);
        if (! onGrid (x))
            return;

        g.setColour (displaySettings.playheadColour.withAlpha (kHostMarkerAlpha));
        drawDashedMarker (g, x, grid, kHostDashOn, kHostDashOff, dashThickness);
        return;
    }

    const double h = playheadBeat.load (std::memory_order_acquire);
    const bool polyTrigger = processor != nullptr && processor->triggerPolyMode.load (std::memory_order_acquire) == 1;
    // In polyphonic trigger playback the beat may run past the timeline, since each slot takes its
    // position from the time elapsed since its own start.
    if (h < 0.0 || (! polyTrigger && h > timeline))
        return;

    if (processor != nullptr)
    {
        const double start = processor->firstPlayBeat.load (std::memory_order_acquire);
        const float x = beatToX (start);
        // The start marker is left out while the playhead still stands on it, and for a negative
        // or off-timeline start.
        if (start >= 0.0 && start <= timeline && std::abs (start - h) > kSamePlace && onGrid (x))
        {
            g.setColour (displaySettings.playheadColour.withAlpha (kStartMarkerAlpha));
            drawDashedMarker (g, x, grid, kStartDashOn, kStartDashOff, dashThickness);
        }
    }

    // polyTrigger is true only with a processor, so the block below uses the pointer unchecked.
    if (polyTrigger)
    {
        const bool loops = processor->triggerLoopWhileHeld.load (std::memory_order_acquire);
        bool drawn = false;

        for (const auto& slot : processor->triggerPlayer.triggerSlotStates)
        {
            // The slot's other fields are read relaxed after this acquire load, so they are
            // ordered only if the writer stores them before a release store to active.
            if (! slot.active.load (std::memory_order_acquire))
                continue;

            // Beats since the slot began: playhead 10 and start 8 give 2. A slot whose start still
            // lies ahead is skipped.
            const double elapsed = h - slot.start.load (std::memory_order_relaxed);
            double position = 0.0;
            if (elapsed < 0.0
                || ! triggerSlotSketchPosition (elapsed, slot.cueStart.load (std::memory_order_relaxed),
                                                slot.length.load (std::memory_order_relaxed),
                                                slot.loopBackOffset.load (std::memory_order_relaxed), loops, position)
                || position < 0.0 || position > timeline)
                continue;

            const float x = beatToX (position);
            const auto c = triggerCueColour (slot.colorIndex.load (std::memory_order_relaxed));
            g.setColour (c.withAlpha (kSlotGlowAlpha * opacity));
            g.fillRect (x - kGlowWidths / 2.0f * lw, grid.getY(), kGlowWidths * lw, grid.getHeight());
            g.setColour (c.withAlpha (kSlotLineAlpha * opacity));
            g.fillRect (x - lw / 2.0f, grid.getY(), lw, grid.getHeight());

            const float w = kSlotHeadHalfPerWidth * lw + kSlotHeadHalfBase;
            juce::Path head;
            head.addTriangle ({ x - w, header }, { x + w, header }, { x, header + kSlotHeadDepthPerWidth * lw + kSlotHeadDepth });
            g.setColour (c.withAlpha (kSlotHeadAlpha * opacity));
            g.fillPath (head);
            drawn = true;
        }

        // Slot playheads replace the single one. If no slot had a position to show, control goes
        // on to the checks for the single playhead.
        if (drawn)
            return;
    }

    // In trigger mode, playback that a trigger started shows no single playhead.
    if (playbackState.playbackMode == GlimmerodeAudioProcessor::kPlaybackModeTrigger && processor != nullptr
        && processor->internalStartedByTrigger.load (std::memory_order_acquire) == 1)
        return;

    // Painted from back to front: the glow, three line widths wide, then the line, then the head.
    // Each alpha is scaled by the opacity setting.
    const float x = beatToX (h);
    g.setColour (displaySettings.playheadColour.withAlpha (kGlowAlpha * opacity));
    g.fillRect (x - kGlowWidths / 2.0f * lw, grid.getY(), kGlowWidths * lw, grid.getHeight());
    g.setColour (displaySettings.playheadColour.withAlpha (kLineAlpha * opacity));
    g.fillRect (x - lw / 2.0f, grid.getY(), lw, grid.getHeight());

    juce::Path head;
    // A triangle pointing down from the header's lower edge: at thickness 2 its base reaches 4 to
    // either side and its tip lies 6 below.
    head.addTriangle ({ x - (lw / 2.0f + kHeadOverhang), header }, { x + lw / 2.0f + kHeadOverhang, header },
                      { x, header + lw / 2.0f + kHeadDepth });
    g.setColour (displaySettings.playheadColour.withAlpha (opacity));
    g.fillPath (head);
}
