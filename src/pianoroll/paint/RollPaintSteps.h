// The painters' own steps of the piano roll: the toolbar buttons, the overview, the note
// decorations, the stack badges and segment brackets, and the curve runner. Declared apart from
// the roll's class so that only the paint code (and the tests) include this list.
#pragma once

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/paint/NoteFill.h"

#include <utility>

/** Made on the spot around the roll (`RollPaintSteps { *this }.step (...)`) and holding nothing but the
    reference: a callback that runs later captures the roll and makes a new one. */
struct RollPaintSteps
{
    PianoRollEditor& roll;


    // The corner buttons, the scroll limits and the tool buttons.
    /** The top of the link and help buttons' column in the grid's bottom-right corner. */
    float cornerButtonsTop() const;
    /** Where the link button (first) and the help button (second) stand for the roll's present
        size and scale, whether or not they have been painted there yet. */
    std::pair<juce::Rectangle<float>, juce::Rectangle<float>> cornerButtonAreas() const;
    /** The timeline end for scrolling in beats: the content plus 8 bars, the visible end plus 4
        beats, at least 64, and 4 beats past the last sounding note. Keeps the timeline growing
        only, unless it follows the content both ways. */
    float computeScrollLimits();
    /** Tool button `index` (0 Pencil .. 6 Perform) of the toolbar row. */
    juce::Rectangle<float> getToolButtonBounds (int index) const noexcept;

    // The note canvas: the note renderer and its decorations.
    void paintSelectedPointHandles (juce::Graphics& g, const NoteData& note, bool highlighted);

    // The roll around the notes: the overview, the tool buttons, pitch ribbons and chopped notes.
    /** Inside a host that reported its position: where it stands in sketch beats (from the start bar). */
    bool getHostParkedBeat (double& beat) const noexcept;
    void paintOverviewViewBox (juce::Graphics& g, juce::Rectangle<float> area, double startBeat, double endBeat,
                               int pitchLow, int pitchHigh, bool floating);
    void updateNavigationPitchRange();
    void drawToolButton (juce::Graphics& g, int index, bool active, const juce::Drawable* icon, float iconSize);
    void drawFlyoutArrow (juce::Graphics& g, juce::Rectangle<float> area, bool pointsLeft, float scale);
    void renderPitchRibbon (juce::Graphics& g, const NoteData& note, const RollNoteGeometry& geo, float rowHeight,
                            int widthSource, NoteFill& fill);
    /** Draws a chopped note as its pieces; false when its chop yields no slice (drawn unchopped). */
    bool renderChopPieces (juce::Graphics& g, const NoteData& note, bool highlighted);

    // Stack badges and the brackets of selected pitch segments.
    void paintStackBadges (juce::Graphics& g);
    void paintSegmentBrackets (juce::Graphics& g);
    void paintSegmentBracket (juce::Graphics& g, const NoteData& note, int firstPoint, int endPoint);

    // The Perform tool's popover.
    /** The Perform tool's reduction settings popover, under the pitch-paint pill's button. */
    void paintPitchPaintSettings (juce::Graphics& g);

    // Labels of dragged pitch points.
    /** The labels of one note's dragged or moved points, identical ones merged. */
    std::vector<RollPitchPointLabel> pitchPointLabelsOf (const NoteData& note) const;

    // The curve runner: a figure that runs along the primary note's curve at the playhead.
    void paintCurveRunner (juce::Graphics& g);
    void loadRunnerFrames();
    void tintRunnerFrames (juce::uint32 argb);
    /** The frame (0..35) at a beat: faster at higher tempos. */
    static int runnerFrameAt (double bpm, double beat) noexcept;

    // The note canvas: the background cache's rows, lines and key, and the note layer's decorations.
    void renderEquallyDividedRows (juce::Graphics& g, juce::Rectangle<float> clip);
    void renderSubdivisionAndGrooveLines (juce::Graphics& g, int firstBeat, int endBeat);
    std::uint64_t backgroundCacheKey() const;
    void paintPitchPointMarkers (juce::Graphics& g);
    void paintNoteEndBadges (juce::Graphics& g);
    /** In Reveal Mode while playing: clips to the grid left of the playhead; false when it did not. */
    bool clipToRevealedArea (juce::Graphics& g);
    /** Where a note placed at `geo` shows its label (logical pixels), empty when it shows none: the
        only part of a note's drawing that follows the view. */
    juce::Rectangle<float> getNoteLabelBox (const NoteData& note, const RollNoteGeometry& geo) const;
    /** In Reveal Mode while playing: the grid left of the playhead, and true; false otherwise. */
    bool getRevealedArea (juce::Rectangle<int>& area) const;
    void paintSharedBendPreview (juce::Graphics& g, const NoteData& note, const std::vector<NoteData>& notes);
};
