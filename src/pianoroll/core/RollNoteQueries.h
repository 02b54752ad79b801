// Read-only helpers on the roll's note copy that the painters and the mouse handlers share:
// lookups, selection tests, note geometry and bounds, the groove-aware grid lines.
#pragma once

#include "pianoroll/core/RollSteps.h"

struct RollNoteQueries : RollReadSteps
{
    using RollReadSteps::RollReadSteps;

    bool isCurvePointSelected (int noteId, int pointIndex) const;
    /** The note with the id in the roll's copy, or null; valid until the next sync. */
    const NoteData* findLocalNote (int noteId) const noexcept;
    float grooveAwareBeatToX (double beat) const noexcept;
    void drawGrooveAwareGridLine (juce::Graphics& g, double beat, juce::Colour colour,
                                  juce::Rectangle<float> area) const;
    double getContentEndBeat() const noexcept;
    std::vector<std::pair<int, int>> getSelectedSegmentRuns (int noteId) const;
    RollNoteGeometry getNoteGeometry (const NoteData& note) const noexcept;
    /** Where a pitch point of the note lies at the value v (semitones above the note). */
    static juce::Point<float> pitchPointPosition (const RollNoteGeometry& geometry, double time, double v) noexcept;
    /** The primary note or one of the selected notes. */
    bool isNoteSelected (int noteId) const noexcept;
    SelectionBounds getSelectedNotesBounds() const;
    SelectionBounds getSelectedPointsBounds() const;
    /** The wall clock in ms (tickClocks.wallMs when a test set it): the quick right-click's timing. */
    std::int64_t wallClockMs() const;
};
