// Menus, overlays and expression editor: the plug-in's playback loop: its effective end, which
// playback and export read, and its painting over the ruler and the grid (shading outside the
// loop, the two lines and the two flag markers).
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/view/RollViewSteps.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/ThemeManager.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"

namespace
{
// Decides where the playback loop ends and paints the loop over the ruler and grid. The end comes
// from a marker set by hand, from a value captured for recording, or from the notes' content, in
// that order, unless the loop is disabled. Painting uses the same result to shade what lies
// outside the loop, then draws a line and a flag for each end. A disabled loop keeps only a faint
// end marker.
constexpr std::uint32_t kOutsideLoopShade = 0x50000000;
constexpr float kMarkerHeight = 14.0f, kMarkerLength = 13.0f;
constexpr double kLoopStartShown = 0.001;
} // namespace

double PianoRollEditor::getLoopEndBeat() const
{
    if (playbackState.loopMarkerGhosted)
        return kLoopEndDisabled;
    // A manual end at beat 0 or below does not count and falls through to the automatic end.
    if (playbackState.loopEndManual && playbackState.loopEndBeat > 0.0)
        return playbackState.loopEndBeat;
    // While a take records, notes written past the end do not move it.
    const bool recording = performTake->pitchPainting
                        || (processor != nullptr && processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire));
    // Applies only while playing and recording with a captured end. With 16 captured and notes now
    // reaching beat 20, the loop still ends at 16.
    if (isPlaying.load (std::memory_order_acquire) && recording && capturedLoopEndBeat > 0.0)
        return capturedLoopEndBeat;
    return RollNoteQueries { *this }.getContentEndBeat();
}

void PianoRollEditor::paintLoopRegion (juce::Graphics& g)
{
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto grid = RollCoordinateSteps { *this }.getGridArea();
    const float left = (float) viewModel.keyColumnWidth, right = (float) getWidth();
    const float top = (float) grid.getY(), height = (float) grid.getHeight();
    const bool disabled = playbackState.loopMarkerGhosted;

    // Disabled, the end marker still shows where the loop would end.
    const double end = disabled ? RollNoteQueries { *this }.getContentEndBeat() : getLoopEndBeat();
    const float xEnd = beatToX (end);
    g.setColour (juce::Colour (kOutsideLoopShade));
    // If the end has scrolled off to the left, shading starts at the grid's edge, covering the
    // whole grid but never the key column.
    if (! disabled && xEnd < right)
        g.fillRect (std::max (left, xEnd), top, right - std::max (left, xEnd), height);

    if (! disabled)
    {
        const float xStart = beatToX (playbackState.loopWrapStart);
        // A start at beat 0 has nothing before it to shade, yet its line and flag are still drawn
        // below.
        if (playbackState.loopWrapStart > kLoopStartShown)
        {
            g.setColour (juce::Colour (kOutsideLoopShade));
            // Clamping gives zero width when the start is scrolled off to the left and the full
            // grid when it is off to the right.
            g.fillRect (left, top, std::clamp (xStart, left, right) - left, height);
        }
        // One pixel of slack keeps the marker visible when rounding puts the start just short of
        // the grid's left edge.
        if (xStart >= left - 1.0f && xStart <= right)
        {
            g.setColour (accent.withAlpha (gesture->loopStartDragging ? 0.8f : 0.5f));
            g.fillRect ((float) (int) xStart, top, 1.0f, height);
            RollViewSteps { *this }.paintLoopMarker (g, xStart, true, 1.0f, gesture->loopStartDragging, accent, {}, 0.0f);
        }
    }

    if (xEnd >= left && xEnd <= right)
    {
        // Dims everything for a disabled loop: the line's usual 0.5 opacity becomes 0.1.
        const float r = disabled ? 0.2f : 1.0f;
        g.setColour (accent.withAlpha ((gesture->loopEndDragging ? 0.8f : 0.5f) * r));
        g.fillRect ((float) (int) xEnd, top, 1.0f, height);
        const bool manual = playbackState.loopEndManual && playbackState.loopEndBeat > 0.0;
        // An automatic end is drawn at half strength until it is hovered or dragged; a manual one
        // is at full strength.
        const float w = (manual || disabled || gesture->loopEndDragging || playbackState.loopMarkerHovered) ? 1.0f : 0.5f;
        juce::Colour outline;
        float outlineWidth = 0.0f;
        if (disabled)
        {
            outline = juce::Colour (0x5964748bu);
            outlineWidth = 1.0f;
        }
        else if (! manual)
        {
            // The white outline marks an automatic end; a manual end gets none because its width
            // stays 0. At rest the outline's opacity is 0.85 * 0.5 = 0.425.
            outline = juce::Colours::white.withAlpha ((gesture->loopEndDragging ? 1.0f : 0.85f) * w);
            outlineWidth = 1.6f;
        }
        RollViewSteps { *this }.paintLoopMarker (g, xEnd, false, w * r, gesture->loopEndDragging, accent, outline, outlineWidth);
    }
}

// Builds a triangle with its upright side on the loop line and its tip pointing into the loop:
// right for the start, left for the end.
void RollViewSteps::paintLoopMarker (juce::Graphics& g, float x, bool start, float alpha, bool highlighted,
                                       juce::Colour fill, juce::Colour outline, float outlineWidth)
{
    // Centres the flag in the ruler, the bottom part of the header, then lifts it by one pixel. A
    // 60-pixel header with a 24-pixel ruler gives 5 + 36 - 1 = 40.
    const float y0 = ((float) roll.viewModel.rulerHeight - kMarkerHeight) / 2.0f + (float) (roll.viewModel.headerHeight - roll.viewModel.rulerHeight) - 1.0f;
    const float d = start ? 1.0f : -1.0f;
    const juce::Point<float> top (x, y0), tip (x + kMarkerLength * d, y0 + kMarkerHeight / 2.0f), bottom (x, y0 + kMarkerHeight);
    juce::Path flag;
    flag.addTriangle (top, tip, bottom);

    g.setColour (juce::Colours::black.withAlpha (0.35f * alpha));
    g.fillPath (flag, juce::AffineTransform::translation (1.0f, 1.5f));
    g.setColour (fill.withAlpha ((highlighted ? 1.0f : 0.9f) * alpha));
    g.fillPath (flag);
    // A light upper edge and a dark lower edge give the flag a raised look.
    g.setColour (juce::Colours::white.withAlpha (0.55f * alpha));
    g.drawLine ({ top, tip }, 1.2f);
    g.setColour (juce::Colours::black.withAlpha (0.45f * alpha));
    g.drawLine ({ tip, bottom }, 1.2f);
    if (outlineWidth > 0.0f)
    {
        g.setColour (outline);
        g.strokePath (flag, juce::PathStrokeType (outlineWidth));
    }
}
