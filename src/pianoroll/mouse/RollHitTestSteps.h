// Hit tests of notes, end badges, transform boxes, the playhead handle and the spectrogram.
// Read-only; x and y in component pixels; ids -1 for none.
#pragma once

#include "pianoroll/core/RollSteps.h"

struct RollHitTestSteps : RollReadSteps
{
    using RollReadSteps::RollReadSteps;


    /** The note's end badge (a selected note with a pitch curve or a rendered LFO span) and the box
        that takes its clicks; false when the note shows none. The painter draws at the same place. */
    bool getNoteEndBadgeBounds (const NoteData& note, juce::Rectangle<float>& badge,
                                juce::Rectangle<float>& hitBox) const;
    int hitTestNote (float x, float y, bool curveOnly, bool includeGhosted) const;
    /** Handle 0..7 (clockwise from the top-left corner) of the box around the selected notes, -1 none. */
    int hitTestNoteBoxHandle (float x, float y) const;
    /** Handle 0..7, or 8 its centre, of the box around more than two selected points (Pencil and
        Point tools); -1 none. */
    int hitTestPointBoxHandle (float x, float y) const;
    /** The marker's handle on the ruler's lower edge or its line over the grid. */
    bool hitTestPlayheadHandle (float x, float y) const;
    /** Needs a processor (whose scanner holds the spectrogram). */
    RollSpectrogramPosition pointToSpectrogramPosition (float x, float y) const;
    /** True over the grid where a scanned spectrogram image lies. */
    bool hitTestSpectrogram (float x, float y) const;
};
