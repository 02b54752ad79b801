// The LFO overlay's state and code: the furniture an LFO region open for editing draws over the
// grid (badge, depth curve, speed bar, shape and phase buttons, envelope points), the presses and
// drags that edit the span in place, and the hover state it highlights. Message thread only.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

struct RollLfoOverlay
{
    explicit RollLfoOverlay (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    juce::Rectangle<float> lfoShapeButtonBounds, lfoPhaseButtonBounds, lfoStartBoundBounds, lfoEndBoundBounds;

    int hoveredLfoBadgeNote = -1, hoveredLfoDepthCurveNote = -1;
    enum LfoButton { noLfoButton = -1, phaseLfoButton = 0, shapeLfoButton = 1 };

    /** (note id, span index) whose speed bar a tap on its badge opened; (-1, -1) none. Only the
        span open for editing keeps it: the paint drops it for any other. */
    std::pair<int, int> lfoSpeedBarSpan { -1, -1 };

    static constexpr int kMaxLfoSpeedTicks = 512;

    void paintLfoRegionDetail (juce::Graphics& g, const NoteData& note, int spanIndex, float anchorX, float anchorY);
    void paintLfoDepthCurve (juce::Graphics& g, const NoteData& note, int spanIndex, bool detailDrawn);
    void paintLfoSpeedBadge (juce::Graphics& g, const NoteData& note, int spanIndex);
    /** The bar over x0..x1, lifted above the band whose top is referenceY; stores lfoSpeedBarBounds. */
    void paintLfoSpeedBar (juce::Graphics& g, const NoteData& note, int spanIndex, float x0, float x1, float referenceY);
    /** Centred on centreX above baseY, at most spanWidth wide; answers the rectangle painted (empty
        when the button has no room on the grid, and then the phase button is not painted either). */
    juce::Rectangle<float> paintLfoShapeButton (juce::Graphics& g, const NoteData& note, int spanIndex,
                                                float centreX, float baseY, float spanWidth);
    /** Right of the shape button, when it fits before the right edge. */
    void paintLfoPhaseButton (juce::Graphics& g, juce::Rectangle<float> shapeButton, juce::Colour colour);
    void paintLfoEnvelopePoints (juce::Graphics& g, const NoteData& note, int spanIndex);
    /** Where the speed bar marks the end of each cycle, as fractions of the bar; answers the count. */
    static int lfoSpeedTickFractions (const LfoSpan& span, std::array<float, kMaxLfoSpeedTicks>& fractions);
    /** "±0.40 st": the span's peak depth over its envelope. */
    static juce::String lfoDepthLabel (const LfoSpan& span);

    /** The LFO rows of the drag chain after the key column: true when one of them took the step. */
    bool dragLfoSpanRows (const juce::MouseEvent& e);
    void dragLfoDepthHandle (const juce::MouseEvent& e);
    bool dragLfoSpeedPoint (const juce::MouseEvent& e);
    void dragLfoDepthPoint (const juce::MouseEvent& e);
    void dragLfoSpanBodyOrBadge (const juce::MouseEvent& e);

    // The open LFO region's presses, in the order the press tries them.
    bool pressLfoDepthHandle (const PianoRollEditor::PressPoint& p, const NoteData& note, int spanIndex);
    bool pressLfoDepthPoint (const PianoRollEditor::PressPoint& p, const NoteData& note, int spanIndex);
    /** The anchors, then the buttons and the speed bar as the last paint placed them. */
    bool pressLfoRegionControls (const PianoRollEditor::PressPoint& p, const NoteData& note, int spanIndex);
    bool pressLfoSpeedBox (const PianoRollEditor::PressPoint& p, const NoteData& note, int spanIndex, juce::Rectangle<float> box);
    bool pressLfoRegionBody (const PianoRollEditor::PressPoint& p, const NoteData& note, int spanIndex);
    /** A press on empty space closes the region; over another region or a note-end badge the press
        goes on. */
    bool leaveLfoRegionEdit (const PianoRollEditor::PressPoint& p);
    /** The region (or its badge) follows the mouse from here; the release opens it for editing. */
    void startLfoRegionMove (const NoteData& note, int spanIndex, const PianoRollEditor::PressPoint& p, bool byBadge);

    /** Writes the region's depth envelope and lets the spans follow. */
    void writeLfoDepthPoints (int noteId, int spanIndex, const std::vector<PitchPoint>& points);

    // What the last paint left for the next press, and the region open for editing.
    std::vector<SegmentBracket> segmentBrackets;  // the LFO-add chips of the last paint
    int lfoEditNoteId = -1;                       // the note and span the open LFO dialog edits
    int lfoEditSpanIndex = -1;
    juce::Rectangle<float> lfoSpeedBarBounds;     // empty while no speed bar is shown
    /** The badge top recorded for (note id, span index), as a y of the current view; none when
        nothing was recorded. */
    std::optional<float> findBadgeY (std::pair<int, int> span) const;
    /** Records a badge top given as a y of the current view. */
    void recordBadgeY (std::pair<int, int> span, float y);
    /** (noteId, spanIndex) -> badge top, in rows below the top of note 127's row: a vertical scroll
        moves the note layer's kept picture without drawing its notes again, so a y of the view
        would stay behind while the band moves. */
    std::map<std::pair<int, int>, double> lfoBadgeYOverrides;
    std::vector<std::pair<int, int>> lfoDialogSegmentRuns;     // the segment runs handed to the LFO dialog
};
